#include "TestMain.h"

#include "FileSizeLimit.h"
#include "ItemCatalog.h"
#include "NpcQuestEditorWidget.h"
#include "SafeFile.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>

namespace {

QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

QStringList backupsOf(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + QStringLiteral(".bak.*")});
}

// What the operator types: a character at a time, at the cursor.
void typeAtEnd(QPlainTextEdit* editor, const QString& text)
{
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(text);
}

} // namespace

class tst_NpcQuestEditorWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Dialogs::clear(); }

    void reloadListsScriptsAndShowsTheFirst()
    {
        TempRelease release;
        release.addFile(QStringLiteral("GameServer/Quests/b.c"), "segundo");
        release.addFile(QStringLiteral("GameServer/Quests/a.c"), "primeiro");
        release.addFile(QStringLiteral("GameServer/Quests/leia.txt"), "x");
        NpcQuestEditorWidget page;
        QSignalSpy status(&page, &NpcQuestEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        auto* list = page.findChild<QListWidget*>();
        auto* editor = page.findChild<QPlainTextEdit*>();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("a.c"));
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(editor->toPlainText(), QStringLiteral("primeiro"));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Quests: 2 arquivos"));
        QCOMPARE(status.at(0).at(1).toBool(), false);
        list->setCurrentRow(1);
        QCOMPARE(editor->toPlainText(), QStringLiteral("segundo"));
        QVERIFY(editor->font().family() == QStringLiteral("monospace"));
    }

    void emptyOrMissingFolderIsAnError()
    {
        TempRelease release;
        NpcQuestEditorWidget page;
        QSignalSpy status(&page, &NpcQuestEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        QCOMPARE(status.last().at(0).toString(),
                 QStringLiteral("Pasta Quests nao encontrada: ") + QDir(release.gameServer()).filePath(QStringLiteral("Quests")));
        QCOMPARE(status.last().at(1).toBool(), true);
        QVERIFY(QDir().mkpath(release.path(QStringLiteral("GameServer/Quests"))));
        page.reload();
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("Nenhum .c em Quests/"));
        QCOMPARE(status.last().at(1).toBool(), true);
        QCOMPARE(page.findChild<QListWidget*>()->count(), 0);
        QVERIFY(page.findChild<QPlainTextEdit*>()->toPlainText().isEmpty());
        button(&page, QStringLiteral("Salvar arquivo"))->click();
        QVERIFY(Dialogs::shown().isEmpty());
    }

    void saveWritesBackupAndShowsTheHint()
    {
        TempRelease release;
        const QByteArray old = "// Ferreiro\r\nIF LEVEL 100\r\nITEM 1 12\r\n";
        const QString path = release.addFile(QStringLiteral("GameServer/Quests/ferreiro.c"), old);
        NpcQuestEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        QCOMPARE(editor->toPlainText(), QStringLiteral("// Ferreiro\nIF LEVEL 100\nITEM 1 12\n"));
        QSignalSpy status(&page, &NpcQuestEditorWidget::statusMessage);
        typeAtEnd(editor, QStringLiteral("ITEM 1 13\n"));
        button(&page, QStringLiteral("Salvar arquivo"))->click();

        QCOMPARE(TestFiles::read(path), QByteArray("// Ferreiro\nIF LEVEL 100\nITEM 1 12\nITEM 1 13\n"));
        const QStringList backups = backupsOf(path);
        QCOMPARE(backups.size(), 1);
        const QString backup = QFileInfo(path).absolutePath() + QLatin1Char('/') + backups.first();
        QCOMPARE(TestFiles::read(backup), old);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Quest"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Salvo: %1\nBackup: %2\n\nGM: /admin +reload npcquest").arg(path, backup));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Quest salva."));
        QCOMPARE(status.at(0).at(1).toBool(), false);
    }

    // Every byte the operator did not change comes back as it was: the
    // no-break space and the other Latin-1 characters included.
    void untouchedBytesSurviveASave()
    {
        QByteArray all = "// todos os bytes\n";
        for (int b = 0; b < 256; ++b) {
            if (b != '\r')
                all.append(char(b));
        }
        all += "\nNPC Ferreiro\xa0Jo\xe3o ITEM 1 12\n";
        TempRelease release;
        const QString path = release.addFile(QStringLiteral("GameServer/Quests/a.c"), all);
        NpcQuestEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        typeAtEnd(editor, QString::fromUtf8("// edição: preço 5\u00a0ouro\n"));
        button(&page, QStringLiteral("Salvar arquivo"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(TestFiles::read(path), all + QByteArray("// edi\xe7\xe3o: pre\xe7o 5\xa0ouro\n"));
    }

    void characterLatin1CannotHoldStopsTheSave()
    {
        TempRelease release;
        const QByteArray old = "linha 1\nlinha 2\n";
        const QString path = release.addFile(QStringLiteral("GameServer/Quests/a.c"), old);
        NpcQuestEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        typeAtEnd(editor, QString::fromUtf8("Preço: 5 €\n"));
        QSignalSpy status(&page, &NpcQuestEditorWidget::statusMessage);
        button(&page, QStringLiteral("Salvar arquivo"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Quest"));
        QVERIFY2(Dialogs::last().text.contains(QString::fromUtf8("\"€\" (U+20AC) da linha 3")), qPrintable(Dialogs::last().text));
        QCOMPARE(TestFiles::read(path), old);
        QVERIFY(backupsOf(path).isEmpty());
        QVERIFY(status.isEmpty());
        QVERIFY(editor->toPlainText().contains(QString::fromUtf8("€")));
    }

    // A script that could not be read is shown as such, in red, and a save
    // never writes over it.
    void unreadableScriptIsNeverSavedOver()
    {
        TempRelease release;
        release.addFile(QStringLiteral("GameServer/Quests/a.c"), "ok");
        const QString bad = release.path(QStringLiteral("GameServer/Quests/b.c"));
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), bad));
        QVERIFY(!SafeFile::read(bad, nullptr));
        NpcQuestEditorWidget page;
        QSignalSpy status(&page, &NpcQuestEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        QCOMPARE(status.last().at(0).toString().left(32), QStringLiteral("Quests: 2 arquivos, 1 ilegiveis:"));
        QVERIFY(status.last().at(0).toString().endsWith(QStringLiteral("b.c")));
        QCOMPARE(status.last().at(1).toBool(), true);

        auto* list = page.findChild<QListWidget*>();
        auto* editor = page.findChild<QPlainTextEdit*>();
        list->setCurrentRow(1);
        QCOMPARE(status.last().at(1).toBool(), true);
        QVERIFY(status.last().at(0).toString().contains(QStringLiteral("b.c")));
        QVERIFY(editor->isReadOnly());
        QVERIFY(editor->placeholderText().startsWith(QStringLiteral("Nao foi possivel ler este arquivo:")));
        button(&page, QStringLiteral("Salvar arquivo"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Quest"));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("nada foi gravado")));
        QVERIFY(QFileInfo(bad).isSymLink());
        QVERIFY(backupsOf(bad).isEmpty());

        list->setCurrentRow(0);
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(editor->toPlainText(), QStringLiteral("ok"));
    }

    void failedBackupKeepsTheEditorText()
    {
        TempRelease release;
        QByteArray old = "// grande\n";
        old += TestFiles::pseudoRandom(3000).toHex();
        const QString path = release.addFile(QStringLiteral("GameServer/Quests/a.c"), old);
        release.addFile(QStringLiteral("GameServer/Quests/b.c"), "b");
        NpcQuestEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        typeAtEnd(editor, QStringLiteral("\nnovo"));
        {
            FileSizeLimit limit(1024);
            QVERIFY(limit.isActive());
            button(&page, QStringLiteral("Salvar arquivo"))->click();
        }
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Quest"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao criar backup: ")), qPrintable(Dialogs::last().text));
        QVERIFY(editor->toPlainText().endsWith(QStringLiteral("\nnovo")));
        QCOMPARE(TestFiles::read(path), old);
        // The stored text is still the file's.
        page.findChild<QListWidget*>()->setCurrentRow(1);
        page.findChild<QListWidget*>()->setCurrentRow(0);
        QCOMPARE(editor->toPlainText(), QString::fromLatin1(old));
    }

    void validateChecksTheEditorText()
    {
        TempRelease release;
        release.addFile(QStringLiteral("GameServer/Quests/a.c"), "ITEM 1 12\n");
        NpcQuestEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        auto* validate = button(&page, QStringLiteral("Validar IDs de itens"));

        validate->click(); // no catalogue
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Validacao"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum ID suspeito (ou catalogo vazio)."));

        ItemCatalog catalog;
        page.setCatalog(&catalog);
        typeAtEnd(editor, QStringLiteral("ITEM 2 900\nEQITEM 0 901\nITEM 1 900\n"));
        validate->click(); // empty catalogue
        QCOMPARE(Dialogs::last().text, QStringLiteral("Nenhum ID suspeito (ou catalogo vazio)."));

        for (int id : {12, 13}) {
            GameItem item;
            item.id = id;
            catalog.items.append(item);
        }
        validate->click(); // the unsaved lines count
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Validacao"));
        QCOMPARE(Dialogs::last().text, QStringLiteral("IDs nao encontrados no ItemList:\n900, 901"));
        QCOMPARE(TestFiles::read(release.path(QStringLiteral("GameServer/Quests/a.c"))), QByteArray("ITEM 1 12\n"));

        editor->setPlainText(QStringLiteral("ITEM 1 13"));
        validate->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
    }

    void layoutKeepsTheEditorWide()
    {
        NpcQuestEditorWidget page;
        auto* splitter = page.findChild<QSplitter*>();
        QVERIFY(splitter);
        QCOMPARE(splitter->widget(0), static_cast<QWidget*>(page.findChild<QListWidget*>()));
        QCOMPARE(splitter->widget(1), static_cast<QWidget*>(page.findChild<QPlainTextEdit*>()));
        page.resize(1000, 500);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(splitter->widget(1)->width() > splitter->widget(0)->width());
    }
};

QEL_TEST_MAIN(tst_NpcQuestEditorWidget)
#include "tst_NpcQuestEditorWidget.moc"
