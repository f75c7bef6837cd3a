#include "Dialogs.h"

#include <QFileDialog>

namespace {
struct State
{
    bool testMode = false;
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    QList<Dialogs::Shown> shown;
};

State& state()
{
    static State s;
    return s;
}
}

QMessageBox::StandardButton Dialogs::box(QMessageBox::Icon icon, const QString& kind, QWidget* parent,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    State& s = state();
    if (s.testMode) {
        s.shown.append({kind, title, text, buttons, defaultButton});
        if (!s.buttons.isEmpty())
            return s.buttons.takeFirst();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        // Like a box closed with Escape: the question gets no yes.
        return kind == QLatin1String("question") ? QMessageBox::NoButton : QMessageBox::Ok;
    }
    QMessageBox msg(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        msg.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(msg.exec());
}

QMessageBox::StandardButton Dialogs::question(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return box(QMessageBox::Question, QStringLiteral("question"), parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Dialogs::warning(QWidget* parent, const QString& title, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return box(QMessageBox::Warning, QStringLiteral("warning"), parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Dialogs::information(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return box(QMessageBox::Information, QStringLiteral("information"), parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Dialogs::critical(QWidget* parent, const QString& title, const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return box(QMessageBox::Critical, QStringLiteral("critical"), parent, title, text, buttons, defaultButton);
}

bool Dialogs::takePath(const QString& kind, const QString& caption, const QString& dir, QString* answer)
{
    State& s = state();
    if (!s.testMode)
        return false;
    s.shown.append({kind, caption, dir, QMessageBox::NoButton, QMessageBox::NoButton});
    *answer = s.paths.isEmpty() ? QString() : s.paths.takeFirst();
    return true;
}

QString Dialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QString answer;
    if (takePath(QStringLiteral("open"), caption, dir, &answer))
        return answer;
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Dialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    QString answer;
    if (takePath(QStringLiteral("save"), caption, dir, &answer))
        return answer;
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Dialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    QString answer;
    if (takePath(QStringLiteral("dir"), caption, dir, &answer))
        return answer;
    return QFileDialog::getExistingDirectory(parent, caption, dir, QFileDialog::ShowDirsOnly);
}

void Dialogs::setTestMode(bool on) { state().testMode = on; }
bool Dialogs::testMode() { return state().testMode; }
void Dialogs::queueButton(QMessageBox::StandardButton answer) { state().buttons.append(answer); }
void Dialogs::queuePath(const QString& answer) { state().paths.append(answer); }
const QList<Dialogs::Shown>& Dialogs::shown() { return state().shown; }
Dialogs::Shown Dialogs::last() { return state().shown.isEmpty() ? Shown() : state().shown.last(); }

void Dialogs::clear()
{
    State& s = state();
    s.buttons.clear();
    s.paths.clear();
    s.shown.clear();
}
