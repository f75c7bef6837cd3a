#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Python's http.server serving a folder on the loopback interface, on a port
// the system picks. The requests it logs can be read back.
class PythonHttpServer
{
public:
    explicit PythonHttpServer(const QString& folder);
    ~PythonHttpServer();

    // Starts the server and reads its port from the first line it prints.
    bool start(QString* error = nullptr);
    int port() const { return listenPort; }
    QString url(const QString& path = QString()) const;
    // Paths of the GET requests served so far, in order.
    QStringList requests() const;

    static QString python();

private:
    QString folder;
    QString logPath;
    QProcess process;
    int listenPort = 0;
};
