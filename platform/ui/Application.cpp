#include "platform/ui/Application.h"

#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QDebug>

namespace ui {

QString exceptionText(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const Exception &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return {};
}

void showExceptionBox(const std::exception_ptr &error)
{
    messageBox({exceptionText(error), QApplication::applicationDisplayName(), MB_OK | MB_ICONERROR, {}});
}

namespace {
bool g_terminated = false;
}

void Terminate()
{
    g_terminated = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool Terminated()
{
    return g_terminated;
}

void ClearTerminated()
{
    g_terminated = false;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv), m_handler(showExceptionBox) {}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
    }
    return false;
}

void Application::handleException(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return;
    } catch (...) {
    }
    try {
        if (m_handler)
            m_handler(error);
    } catch (const EAbort &) {
    } catch (...) {
        // The handler itself failed: there is nobody left to tell but the log.
        qWarning().noquote() << "Unhandled error:" << exceptionText(error)
                             << "; while showing it:" << exceptionText(std::current_exception());
    }
}

} // namespace ui
