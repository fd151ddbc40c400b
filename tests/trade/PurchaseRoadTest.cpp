// The purchase road and the returns on a real larksrv with the demo firm:
// an open purchase order received by a receipt opened from its menu command,
// one line of it returned to the supplier, with stock, payable and the
// order's open quantities read back after each step; a sales return of a
// delivery with its cost, the customer's return limit and the back-date
// check of goods entered.

#include "SalesTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/SysCheckPassFr.h"
#include "documents/BillCheckoutFr.h"
#include "support/WhenShown.h"
#include "trade/BillJHFr.h"
#include "trade/CutRoomSource.h"
#include "trade/BillJHOrderFr.h"
#include "trade/BillJHQuoteFr.h"
#include "trade/SelectData_DFFr.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include "trade/BillJHTHFr.h"
#include "core/QmPubUtilsNum.h"
#include "trade/BillXSTHFr.h"
#include "support/SessionValues.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace salestest;

namespace {

// Adds to the sales fixture a way to open a window by its menu command and figures read straight
// from the server's tables. Tests compare those before and after a save, so they check what was
// stored and not what the window shows.
class PurchaseServer : public SalesServer
{
protected:
    void TearDown() override
    {
        // The windows are collected first and deleted afterwards, because deleting changes the set
        // of top-level widgets. QPointer turns null if deleting one window takes another with it,
        // and deleting null does nothing.
        QList<QPointer<TQmForm>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TQmForm *>(w); f && f->InheritsFrom(QStringLiteral("TQmBillStock")))
                forms << f;
        for (const QPointer<TQmForm> &f : forms)
            delete f.data();
        // The base goes last, so the bill windows are gone before it takes down its own part.
        SalesServer::TearDown();
    }

    // Returns null when the command is unknown, does not open, or the window is of another class.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value, so each
    // caller has to check the pointer itself.
    template<class Form> Form *open(const char *item, const char *formName)
    {
        const TMainCommand *command = FindMainCommand(QLatin1String(item));
        EXPECT_NE(command, nullptr) << item;
        if (!command || !OpenMainCommand(*command))
            return nullptr;
        return qobject_cast<Form *>(QmApplication->GetForm(nullptr, QLatin1String(formName)));
    }

    // The supplier's unpaid amounts added up over the rows with NoType 0. coalesce turns the null
    // sum of a supplier without rows into 0, so before and after can be subtracted.
    static double payable(const char *supplier)
    {
        return value(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Gysyfmx WHERE ItemBh=:P1 AND NoType=0"),
                     {QString::fromLatin1(supplier)});
    }

    // Counts warehouse CK01 alone, and in pieces rather than boxes: ten boxes of HP002 raise it by
    // 150.
    static double stock(const char *goods)
    {
        return value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM Inventory WHERE Ckbh='CK01' AND Hpbh=:P1"),
                     {QString::fromLatin1(goods)});
    }

    // What is still to be received on one order line, read by the line's own key because the order
    // has several lines.
    static double orderOpen(const char *lineGuid)
    {
        return value(QStringLiteral("SELECT S_JHNotSL AS V FROM JHOrderMx WHERE IdenGuid=:P1"), {QString::fromLatin1(lineGuid)});
    }

    // Selects by key, since the position of a type in the list is not fixed. Setting the index
    // from code does not send the signal a user's choice sends, so callers run the change handler
    // themselves afterwards.
    static void chooseRefundType(TDBComboBoxQm *combo, int type)
    {
        combo->setCurrentIndex(int(combo->KeyItems.indexOf(QString::number(type))));
    }
};

// An order of the demo firm with two open lines, HP002 and HP005. The line keys let the test check
// that a receipt line points at the right order line.
const char *const kOrder = "CD202612010001";
const char *const kOrderLineHP002 = "{7A2E4B1C-9D3F-5A60-B1C2-4E5F6A7B8C90}";
const char *const kOrderLineHP005 = "{8B3F5C2D-AE40-5B71-C2D3-5F6A7B8C9DA1}";

TEST_F(PurchaseServer, AnOrderIsReceivedAndOneLineReturnedToTheSupplier)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // Received: the order's open lines become the receipt's, with their open quantities.
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(receipt->Caption(), QStringLiteral("采购进货单"));
    // The supplier has to be entered first, because OrderLinkCondition() below is asked of the
    // receipt that holds it.
    salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm orderRows(nullptr, QStringLiteral("OrderRows"));
    // Fills orderRows with what the named query offers under the condition and returns bookmarks
    // of the rows the predicate accepts, here the lines of the demo order.
    const auto fromOrder = offered(orderRows, "JHSelectOrder", receipt->OrderLinkCondition(), [](const db::DataSet &r) {
        return r.FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String(kOrder);
    });
    ASSERT_EQ(fromOrder.size(), 2u);
    EXPECT_EQ(receipt->LinkOrderLines(orderRows, fromOrder, false), 2);
    // Picked again, an order line already on the receipt is not added twice.
    EXPECT_EQ(receipt->LinkOrderLines(orderRows, fromOrder, false), 0);
    TDataSetQm *lines = receipt->SqlDetail;
    ASSERT_EQ(lines->RecordCount(), 2);
    // The handles in Lines read the current row of SqlDetail, so the cursor must be on HP002
    // before they are compared.
    ASSERT_TRUE(lines->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP002"))));
    EXPECT_EQ(receipt->Lines.JHOrderID.text(), QLatin1String(kOrderLineHP002));
    EXPECT_EQ(receipt->Lines.JHOrderNo.text(), QLatin1String(kOrder));
    EXPECT_DOUBLE_EQ(receipt->Lines.S_SLUnit.num(), 10);
    EXPECT_DOUBLE_EQ(receipt->Lines.D_DJ.num(), 54);

    // Taken just before the save. The later checks are differences from these, so they hold
    // whatever stock and debt the demo firm starts with.
    const double stockBefore = stock("HP002"), payableBefore = payable("G001");
    receipt->QmBtnSave->click();
    const QString receiptNo = receipt->Head.BillNo.text();
    ASSERT_TRUE(receiptNo.startsWith(QStringLiteral("JH"))) << receiptNo.toStdString() << boxes.texts.join(u'|').toStdString();
    const double receiptAmount = receipt->Head.J_JEHSSUM.num();
    // HP002 gives 10 boxes at 54, which is 540; the other 329.3 is the line of HP005.
    EXPECT_DOUBLE_EQ(receiptAmount, 540 + 329.3);
    // Nothing was paid on the receipt, so the whole amount is left open.
    EXPECT_DOUBLE_EQ(receipt->Head.J_JEWF.num(), receiptAmount);
    // Stock is kept in pieces: 10 boxes at 15 pieces each make 150.
    EXPECT_DOUBLE_EQ(stock("HP002"), stockBefore + 150);
    // Rounded to cents because EXPECT_DOUBLE_EQ allows almost no difference, and adding amounts as
    // doubles can leave a tiny remainder.
    EXPECT_DOUBLE_EQ(payable("G001"), RoundDec(payableBefore + receiptAmount, 2));
    // Both lines were received in full, so neither has anything left to deliver.
    EXPECT_DOUBLE_EQ(orderOpen(kOrderLineHP002), 0);
    EXPECT_DOUBLE_EQ(orderOpen(kOrderLineHP005), 0);
    // A line taken from an order keeps the supplier.
    EXPECT_TRUE(receipt->DBEditItembh->isReadOnly());

    // Returned: one box of HP002 back to the supplier, offset against what is owed.
    TBillJHTH *ret = open<TBillJHTH>("NBillJHTH", "BillJHTH");
    ASSERT_NE(ret, nullptr);
    salestest::typeInto(ret->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm receiptRows(nullptr, QStringLiteral("ReceiptRows"));
    // The supplier may have other receipts on offer. The predicate keeps the HP002 line of the
    // receipt just saved, so exactly one row must come back.
    const auto fromReceipt = offered(receiptRows, "JHTHSELECTJH", QStringLiteral("JH.ItemBh='G001'"), [&](const db::DataSet &r) {
        return r.FieldByName(QStringLiteral("BillNo")).asString() == receiptNo
               && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP002");
    });
    ASSERT_EQ(fromReceipt.size(), 1u);
    EXPECT_EQ(ret->LinkReceiptLines(receiptRows, fromReceipt, false), 1);
    TDataSetQm *back = ret->SqlDetail;
    EXPECT_EQ(ret->Lines.LinkBillNo.text(), receiptNo);
    EXPECT_DOUBLE_EQ(ret->Lines.S_SLUnit.num(), 10);
    // The link proposes all 10 boxes of the receipt line. It is cut to one, which at 54 a box
    // makes a return of 54.
    ret->Lines.S_SLUnit.set(1.0);
    // Posted before the header is read, so that the total is taken with the changed quantity on
    // the line.
    back->Post();
    // With type 2 no money changes hands: the paid amount stays 0 and all 54 remain open, to be
    // set against the debt to the supplier.
    chooseRefundType(ret->DBComboBoxNoType, 2);
    ret->DBComboBoxNoTypeChange(ret->DBComboBoxNoType);
    const double returned = ret->Head.J_JEHSSUM.num();
    EXPECT_DOUBLE_EQ(returned, 54);
    EXPECT_DOUBLE_EQ(ret->Head.J_JEFK.num(), 0);
    EXPECT_DOUBLE_EQ(ret->Head.J_JEWF.num(), 54);
    ret->QmBtnSave->click();
    ASSERT_TRUE(ret->Head.BillNo.text().startsWith(QStringLiteral("JT")))
        << boxes.texts.join(u'|').toStdString();
    // 150 pieces came in and one box of 15 went back, so 135 more than at the start are left.
    EXPECT_DOUBLE_EQ(stock("HP002"), stockBefore + 150 - 15);
    EXPECT_DOUBLE_EQ(payable("G001"), RoundDec(payableBefore + receiptAmount - returned, 2));
    // The receipt line itself records what was returned from it, in pieces, so one box shows as
    // 15. The next return is measured against this figure.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_THSL AS V FROM JHMx WHERE IdenGuid=:P1"),
                           {ret->Lines.LinkGuid.text()}),
                     15);
    // The returned line keeps the receipt's supplier on the return.
    EXPECT_TRUE(ret->DBEditItembh->isReadOnly());

    // More than is left of the receipt line: the server refuses the whole return.
    TBillJHTH *more = ret;
    // The same window is used again for a second return. The first one is stored by now and stays
    // in the figures below.
    more->QmBtnNewBill->click();
    salestest::typeInto(more->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm again(nullptr, QStringLiteral("ReceiptRowsAgain"));
    // Queried afresh, because the rows read earlier still show the line as it was before the first
    // return.
    const auto left = offered(again, "JHTHSELECTJH", QStringLiteral("JH.ItemBh='G001'"), [&](const db::DataSet &r) {
        return r.FieldByName(QStringLiteral("BillNo")).asString() == receiptNo
               && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP002");
    });
    ASSERT_EQ(more->LinkReceiptLines(again, left, false), 1);
    // Ten boxes were received and one returned, so 9 are offered.
    EXPECT_DOUBLE_EQ(more->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 9);
    // 12 boxes are 3 more than the 9 left. The window accepts and posts the line; the refusal
    // comes with the save.
    more->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(12.0);
    more->SqlDetail->Post();
    QString refusal;
    try {
        more->QmBtnSave->click();
    } catch (const std::exception &e) {
        // Caught as std::exception so that any error class the save raises is collected. Its text
        // is UTF-8 and must be decoded before it is compared with the Chinese message.
        refusal = QString::fromUtf8(e.what());
    }
    // Still NEW, so the return was not stored. Its line stays in the window, and the stock is the
    // same as after the first return.
    EXPECT_EQ(more->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_TRUE(refusal.contains(QStringLiteral("HP002退货数量超过进货数量！"))) << refusal.toStdString();
    EXPECT_EQ(more->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(stock("HP002"), stockBefore + 150 - 15);
}

TEST_F(PurchaseServer, AReceiptLineRemembersTheLastPurchasePriceAndThePriceZeroRightPricesNothing)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm *lines = receipt->SqlDetail;
    lines->Append();
    receipt->Lines.Hpbh->setText(QStringLiteral("HP005"));
    // The last price depends on the unit: the query below looks at receipts of HP005 in this unit,
    // so the line must use it too.
    receipt->Lines.HpUnitName->setText(QStringLiteral("箱"));
    receipt->Lines.S_SLUnit.set(2.0);
    // The newest receipt of the goods in that unit, not the oldest.
    const double newest = value(QStringLiteral("SELECT JHMx.D_DJ AS V FROM JHMx JOIN JH ON JH.IdenGuid=JHMx.BillGuid "
                                               "WHERE JHMx.Hpbh='HP005' AND JHMx.HpUnitName='箱' ORDER BY JH.NDate DESC LIMIT 1"));
    // The query orders the receipts by date, newest first, and takes one. A lookup that found an
    // older receipt with another price would fail here.
    EXPECT_DOUBLE_EQ(receipt->Lines.D_DJLast.num(), newest);
    // Checked for being priced at all, not for a particular amount, so a change of the demo's
    // price list does not break the test.
    EXPECT_GT(receipt->Lines.D_DJ.num(), 0);
    lines->Post();

    // Set directly on the window, so the test does not need a user with that setting. The line
    // before shows that goods are priced without it.
    receipt->QmBillJhPriceZero = true;
    lines->Append();
    receipt->Lines.Hpbh->setText(QStringLiteral("HP001"));
    receipt->Lines.S_SLUnit.set(1.0);
    EXPECT_DOUBLE_EQ(receipt->Lines.D_DJ.num(), 0);
    // The unpriced line is dropped before it is posted; it served the check alone.
    lines->Cancel();
}

TEST_F(PurchaseServer, ASaleIsReturnedWithItsCostUnderTheCustomersLimit)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXSTH *form = open<TBillXSTH>("NBillXsTh", "BillXSTH");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("销售退货单"));
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm saleRows(nullptr, QStringLiteral("SaleRows"));
    // The condition is taken from the form after the customer is entered. The predicate then picks
    // one line of one known delivery.
    const auto fromSale = offered(saleRows, "XSTHSELECTXS", form->SalesLinkCondition(), [](const db::DataSet &r) {
        return r.FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("XS202611200001")
               && r.FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP002");
    });
    ASSERT_EQ(fromSale.size(), 1u);
    // The fields below are read from the current row, and the search for matching rows need not
    // have left the cursor on this one.
    saleRows.GotoBookmark(fromSale.front());
    const QString saleLine = saleRows.FieldByName(QStringLiteral("IdenGuid")).asString();
    const double returnedOfLine = saleRows.FieldByName(QStringLiteral("S_THSL")).asFloat();
    // Sold less already returned. The link must propose this remainder and not the quantity sold.
    const double open = saleRows.FieldByName(QStringLiteral("S_SL")).asFloat() - returnedOfLine;
    ASSERT_EQ(form->LinkSalesLines(saleRows, fromSale, false), 1);
    TDataSetQm *lines = form->SqlDetail;
    EXPECT_EQ(lines->FieldByName(QStringLiteral("JHNO")).asString(), QStringLiteral("XS202611200001"));
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_SL")).asFloat(), open);
    // Two boxes of HP002 are 30 pieces, the figure found again in the stock and on the sale's line
    // after the save.
    lines->FieldByName(QStringLiteral("S_SLUnit")).setValue(2.0);
    lines->Post();
    const double cost = lines->FieldByName(QStringLiteral("J_JECost")).asFloat();
    EXPECT_GT(cost, 0);
    // The profit on the line is its discounted amount less the cost, rounded to cents. A return
    // amount of 100 with a cost of 60.5 gives 39.5.
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("J_JEML")).asFloat(),
                     RoundDec(lines->FieldByName(QStringLiteral("J_JEZK")).asFloat() - cost, 2));

    // A limit asks at every save; No sends nothing.
    ExecSQL(QStringLiteral("UPDATE Khdan SET J_JEBack=1000 WHERE ItemBh='K001'"));
    const double amount = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    // Adds up the customer's stored returns with an empty UserVoid and IsWaster 0. Joining from a
    // one-row select guarantees a row even for a customer without returns. The open return is not
    // in it, since it is not saved yet.
    const double returnedBefore = value(QStringLiteral("SELECT j_jeth AS V FROM (SELECT 1) x LEFT JOIN (SELECT sum(J_JEHSSUM) AS j_jeth FROM XSTH "
                                                       "WHERE ItemBh='K001' AND UserVoid='' AND IsWaster=0) y ON 1=1"));
    // The text counts the open return as well: with 200 stored and 108 on this bill it must show
    // 308 beside the limit of 1000.
    EXPECT_EQ(form->GetReturnLimitText(true),
              QStringLiteral("最大退货额:1000  已经退货额:") + FormatFloatHashDot00(returnedBefore + amount) + QStringLiteral("\r\r"));
    boxes.answer = ui::IDNO;
    // Answering No leaves the save through EAbort, the exception that carries no message to show.
    // The bill keeps its number NEW.
    EXPECT_THROW(form->QmBtnSave->click(), ui::EAbort);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("是否继续？？"))) << boxes.texts.last().toStdString();

    // Stock and receivable are read after the refused attempt, so the differences below belong to
    // the second save alone.
    boxes.answer = ui::IDYES;
    const double stockBefore = stock("HP002");
    const double dueBefore = value(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0"));
    // The same type as on the purchase return: the amount is taken off what the customer owes and
    // nothing is paid out.
    chooseRefundType(form->DBComboBoxNoType, 2);
    form->DBComboBoxNoTypeChange(form->DBComboBoxNoType);
    form->QmBtnSave->click();
    ASSERT_TRUE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("XT")))
        << boxes.texts.join(u'|').toStdString();
    // Back in stock, off the receivable, returned on the sale's line, the date it re-entered stock set.
    EXPECT_DOUBLE_EQ(stock("HP002"), stockBefore + 30);
    // The receivable falls by the whole amount of the return. It is rounded for the same reason as
    // the payable in the first test.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0")),
                     RoundDec(dueBefore - amount, 2));
    // Added to whatever had been returned from this sale line before, so the demo may already hold
    // returns of it.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_THSL AS V FROM XSMx WHERE IdenGuid=:P1"), {saleLine}), returnedOfLine + 30);
    // Found by the key of the sale line, which shows that the stored return line points back to
    // the sale and carries its cost.
    EXPECT_GT(value(QStringLiteral("SELECT J_JECost AS V FROM XSTHMx WHERE JHGuid=:P1"), {saleLine}), 0);
    EXPECT_FALSE(form->SqlMaster->FieldByName(QStringLiteral("NDateInv")).isNull());
    // With a line linked to a sale, the customer can no longer be changed; otherwise the line
    // would belong to someone else's delivery.
    EXPECT_TRUE(form->DBEditItembh->isReadOnly());
}

TEST_F(PurchaseServer, AReturnTakesTheCustomersAddressAndOffersHisOthers)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXSTH *form = open<TBillXSTH>("NBillXsTh", "BillXSTH");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm &M = *form->SqlMaster;
    ASSERT_EQ(M.FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    // The customer's own address is the default, and the empty AddrBh says that none of his
    // numbered addresses was chosen.
    EXPECT_EQ(M.FieldByName(QStringLiteral("Address")).asString(), QStringLiteral("杭州市拱墅区莫干山路100号"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("AddrBh")).asString(), QString());
    ASSERT_EQ(form->DBComboBoxAddrBh->KeyItems, (QStringList{"01", "02"}));
    // setCurrentIndex does not send activated, the signal of a choice made by the user, so it is
    // emitted by hand. Index 1 is the second key, 02.
    form->DBComboBoxAddrBh->setCurrentIndex(1);
    emit form->DBComboBoxAddrBh->activated(1);
    EXPECT_EQ(M.FieldByName(QStringLiteral("AddrBh")).asString(), QStringLiteral("02"));
    // Choosing an address brings its contact along with it: key, address and person are all
    // replaced together.
    EXPECT_EQ(M.FieldByName(QStringLiteral("Address")).asString(), QStringLiteral("杭州市余杭区良渚街道物流园B区3号门"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("Lxr")).asString(), QStringLiteral("仓库老刘"));
    // This return is not saved; its pending changes are dropped here.
    M.CancelUpdatesEx(true);
}

TEST_F(PurchaseServer, GoodsSoldTooLongAgoComeBackOnlyWithTheRight)
{
    billtest::BoxAnswers boxes(ui::IDOK);
    TBillXSTH *form = open<TBillXSTH>("NBillXsTh", "BillXSTH");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    // K001 last bought HP001 on 2026-11-20.
    const QDate today = QmApplication->GetServerTime(false).date();
    // Days since that sale by the server's date, so the test keeps working as time passes and does
    // not depend on the local clock.
    const int age = int(QDate(2026, 11, 20).daysTo(today));
    // Keeps age - 2 above zero. At an age of 30 days the cases run with limits of 35, which the
    // sale meets, and 28, which it exceeds.
    ASSERT_GT(age, 2);
    // Each case gives the limit in days, whether the user has the right, whether someone who has
    // it signs in, whether the goods are accepted, and how many message boxes appear.
    const struct {
        const char *name;
        int limit;
        bool right;
        bool authorised;
        bool passes;
        int boxes;
    } cases[] = {
        {"within the limit", age + 5, false, false, true, 0},
        {"past it, with the right: told and taken", age - 2, true, false, true, 1},
        {"past it, authorised by a holder", age - 2, false, true, true, 0},
        {"past it, not authorised: refused", age - 2, false, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is an account setting, so it is changed for each case before the goods are
        // entered.
        larktest::ChangeSettings([&c](TQmAppSettings &s) {
            s.DeBackDateLimit = c.limit;
            s.DeBackDateLimitType = 0;
        });
        form->acBackDateLimit = c.right;
        boxes.texts.clear();
        // The password box comes up just when the limit is exceeded without the right. In the
        // other cases no handler is set, because none would be used up and it could answer a later
        // case.
        if (!c.right && c.limit < age)
            larktest::whenShown<TSysCheckPassBox>([&](TSysCheckPassBox &b) {
                // Either a holder of the right signs in through the OK handler, or the box is
                // dismissed, which must refuse the goods.
                if (c.authorised) {
                    b.DBEditUserID->setText(QStringLiteral("SYSTEM"));
                    b.DBEditPassword->setText(QString());
                    b.QmBtnOkClick(nullptr);
                } else {
                    b.reject();
                }
            });
        // The check is called directly below and not by way of the goods box, so the current goods
        // are loaded by hand first.
        form->Engine().CurrentGoods->SQLGet(QStringLiteral("Execute GetHpdanUnit '', :P2, :P3"), TVarArray{QStringLiteral("HP001"), QString()});
        TDataSetQm *lines = form->SqlDetail;
        lines->Append();
        db::Field &code = lines->FieldByName(QStringLiteral("Hpbh"));
        // The code is already in the field when the check runs. After a refusal it must be null
        // again, which is what the comparison with !c.passes tests.
        code.setValue(QStringLiteral("HP001"));
        bool passed = true;
        try {
            // A refusal arrives as EAbort. Any other exception is not caught here and fails the
            // test.
            form->QmSelectBoxDetailSetTextBefore(code, QStringLiteral("HP001"));
        } catch (const ui::EAbort &) {
            passed = false;
        }
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(code.isNull(), !c.passes);
        EXPECT_EQ(boxes.texts.size(), c.boxes) << boxes.texts.join(u'|').toStdString();
        // The line is dropped so that the next case starts without it.
        lines->Cancel();
    }
}

TEST_F(PurchaseServer, AnOrderLinePricedInItsMemoAndItsOpenQuantity)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->Caption(), QStringLiteral("采购订单"));
    salestest::typeInto(order->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm *lines = order->SqlDetail;
    lines->Append();
    lines->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP003"));
    lines->FieldByName(QStringLiteral("S_SLUnit")).setValue(4.0);
    lines->FieldByName(QStringLiteral("BZ_JHOrderMx")).setValue(QStringLiteral("急@3.75"));
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("D_DJ")).asFloat(), 3.75);
    // A memo without such a number must leave the price alone, not reset it to 0.
    lines->FieldByName(QStringLiteral("BZ_JHOrderMx")).setValue(QStringLiteral("no price"));
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("D_DJ")).asFloat(), 3.75);
    lines->Post();
    // Nothing has been received yet, so the open quantity equals the ordered one.
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_JHNotSL")).asFloat(), lines->FieldByName(QStringLiteral("S_SL")).asFloat());
    order->QmBtnSave->click();
    const QString no = order->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_TRUE(no.startsWith(QStringLiteral("CD"))) << boxes.texts.join(u'|').toStdString();
    EXPECT_FALSE(order->SqlMaster->FieldByName(QStringLiteral("RunEnd")).asBoolean());
    // A received line cannot be deleted.
    ExecSQL(QStringLiteral("UPDATE JHOrderMx SET S_JHSL=1 WHERE IdenGuid=:P1"), {lines->FieldByName(QStringLiteral("IdenGuid")).asString()});
    // The row was just changed on the server behind the window's back. The window's copy gets the
    // same received quantity, so that both agree when the deletion is checked.
    lines->Edit();
    lines->FieldByName(QStringLiteral("S_JHSL")).setValue(1.0);
    lines->Post();
    boxes.texts.clear();
    try {
        // Called directly so that the refusal can be caught. Reaching the line after it means that
        // the order was deleted, and that is reported as a failure.
        order->QmBtnDeleteClick(order->QmBtnDelete);
        ADD_FAILURE() << "deleted";
    } catch (const ui::Exception &e) {
        EXPECT_EQ(e.message(), GetLangText(QStringLiteral("BillJHOrder_ValidDelete1")));
    }
}

// The deposit paid ahead on a purchase order goes through the settlement
// window: the new order is saved first, that save opens the window, and the
// order, its settlement line and the cash account arrive together.
TEST_F(PurchaseServer, ADepositIsPaidOnAPurchaseOrderThroughTheSettlementWindow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    // isVisibleTo asks whether the button would show within its window, whatever the state of the
    // window itself.
    ASSERT_TRUE(order->QmBtnCash->isVisibleTo(order));
    salestest::typeInto(order->DBEditItembh, QStringLiteral("G001"));
    TDataSetQm *lines = order->SqlDetail;
    lines->Append();
    lines->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP003"));
    lines->FieldByName(QStringLiteral("S_SLUnit")).setValue(4.0);
    lines->FieldByName(QStringLiteral("D_DJ")).setValue(3.75);
    lines->Post();
    const double total = order->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    // 4 at 3.75 make 15. The deposit and the rest checked below are parts of this amount.
    ASSERT_DOUBLE_EQ(total, 15);
    const double cashBefore = value(QStringLiteral("SELECT J_JE AS V FROM Item_Account WHERE ItemName='现金'"));

    // Cancelled, the window aborts the save: nothing is stored, the order keeps its line.
    onCheckout([](TBillCheckout &w) { w.QmBtnCancel->click(); });
    // The click does not return until the settlement window is answered, so its handler has to be
    // set up first. The cancellation comes out of the click as EAbort.
    EXPECT_THROW(order->QmBtnCash->click(), ui::EAbort);
    EXPECT_EQ(order->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_EQ(lines->RecordCount(), 1);

    // Each press of the button opens a new settlement window, so this second one needs a handler
    // of its own.
    onCheckout([](TBillCheckout &w) {
        // A payment row is needed in edit mode before fields can be set: an empty set gets a new
        // row, a set being browsed is switched to editing, and a row already being edited is used
        // as it is.
        if (w.SQLAcc->IsEmpty())
            w.SQLAcc->Append();
        else if (w.SQLAcc->State() == db::DataSetState::Browse)
            w.SQLAcc->Edit();
        w.SQLAcc->FieldByName(QStringLiteral("AccName")).setValue(QStringLiteral("现金"));
        // Ten of the 15 are paid, which must leave 5 open.
        w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(10.0);
        w.QmBtnOK->click();
    });
    order->QmBtnCash->click();
    const QString no = order->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    const QString guid = order->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_TRUE(no.startsWith(QStringLiteral("CD"))) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(order->SqlMaster->FieldByName(QStringLiteral("J_JEFK")).asFloat(), 10);
    EXPECT_DOUBLE_EQ(order->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat(), 5);
    // The same two amounts as in the window, this time from the stored order, so a figure that
    // changed just on screen would be noticed.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM JHOrder WHERE IdenGuid=:P1"), {guid}), 10);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM JHOrder WHERE IdenGuid=:P1"), {guid}), 5);
    // The settlement line is looked up by the order's key, which shows that it was stored for this
    // order.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT PayType AS V FROM BillAcc WHERE BillGuid=:P1"), {guid}), 1);
    // Money paid to a supplier leaves the account, so cash falls by the 10 paid and not by the
    // order's total.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JE AS V FROM Item_Account WHERE ItemName='现金'")), cashBefore - 10);
}

TEST_F(PurchaseServer, NewReceiptLinesWithoutAnOrderFollowTheAccountsCheck)
{
    // The mode decides what happens to lines without an order: 0 saves them, 1 refuses the bill, 2
    // asks for each line, 3 asks once and names all the goods. The answer matters in modes 2 and
    // 3.
    const struct {
        const char *name;
        qint16 mode;
        int answer;
        bool saved;
        const char *asked;  // the last box's text, '' none
    } cases[] = {
        {"no check", 0, ui::IDYES, true, ""},
        {"refused", 1, ui::IDYES, false, "采购进货单只能关联订单出货!"},
        {"asked per line, No", 2, ui::IDNO, false, "HP001没有关联订单，是否继续？"},
        {"asked once for all, Yes", 3, ui::IDYES, true, "HP001,HP002 \r没有关联订单，是否继续？"},
        {"asked once for all, No", 3, ui::IDNO, false, "HP001,HP002 \r没有关联订单，是否继续？"},
    };
    // One window serves all the cases; each begins with a new bill.
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each round, so it gives this case's answer and its list of texts starts
        // empty.
        billtest::BoxAnswers boxes(c.answer);
        receipt->QmBtnNewBill->click();
        receipt->PiBillJHLinkJHOrderCheck = c.mode;
        salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G001"));
        // Two lines are needed to tell the modes apart. With No, mode 2 stops at its first
        // question and names HP001 alone, while mode 3 names both goods in one question.
        for (const char *code : {"HP001", "HP002"}) {
            receipt->SqlDetail->Append();
            receipt->Lines.Hpbh->setText(QLatin1String(code));
            receipt->Lines.S_SLUnit.set(1.0);
            receipt->SqlDetail->Post();
        }
        QString refusal;
        // There are two ways out of a refused save. Mode 1 raises an exception with a message; No
        // to a question ends in EAbort, which has none, so the text must then come from the box.
        try {
            receipt->QmBtnSave->click();
        } catch (const ui::Exception &e) {
            refusal = e.message();
        } catch (const ui::EAbort &) {
        }
        EXPECT_EQ(receipt->Head.BillNo.text() != QLatin1String("NEW"), c.saved);
        // The message of the exception counts first, then the last box shown, and an empty text
        // stands for neither.
        const QString shown = refusal.isEmpty() ? (boxes.texts.isEmpty() ? QString() : boxes.texts.last()) : refusal;
        EXPECT_EQ(shown, QString::fromUtf8(c.asked).trimmed());
        // An unsaved bill is cancelled so that its lines do not stand in the way of the next case.
        if (!c.saved)
            receipt->QmBtnCancel->click();
    }
}

// The receipt and the return name their columns through their tables'
// handles: the data sets their windows open bring every column of the tables.
TEST_F(PurchaseServer, AReceiptAndAReturnFindEveryColumnOfTheirTables)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    TBillJHTH *ret = open<TBillJHTH>("NBillJHTH", "BillJHTH");
    ASSERT_TRUE(receipt && ret);
    // missing() lists the columns a table's handles could not find in the data set, so an empty
    // list means that every handle is bound. A failure prints the missing names.
    EXPECT_EQ(fields::missing(receipt->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(receipt->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(ret->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(ret->Lines.all()), QStringList());
    // The handle and a search by name must lead to the very same field object. The name is given
    // in lower case, so the search has to ignore case.
    EXPECT_EQ(receipt->Lines.JHOrderID.field(), receipt->SqlDetail->FindField(QStringLiteral("jhorderid")));
}

// The order and the inquiry name their columns through their tables'
// handles as well: every column of the order's header, lines and
// colour/size rows, and of the inquiry's header, is found when they open.
TEST_F(PurchaseServer, AnOrderAndAnInquiryFindEveryColumnOfTheirTables)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    TBillJHQuote *inquiry = open<TBillJHQuote>("NBillJHQuote", "BillJHQuote");
    ASSERT_TRUE(order && inquiry);
    EXPECT_EQ(fields::missing(order->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(order->Lines.all()), QStringList());
    // Checked first, because the handles of the colour/size rows can find their columns just in a
    // data set that is open.
    ASSERT_TRUE(order->SqlRag->Active());
    EXPECT_EQ(fields::missing(order->Rag.all()), QStringList());
    EXPECT_EQ(fields::missing(inquiry->Head.all()), QStringList());
}

TEST_F(PurchaseServer, TheDueDateFollowsTheSuppliersTermsWhenTheBillDateChanges)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G001"));
    // The terms are set after the supplier is entered, so the case does not depend on those the
    // demo gives G001.
    receipt->Head.CheckOutType.set(2);
    receipt->Head.CheckOutDay.set(0);
    receipt->Head.CheckOutDate.set(10);
    // The date is set last, as its change is what must work out the due date. Under these terms a
    // bill of 15 March 2026 falls due on 10 April, and the time of day is kept.
    receipt->Head.NDate.set(QDateTime(QDate(2026, 3, 15), QTime(9, 30)));
    EXPECT_EQ(receipt->Head.FkDay.dateTime(), QDateTime(QDate(2026, 4, 10), QTime(9, 30)));
}

TEST_F(PurchaseServer, AReceiptsGoodsGoOutOnTheOpenSalesDelivery)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G001"));
    // Quantities differ between the two goods, so a mix-up of the lines would show when they are
    // compared on the sales delivery.
    for (const auto &[code, qty] : {std::pair{"HP001", 3.0}, std::pair{"HP002", 2.0}}) {
        receipt->SqlDetail->Append();
        receipt->Lines.Hpbh->setText(QLatin1String(code));
        receipt->Lines.S_SLUnit.set(qty);
        receipt->SqlDetail->Post();
    }
    receipt->QmBtnSave->click();
    ASSERT_NE(receipt->Head.BillNo.text(), QStringLiteral("NEW"));

    // Without a customer on the sales delivery nothing is copied.
    TBillXS *sale = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(sale, nullptr);
    // The sales delivery may open with a customer already filled in. He is removed, so that the
    // refusal below is really tested.
    if (!sale->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString().isEmpty())
        sale->SqlMaster->FieldByName(QStringLiteral("ItemBh")).setValue(QString());
    EXPECT_THROW(receipt->QmBtnExpBillXSClick(receipt->QmBtnExpBillXS), ui::Exception);
    // The refusal has to come before anything is copied, so the delivery must still be empty.
    EXPECT_TRUE(sale->SqlDetail->IsEmpty());

    salestest::typeInto(sale->DBEditItembh, QStringLiteral("K001"));
    receipt->QmBtnExpBillXSClick(receipt->QmBtnExpBillXS);
    ASSERT_EQ(sale->SqlDetail->RecordCount(), 2);
    for (const auto &[code, qty] : {std::pair{"HP001", 3.0}, std::pair{"HP002", 2.0}}) {
        // Each of the goods is searched for by code, so the order in which the lines were copied
        // does not matter.
        ASSERT_TRUE(sale->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(code)))) << code;
        EXPECT_DOUBLE_EQ(sale->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), qty) << code;
        // Priced by the sales bill, not at the purchase price.
        EXPECT_GT(sale->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), 0) << code;
    }
}

TEST_F(PurchaseServer, InquiryLinesBecomeOrderLinesOnce)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("G004"));
    TDataSetQm inquiry(nullptr, QStringLiteral("InquiryRows"));
    // The predicate takes everything, so the two rows are all that the condition for supplier G004
    // offers.
    const auto all = offered(inquiry, "JHSelectQuote", order->InquiryCondition(), [](const db::DataSet &) { return true; });
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(order->LoadInquiryLines(inquiry, all), 2);
    // Loading the same rows again adds nothing, because their lines are already on the order.
    EXPECT_EQ(order->LoadInquiryLines(inquiry, all), 0);
    TDataSetQm *lines = order->SqlDetail;
    ASSERT_EQ(lines->RecordCount(), 2);
    EXPECT_EQ(lines->FieldByName(QStringLiteral("JHNO")).asString(), QStringLiteral("XJ202611150001"));
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 20);
    // A line of an inquiry keeps the supplier.
    order->QmEventUpdateState(order);
    // The lock on the supplier is set when the window's state is updated, which the test calls for
    // itself just before.
    EXPECT_TRUE(order->DBEditItembh->isReadOnly());
}

// A cutting-room database on disk, named by its settings file.
struct CutRoom
{
    // The folder and its files are removed when this object goes, so it has to outlive every read
    // of the database.
    QTemporaryDir dir;
    QString settings;
    // The driver line can be replaced, so that a test can name a driver that does not exist while
    // the database itself is in order.
    explicit CutRoom(const char *driverLine = "Driver=QSQLITE")
    {
        settings = dir.filePath(QStringLiteral("DF.UDL"));
        QFile f(settings);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The database is named without a folder. It lies beside the settings file, so the reader
        // has to look for it there and not in the working directory.
        f.write(QByteArray("[Connection]\n") + driverLine + "\nDatabase=cut.db\n");
        f.close();
        // Written with the SQLite library directly, so the test data do not depend on the
        // connection code under test.
        sqlite3 *db = nullptr;
        sqlite3_open(dir.filePath(QStringLiteral("cut.db")).toUtf8().constData(), &db);
        // Lay 7 has four rows and lay 8 has one. Of the four, HP089 in black comes to 5 + 3 = 8;
        // violet is a colour the goods do not have, and HP090 is other goods on the same cutting
        // bill.
        const char *sql =
            "CREATE TABLE CutBill (fCutBillNo text, fItemNo text, fColor text, fSize text, fQty real, fBedNo text, fMDate text);"
            "INSERT INTO CutBill VALUES ('C1', 'HP089', '黑色', 'S', 5, '7', '2026-12-20');"
            "INSERT INTO CutBill VALUES ('C1', 'HP089', '黑色', 'M', 3, '7', '2026-12-20');"
            "INSERT INTO CutBill VALUES ('C1', 'HP089', '紫色', 'M', 9, '7', '2026-12-20');"
            "INSERT INTO CutBill VALUES ('C1', 'HP090', '黑色', 'S', 4, '7', '2026-12-20');"
            "INSERT INTO CutBill VALUES ('C2', 'HP089', '白色', 'L', 2, '8', '2026-12-21');";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
};


TEST_F(PurchaseServer, CuttingBillsOfALayBecomeOrderLinesWithTheirColoursAndSizes)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    CutRoom room;
    const QDate from(2026, 12, 1);
    // Four of the five rows belong to lay 7. All the dates lie within the twelve months from 1
    // December 2026.
    const db::DataPacket lay = cutroom::Rows(room.settings, cutroom::Query(room.settings), from, from.addMonths(12), QStringLiteral("7"));
    ASSERT_EQ(lay.rows.size(), 4u);
    // An empty lay means no restriction, so the row of lay 8 comes as well.
    EXPECT_EQ(cutroom::Rows(room.settings, cutroom::Query(room.settings), from, from.addMonths(12), QString()).rows.size(), 5u);

    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("G007"));
    TDataSetQm rows(nullptr, QStringLiteral("CutRows"));
    // The import works on a data set, so the rows read are placed in one without a query of its
    // own.
    rows.SetData(lay);
    // An unknown colour is told and adds nothing; goods of another line of
    // the same cutting bill add nothing either.
    const QStringList errors = order->ImportCutRows(rows);
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("HP089未找到对应的颜色:紫色"));
    TDataSetQm *lines = order->SqlDetail;
    ASSERT_EQ(lines->RecordCount(), 1);
    // The line remembers its cutting bill. The keyboard test further down finds the stored line by
    // this field.
    EXPECT_EQ(lines->FieldByName(QStringLiteral("BZ_JHOrderMx5")).asString(), QStringLiteral("C1"));
    // The sizes are gathered on one line: 5 S and 3 M make 8. Neither the 9 in violet nor the 4 of
    // HP090 are counted.
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 8);
    // The same rows again add their quantities again, on the same line.
    order->ImportCutRows(rows);
    EXPECT_EQ(lines->RecordCount(), 1);
    // 8 + 8 = 16. This differs from the import of a bill of materials, which replaces the
    // quantities of lines already there.
    EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 16);
}

// The cutting-room picker offers the rows of its dates and lay; the clerk
// ticks rows with Space, and only those become order lines.
TEST_F(PurchaseServer, TheCuttingRoomPickerTakesOnlyTheRowsTheClerkTicks)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    CutRoom room;
    // The picker has no parent, so the unique_ptr owns it and removes it at the end of the test.
    std::unique_ptr<TSelectData_DF> picker(CreateForm(new TSelectData_DF(nullptr)));
    // Given by hand before the search, since this picker is not opened by an order.
    picker->SettingsFile = room.settings;
    picker->DBDATETimeEditBegin->setDate(QDate(2026, 12, 1));
    picker->DBEditBedNo->setText(QStringLiteral("7"));
    picker->show();
    QApplication::setActiveWindow(picker.get());
    // The search is started by its key. The rows may arrive later, hence the wait for all four of
    // lay 7.
    QTest::keyClick(picker.get(), Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->DBGridQm1->rowCount() == 4; }, 10000)) << "the lay's four rows";
    picker->DBGridQm1->setFocus();
    // The first and the second row ticked, the others left.
    picker->DBGridQm1->setCurrentCell(0, 0);
    // Space ticks the current row; Down moves on without ticking, so the second row needs a Space
    // of its own.
    QTest::keyClick(picker->DBGridQm1, Qt::Key_Space);
    QTest::keyClick(picker->DBGridQm1, Qt::Key_Down);
    QTest::keyClick(picker->DBGridQm1, Qt::Key_Space);
    // Chosen() returns the ticked rows alone, in the same form as a read of the database, so they
    // can go straight into the import.
    const db::DataPacket chosen = picker->Chosen();
    ASSERT_EQ(chosen.rows.size(), 2u);

    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    salestest::typeInto(order->DBEditItembh, QStringLiteral("G007"));
    TDataSetQm rows(nullptr, QStringLiteral("CutRows"));
    rows.SetData(chosen);
    // No error this time, because the violet row was not ticked.
    EXPECT_TRUE(order->ImportCutRows(rows).isEmpty());
    ASSERT_EQ(order->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(order->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 8) << "5 S and 3 M, not the lay's whole";
}

// The same picker as the clerk reaches it: the order's button pressed with
// Space, the lay typed and searched by their keys, two rows ticked with
// Space, OK by its key; the order holds the ticked rows alone, and Alt+S
// saves them: the server holds the line and its colour/size rows.
TEST_F(PurchaseServer, TheOrdersCuttingRoomButtonImportsTheTickedRowsByKeyboard)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    CutRoom room;
    // The program folder as a login sets it: the locale and the session made from it.
    const QString appPath = MyLocale.AppPath;
    // Points the program folder at the temporary one, where the order then finds DF.UDL. The path
    // has to end in a slash.
    larktest::ChangeLocale([&](TMyLocale &l) { l.AppPath = room.dir.path() + u'/'; });
    QmApplication->RenewSession();
    // Restores the folder and the session on every way out. Declared after room, so it runs before
    // the temporary folder is deleted.
    const auto restore = qScopeGuard([&] {
        larktest::ChangeLocale([&](TMyLocale &l) { l.AppPath = appPath; });
        QmApplication->RenewSession();
    });
    TBillJHOrder *order = open<TBillJHOrder>("NBillJHOrder", "BillJHOrder");
    ASSERT_NE(order, nullptr);
    order->activateWindow();
    QApplication::setActiveWindow(order);
    // Shown because the settings file is found in the program folder, which is why the order is
    // opened after that folder was changed.
    ASSERT_TRUE(order->QmBtnLinkCut->isVisibleTo(order)) << "the button shows where the cutting room is set up";
    order->DBEditItembh->setFocus(Qt::MouseFocusReason);
    order->DBEditItembh->selectAll();
    QTest::keyClicks(order->DBEditItembh, QStringLiteral("G007"));
    QTest::keyClick(order->DBEditItembh, Qt::Key_Return);
    ASSERT_EQ(order->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("G007"));

    // Stays -1 if the picker never appears, which then differs from the expected 4. Within this
    // test the name hides the helper function offered().
    int offered = -1;
    larktest::whenShown<TSelectData_DF>([&](TSelectData_DF &picker) {
        QApplication::setActiveWindow(&picker);
        picker.DBDATETimeEditBegin->setFocus(Qt::MouseFocusReason);
        // Alt+B has to move the focus from the date to the field of the lay. The 7 is typed into
        // whatever has the focus, so a wrong shortcut would show in the rows found.
        QTest::keyClick(&picker, Qt::Key_B, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        QTest::keyClick(&picker, Qt::Key_F, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return picker.DBGridQm1->rowCount() == 4; }, 10000);
        // Kept for a check outside the callback. The wait before it may run out, and the number
        // then tells how many rows there were.
        offered = picker.DBGridQm1->rowCount();
        picker.DBGridQm1->setFocus();
        picker.DBGridQm1->setCurrentCell(0, 0);
        QTest::keyClick(picker.DBGridQm1, Qt::Key_Space);
        QTest::keyClick(picker.DBGridQm1, Qt::Key_Down);
        QTest::keyClick(picker.DBGridQm1, Qt::Key_Space);
        QTest::keyClick(picker.DBGridQm1, Qt::Key_O, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return !picker.isVisible(); }, 10000);
        // If OK did not close the picker, it is dismissed here; otherwise it would stay open and
        // the test would not get past it.
        if (picker.isVisible())
            picker.reject();
    });
    // The button is focused as by Tab and pressed with Space, so it has to be reachable without
    // the mouse.
    order->QmBtnLinkCut->setFocus(Qt::TabFocusReason);
    QTest::keyClick(order->QmBtnLinkCut, Qt::Key_Space);
    // The lines are added after the picker has closed, so the test waits for the first of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->SqlDetail->RecordCount() > 0; }, 30000)) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(offered, 4) << "the lay's four rows";
    ASSERT_EQ(order->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(order->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 8) << "5 S and 3 M, not the lay's whole";

    // The picker belongs to the main window, which holds the order among its
    // windows: the desktop gives that window the keyboard back as the picker
    // goes. Here the order is a window of its own and no desktop does it, so
    // the order is made active as the desktop would.
    order->activateWindow();
    QApplication::setActiveWindow(order);
    order->DBEditItembh->setFocus();
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString().startsWith(QStringLiteral("CD")); },
                                30000))
        << focusedName().toStdString() << ' ' << boxes.texts.join(u'|').toStdString();
    const QString guid = order->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT count(*) AS V FROM JHOrderMx WHERE BillGuid=:P1"), {guid}), 1);
    // The sum is limited to the goods and to the cutting bill, so both must have been stored with
    // the line.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(S_SL) AS V FROM JHOrderMx WHERE BillGuid=:P1 AND Hpbh='HP089' AND BZ_JHOrderMx5='C1'"), {guid}), 8);
    // The table of the colour/size rows is taken from the data set itself and put into the query
    // as its name; the order's key is bound as a parameter.
    const QString rag = order->SqlRag->QmAlias();
    // The rows are sorted by quantity before they are joined, so the text is 3,5 whichever was
    // stored first. One merged row would read 8.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT group_concat(S_SL, ',') AS V FROM (SELECT S_SL FROM %1 WHERE BillGuid=:P1 ORDER BY S_SL)").arg(rag),
                          {guid}, QStringLiteral("V"))
                  .toString()
                  .toStdString(),
              "3,5")
        << "a row for 5 S and one for 3 M";
}

TEST_F(PurchaseServer, AnUnreachableCuttingRoomNamesItsConnection)
{
    // The error has to name the connection as driver and database, so that the person reading it
    // knows which setting to look at.
    const struct {
        const char *name;
        const char *driverLine;
        bool removeFile;
        const char *named;
    } cases[] = {
        {"no database file", "Driver=QSQLITE", true, "QSQLITE:cut.db"},
        {"no such driver", "Driver=QNOSUCH", false, "QNOSUCH:cut.db"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CutRoom room(c.driverLine);
        // SQLite normally creates a missing database when it is opened. This case therefore needs
        // the reader to refuse the missing file and not return an empty result.
        if (c.removeFile)
            QFile::remove(room.dir.filePath(QStringLiteral("cut.db")));
        try {
            // The call has to throw. If it returns, the line after it reports the failure.
            cutroom::Rows(room.settings, cutroom::Query(room.settings), QDate(2026, 1, 1), QDate(2027, 1, 1), QString());
            ADD_FAILURE() << "read";
        } catch (const ui::Exception &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.named))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法读取裁床数据库"))) << e.message().toStdString();
        }
    }
}

}  // namespace

namespace {

// The members of the desk's bill of materials for a number of desks: a line
// per member, and a second import replaces the quantities, not adds to them.
TEST_F(PurchaseServer, ABillOfMaterialsBecomesReceiptLines)
{
    TBillJH *receipt = open<TBillJH>("NBillJH", "BillJH");
    ASSERT_NE(receipt, nullptr);
    salestest::typeInto(receipt->DBEditItembh, QStringLiteral("G012"));
    // The key is looked up by the goods and DefaId=1, so it need not be written into the test.
    const QString desk = GetSQLValue(QStringLiteral("SELECT IdenGuid FROM HpListStru WHERE Hpbh='HP155' AND DefaId=1"), QStringLiteral("IdenGuid")).toString();
    ASSERT_FALSE(desk.isEmpty());
    TDataSetQm *lines = receipt->SqlDetail;
    // The second number is the smaller one on purpose. HP159 takes 4 per desk: 20 after the first
    // round and 8 after the second, where adding would give 28.
    for (const double desks : {5.0, 2.0}) {
        receipt->ImportBomLines(desk, desks);
        // Three lines after both rounds, so the second import has to find the lines of the first
        // and use them again.
        ASSERT_EQ(lines->RecordCount(), 3);
        // The quantities needed for one desk in the demo's bill; each is multiplied by the number
        // of desks of the round.
        for (auto [material, perDesk] : {std::pair{"BC001", 1.0}, {"HP159", 4.0}, {"FL001", 1.0}}) {
            ASSERT_TRUE(lines->Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(material))));
            EXPECT_DOUBLE_EQ(lines->FieldByName(QStringLiteral("S_SL")).asFloat(), desks * perDesk) << material;
        }
    }
}

// The browse page of the receipt and of the sales return lists the bills of
// the handler chosen in "经手人&Y", and all of them again once none is.
TEST_F(PurchaseServer, TheBrowsePageNarrowsToTheChosenHandler)
{
    // What differs between the two windows: the table, the prefix of the test's bill numbers, how
    // the window opens and where its handler box is. The test itself is written once for both.
    struct Window {
        const char *table, *prefix;
        std::function<TQmBillStock *()> open;
        std::function<TDBLookupComboboxQm *(TQmBillStock *)> handlers;
    };
    // The casts hold because each handlers function is given the window opened by its own entry.
    const std::vector<Window> windows = {
        {"JH", "JHF", [this] { return open<TBillJH>("NBillJH", "BillJH"); },
         [](TQmBillStock *f) { return static_cast<TBillJH *>(f)->DBLookupComboboxQryYwbh; }},
        {"XSTH", "XTF", [this] { return open<TBillXSTH>("NBillXsTh", "BillXSTH"); },
         [](TQmBillStock *f) { return static_cast<TBillXSTH *>(f)->DBLookupComboboxQryYwbh; }},
    };
    // The test sets no dates on the browse page, so its bills carry the present time in order to
    // be found by the search.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const Window &w : windows) {
        SCOPED_TRACE(w.table);
        TQmBillStock *form = w.open();
        ASSERT_NE(form, nullptr);
        const QString table = QLatin1String(w.table), prefix = QLatin1String(w.prefix);
        // Two bills that differ just in number and handler are written straight into the table,
        // with the BillNaID of the open window.
        for (const auto &[no, ywbh] : {std::pair{"0001", "Y002"}, std::pair{"0002", "Y004"}})
            ExecSQL(QStringLiteral("INSERT INTO %1 (BillNo, NDate, ItemBh, Ckbh, Ywbh, BillNaID) VALUES (:P1, :P2, :P3, 'CK01', :P4, :P5)")
                        .arg(table),
                    {prefix + QLatin1String(no), now, table == QLatin1String("JH") ? QStringLiteral("G001") : QStringLiteral("K001"),
                     QString::fromLatin1(ywbh), int(form->BillNaID)});
        // Removes them by their prefix even when a check fails, so that they do not remain in the
        // demo firm's tables.
        const auto drop = qScopeGuard([&] { ExecSQL(QStringLiteral("DELETE FROM %1 WHERE BillNo LIKE '%2%'").arg(table, prefix)); });
        form->QmBtnTabSwitch->click();
        // Runs the search and gathers the numbers with the test's prefix. The demo's own bills are
        // passed over, and sorting makes the result independent of the page's order.
        auto listed = [&] {
            form->QmBtnSearch->click();
            QStringList numbers;
            for (form->SqlMaster->First(); !form->SqlMaster->Eof(); form->SqlMaster->Next())
                if (const QString no = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(); no.startsWith(prefix))
                    numbers << no;
            numbers.sort();
            return numbers;
        };
        // Without a handler chosen both bills must appear, which shows that the narrower list
        // below is the work of the filter.
        EXPECT_EQ(listed(), (QStringList{prefix + QLatin1String("0001"), prefix + QLatin1String("0002")}));
        TDBLookupComboboxQm *handler = w.handlers(form);
        // findText returns -1 for a name that is not there, and index -1 would clear the choice.
        // The check keeps that from passing for a chosen handler.
        ASSERT_GE(handler->findText(QStringLiteral("刘芳")), 0);
        handler->setCurrentIndex(handler->findText(QStringLiteral("刘芳")));
        // The chosen name is the handler Y004, who stands on the second bill.
        EXPECT_EQ(listed(), QStringList{prefix + QLatin1String("0002")});
        // Index -1 leaves the box without a choice, and the search must then list both bills
        // again.
        handler->setCurrentIndex(-1);
        EXPECT_EQ(listed().size(), 2);
        // The window is closed before the guard deletes its bills and the next one is opened.
        delete form;
    }
}


}  // namespace
