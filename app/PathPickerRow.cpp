/*
 * Joins a caption, an editable path and a browse button into one row. The text field is the only
 * place the path is kept: typing, setPath and a dialog choice all change it, and its textChanged
 * signal is passed on as pathChanged.
 */
#include "PathPickerRow.h"

#include <QFontMetrics>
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

    caption = new QLabel(label, this);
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

    // The signal carries the text as typed, while path() trims it.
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

int PathPickerRow::captionWidthHint() const
{
    // The label is bold by its own sheet: measured in that weight, whether
    // or not it was styled yet.
    QFont bold = caption->font();
    // DemiBold is weight 600, the same as in the caption's style sheet.
    bold.setWeight(QFont::DemiBold);
    // A text 150 pixels wide with no margin gives 154; one of 100 gives 104, and the minimum width
    // wins.
    const int text = QFontMetrics(bold).horizontalAdvance(caption->text()) + 2 * caption->margin() + 4;
    return qMax(caption->minimumWidth(), text);
}

void PathPickerRow::setCaptionWidth(int width)
{
    // This also sets the minimum that captionWidthHint reads, so measure all rows before giving
    // them a width.
    caption->setFixedWidth(width);
}

void PathPickerRow::onBrowse()
{
    const QString start = pathEdit->text();
    const QString chosen = pickDirectory
                               ? Dialogs::getExistingDirectory(this, QStringLiteral("Selecionar pasta"), start)
                               : Dialogs::getOpenFileName(this, QStringLiteral("Selecionar arquivo"), start);
    // An empty result leaves the present path in place.
    if (!chosen.isEmpty())
        pathEdit->setText(chosen);
}
