#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away release folder: R/DataServer (with account/) and R/GameServer.
// The server programs are not created unless asked for.
class TempRelease
{
public:
    TempRelease();
    bool isValid() const { return dir.isValid(); }
    QString root() const { return dir.path(); }
    QString dataServer() const { return root() + QStringLiteral("/DataServer"); }
    QString gameServer() const { return root() + QStringLiteral("/GameServer"); }
    QString path(const QString& relative) const { return root() + QLatin1Char('/') + relative; }

    // Creates R/<relative> as an executable bash script with the body.
    QString addScript(const QString& relative, const QByteArray& body);
    // Creates R/<relative> with the bytes.
    QString addFile(const QString& relative, const QByteArray& data);

private:
    QTemporaryDir dir;
};
