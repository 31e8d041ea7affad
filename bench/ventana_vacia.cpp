// A bare main window: the floor a program's start-up is measured against.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ventana vacía"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
