#include "platform/ui/Application.h"

#include "platform/remote/EventLoop.h"

#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QDebug>

#include <malloc.h>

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

void terminate()
{
    g_terminated = true;
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool terminated()
{
    return g_terminated;
}

void clearTerminated()
{
    g_terminated = false;
}

namespace {

// The client allocates and frees large working buffers over and over: Qt's
// PDF writer takes buffers of several megabytes for every page it compresses. By
// default glibc maps each such block afresh and unmaps it when freed, and the
// page faults of mapping it again cost more than the work: a PDF of a hundred
// label pages spent most of its time there. Blocks below 32 MB stay in the
// heap, and the heap keeps up to 64 MB it freed for the next ones.
void keepWorkingMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

Application::Application(int &argc, char **argv)
    : QApplication(remote::withQtEventLoop(argc), argv), m_handler(showExceptionBox)
{
    keepWorkingMemory();
}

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
