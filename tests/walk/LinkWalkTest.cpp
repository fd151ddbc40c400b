// Bills filled from earlier bills by their link dialogs, by keys alone: a
// sales order typed and saved, then a delivery whose "关联订单" (its Alt key)
// opens the order's open lines; the order number typed into the dialog's
// quick search and Enter, Ctrl+Enter marks a line, Down, Ctrl+Enter the
// next, Enter takes them. Saved, the order counts what was delivered. The
// same for a purchase order and its receipt, for a sales return taken from
// the delivery ("调销售单") and a purchase return from the receipt ("调进货单"),
// whose source lines count what came back.

#include "BillSteps.h"

using namespace walk;

namespace {

class LinkWalk : public BillSteps
{
};

const QString kBoth = QStringLiteral("HP001=48,HP031=3");

TEST_F(LinkWalk, AnOrderDeliveredAndTheDeliveryReturnedByTheirLinkDialogs)
{
    const QString order = source("NBillXsOrder", "K001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    const QString delivery = linked("NBillXs", "K001", "QmBtnLinkOrder", order);
    ASSERT_FALSE(delivery.isEmpty()) << problems.join(u'\n').toStdString();
    // Two boxes of 24 bottles, three bags.
    EXPECT_EQ(lines("XS", delivery, "S_SL"), kBoth);
    EXPECT_EQ(lines("XSOrder", order, "S_JHSL"), kBoth) << "the order does not count the delivery";
    EXPECT_EQ(lines("XSOrder", order, "S_JHNotSL"), QStringLiteral("HP001=0,HP031=0"));

    const QString back = linked("NBillXsTh", "K001", "QmBtnLinkBill", delivery);
    ASSERT_FALSE(back.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("XSTH", back, "S_SL"), kBoth);
    EXPECT_EQ(lines("XS", delivery, "S_THSL"), kBoth) << "the delivery does not count the return";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

TEST_F(LinkWalk, AnOrderReceivedAndTheReceiptReturnedByTheirLinkDialogs)
{
    const QString order = source("NBillJHOrder", "G001");
    ASSERT_FALSE(order.isEmpty()) << problems.join(u'\n').toStdString();
    const QString receipt = linked("NBillJH", "G001", "QmBtnLinkBill", order);
    ASSERT_FALSE(receipt.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("JH", receipt, "S_SL"), kBoth);
    EXPECT_EQ(lines("JHOrder", order, "S_JHSL"), kBoth) << "the order does not count the receipt";

    const QString back = linked("NBillJHTH", "G001", "QmBtnLinkBill", receipt);
    ASSERT_FALSE(back.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(lines("JHTH", back, "S_SL"), kBoth);
    EXPECT_EQ(lines("JH", receipt, "S_THSL"), kBoth) << "the receipt does not count the return";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
