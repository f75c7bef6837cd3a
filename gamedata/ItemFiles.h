#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include "ItemEntry.h"
#include "ItemLoadReport.h"

// The item editor's files: its own dialect of ItemList.csv (33 comma-separated
// columns of plain numbers, no quoting) and the client's ItemList.bin export
// (6500 scrambled records of 140 bytes). Every write goes through SafeFile,
// so a failed write leaves the old file whole and the caller learns of it.
class ItemFiles
{
public:
    static constexpr int kRecordSize = 140;
    static constexpr int kRecordCount = 6500;
    static constexpr int kBinSize = kRecordSize * kRecordCount; // 910,000
    static constexpr int kMinCsvFields = 10;
    static constexpr int kCsvColumns = 33;
    static constexpr int kNameBytes = 63;

    // <absolute folder of csvPath>/ItemList.bin
    static QString defaultExportPathFor(const QString& csvPath);

    // Reads the file into *items (replacing them). When it cannot be read,
    // returns false with the reason in error and leaves *items and *report
    // as they were. Malformed content never fails: what had to be left out
    // is counted in *report.
    static bool loadCsv(const QString& path, QList<ItemEntry>* items, ItemLoadReport* report = nullptr,
                        QString* error = nullptr);
    // The items of file contents. A UTF-16 or UTF-32 byte-order mark selects
    // that encoding for the whole file; otherwise each line is UTF-8, or
    // Latin-1 when it is not valid UTF-8. LF, CR LF and a lone CR end lines.
    static QList<ItemEntry> parseCsv(const QByteArray& data, ItemLoadReport* report = nullptr);
    // One trimmed line that is neither blank nor a comment; false (and one
    // more skipped line in *report) when it has fewer than 10 fields.
    static bool parseCsvLine(QStringView line, ItemEntry* entry, ItemLoadReport* report = nullptr);

    // The exact bytes a save writes: one line of 33 columns per item, UTF-8,
    // "\n" line ends, no header.
    static QByteArray csvBytes(const QList<ItemEntry>& items);
    static bool saveCsv(const QString& path, const QList<ItemEntry>& items, QString* error = nullptr);

    // The scrambled 910,000-byte client table: the record of id n at n × 140
    // for ids 0..6499 (others left out), a later item of the same id
    // replacing the earlier record whole.
    static QByteArray binImage(const QList<ItemEntry>& items);
    // How many items have an id outside 0..6499, which the table leaves out.
    static int countOutsideTable(const QList<ItemEntry>& items);
    static bool exportBin(const QString& path, const QList<ItemEntry>& items, QString* error = nullptr);

    // A name holding this would split its line at the next read.
    static bool nameBreaksColumns(const QString& name) { return name.contains(QLatin1Char(',')); }
};
