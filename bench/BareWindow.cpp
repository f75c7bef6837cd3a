// The yardstick of the start-up benchmark: an empty QMainWindow at the main
// window's start size, shown and run like qel_manager's, nothing else.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(1320, 860);
    window.show();
    return app.exec();
}
