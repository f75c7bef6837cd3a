#include "TestMain.h"

#include "GameToolsPanel.h"

#include <QSignalSpy>

class tst_GameToolsPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("title");
        const QString overview = QStringLiteral("Visao geral — templates e ativacao");
        QTest::newRow("events") << "events" << 0 << overview;
        QTest::newRow("eventos") << "eventos" << 0 << overview;
        QTest::newRow("unknown") << "xyz" << 0 << overview;
        QTest::newRow("npc") << "npc" << 1 << "Editor — troca de itens do NPC";
        QTest::newRow("Editor") << "Editor" << 1 << "Editor — troca de itens do NPC";
        QTest::newRow("evo") << "evo" << 2 << "Evolucao do personagem";
        QTest::newRow("evolution") << "evolution" << 2 << "Evolucao do personagem";
        QTest::newRow("missions") << "missions" << 3 << "Missoes diarias";
        QTest::newRow("scheduled") << "scheduled" << 4 << "Agenda (Scheduled)";
        QTest::newRow("agenda") << "AGENDA" << 4 << "Agenda (Scheduled)";
        QTest::newRow("christmas") << "christmas" << 5 << "Missoes de Natal";
        QTest::newRow("natal") << "natal" << 5 << "Missoes de Natal";
        QTest::newRow("quests") << "quests" << 6 << "Quests NPC";
        QTest::newRow("server") << "server" << 7 << "Runtime e gameconfig";
        QTest::newRow("runtime") << "runtime" << 7 << "Runtime e gameconfig";
        QTest::newRow("drop") << "drop" << 8 << "Drop de monstros";
        QTest::newRow("drop blank") << " drop" << 0 << overview;
    }

    void sections()
    {
        QFETCH(QString, key);
        QFETCH(int, section);
        QFETCH(QString, title);
        GameToolsPanel hub;
        hub.showSection(QStringLiteral("drop"));
        hub.showSection(key);
        QCOMPARE(hub.currentSection(), section);
        QCOMPARE(hub.sectionTitle(), title);
    }
};

QEL_TEST_MAIN(tst_GameToolsPanel)
#include "tst_GameToolsPanel.moc"
