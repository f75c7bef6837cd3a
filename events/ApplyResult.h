#pragma once

#include <QString>

// Outcome of one write of a GameServer data file.
struct ApplyResult
{
    bool ok = false;
    QString message;     // success text, or the reason of the failure
    QString backupPath;  // set once a backup was attempted; empty when the file did not exist
    QString reloadHint;  // left empty here: callers take the hint from ApplyPipeline::reloadHintFor
};
