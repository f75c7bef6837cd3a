/*
 * Loads Qt's base catalogue into a translator parented to the application, so a successful one
 * lives until the application is destroyed.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool QtTranslations::install(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder)) {
        // Otherwise an empty translator would stay parented.
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}
