/*
 * Checks how the text of an event file becomes a list of blocks and how that list becomes a file
 * again. Load tests write bytes into a temporary folder, load them into a model and compare a flat
 * rendering of its blocks. Write tests set the blocks directly and compare the resulting bytes,
 * often loading them into a second model as well. Save tests also look at the target file, the
 * backup and the error text when a step is made to fail. Functions ending in _data feed rows to
 * the Qt Test function of the same name, which runs once per row.
 */
#include "TestMain.h"

#include "FileSizeLimit.h"
#include "NpcEventModel.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// One line per block: label|level|required|gold|rewards|speech, with
// required "id*amount" and rewards "pos:id/ef1,v1/ef2,v2/ef3,v3@rate#sub"
// (empty positions as "pos:-").
QString dump(const NpcEventModel& m)
{
    QStringList lines;
    for (const NpcEventBlock& b : m.blocks) {
        QStringList req;
        for (const EventRequiredItem& r : b.requiredItems)
            req << QStringLiteral("%1*%2").arg(r.itemId).arg(r.amount);
        QStringList rew;
        for (int i = 0; i < b.rewards.size(); ++i) {
            const EventItemReward& r = b.rewards.at(i);
            // Only a reward equal to a default-constructed one is shown as "-". A position that
            // holds just a rate differs from it and is printed in full: rate 7 at position 1 gives
            // "1:0/0,0/0,0/0,0@7#0".
            if (r == EventItemReward())
                rew << QStringLiteral("%1:-").arg(i);
            else
                rew << QStringLiteral("%1:%2/%3,%4/%5,%6/%7,%8@%9#%10")
                           .arg(i)
                           .arg(r.itemId)
                           .arg(r.ef1)
                           .arg(r.v1)
                           .arg(r.ef2)
                           .arg(r.v2)
                           .arg(r.ef3)
                           .arg(r.v3)
                           .arg(r.rate)
                           .arg(r.subIndex);
        }
        // The arg() overload with several strings replaces its markers in one pass, so a "%1"
        // inside a label or a speech stays as it is. A block A of level 500 with nothing else
        // gives "A|500||0||".
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(b.label, QString::number(b.level), req.join(QLatin1Char(' ')), QString::number(b.goldRequired),
                          rew.join(QLatin1Char(' ')), b.npcName);
    }
    return lines.join(QLatin1Char('\n'));
}

// Writes the bytes to NPCEvento.txt in the caller's folder and loads them. Folder and model belong
// to the caller, which can go on to check sourcePath, lastError or the blocks. The failure text
// has none of the '|' separators of a dumped block, so it cannot pass for a result.
QString loadText(const QByteArray& text, NpcEventModel* model, QTemporaryDir* dir)
{
    const QString path = dir->filePath(QStringLiteral("NPCEvento.txt"));
    if (!TestFiles::write(path, text) || !model->load(path))
        return QStringLiteral("<load failed>");
    return dump(*model);
}

// Sets only label and level; the other fields keep what the construction of NpcEventBlock gives
// them.
NpcEventBlock block(const QString& label, int level)
{
    NpcEventBlock b;
    b.label = label;
    b.level = level;
    return b;
}

// After the rate come the three effect pairs in order, so reward(5, 0, 0, 0, 4, 0) has an empty
// first pair and ef2 = 4. The sub index is no parameter; tests that need one set it on the result.
EventItemReward reward(int id, int rate, int ef1 = 0, int v1 = 0, int ef2 = 0, int v2 = 0, int ef3 = 0, int v3 = 0)
{
    EventItemReward r;
    r.itemId = id;
    r.rate = rate;
    r.ef1 = ef1;
    r.v1 = v1;
    r.ef2 = ef2;
    r.v2 = v2;
    r.ef3 = ef3;
    r.v3 = v3;
    return r;
}

} // namespace

// Lets a reward be stored in a QVariant, which addColumn() and QFETCH need for the "prize" column.
// The macro has to stand at global scope, outside the unnamed namespace, and ahead of the first
// use.
Q_DECLARE_METATYPE(EventItemReward)

class tst_NpcEventModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs the bytes of a file with the dump() text its blocks must give. Most rows hold
    // a single block A, so that what differs from "A|500||0||" is the effect of the line under
    // test.
    void loadEdgeCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("blocks");
        // A readable text without any '#' line still gives one block with this label at level 500,
        // so the model is not empty after a successful load of such a text.
        const QString novo = QStringLiteral("Novo NPC I|500||0||");

        QTest::newRow("only comments") << QByteArray("// a\n// b\n\n") << novo;
        QTest::newRow("deactivation stub")
            << QByteArray("// NPCEvento desativado pelo QEL Event Manager\n// Recarregue no jogo: /admin +reload npcevento\n")
            << novo;
        QTest::newRow("empty file") << QByteArray() << novo;
        // Only the first '#' is taken off the header line, so the rest of the decoration stays in
        // the label. The item has no amount line and gets amount 1.
        QTest::newRow("decorative header")
            << QByteArray("#===== Evento =====\nitemRequired_0=10\n")
            << QStringLiteral("===== Evento =====|500|10*1|0||");
        // Blocks without a label are numbered by their index from 0: the third block has index 2,
        // hence "NPC 2" and level 502. addBlock() counts from 1 instead, as addAndRemoveBlocks()
        // shows.
        QTest::newRow("empty label is numbered")
            << QByteArray("# A\n# B\n#\n")
            << QStringLiteral("A|500||0||\nB|501||0||\nNPC 2|502||0||");
        // The key matches in any letter case, and of "55 99" only the first token counts. Index 1
        // without an index 0 leaves no gap in the list of required items.
        QTest::newRow("prefix in any case, first token")
            << QByteArray("# A\nITEMREQUIRED_1=55 99\n") << QStringLiteral("A|500|55*1|0||");
        // Indexes 10 and -1 lie outside 0 to 9 and add nothing, while a suffix that is no number
        // is accepted and adds item 7.
        QTest::newRow("required index out of range")
            << QByteArray("# A\nitemRequired_10=5\nitemRequired_-1=5\nitemRequired_x=7\n")
            << QStringLiteral("A|500|7*1|0||");
        // Zero, negative and non-numeric amounts load alike, as 1; this row and the next two hold
        // one case each.
        QTest::newRow("amount 0") << QByteArray("# A\nitemRequired_0=3\namountRequired_0=0\n")
                                  << QStringLiteral("A|500|3*1|0||");
        QTest::newRow("amount -3") << QByteArray("# A\nitemRequired_0=3\namountRequired_0=-3\n")
                                   << QStringLiteral("A|500|3*1|0||");
        QTest::newRow("amount abc") << QByteArray("# A\nitemRequired_0=3\namountRequired_0=abc\n")
                                    << QStringLiteral("A|500|3*1|0||");
        // Order does not matter for required items: the amount 4 waits at index 0 until the item
        // line for the same index arrives. Rewards behave differently, see "rate before earned is
        // lost".
        QTest::newRow("amount kept") << QByteArray("# A\namountRequired_0=4\nitemRequired_0=3\n")
                                     << QStringLiteral("A|500|3*4|0||");
        QTest::newRow("trailing comment") << QByteArray("# A\ngoldRequired=900 // preco\n")
                                          << QStringLiteral("A|500||900||");
        // The first token is the item, then effect and value follow in twos: 1 and 20 make the
        // first pair, and the last 2 has no partner and is dropped. Index 3 makes the list four
        // long, with empty positions 0 to 2.
        QTest::newRow("four tokens give one pair")
            << QByteArray("# A\nitemEarned_3=401 1 20 2\n")
            << QStringLiteral("A|500||0|0:- 1:- 2:- 3:401/1,20/0,0/0,0@0#0|");
        // An item and three pairs use seven tokens; the eighth, 7, is ignored.
        QTest::newRow("all three pairs")
            << QByteArray("# A\nitemEarned_0=9 1 2 3 4 5 6 7\nitemRate_0=10\n")
            << QStringLiteral("A|500||0|0:9/1,2/3,4/5,6@10#0|");
        // An earned line fills its position anew, so the rate 100 read before it is gone and the
        // dump shows @0. A writer therefore has to put itemEarned ahead of itemRate, which is the
        // order writtenForm() expects.
        QTest::newRow("rate before earned is lost")
            << QByteArray("# A\nitemRate_3=100\nitemEarned_3=401\n")
            << QStringLiteral("A|500||0|0:- 1:- 2:- 3:401/0,0/0,0/0,0@0#0|");
        // Both keys name position 2, so the later line replaces item 5 with sub index 1 by item 6
        // with sub index 2.
        QTest::newRow("second sub index wins")
            << QByteArray("# A\nitemEarned_2_1=5\nitemEarned_2_2=6\n")
            << QStringLiteral("A|500||0|0:- 1:- 2:6/0,0/0,0/0,0@0#2|");
        // itemEarned is matched by exact case, itemRate in any case. The skipped earned line
        // leaves position 1 with rate 7 and item 0, which is not an empty reward.
        QTest::newRow("ItemEarned capital ignored, itemrate accepted")
            << QByteArray("# A\nItemEarned_1=5\nitemrate_1=7\n")
            << QStringLiteral("A|500||0|0:- 1:0/0,0/0,0/0,0@7#0|");
        // A negative index adds no position at all, so the reward list stays empty.
        QTest::newRow("negative rate index") << QByteArray("# A\nitemRate_-2=50\n") << QStringLiteral("A|500||0||");
        QTest::newRow("speech comment") << QByteArray("# A\nnpcName=Boa sorte // fim\n")
                                        << QStringLiteral("A|500||0||Boa sorte");
        // The first '=' splits key from value and later ones belong to the value. Blanks are
        // trimmed on both sides of the split, and the key matches in any letter case.
        QTest::newRow("speech keeps equals") << QByteArray("# A\nNPCNAME = a=b \n") << QStringLiteral("A|500||0||a=b");
        // Key lines above the first header have no block to go to; neither value turns up in block
        // A.
        QTest::newRow("lines before the first block")
            << QByteArray("goldRequired=5\nitemRequired_0=4\n# A\n") << QStringLiteral("A|500||0||");
        // A line without '=' is skipped. In the other line the first '=' leaves an empty key,
        // which matches nothing, so gold stays 0.
        QTest::newRow("no equals, leading equals")
            << QByteArray("# A\ngoldRequired 5\n=goldRequired=6\n") << QStringLiteral("A|500||0||");
        // Values are split at blanks only, so "5<tab>1" is one token, no number, and reads as item
        // 0. The 2 after it has no partner and is dropped too; the rate 3 is what makes position 0
        // differ from an empty one.
        QTest::newRow("tab is no separator")
            << QByteArray("# A\nitemEarned_0=5\t1 2\nitemRate_0=3\n") << QStringLiteral("A|500||0|0:0/0,0/0,0/0,0@3#0|");
        QTest::newRow("CRLF and blanks")
            << QByteArray("  # A \r\n\r\n  goldRequired = 7 \r\n") << QStringLiteral("A|500||7||");
        // The mark has to be taken off before the first line is looked at, or that line would not
        // begin with '#' and block A would be lost.
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf# A\ngoldRequired=1\n")
                                         << QStringLiteral("A|500||1||");
        QTest::newRow("utf-8 speech") << QByteArray("# Ferreiro\nnpcName=O a\xc3\xa7o ficou bom\n")
                                      << QStringLiteral("Ferreiro|500||0||O aço ficou bom");
        // A line that is not valid UTF-8 is Latin-1, each line on its own.
        QTest::newRow("latin-1 speech") << QByteArray("# Ferreiro\nnpcName=O a\xe7o ficou bom\n")
                                        << QStringLiteral("Ferreiro|500||0||O aço ficou bom");
        // In the label, byte 0xe3 announces a longer UTF-8 sequence but a plain 'o' follows, so
        // that line is Latin-1. The speech two bytes, 0xc3 0xa7, are valid UTF-8 and are read as
        // such.
        QTest::newRow("latin-1 line beside a utf-8 one")
            << QByteArray("# Jo\xe3o\nnpcName=O a\xc3\xa7o\n") << QStringLiteral("João|500||0||O aço");
        QTest::newRow("lone CR ends a line")
            << QByteArray("# A\rgoldRequired=5\r#\rnpcName=Oi\r") << QStringLiteral("A|500||5||\nNPC 1|501||0||Oi");
        // LF, CRLF and a lone CR may be mixed in one text, and the last line counts even without a
        // line end.
        QTest::newRow("mixed line ends")
            << QByteArray("# A\r\ngoldRequired=5\r# B\ngoldRequired=6") << QStringLiteral("A|500||5||\nB|501||6||");
        // Prize numbers beyond the roulette, or too large for 32 bits, are
        // ignored instead of growing the list or landing on prize 0.
        QTest::newRow("earned 300 ignored") << QByteArray("# A\nitemEarned_300=5\n") << QStringLiteral("A|500||0||");
        QTest::newRow("rate 300 ignored") << QByteArray("# A\nitemRate_300=5\n") << QStringLiteral("A|500||0||");
        // 4294967296 is 2 to the power of 32, which cut to 32 bits would be 0 and put item 5 on
        // the first prize. The second number is too large for 64 bits as well.
        QTest::newRow("earned overflow ignored")
            << QByteArray("# A\nitemEarned_4294967296=5\nitemEarned_99999999999999999999=6\n")
            << QStringLiteral("A|500||0||");
        QTest::newRow("rate overflow ignored")
            << QByteArray("# A\nitemRate_4294967296=5\nitemRate_-99999999999=6\n") << QStringLiteral("A|500||0||");
        // The index has to be checked before the list is resized: two billion rewards would take
        // more memory than the test can get.
        QTest::newRow("huge index costs nothing")
            << QByteArray("# A\nitemEarned_2000000000=5\nitemRate_2000000000=5\n") << QStringLiteral("A|500||0||");
        // Position 299 is the last one accepted, so the list grows to 300 entries: 299 empty ones,
        // which the lambda spells out, and the item with rate 1 at the end.
        QTest::newRow("earned 299 kept")
            << QByteArray("# A\nitemEarned_299=5\nitemRate_299=1\n")
            << QStringLiteral("A|500||0|") + [] {
                   QStringList l;
                   for (int i = 0; i < 299; ++i)
                       l << QStringLiteral("%1:-").arg(i);
                   l << QStringLiteral("299:5/0,0/0,0/0,0@1#0");
                   return l.join(QLatin1Char(' '));
               }() + QStringLiteral("|");
        // A second number too large for an int falls back to 0, the value of a key without one,
        // and the item stays at position 1.
        QTest::newRow("sub index overflow is 0")
            << QByteArray("# A\nitemEarned_1_99999999999=5\n")
            << QStringLiteral("A|500||0|0:- 1:5/0,0/0,0/0,0@0#0|");
    }

    // Besides the blocks, each row checks that lastError is empty: odd lines are passed over
    // without a message. sourcePath has to be the absolute path of the file that was read.
    void loadEdgeCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, blocks);
        QTemporaryDir dir;
        NpcEventModel m;
        QCOMPARE(loadText(text, &m, &dir), blocks);
        QVERIFY(m.lastError.isEmpty());
        QCOMPARE(m.sourcePath, QFileInfo(dir.filePath(QStringLiteral("NPCEvento.txt"))).absoluteFilePath());
    }

    void unreadableFileEmptiesTheModel_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
    }

    // The three paths have to fail alike, since none of them is a regular file: load() returns
    // false, empties blocks and sourcePath, and leaves a message that ends with the path.
    void unreadableFileEmptiesTheModel()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        // Opening a FIFO for reading waits until someone opens it for writing, and nobody does
        // here. The load has to look at the kind of file before it opens it.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        NpcEventModel m;
        // A block from before the load shows that a failed load clears the old content instead of
        // leaving it beside an error.
        m.addBlock(QStringLiteral("old"));
        QElapsedTimer t;
        t.start();
        QVERIFY(!m.load(path));
        // Catches a load that waits on the FIFO for a while before giving up.
        QVERIFY(t.elapsed() < 5000);
        QVERIFY(m.blocks.isEmpty());
        QVERIFY(m.sourcePath.isEmpty());
        QCOMPARE(m.lastError, QStringLiteral("Arquivo não encontrado: %1").arg(path));
    }

    // Pins the exact bytes of blocks that were not loaded from a file. Keys come in the order
    // required items, gold, rewards, speech, and an empty line ends each block. Fields that are
    // zero or empty write no line, so the second block is only its header.
    void writtenForm()
    {
        NpcEventModel m;
        NpcEventBlock b = block(QStringLiteral("Ferreiro"), 500);
        // The entry with item 0 is left out and the next one moves up, so item 9 is written at
        // index 1. Its amount 0 is written as 1, the same value load() gives to an amount of 0.
        b.requiredItems = {{7, 3}, {0, 5}, {9, 0}};
        b.goldRequired = 900;
        // Rate 0 writes no itemRate line, and a sub index above 0 becomes the second number of the
        // key: position 2 with sub index 2 gives itemEarned_2_2.
        EventItemReward sub = reward(40, 0);
        sub.subIndex = 2;
        // Position 1 holds only a rate: nothing of it is written.
        b.rewards = {reward(31, 100, 2, 15), reward(0, 50), sub, reward(0, 0), reward(0, 0), reward(46, 299, 0, 0, 3, 12)};
        b.npcName = QStringLiteral("O aço ficou bom.");
        m.blocks = {b, block(QStringLiteral("Vazio"), 501)};
        QByteArray text;
        QString error;
        QVERIFY(m.writtenForm(&text, &error));
        // The last reward keeps its number 5 although positions 3 and 4 are empty, because a prize
        // is known by its position. Its empty first pair is written as "0 0" so that 3 and 12 stay
        // the second pair.
        QCOMPARE(QString::fromUtf8(text), QStringLiteral("# Ferreiro\n"
                                                         "itemRequired_0=7\n"
                                                         "amountRequired_0=3\n"
                                                         "itemRequired_1=9\n"
                                                         "amountRequired_1=1\n"
                                                         "goldRequired=900\n"
                                                         "itemEarned_0=31 2 15\n"
                                                         "itemRate_0=100\n"
                                                         "itemEarned_2_2=40\n"
                                                         "itemEarned_5=46 0 0 3 12\n"
                                                         "itemRate_5=299\n"
                                                         "npcName=O aço ficou bom.\n"
                                                         "\n"
                                                         "# Vazio\n"
                                                         "\n"));
    }

    // Required items have the indexes 0 to 9, the same range load() accepts. Of twelve items the
    // last two are left out, and writtenForm() still returns true.
    void atMostTenRequiredAreWritten()
    {
        NpcEventModel m;
        NpcEventBlock b = block(QStringLiteral("A"), 500);
        // Item ids start at 1, so index 9 holds item 10, the last one that is written.
        for (int i = 1; i <= 12; ++i)
            b.requiredItems.append({i, 1});
        m.blocks = {b};
        QByteArray text;
        QVERIFY(m.writtenForm(&text, nullptr));
        QVERIFY(text.contains("itemRequired_9=10\n"));
        QVERIFY(!text.contains("itemRequired_10"));
    }

    // Effect pairs keep their places: an empty pair before a used one is
    // written as "0 0", so the third pair does not come back as the first.
    void effectPairsKeepTheirPlaces_data()
    {
        QTest::addColumn<EventItemReward>("prize");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("third only") << reward(5, 0, 0, 0, 0, 0, 9, 8) << QByteArray("itemEarned_0=5 0 0 0 0 9 8\n");
        // A pair counts as used when either of its numbers is set: effect 4 with value 0 is still
        // written.
        QTest::newRow("second only") << reward(5, 0, 0, 0, 4, 0) << QByteArray("itemEarned_0=5 0 0 4 0\n");
        // The third pair has effect 0 but value 3, so it is written, and the empty second pair
        // before it has to be written too.
        QTest::newRow("first and third") << reward(5, 0, 1, 2, 0, 0, 0, 3) << QByteArray("itemEarned_0=5 1 2 0 0 0 3\n");
        // Empty pairs with no used one behind them are dropped, which leaves just the item.
        QTest::newRow("none") << reward(5, 0) << QByteArray("itemEarned_0=5\n");
    }

    // Checks the written line first and the reloaded reward second, so that writer and reader
    // agree on the place of each pair and do not merely shift it in the same way.
    void effectPairsKeepTheirPlaces()
    {
        QFETCH(EventItemReward, prize);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        NpcEventModel m;
        NpcEventBlock b = block(QStringLiteral("A"), 500);
        b.rewards = {prize};
        m.blocks = {b};
        QString error;
        QVERIFY2(m.save(path, nullptr, &error), qPrintable(error));
        QVERIFY(TestFiles::read(path).contains(line));
        NpcEventModel back;
        QVERIFY(back.load(path));
        QCOMPARE(back.blocks.size(), 1);
        // value(0) gives a default reward if the list is empty, so the comparison fails with a
        // message instead of reading past the end.
        QCOMPARE(back.blocks.first().rewards.value(0), prize);
    }

    // A text the file cannot hold is refused with a message; nothing is
    // written, so no phantom block or cut speech can appear.
    void unwritableTextIsRefused_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("expected");
        // Written as it stands, this speech would add a header and a gold line, and the file would
        // load with an extra block "Falso" of 1 gold.
        QTest::newRow("speech line break") << "A" << "Oi\n# Falso\ngoldRequired=1" << "a fala do NPC";
        // A lone CR ends a line for load() as well, so it has to be refused just like a line feed.
        QTest::newRow("speech CR") << "A" << "Oi\rtchau" << "a fala do NPC";
        // load() cuts a speech at "//", so this one would come back as "Use".
        QTest::newRow("speech comment") << "A" << "Use // para nada" << "\"//\"";
        QTest::newRow("label line break") << "A\nitemRequired_0=5" << "" << "o título";
    }

    // The block that cannot be written stands second, behind a good one. The message counts blocks
    // from 0 and names it "Bloco 1", and the old file proves that the good block was not written
    // ahead of the refusal.
    void unwritableTextIsRefused()
    {
        QFETCH(QString, label);
        QFETCH(QString, speech);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        QVERIFY(TestFiles::write(path, "# old\n"));
        NpcEventModel m;
        NpcEventBlock b = block(label, 500);
        b.npcName = speech;
        m.blocks = {block(QStringLiteral("ok"), 500), b};
        QString error;
        // Starts with a text so that the later check shows save() empties it when no backup was
        // made.
        QString backup = QStringLiteral("x");
        QVERIFY(!m.save(path, &backup, &error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QVERIFY2(error.startsWith(QStringLiteral("Bloco 1")), qPrintable(error));
        QVERIFY(backup.isEmpty());
        QCOMPARE(TestFiles::read(path), QByteArray("# old\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no backup either
    }

    // Prizes run from 0 to 299. load() ignores a higher number, so an item stored there would be
    // lost on the next load; save() refuses it and creates no file.
    void prizeBeyondTheRouletteIsRefused()
    {
        QTemporaryDir dir;
        NpcEventModel m;
        NpcEventBlock b = block(QStringLiteral("A"), 500);
        // resize() fills positions 0 to 299 with empty rewards. Only position 300 holds an item,
        // so it is the one the message has to name.
        b.rewards.resize(301);
        b.rewards[300] = reward(5, 10);
        m.blocks = {b};
        QString error;
        QVERIFY(!m.save(dir.filePath(QStringLiteral("x.txt")), nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("prêmio 300")), qPrintable(error));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.txt"))));
    }

    // Everything the model can hold and the file can express comes back.
    void saveLoadRoundTrip()
    {
        QTemporaryDir dir;
        // The Data folder does not exist yet, so save() has to create it.
        const QString path = dir.filePath(QStringLiteral("Data/NPCEvento_X.txt"));
        NpcEventModel m;
        NpcEventBlock a = block(QStringLiteral("Guia — Vila"), 500);
        a.requiredItems = {{14, 1}, {15, 7}};
        // Close to the top of a signed 32-bit number, 2147483647, to show that large amounts pass
        // through unharmed.
        a.goldRequired = 2000000000;
        EventItemReward s = reward(3, 12, 1, 1, 0, 0, 255, 255);
        s.subIndex = 4;
        a.rewards = {reward(1, 150, 2, 10), reward(0, 0), s};
        a.npcName = QStringLiteral("Bem-vindo! = ação");
        // The label itself begins with '#', so the header is "# #2" and the reader may take off
        // only the first '#'.
        NpcEventBlock b = block(QStringLiteral("#2"), 501);
        b.rewards = {reward(9, 299, 0, 0, 0, 0, 7, 1)};
        m.blocks = {a, b};
        QString error;
        QVERIFY2(m.save(path, nullptr, &error), qPrintable(error));
        NpcEventModel back;
        QVERIFY(back.load(path));
        // The dumps come first because a failed comparison then prints readable text; comparing
        // the blocks afterwards also covers what dump() might leave out.
        QCOMPARE(dump(back), dump(m));
        QCOMPARE(back.blocks, m.blocks);
    }

    void requiredGapsCloseOnWrite()
    {
        QTemporaryDir dir;
        NpcEventModel m;
        // The required items lose their gap on loading already, so index 5 becomes the second
        // entry, with its own amount 2. Rewards keep theirs: positions 1 to 4 are there and empty.
        QCOMPARE(loadText("# A\nitemRequired_0=4\nitemRequired_5=6\namountRequired_5=2\nitemEarned_0=1\nitemEarned_5=2\n",
                          &m, &dir),
                 QStringLiteral("A|500|4*1 6*2|0|0:1/0,0/0,0/0,0@0#0 1:- 2:- 3:- 4:- 5:2/0,0/0,0/0,0@0#0|"));
        // Only a changed block is written in the form above; an untouched
        // one keeps its bytes.
        m.blocks[0].goldRequired = 1;
        QByteArray text;
        QVERIFY(m.writtenForm(&text, nullptr));
        // Item and amount move from index 5 to 1 together, whereas itemEarned_5 keeps its number,
        // as a prize is bound to its position.
        QVERIFY(text.contains("itemRequired_1=6\namountRequired_1=2\n"));
        QVERIFY(text.contains("itemEarned_0=1\nitemEarned_5=2\n"));
    }

    // Two saves within one second: each gets a backup of its own, and each
    // backup holds the file as it was before its save.
    void savesBackUpEveryVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        QVERIFY(TestFiles::write(path, "# v0\n"));
        NpcEventModel m;
        m.addBlock(QStringLiteral("v1"));
        QString first;
        QString second;
        QString error;
        QVERIFY2(m.save(path, &first, &error), qPrintable(error));
        // The second save starts from the same model without a reload; changing the field is
        // enough for the block to be written anew.
        m.blocks[0].label = QStringLiteral("v2");
        QVERIFY2(m.save(path, &second, &error), qPrintable(error));
        // The name is the target path, ".bak." and a further part. That part has to differ between
        // two saves in the same second, or the second backup would replace the first.
        QVERIFY(first.startsWith(path + QStringLiteral(".bak.")));
        QVERIFY(!second.isEmpty());
        QVERIFY(first != second);
        QCOMPARE(TestFiles::read(first), QByteArray("# v0\n"));
        QCOMPARE(TestFiles::read(second), QByteArray("# v1\n\n"));
        QCOMPARE(TestFiles::read(path), QByteArray("# v2\n\n"));
    }

    // With no old file there is nothing to copy: the save succeeds and empties the backup name
    // that was preset to "x". The Data folder is missing here too and is created on the way. The
    // null error pointer is accepted.
    void newFileHasNoBackup()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data/NPCEvento_Novo.txt"));
        NpcEventModel m;
        m.addBlock(QString());
        m.addBlock(QString());
        QString backup = QStringLiteral("x");
        QVERIFY(m.save(path, &backup, nullptr));
        QVERIFY(backup.isEmpty());
        QCOMPARE(TestFiles::read(path), QByteArray("# NPC 1\n\n# NPC 2\n\n"));
    }

    void failedBackupStopsTheSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        // The old file has to be larger than the limit below for its copy to fail. The new
        // content, "# new" and an empty line, is only 7 bytes and would fit, so the backup is the
        // step that stops the save.
        const QByteArray before = "# old\n" + TestFiles::pseudoRandom(2000).toHex();
        QVERIFY(TestFiles::write(path, before));
        NpcEventModel m;
        m.addBlock(QStringLiteral("new"));
        QString error;
        bool ok = true;
        {
            // The limit holds until the end of this scope, so the checks after it and the removal
            // of the temporary folder run without it.
            FileSizeLimit limit(1000);
            // With no limit in force the save would simply succeed and the checks below would fail
            // for the wrong reason, so the test is skipped.
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = m.save(path, nullptr, &error);
        }
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao criar backup: ")), qPrintable(error));
        QCOMPARE(TestFiles::read(path), before);
    }

    // The counterpart of the failed backup: the old 6 bytes can be copied within the limit, but
    // the speech alone has 5000 characters against 2000. The old file must still be whole, so new
    // content may not be written straight over it.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        QVERIFY(TestFiles::write(path, "# old\n"));
        NpcEventModel m;
        NpcEventBlock b = block(QStringLiteral("big"), 500);
        b.npcName = QString(5000, QLatin1Char('x'));
        m.blocks = {b};
        QString error;
        bool ok = true;
        {
            FileSizeLimit limit(2000);
            if (!limit.isActive())
                QSKIP("the file size limit cannot be lowered here");
            ok = m.save(path, nullptr, &error);
        }
        QVERIFY(!ok);
        QVERIFY2(error.startsWith(QStringLiteral("Falha ao salvar %1").arg(path)), qPrintable(error));
        QCOMPARE(TestFiles::read(path), QByteArray("# old\n"));
    }

    // A model whose last load failed, or that holds no block, is never
    // written: a failed read never turns into an empty NPCEvento.txt.
    void failedLoadIsNeverSaved()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento.txt"));
        NpcEventModel m;
        QVERIFY(!m.load(dir.filePath(QStringLiteral("missing.txt"))));
        // Adding a block does not lift the refusal: the model remembers the failed load even
        // though its list is no longer empty.
        m.addBlock(QStringLiteral("Novo NPC"));
        QString error;
        QVERIFY(!m.save(path, nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("carregamento")), qPrintable(error));
        QVERIFY(!QFile::exists(path));

        // A new model has no failed load behind it and is refused for its empty list, with a
        // different message.
        NpcEventModel empty;
        QVERIFY(!empty.save(path, nullptr, &error));
        QVERIFY2(error.contains(QStringLiteral("nenhum bloco")), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }

    // Loading and saving a file nobody changed gives back its bytes: the
    // comments above the first block (the event's description), spacing,
    // comments, other keys, line ends and the encoding of every block.
    void unchangedFileComesBackByteForByte_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("the written form") << QByteArray("# A\nitemRequired_0=1\namountRequired_0=2\n\n# B\n\n");
        QTest::newRow("leading comments")
            << QByteArray("// ===== NPCEvento de Natal - troque sinos =====\n//   segunda linha\n\n# A\nitemRequired_0=1\n");
        // The literal is split after \xe7 because a hex escape takes in all hex digits that
        // follow, and the 'a' of the word is one.
        QTest::newRow("latin-1")
            << QByteArray("// NPCEvento da pra\xe7" "a - Natal\n# Ferreiro\nnpcName=O a\xe7o ficou bom\n\n# Guia\ngoldRequired=5\n");
        // The notes, the spacing and the key foo do not show up in the loaded fields, so they can
        // come back only from bytes kept beside them.
        QTest::newRow("CRLF, spacing, comments, other keys")
            << QByteArray("// NPCEvento teste\r\n  # A \r\n// nota\r\ngoldRequired = 7 // preco\r\nfoo=bar\r\n");
        // The bare '#' loads with the label "NPC 1", yet it has to be written as a bare '#' again,
        // not with the label it was given.
        QTest::newRow("lone CR, no last line end") << QByteArray("# A\rgoldRequired=5\r#\rnpcName=Oi");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf// NPCEvento X\n# A\ngoldRequired=1\n");
        QTest::newRow("rewards with a second key number")
            << QByteArray("# A\nitemEarned_0_2=7 1 2\nitemRate_0=100\nitemEarned_5=8\n");
    }

    // Loads from one path and saves to another, so the bytes compared really went through the
    // model and were not just left lying in place.
    void unchangedFileComesBackByteForByte()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("NPCEvento_A.txt"));
        const QString live = dir.filePath(QStringLiteral("NPCEvento.txt"));
        QVERIFY(TestFiles::write(path, text));
        NpcEventModel m;
        QVERIFY(m.load(path));
        QString error;
        QVERIFY2(m.save(live, nullptr, &error), qPrintable(error));
        QCOMPARE(TestFiles::read(live), text);
    }

    // A changed block is written in the form above; the blocks around it,
    // and the comments above the first, keep their bytes. A file read as
    // Latin-1 stays Latin-1.
    void changedBlocksOnly_data()
    {
        QTest::addColumn<QByteArray>("text");
        // An edit and, where needed, the index of its block: "gold 1" sets goldRequired of the
        // second block to 9. changedBlocksOnly() takes it apart.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("written");
        const QByteArray latin = "// NPCEvento da pra\xe7" "a\n\n# Ferreiro\nnpcName=O a\xe7o  // fala\n\n"
                                 "# Guia\ngoldRequired=5\nnpcName=Ol\xe1\n";
        // The changed block ends with the empty line of the written form, which the loaded text
        // did not have. Its speech is still the single byte 0xe1, not UTF-8.
        QTest::newRow("latin-1, second block changed")
            << latin << "gold 1"
            << QByteArray("// NPCEvento da pra\xe7" "a\n\n# Ferreiro\nnpcName=O a\xe7o  // fala\n\n"
                          "# Guia\ngoldRequired=9\nnpcName=Ol\xe1\n\n");
        // The comments above the first block belong to the file, not to that block, so they stay
        // when it is removed.
        QTest::newRow("latin-1, first block removed")
            << latin << "remove 0" << QByteArray("// NPCEvento da pra\xe7" "a\n\n# Guia\ngoldRequired=5\nnpcName=Ol\xe1\n");
        // The changed block puts gold ahead of the speech and gains an empty line. The second
        // keeps its CRLF and its missing last line end.
        QTest::newRow("utf-8, first block changed")
            << QByteArray("// NPCEvento\n# Ferreiro\nnpcName=O a\xc3\xa7o\n# Guia\r\ngoldRequired=5")
            << "gold 0" << QByteArray("// NPCEvento\n# Ferreiro\ngoldRequired=9\nnpcName=O a\xc3\xa7o\n\n# Guia\r\ngoldRequired=5");
        // A line end has to be added behind the kept block, or the new header would run on as
        // "goldRequired=5# NPC 2" and open no block.
        QTest::newRow("block added after a last line without end")
            << QByteArray("# A\ngoldRequired=5") << "add" << QByteArray("# A\ngoldRequired=5\n# NPC 2\n\n");
        // Latin-1 has no em dash, so the changed block turns to UTF-8 while the first keeps its
        // byte 0xe7. The mixture can be read back because load() picks the encoding line by line.
        QTest::newRow("a text Latin-1 cannot hold is UTF-8")
            << latin << "speech 1" << QByteArray("// NPCEvento da pra\xe7" "a\n\n# Ferreiro\nnpcName=O a\xe7o  // fala\n\n"
                                                 "# Guia\ngoldRequired=5\nnpcName=Ol\xc3\xa1 \xe2\x80\x94 fim\n\n");
        // The two lines of the deactivation stub say the event is off: they
        // are not kept above the block the event gets.
        QTest::newRow("deactivation stub")
            << QByteArray("// NPCEvento desativado pelo QEL Event Manager\n// Recarregue no jogo: /admin +reload npcevento\n")
            << "gold 0" << QByteArray("# Novo NPC I\ngoldRequired=9\n\n");
    }

    void changedBlocksOnly()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, change);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        NpcEventModel m;
        QVERIFY(loadText(text, &m, &dir) != QStringLiteral("<load failed>"));
        // The part after the first blank is the block index. "add" has none and gives 0, which its
        // branch does not use.
        const int n = change.section(QLatin1Char(' '), 1).toInt();
        if (change.startsWith(QLatin1String("gold")))
            m.blocks[n].goldRequired = 9;
        else if (change.startsWith(QLatin1String("remove")))
            m.removeBlock(n);
        else if (change == QLatin1String("add"))
            m.addBlock(QString());
        else if (change.startsWith(QLatin1String("speech")))
            m.blocks[n].npcName = QStringLiteral("Olá — fim");
        QByteArray out;
        QString error;
        QVERIFY2(m.writtenForm(&out, &error), qPrintable(error));
        QCOMPARE(out, written);
        // What is written reads back as the model holds it.
        NpcEventModel back;
        QTemporaryDir other;
        loadText(out, &back, &other);
        QCOMPARE(dump(back), dump(m));
    }

    // Saving over a live file that is a link to a template replaces the
    // link: the template it pointed to keeps its bytes.
    void saveOverALinkedLiveFile()
    {
        QTemporaryDir dir;
        const QString live = dir.filePath(QStringLiteral("NPCEvento.txt"));
        const QString natal = dir.filePath(QStringLiteral("NPCEvento_Natal.txt"));
        const QString pascoa = dir.filePath(QStringLiteral("NPCEvento_Pascoa.txt"));
        const QByteArray natalBytes = "// NPCEvento de Natal\n# Sino\ngoldRequired=5\n";
        const QByteArray pascoaBytes = "// NPCEvento de Pascoa\n# Ovo\ngoldRequired=7\n";
        QVERIFY(TestFiles::write(natal, natalBytes));
        QVERIFY(TestFiles::write(pascoa, pascoaBytes));
        // The link target is relative and is resolved against the folder of the link itself, where
        // the template lies.
        QVERIFY(QFile::link(QStringLiteral("NPCEvento_Natal.txt"), live));
        NpcEventModel m;
        QVERIFY(m.load(pascoa));
        QString backup;
        QString error;
        QVERIFY2(m.save(live, &backup, &error), qPrintable(error));
        QVERIFY(!QFileInfo(live).isSymLink());
        QCOMPARE(TestFiles::read(live), pascoaBytes);
        QCOMPARE(TestFiles::read(natal), natalBytes);
        // The backup reads as what the live path showed before the save, the bytes of the linked
        // template.
        QCOMPARE(TestFiles::read(backup), natalBytes);
    }

    void addAndRemoveBlocks()
    {
        NpcEventModel m;
        m.addBlock(QString());
        m.addBlock(QStringLiteral("B"));
        m.addBlock(QString());
        // A default label counts from 1, so the third block is "NPC 3" although a named one stands
        // before it; levels count up from 500.
        QCOMPARE(dump(m), QStringLiteral("NPC 1|500||0||\nB|501||0||\nNPC 3|502||0||"));
        // Index 3 is one past the end and -1 lies before the start; both calls leave the list
        // alone.
        m.removeBlock(3);
        m.removeBlock(-1);
        QCOMPARE(m.blocks.size(), 3);
        m.removeBlock(1);
        // Removing a block closes the gap in the levels but leaves labels alone: "NPC 3" moves
        // from 502 to 501 and keeps its name.
        QCOMPARE(dump(m), QStringLiteral("NPC 1|500||0||\nNPC 3|501||0||"));
    }

    void parseRewardKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sub");
        QTest::newRow("plain") << "itemEarned_3" << true << 3 << 0;
        QTest::newRow("sub") << "itemEarned_3_7" << true << 3 << 7;
        // The pattern may stand anywhere in the key, so text before and after it does no harm.
        QTest::newRow("inside") << "xitemEarned_12_1y" << true << 12 << 1;
        QTest::newRow("capital") << "ItemEarned_3" << false << -5 << -5;
        QTest::newRow("no number") << "itemEarned_x" << false << -5 << -5;
        // An index too large for an int makes the whole key fail, whereas a too large second
        // number, in the next row, only falls back to 0.
        QTest::newRow("overflow") << "itemEarned_4294967296" << false << -5 << -5;
        QTest::newRow("sub overflow") << "itemEarned_1_4294967296" << true << 1 << 0;
    }

    // Both outputs start at -5, a number no key can give here. The rows that fail expect it back,
    // which shows that parseRewardKey() leaves its outputs alone when it returns false.
    void parseRewardKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, ok);
        QFETCH(int, index);
        QFETCH(int, sub);
        NpcEventModel m;
        int i = -5;
        int s = -5;
        QCOMPARE(m.parseRewardKey(key, i, s), ok);
        QCOMPARE(i, index);
        QCOMPARE(s, sub);
    }
};

QEL_TEST_MAIN(tst_NpcEventModel)
#include "tst_NpcEventModel.moc"
