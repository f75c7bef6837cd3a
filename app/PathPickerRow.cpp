#include "PathPickerRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Dialogs.h"
#include "QelTheme.h"

PathPickerRow::PathPickerRow(const QString& label, bool pickDirectory, QWidget* parent)
    : QWidget(parent)
    , pickDirectory(pickDirectory)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* caption = new QLabel(label, this);
    caption->setMinimumWidth(140);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));

    pathEdit = new QLineEdit(this);
    pathEdit->setPlaceholderText(pickDirectory ? QStringLiteral("Pasta…") : QStringLiteral("Arquivo…"));
    QelTheme::styleLineEdit(pathEdit, QelTheme::Path);

    auto* browse = new QPushButton(QStringLiteral("…"), this);
    browse->setToolTip(QStringLiteral("Procurar"));
    QelTheme::styleBrowseButton(browse);

    layout->addWidget(caption);
    layout->addWidget(pathEdit, 1);
    layout->addWidget(browse);

    connect(pathEdit, &QLineEdit::textChanged, this, &PathPickerRow::pathChanged);
    connect(browse, &QPushButton::clicked, this, &PathPickerRow::onBrowse);
}

void PathPickerRow::setPath(const QString& path)
{
    pathEdit->setText(path);
}

QString PathPickerRow::path() const
{
    return pathEdit->text().trimmed();
}

void PathPickerRow::onBrowse()
{
    const QString start = pathEdit->text();
    const QString chosen = pickDirectory
                               ? Dialogs::getExistingDirectory(this, QStringLiteral("Selecionar pasta"), start)
                               : Dialogs::getOpenFileName(this, QStringLiteral("Selecionar arquivo"), start);
    if (!chosen.isEmpty())
        pathEdit->setText(chosen);
}
