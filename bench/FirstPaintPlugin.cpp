// A Qt generic plugin for the start-up benchmark (qel_bench_startup). Loaded
// into any Qt Widgets program with QT_QPA_GENERIC_PLUGINS=qel_firstpaint, it
// waits for the first top-level window to be painted, writes the monotonic
// clock (nanoseconds, CLOCK_MONOTONIC) when that first paint began and when it
// was over, "<begin> <end>", to the file named by QEL_FIRSTPAINT_OUT, and ends
// the process at once, so nothing after the first paint is measured.
//
// With QEL_FIRSTPAINT_CLICK="A|B|..." it then clicks, one after the other,
// the button whose trimmed text is A, B, ... and writes one more line per
// click, "<click> <end>": the clock just before the click and at the end of
// the window's next paint, so a page's first visit is measured. A button that
// is not found writes "0 0".
#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

} // namespace

class FirstPaintFilter : public QObject
{
public:
    explicit FirstPaintFilter(QObject* parent)
        : QObject(parent)
    {
        const QString clicks = QString::fromLocal8Bit(qgetenv("QEL_FIRSTPAINT_CLICK"));
        if (!clicks.isEmpty())
            pendingClicks = clicks.split(QLatin1Char('|'));
        const QByteArray out = qgetenv("QEL_FIRSTPAINT_OUT");
        outPath = out.isEmpty() ? QByteArray("firstpaint.txt") : out;
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!waiting || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow() || !widget->isVisible())
            return false;
        waiting = false;
        window = widget;
        // The window's own paint event comes first; its children are painted
        // in the same pass. A zero timer fires once that pass is over.
        const long long began = stepStart ? stepStart : monotonicNs();
        QTimer::singleShot(0, this, [this, began] {
            lines += QByteArray::number(began) + ' ' + QByteArray::number(monotonicNs()) + '\n';
            nextStep();
        });
        return false;
    }

private:
    void nextStep()
    {
        while (!pendingClicks.isEmpty()) {
            const QString text = pendingClicks.takeFirst().trimmed();
            QAbstractButton* target = nullptr;
            if (window) {
                for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                    if (b->isVisible() && b->text().trimmed() == text) {
                        target = b;
                        break;
                    }
                }
            }
            if (!target) {
                lines += "0 0\n";
                continue;
            }
            waiting = true;
            stepStart = monotonicNs();
            target->click();
            window->update();
            return;
        }
        if (FILE* f = std::fopen(outPath.constData(), "w")) {
            std::fwrite(lines.constData(), 1, size_t(lines.size()), f);
            std::fclose(f);
        }
        _exit(0);
    }

    bool waiting = true;
    long long stepStart = 0;
    QPointer<QWidget> window;
    QStringList pendingClicks;
    QByteArray outPath;
    QByteArray lines;
};

class FirstPaintPlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "FirstPaintPlugin.json")

public:
    QObject* create(const QString&, const QString&) override
    {
        auto* filter = new FirstPaintFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }
};

#include "FirstPaintPlugin.moc"
