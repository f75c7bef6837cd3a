#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

// Builds a widget's contents once: the first time the widget is shown, or
// earlier when code needs them (ensureBuilt). The main window builds every
// page at start-up, most of them never opened, so a page builds its many
// inputs only when it is first looked at. It is a child of the widget.
class FirstShowBuilder : public QObject
{
public:
    FirstShowBuilder(QWidget* widget, std::function<void()> build);

    // Builds now unless already built.
    void ensureBuilt();
    bool isBuilt() const { return built; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget;
    std::function<void()> build;
    bool built = false;
};
