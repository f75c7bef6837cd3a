#pragma once

#include <QByteArray>
#include <QString>

// What the demo release generator writes, and how much of it.
struct DemoOptions
{
    QString root;       // the release folder (holds DataServer/ and GameServer/)
    int items = 60;     // rows of ItemList.csv
    int mobs = 30;      // mob files under GameServer/npc
    int accounts = 6;   // accounts under DataServer/account
};

// Each area writes its own files below options.root; false with an error text on failure.
bool writeDemoServers(const DemoOptions& options, QString* error);
bool writeDemoAccounts(const DemoOptions& options, QString* error);
bool writeDemoGameData(const DemoOptions& options, QString* error);
bool writeDemoConfigs(const DemoOptions& options, QString* error);
bool writeDemoMobs(const DemoOptions& options, QString* error);
bool writeDemoItemEditor(const DemoOptions& options, QString* error);

// Shared by the areas: write a file (creating folders), or an executable script.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error);
bool demoWriteScript(const QString& path, const QByteArray& body, QString* error);
