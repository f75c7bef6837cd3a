#pragma once

#include <csignal>
#include <sys/resource.h>

// Lowers the file size limit for the lifetime of the object, so that any write
// past `bytes` fails as on a full disk (root is bound by it as well).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    bool isActive() const { return active; }

private:
    rlimit saved {};
    void (*previousHandler)(int) = nullptr;
    bool active = false;
};
