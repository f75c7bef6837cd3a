#pragma once

#include "PatchFileEntry.h"
#include "Sha256Stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QSaveFile;
class QTimer;

// Brings the client folder up to date from an HTTP server: fetches
// manifest.json from the base URL, then downloads every listed file, one at a
// time, straight into a QSaveFile at its target (hashed as it arrives), and
// stores the manifest's version once every file is written.
class PatchManager : public QObject
{
    Q_OBJECT

public:
    explicit PatchManager(QObject* parent = nullptr);
    ~PatchManager() override;

    QString clientDir;
    QString baseUrl;

    void checkAndUpdate();
    void cancel();

    // A transfer that receives nothing for this long fails (30 s by default).
    void setStallTimeout(int milliseconds);
    int stallTimeout() const;
    // A manifest larger than this fails with its size named (64 MiB by default).
    void setManifestLimit(qint64 bytes);
    qint64 manifestLimit() const;

signals:
    void statusChanged(const QString& message);
    void progressChanged(int percent);
    void finished(bool success, const QString& message);

private:
    QString normalizedBaseUrl() const;
    void fetchManifest();
    void processManifest(const QByteArray& data);
    void downloadNext();

    void onManifestReadyRead();
    void onManifestFinished();
    void onRedirected(const QUrl& url);
    void onFileReadyRead();
    void onFileProgress(qint64 bytes, qint64 total);
    void onFileFinished();
    void onStall();

    QNetworkReply* send(const QUrl& url);
    bool targetFor(const PatchFileEntry& entry, QString* target, QString* error) const;
    bool fileUrlFor(const PatchFileEntry& entry, QUrl* url) const;
    bool takeManifestBody(QNetworkReply* reply, QString* error);
    bool consumeBody(QNetworkReply* reply, QString* error);
    bool bodyIsWhole(QNetworkReply* reply, QString* error) const;
    bool openTarget(QString* error);
    void discardTarget();
    void dropReply();
    void succeed(const QString& message);
    void fail(const QString& message);
    QString stallText() const;

    QString remoteVersion;
    QList<PatchFileEntry> files;
    int currentIndex = 0;
    QNetworkAccessManager* network = nullptr;
    QNetworkReply* currentReply = nullptr;
    QUrl requestedUrl; // of the request in flight, before any redirect
    bool cancelled = false;
    QByteArray manifestBody;
    qint64 manifestSizeLimit;

    // The file being received.
    PatchFileEntry currentEntry;
    QString currentTarget;
    std::unique_ptr<QSaveFile> saveFile;
    QStringList madeFolders; // made for the current file, outermost first
    Sha256Stream hash;
    QByteArray buffer;    // reused for every piece of a body
    qint64 received = 0;  // body bytes taken from the current reply
    int lastPercent = -1; // last progress sent for the current file
    QTimer* stallTimer = nullptr;
    bool checking = false;
};
