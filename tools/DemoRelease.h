#pragma once

#include "DemoOptions.h"

#include <QByteArray>
#include <QString>

// Each area writes its own files below options.root; false with an error text on failure.
bool writeDemoServers(const DemoOptions& options, QString* error);
bool writeDemoAccounts(const DemoOptions& options, QString* error);
bool writeDemoGameData(const DemoOptions& options, QString* error);
bool writeDemoConfigs(const DemoOptions& options, QString* error);
bool writeDemoMobs(const DemoOptions& options, QString* error);
bool writeDemoDrops(const DemoOptions& options, QString* error); // after the mobs: adds their drops
// What the release needs from outside to be tried on a bare machine: the
// client executable, the compose file, the runtime backup script, and
// stand-ins for wine and docker in <root>/demo-bin (first on the demo's PATH).
bool writeDemoStandins(const DemoOptions& options, QString* error);
bool writeDemoItemEditor(const DemoOptions& options, QString* error);

// Shared by the areas: write a file (creating folders), or an executable script.
bool demoWriteFile(const QString& path, const QByteArray& data, QString* error);
bool demoWriteScript(const QString& path, const QByteArray& body, QString* error);
