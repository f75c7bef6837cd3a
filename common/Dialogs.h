#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The one place where pages ask questions and open file dialogs.
// Tests switch on the test mode: nothing modal is shown, each call is
// recorded, and the answer comes from a queue the test fills beforehand
// (or the box's default when the queue is empty).
class Dialogs
{
public:
    struct Shown
    {
        QString kind;   // "question", "warning", "information", "critical", "open", "save", "dir",
                        // "choice", or the picker's kind ("item", "effect")
        QString title;
        QString text;   // the box text, or the start path of a file dialog
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        QStringList items; // the choices a "choice" offered
        const void* source = nullptr; // what a picker was opened over (its catalogue or registry)
    };

    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString());
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

    // One of items (not editable), current preselected; *ok false and an
    // empty text when cancelled.
    static QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                           int current = 0, bool* ok = nullptr);

    // The pickers' half of the seam (see Pickers): in test mode, records a
    // picker of the given kind opened over source on filter, sets *answer
    // from the pick queue (empty: cancelled) and returns true; false outside
    // test mode.
    static bool takePick(const QString& kind, const void* source, const QString& filter,
                         std::optional<int>* answer);

    // Puts the text into a box in the format it is written in: a text with
    // HTML tags is rich text, its line breaks kept as breaks; any other text
    // is plain (Qt's own guess reads only the first line, so a tag further
    // down showed literally, or "<" in a first line swallowed the text).
    static void setBoxText(QMessageBox& box, const QString& text);

    // Test seam.
    static void setTestMode(bool on);
    static bool testMode();
    static void queueButton(QMessageBox::StandardButton answer);
    static void queuePath(const QString& answer);
    static void queueChoice(const QString& answer); // an empty text cancels
    static void queuePick(int chosen);
    static void queuePickCancel();
    static const QList<Shown>& shown();
    static Shown last();
    static void clear();

private:
    static QMessageBox::StandardButton box(QMessageBox::Icon icon, const QString& kind, QWidget* parent,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);
    static bool takePath(const QString& kind, const QString& caption, const QString& dir, QString* answer);
};
