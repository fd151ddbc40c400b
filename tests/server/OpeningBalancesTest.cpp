// Opening receivables against the real larksrv: two clients entering
// openings of one customer both count in its totals; once a period has been
// closed after the account set's start, no opening item is entered, changed
// or removed, until the closing is reversed.
#include "PostingFirm.h"

using namespace postingtest;

namespace {

class OpeningBalances : public PostingSuite {};

const char *const kCustomer = "{0A000000-0000-0000-0000-0000000000C1}";

Bill opening(double amount, int kind = 0)
{
    return larktest::plainRows("khdanQc", {{"GysIdenGuid", kCustomer}, {"NDate", db::Variant::fromDate(QDate(2026, 11, 1))},
                                           {"NType", kind}, {"J_JE", amount}, {"J_JEHS", amount}, {"J_JEWF", kind == 0 ? amount : 0}});
}

const QString kCustomerOpening = QStringLiteral("SELECT J_Qcyfje FROM KhdanEx WHERE ItemBh = 'TK01'");
const QString kCustomerAdvance = QStringLiteral("SELECT J_Advance FROM KhdanEx WHERE ItemBh = 'TK01'");

}  // namespace

TEST_F(OpeningBalances, TwoClientsEnteringOneCustomersOpeningsLoseNothing)
{
    BillClient first(port), second(port);
    const double opening0 = first.number(kCustomerOpening), advance0 = first.number(kCustomerAdvance);
    // Both read the customer before either saves.
    EXPECT_EQ(second.number(kCustomerOpening), opening0);
    Bill a = opening(1000), b = opening(250.5), c = opening(80, 1);
    ASSERT_EQ(larktest::failureMessage([&] { first.save(a); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { second.save(b); }), QString());
    ASSERT_EQ(larktest::failureMessage([&] { second.save(c); }), QString());
    EXPECT_DOUBLE_EQ(first.number(kCustomerOpening), opening0 + 1250.5);
    EXPECT_DOUBLE_EQ(second.number(kCustomerAdvance), advance0 + 80);

    // Closed after the start: the openings stand as they are.
    first.execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-11-01 00:00:00')"));
    first.execute(QStringLiteral("INSERT INTO QmBalance (NDate) VALUES ('2026-12-01 00:00:00')"));
    const char *const attempts[] = {
        "INSERT INTO khdanQc (GysIdenGuid, NDate, NType, J_JE) VALUES ('{0A000000-0000-0000-0000-0000000000C1}', '2026-11-01', 0, 5)",
        "UPDATE khdanQc SET J_JE = 2000 WHERE J_JE = 1000",
        "DELETE FROM khdanQc WHERE J_JE = 250.5",
    };
    for (const char *sql : attempts) {
        SCOPED_TRACE(sql);
        const QString error = larktest::failureMessage([&] { second.execute(QString::fromUtf8(sql)); });
        EXPECT_TRUE(error.contains(QStringLiteral("不能再更改期初数据"))) << error.toStdString();
    }
    Bill late = opening(10);
    EXPECT_FALSE(larktest::failureMessage([&] { second.save(late); }).isEmpty());
    EXPECT_DOUBLE_EQ(first.number(kCustomerOpening), opening0 + 1250.5);

    // Reversed to the start: openings are entered again.
    first.execute(QStringLiteral("DELETE FROM QmBalance WHERE NDate = dbo.GetAccountDateMax()"));
    EXPECT_EQ(larktest::failureMessage([&] { second.execute(QString::fromUtf8(attempts[0])); }), QString());
    EXPECT_DOUBLE_EQ(first.number(kCustomerOpening), opening0 + 1255.5);
    first.execute(QStringLiteral("DELETE FROM QmBalance"));
}
