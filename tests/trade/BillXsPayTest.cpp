// The customer receipt on a real larksrv with the demo firm: opened by its
// menu command, a customer's two oldest open items collected by one receipt
// (the received total spread oldest first by automatic loading), saved; the
// server's open items and account balance follow.

#include "SalesTestSupport.h"

#include "core/SysPublicFx.h"
#include "documents/QmBillImportVNFr.h"

#include <QPlainTextEdit>

#include "trade/BillXsPayFr.h"

using namespace salestest;

TEST_F(SalesServer, ReceiptCollectsTheOldestOpenItemsFirst)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSPay"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    QPointer<TBillXsPay> form = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_EQ(form->Caption(), QStringLiteral("销售收款单"));

    // K001's open items as the server lists them, oldest first.
    TDataSetQm items(nullptr, QStringLiteral("items"));
    OpenSQL(QStringLiteral("SELECT IdenGuid, J_JEWF FROM Khysmx WHERE ItemBh='K001' AND BillType NOT IN (5, 6) AND J_JEWF>0 "
                           "ORDER BY NDate"),
            {}, &items);
    ASSERT_GE(items.RecordCount(), 2) << "the demo customer owes on two bills at least";
    items.First();
    const double first = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    items.Next();
    const QString secondGuid = items.FieldByName(QStringLiteral("IdenGuid")).asString();
    const double second = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    const double received = RoundDec(first + second / 2, 2);
    const QString due = QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0");
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const double dueBefore = value(due);

    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    ASSERT_FALSE(account.isEmpty()) << "the payment method brings its account";
    const double bankBefore = value(bank, {account});
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(received);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPaySum2")).asFloat(), received);

    form->QmBtnAutoLoad->click();
    ASSERT_EQ(form->SqlDetail->RecordCount(), 2);
    form->SqlDetail->First();
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).asFloat(), first);
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JEWF")).asFloat(), 0);
    form->SqlDetail->Next();
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), secondGuid);
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).asFloat(), RoundDec(received - first, 2));
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJESUM")).asFloat(), received);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).asFloat(), received);

    // A line may not settle more than its item has open.
    form->SqlDetail->Edit();
    QString refused;
    try {
        form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setValue(second + 1);
    } catch (const ui::Exception &e) {
        refused = e.message();
    }
    EXPECT_FALSE(refused.isEmpty());
    form->SqlDetail->Cancel();

    form->QmBtnSave->click();
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(value(due), RoundDec(dueBefore - received, 2));
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + received, 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {secondGuid}),
                     RoundDec(second - (received - first), 2));
}

// A receipts file becomes one saved receipt per row of a known customer and
// account: the customer's open items are loaded and paid from the row's
// amount; rows naming nobody or no account are logged and skipped.
TEST_F(SalesServer, AReceiptsFileSavesOneReceiptPerKnownRow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The shared lists the file's names are sought in, as the login loads them.
    CreateSysPublic()->QmOpenDefaultData();
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSPay"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    QPointer<TBillXsPay> form = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    const QString receipts = QStringLiteral("SELECT count(*) AS V FROM XSSK WHERE ItemBh=:P1");
    const double before = value(receipts, {QStringLiteral("K001")});
    const double dueBefore = value(QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0"));
    const double cash = value(QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName='现金'"));
    {
        std::unique_ptr<TQmBillImportVN> dialog(CreateForm(new TQmBillImportVN(form)));
        dialog->BillForm = form;
        dialog->FormShow(dialog.get());
        EXPECT_EQ(dialog->QmBtnImport, nullptr);
        ASSERT_NE(dialog->QmBtnIMPPay, nullptr);
        dialog->ChooseFile(QStringLiteral(LARK_SOURCE_DIR "/tests/trade/data/customer-receipts.csv"));
        dialog->QmBtnIMPPayClick(dialog->QmBtnIMPPay);
        const QString log = dialog->MemoLog->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("K999"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("收款帐户不存在:不存在"))) << log.toStdString();
    }
    EXPECT_EQ(value(receipts, {QStringLiteral("K001")}), before + 1);
    EXPECT_EQ(value(receipts, {QStringLiteral("K004")}), 0);
    const QString last = QStringLiteral("SELECT %1 AS V FROM XSSK WHERE ItemBh='K001' ORDER BY IdenCol DESC LIMIT 1");
    EXPECT_DOUBLE_EQ(value(last.arg(QStringLiteral("J_FkJEPay + J_FkAdvance"))), 100);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0")),
                     RoundDec(dueBefore - value(last.arg(QStringLiteral("J_FkJEPay"))), 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName='现金'")), RoundDec(cash + 100, 2));
}
