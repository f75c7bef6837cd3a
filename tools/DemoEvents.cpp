/*
 * Produces the trade event texts, the merchant mob records and the generator list so that they
 * agree with each other. The position in kMerchants ties them together: entry i gets level 500 +
 * i, which selects block i of an event text, and its file name is the leader in the generators.
 * The text builders only return bytes and pass each item id through Ids. writeDemoEvents writes
 * the event files first, then lists npc/, adds the merchants and writes NPCGener.txt last; a
 * failed write ends the run with false.
 */
#include "DemoRelease.h"

#include "MobRecord.h"

#include <QDir>
#include <QStringList>

// The NPC trade event of GameServer/Data (the live NPCEvento.txt and four
// templates), the event merchants of npc/ (levels 500..509) and the
// generators of NPCGener.txt that put them and some ordinary mobs on the map.

namespace {

// Item ids of the demo catalogue are 1..options.items; keep every id in it.
struct Ids
{
    // A count of 0 or less turns the wrapping off. Ids passed in must start at 1. With 50 items,
    // id 60 becomes 1 + 59 % 50 = 10, so two different ids can end up equal in a small catalogue.
    int count;
    QString operator()(int id) const { return QString::number(count > 0 ? 1 + (id - 1) % count : id); }
};

// Four blocks, for the first four merchants in order. The twelve ids go in through one arg call,
// which matches them to the markers by number, so %10 is the tenth id and not %1 followed by a 0.
// Within a block the itemRate values rise and the last is 299, a pattern the other event texts
// keep too.
QByteArray boasVindas(const Ids& id)
{
    return QStringLiteral(
               "// ===== NPCEvento Boas-Vindas - presentes para quem acabou de chegar =====\n"
               "// Bloco i = mob de Level 500 + i. Recarregue com /admin +reload evento\n"
               "\n"
               "# Guia da Vila\n"
               "itemRequired_0=%1\n"
               "amountRequired_0=1\n"
               "itemEarned_0=%2 2 10\n"
               "itemRate_0=150\n"
               "itemEarned_1=%3\n"
               "itemRate_1=299\n"
               "npcName=Bem-vindo! Leve isto para a primeira jornada.\n"
               "\n"
               "# Ferreiro Bran\n"
               "itemRequired_0=%4\n"
               "amountRequired_0=3\n"
               "goldRequired=5000   // preco da forja\n"
               "itemEarned_0=%5 2 15 7 5\n"
               "itemRate_0=100\n"
               "itemEarned_1=%6 3 12\n"
               "itemRate_1=200\n"
               "itemEarned_2=%7\n"
               "itemRate_2=299\n"
               "npcName=O aço ficou bom. Use com cuidado.\n"
               "\n"
               "# Alquimista Iva\n"
               "itemRequired_0=%8\n"
               "amountRequired_0=5\n"
               "itemRequired_1=%9\n"
               "amountRequired_1=2\n"
               "itemEarned_0=%10 0 0 42 30\n"
               "itemRate_0=60\n"
               "itemEarned_1=%11\n"
               "itemRate_1=299\n"
               "npcName=Cuidado com o frasco azul.\n"
               "\n"
               "# Cacador Orin\n"
               "goldRequired=20000\n"
               "itemEarned_0_1=%12 9 8\n"
               "itemRate_0=299\n"
               "npcName=Boa caçada!\n")
        .arg(id(14), id(1), id(15), id(16), id(31), id(46), id(29), id(44), id(59), id(11), id(14), id(2))
        .toUtf8();
}

// Builds a chain of ten blocks: stage i rewards id(20 + i), and the next stage asks for that same
// id, so the two expressions must change together.
QByteArray progressao(const Ids& id)
{
    static const char* const steps[] = {"Aprendiz", "Escudeiro", "Guerreiro", "Veterano", "Campeao",
                                        "Heroi",    "Lorde",     "Mestre",    "Lenda",    "Imortal"};
    QString out = QStringLiteral("// ===== NPCEvento Progressao: trilha de evolucao do personagem (500 a 509) =====\n"
                                 "// Cada etapa pede a recompensa da anterior.\n\n");
    // Example for i = 3: one id(22), five id(44) and 40000 gold are asked for, and the reward is
    // id(23) followed by 2 14 4 80.
    for (int i = 0; i < 10; ++i) {
        out += QStringLiteral("# Etapa %1 - %2\n").arg(QString::number(i + 1), QString::fromLatin1(steps[i]));
        // The first stage has no earlier reward to ask for, so its other requirement takes index 0
        // instead of 1 and the numbering has no gap.
        if (i > 0) {
            out += QStringLiteral("itemRequired_0=%1\namountRequired_0=1\n").arg(id(20 + i - 1));
        }
        out += QStringLiteral("itemRequired_%1=%2\namountRequired_%1=%3\n")
                   .arg(QString::number(i > 0 ? 1 : 0), id(44), QString::number(2 + i));
        out += QStringLiteral("goldRequired=%1\n").arg((i + 1) * 10000);
        out += QStringLiteral("itemEarned_0=%1 2 %2 4 %3\nitemRate_0=299\n")
                   .arg(id(20 + i), QString::number(5 + 3 * i), QString::number(20 * (i + 1)));
        out += QStringLiteral("npcName=Etapa %1 concluida. Siga para o proximo mestre.\n\n").arg(i + 1);
    }
    return out.toUtf8();
}

// %1 and %4 occur twice, and arg fills every occurrence, so the first two blocks share the
// required item and the reward at rate 299.
QByteArray natal(const Ids& id)
{
    return QStringLiteral("// ===== NPCEvento de Natal: troca de meias por presentes =====\n"
                          "\n"
                          "# Papai Noel\n"
                          "itemRequired_0=%1\n"
                          "amountRequired_0=10\n"
                          "itemEarned_0=%2\n"
                          "itemRate_0=30\n"
                          "itemEarned_1=%3 51 3\n"
                          "itemRate_1=120\n"
                          "itemEarned_2=%4\n"
                          "itemRate_2=299\n"
                          "npcName=Feliz Natal!\n"
                          "\n"
                          "# Duende Ajudante\n"
                          "itemRequired_0=%1\n"
                          "amountRequired_0=3\n"
                          "itemEarned_0=%4\n"
                          "itemRate_0=299\n"
                          "npcName=Mais meias, mais presentes.\n"
                          "\n"
                          "# Rena Rodolfo\n"
                          "goldRequired=1000\n"
                          "itemEarned_0=%5\n"
                          "itemRate_0=299\n")
        .arg(id(45), id(12), id(10), id(14), id(15))
        .toUtf8();
}

// Rewards in the first block go from index 0 to 2, so code that stops at the first absent index
// would miss the entry at rate 299.
QByteArray cacaOvos(const Ids& id)
{
    return QStringLiteral("// ===== NPCEvento Caca aos Ovos: ovos coloridos viram premios =====\n"
                          "\n"
                          "# Coelho da Praca\n"
                          "itemRequired_0=%1\n"
                          "amountRequired_0=12\n"
                          "itemEarned_0=%2 5 20\n"
                          "itemRate_0=50\n"
                          "itemEarned_2=%3\n"
                          "itemRate_2=299\n"
                          "npcName=Achou todos os ovos? Parabens!\n"
                          "\n"
                          "# Coelho da Floresta\n"
                          "itemRequired_0=%1\n"
                          "amountRequired_0=30\n"
                          "itemEarned_0=%4\n"
                          "itemRate_0=299\n")
        .arg(id(60), id(9), id(14), id(53))
        .toUtf8();
}

// The ten event merchants: file name in npc/ and record name.
struct Merchant
{
    const char* file;
    const char* name;
    int x;
    int y;
};
// Order matters: the index sets the level and with it the event block of the merchant, so moving
// an entry changes its trade. The file name has no extension and is also written as the leader
// name.
const Merchant kMerchants[] = {
    {"Guia_Vila", "Guia da Vila", 2100, 2100},      {"Ferreiro_Bran", "Ferreiro Bran", 2112, 2096},
    {"Alquimista_Iva", "Alquimista Iva", 2124, 2090}, {"Cacador_Orin", "Cacador Orin", 2450, 1980},
    {"Maga_Selene", "Maga Selene", 2460, 1992},     {"Guardia_Tess", "Guardia Tess", 1040, 1730},
    {"Mestre_Kael", "Mestre Kael", 1052, 1744},     {"Sabio_Noor", "Sabio Noor", 3640, 3120},
    {"Rei_Caido", "Rei Caido", 3652, 3132},         {"Oraculo", "Oraculo", 3200, 3200},
};

// Starts from 1040 zero bytes, so the record has its full size before the setters write into it
// and the fields they leave alone stay zero.
QByteArray mobRecord(const QString& name, int level)
{
    QByteArray rec(1040, '\0');
    MobRecord::setName(&rec, name);
    MobRecord::setLevel(&rec, level);
    return rec;
}

// Renders an entry in one of two layouts, tabbed keys or plain "Key: value" lines. The values
// differ as well: the tabbed one has MaxNumMob 1 and a destination equal to its start, the plain
// one has MaxNumMob 6 and a destination 20 further on both axes. Both end with a blank line, so
// entries can simply be appended.
QByteArray generator(const QByteArray& header, const QString& leader, int x, int y, bool wizardStyle)
{
    const QByteArray l = leader.toUtf8();
    if (wizardStyle) {
        return "#\t" + header + "\n\tMinuteGenerate:\t1\n\tMaxNumMob:\t1\n\tMinGroup:\t0\n\tMaxGroup:\t0\n"
               "\tLeader:\t\t" + l + "\n\tFollower:\t" + l + "\n\tRouteType:\t2\n\tFormation:\t0\n"
               "\tStartX:\t\t" + QByteArray::number(x) + "\n\tStartY:\t\t" + QByteArray::number(y) + "\n"
               "\tStartRange:\t0\n\tStartWait:\t9\n\tDestX:\t\t" + QByteArray::number(x) + "\n\tDestY:\t\t"
               + QByteArray::number(y) + "\n\tDestRange:\t0\n\tDestWait:\t4\n\n";
    }
    return "# " + header + "\nMinuteGenerate: 4\nMaxNumMob: 6\nMinGroup: 1\nMaxGroup: 3\nLeader: " + l
           + "\nFollower: " + l + "\nRouteType: 0\nStartX: " + QByteArray::number(x)
           + "\nStartY: " + QByteArray::number(y) + "\nStartRange: 12\nDestX: " + QByteArray::number(x + 20)
           + "\nDestY: " + QByteArray::number(y + 20) + "\nDestRange: 12\n\n";
}

} // namespace

bool writeDemoEvents(const DemoOptions& options, QString* error)
{
    const QString gs = options.root + QStringLiteral("/GameServer/");
    const Ids id{options.items};
    const QByteArray live = boasVindas(id);
    // The live file and the first template get the same bytes. The chain stops at the first failed
    // write, so no later file is tried.
    if (!demoWriteFile(gs + QStringLiteral("Data/NPCEvento.txt"), live, error)
        || !demoWriteFile(gs + QStringLiteral("Data/NPCEvento_BoasVindas.txt"), live, error)
        || !demoWriteFile(gs + QStringLiteral("Data/NPCEvento_Progressao.txt"), progressao(id), error)
        || !demoWriteFile(gs + QStringLiteral("Data/NPCEvento_Natal.txt"), natal(id), error)
        || !demoWriteFile(gs + QStringLiteral("Data/NPCEvento_Caca_Ovos.txt"), cacaOvos(id), error))
        return false;

    // Ordinary mobs already written to npc/ lead the other generators.
    const QStringList ordinary = QDir(gs + QStringLiteral("npc")).entryList(QDir::Files, QDir::Name);

    const int merchants = int(sizeof(kMerchants) / sizeof(kMerchants[0]));
    // The listing of npc/ has to come before this loop, or the merchants written here would count
    // as ordinary mobs. For the same reason it relies on a folder that doesn't hold them yet.
    for (int i = 0; i < merchants; ++i) {
        if (!demoWriteFile(gs + QStringLiteral("npc/") + QLatin1String(kMerchants[i].file),
                           mobRecord(QLatin1String(kMerchants[i].name), 500 + i), error))
            return false;
    }
    // An old merchant whose level is outside the event range: never listed.
    if (!demoWriteFile(gs + QStringLiteral("npc/Mercador_Antigo"), mobRecord(QStringLiteral("Mercador Antigo"), 510),
                       error))
        return false;

    // Latin-1 bytes in comments, as files edited on Windows have them.
    QByteArray gener = "// NPCGener.txt - geradores da release de demonstra\xe7\xe3o\n"
                       "// Pra\xe7" "a de Armia: mercadores do evento\n\n";
    for (int i = 0; i < merchants; ++i) {
        const Merchant& m = kMerchants[i];
        // Odd entries use the tabbed layout, so both layouts appear among the merchants.
        gener += generator(QByteArray("Evento ") + m.name, QLatin1String(m.file), m.x, m.y, i % 2 == 1);
        if (i == 0) // a second guide at the other gate of the village
            gener += generator("Evento Guia da Vila (portao norte)", QLatin1String(m.file), 2100, 2160, false);
    }
    gener += generator("Mercador Antigo (fora do evento)", QStringLiteral("Mercador_Antigo"), 2140, 2140, false);
    // With an empty npc/ this is 0 and the loop adds nothing. The first entry starts at 1500, 1600
    // and a sixth at 1685, 1715.
    const int ordinaryGenerators = qMin(6, int(ordinary.size()));
    for (int i = 0; i < ordinaryGenerators; ++i)
        gener += generator("Campo " + QByteArray::number(i + 1), ordinary.at(i), 1500 + 37 * i, 1600 + 23 * i, false);
    for (int i = 0; i < options.generators; ++i) {
        // Mostly ordinary mobs; every tenth generator another merchant spawn.
        const bool merchant = i % 10 == 0 || ordinary.isEmpty();
        // i / 10 steps through the merchants: i = 30 gives index 3, Cacador_Orin. An empty list of
        // ordinary mobs makes each entry a merchant, which also keeps the modulo by its size from
        // dividing by zero. With 5 ordinary mobs, i = 3 takes index 21 % 5 = 1.
        const QString leader = merchant ? QLatin1String(kMerchants[(i / 10) % merchants].file)
                                        : ordinary.at((i * 7) % ordinary.size());
        // The modulo keeps both coordinates in 100..3999: i = 80 gives x = 100 + 4240 % 3900 =
        // 440. Every third entry uses the tabbed layout.
        gener += generator("Gerador " + QByteArray::number(i + 1), leader, 100 + (i * 53) % 3900,
                           100 + (i * 97) % 3900, i % 3 == 0);
    }
    // Replaces an NPCGener.txt that is already there, while writeDemoDrops writes one only when it
    // is absent, so this list is the one that stays in either call order.
    return demoWriteFile(gs + QStringLiteral("NPCGener.txt"), gener, error);
}
