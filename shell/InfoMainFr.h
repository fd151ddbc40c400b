#pragma once

#include "core/QmFormFx.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;
class TQmMDITabs;
class TQmStatusBar;
class TSysPath;

// What the main window needs of the data layer, the shared services and the
// login wizard. Each is bound once at start-up by the unit that provides it;
// an unset entry is skipped (no rows, no option, no log), except the login
// of a change of user, without which the change is cancelled.
struct TInfoMainServices
{
    std::function<void(const QString &description, const QString &logType, const QString &module)> WriteSysLog;
    // Runs the login form modally, centred on the main window; true on OK.
    std::function<bool(QWidget *mainWindow)> ChangeUserLogin;
    // Binds the server events of the shared services to the session's channel.
    std::function<void()> RegisterServerEvents;
    // Reloads the rights flags and option fields of the session.
    std::function<void()> ReloadOptions;
    // Closes the datasets of the shared services and of the data module.
    std::function<void()> CloseSharedDataSets;
    // The data-warning list of the shared services (its own rights check).
    std::function<void()> ShowDataWarnings;
    // Refreshes the session on the server as after a lost session.
    std::function<void()> ReLogin;
    // Writes the message and caption tables of the account set into the
    // program folder's cached files; returns the folder.
    std::function<QString()> ExportResources;
};
TInfoMainServices &InfoMainServices();
// Binds the services and the list and query openers to the data layer and
// the shared services form; called once at start-up, after both exist.
void InstallInfoMainServices();

// The program's MDI main window: menus from the command table, the report
// menus from the module table, the tool bar with the MDI tab strip, the
// status bar and the edit actions forwarded to the active child.
enum class TWindowArrangement { Cascade, TileHorizontal, TileVertical, ArrangeIcons };

class TInfoMain : public TQmForm
{
    Q_OBJECT
public:
    explicit TInfoMain(QWidget *owner = nullptr);
    ~TInfoMain() override;

    QMenuBar *MainMenu1 = nullptr;
    QToolBar *ToolBarStd = nullptr;
    QToolButton *ToolButtonFunc = nullptr;
    QToolButton *ToolBtnRpt = nullptr;
    QToolButton *ToolButtonWarn = nullptr;
    QToolButton *ToolButtonBill = nullptr;
    QMenu *PopupMenuFunc = nullptr;
    QMenu *PopupMenuRpt = nullptr;
    QToolBar *ToolBarTabs = nullptr;
    TQmMDITabs *QmMDITabs = nullptr;
    QMdiArea *MdiArea = nullptr;
    TQmStatusBar *QmStatusBar = nullptr;
    QPointer<TSysPath> SysPath;

    // A designed or built menu item by name, without regard to case.
    QAction *Item(const QString &name) const;
    QMenu *Menu(const QString &name) const;
    // The form in the active MDI window, nullptr when none.
    TQmForm *ActiveChild() const;

    void QmMainMenuBuild();
    void SetControlFont(QWidget *Sender) override;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void FormDestroy(QObject *Sender) override;
    bool FormCloseQuery();

    // The update handler of the seven forwarded actions.
    void NRowAddActionUpdate();
    void ForwardedActionExecute(QAction *action);
    void PopupMenuRptPopup();
    void NLang2052Click(QAction *item);
    void NQmChangeUserClick();
    void NNaviFocusClick();
    void NNaviBarcodeClick();
    // The font chosen by "字体...": the window's, the program's and the ini's.
    void ApplyFont(const QFont &font);
    // The window menu's arrangements, inside the MDI area.
    void ArrangeWindows(TWindowArrangement how);
    // The edit menu's commands on the focused text box ("Undo", "Cut", ...).
    void EditFocused(const QString &what);
    // Every menu item's handler: the command of the item's name.
    void MenuItemClick(QAction *item);
    void ReportItemClick(QAction *item);

protected:
    void SetupUi() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildMenus();
    void layoutStatusBar();
    void buildActions();
    // The special commands of the command table, one handler per item name.
    struct TSpecialCommand;
    static const TSpecialCommand *findSpecial(const QString &name);
    void runSpecial(const QString &name);
    void pruneDesignedItems();
    void applyOrganisationRestriction();
    void buildToolsMenu();
    void buildReportMenus();
    void openDocument(const QString &fileName);
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption);

    QTimer *m_updateTimer = nullptr;
    bool m_shown = false;
    bool m_menusBuilt = false;
};

// Creates and shows the main window after a successful login (its first
// show builds the menus and opens the navigation desktop).
// The hint and tool-tip windows and the shell's form classes are installed
// by main before (RegisterAllForms).
TInfoMain *CreateInfoMain();
