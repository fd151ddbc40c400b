#include "support/TestPaths.h"
#include "TestApp.h"

#include "core/QmApplicationFx.h"
#include "core/QmDialogFormFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPopupFormFx.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicReport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/io/ChineseConvert.h"
#include "platform/remote/RemoteValue.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "support/FakeDataService.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <gtest/gtest.h>

// A document-like MDI child with a few named components.
class TTestBill : public TQmForm
{
    Q_OBJECT
public:
    // The title set here is the design caption: it is what Caption() gives when neither a module
    // text nor a caption row replaces it.
    explicit TTestBill(QWidget *owner = nullptr) : TQmForm(owner)
    {
        FormStyle = fsMDIChild;
        setWindowTitle(QStringLiteral("销售单"));
    }
    // Holds the name as seen inside FormCreate, so a test can tell that the form was named before
    // its create handler ran and not just by the time OpenForm returned.
    QString nameInCreate;
    // Staying at 1 after a second OpenForm shows that the open window was reused and not created
    // again.
    int creates = 0;
    QLabel *LabelName = nullptr;
    QPushButton *QmBtnSave = nullptr;
    QLabel *LabelMemo = nullptr;

    void FormCreate(QObject *Sender) override
    {
        TQmForm::FormCreate(Sender);
        nameInCreate = Name();
        ++creates;
    }

protected:
    // The object names matter more than the texts: caption rows are matched on them, so renaming a
    // component here also means changing the rows in writeCaptionTable.
    void SetupUi() override
    {
        LabelName = new QLabel(QStringLiteral("客户名称"), this);
        LabelName->setObjectName(QStringLiteral("LabelName"));
        QmBtnSave = new QPushButton(QStringLiteral("&S保存"), this);
        QmBtnSave->setObjectName(QStringLiteral("QmBtnSave"));
        LabelMemo = new QLabel(QStringLiteral("备注"), this);
        LabelMemo->setObjectName(QStringLiteral("LabelMemo"));
    }
};

// A second MDI class with no components, needed to ask for a form name that a window of a
// different class already holds.
class TTestOther : public TQmForm
{
    Q_OBJECT
public:
    explicit TTestOther(QWidget *owner = nullptr) : TQmForm(owner) { FormStyle = fsMDIChild; }
};

class TTestDialog : public TQmDialogForm
{
    Q_OBJECT
public:
    using TQmDialogForm::TQmDialogForm;
};

// Reads its rows while it is shown, in a nested loop, as the selection
// dialogs do; `whileShowing` runs inside that loop.
class TSlowShowDialog : public TQmDialogForm
{
    Q_OBJECT
public:
    using TQmDialogForm::TQmDialogForm;
    // May be left empty, in which case the nested loop just ends. It gets the dialog itself, so
    // one callback can press either button.
    std::function<void(TSlowShowDialog &)> whileShowing;
    void FormShow(QObject *Sender) override
    {
        TQmDialogForm::FormShow(Sender);
        QEventLoop loop;
        // The timer can fire only once loop.exec() below handles events, so the callback runs
        // inside the nested loop. Capturing the local loop by reference holds because exec() does
        // not return before quit() is called.
        QTimer::singleShot(0, &loop, [this, &loop] {
            if (whileShowing)
                whileShowing(*this);
            loop.quit();
        });
        loop.exec();
    }
};

// Sizes itself to its rows when shown, as the selection dialogs do.
class TGrowingDialog : public TQmDialogForm
{
    Q_OBJECT
public:
    using TQmDialogForm::TQmDialogForm;
    void FormShow(QObject *Sender) override
    {
        TQmDialogForm::FormShow(Sender);
        // Runs after the base handler, so the size changes while the dialog is already being
        // shown; ADialogGrownWhileShowingIsCentred expects exactly 520 by 440.
        resize(520, 440);
    }
};

namespace {

// Shortens the column lists below. The defaults describe a 50 character text column; the Boolean
// and Integer columns in the scale and rights answers pass size 0.
db::FieldDef field(const QString &name, db::FieldType type = db::FieldType::String, int size = 50)
{
    db::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}

// Stands in for the server: answers the rights and module statements from
// tables kept here and records what was asked.
struct FakeServer
{
    // Module pattern (":P2") -> IsChecked, for the logged-in user.
    QMap<QString, bool> rights;
    // Uses the same module pattern as key as the rights do, but answer() looks it up by the first
    // parameter, where the rights use the second.
    QMap<QString, QString> moduleText;
    // Grows in step with params: one entry in both for each statement, so equal indexes belong to
    // the same request. Comparing its size before and after a call shows whether the server was
    // asked at all.
    QStringList sqls;
    QList<QVariantList> params;
    // Number of identical rows the scale options statement returns; any count but 1 stands for an
    // ambiguous or absent machine setting.
    int scaleRows = 1;
    // Its callback keeps a pointer to this struct, so the struct must stay where it is for as long
    // as the service lives.
    std::unique_ptr<larktest::FakeDataService> service;

    // Picks the answer by a word found in the statement, testing in a fixed order, so a statement
    // holding two of the words gets the earlier branch. A statement that matches none gets a
    // packet without fields or rows.
    db::DataPacket answer(const QString &sql, const QVariantList &p)
    {
        db::DataPacket packet;
        if (sql.contains(QLatin1String("UserPower"))) {
            packet.fields = {field(QStringLiteral("PowerReadOnlyMx")), field(QStringLiteral("IsChecked"), db::FieldType::Boolean, 0)};
            // An unknown pattern gives the columns but no row, which differs from a row holding
            // false. Both have to count as no right, and the tests cover the two separately.
            if (rights.contains(p.value(1).toString()))
                packet.rows.push_back({db::Variant(QString()), db::Variant(rights.value(p.value(1).toString()))});
        } else if (sql.contains(QLatin1String("POSPC"))) {
            packet.fields = {field(QStringLiteral("IsUseBalance"), db::FieldType::Boolean, 0), field(QStringLiteral("BalanceLeft2")),
                             field(QStringLiteral("BalanceBarcodeLength"), db::FieldType::Integer, 0),
                             field(QStringLiteral("BalanceFType"), db::FieldType::Integer, 0)};
            for (int i = 0; i < scaleRows; ++i)
                packet.rows.push_back({db::Variant(true), db::Variant(QStringLiteral("28")), db::Variant(13), db::Variant(2)});
        } else if (sql.contains(QLatin1String("QmModule"))) {
            packet.fields = {field(QStringLiteral("Text"))};
            // Without an entry the answer has no row, and the form then has to find its caption
            // elsewhere.
            if (moduleText.contains(p.value(0).toString()))
                packet.rows.push_back({db::Variant(moduleText.value(p.value(0).toString()))});
        }
        return packet;
    }

    void install()
    {
        // Making the object is all it takes to connect it; no further registration follows. The
        // statement is recorded before it is answered, so params.last() is always the newest
        // request.
        service = std::make_unique<larktest::FakeDataService>([this](const QString &sql, const std::vector<db::Variant> &values) {
            QVariantList p;
            // Values are kept as text whatever their type was, so tests compare the parameters
            // with strings.
            for (const db::Variant &v : values)
                p.append(v.toString());
            sqls.append(sql);
            params.append(p);
            return answer(sql, p);
        });
        // Carries a time of day as well as a date, so that GetServerTime can be checked both with
        // and without its time part.
        service->serverTime = db::dateTimeToDays(QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    }
};

class QmFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        QmApplicationInitialize();
        SetLanguageID(2052);
        // The rights statements send this user as their first parameter unless a call names
        // another one, and the tests compare against it.
        MyLocale.LoginUserID = QStringLiteral("admin");
        MyLocale.AccountVersion = QStringLiteral("2019-01-01");
        MyLocale.AccountDataBase = QStringLiteral("LarkData");
        MyLocale.isOnline = true;
        main = new QMainWindow;
        area = new QMdiArea(main);
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        SetApplicationMainForm(main);
        // The first callback gets a window as it joins the tabs, the second as it leaves, and the
        // third does nothing here. The tabs list thus mirrors what a real tab bar would show.
        SetMDITabsLink({[this](QWidget *f) { tabs.append(f); }, [this](QWidget *f) { tabs.removeAll(f); }, [] {}});
        server.install();
        // Registration lets a form be opened by its class name as text; OpenForm("ttestbill", ...)
        // and FindFormClass depend on it.
        RegisterFormClass<TTestBill>();
        RegisterFormClass<TTestOther>();
        RegisterFormClass<TTestDialog>();
        RegisterFormClass<TSlowShowDialog>();
        RegisterFormClass<TGrowingDialog>();
    }

    void TearDown() override
    {
        // Takes the MDI area and its sub windows along, since they are its children. The tab
        // callbacks use this fixture's list, so they are replaced below before the fixture itself
        // goes.
        delete main;
        SetApplicationMainForm(nullptr);
        SetMDITabsLink({});
        server.service.reset();
        MessageDataSet.Close();
        MessageList.Clear();
        // The language and the pending name and caption outlive the fixture; a value left behind
        // would name or translate a form in the next test.
        SetLanguageID(2052);
        PendingFormName.clear();
        PendingFormCaption.clear();
    }

    // Loads just the message rows these tests compare, with a text for the first language alone.
    // In Infomain_Single the %s takes the caption of the window that is in the way. Tests that do
    // not call this see the message key itself in place of a text.
    void openMessages()
    {
        MessageDataSet.Open({{QStringLiteral("Infomain_Single"), QStringLiteral("请先关闭以下窗口:%s"), {}, {}},
                             {QStringLiteral("QmApp_Hint01"), QStringLiteral("你没有打开此窗口的权限！"), {}, {}},
                             {QStringLiteral("QmApp_Hint02"), QStringLiteral("你没有设计权限！"), {}, {}}});
    }

    QMainWindow *main = nullptr;
    QMdiArea *area = nullptr;
    QList<QWidget *> tabs;
    FakeServer server;
};

// Turns an expected refusal into a text that can be compared. Just ui::Exception and its
// subclasses are caught; another kind of exception passes through and fails the test on its own.
QString raisedText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ui::Exception &e) {
        return e.message();
    }
    // A marker and not an empty string, so a failed comparison prints plainly that the call went
    // through.
    return QStringLiteral("<nothing raised>");
}

TEST_F(QmFormTest, OpenFormNamesCaptionsAndReusesTheWindow)
{
    // The right and the module text use one key, because both statements look the module up by the
    // same pattern.
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("BillXSTH")), true);
    server.moduleText.insert(CheckUserPowerPattern(QStringLiteral("BillXSTH")), QStringLiteral("销售退货单"));

    // The blanks around the name are deliberate input: the form must be called BillXSTH without
    // them. No right type is passed, so the default one applies and the server is asked.
    auto *form = QmApplication->OpenForm<TTestBill>(QStringLiteral(" BillXSTH "));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameInCreate, QStringLiteral("BillXSTH"));
    EXPECT_EQ(form->Caption(), QStringLiteral("销售退货单"));
    ASSERT_NE(form->MdiSubWindow(), nullptr);
    EXPECT_TRUE(form->MdiSubWindow()->isMaximized());
    EXPECT_EQ(area->activeSubWindow(), form->MdiSubWindow());
    EXPECT_EQ(tabs, QList<QWidget *>{form});
    // One window opened with a right check gives one log entry, and the entry carries the
    // translated caption, not the design title.
    ASSERT_EQ(server.service->logs.size(), 1);
    EXPECT_TRUE(server.service->logs.first().startsWith(QStringLiteral("OpenForm|销售退货单|")));
    EXPECT_TRUE(PendingFormName.isEmpty());
    EXPECT_TRUE(PendingFormCaption.isEmpty());
    // The right was asked for the logged-in user and the form's own module.
    EXPECT_EQ(server.params.first(), (QVariantList{QStringLiteral("admin"), CheckUserPowerPattern(QStringLiteral("BillXSTH"))}));

    // Type 0 opens without a right, which is needed since QyStock has no rights row. It also takes
    // the activation away from the first window, so that bringing that one forward again can be
    // seen.
    auto *other = QmApplication->OpenForm<TTestOther>(QStringLiteral("QyStock"), 0);
    EXPECT_EQ(area->activeSubWindow(), other->MdiSubWindow());

    // The second call finds the open window by name, without case, and brings it forward.
    const qsizetype asked = server.sqls.size();
    EXPECT_EQ(QmApplication->OpenForm(QStringLiteral("ttestbill"), QStringLiteral("billxsth")), form);
    EXPECT_EQ(form->creates, 1);
    // This call also uses the default right type, yet sends no statement: an open window is found
    // before rights or module text are looked up.
    EXPECT_EQ(server.sqls.size(), asked);
    EXPECT_EQ(area->activeSubWindow(), form->MdiSubWindow());
    EXPECT_EQ(area->subWindowList().size(), 2);

    // GetForm without a name finds the form whose name is the class without "T".
    auto *plain = QmApplication->OpenForm<TTestBill>(QString(), 0);
    // This is a third window. It has the same class as the first but another name, so the name and
    // not the class decides whether a window is reused.
    EXPECT_EQ(plain->Name(), QStringLiteral("TestBill"));
    EXPECT_EQ(QmApplication->GetForm(FindFormClass(QStringLiteral("TTestBill")), QString()), plain);
}

// What the libraries above install stays on the application object's
// services: every session snapshot and form reaches the same object, a reset
// of the settings keeps it, and an open window takes a pending bill number
// through it.
TEST_F(QmFormTest, ServicesOutliveASettingsResetAndReachTheOpenWindow)
{
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("BillXSTH")), true);
    TQmServices &services = QmApplication->Services();
    QStringList taken;
    // Records the object it was given and the number as "name:number". Returning true reports the
    // number as taken.
    services.BillGoto = [&taken](QObject *billEvent, const QString &billNo) {
        taken << billEvent->objectName() + u':' + billNo;
        return true;
    };
    // The callback refers to the local list, while the services object lives on after the test.
    // The guard clears it even when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([&services] { services.BillGoto = nullptr; });
    // Kept by value so that the last line can put all settings back after the object is
    // overwritten with a default one.
    const TQmApplication saved = *QmApplication;
    *QmApplication = TQmApplication();
    // The checks that follow compare addresses, not contents: the reset object and the renewed
    // session must point at the very same services as before, or callbacks installed earlier would
    // be lost.
    QmApplication->RenewSession();
    EXPECT_EQ(&QmApplication->Services(), &services);
    EXPECT_EQ(QmApplication->Session()->Services.get(), &services);

    auto *form = QmApplication->OpenForm<TTestBill>(QStringLiteral("BillXSTH"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(&form->Services(), &services);
    (new QObject(form))->setObjectName(QStringLiteral("BillEvent"));
    // Only a window already open takes the number: a new one reads it itself.
    PendingBillNo = QStringLiteral("XT-0001");
    // The pending number is set after the first opening, so this second call finds the window open
    // and hands over the number. BillGoto receives the child object named BillEvent.
    EXPECT_EQ(QmApplication->OpenForm<TTestBill>(QStringLiteral("BillXSTH")), form);
    EXPECT_EQ(taken, QStringList{QStringLiteral("BillEvent:XT-0001")});
    // The number is used up; were it kept, the next window opened would take it as well.
    EXPECT_TRUE(PendingBillNo.isEmpty());

    // The shared report objects are made once and go with their owner.
    auto *owner = new QObject;
    // The owner passed on the first call decides how long the report lives; the later call without
    // an owner returns the same object.
    TSysPublicReport *report = services.CreateReport(owner);
    EXPECT_EQ(services.CreateReport(), report);
    EXPECT_EQ(services.Report(), report);
    delete owner;
    // After the owner has taken the report along, the services must give null and not the address
    // of the deleted object.
    EXPECT_EQ(services.Report(), nullptr);
    *QmApplication = saved;
}

TEST_F(QmFormTest, AnotherClassUnderTheSameNameIsRefused)
{
    openMessages();
    // Held by a TTestBill window. The same name in capitals is asked for below with another class,
    // so the clash has to be found without regard to case.
    auto *form = QmApplication->OpenForm<TTestBill>(QStringLiteral("BillXS"), 0);
    ASSERT_NE(form, nullptr);
    PendingFormCaption = QStringLiteral("left by a caller");
    EXPECT_EQ(raisedText([] { QmApplication->OpenForm<TTestOther>(QStringLiteral("BILLXS"), 0); }),
              QStringLiteral("请先关闭以下窗口:销售单"));
    // The refusal must clear the pending caption as well; otherwise the next window opened would
    // appear under a text meant for this one.
    EXPECT_TRUE(PendingFormCaption.isEmpty());
    EXPECT_EQ(area->subWindowList().size(), 1);
    // The program's own texts serve the opener as well as the change of user,
    // in every language.
    ASSERT_TRUE(LoadMessageCache((larktest::binaryDir() + QStringLiteral("/app/Resource/QmMessages.cds"))));
    // Simplified and traditional Chinese, English and French. The caption of the blocking window
    // has to appear in each, since it tells the user what to close.
    for (const int lang : {2052, 1028, 1033, 1036}) {
        SetLanguageID(lang);
        const QString text = raisedText([] { QmApplication->OpenForm<TTestOther>(QStringLiteral("BILLXS"), 0); });
        EXPECT_TRUE(text.contains(QStringLiteral("销售单"))) << lang << ' ' << text.toStdString();
        // Words for the operator or user in those languages. One text serves two situations, so it
        // may not speak of a change of user when a window was merely opened.
        for (const char *change : {"操作员", "操作員", "operator", "opérateur", "utilisateur"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(change), Qt::CaseInsensitive)) << lang << ' ' << text.toStdString();
    }
    SetLanguageID(2052);

    EXPECT_FALSE(raisedText([] { QmApplication->OpenForm(QStringLiteral("TNoSuchForm"), QStringLiteral("X"), 0); })
                     .isEmpty());
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST_F(QmFormTest, OpenRightPerRightType)
{
    openMessages();
    // A row that says false, as opposed to BillXS below, which has no row at all; both must be
    // refused with the same text.
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("BillJH")), false);
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("SysUserManger")), false);
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("Item_Hpdan")), true);

    struct Case
    {
        QString name;
        int type;
        QString error;  // empty: opens
    };
    // Worked through: BillJH has a false row, so type 6 is refused, but the same name with type 0
    // opens because no right is looked up. SysModule with type 12 is refused with the design
    // message, as the SysUserManger right is false.
    const Case cases[] = {
        {QStringLiteral("BillJH"), 6, QStringLiteral("你没有打开此窗口的权限！")},
        {QStringLiteral("BillXS"), 6, QStringLiteral("你没有打开此窗口的权限！")},  // no row: no right
        {QStringLiteral("SysModule"), 12, QStringLiteral("你没有设计权限！")},
        {QStringLiteral("Item_Hpdan"), 6, QString()},
        {QStringLiteral("BillJH"), 0, QString()},  // type 0 checks nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " type " + std::to_string(c.type));
        // Taken before the opening, so that the type 0 case can show that not one statement was
        // sent.
        const qsizetype asked = server.sqls.size();
        if (c.error.isEmpty()) {
            TQmForm *form = QmApplication->OpenForm<TTestBill>(c.name, c.type);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->Name(), c.name);
            if (c.type == 0) {
                EXPECT_EQ(server.sqls.size(), asked);
                // With no server lookup there is no module text either, so the design title stays.
                EXPECT_EQ(form->Caption(), QStringLiteral("销售单"));
            }
            // The form is freed at once, so no window of an earlier case can be found and reused
            // by a later one.
            form->Free();
        } else {
            EXPECT_EQ(raisedText([&] { QmApplication->OpenForm<TTestBill>(c.name, c.type); }), c.error);
            // A refusal must leave nothing behind under that name, or a later call could return
            // the window without asking for the right.
            EXPECT_EQ(QmApplication->GetForm(nullptr, c.name), nullptr);
        }
    }
    // Type 12 asks for the user manager's right.
    EXPECT_TRUE(std::any_of(server.params.cbegin(), server.params.cend(),
                            [](const QVariantList &p) { return p.value(1) == CheckUserPowerPattern(QStringLiteral("SysUserManger")); }));
    // Two of the cases open a window, yet one log entry is expected in all.
    EXPECT_TRUE(server.service->logs.size() == 1 && server.service->logs.first().startsWith(QStringLiteral("OpenForm|")));
}

TEST_F(QmFormTest, RightsStatementPerAccountVersion)
{
    struct Case
    {
        QString powerType, version;
        bool online;
        QString sql;
    };
    // Putting a hyphen before ModuleKey_ gives the first part of a key the leading hyphen the
    // pattern asks for. A key 012ABillXS- becomes -012ABillXS-, which PatIndex finds at position
    // 1, so the condition above 0 holds.
    const QString from = QStringLiteral("UserPower.IsChecked FROM [LarkData].dbo.UserPower UserPower\r\n WHERE "
                                        "UserID=:P1 and PatIndex(:P2, '-' + ModuleKey_)>0");
    // The account version shapes the statement. For a given type, 2016-01-01 leaves out
    // PowerReadOnlyMx and compares with like, 2018-07-10 has the column but still like, and
    // 2019-03-01 compares for equality. Without a type, 2017-05-01 cuts PowerID from its third
    // character, using mid instead of Substring when offline, while 2020-01-01 takes it whole. The
    // quote in a'b must arrive doubled.
    const Case cases[] = {
        {QStringLiteral("acOpen"), QStringLiteral("2019-03-01"), true,
         QStringLiteral("SELECT UserPower.PowerReadOnlyMx,") + from + QStringLiteral(" and PowerID='acOpen'")},
        {QStringLiteral("acOpen"), QStringLiteral("2018-07-10"), true,
         QStringLiteral("SELECT UserPower.PowerReadOnlyMx,") + from + QStringLiteral(" and PowerID like '%acOpen'")},
        {QStringLiteral("acOpen"), QStringLiteral("2016-01-01"), true,
         QStringLiteral("SELECT ") + from + QStringLiteral(" and PowerID like '%acOpen'")},
        {QString(), QStringLiteral("2017-05-01"), true,
         QStringLiteral("SELECT Substring(PowerID,3,100) as PowerID,UserPower.PowerReadOnlyMx,") + from},
        {QString(), QStringLiteral("2017-05-01"), false,
         QStringLiteral("SELECT mid(PowerID,3,100) as PowerID,UserPower.PowerReadOnlyMx,") + from},
        {QString(), QStringLiteral("2020-01-01"), true, QStringLiteral("SELECT PowerID,UserPower.PowerReadOnlyMx,") + from},
        {QStringLiteral("a'b"), QStringLiteral("2020-01-01"), true,
         QStringLiteral("SELECT UserPower.PowerReadOnlyMx,") + from + QStringLiteral(" and PowerID='a''b'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.powerType + QLatin1Char('/') + c.version).toStdString());
        EXPECT_EQ(CheckUserPowerSQL(c.powerType, c.version, QStringLiteral("LarkData"), c.online), c.sql);
    }
    // Inside square brackets a closing bracket is doubled, so a]b is written [a]]b]. An empty
    // version must be accepted too.
    EXPECT_TRUE(CheckUserPowerSQL(QString(), QString(), QStringLiteral("a]b"), true).contains(QLatin1String("[a]]b]")));

    // The pattern wants a hyphen, three digits, one letter, the name and a closing hyphen. The two
    // hyphens keep BillXS from matching BillXSTH: after BillXS comes T there, not a hyphen.
    EXPECT_EQ(CheckUserPowerPattern(QStringLiteral("BillXS")), QStringLiteral("%-[0-9][0-9][0-9][A-Z]BillXS-"));
    // An underscore is a wildcard in a pattern and would match any character, so it is put in
    // brackets to stand for itself; the next line does the same for the percent sign and the
    // opening bracket.
    EXPECT_EQ(CheckUserPowerPattern(QStringLiteral("Item_Hpdan")), QStringLiteral("%-[0-9][0-9][0-9][A-Z]Item[_]Hpdan-"));
    EXPECT_EQ(CheckUserPowerPattern(QStringLiteral("a%b[c")), QStringLiteral("%-[0-9][0-9][0-9][A-Z]a[%]b[[]c-"));
}

TEST_F(QmFormTest, CheckUserPowerDecisionAndMessage)
{
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("BillXS")), true);
    server.rights.insert(CheckUserPowerPattern(QStringLiteral("BillJH")), false);
    QStringList shown;
    // Catches the boxes instead of showing them, which would block the test, and answers OK. The
    // earlier handler is put back below, because this one refers to a local list.
    auto previous = ui::setMessageBoxHandler([&shown](const ui::MessageBoxRequest &r) {
        shown.append(r.text.trimmed());
        return ui::IDOK;
    });
    EXPECT_TRUE(QmApplication->CheckUserPower(QStringLiteral("BillXS"), QStringLiteral("acOpen"), true));
    EXPECT_FALSE(QmApplication->CheckUserPower(QStringLiteral("BillJH"), QStringLiteral("acOpen"), false));
    // Neither a granted right nor a refusal with the third argument false may show a message.
    EXPECT_TRUE(shown.isEmpty());
    // A module without a row is refused, this time with a message. The fourth argument replaces
    // the logged-in user, which the first parameter of the statement confirms below.
    EXPECT_FALSE(QmApplication->CheckUserPower(QStringLiteral("NoRow"), QStringLiteral("acOpen"), true, QStringLiteral("u2")));
    EXPECT_EQ(shown, QStringList{QStringLiteral("你没有权限使用此功能，请与系统管理员联系！")});
    EXPECT_EQ(server.params.last().value(0), QStringLiteral("u2"));
    ui::setMessageBoxHandler(previous);

    EXPECT_EQ(QmApplication->GetServerTime(true), QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)));
    // With false the time of day is cut off, so 10:20:30 becomes midnight of the same date.
    EXPECT_EQ(QmApplication->GetServerTime(false), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
}

TEST_F(QmFormTest, ScaleOptionsOnlyFromOneMachineRow)
{
    // The application object is shared between tests, so the option is first set to the value that
    // the next check relies on.
    QmApplication->PiScaleUse = false;
    QmApplication->PiScaleLeft2.clear();
    // Two rows leave it open which one applies, so the options must stay as they were even though
    // both rows say true.
    server.scaleRows = 2;
    QmApplication->GetScaleOption();
    EXPECT_FALSE(QmApplication->PiScaleUse);
    EXPECT_EQ(server.params.last(), QVariantList{QStringLiteral("ALLMACHINESET")});

    server.scaleRows = 1;
    QmApplication->GetScaleOption();
    EXPECT_TRUE(QmApplication->PiScaleUse);
    EXPECT_EQ(QmApplication->PiScaleLeft2, QStringLiteral("28"));
    EXPECT_EQ(QmApplication->PiScaleBarLen, 13);
    EXPECT_EQ(QmApplication->PiScaleBarType, 2);
}

TEST_F(QmFormTest, DialogsRunModallyAndAreFreed)
{
    // The zero timer waits for the dialog's own event loop, so the checks run while the dialog is
    // up. The click at the end is what lets OpenForm return.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TQmDialogForm *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Name(), QStringLiteral("PickOne"));
        EXPECT_EQ(dialog->QmBtnOk->text(), QStringLiteral("&O确定"));
        EXPECT_EQ(dialog->QmBtnCancel->text(), QStringLiteral("&C取消"));
        dialog->QmBtnOk->click();
    });
    // A dialog has been run and freed by the time OpenForm returns, so the result is null and not
    // a pointer to a deleted form.
    EXPECT_EQ(QmApplication->OpenForm<TTestDialog>(QStringLiteral("PickOne"), 0), nullptr);
    EXPECT_EQ(QmApplication->GetForm(nullptr, QStringLiteral("PickOne")), nullptr);

    // With the third argument false the dialog is made but not shown, and the caller gets it to
    // run and to delete.
    auto *kept = QmApplication->OpenForm<TTestDialog>(QStringLiteral("PickTwo"), 0, false);
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isVisible());
    QTimer::singleShot(0, kept, [kept] { kept->reject(); });
    EXPECT_EQ(kept->ShowModal(), ui::mrCancel);
    delete kept;
}

// A button pressed while the dialog is still reading its rows ends the run
// once the dialog is up, instead of leaving the run waiting on a hidden
// window.
TEST_F(QmFormTest, AModalResultSetWhileShowingEndsTheRun)
{
    for (const int button : {ui::mrOk, ui::mrCancel}) {
        // Made afresh in each pass, so no result or state from the OK pass can help the Cancel
        // pass.
        auto *dialog = QmApplication->OpenForm<TSlowShowDialog>(QStringLiteral("PickSlow"), 0, false);
        ASSERT_NE(dialog, nullptr);
        // The click comes inside FormShow's nested loop, before the dialog has finished showing.
        // The result set then must still be seen once showing is over.
        dialog->whileShowing = [button](TSlowShowDialog &d) {
            (button == ui::mrOk ? d.QmBtnOk : d.QmBtnCancel)->click();
        };
        // Fails instead of hanging should the run never end.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, dialog, [dialog] {
            ADD_FAILURE() << "the modal run did not end";
            // Cleared first, since showing the dialog again for the rescue would otherwise press
            // the button once more. The mrAbort result differs from both buttons, so the
            // comparison below fails as well.
            dialog->whileShowing = nullptr;
            dialog->show();
            dialog->done(ui::mrAbort);
        });
        guard.start(10000);
        EXPECT_EQ(dialog->ShowModal(), button);
        EXPECT_FALSE(dialog->isVisible());
        delete dialog;
    }
}

// A dialog shown for every sale (the till's settlement) keeps its native
// window between runs: each run ends with the result asked for and the
// dialog's finished signal, and the window is not built again.
TEST_F(QmFormTest, AModalRunEndsWithoutGivingUpItsWindow)
{
    auto *dialog = QmApplication->OpenForm<TTestDialog>(QStringLiteral("PickAgain"), 0, false);
    ASSERT_NE(dialog, nullptr);
    std::vector<int> finished;
    QObject::connect(dialog, &QDialog::finished, dialog, [&finished](int r) { finished.push_back(r); });
    int accepted = 0;
    QObject::connect(dialog, &QDialog::accepted, dialog, [&accepted] { ++accepted; });
    // Counts the event Qt sends just before a native window is destroyed. It returns false so that
    // the event still reaches the window.
    struct SurfaceGone : QObject
    {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::PlatformSurface
                && static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                ++n;
            return false;
        }
    } gone;
    const int results[] = {ui::mrOk, ui::mrYes, ui::mrCancel, ui::mrOk};
    for (const int r : results) {
        QTimer::singleShot(0, dialog, [dialog, r, &gone] {
            ASSERT_NE(dialog->windowHandle(), nullptr);
            // Done inside the run, when the native window is sure to exist. Installing the same
            // filter again in later runs does not count an event twice, as Qt keeps one entry per
            // filter object.
            dialog->windowHandle()->installEventFilter(&gone);
            dialog->SetModalResult(r);
        });
        EXPECT_EQ(dialog->ShowModal(), r);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->ModalResult(), r);
    }
    // Compares order and number too: one finished signal per run, neither missing nor doubled,
    // each with the result that was set.
    EXPECT_EQ(finished, std::vector<int>(std::begin(results), std::end(results)));
    // Two of the four runs use mrOk. The mrYes run ends the dialog just the same but does not
    // count as accepted.
    EXPECT_EQ(accepted, 2);  // mrOk is QDialog's Accepted
    EXPECT_EQ(gone.n, 0);
    dialog->windowHandle()->removeEventFilter(&gone);
    // Outside a modal run the dialog still closes as a window does.
    dialog->show();
    dialog->done(ui::mrOk);
    EXPECT_FALSE(dialog->isVisible());
    delete dialog;
}

// Run again and again, a dialog's table keeps its headers where they were and
// gives one that was hidden and shown again meanwhile its room back; the
// window it blocks hears of it, as it always did.
TEST_F(QmFormTest, AModalRunShownAgainKeepsItsTablesLaidOut)
{
    auto *dialog = QmApplication->OpenForm<TTestDialog>(QStringLiteral("PickTable"), 0, false);
    ASSERT_NE(dialog, nullptr);
    // Lives on the stack, so the dialog with its table is deleted at the end of the test, before
    // the model goes.
    QStandardItemModel model(3, 2);
    auto *table = new QTableView(dialog);
    table->setModel(&model);
    table->setGeometry(10, 10, 300, 200);
    // A second top-level window outside the dialog. A modal run blocks it and then releases it,
    // and the filter below notes both events.
    QWidget other;
    other.show();
    struct Told : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked)
                seen << QString::number(int(e->type()));
            return false;
        }
    } toldWindow;
    other.installEventFilter(&toldWindow);
    struct Layout
    {
        QRect viewport, top, left;
        bool operator==(const Layout &) const = default;
    };
    const auto layout = [table] {
        return Layout{table->viewport()->geometry(), table->horizontalHeader()->geometry(), table->verticalHeader()->geometry()};
    };
    // Runs the dialog once, calls the function given while it is up and then ends it with mrOk, so
    // geometry is read from a table that is on screen.
    const auto run = [dialog](std::function<void()> inside) {
        QTimer::singleShot(0, dialog, [dialog, inside] {
            inside();
            dialog->SetModalResult(ui::mrOk);
        });
        return dialog->ShowModal();
    };
    Layout first, again;
    EXPECT_EQ(run([&] { first = layout(); }), ui::mrOk);
    ASSERT_GT(first.top.height(), 0);
    // Makes sure the starting layout is a real one before others are compared with it. QRect's
    // bottom() is the last row inside, so a header with top 1 and height 24 ends at 24 and the
    // viewport begins at 25.
    ASSERT_EQ(first.viewport.top(), first.top.bottom() + 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A new row gives the view a reason to lay itself out again between runs; the header and
        // viewport must still come out the same.
        model.appendRow(new QStandardItem(QStringLiteral("row")));
        EXPECT_EQ(run([&] { again = layout(); }), ui::mrOk);
        EXPECT_EQ(again.viewport, first.viewport);
        EXPECT_EQ(again.top, first.top);
    }
    // Hidden on its own while the dialog is away, its room goes; shown
    // again, it has it back as the dialog shows.
    table->horizontalHeader()->hide();
    // Forces the layout while the dialog is hidden, so that the viewport moves up into the
    // header's place before the header is shown again.
    table->doItemsLayout();
    EXPECT_LT(table->viewport()->geometry().top(), first.viewport.top());
    table->horizontalHeader()->show();
    EXPECT_EQ(run([&] { again = layout(); }), ui::mrOk);
    EXPECT_EQ(again.viewport, first.viewport);
    EXPECT_EQ(again.top, first.top);
    // Five runs took place: the first, three in the loop and the last one. Each tells the other
    // window twice, blocked and unblocked, which makes ten.
    EXPECT_EQ(toldWindow.seen.size(), 2 * 5);
    EXPECT_TRUE(toldWindow.seen.startsWith(QString::number(int(QEvent::WindowBlocked))));
    delete dialog;
}

// A dialog that grows in its show handler is centred at the size it ends up
// with, so its buttons do not hang below the screen.
TEST_F(QmFormTest, ADialogGrownWhileShowingIsCentred)
{
    auto *dialog = QmApplication->OpenForm<TGrowingDialog>(QStringLiteral("PickGrown"), 0, false);
    ASSERT_NE(dialog, nullptr);
    dialog->Position = poScreenCenter;
    QRect shown;
    // The geometry has to be read while the dialog is up, after its show handler has resized it.
    QTimer::singleShot(0, dialog, [dialog, &shown] {
        shown = dialog->geometry();
        dialog->reject();
    });
    dialog->ShowModal();
    const QRect screen = dialog->screen()->availableGeometry();
    EXPECT_EQ(shown.size(), QSize(520, 440));
    // The tolerance is a few pixels. A dialog placed first and then grown by 200 pixels to the
    // right would have its centre off by 100 and fail here.
    EXPECT_LE((shown.center() - screen.center()).manhattanLength(), 8);
    delete dialog;
}

TEST_F(QmFormTest, PlaceholderStandsInForAClass)
{
    // The arguments are the class name to answer to, the window style and the ancestors that
    // InheritsFrom should confirm, though no such C++ class takes part.
    RegisterPlaceholderFormClass(QStringLiteral("TBillXS"), fsMDIChild, {QStringLiteral("TQmBillStock")});
    TQmForm *form = QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXSTH"), 0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->ClassName(), QStringLiteral("TBillXS"));
    EXPECT_TRUE(form->InheritsFrom(QStringLiteral("TQmBillStock")));
    auto *label = ui::FindChildByName<QLabel>(form, QStringLiteral("LabelPlaceholder"));
    ASSERT_NE(label, nullptr);
    // Without a caption of its own the window is named by its form name; it
    // says it is not built yet, and names its class only for the developer.
    EXPECT_EQ(form->Caption(), QStringLiteral("BillXSTH"));
    EXPECT_TRUE(label->text().contains(QLatin1String("BillXSTH")));
    EXPECT_FALSE(label->text().contains(QLatin1String("TBillXS")));
    // Its hint, which the status bar shows, is the user's caption.
    EXPECT_EQ(label->toolTip(), form->Caption());
    EXPECT_TRUE(label->whatsThis().contains(QLatin1String("TBillXS")));
    // With a caption (the command's) it shows that.
    PendingFormCaption = QStringLiteral("销售退货单");
    TQmForm *other = QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXSTH2"), 0);
    EXPECT_EQ(other->Caption(), QStringLiteral("销售退货单"));
    EXPECT_TRUE(ui::FindChildByName<QLabel>(other, QStringLiteral("LabelPlaceholder"))->text().contains(QStringLiteral("销售退货单")));
    // Another stand-in class under the same name is another class.
    RegisterPlaceholderFormClass(QStringLiteral("TBillJH"));
    // Both names lead to the placeholder, so the registered class name has to be compared to see
    // that they differ. The messages are not loaded here, hence the bare key.
    EXPECT_EQ(raisedText([] { QmApplication->OpenForm(QStringLiteral("TBillJH"), QStringLiteral("BillXSTH"), 0); }),
              QStringLiteral("Infomain_Single"));
    // These two classes are registered by this test alone and TearDown does not remove them, so
    // they are taken out here.
    UnregisterFormClass(QStringLiteral("TBillXS"));
    UnregisterFormClass(QStringLiteral("TBillJH"));
}

TEST_F(QmFormTest, ClosingMdiChildrenFreesThemExceptTheDesktop)
{
    auto *bill = QmApplication->OpenForm<TTestBill>(QStringLiteral("BillXS"), 0);
    // TTestOther has no closing code of its own; the form name SysPath is what marks this window
    // as the desktop.
    auto *desktop = QmApplication->OpenForm<TTestOther>(QStringLiteral("SysPath"), 0);
    ASSERT_EQ(tabs.size(), 2);
    // Becomes null when the form is deleted, so the check below does not have to touch a freed
    // object.
    QPointer<TQmForm> billGuard(bill);
    bill->MdiSubWindow()->close();
    // Deletion asked for with deleteLater waits for an event loop that this test does not enter,
    // so the pending deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(billGuard.isNull());
    EXPECT_EQ(tabs, QList<QWidget *>{desktop});
    EXPECT_EQ(area->subWindowList().size(), 1);

    desktop->MdiSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area->subWindowList().size(), 1);
    // Closing the desktop minimises it: the sub window stays in the area and the tab stays in the
    // list.
    EXPECT_TRUE(desktop->MdiSubWindow()->isMinimized());
    EXPECT_EQ(tabs.size(), 1);
}

// Adds a private application folder to the base fixture. Nothing is in its Resource folder until a
// test calls writeCaptionTable, so the case of a missing caption file can be tested too.
class TranslationTest : public QmFormTest
{
protected:
    void SetUp() override
    {
        QmFormTest::SetUp();
        // Captions come from the file unless a test connects a server.
        server.service.reset();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("Resource"));
        savedAppPath = MyLocale.AppPath;
        MyLocale.AppPath = dir.path() + QLatin1Char('/');
        // Captions read earlier are forgotten, so each test sees its own folder and not rows kept
        // from the test before.
        ResetFormDataCache();
    }
    void TearDown() override
    {
        MyLocale.AppPath = savedAppPath;
        // Comes after the path is put back, so captions loaded later are read from the restored
        // folder and not kept from the temporary one.
        ResetFormDataCache();
        QmFormTest::TearDown();
    }

    // Writes the caption file with gaps on purpose: the form caption has no English text, the
    // button has no French one, and LabelMemo appears only under another form class. The fallback
    // checks rest on these gaps.
    void writeCaptionTable()
    {
        db::ClientDataSet ds;
        // The number at the end of a column is the language it serves; ObjC columns hold captions.
        // The order must match the values in the rows below, which are filled in by position.
        ds.FieldDefs = {field(QStringLiteral("FormClass")), field(QStringLiteral("ObjName")), field(QStringLiteral("ObjClass")),
                        field(QStringLiteral("ObjC2052")), field(QStringLiteral("ObjH2052")), field(QStringLiteral("ObjC1028")),
                        field(QStringLiteral("ObjC1033")), field(QStringLiteral("ObjC1036"))};
        ds.CreateDataSet();
        const QStringList rows[] = {
            {"TTestBill", "Caption", "TTestBill", "销售单据", "", "", "", "Facture"},
            {"TTestBill", "LabelName", "TLabel", "客户", "", "", "Customer", "Client"},
            {"TTestBill", "QmBtnSave", "TQmBtn", "&S保存", "", "", "&Save", ""},
            {"TOtherForm", "LabelMemo", "TLabel", "备注", "", "", "Other form's memo", ""},
        };
        for (const QStringList &row : rows) {
            ds.Append();
            for (int i = 0; i < row.size(); ++i)
                ds.fieldAt(i).setAsString(row.at(i));
            ds.Post();
        }
        ds.SaveToFile(dir.path() + QStringLiteral("/Resource/QmFormData.cds"));
    }

    QTemporaryDir dir;
    QString savedAppPath;
};

// The two Chinese forms are converted character by character, and this runs without a caption
// file. The way back must restore the texts exactly.
TEST_F(TranslationTest, SwitchingToTraditionalAndBackMapsCaptions)
{
    if (!io::chineseConversionAvailable())
        GTEST_SKIP() << "no character mapping on this machine";
    // No caption table exists: mapping between the two Chinese forms needs none.
    auto *form = CreateForm(new TTestBill);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("客户名称"));
    EXPECT_EQ(form->FormLangID, 2052);

    SetLanguageID(1028);
    // Carries the new language to a form that is already open; FormLangID afterwards tells which
    // language the form now shows.
    form->SetControlFont(form);
    EXPECT_EQ(form->FormLangID, 1028);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("客戶名稱"));
    // Unchanged, because these two characters are written alike in both forms and the access key
    // before them is left alone.
    EXPECT_EQ(form->QmBtnSave->text(), QStringLiteral("&S保存"));
    EXPECT_EQ(form->Caption(), QStringLiteral("銷售單"));

    SetLanguageID(2052);
    form->SetControlFont(form);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("客户名称"));
    EXPECT_EQ(form->Caption(), QStringLiteral("销售单"));
    EXPECT_EQ(form->FormLangID, 2052);
    delete form;
}

TEST_F(TranslationTest, CaptionRowsHashRowsAndFallbacks)
{
    writeCaptionTable();
    // The "#" before the object name makes this a caption for that component in general, not tied
    // to one form class.
    MessageList.SetValue(QStringLiteral("#QmBtnSave"), QStringLiteral("&Save it"));
    int faceAfter = 0;
    SetLanguageID(1033);
    auto *form = new TTestBill;
    // Set before CreateForm, since the first translation happens in there and the hook would
    // otherwise miss it.
    form->QmEvent->QmSetFormFaceAfter = [&faceAfter](QObject *) { ++faceAfter; };
    CreateForm(form);
    EXPECT_EQ(faceAfter, 1);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("Customer"));
    // A "#" row overrides the form's own row.
    EXPECT_EQ(form->QmBtnSave->text(), QStringLiteral("&Save it"));
    // No row for this class: the design text stays (another class's row does not count).
    EXPECT_EQ(form->LabelMemo->text(), QStringLiteral("备注"));
    // No English caption: the simplified one.
    EXPECT_EQ(form->Caption(), QStringLiteral("销售单据"));

    SetLanguageID(1036);
    form->SetControlFont(form);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("Client"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Facture"));

    // A language without a caption column of its own reads the simplified one.
    SetLanguageID(3076);
    form->SetControlFont(form);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("客户"));
    // The form notes the language asked for, 3076, although its texts came from the simplified
    // column; FormLangID is not the column used.
    EXPECT_EQ(form->FormLangID, 3076);
    delete form;
}

TEST_F(TranslationTest, CaptionRowsFromTheServerWhenConnected)
{
    QStringList asked;
    // Replies with one row for whatever form class is asked for, and records the class, so the
    // test can count the requests.
    larktest::FakeDataService connected([&asked](const QString &, const std::vector<db::Variant> &params) {
                           const QString formClass = params.at(0).toString();
                           asked.append(formClass);
                           db::DataPacket p;
                           p.fields = {field(QStringLiteral("FormClass")), field(QStringLiteral("ObjName")),
                                       field(QStringLiteral("ObjC2052")), field(QStringLiteral("ObjC1033"))};
                           p.rows.push_back({db::Variant(formClass), db::Variant(QStringLiteral("LabelName")),
                                             db::Variant(QStringLiteral("客户")), db::Variant(QStringLiteral("Customer"))});
                           return p;
                       });
    SetLanguageID(1033);
    TQmForm *form = CreateForm(new TTestBill);
    EXPECT_EQ(asked, QStringList{QStringLiteral("TTestBill")});
    // The component is called LabelName; asking in small letters shows that the lookup ignores
    // case.
    EXPECT_EQ(ui::FindChildByName<QLabel>(form, QStringLiteral("labelname"))->text(), QStringLiteral("Customer"));
    delete form;

    // The console user works without the server: the cached file, missing here.
    MyLocale.LoginUserID = QStringLiteral("Console");
    EXPECT_THROW(CreateForm(new TTestBill), std::exception);
    // Still one request: for this user the server was not tried before the missing file failed the
    // creation.
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(TranslationTest, MissingCaptionFileFailsTheCreation)
{
    // English needs the caption table, unlike the step between the two Chinese forms, and no table
    // was written for this test.
    SetLanguageID(1033);
    EXPECT_THROW(CreateForm(new TTestBill), std::exception);
    EXPECT_TRUE(PendingFormName.isEmpty());
}

TEST_F(TranslationTest, DataSetsBindAndButtonsGrow)
{
    // The client dataset class installs the binder; here a stand-in dataset.
    SetFormDataSetBinder([](QObject *c) {
        if (!c->property("isDataSet").toBool())
            return false;
        // Just a dataset that is closed and has no provider gets the default one. The three
        // datasets below cover that case, a provider already set, and an open dataset.
        if (!c->property("Active").toBool() && c->property("ProviderName").toString().isEmpty())
            c->setProperty("ProviderName", QStringLiteral("DSPDBSrv"));
        return true;
    });
    auto *form = new TTestBill;
    auto makeSet = [form](const char *name, const QString &provider, bool active) {
        auto *ds = new QObject(form);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setProperty("isDataSet", true);
        ds->setProperty("ProviderName", provider);
        ds->setProperty("Active", active);
        return ds;
    };
    QObject *closed = makeSet("SqlMaster", QString(), false);
    QObject *other = makeSet("SqlOther", QStringLiteral("DSPOther"), false);
    QObject *open = makeSet("SqlOpen", QString(), true);
    auto makeBtn = [form](const char *name, int height) {
        auto *b = new QPushButton(form);
        b->setObjectName(QString::fromLatin1(name));
        // The property makes a plain QPushButton count as a TQmBtn. The button named Plain lacks
        // it and must keep its height.
        b->setProperty("qmClassName", QStringLiteral("TQmBtn"));
        b->resize(75, height);
        return b;
    };
    QPushButton *low = makeBtn("QmBtnLow", 24);
    QPushButton *thirty = makeBtn("QmBtn30", 30);
    auto *plain = new QPushButton(form);
    plain->setObjectName(QStringLiteral("Plain"));
    plain->resize(75, 24);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    CreateForm(form);
    // The binder is shared by all forms, so it is taken out as soon as this form has been created.
    SetFormDataSetBinder({});

    EXPECT_EQ(closed->property("ProviderName").toString(), QStringLiteral("DSPDBSrv"));
    EXPECT_EQ(other->property("ProviderName").toString(), QStringLiteral("DSPOther"));
    EXPECT_EQ(open->property("ProviderName").toString(), QString());
    // The growth is not a fixed amount: 24 becomes 27, which is 3 more, while 30 becomes 32, which
    // is 2 more.
    EXPECT_EQ(low->height(), 27);
    EXPECT_EQ(thirty->height(), 32);
    EXPECT_EQ(plain->height(), 24);
    delete form;
}

TEST_F(QmFormTest, SizeableWindowsGetTheirSavedSize)
{
    auto make = [] {
        auto *f = new TQmForm;
        return f;
    };
    PendingFormName = QStringLiteral("SizedForm");
    TQmForm *first = CreateForm(make());
    first->resize(640, 480);
    SaveFormSize(first);
    delete first;

    // The name has to be given again, because creating the first form used it up. The saved size
    // is found through this name, so the same text must be used both times.
    PendingFormName = QStringLiteral("SizedForm");
    TQmForm *second = CreateForm(make());
    EXPECT_EQ(second->size(), QSize(640, 480));
    delete second;
}

TEST_F(QmFormTest, PopupFormReturnsItsModalResult)
{
    auto *host = new QPushButton(main);
    host->setGeometry(20, 20, 100, 24);
    auto *popup = CreateForm(new TQmPopupForm(main));
    // Gives the popup time to come up before the result is set, as Execute returns only when the
    // popup closes.
    QTimer::singleShot(20, popup, [popup] { popup->SetModalResult(ui::mrOk); });
    EXPECT_TRUE(popup->Execute(host));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->HostControl, host);
    // Hidden without a result, as when the user clicks elsewhere; Execute must then return false
    // and not repeat the mrOk of the first run.
    QTimer::singleShot(20, popup, [popup] { popup->hide(); });
    EXPECT_FALSE(popup->Execute(host));
    delete popup;
}

TEST_F(QmFormTest, ExceptionTextsForTheUser)
{
    QString detail;
    // This local name hides the fixture's server, which the test does not need. The user should
    // see just the part after the English prefix, while the detail keeps the whole text.
    const auto server = std::make_exception_ptr(
        remote::Error(remote::ErrorKind::Server, QStringLiteral("An exception was raised on the server: 单据已审核")));
    EXPECT_EQ(ApplicationExceptionText(server, &detail), QStringLiteral("单据已审核"));
    EXPECT_TRUE(detail.endsWith(QStringLiteral("An exception was raised on the server: 单据已审核")));

    const auto bcd = std::make_exception_ptr(db::DataSetError(QStringLiteral("'1e30' is not a valid BCD value for field 'S_Sl'")));
    // The technical message is replaced by one about a number out of range. The message texts are
    // not loaded here, so the key stands in its place, followed by a line break.
    EXPECT_EQ(ApplicationExceptionText(bcd), QStringLiteral("QmApp_NUM_OUT_OF_RANGE\r\n"));

    QList<ui::MessageBoxRequest> shown;
    auto previous = ui::setMessageBoxHandler([&shown](const ui::MessageBoxRequest &r) {
        shown.append(r);
        return ui::IDOK;
    });
    QmApplication->ApplicationEventsException(server);
    ui::setMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text.trimmed(), QStringLiteral("单据已审核"));
    EXPECT_TRUE(shown.first().detail.contains(QLatin1String("An exception was raised on the server")));
    EXPECT_TRUE(shown.first().flags & ui::MB_ICONERROR);
}

TEST_F(QmFormTest, NoExceptionEscapesTheEventLoop)
{
    QList<ui::MessageBoxRequest> shown;
    auto previous = ui::setMessageBoxHandler([&shown](const ui::MessageBoxRequest &r) {
        shown.append(r);
        return ui::IDOK;
    });
    // Thrown from a timer callback, so the exception comes up inside the event loop, where no code
    // of the test could catch it.
    QTimer::singleShot(0, [] {
        throw remote::Error(remote::ErrorKind::Server, QStringLiteral("An exception was raised on the server: 库存不足"));
    });
    // EAbort ends an action silently: it must be caught like the other one but show no box, so one
    // box is expected for two exceptions.
    QTimer::singleShot(0, [] { throw ui::EAbort(); });
    // Runs the event loop long enough for both zero timers to fire.
    QTest::qWait(30);
    ui::setMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().text.trimmed(), QStringLiteral("库存不足"));
}

TEST_F(QmFormTest, MenuItemsJoinNumbered)
{
    QWidget owner;
    QMenu from, to(&owner);
    int fired = 0;
    QAction *print = from.addAction(QStringLiteral("打印"));
    QObject::connect(print, &QAction::triggered, [&fired] { ++fired; });
    from.addSeparator();
    QAction *hidden = from.addAction(QStringLiteral("导出"));
    hidden->setVisible(false);
    from.addSeparator();
    to.addAction(QStringLiteral("原有"));

    // Joined to the one existing entry are the print item, the separator and the hidden item, four
    // in all. Numbers start at 1 in the text and at 0 in the object name.
    TQmApplication::QmMenuJoinPopupItem(&from, &to);
    const QList<QAction *> items = to.actions();
    ASSERT_EQ(items.size(), 4);  // the trailing separator goes
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("&1.打印"));
    EXPECT_EQ(items.at(1)->objectName(), QStringLiteral("USER0"));
    EXPECT_TRUE(items.at(2)->isSeparator());
    // The separator takes no number, while the hidden item does and stays hidden, so the numbers
    // of the items do not depend on what is visible.
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("&2.导出"));
    EXPECT_FALSE(items.at(3)->isVisible());
    // Triggering the joined item must run the handler connected to the original action.
    items.at(1)->trigger();
    EXPECT_EQ(fired, 1);
}

}  // namespace

#include "QmFormTest.moc"
