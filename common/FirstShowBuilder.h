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
    Q_OBJECT

public:
    // While one lives, the pages that build at once when made on their own
    // (buildUnlessDeferred) wait for their first showing too. The main
    // window holds one while it makes the pages it does not show.
    class Deferral
    {
    public:
        Deferral();
        ~Deferral();
        Deferral(const Deferral&) = delete;
        Deferral& operator=(const Deferral&) = delete;
    };

    // How children the build makes in a widget already visible (its first
    // show) are put on screen:
    // - ShowThenLayOut: they are shown, then laid out.
    // - LayOutThenShow: they are styled and laid out before they are shown,
    //   in the order the widget's showing takes children made before it, so
    //   what a child does when shown sees its place and size.
    enum class Order { ShowThenLayOut, LayOutThenShow };

    FirstShowBuilder(QWidget* widget, std::function<void()> build, Order order = Order::ShowThenLayOut);

    // Builds now, unless a Deferral lives.
    void buildUnlessDeferred();

    // Builds now unless already built.
    void ensureBuilt();
    bool isBuilt() const { return built; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget;
    std::function<void()> build;
    Order order;
    bool built = false;
};
