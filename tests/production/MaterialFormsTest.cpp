// The material and outsourcing windows against a real larksrv with the demo
// workshop: what each window's header, lines and commands do beyond taking
// lines over (which MaterialFlowTest follows): negative receipts, the
// receipt's hidden fields, measures and remarks taken from order lines, the
// outsourcing order's issuing warehouse, delivery date, sent-out mark and
// task lines, and the process bills' piece columns and lookups.

#include "ProductionSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/panels/QmStatusBar.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "production/BillCsMachStockFr.h"
#include "production/BillCsMachiningFr.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillDrawHpFr.h"
#include "production/BillPDMachStockFr.h"
#include "production/BillPEMachStockFr.h"
#include "production/BillPEMachiningFr.h"
#include "support/WhenShown.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>

using namespace prodtest;

namespace {

class MaterialForms : public ProductionServer
{
protected:
    static bool takesMinus(TQmBillStock &bill, const char *field)
    {
        return bill.SqlDetail->FieldByName(QLatin1String(field)).validChars().contains(u'-');
    }
    // A new outsourcing order window with its shelf line and materials.
    TBillCsMachining *newShelfOrder()
    {
        auto *order = open<TBillCsMachining>("NBillCsMachining", "BillCsMachining");
        if (order)
            startShelfOrder(*order);
        return order;
    }
};

// Finished goods and outsourced products may come back negative (rework);
// a requisition's quantities stay as the account's field set-up and the
// user's rights have them.
TEST_F(MaterialForms, ReceiptsTakeNegativeQuantities)
{
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    auto *in = open<TBillCsMachStock>("NBillCsMachStock", "BillCsMachStock");
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_TRUE(receipt && in && draw);
    for (TQmBillStock *bill : std::initializer_list<TQmBillStock *>{receipt, in})
        for (const char *f : {"S_SLUnit", "S_SL"})
            EXPECT_TRUE(takesMinus(*bill, f)) << bill->objectName().toStdString() << ' ' << f;
    // Only the user's right to negative quantities lets a requisition take one.
    ASSERT_NE(draw->FPower, nullptr);
    EXPECT_EQ(takesMinus(*draw, "S_SL"), draw->FPower->acNegative);
}

// The operation menus of the plan and the requisition offer, on the edit
// page, the steps their windows name and leave to others: the tasks take
// the plan's lines in their own window, the requisition its sources by its
// link buttons. Choosing one changes nothing.
TEST_F(MaterialForms, ThePlanAndTheRequisitionNameTheStepsOtherWindowsTake)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *plan = open<TBillCsMachProject>("NBillCsMachProject", "BillCsMachProject");
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_TRUE(plan && draw);
    const struct {
        TQmBillStock *bill;
        QStringList steps;
    } bills[] = {{plan, {QStringLiteral("下达生产任务单")}},
                 {draw, {QStringLiteral("从生产计划单复制"), QStringLiteral("从委外入仓单复制")}}};
    for (const auto &b : bills) {
        SCOPED_TRACE(b.bill->objectName().toStdString());
        b.bill->QmBtnOperationClick(b.bill->QmBtnOperation);
        QStringList offered;
        QList<QAction *> own;
        for (QAction *a : b.bill->PopupOperation->actions())
            if (a->objectName().startsWith(QLatin1String("USER"))) {
                offered << a->text().section(u'.', 1);
                own << a;
            }
        EXPECT_EQ(offered, b.steps);
        const int lines = b.bill->SqlDetail->RecordCount();
        for (QAction *a : own)
            a->trigger();
        EXPECT_EQ(b.bill->SqlDetail->RecordCount(), lines);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
}

// The receipt's kind and the fields kept for one customer are there, bound
// and hidden; picking a goods category clears the current line's article.
TEST_F(MaterialForms, TheProductionReceiptKeepsItsHiddenFields)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    ASSERT_NE(receipt->DbComboBoxQm1, nullptr);
    EXPECT_FALSE(receipt->DbComboBoxQm1->isVisibleTo(receipt));
    EXPECT_EQ(receipt->DbComboBoxQm1->DataField(), QStringLiteral("FKorType"));
    EXPECT_EQ(receipt->DbComboBoxQm1->itemText(1), QStringLiteral("退货入库"));
    EXPECT_EQ(receipt->DbComboBoxQm1->KeyItems, (QStringList{"0", "1"}));
    EXPECT_FALSE(receipt->DbEditHpType->isVisibleTo(receipt));
    for (const char *name : {"DBEditQm5", "DBEditQm7", "DBEditQm8", "DBEditQm6", "DBNumberEditQm1"}) {
        auto *edit = receipt->findChild<QWidget *>(QLatin1String(name));
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_FALSE(edit->isVisibleTo(receipt)) << name;
    }
    TDataSetQm *D = receipt->SqlDetail;
    D->Append();
    receipt->SetArticle(QStringLiteral("HP155"), QString());
    D->Post();
    receipt->SetGoodsCategory(QStringLiteral("009-"));
    EXPECT_EQ(text(*receipt->SqlMaster, "LbType_Hp"), QStringLiteral("009-"));
    EXPECT_EQ(text(*D, "Hpbh"), QString());
    D->CancelUpdatesEx(true);
}

// A sales-order line brings its measures, its remark and, where the account
// keeps one reference number, the order's.
TEST_F(MaterialForms, OrderLinesBringMeasuresRemarksAndReference)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    ExecSQL(QStringLiteral("UPDATE XSOrderMx SET HpLen=1.2, HpWidth=0.6, BZ_XSOrderMx='加急' WHERE Hpbh='HP155' AND BillGuid IN "
                           "(SELECT IdenGuid FROM XSOrder WHERE BillNo='XD202612100002')"));
    ExecSQL(QStringLiteral("UPDATE XSOrder SET UseNo='PO-88' WHERE BillNo='XD202612100002'"));
    const bool sameUseNo = QmApplication->Session()->App.PiQmBillAllowSameUseno;
    larktest::ChangeSettings([](TQmAppSettings &s) { s.PiQmBillAllowSameUseno = true; });
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "XSSelectOrder", QStringLiteral("XSOrder.BillNo='XD202612100002' and XSOrderMx.Hpbh='HP155'"));
    ASSERT_EQ(rows.RecordCount(), 1);
    receipt->TakeOrderLines(rows, TMaterialBill::AllRows(rows));
    larktest::ChangeSettings([sameUseNo](TQmAppSettings &s) { s.PiQmBillAllowSameUseno = sameUseNo; });
    TDataSetQm *D = receipt->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*D, "HpLen"), 1.2);
    EXPECT_DOUBLE_EQ(num(*D, "HpWidth"), 0.6);
    EXPECT_EQ(text(*D, "BZ_PDMachStockMx"), QStringLiteral("加急"));
    EXPECT_EQ(text(*receipt->SqlMaster, "UseNo"), QStringLiteral("PO-88"));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), num(rows, "S_SL") - num(rows, "S_PDMachFin"));
    D->CancelUpdatesEx(true);
}

// The outsourcing order: the issuing warehouse goes to every material, the
// delivery date to every product line once confirmed, the sent-out mark
// names its state, and the hidden task command brings a task's open
// quantity.
TEST_F(MaterialForms, TheOutsourcingOrderHeaderReachesItsLines)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillCsMachining *order = newShelfOrder();
    ASSERT_NE(order, nullptr);
    TDataSetQm *D = order->SqlDetail;
    ASSERT_EQ(order->SqlDetailMx->RecordCount(), 3);
    // Each material took its goods record: unit, its rate and cost.
    TDataSetQm *M = order->SqlDetailMx;
    for (M->First(); !M->Eof(); M->Next()) {
        EXPECT_FALSE(text(*M, "HpUnitName").isEmpty()) << text(*M, "Hpbh").toStdString();
        EXPECT_GT(num(*M, "HpUnitRate"), 0) << text(*M, "Hpbh").toStdString();
    }
    set(*D, "S_SLUnit", 4);
    D->Post();
    // A material counted in a unit of twelve: per product and in base units
    // the line's unit follows.
    M->First();
    set(*M, "HpUnitRate", 12);
    set(*M, "D_DJ", 5);
    set(*M, "S_SLSing", 3);
    EXPECT_DOUBLE_EQ(num(*M, "S_SL"), 12);
    EXPECT_DOUBLE_EQ(num(*M, "S_SLUnit"), 1);
    EXPECT_DOUBLE_EQ(num(*M, "J_JE"), 5);
    set(*M, "S_SLUnit", 2);
    EXPECT_DOUBLE_EQ(num(*M, "S_SL"), 24);
    EXPECT_DOUBLE_EQ(num(*M, "S_SLSing"), 0.5);
    EXPECT_DOUBLE_EQ(num(*M, "J_JE"), 10);
    M->Post();

    order->SetIssuingWarehouse(QStringLiteral("CK02"));
    EXPECT_EQ(text(*order->SqlMaster, "Ckbhto"), QStringLiteral("CK02"));
    for (M->First(); !M->Eof(); M->Next())
        EXPECT_EQ(text(*M, "Ckbh"), QStringLiteral("CK02"));
    order->SetIssuingWarehouse(QString());
    EXPECT_EQ(text(*order->SqlMaster, "Ckbhto"), QStringLiteral("CK02"));

    const QDate due(2027, 1, 20);
    set(*order->SqlMaster, "EndDate", db::Variant::fromDate(due));
    {
        billtest::BoxAnswers no(ui::IDNO);
        order->LabelEdit6Click(order->LabelEdit6);
        EXPECT_EQ(no.texts.size(), 1);
        EXPECT_NE(D->FieldByName(QStringLiteral("EndDate")).value(), db::Variant::fromDate(due));
    }
    order->LabelEdit6Click(order->LabelEdit6);
    EXPECT_EQ(D->FieldByName(QStringLiteral("EndDate")).asDateTime(), db::Variant::fromDate(due).toDouble());

    order->DBCheckBoxIsSendOut->setChecked(true);
    EXPECT_EQ(order->DBCheckBoxIsSendOut->text(), QStringLiteral("已外发"));
    order->DBCheckBoxIsSendOut->setChecked(false);
    EXPECT_EQ(order->DBCheckBoxIsSendOut->text(), QStringLiteral("未外发"));
    EXPECT_FALSE(order->QmBtnLinkPDMach->isVisibleTo(order));

    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "PDMachStockSelectBill", QString());
    ASSERT_GE(rows.RecordCount(), 1);
    rows.First();
    order->TakeTaskLines(rows, {rows.GetBookmark()});
    ASSERT_EQ(D->RecordCount(), 2);
    EXPECT_EQ(text(*D, "LinkPDMachGuid"), text(rows, "IdenGuid"));
    EXPECT_DOUBLE_EQ(num(*D, "S_SLUnit"), num(rows, "S_SLUnf"));
    order->TakeTaskLines(rows, {rows.GetBookmark()});
    EXPECT_EQ(D->RecordCount(), 2);
    D->CancelUpdatesEx(true);
}

// Process bills: the receipt's returned pieces follow what passed and what
// was rejected; both bills look processes and work centres up on the line
// grid, and the order's delivery date goes to its lines only when asked.
TEST_F(MaterialForms, ProcessBillsFollowTheirPieces)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *back = open<TBillPEMachStock>("NBillPEMachStock", "BillPEMachStock");
    ASSERT_NE(back, nullptr);
    TDataSetQm *D = back->SqlDetail;
    D->Append();
    set(*D, "S_SLPass", 30);
    EXPECT_DOUBLE_EQ(num(*D, "S_SL"), 30);
    set(*D, "s_slReject1", 2);
    EXPECT_DOUBLE_EQ(num(*D, "S_SL"), 32);
    D->Cancel();
    ASSERT_TRUE(back->QmSelectWorkProc && back->QmSelectWorkCenter);
    EXPECT_TRUE(back->QmSelectWorkProc->IsMultiSelect);
    EXPECT_TRUE(back->QmSelectWorkProc->IsValidEmptyValue);
    EXPECT_EQ(back->QmSelectWorkCenter->KeyField, QStringLiteral("WorkCenterBh"));

    auto *order = open<TBillPEMachining>("NBillPEMachining", "BillPEMachining");
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->QmSelectWorkProc);
    EXPECT_FALSE(order->QmSelectWorkProc->IsValidEmptyValue);
    const QDate due(2027, 2, 3);
    set(*order->SqlMaster, "EndDate", db::Variant::fromDate(due));
    // Without lines nothing is asked.
    order->QmLabelEndDateClick(order->QmLabelEndDate);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    order->SqlDetail->Append();
    set(*order->SqlDetail, "S_SLUnit", 10);
    order->SqlDetail->Post();
    order->QmLabelEndDateClick(order->QmLabelEndDate);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("交货日期"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(order->SqlDetail->FieldByName(QStringLiteral("EndDate")).asDateTime(), db::Variant::fromDate(due).toDouble());
    order->SqlDetail->CancelUpdatesEx(true);
}

// A process sent out is saved with its pieces and settled; what the
// processor returns against it counts as finished on the order line.
TEST_F(MaterialForms, AProcessSentOutComesBack)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *order = open<TBillPEMachining>("NBillPEMachining", "BillPEMachining");
    ASSERT_NE(order, nullptr);
    set(*order->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*order->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    TDataSetQm *D = order->SqlDetail;
    D->Append();
    order->SetArticle(QStringLiteral("HP155"), QString());
    set(*D, "WorkProcBh", QStringLiteral("P03"));
    set(*D, "S_SLUnit", 10);
    set(*D, "D_DJ", 1.5);
    set(*D, "S_SLPass", 8);
    D->Post();
    EXPECT_DOUBLE_EQ(num(*D, "J_JEPass"), 12);
    ASSERT_EQ(error([&] { order->QmBtnSaveClick(order->QmBtnSave); }), QString()) << boxes.texts.join(u'|').toStdString();
    const QString orderNo = text(*order->SqlMaster, "BillNo");
    const QString line = text(*D, "IdenGuid");
    auto stored = [&](const char *field) {
        return value(QStringLiteral("SELECT %1 AS V FROM PEMachiningMx WHERE IdenGuid=:P1").arg(QLatin1String(field)), {line});
    };
    EXPECT_DOUBLE_EQ(stored("S_SLUnf"), 10);

    auto *back = open<TBillPEMachStock>("NBillPEMachStock", "BillPEMachStock");
    ASSERT_NE(back, nullptr);
    set(*back->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*back->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "PEMachiningSelect", QStringLiteral("PEMachining.BillNo='%1'").arg(orderNo));
    ASSERT_EQ(rows.RecordCount(), 1);
    back->TakeOrderLines(rows, TMaterialBill::AllRows(rows));
    TDataSetQm *B = back->SqlDetail;
    ASSERT_EQ(B->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*B, "S_SLPass"), 10);
    EXPECT_DOUBLE_EQ(num(*B, "S_SL"), 10);
    set(*B, "S_SLPass", 6);
    set(*B, "s_slReject1", 1);
    B->Post();
    EXPECT_DOUBLE_EQ(num(*B, "S_SL"), 7);
    ASSERT_EQ(error([&] { back->QmBtnSaveClick(back->QmBtnSave); }), QString()) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stored("S_SLFin"), 7);
    EXPECT_DOUBLE_EQ(stored("S_SLUnf"), 3);
}

// The outsourcing order's materials: the unit column picks among the
// material's own units, and a material moved to another warehouse takes that
// warehouse's stock cost while its product line keeps its own.
TEST_F(MaterialForms, AMaterialLinePicksItsUnitAndFollowsItsWarehouse)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillCsMachining *order = newShelfOrder();
    ASSERT_NE(order, nullptr);
    TDataSetQm *D = order->SqlDetail;
    TDataSetQm *M = order->SqlDetailMx;
    ASSERT_FALSE(M->IsEmpty());
    M->First();
    const QString material = text(*M, "Hpbh");
    ExecSQL(QStringLiteral("INSERT INTO HpdanUnit (HPIdenGuid,UnitName,UnitRate,UnitBasic,UnitStaple,IdenGuid) "
                           "SELECT IdenGuid,'打',12,0,0,'{5A1E0C3B-7D0E-4F4B-9C1A-2B3C4D5E6F70}' FROM Hpdan WHERE Hpbh='%1'")
                .arg(material));

    order->PageControl2->setCurrentWidget(order->TabSheet4);
    ASSERT_FALSE(order->DBGridMx2->readOnly());
    grid::GridColumn *unit = order->DBGridMx2->FindColumnByField(QStringLiteral("HpUnitName"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->buttonStyle, grid::ButtonStyle::DropDown);
    ASSERT_TRUE(unit->onButtonClick);
    order->DBGridMx2->setSelectedColumn(order->DBGridMx2->columnOfField(QStringLiteral("HpUnitName")));
    bool picked = false;
    larktest::whenShown<TPopSelectUnit>([&picked](TPopSelectUnit &p) {
        picked = p.SQLUnit->Locate(QStringLiteral("UnitName"), db::Variant(QStringLiteral("打")));
        p.QmBtnOk->click();
    });
    unit->onButtonClick(*unit);
    ASSERT_TRUE(picked);
    // The material took the unit; the product line was not touched.
    EXPECT_EQ(text(*M, "Hpbh"), material);
    EXPECT_EQ(text(*M, "HpUnitName"), QStringLiteral("打"));
    EXPECT_DOUBLE_EQ(num(*M, "HpUnitRate"), 12);
    EXPECT_EQ(text(*D, "Hpbh"), QStringLiteral("HP156"));
    EXPECT_NE(text(*D, "HpUnitName"), QStringLiteral("打"));

    ExecSQL(QStringLiteral("DELETE FROM Inventory WHERE Ckbh='CK02' AND Hpbh='%1'").arg(material));
    ExecSQL(QStringLiteral("INSERT INTO Inventory (Ckbh,Hpbh,S_KCSL,J_KCJE) VALUES ('CK02','%1',4,30)").arg(material));
    const QString productWarehouse = text(*D, "Ckbh");
    const double productCost = num(*D, "D_COST_PRICE");
    ASSERT_NE(num(*M, "Cost_Price"), 7.5);
    set(*M, "Ckbh", QStringLiteral("CK02"));
    EXPECT_DOUBLE_EQ(num(*M, "Cost_Price"), 7.5);
    M->Post();
    EXPECT_EQ(text(*D, "Ckbh"), productWarehouse);
    EXPECT_DOUBLE_EQ(num(*D, "D_COST_PRICE"), productCost);
    D->CancelUpdatesEx(true);
}

// The outsourcing receipt: a line taken from an order keeps the order's goods
// and unit, and entering its unit says why; a typed line picks both.
TEST_F(MaterialForms, AReceiptLineFromAnOrderKeepsItsUnit)
{
    auto *in = open<TBillCsMachStock>("NBillCsMachStock", "BillCsMachStock");
    ASSERT_NE(in, nullptr);
    // A main window with its status bar to read the hint from.
    QWidget *const mainBefore = ApplicationMainForm();
    QMainWindow main;
    auto *bar = new TQmStatusBar(&main);
    bar->setObjectName(QStringLiteral("QmStatusBar"));
    bar->AddPanel(QString(), 100);
    bar->AddPanel(QString(), 300);
    main.setStatusBar(bar);
    SetApplicationMainForm(&main);
    const auto restore = qScopeGuard([mainBefore] { SetApplicationMainForm(mainBefore); });
    TDataSetQm *D = in->SqlDetail;
    D->Append();
    in->SetArticle(QStringLiteral("HP156"), QString());
    set(*D, "LinkBillNo", QStringLiteral("WW202612120001"));
    D->Post();
    const int unitCol = in->DBGridQm1->columnOfField(QStringLiteral("HpUnitName"));
    const int goodsCol = in->DBGridQm1->columnOfField(QStringLiteral("Hpbh"));
    ASSERT_GE(unitCol, 0);
    ASSERT_GE(goodsCol, 0);
    bar->setPanelText(1, QString());
    in->DBGridQm1ColEnter(unitCol);
    EXPECT_EQ(in->DBGridQm1->column(unitCol).buttonStyle, grid::ButtonStyle::None);
    EXPECT_EQ(bar->PanelText(1), QStringLiteral("调入的单据明细不能修改单位！"));
    in->DBGridQm1ColEnter(goodsCol);
    EXPECT_TRUE(in->DBGridQm1->column(goodsCol).readOnly);

    set(*D, "LinkBillNo", QString());
    D->Post();
    bar->setPanelText(1, QString());
    in->DBGridQm1ColEnter(unitCol);
    EXPECT_EQ(in->DBGridQm1->column(unitCol).buttonStyle, grid::ButtonStyle::DropDown);
    EXPECT_EQ(bar->PanelText(1), QString());
    in->DBGridQm1ColEnter(goodsCol);
    EXPECT_FALSE(in->DBGridQm1->column(goodsCol).readOnly);
    EXPECT_FALSE(D->FieldByName(QStringLiteral("Hpbh")).readOnly());
    D->CancelUpdatesEx(true);
}

// The production receipt's remark has a row of its own below the others,
// and the receivers' staff list is there for templates but never opened.
TEST_F(MaterialForms, TheProductionReceiptGivesItsRemarkARow)
{
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    auto *header = receipt->findChild<QFrame *>(QStringLiteral("QmPanel13"));
    ASSERT_NE(header, nullptr);
    auto *row3 = header->findChild<QHBoxLayout *>(QStringLiteral("HeaderRow3"));
    ASSERT_NE(row3, nullptr);
    EXPECT_GE(row3->indexOf(receipt->QmLabelBz), 0);
    EXPECT_GE(row3->indexOf(receipt->DBEditQmBz), 0);
    auto *row2 = header->findChild<QHBoxLayout *>(QStringLiteral("HeaderRow2"));
    ASSERT_NE(row2, nullptr);
    EXPECT_LT(row2->indexOf(receipt->DBEditQmBz), 0);
    EXPECT_EQ(header->maximumHeight(), 112);
    ASSERT_NE(receipt->SqlSales, nullptr);
    EXPECT_FALSE(receipt->SqlSales->Active());
    EXPECT_EQ(receipt->DataSourceQmSales->dataSet(), receipt->SqlSales);
}

}  // namespace
