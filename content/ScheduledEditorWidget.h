#pragma once

#include <QString>
#include <QWidget>


// Section "Agenda (Scheduled)" of the events hub: a titled page until its editor is in place.
class ScheduledEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduledEditorWidget(QWidget* parent = nullptr);

    void setGameServerPath(const QString& path) { gameServerPath = path; }

Q_SIGNALS:
    void statusMessage(const QString& text, bool isError);

private:
    QString gameServerPath;
};
