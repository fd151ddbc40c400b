#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace ui {

// The program's application object. No exception may cross the Qt event loop:
// notify() catches every one that a handler lets out and passes it to the
// exception handler, except the silent EAbort, which just ends the action.
class Application : public QApplication
{
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(const std::exception_ptr &)>;

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }

    // Routes an exception caught elsewhere the same way as one from an event.
    void handleException(const std::exception_ptr &error);

    static Application *instance();

private:
    ExceptionHandler m_handler;
};

// Ends the program once control is back in its event loop, as the exit
// buttons and a connection the user gives up do; without a running loop
// (tests) nothing ends. Terminated() tells whether it was asked since the
// last ClearTerminated().
void Terminate();
bool Terminated();
void ClearTerminated();

// Shows the error text in a plain error box with the application name as caption.
void showExceptionBox(const std::exception_ptr &error);

} // namespace ui
