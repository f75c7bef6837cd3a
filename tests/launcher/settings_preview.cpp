// Shows the launcher's settings dialog alone, as the program's first window,
// in the given look, for looking at it (the shoot tool grabs it):
//   qel_settings_preview [dark|light]
// Not a test. It keeps a settings store of its own for its run: the user's
// launcher settings and theme stay untouched. Prints the screen's free area
// and the dialog's size.
#include "LauncherSettings.h"
#include "QelTheme.h"
#include "SettingsDialog.h"

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QTemporaryDir store;
    qputenv("XDG_CONFIG_HOME", store.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qel_launcher"));
    QApplication::setOrganizationName(QStringLiteral("ZRProject"));
    const bool light = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("light");
    const QelTheme::Mode mode = light ? QelTheme::Light : QelTheme::Dark;
    QelTheme::savePreferredMode(mode);
    LauncherSettings::instance()->load();
    QelTheme::apply(app, mode);

    SettingsDialog dialog(nullptr);
    dialog.show();
    const QRect free = dialog.screen()->availableGeometry();
    QTextStream(stderr) << "tela livre " << free.width() << 'x' << free.height() << ", dialogo " << dialog.width()
                        << 'x' << dialog.height() << ", minimo " << dialog.minimumSizeHint().height() << '\n';
    return app.exec();
}
