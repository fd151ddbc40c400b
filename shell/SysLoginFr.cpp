/*
 * Runs the login wizard: choose a server, connect, then choose an account set and user, or
 * initialise a new server first. FormShow fills the server list and may start the timer that
 * presses the connect button. QmBtnConnectClick points the shared SysData connection at the chosen
 * server, creates the service proxies, loads the account sets and decides which page follows.
 * Pages are changed through ShowPage, because it also runs the page's own show handler. SQLServer
 * and the server box hold the same entries in the same order, and code that changes one must
 * change the other.
 */
#include "shell/SysLoginFr.h"
#include "shell/SysLoginManager.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/io/IniFile.h"
#include "platform/remote/Channel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "shell/QmClientSetFr.h"
#include "shell/QmServerFile.h"
#include "shell/SysWelcomeFr.h"

#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

TSysLogin *SysLogin = nullptr;
TLoginRgTexts LoginRgTexts;

namespace {

const QString kLocal = QStringLiteral("Local");
const QString kLastHostName = QStringLiteral("LastHostName");

struct LanguageItem
{
    const char *item;
    int key;
};
const LanguageItem kLanguages[] = {
    {"中文(简体)", 2052}, {"中文(繁体)", 1028}, {"English", 1033}, {"French", 1036}};

QString iniRead(const QString &key, const QString &def = {})
{
    // Without a settings file each read gives its default, and iniWrite does nothing.
    return LocalIni ? LocalIni->readString(kLocal, key, def) : def;
}

void iniWrite(const QString &key, const QString &value)
{
    if (LocalIni)
        LocalIni->writeString(kLocal, key, value);
}

QString appPath()
{
    return MyLocale.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : MyLocale.AppPath;
}

bool holdsCatalogue(const QString &folder)
{
    // The presence of this file is the whole test; its content is not opened.
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("AccMaster.db")));
}

} // namespace

TSysLogin::TSysLogin(QWidget *owner) : TQmForm(owner)
{
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    setWindowTitle(QStringLiteral("登陆"));
    resize(520, 360);
}

TSysLogin::~TSysLogin()
{
    // The global is cleared only if it still points to this form, so destroying an old form does
    // not wipe the pointer to a newer one.
    if (SysLogin == this)
        SysLogin = nullptr;
}

void TSysLogin::SetupUi()
{
    ui::GridBuilder outer(this);
    ImageTitle = outer.add<QLabel>("ImageTitle", {0, 0});
    PageControl1 = outer.add<QStackedWidget>("PageControl1", {1, 0});

    // Server page
    TabSheet1 = ui::AddPage(PageControl1, "TabSheet1", QStringLiteral("登陆应用服务器"));
    ui::GridBuilder g1(TabSheet1);
    DBLookupServer = g1.labelled<QComboBox>(QStringLiteral("服务器:"), "DBLookupServer", {0, 0, 1, 2});
    DBLookupServer->setEditable(true);
    // Keeps Qt from adding typed text to the list on Enter, so the items keep matching SQLServer.
    DBLookupServer->setInsertPolicy(QComboBox::NoInsert);
    DBCheckBoxQmSaveLastServer =
        g1.add<QCheckBox>("DBCheckBoxQmSaveLastServer", QStringLiteral("记住服务器,下次自动登陆"), {1, 1, 1, 2});
    QmBtnAdvance = g1.add<QPushButton>("QmBtnAdvance", QStringLiteral("&A服务器设置"), {3, 0});
    PopupMenu1 = ui::CreateNamed<QMenu>(QmBtnAdvance, "PopupMenu1");
    const auto item = [this](const char *name, const QString &caption) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    NItemAdd = item("NItemAdd", QStringLiteral("添加服务器"));
    NItemEdit = item("NItemEdit", QStringLiteral("修改服务器"));
    NItemImport = item("NItemImport", QStringLiteral("导入"));
    NItemExport = item("NItemExport", QStringLiteral("导出"));
    PopupMenu1->addSeparator();
    NItemDele = item("NItemDele", QStringLiteral("删除"));
    QmBtnAdvance->setMenu(PopupMenu1);
    QmBtnConnect = g1.add<QPushButton>("QmBtnConnect", QStringLiteral("&N下一步(进入服务器)"), {3, 1});
    QmBtnClose1 = g1.add<QPushButton>("QmBtnClose1", QStringLiteral("&X退出系统"), {3, 2});

    // Account page
    TabSheet2 = ui::AddPage(PageControl1, "TabSheet2", QStringLiteral("帐套信息"));
    ui::GridBuilder g2(TabSheet2);
    DBLookupAccount = g2.labelled<QComboBox>(QStringLiteral("帐套:"), "DBLookupAccount", {0, 0, 1, 2});
    DBLookupAccount->setMaxVisibleItems(8);
    QmBtnManager = g2.add<QPushButton>("QmBtnManager", QStringLiteral("&M帐套管理"), {0, 3});
    // Hidden until F9 is pressed. The backup button below is shown by QmBtnConnectClick when this
    // machine is the server.
    QmBtnManager->setVisible(false);
    DBLookupUserID = g2.labelled<QComboBox>(QStringLiteral("用户:"), "DBLookupUserID", {1, 0, 1, 2});
    DBLookupUserID->setEditable(true);
    DBLookupUserID->setInsertPolicy(QComboBox::NoInsert);
    DBLookupUserID->setMaxVisibleItems(8);
    DBEditKey = g2.labelled<QLineEdit>(QStringLiteral("密码:"), "DBEditKey", {2, 0, 1, 2});
    DBEditKey->setEchoMode(QLineEdit::Password);
    g2.add<QLabel>("QmLabelKeyHint", QStringLiteral("*默认密码为空"), {2, 3});
    QmBtnBackup = g2.add<QPushButton>("QmBtnBackup", QStringLiteral("&U备份/恢复"), {4, 0});
    QmBtnBackup->setVisible(false);
    QmBtnLink = g2.add<QPushButton>("QmBtnLink", QStringLiteral("&B上一步"), {4, 1});
    QmBtnLogin = g2.add<QPushButton>("QmBtnLogin", QStringLiteral("&N下一步(进入帐套)"), {4, 2});
    QmBtnClose2 = g2.add<QPushButton>("QmBtnClose2", QStringLiteral("&X退出系统"), {4, 3});

    // Initialisation page
    TabSheetServerInit = ui::AddPage(PageControl1, "TabSheetServerInit", QStringLiteral("初始化"));
    ui::GridBuilder g3(TabSheetServerInit);
    g3.label(QStringLiteral("欢迎您使用我们的软件,服务器需要初始化！"), {0, 0, 1, 3});
    DBEditDataPath = g3.labelled<QComboBox>(QStringLiteral("数据库存放位置:"), "DBEditDataPath", {1, 0, 1, 2});
    QmBtnSearch = g3.add<QPushButton>("QmBtnSearch", QStringLiteral("搜索以前的位置"), {2, 0});
    QmBtnInitServer = g3.add<QPushButton>("QmBtnInitServer", QStringLiteral("初始化服务器"), {2, 1});
    QmBtn6 = g3.add<QPushButton>("QmBtn6", QStringLiteral("取消"), {2, 2});

    // Language box and help button move between the two first pages.
    LabelLanguage = ui::CreateNamed<QLabel>(TabSheet1, "LabelLanguage", QStringLiteral("语言:"));
    DBComboBoxLanguage = ui::CreateNamed<QComboBox>(TabSheet1, "DBComboBoxLanguage");
    // The language number is stored as item data; FormCreate and DBComboBoxLanguageChange work
    // with it, not with the position.
    for (const LanguageItem &l : kLanguages)
        DBComboBoxLanguage->addItem(QString::fromUtf8(l.item), l.key);
    ImageBtnQQHelp = ui::CreateNamed<QPushButton>(TabSheet1, "ImageBtnQQHelp", QStringLiteral("QQ"));
    ImageBtnQQHelp->setToolTip(QStringLiteral("用QQ与技术支持人员交谈"));

    TimerAsync = new QTimer(this);
    TimerAsync->setObjectName(QStringLiteral("TimerAsync"));
    TimerAsync->setInterval(3000);

    connect(QmBtnConnect, &QPushButton::clicked, this, [this] { QmBtnConnectClick(QmBtnConnect); });
    connect(QmBtnClose1, &QPushButton::clicked, this, [this] { QmBtnClose1Click(QmBtnClose1); });
    connect(TimerAsync, &QTimer::timeout, this, [this] { TimerAsyncTimer(TimerAsync); });
    connect(NItemAdd, &QAction::triggered, this, [this] { NItemAddClick(NItemAdd); });
    // Adding and editing share one handler, which tells them apart by the sender.
    connect(NItemEdit, &QAction::triggered, this, [this] { NItemAddClick(NItemEdit); });
    connect(NItemDele, &QAction::triggered, this, [this] { NItemDeleClick(NItemDele); });
    connect(NItemImport, &QAction::triggered, this, [this] { NItemImportClick(NItemImport); });
    connect(NItemExport, &QAction::triggered, this, [this] { NItemExportClick(NItemExport); });
    // activated fires only for a choice made by the user, so selecting the saved language in
    // FormCreate does not run the handler.
    connect(DBComboBoxLanguage, QOverload<int>::of(&QComboBox::activated), this,
            [this] { DBComboBoxLanguageChange(DBComboBoxLanguage); });
    connect(QmBtnSearch, &QPushButton::clicked, this, [this] { QmBtnSearchClick(QmBtnSearch); });
    connect(QmBtnInitServer, &QPushButton::clicked, this, [this] { QmBtnInitServerClick(QmBtnInitServer); });
    connect(QmBtn6, &QPushButton::clicked, this, [this] { QmBtn6Click(QmBtn6); });
    connect(ImageBtnQQHelp, &QPushButton::clicked, this, [] {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("uin"), MyLocale.CorpQQ);
        q.addQueryItem(QStringLiteral("Site"), MyLocale.CorpHttp);
        q.addQueryItem(QStringLiteral("Menu"), QStringLiteral("yes"));
        QUrl url(QStringLiteral("tencent://message/"));
        url.setQuery(q);
        QDesktopServices::openUrl(url);
    });
    connect(DBLookupAccount, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { DBLookupAccountChange(DBLookupAccount); });
    connect(QmBtnLogin, &QPushButton::clicked, this, [this] { QmBtnLoginClick(QmBtnLogin); });
    connect(QmBtnLink, &QPushButton::clicked, this, [this] { QmBtnLinkClick(QmBtnLink); });
    connect(QmBtnClose2, &QPushButton::clicked, this, [this] { QmBtnClose2Click(QmBtnClose2); });
    if (QmBtnManager)
        connect(QmBtnManager, &QPushButton::clicked, this, [this] { AccountManagerOf(this)->QmBtnManagerClick(QmBtnManager); });
    connect(QmBtnBackup, &QPushButton::clicked, this, [this] { AccountManagerOf(this)->QmBtnBackupClick(); });

    // The combo box takes the keys of its edit: Enter is caught on both.
    DBLookupServer->installEventFilter(this);
    // lineEdit() is null for a box that is not editable, so this relies on the setEditable call
    // above.
    DBLookupServer->lineEdit()->installEventFilter(this);
    DBCheckBoxQmSaveLastServer->installEventFilter(this);
    DBEditKey->installEventFilter(this);
    QmBtnLogin->installEventFilter(this);
}

void TSysLogin::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    if (MyLocale.CorpQQ.isEmpty())
        ImageBtnQQHelp->hide();
    // A change of user may follow a window that took the handler over.
    if (ui::Application *app = ui::Application::instance())
        app->setExceptionHandler([](const std::exception_ptr &error) {
            // The lambda captures nothing of the form, so it may stay installed after the form is
            // gone. Without QmApplication it shows a plain error box.
            if (QmApplication)
                QmApplication->ApplicationEventsException(error);
            else
                ui::showExceptionBox(error);
        });
    VerName = QStringLiteral("LARKERP");
    RptVerName = QStringLiteral("LARKERP");
    QString ver = GetLangText(QStringLiteral("AppVer_") + VerName);
    // A text that still begins like the key asked for counts as no caption, and the title is then
    // AppTitle alone.
    if (ver.startsWith(QStringLiteral("AppVer")))
        ver.clear();
    SetApplicationTitle(ver.isEmpty() ? MyLocale.AppTitle : MyLocale.AppTitle + QStringLiteral("  ") + ver);
    const QString title = QDir(appPath()).filePath(QStringLiteral("Image/QmTitle.jpg"));
    if (QFileInfo::exists(title))
        ImageTitle->setPixmap(QPixmap(title));
    // Failed logins are counted from here; the third one ends the program in QmBtnLoginClick.
    LoginErrorCount = 0;
    ShowPage(TabSheet1);
    if (MyLocale.LangID != 2052)
        ImageBtnQQHelp->setToolTip(QString());

    const QSignalBlocker block(DBComboBoxLanguage);
    const int lang = LocalIni ? LocalIni->readInteger(kLocal, QStringLiteral("UserDefaultUILanguage"), MyLocale.LangID)
                              : MyLocale.LangID;
    const int i = DBComboBoxLanguage->findData(lang);
    // A saved number that is not in the box is ignored, and the current language stays.
    if (i >= 0) {
        DBComboBoxLanguage->setCurrentIndex(i);
        if (lang != MyLocale.LangID)
            SetLanguageID(lang);
    }
}

void TSysLogin::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    // The splash comes up over the login at the program's start, once.
    if (!m_welcomeShown && !ApplicationMainForm()) {
        m_welcomeShown = true;
        ShowSysWelcome();
    }
    // Must come first: the remembered name and the session's server are looked up in the list it
    // fills.
    LoadServerList();
    const QString last = iniRead(kLastHostName);
    if (!last.isEmpty()) {
        DBCheckBoxQmSaveLastServer->setChecked(true);
        // A remembered name without a list entry is put back as typed text, which
        // QmBtnConnectClick then treats as a host.
        const int i = DBLookupServer->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            DBLookupServer->setCurrentIndex(i);
        else
            DBLookupServer->setEditText(last);
    } else if (!SQLServer.isEmpty()) {
        DBLookupServer->setCurrentIndex(0);
    }
    // A change of user: the session's server, as it was reached.
    const remote::ClientChannel *current = SysData ? SysData->RODataSnapConnection.Channel() : nullptr;
    // This runs after the remembered server was selected and overrides it, but only with a main
    // window open and both host name and alias known.
    if (ApplicationMainForm() && current && !MyLocale.HostName.isEmpty() && !MyLocale.HostAlias.isEmpty()) {
        m_sessionAlias = MyLocale.HostAlias;
        // Kept as a complete target, so connecting again under the same alias needs no server
        // file.
        m_sessionServer = TServerTarget{MyLocale.HostName, current->objectName(), current->targetPort(), MyLocale.Company};
        const int i = DBLookupServer->findText(m_sessionAlias, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            DBLookupServer->setCurrentIndex(i);
        else
            DBLookupServer->setEditText(m_sessionAlias);
    }
    if (PageControl1->currentWidget() == TabSheet2)
        QmBtnLogin->setFocus();
    else
        QmBtnConnect->setFocus();
    // The timer fires from the event loop, so the automatic connect starts only after this method
    // has returned.
    if (DBCheckBoxQmSaveLastServer->isChecked()) {
        TimerAsync->setInterval(100);
        TimerAsync->start();
    }
}

void TSysLogin::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    if (SysData && SysData->ROEventReceiver)
        SysData->ROEventReceiver->setActive(false);
    // Keeps a pending tick from pressing the connect button after the form has closed.
    TimerAsync->stop();
}

void TSysLogin::TimerAsyncTimer(QObject *)
{
    // Only the first tick after the show connects by itself; later ticks
    // belong to the jobs of the account-set manager.
    TimerAsync->stop();
    TimerAsync->setInterval(3000);
    QmBtnConnect->click();
}

// Nothing is connected to the stacked widget's own page change. Switching the page directly would
// leave the language row on the old page and skip clearing the user or filling the folder list.
void TSysLogin::ShowPage(QWidget *page)
{
    PageControl1->setCurrentWidget(page);
    if (page == TabSheet1)
        TabSheet1Show(page);
    else if (page == TabSheet2)
        TabSheet2Show(page);
    else if (page == TabSheetServerInit)
        TabSheetServerInitShow(page);
}

namespace {

// The language box, its label and the help button sit under the server box
// or the password box of the page shown.
void placeLanguageRow(QWidget *page, int row, QLabel *label, QComboBox *box, QPushButton *help)
{
    auto *grid = qobject_cast<QGridLayout *>(page->layout());
    // The rows are placed by grid coordinates, so a page with any other layout is left as it is.
    if (!grid)
        return;
    for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(box), static_cast<QWidget *>(help)}) {
        // setParent hides a widget, so its state is read before and restored after. A help button
        // hidden by FormCreate thus stays hidden on both pages.
        const bool visible = !w->isHidden();
        w->setParent(page);
        w->setVisible(visible);
    }
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(help, row, 2);
}

// Tab follows the page from top to bottom, left to right.
void chainTabs(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        // QmBtnManager is null once QmBtnConnectClick has deleted it; its neighbours are then
        // linked directly.
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace

void TSysLogin::TabSheet1Show(QObject *)
{
    placeLanguageRow(TabSheet1, 2, LabelLanguage, DBComboBoxLanguage, ImageBtnQQHelp);
    chainTabs({DBLookupServer, DBCheckBoxQmSaveLastServer, DBComboBoxLanguage, ImageBtnQQHelp, QmBtnAdvance,
               QmBtnConnect, QmBtnClose1});
}

void TSysLogin::TabSheet2Show(QObject *)
{
    placeLanguageRow(TabSheet2, 3, LabelLanguage, DBComboBoxLanguage, ImageBtnQQHelp);
    chainTabs({DBLookupAccount, QmBtnManager, DBLookupUserID, DBEditKey, DBComboBoxLanguage, ImageBtnQQHelp,
               QmBtnBackup, QmBtnLink, QmBtnLogin, QmBtnClose2});
    // Whenever this page comes up no user counts as logged in, until QmBtnLoginClick sets one.
    MyLocale.LoginUserID.clear();
}

void TSysLogin::LoadServerList()
{
    // Both lists are rebuilt together in one order. NItemDeleClick relies on this when it removes
    // the same index from each.
    SQLServer.clear();
    DBLookupServer->clear();
    const QDir dir(appPath());
    for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("*.cfg")}, QDir::Files, QDir::Name)) {
        // Only the last suffix is dropped: "shop.a.cfg" is listed as "shop.a". The absolute path
        // is the key that SetServerBoxValue searches for.
        SQLServer.append({fi.completeBaseName(), fi.absoluteFilePath()});
        DBLookupServer->addItem(fi.completeBaseName(), fi.absoluteFilePath());
    }
    // With no server file the box offers this computer as a typed host.
    if (SQLServer.isEmpty())
        DBLookupServer->setEditText(QStringLiteral("127.0.0.1"));
    else
        DBLookupServer->setCurrentIndex(0);
}

QString TSysLogin::SelectedServerFile() const
{
    const int i = DBLookupServer->currentIndex();
    // Text typed over an item no longer names its file. The empty result makes QmBtnConnectClick
    // use the text as a host name.
    if (i < 0 || DBLookupServer->itemText(i) != DBLookupServer->currentText())
        return {};
    return DBLookupServer->itemData(i).toString();
}

void TSysLogin::SetServerBoxValue(const QString &linkFileName)
{
    // If the path is not in the list, the selection stays as it was.
    const int i = DBLookupServer->findData(linkFileName);
    if (i >= 0)
        DBLookupServer->setCurrentIndex(i);
}

void TSysLogin::QmBtnConnectClick(QObject *)
{
    // The timer and the end of the server initialisation also lead here, so the page is set first.
    ShowPage(TabSheet1);
    const QString boxText = DBLookupServer->currentText();
    if (boxText.trimmed().isEmpty())
        return;
    if (!SysData)
        throw ui::Exception(QStringLiteral("The data module does not exist"));

    // The file is read and checked before anything of the session changes.
    TServerTarget target;
    const QString file = SelectedServerFile();
    // The order decides: the running session's server, then the selected file if it still exists,
    // and last the typed text as a host on the default channel.
    if (m_sessionServer && boxText == m_sessionAlias) {
        target = *m_sessionServer;
    } else if (!file.isEmpty() && QFileInfo::exists(file)) {
        target = ServerTargetFromLines(LoadServerFile(file), file);
    } else {
        target.HostList = boxText.trimmed();
        target.Channel = QStringLiteral("ROSynaSuperTCPChannel");
    }
    // Needed before LoadAccountList, which sends the company with its request.
    MyLocale.Company = target.Company;
    remote::ClientChannel *channel = SysData->ChannelByName(target.Channel);
    // A channel name that SysData does not know falls back to the default channel instead of
    // failing.
    if (!channel)
        channel = SysData->ROSynaSuperTCPChannel;
    SysData->RODataSnapConnection.SetChannel(channel);
    // Only these two channels are disconnected first, which ends a connection to the server used
    // before, and get the request timeout; it is 600000 unless the settings say otherwise.
    if (channel == SysData->ROSynaSuperTCPChannel || channel == SysData->ROSuperTCPChannel) {
        channel->disconnectChannel();
        channel->setRequestTimeout(LocalIni ? LocalIni->readInteger(QStringLiteral("ServerChannel"),
                                                                    QStringLiteral("ROSuperTCPChannel.RequestTimeout"), 600000)
                                            : 600000);
    }
    const QList<remote::Locator> locators = remote::locatorsFromHostList(target.HostList, target.Port);
    channel->setLocators(locators);
    // The first host of the list becomes the target. With an empty list the channel keeps the
    // target it had.
    if (!locators.isEmpty()) {
        channel->setCurrentLocator(0);
        channel->setTarget(locators.first().host, locators.first().port);
    }
    MyLocale.isOnline = true;
    MyLocale.AccountDataBase.clear();
    // Filled again only after all calls below have succeeded. After a failed attempt it stays
    // empty, so FormShow will not take that server for the session's own.
    MyLocale.HostName.clear();
    SysData->BindChannelHandlers(channel);
    SysData->ROEventReceiver->setChannel(channel);

    try {
        LoginSrvProxy = CoQmLoginSrv::Create(&SysData->ROMessage, channel);
        DBSrvProxy = CoQmDBSrv::Create(&SysData->ROMessage, channel);
        ChatSrvProxy = CoQmChatSrv::Create(&SysData->ROMessage, channel);
        // The program date goes out as days since 1899-12-30, the same count accountVersionOf
        // reads: 2023-03-15 is 45000. The answer decides below whether management, backup and
        // initialisation are offered.
        IsServer = LoginSrvProxy->LoginInit(GetComputerNameStr(), double(QDate(1899, 12, 30).daysTo(ProgramVersionDate)));
        LoadAccountList(QString());
    } catch (...) {
        // The splash is closed and this window raised before the error goes on, so that neither
        // covers the message.
        if (SysWelcome)
            SysWelcome->close();
        raise();
        activateWindow();
        throw;
    }
    MyLocale.HostName = target.HostList;
    MyLocale.HostAlias = boxText;
    QmBtnBackup->setVisible(IsServer);
    // Away from the server the button is deleted, not just hidden, so F9 cannot bring it back. It
    // is not created again while this form lives, which is why other code tests the pointer for
    // null.
    if (!IsServer && QmBtnManager) {
        delete QmBtnManager;
        QmBtnManager = nullptr;
    }
    // The entry "Win" is not remembered. In that case, or with the box unticked, an empty name is
    // written, which also turns off the automatic connect at the next start.
    const bool remember = DBCheckBoxQmSaveLastServer->isChecked()
                          && boxText.compare(QStringLiteral("Win"), Qt::CaseInsensitive) != 0;
    iniWrite(kLastHostName, remember ? boxText : QString());

    // No account list at all means the server is not initialised. Only on the server itself can
    // the user do that here; elsewhere a message is shown.
    if (!SQLAccountActive) {
        if (IsServer) {
            ShowPage(TabSheetServerInit);
            // The null sender makes the search silent when it finds nothing.
            QmBtnSearchClick(nullptr);
        } else {
            MsgBox(QStringLiteral("SysLogin_NeedInitServer"), ui::MB_OK | ui::MB_ICONERROR);
        }
        return;
    }
    ShowPage(TabSheet2);
    // The server answered but has no account sets, so the manager opens at once to let the user
    // create one.
    if (SQLAccount.rows.empty() && QmBtnManager)
        AccountManagerOf(this)->QmBtnManagerClick(QmBtnManager);
    if (DBLookupUserID->currentText().isEmpty())
        DBLookupUserID->setFocus();
    else
        DBEditKey->setFocus();
}

void TSysLogin::QmBtnClose1Click(QObject *)
{
    close();
    ui::terminate();
}

void TSysLogin::NItemAddClick(QObject *Sender)
{
    const bool edit = Sender == NItemEdit;
    const QString text = DBLookupServer->currentText().trimmed();
    DBLookupServer->setEditText(text);
    if (edit && text.isEmpty())
        return;
    QString file = SelectedServerFile();
    // A typed name that is not selected in the list may still belong to a file in the program
    // folder.
    if (file.isEmpty() && !text.isEmpty()) {
        try {
            file = ServerFileNameFor(appPath(), text);
        } catch (const ui::Exception &) {
            // A text that names no file is a new server.
        }
    }
    // From here on an empty name means there is no file to edit; a path that has since vanished
    // counts as none.
    if (!QFileInfo::exists(file))
        file.clear();

    auto *dlg = CreateForm(new TQmClientSet(this));
    // Frees the dialog on each way out, exceptions included. Its destructor also takes it off the
    // parent, so it is not deleted twice.
    const std::unique_ptr<TQmClientSet> guard(dlg);
    dlg->Folder = appPath();
    const QStringList lines = edit && !file.isEmpty() ? LoadServerFile(file) : QStringList();
    // Editing a text without a file behaves like adding. The typed text becomes the host name, but
    // not when a file of that name already exists.
    if (!edit || file.isEmpty()) {
        if (file.isEmpty())
            dlg->DBComboBoxHostName->setEditText(text);
        dlg->SetChannelKey(QString::fromLatin1(ServerChannels[0].key));
        dlg->DBComboBoxChannelCloseUp(dlg->DBComboBoxChannel);
    } else {
        dlg->FileName = file;
        // The file holds host, channel key, port and code, one per line in this order. A shorter
        // file leaves the remaining fields as the dialog set them.
        if (lines.size() > 0)
            dlg->DBComboBoxHostName->setEditText(lines[0]);
        if (lines.size() > 1)
            dlg->SetChannelKey(lines[1]);
        if (lines.size() > 2)
            dlg->DBNUmberEditPort->setValue(lines[2].toInt());
        if (lines.size() > 3)
            dlg->DBEditQmCode->setText(lines[3]);
    }
    // ShowClientSet, when set, takes the place of the modal dialog and must return the same kind
    // of result code.
    const int rc = ShowClientSet ? ShowClientSet(dlg) : dlg->ShowModal();
    if (rc != QDialog::Accepted)
        return;
    LoadServerList();
    // Reloading has selected the first entry, so the edited one is selected again. The path must
    // be absolute to equal the item data.
    SetServerBoxValue(QFileInfo(dlg->FileName).absoluteFilePath());
}

void TSysLogin::NItemDeleClick(QObject *)
{
    const QString file = SelectedServerFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    if (MsgBox(QStringLiteral("Syslogin_ServerDelete1"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDNO)
        return;
    if (!QFile::remove(file))
        throw ui::Exception(LangStr(QStringLiteral("无法删除文件 %1").arg(file), QStringLiteral("Cannot delete %1").arg(file)));
    // The index is valid here, since a non-empty file name means an item is selected and its text
    // is shown.
    const int i = DBLookupServer->currentIndex();
    SQLServer.removeAt(i);
    DBLookupServer->removeItem(i);
    // After the removal Qt makes a neighbouring item current. Emptying the text keeps the next
    // command from acting on that server.
    DBLookupServer->setEditText(QString());
}

void TSysLogin::NItemExportClick(QObject *)
{
    const QString file = SelectedServerFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const QString proposed = QDir(appPath()).filePath(QFileInfo(file).fileName());
    QString target = AskExportFile ? AskExportFile(proposed)
                                   : QFileDialog::getSaveFileName(this, QString(), proposed,
                                                                  QStringLiteral("Server Configuration Files (*.cfg)"));
    target = target.trimmed();
    if (target.isEmpty())
        return;
    // A name typed without the extension gets it here; LoadServerList would not find the file
    // otherwise.
    if (!target.endsWith(ServerFileExt, Qt::CaseInsensitive))
        target += ServerFileExt;
    // Exporting a file onto itself needs no copy, so it is skipped.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
        CopyServerFile(file, target);
    // The target may lie in the program folder and then belongs in the list.
    LoadServerList();
}

void TSysLogin::NItemImportClick(QObject *)
{
    QString source = AskImportFile ? AskImportFile()
                                   : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                  QStringLiteral("Server Configuration Files (*.cfg)"));
    source = source.trimmed();
    // A cancelled dialog returns an empty name, which fails here as well.
    if (!source.endsWith(ServerFileExt, Qt::CaseInsensitive) || !QFileInfo::exists(source))
        return;
    // Importing means copying into the program folder under the same file name, because
    // LoadServerList looks nowhere else.
    const QString target = QDir(appPath()).filePath(QFileInfo(source).fileName());
    // A damaged file is refused before it replaces one of the list.
    if (QFileInfo(source).absoluteFilePath() != QFileInfo(target).absoluteFilePath())
        CopyServerFile(source, target);
    LoadServerList();
}

void TSysLogin::DBComboBoxLanguageChange(QObject *)
{
    const QSignalBlocker block(DBComboBoxLanguage);
    const int lang = DBComboBoxLanguage->currentData().toInt();
    // The language is switched before the messages are loaded, and the fonts follow last. Writing
    // the number lets FormCreate restore the choice at the next start.
    SetLanguageID(lang);
    LoadMessageList();
    SetControlFont(this);
    if (LocalIni)
        LocalIni->writeInteger(kLocal, QStringLiteral("UserDefaultUILanguage"), lang);
}

void TSysLogin::FillDataPathList()
{
    // Our server keeps its account sets in one data folder: the proposal is
    // the folder "Data" beside the server program, then earlier locations.
    DBEditDataPath->clear();
    QString service;
    if (LoginSrvProxy)
        service = LoginSrvProxy->GetServiceFileName();
    // A server program at C:/Srv/Server.exe gives C:/Srv/Data.
    const QString folder = QDir::cleanPath(QFileInfo(service).absolutePath() + QStringLiteral("/Data"));
    if (holdsCatalogue(folder)) {
        DBEditDataPath->addItem(GetLangTextFmt(QStringLiteral("Syslogin_InitServer9"), {folder}), folder);
    } else {
        // Free space is measured on the parent because the folder itself may not exist yet. The
        // divisor is 1024 cubed, so 5368709120 bytes show as 5.00.
        const double gb = double(QStorageInfo(QFileInfo(folder).absolutePath()).bytesAvailable()) / 1073741824.0;
        DBEditDataPath->addItem(GetLangTextFmt(QStringLiteral("SysAccountCreate30"), {folder, QString::number(gb, 'f', 2)}),
                                folder);
    }
    for (const QStorageInfo &vol : QStorageInfo::mountedVolumes()) {
        if (!vol.isValid() || !vol.isReady())
            continue;
        const QString f = QDir(vol.rootPath()).filePath(QStringLiteral("LarkData"));
        // The proposal is already in the list and must not appear twice.
        if (f != folder && holdsCatalogue(f))
            DBEditDataPath->addItem(GetLangTextFmt(QStringLiteral("Syslogin_InitServer9"), {f}), f);
    }
    // Entries from the second on hold a catalogue found on a volume, so the first of those is
    // preferred to the proposed folder. With the proposal alone, that is selected.
    DBEditDataPath->setCurrentIndex(DBEditDataPath->count() >= 2 ? 1 : 0);
}

void TSysLogin::TabSheetServerInitShow(QObject *)
{
    FillDataPathList();
}

void TSysLogin::QmBtnSearchClick(QObject *Sender)
{
    // The first folder in list order that holds a catalogue is selected and reported, and the
    // search ends there.
    for (int i = 0; i < DBEditDataPath->count(); ++i) {
        const QString f = DBEditDataPath->itemData(i).toString();
        if (holdsCatalogue(f)) {
            DBEditDataPath->setCurrentIndex(i);
            MsgBoxFmt(QStringLiteral("Syslogin_InitServer9"), {f}, ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
    }
    // Only a press of the button reports that nothing was found; the call made after connecting
    // stays quiet.
    if (Sender == QmBtnSearch)
        MsgBox(QStringLiteral("Syslogin_InitServer10"), ui::MB_OK | ui::MB_ICONERROR);
}

void TSysLogin::QmBtnInitServerClick(QObject *)
{
    // The item text is a message built around the folder, so the bare path is taken from the item
    // data.
    QString folder = DBEditDataPath->currentData().toString();
    if (folder.isEmpty())
        folder = DBEditDataPath->currentText();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // A folder that already holds a catalogue needs an explicit yes, and the question defaults to
    // no.
    if (holdsCatalogue(folder)
        && MsgBoxFmt(QStringLiteral("Syslogin_InitServer3"), {folder}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    if (!LoginSrvProxy)
        return;
    const QString answer = LoginSrvProxy->DataBaseInit(folder);
    // An empty answer means success; any other text is the server's message and is shown as it
    // came, behind an "@".
    MsgBox(answer.isEmpty() ? QStringLiteral("Syslogin_InitServerOk") : QStringLiteral("@") + answer,
           ui::MB_OK | ui::MB_ICONINFORMATION);
    ShowPage(TabSheet1);
    // Connects again in either case, which asks the server for its account list anew.
    QmBtnConnect->click();
}

void TSysLogin::QmBtn6Click(QObject *)
{
    ShowPage(TabSheet1);
}

bool TSysLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter only moves the focus to the connect button. Returning true keeps the key from the
        // box, so connecting takes a second action.
        if (enter && (watched == DBLookupServer || watched == DBLookupServer->lineEdit() || watched == DBCheckBoxQmSaveLastServer)) {
            QmBtnConnect->setFocus();
            return true;
        }
        if (enter && watched == DBEditKey) {
            QmBtnLogin->setFocus();
            return true;
        }
    }
    if (watched == QmBtnLogin && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        // A right click logs in as a guest of this computer.
        m_guestLogin = true;
        // Resets the flag even when the login throws, so the next ordinary click is not taken for
        // a guest login.
        const auto reset = qScopeGuard([this] { m_guestLogin = false; });
        try {
            QmBtnLoginClick(QmBtnLogin);
        } catch (...) {
            // Qt does not support exceptions leaving an event handler, so the error is handed to
            // the application's handler here.
            if (auto *app = ui::Application::instance())
                app->handleException(std::current_exception());
        }
        return true;
    }
    return TQmForm::eventFilter(watched, event);
}

void TSysLogin::keyReleaseEvent(QKeyEvent *event)
{
    FormKeyUp(event->key(), event->modifiers());
    TQmForm::keyReleaseEvent(event);
}

void TSysLogin::FormKeyUp(int key, Qt::KeyboardModifiers shift)
{
    QWidget *page = PageControl1->currentWidget();
    // Either Ctrl or Shift will do, together with F1 or F10, and only on the server page.
    if (page == TabSheet1 && (key == Qt::Key_F1 || key == Qt::Key_F10)
        && (shift & (Qt::ControlModifier | Qt::ShiftModifier))) {
        const QString win = QDir(appPath()).filePath(QStringLiteral("Win.inc"));
        if (!QFileInfo::exists(win))
            return;
        // Added once, to both lists, so that their indexes still agree. The entry lasts until
        // LoadServerList rebuilds them.
        if (DBLookupServer->findText(QStringLiteral("Win")) < 0) {
            SQLServer.append({QStringLiteral("Win"), win});
            DBLookupServer->addItem(QStringLiteral("Win"), win);
        }
        DBLookupServer->setCurrentIndex(DBLookupServer->findText(QStringLiteral("Win")));
        QmBtnConnect->click();
    } else if (page == TabSheet2 && key == Qt::Key_F8) {
        QString name;
        if (!InputQueryEx(QString(), QStringLiteral("请输入帐套名称:"), name))
            return;
        // The name lets LoadAccountList keep a row it would otherwise drop, and passing it as the
        // preferred name selects that row. A blank entry clears the name but does not reload the
        // list; cancelling changes nothing.
        HideAccName = name.trimmed();
        if (!HideAccName.isEmpty())
            LoadAccountList(HideAccName);
    } else if (key == Qt::Key_F9 && QmBtnManager) {
        // Works on any page for as long as the button exists, that is, until a connect finds that
        // this is not the server.
        QmBtnManager->setVisible(true);
    }
}
