/*
 * Builds the docker arguments for polling and for compose profiles, and turns the poll's output
 * into coloured status cells. The argument list fixes a two-column line format that the parser
 * relies on, so the two must change together. Profiles and the parsed cells both follow one
 * constant service table, and no other state is kept between calls.
 */
#include "DockerStatus.h"

#include <QSet>

const char* const DockerStatus::RunningColour = "#2d6a2d";
const char* const DockerStatus::StoppedColour = "#8b2020";
const char* const DockerStatus::OtherColour = "#888";

const QList<DockerStatus::Service>& DockerStatus::services()
{
    static const QList<Service> table = {
        {QStringLiteral("qel-game"), QStringLiteral("Game Server"), QStringLiteral("game")},
        {QStringLiteral("qel-web"), QStringLiteral("Portal Web"), QString()},
        {QStringLiteral("qel-caddy"), QStringLiteral("HTTPS/Caddy"), QString()},
    };
    return table;
}

bool DockerStatus::isKnownService(const QString& id)
{
    for (const Service& s : services()) {
        if (s.id == id)
            return true;
    }
    return false;
}

QStringList DockerStatus::profileArguments(const QString& id)
{
    for (const Service& s : services()) {
        // A service without a profile falls through to the same empty list as an unknown id.
        if (s.id == id && !s.profile.isEmpty())
            return {QStringLiteral("--profile"), s.profile};
    }
    return {};
}

QStringList DockerStatus::allProfileArguments()
{
    QStringList args;
    QStringList named;
    for (const Service& s : services()) {
        // Profiles shared by several services are named once; the present table gives just
        // "--profile game".
        if (s.profile.isEmpty() || named.contains(s.profile))
            continue;
        named.append(s.profile);
        args << QStringLiteral("--profile") << s.profile;
    }
    return args;
}

QStringList DockerStatus::psArguments(const QString& composeFile)
{
    return {QStringLiteral("compose"), QStringLiteral("-f"), composeFile, QStringLiteral("ps"),
            QStringLiteral("--format"), QStringLiteral("{{.Service}}\t{{.Status}}")};
}

DockerStatus::Cell DockerStatus::cellForState(const QString& state)
{
    // Only the prefix counts, case-sensitively: "Up 2 minutes (unhealthy)" is RUNNING too, while
    // "Restarting (1)" keeps docker's wording in grey.
    if (state.startsWith(QLatin1String("Up")))
        return {QStringLiteral("RUNNING"), QLatin1String(RunningColour)};
    if (state.startsWith(QLatin1String("Exited")))
        return {QStringLiteral("STOPPED"), QLatin1String(StoppedColour)};
    return {state, QLatin1String(OtherColour)};
}

QHash<QString, DockerStatus::Cell> DockerStatus::parsePs(const QByteArray& output)
{
    QHash<QString, Cell> cells;
    QSet<QString> seen;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Also skips the empty piece after the final newline.
        if (fields.size() < 2)
            continue;
        const QString service = fields.at(0).trimmed();
        const QString state = fields.at(1).trimmed();
        seen.insert(service);
        if (isKnownService(service))
            cells.insert(service, cellForState(state)); // a later line wins
    }
    // Empty output marks every table service STOPPED, so a failed poll has to be recognised before
    // parsing.
    for (const Service& s : services()) {
        if (!seen.contains(s.id))
            cells.insert(s.id, {QStringLiteral("STOPPED"), QLatin1String(StoppedColour)});
    }
    return cells;
}

QString DockerStatus::cellHtml(const QString& text, const QString& colour)
{
    // The two-argument arg() substitutes in one pass, so a "%1" inside the text stays literal. The
    // colour goes in unescaped.
    return QStringLiteral("<span style='color:%1;font-weight:bold'>%2</span>").arg(colour, text.toHtmlEscaped());
}
