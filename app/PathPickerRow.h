#pragma once

#include <QWidget>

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

Q_SIGNALS:
    void pathChanged(const QString& path);

public Q_SLOTS:
    void onBrowse();

private:
    QLineEdit* pathEdit = nullptr;
    bool pickDirectory = false;
};
