#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUERNALDO"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QUERNALDO"));
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
