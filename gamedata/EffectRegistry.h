#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The EF_ effect codes of the GameServer's ItemEffect.h, by index and by name,
// with their Portuguese labels.
class EffectRegistry
{
public:
    // Replaces the contents with the codes defined in the header at path;
    // true when at least one code was read. A failed load leaves it empty.
    bool loadFromHeader(const QString& path);
    // The same from the header's bytes.
    bool loadFromHeaderData(const QByteArray& data);

    // Constant name of an index; "EF_%1" when the header does not define it.
    QString nameForIndex(int index) const;
    // Index of a constant name (trimmed, any case); -1 when unknown.
    int indexForName(const QString& name) const;
    // Portuguese label of the index's name.
    QString friendlyLabel(int index) const;
    // "EF_DAMAGE [2]: 30"
    QString describe(int index, int value) const;
    // "EF_DAMAGE — Dano físico — valor 30"
    QString describeDetailed(int index, int value) const;
    // Every defined index, ascending.
    QList<int> sortedIndices() const;
    // Every defined name (one per index), sorted.
    QStringList allNames() const;

    QMap<int, QString> byIndex; // 0..255 -> name as written in the header
    QMap<QString, int> byName;  // upper-case name -> index
};
