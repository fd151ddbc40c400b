// The sales delivery's prices, customer terms, shipping numbers and the
// customers' order sheet: the rules as tables, and the window against a real
// larksrv with the demo firm.

#include "support/TestPaths.h"
#include "SalesTestSupport.h"
#include "components/menus/SysPublicMenus.h"
#include <QMenu>
#include "core/QmVCLUtils.h"
#include "core/SysDataSets.h"
#include "core/SysDataFx.h"
#include "platform/remote/LarkSrvTypes.h"
#include <QAction>
#include <QScopeGuard>
#include "core/SysPublicFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "documents/QmBillImportVNFr.h"
#include "trade/PurchaseRules.h"
#include "trade/QmBillImportUser01Fr.h"
#include "trade/SalesPricing.h"
#include "trade/SalesTerms.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace salestest;

namespace {

// Tests the sales delivery in two layers. The SalesTerms tests pass literal values to the pricing,
// due date, contact and numbering functions; the SalesServer tests open a delivery window, type or
// import into it, and compare its fields and the stored rows. Both import tests follow one order:
// ask for the next bill number, import, collect the unsaved bills, confirm the dialog, then check
// that the stored numbers are those shown before saving.
TEST(SalesTerms, PromotionWindowHoldsFromItsBeginToBeforeItsEnd)
{
    const QTime begin(8, 0), end(12, 0);
    EXPECT_TRUE(salesprice::InTimeWindow(QTime(11, 59), begin, end));
    EXPECT_TRUE(salesprice::InTimeWindow(QTime(8, 0), begin, end));
    EXPECT_FALSE(salesprice::InTimeWindow(QTime(12, 0), begin, end));
    EXPECT_FALSE(salesprice::InTimeWindow(QTime(7, 59, 59), begin, end));
}

TEST(SalesTerms, DefaultDiscountAndPriceWarnings)
{
    // The first discount that is not 0 wins, in the order of the arguments: 0, 95, 90 gives 95,
    // and 0, 0, 90 gives 90.
    EXPECT_EQ(salesprice::DefaultDiscount(0, 95, 90), 95);
    EXPECT_EQ(salesprice::DefaultDiscount(0, 0, 90), 90);
    EXPECT_EQ(salesprice::DefaultDiscount(88, 95, 90), 88);
    struct Row {
        double price;
        QStringList keys;
    };
    // Lowest 10, purchase 8, cost of the unit 7.
    const Row rows[] = {{12, {}}, {10, {}}, {9, {"QmBillData_Hint09"}}, {8, {"QmBillData_Hint09", "QmBillData_Hint07"}},
                        {7, {"QmBillData_Hint09", "QmBillData_Hint07", "QmBillData_Hint08"}}};
    for (const Row &r : rows) {
        QStringList keys;
        // The limits differ at equality. A price of 10 equals the lowest price and gives no
        // warning, but 8 equals the purchase price and already warns, as 7 does at the cost. The
        // keys are compared in order, so the order of the warnings counts too.
        for (const auto &w : salesprice::PriceWarnings({r.price, 10, 8, 7, true, true}))
            keys << w.key;
        EXPECT_EQ(keys, r.keys) << r.price;
    }
    // Unlike the warnings, this check lets equality through: 7 against 7 passes, 6.9 does not. The
    // 0 sets no limit of its own.
    EXPECT_TRUE(salesprice::BelowCostOrLowest(6.9, 0, 7));
    EXPECT_FALSE(salesprice::BelowCostOrLowest(7, 7, 7));
}

TEST(SalesTerms, DueDateOfTheCustomersTerms)
{
    struct Row {
        const char *bill;
        int type, day, date;
        const char *due;
    };
    // Type 2 aims at a day of the month: day 32 is cut to the month's last, 29 February 2024, and
    // the 15th, already past on 31 March, moves to April. Type 1 adds plain days, 20 January + 45
    // = 5 March. Type 0 ignores the 45 and returns the bill's own date. The time of day is kept in
    // each case.
    const Row rows[] = {
        {"2024-02-10 09:30:00", 2, 0, 32, "2024-02-29 09:30:00"},
        {"2024-03-31 10:00:00", 2, 0, 15, "2024-04-15 10:00:00"},
        {"2024-01-20 08:00:00", 2, 1, 10, "2024-02-10 08:00:00"},
        {"2024-01-20 08:00:00", 1, 45, 0, "2024-03-05 08:00:00"},
        {"2024-01-20 08:00:00", 0, 45, 0, "2024-01-20 08:00:00"},
    };
    for (const Row &r : rows) {
        const auto due = jh::DueDate(QDateTime::fromString(QLatin1String(r.bill), Qt::ISODate), r.type, r.day, r.date);
        ASSERT_TRUE(due) << r.bill;
        EXPECT_EQ(due->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QLatin1String(r.due)) << r.bill;
    }
}

TEST(SalesTerms, ContactFromAnOrderText)
{
    struct Row {
        const char *text, *lxr, *sj, *tel, *address;
    };
    // With four parts the third is the telephone; with three the telephone stays empty and the
    // third is the address. A text without label or separators goes whole into the address.
    const Row rows[] = {
        {"收货人： 张三，13800000000，0571-1234567，杭州市西湖区文三路1号", "张三", "13800000000", "0571-1234567", "杭州市西湖区文三路1号"},
        {"收货人： 张三，13800000000，杭州市西湖区文三路1号", "张三", "13800000000", "", "杭州市西湖区文三路1号"},
        {"收货人：张三，13800000000，杭州市西湖区文三路1号", "三", "13800000000", "", "杭州市西湖区文三路1号"},
        {"杭州市", "", "", "", "杭州市"},
    };
    for (const Row &r : rows) {
        const salesterms::Contact c = salesterms::ParseContact(QString::fromUtf8(r.text));
        EXPECT_EQ(c.lxr, QString::fromUtf8(r.lxr)) << r.text;
        EXPECT_EQ(c.sj, QString::fromUtf8(r.sj)) << r.text;
        EXPECT_EQ(c.tel, QString::fromUtf8(r.tel)) << r.text;
        EXPECT_EQ(c.address, QString::fromUtf8(r.address)) << r.text;
    }
}

TEST(SalesTerms, ExpressNumbersCartonsAndGoodsText)
{
    const auto sf = salesterms::ExpressNumber::Parse(QStringLiteral("SF0099A"));
    // The number is taken apart into prefix, counter and suffix. Counting from 0099 to 0100 keeps
    // the four digits and leaves SF and A in place.
    EXPECT_EQ(sf.Format(sf.counter + 1), QStringLiteral("SF0100A"));
    EXPECT_EQ(sf.Format(sf.counter + 3), QStringLiteral("SF0102A"));
    const auto wrap = salesterms::ExpressNumber::Parse(QStringLiteral("9999"));
    // The width is fixed, so the carry past 9999 is dropped and the counter starts again at 0000
    // instead of growing a fifth digit.
    EXPECT_EQ(wrap.Format(wrap.counter + 1), QStringLiteral("0000"));
    EXPECT_EQ(salesterms::LogisticsName(QStringLiteral("e邮宝")), QStringLiteral("邮政EMS"));
    EXPECT_EQ(salesterms::LogisticsName(QStringLiteral("顺风快递")), QStringLiteral("顺丰速运"));

    // The carton number moves on after eight lines: index 7 still has 007, index 8 has 008, and
    // index 19, in the third group, 009. The leading zeros of the start number are kept.
    const std::vector<QString> all = salesterms::CartonNumbers(std::vector<bool>(20, true), QStringLiteral("007"), true);
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all[7], QStringLiteral("007"));
    EXPECT_EQ(all[8], QStringLiteral("008"));
    EXPECT_EQ(all[19], QStringLiteral("009"));
    // With false as the last argument only the first group is numbered, so 16 lines give 8
    // numbers.
    EXPECT_EQ(salesterms::CartonNumbers(std::vector<bool>(16, true), QStringLiteral("12"), false).size(), 8u);

    std::vector<salesterms::GoodsLine> lines(2);
    lines[0] = {QStringLiteral("A01"), 2, 2, {}};
    lines[1] = {QStringLiteral("B02"), 3, 3, {{QStringLiteral("红"), QStringLiteral("M"), 1}, {QStringLiteral("红"), QStringLiteral("L"), 2}}};
    // A line without colours and sizes prints its own quantity, as A01 does. B02 has them, so
    // their 1 and 2 are printed in place of its 3. The closing comma belongs to the expected text.
    EXPECT_EQ(salesterms::MemoBillDetail(lines), QStringLiteral("A01:2, B02:红M/1, 红L/2,"));
}

// Gives null when the form opened is not a TBillXS, so callers assert on the result before using
// it. They also delete the form themselves.
TBillXS *openDelivery()
{
    return qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QStringLiteral("BillXS"), 6));
}

// The imported bills not yet saved, as the import's list shows them: each
// bill's number by its key, in the order they were made.
std::vector<std::pair<QString, QString>> importedBills(TDataSetQm &M)
{
    // Must run between the import and the dialog's confirmation, while the new rows still have the
    // status Inserted. Rows whose number is still NEW are left out, so a bill that got no number
    // shows up as a wrong count in the caller. The walk leaves the data set at its end.
    std::vector<std::pair<QString, QString>> bills;
    for (M.First(); !M.Eof(); M.Next())
        if (M.UpdateStatus() == db::UpdateStatus::Inserted
            && M.FieldByName(QStringLiteral("BillNo")).asString().compare(QLatin1String("NEW"), Qt::CaseInsensitive) != 0)
            bills.emplace_back(M.FieldByName(QStringLiteral("IdenGuid")).asString(), M.FieldByName(QStringLiteral("BillNo")).asString());
    return bills;
}

// The numbers an import shows are those of the next bills of the kind, one
// after the other, and the bills are saved with them, no number twice.
void expectNumbersKept(const std::vector<std::pair<QString, QString>> &bills, const QString &first)
{
    ASSERT_FALSE(bills.empty());
    // The last four characters are the running number and what stands before them is the prefix.
    // If the first bill ends in 0007, the second must end in 0008 with the same prefix.
    const int start = bills.front().second.right(4).toInt();
    EXPECT_EQ(start, first.right(4).toInt());
    // Covers the whole table, not just the imported bills. count(*) also counts rows with a null
    // number, which DISTINCT leaves out, so a bill saved without one would raise the difference as
    // well.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) - count(DISTINCT BillNo) AS V FROM XS"), {}, QStringLiteral("V")).toInt(), 0);
    for (size_t i = 0; i < bills.size(); ++i) {
        const QString &number = bills[i].second;
        EXPECT_EQ(number.left(number.size() - 4), first.left(first.size() - 4)) << number.toStdString();
        EXPECT_EQ(number.right(4).toInt(), start + int(i)) << number.toStdString();
        // Read back by the bill's key, so a number that was changed on saving is noticed even if
        // it is still unique.
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT BillNo FROM XS WHERE IdenGuid=:P1"), {bills[i].first}, QStringLiteral("BillNo"))
                      .toString(),
                  number);
    }
}

TEST_F(SalesServer, LinesTakeTheSpecialOrPromotionPriceThatHoldsNow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // Takes K003 out of promotions, so that HP013, promoted for K002 in the first row, must come
    // without one in the last.
    ExecSQL(QStringLiteral("UPDATE Khdan SET StopProm=1 WHERE ItemBh='K003'"));
    // The special price of HP011 holds only from 8:00 until before 20:00, so the expected values
    // of its row follow the clock of the run.
    const bool businessHours = salesprice::InTimeWindow(QTime::currentTime(), QTime(8, 0), QTime(20, 0));
    struct Row {
        const char *customer, *hpbh;
        bool special, promote;
        double price, zk;
    };
    // A price or discount of -1 means that the value is not compared; the two flags are checked in
    // each row.
    const Row rows[] = {
        {"K002", "HP013", false, true, 62.18, 95},
        {"K002", "HP011", businessHours, false, businessHours ? 115.35 : -1, businessHours ? 0 : -1},
        {"K003", "HP013", false, false, -1, -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.customer) + " " + r.hpbh);
        TBillXS *form = openDelivery();
        ASSERT_NE(form, nullptr);
        salestest::typeInto(form->DBEditItembh, QLatin1String(r.customer));
        enterLine(*form, QLatin1String(r.hpbh), 1);
        TDataSetQm &D = *form->SqlDetail;
        EXPECT_EQ(D.FieldByName(QStringLiteral("IsSpecial")).asBoolean(), r.special);
        EXPECT_EQ(D.FieldByName(QStringLiteral("IsPromote")).asBoolean(), r.promote);
        if (r.price >= 0)
            EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("D_DJ")).asFloat(), r.price);
        if (r.zk >= 0)
            EXPECT_DOUBLE_EQ(D.FieldByName(QStringLiteral("ZK")).asFloat(), r.zk);
        // Drops the unsaved bill before the form goes, so that each row starts from a new delivery
        // and nothing is stored.
        form->SqlMaster->CancelUpdatesEx(true);
        delete form;
    }
}

TEST_F(SalesServer, CustomerChoiceRefusesOverdueAndBringsTermsAndAddresses)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    // The wholesaler's opening receivable of January is long past his 30 days' grace.
    try {
        // The refusal may arrive as an exception, which is swallowed here: what counts is that the
        // customer did not stay on the bill, as the next check shows.
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K010"));
    } catch (const std::exception &) {
    }
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K010"));
    // The supermarket pays 30 days after the bill, ships by express and has two addresses.
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    TDataSetQm &M = *form->SqlMaster;
    ASSERT_EQ(M.FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("TransportType")).asString(), QStringLiteral("快递"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("TransportItemBh")).asString(), QStringLiteral("W001"));
    // The due date is measured from the bill's own date, so the check does not depend on the day
    // of the run.
    EXPECT_EQ(M.FieldByName(QStringLiteral("NDate")).value().toQDateTime().daysTo(M.FieldByName(QStringLiteral("FkDay")).value().toQDateTime()), 30);
    ASSERT_EQ(form->DBComboBoxAddrBh->KeyItems, (QStringList{"01", "02"}));
    // Index 1 stands for the second key, 02. The change handler is then called directly, and it is
    // what writes the address code and its contact to the header.
    form->DBComboBoxAddrBh->setCurrentIndex(1);
    form->DBComboBoxAddrBhChange(form->DBComboBoxAddrBh);
    EXPECT_EQ(M.FieldByName(QStringLiteral("AddrBh")).asString(), QStringLiteral("02"));
    EXPECT_EQ(M.FieldByName(QStringLiteral("Lxr")).asString(), QStringLiteral("仓库老刘"));
    M.CancelUpdatesEx(true);
    delete form;
}

TEST_F(SalesServer, ACountersOrderSheetBecomesOneDeliveryPerCustomer)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    const QString sheet = (larktest::sourceDir() + QStringLiteral("/tests/trade/data/counter-order.csv"));
    ASSERT_TRUE(QFile::exists(sheet));
    // Counted beforehand because the firm may already have bills of these customers; only the
    // growth by two is checked later.
    const int before = value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE ItemBh IN ('A01','A03')"));
    // Asked for before the import, and it must not use the number up: the first imported bill is
    // expected to get this same one.
    const QString first = DBSrvProxy->GetBillNo(QStringLiteral("BillXS"), QStringLiteral("XS"), remote::toDays(MyLocale.LoginDate),
                                                QString(), QString(), 0);
    std::vector<std::pair<QString, QString>> bills;
    {
        std::unique_ptr<TQmBillImportUser01> dialog(CreateForm(new TQmBillImportUser01(form)));
        dialog->BillForm = form;
        // The dialog is never run modally, so its show handler is called by hand before the
        // import.
        dialog->FormShow(dialog.get());
        dialog->Import(sheet);
        // Goods that are not found are reported in the log and do not stop the import: both bills
        // are still made.
        EXPECT_TRUE(dialog->MemoLog->toPlainText().contains(QStringLiteral("没有这个货品")));
        bills = importedBills(*form->SqlMaster);
        ASSERT_EQ(bills.size(), 2u);
        // Confirming saves the bills, so the list above has to be taken first and the stored rows
        // can be checked only afterwards.
        dialog->QmBtnOkClick(dialog->QmBtnOk);
    }
    expectNumbersKept(bills, first);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE ItemBh IN ('A01','A03')")), before + 2);
    // Adds up the lines of all bills of the customer, so 17 holds only as long as no other bill of
    // A01 has lines. The same goes for the 24 of A03.
    EXPECT_EQ(value(QStringLiteral("SELECT sum(m.S_SLUnit) AS V FROM XSMx m JOIN XS h ON h.IdenGuid=m.BillGuid WHERE h.ItemBh='A01'")), 17);
    EXPECT_EQ(value(QStringLiteral("SELECT sum(m.S_SLUnit) AS V FROM XSMx m JOIN XS h ON h.IdenGuid=m.BillGuid WHERE h.ItemBh='A03'")), 24);
    // Each bill adds up its own lines alone.
    for (const auto &[guid, number] : bills)
        EXPECT_EQ(value(QStringLiteral("SELECT S_SLSUM AS V FROM XS WHERE IdenGuid=:P1"), {guid}),
                  value(QStringLiteral("SELECT sum(S_SL) AS V FROM XSMx WHERE BillGuid=:P1"), {guid}))
            << number.toStdString();
    delete form;
}

TEST_F(SalesServer, AFileSplitByCustomerBecomesOneBillPerCustomer)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    form->QmBtnTabSwitch->click();
    const int before = value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE ItemBh IN ('K001','K002')"));
    // Asks for the number with warehouse CK01, the same one that the dialog is given below.
    const QString first = DBSrvProxy->GetBillNo(QStringLiteral("BillXS"), QStringLiteral("XS"), remote::toDays(MyLocale.LoginDate),
                                                QString(), QStringLiteral("CK01"), 0);
    std::vector<std::pair<QString, QString>> bills;
    {
        std::unique_ptr<TQmBillImportVN> dialog(CreateForm(new TQmBillImportVN(form)));
        dialog->BillForm = form;
        dialog->FormShow(dialog.get());
        // The pointer to this button stays null when the dialog is opened over a delivery, so code
        // shared with other bills has to allow for that.
        EXPECT_EQ(dialog->QmBtnIMPPay, nullptr);
        ASSERT_NE(dialog->QmBtnImport, nullptr);
        dialog->SCkbh = QStringLiteral("CK01");
        dialog->ChooseFile((larktest::sourceDir() + QStringLiteral("/tests/trade/data/customer-bills.csv")));
        // The customer column is the only one offered for splitting the file, and it gives one
        // bill for each customer.
        ASSERT_EQ(dialog->DBComboBoxGroup->KeyItems, QStringList{QStringLiteral("客户编号")});
        dialog->QmBtnImportClick(dialog->QmBtnImport);
        // The unknown customer K999 is named in the log and gets no bill, which leaves the two
        // counted below.
        EXPECT_TRUE(dialog->MemoLog->toPlainText().contains(QStringLiteral("K999"))) << dialog->MemoLog->toPlainText().toStdString();
        bills = importedBills(*form->SqlMaster);
        ASSERT_EQ(bills.size(), 2u);
        dialog->QmBtn1Click(dialog->QmBtn1);
    }
    expectNumbersKept(bills, first);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XS WHERE ItemBh IN ('K001','K002')")), before + 2);
    // Takes only the newest bill of K002, the one with the highest IdenCol, because older bills of
    // that customer would add to the sum.
    EXPECT_EQ(value(QStringLiteral("SELECT sum(m.S_SLUnit) AS V FROM XSMx m JOIN XS h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.ItemBh='K002' AND h.IdenCol=(SELECT max(IdenCol) FROM XS WHERE ItemBh='K002')")),
              4);
    delete form;
}

// "短信发送" of the bill's operations opens the message dialog over the
// delivery's header with the message rules of the delivery window only.
TEST_F(SalesServer, TheBillsMessageCommandOpensTheDialogOverItsHeader)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openDelivery();
    ASSERT_NE(form, nullptr);
    // Two rules for two windows: only the one stored for BillXS may reach the dialog.
    ExecSQL(QStringLiteral("INSERT INTO QmSMSTmp (FormName, MsgText) VALUES ('BillXS', '发货通知'), ('BillJH', '到货通知')"));
    TDataSetQm *header = nullptr;
    QStringList rules;
    bool edit = true;
    // The hook stands in for the dialog and records what it would be given. It holds references to
    // the local variables above, so it must not outlive this test.
    const auto hook = std::exchange(ShowSMSSendHook, [&](TDataSetQm *d, TDataSetQm *r, bool showOk) {
        header = d;
        for (r->First(); !r->Eof(); r->Next())
            rules << r->FieldByName(QStringLiteral("MsgText")).asString();
        edit = showOk;
    });
    // Puts the former hook back even when an ASSERT leaves the test early. Being declared after
    // the captured variables, the guard runs before they are destroyed.
    const auto restore = qScopeGuard([&] { ShowSMSSendHook = hook; });
    CreateSysPublic();
    QMenu *operations = SharedMenu(QStringLiteral("PopupOperation"));
    ASSERT_NE(operations, nullptr);
    QAction *sms = operations->findChild<QAction *>(QStringLiteral("NBillSMS"));
    ASSERT_NE(sms, nullptr);
    form->activateWindow();
    form->DBEditItembh->setFocus();
    QApplication::processEvents();
    // The command is triggered from a shared menu that belongs to no single bill, so the focus has
    // to be inside this form first.
    ASSERT_EQ(GetParentForm(QApplication::focusWidget()), form);
    sms->trigger();
    EXPECT_EQ(header, form->SqlMaster);
    EXPECT_EQ(rules, QStringList{QStringLiteral("发货通知")});
    // The variable starts as true, so false also proves that the hook was called.
    EXPECT_FALSE(edit) << "the browse page is not the first";
    // The rules come from a data set shared by the whole program; a filter left on it would hide
    // the rules of the other windows from its next user.
    EXPECT_FALSE(SysDataSet(QStringLiteral("SQLSMS"))->Filtered());
    delete form;
}

}  // namespace
