#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include "WorkerHeap.h"

#include <functional>
#include <future>
#include <optional>

// One read started ahead on a worker thread, for the next reader of the same
// source: start-up begins the slow, independent reads (a folder scan, a
// list of files) while the main thread builds the window, and the page that
// reads that source next takes the result instead of reading again, on the
// main thread, in its usual order. A result is taken once; the first read of
// any other source drops it, so later reads always go to the disk.
template <typename Result>
class ReadAhead
{
public:
    // Starts read() on a worker thread for the source named by key.
    void start(const QString& key, std::function<Result()> read)
    {
        QMutexLocker lock(&mutex);
        pendingKey = key;
        pending = std::async(std::launch::async, [read = std::move(read)] {
            // The reads ahead run side by side and each makes thousands of
            // small strings: room for them first (see WorkerHeap).
            WorkerHeap::reserve(kWorkerHeap);
            return read();
        });
    }

    // Waits for a read started ahead and hands it over when it was started
    // for this key; nothing otherwise.
    std::optional<Result> take(const QString& key)
    {
        QMutexLocker lock(&mutex);
        if (!pending.valid())
            return std::nullopt;
        Result result = pending.get();
        if (pendingKey != key)
            return std::nullopt;
        return result;
    }

    // Waits for a read started ahead and drops it.
    void discard()
    {
        QMutexLocker lock(&mutex);
        if (pending.valid())
            pending.get();
    }

private:
    static constexpr std::size_t kWorkerHeap = 4 * 1024 * 1024;

    QMutex mutex;
    QString pendingKey;
    std::future<Result> pending;
};
