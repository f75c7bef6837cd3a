/*
 * Generates the rows of ItemEditor/ItemList.csv from two small tables and a fixed-seed number
 * generator, so the same item count gives the same rows on each run. One loop fills an ItemEntry
 * per item and collects them in a list. ItemFiles::csvBytes then turns the list into text, which
 * goes below a comment header and out through demoWriteFile.
 */
#include "DemoRelease.h"

#include <QList>
#include <QString>

#include "ItemEntry.h"
#include "ItemFiles.h"

// The item editor's own ItemList.csv (plain numbers in every column), in a
// folder of its own: the GameServer's ItemList.csv is in the catalogue's
// dialect, with EF_ names, which the editor would read as zeros.
namespace {

struct EditorKind
{
    const char* word;
    int pos;
    int mesh;
    int mainEffect; // effect index of the demo ItemEffect.h
};

const EditorKind kEditorKinds[] = {
    {"Espada", 1, 100, 2},  {"Arco", 1, 140, 2},     {"Cajado", 1, 170, 57}, {"Peitoral", 2, 300, 3},
    {"Calça", 3, 340, 3},   {"Luva", 4, 380, 24},    {"Bota", 5, 420, 26},   {"Elmo", 0, 460, 4},
    {"Capa", 15, 500, 51},  {"Montaria", 14, 560, 77}, {"Poção", 0, 700, 97}, {"Anel", 0, 520, 42},
};

const char* const kEditorTails[] = {"Rúnica", "Ancestral", "das_Sombras", "Celeste", "do_Dragão", "de_Cristal",
                                    "Flamejante", "do_Gelo"};

} // namespace

bool writeDemoItemEditor(const DemoOptions& options, QString* error)
{
    quint32 state = 4242u;
    auto below = [&state](int n) {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat quickly in a generator that wraps at a power of two.
        // The result lies in 0 to n - 1, so n must be above zero.
        return int((state >> 8) % quint32(n));
    };
    const int kinds = int(sizeof(kEditorKinds) / sizeof(kEditorKinds[0]));
    const int tails = int(sizeof(kEditorTails) / sizeof(kEditorTails[0]));

    QList<ItemEntry> items;
    items.reserve(options.items);
    for (int i = 0; i < options.items; ++i) {
        const EditorKind& kind = kEditorKinds[i % kinds];
        // The tier rises once per full pass over the kinds and wraps after 9: with 12 kinds, item
        // 96 gets tier 9 and item 108 is back at tier 1.
        const int tier = 1 + (i / kinds) % 9;
        ItemEntry e;
        e.id = i + 1;
        e.name = QStringLiteral("%1_%2_%3")
                     .arg(QString::fromUtf8(kind.word), QString::fromUtf8(kEditorTails[below(tails)]))
                     .arg(tier);
        e.mesh = kind.mesh + below(30);
        e.meshVariant = below(4);
        e.level = kind.pos == 0 && i % 3 ? 0 : tier * 10 + below(10);
        e.strength = below(4) * tier * 5;
        e.intelligence = below(4) * tier * 5;
        e.dexterity = below(4) * tier * 5;
        e.constitution = below(4) * tier * 5;
        e.unique = tier >= 8 ? 1 : 0;
        e.price = (tier * tier + below(50)) * 100;
        e.pos = kind.pos;
        e.visualEffect = below(10);
        e.rarity = below(5);
        e.effects[0] = {kind.mainEffect, tier * 5 + below(20)};
        // At most pairs 1 to 3 are filled here, so they never reach pair 11, set below.
        const int extra = below(4);
        for (int k = 1; k <= extra; ++k)
            e.effects[k] = {7 + below(4), 1 + below(30)};
        if (tier >= 5)
            e.effects[11] = {40, tier}; // refine level in the last pair
        items.append(e);
    }

    const QByteArray header = "# ItemList.csv do editor de itens (release de demonstracao)\n"
                              "# id,nome,mesh.variante,level.str.int.dex.con,unique,preco,pos,efeito visual,"
                              "raridade, 12 pares indice,valor\n";
    return demoWriteFile(options.root + QStringLiteral("/ItemEditor/ItemList.csv"), header + ItemFiles::csvBytes(items),
                         error);
}
