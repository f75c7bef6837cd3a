/*
 * Drives the Christmas mission text page through its own widgets: a case lays down a file in a
 * temporary release, hands the page the GameServer folder, types into the editor and clicks
 * buttons found by their caption. Setting the folder already loads the file, so a spy made before
 * that call sees the load message and one made after it sees just the save. Outcomes are read from
 * the bytes on disk, the recorded dialogs and the statusMessage arguments (text, then error flag).
 * The dialog record outlives a case, so it is emptied before the next one.
 */
#include "TestMain.h"

#include "ChristmasEditorWidget.h"
#include "FileSizeLimit.h"
#include "TempRelease.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

// Matches the whole caption and gives the first hit. Callers click the result directly, so the
// captions passed in must equal the page's letter for letter.
QPushButton* button(QWidget* page, const QString& text)
{
    for (QPushButton* b : page->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Gives bare file names, not paths, so a caller that wants to read a backup has to put the folder
// in front. The ".bak." in the pattern keeps the file itself out of the result.
QStringList backupsOf(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList({QFileInfo(path).fileName() + QStringLiteral(".bak.*")});
}

// Adds to the loaded text instead of replacing it. insertPlainText writes at the cursor, so
// without the move to the end the text could land in front of the first line.
void typeAtEnd(QPlainTextEdit* editor, const QString& text)
{
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(text);
}

// Relative to the root of the release, not to GameServer; both addFile and path take it in this
// form.
const char kFile[] = "GameServer/Data/ChristmasMission.txt";

} // namespace

// Qt Test runs the private slots as cases; a slot ending in _data supplies the rows for the case
// of the same name.
class tst_ChristmasEditorWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each case and each data row. Checks such as Dialogs::shown().size() being 1
    // count from zero because of it.
    void init() { Dialogs::clear(); }

    void loadShowsLineFeedsAndLatin1()
    {
        TempRelease release;
        // 0xe3 and 0xf3 are single Latin-1 bytes; read as UTF-8 they would be invalid, so the
        // comparison below fails if the page decodes the file the wrong way.
        release.addFile(QLatin1String(kFile), "# Miss\xe3o 1\r\nId=1\r\nTitle=Tren\xf3\r\n");
        ChristmasEditorWidget page;
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        // The expected text is UTF-8 in this source, hence fromUtf8. The CR LF pairs have become
        // single line feeds.
        QCOMPARE(editor->toPlainText(), QString::fromUtf8("# Missão 1\nId=1\nTitle=Trenó\n"));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("ChristmasMission carregado."));
        QCOMPARE(status.at(0).at(1).toBool(), false);
        QVERIFY(!editor->isReadOnly());
    }

    void saveWritesBackupAndShowsTheHint()
    {
        TempRelease release;
        // The literal is split after \xa0 because a hex escape takes as many hex digits as follow,
        // and the "d" of "dourada" is one.
        const QByteArray old = "# Missao 1\r\nId=1\r\nTitle=Lobos\r\nReward_0=Ma\xe7\xe3\xa0" "dourada\r\n";
        const QString path = release.addFile(QLatin1String(kFile), old);
        ChristmasEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        typeAtEnd(editor, QString::fromUtf8("Reward_1=Poção\n"));
        // Connected after the load and the typing, so the count of 1 further down covers the save
        // message alone.
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();

        // LF line ends; the cedilla, the tilde and the no-break space as
        // they were.
        QCOMPARE(TestFiles::read(path),
                 QByteArray("# Missao 1\nId=1\nTitle=Lobos\nReward_0=Ma\xe7\xe3\xa0" "dourada\nReward_1=Po\xe7\xe3o\n"));
        const QStringList backups = backupsOf(path);
        QCOMPARE(backups.size(), 1);
        const QString backup = QFileInfo(path).absolutePath() + QLatin1Char('/') + backups.first();
        // The backup holds the bytes from before the save, CR LF included, although the saved file
        // now has bare line feeds.
        QCOMPARE(TestFiles::read(backup), old);
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Natal"));
        QCOMPARE(Dialogs::last().text,
                 QStringLiteral("Salvo: %1\nBackup: %2\n\nGM: /admin +reload christmasmission").arg(path, backup));
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("ChristmasMission.txt salvo."));
        QCOMPARE(status.at(0).at(1).toBool(), false);
        // The editor is not reloaded.
        QVERIFY(editor->toPlainText().endsWith(QString::fromUtf8("Reward_1=Poção\n")));
    }

    // Saves without any edit. The page writes and reports success even when the text was not
    // touched, so a changed byte could come only from decoding or encoding.
    void untouchedBytesSurviveASave()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b) {
            // CR is left out because line ends are normalised, which leaves 255 byte values. Among
            // them are NUL and 0xa0; QTextDocument's plain text turns a no-break space into an
            // ordinary one, so that byte needs its own care.
            if (b != '\r')
                all.append(char(b));
        }
        TempRelease release;
        const QString path = release.addFile(QLatin1String(kFile), all);
        ChristmasEditorWidget page;
        page.setGameServerPath(release.gameServer());
        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        QCOMPARE(TestFiles::read(path), all);
    }

    // One character outside Latin-1 refuses the whole save: the file keeps its bytes, no backup is
    // made and no status is sent.
    void euroStopsTheSave()
    {
        TempRelease release;
        const QByteArray old = "# Missao 1\nId=1\n";
        const QString path = release.addFile(QLatin1String(kFile), old);
        ChristmasEditorWidget page;
        page.setGameServerPath(release.gameServer());
        typeAtEnd(page.findChild<QPlainTextEdit*>(), QString::fromUtf8("Reward_0=10 €\n"));
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Natal"));
        QCOMPARE(Dialogs::last().text, QString::fromUtf8("O caractere \"€\" (U+20AC) da linha 3, coluna 13, nao existe em Latin-1. "
                                                         "Nada foi gravado: troque-o e salve de novo."));
        QCOMPARE(TestFiles::read(path), old);
        QVERIFY(backupsOf(path).isEmpty());
        QVERIFY(status.isEmpty());
    }

    // A missing file is said in red; a save then creates it (nothing to
    // lose), without a backup.
    void missingFileIsReportedAndCreatedBySave()
    {
        TempRelease release;
        ChristmasEditorWidget page;
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        // Made absolute because the page's messages are compared with this exact spelling of the
        // path.
        const QString path = QFileInfo(release.path(QLatin1String(kFile))).absoluteFilePath();
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QVERIFY(status.at(0).at(0).toString().contains(path));
        QVERIFY(!status.at(0).at(0).toString().contains(QStringLiteral("carregado")));
        auto* editor = page.findChild<QPlainTextEdit*>();
        QVERIFY(editor->toPlainText().isEmpty());
        // The placeholder does the explaining while the text stays empty, so the explanation
        // cannot be saved as content. The editor stays writable, unlike with a file that exists
        // but cannot be read.
        QVERIFY(!editor->placeholderText().isEmpty());
        QVERIFY(!editor->isReadOnly());

        editor->setPlainText(QStringLiteral("# Missao 1\nId=1\n"));
        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("information"));
        // With no old file there is no "Backup:" line between the path and the GM hint.
        QCOMPARE(Dialogs::last().text, QStringLiteral("Salvo: %1\n\nGM: /admin +reload christmasmission").arg(path));
        QCOMPARE(TestFiles::read(path), QByteArray("# Missao 1\nId=1\n"));
    }

    // A file that exists but cannot be read is said in red, never shown as
    // an empty file, and a save never writes over it.
    void unreadableFileIsNeverSavedOver_data()
    {
        // A plain open of a fifo for reading waits for a writer, a folder cannot be read as a
        // file, and /proc/self/mem opens but fails when read at its start, also for root.
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("unreadable") << "mem";
    }

    void unreadableFileIsNeverSavedOver()
    {
        QFETCH(QString, kind);
        TempRelease release;
        const QString path = release.path(QLatin1String(kFile));
        // mkfifo and the link need the parent folder to exist already.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));

        ChristmasEditorWidget page;
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        page.setGameServerPath(release.gameServer());
        QCOMPARE(status.size(), 1);
        QCOMPARE(status.at(0).at(1).toBool(), true);
        QVERIFY2(status.at(0).at(0).toString().startsWith(QStringLiteral("ChristmasMission.txt ilegivel: ")),
                 qPrintable(status.at(0).at(0).toString()));
        auto* editor = page.findChild<QPlainTextEdit*>();
        // Read-only keeps anyone from typing a replacement for content the page could not show.
        // The save button still answers, but with a refusal.
        QVERIFY(editor->isReadOnly());
        QVERIFY(editor->placeholderText().startsWith(QStringLiteral("Nao foi possivel ler este arquivo:")));

        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Natal"));
        QVERIFY(Dialogs::last().text.contains(QStringLiteral("nada foi gravado")));
        // Built after the click, so it describes the path as the save left it. A fifo exists yet
        // is neither file nor folder; isSymLink tells that the link was not replaced by a regular
        // file.
        const QFileInfo after(path);
        if (kind == QLatin1String("fifo"))
            QVERIFY(!after.isFile() && after.exists() && !after.isDir());
        else if (kind == QLatin1String("folder"))
            QVERIFY(after.isDir());
        else
            QVERIFY(after.isSymLink());
        QVERIFY(backupsOf(path).isEmpty());

        // Once the file is fine again, "Recarregar" lets the page save.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir(path).removeRecursively());
        else
            QVERIFY(QFile::remove(path));
        // The path now holds an ordinary file, but the page learns of it on the reload; that load
        // is what lifts the read-only state.
        QVERIFY(TestFiles::write(path, "Id=2\n"));
        button(&page, QStringLiteral("Recarregar"))->click();
        QCOMPARE(status.last().at(0).toString(), QStringLiteral("ChristmasMission carregado."));
        QVERIFY(!editor->isReadOnly());
        QCOMPARE(editor->toPlainText(), QStringLiteral("Id=2\n"));
    }

    // Both buttons work before any folder is set: reloading sends an error status and saving shows
    // a warning.
    void noFolderYet()
    {
        ChristmasEditorWidget page;
        QSignalSpy status(&page, &ChristmasEditorWidget::statusMessage);
        button(&page, QStringLiteral("Recarregar"))->click();
        QCOMPARE(status.last().at(1).toBool(), true);
        page.findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("Id=1"));
        button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QCOMPARE(Dialogs::last().title, QStringLiteral("Natal"));
    }

    void failedBackupKeepsTheText()
    {
        TempRelease release;
        QByteArray old = "# grande\n";
        // Hex doubles the 3000 bytes to 6000 plain ASCII characters, far over the 1024-byte limit
        // below and with nothing for the Latin-1 check to refuse.
        old += TestFiles::pseudoRandom(3000).toHex();
        const QString path = release.addFile(QLatin1String(kFile), old);
        ChristmasEditorWidget page;
        page.setGameServerPath(release.gameServer());
        auto* editor = page.findChild<QPlainTextEdit*>();
        typeAtEnd(editor, QStringLiteral("\nId=9"));
        {
            // The block ends the life of limit right after the click. isActive is checked first,
            // since without a working limit the save would succeed and the case would prove
            // nothing.
            FileSizeLimit limit(1024);
            QVERIFY(limit.isActive());
            button(&page, QStringLiteral("Salvar ChristmasMission.txt"))->click();
        }
        QCOMPARE(Dialogs::last().kind, QStringLiteral("warning"));
        QVERIFY2(Dialogs::last().text.startsWith(QStringLiteral("Falha ao criar backup: ")), qPrintable(Dialogs::last().text));
        QCOMPARE(TestFiles::read(path), old);
        // The typed line is still in the editor, so the user can try the save again.
        QVERIFY(editor->toPlainText().endsWith(QStringLiteral("\nId=9")));
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included below it, where
// the class is already complete.
QEL_TEST_MAIN(tst_ChristmasEditorWidget)
#include "tst_ChristmasEditorWidget.moc"
