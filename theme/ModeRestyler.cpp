#include "ModeRestyler.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

QString installedMode()
{
    return qApp ? qApp->property(ModeRestyler::propertyName()).toString() : QString();
}

// Styled once in a mode other than the installed one.
bool stale(const QWidget* w, const QString& mode)
{
    const QVariant own = w->property(ModeRestyler::propertyName());
    return own.isValid() && own.toString() != mode && w->testAttribute(Qt::WA_WState_Polished);
}

} // namespace

const char* ModeRestyler::propertyName()
{
    return "qelMode";
}

void ModeRestyler::installOn(QApplication& app)
{
    if (app.findChild<ModeRestyler*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new ModeRestyler(&app));
}

void ModeRestyler::markAll(const QString& mode)
{
    for (QWidget* w : QApplication::allWidgets())
        w->setProperty(propertyName(), mode);
}

void ModeRestyler::restyleShown()
{
    const QString mode = installedMode();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            restyleTree(window, mode);
}

// Parents before their children (a child's font and palette build on its
// parent's), and only what shows with the root: hidden children wait for
// their own show.
void ModeRestyler::restyleTree(QWidget* root, const QString& mode)
{
    if (stale(root, mode)) {
        root->setProperty(propertyName(), mode);
        root->style()->polish(root);
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(root, &changed);
    }
    const QObjectList children = root->children();
    for (QObject* child : children) {
        QWidget* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && !w->isHidden())
            restyleTree(w, mode);
    }
}

bool ModeRestyler::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Polish || type == QEvent::Show) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const QString mode = installedMode();
        if (!mode.isEmpty()) {
            if (type == QEvent::Polish) {
                // Before the style polishes it, so that its first styling is in the installed mode.
                if (w->property(propertyName()).toString() != mode)
                    w->setProperty(propertyName(), mode);
            } else if (stale(w, mode)) {
                // Its children are shown before it; restyle from the outermost
                // widget that missed the change, so parents come first.
                QWidget* top = w;
                while (!top->isWindow() && top->parentWidget() && stale(top->parentWidget(), mode))
                    top = top->parentWidget();
                restyleTree(top, mode);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
