/*
 * Turns a flag word into a modal QMessageBox and the clicked button back into a numeric ID. An
 * installed handler takes the request before anything else, a process without a QApplication only
 * logs it, and otherwise the box runs until it is closed. buttonsOf() and kButtons must agree: a
 * button offered but not in the table would not come back under its own ID.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QWidget>

namespace ui {

namespace {

MessageBoxHandler &handlerSlot()
{
    static MessageBoxHandler handler;
    return handler;
}

struct ButtonMap
{
    QMessageBox::StandardButton button;
    int id;
};

const ButtonMap kButtons[] = {
    {QMessageBox::Ok, IDOK},         {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY},   {QMessageBox::Ignore, IDIGNORE}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
};

QList<QMessageBox::StandardButton> buttonsOf(unsigned flags)
{
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {QMessageBox::Ok, QMessageBox::Cancel};
    case MB_ABORTRETRYIGNORE: return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case MB_YESNOCANCEL: return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case MB_YESNO: return {QMessageBox::Yes, QMessageBox::No};
    case MB_RETRYCANCEL: return {QMessageBox::Retry, QMessageBox::Cancel};
    // MB_OK and any value not listed above get a single OK button.
    default: return {QMessageBox::Ok};
    }
}

QMessageBox::Icon iconOf(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    // Passing the returned handler back in restores the former state; an empty one brings the real
    // box back.
    return std::exchange(handlerSlot(), std::move(handler));
}

int messageBox(const MessageBoxRequest &request)
{
    if (const MessageBoxHandler &h = handlerSlot())
        return h(request);
    // Without a GUI (a console tool using the same units) the text goes to the log.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning().noquote() << request.caption << request.text;
        // Nobody can answer here, so a question counts as cancelled, even one without a cancel
        // button such as MB_YESNO.
        return (request.flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
    }

    QWidget *parent = QApplication::activeWindow();
    QMessageBox box(iconOf(request.flags), request.caption, QString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, parent);
    const QList<QMessageBox::StandardButton> buttons = buttonsOf(request.flags);
    for (QMessageBox::StandardButton b : buttons)
        box.addButton(b);
    // Flags 0x124 hold 0x4 for Yes and No, 0x20 for the question icon and 0x100 for the default,
    // which gives index 1, No. The index follows the order of buttonsOf(), not that on screen; one
    // past the end falls back to the first button.
    const qsizetype def = (request.flags & 0xF00) >> 8;
    box.setDefaultButton(buttons.value(def < buttons.size() ? def : 0));
    if (!request.detail.isEmpty())
        box.setDetailedText(request.detail);
    if (parent)
        parent->activateWindow();
    box.exec();
    // Without a clicked button this is NoButton, which the table lacks, so the loop finds nothing.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonMap &m : kButtons)
        if (m.button == clicked)
            return m.id;
    // Closing the box without a button counts as its cancel (or its only button).
    return buttons.contains(QMessageBox::Cancel) ? IDCANCEL : (buttons.size() == 1 ? IDOK : IDCANCEL);
}

} // namespace ui
