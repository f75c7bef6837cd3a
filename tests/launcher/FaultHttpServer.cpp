/*
 * Answers each request with a canned route and can stop partway through the body. A new socket
 * gets an entry in connections; onReadyRead gathers the request until its blank line, copies the
 * matching route into the entry and writes the head. From then on pump sends the body in chunks,
 * driven by bytesWritten, and applies the route's fault at the stop point. Everything runs on
 * signals, so the thread that owns the server must keep its event loop turning.
 */
#include "FaultHttpServer.h"

#include <QTcpSocket>

namespace {
const qint64 kChunk = 256 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}
}

FaultHttpServer::FaultHttpServer()
{
    connect(&server, &QTcpServer::newConnection, this, &FaultHttpServer::onNewConnection);
}

FaultHttpServer::~FaultHttpServer()
{
    // Handlers come off before abort(), because the disconnected handler removes the entry from
    // connections while this loop walks it.
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        delete it.key();
    }
    connections.clear();
}

bool FaultHttpServer::listen(const QHostAddress& address)
{
    return server.listen(address, 0);
}

QString FaultHttpServer::url(const QString& path) const
{
    // The slash is added here, so pass "a" for a route that is registered as "/a".
    return QStringLiteral("http://%1:%2/").arg(host()).arg(port()) + path;
}

void FaultHttpServer::setRoute(const QString& path, const Route& route)
{
    routes.insert(path, route);
}

void FaultHttpServer::setHeaders(const QString& path, const Headers& headers)
{
    headersOf.insert(path, headers);
}

void FaultHttpServer::resume()
{
    // Sockets are gathered first and pumped afterwards: pumping can close a connection, and its
    // handler then removes an entry from the hash.
    QList<QTcpSocket*> waiting;
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        it->route.stopAt = -1; // also for a body not yet at its pause
        if (it->paused) {
            it->paused = false;
            waiting << it.key();
        }
    }
    for (QTcpSocket* socket : waiting)
        pump(socket);
}

void FaultHttpServer::onNewConnection()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // Takes the socket from the server's ownership; the destructor or the disconnected handler
        // deletes it.
        socket->setParent(nullptr);
        connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { pump(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections.remove(socket);
            socket->disconnect(this);
            // The socket is still emitting its signal here, so it cannot be deleted at once.
            socket->deleteLater();
        });
    }
}

void FaultHttpServer::onReadyRead(QTcpSocket* socket)
{
    auto it = connections.find(socket);
    if (it == connections.end())
        return;
    it->request += socket->readAll();
    // A request may arrive in pieces, and only the first head on a connection is answered.
    if (it->headersDone || !it->request.contains("\r\n\r\n"))
        return;
    it->headersDone = true;
    // "GET /a HTTP/1.1" splits into three parts, and part 1, "/a", is the key for the route and
    // its headers.
    const QList<QByteArray> first = it->request.left(it->request.indexOf("\r\n")).split(' ');
    const QString path = first.size() > 1 ? QString::fromLatin1(first.at(1)) : QString();
    seen << path;
    Route route;
    if (routes.contains(path)) {
        route = routes.value(path);
    } else {
        route.status = 404;
        route.body = "not here";
    }
    // The connection keeps its own copy, so resume() can clear its stop point without changing the
    // registered route.
    it->route = route;
    latestSent = 0;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    for (const auto& h : headersOf.value(path))
        head += h.first + ": " + h.second + "\r\n";
    if (route.sendLength)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    pump(socket);
}

void FaultHttpServer::pump(QTcpSocket* socket)
{
    auto it = connections.find(socket);
    if (it == connections.end() || !it->headersDone || it->paused)
        return;
    // Keep a little in flight; the rest follows as it is written.
    if (socket->bytesToWrite() > 2 * kChunk)
        return;
    Route& route = it->route;
    const qint64 limit = route.stopAt >= 0 ? qMin<qint64>(route.stopAt, route.body.size()) : route.body.size();
    // One chunk goes out per call. A body of 600000 bytes leaves as 262144, 262144 and 75712.
    if (it->sent < limit) {
        const qint64 n = qMin(kChunk, limit - it->sent);
        socket->write(route.body.constData() + it->sent, n);
        it->sent += n;
        latestSent = it->sent;
        return;
    }
    // The fault waits until the socket's buffer is empty, since abort() would throw away bytes
    // counted as sent.
    if (socket->bytesToWrite() > 0)
        return;
    // A body that is fully sent closes normally whatever `after` says, so a stop point at or past
    // the end has no effect.
    if (it->sent >= route.body.size() || route.after == After::Finish) {
        if (it->sent >= route.body.size())
            socket->disconnectFromHost();
        return;
    }
    switch (route.after) {
    case After::Hold:
        break; // keeps the connection open and sends nothing more
    case After::Close:
        // The disconnected handler runs inside this call and removes the entry, so `it` and
        // `route` must not be used afterwards.
        socket->abort();
        break;
    case After::End:
        socket->disconnectFromHost();
        break;
    case After::Pause:
        it->paused = true;
        break;
    case After::Finish:
        break;
    }
}
