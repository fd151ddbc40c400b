// The uncounted goods of the demo firm's running count of the shop (CK03)
// handed to a new count bill, and the opening stock edited in its window,
// on a real larksrv.

#include "ProductionSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "production/BillPDBillFr.h"
#include "queries/QyInventoryQcFr.h"
#include "queries/QyPdmxNotFr.h"
#include "support/WhenShown.h"

#include <QCheckBox>

using namespace prodtest;

namespace {

// The condition dialog answers OK at once: the windows run on their
// conditions as they stand.
class StockQueries : public ProductionServer
{
protected:
    void SetUp() override
    {
        ProductionServer::SetUp();
        // The windows' grids take their columns from the dictionary, as in the program.
        InstallGridEx();
        saved = TQmQueryExp::ConditionDialog;
        TQmQueryExp::ConditionDialog = [](TDataSetQm *, TQmQueryExp *) { return true; };
    }
    void TearDown() override
    {
        TQmQueryExp::ConditionDialog = saved;
        ProductionServer::TearDown();
    }
    std::function<bool(TDataSetQm *, TQmQueryExp *)> saved;
};

}  // namespace

TEST_F(StockQueries, UncountedGoodsGoToTheOpenCountBillOnce)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *bill = open<TBillPDBill>("NBillPdBill", "BillPDBILL");
    ASSERT_NE(bill, nullptr);
    if (bill->SqlMaster->State() == db::DataSetState::Browse)
        bill->QmBtnNewBillClick(bill->QmBtnNewBill);
    ASSERT_EQ(bill->SqlMaster->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK03"));
    // The count bill's button opens the query on its count and warehouse.
    bill->QmBtn1Click(bill->QmBtn1);
    TQyPdmxNot *query = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TQyPdmxNot *>(w))
            query = f;
    ASSERT_NE(query, nullptr) << boxes.texts.join(u'|').toStdString();
    TDataSetQm *Q = query->SqlQmQuery;
    ASSERT_TRUE(Q->Active());
    int shop = 0, stocked = 0;
    for (Q->First(); !Q->Eof(); Q->Next()) {
        EXPECT_NE(Q->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP001")) << "HP001 is on a count bill";
        if (Q->FieldByName(QStringLiteral("Ckbh")).asString() == QLatin1String("CK03")) {
            ++shop;
            stocked += Q->FieldByName(QStringLiteral("s_kcsl")).asFloat() != 0;
        }
    }
    ASSERT_GT(shop, 0);
    EXPECT_TRUE(query->DBCheckBoxQm1->isChecked()) << "goods without stock are left out at first";
    query->QmBtn1Click(query->QmBtn1);
    TDataSetQm *D = bill->SqlDetail;
    EXPECT_EQ(D->RecordCount(), stocked) << boxes.texts.join(u'|').toStdString() << query->QmLabelHint->text().toStdString();
    query->DBCheckBoxQm1->setChecked(false);
    query->QmBtn1Click(query->QmBtn1);
    EXPECT_EQ(D->RecordCount(), shop) << "the second export adds only those left out";
    query->QmBtn1Click(query->QmBtn1);
    EXPECT_EQ(D->RecordCount(), shop) << "nothing twice";
    // On its browse page the bill takes nothing.
    bill->QmBtnCancelClick(bill->QmBtnCancel);
    if (bill->EditPageActive())
        bill->QmBtnTabSwitch->click();
    boxes.texts.clear();
    query->QmBtn1Click(query->QmBtn1);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("请先新增盘点单,而且不要录入单据内容！"));
}

TEST_F(StockQueries, OpeningStockRowsAreEditedAndBecomeStock)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const TMainCommand *command = FindMainCommand(QStringLiteral("NVInventoryQc"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    TQyInventoryQc *qc = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TQyInventoryQc *>(w))
            qc = f;
    ASSERT_NE(qc, nullptr);
    TDataSetQm *Q = qc->SqlQmQuery;
    // No warehouse chosen: no new row.
    qc->QmQueryExp->DoExecute(nullptr);
    ASSERT_TRUE(Q->Active());
    EXPECT_EQ(billtest::Raised([&] { Q->Append(); }), QStringLiteral("请先选择仓库！"));
    Q->Cancel();

    qc->ChooseWarehouse(QStringLiteral("CK02"), QStringLiteral("原料仓"));
    qc->QmQueryExp->DoExecute(nullptr);
    const int before = Q->RecordCount();
    Q->Append();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK02"));
    Q->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP009"));
    EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("D_DJ")).asFloat(), 4.6) << "the goods' cost";
    Q->FieldByName(QStringLiteral("S_KCQC")).setValue(-5);
    EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("J_JE")).asFloat(), -23) << "a negative opening quantity is kept";
    Q->FieldByName(QStringLiteral("S_KCQC")).setValue(5);
    Q->Post();
    EXPECT_EQ(Q->RecordCount(), before + 1);
    // Leaving the row writes it back, as a scroll's apply does.
    Q->ApplyUpdatesEx(false, false);
    EXPECT_EQ(Q->ChangeCount(), 0) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT S_KCQC AS V FROM InventoryQc WHERE Ckbh='CK02' AND Hpbh='HP009'")), 5) << "written back at once";
    // A code that names no goods opens the goods list; closed without a
    // choice, the entry is dropped.
    Q->Append();
    bool offered = false;
    larktest::whenShown<TSelectForm>(
        [&offered](TSelectForm &dialog) {
            offered = true;
            dialog.QmBtnCancel->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    EXPECT_THROW(Q->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("NOSUCH")), ui::EAbort);
    EXPECT_TRUE(offered);
    EXPECT_TRUE(Q->FieldByName(QStringLiteral("Hpbh")).asString().isEmpty());
    Q->Cancel();
    qc->QmBtnGenClick(qc->QmBtnGen);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM Inventory WHERE Ckbh='CK02' AND Hpbh='HP009'")), 1);
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("已经生成期初库存记录！"))) << boxes.texts.join(u'|').toStdString();

    // The batches of the row, below the list: a batch needs its number, and
    // each is written back as it is left.
    ASSERT_TRUE(Q->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP009"))));
    TDataSetQm *batches = qc->SQLScpc;
    ASSERT_TRUE(batches->Active());
    EXPECT_TRUE(batches->IsEmpty());
    batches->Append();
    EXPECT_EQ(batches->FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("HP009"));
    EXPECT_EQ(batches->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK02"));
    batches->FieldByName(QStringLiteral("S_KCQC")).setValue(3);
    EXPECT_TRUE(billtest::Raised([&] { batches->Post(); }).endsWith(QStringLiteral("不能为空！")));
    batches->FieldByName(QStringLiteral("Scpc")).setValue(QStringLiteral("QB1"));
    batches->Post();
    EXPECT_EQ(value(QStringLiteral("SELECT S_KCQC AS V FROM InventoryQc WHERE Ckbh='CK02' AND Hpbh='HP009' AND Scpc='QB1'")), 3)
        << boxes.texts.join(u'|').toStdString();
    ASSERT_TRUE(Q->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP009"))));
    EXPECT_EQ(batches->RecordCount(), 1) << "read again with the row";
    // With batches below it the row is not deleted.
    EXPECT_EQ(billtest::Raised([&] { qc->QmBtnDelClick(qc->QmBtnDel); }), QStringLiteral("有明细期初库存记录不允许删除, 可以将期初库存数量改为0 !"));
}

TEST(OpeningStockRules, AProductionDateNamesTheBatchAndSetsTheExpiry)
{
    const OpeningDates d = OpeningDatesOf(QDate(2024, 3, 5), 30);
    EXPECT_EQ(d.batch, QStringLiteral("20240305"));
    EXPECT_EQ(d.expiry, QDate(2024, 4, 4));
    EXPECT_FALSE(OpeningDatesOf(QDate(2024, 3, 5), 0).expiry.isValid()) << "no shelf life, the expiry stays";
}
