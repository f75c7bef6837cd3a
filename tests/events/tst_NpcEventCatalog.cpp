/*
 * Checks the catalogue of NPCEvento files against real files in a temporary folder: how it names,
 * counts, describes, lists and swaps them. Data moves from bytes written by a test, through the
 * static readers or a scan, into entries that are compared as one-line summaries. The activation
 * and deactivation tests then change the live file and look at the bytes on disk, the backup and
 * the two output strings, for success as well as for failures provoked with folders, FIFOs, links
 * and a lowered file size limit. A test builds its own folder, so no file state passes from one to
 * the next.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "NpcEventCatalog.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exact bytes a deactivated live file must hold. Both lines are slash comments, so the stub
// counts as 0 blocks, while its first line still serves as the description. Its length of 95 bytes
// also sets the size limit in deactivationFailures, so a change of wording moves that limit too.
const QByteArray kStub = "// NPCEvento desativado pelo QEL Event Manager\n"
                         "// Recarregue no jogo: /admin +reload npcevento\n";

// Builds n blocks numbered from 0, a header and one prize line apiece. headers(1) is 25 bytes, a
// size the disk-full tests count on, and a description read from the result is "Etapa 0".
QByteArray headers(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += "# Etapa " + QByteArray::number(i) + "\nitemEarned_0=1\n";
    return out;
}

// A Data folder of event files.
struct Data
{
    // Owns the folder: it is removed with everything in it when the Data object goes out of scope,
    // so paths taken from it must not outlive the test.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString live() const { return path(QStringLiteral("NPCEvento.txt")); }
    bool add(const QString& name, const QByteArray& bytes) const { return TestFiles::write(path(name), bytes); }
    // Sorted by name and limited to files, so a folder is not taken for a backup. Callers check
    // the size before they use first(), which must not be called on an empty list.
    QStringList backups() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.bak.*")}, QDir::Files, QDir::Name);
    }
};

// Flattens an entry to file|name|description|flags|blocks|min-max, so a mismatch shows the whole
// entry at once. Flags are two places: "AM" is the live file with matching content, "-M" a
// template with the same content, "A-" a live entry that matches nothing.
QString summary(const NpcEventEntry& e)
{
    // The texts go through one arg() call, which fills the places in a single pass. Chained calls
    // would also replace a "%2" that happened to stand inside a file name or description.
    return QStringLiteral("%1|%2|%3|%4%5|%6|%7-%8")
        .arg(e.fileName, e.displayName, e.description, e.isActiveFile ? QStringLiteral("A") : QStringLiteral("-"),
             e.matchesActive ? QStringLiteral("M") : QStringLiteral("-"), QString::number(e.blockCount),
             QString::number(e.minLevel), QString::number(e.maxLevel));
}

// Keeps the order of the entries, so comparing the list checks the sorting of a scan as well as
// its contents.
QStringList summaries(const NpcEventCatalog& c)
{
    QStringList out;
    for (const NpcEventEntry& e : c.entries)
        out << summary(e);
    return out;
}

// A listed regular file that cannot be read: without read permission for
// an ordinary user; for root (whom permissions do not stop) a link to a
// file of /proc whose read fails.
bool makeUnreadable(const QString& path)
{
    if (geteuid() != 0) {
        // The content is written first, because after the permissions are gone an ordinary user
        // could not write it. It has a header on purpose: a reader that did get in would report a
        // block and a description.
        if (!TestFiles::write(path, "# Segredo\n"))
            return false;
        return QFile::setPermissions(path, QFileDevice::Permissions());
    }
    return QFile::link(QStringLiteral("/proc/self/mem"), path);
}

} // namespace

// Qt Test runs the private slots as tests; a slot whose name ends in _data supplies the rows for
// the slot of the same name without that ending.
class tst_NpcEventCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before a test function, and again for each data row, so recorded or
    // queued dialogs do not leak into the next run.
    void init() { Dialogs::clear(); }

    // The live name gives an empty string, whatever its case, which leaves the caller to find a
    // better name. Otherwise the prefix with its underscore and the final ".txt" go, and
    // underscores become spaces: NPCEvento_Boas_Vindas.txt gives "Boas Vindas". Without an
    // underscore, or with nothing after it, the whole base name stays.
    void displayNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("live") << "NPCEvento.txt" << "";
        QTest::newRow("live, other case") << "npcevento.TXT" << "";
        QTest::newRow("template") << "NPCEvento_Natal.txt" << "Natal";
        QTest::newRow("underscores") << "NPCEvento_Boas_Vindas.txt" << "Boas Vindas";
        QTest::newRow("lower-case prefix") << "npcevento_boas_vindas.txt" << "boas vindas";
        QTest::newRow("no underscore") << "NPCEventoX.txt" << "NPCEventoX";
        QTest::newRow("digit") << "NPCEvento2.txt" << "NPCEvento2";
        QTest::newRow("empty name part") << "NPCEvento_.txt" << "NPCEvento_";
        // Just the last extension is dropped, so a dot inside the name part survives.
        QTest::newRow("two dots") << "NPCEvento_A.b.txt" << "A.b";
    }

    void displayNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QCOMPARE(NpcEventCatalog::displayNameFromFileName(file), name);
    }

    // A block is counted by its header line, and these rows fix which lines qualify and where
    // lines end: CRLF, a lone CR and a leading byte-order mark must not change the count.
    void countBlocks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("three") << headers(3) << 3;
        QTest::newRow("twelve") << headers(12) << 12;
        // Seven lines contain a # and yet the count is 2, so a # by itself is not enough to make a
        // block. The last line shows that a header behind slashes is a comment.
        QTest::newRow("lone and divider headers")
            << QByteArray("#\n#   \n#=====\n# ==== Evento ====\n  # Um\n#Dois\n// # tres\n") << 2;
        QTest::newRow("CRLF") << QByteArray("# A\r\n# B\r\n") << 2;
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf# A\n") << 1;
        QTest::newRow("lone CR") << QByteArray("# A\r# B\r#=====\r") << 2;
        // A deactivated event has no blocks, which makes the scan show it with the level range
        // 500-500.
        QTest::newRow("stub") << kStub << 0;
    }

    void countBlocks()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, count);
        Data d;
        // The write is checked because a file that cannot be read also counts as 0 blocks, so a
        // failed write could pass for the expected result of the stub row.
        QVERIFY(d.add(QStringLiteral("f.txt"), text));
        QCOMPARE(NpcEventCatalog::countBlocks(d.path(QStringLiteral("f.txt"))), count);
    }

    // A description comes from a # header or from a slash comment that mentions NPCEvento, and the
    // first line that qualifies wins. The rows pair a line that must be passed over with a good
    // one after it, so the result tells which of the two was taken. In the Latin-1 row the literal
    // is split after \xe7 because the following "a" would otherwise be read as a further hex
    // digit.
    void descriptions_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("description");
        const QByteArray longText(200, 'x');
        QTest::newRow("header") << QByteArray("# NPC 1\nitemEarned_0=1\n") << "NPC 1";
        // Lines are read as the event model reads them: a lone CR ends one,
        // a line that is not UTF-8 is Latin-1.
        QTest::newRow("latin-1 comment") << QByteArray("// ===== NPCEvento da Pra\xe7" "a de Natal =====\n# A\n")
                                         << "NPCEvento da Praça de Natal";
        QTest::newRow("lone CR") << QByteArray("// nada\r# Primeiro\ritemEarned_0=1\r") << "Primeiro";
        QTest::newRow("trail header")
            << QByteArray("# ===== Trilha do Heroi: cinco mestres =====\n# Etapa 1\n")
            << "===== Trilha do Heroi: cinco mestres =====";
        // The word is matched in either case and skips the header. The next row shows how exact
        // the match is: "DESATIVADA" is another word, so that header is kept.
        QTest::newRow("DESATIVADO header") << QByteArray("# Evento desativado\n# Segundo\n") << "Segundo";
        QTest::newRow("DESATIVADO trail") << QByteArray("# Trilha DESATIVADA\n") << "Trilha DESATIVADA";
        // "#a" is too short to be a description, so reading goes on to the next header.
        QTest::newRow("two characters") << QByteArray("#a\n# Bom\n") << "Bom";
        QTest::newRow("divider") << QByteArray("# ==========\n# Nome\n") << "Nome";
        QTest::newRow("five equals inside") << QByteArray("#X =====\n") << "";
        QTest::newRow("slash, name only") << QByteArray("// NPCEvento\n") << "";
        // The equals signs around a slash comment are stripped, unlike those of the trail header
        // above, which stay in the text.
        QTest::newRow("slash, between equals") << QByteArray("// ===== NPCEvento de Natal =====\n")
                                               << "NPCEvento de Natal";
        QTest::newRow("slash, short then header") << QByteArray("// == NPCEvento! ==\n# Guia\n") << "Guia";
        QTest::newRow("slash without the name") << QByteArray("// comentario qualquer da equipe\n") << "";
        QTest::newRow("slash before header")
            << QByteArray("// ===== NPCEvento Boas-Vindas - presentes =====\n# Guia\n")
            << "NPCEvento Boas-Vindas - presentes";
        // The limit covers the whole description: "NPCEvento " takes 10 characters, leaving 110 of
        // the 200 x. The next row shows that a # header has no such cut.
        QTest::newRow("slash cut to 120") << QByteArray("// NPCEvento " + longText + "\n")
                                          << QString(QStringLiteral("NPCEvento ") + QString(200, QLatin1Char('x'))).left(120);
        QTest::newRow("header not cut") << QByteArray("# " + longText + "\n") << QString(200, QLatin1Char('x'));
        // The stub contains "desativado" and is described all the same, so the word that rules out
        // a # header does not rule out a slash comment.
        QTest::newRow("stub") << kStub << "NPCEvento desativado pelo QEL Event Manager";
        QTest::newRow("nothing") << QByteArray("itemEarned_0=1\n") << "";
    }

    void descriptions()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, description);
        Data d;
        QVERIFY(d.add(QStringLiteral("f.txt"), text));
        QCOMPARE(NpcEventCatalog::readDescription(d.path(QStringLiteral("f.txt"))), description);
    }

    // A FIFO is never waited on: nothing to read, no block, no digest.
    void fifoIsNotRead()
    {
        // Opening a FIFO for reading normally blocks until a writer comes, and there is none here,
        // so a plain open would hang the test instead of failing it.
        Data d;
        const QString fifo = d.path(QStringLiteral("NPCEvento_Fifo.txt"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(NpcEventCatalog::countBlocks(fifo), 0);
        QVERIFY(NpcEventCatalog::readDescription(fifo).isEmpty());
        QVERIFY(NpcEventCatalog::fileDigest(fifo).isEmpty());
        NpcEventCatalog c;
        c.scan(d.dir.path());
        // The one entry is the placeholder for the absent live file, as in scanWithoutTheLiveFile;
        // the FIFO itself is not listed although its name fits.
        QCOMPARE(c.entries.size(), 1);
    }

    // One folder with both the names a scan must list and those it must leave out, compared as a
    // whole so that an extra entry, a lost one or a wrong order shows up.
    void scanTable()
    {
        Data d;
        const QByteArray live = "// ===== NPCEvento Boas-Vindas - presentes para quem chega =====\n" + headers(3);
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), live));
        // Same bytes as the live file, so this template has to be marked as matching; the mark
        // comes from the content and not from the name.
        QVERIFY(d.add(QStringLiteral("NPCEvento_Copia.txt"), live));
        QVERIFY(d.add(QStringLiteral("NPCEvento_Natal.txt"), "// ===== NPCEvento de Natal =====\n" + headers(12)));
        QVERIFY(d.add(QStringLiteral("npcevento_minusculo.txt"), "# Unico\n"));
        QVERIFY(d.add(QStringLiteral("NPCEvento_Vazio.txt"), QByteArray()));
        // From here on the names must not be listed: ".bak." in either case even with a .txt
        // ending, a backup without that ending, a file with another prefix, and a folder whose
        // name would fit.
        QVERIFY(d.add(QStringLiteral("NPCEvento_Natal.bak.20240101-101010.txt"), live));
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt.BAK.1.txt"), live));
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt.bak.20240101-101010"), live));
        QVERIFY(d.add(QStringLiteral("Outro.txt"), live));
        QVERIFY(QDir().mkpath(d.path(QStringLiteral("NPCEvento_Pasta.txt"))));

        NpcEventCatalog c;
        c.scan(d.dir.path());
        QVERIFY(c.lastError.isEmpty());
        QCOMPARE(c.activePath, d.live());
        // The live file leads, then the rest in case-sensitive order, which puts
        // "npcevento_minusculo" last. Levels start at 500 and rise by one per block, so 3 blocks
        // give 500-502, but the range stops at 509: 12 blocks still give 500-509. The live file
        // takes its name from the description up to " - ".
        QCOMPARE(summaries(c),
                 QStringList({
                     "NPCEvento.txt|NPCEvento Boas-Vindas|NPCEvento Boas-Vindas - presentes para quem chega|AM|3|500-502",
                     "NPCEvento_Copia.txt|Copia|NPCEvento Boas-Vindas - presentes para quem chega|-M|3|500-502",
                     "NPCEvento_Natal.txt|Natal|NPCEvento de Natal|--|12|500-509",
                     "NPCEvento_Vazio.txt|Vazio||--|0|500-500",
                     "npcevento_minusculo.txt|minusculo|Unico|--|1|500-500",
                 }));
        for (const NpcEventEntry& e : c.entries)
            QCOMPARE(e.path, d.path(e.fileName));
        // The digest is the raw 16 bytes of the MD5, not its 32 hex digits, so it has to be
        // converted before it is shown as text.
        QCOMPARE(NpcEventCatalog::fileDigest(d.live()), QCryptographicHash::hash(live, QCryptographicHash::Md5));
        QCOMPARE(NpcEventCatalog::fileDigest(d.live()).size(), 16);
    }

    // The list still opens with an entry for the live file when there is none on disk. It carries
    // a fixed name, no blocks and no content match, so callers can count on a first entry after a
    // scan of an existing folder.
    void scanWithoutTheLiveFile()
    {
        Data d;
        QVERIFY(d.add(QStringLiteral("NPCEvento_Natal.txt"), headers(2)));
        NpcEventCatalog c;
        c.scan(d.dir.path());
        QCOMPARE(summaries(c), QStringList({"NPCEvento.txt|Evento Bone||A-|0|500-500",
                                            "NPCEvento_Natal.txt|Natal|Etapa 0|--|2|500-501"}));
    }

    void scanOfAMissingFolder()
    {
        Data d;
        // The same catalogue is scanned twice on purpose: the second, failing scan has to drop the
        // entry that the first one left.
        NpcEventCatalog c;
        c.scan(d.dir.path());
        QCOMPARE(c.entries.size(), 1);
        const QString missing = d.path(QStringLiteral("nada"));
        c.scan(missing);
        QVERIFY(c.entries.isEmpty());
        QCOMPARE(c.lastError, QStringLiteral("Pasta não encontrada: %1").arg(missing));
        // The failed scan leaves activePath alone, so it still names the live file of the folder
        // scanned before.
        QCOMPARE(c.activePath, d.live());
    }

    // A second spelling of the live name is named after the file that
    // holds the live content.
    void liveUnderAnotherSpelling()
    {
        // Both spellings can exist side by side only on a file system that tells upper from lower
        // case.
        Data d;
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), headers(2)));
        QVERIFY(d.add(QStringLiteral("NPCEVENTO.txt"), headers(5)));
        QVERIFY(d.add(QStringLiteral("NPCEvento_Boas_Vindas.txt"), headers(2)));
        NpcEventCatalog c;
        c.scan(d.dir.path());
        // By character order NPCEVENTO.txt would come first, so the exact live name is put ahead
        // of it. Both carry the A mark, but the M mark follows the content of NPCEvento.txt: the
        // template with the same 2 blocks has it, the 5-block spelling does not. The "(ativo)"
        // name comes from that matching template.
        QCOMPARE(summaries(c), QStringList({"NPCEvento.txt|Etapa 0|Etapa 0|AM|2|500-501",
                                            "NPCEVENTO.txt|Boas Vindas (ativo)|Etapa 0|A-|5|500-504",
                                            "NPCEvento_Boas_Vindas.txt|Boas Vindas|Etapa 0|-M|2|500-501"}));
    }

    // An unreadable file holds no content: a missing or unreadable live
    // file is never named after another unreadable file.
    void unreadableFilesMatchNothing()
    {
        Data d;
        QVERIFY(makeUnreadable(d.path(QStringLiteral("NPCEvento_Trancado.txt"))));
        // Permissions or /proc may behave differently on some systems. If the file can be read
        // after all, the test would prove nothing, so it is skipped.
        if (SafeFile::read(d.path(QStringLiteral("NPCEvento_Trancado.txt")), nullptr))
            QSKIP("no unreadable file can be made here");
        NpcEventCatalog c;
        c.scan(d.dir.path());
        QCOMPARE(summaries(c), QStringList({"NPCEvento.txt|Evento Bone||A-|0|500-500",
                                            "NPCEvento_Trancado.txt|Trancado||--|0|500-500"}));
        // Now both files are unreadable and neither has a digest. Two empty digests must not count
        // as equal, or the live entry would be shown under the name of the locked template.
        QVERIFY(makeUnreadable(d.live()));
        c.scan(d.dir.path());
        QCOMPARE(c.entries.first().displayName, QStringLiteral("Evento Bone"));
        QVERIFY(!c.entries.first().matchesActive);
    }

    // --------------------------------------------------------- activation

    void activation()
    {
        Data d;
        const QByteArray live = headers(2);
        const QByteArray natal = "// ===== NPCEvento de Natal =====\n" + headers(3);
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), live));
        QVERIFY(d.add(QStringLiteral("NPCEvento_Natal.txt"), natal));
        // Both outputs start with old text, so the checks below show that success fills the backup
        // path and clears the error rather than leaving them as they were.
        QString backup = QStringLiteral("old");
        QString error = QStringLiteral("old");
        QVERIFY(NpcEventCatalog::activateEvent(d.path(QStringLiteral("NPCEvento_Natal.txt")), d.live(), &backup, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(TestFiles::read(d.live()), natal);
        QCOMPARE(d.backups().size(), 1);
        QCOMPARE(backup, d.path(d.backups().first()));
        // The live name followed by .bak. and 8 digits, a hyphen and 6 digits. Because nothing
        // follows the digits, the scan below does not list the backup as a template.
        QVERIFY(QRegularExpression(QStringLiteral("^NPCEvento\\.txt\\.bak\\.\\d{8}-\\d{6}$"))
                    .match(d.backups().first())
                    .hasMatch());
        QCOMPARE(TestFiles::read(backup), live);

        NpcEventCatalog c;
        c.scan(d.dir.path());
        // Entry 0 is the live file and entry 1 the template. The template was copied and not
        // moved, so both are there and hold the same bytes.
        QVERIFY(c.entries.at(0).matchesActive);
        QVERIFY(c.entries.at(1).matchesActive);
        QCOMPARE(NpcEventCatalog::fileDigest(c.entries.at(0).path), NpcEventCatalog::fileDigest(c.entries.at(1).path));
    }

    // With nothing to save there is no backup, and the old text in the output must be emptied so
    // that a caller does not report a file that was not made. It also shows that the error output
    // may be null.
    void activationWithoutALiveFile()
    {
        Data d;
        QVERIFY(d.add(QStringLiteral("NPCEvento_A.txt"), headers(1)));
        QString backup = QStringLiteral("old");
        QVERIFY(NpcEventCatalog::activateEvent(d.path(QStringLiteral("NPCEvento_A.txt")), d.live(), &backup, nullptr));
        QVERIFY(backup.isEmpty());
        QCOMPARE(TestFiles::read(d.live()), headers(1));
        QVERIFY(d.backups().isEmpty());
    }

    // Activating the live file, directly or through a link that leads to it, succeeds without
    // doing anything. The absence of a backup is what shows that the link was recognised as the
    // same file.
    void activatingTheLiveFileItself()
    {
        Data d;
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), headers(1)));
        QVERIFY(QFile::link(d.live(), d.path(QStringLiteral("NPCEvento_Link.txt"))));
        QString error = QStringLiteral("old");
        QVERIFY(NpcEventCatalog::activateEvent(d.live(), d.live(), nullptr, &error));
        QVERIFY(NpcEventCatalog::activateEvent(d.path(QStringLiteral("NPCEvento_Link.txt")), d.live(), nullptr, &error));
        QVERIFY(error.isEmpty());
        QVERIFY(d.backups().isEmpty());
        QCOMPARE(TestFiles::read(d.live()), headers(1));
    }

    // Every failure leaves the live file as it was and says why; the backup
    // output names a backup only when one exists.
    void activationFailures_data()
    {
        // %T and %L stand for the template and live paths, which are not known until the test has
        // made its folder. The last column separates failures before the backup from the one after
        // it: in the "full" row the small live file is saved first, and then the large template
        // does not fit.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<bool>("backupMade");
        QTest::newRow("template missing") << "missing" << "Arquivo não encontrado: %T" << false;
        QTest::newRow("template unreadable") << "fifo" << "Falha ao copiar %T → %L\n" << false;
        QTest::newRow("template is a folder") << "folder" << "Falha ao copiar %T → %L\n" << false;
        QTest::newRow("full disk for the new file") << "full" << "Falha ao copiar %T → %L\n" << true;
        QTest::newRow("full disk for the backup") << "fullBackup" << "Falha ao criar backup: " << false;
        QTest::newRow("folder in the live file's place") << "liveFolder" << "Falha ao copiar %T → %L\n" << false;
    }

    void activationFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, errorStart);
        QFETCH(bool, backupMade);
        Data d;
        const QString templ = d.path(QStringLiteral("NPCEvento_T.txt"));
        QByteArray live = headers(1);
        // 4025 bytes, well over the limit of 1000 set below. Given to the template it makes the
        // copy fail; given to the live file, as "fullBackup" does, it makes the backup fail while
        // the 50-byte template would fit.
        const QByteArray big = headers(1) + QByteArray(4000, ' ');
        if (kind == QLatin1String("fullBackup"))
            live = big;
        if (kind == QLatin1String("liveFolder"))
            QVERIFY(QDir().mkpath(d.live()));
        else
            QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), live));
        // Puts the obstacle for the chosen kind in the template's place. For "missing" nothing is
        // made, and the remaining kinds get a regular file.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(templ).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(templ));
        else if (kind != QLatin1String("missing"))
            QVERIFY(TestFiles::write(templ, kind == QLatin1String("fullBackup") ? headers(2) : big));

        QString backup = QStringLiteral("old");
        QString error;
        bool ok = true;
        {
            // The limit is scoped to the one call. The large files are written before it, since
            // the test could not create them under the limit.
            FileSizeLimit limit(1000);
            if (kind.startsWith(QLatin1String("full")) && !limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = NpcEventCatalog::activateEvent(templ, d.live(), &backup, &error);
        }
        QVERIFY(!ok);
        errorStart.replace(QLatin1String("%T"), templ).replace(QLatin1String("%L"), d.live());
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        // For these kinds the start of the message is not enough: it must also tell the operator,
        // in one of three wordings, that the live file is still intact.
        if (kind.startsWith(QLatin1String("full")) || kind == QLatin1String("fifo"))
            QVERIFY2(error.contains(QStringLiteral("continua no lugar")) || error.contains(QStringLiteral("não foi alterado"))
                         || error.contains(QStringLiteral("Nada foi alterado")),
                     qPrintable(error));
        if (kind == QLatin1String("liveFolder")) {
            QVERIFY(QFileInfo(d.live()).isDir());
        } else {
            QCOMPARE(TestFiles::read(d.live()), live);
        }
        QCOMPARE(d.backups().size(), backupMade ? 1 : 0);
        // first() is evaluated just when a backup is expected, and the size check above has by
        // then ended the test if the list is empty.
        QCOMPARE(backup, backupMade ? d.path(d.backups().first()) : QString());
        if (backupMade)
            QCOMPARE(TestFiles::read(backup), live);
        // No temporary file is left behind.
        QStringList names = QDir(d.dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
        // Takes away the names that belong here; whatever is left in the list was left behind by
        // the failed call.
        names.removeAll(QStringLiteral("NPCEvento.txt"));
        names.removeAll(QStringLiteral("NPCEvento_T.txt"));
        for (const QString& b : d.backups())
            names.removeAll(b);
        QCOMPARE(names, QStringList());
    }

    // --------------------------------------------------------- deactivation

    void deactivation()
    {
        // The counterpart of activation: the old content goes to a backup and the stub takes its
        // place, so an event can be brought back from the backup.
        Data d;
        const QByteArray live = headers(3);
        QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), live));
        QString backup;
        QString error = QStringLiteral("old");
        QVERIFY(NpcEventCatalog::deactivateEvent(d.live(), &backup, &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(TestFiles::read(d.live()), kStub);
        QCOMPARE(d.backups().size(), 1);
        QCOMPARE(backup, d.path(d.backups().first()));
        QCOMPARE(TestFiles::read(backup), live);

        NpcEventCatalog c;
        c.scan(d.dir.path());
        // The stub is listed like any other live file. Its description has no " - ", so the
        // display name is the whole text, and with no blocks the range stays 500-500.
        QCOMPARE(summaries(c), QStringList({"NPCEvento.txt|NPCEvento desativado pelo QEL Event Manager|NPCEvento "
                                            "desativado pelo QEL Event Manager|AM|0|500-500"}));
    }

    // Deactivating works without a live file too: the stub is created, there is no backup, and the
    // old backup text is cleared.
    void deactivationWithoutALiveFile()
    {
        Data d;
        QString backup = QStringLiteral("old");
        QVERIFY(NpcEventCatalog::deactivateEvent(d.live(), &backup, nullptr));
        QVERIFY(backup.isEmpty());
        QCOMPARE(TestFiles::read(d.live()), kStub);
        QVERIFY(d.backups().isEmpty());
    }

    void deactivationFailures_data()
    {
        // Same scheme as activationFailures_data, without a template. The message distinguishes a
        // stub that cannot replace what stands there ("gravar") from one that cannot be created
        // because the folder is missing ("criar").
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<bool>("backupMade");
        QTest::newRow("full disk for the stub") << "full" << "Falha ao gravar %L\n" << true;
        QTest::newRow("full disk for the backup") << "fullBackup" << "Falha ao criar backup: " << false;
        QTest::newRow("folder in the live file's place") << "liveFolder" << "Falha ao gravar %L\n" << false;
        QTest::newRow("no Data folder") << "noFolder" << "Falha ao criar %L\n" << false;
    }

    void deactivationFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, errorStart);
        QFETCH(bool, backupMade);
        Data d;
        QString live = d.live();
        // The 4 bytes fit under the limit of 85, so the backup succeeds and the 95-byte stub is
        // what fails. For "fullBackup" the content grows to 225 bytes and the backup already
        // fails.
        QByteArray before = "# A\n";
        if (kind == QLatin1String("fullBackup"))
            before = headers(1) + QByteArray(200, ' ');
        if (kind == QLatin1String("liveFolder"))
            QVERIFY(QDir().mkpath(live));
        else if (kind == QLatin1String("noFolder"))
            live = d.path(QStringLiteral("Data/NPCEvento.txt"));
        else
            QVERIFY(d.add(QStringLiteral("NPCEvento.txt"), before));

        QString backup = QStringLiteral("old");
        QString error;
        bool ok = true;
        {
            // Room for the small live file, none for the stub.
            FileSizeLimit limit(kStub.size() - 10);
            if (kind.startsWith(QLatin1String("full")) && !limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = NpcEventCatalog::deactivateEvent(live, &backup, &error);
        }
        QVERIFY(!ok);
        errorStart.replace(QLatin1String("%L"), live);
        QVERIFY2(error.startsWith(errorStart), qPrintable(error));
        if (kind.startsWith(QLatin1String("full")))
            QCOMPARE(TestFiles::read(live), before);
        if (kind == QLatin1String("liveFolder"))
            QVERIFY(QFileInfo(live).isDir());
        if (kind == QLatin1String("noFolder"))
            QVERIFY(!QFileInfo::exists(live));
        QCOMPARE(d.backups().size(), backupMade ? 1 : 0);
        QCOMPARE(backup, backupMade ? d.path(d.backups().first()) : QString());
    }
    // ------------------------------------------------ a live file that is a link

    // NPCEvento.txt as a symbolic link to a template (as "ln -s" makes it):
    // activating another template or deactivating replaces the link with a
    // regular file; the template it pointed to keeps every byte.
    void changesOverALinkedLiveFile_data()
    {
        // "ABS" is replaced in the test by the full path of the Natal template, which is unknown
        // here. "sumiu.txt" is a file that does not exist, which makes the link dangle.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target");
        QTest::newRow("activate, relative link") << "activate" << "NPCEvento_Natal.txt";
        QTest::newRow("activate, absolute link") << "activate" << "ABS";
        QTest::newRow("deactivate, relative link") << "deactivate" << "NPCEvento_Natal.txt";
        QTest::newRow("activate, dangling link") << "activate" << "sumiu.txt";
        QTest::newRow("deactivate, dangling link") << "deactivate" << "sumiu.txt";
    }

    void changesOverALinkedLiveFile()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        Data d;
        const QByteArray natal = "// ===== NPCEvento de Natal =====\n" + headers(3);
        const QByteArray pascoa = "// ===== NPCEvento de Pascoa =====\n" + headers(2);
        QVERIFY(d.add(QStringLiteral("NPCEvento_Natal.txt"), natal));
        QVERIFY(d.add(QStringLiteral("NPCEvento_Pascoa.txt"), pascoa));
        if (target == QLatin1String("ABS"))
            target = d.path(QStringLiteral("NPCEvento_Natal.txt"));
        const bool dangling = target == QLatin1String("sumiu.txt");
        // symlink() stores the target text as given: a relative name is resolved from the link's
        // own folder, and a target that does not exist is accepted, which the dangling rows need.
        QCOMPARE(symlink(QFile::encodeName(target).constData(), QFile::encodeName(d.live()).constData()), 0);

        QString backup;
        QString error;
        const bool ok = action == QLatin1String("activate")
                            ? NpcEventCatalog::activateEvent(d.path(QStringLiteral("NPCEvento_Pascoa.txt")), d.live(),
                                                             &backup, &error)
                            : NpcEventCatalog::deactivateEvent(d.live(), &backup, &error);
        QVERIFY2(ok, qPrintable(error));
        const QFileInfo live(d.live());
        // isFile() follows links and would also be true for a link to a template, so the check for
        // a link has to come as well.
        QVERIFY(!live.isSymLink());
        QVERIFY(live.isFile());
        QCOMPARE(TestFiles::read(d.live()), action == QLatin1String("activate") ? pascoa : kStub);
        QCOMPARE(TestFiles::read(d.path(QStringLiteral("NPCEvento_Natal.txt"))), natal);
        QCOMPARE(TestFiles::read(d.path(QStringLiteral("NPCEvento_Pascoa.txt"))), pascoa);
        // Writing through a dangling link would create its target, so the absence of this file
        // shows that the link itself was replaced.
        QVERIFY(!QFileInfo::exists(d.path(QStringLiteral("sumiu.txt"))));
        // A dangling link has no content to save, so success comes without a backup path.
        if (dangling) {
            QVERIFY(backup.isEmpty());
        } else {
            // The backup holds what the server read through the link.
            QCOMPARE(TestFiles::read(backup), natal);
        }
        // Nothing staged is left beside the live file.
        QStringList names = QDir(d.dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& b : d.backups())
            names.removeAll(b);
        QCOMPARE(names, QStringList({QStringLiteral("NPCEvento.txt"), QStringLiteral("NPCEvento_Natal.txt"),
                                     QStringLiteral("NPCEvento_Pascoa.txt")}));

        NpcEventCatalog c;
        c.scan(d.dir.path());
        QCOMPARE(c.entries.size(), 3);
        QCOMPARE(c.entries.at(1).fileName, QStringLiteral("NPCEvento_Natal.txt"));
        // The link is gone, so the Natal template no longer shares the live content. Pascoa
        // matches after an activation; after a deactivation the live file holds the stub and
        // neither template matches.
        QVERIFY(!c.entries.at(1).matchesActive);
        QCOMPARE(c.entries.at(2).matchesActive, action == QLatin1String("activate"));
    }
};

// The class is declared in a .cpp file, so its Q_OBJECT code comes from the .moc included below;
// without that include the program does not link.
QEL_TEST_MAIN(tst_NpcEventCatalog)
#include "tst_NpcEventCatalog.moc"
