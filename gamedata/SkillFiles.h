#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "SkillEntry.h"
#include "SkillLoadReport.h"

// The skill editor's three files: the table skilldata.csv, the descriptions
// skill_descriptions.txt beside it, and the client's SkillData.bin export.
// Every save goes through SafeFile, so a failed save leaves the old file
// whole and the caller learns of it.
class SkillFiles
{
public:
    static constexpr int kRecordSize = 104;
    static constexpr int kRecordCount = 256;
    static constexpr int kBinSize = kRecordSize * kRecordCount; // 26,624
    static constexpr int kMinCsvFields = 23;

    // What became of the descriptions file when the table was read.
    enum class DescriptionsRead {
        Loaded,  // read and given to the skills
        Missing, // no such file: the skills have no descriptions, a save creates it
        Failed   // the file is there but could not be read: a save must not replace it
    };

    // <absolute folder of csvPath>/skill_descriptions.txt
    static QString descriptionsPathFor(const QString& csvPath);
    // <absolute folder of csvPath>/SkillData.bin
    static QString defaultExportPathFor(const QString& csvPath);

    // Reads skilldata.csv into *skills (replacing them), then the descriptions
    // beside it. When the file cannot be opened, returns false, fills error and
    // leaves *skills as it was. Lines that are not valid UTF-8 are read as Latin-1.
    // *descriptions tells what became of the descriptions file, with the reason
    // in *descriptionsError when it could not be read.
    // *report counts what the read could not carry into the skills and keeps
    // the description lines of ids no skill has.
    static bool loadCsv(const QString& path, QList<SkillEntry>* skills, QString* error = nullptr,
                        DescriptionsRead* descriptions = nullptr, QString* descriptionsError = nullptr,
                        SkillLoadReport* report = nullptr);
    // Reads one trimmed table line; false when it has fewer than 23 fields.
    // What the line loses is counted in *report.
    static bool parseCsvLine(const QString& line, SkillEntry* entry, SkillLoadReport* report = nullptr);
    // Gives the descriptions of the file to the skills whose ids it names.
    // Returns false (changing nothing, reason in error) when the file cannot be
    // read; a missing descriptions file is normal, so callers may ignore it.
    // The format cannot carry a CR (a save ends every line in LF), so CRs that
    // are no part of a CR LF line end are dropped: a reload after a save gives
    // what the load gave.
    // Lines of ids no skill has go to report->unmatchedDescriptions, as read.
    static bool loadDescriptions(const QString& path, QList<SkillEntry>* skills, QString* error = nullptr,
                                 SkillLoadReport* report = nullptr);

    // Writes the table and then the descriptions beside it. Returns true only
    // when both were written. *tableSaved tells whether skilldata.csv itself
    // was written (it is not when false is returned for the descriptions).
    // unmatchedDescriptions: lines a load kept, written back as they are.
    static bool saveCsv(const QString& path, const QList<SkillEntry>& skills, QString* error = nullptr,
                        bool* tableSaved = nullptr, const QList<QByteArray>& unmatchedDescriptions = {});
    // Writes skilldata.csv alone, leaving the descriptions file as it is.
    static bool saveTable(const QString& path, const QList<SkillEntry>& skills, QString* error = nullptr);
    static bool saveDescriptions(const QString& path, const QList<SkillEntry>& skills, QString* error = nullptr,
                                 const QList<QByteArray>& unmatchedDescriptions = {});

    // The exact bytes the two text files receive: the header line, the kept
    // lines, then one line per skill with a description.
    static QByteArray csvBytes(const QList<SkillEntry>& skills);
    static QByteArray descriptionsBytes(const QList<SkillEntry>& skills, const QList<QByteArray>& unmatched = {});

    // The scrambled 26,624-byte client table of the skills with ids 0..255.
    static QByteArray binImage(const QList<SkillEntry>& skills);
    // How many skills have an id outside 0..255, which the table leaves out.
    static int countOutsideTable(const QList<SkillEntry>& skills);
    static bool exportBin(const QString& path, const QList<SkillEntry>& skills, QString* error = nullptr);
};
