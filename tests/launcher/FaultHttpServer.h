#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on the loopback interface for the faults a patch server
// can show: no length, an error status, a stall, a connection closed in the
// middle of the body, and a body paused halfway until the test lets it go on.
class FaultHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class After { Finish, Hold, Close, Pause };

    struct Route
    {
        int status = 200;
        QByteArray body;
        bool sendLength = true;
        qint64 stopAt = -1; // bytes of the body sent before `after` applies
        After after = After::Finish;
    };

    FaultHttpServer();
    ~FaultHttpServer() override;

    bool listen();
    int port() const { return int(server.serverPort()); }
    QString url(const QString& path = QString()) const;

    void setRoute(const QString& path, const Route& route);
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
    QHash<QTcpSocket*, Connection> connections;
    QStringList seen;
    qint64 latestSent = 0;
};
