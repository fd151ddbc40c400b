#pragma once

#include <QString>
#include <functional>

namespace ui {

// Message-box flags and results keep the values the callers were written
// against (buttons in the low nibble, icon in the next, default button after).
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

struct MessageBoxRequest
{
    QString text;
    QString caption;
    unsigned flags = MB_OK;
    QString detail; // when not empty the box offers it in an expandable area
};

// Replaces the modal box, for scripted runs and tests; returns the previous one.
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

// Shows the box modally and returns the ID of the button pressed.
int messageBox(const MessageBoxRequest &request);

} // namespace ui
