#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("larksrv"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << "larksrv " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    return QCoreApplication::exec();
}
