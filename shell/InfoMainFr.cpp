#include "shell/InfoMainFr.h"
#include "shell/MdiMnemonics.h"

#include "components/pickers/PopupPickers.h"
#include "components/panels/HintEx.h"
#include "components/panels/QmMDITabs.h"
#include "components/panels/QmToolTipsFr.h"
#include "components/panels/QmStatusBar.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLFonts.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "platform/callerid/CallerIdSource.h"
#include "platform/db/DataSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/FilteredLineEdit.h"
#include "platform/io/IniFile.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainCommands.h"
#include "shell/InfoMainRows.h"
#include "shell/LarkPictures.h"
#include "shell/SysAboutBoxFr.h"
#include "shell/SysCustomNaviRptFr.h"
#include "shell/SysLoginFr.h"
#include "shell/SysPathfr.h"

#include <QLineEdit>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QStatusTipEvent>
#include <QScreen>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The edit actions forwarded to the active MDI child: the component each
// clicks and the component whose enabled state enables it.
struct TForwardedAction
{
    const char *Name;
    const char *Caption;
    const char *Shortcut;
    const char *Click;      // in a bill window
    const char *ClickOther; // in another child; empty: bill windows only
    const char *EnabledBill;
    const char *EnabledOther;
    bool EditPageOnly;
};

const TForwardedAction kForwarded[] = {
    {"NRowAddAction", "明细新增", "F2", "QmBtnAddNew", "QmBtnAddNew", "QmBtnDelete", "QmBtnAddNew", true},
    {"NRowDeleteAction", "明细删除", "F4", "QmBtnDelete", "QmBtnDelete", "QmBtnDelete", "QmBtnDelete", true},
    {"NSaveAction", "编辑保存", "F8", "QmBtnSave", "QmBtnSave", "QmBtnSave", "QmBtnSave", true},
    {"NCancelAction", "刷新/取消", "F6", "QmBtnCancel", "QmBtnRefresh", "QmBtnCancel", "QmBtnRefresh", true},
    {"NPrintAction", "打印", "F9", "QmBtnPrint", "QmBtnPrint", "QmBtnPrint", "QmBtnPrint", false},
    {"NBillTabSwitchAction", "单据/浏览(&V)", "F10", "QmBtnTabSwitch", "", "QmBtnTabSwitch", "", false},
    {"NBillNewAction", "单据新增", "F5", "QmBtnNewBill", "", "QmBtnNewBill", "", true},
};

// Design items only a developer sees.
const char *const kDesignItems[] = {"NSYSDBStru", "NSYSDataSetStru", "NQmMessages", "NQmModule", "NQmSysResExp"};

bool isBillWindow(const TQmForm *form)
{
    return form && form->InheritsFrom(QStringLiteral("TQmBillData"));
}

bool onEditPage(const TQmForm *form)
{
    auto *pages = ui::FindChildByName<QTabWidget>(form, QStringLiteral("PageControl1"));
    return !pages || pages->currentIndex() == 0;
}

bool componentEnabled(const QObject *component)
{
    if (auto *w = qobject_cast<const QWidget *>(component))
        return w->isEnabled();
    if (auto *a = qobject_cast<const QAction *>(component))
        return a->isEnabled();
    return false;
}

void clickComponent(QObject *component)
{
    if (auto *b = qobject_cast<QAbstractButton *>(component))
        b->click();
    else if (auto *a = qobject_cast<QAction *>(component))
        a->trigger();
}

const TForwardedAction *forwardedAction(const QString &name)
{
    for (const TForwardedAction &f : kForwarded)
        if (name == QLatin1String(f.Name))
            return &f;
    return nullptr;
}

} // namespace

using namespace infomain;

TInfoMain::TInfoMain(QWidget *owner)
    : TQmForm(owner)
{
    FormStyle = fsMDIForm;
    BorderStyle = bsSizeable;
    setObjectName(QStringLiteral("InfoMain"));
    resize(1024, 720);
}

TInfoMain::~TInfoMain()
{
    SetMDITabsLink({});
    if (ApplicationMainForm() == this)
        SetApplicationMainForm(nullptr);
}

QAction *TInfoMain::Item(const QString &name) const
{
    return ui::FindChildByName<QAction>(this, name);
}

QMenu *TInfoMain::Menu(const QString &name) const
{
    return ui::FindChildByName<QMenu>(this, name);
}

TQmForm *TInfoMain::ActiveChild() const
{
    QMdiSubWindow *sub = MdiArea ? MdiArea->currentSubWindow() : nullptr;
    return sub ? qobject_cast<TQmForm *>(sub->widget()) : nullptr;
}

void TInfoMain::SetupUi()
{
    setWindowFlags(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    MainMenu1 = ui::CreateNamed<QMenuBar>(this, "MainMenu1");
    layout->setMenuBar(MainMenu1);

    auto *bars = ui::CreateNamed<QWidget>(this, "CoolBar");
    auto *barsLayout = new QHBoxLayout(bars);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    ToolBarStd = ui::CreateNamed<QToolBar>(bars, "ToolBarStd");
    ToolBarStd->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBarTabs = ui::CreateNamed<QToolBar>(bars, "ToolBarTabs");
    barsLayout->addWidget(ToolBarStd);
    barsLayout->addWidget(ToolBarTabs, 1);
    layout->addWidget(bars);

    // The MDI area exists before the tab strip, which looks it up.
    MdiArea = ui::CreateNamed<QMdiArea>(this, "MdiArea");
    // Windows larger than the area scroll inside it; without this the area
    // would ask for the size of its windows and widen the main window.
    MdiArea->setMinimumSize(200, 120);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(MdiArea, 1);
    new TMdiMnemonics(MainMenu1, MdiArea);
    // Ctrl+F6 and Ctrl+Shift+F6 go to the next and the previous window, as
    // Ctrl+Tab and Ctrl+Shift+Tab do: the keys of the desktop the clerks came
    // from. (Ctrl+F4 is each window's own close item.)
    for (const auto &[key, slot] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_F6), &QMdiArea::activateNextSubWindow},
                                    std::pair{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), &QMdiArea::activatePreviousSubWindow}}) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, MdiArea, slot);
    }
    SetApplicationMainForm(this);
    QmMDITabs = ui::CreateNamed<TQmMDITabs>(this, "QmMDITabs");
    ToolBarTabs->addWidget(QmMDITabs);

    QmStatusBar = ui::CreateNamed<TQmStatusBar>(this, "QmStatusBar");
    QmStatusBar->AddPanel(QStringLiteral(" 提示"), 35, Qt::AlignRight | Qt::AlignVCenter);
    QmStatusBar->AddPanel(QString(), 260);
    QmStatusBar->AddPanel(QString(), 300);
    QmStatusBar->AddPanel(QString(), 160);
    layout->addWidget(QmStatusBar);

    buildActions();
    buildMenus();

    auto tool = [this](const char *name, const char *caption) {
        auto *b = ui::CreateNamed<QToolButton>(ToolBarStd, name, QString::fromUtf8(caption));
        ToolBarStd->addWidget(b);
        return b;
    };
    ToolButtonFunc = tool("ToolButtonFunc", "常用功能");
    ToolButtonFunc->setMenu(PopupMenuFunc);
    ToolButtonFunc->setPopupMode(QToolButton::InstantPopup);
    ToolBtnRpt = tool("ToolBtnRpt", "常用报表");
    PopupMenuRpt = ui::CreateNamed<QMenu>(this, "PopupMenuRpt");
    connect(PopupMenuRpt, &QMenu::aboutToShow, this, &TInfoMain::PopupMenuRptPopup);
    ToolBtnRpt->setMenu(PopupMenuRpt);
    ToolBtnRpt->setPopupMode(QToolButton::InstantPopup);
    ToolButtonWarn = tool("ToolButtonWarn", "数据报警");
    connect(ToolButtonWarn, &QToolButton::clicked, this, [] { ShowDataWarnings(); });
    ToolButtonBill = tool("ToolButtonBill", "单据中心");
    connect(ToolButtonBill, &QToolButton::clicked, this,
            [this] { OpenMainCommand(*FindMainCommand(QStringLiteral("ToolButtonBill")), ToolButtonBill->text()); });

    m_updateTimer = new QTimer(this);
    m_updateTimer->setInterval(250);
    connect(m_updateTimer, &QTimer::timeout, this, &TInfoMain::NRowAddActionUpdate);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TInfoMain::NRowAddActionUpdate);
    TimerUBox = new QTimer(this);
    TimerUBox->setObjectName(QStringLiteral("TimerUBox"));
    TimerUBox->setSingleShot(true);
    TimerUBox->setInterval(200);
    connect(TimerUBox, &QTimer::timeout, this, [this] {
        if (ShowCallerHook)
            ShowCallerHook(this, CallerNumber);
    });
}

void TInfoMain::buildActions()
{
    for (const TForwardedAction &f : kForwarded) {
        auto *a = new QAction(QString::fromUtf8(f.Caption), this);
        a->setObjectName(QString::fromLatin1(f.Name));
        a->setShortcut(QKeySequence(QString::fromLatin1(f.Shortcut)));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, a] { ForwardedActionExecute(a); });
        addAction(a);
    }
}

QAction *TInfoMain::addItem(QMenu *menu, const QString &name, const QString &caption)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(name);
    menu->addAction(a);
    return a;
}

void TInfoMain::buildMenus()
{
    PopupMenuFunc = new QMenu(this);
    PopupMenuFunc->setObjectName(QStringLiteral("PopupMenuFunc"));
    for (const TMainMenu &m : MainMenus()) {
        const QString parent = QString::fromLatin1(m.Parent);
        QMenu *menu = parent.isEmpty() ? MainMenu1->addMenu(QString::fromUtf8(m.Caption))
                                       : Menu(parent)->addMenu(QString::fromUtf8(m.Caption));
        menu->setObjectName(QString::fromLatin1(m.Name));
        menu->setProperty("designCaption", menu->title());
        if (QLatin1String(m.Name) == QLatin1String("NMenuEdit"))
            for (const TForwardedAction &f : kForwarded)
                menu->addAction(Item(QString::fromLatin1(f.Name)));
    }
    for (const TMainCommand &c : MainCommands()) {
        const QString menuName = QString::fromLatin1(c.Menu);
        if (menuName == QLatin1String("ToolBarStd"))
            continue;
        QMenu *menu = menuName == QLatin1String("PopupMenuFunc") ? PopupMenuFunc : Menu(menuName);
        QAction *a = addItem(menu, QString::fromLatin1(c.Item), QString::fromUtf8(c.Caption));
        a->setStatusTip(QString(a->text()).remove(u'&').trimmed());
        if (*c.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(c.Shortcut)));
        if (QLatin1String(c.Item).startsWith(QLatin1String("NLang")))
            connect(a, &QAction::triggered, this, [this, a] { NLang2052Click(a); });
        else
            connect(a, &QAction::triggered, this, [this, a] { MenuItemClick(a); });
    }
    // The window menu lists the open windows after its own items.
    QMenu *window = Menu(QStringLiteral("NWindow"));
    connect(window, &QMenu::aboutToShow, this, [this, window] {
        for (QAction *a : window->actions())
            if (a->property("windowItem").toBool())
                delete a;
        for (QMdiSubWindow *sub : MdiArea->subWindowList()) {
            QAction *a = window->addAction(sub->windowTitle());
            a->setProperty("windowItem", true);
            connect(a, &QAction::triggered, MdiArea, [this, sub] { MdiArea->setActiveSubWindow(sub); });
        }
    });
    for (QMenu *menu : findChildren<QMenu *>())
        connect(menu, &QMenu::aboutToShow, this, &TInfoMain::NRowAddActionUpdate);
}

void TInfoMain::pruneDesignedItems()
{
    const QString user = MyLocale.LoginUserID;
    const bool developer = user.compare(QLatin1String("SYSDEV"), Qt::CaseInsensitive) == 0
                           || (user.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0
                               && QFileInfo::exists(QDir(MyLocale.AppPath).filePath(QStringLiteral("LarkDEV.inc"))));
    for (const char *name : kDesignItems)
        if (QAction *a = Item(QString::fromLatin1(name)))
            a->setVisible(developer);
    if (QLocale::system().language() != QLocale::Chinese || QLocale::system().territory() != QLocale::China)
        if (QAction *a = Item(QStringLiteral("NChangList")))
            a->setVisible(false);
    if (QAction *a = Item(QStringLiteral("NItem_Car")))
        a->setVisible(false);
}

void TInfoMain::FormCreate(QObject *Sender)
{
    // 1. The background picture of the MDI area.
    const QString background = QDir(MyLocale.AppPath).filePath(QStringLiteral("Image/main.bmp"));
    if (QFileInfo::exists(background))
        MdiArea->setBackground(QBrush(QPixmap(background)));
    // 2-3. Hints into status panel 1; the tab strip becomes the global one.
    MDITabs = QmMDITabs;
    SetMDITabsLink({[this](QWidget *form) { QmMDITabs->MDIChildCreated(form); },
                    [this](QWidget *form) {
                        if (QmMDITabs)
                            QmMDITabs->MDIChildDestroyed(form);
                    },
                    [this] { QmMDITabs->MDIChildActivated(); }});
    // 4-5, 8. Items hidden or shown once, at creation.
    pruneDesignedItems();
    // 9. Translation.
    TQmForm::FormCreate(Sender);
    // 11. The warehouse item's caption when it lists several kinds.
    if (QAction *a = Item(QStringLiteral("NCktype")); a && a->text().contains(u'/')) {
        const QString caption = GetLangText(QStringLiteral("Infomain_Cktype1"));
        if (caption != QLatin1String("Infomain_Cktype1"))
            a->setText(caption);
    }
    if (MyLocale.LangID == 1028)
        if (QAction *a = Item(QStringLiteral("NItem_KhdanWarr")))
            a->setText(ToTraditional(a->text()));
}

void TInfoMain::showEvent(QShowEvent *event)
{
    TQmForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    FormShow(this);
}

void TInfoMain::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // 1. Server events of the shared services.
    RegisterServerEvents();
    // 2. The navigation desktop and the menus built from data.
    if (!SysPath) {
        PendingFormName = QStringLiteral("SysPath");
        SysPath = CreateForm(new TSysPath(this));
        QmMainMenuBuild();
        if (QMdiSubWindow *sub = SysPath->MdiSubWindow()) {
            sub->showMaximized();
            MdiArea->setActiveSubWindow(sub);
        }
    }
    // 3. Incoming calls.
    if (!m_callerSource)
        StartCallerId();
    // 4. A guest session is announced.
    if (MyLocale.ComputerName.endsWith(QLatin1String(".Guest")))
        ShowToolTips(QString(), QmStatusBar->PanelText(3), 4000);
    // 5. The data-warning list, unless the machine turned it off.
    const QString autoShow =
        LocalIni ? LocalIni->readString(QStringLiteral("Local"), QStringLiteral("QmWarningHintAutoShow"), QStringLiteral("1"))
                 : QStringLiteral("1");
    if (autoShow == QLatin1String("1"))
        ShowDataWarnings();
    m_updateTimer->start();
}

void TInfoMain::StartCallerId()
{
    const QString name =
        LocalIni ? LocalIni->readString(QStringLiteral("Local"), QStringLiteral("CallerIdSocket"), callerid::defaultSocketName())
                 : callerid::defaultSocketName();
    if (name.trimmed().isEmpty() || name == QLatin1String("0"))
        return;
    auto *source = new callerid::LocalSocketSource(this);
    // Without the socket the windows still work by typing a number.
    if (!source->listen(name)) {
        delete source;
        return;
    }
    m_callerSource = source;
    connect(source, &callerid::Source::event, this, &TInfoMain::CallerIDEvent);
}

void TInfoMain::CallerIDEvent(int code, const QString &text)
{
    if (code != callerid::IncomingCall)
        return;
    CallerNumber = callerid::numberOfCall(text);
    TimerUBox->start();
}

void TInfoMain::SetControlFont(QWidget *Sender)
{
    TQmForm::SetControlFont(Sender);
    if (Sender != this || !QmStatusBar)
        return;
    // Menus are pop-up windows, which the translation pass leaves alone.
    for (QMenu *menu : findChildren<QMenu *>()) {
        const QString design = menu->property("designCaption").toString();
        if (menu->objectName().isEmpty() || design.isEmpty())
            continue;
        QString title = design;
        if (MyLocale.LangID == 1028)
            title = ToTraditional(design);
        else if (MyLocale.LangID != 2052)
            if (const QString listed = MessageList.Value(u'#' + menu->objectName()); !listed.isEmpty())
                title = listed;
        menu->setTitle(title);
    }
    // 1-2. Title and caption.
    const QString appTitle = GetOptionStr(QStringLiteral("AppTitle"));
    QString version;
    if (!appTitle.isEmpty()) {
        MyLocale.AppTitle = appTitle;
        SetApplicationTitle(appTitle);
    } else {
        version = GetLangText(QStringLiteral("AppVer_") + VerName);
        SetApplicationTitle(MyLocale.AppTitle + u' ' + version);
    }
    const QString date = DateToStrStd(MyLocale.LoginDate.date());
    setWindowTitle(MyLocale.AppTitle + u' ' + version + u' ' + u'['
                   + GetLangTextFmt(QStringLiteral("InfoMain_Status03"), {date}) + u']');
    // 3-4. Account set, server and user.
    QmStatusBar->setPanelText(2, GetLangTextFmt(QStringLiteral("InfoMain_Status02"),
                                                {MyLocale.AccountName + u'[' + MyLocale.AccountDataBase + u']'})
                                     + MyLocale.HostAlias);
    QString user = GetLangTextFmt(QStringLiteral("InfoMain_Status01"), {MyLocale.LoginUserName + u'[' + MyLocale.LoginUserID + u']'});
    if (MyLocale.ComputerName.endsWith(QLatin1String(".Guest")))
        user += GetLangText(QStringLiteral("InfoMain_Status05"));
    QmStatusBar->setPanelText(3, user);
    // The designed widths are those of a narrower font: a text never gets cut.
    for (int i : {2, 3}) {
        TStatusPanel *panel = QmStatusBar->Panel(i);
        panel->SetWidth(std::max(i == 2 ? 300 : 160, panel->fontMetrics().horizontalAdvance(panel->text()) + 12));
    }
    layoutStatusBar();
}

void TInfoMain::layoutStatusBar()
{
    // Panel 1 takes what the other panels leave, less 50.
    int others = 0;
    for (int i = 0; i < QmStatusBar->PanelCount(); ++i)
        if (i != 1)
            others += QmStatusBar->Panel(i)->width();
    QmStatusBar->Panel(1)->SetWidth(std::max(260, width() - others - 50));
}

void TInfoMain::resizeEvent(QResizeEvent *event)
{
    TQmForm::resizeEvent(event);
    layoutStatusBar();
}

void TInfoMain::NRowAddActionUpdate()
{
    TQmForm *child = ActiveChild();
    const bool bill = isBillWindow(child);
    const bool editPage = !bill || onEditPage(child);
    for (const TForwardedAction &f : kForwarded) {
        QAction *a = Item(QString::fromLatin1(f.Name));
        const char *by = bill ? f.EnabledBill : f.EnabledOther;
        bool on = child && *by;
        if (on) {
            QObject *component = ui::FindChildByName(child, QString::fromLatin1(by));
            on = component && componentEnabled(component) && (!f.EditPageOnly || editPage);
        }
        a->setEnabled(on);
    }
}

void TInfoMain::ForwardedActionExecute(QAction *action)
{
    const TForwardedAction *f = forwardedAction(action->objectName());
    TQmForm *child = ActiveChild();
    if (!f || !child)
        return;
    const bool bill = isBillWindow(child);
    const char *name = bill ? f->Click : f->ClickOther;
    if (!*name)
        return;
    // The save key saves only from the line grid, where Enter does not; a
    // cell being typed into is the grid's own editor, inside the grid.
    if (QLatin1String(f->Name) == QLatin1String("NSaveAction")) {
        QWidget *w = child->focusWidget();
        while (w && w != child && !ui::InheritsFromName(w, QStringLiteral("TDBGridQm")))
            w = w->parentWidget();
        if (!w || w == child)
            return;
    }
    if (QObject *component = ui::FindChildByName(child, QString::fromLatin1(name)))
        clickComponent(component);
}

void TInfoMain::NLang2052Click(QAction *item)
{
    const int lang = item->objectName().right(4).toInt();
    MyLocale.LangID = lang;
    SetLanguageID(lang);
    LoadMessageList();
    ReloadOptions();
    SetControlFont(this);
    for (QWidget *w : ScreenForms())
        if (auto *form = qobject_cast<TQmForm *>(w); form && form != this && !form->Destroying())
            form->SetControlFont(form);
    // The tabs carry the windows' captions, now in the new language.
    for (int i = 0; i < QmMDITabs->count(); ++i)
        if (const QWidget *form = QmMDITabs->TabForm(i); form && !form->windowTitle().isEmpty())
            QmMDITabs->setTabText(i, form->windowTitle());
}

void TInfoMain::CheckDesktopAlone()
{
    if (QmMDITabs->count() <= 1)
        return;
    QString list = QStringLiteral("\r\n\r\n");
    for (int i = 0; i < QmMDITabs->count(); ++i)
        if (QWidget *form = QmMDITabs->TabForm(i); form && form != SysPath.data())
            list += form->windowTitle() + QStringLiteral("\r\n");
    RaiseMsgFmt(QStringLiteral("Infomain_Single"), {list});
}

void TInfoMain::NQmChangeUserClick()
{
    // 1. Only with the navigation desktop alone.
    CheckDesktopAlone();
    // 2-3. Nothing of the old user's data stays cached.
    CloseSharedDataSets();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (ui::InheritsFromName(w, QStringLiteral("TSelectForm")))
            w->deleteLater();
    // The category trees carry the old user's restrictions, the shared
    // pickers the old account set's options and rows.
    FreePopupPickers();
    // 4. The login; anything but OK ends the program.
    if (!changeUserLogin()) {
        QTimer::singleShot(0, qApp, &QApplication::quit);
        return;
    }
    // 5. The new user's texts, desktop and events.
    SetControlFont(this);
    if (SysPath)
        SysPath->InitImageBtn();
    if (QmApplication->RgCkType > 0)
        delete Item(QStringLiteral("NQmChangeUser"));
    RegisterServerEvents();
}

bool TInfoMain::changeUserLogin()
{
    m_changeLogin.reset(CreateForm(new TSysLogin));
    SysLogin = m_changeLogin.get();
    m_changeLogin->move(geometry().center() - m_changeLogin->rect().center());
    return m_changeLogin->ShowModal() == QDialog::Accepted;
}

void TInfoMain::MenuItemClick(QAction *item)
{
    const TMainCommand *command = FindMainCommand(item->objectName());
    if (!command)
        return;
    switch (command->Kind) {
    case TOpenerKind::Click:
        if (QAction *target = Item(QString::fromLatin1(command->Target)))
            target->trigger();
        return;
    case TOpenerKind::Special:
        runSpecial(QString::fromLatin1(command->Item));
        return;
    case TOpenerKind::Nothing:
        return;
    default:
        break;
    }
    // The account set's options and data are changed with no other window open.
    for (const char *alone : {"NAccountOption", "NDataAdv"})
        if (QLatin1String(command->Item) == QLatin1String(alone))
            CheckDesktopAlone();
    // The department list replaces a window of another class under its name.
    if (QLatin1String(command->Item) == QLatin1String("NItemDept"))
        if (TQmForm *other = QmApplication->GetForm(nullptr, QString::fromLatin1(command->FormName));
            other && !other->InheritsFrom(QString::fromLatin1(command->Target)))
            other->Free();
    OpenMainCommand(*command, item->text());
}

void TInfoMain::openDocument(const QString &fileName)
{
    const QString path = QDir(MyLocale.AppPath).filePath(fileName);
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TInfoMain::ArrangeWindows(TWindowArrangement how)
{
    // Every arrangement stays inside the MDI area's visible part.
    const QRect area = MdiArea->viewport()->rect();
    QList<QMdiSubWindow *> normal;
    QList<QMdiSubWindow *> minimized;
    for (QMdiSubWindow *sub : MdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!sub->isVisible())
            continue;
        (sub->isMinimized() ? minimized : normal) << sub;
    }
    if (how == TWindowArrangement::ArrangeIcons || how == TWindowArrangement::Cascade || !normal.isEmpty()) {
        // Minimized windows line up along the bottom edge.
        int x = area.left();
        for (QMdiSubWindow *sub : minimized) {
            const QSize size = sub->minimumSizeHint().boundedTo(QSize(160, 40)).expandedTo(QSize(120, 24));
            if (x + size.width() > area.right())
                x = area.left();
            sub->setGeometry(QRect(QPoint(x, area.bottom() - size.height() + 1), size));
            x += size.width();
        }
    }
    if (how == TWindowArrangement::ArrangeIcons || normal.isEmpty())
        return;
    const int n = int(normal.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *sub = normal.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        QRect r;
        switch (how) {
        case TWindowArrangement::TileVertical:
            r = QRect(area.left() + area.width() * i / n, area.top(), area.width() / n, area.height());
            break;
        case TWindowArrangement::TileHorizontal:
            r = QRect(area.left(), area.top() + area.height() * i / n, area.width(), area.height() / n);
            break;
        case TWindowArrangement::Cascade: {
            const int step = 24;
            const int steps = std::max(1, std::min(area.width(), area.height()) / 3 / step);
            const int at = (i % steps) * step;
            r = QRect(area.left() + at, area.top() + at, area.width() * 2 / 3, area.height() * 2 / 3);
            break;
        }
        case TWindowArrangement::ArrangeIcons: break;
        }
        // A window never grows beyond its tile because of its minimum size.
        sub->setMinimumSize(0, 0);
        sub->setGeometry(r.intersected(area));
        sub->raise();
    }
}

void TInfoMain::EditFocused(const QString &what)
{
    // The standard edit commands act on the text box that has the focus.
    QWidget *focus = QApplication::focusWidget();
    // Reached through the menu bar by Alt and the arrows, the bar has the
    // keyboard until the command ran: the command is for the window's own.
    if (qobject_cast<QMenuBar *>(focus) || qobject_cast<QMenu *>(focus))
        if (TQmForm *child = ActiveChild())
            focus = child->focusWidget();
    if (auto *box = qobject_cast<QComboBox *>(focus); box && box->lineEdit())
        focus = box->lineEdit();
    static const QHash<QString, const char *> editSlots{{QStringLiteral("Undo"), "undo"},
                                                   {QStringLiteral("Cut"), "cut"},
                                                   {QStringLiteral("Copy"), "copy"},
                                                   {QStringLiteral("Paste"), "paste"},
                                                   {QStringLiteral("SelectAll"), "selectAll"}};
    // A grid's cell that is not being typed into has no text box: 复制
    // takes the cell's text, as Ctrl+C in the grid does.
    if (auto *grid = qobject_cast<grid::DataGrid *>(focus); grid && !grid->inplaceEditor() && what == QLatin1String("Copy")) {
        if (const QModelIndex cell = grid->currentIndex(); cell.isValid())
            QApplication::clipboard()->setText(cell.data(Qt::DisplayRole).toString());
        return;
    }
    // 粘贴 on such a cell opens its editor with the clipboard's text over
    // the value, as typing over it would; Enter takes it.
    if (auto *grid = qobject_cast<grid::DataGrid *>(focus); grid && !grid->inplaceEditor() && what == QLatin1String("Paste")) {
        grid->showEditor();
        focus = grid->inplaceEditor();
        if (auto *box = qobject_cast<QComboBox *>(focus); box && box->lineEdit())
            focus = box->lineEdit();
        if (auto *line = qobject_cast<QLineEdit *>(focus))
            line->selectAll();
    }
    // The grid's and the forms' edits take only what may be typed into them.
    if (auto *line = qobject_cast<grid::FilteredLineEdit *>(focus); line && what == QLatin1String("Paste")) {
        line->filteredPaste();
        return;
    }
    if (focus && editSlots.contains(what))
        QMetaObject::invokeMethod(focus, editSlots.value(what));
}

bool TInfoMain::eventFilter(QObject *watched, QEvent *event)
{
    // A key comes before the next update of the forwarded actions: what the
    // child enabled a moment ago (editing started, a line added) answers it.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this)
        NRowAddActionUpdate();
    // Escape in a dropped list closes the list alone. The list's own
    // handling hides it before the shortcuts are matched, so the window's
    // "关闭窗口" (Esc) would close the bill under it as well.
    if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
        event->accept();
    // The status bar's hint panel shows the hint of what the mouse is over.
    if (event->type() == QEvent::Enter && watched->isWidgetType() && QmStatusBar) {
        auto *w = static_cast<QWidget *>(watched);
        if (w->window() == this && !w->toolTip().isEmpty())
            QmStatusBar->setPanelText(1, w->toolTip());
    }
    return TQmForm::eventFilter(watched, event);
}

bool TInfoMain::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip && QmStatusBar) {
        QmStatusBar->setPanelText(1, static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return TQmForm::event(event);
}

void TInfoMain::ApplyFont(const QFont &font)
{
    // The ini keeps the settings' font text (with charset and colour), which
    // the next start reads back; Qt's own font text would be lost there.
    const TFontInfo info = FontInfoOf(font, MyLocale.LangID == 2052 ? 134 : DefaultFont.Charset, DefaultFont.Color);
    DefaultFont = info;
    setFont(font);
    QApplication::setFont(font);
    if (LocalIni)
        LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("DefaultFont") + QString::number(MyLocale.LangID),
                              FontToStr(info, true));
}

void TInfoMain::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    Action = caFree;
}

void TInfoMain::NNaviFocusClick()
{
    TQmForm *child = ActiveChild();
    if (!child)
        return;
    QWidget *focus = child->focusWidget();
    const bool fromLines = focus && focus->objectName().compare(QLatin1String("DBGridQm1"), Qt::CaseInsensitive) == 0;
    auto *target = ui::FindChildByName<QAbstractItemView>(child, fromLines ? QStringLiteral("DBGridCross") : QStringLiteral("DBGridQm1"));
    // The lines take the cursor from the header while they are open, rows
    // or none (a new bill has none yet); the colour/size grid only with rows.
    const auto *lines = qobject_cast<grid::DataGrid *>(target);
    const bool open = fromLines ? target && target->model() && target->model()->rowCount() > 0
                                : target && (lines ? lines->dataSet() && lines->dataSet()->Active() : target->model() != nullptr);
    if (!open) {
        // A grid that has focus takes the key that ends its own editing.
        if (auto *grid = qobject_cast<QAbstractItemView *>(focus)) {
            QKeyEvent pause(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier);
            QApplication::sendEvent(grid, &pause);
        }
        return;
    }
    target->setVisible(true);
    target->setFocus();
    if (fromLines) {
        int column = -1;
        for (const QString &field : {QStringLiteral("S_Qty"), QStringLiteral("C_Col01")}) {
            for (int c = 0; c < target->model()->columnCount() && column < 0; ++c)
                if (target->model()->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0
                    || target->model()->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
                    column = c;
            if (column >= 0)
                break;
        }
        const int row = target->currentIndex().isValid() ? target->currentIndex().row() : 0;
        const QModelIndex index = target->model()->index(row, column < 0 ? 0 : column);
        target->setCurrentIndex(index);
        target->edit(index);
        ShowStatusText(GetLangText(QStringLiteral("InfoMain_FocusCorss")));
    }
}

void TInfoMain::NNaviBarcodeClick()
{
    QWidget *active = QApplication::activeWindow() == this ? ActiveChild() : QApplication::activeWindow();
    if (!active)
        active = ActiveChild();
    auto *form = qobject_cast<TQmForm *>(active);
    if (!form)
        return;
    auto focusIfAble = [](QWidget *w) {
        if (w && w->isVisible() && w->isEnabled()) {
            w->setFocus();
            return true;
        }
        return false;
    };
    if (form->InheritsFrom(QStringLiteral("TQmBillStock"))) {
        auto *pages = ui::FindChildByName<QTabWidget>(form, QStringLiteral("PageControl1"));
        if (pages && pages->currentIndex() == 1)
            focusIfAble(ui::FindChildByName<QWidget>(form, QStringLiteral("DBEditQryBillNo")));
        // The entry bar takes the focus only where it can (not on the browse page).
        focusIfAble(ui::FindChildByName<QWidget>(form, QStringLiteral("EditBar")));
        return;
    }
    focusIfAble(ui::FindChildByName<QWidget>(form, QStringLiteral("DBEditSearch")));
}

bool TInfoMain::FormCloseQuery()
{
    if (!optionOn(QStringLiteral("CloseAppAsk")))
        return true;
    return MsgBoxFmt(QStringLiteral("Infomain_Exit"), {MyLocale.AppTitle}, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

void TInfoMain::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    m_updateTimer->stop();
    TQmForm::closeEvent(event);
}

void TInfoMain::FormDestroy(QObject *Sender)
{
    if (!MyLocale.LoginUserID.isEmpty())
        WriteSysLog(GetLangText(QStringLiteral("InfoMain_Shudown")), QStringLiteral("Logout"), QString());
    TQmForm::FormDestroy(Sender);
}

TInfoMain *CreateInfoMain()
{
    // The program's own icon for the main window and every window it opens.
    QApplication::setWindowIcon(LarkProgramIcon());
    auto *main = CreateForm(new TInfoMain(nullptr));
    main->setAttribute(Qt::WA_DeleteOnClose);
    qApp->installEventFilter(main);
    // Without a window manager a maximize request does nothing: the window
    // then covers the screen's free area by its own geometry.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        main->setGeometry(screen->availableGeometry());
    main->showMaximized();
    return main;
}
