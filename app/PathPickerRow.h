#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

// One path row of the settings page: a label, the path field and a browse
// button that opens a file or a folder dialog.
class PathPickerRow : public QWidget
{
    Q_OBJECT

public:
    PathPickerRow(const QString& label, bool pickDirectory, QWidget* parent = nullptr);

    void setPath(const QString& path);
    // The field's text without surrounding white space.
    QString path() const;
    // The width the label needs for its text (at least its minimum of 140),
    // and the width it is given: the rows of one page share the widest, so
    // their path fields start at the same place.
    int captionWidthHint() const;
    void setCaptionWidth(int width);

Q_SIGNALS:
    void pathChanged(const QString& path);

public Q_SLOTS:
    void onBrowse();

private:
    QLabel* caption = nullptr;
    QLineEdit* pathEdit = nullptr;
    bool pickDirectory = false;
};
