#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on the loopback interface for the faults a patch server
// can show: no length, an error status, a stall, a connection cut or closed
// in the middle of the body, a body paused halfway until the test lets it go
// on, and redirects (extra headers).
class FaultHttpServer : public QObject
{
    Q_OBJECT

public:
    // What happens once `stopAt` bytes of the body are sent: nothing more
    // is held back (Finish), the connection stays open and silent (Hold), is
    // cut (Close, a reset) or closed in good order (End), or waits for resume().
    enum class After { Finish, Hold, Close, Pause, End };

    struct Route
    {
        int status = 200;
        QByteArray body;
        bool sendLength = true;
        qint64 stopAt = -1; // bytes of the body sent before `after` applies
        After after = After::Finish;
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    FaultHttpServer();
    ~FaultHttpServer() override;

    bool listen(const QHostAddress& address = QHostAddress::LocalHost);
    int port() const { return int(server.serverPort()); }
    QString url(const QString& path = QString()) const;
    QString host() const { return server.serverAddress().toString(); }

    void setRoute(const QString& path, const Route& route);
    // Headers sent with the route's answer, e.g. a redirect's Location.
    void setHeaders(const QString& path, const Headers& headers);
    // Sends the rest of the paused bodies.
    void resume();
    QStringList requests() const { return seen; }
    // Bytes of the body sent so far on the latest connection.
    qint64 sentOfLatest() const { return latestSent; }

private:
    struct Connection
    {
        QByteArray request;
        Route route;
        qint64 sent = 0;
        bool headersDone = false;
        bool paused = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void pump(QTcpSocket* socket);

    QTcpServer server;
    QHash<QString, Route> routes;
    QHash<QString, Headers> headersOf;
    QHash<QTcpSocket*, Connection> connections;
    QStringList seen;
    qint64 latestSent = 0;
};
