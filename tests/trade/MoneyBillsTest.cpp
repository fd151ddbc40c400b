// The money windows on a real larksrv with the demo firm, each opened by its
// menu command as the user opens it: the supplier payment collecting the
// oldest payables first, the money bills moving the accounts to the cent,
// the adjustments changing what a partner owes, the running account's net
// amount, the settlement accounts' token and the opening items.

#include "SalesTestSupport.h"

#include "trade/BillAccAdjFx.h"
#include "trade/BillJHPayFr.h"
#include "trade/BillMoneyFx.h"
#include "trade/BillWasteBookFr.h"
#include "trade/BillWasteBookFx.h"
#include "trade/Item_AccountFr.h"
#include "trade/Item_PartnerQcFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmEncryUtils.h"
#include "platform/db/Field.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSet>

using namespace salestest;

namespace {

// The window a main-window command opens (the one of its class it made).
template<class Form> Form *openForm(const char *item)
{
    const TMainCommand *command = FindMainCommand(QLatin1String(item));
    EXPECT_NE(command, nullptr) << item;
    // The command does not hand back its window, so the windows of this class that already exist
    // are remembered first. Several commands share a class here (transfer, income and expense all
    // open a TBillMoneyFx), and without the set an older window could be taken for the new one.
    QSet<Form *> before;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Form *>(w))
            before.insert(f);
    // EXPECT_NE above records a failure but does not return, so a missing command has to be
    // stopped here before it is dereferenced. Callers get nullptr and end the test with their own
    // ASSERT_NE.
    if (!command || !OpenMainCommand(*command))
        return nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *f = qobject_cast<Form *>(w); f && !before.contains(f))
            return f;
    // Also reached when the command succeeded but made no new window of this class, for instance
    // because it reused one that was already there.
    return nullptr;
}

// Writes one field of the current record and leaves the record unposted. A dataset already in
// Insert or Edit is not put into Edit again, so several calls in a row fill the same pending
// record.
void set(TDataSetQm *ds, const char *field, const db::Variant &value)
{
    if (ds->State() == db::DataSetState::Browse)
        ds->Edit();
    ds->FieldByName(QLatin1String(field)).setValue(value);
}

// Reads the record the dataset stands on, so callers move with First, Next or Locate beforehand.
double number(TDataSetQm *ds, const char *field)
{
    return ds->FieldByName(QLatin1String(field)).asFloat();
}

// The balance of every settlement account by name.
std::map<QString, double> balances()
{
    TDataSetQm rows(nullptr, QStringLiteral("balances"));
    // The map is keyed by ItemName, so this relies on account names being distinct; of two equal
    // names the later row would win.
    OpenSQL(QStringLiteral("SELECT ItemName, J_JESUM FROM Item_Account"), &rows);
    std::map<QString, double> out;
    for (rows.First(); !rows.Eof(); rows.Next())
        out[rows.FieldByName(QStringLiteral("ItemName")).asString()] = rows.FieldByName(QStringLiteral("J_JESUM")).asFloat();
    return out;
}

}  // namespace

// Nothing is compared with fixed amounts: the supplier's open items are read first and the payment
// is derived from them. With 100 and 60 open, paid is 100 + 60 / 3 = 120, the lines must be 100
// and 20, and the second item keeps 40 open after the save.
TEST_F(SalesServer, SupplierPaymentSettlesTheOldestPayablesFirst)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QPointer<TBillJHPay> form = openForm<TBillJHPay>("NBillJHPay");
    ASSERT_NE(form, nullptr);
    // Runs on an early return from an ASSERT too, so a failed test leaves no window behind for the
    // next openForm. The QPointer turns null if the window is destroyed earlier, and deleting null
    // does nothing.
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_EQ(form->Caption(), QStringLiteral("采购付款单"));
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("QmLabelFkJEPay"))->text(), QStringLiteral("本次付款金额"));

    TDataSetQm items(nullptr, QStringLiteral("items"));
    // NDate order is the order in which the payment is expected to use the items up, so the first
    // two rows are the ones its lines are checked against.
    OpenSQL(QStringLiteral("SELECT IdenGuid, J_JEWF FROM Gysyfmx WHERE ItemBh='G001' AND BillType<>3 AND J_JEWF>0 "
                           "ORDER BY NDate"),
            {}, &items);
    ASSERT_GE(items.RecordCount(), 2) << "the demo supplier is owed on two items at least";
    items.First();
    const double first = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    items.Next();
    const QString secondGuid = items.FieldByName(QStringLiteral("IdenGuid")).asString();
    const double second = items.FieldByName(QStringLiteral("J_JEWF")).asFloat();
    // More than the first item and less than both together, so that the allocation must fill one
    // line whole and break off inside the next. Rounded because the bill works in cents and a
    // third seldom comes out even.
    const double paid = RoundDec(first + second / 3, 2);
    // This sum covers all NoType=0 rows of the supplier, a wider set than the items above, so the
    // test checks how far it falls and not what it is.
    const QString due = QStringLiteral("SELECT sum(J_JEWF) AS V FROM Gysyfmx WHERE ItemBh='G001' AND NoType=0");
    const double dueBefore = value(due);

    salestest::typeInto(form->DBEditItembh, QStringLiteral("G001"));
    ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("G001"));
    set(form->SqlMaster, "Fkfs", QStringLiteral("银行卡"));
    // Read after Fkfs is set, because setting the payment method is what fills AccName. The
    // balance below must be taken before the save to be a starting point for the check after it.
    const QString account = form->SqlMaster->FieldByName(QStringLiteral("AccName")).asString();
    ASSERT_EQ(account, QStringLiteral("工商银行基本户")) << "the payment method brings its account";
    const double bankBefore = balances()[account];
    set(form->SqlMaster, "J_FkJEPay", paid);
    // The supplier and J_FkJEPay have to be on the master by now: the loaded lines depend on both.
    // Two lines are expected because the amount runs out within the second item.
    form->QmBtnAutoLoad->click();
    ASSERT_EQ(form->SqlDetail->RecordCount(), 2);
    form->SqlDetail->First();
    EXPECT_DOUBLE_EQ(number(form->SqlDetail, "J_FKJE"), first);
    form->SqlDetail->Next();
    // JHNOID on a payment line holds the IdenGuid of the payable it settles, which ties the line
    // to the row read from Gysyfmx.
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString(), secondGuid);
    // The rest after the first item, rounded because subtracting two doubles can leave a trace
    // below the cent.
    EXPECT_DOUBLE_EQ(number(form->SqlDetail, "J_FKJE"), RoundDec(paid - first, 2));

    // More than the item has open is refused with the payment's own message.
    form->SqlDetail->Edit();
    QString refused;
    try {
        // The limit is what the item has open, not what was allocated to it, so one cent above the
        // open amount is the smallest value to refuse. If nothing is thrown, the text stays empty
        // and the comparison below fails.
        form->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).setValue(second + 0.01);
    } catch (const ui::Exception &e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, GetLangText(QStringLiteral("BillJHPay9")));
    // Drops the edit opened for the refused amount, so the line goes into the save with the amount
    // the allocation gave it.
    form->SqlDetail->Cancel();

    form->QmBtnSave->click();
    EXPECT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
    // One save has to move three things by matching amounts: the supplier's total and the bank
    // account each fall by the whole payment, the second item by its share alone.
    EXPECT_DOUBLE_EQ(value(due), RoundDec(dueBefore - paid, 2));
    EXPECT_DOUBLE_EQ(balances()[account], RoundDec(bankBefore - paid, 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Gysyfmx WHERE IdenGuid=:P1"), {secondGuid}),
                     RoundDec(second - (paid - first), 2));
}

// What the firm paid a supplier ahead is no payable to settle, while a
// payables adjustment is one: with an advance paid, "自动调入" with nothing to
// allocate offers exactly the supplier's payables, the adjustment among them,
// each whole, and the advance stays as it was.
TEST_F(SalesServer, SupplierPaymentLoadsAdjustmentsAndLeavesAdvancesOut)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // In SQL a sum over no rows is NULL; coalesce makes it 0, so the starting value is a number
    // even if the supplier has no advance yet.
    const QString advances = QStringLiteral("SELECT coalesce(sum(J_JEWF), 0) AS V FROM Gysyfmx WHERE ItemBh='G012' AND NoType=1");
    const double advancesBefore = value(advances);
    {
        // This window lives in its own block, so its guard deletes it before the second payment is
        // opened below.
        QPointer<TBillJHPay> form = openForm<TBillJHPay>("NBillJHPay");
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        salestest::typeInto(form->DBEditItembh, QStringLiteral("G012"));
        // The position is looked up by the key "1", the same NoType the advances query filters on,
        // so the order of the entries in the box does not matter.
        form->DBComboBoxNoType->setCurrentIndex(int(form->DBComboBoxNoType->KeyItems.indexOf(QStringLiteral("1"))));
        // Called by hand so that the change of NoType has been handled before the amount is set,
        // without depending on which signal the box sends for an index set in code.
        form->DBComboBoxNoTypeChange(form->DBComboBoxNoType);
        set(form->SqlMaster, "J_FkJEPay", 77.70);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"))
            << boxes.texts.join(u'|').toStdString();
    }
    // The rest of the test rests on this: with no advance stored, leaving advances out would prove
    // nothing.
    ASSERT_DOUBLE_EQ(value(advances), RoundDec(advancesBefore + 77.70, 2));

    TDataSetQm payables(nullptr, QStringLiteral("payables"));
    // Here the open amount may be negative as well (<>0, not >0), since an adjustment can lower
    // what is owed.
    OpenSQL(QStringLiteral("SELECT IdenGuid, BillTable, J_JEWF FROM Gysyfmx WHERE ItemBh='G012' AND NoType=0 AND J_JEWF<>0 "
                           "ORDER BY NDate"),
            {}, &payables);
    QStringList expected;
    bool adjustment = false;
    for (payables.First(); !payables.Eof(); payables.Next()) {
        expected << payables.FieldByName(QStringLiteral("IdenGuid")).asString();
        adjustment = adjustment || payables.FieldByName(QStringLiteral("BillTable")).asString() == QLatin1String("JHAdj");
    }
    ASSERT_TRUE(adjustment) << "the demo supplier has a payables adjustment open";

    QPointer<TBillJHPay> form = openForm<TBillJHPay>("NBillJHPay");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    salestest::typeInto(form->DBEditItembh, QStringLiteral("G012"));
    // J_FkJEPay was not set on this bill, unlike in the test before, so no amount limits the load
    // and the supplier's open payables should all come in.
    form->QmBtnAutoLoad->click();
    QStringList loaded;
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
        loaded << form->SqlDetail->FieldByName(QStringLiteral("JHNOID")).asString();
        // J_JEWF on a payment line is what the payable would still have open after it; 0 means
        // that the line takes the item whole.
        EXPECT_DOUBLE_EQ(number(form->SqlDetail, "J_JEWF"), 0);
    }
    // Both lists are sorted because only membership matters here. A payable loaded twice or left
    // out still makes them differ.
    loaded.sort();
    expected.sort();
    EXPECT_EQ(loaded, expected);
    EXPECT_DOUBLE_EQ(value(advances), RoundDec(advancesBefore + 77.70, 2));
}

// Each money bill saved through its window moves exactly its accounts; the
// balances stand to the cent after the whole sequence.
TEST_F(SalesServer, MoneyBillsMoveTheirAccountsToTheCent)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // One bill of the sequence: the menu command, the entries that fill it, and the signed change
    // expected per account name. Accounts missing from moved are expected to stay as they are.
    struct Step {
        const char *item, *formName;
        std::function<void(TBillMoneyFx &)> fill;
        std::map<QString, double> moved;
    };
    // The item goes in before the amount, because setting ItemName brings the item's default
    // amount; an amount set afterwards replaces it, and nullopt leaves the default standing.
    auto line = [](TBillMoneyFx &f, const char *item, std::optional<double> amount) {
        f.SqlDetail->Append();
        f.SqlDetail->FieldByName(QStringLiteral("ItemName")).setValue(QString::fromUtf8(item));
        if (amount)
            f.SqlDetail->FieldByName(QStringLiteral("J_JE")).setValue(*amount);
        f.SqlDetail->Post();
    };
    // The steps build on each other, and the same transfer comes twice so that repeated cents add
    // up. Over the sequence cash moves by -800.10 + 1512.34 - 800.10 - 250.00 = -337.86.
    const std::vector<Step> steps = {
        {"NBillMoveMoney", "BillMoveMoney", [&](TBillMoneyFx &f) {
             set(f.SqlMaster, "AccName", QStringLiteral("现金"));
             set(f.SqlMaster, "accnameto", QStringLiteral("建设银行一般户"));
             set(f.SqlMaster, "j_jefk", 800.1);
         }, {{QStringLiteral("现金"), -800.1}, {QStringLiteral("建设银行一般户"), 800.1}}},
        // The item brings its default amount to a line without one.
        {"NBillEarnOther", "BillEarnOther", [&](TBillMoneyFx &f) {
             set(f.SqlMaster, "Fkfs", QStringLiteral("现金"));
             // No amount is given, so this line counts with its default of 1500; with the 12.34 of
             // the next line that makes the 1512.34 expected on the cash account.
             line(f, "租金收入", std::nullopt);
             line(f, "利息收入", 12.34);
         }, {{QStringLiteral("现金"), 1512.34}}},
        {"NBillPayOther", "BillPayOther", [&](TBillMoneyFx &f) {
             set(f.SqlMaster, "Fkfs", QStringLiteral("银行卡"));
             // The default here is 200, which with the 300.05 below gives the 500.05 that leaves
             // the account brought by the payment method.
             line(f, "办公费", std::nullopt);
             line(f, "水电费", 300.05);
         }, {{QStringLiteral("工商银行基本户"), -500.05}}},
        {"NBillMoveMoney", "BillMoveMoney", [&](TBillMoneyFx &f) {
             set(f.SqlMaster, "AccName", QStringLiteral("现金"));
             set(f.SqlMaster, "accnameto", QStringLiteral("建设银行一般户"));
             set(f.SqlMaster, "j_jefk", 800.1);
         }, {{QStringLiteral("现金"), -800.1}, {QStringLiteral("建设银行一般户"), 800.1}}},
        // The loan's method brings its own account, whatever the user's.
        {"NBillAcBorrowPay", "BillAcBorrowPay", [&](TBillMoneyFx &f) {
             set(f.SqlMaster, "Fkfs", QStringLiteral("现金"));
             set(f.SqlMaster, "j_jefk", 250.0);
         }, {{QStringLiteral("现金"), -250.0}}},
    };
    const std::map<QString, double> start = balances();
    // Carried on from step to step and never read again from the server, so a wrong movement in
    // one step also shows in the steps after it.
    std::map<QString, double> expected = start;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.item);
        QPointer<TBillMoneyFx> form = openForm<TBillMoneyFx>(s.item);
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        // isHidden tells whether the field itself was hidden. A field that is merely invisible
        // because its window is not on screen would not pass.
        EXPECT_TRUE(form->DBEditItembh->isHidden()) << "no partner";
        s.fill(*form);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
        for (const auto &[account, amount] : s.moved)
            expected[account] = RoundDec(expected[account] + amount, 2);
        // Compares whole maps, so an account that should not have moved is checked too. The
        // doubles must match exactly, which is why each expected value is rounded to two decimals
        // after the addition. A misspelt account name would add a key to expected and fail here.
        EXPECT_EQ(balances(), expected);
    }
    // Every account's balance is its opening plus what the posted bills moved.
    TDataSetQm accounts(nullptr, QStringLiteral("accounts"));
    // An account without postings gets NULL for Moved, and its check passes only if that reads as
    // 0 and the balance equals the opening amount.
    OpenSQL(QStringLiteral("SELECT a.ItemName, a.J_QCJE, a.J_JESUM, (SELECT sum(p.Amount) FROM lark_account_posting p "
                           "WHERE p.ItemBh = a.ItemBh) AS Moved FROM Item_Account a"),
            &accounts);
    for (accounts.First(); !accounts.Eof(); accounts.Next())
        EXPECT_DOUBLE_EQ(number(&accounts, "J_JESUM"), RoundDec(number(&accounts, "J_QCJE") + number(&accounts, "Moved"), 2))
            << accounts.FieldByName(QStringLiteral("ItemName")).asString().toStdString();
}

// Each adjustment has two lines, and the partner's debt must move by their sum: -30.5 + 12.25 =
// -18.25 for the customer, 45.1 + 0.05 = 45.15 for the supplier. The signs show that an adjustment
// can lower a debt as well as raise it.
TEST_F(SalesServer, AdjustmentsChangeWhatThePartnerOwes)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    struct Case {
        const char *item, *formName, *partner, *owed;
        double amounts[2];
    };
    const Case cases[] = {
        {"NBillXsAdj", "BillXSAdj", "K010", "SELECT J_DUE AS V FROM KhdanEx WHERE ItemBh='K010'", {-30.5, 12.25}},
        {"NBillJHAdj", "BillJHAdj", "G012", "SELECT J_DUE AS V FROM GysdanEx WHERE ItemBh='G012'", {45.1, 0.05}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QPointer<TBillAccAdjFx> form = openForm<TBillAccAdjFx>(c.item);
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        const double before = value(QString::fromLatin1(c.owed));
        salestest::typeInto(form->DBEditItembh, QString::fromLatin1(c.partner));
        ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString(), QString::fromLatin1(c.partner));
        for (double amount : c.amounts) {
            form->SqlDetail->Append();
            form->SqlDetail->FieldByName(QStringLiteral("ItemName")).setValue(QStringLiteral("尾差"));
            form->SqlDetail->FieldByName(QStringLiteral("J_JE")).setValue(amount);
            form->SqlDetail->Post();
        }
        // The lines were appended in code, so the summing handler is called directly before the
        // master's totals are read.
        form->BillEventBillMasterSum(form);
        const double total = RoundDec(c.amounts[0] + c.amounts[1], 2);
        EXPECT_DOUBLE_EQ(number(form->SqlMaster, "J_JESUM"), total);
        // Nothing has been settled against a new adjustment, so the open amount equals the total.
        EXPECT_DOUBLE_EQ(number(form->SqlMaster, "J_JEWF"), total);
        form->QmBtnSave->click();
        ASSERT_NE(form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW"));
        EXPECT_DOUBLE_EQ(value(QString::fromLatin1(c.owed)), RoundDec(before + total, 2));
        EXPECT_FALSE(form->QmLabelStateEx->isVisible());
    }
}

// Where an amount may be typed negative: an adjustment's line and a
// customer's opening item.
TEST_F(SalesServer, AmountsTakeAMinusSignWhereTheyMayBeNegative)
{
    // Looks at the characters the field accepts and types nothing, so it tests the permission for
    // a minus sign, not how an amount is read.
    auto minus = [](TDataSetQm *ds, const char *field) {
        return ds->FieldByName(QLatin1String(field)).validChars().contains(u'-');
    };
    for (const char *item : {"NBillXsAdj", "NBillJHAdj"}) {
        QPointer<TBillAccAdjFx> form = openForm<TBillAccAdjFx>(item);
        ASSERT_NE(form, nullptr) << item;
        const auto close = qScopeGuard([&] { delete form.data(); });
        EXPECT_TRUE(minus(form->SqlDetail, "J_JE")) << item;
    }
    QPointer<TItem_PartnerQcFx> form = openForm<TItem_PartnerQcFx>("NItem_KhdanQc");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    ASSERT_TRUE(form->SqlQc->Active());
    EXPECT_TRUE(minus(form->SqlQc, "J_JE"));
}

// The label needs both a positive total and nothing left open. 100 - 10 - 90 = 0 shows it, 100 -
// 10 - 80 = 10 does not, and -50 - 0 - (-50) = 0 does not either, because the total is negative.
TEST_F(SalesServer, AdjustmentShowsSettledOnlyWhenPositiveAndClosed)
{
    QPointer<TBillAccAdjFx> form = openForm<TBillAccAdjFx>("NBillXsAdj");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    form->show();
    struct Case { double total, discount, settled; bool shown; };
    const Case cases[] = {{100, 10, 90, true}, {100, 10, 80, false}, {-50, 0, -50, false}};
    for (const Case &c : cases) {
        set(form->SqlMaster, "J_JESUM", c.total);
        set(form->SqlMaster, "J_JELosSUM", c.discount);
        set(form->SqlMaster, "J_JEFK", c.settled);
        set(form->SqlMaster, "J_JEWF", c.total - c.discount - c.settled);
        // The handler judges the master's current fields, so it runs after all four amounts of the
        // case are set.
        form->QmEventUpdateState(form);
        EXPECT_EQ(form->QmLabelStateEx->isVisibleTo(form), c.shown) << c.total << ' ' << c.settled;
    }
    // The amounts were made up for the label; cancelling drops them so that no changed bill is
    // pending when the window is deleted.
    form->SqlMaster->Cancel();
}

// The net amount is J_JE1 less J_JE2 less J_JE3 and follows each entry before the line is posted:
// 100 - 30 = 70, then 70 - 0.45 = 69.55. The master's sums are kept per column, apart from the
// net.
TEST_F(SalesServer, RunningAccountNetsTheThreeAmounts)
{
    QPointer<TBillWasteBookFx> form = openForm<TBillWasteBookFx>("NBillWasteBookKh");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_FALSE(form->EditPageActive()) << "it opens on the browse page";
    EXPECT_EQ(form->DBDateTimeEditBegin->text().left(10), QStringLiteral("1900-01-01"));
    form->QmBtnNewBill->click();
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("J_JE1")).setValue(100.0);
    form->SqlDetail->FieldByName(QStringLiteral("J_JE2")).setValue(30.0);
    EXPECT_DOUBLE_EQ(number(form->SqlDetail, "J_JE"), 70.0);
    form->SqlDetail->FieldByName(QStringLiteral("J_JE3")).setValue(0.45);
    EXPECT_DOUBLE_EQ(number(form->SqlDetail, "J_JE"), 69.55);
    form->SqlDetail->Post();
    form->BillEventBillMasterSum(form);
    EXPECT_DOUBLE_EQ(number(form->SqlMaster, "j_je1Sum"), 100.0);
    EXPECT_DOUBLE_EQ(number(form->SqlMaster, "j_je3Sum"), 0.45);
    form->SqlDetail->Cancel();
}

// A customer running account's line names a picture chosen from this
// computer and shows it; a name whose file is gone shows nothing.
TEST_F(SalesServer, RunningAccountLinesShowTheirPictures)
{
    QPointer<TBillWasteBook> form = openForm<TBillWasteBook>("NBillWasteBookKh");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("货样.png"));
    QImage sample(40, 30, QImage::Format_RGB32);
    sample.fill(Qt::darkGreen);
    ASSERT_TRUE(sample.save(file));
    QString offered = file;
    // Stands in for the file dialog. It captures offered by reference, so changing that string
    // later decides what the next choice returns.
    form->ChoosePicture = [&offered] { return offered; };
    // Counts the picture windows that exist under the form by object name, so a second view would
    // raise the count even while the first is still open.
    auto views = [&form] { return form->findChildren<QDialog *>(QStringLiteral("PictureView")).size(); };

    form->QmBtnNewBill->click();
    form->SqlDetail->Append();
    form->SqlDetail->FieldByName(QStringLiteral("J_JE1")).setValue(10.0);
    // The first button stores the chosen path in the current line, the second opens the picture
    // that path names; the line may still be unposted for both.
    form->QmBtn1->click();
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("LinkPic")).asString(), file);
    form->QmBtn2->click();
    EXPECT_EQ(views(), 1);

    // An empty path is what a cancelled file choice returns.
    offered.clear();
    form->QmBtn1->click();
    EXPECT_EQ(form->SqlDetail->FieldByName(QStringLiteral("LinkPic")).asString(), file) << "a cancelled choice changes nothing";
    form->SqlDetail->FieldByName(QStringLiteral("LinkPic")).setValue(dir.filePath(QStringLiteral("gone.png")));
    form->QmBtn2->click();
    // Still 1, the view opened earlier: the missing file added none.
    EXPECT_EQ(views(), 1);
    form->SqlDetail->Cancel();
}

// Calls static functions of the form class alone, so it runs without the server fixture. In the
// table a text appears for type 8 only; a token on an account of another type shows nothing.
TEST(SettlementAccounts, TokenIsShownOnlyAsSetOrNot)
{
    struct Case { const char *type, *token, *shown; };
    const Case cases[] = {{"8", "", "双击设置"}, {"8", "A1B2", "已经设置"}, {"0", "A1B2", ""}, {"", "", ""}, {"9", "A1", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(TItem_Account::AccessTokenText(QString::fromUtf8(c.type), QString::fromUtf8(c.token)),
                  QString::fromUtf8(c.shown))
            << c.type << ' ' << c.token;
    // Both arguments carry blanks at their ends. Decrypting with the bare second argument gives
    // the bare token back, so both are trimmed before encryption, and the second one serves as the
    // key.
    const QString stored = TItem_Account::StoredToken(QStringLiteral(" secret-token "), QStringLiteral(" 8801 "));
    EXPECT_FALSE(stored.contains(QStringLiteral("secret")));
    EXPECT_EQ(DecryStr(stored, QStringLiteral("8801")), QStringLiteral("secret-token"));
    EXPECT_NE(DecryStr(stored, QStringLiteral("8802")), QStringLiteral("secret-token"));
    EXPECT_EQ(TItem_Account::AccountCondition(QString()), QStringLiteral("Item_Account.AccType<10"));
    // Names separated by semicolons become comparisons joined by or. The parentheses matter: and
    // binds tighter than or, so without them the AccType limit would apply to the first name
    // alone.
    EXPECT_EQ(TItem_Account::AccountCondition(QStringLiteral("现金;工商银行基本户")),
              QStringLiteral("Item_Account.AccType<10 and (Item_Account.ItemName='现金' or Item_Account.ItemName='工商银行基本户')"));
}

// The demo firm's accounts each show a type the list offers while no card
// gateway is set up; its mobile-payment accounts are scan-to-pay ones.
TEST_F(SalesServer, EveryDemoAccountShowsATypeTheListOffers)
{
    QPointer<TItem_Account> form = openForm<TItem_Account>("NItem_Account");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    const grid::GridColumn *type = form->DBGridQm1->FindColumnByField(QStringLiteral("AccType"));
    ASSERT_NE(type, nullptr);
    ASSERT_FALSE(type->keyList.contains(QStringLiteral("9")));
    TDataSetQm *rows = form->SqlItem;
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(rows->RecordCount(), 3);
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_TRUE(type->keyList.contains(rows->FieldByName(QStringLiteral("AccType")).asString().trimmed()))
            << rows->FieldByName(QStringLiteral("ItemName")).asString().toStdString();
    for (const char *mobile : {"微信收款", "支付宝收款"}) {
        // Locate also moves the dataset to the row it finds, which is the one the AccType check
        // then reads.
        ASSERT_TRUE(rows->Locate(QStringLiteral("ItemName"), db::Variant(QString::fromUtf8(mobile)))) << mobile;
        EXPECT_EQ(rows->FieldByName(QStringLiteral("AccType")).asInteger(), 8) << mobile;
    }
}

// The first half adds a customer's opening item and follows it into the customer's total; the
// second half sets up a closed period and opens the suppliers' window of the same class.
TEST_F(SalesServer, OpeningItemCountsInThePartnersTotalAndLocksAfterClosing)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const QString opening = QStringLiteral("SELECT J_Qcyfje AS V FROM KhdanEx WHERE ItemBh='K012'");
    const double before = value(opening);
    {
        QPointer<TItem_PartnerQcFx> form = openForm<TItem_PartnerQcFx>("NItem_KhdanQc");
        ASSERT_NE(form, nullptr);
        const auto close = qScopeGuard([&] { delete form.data(); });
        // The opening items belong to the partner the list stands on, so the customer is located
        // before an item is added.
        ASSERT_TRUE(form->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("K012"))));
        EXPECT_TRUE(form->DBGridQc->readOnly()) << "until the list is put into editing";
        form->DBCheckBoxEditState->click();
        EXPECT_FALSE(form->DBGridQc->readOnly());
        form->QmBtnAddNew->click();
        // The fields set below go to whatever record is current; the Insert state makes sure that
        // this is the new item and not an existing one.
        ASSERT_EQ(form->SqlQc->State(), db::DataSetState::Insert);
        form->SqlQc->FieldByName(QStringLiteral("NDate")).setValue(db::Variant::fromDate(QDate(2026, 1, 1)));
        form->SqlQc->FieldByName(QStringLiteral("J_JE")).setValue(1000.55);
        // The open amount follows the typed amount before the post, as nothing has been paid on a
        // new item.
        EXPECT_DOUBLE_EQ(number(form->SqlQc, "J_JEWF"), 1000.55);
        // Posting is the save in this window: no button follows, and the next line already reads
        // the new total from the server.
        form->SqlQc->Post();
        EXPECT_DOUBLE_EQ(value(opening), RoundDec(before + 1000.55, 2));
    }
    // After a closing past the start the items are read-only.
    ExecSQL(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-01-01 00:00:00',NewID())"));
    ExecSQL(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-02-01 00:00:00',NewID())"));
    // The closing rows were inserted by plain SQL, so the program's own period dates are set to
    // match them, and the old ones are kept for the restore.
    const QDateTime min = AccountDateMin, max = AccountDateMax;
    AccountDateMin = QDateTime(QDate(2026, 1, 1), QTime());
    AccountDateMax = QDateTime(QDate(2026, 2, 1), QTime());
    // The period dates are global and the rows stay on the server, so without this later tests
    // would run in a closed period. It is declared before the window's guard and therefore runs
    // after it: the window is gone before the period opens again.
    const auto reopen = qScopeGuard([&] {
        ExecSQL(QStringLiteral("DELETE FROM QmBalance"));
        AccountDateMin = min;
        AccountDateMax = max;
    });
    // Opened after the dates are changed, so that the window starts out with the closed period.
    QPointer<TItem_PartnerQcFx> form = openForm<TItem_PartnerQcFx>("NItem_GysdanQc");
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    EXPECT_TRUE(form->DBGridQc->readOnly());
}
