// qel_demo_launcher OUT: a demo client folder and a patch folder for
// qel_launcher. OUT/client holds a stand-in game client (a bash script that
// notes what the launcher wrote and plays for a few seconds) and a Config.bin
// with options "the game" set; OUT/patch holds manifest.json for version
// 1.0.1, the files it lists and news.html, ready for a local HTTP server.
#include "SafeFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QtEndian>


namespace {
const char kClient[] = R"SH(#!/bin/bash
# Stand-in for the game client: notes what the launcher prepared, then
# "plays" for a few seconds.
cd "$(dirname "$0")"
{
  echo "== $(date '+%d/%m/%Y %H:%M:%S') jogo iniciado em $(pwd)"
  echo "serverlist.txt:"; cat serverlist.txt
  echo "Config.bin:"; od -An -t d2 -w30 Config.bin
} >> jogo.log
sleep 6
echo "== jogo encerrado" >> jogo.log
exit 0
)SH";

const char kNews[] =
    "<html><body style=\"font-family: sans-serif\">"
    "<h2>Patch 1.0.1 disponivel</h2>"
    "<p>Clique em <b>JOGAR</b>: o launcher baixa o patch deste servidor local, "
    "confere o SHA-256 de cada arquivo e inicia o cliente de demonstracao.</p>"
    "<ul><li>Novas texturas (<code>Data/texturas.pak</code>)</li>"
    "<li>Notas do patch (<code>Data/patch-notes.txt</code>)</li></ul>"
    "<p><a href=\"https://www.debian.org/\">Link externo (abre no navegador)</a></p>"
    "</body></html>";

QByteArray pseudoRandom(int n, quint32 seed)
{
    QByteArray out(n, '\0');
    quint32 x = seed;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = char(x & 0xff);
    }
    return out;
}

QByteArray gameConfig()
{
    // Options the game keeps in its words 2 to 13; the launcher only owns
    // the resolution (word 1) and the window mode (word 8).
    const qint16 words[14] = {1, 1, 80, 60, 1, 0, 3, 1, 1, 100, 75, 0, 2, 1};
    QByteArray out(30, '\0');
    for (int i = 0; i < 14; ++i)
        qToLittleEndian<qint16>(words[i], reinterpret_cast<uchar*>(out.data()) + 2 * i);
    return out;
}

bool put(const QString& path, const QByteArray& data)
{
    QString error;
    if (!SafeFile::writeCreatingDir(path, data, &error)) {
        QTextStream(stderr) << error << '\n';
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "uso: qel_demo_launcher PASTA\n";
        return 2;
    }
    const QDir out(args.at(1));
    const QString client = out.filePath(QStringLiteral("client"));
    const QString patch = out.filePath(QStringLiteral("patch"));

    const QString exe = QDir(client).filePath(QStringLiteral("Qelvarin.exe"));
    if (!put(exe, kClient) || !put(QDir(client).filePath(QStringLiteral("Config.bin")), gameConfig()))
        return 1;
    QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                   | QFileDevice::ExeOther);

    const QList<QPair<QString, QByteArray>> files{
        {QStringLiteral("Data/texturas.pak"), pseudoRandom(32 * 1024 * 1024, 2024)},
        {QStringLiteral("Data/patch-notes.txt"),
         QByteArray("Patch 1.0.1\n- novas texturas\n- correcoes de texto\n")},
        {QStringLiteral("Leia-me.txt"), QByteArray("Cliente de demonstracao do QEL Launcher.\n")}};
    QJsonArray list;
    for (const auto& f : files) {
        if (!put(QDir(patch).filePath(f.first), f.second))
            return 1;
        list.append(QJsonObject{
            {"path", f.first},
            {"size", f.second.size()},
            {"sha256", QString::fromLatin1(QCryptographicHash::hash(f.second, QCryptographicHash::Sha256).toHex())}});
    }
    const QJsonObject manifest{{"version", "1.0.1"}, {"files", list}};
    if (!put(QDir(patch).filePath(QStringLiteral("manifest.json")), QJsonDocument(manifest).toJson())
        || !put(QDir(patch).filePath(QStringLiteral("news.html")), kNews))
        return 1;
    QTextStream(stdout) << "Cliente em " << client << "\nPatch em " << patch << '\n';
    return 0;
}
