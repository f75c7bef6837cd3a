#pragma once

#include "ApplyResult.h"

#include <QString>

#include <functional>

// The save road the XML content pages share (Missions.xml, Scheduled.xml):
// the refusals before anything is written, then the model written to a
// temporary file beside the target, read back and handed to ApplyPipeline
// with its backup.
class XmlFileSave
{
public:
    // Why the save must not run (no GameServer folder, or a file that exists
    // but could not be read); empty when it may go on.
    static QString refusal(const QString& filePath, bool loadFailed, const QString& loadError);

    // saveTo writes the model to the path it is given. A failure of the
    // temporary file gives ok false with that reason (no backup attempted);
    // otherwise the pipeline's result.
    static ApplyResult throughTemporary(const QString& filePath, const QString& temporary,
                                        const std::function<bool(const QString&, QString*)>& saveTo);

private:
    XmlFileSave() = delete;
};
