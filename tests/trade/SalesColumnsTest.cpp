// The sales bills name their columns through their tables' handles: the data
// sets their windows open from the main window bring every column the tables
// declare, found when they open, so that no rule reads a column that is not
// there.

#include "SalesTestSupport.h"

#include "trade/BillXSDeliverFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillXSPickFr.h"
#include "trade/BillXSQuoteFr.h"
#include "trade/BillXSTHFr.h"
#include "trade/BillXsPayFr.h"

using namespace salestest;

namespace {

// Opens the sales windows one after another in a single test and asks each table handle which of
// its declared columns the opened data set lacks; an empty list passes. The handles can be checked
// only once the window is open, since the columns are looked up in the live data set. Five windows
// come through the fixture's open helper, the last two through their menu command.
class SalesColumns : public KeyedWindows
{
};

}  // namespace

TEST_F(SalesColumns, TheSalesBillsFindEveryColumnOfTheirTables)
{
    auto *delivery = open<TBillXS>("NBillXS", "BillXS");
    // An ASSERT, because the handles below are reached through this pointer; a window that fails
    // to open ends the whole test.
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(fields::missing(delivery->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(delivery->Lines.all()), QStringList());
    // Besides header and lines the delivery has a third handle, checked here as well.
    EXPECT_EQ(fields::missing(delivery->Rag.all()), QStringList());

    auto *ret = open<TBillXSTH>("NBillXsTh", "BillXSTH");
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(fields::missing(ret->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(ret->Lines.all()), QStringList());

    auto *order = open<TBillXSOrder>("NBillXsOrder", "BillXSOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(fields::missing(order->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(order->Lines.all()), QStringList());

    auto *quote = open<TBillXsQuote>("NBillXsQuote", "BillXsQuote");
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(fields::missing(quote->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(quote->Lines.all()), QStringList());

    auto *pick = open<TBillXSPick>("NBillXSPick", "BillXSPick");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(fields::missing(pick->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(pick->Lines.all()), QStringList());

    ASSERT_TRUE(OpenMainCommand(*FindMainCommand(QStringLiteral("NBillXSDeliver"))));
    // OpenMainCommand reports only success, so the form is fetched by its name; the cast gives
    // null if another class is registered under it.
    auto *deliver = qobject_cast<TBillXSDeliver *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXSDeliver")));
    ASSERT_NE(deliver, nullptr);
    EXPECT_EQ(fields::missing(deliver->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(deliver->Lines.all()), QStringList());
    delete deliver;

    ASSERT_TRUE(OpenMainCommand(*FindMainCommand(QStringLiteral("NBillXSPay"))));
    auto *receipt = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    ASSERT_NE(receipt, nullptr);
    // For the receipt only the header's handle is checked.
    EXPECT_EQ(fields::missing(receipt->Head.all()), QStringList());
    delete receipt;
}
