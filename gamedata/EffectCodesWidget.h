#pragma once

#include <QWidget>

class EffectRegistry;
class QLabel;
class QLineEdit;
class QTableWidget;

// Searchable reference table of the effect codes: code, constant name,
// Portuguese meaning and, for a few codes, their typical use. The registry
// is not owned; null shows an empty table.
class EffectCodesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EffectCodesWidget(QWidget* parent = nullptr);

    // Keeps the pointer (null allowed) and rebuilds the table.
    void setRegistry(const EffectRegistry* registry);

private Q_SLOTS:
    void onSearchChanged(const QString& text);

private:
    const EffectRegistry* registry = nullptr;
    QLineEdit* searchEdit = nullptr;
    QLabel* infoLabel = nullptr;
    QTableWidget* table = nullptr;
};
