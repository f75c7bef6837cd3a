#pragma once

#include <QWidget>

// Page "Skills": a plain page with its title until its editor is in place.
class SkillEditorPage : public QWidget
{
    Q_OBJECT

public:
    explicit SkillEditorPage(QWidget* parent = nullptr);
};
