/*
 * Brings the client folder up to date from a patch server. checkAndUpdate() fetches manifest.json,
 * processManifest() checks all entries, then downloadNext() and onFileFinished() take turns until
 * currentIndex reaches the end of `files`. Each body goes to a temporary file that replaces its
 * target only after the length, digest and size tests. One reply, one save file and one stall
 * timer serve all the steps, so send() drops the previous request first. Callers set clientDir and
 * baseUrl beforehand and must expect finished() even before checkAndUpdate() returns.
 */
#include "PatchManager.h"

#include "LauncherSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Longest silence allowed, not a limit on the whole download: each sign of life from the reply
// starts the count again.
const int kDefaultStallMs = 30000;
// The reply buffers at most this much before the socket is throttled, so
// memory stays flat however large the file and however slow the disk. Qt
// holds a few such buffers in flight between its network thread and the
// reply: an update's peak memory grows by several times this (about 10 MiB
// for 1 MiB, near 30 MiB for 4 MiB, with no gain in speed).
const qint64 kReadBufferSize = 1024 * 1024;
// Size of the one buffer that consumeBody() reuses for all files, so a large file is never held
// whole in memory.
const qint64 kChunkSize = 1024 * 1024;
// A manifest of 45,000 entries is under 7 MB; anything far beyond that is
// not a manifest.
const qint64 kDefaultManifestLimit = 64 * 1024 * 1024;
// Links followed while finding where a path lands, as the kernel allows.
const int kMaxLinks = 40;

// True while the reply carries the body of the file (not an error page).
bool carriesBody(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true; // not HTTP
    const int code = status.toInt();
    return code >= 200 && code < 300;
}

// "/a/b" gives "/a", while "/a" and "/" both give "/". The root is its own parent, so a run of
// ".." in landingPath() cannot climb above it.
QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Where `path` (absolute) really lands: every part that exists is taken as
// the file system has it, links followed, and what does not exist yet is
// added as written. Empty when the links go round in circles.
QString landingPath(const QString& path)
{
    QString at = QStringLiteral("/");
    QStringList rest = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int links = 0;
    // `at` is the part already resolved, `rest` the segments still to walk. With "/c/data" linking
    // to "../d", the path "/c/data/x" reaches at = "/c", rest becomes "..", "d", "x", and the
    // result is "/d/x".
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String("."))
            continue;
        // Applied to the resolved path, so after a link it means the parent of the link's target,
        // as the kernel takes it.
        if (part == QLatin1String("..")) {
            at = parentOf(at);
            continue;
        }
        const QString next = at == QLatin1String("/") ? at + part : at + QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(next);
        struct stat st;
        // lstat() looks at the link itself, where stat() would follow it. A failing call covers
        // parts that do not exist yet, which are kept as written.
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        if (++links > kMaxLinks)
            return QString();
        char buffer[PATH_MAX];
        // readlink() writes no terminating zero, so the byte count n is the only valid length of
        // the target.
        const ssize_t n = ::readlink(native.constData(), buffer, sizeof buffer);
        if (n <= 0)
            return QString();
        const QString target = QFile::decodeName(QByteArray(buffer, int(n)));
        if (target.startsWith(QLatin1Char('/')))
            at = QStringLiteral("/");
        // The target's segments go in front of what was left. A relative target continues from
        // `at`, the folder holding the link; an absolute one has just restarted from "/".
        rest = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
    }
    return at;
}

bool isBelow(const QString& path, const QString& root)
{
    // Strictly below: the root itself does not count. A root of "/" already ends in a slash and
    // gets no second one, which would match nothing.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix) && path.size() > prefix.size();
}

QString sizeText(qint64 bytes)
{
    const qint64 mib = 1024 * 1024;
    // Whole multiples only, so the limit in a message is exact: 67108864 reads "64 MiB", 1500000
    // stays "1500000 bytes".
    if (bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    return QStringLiteral("%1 bytes").arg(bytes);
}
}

PatchManager::PatchManager(QObject* parent)
    : QObject(parent)
    , network(new QNetworkAccessManager(this))
    , manifestSizeLimit(kDefaultManifestLimit)
    , stallTimer(new QTimer(this))
{
    stallTimer->setSingleShot(true);
    stallTimer->setInterval(kDefaultStallMs);
    connect(stallTimer, &QTimer::timeout, this, &PatchManager::onStall);
}

PatchManager::~PatchManager()
{
    // Aborts a running request and removes the unfinished file and its new folders while the
    // members that this needs still exist.
    dropReply();
}

void PatchManager::setStallTimeout(int milliseconds)
{
    // At least 1 ms: an interval of 0 would fire on the next pass of the event loop and fail each
    // request at once.
    stallTimer->setInterval(qMax(1, milliseconds));
}

int PatchManager::stallTimeout() const
{
    return stallTimer->interval();
}

void PatchManager::setManifestLimit(qint64 bytes)
{
    manifestSizeLimit = qMax<qint64>(1, bytes);
}

qint64 PatchManager::manifestLimit() const
{
    return manifestSizeLimit;
}

// Ends in exactly the form the callers append to: " base/patch " becomes "base/patch/". An empty
// or blank URL stays empty, which checkAndUpdate() takes as updates being switched off.
QString PatchManager::normalizedBaseUrl() const
{
    QString url = baseUrl.trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// A call during a running check replaces it, and the old one reports nothing. Clearing `files`
// matters beyond the list itself: onStall() and onRedirected() read an empty list as the manifest
// stage.
void PatchManager::checkAndUpdate()
{
    dropReply();
    cancelled = false;
    files.clear();
    currentIndex = 0;
    remoteVersion.clear();
    checking = true;
    if (normalizedBaseUrl().isEmpty()) {
        succeed(QStringLiteral("Atualizacao desativada (URL de patch vazia)."));
        return;
    }
    emit statusChanged(QStringLiteral("Verificando versao..."));
    emit progressChanged(0);
    fetchManifest();
}

// With a request in flight the check ends here. Otherwise only the flag is left, for
// downloadNext() or a finish handler to see; the next checkAndUpdate() clears it. Calling it with
// no check running emits nothing.
void PatchManager::cancel()
{
    cancelled = true;
    if (currentReply) {
        // The aborted reply reports nothing; the check ends here, once.
        dropReply();
        if (checking)
            fail(QStringLiteral("Atualizacao cancelada."));
    }
}

QNetworkReply* PatchManager::send(const QUrl& url)
{
    dropReply();
    QNetworkRequest request(url);
    // Every redirect is looked at first: only the patch server's own host
    // may answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = network->get(request);
    reply->setReadBufferSize(kReadBufferSize);
    currentReply = reply;
    // Redirects are compared with this first address, not with the previous hop.
    requestedUrl = url;
    connect(reply, &QNetworkReply::redirected, this, &PatchManager::onRedirected);
    // Headers and body bytes both restart the timer, so a slow but living transfer is not cut.
    // qOverload<>() picks the start() without arguments, so the interval stays as set and the byte
    // counts are ignored.
    connect(reply, &QNetworkReply::metaDataChanged, stallTimer, qOverload<>(&QTimer::start));
    connect(reply, &QNetworkReply::downloadProgress, stallTimer, qOverload<>(&QTimer::start));
    stallTimer->start();
    return reply;
}

void PatchManager::fetchManifest()
{
    const QUrl url(normalizedBaseUrl() + QStringLiteral("manifest.json"), QUrl::TolerantMode);
    if (!url.isValid()) {
        fail(QStringLiteral("URL de patch invalida."));
        return;
    }
    // A check dropped halfway may have left part of its manifest here.
    manifestBody.clear();
    QNetworkReply* reply = send(url);
    // Connected to the headers too, so that a manifest announced as too large is refused before
    // its body has arrived.
    connect(reply, &QNetworkReply::metaDataChanged, this, &PatchManager::onManifestReadyRead);
    connect(reply, &QNetworkReply::readyRead, this, &PatchManager::onManifestReadyRead);
    connect(reply, &QNetworkReply::finished, this, &PatchManager::onManifestFinished);
}

// Moves the bytes that have arrived into manifestBody, testing the limit twice: against the
// announced length, then against the real count. A manifest of exactly the limit passes.
bool PatchManager::takeManifestBody(QNetworkReply* reply, QString* error)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QString prefix = QStringLiteral("Nao foi possivel baixar manifest.json: ");
    if (carriesBody(reply) && length.isValid() && length.toLongLong() > manifestSizeLimit) {
        *error = prefix
                 + QStringLiteral("%1 bytes, acima do limite de %2").arg(length.toLongLong()).arg(sizeText(manifestSizeLimit));
        return false;
    }
    const qint64 available = reply->bytesAvailable();
    if (available <= 0)
        return true;
    // Covers bodies with no announced length. It is tested before the copy: with a limit of 64
    // MiB, 63 MiB held and 2 MiB waiting end the check without growing the buffer.
    if (manifestBody.size() + available > manifestSizeLimit) {
        *error = prefix
                 + QStringLiteral("mais de %1 bytes, acima do limite de %2")
                       .arg(manifestBody.size() + available)
                       .arg(sizeText(manifestSizeLimit));
        return false;
    }
    manifestBody += reply->readAll();
    return true;
}

void PatchManager::onManifestReadyRead()
{
    QNetworkReply* reply = currentReply;
    // A signal still arriving from an earlier reply must not be taken for the current one.
    if (!reply || reply != sender())
        return;
    QString error;
    if (!takeManifestBody(reply, &error)) {
        // Dropped before fail(), because a receiver of finished() may start a new check at once,
        // and that one must not find, or lose, a reply of its own.
        dropReply();
        fail(error);
    }
}

void PatchManager::onRedirected(const QUrl& url)
{
    QNetworkReply* reply = currentReply;
    if (!reply || reply != sender())
        return;
    const QString scheme = url.scheme().toLower();
    const bool sameHost = url.host().compare(requestedUrl.host(), Qt::CaseInsensitive) == 0;
    // Moving from http to https on the same host is accepted, from https to http is not.
    const bool downgrade = requestedUrl.scheme().toLower() == QLatin1String("https") && scheme != QLatin1String("https");
    if (sameHost && !downgrade && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        // Under the user-verified policy the request goes on only after this signal.
        emit reply->redirectAllowed();
        return;
    }
    // Only processManifest() fills the list, and files are requested only once it has entries, so
    // empty means the manifest was being fetched.
    const bool manifest = files.isEmpty();
    const QString path = currentEntry.path;
    dropReply();
    // Only scheme, host and port reach the message; a user name or query in the address is not
    // shown to the player.
    const QString why = QStringLiteral("redirecionamento para outro servidor (%1)")
                            .arg(url.toDisplayString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                                     | QUrl::RemoveUserInfo));
    if (manifest)
        fail(QStringLiteral("Nao foi possivel baixar manifest.json: ") + why);
    else
        fail(QStringLiteral("Falha ao baixar ") + path + QStringLiteral(": ") + why);
}

void PatchManager::onManifestFinished()
{
    QNetworkReply* reply = currentReply;
    // Cleared first: the reply has ended, so a cancel() or a new check from here on has nothing to
    // abort.
    currentReply = nullptr;
    if (!reply)
        return;
    stallTimer->stop();
    reply->disconnect(this);
    reply->deleteLater();
    if (cancelled) {
        fail(QStringLiteral("Atualizacao cancelada."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(QStringLiteral("Nao foi possivel baixar manifest.json: ") + reply->errorString());
        return;
    }
    QString error;
    // Takes the bytes that came after the last readyRead(), under the same limit.
    if (!takeManifestBody(reply, &error)) {
        manifestBody.clear();
        fail(error);
        return;
    }
    // Leaves the member empty before the entries are processed, so the text is not kept through
    // the downloads.
    const QByteArray body = std::exchange(manifestBody, QByteArray());
    processManifest(body);
}

bool PatchManager::targetFor(const PatchFileEntry& entry, QString* target, QString* error) const
{
    if (clientDir.trimmed().isEmpty()) {
        *error = QStringLiteral("Configure a pasta do cliente.");
        return false;
    }
    const QString outside =
        QStringLiteral("Caminho fora da pasta do cliente no manifesto: %1").arg(entry.path);
    // Any ".." segment is refused, even in "a/../b", which would stay inside. This test reads only
    // the text; the ones below look at the result.
    if (QDir::isAbsolutePath(entry.path) || entry.path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
        *error = outside;
        return false;
    }
    // Whole segments after cleaning: a client folder "/c" never takes "/c2/x".
    const QString root = QDir::cleanPath(QDir(clientDir).absolutePath());
    // An entry such as "." cleans to the client folder itself, which isBelow() refuses too.
    const QString cleaned = QDir::cleanPath(root + QLatin1Char('/') + entry.path);
    if (!isBelow(cleaned, root)) {
        *error = outside;
        return false;
    }
    // Links already in the folder: the file must land inside the folder as
    // the file system resolves it, not only as the path reads.
    const QString realRoot = landingPath(root);
    // Both sides are resolved, so a client folder that is itself reached through a link still
    // matches its own files. The landing path serves only this test; the caller gets the cleaned
    // one.
    const QString landing = landingPath(cleaned);
    if (realRoot.isEmpty() || landing.isEmpty() || !isBelow(landing, realRoot)) {
        *error = outside;
        return false;
    }
    *target = cleaned;
    return true;
}

bool PatchManager::fileUrlFor(const PatchFileEntry& entry, QUrl* url) const
{
    // The base URL followed by the entry's url, as text: never resolved as a
    // reference, so an absolute url cannot leave the patch server.
    *url = QUrl(normalizedBaseUrl() + entry.url, QUrl::TolerantMode);
    return url->isValid();
}

// Fills `files` and ends the check or starts the first download. Missing fields take defaults: an
// absent "files" gives an empty list, an absent size 0, which means that the size is not tested.
void PatchManager::processManifest(const QByteArray& data)
{
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    if (!doc.isObject()) {
        fail(QStringLiteral("manifest.json invalido."));
        return;
    }
    const QJsonObject root = doc.object();
    remoteVersion = root.value(QStringLiteral("version")).toString();
    const QJsonArray list = root.value(QStringLiteral("files")).toArray();
    for (const QJsonValue& value : list) {
        const QJsonObject o = value.toObject();
        PatchFileEntry e;
        e.path = o.value(QStringLiteral("path")).toString();
        // Manifests made on Windows separate folders with backslashes.
        e.path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Read after the backslashes are replaced, so the default is usable in a URL: "data\a.bin"
        // is requested as "data/a.bin". An explicit url is taken unchanged.
        e.url = o.value(QStringLiteral("url")).toString(e.path);
        e.size = o.value(QStringLiteral("size")).toInteger(0);
        e.sha256 = o.value(QStringLiteral("sha256")).toString();
        if (!e.path.isEmpty())
            files.append(e);
    }

    // Every entry is checked before the first request: a bad one anywhere in
    // the list means nothing is written.
    for (const PatchFileEntry& e : std::as_const(files)) {
        QString target;
        QString error;
        if (!targetFor(e, &target, &error)) {
            fail(error);
            return;
        }
        QUrl url;
        if (!fileUrlFor(e, &url)) {
            fail(QStringLiteral("URL invalida para ") + e.path);
            return;
        }
    }

    LauncherSettings* settings = LauncherSettings::instance();
    // A manifest without files can still carry a new version number, which is stored without any
    // download.
    if (files.isEmpty()) {
        if (remoteVersion == settings->localVersion) {
            succeed(QStringLiteral("Cliente ja esta atualizado."));
        } else {
            settings->localVersion = remoteVersion;
            settings->save();
            succeed(QStringLiteral("Versao verificada. Nenhum arquivo para baixar."));
        }
        return;
    }
    emit statusChanged(QStringLiteral("Baixando %1 arquivo(s)...").arg(files.size()));
    downloadNext();
}

// Starts the next listed file or finishes the update. Each entry is fetched without comparing it
// with the copy on disk or with the local version.
void PatchManager::downloadNext()
{
    if (cancelled) {
        fail(QStringLiteral("Atualizacao cancelada."));
        return;
    }
    const int n = files.size();
    if (currentIndex >= n) {
        // Stored only after the last file is in place, so an update that breaks off keeps the old
        // version number.
        if (!remoteVersion.isEmpty()) {
            LauncherSettings::instance()->localVersion = remoteVersion;
            LauncherSettings::instance()->save();
        }
        succeed(QStringLiteral("Atualizacao concluida."));
        return;
    }
    currentEntry = files.at(currentIndex);
    emit progressChanged(int(qint64(currentIndex) * 100 / n));
    emit statusChanged(QStringLiteral("Baixando %1 (%2/%3)").arg(currentEntry.path).arg(currentIndex + 1).arg(n));

    QString error;
    // Fills currentTarget and repeats the test from processManifest(), since links in the folder
    // may have changed while earlier files were downloading.
    if (!targetFor(currentEntry, &currentTarget, &error)) {
        fail(error);
        return;
    }
    QUrl url;
    if (!fileUrlFor(currentEntry, &url)) {
        fail(QStringLiteral("URL invalida para ") + currentEntry.path);
        return;
    }
    hash.reset();
    received = 0;
    // The value just emitted, so onFileProgress() does not send it again.
    lastPercent = int(qint64(currentIndex) * 100 / n);
    QNetworkReply* reply = send(url);
    connect(reply, &QNetworkReply::readyRead, this, &PatchManager::onFileReadyRead);
    connect(reply, &QNetworkReply::finished, this, &PatchManager::onFileFinished);
}

// Called at the first body bytes, not at the request, so an error page or a refused connection
// creates nothing on disk. Calling it again with the file open does nothing.
bool PatchManager::openTarget(QString* error)
{
    if (saveFile)
        return true;
    // The folders this file needs are noted, deepest last, so that a file
    // that fails takes away the ones made for it.
    const QString folder = QFileInfo(currentTarget).absolutePath();
    // With only "/c" present, "/c/a/b/x" notes "/c/a" and "/c/a/b", and discardTarget() removes
    // them from the end. exists() follows links, so a dangling link looks missing; isSymLink()
    // ends the walk there.
    for (QString f = folder; !QFileInfo::exists(f) && !QFileInfo(f).isSymLink(); f = parentOf(f))
        madeFolders.prepend(f);
    auto file = std::make_unique<QSaveFile>(currentTarget);
    if (!QDir().mkpath(folder) || !file->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Nao foi possivel gravar ") + currentTarget;
        return false;
    }
    saveFile = std::move(file);
    return true;
}

// Undoes openTarget(), also when it failed halfway with folders made and no file. With nothing
// open or noted it does nothing, so dropReply() can call it freely.
void PatchManager::discardTarget()
{
    if (saveFile) {
        saveFile->cancelWriting();
        saveFile.reset(); // removes the temporary file; the old target stays
    }
    // Only empty folders go: rmdir refuses any other.
    while (!madeFolders.isEmpty())
        QDir().rmdir(madeFolders.takeLast());
}

// Empties the reply into the save file, counting and hashing on the way. It runs on readyRead()
// and once more at the end; on false the caller has to discard the target.
bool PatchManager::consumeBody(QNetworkReply* reply, QString* error)
{
    if (!carriesBody(reply)) {
        // Still read out, because the reply's buffer is bounded and a full one would hold back the
        // rest.
        reply->readAll(); // an error page: dropped
        return true;
    }
    if (reply->bytesAvailable() <= 0)
        return true;
    if (!openTarget(error))
        return false;
    const bool hashing = !currentEntry.sha256.isEmpty();
    if (buffer.size() != kChunkSize)
        buffer.resize(kChunkSize);
    while (reply->bytesAvailable() > 0) {
        const qint64 n = reply->read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (hashing)
            hash.addData(buffer.constData(), n);
        received += n;
        // A short write, as on a full disk, counts as a failure at once.
        if (saveFile->write(buffer.constData(), n) != n) {
            *error = QStringLiteral("Falha ao salvar ") + currentTarget;
            return false;
        }
    }
    return true;
}

void PatchManager::onFileReadyRead()
{
    QNetworkReply* reply = currentReply;
    if (!reply || reply != sender())
        return;
    stallTimer->start();
    QString error;
    if (!consumeBody(reply, &error)) {
        dropReply();
        fail(error);
        return;
    }
    // Progress from the bytes taken so far against the announced length; a
    // body without a length moves the bar only between files.
    if (carriesBody(reply) && reply->header(QNetworkRequest::ContentLengthHeader).isValid())
        onFileProgress(received, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
}

// Each file gets an equal share of the bar, whatever its size. Half of the third of four files
// gives 50 / 4 + 200 / 4 = 12 + 50 = 62. The cap at 99 leaves 100 to succeed().
void PatchManager::onFileProgress(qint64 bytes, qint64 total)
{
    const qint64 n = files.size();
    if (total <= 0 || n == 0)
        return;
    qint64 percent = (bytes * 100 / total) / n + (qint64(currentIndex) * 100) / n;
    if (percent > 99)
        percent = 99;
    if (percent == lastPercent)
        return;
    lastPercent = int(percent);
    emit progressChanged(lastPercent);
}

// Tests run from the transfer to the content: cancel, network error, HTTP status, length, digest,
// size. A failure discards the target before fail(), so receivers of finished() find nothing half
// written.
void PatchManager::onFileFinished()
{
    QNetworkReply* reply = currentReply;
    currentReply = nullptr;
    if (!reply)
        return;
    stallTimer->stop();
    reply->disconnect(this);
    // A late signal from this reply would otherwise start the timer just stopped.
    reply->disconnect(stallTimer);
    reply->deleteLater();
    if (cancelled) {
        discardTarget();
        fail(QStringLiteral("Atualizacao cancelada."));
        return;
    }
    const PatchFileEntry e = currentEntry;
    if (reply->error() != QNetworkReply::NoError) {
        discardTarget();
        fail(QStringLiteral("Falha ao baixar ") + e.path + QStringLiteral(": ") + reply->errorString());
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() >= 300)) {
        discardTarget();
        fail(QStringLiteral("Falha ao baixar ") + e.path + QStringLiteral(": resposta HTTP %1").arg(status.toInt()));
        return;
    }
    QString error;
    // Takes the last bytes, then calls openTarget() for a body of zero bytes, which has opened no
    // file so far but must still produce an empty one.
    if (!consumeBody(reply, &error) || !openTarget(&error)) {
        discardTarget();
        fail(error);
        return;
    }
    if (!bodyIsWhole(reply, &error)) {
        discardTarget();
        fail(error);
        return;
    }
    // Upper or lower case and blanks around the manifest's digest make no difference.
    if (!e.sha256.isEmpty()
        && hash.hexDigest().compare(e.sha256.trimmed(), Qt::CaseInsensitive) != 0) {
        discardTarget();
        fail(QStringLiteral("Arquivo corrompido: %1 (SHA-256 diferente do manifesto). Nada foi gravado.").arg(e.path));
        return;
    }
    if (e.size > 0 && e.size != received) {
        discardTarget();
        fail(QStringLiteral("Falha ao baixar %1: recebidos %2 bytes, o manifesto indica %3")
                 .arg(e.path)
                 .arg(received)
                 .arg(e.size));
        return;
    }
    // commit() does not report a failed flush of the save file's own buffer.
    const bool written = saveFile->flush() && saveFile->commit();
    if (!written) {
        discardTarget();
        fail(QStringLiteral("Falha ao salvar ") + currentTarget);
        return;
    }
    saveFile.reset();
    // The folders now hold a finished file and are no longer to be undone; a failure in a later
    // entry leaves this one in place.
    madeFolders.clear();
    ++currentIndex;
    // This does not nest deeper with each file: downloadNext() returns after sending, and the next
    // finish comes from the event loop.
    downloadNext();
}

bool PatchManager::bodyIsWhole(QNetworkReply* reply, QString* error) const
{
    // A connection that ends early may still end the reply without an
    // error: the bytes taken must be the bytes announced.
    const QString prefix = QStringLiteral("Falha ao baixar ") + currentEntry.path + QStringLiteral(": ");
    // Without an announced length there is nothing to compare, and the body passes to the digest
    // and size tests.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() != received) {
        *error = prefix + QStringLiteral("recebidos %1 de %2 bytes").arg(received).arg(length.toLongLong());
        return false;
    }
    return true;
}

QString PatchManager::stallText() const
{
    const int ms = stallTimer->interval();
    // 30000 reads "30 s"; 1500 is shown as "1500 ms" and not cut to 1 s.
    if (ms % 1000 == 0)
        return QStringLiteral("nenhum dado recebido em %1 s").arg(ms / 1000);
    return QStringLiteral("nenhum dado recebido em %1 ms").arg(ms);
}

// Ends the check when the reply has been silent for the whole interval. There is no retry.
void PatchManager::onStall()
{
    if (!currentReply)
        return;
    const bool manifest = files.isEmpty();
    const QString path = currentEntry.path;
    dropReply();
    if (manifest)
        fail(QStringLiteral("Nao foi possivel baixar manifest.json: ") + stallText());
    else
        fail(QStringLiteral("Falha ao baixar ") + path + QStringLiteral(": ") + stallText());
}

// Returns the object to rest: timer stopped, partial file and new folders removed, no current
// reply. It emits nothing itself, so a caller ending a check must call fail() afterwards.
void PatchManager::dropReply()
{
    stallTimer->stop();
    discardTarget();
    QNetworkReply* reply = currentReply;
    currentReply = nullptr;
    if (!reply)
        return;
    // Disconnected first: the abort must not report into this or a later check.
    reply->disconnect(this);
    reply->disconnect(stallTimer);
    reply->abort();
    // Not deleted directly, because this may be running inside a slot called by that same reply.
    reply->deleteLater();
}

void PatchManager::succeed(const QString& message)
{
    // Set before the signals: a receiver may start a new check, and its `checking` must not be
    // overwritten on return.
    checking = false;
    emit progressChanged(100);
    emit finished(true, message);
}

// Leaves the progress where it stood, and files committed before the failure stay in the client
// folder.
void PatchManager::fail(const QString& message)
{
    checking = false;
    emit finished(false, message);
}
