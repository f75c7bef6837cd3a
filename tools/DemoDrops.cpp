/*
 * Builds the drop settings as text and then patches drop slots into the mob records already
 * present in npc/. The text helpers only return bytes; writeDemoDrops does the file work in a
 * fixed order: settings, blocked items, generators, then a read, change and write back of each mob
 * file. The sorted list of mob names feeds both the generators and the slot loop, so the mob files
 * must exist before the call.
 */
#include "DemoRelease.h"

#include "AccountItemSlot.h"
#include "AccountModel.h"
#include "MobRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Drop data of the demo release: the drop section of GameServer/gameconfig.txt
// (with other settings and comments around it), BlockDropItem.txt, a few
// generators in NPCGener.txt (when no other area wrote one) and drop slots in
// the mob files of npc/. Ids, rates and names are invented.

namespace {

// Fills a 64-entry table from the ranges and prints it ten values to a row. The ranges must cover
// 0 to 63 without gaps, since an uncovered slot would print as 0.
QByteArray dropSection()
{
    // Built-in groups of the drop list, each with its own tax.
    static const struct
    {
        int first;
        int last;
        int tax;
    } groups[] = {{0, 7, 400}, {8, 11, 100}, {12, 15, 400}, {16, 21, 800}, {22, 49, 400}, {50, 57, 600}, {58, 63, 1000}};
    int taxes[64] = {};
    for (const auto& g : groups) {
        for (int s = g.first; s <= g.last; ++s)
            taxes[s] = g.tax;
    }
    QByteArray out = "# Taxas globais de drop, uma por slot do inventario de drop (0-63).\n"
                     "# Valor maior = drop mais raro; 100 = neutro.\n"
                     "Game server drop\n";
    // The last row is shorter: with first = 60 the limit is 64, so it holds four values.
    for (int first = 0; first < 64; first += 10) {
        for (int s = first; s < qMin(first + 10, 64); ++s)
            out += QByteArray::number(taxes[s]) + (s + 1 < qMin(first + 10, 64) ? " " : "\n");
    }
    out += "# fim das taxas de drop\n";
    return out;
}

QByteArray gameConfig()
{
    return "# gameconfig.txt - release de demonstracao\n"
           "# Enderecos do servidor (o editor de IPs do QEL Manager reescreve estas linhas)\n"
           "ServerIP: 192.0.2.10\n"
           "DataServerIP: 127.0.0.1\n"
           "ServerPort: 8281\n"
           "\n"
           "# Experiencia e ouro\n"
           "ExpRate: 2\n"
           "GoldRate: 1\n"
           "\n"
           + dropSection()
           + "\n"
             "# Limites\n"
             "MaxLevel: 400\n"
             "MaxUsers: 1000\n";
}

// Wraps each sample id into 1..items: with 50 items, 57 becomes 1 + 56 % 50 = 7, the same as the
// first entry, so a small catalogue can repeat an id. Without items only the heading is returned.
QByteArray blockDropItems(int items)
{
    QByteArray out = "# Itens que nunca dropam (ID, nome)\n";
    const int ids[] = {7, 19, 33, 48, 57};
    const char* const notes[] = {"Pena de fenix", "Pocao rara do evento", "Joia de teste, nao usar",
                                 "Arma de GM", "Pergaminho de retorno"};
    for (int k = 0; k < 5; ++k) {
        if (items > 0)
            out += QByteArray::number(1 + (ids[k] - 1) % items) + ", " + notes[k] + '\n';
    }
    return out;
}

// Leader generators for the first mobs of npc/, in the NPCGener.txt format.
QByteArray npcGener(const QStringList& mobs)
{
    // At most four names are used, and an empty list gives just the heading. The start point moves
    // by 12 and 7 each time, so k = 3 starts at 2136, 2121.
    QByteArray out = "// NPCGener.txt - release de demonstracao\n";
    for (int k = 0; k < qMin<int>(4, int(mobs.size())); ++k) {
        const QByteArray name = mobs.at(k).toLatin1();
        out += "#\t[DEMO]\n"
               "\tMinuteGenerate:\t1\n"
               "\tMaxNumMob:\t\t3\n"
               "\tLeader:\t\t"
               + name + "\n\tFollower:\t" + name + "\n\tStartX:\t\t" + QByteArray::number(2100 + 12 * k)
               + "\n\tStartY:\t\t" + QByteArray::number(2100 + 7 * k) + "\n\tStartRange:\t6\n";
    }
    return out;
}

} // namespace

bool writeDemoDrops(const DemoOptions& options, QString* error)
{
    const QString gameServer = options.root + QStringLiteral("/GameServer");
    const QString configPath = gameServer + QStringLiteral("/gameconfig.txt");
    QFile existing(configPath);
    if (existing.exists()) {
        // Another area wrote the file: the drop section is appended to it.
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Nao foi possivel abrir %1").arg(configPath);
            return false;
        }
        QByteArray content = existing.readAll();
        existing.close();
        // The marker line tells that the section is already there, so a second run doesn't append
        // it twice.
        if (!content.contains("Game server drop")) {
            if (!content.isEmpty() && !content.endsWith('\n'))
                content += '\n';
            content += '\n' + dropSection();
            if (!demoWriteFile(configPath, content, error))
                return false;
        }
    } else if (!demoWriteFile(configPath, gameConfig(), error)) {
        return false;
    }
    if (!demoWriteFile(gameServer + QStringLiteral("/BlockDropItem.txt"), blockDropItems(options.items), error))
        return false;

    const QDir npc(gameServer + QStringLiteral("/npc"));
    // Sorting fixes the order in which mobs take values from the generator below; another order
    // would give them different slots.
    QStringList mobs = npc.entryList(QDir::Files, QDir::Name);
    const QString generPath = gameServer + QStringLiteral("/NPCGener.txt");
    if (!QFileInfo::exists(generPath) && !mobs.isEmpty() && !demoWriteFile(generPath, npcGener(mobs), error))
        return false;

    // Drop slots: a few common items, now and then a rare one, some with bonuses.
    quint32 x = 0x2545f491u;
    // Xorshift on 32 bits: the seed must not be 0, because shifting and xoring 0 gives 0 again.
    // One state runs on across all mobs.
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // At least 1, so the modulo below can't divide by zero.
    const int items = qMax(1, options.items);
    for (const QString& name : mobs) {
        const QString path = npc.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("Nao foi possivel abrir %1").arg(path);
            return false;
        }
        QByteArray rec = f.readAll();
        f.close();
        // Leaves before any draw, so a short file keeps its bytes and doesn't shift the values of
        // later mobs.
        if (rec.size() < MobRecord::kMinSize)
            continue;
        const int common = 2 + int(next() % 6);
        // Two to seven items, so slots 22 to 28 at most, inside the 22 to 49 range of dropSection.
        for (int k = 0; k < common; ++k) {
            AccountItemSlot slot;
            slot.itemId = 1 + int(next() % quint32(items));
            if (next() % 3 == 0) {
                slot.ef1 = 2 + int(next() % 8);
                slot.v1 = 1 + int(next() % 30);
            }
            AccountModel::writeItem(&rec, MobRecord::kDropOffset + AccountModel::kSlotSize * (22 + k), slot);
        }
        // About one mob in four gets an item in slots 8 to 11, the range with the lowest tax.
        if (next() % 4 == 0) {
            AccountItemSlot rare;
            rare.itemId = 1 + int(next() % quint32(items));
            AccountModel::writeItem(&rec, MobRecord::kDropOffset + AccountModel::kSlotSize * (8 + int(next() % 4)),
                                    rare);
        }
        // About half the mobs get this entry, in the first slot of the range taxed at 1000.
        if (next() % 2 == 0) {
            AccountItemSlot gold;
            gold.itemId = 1 + int(next() % quint32(items));
            gold.ef1 = 59;
            gold.v1 = 1 + int(next() % 5);
            AccountModel::writeItem(&rec, MobRecord::kDropOffset + AccountModel::kSlotSize * 58, gold);
        }
        if (!demoWriteFile(path, rec, error))
            return false;
    }
    return true;
}
