#include "DemoRelease.h"

// Data/Missions.xml and Data/Scheduled.xml of GameServer. Written as the
// missions and agenda pages write them, with a few things those pages do not
// know (comments, an element and an attribute of another kind) that a save
// must keep. Mob names are those of the demo npc/ folder, item ids and
// effect indices those of the demo item list and effect header.

namespace {

const char kMissions[] = R"(<?xml version="1.0"?>
<!-- Missoes diarias da release de demonstracao -->
<missions>
 <mission>
  <id>1</id>
  <name>Caca aos Lobos</name>
  <type>0</type>
  <reqs>
   <classes>
    <class>1</class>
   </classes>
   <minLevel>1</minLevel>
   <maxLevel>100</maxLevel>
  </reqs>
  <quest>
   <mob index="0" name="LoboCinzento" total="30"/>
   <mob index="1" name="AranhaCinzento" total="20"/>
  </quest>
  <rewards>
   <gold>150000</gold>
   <exp>250000</exp>
   <free>
    <items>
     <item index="0" amount="10" itemId="14" ef0="0" efv0="0" ef1="0" efv1="0" ef2="0" efv2="0"/>
    </items>
   </free>
   <pass>
    <items/>
   </pass>
  </rewards>
 </mission>
 <mission>
  <id>12</id>
  <name>Guardioes de Arch e Celestial</name>
  <type>1</type>
  <reqs>
   <classes>
    <class>2</class>
    <class>3</class>
   </classes>
   <minLevel>150</minLevel>
   <maxLevel>250</maxLevel>
  </reqs>
  <quest>
   <mob index="0" name="GolemRubro" total="15"/>
   <mob index="1" name="TrollRubro" total="10"/>
   <drop index="0" id="44" total="5"/>
  </quest>
  <rewards>
   <gold>3500000000</gold>
   <exp>9000000000</exp>
   <free>
    <items>
     <item index="0" amount="1" itemId="5" ef0="7" efv0="5" ef1="39" efv1="3" ef2="0" efv2="0" bound="1"/>
     <item index="1" amount="3" itemId="29" ef0="0" efv0="0" ef1="0" efv1="0" ef2="0" efv2="0"/>
    </items>
   </free>
   <pass>
    <items>
     <item index="0" amount="1" itemId="11" ef0="40" efv0="2" ef1="0" efv1="0" ef2="0" efv2="0"/>
    </items>
   </pass>
  </rewards>
  <!-- repeticao lida por outra ferramenta do servidor -->
  <repeat>diaria</repeat>
 </mission>
 <mission>
  <id>3</id>
  <name>Treino Subcelestial</name>
  <type>0</type>
  <reqs>
   <classes>
    <class>4</class>
   </classes>
   <minLevel>300</minLevel>
   <maxLevel>399</maxLevel>
  </reqs>
  <quest>
   <mob index="0" name="EspectroAntigo" total="50"/>
  </quest>
  <rewards>
   <gold>0</gold>
   <exp>1000</exp>
   <free>
    <items/>
   </free>
   <pass>
    <items/>
   </pass>
  </rewards>
 </mission>
</missions>
)";

const char kScheduled[] = R"(<?xml version="1.0"?>
<!-- Agenda de comandos GM da release de demonstracao -->
<scheduled>
 <command>
  <month>12</month>
  <day>24</day>
  <hour>20</hour>
  <min>0</min>
  <commandline>+boss status 1</commandline>
 </command>
 <command>
  <month>13</month>
  <day>1</day>
  <hour>0</hour>
  <min>0</min>
  <commandline>+event natal 0</commandline>
 </command>
 <command>
  <month>6</month>
  <day>15</day>
  <hour>18</hour>
  <min>-30</min>
  <commandline>+notice Guerra de guildas em 30 minutos</commandline>
 </command>
 <timezone>America/Sao_Paulo</timezone>
</scheduled>
)";

} // namespace

bool writeDemoMissions(const DemoOptions& options, QString* error)
{
    const QString data = options.root + QStringLiteral("/GameServer/Data/");
    return demoWriteFile(data + QStringLiteral("Missions.xml"), QByteArray(kMissions), error)
           && demoWriteFile(data + QStringLiteral("Scheduled.xml"), QByteArray(kScheduled), error);
}
