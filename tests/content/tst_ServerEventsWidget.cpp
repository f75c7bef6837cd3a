/*
 * Drives the server events page from the outside, reaching its list, table, labels and buttons by
 * type or caption. Until a game server folder is set the event table stays empty. Setting one
 * fills it from gameconfig_v2.xml, ticking a box enables the save button, and a save click writes
 * the file and reports through a dialog. Dialogs are read back from a record shared by the tests,
 * so it is emptied before each one.
 */
#include "TestMain.h"

#include "ServerEventsWidget.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The caption must match exactly, and with no match the result is null. The tests use the result
// unchecked, so a caption changed on the page has to be changed here too.
QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The check box sits inside the widget placed in column 0, not directly in the cell, hence the
// search among its children. Null means the row has no cell widget or no box in it.
QCheckBox* box(QTableWidget* table, int row)
{
    QWidget* cell = table->cellWidget(row, 0);
    return cell ? cell->findChild<QCheckBox*>() : nullptr;
}

// Reads the text colour of the name in column 1, the mark of a switched-off event. The comparison
// is with one exact colour, so a new shade on the page must be repeated here.
bool isGrey(QTableWidget* table, int row)
{
    return table->item(row, 1)->foreground().color() == QColor(QStringLiteral("#9898b0"));
}

} // namespace

class tst_ServerEventsWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the dialog counts below
    // start from zero.
    void init() { Dialogs::clear(); }

    void freshPageShowsTheFirstCommand()
    {
        ServerEventsWidget page;
        auto* field = page.findChild<QLineEdit*>();
        auto* list = page.findChild<QListWidget*>();
        QCOMPARE(list->count(), 17);
        // The first command is selected without any click or folder, so the read-only field is
        // already filled when the page opens.
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(field->text(), QStringLiteral("/admin +mission status 1"));
        QVERIFY(field->isReadOnly());
        QCOMPARE(page.findChild<QTableWidget*>()->rowCount(), 0);
        QVERIFY(!button(&page, QStringLiteral("Salvar alteracoes XML"))->isEnabled());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void commandsGoToTheClipboard_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("command");
        const char* const table[][2] = {
            {"Missoes diarias ON", "+mission status 1"},      {"Missoes diarias OFF", "+mission status 0"},
            {"Boss event ON", "+boss status 1"},              {"Boss event OFF", "+boss status 0"},
            {"Espantalho (Natal) ON", "+espantalho status 1"}, {"Espantalho (Natal) OFF", "+espantalho status 0"},
            {"Happy Harvest ON", "+happyharvest status 1"},   {"Happy Harvest OFF", "+happyharvest status 0"},
            {"Bonus EXP x2", "+set bonusexp 2"},              {"Bonus EXP off", "+set bonusexp 0"},
            {"Reload NPCEvento", "+reload evento"},           {"Reload NPCEvento (alias)", "+reload npcevento"},
            {"Reload Missoes", "+reload missions"},           {"Reload Agenda", "+reload scheduled"},
            {"Reload Natal", "+reload christmasmission"},     {"Reload Quest NPC", "+reload npcquest"},
            {"Reload NPC/drop", "+reloadnpc"},
        };
        // The index doubles as the row in the page's list, so the table above must keep the list's
        // order and the bound its length. For example, i = 8 gives the tag "9 Bonus EXP x2", row 8
        // and the command "+set bonusexp 2".
        for (int i = 0; i < 17; ++i)
            QTest::addRow("%d %s", i + 1, table[i][0]) << i << QString::fromUtf8(table[i][0]) << QString::fromUtf8(table[i][1]);
    }

    void commandsGoToTheClipboard()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(QString, command);
        ServerEventsWidget page;
        auto* list = page.findChild<QListWidget*>();
        // A different text goes in first, so a copy button that does nothing cannot pass on what
        // an earlier row left behind.
        QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
        // For row 0 this changes nothing, as that row is already current; the field must then
        // still hold what it got when the page was built.
        list->setCurrentRow(row);
        QCOMPARE(list->item(row)->text(), QStringLiteral("%1 — /admin %2").arg(label, command));
        const QString full = QStringLiteral("/admin ") + command;
        QCOMPARE(page.findChild<QLineEdit*>()->text(), full);
        button(&page, QStringLiteral("Copiar"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), full);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Copiado"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Comando copiado:\n") + full);
    }

    void missingFileShowsDefaultsAndSaveCreatesIt()
    {
        TempRelease release;
        // Just the folder is made, without a config file, which puts the page on its default
        // values.
        QVERIFY(QDir().mkpath(release.gameServer()));
        ServerEventsWidget page;
        int saved = 0;
        connect(&page, &ServerEventsWidget::configSaved, this, [&saved] { ++saved; });
        page.setGameServerPath(release.gameServer());
        // A missing file is a normal start, not an error, so no dialog may appear.
        QVERIFY(Dialogs::shown().isEmpty());
        const QString file = QDir(release.gameServer()).filePath(QStringLiteral("gameconfig_v2.xml"));
        // The path label is found by its position among the page's labels, so a label inserted
        // ahead of it shifts this index.
        QCOMPARE(page.findChildren<QLabel*>().at(1)->text(), QStringLiteral("Arquivo: %1").arg(file));

        auto* table = page.findChild<QTableWidget*>();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Portao do Inferno"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Kefra derrotado (estado)"));
        QCOMPARE(table->item(1, 1)->data(Qt::UserRole).toString(), QStringLiteral("kefraDead"));
        QCOMPARE(table->item(1, 2)->toolTip(),
                 QStringLiteral("Marca se o boss Kefra ja foi derrotado nesta temporada. Afeta drops/respawn.\n\nGM: "
                                "Alterar reinicia estado — use com cuidado em producao."));
        // The defaults are on, off, on, and the grey names must follow the same pattern.
        QVERIFY(box(table, 0)->isChecked() && !box(table, 1)->isChecked() && box(table, 2)->isChecked());
        // The box carries the same id as the name item's user data, which ties a toggled box to
        // its event.
        QCOMPARE(box(table, 1)->property("eventId").toString(), QStringLiteral("kefraDead"));
        QVERIFY(!isGrey(table, 0) && isGrey(table, 1) && !isGrey(table, 2));

        auto* save = button(&page, QStringLiteral("Salvar alteracoes XML"));
        QVERIFY(!save->isEnabled());
        box(table, 1)->setChecked(true);
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(saved, 1);
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Configuracao gravada em gameconfig_v2.xml.<br><br>"
                                                      "Reinicie o <b>zrsrv</b> ou use o comando GM do evento."));
        // A successful save puts the button back to disabled, while the new tick stays and its
        // name is no longer grey.
        QVERIFY(!save->isEnabled());
        QVERIFY(box(table, 1)->isChecked());
        QVERIFY(!isGrey(table, 1));
        QDomDocument doc;
        // Parsing the file from disk proves that the save created it and stored the tick as "1" in
        // the kefra element.
        QVERIFY(doc.setContent(TestFiles::read(file)));
        QCOMPARE(doc.documentElement().firstChildElement(QStringLiteral("kefra")).attribute(QStringLiteral("kefraDead")),
                 QStringLiteral("1"));
    }

    void reloadDropsUnsavedChanges()
    {
        TempRelease release;
        const QByteArray original = "<configs><hellGate enabled=\"1\"/><kefra kefraDead=\"1\" firstKefra=\"0\"/></configs>";
        release.addFile(QStringLiteral("GameServer/gameconfig_v2.xml"), original);
        ServerEventsWidget page;
        page.setGameServerPath(release.gameServer());
        auto* table = page.findChild<QTableWidget*>();
        auto* save = button(&page, QStringLiteral("Salvar alteracoes XML"));
        // Rows 1 and 2 are the reverse of the defaults, so these values can come only from the
        // file.
        QVERIFY(box(table, 1)->isChecked() && !box(table, 2)->isChecked() && isGrey(table, 2));
        box(table, 0)->setChecked(false);
        QVERIFY(save->isEnabled());
        // Reloading reads enabled="1" again, so the unticked box returns to ticked and nothing is
        // left to save.
        button(&page, QStringLiteral("Recarregar"))->click();
        QVERIFY(box(table, 0)->isChecked());
        QVERIFY(!save->isEnabled());

        // Checked and unchecked again: the button stays on, the file keeps
        // its bytes because no value changed.
        box(table, 2)->setChecked(true);
        box(table, 2)->setChecked(false);
        QVERIFY(save->isEnabled());
        save->click();
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvo"));
        QCOMPARE(TestFiles::read(release.path(QStringLiteral("GameServer/gameconfig_v2.xml"))), original);
        // The one dialog is the save message: neither the load nor the reload raised any.
        QVERIFY(Dialogs::shown().size() == 1);
    }

    void badFileWarnsAndRefusesTheSave()
    {
        TempRelease release;
        const QByteArray broken = "<configs><hellGate enabled=\"0\">";
        const QString file = release.addFile(QStringLiteral("GameServer/gameconfig_v2.xml"), broken);
        ServerEventsWidget page;
        page.setGameServerPath(release.gameServer());
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Eventos do servidor"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("XML invalido (")), qPrintable(Dialogs::last().text));

        auto* table = page.findChild<QTableWidget*>();
        QCOMPARE(table->rowCount(), 3); // the defaults
        // The broken text says enabled="0", yet the box is ticked, so nothing from a file that
        // fails to parse reaches the table.
        QVERIFY(box(table, 0)->isChecked());
        box(table, 1)->setChecked(true);
        auto* save = button(&page, QStringLiteral("Salvar alteracoes XML"));
        save->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Salvar"));
        QVERIFY(Dialogs::last().text.contains(file));
        // After a refused save the edit and the enabled button both remain, so the user can repair
        // the file and try again.
        QVERIFY(save->isEnabled());
        QVERIFY(box(table, 1)->isChecked());
        QCOMPARE(TestFiles::read(file), broken);
    }

    void wrongRootWarns()
    {
        TempRelease release;
        // XML names are case-sensitive: this is well-formed and gets past the parser, but the root
        // check must still reject it.
        release.addFile(QStringLiteral("GameServer/gameconfig_v2.xml"), "<Configs/>");
        ServerEventsWidget page;
        page.setGameServerPath(release.gameServer());
        QCOMPARE(Dialogs::last().text, QStringLiteral("Raiz esperada: <configs>"));
    }
};

QEL_TEST_MAIN(tst_ServerEventsWidget)
#include "tst_ServerEventsWidget.moc"
