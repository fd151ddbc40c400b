// The sales delivery's save checks on a real larksrv, one row each: the
// account options or customer data that arm the check, the refusal text or
// question the user sees, and that nothing reaches the server when the
// check stops the save.

#include "SalesTestSupport.h"

#include "core/QmAccountOption.h"
#include "core/SysCheckPassFr.h"
#include "core/QmPubUtilsNum.h"
#include "trade/BillXSRules.h"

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
