#pragma once

#include <QList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;

// The events hub: a navigation column of nine sections, the section title,
// a page stack and a status line. The section pages come with their editors.
class GameToolsPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GameToolsPanel(QWidget* parent = nullptr);

    // Re-reads the project paths and reloads the hub's data; true when the
    // item catalogue loaded.
    bool reload();
    void showSection(const QString& key);

    int currentSection() const;
    QString sectionTitle() const;
    QString statusText() const;

    static int sectionForKey(const QString& key);

Q_SIGNALS:
    void logMessage(const QString& message);

private:
    void setStatus(const QString& text, bool isError);
    void setNavIndex(int index);

    QStackedWidget* stack = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QButtonGroup* navGroup = nullptr;
    QList<QPushButton*> navButtons;
};
