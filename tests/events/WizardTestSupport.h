#pragma once

#include "MobRecord.h"
#include "ProjectSettings.h"
#include "TempRelease.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <functional>

// Fixtures shared by the wizard tests.
namespace WizardTest {

// A mob record of the given size: the name and level patched into
// otherwise patterned bytes, so bytes the wizard must keep are not all zero.
inline QByteArray mobRecord(const QString& name, int level, int size = 1040)
{
    QByteArray rec(size, '\0');
    for (int i = 0; i < size; ++i)
        rec[i] = char((i * 7 + 3) & 0xff);
    MobRecord::setName(&rec, name);
    MobRecord::setLevel(&rec, level);
    return rec;
}

// A release the events hub can load: items, effects, the live event, two
// mobs and a generator file; the settings store points at it.
struct HubRelease
{
    TempRelease r;
    QString gs() const { return r.gameServer(); }

    void write()
    {
        r.addFile(QStringLiteral("GameServer/ItemEffect.h"), "#define EF_NONE 0\n#define EF_DAMAGE 2\n");
        r.addFile(QStringLiteral("GameServer/ItemList.csv"),
                  "1,Item_1,100.0,1.0.0.0.0,0,100,1,0,0,EF_DAMAGE,5\n2,Item_2,100.0,1.0.0.0.0,0,100,1,0,0,EF_DAMAGE,5\n");
        r.addFile(QStringLiteral("GameServer/Data/NPCEvento.txt"), "# Guia\nitemRequired_0=1\n\n");
        r.addFile(QStringLiteral("GameServer/npc/Guia"), mobRecord(QStringLiteral("Guia"), 500));
        r.addFile(QStringLiteral("GameServer/npc/Lobo"), mobRecord(QStringLiteral("Lobo"), 40, 824));
        r.addFile(QStringLiteral("GameServer/NPCGener.txt"), "#\nLeader: Guia\nStartX: 2100\nStartY: 2101\n");
        ProjectSettings::instance()->setGameServerPath(gs());
        ProjectSettings::instance()->save();
    }
};

// Runs act on the next modal dialog of type T once it is shown (the caller
// then opens it with exec()). A dialog that act leaves open is closed.
template <typename T>
void onNextModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        if (T* dialog = qobject_cast<T*>(w))
            act(dialog);
        if (w->isVisible())
            w->close();
    });
    timer->start(10);
}

// Every file below a folder, relative to it, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList out;
    const QDir base(folder);
    std::function<void(const QString&)> walk = [&](const QString& dir) {
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& e : entries) {
            if (e.isDir() && !e.isSymLink())
                walk(e.absoluteFilePath());
            else
                out << base.relativeFilePath(e.absoluteFilePath());
        }
    };
    walk(folder);
    out.sort();
    return out;
}

} // namespace WizardTest
