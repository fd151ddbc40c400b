// The stock bills on a real larksrv with the demo firm's stock: each opens
// from its command, is filled as a clerk fills it, saved, audited and voided;
// the stock moves by exactly what the bill holds and back when it is voided.

#include "ProductionSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "platform/grid/GridModel.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "core/QmAccountOption.h"
#include "core/QmModulePower.h"
#include "documents/RagCross.h"
#include "production/BillCFFr.h"
#include "production/BillDiscardFr.h"
#include "production/BillIvBorrowInFr.h"
#include "production/BillPDAdjustPriceFr.h"
#include "production/BillZZFr.h"
#include "trade/BillZCFr.h"
#include "support/WhenShown.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QScopeGuard>
#include <cmath>

using namespace prodtest;

namespace {

struct Stock
{
    const char *ckbh;
    const char *hpbh;
    double qty;
    double value;
};

class StockBills : public ProductionServer
{
protected:
    template<class Form> Form *newBill(const char *item, const char *formName)
    {
        Form *bill = open<Form>(item, formName);
        if (bill && bill->SqlMaster->State() == db::DataSetState::Browse)
            bill->QmBtnNewBillClick(bill->QmBtnNewBill);
        return bill;
    }

    static Stock stock(const char *ckbh, const char *hpbh)
    {
        const TVarArray key = {QString::fromLatin1(ckbh), QString::fromLatin1(hpbh)};
        return {ckbh, hpbh, value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), key),
                value(QStringLiteral("SELECT coalesce(sum(J_KCJE), 0) AS V FROM Inventory WHERE Ckbh=:P1 AND Hpbh=:P2"), key)};
    }

    // The line's quantity in base units.
    static double line(TQmBillStock &bill, const char *hpbh, double qty)
    {
        TDataSetQm *D = bill.SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QLatin1String(hpbh));
        if (D->State() == db::DataSetState::Browse)
            D->Edit();
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
        D->Post();
        return D->FieldByName(QStringLiteral("S_SL")).asFloat();
    }

    static double ragStock(const char *ckbh, const char *color, const char *size)
    {
        return value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM InventoryRag WHERE Ckbh=:P1 AND Hpbh='HP089' "
                                    "AND ColorBh=:P2 AND SizeBh=:P3"),
                     {QString::fromLatin1(ckbh), QString::fromLatin1(color), QString::fromLatin1(size)});
    }

    // A line of the demo T-shirt (five colours, sizes S to XXL) whose matrix
    // stands under the lines.
    static void shirtLine(TQmBillStock &bill)
    {
        TDataSetQm *D = bill.SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP089"));
        if (D->State() != db::DataSetState::Browse)
            D->Post();
        ASSERT_TRUE(bill.SqlRag->Active());
        ASSERT_NE(bill.DBGridRag, nullptr);
        EXPECT_FALSE(bill.DBGridRag->isHidden()) << "the matrix stands under the lines";
    }

    // What the clerk types into the cell of a colour and a size column.
    static void cell(TQmBillStock &bill, const char *color, int sizeColumn, double qty)
    {
        TRagCross *cross = bill.SqlRagCross;
        ASSERT_TRUE(cross->Locate(QStringLiteral("ColID"), db::Variant(QString::fromLatin1(color))));
        cross->Edit();
        cross->FieldByName(TRagCross::CellName(0, sizeColumn)).setText(QString::number(qty));
        cross->Post();
    }

    // The colour/size rows of the bill: "colour size field".
    static QStringList rows(TQmBillStock &bill, const char *field)
    {
        QStringList out;
        TDataSetQm *R = bill.SqlRag;
        for (R->First(); !R->Eof(); R->Next())
            out << QStringLiteral("%1 %2 %3").arg(R->FieldByName(QStringLiteral("ColorBh")).asString(),
                                                  R->FieldByName(QStringLiteral("SizeBh")).asString(),
                                                  R->FieldByName(QLatin1String(field)).asString());
        out.sort();
        return out;
    }

    // Clicks the button of Field's column in the line grid and takes the row
    // of the picker it shows whose KeyField is Key; whether one was there.
    template<class Picker>
    static bool pickInColumn(TDBGridQm *grid, const char *field, TDataSetQm *Picker::*rows, const char *keyField, const char *key)
    {
        bool picked = false;
        larktest::whenShown<Picker>(
            [&](Picker &p) {
                picked = (p.*rows)->Locate(QLatin1String(keyField), db::Variant(QString::fromUtf8(key)));
                p.QmBtnOk->click();
            },
            [rows](Picker &p) { return (p.*rows)->Active(); });
        const int c = grid->columnOfField(QLatin1String(field));
        grid->setSelectedColumn(c);
        grid->column(c).onButtonClick(grid->column(c));
        return picked;
    }

    // Saves, audits and voids Bill; after the save and the audit the stock
    // has moved by Moves (quantity and value), after the void it is back.
    void postAndTakeBack(TQmBillStock &bill, billtest::BoxAnswers &boxes, const std::vector<Stock> &moves)
    {
        std::vector<Stock> before;
        for (const Stock &m : moves)
            before.push_back(stock(m.ckbh, m.hpbh));
        auto expectMoved = [&](double factor, const char *when) {
            for (size_t i = 0; i < moves.size(); ++i) {
                const Stock now = stock(moves[i].ckbh, moves[i].hpbh);
                EXPECT_NEAR(now.qty - before[i].qty, factor * moves[i].qty, 1e-6) << when << ' ' << moves[i].ckbh << ' ' << moves[i].hpbh;
                // A part's share of a split's value is the server's to divide
                // (NaN): only its quantity is checked.
                if (!std::isnan(moves[i].value))
                    EXPECT_NEAR(now.value - before[i].value, factor * moves[i].value, 0.005) << when << ' ' << moves[i].ckbh << ' ' << moves[i].hpbh;
            }
        };
        bill.QmBtnSave->click();
        const QString no = bill.SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        ASSERT_NE(no, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
        expectMoved(1, "saved");
        bill.QmBtnAuditing->click();
        EXPECT_TRUE(bill.SqlMaster->FieldByName(QStringLiteral("IsAuditing")).asBoolean()) << boxes.texts.join(u'|').toStdString();
        expectMoved(1, "audited");
        // Taken back from the audit, then voided.
        bill.FPower->acAuditingRe = true;
        bill.QmBillAuditAction(bill.PopupOperation->findChild<QAction *>(QStringLiteral("NBillAuditRe")));
        EXPECT_FALSE(bill.SqlMaster->FieldByName(QStringLiteral("IsAuditing")).asBoolean()) << boxes.texts.join(u'|').toStdString();
        bill.FPower->acVoid = true;
        bill.QmBillVoidClick(bill.PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
        EXPECT_FALSE(bill.SqlMaster->FieldByName(QStringLiteral("UserVoid")).asString().isEmpty()) << boxes.texts.join(u'|').toStdString();
        expectMoved(0, "voided");
    }
};

}  // namespace

TEST_F(StockBills, ALossWritesGoodsOffAtTheirCost)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillDisCard>("NBillDisCard", "BillDisCard");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Caption(), QStringLiteral("报损单"));
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    const Stock hp009 = stock("CK01", "HP009");
    const double qty = line(*bill, "HP009", 2);
    postAndTakeBack(*bill, boxes, {{"CK01", "HP009", -qty, -qty * hp009.value / hp009.qty}});
}

TEST_F(StockBills, ABorrowingBringsGoodsInAndKeepsWhatIsNotReturned)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillIvBorrowIn>("NBillIvBorrowIn", "BillIvBorrowIn");
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Caption(), QStringLiteral("借进单"));
    salestest::typeInto(bill->DBEditItembh, QStringLiteral("G001"));
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    line(*bill, "HP009", 10);
    TDataSetQm *D = bill->SqlDetail;
    EXPECT_DOUBLE_EQ(num(*D, "S_ReNotSLUnit"), 10);
    EXPECT_EQ(D->FieldByName(QStringLiteral("EndDate")).value(), bill->SqlMaster->FieldByName(QStringLiteral("EndDate")).value());
    // What went back: 4 of 10 leaves 6; 12 leaves nothing, never less.
    const struct
    {
        double returned, open;
    } cases[] = {{4, 6}, {12, 0}, {0, 10}};
    for (const auto &c : cases) {
        D->Edit();
        D->FieldByName(QStringLiteral("S_ReSLUnit")).setValue(c.returned);
        D->FieldByName(QStringLiteral("S_ReSL")).setValue(c.returned * num(*D, "HpUnitRate"));
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(10);
        EXPECT_DOUBLE_EQ(num(*D, "S_ReNotSLUnit"), c.open) << c.returned;
        D->Post();
    }
    EXPECT_DOUBLE_EQ(NotReturned(10, 12), 0);
    postAndTakeBack(*bill, boxes, {{"CK01", "HP009", 10 * num(*D, "HpUnitRate"), num(*D, "J_JE")}});
}

TEST_F(StockBills, ACostAdjustmentRevaluesTheStockItHolds)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillPdAdjustPrice>("NBillPdAdjustPrice", "BillPdAdjustPrice");
    ASSERT_NE(bill, nullptr);
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    const Stock hp009 = stock("CK01", "HP009");
    TDataSetQm *D = bill->SqlDetail;
    D->Append();
    D->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP009"));
    EXPECT_DOUBLE_EQ(num(*D, "S_SL"), hp009.qty) << "the warehouse's stock of the goods";
    EXPECT_DOUBLE_EQ(num(*D, "J_JECost"), hp009.value);
    if (D->State() == db::DataSetState::Browse)
        D->Edit();
    D->FieldByName(QStringLiteral("J_JE")).setValue(hp009.value * 1.1);
    EXPECT_NEAR(num(*D, "J_JELost"), hp009.value * 0.1, 0.01);
    EXPECT_NEAR(num(*D, "RatejeLost"), 110, 0.01);
    D->Post();
    EXPECT_EQ(RevaluationOf(50, 0).rate, 0) << "no book amount, no rate";
    postAndTakeBack(*bill, boxes, {{"CK01", "HP009", 0, num(*D, "J_JE") - num(*D, "J_JECost")}});
}

TEST_F(StockBills, ATransferMovesGoodsBetweenWarehousesAtTheValueThatLeft)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillZc>("NBillZc", "BillZC");
    ASSERT_NE(bill, nullptr);
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    // No line before the receiving warehouse.
    EXPECT_EQ(billtest::Raised([&] { bill->SqlDetail->Append(); }), QStringLiteral("请先输入或选择[调入仓库]！"));
    bill->SqlDetail->Cancel();
    bill->SqlMaster->Edit();
    bill->Head.Ckbhto.set(QStringLiteral("CK02"));
    const double qty = line(*bill, "HP009", 3);
    EXPECT_EQ(bill->Lines.BZ_ZCMX.text(), QStringLiteral("新品"))
        << "the receiving warehouse never held it";
    EXPECT_EQ(bill->Lines.Ckbhto.text(), QStringLiteral("CK02"));
    const Stock hp009 = stock("CK01", "HP009");
    const double cost = qty * hp009.value / hp009.qty;
    postAndTakeBack(*bill, boxes, {{"CK01", "HP009", -qty, -cost}, {"CK02", "HP009", qty, cost}});
}

// The transfer, the split, the assembly, the borrowing and the cost
// adjustment name their columns through their tables' handles: the data sets
// their windows open bring every column of the tables, found when they open.
TEST_F(StockBills, TheStockBillsFindEveryColumnOfTheirTables)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *zc = newBill<TBillZc>("NBillZc", "BillZC");
    auto *cf = newBill<TBillCf>("NBILLCF", "BillCf");
    auto *borrow = newBill<TBillIvBorrowIn>("NBillIvBorrowIn", "BillIvBorrowIn");
    auto *adjust = newBill<TBillPdAdjustPrice>("NBillPdAdjustPrice", "BillPdAdjustPrice");
    auto *zz = newBill<TBillZZ>("NBillZZ", "BillZZ");
    ASSERT_TRUE(zc && cf && borrow && adjust && zz);
    EXPECT_EQ(fields::missing(zz->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(zz->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(borrow->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(borrow->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(borrow->Rag.all()), QStringList());
    EXPECT_EQ(fields::missing(adjust->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(zc->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(zc->Lines.all()), QStringList());
    ASSERT_TRUE(zc->SqlRag->Active());
    EXPECT_EQ(fields::missing(zc->Rag.all()), QStringList());
    if (zc->SqlSil->Active())
        EXPECT_EQ(fields::missing(zc->Sil.all()), QStringList());
    EXPECT_EQ(fields::missing(cf->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(cf->Lines.all()), QStringList());
    EXPECT_EQ(zc->Head.Ckbhto.field(), zc->SqlMaster->FindField(QStringLiteral("CKBHTO")));
    EXPECT_EQ(cf->Head.D_Cost_Price.field(), cf->SqlMaster->FindField(QStringLiteral("D_COST_PRICE")))
        << "the article's cost, as its table spells it";
}

TEST_F(StockBills, ATransferToItsOwnWarehouseIsRefused)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillZc>("NBillZc", "BillZC");
    ASSERT_NE(bill, nullptr);
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    bill->SqlMaster->Edit();
    bill->Head.Ckbhto.set(QStringLiteral("CK01"));
    line(*bill, "HP009", 1);
    EXPECT_EQ(billtest::Raised([&] { bill->QmBtnSaveClick(bill->QmBtnSave); }), QStringLiteral("调出仓库和调入仓库不能相同！"));
    EXPECT_EQ(bill->Head.BillNo.text(), QStringLiteral("NEW"));
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 1) << "the refused bill keeps its lines";
}

// A transfer of goods kept in colours and sizes, typed into the matrix, takes
// each colour and size out of the sending warehouse and into the receiving
// one: at once, or with the two-step receipt in transit until another user
// confirms it.
TEST_F(StockBills, ATransferMovesEachColourAndSizeInOneOrTwoSteps)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const auto restore = qScopeGuard([] {
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QStringLiteral("SYSTEM"); });
        SetOption(QStringLiteral("QmBillZCUseReceive"), QString());
    });
    const QString transit =
        QStringLiteral("SELECT coalesce(sum(S_SL), 0) AS V FROM vInventoryTransit WHERE Ckbh='CK02' AND Hpbh='HP089'");
    for (const bool twoSteps : {false, true}) {
        SCOPED_TRACE(twoSteps ? "two steps" : "one step");
        SetOption(QStringLiteral("QmBillZCUseReceive"), twoSteps ? QStringLiteral("1") : QString());
        auto *bill = newBill<TBillZc>("NBillZc", "BillZC");
        ASSERT_NE(bill, nullptr);
        bill->SetHeaderWarehouse(QStringLiteral("CK01"));
        bill->SqlMaster->Edit();
        bill->Head.Ckbhto.set(QStringLiteral("CK02"));
        shirtLine(*bill);
        cell(*bill, "01", 0, 2);
        cell(*bill, "02", 1, 1);
        EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 3) << "the line is its cells' total";
        EXPECT_EQ(rows(*bill, "Ckbhto"), (QStringList{"01 S CK02", "02 M CK02"}));
        const double out01 = ragStock("CK01", "01", "S"), out02 = ragStock("CK01", "02", "M");
        const double in01 = ragStock("CK02", "01", "S"), in02 = ragStock("CK02", "02", "M");
        bill->QmBtnSave->click();
        ASSERT_NE(bill->Head.BillNo.text(), QStringLiteral("NEW"))
            << boxes.texts.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(ragStock("CK01", "01", "S"), out01 - 2);
        EXPECT_DOUBLE_EQ(ragStock("CK01", "02", "M"), out02 - 1);
        const double arrived = twoSteps ? 0 : 1;
        EXPECT_DOUBLE_EQ(ragStock("CK02", "01", "S"), in01 + 2 * arrived);
        EXPECT_DOUBLE_EQ(ragStock("CK02", "02", "M"), in02 + arrived);
        EXPECT_DOUBLE_EQ(value(transit), twoSteps ? 3 : 0);
        if (!twoSteps) {
            // The option is read when the window is made.
            delete bill;
            continue;
        }
        // Its maker cannot confirm the receipt; another user can.
        bill->QmEventUpdateState(bill);
        EXPECT_FALSE(bill->QmBtnReceive->isEnabled());
        // The bill's save checks still read the user from the locale, its
        // window from the session: both change as a change of user does.
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QStringLiteral("CK02USER"); });
        QmApplication->RenewSession();
        bill->QmEventUpdateState(bill);
        ASSERT_TRUE(bill->QmBtnReceive->isEnabled());
        bill->QmBtnReceive->click();
        EXPECT_DOUBLE_EQ(ragStock("CK02", "01", "S"), in01 + 2);
        EXPECT_DOUBLE_EQ(ragStock("CK02", "02", "M"), in02 + 1);
        EXPECT_DOUBLE_EQ(ragStock("CK01", "01", "S"), out01 - 2) << "the sender's stock left once";
        EXPECT_DOUBLE_EQ(value(transit), 0);
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QStringLiteral("SYSTEM"); });
        QmApplication->RenewSession();
        delete bill;
    }
}

// The transfer's pickers: the receiving warehouse from its tree, the goods,
// batch and unit of a line from the line grid's buttons (the goods list
// marks its rows); with "默认调出库存" a batch typed or picked takes that
// batch's whole stock.
TEST_F(StockBills, ATransfersPickersAndTheStockOfABatch)
{
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,Scpc,Scpc2,S_KCSL) VALUES ('CK01','HP001','ZB7','ZB7-2',5)"));
    const auto drop = qScopeGuard([] { ExecSQL(QStringLiteral("DELETE FROM Inventory WHERE Ckbh='CK01' AND Hpbh='HP001' AND Scpc='ZB7'")); });
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillZc>("NBillZc", "BillZC");
    ASSERT_NE(bill, nullptr);
    EXPECT_FALSE(bill->DBEditCkbhTo->EditButtons.empty()) << "the receiving warehouse's tree";
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    bill->SqlMaster->Edit();
    bill->Head.Ckbhto.set(QStringLiteral("CK02"));
    bill->DBCheckBoxQty->setChecked(true);
    TDataSetQm *D = bill->SqlDetail;
    D->Append();
    bill->Lines.Hpbh->setText(QStringLiteral("HP001"));
    TDBGridQm *grid = bill->DBGridQm1;
    for (const char *field : {"Hpbh", "Scpc", "HpUnitName"}) {
        const int c = grid->columnOfField(QLatin1String(field));
        ASSERT_GE(c, 0) << field;
        EXPECT_TRUE(grid->column(c).onButtonClick) << field;
    }
    // The goods from the goods list: a second line.
    D->Post();
    D->Append();
    larktest::whenShown<TSelectForm>(
        [](TSelectForm &dialog) {
            if (dialog.SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP009"))))
                dialog.DBGridQm1->gridModel()->setMarked(dialog.SqlItem->GetBookmark(), true);
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    const int goods = grid->columnOfField(QStringLiteral("Hpbh"));
    grid->setSelectedColumn(goods);
    grid->column(goods).onButtonClick(grid->column(goods));
    EXPECT_EQ(D->RecordCount(), 2);
    EXPECT_EQ(bill->Lines.Hpbh.text(), QStringLiteral("HP009"));
    EXPECT_EQ(bill->Lines.Ckbhto.text(), QStringLiteral("CK02"));
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    // The batch from its picker: the stock of that batch in the sending warehouse.
    ASSERT_TRUE(pickInColumn(grid, "Scpc", &TPopSelectScpc::SqlScpc, "Scpc", "ZB7"));
    EXPECT_EQ(bill->Lines.Scpc.text(), QStringLiteral("ZB7"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 5);
    // A batch the sending warehouse does not hold keeps the quantity.
    bill->Lines.Scpc.set(QStringLiteral("NONE"));
    EXPECT_DOUBLE_EQ(bill->Lines.S_SL.num(), 5);
    // The unit from its picker.
    ASSERT_TRUE(pickInColumn(grid, "HpUnitName", &TPopSelectUnit::SQLUnit, "UnitName", "箱"));
    EXPECT_EQ(bill->Lines.HpUnitName.text(), QStringLiteral("箱"));
    D->CancelUpdatesEx(true);
}

// Assembly and split with a material or part kept in colours and sizes: each
// cell is typed per header unit (per batch of an assembly, per article split)
// and holds that times the header units, now and after they change; the line
// is its cells' total, and the saved bill moves the stock of each colour and
// size.
TEST_F(StockBills, TheCellsOfAnAssemblyOrASplitCountPerHeaderUnit)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const auto restore = qScopeGuard([] { SetOption(QStringLiteral("DeZZUseSing"), QString()); });
    struct Case
    {
        const char *what;
        bool assembly, perUnitOption;
        // The header units before and after (an assembly's batches and its
        // product per batch, or the article's quantity split).
        double units, perBatch, unitsAfter;
        // The colour/size stock a cell of 2 per unit moves, signed.
        double moved;
    };
    const Case cases[] = {
        {"assembly of 3 batches of 2: 2 a batch", true, false, 3, 2, 4, -8},
        {"assembly with the per-batch option", true, true, 3, 2, 4, -8},
        {"split of 3: 2 each", false, false, 3, 0, 4, 8},
        {"split with the per-unit option", false, true, 3, 0, 4, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetOption(QStringLiteral("DeZZUseSing"), c.perUnitOption ? QStringLiteral("1") : QString());
        TQmBillAssembly *bill = c.assembly ? static_cast<TQmBillAssembly *>(newBill<TBillZZ>("NBillZZ", "BillZZ"))
                                           : newBill<TBillCf>("NBILLCF", "BillCf");
        ASSERT_NE(bill, nullptr);
        EXPECT_EQ(bill->SqlRagCross->QmRagList, QStringList{QStringLiteral("S_SLSing")}) << "the matrix shows the per-unit figure";
        TDataSetQm *M = bill->SqlMaster;
        salestest::typeInto(bill->DBEditItembh, QStringLiteral("HP054"));
        bill->SetHeaderWarehouse(QStringLiteral("CK01"));
        bill->SetProductWarehouse(QStringLiteral("CK01"));
        auto setUnits = [&](double units) {
            if (M->State() == db::DataSetState::Browse)
                M->Edit();
            M->FieldByName(QLatin1String(c.assembly ? "S_ZZSL" : "S_SLUnit")).setValue(units);
        };
        if (c.assembly) {
            M->Edit();
            M->FieldByName(QStringLiteral("RateOut")).setValue(0);
            M->FieldByName(QStringLiteral("S_ZZSing")).setValue(c.perBatch);
        }
        setUnits(c.units);
        shirtLine(*bill);
        cell(*bill, "01", 0, 2);
        cell(*bill, "02", 1, 1);
        EXPECT_EQ(rows(*bill, "S_SLSing"), (QStringList{"01 S 2", "02 M 1"}));
        EXPECT_EQ(rows(*bill, "S_SL"), (QStringList{QStringLiteral("01 S %1").arg(2 * c.units), QStringLiteral("02 M %1").arg(c.units)}));
        TDataSetQm *D = bill->SqlDetail;
        EXPECT_DOUBLE_EQ(num(*D, "S_SLSing"), 3);
        EXPECT_DOUBLE_EQ(num(*D, "S_SL"), 3 * c.units);
        // The header units change: every cell and its line follow.
        setUnits(c.unitsAfter);
        M->Post();
        EXPECT_EQ(rows(*bill, "S_SL"),
                  (QStringList{QStringLiteral("01 S %1").arg(2 * c.unitsAfter), QStringLiteral("02 M %1").arg(c.unitsAfter)}));
        ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP089"))));
        EXPECT_DOUBLE_EQ(num(*D, "S_SL"), 3 * c.unitsAfter);
        EXPECT_DOUBLE_EQ(num(*D, "S_SLSing"), 3);
        const double before = ragStock("CK01", "01", "S");
        bill->QmBtnSave->click();
        ASSERT_NE(M->FieldByName(QStringLiteral("BillNo")).asString(), QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(ragStock("CK01", "01", "S"), before + c.moved);
        delete bill;
    }
}

TEST_F(StockBills, AnAssemblyMakesItsProductAtTheCostOfItsMaterials)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillZZ>("NBillZZ", "BillZZ");
    ASSERT_NE(bill, nullptr);
    TDataSetQm *M = bill->SqlMaster;
    EXPECT_DOUBLE_EQ(bill->Head.S_SLUnit.num(), 1) << "one batch of one";
    EXPECT_EQ(billtest::Raised([&] { bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM); }), QStringLiteral("请先选择组装的成品货品！"));
    salestest::typeInto(bill->DBEditItembh, QStringLiteral("HP155"));
    EXPECT_EQ(billtest::Raised([&] { bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM); }), QStringLiteral("此货品没有物料清单(BOM)！"))
        << "the desk has a bill of materials but no assembly recipe";
    salestest::typeInto(bill->DBEditItembh, QStringLiteral("HP054"));
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    bill->SetProductWarehouse(QStringLiteral("CK01"));
    bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM);
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 3);
    bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM);
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 3) << "a second load adds nothing";
    EXPECT_EQ(bill->Head.LinkBomBillNo.text(), QStringLiteral("BM202611100001"));
    // One set a batch whatever the tools sum to: the output rate off.
    M->Edit();
    bill->Head.RateOut->setValue(0);
    bill->Head.S_ZZSing->setValue(1);
    bill->Head.S_ZZSL->setValue(2);
    EXPECT_DOUBLE_EQ(bill->Head.S_SLUnit.num(), 2);
    EXPECT_DOUBLE_EQ(bill->Head.S_SL.num(), 2);
    // The materials of two batches, as the clerk types them.
    TDataSetQm *D = bill->SqlDetail;
    const struct
    {
        const char *hpbh;
        double qty;
    } materials[] = {{"HP064", 2}, {"HP065", 4}, {"HP066", 2}};
    double cost = 0;
    std::vector<Stock> moves;
    for (const auto &m : materials) {
        ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(m.hpbh))));
        D->Edit();
        bill->Lines.S_SLUnit->setValue(m.qty);
        D->Post();
        const Stock s = stock("CK01", m.hpbh);
        const double value = m.qty * s.value / s.qty;
        cost += value;
        moves.push_back({"CK01", m.hpbh, -m.qty, -value});
    }
    bill->BillEventBillMasterSum(bill);
    EXPECT_NEAR(bill->Head.D_DJ.num(), cost / 2, 0.005) << "the materials' cost over the product's base quantity";
    moves.push_back({"CK01", "HP054", 2, cost});
    postAndTakeBack(*bill, boxes, moves);
}

TEST_F(StockBills, ASplitTakesItsArticleApartIntoThePartsOfItsBom)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = newBill<TBillCf>("NBILLCF", "BillCf");
    ASSERT_NE(bill, nullptr);
    TDataSetQm *M = bill->SqlMaster;
    salestest::typeInto(bill->DBEditItembh, QStringLiteral("HP054"));
    bill->SetHeaderWarehouse(QStringLiteral("CK01"));
    bill->SetProductWarehouse(QStringLiteral("CK01"));
    M->Edit();
    M->FieldByName(QStringLiteral("S_SLUnit")).setValue(2);
    bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM);
    TDataSetQm *D = bill->SqlDetail;
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP065"))));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), 4) << "two sets of two each";
    // Loading again after the quantity changed recomputes, adding no line.
    M->Edit();
    M->FieldByName(QStringLiteral("S_SLUnit")).setValue(1);
    bill->QmBtnLoadBOMClick(bill->QmBtnLoadBOM);
    EXPECT_EQ(D->RecordCount(), 3);
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP065"))));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), 2);
    const Stock set = stock("CK01", "HP054");
    const double out = set.value / set.qty;
    postAndTakeBack(*bill, boxes, {{"CK01", "HP054", -1, -out}, {"CK01", "HP064", 1, std::nan("")}});
}

// The article of an assembly or a split takes its batch (with the second
// batch) from the stock of the header's warehouse and its unit from the
// article's units, through the buttons of its editors.
TEST_F(StockBills, TheArticleOfAnAssemblyOrASplitTakesItsBatchAndUnitFromThePickers)
{
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,Scpc,Scpc2,S_KCSL) VALUES ('CK01','HP001','PB7','PB7-2',5)"));
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *zz = newBill<TBillZZ>("NBillZZ", "BillZZ");
    auto *cf = newBill<TBillCf>("NBILLCF", "BillCf");
    ASSERT_TRUE(zz && cf);
    const struct
    {
        TQmBillAssembly *bill;
        TDBEditQm *batch, *unit;
        std::function<void()> batchWithoutArticle;
        bool takesRate;
    } cases[] = {
        {zz, zz->DBEditQmScpc, zz->DBEditQm6, [zz] { zz->DBEditQmScpcEditButtons0Click(zz->DBEditQmScpc); }, false},
        {cf, cf->DBEditScpc, cf->DBEditHpUnitName, [cf] { cf->DBEditScpcEditButtons0Click(cf->DBEditScpc); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bill->objectName().toStdString());
        EXPECT_EQ(billtest::Raised(c.batchWithoutArticle), QStringLiteral("请先输入货品编号！"));
        salestest::typeInto(c.bill->DBEditItembh, QStringLiteral("HP001"));
        c.bill->SetHeaderWarehouse(QStringLiteral("CK01"));
        TDataSetQm *M = c.bill->SqlMaster;
        bool picked = false;
        larktest::whenShown<TPopSelectScpc>(
            [&picked](TPopSelectScpc &p) {
                picked = p.SqlScpc->Locate(QStringLiteral("Scpc"), db::Variant(QStringLiteral("PB7")));
                p.QmBtnOk->click();
            },
            [](TPopSelectScpc &p) { return p.SqlScpc->Active(); });
        c.batch->dropDown();
        ASSERT_TRUE(picked);
        EXPECT_EQ(M->FieldByName(QStringLiteral("Scpc")).asString(), QStringLiteral("PB7"));
        EXPECT_EQ(M->FieldByName(QStringLiteral("Scpc2")).asString(), QStringLiteral("PB7-2"));
        picked = false;
        larktest::whenShown<TPopSelectUnit>(
            [&picked](TPopSelectUnit &p) {
                picked = p.SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(QStringLiteral("箱")));
                p.QmBtnOk->click();
            },
            [](TPopSelectUnit &p) { return p.SQLUnit->Active(); });
        c.unit->dropDown();
        ASSERT_TRUE(picked);
        EXPECT_EQ(M->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("箱"));
        if (c.takesRate)
            EXPECT_DOUBLE_EQ(num(*M, "UnitRate"), 24);
    }
}

// The article of an assembly or a split is picked from the goods list with
// the stock of the article's own warehouse beside each goods.
// A new assembly starts on its product's code; the name beside it follows
// each code the clerk types, and the bill saved by Alt+S keeps it.
TEST_F(StockBills, TheProductsNameFollowsTheTypedCode)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = open<TBillZZ>("NBillZZ", "BillZZ");
    ASSERT_NE(bill, nullptr);
    keys::activate(bill);
    EXPECT_TRUE(QTest::qWaitFor([bill] { return QApplication::focusWidget() == bill->DBEditItembh; }, 5000))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("<none>"));
    TDataSetQm *M = bill->SqlMaster;
    for (const auto &[code, name] : {std::pair{"HP155", "实木书桌"}, std::pair{"HP054", "双立人不锈钢刀具五件套"}}) {
        keys::typeOver(bill->DBEditItembh, QLatin1String(code));
        EXPECT_EQ(bill->Head.Hpbh.text(), QLatin1String(code));
        EXPECT_EQ(bill->Head.Hpmc.text(), QString::fromUtf8(name));
        EXPECT_EQ(bill->DBEditItemmc->text(), QString::fromUtf8(name));
    }
    keys::pressAlt(Qt::Key_L, [bill] { return bill->SqlDetail->RecordCount() > 0; });
    TDataSetQm *D = bill->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 3);
    // A quantity of each material, typed into the lines' quantity cells.
    QStringList lines;
    for (D->First(); !D->Eof(); D->Next())
        lines << bill->Lines.IdenGuid.text();
    const int qty = bill->DBGridQm1->columnOfField(QStringLiteral("S_SLUnit"));
    ASSERT_GE(qty, 0);
    for (const QString &line : lines) {
        ASSERT_TRUE(D->Locate(QStringLiteral("IdenGuid"), db::Variant(line)));
        bill->DBGridQm1->setFocus(Qt::MouseFocusReason);
        bill->DBGridQm1->setSelectedColumn(qty);
        keys::press(Qt::Key_F2);
        keys::press(Qt::Key_A, Qt::ControlModifier);
        keys::type(QStringLiteral("1"));
        keys::press(Qt::Key_Return);
        ASSERT_TRUE(D->Locate(QStringLiteral("IdenGuid"), db::Variant(line)));
        EXPECT_GT(bill->Lines.S_SLUnit.num(), 0) << bill->Lines.Hpbh.text().toStdString();
    }
    keys::pressAlt(Qt::Key_S, [bill] { return !bill->HeaderIsNewRow(); });
    ASSERT_FALSE(bill->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Hpmc FROM ZZ WHERE IdenGuid=:P1"), {bill->Head.IdenGuid.text()}, QStringLiteral("Hpmc")).toString(),
              QStringLiteral("双立人不锈钢刀具五件套"));
}

TEST_F(StockBills, TheArticleIsPickedWithTheStockOfItsWarehouse)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *zz = newBill<TBillZZ>("NBillZZ", "BillZZ");
    auto *cf = newBill<TBillCf>("NBILLCF", "BillCf");
    ASSERT_TRUE(zz && cf);
    const double stocked = stock("CK01", "HP054").qty;
    for (TQmBillAssembly *bill : {static_cast<TQmBillAssembly *>(zz), static_cast<TQmBillAssembly *>(cf)}) {
        SCOPED_TRACE(bill->objectName().toStdString());
        bill->SetHeaderWarehouse(QStringLiteral("CK02"));
        bill->SetProductWarehouse(QStringLiteral("CK01"));
        double listed = -1;
        larktest::whenShown<TSelectForm>(
            [&listed](TSelectForm &dialog) {
                if (dialog.SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP054")))) {
                    listed = dialog.SqlItem->FieldByName(QStringLiteral("S_KCSL")).asFloat();
                    dialog.DBGridQm1->gridModel()->setMarked(dialog.SqlItem->GetBookmark(), true);
                }
                dialog.QmBtnOk->click();
            },
            // The list arrives in blocks: HP054 may come after the first one.
            [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->Reading(); });
        ASSERT_FALSE(bill->DBEditItembh->EditButtons.empty());
        bill->DBEditItembh->EditButtons[0].OnClick(bill->DBEditItembh);
        EXPECT_DOUBLE_EQ(listed, stocked);
        EXPECT_EQ(bill->SqlMaster->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP054"));
    }
}

TEST(StockBillRules, AssemblyAndSplitArithmetic)
{
    const struct
    {
        const char *name;
        double got, want;
    } cases[] = {
        {"unit cost: materials 30 and 70 over 4", AssemblyUnitCost(30 + 70, 4), 25},
        {"unit cost without a product quantity", AssemblyUnitCost(100, 0), 0},
        {"per batch from materials at 80%", AssemblyPerBatch(5, 80), 4},
        {"a material of 2 per batch in 3 batches", LineQuantityOf(2, 3), 6},
        {"7 typed with no batches is 7 per batch", PerUnitOf(7, 0), 7},
        {"split 2 of a part of 3 each", LineQuantityOf(3, 2), 6},
        {"piece pay by area", SplitPiecePay(1.5, 4, 10), 6},
        {"piece pay by quantity without area", SplitPiecePay(1.5, 0, 10), 15},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.got, c.want) << c.name;
}
