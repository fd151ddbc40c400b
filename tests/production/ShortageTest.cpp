// The material needs of open sales orders through the products' default
// bills (two levels, wastage at each), and the shortages turned into
// purchase orders per main supplier and warehouse, on a real larksrv.

#include "ProductionSupport.h"

#include "components/buttons/QmBtn.h"
#include "core/QmQueryExp.h"
#include "queries/QyXSOrderBOMBeShortSumFr.h"

using namespace prodtest;

namespace {

class ShortageServer : public ProductionServer
{
protected:
    static QString error(const std::function<void()> &act)
    {
        try {
            act();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    static double need(const char *material)
    {
        return value(QStringLiteral("SELECT S_Need AS V FROM vXSOrderBOMBeShortSum WHERE Hpbh=:P1"), {QString::fromLatin1(material)});
    }
};

TEST_F(ShortageServer, NeedsTakeBillsApartWithTheirWastage)
{
    // Twenty desks and ten shelves are open on the order. A desk takes a top
    // (two boards at 5% wastage and 0.2 l varnish), four legs and a bag of
    // screws; a shelf three boards at 5%, 0.3 l varnish and two bags.
    const struct
    {
        const char *material;
        double need;
    } cases[] = {{"HP158", 20 * 2.1 + 10 * 3.15}, {"HP160", 20 * 0.2 + 10 * 0.3}, {"HP159", 20 * 4}, {"HP161", 20 * 1 + 10 * 2}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(need(c.material), c.need) << c.material;
    // The top itself is made, not bought.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM vXSOrderBOMBeShortSum WHERE Hpbh='HP157'")), 0);
    // The shortage is what stock and open purchase orders leave.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM vXSOrderBOMBeShortSum "
                                   "WHERE round(S_BeShort - max(0, S_Need - S_KCSL - S_OrderJHSL), 4) <> 0")),
              0);
}

TEST_F(ShortageServer, ShortagesBecomePurchaseOrdersPerSupplierAndWarehouse)
{
    // Stock that covers nothing, so that every material is short.
    ExecSQL(QStringLiteral("UPDATE Inventory SET S_KCSL=0 WHERE Hpbh IN ('HP158','HP159','HP160','HP161')"));
    billtest::BoxAnswers boxes(ui::IDYES);
    const double ordersBefore = value(QStringLiteral("SELECT COUNT(*) AS V FROM JHOrder"));
    // The condition dialog the window opens with is left at once with no condition.
    const auto dialog = TQmQueryExp::ConditionDialog;
    TQmQueryExp::ConditionDialog = [](TDataSetQm *, TQmQueryExp *exp) {
        exp->DoExecute(nullptr);
        return true;
    };
    auto *window = open<TQyXSOrderBOMBeShortSum>("NQyXSOrderBOMBeShortSum", "QYXSORDERBOMBeShortSum");
    TQmQueryExp::ConditionDialog = dialog;
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->SqlQmQuery->RecordCount(), 4);
    // Generating needs the purchase-order window on its list of bills.
    EXPECT_TRUE(error([&] { window->QmBtnJHOrderGen->click(); }).contains(QStringLiteral("单据浏览模式")));
    auto *order = qobject_cast<TQmBillData *>(QmApplication->GetForm(nullptr, QStringLiteral("BillJHOrder")));
    ASSERT_NE(order, nullptr);
    order->QmBtnTabSwitch->click();
    ASSERT_FALSE(order->EditPageActive());
    window->QmBtnJHOrderGen->click();
    // The board and the varnish from the timber yard, the legs and the screws
    // from the hardware shop: two orders for the one warehouse.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM JHOrder")), ordersBefore + 2);
    const struct
    {
        const char *material, *supplier;
    } lines[] = {{"HP158", "G016"}, {"HP160", "G016"}, {"HP159", "G012"}, {"HP161", "G012"}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.material);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT m.S_SL AS V FROM JHOrderMx m JOIN JHOrder o ON o.IdenGuid=m.BillGuid "
                                              "WHERE o.ItemBh=:P1 AND m.Hpbh=:P2 AND o.Ckbh='CK01'"),
                               {QString::fromLatin1(l.supplier), QString::fromLatin1(l.material)}),
                         need(l.material));
    }
    // The final box names both orders.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("成功生成的采购订单:")));
    EXPECT_EQ(boxes.texts.last().count(QStringLiteral("CD")), 2);
}

}  // namespace
