/*
 * Asks the user through message boxes, file choosers and item lists or, in test mode, answers from
 * queues without opening a window. Both modes go through one shared State: the queue functions
 * fill it, each dialog asked for in test mode adds a record and takes the oldest waiting answer of
 * its kind, and the records can be read back afterwards. Test mode has to be on before a dialog is
 * asked for; otherwise the real one opens and waits for the user.
 */
#include "Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QRegularExpression>

namespace {
// Answers wait in a separate list for each kind of dialog, so they must be queued in the order the
// dialogs of that kind will appear. The records in shown keep one order across all kinds.
struct State
{
    bool testMode = false;
    QList<QMessageBox::StandardButton> buttons;
    QStringList paths;
    QStringList choices;
    // An empty optional is a cancelled pick, which keeps it apart from a chosen 0.
    QList<std::optional<int>> picks;
    QList<Dialogs::Shown> shown;
};

State& state()
{
    static State s;
    return s;
}

// The tags the boxes' texts use (and their kin), the name right after the
// "<": anything else, as in "<nome>" or "a < b > c", is text.
bool hasTags(const QString& text)
{
    // After the name only a blank, a slash or the closing bracket may follow, so "<br/>" and "<b>"
    // count as tags but "<body>" does not.
    static const QRegularExpression tag(
        QStringLiteral("</?(b|i|u|s|em|strong|code|tt|pre|br|p|div|span|a|font|small|big|sub|sup|"
                       "ul|ol|li|table|tr|td|th|h[1-6]|hr|img|nobr|qt)(\\s[^<>]*)?/?>"),
        QRegularExpression::CaseInsensitiveOption);
    return tag.match(text).hasMatch();
}
}

void Dialogs::setBoxText(QMessageBox& box, const QString& text)
{
    // The format is set explicitly in both branches, so Qt's own guess at whether a text is rich
    // never decides how it is shown.
    if (!hasTags(text)) {
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        return;
    }
    QString rich = text;
    // Rich text treats a line break as a mere blank, hence the <br>. Windows line ends are reduced
    // first so that no stray carriage return stays behind: "a\r\nb" ends as "a<br>b".
    rich.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rich.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    box.setTextFormat(Qt::RichText);
    box.setText(rich);
}

QMessageBox::StandardButton Dialogs::box(QMessageBox::Icon icon, const QString& kind, QWidget* parent,
                                         const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton)
{
    State& s = state();
    if (s.testMode) {
        s.shown.append({kind, title, text, buttons, defaultButton, {}, nullptr});
        // A queued button wins over the default one and is returned as it is, without checking
        // that the box offers it.
        if (!s.buttons.isEmpty())
            return s.buttons.takeFirst();
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        // Like a box closed with Escape: the question gets no yes.
        return kind == QLatin1String("question") ? QMessageBox::NoButton : QMessageBox::Ok;
    }
    // The text is left empty here because setBoxText chooses the format before setting it.
    QMessageBox msg(icon, title, QString(), buttons, parent);
    setBoxText(msg, text);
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

// False means test mode is off and *answer is untouched, so the caller goes on to the real
// chooser. In test mode the result is true even with nothing queued; the answer is then an empty
// string, the same as QFileDialog returns for a cancel.
bool Dialogs::takePath(const QString& kind, const QString& caption, const QString& dir, QString* answer)
{
    State& s = state();
    if (!s.testMode)
        return false;
    // The caption and the start folder take the places of a message box's title and text; the file
    // filter is not recorded.
    s.shown.append({kind, caption, dir, QMessageBox::NoButton, QMessageBox::NoButton, {}, nullptr});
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

QString Dialogs::getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                         int current, bool* ok)
{
    State& s = state();
    if (s.testMode) {
        s.shown.append({QStringLiteral("choice"), title, label, QMessageBox::NoButton, QMessageBox::NoButton, items,
                           nullptr});
        // An empty answer, queued or for want of one, counts as a cancel and sets *ok to false.
        // The answer is not compared with items.
        const QString answer = s.choices.isEmpty() ? QString() : s.choices.takeFirst();
        if (ok)
            *ok = !answer.isEmpty();
        return answer;
    }
    bool accepted = false;
    // The false makes the list read-only, so the user can only choose one of items.
    const QString answer = QInputDialog::getItem(parent, title, label, items, current, false, &accepted);
    if (ok)
        *ok = accepted;
    return accepted ? answer : QString();
}

// Works like takePath for pickers that live outside this class: the caller opens its own when this
// returns false. The source pointer is only stored in the record, never followed here.
bool Dialogs::takePick(const QString& kind, const void* source, const QString& filter, std::optional<int>* answer)
{
    State& s = state();
    if (!s.testMode)
        return false;
    s.shown.append({kind, QString(), filter, QMessageBox::NoButton, QMessageBox::NoButton, {}, source});
    *answer = s.picks.isEmpty() ? std::nullopt : s.picks.takeFirst();
    return true;
}

// Only the flag changes; queued answers and records stay until clear().
void Dialogs::setTestMode(bool on) { state().testMode = on; }
bool Dialogs::testMode() { return state().testMode; }
void Dialogs::queueButton(QMessageBox::StandardButton answer) { state().buttons.append(answer); }
void Dialogs::queuePath(const QString& answer) { state().paths.append(answer); }
void Dialogs::queueChoice(const QString& answer) { state().choices.append(answer); }
void Dialogs::queuePick(int chosen) { state().picks.append(chosen); }
void Dialogs::queuePickCancel() { state().picks.append(std::nullopt); }
// This refers to the live list, so later dialogs and clear() change what the caller sees, whereas
// last() hands out a copy, or a default record when nothing was shown.
const QList<Dialogs::Shown>& Dialogs::shown() { return state().shown; }
Dialogs::Shown Dialogs::last() { return state().shown.isEmpty() ? Shown() : state().shown.last(); }

// Test mode itself is left as it was, so the next case can start with empty queues without
// switching it on again.
void Dialogs::clear()
{
    State& s = state();
    s.buttons.clear();
    s.paths.clear();
    s.choices.clear();
    s.picks.clear();
    s.shown.clear();
}
