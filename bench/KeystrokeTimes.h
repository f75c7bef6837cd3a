#pragma once

// Typing into a field of a shown window, one key at a time: each text is
// typed and erased again, and every keystroke is timed from the new text
// until the window has painted what changed, as the next frame does (the
// platform's frame timer itself not counted).

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

struct KeystrokeTimes
{
    QStringList texts;   // the field's text after each keystroke
    QList<double> work;  // until the change was handled, in ms
    QList<double> total; // until the window had painted it, in ms

    static KeystrokeTimes type(QWidget* window, QLineEdit* field, const QStringList& texts)
    {
        KeystrokeTimes times;
        auto step = [&](const QString& next) {
            QElapsedTimer t;
            t.start();
            field->setText(next);
            QCoreApplication::processEvents();
            const double work = BenchFigures::ms(t);
            QEvent frame(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &frame);
            times.total << BenchFigures::ms(t);
            times.work << work;
            times.texts << next;
        };
        for (const QString& text : texts) {
            QString typed;
            for (const QChar c : text) {
                typed += c;
                step(typed);
            }
            while (!typed.isEmpty()) {
                typed.chop(1);
                step(typed);
            }
        }
        return times;
    }
};
