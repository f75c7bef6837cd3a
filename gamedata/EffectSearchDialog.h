#pragma once

#include <QDialog>

class EffectRegistry;
class QLineEdit;
class QListWidget;

// Modal effect picker "Escolher bonus (efeito)": every effect code and a row
// for no effect. After exec() returned Accepted, selectedIndex holds the
// chosen index (0: no effect). The registry is not owned and may be null.
class EffectSearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EffectSearchDialog(const EffectRegistry* registry, QWidget* parent = nullptr);

    // Puts the text into the filter field and rebuilds the list.
    void setInitialFilter(const QString& text);

    // The chosen effect index: 0 at construction and after every rebuild,
    // set by Enter on a row, by Ok and by a double-click.
    int selectedIndex = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void onFilterChanged(const QString& text);
    void onItemActivated();
    void onAccept();

private:
    const EffectRegistry* registry = nullptr;
    QLineEdit* filterEdit = nullptr;
    QListWidget* resultList = nullptr;
};
