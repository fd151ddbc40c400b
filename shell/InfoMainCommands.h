#pragma once

#include <QString>
#include <functional>
#include <vector>

// The commands of the main window's menus, function menu and tool bar as
// data: which menu holds each item, its caption, and what it opens. Almost
// every command opens a window in one of three ways, always with the right
// type that the form opener checks (0 nothing, 12 the user manager's open
// right, 6 the open right of the module named by the form name).

enum class TOpenerKind {
    Form,     // a form class through the form opener
    Item,     // a master-data list by list name
    Query,    // a query window by data-set name
    Click,    // clicks another main-window item (Target)
    Special,  // the main window's own handler
    Nothing,  // has no handler
};

struct TMainMenu
{
    const char *Name;
    const char *Caption;
    const char *Parent;  // empty: a top menu of the menu bar
};

struct TMainCommand
{
    const char *Menu;
    const char *Item;
    const char *Caption;
    TOpenerKind Kind;
    const char *Target;  // class, list, data-set or item name
    const char *FormName;
    int RightType;
    const char *Shortcut = "";
};

// The designed menus in menu-bar order; sub-menus follow their parent.
const std::vector<TMainMenu> &MainMenus();
// Every designed item in menu order.
const std::vector<TMainCommand> &MainCommands();
// The command of an item name, without regard to case; nullptr when none.
const TMainCommand *FindMainCommand(const QString &item);

// What a command reaches. The defaults open the window through the
// application's form opener; lists and queries open through the shared
// services once they are built and, until then, as the placeholder of the
// generic list "TQmItemData" or query "TQmQuery" under that name. Tests
// record what a command opens by replacing them (ResetMainOpeners restores).
struct TMainOpeners
{
    std::function<void(const QString &formClass, const QString &formName, int rightType)> OpenForm;
    std::function<void(const QString &listName, int rightType)> QmItemByName;
    std::function<void(const QString &dataSetName, int rightType)> QmQueryByName;
};
TMainOpeners &MainOpeners();
void ResetMainOpeners();

// Runs a Form, Item or Query command; false for the other kinds.
bool OpenMainCommand(const TMainCommand &command);
// The same, a window not built yet showing Caption (a menu text).
bool OpenMainCommand(const TMainCommand &command, const QString &caption);

// While it lives, a window of FormClass that is not built yet takes Caption
// (without its hot key and numbering) as its caption.
class TPlaceholderCaption
{
public:
    TPlaceholderCaption(const QString &formClass, const QString &caption);
    ~TPlaceholderCaption();
    TPlaceholderCaption(const TPlaceholderCaption &) = delete;
    TPlaceholderCaption &operator=(const TPlaceholderCaption &) = delete;

private:
    bool m_set = false;
};

// Registers a placeholder for every class that a command or the main window
// names and that is not registered yet, so that each command opens a window.
void RegisterMainCommandPlaceholders();
