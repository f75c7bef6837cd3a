#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The three compose services the docker page knows, and the reading of
// "docker compose ps" into the status cells of those services. No widgets.
class DockerStatus
{
public:
    struct Service
    {
        QString id;      // compose service name, compared case-sensitively
        QString label;   // row label on the page
        QString profile; // compose profile needed to start it, empty for none
    };

    struct Cell
    {
        QString text;
        QString colour;
    };

    static const char* const RunningColour; // "#2d6a2d"
    static const char* const StoppedColour; // "#8b2020"
    static const char* const OtherColour;   // "#888"

    // The fixed service table, in row order.
    static const QList<Service>& services();
    static bool isKnownService(const QString& id);

    // "--profile" and the service's profile, or nothing for a service that
    // needs none (or is not in the table).
    static QStringList profileArguments(const QString& id);
    // "--profile" and each profile of the table once, in row order: what
    // bringing the whole stack up names.
    static QStringList allProfileArguments();

    // Arguments after "docker" for the status poll of compose file `composeFile`.
    static QStringList psArguments(const QString& composeFile);

    // Cell for one state text as docker reports it (already trimmed).
    static Cell cellForState(const QString& state);

    // Cells of every table service from the standard output of the poll:
    // one "service<TAB>state" line per service; services without a usable
    // line count as stopped. Lines of other services are ignored.
    static QHash<QString, Cell> parsePs(const QByteArray& output);

    // Rich text of a status cell; the text is shown exactly as given.
    static QString cellHtml(const QString& text, const QString& colour);
};
