// Saving a sales bill of the demo firm on a real larksrv: the save checks as a
// table of bill states and messages, the stock held while lines are typed,
// the stock warning with a supervisor's approval, and typed goods codes.

#include "support/TestPaths.h"
#include "BillTestSupport.h"
#include "ModalScript.h"

#include "components/grid/DBGridQm.h"

#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/SysCheckPassFr.h"
#include "core/SysPublicFx.h"
#include "documents/QyStockWarnFr.h"
#include "platform/ui/Exceptions.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"
#include "support/SessionValues.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace billtest;

namespace {

// How the user's session treats a zero quantity: 0 refused, 1 asked about, 2 allowed.
void zeroQtyRule(int rule)
{
    // Changes the rule in the current session only; a case that needs it sets it before typing its
    // line, and the next SetUp logs in anew.
    larktest::UseSession([rule](TQmSession &s) { s.Power.PIBillQtyValidaZero = rule; });
}

// Gives the tests a way to set members of the bill form that a derived window would set for
// itself.
class TCheckBill : public TQmBillBase
{
public:
    using TQmBillBase::TQmBillBase;
    void setPickField(const QString &f) { QmDeltailPickField = f; }
    void setScpcType(int t) { FCalcScpcType = t; }
};

void click(QWidget *w, const char *button)
{
    // Buttons are found by object name. A missing one records a failure and leaves only this
    // helper; the caller carries on.
    auto *b = w->findChild<QPushButton *>(QLatin1String(button));
    ASSERT_TRUE(b) << button;
    b->click();
}

// The click runs the OK handler at once, so a refusal raised there comes out of this function as
// an exception. The supervisor test relies on that for the clerk's attempt.
void approve(QWidget *w, const QString &user, const QString &password)
{
    w->findChild<QLineEdit *>(QStringLiteral("DBEditUserID"))->setText(user);
    w->findChild<QLineEdit *>(QStringLiteral("DBEditPassword"))->setText(password);
    click(w, "QmBtnOk");
}

// One article of the demo firm as the tests sell it. The stock is in base units and, as the unit
// is chosen with rate 1, also in the unit the lines use.
struct Goods
{
    QString ckbh, hpbh, unit;
    double stock = 0;
};

// Runs a real sales bill against a server shared by the whole suite: SetUp logs in, picks an
// article in stock and a customer, and leaves a new header in insert state. Tests add lines with
// addLine, call save, and judge the outcome by the message from errorOf and the rows found on the
// server. The helpers are public because the functions in the table of save cases reach them
// through a BillChecks reference.
class BillChecks : public larktest::ServerSuite
{
protected:
    // The server starts once for all tests, so rows one test writes are still there for the next.
    // Tests therefore look up their own bill by its guid and do not count all bills.
    static void SetUpTestSuite()
    {
        ensureApp();
        startSuiteServer();
        LoadMessageCache((larktest::binaryDir() + QStringLiteral("/app/Resource/QmMessages.cds")));
    }

public:
    void SetUp() override
    {
        // A server that did not start leaves the port at 0; stopping here gives the reason instead
        // of a failed login.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        QmApplicationInitialize();
        *QmApplication = TQmApplication();
        *QmPower = TQmPower();
        sysData = larktest::LoginAsSystem(port);
        InstallQmApplyUpdates();
        // The lookup lists the lines check their warehouse against.
        CreateSysPublic()->QmOpenDefaultData();
        *QmPower = TQmPower();
        TDataSetQm rows;
        // Wants goods with positive stock, no batch text in Scpc, a unit of rate 1, not a package
        // (type 3) and not stopped. With rate 1 a line quantity equals its base quantity, so stock
        // + 5 is exactly 5 too many.
        OpenSQL(QStringLiteral("select top 1 i.Ckbh, i.Hpbh, i.S_KCSL, e.UnitName from Inventory i join HpdanEx e "
                               "on e.Hpbh = i.Hpbh and e.UnitRate = 1 where i.S_KCSL > 0 and i.Scpc = '' and "
                               "e.BarcodeType = 9 and e.HpCalcTypeBase <> 3 and e.StopUse = 0 order by i.Hpbh"),
                &rows);
        ASSERT_EQ(rows.RecordCount(), 1) << "the demo firm has goods in stock";
        goods = {rows.FieldByName(QStringLiteral("Ckbh")).asString(), rows.FieldByName(QStringLiteral("Hpbh")).asString(),
                 rows.FieldByName(QStringLiteral("UnitName")).asString(), rows.FieldByName(QStringLiteral("S_KCSL")).asFloat()};
        customer = GetSQLValue(QStringLiteral("select top 1 ItemBh from Khdan order by ItemBh"), QStringLiteral("ItemBh"))
                       .toString();
        form.reset(CreateForm(new TCheckBill));
        form->setObjectName(QStringLiteral("BillXS"));
        form->SqlMaster->setQmAlias(QStringLiteral("XS"));
        form->SqlDetail->setQmAlias(QStringLiteral("XSMx"));
        form->SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
        // The parameter takes the header's IdenGuid, so the lines fetched are those whose BillGuid
        // points to the current header.
        form->SqlDetail->SetCommandText(QStringLiteral("select * from XSMx where BillGuid=:IdenGuid"));
        // The condition is never true: the dataset opens with the table's columns and without
        // rows, ready for a new bill.
        form->SqlMaster->SQLGet(QStringLiteral("select * from XS where 1=0"));
        form->setPickField(QStringLiteral("Hpbh"));
        // The header is not posted here, so a test can go on filling it before its first line.
        form->SqlMaster->Append();
        header("Ckbh", goods.ckbh);
        header("ItemBh", customer);
        header("ISOK", true);
    }

    void TearDown() override
    {
        // The form goes while the session is still open; only then are the apply handler and the
        // session taken away.
        form.reset();
        ApplyUpdatesRemoteEvent = nullptr;
        larktest::CloseClientSession(sysData);
    }

    void header(const char *name, const db::Variant &v) { form->SqlMaster->FieldByName(QLatin1String(name)).setValue(v); }
    db::Field &line(const char *name) { return form->SqlDetail->FieldByName(QLatin1String(name)); }

    // A line of the goods, typed the way the grid does it, posted.
    void addLine(double qty, const QString &hpbh = {})
    {
        // The code comes first and the quantity last, so that unit, rate, warehouse and price are
        // already in place when the quantity changes. Without a code the article chosen in SetUp
        // is used.
        form->SqlDetail->Append();
        line("Hpbh").setValue(hpbh.isEmpty() ? goods.hpbh : hpbh);
        line("HpUnitName").setValue(goods.unit);
        line("HpUnitRate").setValue(1.0);
        line("Ckbh").setValue(goods.ckbh);
        line("D_DJ").setValue(10.0);
        line("S_SLUnit").setValue(qty);
        form->SqlDetail->Post();
    }

    // The save as the bill window runs it: checks, then one apply.
    void save()
    {
        // The result is not needed; the call matters because it posts a line or header still being
        // edited, which the checks and the apply would otherwise miss.
        form->QmBillCheckChang();
        // Refuses by throwing, so after a failed check the apply below is not reached.
        form->BillEvent->OnBillSaveBefore(form.get());
        form->QmBillApplyUpdates(false, false);
    }

    QString billGuid() { return form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString(); }
    // OpenSQL's result serves as the row count: 0 while the bill is unsaved or refused, 1 once it
    // is stored.
    int savedBills() { return OpenSQL(QStringLiteral("select IdenGuid from XS where IdenGuid=:P1"), TVarArray{billGuid()}); }
    double held(const QString &extra = {})
    {
        // A sum over no rows is null and becomes -1, which tells "nothing held" apart from a row
        // that holds 0. Only rows of this client are added up.
        return GetSQLValue(QStringLiteral("select coalesce(sum(S_KCSL), -1) as Q from InventoryCur where ClientID=:P1") + extra,
                           TVarArray{TQmBillBase::QmClientID()}, QStringLiteral("Q"))
            .toDouble();
    }

    TSysData *sysData = nullptr;
    std::unique_ptr<TCheckBill> form;
    Goods goods;
    QString customer;
};

// Turns the outcome of an action into text that can be compared: empty when it went through,
// "<abort>" for a silent stop, otherwise the message shown to the user.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ui::EAbort &) {
        // Caught ahead of the general case, so that a stop without a message is not mistaken for
        // an error with a text.
        return QStringLiteral("<abort>");
    } catch (const std::exception &e) {
        return ui::exceptionText(std::current_exception());
    }
    return {};
}

// ---- the save checks, one bill state per row --------------------------------

struct SaveCase
{
    const char *what;
    std::function<void(BillChecks &, TCheckBill &)> state;
    // The message key and its arguments ('' passes; "<abort>" a silent stop).
    const char *key;
    // A function and not a list, because the article and the column captions are known only once
    // the round's own form exists.
    std::function<QVariantList(BillChecks &, TCheckBill &)> args;
    // Given to every message box of the round. No is the default, so a case that is expected to
    // pass with a question has to say Yes itself.
    int answer = ui::IDNO;
};

TEST_F(BillChecks, EachSaveCheckRefusesWithItsMessageAndKeepsTheLines)
{
    // The message names the column by its caption, so the expected text takes it from the field
    // and not from a literal.
    auto qtyLabel = [](TCheckBill &f) { return f.SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).displayLabel(); };
    const std::vector<SaveCase> cases = {
        {"a line without warehouse", [](BillChecks &t, TCheckBill &) {
             // The line is first posted complete and then loses its warehouse with the field's
             // events off, so no handler reacts to the emptied value before the save check sees
             // it.
             t.addLine(1);
             t.form->SqlDetail->Edit();
             db::FieldEventSuspend off(t.line("Ckbh"));
             t.line("Ckbh").setValue(QString());
             t.form->SqlDetail->Post();
         },
         "QmBillData04", nullptr},
        {"a zero quantity refused", [](BillChecks &t, TCheckBill &) { zeroQtyRule(0); t.addLine(0); },
         "QmBillData_ValidNumeric1", [&](BillChecks &t, TCheckBill &f) { return QVariantList{t.goods.hpbh, qtyLabel(f)}; }},
        {"a zero quantity asked about, no", [](BillChecks &t, TCheckBill &) { zeroQtyRule(1); t.addLine(0); },
         "<abort>", nullptr},
        {"a zero quantity asked about, yes", [](BillChecks &t, TCheckBill &) { zeroQtyRule(1); t.addLine(0); },
         "", nullptr, ui::IDYES},
        {"a zero quantity allowed", [](BillChecks &t, TCheckBill &) { zeroQtyRule(2); t.addLine(0); }, "", nullptr},
        {"a negative quantity where it must be positive",
         [](BillChecks &t, TCheckBill &f) { f.Features().FCalcQtyMustPositive = true; t.addLine(-2); },
         "QmBillData_ValidNumeric2", [&](BillChecks &t, TCheckBill &f) { return QVariantList{t.goods.hpbh, qtyLabel(f)}; }},
        {"a base quantity that is not the line quantity in base units",
         [](BillChecks &t, TCheckBill &) {
             // At rate 1 a quantity of 2 means a base quantity of 2. Writing 3 with the events off
             // leaves the two in disagreement, which typing alone would not do.
             t.addLine(2);
             t.form->SqlDetail->Edit();
             db::FieldEventSuspend off(t.line("S_SL"));
             t.line("S_SL").setValue(3.0);
             t.form->SqlDetail->Post();
         },
         "%s数量异常，请重新录入数量！", [](BillChecks &t, TCheckBill &) { return QVariantList{t.goods.hpbh}; }},
        {"a zero price of a line that is no gift",
         [](BillChecks &t, TCheckBill &f) {
             // The option is set on this form's engine, so it ends with the round. The price is
             // emptied by a second edit, as addLine itself enters 10.
             f.Engine().Options.PiQmBillPriceZeroWarn = true;
             t.addLine(1);
             t.form->SqlDetail->Edit();
             t.line("D_DJ").setValue(0.0);
             t.form->SqlDetail->Post();
         },
         "QmBillData_ValidGiftPrice",
         [](BillChecks &t, TCheckBill &f) {
             return QVariantList{t.goods.hpbh, f.SqlDetail->FieldByName(QStringLiteral("D_DJ")).displayLabel()};
         }},
        {"a trailing empty line", [](BillChecks &t, TCheckBill &) { t.addLine(1); t.form->SqlDetail->Append(); t.form->SqlDetail->Post(); },
         "", nullptr},
    };
    bool first = true;
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp for the first row and will run the last TearDown;
        // every later row makes its own pair in between, so no bill state carries over.
        if (!std::exchange(first, false)) {
            TearDown();
            SetUp();
        }
        // In place before the state is built, because typing a line may already ask something.
        BoxAnswers boxes(c.answer);
        c.state(*this, *form);
        const int linesBefore = form->SqlDetail->RecordCount();
        // Remembered before the save, since a check that walks through the lines could leave the
        // cursor on another one.
        const QString current = line("IdenGuid").asString();
        const QString error = errorOf([this] { save(); });
        // An empty key and "<abort>" are outcomes and are compared as they stand; any other key is
        // turned into its message with the arguments filled in.
        const QString expected = QString::fromUtf8(c.key).isEmpty() || QString::fromUtf8(c.key) == QLatin1String("<abort>")
                                     ? QString::fromUtf8(c.key)
                                     : GetLangTextFmt(QString::fromUtf8(c.key), c.args ? c.args(*this, *form) : QVariantList{});
        EXPECT_EQ(error, expected);
        if (!error.isEmpty()) {
            EXPECT_EQ(savedBills(), 0) << "a refused save changes nothing on the server";
            EXPECT_EQ(form->SqlDetail->RecordCount(), linesBefore);
            EXPECT_EQ(line("IdenGuid").asString(), current) << "the offending line stays current";
        } else {
            EXPECT_EQ(savedBills(), 1);
            // Also holds for the trailing empty line: two lines were posted in the form, but only
            // the one with goods reaches the server.
            EXPECT_EQ(OpenSQL(QStringLiteral("select IdenGuid from XSMx where BillGuid=:P1"), TVarArray{billGuid()}), 1);
        }
    }
}

TEST_F(BillChecks, UserNumberOfAnotherBillIsRefused)
{
    addLine(1);
    // The apostrophe also shows that the number survives being used in a query; a value pasted
    // into the SQL text would break it.
    header("UseNo", QStringLiteral("U'1"));
    save();
    // Read from the server because the message must name the bill that already uses the number. It
    // also shows that the save replaced the placeholder "NEW".
    const QString first = GetSQLValue(QStringLiteral("select BillNo from XS where IdenGuid=:P1"), TVarArray{billGuid()},
                                      QStringLiteral("BillNo"))
                              .toString();
    ASSERT_NE(first, QStringLiteral("NEW"));
    // Starts a second bill on the same form, with its own guid; the first stays on the server and
    // now owns the number.
    form->SqlMaster->Append();
    header("Ckbh", goods.ckbh);
    header("ItemBh", customer);
    header("UseNo", QStringLiteral("U'1"));
    addLine(1);
    const QString error = errorOf([this] { save(); });
    EXPECT_EQ(error, GetLangTextFmt(QStringLiteral("QmBillData_ValidUserBillno"), {first, QStringLiteral("U'1")}));
    EXPECT_EQ(savedBills(), 0);
    // The refused bill is still in the form, so the same save is simply repeated, now with equal
    // numbers permitted.
    form->Engine().Options.PiQmBillAllowSameUseno = true;
    EXPECT_EQ(errorOf([this] { save(); }), QString());
}

// ---- held stock ----------------------------------------------------------------

TEST_F(BillChecks, HeldStockFollowsTheLineAndEndsWithSaveCancelDeleteAndDisconnect)
{
    // Set before the first line is typed, since lines reserve stock as they are posted and not at
    // the save.
    form->BillEvent->QmCalcInvenCur = true;
    addLine(3);
    EXPECT_DOUBLE_EQ(held(), 3);
    form->SqlDetail->Edit();
    line("S_SLUnit").setValue(5.0);
    form->SqlDetail->Post();
    // Going from 3 to 5 must leave 5; adding the new quantity to the old one would give 8.
    EXPECT_DOUBLE_EQ(held(), 5) << "the held quantity is set, not added";
    form->QmBillDeleLine();
    EXPECT_DOUBLE_EQ(held(), -1) << "a deleted line holds nothing";

    addLine(2);
    EXPECT_DOUBLE_EQ(held(), 2);
    form->QmBillClearKcCur();  // the bill window's cancel
    EXPECT_DOUBLE_EQ(held(), -1);

    addLine(4);
    save();
    form->QmBillClearKcCur();  // the bill window after the save
    EXPECT_DOUBLE_EQ(held(), -1);

    form->SqlMaster->Append();
    header("Ckbh", goods.ckbh);
    header("ItemBh", customer);
    addLine(6);
    EXPECT_DOUBLE_EQ(held(), 6);
    // Nothing is cleared here: the form and the connection simply go while 6 units are held, as
    // when a client ends unexpectedly.
    form.reset();
    larktest::CloseClientSession(sysData);
    // A new login is needed to query at all, and it also gives TearDown a session to close.
    sysData = larktest::LoginAsSystem(port);
    double left = 0;
    // The server may notice the closed connection a little later, so the query is repeated up to
    // 50 times, 20 ms apart, which is about a second of waiting. Nonzero rows left behind would
    // let the loop run out and the check after it report them.
    for (int i = 0; i < 50 && (left = held()) != -1; ++i)
        QThread::msleep(20);
    EXPECT_DOUBLE_EQ(left, -1) << "a client that went away holds nothing";
}

// ---- the stock warning ------------------------------------------------------

TEST_F(BillChecks, NegativeStockNeedsASupervisor)
{
    form->Features().FCalcKcWar = true;
    form->Engine().Options.PiQmMinusStock = false;
    // The dictionary's captions reach the fields as the program's grids have
    // them; the windows of the other tests do without.
    const TDataSetQmNotify before = DataSetFieldInitEvent;
    TQmEvent *const eventsBefore = QmApplication->Event;
    // Set up before the field set-up runs, so both global handlers are put back even when an
    // assertion leaves the test early.
    const auto restore = qScopeGuard([before, eventsBefore] {
        DataSetFieldInitEvent = before;
        // Deleted only if the set-up put another object there; with the pointer unchanged this
        // would free the object that is to stay.
        if (QmApplication->Event != eventsBefore) {
            delete QmApplication->Event;
            QmApplication->Event = eventsBefore;
        }
    });
    QmFieldSetupInitialize();
    // Five more than there is in stock, so the bill would take the stock to -5 whatever the demo
    // firm holds.
    addLine(goods.stock + 5);
    BoxAnswers boxes(ui::IDOK);
    {
        // A clerk without the right cannot approve: the box says so and stays
        // open, and the warning window stays open until cancelled.
        ModalScript script({{QStringLiteral("TQyStockWarn"), [](QWidget *w) { click(w, "QmBtnOk"); }},
                            {QStringLiteral("TSysCheckPassBox"),
                             [](QWidget *w) {
                                 // The refusal is raised from the box's OK, which stays open.
                                 EXPECT_ANY_THROW(approve(w, QStringLiteral("0001"), QString()));
                             }},
                            {QStringLiteral("TSysCheckPassBox"), [](QWidget *w) { click(w, "QmBtnCancel"); }},
                            {QStringLiteral("TQyStockWarn"), [](QWidget *w) { click(w, "QmBtnCancel"); }}});
        // Cancelling the warning ends the save without a message, as the user has already seen the
        // reason.
        EXPECT_EQ(errorOf([this] { save(); }), QStringLiteral("<abort>"));
        // Four steps done means that each window came up in the scripted order: warning, refused
        // approval, the same box cancelled, and the warning again.
        EXPECT_EQ(script.done(), 4u);
    }
    EXPECT_EQ(savedBills(), 0);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 1) << "the bill stays editable";
    EXPECT_EQ(TQyStockWarn::Instance()->FilterKey(), QString());
    EXPECT_GE(TQyStockWarn::Instance()->SqlDataSet1->RecordCount(), 1);
    // The clerk reads the shortage under the dictionary's captions.
    {
        TDBGridQm *grid = TQyStockWarn::Instance()->DBGridQm1;
        const struct
        {
            const char *field, *title;
        } titles[] = {{"Hpbh", "货品编号"}, {"S_KCSL2", "单据后库存"}, {"KCXX", "库存下限"}};
        for (const auto &t : titles) {
            SCOPED_TRACE(t.field);
            const int c = grid->columnOfField(QLatin1String(t.field));
            // Stops the test when the column is missing, because the next line would index the
            // grid with a negative number.
            ASSERT_GE(c, 0);
            EXPECT_EQ(grid->column(c).title, QString::fromUtf8(t.title));
        }
        const int inner = grid->columnOfField(QStringLiteral("S_SLNew"));
        // The new quantity is an internal column: it may be absent from the grid or present but
        // hidden, and both are accepted.
        EXPECT_TRUE(inner < 0 || !grid->column(inner).visible);
    }
    {
        ModalScript script({{QStringLiteral("TQyStockWarn"), [](QWidget *w) { click(w, "QmBtnOk"); }},
                            {QStringLiteral("TSysCheckPassBox"), [](QWidget *w) { approve(w, QStringLiteral("SYSTEM"), QString()); }}});
        // The same bill is saved again without retyping, which also shows that the refusal left it
        // complete. SYSTEM may approve where the clerk could not.
        EXPECT_EQ(errorOf([this] { save(); }), QString());
        EXPECT_EQ(script.done(), 2u);
    }
    EXPECT_EQ(savedBills(), 1);
    // One line gives one scratch row. If the rows of the refused attempt had stayed, there would
    // be two.
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from InventoryTmp where ClientId=:P1"), TVarArray{TQmBillBase::QmClientID()}), 1)
        << "the second attempt wrote the scratch rows afresh";
}

TEST_F(BillChecks, NegativeStockAllowedByTheOptionOnlyAsks)
{
    form->Features().FCalcKcWar = true;
    form->Engine().Options.PiQmMinusStock = true;
    addLine(goods.stock + 5);
    // Only the warning is scripted: with the option on, OK is enough and no approval box follows.
    ModalScript script({{QStringLiteral("TQyStockWarn"), [](QWidget *w) { click(w, "QmBtnOk"); }}});
    EXPECT_EQ(errorOf([this] { save(); }), QString());
    EXPECT_EQ(script.done(), 1u);
    EXPECT_EQ(savedBills(), 1);
}

// ---- typed goods codes ----------------------------------------------------------

TEST_F(BillChecks, TypedCodeFillsTheLine)
{
    form->Engine().PriceType.Setup(QStringLiteral("XS"), true);
    // Price type 1 is the one that leads to D_SJ1, the column the price is compared with below.
    form->Engine().PriceType.Value = QStringLiteral("1");
    form->SqlDetail->Append();
    line("Ckbh").setValue(goods.ckbh);
    // The trailing blanks must not keep the code from being found, and the line must store it
    // without them.
    form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh + QStringLiteral("  "));
    EXPECT_EQ(line("Hpbh").asString(), goods.hpbh);
    EXPECT_FALSE(line("HpUnitName").asString().isEmpty());
    // A typed code alone fills in a quantity of 1, so the line can be saved without further input.
    EXPECT_DOUBLE_EQ(line("S_SLUnit").asFloat(), 1);
    EXPECT_DOUBLE_EQ(line("D_DJ").asFloat(),
                     GetSQLValue(QStringLiteral("select D_SJ1 from HpdanEx where Hpbh=:P1 and UnitName=:P2"),
                                 TVarArray{goods.hpbh, line("HpUnitName").asString()}, QStringLiteral("D_SJ1"))
                         .toDouble())
        << "the price was asked";

    // The apostrophe makes sure an unknown code ends in the proper message and not in an SQL
    // error.
    const QString missing = QStringLiteral("NO'SUCH");
    form->SqlDetail->Append();
    EXPECT_EQ(errorOf([&] { form->QmSelectBoxDetailSetText(line("Hpbh"), missing); }),
              missing + QStringLiteral("不存在此货品的条码！"));
}

TEST_F(BillChecks, StoppedAndUnauditedGoodsAreRefused)
{
    BoxAnswers boxes(ui::IDNO);
    // Written straight to the server, so the refusal shows that the article's state is looked up
    // there when the code is typed.
    ExecSQL(QStringLiteral("update Hpdan set StopUse=6 where Hpbh=:P1"), TVarArray{goods.hpbh});
    form->SqlDetail->Append();
    EXPECT_EQ(errorOf([&] { form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh); }),
              QStringLiteral("%1货品资料已经停止销售！").arg(goods.hpbh));
    // The user's right turns the refusal into a question. Answered with No, it stops silently,
    // hence the abort in place of a text.
    larktest::UseSession([&](TQmSession &s) { s.Power.PiBillHpbhStopUse = 1; });
    EXPECT_EQ(errorOf([&] { form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh); }), QStringLiteral("<abort>"));
    // Exactly one box in total: the earlier refusal came as an error and did not ask.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("%1货品资料已经停止销售, 是否继续？").arg(goods.hpbh));
    EXPECT_TRUE(line("Hpbh").asString().isEmpty()) << "No leaves the line without the article";
    // The stop is lifted and the auditor emptied together, so that only the audit rule is left to
    // refuse the article.
    ExecSQL(QStringLiteral("update Hpdan set StopUse=0, AssessorBh='' where Hpbh=:P1"), TVarArray{goods.hpbh});
    larktest::ChangeSettings([](TQmAppSettings &a) { a.PiHpdanNeedAudit = true; });
    EXPECT_EQ(errorOf([&] { form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh); }),
              QStringLiteral("%1货品需审核后才能使用!").arg(goods.hpbh));
}

TEST_F(BillChecks, DuplicateArticleIsAskedAbout)
{
    form->SqlDetail->Append();
    line("Ckbh").setValue(goods.ckbh);
    form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh);
    form->SqlDetail->Post();
    // The guid identifies the first line later, when the cursor may have moved between two lines
    // of the same article.
    const QString first = line("IdenGuid").asString();
    form->SqlDetail->Append();
    {
        BoxAnswers boxes(ui::IDOK);
        // With repeats forbidden the user is only told: no exception is raised, and the new line
        // stays open without a code.
        form->BillEvent->QmAllowmultiHpbh = false;
        EXPECT_EQ(errorOf([&] { form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh); }), QString());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangTextFmt(QStringLiteral("QmBillData07"), {goods.hpbh}));
        EXPECT_TRUE(line("Hpbh").asString().isEmpty()) << "the line is left unchanged";
    }
    {
        BoxAnswers boxes(ui::IDNO);
        form->BillEvent->QmAllowmultiHpbh = true;
        form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh);
        // The cursor leaves the new line for the existing one, so the user can raise the quantity
        // there.
        EXPECT_EQ(line("IdenGuid").asString(), first) << "No moves to the line of that article";
    }
    {
        BoxAnswers boxes(ui::IDYES);
        // The No above moved the cursor to the first line, so a new line is needed; without it the
        // code would be typed into the line that already has it.
        form->SqlDetail->Append();
        form->QmSelectBoxDetailSetText(line("Hpbh"), goods.hpbh);
        EXPECT_EQ(line("Hpbh").asString(), goods.hpbh);
    }
}

// ---- rights ----------------------------------------------------------------------

TEST_F(BillChecks, RightsComeFromTheUsersRows)
{
    form->QmBillLoadPower();
    EXPECT_TRUE(form->FPower->acNew);
    EXPECT_TRUE(form->FPower->acBillEditOther);
    EXPECT_TRUE(form->FPower->acPriceEdit) << "SYSTEM's unchecked acPriceEdit leaves price editing on";
    EXPECT_FALSE(form->FPower->acBillViewOther);

    // Kept so that the guest's session applies only while the second form is being created.
    const TQmSessionRef own = QmApplication->Session();
    larktest::UseSession([](TQmSession &s) { s.Locale.ComputerName = QStringLiteral("TESTPC.Guest"); });
    // The name has to be known before the form is created, because its rights are loaded during
    // creation and belong to the name.
    PendingFormName = QStringLiteral("BillXS");
    auto guestForm = std::unique_ptr<TCheckBill>(CreateForm(new TCheckBill));
    // The form keeps the rights it took at creation, so the checks below still see the guest's
    // although the session is back to the old one.
    QmApplication->SetSession(own);
    EXPECT_EQ(guestForm->Name(), QStringLiteral("BillXS"));
    EXPECT_FALSE(guestForm->FPower->acNew);
    EXPECT_FALSE(guestForm->FPower->acEdit);
    EXPECT_TRUE(guestForm->FPower->acPriceEdit);
}

}  // namespace

namespace {

TEST_F(BillChecks, ColourSizeRowsMustAddUpToTheLine)
{
    // Adds a third level under the bill: each colour and size row points to its line through
    // BillMxGuid, as a line points to its header through BillGuid.
    form->SqlRag->setQmParentDataSet(form->SqlDetail);
    form->SqlRag->setQmMasterKeyField(QStringLiteral("BillMxGuid"));
    form->SqlRag->SetCommandText(QStringLiteral("select * from XSRag where BillMxGuid=:IdenGuid"));
    // SetUp opened the bill before the third dataset was linked. The pending header is dropped and
    // the query run again so that SqlRag opens together with its parents.
    form->SqlMaster->Cancel();
    form->SqlMaster->SQLGet(QStringLiteral("select * from XS where 1=0"));
    ASSERT_TRUE(form->SqlRag->Active());
    form->SqlMaster->Append();
    header("Ckbh", goods.ckbh);
    header("ItemBh", customer);
    header("ISOK", true);
    form->Features().FCalcKcWar = true;
    form->Engine().Options.PiQmMinusStock = true;
    addLine(12);
    form->SqlDetail->Edit();
    // The article was picked with type 9; the line gets 1 here, so that it is treated as one
    // broken down by colour and size.
    line("BarcodeType").setValue(1);
    form->SqlDetail->Post();
    // 5 and 6 add up to 11, one short of the 12 on the line, so the first save must be refused.
    for (const auto &[colour, qty] : std::vector<std::pair<const char *, double>>{{"01", 5}, {"02", 6}}) {
        form->SqlRag->Append();
        form->SqlRag->FieldByName(QStringLiteral("Hpbh")).setValue(goods.hpbh);
        form->SqlRag->FieldByName(QStringLiteral("Ckbh")).setValue(goods.ckbh);
        form->SqlRag->FieldByName(QStringLiteral("ColorBh")).setValue(QString::fromLatin1(colour));
        form->SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(qty);
        form->SqlRag->Post();
    }
    EXPECT_EQ(errorOf([this] { save(); }),
              QStringLiteral("%1款号数量和色码明细数量小计不一致,请重新录入色码明细数量后再保存！").arg(goods.hpbh));
    EXPECT_EQ(savedBills(), 0);
    // The cursor is still on the second row, which goes from 6 to 7; 5 + 7 now equals the line's
    // 12.
    form->SqlRag->Edit();
    form->SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(7.0);
    form->SqlRag->Post();
    // Negative stock is allowed by the option above, so the warning needs only OK and no
    // supervisor.
    ModalScript script({{QStringLiteral("TQyStockWarn"), [](QWidget *w) { click(w, "QmBtnOk"); }}});
    EXPECT_EQ(errorOf([this] { save(); }), QString());
    EXPECT_EQ(savedBills(), 1);
    // Rows with a colour are counted: one each for "01" and "02", instead of a single row for the
    // whole line.
    EXPECT_EQ(OpenSQL(QStringLiteral("select * from InventoryTmp where ClientId=:P1 and ColorBh<>''"),
                      TVarArray{TQmBillBase::QmClientID()}),
              2)
        << "the scratch stock is written per colour/size row";
}

}  // namespace
