// The sales delivery's save checks on a real larksrv, one row each: the
// account options or customer data that arm the check, the refusal text or
// question the user sees, and that nothing reaches the server when the
// check stops the save.

#include "SalesTestSupport.h"

#include "core/QmAccountOption.h"
#include "core/SysCheckPassFr.h"
#include "core/QmPubUtilsNum.h"
#include "trade/BillXSRules.h"
#include "platform/remote/Channel.h"
#include "support/DeltaRecords.h"
#include "support/ServerCalls.h"
#include "support/WhenShown.h"

#include <QTest>
#include <QUuid>

using namespace salestest;

namespace {

struct CheckRow {
    const char *name;
    std::vector<std::pair<const char *, const char *>> options;
    std::function<void()> prepare;  // before the options are set
    const char *customer;
    const char *goods;
    double qty;
    double price;  // 0: the goods' own price
    const char *formName;
    QString expected;     // the error or question; '' when none
    bool authorisation;   // the second user's box opens (and is cancelled)
    bool saved;
};

// A delivery saved without payment, due on the given day.
void saveUnpaid(const char *customer, const QDate &due)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6));
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QLatin1String(customer));
    enterLine(*form, QStringLiteral("HP002"), 1);
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("FkDay")).setValue(db::Variant::fromDateTime(QDateTime(due, QTime(0, 0))));
    form->QmBtnSaveClick(form->QmBtnSave);
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    delete form;
}

class SaveChecks : public SalesServer
{
protected:
    void TearDown() override
    {
        for (const QString &o : touched)
            SetOption(o, QString());
        SalesServer::TearDown();
    }
    QStringList touched;
};

TEST_F(SaveChecks, EachCheckRefusesAsksOrLetsThroughInItsOrder)
{
    const std::vector<CheckRow> rows = {
        {"settlement method required", {{"BillXSNeedFkfs", "1"}}, {}, "K001", "HP001", 1, 0, "BillXS",
         QStringLiteral("结算方式不能为空！"), false, false},
        {"sale type required", {{"BillXsNeedSaleType", "1"}}, {}, "K001", "HP001", 1, 0, "BillXS",
         QStringLiteral("出货类型不能为空！"), false, false},
        {"overdue receivables", {{"BillXSFkDayLimit", "1"}}, [] { saveUnpaid("K003", QDate(2000, 1, 1)); }, "K003", "HP001", 1, 0, "BillXS", QStringLiteral("K003存在超期应收款, 不允许再开单！"), false, false},
        {"credit limit reached", {}, [] { ExecSQL(QStringLiteral("UPDATE Khdan SET J_XYED = 1 WHERE ItemBh='K004'")); }, "K004", "HP001", 1, 0, "BillXS",
         QString(), true, false},
        {"daily quantity cap", {{"QmBillXsDayQtyMax", "1"}}, {}, "K001", "HP001", 5, 0, "BillXS", QString(), true, false},
        {"price below the lowest price asked and refused", {{"QmBillXSPriceWarn", "1"}}, {}, "K001", "HP001", 1, 0.01,
         "BillXS", QStringLiteral("HP001  农夫山泉饮用天然水550ml\n低于成本价或最低销售价,是否继续？？"), false, false},
        {"order link required", {{"BillXSLinkXSOrderCheck", "1"}}, {}, "K001", "HP001", 1, 0, "BillXS",
         QStringLiteral("销售出货单只能关联订单出货!"), false, false},
        {"order link asked", {{"BillXSLinkXSOrderCheck", "2"}}, {}, "K001", "HP001", 1, 0, "BillXS",
         QStringLiteral("HP001没有关联订单，是否继续？"), false, false},
        {"pick link required", {{"BillXSLinkXSPickCheck", "1"}}, {}, "K001", "HP001", 1, 0, "BillXS",
         QStringLiteral("销售单只能关联备货单出货!"), false, false},
        {"consignment return of a positive quantity", {}, {}, "K001", "HP001", 2, 0, "BillXSDepure",
         QStringLiteral("委托退回单数量只能是负数!"), false, false},
        {"nothing armed", {}, {}, "K001", "HP001", 1, 0, "BillXS", QString(), false, true},
    };
    for (const CheckRow &r : rows) {
        SCOPED_TRACE(r.name);
        for (const auto &[name, v] : r.options) {
            SetOption(QLatin1String(name), QLatin1String(v));
            touched << QLatin1String(name);
        }
        if (r.prepare)
            r.prepare();
        billtest::BoxAnswers boxes(ui::IDNO);
        auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QLatin1String(r.formName), 6));
        ASSERT_NE(form, nullptr);
        form->SqlMaster->Edit();
        form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).setValue(QString());
        form->SqlMaster->FieldByName(QStringLiteral("SaleType")).setValue(QString());
        salestest::typeInto(form->DBEditItembh, QLatin1String(r.customer));
        enterLine(*form, QLatin1String(r.goods), r.qty);
        if (r.price > 0) {
            form->SqlDetail->Edit();
            form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).setValue(r.price);
            form->SqlDetail->Post();
        }
        const double bills = value(QStringLiteral("SELECT count(*) AS V FROM XS"));
        bool boxOpened = false;
        // The box is waited for: the checks' server calls run local event loops first.
        QTimer boxWatch;
        boxWatch.setInterval(10);
        QObject::connect(&boxWatch, &QTimer::timeout, &boxWatch, [&boxOpened, &boxWatch] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<TSysCheckPassBox *>(w); box && box->isVisible()) {
                    boxOpened = true;
                    boxWatch.stop();
                    box->reject();
                }
        });
        if (r.authorisation)
            boxWatch.start();
        QString error;
        try {
            form->QmBtnSaveClick(form->QmBtnSave);
        } catch (const ui::EAbort &) {
        } catch (const std::exception &) {
            error = ui::exceptionText(std::current_exception());
        }
        // A price typed below the lowest price is warned of as it is typed; the save asks after it.
        const QString seen = error.isEmpty() ? boxes.texts.value(boxes.texts.size() - 1) : error;
        EXPECT_EQ(seen.trimmed(), r.expected) << seen.toStdString();
        EXPECT_EQ(boxOpened, r.authorisation);
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS")), bills + (r.saved ? 1 : 0));
        if (!r.saved) {
            EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
            EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
        }
        delete form;
        for (const auto &[name, v] : r.options)
            SetOption(QLatin1String(name), QString());
    }
}

// Another clerk's delivery of one line to the customer, saved over his own
// connection as his window saves it (with no check named: his clerk was
// asked, or it came from an order).
void deliverySavedMeanwhile(quint16 port, const QString &customer, double amount)
{
    using namespace remote;
    TcpChannel channel{QStringLiteral("tcp")};
    channel.setTarget(QStringLiteral("127.0.0.1"), port);
    channel.setClientId(QUuid::createUuid());
    larktest::callWithDefaults(channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"),
                               larktest::loginParams(QStringLiteral("SYSTEM")));
    const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    auto rows = [](const char *table, std::vector<std::pair<const char *, db::FieldType>> columns,
                   std::vector<db::Variant> values) {
        DeltaToApply d;
        d.ProviderName = QStringLiteral("DSPDBSrv");
        d.DataAlias = QLatin1String(table);
        d.CommandText = QStringLiteral("Select * From %1").arg(QLatin1String(table));
        d.KeyField = QStringLiteral("IdenGuid,");
        db::DataDelta delta;
        for (const auto &[name, type] : columns)
            delta.fields.push_back(larktest::column(name, type, table));
        delta.records = {larktest::inserted(std::move(values))};
        d.DataDelta = db::encodeDelta(delta);
        return d;
    };
    using T = db::FieldType;
    DeltaArray array;
    array.Add(rows("XS",
                   {{"BillNo", T::WideString}, {"NDate", T::DateTime}, {"Ckbh", T::WideString}, {"ItemBh", T::WideString},
                    {"zdrbh", T::WideString}, {"ISOK", T::Boolean}, {"IdenGuid", T::Guid}},
                   {QStringLiteral("NEW"), db::Variant(db::DateTime{remote::toDays(MyLocale.LoginDate)}), QStringLiteral("CK01"),
                    customer, QStringLiteral("SYSTEM"), true, guid}));
    array.Add(rows("XSMx",
                   {{"BillGuid", T::Guid}, {"Hpbh", T::WideString}, {"HpUnitRate", T::Float}, {"S_SLUnit", T::Float},
                    {"S_SL", T::Float}, {"D_DJ", T::Float}, {"J_JE", T::Float}, {"J_JEZK", T::Float}, {"J_JEHS", T::Float},
                    {"IdenGuid", T::Guid}},
                   {guid, QStringLiteral("HP001"), 1.0, 1.0, 1.0, amount, amount, amount, amount,
                    QUuid::createUuid().toString(QUuid::WithBraces).toUpper()}));
    larktest::callWithDefaults(channel, QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"),
                               {{QStringLiteral("vDeltaArray"), array.toValue()},
                                {QStringLiteral("vBillName"), Value::string(QStringLiteral("BillXS"))},
                                {QStringLiteral("vBillGuid"), Value::string(guid)},
                                {QStringLiteral("vBillNo"), Value::string(QStringLiteral("NEW"))},
                                {QStringLiteral("vItemBh"), Value::string(customer)},
                                {QStringLiteral("vCkbh"), Value::string(QStringLiteral("CK01"))},
                                {QStringLiteral("vBillTitle"), Value::string(QStringLiteral("销售单"))}});
}

// Two clerks deliver to a customer whose credit limit leaves room for one
// of their bills. The window's check passed when its clerk pressed save (or
// 收款, whose settlement window then saves the bill by its own button); the
// other clerk's delivery was saved while this save stood at one of its
// questions. The server refuses the window's save, and the clerk is asked
// the window's own question with what the customer now owes, at once,
// wherever the save stood: a user with the right lets the bill be saved
// past the limit; a cancelled box leaves it on screen, unsaved, with its
// line. The questions the save had asked before are not asked again.
TEST_F(SaveChecks, ASaveTheServerRefusesForTheCreditLimitAsksTheWindowsQuestion)
{
    const QString customer = QStringLiteral("K006");
    // A question the save asks on its way: the other clerk saves meanwhile.
    SetOption(QStringLiteral("BillXSLinkXSOrderCheck"), QStringLiteral("2"));
    touched << QStringLiteral("BillXSLinkXSOrderCheck");
    const double limit = value(QStringLiteral("SELECT J_XYED AS V FROM Khdan WHERE ItemBh=:P1"), {customer});
    const auto limitBack = qScopeGuard([&] { ExecSQL(QStringLiteral("UPDATE Khdan SET J_XYED = :P1 WHERE ItemBh=:P2"), {limit, customer}); });
    auto owed = [&] { return value(QStringLiteral("SELECT J_DueSUM AS V FROM KhdanEx WHERE ItemBh=:P1"), {customer}); };
    struct Road {
        const char *name;
        Qt::Key key;      // pressed with Alt on the bill
        bool settlement;  // the settlement window saves by its Alt+O
        bool authorised;
    };
    const Road roads[] = {{"save, authorised", Qt::Key_S, false, true},
                          {"save, box cancelled", Qt::Key_S, false, false},
                          {"收款, authorised", Qt::Key_K, true, true}};
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        QStringList told;
        int othersSaved = 0;
        double share = 0;
        const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
            told << r.text.trimmed();
            if (r.text.contains(QStringLiteral("没有关联订单")) && othersSaved++ == 0)
                deliverySavedMeanwhile(port, customer, share);
            return ui::IDYES;
        });
        const auto restore = qScopeGuard([&] { ui::setMessageBoxHandler(previous); });
        TBillXS *form = openDeliveryForK001();
        ASSERT_NE(form, nullptr);
        ASSERT_NO_THROW(salestest::typeInto(form->DBEditItembh, customer)) << told.join(u'|').toStdString();
        // A few units: four roads of them leave the goods in stock, with no stock warning on the way.
        ASSERT_NO_THROW(enterLine(*form, QStringLiteral("HP001"), 2)) << told.join(u'|').toStdString();
        share = form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat();
        ASSERT_GT(share, 0);
        const double before = owed();
        // Room for this bill or the other clerk's, not for both.
        ExecSQL(QStringLiteral("UPDATE Khdan SET J_XYED = :P1 WHERE ItemBh=:P2"), {before + share + 1, customer});

        int boxes = 0;
        QString question;
        larktest::whenShown<TSysCheckPassBox>([&](TSysCheckPassBox &box) {
            ++boxes;
            question = box.QmLabelCaption->text();
            if (!road.authorised) {
                box.reject();
                return;
            }
            box.DBEditUserID->setText(QStringLiteral("SYSTEM"));
            box.DBEditPassword->setText(QString());
            box.QmBtnOkClick(nullptr);
        });
        // What the program does with a save's end: an aborted one ends
        // silently, a refusal is told.
        auto asTheProgram = [&](const std::function<void()> &step) {
            try {
                step();
            } catch (const ui::EAbort &) {
            } catch (...) {
                told << ui::exceptionText(std::current_exception());
            }
        };
        // The settlement window saves the bill unpaid by its "&O保存结算": the
        // whole bill is owed.
        bool settlementShown = false;
        QPointer<TBillCheckout> settlement;
        if (road.settlement)
            onCheckout([&](TBillCheckout &w) {
                settlementShown = true;
                settlement = &w;
                QApplication::setActiveWindow(&w);
                press(Qt::Key_O, Qt::AltModifier);
            });
        form->activateWindow();
        QApplication::setActiveWindow(form);
        form->DBEditItembh->setFocus();
        const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
        auto asked = [&] { return boxes == 1 && !QApplication::activeModalWidget(); };
        bool done = false;
        asTheProgram([&] {
            press(road.key, Qt::AltModifier);
            done = QTest::qWaitFor(asked, 60000);
        });
        if (!done)
            asTheProgram([&] { done = QTest::qWaitFor(asked, 60000); });
        ASSERT_TRUE(done) << told.join(u'|').toStdString();
        EXPECT_EQ(settlementShown, road.settlement);
        EXPECT_FALSE(settlement && settlement->isVisible()) << "the settlement window ends with the save";
        // Only the apply went again once the box let it: the save's own
        // question was asked once.
        EXPECT_EQ(othersSaved, 1) << told.join(u'|').toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("合计应收:") + FormatFloatHashDot00(before + 2 * share))) << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral(" ,是否继续？"))) << question.toStdString();
        for (const QString &t : told)
            EXPECT_FALSE(t.contains(QStringLiteral("本单未保存"))) << "the clerk sees the window's own question: " << t.toStdString();
        if (road.authorised) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString() != QStringLiteral("NEW"); },
                                        60000));
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE IdenGuid=:P1"), {guid}), 1);
            EXPECT_NEAR(owed(), before + 2 * share, 0.001);
        } else {
            EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
            EXPECT_EQ(form->SqlDetail->RecordCount(), 1);
            EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 2);
            EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE IdenGuid=:P1"), {guid}), 0);
            EXPECT_NEAR(owed(), before + share, 0.001);
        }
        delete form;
    }
}

// The rules behind the checks, without a server.
TEST(SalesRules, PointsPromotionCreditAndSerials)
{
    struct PointsRow {
        double amount, when, step, expected;
    };
    for (const PointsRow &p : {PointsRow{250, 100, 2, 4}, PointsRow{300, 100, 2, 6}, PointsRow{99, 100, 2, 0},
                               PointsRow{37, 0, 1, 37}})
        EXPECT_EQ(xs::PointsEarned(p.amount, p.when, p.step), p.expected) << p.amount;

    const std::vector<xs::PromotionTier> tiers = {{90, 10, 0}, {80, 20, 0}};
    // The lowest discount among the reached tiers comes first in the walk.
    EXPECT_EQ(xs::PromotionDiscount(tiers, 25, 100), 80);
    EXPECT_EQ(xs::PromotionDiscount(tiers, 15, 100), 90);
    EXPECT_EQ(xs::PromotionDiscount(tiers, 5, 100), 0);

    EXPECT_FALSE(xs::DayCapExceeded(100, 95, 5));
    EXPECT_TRUE(xs::DayCapExceeded(100, 95, 6));
    EXPECT_FALSE(xs::DayCapExceeded(0, 1e9, 1));

    xs::CreditShareInput edit{false, true, 250, 200, true};
    const xs::CreditRow row{QStringLiteral("杭州联华"), 0, 900, 0, 900, 1000};
    EXPECT_EQ(xs::CreditShare(edit), 50);
    EXPECT_FALSE(xs::CreditAsks(row, 50));
    EXPECT_TRUE(xs::CreditAsks(row, xs::CreditShare({true, false, 100, 0, false})));
    EXPECT_EQ(xs::CreditText(row, 100), QStringLiteral("杭州联华\n期初应收:0  销售应收:900  未冲预收:0\n本单应收:100.00\n"
                                                       "合计应收:1000.00\n欠款限额为:1000 ,是否继续？"));
    EXPECT_EQ(FormatFloatHashDot00(0.5), QStringLiteral(".50"));

    EXPECT_EQ(xs::LineSerialNo(QStringLiteral("XS2026"), 1), QStringLiteral("XS2026001"));
    EXPECT_EQ(xs::LineSerialNo(QStringLiteral("XS2026"), 12), QStringLiteral("XS2026012"));
    EXPECT_EQ(xs::LineSerialNo(QStringLiteral("XS2026"), 1234), QStringLiteral("XS2026234"));
}

TEST(SalesRules, HeaderTotalsAreExactToTheCent)
{
    // Thirty lines of 0.10 make 3.00, not 2.9999999999999996.
    double sum = 0;
    for (int i = 0; i < 30; ++i)
        sum += 0.1;
    xs::HeaderMoney m;
    m.jehssum = sum;
    m.fkJEPay = 1.1;
    m.fkLos = 0.2;
    const xs::HeaderTotals t = xs::HeaderSettlement(m);
    EXPECT_EQ(t.jefk, 1.1);
    EXPECT_EQ(t.jeLosSum, 0.2);
    EXPECT_EQ(t.jewf, 1.7);
    // A saved bill counts what other documents settled on it.
    m.isNew = false;
    m.oldJEFK = 1.5;
    m.oldFkJEPay = 1.1;
    m.oldLosSumNull = false;
    m.oldJELosSUM = 0.2;
    m.oldFkLos = 0.2;
    const xs::HeaderTotals saved = xs::HeaderSettlement(m);
    EXPECT_EQ(saved.jefk, 1.5);
    EXPECT_EQ(saved.jewf, 1.3);
}

}  // namespace
