/*
 * Writes fixed text files below GameServer: one XML configuration, a set of quest scripts and the
 * Christmas mission list. The texts are built in as byte strings with non-ASCII letters spelled as
 * escapes, so their encoding does not depend on how this source is saved. withCrLf converts line
 * ends where needed, and writeDemoServerFiles stops at the first file that fails.
 */
#include "DemoRelease.h"

#include <QList>

// GameServer files of the event flags, NPC quest and Christmas pages:
// gameconfig_v2.xml, Quests/*.c and Data/ChristmasMission.txt.
//
// The quest scripts and the Christmas missions are Latin-1 text with CR LF
// line ends, as they come from Windows; one script holds a no-break space.
// The scripts name item ids that the demo ItemList.csv holds (12, 25, 40)
// and ids it lacks (7777, 9050), so "Validar IDs de itens" has something to
// say.

namespace {

// Unlike the scripts below, this text is UTF-8, as its XML declaration says: the c with cedilla
// takes two bytes here (c3 a7) and one there (e7).
const char kGameConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Flags persistentes do zrsrv (release de demonstracao) -->\n"
    "<configs version=\"2\">\n"
    "  <hellGate enabled=\"1\" map=\"Uxmal\" minLevel=\"370\"/>\n"
    "  <kefra kefraDead=\"0\" respawnMinutes=\"240\"/>\n"
    "  <dropBonus rate=\"150\" until=\"2024-12-31\">Evento de fim de ano</dropBonus>\n"
    "  <motd>Bem-vindo ao servidor de demonstra\xc3\xa7\xc3\xa3o!</motd>\n"
    "</configs>\n";

struct DemoQuest
{
    const char* name;
    QByteArray text;
};

// Expects text with bare LF and must run only once on it: a second pass would turn CR LF into CR
// CR LF. The argument is taken by value, so the replacement works on its own copy.
QByteArray withCrLf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

QList<DemoQuest> demoQuests()
{
    // The literal split after \xf5 is needed: a hex escape takes in every hex digit that follows,
    // so the "e" of "es" would become part of it. aldeao.c skips withCrLf on purpose and keeps LF
    // line ends, as its first line says, and Natal_Noel.C has an upper-case extension.
    return {
        {"Ferreiro.c",
         withCrLf("// Ferreiro de Armia - refino de armas\n"
                  "// Condi\xe7\xf5" "es: n\xedvel e evolu\xe7\xe3o\n"
                  "IF LEVEL 100\n"
                  "IF EVOLUTION 1\n"
                  "IF ITEM 1 12\n"
                  "  GIVE ITEM 1 25\n"
                  "  SAY \"Sua l\xe2mina est\xe1 pronta, aventureiro.\"\n"
                  "ENDIF\n")},
        {"Guardiao_Runas.c",
         withCrLf("// Guardi\xe3o das Runas\xa0- Uxmal\n"
                  "IF LEVEL 250\n"
                  "IF EQITEM 0 40\n"
                  "IF ITEM-2 1 7777\n"
                  "  SAY \"As runas aceitam sua oferenda.\"\n"
                  "ENDIF\n")},
        {"aldeao.c",
         "// Alde\xe3o de Erion (fim de linha LF)\n"
         "IF LEVEL 10\n"
         "IF ITEM 1 12\n"
         "IF ITEM 3 9050\n"
         "  SAY \"Obrigado pela ajuda!\"\n"
         "ENDIF\n"},
        {"Natal_Noel.C",
         withCrLf("// Papai Noel - troca de presentes\n"
                  "IF LEVEL 1\n"
                  "IF ITEM 5 40\n"
                  "  GIVE ITEM 1 12\n"
                  "  SAY \"Feliz Natal e um pr\xf3spero Ano Novo!\"\n"
                  "ENDIF\n")},
    };
}

QByteArray christmasMissions()
{
    // Keys numbered from 0 pair each MobName with its MobTotal, and a blank line separates
    // missions. Mission 2 has a single mob and a single reward, so the lists vary in length.
    return withCrLf("# Missao 1\n"
                    "Id=1\n"
                    "Title=Lobos da Neve\n"
                    "MobName_0=Lobo Branco\n"
                    "MobTotal_0=20\n"
                    "MobName_1=Lobo Alfa\n"
                    "MobTotal_1=1\n"
                    "Reward_0=Gema Estelar\n"
                    "Reward_1=Ba\xfa de Natal\n"
                    "\n"
                    "# Missao 2\n"
                    "Id=2\n"
                    "Title=Tren\xf3 Roubado\n"
                    "MobName_0=Duende Ladr\xe3o\n"
                    "MobTotal_0=35\n"
                    "Reward_0=Po\xe7\xe3o de Cura\n"
                    "\n"
                    "# Missao 3\n"
                    "Id=3\n"
                    "Title=O Espantalho\n"
                    "MobName_0=Espantalho\n"
                    "MobTotal_0=1\n"
                    "Reward_0=Ma\xe7\xe3 Dourada\n"
                    "Reward_1=Moeda de Prata\n");
}

} // namespace

bool writeDemoServerFiles(const DemoOptions& options, QString* error)
{
    const QString gameServer = options.root + QStringLiteral("/GameServer");
    if (!demoWriteFile(gameServer + QStringLiteral("/gameconfig_v2.xml"), QByteArray(kGameConfig), error))
        return false;
    // The returned list lives until the loop ends, so the reference to each quest stays valid.
    for (const DemoQuest& quest : demoQuests()) {
        if (!demoWriteFile(gameServer + QStringLiteral("/Quests/") + QLatin1String(quest.name), quest.text, error))
            return false;
    }
    return demoWriteFile(gameServer + QStringLiteral("/Data/ChristmasMission.txt"), christmasMissions(), error);
}
