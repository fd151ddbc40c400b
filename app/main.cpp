#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lark"));
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("Lark"));
    main.resize(1024, 700);
    main.show();
    return QApplication::exec();
}
