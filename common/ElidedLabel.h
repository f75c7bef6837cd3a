#pragma once

#include <QLabel>

// A one-line label for a file path: shows the whole text when there is room,
// else elides it in the middle (so the file name stays in view), and always
// carries the whole text as its tooltip. It never widens its layout.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return full; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateShown();

    QString full;
};
