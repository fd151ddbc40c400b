// The sales order chain on a real larksrv with the demo firm: a quotation
// turned into an order, part of the order picked, the order and the picking
// delivered by linking, the delivery returned, with the open quantities of
// every source read back from the server after each step, an edit and a void
// in the middle; the purchase orders one sales order generates per main
// supplier; the refusals that keep the open quantities whole.

#include "SalesTestSupport.h"

#include "documents/QyStockWarnFr.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillPSRequisitionFr.h"
#include "trade/BillXSOrderFr.h"
#include "trade/BillXSPickFr.h"
#include "trade/BillXSQuoteFr.h"
#include "trade/BillXSTHFr.h"

#include <QAction>
#include <QMenu>

using namespace salestest;

namespace {

class OrderChain : public KeyedWindows
{
protected:
    static void line(TQmBillStock &bill, const char *goods, double qty)
    {
        TDataSetQm *D = bill.SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(goods));
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
        D->Post();
    }

    static void setQty(TQmBillStock &bill, const char *goods, double qty)
    {
        TDataSetQm *D = bill.SqlDetail;
        ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(goods))));
        D->Edit();
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
        D->Post();
    }

    // Saved: the number the server gave it.
    static QString save(TQmBillStock &bill, const billtest::BoxAnswers &boxes)
    {
        bill.QmBtnSaveClick(bill.QmBtnSave);
        const QString no = bill.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        EXPECT_NE(no, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
        return no;
    }

    // A column of the line of Table with goods Goods on bill BillNo, as stored.
    static double stored(const char *table, const char *column, const QString &billNo, const char *goods)
    {
        return value(QStringLiteral("SELECT m.%1 AS V FROM %2Mx m JOIN %2 h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1 AND m.Hpbh=:P2")
                         .arg(QLatin1String(column), QLatin1String(table)),
                     {billNo, QString::fromLatin1(goods)});
    }

    static QString attempt(const std::function<void()> &act)
    {
        try {
            act();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    static auto billIs(const QString &no)
    {
        return [no](const db::DataSet &r) { return r.FieldByName(QStringLiteral("BillNo")).asString() == no; };
    }
};

TEST_F(OrderChain, AQuotationIsOrderedPickedDeliveredAndReturnedWithEveryOpenQuantityExact)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // Quotation: 10 cases of HP001 (24 each) and 6 of HP002 (15 each).
    auto *quote = open<TBillXsQuote>("NBillXsQuote", "BillXsQuote");
    ASSERT_NE(quote, nullptr);
    EXPECT_EQ(quote->Caption(), QStringLiteral("销售报价单"));
    salestest::typeInto(quote->DBEditItembh, QStringLiteral("K001"));
    line(*quote, "HP001", 10);
    line(*quote, "HP002", 6);
    const QString quoteNo = save(*quote, boxes);
    ASSERT_TRUE(quoteNo.startsWith(QStringLiteral("BJ")));
    EXPECT_DOUBLE_EQ(stored("XSQuote", "S_UnFinSlUnit", quoteNo, "HP001"), 10);

    // Order: the quotation's lines linked, once however often they are picked.
    auto *order = open<TBillXSOrder>("NBillXsOrder", "BillXSOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm quoteRows(nullptr, QStringLiteral("QuoteRows"));
    const auto fromQuote = offered(quoteRows, "XSSelectQuote", order->QuoteLinkCondition(), billIs(quoteNo));
    ASSERT_EQ(fromQuote.size(), 2u);
    EXPECT_EQ(order->TakeQuoteLines(quoteRows, fromQuote, true, false), 2);
    EXPECT_EQ(order->TakeQuoteLines(quoteRows, fromQuote, true, false), 0);
    const QString orderNo = save(*order, boxes);
    ASSERT_TRUE(orderNo.startsWith(QStringLiteral("XD")));
    EXPECT_DOUBLE_EQ(stored("XSQuote", "S_OrderSLUnit", quoteNo, "HP001"), 10);
    EXPECT_DOUBLE_EQ(stored("XSQuote", "S_UnFinSlUnit", quoteNo, "HP001"), 0);
    EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHNotSLUnit", orderNo, "HP001"), 10);
    EXPECT_FALSE(order->SqlMaster->FieldByName(QStringLiteral("RunEnd")).asBoolean());
    // Edited: 8 cases of HP001 ordered; the quotation has 2 left again.
    setQty(*order, "HP001", 8);
    save(*order, boxes);
    EXPECT_DOUBLE_EQ(stored("XSQuote", "S_UnFinSlUnit", quoteNo, "HP001"), 2);
    EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHNotSL", orderNo, "HP001"), 8 * 24);

    // Picking: 4 of the 6 cases of HP002.
    auto *pick = open<TBillXSPick>("NBillXSPick", "BillXSPick");
    ASSERT_NE(pick, nullptr);
    salestest::typeInto(pick->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm orderRows(nullptr, QStringLiteral("OrderRows"));
    const auto hp002 = offered(orderRows, "XSSelectOrder", pick->OrderLinkCondition(), [&](const db::DataSet &r) {
        return billIs(orderNo)(r) && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP002");
    });
    ASSERT_EQ(hp002.size(), 1u);
    EXPECT_EQ(pick->LinkOrderLines(orderRows, hp002, false), 1);
    EXPECT_DOUBLE_EQ(pick->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 6);
    EXPECT_EQ(pick->SqlDetail->FieldByName(QStringLiteral("LinkOrderNo")).asString(), orderNo);
    setQty(*pick, "HP002", 4);
    const QString pickNo = save(*pick, boxes);
    EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHNotSLUnit", orderNo, "HP002"), 2);
    EXPECT_DOUBLE_EQ(stored("XSPick", "S_JHNotSLUnit", pickNo, "HP002"), 4);

    // Delivery: half the ordered HP001 by the order, the picked HP002 by the picking.
    auto *sale = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    salestest::typeInto(sale->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm toDeliver(nullptr, QStringLiteral("ToDeliver"));
    const auto hp001 = offered(toDeliver, "XSSelectOrder", sale->OrderLinkCondition(), [&](const db::DataSet &r) {
        return billIs(orderNo)(r) && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP001");
    });
    ASSERT_EQ(hp001.size(), 1u);
    EXPECT_EQ(sale->LinkOrderLines(toDeliver, hp001, false), 1);
    EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 8);
    EXPECT_EQ(sale->LinkOrderLines(toDeliver, hp001, false), 0);
    setQty(*sale, "HP001", 4);
    TDataSetQm picked(nullptr, QStringLiteral("Picked"));
    const auto fromPick = offered(picked, "XSSelectPick", sale->PickLinkCondition(), billIs(pickNo));
    ASSERT_EQ(fromPick.size(), 1u);
    EXPECT_EQ(sale->LinkPickLines(picked, fromPick, false), 1);
    EXPECT_EQ(sale->SqlDetail->FieldByName(QStringLiteral("LinkPickNo")).asString(), pickNo);
    EXPECT_EQ(sale->SqlDetail->FieldByName(QStringLiteral("JHOrderNo")).asString(), orderNo);
    EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 4);
    const QString saleNo = save(*sale, boxes);
    ASSERT_TRUE(saleNo.startsWith(QStringLiteral("XS")));
    auto deliveredState = [&](double orderHp001, double orderHp002, double pickHp002) {
        EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHNotSLUnit", orderNo, "HP001"), orderHp001);
        // The picking executed the order's HP002 already: the delivery does not again.
        EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHNotSLUnit", orderNo, "HP002"), orderHp002);
        EXPECT_DOUBLE_EQ(stored("XSPick", "S_JHNotSLUnit", pickNo, "HP002"), pickHp002);
    };
    deliveredState(4, 2, 0);
    // The fully delivered picking line is offered no more.
    TDataSetQm again(nullptr, QStringLiteral("PickedAgain"));
    EXPECT_TRUE(offered(again, "XSSelectPick", sale->PickLinkCondition(), billIs(pickNo)).empty());

    // Returned: one case of HP001 back; the returned line stays on the delivery.
    auto *ret = open<TBillXSTH>("NBillXSTH", "BillXSTH");
    ASSERT_NE(ret, nullptr);
    salestest::typeInto(ret->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm sold(nullptr, QStringLiteral("Sold"));
    const auto back = offered(sold, "XSTHSELECTXS", ret->SalesLinkCondition(), [&](const db::DataSet &r) {
        return billIs(saleNo)(r) && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP001");
    });
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(ret->LinkSalesLines(sold, back, false), 1);
    setQty(*ret, "HP001", 1);
    save(*ret, boxes);
    EXPECT_DOUBLE_EQ(stored("XS", "S_THSL", saleNo, "HP001"), 24);
    deliveredState(4, 2, 0);
    sale->RereadBill();
    ASSERT_TRUE(sale->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    EXPECT_TRUE(attempt([&] { sale->QmBtnDeleteClick(sale->QmBtnDelete); }).contains(QStringLiteral("HP001已经退货或结算，不能删除！")));
    EXPECT_EQ(sale->SqlDetail->RecordCount(), 2);

    // Voided, the delivery gives back what it executed; the order and the
    // picking are open again as before it.
    ret->QmBillVoidClick(ret->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
    sale->RereadBill();
    sale->FPower->acVoid = true;
    sale->QmBillVoidClick(sale->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
    ASSERT_FALSE(sale->SqlMaster->FieldByName(QStringLiteral("UserVoid")).asString().isEmpty()) << boxes.texts.join(u'|').toStdString();
    deliveredState(8, 2, 4);

    // The order saved again knows it is not executed; a second delivery of
    // everything that is open leaves nothing open, and the order's next save
    // marks it executed.
    TQmBillStock &next = *sale;
    next.QmBtnNewBillClick(next.QmBtnNewBill);
    salestest::typeInto(next.DBEditItembh, QStringLiteral("K001"));
    TDataSetQm rest(nullptr, QStringLiteral("Rest"));
    const auto stillOpen = offered(rest, "XSSelectOrder", sale->OrderLinkCondition(), billIs(orderNo));
    ASSERT_EQ(stillOpen.size(), 2u);
    EXPECT_EQ(sale->LinkOrderLines(rest, stillOpen, false), 2);
    TDataSetQm pickRest(nullptr, QStringLiteral("PickRest"));
    const auto pickOpen = offered(pickRest, "XSSelectPick", sale->PickLinkCondition(), billIs(pickNo));
    ASSERT_EQ(pickOpen.size(), 1u);
    EXPECT_EQ(sale->LinkPickLines(pickRest, pickOpen, false), 1);
    save(next, boxes);
    deliveredState(0, 0, 0);
    order->RereadBill();
    order->QmBtnSaveClick(order->QmBtnSave);
    EXPECT_TRUE(value(QStringLiteral("SELECT RunEnd AS V FROM XSOrder WHERE BillNo=:P1"), {orderNo}) != 0);
    TDataSetQm none(nullptr, QStringLiteral("NoneOpen"));
    EXPECT_TRUE(offered(none, "XSSelectOrder", sale->OrderLinkCondition(), billIs(orderNo)).empty());
}

TEST_F(OrderChain, ADeliveryLinkedToAVoidOrderOrDeletingAnExecutedOrderLineIsRefused)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *order = open<TBillXSOrder>("NBillXsOrder", "BillXSOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("K002"));
    line(*order, "HP010", 3);
    const QString orderNo = save(*order, boxes);
    auto *sale = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    salestest::typeInto(sale->DBEditItembh, QStringLiteral("K002"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    const auto offeredRows = offered(rows, "XSSelectOrder", sale->OrderLinkCondition(), billIs(orderNo));
    ASSERT_EQ(offeredRows.size(), 1u);
    EXPECT_EQ(sale->LinkOrderLines(rows, offeredRows, false), 1);
    // The order voided meanwhile: the delivery that names it is refused whole.
    order->FPower->acVoid = true;
    order->QmBillVoidClick(order->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
    const QString refusal = attempt([&] { sale->QmBtnSaveClick(sale->QmBtnSave); });
    EXPECT_EQ(sale->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_TRUE((refusal + boxes.texts.join(u'|')).contains(QStringLiteral("已经作废"))) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(stored("XSOrder", "S_JHSL", orderNo, "HP010"), 0);
    // A line another bill executed stays on its order, deleted by any way.
    const QString executed = value(QStringLiteral("SELECT count(*) AS V FROM XSOrderMx WHERE S_JHSL<>0")) > 0 ? QString() : QStringLiteral("none");
    ASSERT_TRUE(executed.isEmpty());
    const QString deleteRefusal = attempt([] { ExecSQL(QStringLiteral("DELETE FROM XSOrderMx WHERE S_JHSL<>0")); });
    EXPECT_TRUE(deleteRefusal.contains(QStringLiteral("已经执行，不能删除"))) << deleteRefusal.toStdString();
}

// A quotation, an order or a picking taken back to a draft is in force no
// more: the bill that would take its lines is offered none of them, the
// advance receipt not the order, and the goods' recent quotations leave
// the quotation out.
TEST_F(OrderChain, ASourceTakenBackToADraftIsOfferedToNoBill)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const auto toDraft = [](TQmBillStock &bill) {
        bill.FPower->acBillDraft = true;
        bill.QmEvent->UpdateState(nullptr);
        bill.QmBillVoidOrDraft(bill.PopupOperation->findChild<QAction *>(QStringLiteral("NBillDraft")));
        EXPECT_FALSE(bill.SqlMaster->FieldByName(QStringLiteral("ISOK")).asBoolean());
    };
    auto *quote = open<TBillXsQuote>("NBillXsQuote", "BillXsQuote");
    ASSERT_NE(quote, nullptr);
    salestest::typeInto(quote->DBEditItembh, QStringLiteral("K003"));
    line(*quote, "HP010", 2);
    const QString quoteNo = save(*quote, boxes);
    auto *order = open<TBillXSOrder>("NBillXsOrder", "BillXSOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("K003"));
    line(*order, "HP010", 3);
    const QString orderNo = save(*order, boxes);
    auto *pick = open<TBillXSPick>("NBillXSPick", "BillXSPick");
    ASSERT_NE(pick, nullptr);
    salestest::typeInto(pick->DBEditItembh, QStringLiteral("K003"));
    line(*pick, "HP010", 1);
    const QString pickNo = save(*pick, boxes);

    auto *sale = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    salestest::typeInto(sale->DBEditItembh, QStringLiteral("K003"));
    // The order's window, on the customer's order, links a quotation of the same customer.
    const struct {
        const char *dataSet;
        QString condition, no;
    } lists[] = {
        {"XSSelectQuote", order->QuoteLinkCondition(), quoteNo},
        {"ViewHistoryXSQuote", QStringLiteral("XSQuoteMx.Hpbh='HP010'"), quoteNo},
        {"XSSelectOrder", sale->OrderLinkCondition(), orderNo},
        {"QyXSSkOrder", QStringLiteral("XSOrder.ItemBh='K003'"), orderNo},
        {"XSSelectPick", sale->PickLinkCondition(), pickNo},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.dataSet);
        TDataSetQm rows(nullptr, QStringLiteral("Rows"));
        EXPECT_EQ(offered(rows, l.dataSet, l.condition, billIs(l.no)).size(), 1u) << "saved";
    }
    for (TQmBillStock *source : std::initializer_list<TQmBillStock *>{quote, order, pick})
        toDraft(*source);
    for (const auto &l : lists) {
        SCOPED_TRACE(l.dataSet);
        TDataSetQm rows(nullptr, QStringLiteral("Rows"));
        EXPECT_TRUE(offered(rows, l.dataSet, l.condition, billIs(l.no)).empty()) << "a draft";
    }
}

TEST_F(OrderChain, ASalesOrderGeneratesOnePurchaseOrderPerMainSupplierOnce)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *order = open<TBillXSOrder>("NBillXsOrder", "BillXSOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("K001"));
    line(*order, "HP001", 2);   // main supplier G001
    line(*order, "HP041", 3);   // G005
    line(*order, "HP002", 1);   // G001
    const QString orderNo = save(*order, boxes);
    auto *purchase = QmApplication->OpenForm<TBillJHOrder>(QString(), 6, false);
    ASSERT_NE(purchase, nullptr);
    const QString made = order->GeneratePurchaseOrders(*purchase);
    const QStringList numbers = made.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(numbers.size(), 2) << made.toStdString() << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM JHOrder WHERE LinkXSOrderNo=:P1"), {orderNo}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM JHOrderMx m JOIN JHOrder h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.LinkXSOrderNo=:P1 AND h.ItemBh='G001' AND m.LinkXSOrderID<>''"),
                    {orderNo}),
              2);
    EXPECT_EQ(value(QStringLiteral("SELECT sum(m.S_SLUnit) AS V FROM JHOrderMx m JOIN JHOrder h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.LinkXSOrderNo=:P1 AND h.ItemBh='G005'"),
                    {orderNo}),
              3);
    // Twice: refused, naming the purchase orders of the first time.
    const QString refusal = attempt([&] { order->GeneratePurchaseOrders(*purchase); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("不能重复生成采购订单！"))) << refusal.toStdString();
    for (const QString &n : numbers)
        EXPECT_TRUE(refusal.contains(n)) << refusal.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM JHOrder WHERE LinkXSOrderNo=:P1"), {orderNo}), 2);
}

// The skip rules of the delivery's links, each over a fresh delivery.
TEST_F(OrderChain, TheDeliveryLinksSkipWhatTheyMustAndTakeTheOpenQuantity)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *sale = open<TBillXS>("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    struct Case {
        const char *name;
        bool noQuantity;
        int taxType;
        double qty;  // of the demo order's HP001 line: 20 ordered, 15 delivered
        bool taxIncluded;
    };
    const Case cases[] = {
        {"open quantity in the line's unit", false, 0, 5, false},
        {"不导入数量 takes none", true, 0, 0, false},
        {"tax outside the price takes the price with tax", false, 3, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sale->QmBtnNewBillClick(sale->QmBtnNewBill);
        salestest::typeInto(sale->DBEditItembh, QStringLiteral("K001"));
        if (c.taxType) {
            sale->SqlMaster->Edit();
            sale->SqlMaster->FieldByName(QStringLiteral("TaxType")).setValue(c.taxType);
        }
        TDataSetQm rows(nullptr, QStringLiteral("Rows"));
        const auto hp001 = offered(rows, "XSSelectOrder", sale->OrderLinkCondition(), [](const db::DataSet &r) {
            return r.FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("XD202611180001")
                   && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP001");
        });
        ASSERT_EQ(hp001.size(), 1u);
        ASSERT_EQ(sale->LinkOrderLines(rows, hp001, c.noQuantity), 1);
        EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), c.qty);
        EXPECT_EQ(sale->SqlDetail->FieldByName(QStringLiteral("JHOrderNo")).asString(), QStringLiteral("XD202611180001"));
        EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("S_OrderSL")).asFloat(), 480);
        if (c.taxIncluded)
            EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("D_DJTax")).asFloat(), rows.FieldByName(QStringLiteral("D_DJTax")).asFloat());
        // Linked once only.
        EXPECT_EQ(sale->LinkOrderLines(rows, hp001, c.noQuantity), 0);
        sale->QmBtnCancelClick(sale->QmBtnCancel);
    }
    // The demo picking of HP017, of which nothing was delivered yet, is offered.
    TDataSetQm picks(nullptr, QStringLiteral("Picks"));
    sale->QmBtnNewBillClick(sale->QmBtnNewBill);
    salestest::typeInto(sale->DBEditItembh, QStringLiteral("K001"));
    EXPECT_EQ(offered(picks, "XSSelectPick", sale->PickLinkCondition(), [](const db::DataSet &) { return true; }).size(), 1u);
    sale->QmBtnCancelClick(sale->QmBtnCancel);
}

}  // namespace
