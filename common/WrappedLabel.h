#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>

// A word-wrapped label that remembers its height for each width it was asked
// about. A box layout asks a label's height for a width many times while it
// settles (each nesting level, each minimum and preferred pass); for a rich
// text with a table each answer lays the whole document out twice. The
// answers are kept until the text, the font or anything else the height
// depends on changes, so the label shows and sizes exactly as a QLabel does.
class WrappedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappedLabel(QWidget* parent = nullptr);
    explicit WrappedLabel(const QString& text, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // What QLabel's height for a width depends on, besides the width.
    struct Key
    {
        QString text;
        QFont font;
        QMargins contents;
        int frame = 0;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int format = 0;
        bool wordWrap = false;

        bool operator==(const Key& other) const;
    };
    Key currentKey() const;

    mutable Key cachedFor;
    mutable QHash<int, int> heights;
};
