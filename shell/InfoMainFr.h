#pragma once

#include "core/QmFormFx.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;
class QTimer;
class QToolBar;
class QToolButton;
class TQmMDITabs;
class TQmStatusBar;
class TSysLogin;
class TSysPath;

// What the main window asks of the data layer and the shared services form;
// each does nothing before a login made them.
namespace infomain {
// Binds the server events of the shared services to the session's channel.
void RegisterServerEvents();
// Reloads the rights flags and option fields of the session.
void ReloadOptions();
// The shared lists, rights and options read again, and the session
// refreshed on the server as after a lost session.
void RefreshSharedData();
// The data-warning list of the shared services (its own rights check).
void ShowDataWarnings();
// Closes the datasets of the shared services and of the data module.
void CloseSharedDataSets();
// Writes the message and caption tables of the account set into the
// program folder's cached files; returns the folder.
QString ExportResources();
} // namespace infomain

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
    // Raises "Infomain_Single" with the open windows' captions unless the
    // navigation desktop stands alone.
    void CheckDesktopAlone();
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
    // What the phone box reports: an incoming call (21) opens the caller
    // window; device faults (3, 24) are not the clerk's concern.
    void CallerIDEvent(int code, const QString &text);
    // Starts listening for calls on the socket the machine's settings name
    // (Local/CallerIdSocket; "0" turns it off).
    void StartCallerId();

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

    // Runs the login form modally, centred on the window; true on OK. The
    // form stays until the window goes: it is the session's SysLogin.
    bool changeUserLogin();

    std::unique_ptr<TSysLogin> m_changeLogin;
    QTimer *m_updateTimer = nullptr;
    // Incoming calls: the source of the phone box's events, and the number
    // of the last call, shown once the event that brought it has returned.
    QObject *m_callerSource = nullptr;
    QTimer *TimerUBox = nullptr;
    QString CallerNumber;
    bool m_shown = false;
    bool m_menusBuilt = false;
};

// Creates and shows the main window after a successful login (its first
// show builds the menus and opens the navigation desktop).
// The hint and tool-tip windows and the form classes are installed by main
// before (RegisterAllForms).
TInfoMain *CreateInfoMain();
