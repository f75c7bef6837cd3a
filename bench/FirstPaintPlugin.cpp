// A Qt generic plugin for the start-up benchmark (qel_bench_startup). Loaded
// into any Qt Widgets program with QT_QPA_GENERIC_PLUGINS=qel_firstpaint, it
// waits for the first top-level window to be painted, writes the monotonic
// clock (nanoseconds, CLOCK_MONOTONIC) when that first paint began and when it
// was over, "<begin> <end>", to the file named by QEL_FIRSTPAINT_OUT, and ends
// the process at once, so nothing after the first paint is measured.
#include <QCoreApplication>
#include <QEvent>
#include <QGenericPlugin>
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
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (armed || event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow() || !widget->isVisible())
            return false;
        armed = true;
        // The window's own paint event comes first; its children are painted
        // in the same pass. A zero timer fires once that pass is over.
        const long long began = monotonicNs();
        QTimer::singleShot(0, [began] {
            const long long ended = monotonicNs();
            const QByteArray out = qgetenv("QEL_FIRSTPAINT_OUT");
            if (FILE* f = std::fopen(out.isEmpty() ? "firstpaint.txt" : out.constData(), "w")) {
                std::fprintf(f, "%lld %lld\n", began, ended);
                std::fclose(f);
            }
            _exit(0);
        });
        return false;
    }

private:
    bool armed = false;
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
