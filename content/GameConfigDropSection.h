#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The drop section of the GameServer's gameconfig.txt, found and replaced on
// the file's raw bytes so every other line keeps its bytes (other tools edit
// the same file, and its comments need not be UTF-8).
//
// As read: the header is the first line that is neither blank nor a comment
// ('#') and whose trimmed text contains "Game server" and "drop" (letter case
// ignored). The integers (-?[0-9]+, from anywhere in a line) of the lines
// after it are the taxes of drop slots 0, 1, 2, ... up to 64; blank and '#'
// lines in between are skipped. The section ends at the first other line
// without an integer, after the line that brings the count to 64, or at the
// end of the file. Slots without a value keep 400.
//
// As written: "Game server drop" and seven lines of taxes (ten per line, the
// last with four), separated by one blank.
class GameConfigDropSection
{
public:
    static constexpr int kSlots = 64;
    static constexpr int kDefaultTax = 400;
    static constexpr int kWrittenLines = 8;

    // The file's lines, each with the line feed that ends it (the last one
    // has none when the file does not end with a line feed).
    static QList<QByteArray> splitLines(const QByteArray& raw);
    // A line as text for matching: UTF-8, carriage returns removed.
    static QString lineText(const QByteArray& line);
    static bool isHeader(const QString& trimmed);
    // The integers of a text in order; a value outside 32 bits reads as 0.
    // tokens, when not null, receives each one's text as written.
    static QList<int> integersIn(const QString& text, QStringList* tokens = nullptr);

    // Finds the section: header is its header line's index, end the index of
    // the first line after its values (both -1 without a header). taxes, when
    // not null, receives the 64 taxes (400 where the section gives none);
    // tokens, when not null, the text of each value the section gives.
    static void locate(const QList<QByteArray>& lines, int* header, int* end, int* taxes,
                       QStringList* tokens = nullptr);

    // The 64 taxes in decimal.
    static QList<QByteArray> valueTexts(const int* taxes);
    // The 8 lines of a section with these 64 value texts, each ended by eol.
    static QList<QByteArray> sectionLines(const QList<QByteArray>& values, const QByteArray& eol);

    // The file's lines with lines header..end-1 replaced by the section; with
    // header -1 the section is appended (after an empty line when the last
    // line is not blank). newHeader receives the index of the written header.
    // The section's lines end like the file's (CR LF when the replaced header,
    // or else the first line, ends so).
    static QList<QByteArray> replaced(const QList<QByteArray>& lines, int header, int end,
                                      const QList<QByteArray>& values, int* newHeader);

private:
    GameConfigDropSection() = delete;
};
