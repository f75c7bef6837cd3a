#include "MobListModel.h"

MobListModel::MobListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

MobListModel::~MobListModel() = default;

QString MobListModel::labelFor(const MobDropEntry& entry)
{
    // One pass, so a "%n" inside a file or mob name is shown as it is.
    return QStringLiteral("%1%2 — Lv %3 — %4")
        .arg(entry.inNpcGener ? QStringLiteral("★ ") : QStringLiteral("  "), entry.fileName,
             QString::number(entry.level), entry.name);
}

void MobListModel::setEntries(const QList<MobDropEntry>& list)
{
    beginResetModel();
    entries = list;
    keyText.clear();
    keyStarts.clear();
    rows.clear();
    const QString kept = filterText;
    filterText.clear();
    applyFilter(kept);
    endResetModel();
}

void MobListModel::setFilter(const QString& text)
{
    const QString next = text.trimmed().toLower();
    if (next == filterText)
        return;
    beginResetModel();
    applyFilter(next);
    endResetModel();
}

namespace {

// Appends the text lower-cased; plain ASCII (nearly every file and mob name)
// without a temporary string.
void appendLower(QString* out, QStringView text)
{
    for (const QChar ch : text) {
        if (ch.unicode() >= 0x80) {
            *out += text.toString().toLower();
            return;
        }
    }
    const qsizetype at = out->size();
    out->resize(at + text.size());
    QChar* p = out->data() + at;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        *p++ = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
}

} // namespace

void MobListModel::buildKeys() const
{
    if (!keyStarts.empty())
        return;
    // The labels of labelFor, lower-cased piece by piece into one text: the
    // format is not parsed again, nor a string made, for every one of tens
    // of thousands of mobs.
    keyText.clear();
    keyText.reserve(entries.size() * 48);
    keyStarts.reserve(size_t(entries.size()) + 1);
    const QString star = QStringLiteral("★ ");
    const QString blanks = QStringLiteral("  ");
    const QString level = QStringLiteral(" — lv ");
    const QString dash = QStringLiteral(" — ");
    for (const MobDropEntry& e : entries) {
        keyStarts.push_back(keyText.size());
        keyText += e.inNpcGener ? star : blanks;
        appendLower(&keyText, e.fileName);
        keyText += level;
        keyText += QString::number(e.level);
        keyText += dash;
        appendLower(&keyText, e.name);
    }
    keyStarts.push_back(keyText.size());
}

QStringView MobListModel::key(int entry) const
{
    const qsizetype from = keyStarts[size_t(entry)];
    return QStringView(keyText).mid(from, keyStarts[size_t(entry) + 1] - from);
}

void MobListModel::applyFilter(const QString& next)
{
    const QString previous = filterText;
    filterText = next;
    if (next.isEmpty()) {
        rows.clear();
        rows.shrink_to_fit();
        return;
    }
    buildKeys();
    // The label holds the file name, so one test covers both. A longer text
    // that holds the previous one can only drop rows: only those are tested.
    std::vector<int> kept;
    if (!previous.isEmpty() && next.contains(previous)) {
        kept.reserve(rows.size());
        for (int i : rows) {
            if (key(i).contains(next))
                kept.push_back(i);
        }
    } else {
        for (int i = 0; i < entries.size(); ++i) {
            if (key(i).contains(next))
                kept.push_back(i);
        }
    }
    rows = std::move(kept);
}

int MobListModel::entryAt(int row) const
{
    if (row < 0)
        return -1;
    if (filterText.isEmpty())
        return row < entries.size() ? row : -1;
    return row < int(rows.size()) ? rows[size_t(row)] : -1;
}

QString MobListModel::fileNameAt(int row) const
{
    const int i = entryAt(row);
    return i < 0 ? QString() : entries.at(i).fileName;
}

int MobListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return filterText.isEmpty() ? int(entries.size()) : int(rows.size());
}

QVariant MobListModel::data(const QModelIndex& index, int role) const
{
    if (index.parent().isValid() || index.column() != 0)
        return QVariant();
    const int i = entryAt(index.row());
    if (i < 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return labelFor(entries.at(i));
    if (role == Qt::UserRole)
        return entries.at(i).fileName;
    return QVariant();
}
