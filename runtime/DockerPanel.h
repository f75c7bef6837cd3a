#pragma once

#include <QWidget>

// The docker page: compose services, status poll and the runtime backup.
class DockerPanel : public QWidget
{
    Q_OBJECT

public:
    explicit DockerPanel(QWidget* parent = nullptr);

Q_SIGNALS:
    void statusMessage(const QString& msg);
};
