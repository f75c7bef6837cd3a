/*
 * Generates the effect header, the item list and the skill tables from fixed word lists and seeded
 * random draws. Items refer to effects by the EF_ names that effectHeader defines, so a name used
 * in kKinds or kBonusNames must also be in kEffectNames. Items and skills each have their own
 * DemoRandom, so adding or moving a draw changes the rows after it in that list but not the other
 * list. writeDemoGameData writes the four files in turn and stops at the first failure.
 */
#include "DemoRelease.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "SkillEntry.h"
#include "SkillFiles.h"

namespace {

// Small fixed-seed generator, so every run writes the same release.
class DemoRandom
{
public:
    explicit DemoRandom(quint32 seed) : state(seed) {}
    // A linear congruential step, modulo 2^32 through the wrap of quint32. The low bits of such a
    // sequence repeat after few steps, so the lowest 8 are dropped and 24 bits are returned.
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1. For n of 0 or less it returns 0 without a draw, so the state doesn't
    // advance.
    int below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<quint32>(n)) : 0; }

private:
    quint32 state;
};

// The effect codes of the demo header, in the order of their invented indices.
const char* const kEffectNames[] = {
    "EF_LEVEL",      "EF_DAMAGE",     "EF_AC",         "EF_HP",          "EF_MP",          "EF_EXP",
    "EF_STR",        "EF_INT",        "EF_DEX",        "EF_CON",         "EF_SPECIAL1",    "EF_SPECIAL2",
    "EF_SPECIAL3",   "EF_SPECIAL4",   "EF_POS",        "EF_CLASS",       "EF_R1SIDC",      "EF_R2SIDC",
    "EF_WTYPE",      "EF_REQ_STR",    "EF_REQ_INT",    "EF_REQ_DEX",     "EF_REQ_CON",     "EF_ATTSPEED",
    "EF_RANGE",      "EF_RUNSPEED",   "EF_SPELL",      "EF_DURATION",    "EF_PARM2",       "EF_GRID",
    "EF_GROUND",     "EF_CLAN",       "EF_HWORDCOIN",  "EF_LWORDCOIN",   "EF_VOLATILE",    "EF_KEYID",
    "EF_PARRY",      "EF_HITRATE",    "EF_CRITICAL",   "EF_SANC",        "EF_SAVEMANA",    "EF_HPADD",
    "EF_MPADD",      "EF_REGENHP",    "EF_REGENMP",    "EF_RESIST1",     "EF_RESIST2",     "EF_RESIST3",
    "EF_RESIST4",    "EF_ACADD",      "EF_RESISTALL",  "EF_BONUS",       "EF_HWORDGUILD",  "EF_LWORDGUILD",
    "EF_QUEST",      "EF_UNIQUE",     "EF_MAGIC",      "EF_AMOUNT",      "EF_HWORDINDEX",  "EF_LWORDINDEX",
    "EF_INIT1",      "EF_INIT2",      "EF_INIT3",      "EF_DAMAGEADD",   "EF_MAGICADD",    "EF_HPADD2",
    "EF_MPADD2",     "EF_CRITICAL2",  "EF_ACADD2",     "EF_DAMAGE2",     "EF_SPECIALALL",  "EF_CURKILL",
    "EF_LTOTKILL",   "EF_HTOTKILL",   "EF_INCUBATE",   "EF_MOUNTLIFE",   "EF_MOUNTHP",     "EF_MOUNTSANC",
    "EF_MOUNTFEED",  "EF_MOUNTKILL",  "EF_INCUDELAY",  "EF_SUBGUILD",    "EF_MOBFACE",     "EF_GRADE0",
    "EF_GRADE1",     "EF_GRADE2",     "EF_GRADE3",     "EF_GRADE4",      "EF_GRADE5",      "EF_MOBTYPE",
    "EF_SELADO",     "EF_ITEMTYPE",   "EF_NOREFINE",   "EF_NOTRADE",     "EF_LIFESTEAL",   "EF_BONUSEXP",
    "EF_POTIONHEAL", "EF_BONUSEXPIND", "EF_VAMPIRISM", "EF_IGNORERESISTANCE", "EF_SLOW",    "EF_RESISTANCE",
};

QByteArray effectHeader()
{
    QByteArray out = "// ItemEffect.h - codigos de efeito (release de demonstracao)\n"
                     "#ifndef ITEM_EFFECT_H\n#define ITEM_EFFECT_H\n\n"
                     "#define EF_NONE 0\n";
    // The position in the table is the code: EF_LEVEL gets 1, EF_DAMAGE 2 and the last of the 102
    // names gets 102, while 0 stays with EF_NONE. Inserting a name shifts the codes after it, and
    // 18 more names would run into the 120 used below.
    int index = 1;
    for (const char* name : kEffectNames)
        out += "#define " + QByteArray(name) + ' ' + QByteArray::number(index++) + '\n';
    // Codes without a Portuguese label, one of them written in hexadecimal.
    out += "#define EF_DEMO_AURA 120 // brilho da release de demonstracao\n";
    out += "#define EF_DEMO_FLAG 0x7F\n";
    out += "\n#endif\n";
    return out;
}

// One row per item kind. A pos of 0 marks the kinds that itemList gives level 0 and an extra
// EF_AMOUNT pair.
struct ItemKind
{
    const char* word;
    int pos;
    int meshBase;
    const char* mainEffect;
};

const ItemKind kKinds[] = {
    {"Espada", 1, 100, "EF_DAMAGE"},   {"Arco", 1, 140, "EF_DAMAGE"},   {"Cajado", 1, 170, "EF_MAGIC"},
    {"Garra", 1, 190, "EF_DAMAGE"},    {"Peitoral", 2, 300, "EF_AC"},   {"Calça", 4, 340, "EF_AC"},
    {"Luva", 8, 380, "EF_ATTSPEED"},   {"Bota", 16, 420, "EF_RUNSPEED"}, {"Elmo", 32, 460, "EF_HP"},
    {"Brinco", 64, 500, "EF_MP"},      {"Colar", 128, 520, "EF_RESISTALL"}, {"Montaria", 192, 560, "EF_MOUNTHP"},
    {"Escudo", 256, 600, "EF_AC"},     {"Poção", 0, 700, "EF_POTIONHEAL"}, {"Pergaminho", 0, 720, "EF_SPELL"},
};

const char* const kAdjectives[] = {"das_Runas", "Ancestral", "das_Sombras", "Celeste", "do_Dragão", "de_Cristal",
                                   "Flamejante", "do_Gelo", "dos_Deuses", "do_Vento", "da_Lenda", "de_Ébano"};

const char* const kBonusNames[] = {"EF_STR", "EF_INT", "EF_DEX", "EF_CON", "EF_CRITICAL", "EF_HPADD",
                                   "EF_MPADD", "EF_SANC", "EF_REGENHP", "EF_RESIST1", "EF_DAMAGEADD", "EF_ACADD"};

QByteArray itemList(int count)
{
    DemoRandom rnd(20240611u);
    QString out = QStringLiteral("# ItemList.csv - release de demonstracao\n"
                                 "# id,nome,mesh.variante,nivel.str.int.dex.con,unique,preco,pos,efeito,raridade,"
                                 "EF_nome,valor,...\n");
    const int kindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
    const int adjCount = int(sizeof(kAdjectives) / sizeof(kAdjectives[0]));
    const int bonusCount = int(sizeof(kBonusNames) / sizeof(kBonusNames[0]));
    // Items cycle through the 15 kinds, and the tier rises after each cycle, returning to 1 after
    // 135 items. For i = 130 the id is 131, the kind is number 10 (Colar) and the tier is 1 + 8 %
    // 9 = 9. A count of 0 leaves just the heading.
    for (int i = 0; i < count; ++i) {
        const int id = i + 1;
        const ItemKind& kind = kKinds[i % kindCount];
        const int tier = 1 + (i / kindCount) % 9;
        const QString name = QStringLiteral("%1_%2_%3")
                                 .arg(QString::fromUtf8(kind.word), QString::fromUtf8(kAdjectives[rnd.below(adjCount)]))
                                 .arg(tier);
        // Kinds with pos 0 make no draw here, so changing the pos of a kind to or from 0 shifts
        // the draws of the items after it.
        const int level = kind.pos == 0 ? 0 : tier * 10 + rnd.below(10);
        QStringList fields;
        // The order of the draws decides the output; C++17 guarantees left to right for chained <<
        // operands and chained arg calls. The fields are later joined by bare commas without
        // quoting, so no word in the tables may contain one. At tier 9 the price lies between 8100
        // and 13000.
        fields << QString::number(id) << name
               << QStringLiteral("%1.%2").arg(kind.meshBase + rnd.below(30)).arg(rnd.below(4))
               << QStringLiteral("%1.%2.%3.%4.%5")
                      .arg(level)
                      .arg(rnd.below(4) * tier * 5)
                      .arg(rnd.below(4) * tier * 5)
                      .arg(rnd.below(4) * tier * 5)
                      .arg(rnd.below(4) * tier * 5)
               << QString::number(tier >= 8 ? 1 : 0) << QString::number((tier * tier + rnd.below(50)) * 100)
               << QString::number(kind.pos) << QString::number(rnd.below(3)) << QString::number(rnd.below(5));
        fields << QString::fromLatin1(kind.mainEffect) << QString::number(tier * 5 + rnd.below(20));
        const int extra = rnd.below(4);
        // Zero to three extra pairs; the same bonus name can be drawn twice for one item.
        for (int b = 0; b < extra; ++b)
            fields << QString::fromLatin1(kBonusNames[rnd.below(bonusCount)]) << QString::number(1 + rnd.below(30));
        // Comes after a varying number of pairs, so it has to be found by its name and not by its
        // column.
        if (kind.pos == 0)
            fields << QStringLiteral("EF_AMOUNT") << QString::number(1 + rnd.below(100));
        out += fields.join(QLatin1Char(','));
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

const char* const kSkillWords[] = {
    "Golpe", "Lâmina", "Fúria", "Escudo", "Chama", "Gelo", "Trovão", "Raio", "Cura", "Bênção",
    "Veneno", "Espírito", "Lobo", "Urso", "Águia", "Flecha", "Armadilha", "Sombra", "Luz", "Vento",
};
const char* const kSkillTails[] = {"Sagrado", "Rúnico", "Veloz", "Feroz", "Arcano", "Eterno", "Selvagem",
                                   "Sombrio"};

QList<SkillEntry> demoSkills()
{
    DemoRandom rnd(777u);
    QList<SkillEntry> skills;
    const int words = int(sizeof(kSkillWords) / sizeof(kSkillWords[0]));
    const int tails = int(sizeof(kSkillTails) / sizeof(kSkillTails[0]));
    // The upper bound is included, which gives 103 skills. The last seven, ids 96 to 102, are
    // named Sephira_1 to Sephira_7 and draw no words.
    for (int id = 0; id <= 102; ++id) {
        SkillEntry s;
        s.id = id;
        s.skillPoint = 1 + (id % 8);
        s.target = rnd.below(5);
        s.mana = 10 + rnd.below(200);
        s.delay = 1 + rnd.below(30);
        s.range = 1 + rnd.below(12);
        s.instanceType = rnd.below(4);
        // Type 0 forces the value to 0 and skips the draw. The tick and affect values below follow
        // the same rule, with affectId 0 also clearing the duration.
        s.instanceValue = s.instanceType ? 50 + rnd.below(500) : 0;
        s.tickType = rnd.below(3);
        s.tickValue = s.tickType ? 5 + rnd.below(50) : 0;
        // below(3) is nonzero in two of three cases, so about a third of the skills get an id,
        // from 1 to 90.
        s.affectId = rnd.below(3) ? 0 : 1 + rnd.below(90);
        s.affectValue = s.affectId ? 1 + rnd.below(100) : 0;
        s.duration = s.affectId ? 10 + rnd.below(300) : 0;
        s.instanceElement = rnd.below(7);
        s.tickElement = rnd.below(7);
        // Derived from target rather than drawn, so this flag and partyCheck agree with it and are
        // never both set.
        s.aggressive = s.target == 1 ? 1 : 0;
        s.maxTarget = 1 + rnd.below(8);
        s.partyCheck = s.target == 2 ? 1 : 0;
        s.affectResist = rnd.below(30);
        // True for ids 7, 15, 23 and so on, the same ones whose skillPoint is 8.
        s.passive = (id % 8 == 7) ? 1 : 0;
        s.forceDamage = rnd.below(4) ? 0 : rnd.below(400);
        s.name = id >= 96 ? QStringLiteral("Sephira_%1").arg(id - 95)
                          : QStringLiteral("%1_%2").arg(QString::fromUtf8(kSkillWords[rnd.below(words)]),
                                                        QString::fromUtf8(kSkillTails[rnd.below(tails)]));
        // Must follow the name, instanceValue and range assignments it prints. The replace works
        // on a copy, so s.name keeps its underscore. Ids 0, 5 and on to 100 get a text, 21 skills
        // in all.
        if (id % 5 == 0)
            s.description = QStringLiteral("&cFF4444%1 &c- Causa %2 de dano.\nAlcance %3.")
                                .arg(QString(s.name).replace(QLatin1Char('_'), QLatin1Char(' ')))
                                .arg(s.instanceValue)
                                .arg(s.range);
        skills.append(s);
    }
    return skills;
}

} // namespace

bool writeDemoGameData(const DemoOptions& options, QString* error)
{
    const QString gameServer = options.root + QStringLiteral("/GameServer");
    // Built once and passed to both skill files, so the table and the descriptions cover the same
    // skills.
    const QList<SkillEntry> skills = demoSkills();
    return demoWriteFile(gameServer + QStringLiteral("/ItemEffect.h"), effectHeader(), error)
           && demoWriteFile(gameServer + QStringLiteral("/ItemList.csv"), itemList(options.items), error)
           && demoWriteFile(gameServer + QStringLiteral("/skilldata.csv"), SkillFiles::csvBytes(skills), error)
           && demoWriteFile(gameServer + QStringLiteral("/skill_descriptions.txt"),
                            SkillFiles::descriptionsBytes(skills), error);
}
