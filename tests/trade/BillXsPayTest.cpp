// The customer receipt on a real larksrv with the demo firm: opened by its
// menu command, a customer's two oldest open items collected by one receipt
// (the received total spread oldest first by automatic loading), saved; the
// server's open items and account balance follow. Items linked by hand and
// written off, a save the server refuses, the receipt types.

#include "support/TestPaths.h"
#include "SalesTestSupport.h"

#include "core/SysPublicFx.h"
#include "documents/QmBillImportVNFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "support/WhenShown.h"
#include "core/SysPublicReport.h"
#include "trade/BillXsPayFr.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

using namespace salestest;
using larktest::whenShown;

// The test reads the customer's open items straight from the database and derives an amount from
// them that must fill exactly two lines. With items of 100 and 60 the amount is 130: the first
// line takes 100, the second 30, and 30 stays open on the second item.
TEST_F(SalesServer, ReceiptCollectsTheOldestOpenItemsFirst)
{
    // Declared ahead of the form's guard, so it is destroyed after the form is deleted and still
    // answers Yes to a box that comes up until then.
    billtest::BoxAnswers boxes(ui::IDYES);
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSPay"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    // The QPointer turns null should the form be deleted elsewhere, and the guard below then
    // deletes a null pointer, which does nothing.
    QPointer<TBillXsPay> form = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_EQ(form->Caption(), QStringLiteral("销售收款单"));

    // K001's open items as the server lists them, oldest first.
    TDataSetQm items(nullptr, QStringLiteral("items"));
    // The same order by date that automatic loading must follow, so the rows read here can be
    // compared with the receipt's lines one by one.
    OpenSQL(QStringLiteral("SELECT IdenGuid, J_JEWF FROM Khysmx WHERE ItemBh='K001' AND BillType NOT IN (5, 6) AND J_JEWF>0 "
                           "ORDER BY NDate"),
            {}, &items);
    ASSERT_GE(items.RecordCount(), 2) << "the demo customer owes on two bills at least";
    items.First();
    const double first = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    items.Next();
    const QString secondGuid = items.FieldByName(QStringLiteral("IdenGuid")).asString();
    const double second = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    // More than the first item and less than both together, so the spreading has to stop inside
    // the second item. RoundDec keeps the amount to two decimals, as a person would type it.
    const double received = RoundDec(first + second / 2, 2);
    // The sum is limited to NoType=0, and it is read before and after the save, so the test needs
    // no fixed demo figure.
    const QString due = QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0");
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const double dueBefore = value(due);

    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    // The account is known only once the customer has been entered, which is why the account's
    // balance is read here and not together with the sum above.
    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    ASSERT_FALSE(account.isEmpty()) << "the payment method brings its account";
    const double bankBefore = value(bank, {account});
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(received);
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPaySum2")).asFloat(), received);

    // With an amount already in J_FkJEPay, loading stops when that amount is used up; a third line
    // would mean that it went on past it.
    form->QmBtnAutoLoad->click();
    ASSERT_EQ(form->SqlDetail->RecordCount(), 2);
    form->SqlDetail->First();
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).asFloat(), first);
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_JEWF")).asFloat(), 0);
    form->SqlDetail->Next();
    // The line's JHNOID carries the IdenGuid of the item it settles, and that is how a line is
    // matched with its row in Khysmx.
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), secondGuid);
    // The second line gets what the first left over, in the example 130 - 100 = 30, and not its
    // whole 60.
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).asFloat(), RoundDec(received - first, 2));
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJESUM")).asFloat(), received);
    // Loading spreads the received amount but must not replace it.
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).asFloat(), received);

    // A line may not settle more than its item has open.
    form->SqlDetail->Edit();
    QString refused;
    try {
        // One more than the item had open before this receipt, 61 against 60 in the example. The
        // refusal comes as an exception from setValue itself, before the line is posted.
        form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setValue(second + 1);
    } catch (const ui::Exception &e) {
        refused = e.message();
    }
    EXPECT_FALSE(refused.isEmpty());
    // Drops the refused edit, so the line keeps the amount from automatic loading and the save
    // below sends that.
    form->SqlDetail->Cancel();

    form->QmBtnSave->click();
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    // The sum owed falls by the amount received, and the account rises by the same amount, since
    // nothing is written off or offset on this receipt.
    EXPECT_DOUBLE_EQ(value(due), RoundDec(dueBefore - received, 2));
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + received, 2));
    // The second item is settled in part: 60 - (130 - 100) leaves 30 open.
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
    // XSSK holds the saved receipts; counting them per customer before and after shows how many
    // rows of the file became receipts.
    const QString receipts = QStringLiteral("SELECT count(*) AS V FROM XSSK WHERE ItemBh=:P1");
    const double before = value(receipts, {QStringLiteral("K001")});
    const double dueBefore = value(QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0"));
    const double cash = value(QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName='现金'"));
    {
        // The dialog lives in its own block because it points to the form through BillForm; it is
        // gone before the figures are checked and before the form is deleted.
        std::unique_ptr<TQmBillImportVN> dialog(CreateForm(new TQmBillImportVN(form)));
        dialog->BillForm = form;
        // The dialog is not shown on screen, so its show handler is called by hand; the checks on
        // its buttons depend on that call.
        dialog->FormShow(dialog.get());
        // Opened from a receipt, the dialog has the button for payments and not the one for
        // ordinary bill lines.
        EXPECT_EQ(dialog->QmBtnImport, nullptr);
        ASSERT_NE(dialog->QmBtnIMPPay, nullptr);
        // The path starts from the source directory, so the test does not depend on the directory
        // it is run from.
        dialog->ChooseFile((larktest::sourceDir() + QStringLiteral("/tests/trade/data/customer-receipts.csv")));
        dialog->QmBtnIMPPayClick(dialog->QmBtnIMPPay);
        const QString log = dialog->MemoLog->toPlainText();
        // A skipped row leaves its reason in the log: here an unknown customer, and below an
        // account name that does not exist.
        EXPECT_TRUE(log.contains(QStringLiteral("K999"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("收款帐户不存在:不存在"))) << log.toStdString();
    }
    EXPECT_EQ(value(receipts, {QStringLiteral("K001")}), before + 1);
    // Compared with zero and not with an earlier count, so this relies on K004 having no receipt
    // in the demo data.
    EXPECT_EQ(value(receipts, {QStringLiteral("K004")}), 0);
    // A pattern for reading one expression from K001's newest receipt; %1 is replaced by the
    // expression, and the highest IdenCol marks the newest.
    const QString last = QStringLiteral("SELECT %1 AS V FROM XSSK WHERE ItemBh='K001' ORDER BY IdenCol DESC LIMIT 1");
    // The row's 100 may be divided between settling items and a new advance, so the two parts are
    // checked as a sum.
    EXPECT_DOUBLE_EQ(value(last.arg(QStringLiteral("J_FkJEPay + J_FkAdvance"))), 100);
    // Only the part that pays items lowers what is owed, while the account takes the full 100.
    // Were 80 used on items and 20 kept as an advance, the sum owed would fall by 80 and cash rise
    // by 100.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0")),
                     RoundDec(dueBefore - value(last.arg(QStringLiteral("J_FkJEPay"))), 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName='现金'")), RoundDec(cash + 100, 2));
}

namespace {

// The receipt a test works on: opened by its command for customer K001.
TBillXsPay *openReceipt(const char *customer = "K001")
{
    // Returns null when the command is missing, does not open, or leads to a form of another type,
    // so callers assert on the result first. The caller then owns the form and deletes it through
    // its guard. The customer is typed into the edit, so the form fills in the customer's data as
    // it would for a user.
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSPay"));
    if (!command || !OpenMainCommand(*command))
        return nullptr;
    auto *form = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    if (form)
        salestest::typeInto(form->DBEditItembh, QLatin1String(customer));
    return form;
}

// Reads the field from the record the data set stands on, so callers must move to the right line
// first.
double num(TDataSetQm *ds, const char *field)
{
    return ds->FieldByName(QLatin1String(field)).asFloat();
}

// A double-click on the current line's cell of Field.
void doubleClick(TBillXsPay &form, const char *field)
{
    // The handler is called directly, without a mouse position, so the selected column tells it
    // which cell is meant. It acts on the line the data set stands on.
    form.DBGridQm1->setSelectedColumn(form.DBGridQm1->columnOfField(QLatin1String(field)));
    form.DBGridQm1DblClick(form.DBGridQm1);
}

}  // namespace

// An open item linked by hand, settled in part and the rest written off by a
// double-click: the item closes, the customer owes exactly its open amount
// less, and the account takes exactly what was received.
TEST_F(SalesServer, ReceiptLinksAnItemByHandAndWritesOffItsRestToTheCent)
{
    // The 37 cents left open are what the test follows. With an item of 500.00, 499.63 is received
    // and 0.37 written off: the customer owes 500.00 less, and the account gains 499.63.
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
    // The caption is the access key followed by the text for the receipt type, and the alias names
    // the query whose rows the link dialog offers.
    EXPECT_EQ(form->QmBtnLinkBill->text(), QStringLiteral("&L") + GetLangText(QStringLiteral("BillXsPay3B")));
    EXPECT_EQ(form->LinkAlias(), QStringLiteral("QyXSNotFkEnd"));
    // A receipt is no purchase: its warehouse reads as the sales bills' does.
    EXPECT_EQ(form->QmLabelCkmc->text(), QStringLiteral("仓库&R"));

    // The customer's largest open item, as the link dialog offers it.
    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    QString guid;
    double open = 0;
    // The predicate accepts each row, so the marks cover the whole offer. They belong to rows,
    // which therefore has to stay open until LinkRows has used them.
    const auto all = offered(rows, "QyXSNotFkEnd", form->LinkCondition(), [](const db::DataSet &) { return true; });
    db::Bookmark chosen;
    for (const db::Bookmark &mark : all) {
        rows.GotoBookmark(mark);
        // Starting from zero with a strict comparison passes over items with nothing open or a
        // negative amount; of two equal items the first is kept.
        if (rows.FieldByName(QStringLiteral("J_JEWF")).asFloat() > open) {
            open = rows.FieldByName(QStringLiteral("J_JEWF")).asFloat();
            guid = rows.FieldByName(QStringLiteral("IdenGuid")).asString();
            chosen = mark;
        }
    }
    // Stops the test when no positive item was found, and leaves enough open for a positive amount
    // after 0.37 is taken off.
    ASSERT_GT(open, 1.0);
    // Not limited by NoType, as the item chosen above may be of another kind than 0.
    const QString due = QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001'");
    const double dueBefore = value(due);
    // The result is the number of lines added. The same row offered a second time adds none, which
    // keeps one item from being settled by two lines of the same receipt.
    ASSERT_EQ(form->LinkRows(rows, {chosen}), 1);
    EXPECT_EQ(form->LinkRows(rows, {chosen}), 0) << "an item is linked once";
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), guid);
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), open);
    // Linking by hand settles nothing yet: the whole amount is still open on the line until the
    // user enters or double-clicks one.
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), 0);
    EXPECT_TRUE(form->DBEditItembh->isReadOnly()) << "lines fix the customer";

    const double received = RoundDec(open - 0.37, 2);
    form->SqlDetail->Edit();
    form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setValue(received);
    form->SqlDetail->Post();
    // The line's open amount is worked out again when J_FKJE changes: 500.00 - 499.63 = 0.37.
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), 0.37);
    // A double-click in the J_FkLos column writes off whatever the line still has open, so the
    // remainder goes to zero without touching J_FKJE.
    doubleClick(*form, "J_FkLos");
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FkLos"), 0.37);
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), 0);
    // The cash part of the header follows the lines' settled amounts and leaves the write-off out,
    // which is summed in its own field.
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkJEPay"), received);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkLosSum"), 0.37);

    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const double bankBefore = value(bank, {account});
    form->QmBtnSave->click();
    // When the save fails, the collected box texts are printed, so the reason the program gave
    // appears in the test's output.
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), 0);
    // The customer's debt falls by the received and written-off parts together, while the account
    // below gains the received part alone.
    EXPECT_DOUBLE_EQ(value(due), RoundDec(dueBefore - open, 2));
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + received, 2));

    // The report shows what the customer owed before the receipt and after it.
    QmApplication->Services().CreateReport(SysPublic);
    const auto dropReport = qScopeGuard([] { delete QmApplication->Services().Report(); });
    form->QmEventReportLoadAfter(form);
    auto variable = [](const char *name) {
        for (const report::ReportVariable &v : QmApplication->Services().Report()->RMReportQm1.report.dictionary)
            if (v.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return v.expression;
        return QString();
    };
    const double dueLast = value(QStringLiteral("SELECT sum(J_JEWF) AS V FROM Khysmx WHERE ItemBh='K001' AND NDate<=:P1"),
                                 {form->SqlMaster->FieldByName(QStringLiteral("NDate")).value()});
    EXPECT_DOUBLE_EQ(variable("J_DueLast").toDouble(), dueLast);
    EXPECT_DOUBLE_EQ(variable("J_DueSUM").toDouble(), RoundDec(dueLast - received, 2));
    EXPECT_DOUBLE_EQ(variable("j_jewf").toDouble(), 0);
}

// A save the server refuses (the item was settled meanwhile elsewhere)
// leaves the receipt as it was, unsaved with its lines and figures; once the
// item is open again the same receipt saves.
TEST_F(SalesServer, AReceiptTheServerRefusesKeepsItsLinesAndChanges)
{
    // Both the refusal and the later success use the same form without entering anything again, so
    // a line or amount lost in the refused save would show in the checks between them.
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    // More than 1 has to be open, because the test takes exactly 1 away behind the form's back and
    // something must remain.
    const auto positive = offered(rows, "QyXSNotFkEnd", form->LinkCondition(),
                                  [](const db::DataSet &r) { return r.FieldByName(QStringLiteral("J_JEWF")).asFloat() > 1; });
    ASSERT_FALSE(positive.empty());
    rows.GotoBookmark(positive.front());
    const QString guid = rows.FieldByName(QStringLiteral("IdenGuid")).asString();
    const double open = rows.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    ASSERT_EQ(form->LinkRows(rows, {positive.front()}), 1);
    // In the J_FKJE column a double-click settles the line's whole open amount, and the header's
    // cash part follows.
    doubleClick(*form, "J_FKJE");
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), open) << "the whole item settled";
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), 0);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkJEPay"), open);

    // Plays the payment made elsewhere by writing past the form. An item of 80 now has 79 open,
    // while the receipt in the window still settles 80.
    ExecSQL(QStringLiteral("UPDATE Khysmx SET J_JEFK=J_JEFK+1, J_JEWF=J_JEWF-1 WHERE IdenGuid=:P1"), {guid});
    QString refused;
    try {
        form->QmBtnSave->click();
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    // The text looked for means "exceeds": the server compares the line with what the item has
    // open now, not with what it had when it was linked.
    EXPECT_TRUE(refused.contains(QStringLiteral("超过"))) << refused.toStdString();
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    ASSERT_EQ(form->SqlDetail->RecordCount(), 1);
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), guid);
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), open);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkJEPay"), open);
    // The line must still count as changed after the refusal; otherwise the second save would have
    // nothing to send for it.
    EXPECT_GT(form->SqlDetail->ChangeCount(), 0) << "the line is still to be saved";
    // Only the outside payment shows in the database, 79 in the example, so the refused save left
    // no partial result behind.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), RoundDec(open - 1, 2));

    // Undoes the outside payment exactly, so the line's amount again matches what the item has
    // open.
    ExecSQL(QStringLiteral("UPDATE Khysmx SET J_JEFK=J_JEFK-1, J_JEWF=J_JEWF+1 WHERE IdenGuid=:P1"), {guid});
    form->QmBtnSave->click();
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {guid}), 0);
}

// The receipt type: what it enables, what its lines are and what a change by
// the user keeps.
TEST_F(SalesServer, TheReceiptTypeDecidesWhatTheBillOffersAndKeeps)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // One row of expectations for a receipt type. Besides the line count, linesKept also decides
    // which query the link button is expected to use.
    struct Case {
        int type;
        bool linesKept;
        bool accountsOn;
        const char *linkCaption;
        const char *numberTitle;
        bool openColumnShown;
    };
    // The types fall into two groups. Types 6 and 2 keep the item lines and switch the payment
    // method off; 1 and 5 drop the lines, since they link orders instead of open items, and leave
    // the payment method on.
    const Case cases[] = {
        {6, true, false, "BillXsPay3B", "BillXsPay2B", true},
        {2, true, false, "BillXsPay3B", "BillXsPay2B", true},
        {1, false, true, "BillXsPay3A", "BillXsPay2A", false},
        {5, false, true, "BillXsPay3A", "BillXsPay2A", false},
    };
    // The cases are independent: each opens a new form and loads its own lines, and nothing is
    // saved, so the open items are the same for the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        QPointer<TBillXsPay> form = openReceipt();
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        form->SqlMaster->Edit();
        // With zero to allocate, automatic loading brings in the open items without stopping at an
        // amount, so there are lines whose fate can be watched.
        form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(0.0);
        form->QmBtnAutoLoad->click();
        const int lines = form->SqlDetail->RecordCount();
        ASSERT_GT(lines, 0);
        // KeyItems holds the keys behind the texts shown, so the type's position is found by its
        // key. The change handler is then called by hand, to act as if the user had made the
        // choice.
        form->DBComboBoxNoType->setCurrentIndex(int(form->DBComboBoxNoType->KeyItems.indexOf(QString::number(c.type))));
        form->DBComboBoxNoTypeChange(form->DBComboBoxNoType);
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("NoType")).asInteger(), c.type);
        EXPECT_EQ(form->SqlDetail->RecordCount(), c.linesKept ? lines : 0);
        // Kept lines must take over the new type as well as the header. For types that drop the
        // lines the loop has nothing to visit.
        for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next())
            EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("NoType")).asInteger(), c.type);
        EXPECT_EQ(form->DBLookupComboboxFkfs->isEnabled(), c.accountsOn);
        // Switching the payment method off also empties it, so the header does not keep a method
        // the user can no longer change.
        EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).asString().isEmpty(), !c.accountsOn);
        EXPECT_FALSE(form->QmLabelFkAdvanceDec->isEnabled());
        EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkAdvanceDec"), 0);
        EXPECT_EQ(form->QmBtnLinkBill->text(), QStringLiteral("&L") + GetLangText(QLatin1String(c.linkCaption)));
        EXPECT_EQ(form->DBGridQm1->FindColumnByField(QStringLiteral("JHNO"))->title, GetLangText(QLatin1String(c.numberTitle)));
        // The open amount has a meaning for items and none for orders, so its column is shown for
        // the first group alone.
        EXPECT_EQ(form->DBGridQm1->columnVisible(form->DBGridQm1->columnOfField(QStringLiteral("J_JEWF"))), c.openColumnShown);
        EXPECT_EQ(form->LinkAlias(), QLatin1String(c.linesKept ? "QyXSNotFkEnd" : "QyXSSkOrder"));
    }
}

namespace {

// The receipt type as the user chooses it in its combo.
void chooseType(TBillXsPay &form, int type)
{
    // Used after a form is open. Setting the index changes what the combo shows, and the handler
    // called next carries the choice into the bill.
    form.DBComboBoxNoType->setCurrentIndex(int(form.DBComboBoxNoType->KeyItems.indexOf(QString::number(type))));
    form.DBComboBoxNoTypeChange(form.DBComboBoxNoType);
}

void click(QWidget *label)
{
    // Sends a real mouse click through Qt, so the label's own click handling is tested too and not
    // just a handler called directly.
    QTest::mouseClick(label, Qt::LeftButton);
}

void voidBill(TBillXsPay &form)
{
    // The handler gets the menu's own action as its sender, looked up by its object name in the
    // bill's pop-up menu.
    form.QmBillVoidClick(form.PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
}

}  // namespace

// A deposit taken on its own receipt is offset later by "冲减预收订金" on a
// receipt that settles the customer's items: the customer's items, deposits
// and the account move to the cent, and voiding the receipt takes every
// figure back.
TEST_F(SalesServer, ReceiptOffsetsTheCustomersDepositsToTheCentAndItsVoidTakesThemBack)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // A sum over no rows is NULL in SQL; coalesce turns it into 0, so the comparisons also hold
    // for a customer without deposits.
    const QString deposits = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=5");
    const QString due = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K001' AND NoType=0");
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const double depositsBefore = value(deposits);
    {
        // The block ends by deleting this form, so that the second openReceipt below works on a
        // new receipt and not on the one just saved.
        QPointer<TBillXsPay> form = openReceipt();
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        chooseType(*form, 5);
        form->SqlMaster->Edit();
        form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(123.45);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
            << boxes.texts.join(u'|').toStdString();
    }
    const double deposit = value(deposits);
    // An assertion, not an expectation: the offset and the figures after it are worked out from
    // this deposit.
    ASSERT_DOUBLE_EQ(deposit, RoundDec(depositsBefore + 123.45, 2));

    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_Sub"), deposit) << "the customer's deposits come with the customer";
    // A receivable settled whole.
    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    // Only NoType 0 is accepted, as the sum in due counts that kind alone; linking another kind
    // would leave it unmoved.
    const auto receivables = offered(rows, "QyXSNotFkEnd", form->LinkCondition(), [](const db::DataSet &r) {
        return r.FieldByName(QStringLiteral("NoType")).asInteger() == 0 && r.FieldByName(QStringLiteral("J_JEWF")).asFloat() > 1;
    });
    ASSERT_FALSE(receivables.empty());
    ASSERT_EQ(form->LinkRows(rows, {receivables.front()}), 1);
    doubleClick(*form, "J_FKJE");
    const double lines = num(form->SqlMaster, "J_FkJESUM");
    ASSERT_GT(lines, 1.0);
    // Clicking the caption fills in the offset itself. It can exceed neither the deposits the
    // customer has nor what the lines settle.
    click(form->QmLabelFkSubDec);
    // With 123.45 on deposit and lines of 500.00 the offset is 123.45 and 376.55 is left to be
    // paid in cash; with lines of 80.00 the offset stops at 80.00 and no cash is due.
    const double offset = qMin(deposit, lines);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkSubDec"), offset);
    const double cash = num(form->SqlMaster, "J_FkJEPay");
    // The customer may have an advance offset as well, so it is taken from the header and
    // subtracted instead of being assumed to be zero.
    EXPECT_DOUBLE_EQ(cash, RoundDec(lines - num(form->SqlMaster, "J_FkAdvanceDec") - offset, 2));

    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    // Read after the offset is entered but before the save, so the values are both the basis for
    // the changes and what the void has to restore.
    const double dueBefore = value(due), bankBefore = value(bank, {account});
    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
        << boxes.texts.join(u'|').toStdString();
    // The items fall by the full lines, the deposits by the offset, and the account gains just the
    // cash. Posting the full lines to the account would count the deposit's money twice.
    EXPECT_DOUBLE_EQ(value(due), RoundDec(dueBefore - lines, 2));
    EXPECT_DOUBLE_EQ(value(deposits), RoundDec(deposit - offset, 2));
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + cash, 2));

    voidBill(*form);
    // A filled UserVoid marks the receipt as voided; the bill itself stays and the sums are
    // returned to their earlier values.
    EXPECT_FALSE(form->SqlMaster->FieldByName(QStringLiteral("UserVoid")).asString().isEmpty());
    EXPECT_DOUBLE_EQ(value(due), dueBefore);
    EXPECT_DOUBLE_EQ(value(deposits), deposit);
    EXPECT_DOUBLE_EQ(value(bank, {account}), bankBefore);
}

// Money a customer paid ahead is no item to collect: with two invoices, an
// opening advance, an advance and a deposit on his books, "自动调入" with
// nothing to allocate offers the invoices alone, each whole, and so does the
// selection of items to link; with an amount the older invoice takes it
// first. Saved, the customer owes exactly what was received less and his
// advances and deposits stand as they were, to the cent.
TEST_F(SalesServer, AutomaticLoadingLeavesAdvancesAndDepositsOut)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The two invoices below each take one unit of HP001 from warehouse CK01, so at least two must
    // be in stock.
    ASSERT_GE(value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM Inventory WHERE Ckbh='CK01' AND Hpbh='HP001'")), 2);
    // Fixed identifiers in date order, so the lines a receipt loads can be compared with this list
    // directly, order included.
    const QStringList invoices{QStringLiteral("{0AD1D000-0000-0000-0000-000000000001}"),
                               QStringLiteral("{0AD1D000-0000-0000-0000-000000000002}")};
    const double amounts[] = {100.10, 200.20};
    // The first pass writes XSADV0001 of 2026-12-02 over 100.10, the second XSADV0002 of
    // 2026-12-03 over 200.20, so the smaller one is also the older.
    for (int i = 0; i < 2; ++i) {
        const QString day = QStringLiteral("2026-12-0%1 09:00:00").arg(i + 2);
        // The header goes in before its line, whose BillGuid refers to the header's IdenGuid. No
        // row is written to Khysmx here; the check for 300.30 below shows that the open items came
        // from these bills.
        ExecSQL(QStringLiteral("INSERT INTO XS (BillNo, NDate, BillNaID, ItemBh, Ckbh, Ywbh, ISOK, IsAuditing, J_JESUM, J_JEHSSUM, "
                               "IdenGuid) VALUES (:P1, :P2, 3, 'K007', 'CK01', 'Y002', 1, 1, :P3, :P4, :P5)"),
                {QStringLiteral("XSADV000%1").arg(i + 1), day, amounts[i], amounts[i], invoices[i]});
        // One unit at a price equal to the invoice amount, with the same figure in the discounted
        // and taxed fields, so the line agrees with the header.
        ExecSQL(QStringLiteral("INSERT INTO XSMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, ItemBh, NDate, ISOK, S_SLUnit, S_SL, "
                               "D_DJ, D_DJZK, D_DJTax, J_JE, J_JEZK, J_JEHS, BarcodeType, IdenGuid) VALUES (:P1, 'HP001', '瓶', 1, "
                               "'CK01', 'K007', :P2, 1, 1, 1, :P3, :P4, :P5, :P6, :P7, :P8, 9, :P9)"),
                {invoices[i], day, amounts[i], amounts[i], amounts[i], amounts[i], amounts[i], amounts[i],
                 QStringLiteral("{0AD1D000-0000-0000-0001-00000000000%1}").arg(i + 1)});
    }
    // An advance and a deposit with different amounts, saved through the form like a user's, so
    // that a mix-up of the two kinds would show in the sums.
    for (const auto &[type, amount] : {std::pair{1, 88.80}, std::pair{5, 66.60}}) {
        QPointer<TBillXsPay> form = openReceipt("K007");
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        chooseType(*form, type);
        form->SqlMaster->Edit();
        form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(amount);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
            << boxes.texts.join(u'|').toStdString();
    }
    const QString ahead = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K007' AND NoType=:P1");
    const double advances = value(ahead, {1}), deposits = value(ahead, {5});
    // The deposits are exactly the one just saved, whereas the advances must be more than 88.80
    // because of the opening advance.
    ASSERT_DOUBLE_EQ(deposits, 66.60);
    ASSERT_GT(advances, 88.80) << "K007 began with an advance of his own";
    const QString due = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K007' AND NoType=0");
    ASSERT_DOUBLE_EQ(value(due), 300.30) << "the invoices are all K007 owes";
    // Lists the items behind the lines in their order. It leaves the data set past the last line,
    // so callers go back to the first before reading amounts.
    auto loaded = [](TBillXsPay &form) {
        QStringList items;
        for (form.SqlDetail->First(); !form.SqlDetail->Eof(); form.SqlDetail->Next())
            items << form.SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString();
        return items;
    };
    {
        // This receipt is never saved; it is dropped at the end of the block and leaves the items
        // open for the one that follows.
        QPointer<TBillXsPay> form = openReceipt("K007");
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        form->QmBtnAutoLoad->click();
        EXPECT_EQ(loaded(*form), invoices);
        int i = 0;
        // The counter moves along with the lines, so the first line is held against 100.10 and the
        // second against 200.20, both settled whole.
        for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next(), ++i) {
            EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), amounts[i]);
            EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), 0);
        }
        TDataSetQm rows(nullptr, QStringLiteral("rows"));
        // The list offered for linking by hand must agree with automatic loading: two invoices,
        // although the customer also has advances and a deposit open.
        EXPECT_EQ(offered(rows, "QyXSNotFkEnd", form->LinkCondition(), [](const db::DataSet &) { return true; }).size(), 2u);
    }
    QPointer<TBillXsPay> form = openReceipt("K007");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const double bankBefore = value(bank, {account});
    form->SqlMaster->Edit();
    // Chosen to cover the older invoice and part of the newer: 100.10 goes to the first line, and
    // 150.15 - 100.10 = 50.05 to the second.
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(150.15);
    form->QmBtnAutoLoad->click();
    ASSERT_EQ(loaded(*form), invoices);
    form->SqlDetail->First();
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), 100.10);
    form->SqlDetail->Next();
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), 50.05);
    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
        << boxes.texts.join(u'|').toStdString();
    // The remaining debt is 300.30 - 150.15 = 150.15. It lies wholly on the second invoice, 200.20
    // - 50.05 = 150.15, so both checks expect the same number.
    EXPECT_DOUBLE_EQ(value(due), 150.15);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Khysmx WHERE IdenGuid=:P1"), {invoices[1]}), 150.15);
    EXPECT_DOUBLE_EQ(value(ahead, {1}), advances);
    EXPECT_DOUBLE_EQ(value(ahead, {5}), deposits);
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + 150.15, 2));
}

// The receipt's amounts and their signs: the cash part and the offsets may be
// typed negative, a line's discount always, what a line settles only on an
// item the customer is owed; in "本次结算" a typed amount takes the item's
// sign.
TEST_F(SalesServer, TheReceiptsAmountsTakeTheSignsTheyMay)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The fields set up from the data dictionary, as the program does at start.
    QmFieldSetupInitialize();
    // Takes the hook out again so that tests run later do not see it. Declared ahead of the form's
    // guard, it runs after the form is deleted.
    const auto plain = qScopeGuard([] { DataSetFieldInitEvent = nullptr; });
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    // Asks the field which characters it accepts when typed. For a line's field the answer can
    // change with the current line, so the right line must be current.
    auto minus = [](TDataSetQm *ds, const char *field) {
        return ds->FieldByName(QLatin1String(field)).validChars().contains(u'-');
    };
    for (const char *f : {"J_FkJEPay", "J_FkAdvanceDec", "J_FkSubDec"})
        EXPECT_TRUE(minus(form->SqlMaster, f)) << f;
    EXPECT_FALSE(minus(form->SqlMaster, "J_FkAdvance")) << "a new advance is money received";

    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    const auto all = offered(rows, "QyXSNotFkEnd", form->LinkCondition(), [](const db::DataSet &) { return true; });
    // One item of either sign is needed. The loop keeps the last of each; a mark that was not
    // found stays invalid and is caught by the assertions below.
    db::Bookmark owed, owing;
    for (const db::Bookmark &mark : all) {
        rows.GotoBookmark(mark);
        (rows.FieldByName(QStringLiteral("J_JEHSSUM")).asFloat() < 0 ? owed : owing) = mark;
    }
    ASSERT_TRUE(rows.BookmarkValid(owed)) << "the demo customer has a return to be offset";
    ASSERT_TRUE(rows.BookmarkValid(owing));
    // The order given here is the order of the lines: the item the customer owes comes first, the
    // one owed to him second.
    ASSERT_EQ(form->LinkRows(rows, {owing, owed}), 2);
    form->SqlDetail->First();
    EXPECT_TRUE(minus(form->SqlDetail, "J_FkLos"));
    EXPECT_FALSE(minus(form->SqlDetail, "J_FKJE")) << "an item the customer owes";
    form->SqlDetail->Next();
    EXPECT_TRUE(minus(form->SqlDetail, "J_FKJE")) << "an item the customer is owed";
    EXPECT_TRUE(minus(form->SqlDetail, "J_FkLos"));

    // Selecting the column switches the sign rule on for the data set, and moving to J_FkLos below
    // switches it off, since a discount may have either sign.
    form->DBGridQm1->setSelectedColumn(form->DBGridQm1->columnOfField(QStringLiteral("J_FKJE")));
    EXPECT_TRUE(form->SqlDetail->NumberValidChars);
    const double settled = num(form->SqlDetail, "J_FKJE");
    form->SqlDetail->Edit();
    // The amount is passed as text without its minus, as a user would type it. If the line settles
    // -25, the text 25 must be read back as -25.
    form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setText(QString::number(qAbs(settled)));
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_FKJE"), settled) << "typed without its sign, the amount is the item's";
    // The trial entry is dropped before the column changes, so no half-edited line is left behind.
    form->SqlDetail->Cancel();
    form->DBGridQm1->setSelectedColumn(form->DBGridQm1->columnOfField(QStringLiteral("J_FkLos")));
    EXPECT_FALSE(form->SqlDetail->NumberValidChars);
}

// The captions that act: "本次收款金额" works the cash part out again,
// "本次冲减预收款" offsets advances only on a receivable receipt, and the
// account's, the received total's and the deposits' captions show what the
// bill holds.
TEST_F(SalesServer, TheReceiptsCaptionsActWhenClicked)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    form->SqlMaster->Edit();
    // Zero makes automatic loading bring in whole items, which gives the lines a sum to work the
    // cash part out from.
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(0.0);
    form->QmBtnAutoLoad->click();
    const double lines = num(form->SqlMaster, "J_FkJESUM");
    ASSERT_GT(lines, 0.0);
    form->SqlMaster->Edit();
    // A deliberately wrong cash part. The click must replace it by the lines' sum less both
    // offsets: lines of 300 with no offsets give 300 again.
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(1.0);
    click(form->QmLabelFkJEPay);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkJEPay"),
                     RoundDec(lines - num(form->SqlMaster, "J_FkAdvanceDec") - num(form->SqlMaster, "J_FkSubDec"), 2));

    // Emptied before a click, so the comparison that follows sees just the box that click brings
    // up.
    boxes.texts.clear();
    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    click(form->QmLabelAccName);
    // The box shows the text displayed in the combo and the stored account name, joined by the
    // equals signs.
    EXPECT_EQ(boxes.texts, QStringList{form->DBLookupComboboxAccName->currentText() + QStringLiteral("===") + account});
    boxes.texts.clear();
    click(form->QmLabelFkJEPaySum);
    EXPECT_TRUE(boxes.texts.isEmpty()) << "a line not yet stored has no settled amount to show";
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("J_Advance")).setValue(7.5);
    click(form->QmLabelSub);
    // The number appears as plain text without padding zeros, 7.5 and not 7.50.
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("7.5")});

    chooseType(*form, 1);
    form->SqlMaster->Edit();
    // An advance is available on purpose, so that the zero below comes from the receipt's type and
    // not from having nothing to offset.
    form->SqlMaster->FieldByName(QStringLiteral("J_Advance")).setValue(50.0);
    click(form->QmLabelFkAdvanceDec);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkAdvanceDec"), 0) << "an advance receipt offsets no advance";
}

// A user held to two days: his receipts are dated today; one dated two days
// back is read-only in the window and the server refuses its void, leaving
// it as it was; a receipt of yesterday is still voided.
TEST_F(SalesServer, AReceiptPastTheUsersDaysIsReadOnlyAndItsVoidIsRefused)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The limit is set before the form opens, as the date edit is expected to be locked from the
    // start. The guard sets it back to 0, which lifts the limit, even when an assertion ends the
    // test early.
    ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=2 WHERE UserID='SYSTEM'"));
    const auto reset = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=0 WHERE UserID='SYSTEM'")); });
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_TRUE(form->DBDateTimeEditNDate->isReadOnly());

    TDataSetQm rows(nullptr, QStringLiteral("rows"));
    const auto positive = offered(rows, "QyXSNotFkEnd", form->LinkCondition(),
                                  [](const db::DataSet &r) { return r.FieldByName(QStringLiteral("J_JEWF")).asFloat() > 1; });
    ASSERT_FALSE(positive.empty());
    ASSERT_EQ(form->LinkRows(rows, {positive.front()}), 1);
    // The item is settled whole, so the void at the end must raise the customer's open sum above
    // the value kept in settled.
    doubleClick(*form, "J_FKJE");
    form->QmBtnSave->click();
    // The number is kept so that the form can be sent back to this receipt after its date has been
    // changed in the database.
    const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    const QString due = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='K001'");
    const double settled = value(due);

    struct Case {
        int daysBack;
        bool locked;
    };
    // Today counts as the first of the two days. A receipt one day old is still within them, and
    // one two days old is past them.
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.daysBack);
        // Saved on an earlier day, which the window cannot do for this user.
        ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=0 WHERE UserID='SYSTEM'"));
        // The date is written with the limit lifted, and the limit is put back before the form
        // reads the receipt again, so the window judges the new date under the limit.
        ExecSQL(QStringLiteral("UPDATE XSSK SET NDate=:P1 WHERE IdenGuid=:P2"),
                {QDate::currentDate().addDays(-c.daysBack).toString(Qt::ISODate), guid});
        ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=2 WHERE UserID='SYSTEM'"));
        // The form still holds the old date, so the record is read again before going to the bill;
        // the lock is then decided from the new date.
        form->SqlMaster->RefreshRecord();
        form->BillEventBillGoto(billNo);
        ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString(), guid);
        EXPECT_EQ(form->QmEvent->QmReadOnly, c.locked);
        EXPECT_EQ(form->QmBtnSave->isEnabled(), !c.locked);
        // The open case checks the window alone. Voiding the receipt here would use up the one
        // that the next case needs.
        if (!c.locked)
            continue;
        boxes.texts.clear();
        QString refused;
        try {
            voidBill(*form);
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what());
        }
        // The refusal may arrive as an exception or as a message box; both are put together, so
        // the check below does not depend on which it is. The text looked for says that the
        // two-day limit for changes has passed.
        refused += boxes.texts.join(u'|');
        EXPECT_TRUE(refused.contains(QStringLiteral("已经超过2天的修改期限"))) << refused.toStdString();
        // An empty UserVoid and an unchanged sum together show that neither the receipt nor the
        // customer's items were touched.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSSK WHERE IdenGuid=:P1 AND UserVoid=''"), {guid}), 1);
        EXPECT_DOUBLE_EQ(value(due), settled);
        // The refused void stays pending in the window until the user drops it.
        form->SqlDetail->CancelUpdates();
        form->SqlMaster->CancelUpdates();
    }
    // Within the days the receipt is voided.
    ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=0 WHERE UserID='SYSTEM'"));
    ExecSQL(QStringLiteral("UPDATE XSSK SET NDate=:P1 WHERE IdenGuid=:P2"), {QDate::currentDate().toString(Qt::ISODate), guid});
    ExecSQL(QStringLiteral("UPDATE UserInfo SET BillXSPayEditDays=2 WHERE UserID='SYSTEM'"));
    form->SqlMaster->RefreshRecord();
    form->BillEventBillGoto(billNo);
    voidBill(*form);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM XSSK WHERE IdenGuid=:P1 AND UserVoid=''"), {guid}), 0);
    EXPECT_GT(value(due), settled);
}

// "调配货订单" on an advance receipt: the branch's requisition orders chosen
// in their selection become the lines; the money received on them is the
// order's, and the advance the branch has, to the cent, until the void.
TEST_F(SalesServer, AnAdvanceReceiptTakesRequisitionOrdersOfTheBranch)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // A fixed identifier links the order inserted here with the line, the amount received on the
    // order and the clean-up.
    const QString order = QStringLiteral("{7E0A0000-0000-0000-0000-0000000000A1}");
    ExecSQL(QStringLiteral("INSERT INTO XSOrder (BillNo, NDate, ItemBh, Ckbh, ISOK, J_JESUM, J_JEHSSUM, IdenGuid) "
                           "VALUES ('PC202612150001', :P1, 'Pos8866', 'CK01', 1, 300.40, 300.40, :P2)"),
            {QDate::currentDate().toString(Qt::ISODate), order});
    // Declared ahead of the form's guard, so the order is deleted after the form that may still
    // show it.
    const auto drop = qScopeGuard([&] { ExecSQL(QStringLiteral("DELETE FROM XSOrder WHERE IdenGuid=:P1"), {order}); });
    // The command is opened without the openReceipt helper, because that types a customer at once
    // and the first check needs a receipt without one.
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSPay"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    QPointer<TBillXsPay> form = qobject_cast<TBillXsPay *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXsPay")));
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });

    QString refused;
    try {
        form->QmBtnLinkPsRequi->click();
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    // Exactly one message is expected, the one asking for a customer. Exception and box texts are
    // joined, so a second message would fail the comparison.
    EXPECT_EQ(refused + boxes.texts.join(u'|'), GetLangText(QStringLiteral("QmBillData_Validkhbh")));
    salestest::typeInto(form->DBEditItembh, QStringLiteral("Pos8866"));
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("Pos8866"));
    // The customer is now set but the type is still the one a new receipt opens with, so the click
    // must add no line.
    form->QmBtnLinkPsRequi->click();
    EXPECT_TRUE(form->SqlDetail->IsEmpty()) << "only an advance receipt takes orders";

    chooseType(*form, 1);
    QStringList offeredOrders;
    // Set up before the click, because the dialog is answered while the click is still running.
    // The last function holds the answer back until the dialog's list is open, so the rows can be
    // read.
    whenShown<TSelectForm>(
        [&offeredOrders](TSelectForm &dialog) {
            for (dialog.SqlItem->First(); !dialog.SqlItem->Eof(); dialog.SqlItem->Next())
                offeredOrders << dialog.SqlItem->GetFieldValue(QStringLiteral("BillNo")).toString();
            // Confirmed without choosing a row by hand; the list has one order, and that one
            // becomes the line.
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    form->QmBtnLinkPsRequi->click();
    EXPECT_EQ(offeredOrders, QStringList{QStringLiteral("PC202612150001")});
    ASSERT_EQ(form->SqlDetail->RecordCount(), 1);
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), order);
    EXPECT_DOUBLE_EQ(num(form->SqlDetail, "J_JEWF"), 300.40);
    form->SqlDetail->Edit();
    // A part payment of 120.55 on an order of 300.40, so the amount received can be told apart
    // from the order's total in the checks that follow.
    form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setValue(120.55);
    form->SqlDetail->Post();
    // The click carries the lines' sum into the cash part, so the header need not be filled in by
    // hand.
    click(form->QmLabelFkJEPay);
    EXPECT_DOUBLE_EQ(num(form->SqlMaster, "J_FkJEPay"), 120.55);

    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    const QString bank = QStringLiteral("SELECT J_JESUM AS V FROM Item_Account WHERE ItemName=:P1");
    const QString advance = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Khysmx WHERE ItemBh='Pos8866' AND NoType=1");
    const QString received = QStringLiteral("SELECT J_JEFK AS V FROM XSOrder WHERE IdenGuid=:P1");
    const double bankBefore = value(bank, {account}), advanceBefore = value(advance);
    form->QmBtnSave->click();
    ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
        << boxes.texts.join(u'|').toStdString();
    // The order records what was received on it, and the same 120.55 becomes the branch's advance
    // and goes to the account. The void has to take it back in all three places.
    EXPECT_DOUBLE_EQ(value(received, {order}), 120.55);
    EXPECT_DOUBLE_EQ(value(advance), RoundDec(advanceBefore + 120.55, 2));
    EXPECT_DOUBLE_EQ(value(bank, {account}), RoundDec(bankBefore + 120.55, 2));
    voidBill(*form);
    EXPECT_DOUBLE_EQ(value(received, {order}), 0);
    EXPECT_DOUBLE_EQ(value(advance), advanceBefore);
    EXPECT_DOUBLE_EQ(value(bank, {account}), bankBefore);
}

// Where the account limits receipts to a goods category, the header offers
// the category pop-up; the category chosen limits the open items offered and
// loaded to that category.
TEST_F(SalesServer, TheCategoryPopupLimitsTheReceiptToAGoodsCategory)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // Set before the form opens, since the receipt opened with the option shows the category edit
    // and the one opened without it, at the end, does not.
    SetOption(QStringLiteral("BillXSPayHPType"), QStringLiteral("1"));
    const auto reset = qScopeGuard([] { SetOption(QStringLiteral("BillXSPayHPType"), QStringLiteral("0")); });
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    // Asks whether the edit would be visible inside the form, so the answer does not depend on the
    // window itself being on screen.
    ASSERT_TRUE(form->DBEditHPType->isVisibleTo(form));
    ASSERT_FALSE(form->DBEditHPType->EditButtons.empty());
    bool ran = false;
    // The flag proves that the pop-up really appeared. The function is registered first, because
    // the button's handler below is what opens the pop-up.
    whenShown<TPopSelectItemType>([&ran](TPopSelectItemType &p) {
        ran = true;
        p.DBEditSearch->setText(QStringLiteral("饮料"));
        p.QmBtnOk->click();
    });
    form->DBEditHPType->EditButtons.front().OnClick(form->DBEditHPType);
    ASSERT_TRUE(ran);
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillHPType")).asString(), QStringLiteral("001-001-"));
    EXPECT_EQ(form->SqlMaster->FieldByName(QStringLiteral("BillHPTypeText")).asString(), QStringLiteral("食品饮料\\饮料"));
    // The code's closing dash matters for the match: '001-001-%' takes in the category and those
    // below it, but not a neighbour such as 001-0012-.
    EXPECT_TRUE(form->LinkCondition().endsWith(QStringLiteral(" and Khysmx.BillHpType like '001-001-%'")))
        << form->LinkCondition().toStdString();
    // Counts what automatic loading should bring in. Items with a negative open amount are
    // included, as the test is for not zero and not for greater than zero.
    const double inCategory = value(QStringLiteral("SELECT count(*) AS V FROM Khysmx WHERE ItemBh='K001' AND J_JEWF<>0 "
                                                   "AND BillType NOT IN (5, 6) AND BillHpType LIKE '001-001-%'"));
    form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("J_FkJEPay")).setValue(0.0);
    form->QmBtnAutoLoad->click();
    EXPECT_EQ(form->SqlDetail->RecordCount(), int(inCategory));

    // Without the option the category stays out of sight.
    SetOption(QStringLiteral("BillXSPayHPType"), QStringLiteral("0"));
    // The form built with the option on has to go before a new one is opened. Its QPointer becomes
    // null here, so the earlier guard does nothing later.
    delete form.data();
    QPointer<TBillXsPay> plain = openReceipt();
    ASSERT_NE(plain, nullptr);
    const auto closePlain = qScopeGuard([&] { delete plain.data(); });
    EXPECT_FALSE(plain->DBEditHPType->isVisibleTo(plain));
}

// The browse page's handler ("经手人&Y") narrows the receipts listed to his.
TEST_F(SalesServer, TheReceiptsBrowsePageFiltersByHandler)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillXsPay> form = openReceipt();
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Two receipts that differ in number and handler alone. They take the form's own BillNaID, so
    // the browse page treats them as its kind of bill.
    for (const auto &[no, ywbh] : {std::pair{"SKF0001", "Y002"}, std::pair{"SKF0002", "Y004"}})
        ExecSQL(QStringLiteral("INSERT INTO XSSK (BillNo, NDate, ItemBh, Ywbh, BillNaID) VALUES (:P1, :P2, 'K001', :P3, :P4)"),
                {QString::fromLatin1(no), now, QString::fromLatin1(ywbh), int(form->BillNaID)});
    const auto drop = qScopeGuard([] { ExecSQL(QStringLiteral("DELETE FROM XSSK WHERE BillNo LIKE 'SKF%'")); });
    form->QmBtnTabSwitch->click();
    // Runs the search and keeps just the numbers starting with SKF, so receipts saved by other
    // tests do not disturb the result. Sorting makes the comparison independent of the order
    // listed.
    auto listed = [&form] {
        form->QmBtnSearch->click();
        QStringList numbers;
        for (form->SqlMaster->First(); !form->SqlMaster->Eof(); form->SqlMaster->Next())
            if (const QString no = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(); no.startsWith(QLatin1String("SKF")))
                numbers << no;
        numbers.sort();
        return numbers;
    };
    EXPECT_EQ(listed(), (QStringList{"SKF0001", "SKF0002"}));
    // The handler is picked by the name shown, and the receipt expected is the one written with
    // the code Y004.
    form->DBLookupComboboxQryYwbh->setCurrentIndex(form->DBLookupComboboxQryYwbh->findText(QStringLiteral("刘芳")));
    EXPECT_EQ(listed(), QStringList{"SKF0002"});
    // An index of -1 clears the choice, and the filter must go with it, so both receipts are
    // listed again.
    form->DBLookupComboboxQryYwbh->setCurrentIndex(-1);
    EXPECT_EQ(listed().size(), 2);
}
