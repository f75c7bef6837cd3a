#pragma once

#include <QString>
#include <QWidget>


// Section "Runtime e gameconfig" of the events hub: a titled page until its editor is in place.
class ServerEventsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ServerEventsWidget(QWidget* parent = nullptr);

    void setGameServerPath(const QString& path) { gameServerPath = path; }

private:
    QString gameServerPath;
};
