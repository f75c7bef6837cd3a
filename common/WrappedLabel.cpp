#include "WrappedLabel.h"

#include <QEvent>

namespace {

// Widths a layout asks about while it settles are few; a label resized by
// hand through many widths starts over rather than growing without end.
constexpr int kMaxRemembered = 64;

} // namespace

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
}

bool WrappedLabel::Key::operator==(const Key& other) const
{
    return text == other.text && font == other.font && contents == other.contents && frame == other.frame
           && margin == other.margin && indent == other.indent && alignment == other.alignment
           && format == other.format && wordWrap == other.wordWrap;
}

WrappedLabel::Key WrappedLabel::currentKey() const
{
    Key key;
    key.text = text();
    key.font = font();
    key.contents = contentsMargins();
    key.frame = frameWidth();
    key.margin = margin();
    key.indent = indent();
    key.alignment = int(alignment());
    key.format = int(textFormat());
    key.wordWrap = wordWrap();
    return key;
}

int WrappedLabel::heightForWidth(int width) const
{
    Key key = currentKey();
    if (!(key == cachedFor)) {
        heights.clear();
        cachedFor = std::move(key);
    }
    const auto found = heights.constFind(width);
    if (found != heights.constEnd())
        return found.value();
    if (heights.size() >= kMaxRemembered)
        heights.clear();
    const int height = QLabel::heightForWidth(width);
    heights.insert(width, height);
    return height;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    // A new style may change the frame or the metrics behind the same font.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        heights.clear();
    QLabel::changeEvent(event);
}
