#pragma once

#include "core/QmCoreHooks.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QFont;
class QObject;
class QPainter;
class QTimer;
class QWidget;
struct QMetaObject;

// Window-level routines shared by forms and components: finding an open form,
// status texts, the notification window, one-line input, remembered sizes,
// text measuring and starting external programs.

// The application's main window (the MDI frame once it exists). Status texts
// and the notification window hang on it; nullptr until the shell sets it.
QWidget *ApplicationMainForm();
void SetApplicationMainForm(QWidget *form);

// A form is a window of its own or the content of an MDI child window.
bool IsForm(const QWidget *widget);
// The outermost form that holds Control (Control itself when it is a form).
QWidget *GetParentForm(QWidget *control);

// The open forms in the order FindOpenForm visits them.
QList<QWidget *> ScreenForms();

// The first open form that is of FormClass or derives from it (nullptr: any
// class) and whose objectName equals FormName without regard to case (empty:
// any name). Forms are visited front to back: the active window first, each
// window followed by its MDI children from the top of their stacking order.
QWidget *FindOpenForm(const QMetaObject *formClass, const QString &formName = {});
template<class T> T *FindOpenForm(const QString &formName = {})
{
    return static_cast<T *>(FindOpenForm(&T::staticMetaObject, formName));
}

// Writes Text into Control when it is a label or a panel (a widget with a
// "Caption" property); without Control into panel 1 of the main window's
// status bar "QmStatusBar". The target is repainted at once.
void ShowStatusText(const QString &text, QWidget *control = nullptr);

// The window once ShowToolTips has created it; nullptr before.
TQmToolTipsHost *QmToolTipsWindow();

void ShowToolTips(const QString &title, const QString &text, int interval = 0, TNotifyEvent linkEvent = {});

// The folder dialog; Options are kept for the callers and not used here.
bool SelectDirectoryEx(const QString &caption, const QString &root, QString &directory, int options = 0,
                       QWidget *parent = nullptr);

// Average width of the letters A-Z and a-z and the line height in Font.
QSize GetAveCharSize(const QFont &font);

// Captions of the input boxes ("#QmBtnOk", "#QmBtnCancel") come from the
// message table's "#" list; without a row the built-in texts are used.

bool InputQueryEx(const QString &caption, const QString &prompt, QString &value, int fontSize = 0,
                  bool numbersOnly = false);
QString InputBoxEx(const QString &caption, const QString &prompt, const QString &defaultValue,
                   bool numbersOnly = false);

// Where remembered sizes live: section "Form." + form name of the local ini
// file. The default (also set by an empty store) is that file, or memory
// while it is not open; tests put a store of their own.
struct TFormSizeStore
{
    std::function<QString(const QString &section, const QString &key)> Read;
    std::function<void(const QString &section, const QString &key, const QString &value)> Write;
};
void SetFormSizeStore(TFormSizeStore store);

QSize ReadFormSize(const QString &formName, const QString &key);
QSize LoadFormSize(QWidget *control);
void SaveFormSize(QWidget *control);

// Width of Text in Font on Painter's device, or on the screen without one.
int GetTextWidth(QPainter *painter, const QFont &font, const QString &text);

// Starts Program with Arguments as they are: nothing passes through a shell,
// so blanks, quotes and semicolons in a path stay part of it. With Wait the
// call returns when the program has ended; the windows keep painting
// meanwhile but take no user input. 0 when started, -1 when it cannot start.
// ShowWindow has no counterpart here and is kept for the callers.
int RunProcess(const QString &program, const QStringList &arguments = {}, int showWindow = 1, bool wait = false);
