// Material flow and outsourcing on a real larksrv with the demo workshop:
// materials drawn for the desks' task and brought back, finished desks
// received, the shelves ordered from the outside workshop with their
// materials, issued, received and sent back for rework; every open quantity
// and both stocks after each step, and the refusals that save nothing.

#include "ProductionSupport.h"

#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "production/BillCsMachStockFr.h"
#include "production/BillCsMachiningFr.h"
#include "production/BillDrawHpFr.h"
#include "production/BillDrawReHpFr.h"
#include "production/BillPDMachStockFr.h"
#include "production/ProductionRules.h"

#include <QAction>
#include <QMenu>

using namespace prodtest;

namespace {

class MaterialFlow : public ProductionServer
{
protected:
    static double stock(const char *hpbh)
    {
        return value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM Inventory WHERE Ckbh='CK01' AND Hpbh=:P1"),
                     {QString::fromLatin1(hpbh)});
    }
    static QString taskNo()
    {
        return GetSQLValue(QStringLiteral("SELECT BillNo FROM PDMachining WHERE Hpbh='HP155' ORDER BY IdenCol"), {},
                           QStringLiteral("BillNo"))
            .toString();
    }
    static double material(const char *hpbh, const char *field)
    {
        return value(QStringLiteral("SELECT m.%1 AS V FROM PDMachiningMx m JOIN PDMachining t ON t.IdenGuid=m.BillGuid "
                                    "WHERE t.BillNo=:P1 AND m.Hpbh=:P2")
                         .arg(QLatin1String(field)),
                     {taskNo(), QString::fromLatin1(hpbh)});
    }
    static double task(const char *field)
    {
        return value(QStringLiteral("SELECT %1 AS V FROM PDMachining WHERE BillNo=:P1").arg(QLatin1String(field)), {taskNo()});
    }
    static void setLine(TDataSetQm &lines, const char *hpbh, double qty)
    {
        ASSERT_TRUE(lines.Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(hpbh))));
        set(lines, "S_SLUnit", qty);
        lines.Post();
    }
    // The save's refusal ('' when it saved).
    static QString save(TQmBillData &bill)
    {
        billtest::BoxAnswers boxes(ui::IDYES);
        const QString refused = error([&] { bill.QmBtnSaveClick(bill.QmBtnSave); });
        return refused;
    }
};

// The selection dialogs of the link commands keep, in the SELECT they send,
// the columns the commands read from the chosen rows, shown or not.
TEST_F(MaterialFlow, LinkDialogsKeepTheColumnsTheirCommandsRead)
{
    const struct
    {
        const char *alias;
        QStringList read;
    } dialogs[] = {
        {"CSMACHSTOCKSELECTBILL", {"S_SL", "MXRUNEND", "S_JHNotSLUnit", "D_DJ", "LinkOrderGuid", "BZ_CsMachiningMx"}},
        {"DrawHpSelectPdMachining", {"BillGuid", "UseNo", "LinkOrderNo", "KhOrderBillNo"}},
        {"DrawHpSelectCsMachining", {"BillMxGuid", "LinkOrderBillNo"}},
        {"PdMachStockSelectBill", {"S_SL", "LinkGuid", "LinkOrderGuid"}},
        {"PDMachiningSelectXSOrder", {"S_SL", "S_CSMachSL", "BZ_XSOrderMx"}},
        {"XSSelectOrder", {"S_SL", "S_JHSL", "MXRUNEND", "TaxRate"}},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.alias);
        TSelectForm *dialog = SelectFormOf(QString::fromLatin1(d.alias), &SelectDataFormClass());
        ASSERT_NE(dialog, nullptr);
        const QString sql = dialog->SqlItem->CommandText;
        for (const QString &column : d.read)
            EXPECT_TRUE(sql.contains(u'.' + column + u',', Qt::CaseInsensitive) || sql.contains(u'.' + column + u' ', Qt::CaseInsensitive)
                        || sql.contains(u'.' + column + u'\r', Qt::CaseInsensitive))
                << column.toStdString() << " not in " << sql.toStdString();
        delete dialog;
    }
}

// The production receipt copies plan lines with what the plan has not yet
// given out nor taken, and requisition lines as they were drawn, each keeping
// the bill it came from; a plan line copied once is not copied again.
TEST_F(MaterialFlow, TheProductionReceiptCopiesPlanAndRequisitionLines)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    ASSERT_NE(receipt->N1, nullptr);
    EXPECT_EQ(receipt->N1->text(), QStringLiteral("从生产计划单复制"));
    EXPECT_EQ(receipt->N2->text(), QStringLiteral("从领料单复制"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "CsMachiningSelectProject", QString());
    ASSERT_GE(rows.RecordCount(), 1);
    rows.First();
    const QString plan = rows.FieldByName(QStringLiteral("BillNo")).asString();
    const double left = num(rows, "S_SLUnit") - num(rows, "S_MachNotSL") - num(rows, "S_JHSL");
    const QString product = rows.FieldByName(QStringLiteral("Hpbh")).asString();
    receipt->CopyPlanLines(rows, {rows.GetBookmark()});
    TDataSetQm *D = receipt->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 1);
    EXPECT_EQ(receipt->Lines.Hpbh.text(), product);
    EXPECT_EQ(receipt->Lines.LinkProjectNo.text(), plan);
    EXPECT_DOUBLE_EQ(receipt->Lines.S_SLUnit.num(), left);

    // The demo firm's requisition is a draft: nothing was drawn by it, so
    // it offers nothing; one saved (posted) is offered, and voided after,
    // so that the task has drawn nothing again.
    selection(rows, "BillPdMachStockSelectDrawHpMx", QString());
    EXPECT_EQ(rows.RecordCount(), 0) << "a draft requisition offered";
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(draw, nullptr);
    set(*draw->SqlMaster, "WorkGroupBh", QStringLiteral("WG01"));
    set(*draw->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    TDataSetQm task(nullptr, QStringLiteral("Task"));
    selection(task, "DrawHpSelectPdMachining", QStringLiteral("PDMachining.BillNo='%1' and PdMachiningMx.Hpbh='HP159'").arg(taskNo()));
    draw->TakeTaskLines(task, TMaterialBill::AllRows(task));
    setLine(*draw->SqlDetail, "HP159", 2);
    ASSERT_EQ(save(*draw), QString());
    const QString drawNo = draw->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    selection(rows, "BillPdMachStockSelectDrawHpMx", QString());
    ASSERT_EQ(rows.RecordCount(), 1);
    rows.First();
    const QString requisition = rows.FieldByName(QStringLiteral("BillNo")).asString();
    EXPECT_EQ(requisition, drawNo);
    receipt->TakeRequisitionLines(rows, {rows.GetBookmark()});
    ASSERT_EQ(D->RecordCount(), 2);
    EXPECT_EQ(receipt->Lines.LinkProjectNo.text(), requisition);
    EXPECT_EQ(receipt->Lines.Hpbh.text(), QStringLiteral("HP159"));
    EXPECT_DOUBLE_EQ(receipt->Lines.S_SLUnit.num(), 2);
    D->CancelUpdatesEx(true);
    draw->FPower->acVoid = true;
    draw->QmBillVoidClick(draw->PopupOperation->findChild<QAction *>(QStringLiteral("NBillVoid")));
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDraw"), 0);
    selection(rows, "BillPdMachStockSelectDrawHpMx", QString());
    EXPECT_EQ(rows.RecordCount(), 0) << "a void requisition offered";
}

// A task, an outsourcing order, a process order or a plan taken back to a
// draft is in force no more: no requisition, receipt, process report or
// task takes its lines until it is saved again.
TEST_F(MaterialFlow, ADraftTaskOrderOrPlanOffersNoLines)
{
    const struct
    {
        const char *table, *dataSet;
    } lists[] = {
        {"PDMachining", "DrawHpSelectPdMachining"}, {"PDMachining", "PdMachStockSelectBill"}, {"PDMachining", "PDMachiningProcSelect"},
        {"CsMachining", "DrawHpSelectCsMachining"}, {"CsMachining", "CSMACHSTOCKSELECTBILL"},  {"PEMachining", "PEMachiningSelect"},
        {"CsMachProject", "CsMachiningSelectProject"},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.dataSet);
        const QString table = QLatin1String(l.table);
        TDataSetQm rows(nullptr, QStringLiteral("Rows"));
        selection(rows, l.dataSet, QString());
        EXPECT_GT(rows.RecordCount(), 0) << "the demo firm's saved bill offered";
        // Taken back to drafts, and saved again after.
        TDataSetQm saved(nullptr, QStringLiteral("Saved"));
        OpenSQL(QStringLiteral("SELECT IdenGuid FROM %1 WHERE ISOK=1").arg(table), &saved);
        QStringList keys;
        for (saved.First(); !saved.Eof(); saved.Next())
            keys << QStringLiteral("'%1'").arg(saved.FieldByName(QStringLiteral("IdenGuid")).asString());
        ASSERT_FALSE(keys.isEmpty());
        ExecSQL(QStringLiteral("UPDATE %1 SET ISOK=0 WHERE IdenGuid IN (%2)").arg(table, keys.join(u',')));
        selection(rows, l.dataSet, QString());
        EXPECT_EQ(rows.RecordCount(), 0) << "a draft offered";
        ExecSQL(QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid IN (%2)").arg(table, keys.join(u',')));
    }
}

TEST_F(MaterialFlow, TaskMaterialsAreDrawnReturnedAndItsGoodsReceived)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const double legs = stock("HP159"), desks = stock("HP155");
    // Requisition: the task's open material lines, each with its open quantity.
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(draw, nullptr);
    // Its tables' columns are all there for their handles.
    EXPECT_EQ(fields::missing(draw->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(draw->Lines.all()), QStringList());
    // The work group as the clerk types it, through its lookup.
    draw->Head.WorkGroupBh->setText(QStringLiteral("WG01"));
    EXPECT_EQ(draw->SqlMaster->GetFieldValue(QStringLiteral("WorkGroupName")).toString(), QStringLiteral("下料班"));
    set(*draw->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "DrawHpSelectPdMachining", QStringLiteral("PDMachining.BillNo='%1' and PdMachiningMx.s_slDraw<PdMachiningMx.s_sl").arg(taskNo()));
    draw->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    TDataSetQm *D = draw->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 3);
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP159"))));
    EXPECT_DOUBLE_EQ(num(*D, "S_SL"), 40);
    EXPECT_EQ(D->FieldByName(QStringLiteral("LinkBillNo")).asString(), taskNo());
    // Taken again, a source line is the line already there.
    draw->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    EXPECT_EQ(D->RecordCount(), 3);
    // As much as the warehouse holds: six of the eight legs, the five screw packs.
    setLine(*D, "HP159", 6);
    setLine(*D, "FL001", 5);
    ASSERT_EQ(save(*draw), QString());
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDraw"), 6);
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDrawEff"), 6);
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDrawDiff"), -34);
    EXPECT_DOUBLE_EQ(material("BC001", "S_SLDraw"), 10);
    EXPECT_DOUBLE_EQ(stock("HP159"), legs - 6);

    // Drawing beyond what is open is refused by the server, whatever the
    // clerk answers to the stock warning, and nothing moves.
    auto *more = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(more, nullptr);
    more->QmBtnNewBillClick(more);
    more->Features().FCalcKcWar = false;
    set(*more->SqlMaster, "WorkGroupBh", QStringLiteral("WG01"));
    set(*more->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    selection(rows, "DrawHpSelectPdMachining", QStringLiteral("PDMachining.BillNo='%1' and PdMachiningMx.Hpbh='HP159'").arg(taskNo()));
    more->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    ASSERT_EQ(more->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*more->SqlDetail, "S_SL"), 34);
    setLine(*more->SqlDetail, "HP159", 35);
    const QString refused = save(*more);
    EXPECT_TRUE(refused.contains(QStringLiteral("领料数量超过了未领数量34"))) << refused.toStdString();
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDraw"), 6);
    EXPECT_DOUBLE_EQ(stock("HP159"), legs - 6);

    // Return: drawn lines come with nothing; five legs come back.
    auto *back = open<TBillDrawReHp>("NBillDrawReHp", "BillDrawReHp");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(fields::missing(back->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(back->Lines.all()), QStringList());
    set(*back->SqlMaster, "WorkGroupBh", QStringLiteral("WG01"));
    set(*back->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    selection(rows, "DrawHpSelectPdMachining", QStringLiteral("PDMachining.BillNo='%1' and S_SlDrawRe<S_SlDraw").arg(taskNo()));
    back->TakeDrawnTaskLines(rows, TMaterialBill::AllRows(rows));
    ASSERT_EQ(back->SqlDetail->RecordCount(), 3);
    EXPECT_DOUBLE_EQ(num(*back->SqlDetail, "S_SL"), 0);
    // Only the legs come back; the other lines go.
    for (const char *other : {"BC001", "FL001"}) {
        ASSERT_TRUE(back->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(other))));
        back->SqlDetail->Delete();
    }
    setLine(*back->SqlDetail, "HP159", 2);
    ASSERT_EQ(save(*back), QString());
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDrawRe"), 2);
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDrawEff"), 4);
    EXPECT_DOUBLE_EQ(stock("HP159"), legs - 4);
    // Returning more than was drawn is refused; the return stands as saved.
    setLine(*back->SqlDetail, "HP159", 7);
    EXPECT_TRUE(save(*back).contains(QStringLiteral("退料数量超过了已领未退数量6")));
    EXPECT_DOUBLE_EQ(material("HP159", "S_SLDrawRe"), 2);
    EXPECT_DOUBLE_EQ(stock("HP159"), legs - 4);

    // Production receipt: the task's unfinished desks, four received.
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    // Its customer lookup offers the customers goods are made for.
    EXPECT_GT(value(QStringLiteral("SELECT count(*) AS V FROM KhdanEx WHERE ") + receipt->QmSelectBoxMasterGetWhereEx(nullptr)), 0)
        << receipt->QmSelectBoxMasterGetWhereEx(nullptr).toStdString();
    receipt->Head.WorkGroupBh->setText(QStringLiteral("WG01"));
    EXPECT_EQ(receipt->Head.WorkGroupBh.text(), QStringLiteral("WG01"));
    set(*receipt->SqlMaster, receipt->Head.Ckbh, QStringLiteral("CK01"));
    selection(rows, "PdMachStockSelectBill", QStringLiteral("PDMachining.BillNo='%1'").arg(taskNo()));
    receipt->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    ASSERT_EQ(receipt->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(receipt->Lines.S_SL.num(), 10);
    // Priced as the price type shown says: the desk's purchase price at first.
    ASSERT_EQ(receipt->DBComboBoxPriceType->currentText(), QStringLiteral("进货价"));
    EXPECT_DOUBLE_EQ(receipt->Lines.D_DJ.num(), 460);
    EXPECT_DOUBLE_EQ(receipt->Lines.J_JE.num(), 4600);
    receipt->DBComboBoxPriceType->setCurrentIndex(int(receipt->DBComboBoxPriceType->KeyItems.indexOf(QStringLiteral("0"))));
    receipt->SqlDetail->Edit();
    receipt->BillEventBillGetPrice(receipt);
    receipt->SqlDetail->Post();
    EXPECT_DOUBLE_EQ(receipt->Lines.D_DJ.num(), 621.4);
    setLine(*receipt->SqlDetail, "HP155", 4);
    ASSERT_EQ(save(*receipt), QString());
    EXPECT_NEAR(value(QStringLiteral("SELECT J_JE AS V FROM PdMachStockMx WHERE BillGuid=:P1"),
                      {receipt->Head.IdenGuid.value()}),
                2485.6, 0.001);
    EXPECT_DOUBLE_EQ(task("S_SLFin"), 4);
    EXPECT_DOUBLE_EQ(task("S_SLUnf"), 6);
    EXPECT_EQ(task("RunEnd"), 0);
    EXPECT_DOUBLE_EQ(stock("HP155"), desks + 4);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT S_PDMachFin AS V FROM XSOrderMx WHERE Hpbh='HP155'")), 4);
    // The rest of the task comes in: it is done.
    setLine(*receipt->SqlDetail, "HP155", 10);
    ASSERT_EQ(save(*receipt), QString());
    EXPECT_DOUBLE_EQ(task("S_SLUnf"), 0);
    EXPECT_NE(task("RunEnd"), 0);
    // Voided, the receipt gives everything back.
    ASSERT_TRUE(error([&] { ExecSQL(QStringLiteral("UPDATE PDMachStock SET UserVoid='SYSTEM' WHERE IdenGuid=:P1"),
                                    {receipt->Head.IdenGuid.value()}); })
                    .isEmpty());
    EXPECT_DOUBLE_EQ(task("S_SLFin"), 0);
    EXPECT_DOUBLE_EQ(task("S_SLUnf"), 10);
    EXPECT_DOUBLE_EQ(stock("HP155"), desks);
}

TEST_F(MaterialFlow, OutsourcedShelvesTakeTheirMaterialsAndComeBack)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *order = open<TBillCsMachining>("NBillCsMachining", "BillCsMachining");
    ASSERT_NE(order, nullptr);
    startShelfOrder(*order);
    TDataSetQm *D = order->SqlDetail;
    // The shelf's default bill: board with its wastage, varnish, screws.
    ASSERT_EQ(order->SqlDetailMx->RecordCount(), 3);
    set(*D, "S_SLUnit", 4);
    set(*D, "D_DJ", 60);
    D->Post();
    double board = 0;
    for (order->SqlDetailMx->First(); !order->SqlDetailMx->Eof(); order->SqlDetailMx->Next())
        if (num(*order->SqlDetailMx, "S_SLSing") > 3)
            board = num(*order->SqlDetailMx, "S_SL");
    EXPECT_NEAR(board, 4 * 3.15, 1e-9);
    EXPECT_DOUBLE_EQ(num(*D, "S_JHNotSL"), 4);
    ASSERT_EQ(save(*order), QString());
    const QString orderNo = order->SqlMaster->GetFieldValue(QStringLiteral("BillNo")).toString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM CsMachiningMx2 m JOIN CsMachining h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1"),
                    {orderNo}),
              3);

    // The processor draws the order's materials.
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(draw, nullptr);
    set(*draw->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*draw->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "DrawHpSelectCsMachining", QStringLiteral("CsMachining.BillNo='%1'").arg(orderNo));
    draw->TakeOutsourcedLines(rows, TMaterialBill::AllRows(rows));
    ASSERT_EQ(draw->SqlDetail->RecordCount(), 3);
    // An outsourced material keeps the product line it belongs to.
    EXPECT_EQ(draw->Lines.LinkGuid.text(), D->FieldByName(QStringLiteral("IdenGuid")).asString());
    // The screws are out of stock: the board and the varnish go now.
    ASSERT_TRUE(draw->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("FL001"))));
    draw->SqlDetail->Delete();
    const double boards = stock("HP158");
    ASSERT_EQ(save(*draw), QString());
    EXPECT_NEAR(value(QStringLiteral("SELECT m.S_SLDraw AS V FROM CsMachiningMx2 m JOIN CsMachining h ON h.IdenGuid=m.BillGuid "
                                     "WHERE h.BillNo=:P1 AND m.Hpbh='HP158'"),
                      {orderNo}),
                board, 1e-9);
    EXPECT_NEAR(stock("HP158"), boards - board, 1e-9);

    // Receipt of three shelves, then more than is open, then rework.
    const double shelves = stock("HP156");
    const auto worth = [] { return value(QStringLiteral("SELECT sum(J_KCJE) AS V FROM Inventory WHERE Ckbh='CK01' AND Hpbh='HP156'")); };
    const double shelvesWorth = worth();
    const QString ofOrder = QStringLiteral("CsMachining.BillNo='%1'").arg(orderNo);
    auto line = [&](const char *field) {
        return value(QStringLiteral("SELECT m.%1 AS V FROM CsMachiningMx m JOIN CsMachining h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1")
                         .arg(QLatin1String(field)),
                     {orderNo});
    };
    auto *in = open<TBillCsMachStock>("NBillCsMachStock", "BillCsMachStock");
    ASSERT_NE(in, nullptr);
    set(*in->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*in->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    selection(rows, "CSMACHSTOCKSELECTBILL", ofOrder);
    in->TakeOrderLines(rows, TMaterialBill::AllRows(rows), false);
    ASSERT_EQ(in->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*in->SqlDetail, "S_SLUnit"), 4);
    setLine(*in->SqlDetail, "HP156", 3);
    set(*in->SqlDetail, "D_Inven", 50);
    in->SqlDetail->Post();
    EXPECT_DOUBLE_EQ(num(*in->SqlDetail, "J_Inven"), 150);
    ASSERT_EQ(save(*in), QString());
    EXPECT_DOUBLE_EQ(line("S_JHSL"), 3);
    EXPECT_DOUBLE_EQ(line("S_JHNotSL"), 1);
    EXPECT_DOUBLE_EQ(stock("HP156"), shelves + 3);
    // They come in at the stock value the receipt states.
    EXPECT_DOUBLE_EQ(worth(), shelvesWorth + 150);
    // The processor is owed the three shelves' processing.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM Gysyfmx WHERE IdenGuid=:P1"),
                           {in->SqlMaster->GetFieldValue(QStringLiteral("IdenGuid"))}),
                     180);
    // More than ordered is refused.
    setLine(*in->SqlDetail, "HP156", 5);
    EXPECT_TRUE(save(*in).contains(QStringLiteral("入仓数量超过了加工单未入仓数量")));
    EXPECT_DOUBLE_EQ(line("S_JHSL"), 3);
    setLine(*in->SqlDetail, "HP156", 3);
    ASSERT_EQ(save(*in), QString());

    // Rework sends all received back; more than received is refused.
    auto *re = open<TBillCsMachStock>("NBillCsMachStock", "BillCsMachStock");
    ASSERT_NE(re, nullptr);
    re->QmBtnNewBillClick(re);
    set(*re->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*re->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    selection(rows, "CSMACHSTOCKSELECTBILL", ofOrder);
    re->TakeOrderLines(rows, TMaterialBill::AllRows(rows), true);
    ASSERT_EQ(re->SqlDetail->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(num(*re->SqlDetail, "S_SLUnit"), -3);
    setLine(*re->SqlDetail, "HP156", -4);
    EXPECT_TRUE(save(*re).contains(QStringLiteral("返工数量超过了已入仓数量")));
    EXPECT_DOUBLE_EQ(line("S_JHSL"), 3);
    setLine(*re->SqlDetail, "HP156", -3);
    ASSERT_EQ(save(*re), QString());
    EXPECT_DOUBLE_EQ(line("S_JHSL"), 0);
    EXPECT_DOUBLE_EQ(line("S_JHNotSL"), 4);
    EXPECT_DOUBLE_EQ(stock("HP156"), shelves);
}

TEST_F(MaterialFlow, AnOrderLinesBillOfMaterialsGivesWhatIsStillToMake)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(draw, nullptr);
    draw->QmBtnNewBillClick(draw);
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "XSSelectOrder", QStringLiteral("XSOrder.BillNo='XD202612100002' and XSOrderMx.Hpbh='HP155'"));
    ASSERT_EQ(rows.RecordCount(), 1);
    const double toMake = num(rows, "S_JHNotSL");
    draw->TakeOrderBoms(rows, TMaterialBill::AllRows(rows));
    TDataSetQm *D = draw->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 3);
    const struct
    {
        const char *material;
        double perDesk;
    } lines[] = {{"BC001", 1}, {"HP159", 4}, {"FL001", 1}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.material);
        ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QString::fromLatin1(l.material))));
        EXPECT_DOUBLE_EQ(num(*D, "S_SL"), toMake * l.perDesk);
        EXPECT_EQ(D->FieldByName(QStringLiteral("LinkOrderNo")).asString(), QStringLiteral("XD202612100002"));
        EXPECT_EQ(D->FieldByName(QStringLiteral("BZ_DrawHpMx3")).asString(), QStringLiteral("HP155"));
    }
}

// The piece settlement of a process outsourcing line, worked by hand.
TEST(ProcessOutsourcing, PieceSettlementFollowsItsSteps)
{
    const struct
    {
        prod::ProcessOutLine line;
        double unfinished, rejectAllowed;
        int rejectCharged;
        double rejectDeduction, unfinishedAllowed;
        int unfinishedCharged;
        double unfinishedPrice, unfinishedDeduction, amount, payable;
    } cases[] = {
        // Rejects beyond 2%: 3 charged at the piece price.
        {{100, 100, 0, 5, 1.5, 2, 0}, 0, 2, 3, 4.5, 0, 0, 3, 0, 0, -4.5},
        // Unfinished beyond 5%: 5 charged at twice the price.
        {{100, 90, 0, 0, 1.5, 0, 5}, 10, 0, 0, 0, 5, 5, 3, 15, 0, -15},
        // Both, with 80 passed: 120 earned, 100.5 payable.
        {{100, 90, 80, 5, 1.5, 2, 5}, 10, 2, 3, 4.5, 5, 5, 3, 15, 120, 100.5},
        // Rejects within the rate, and a fractional excess of 0.4, charge nothing.
        {{100, 100, 100, 2, 1.5, 2, 0}, 0, 2, 0, 0, 0, 0, 3, 0, 150, 150},
        {{120, 120, 100, 3, 2, 2.2, 0}, 0, 2.64, 0, 0, 0, 0, 4, 0, 200, 200},
    };
    for (const auto &c : cases) {
        const prod::ProcessOutFigures f = prod::ProcessOut(c.line);
        SCOPED_TRACE(c.line.rejected);
        EXPECT_DOUBLE_EQ(f.unfinished, c.unfinished);
        EXPECT_NEAR(f.rejectAllowed, c.rejectAllowed, 1e-9);
        EXPECT_EQ(f.rejectCharged, c.rejectCharged);
        EXPECT_DOUBLE_EQ(f.rejectPrice, c.line.price);
        EXPECT_DOUBLE_EQ(f.rejectDeduction, c.rejectDeduction);
        EXPECT_NEAR(f.unfinishedAllowed, c.unfinishedAllowed, 1e-9);
        EXPECT_EQ(f.unfinishedCharged, c.unfinishedCharged);
        EXPECT_DOUBLE_EQ(f.unfinishedPrice, c.unfinishedPrice);
        EXPECT_DOUBLE_EQ(f.unfinishedDeduction, c.unfinishedDeduction);
        EXPECT_DOUBLE_EQ(f.amount, c.amount);
        EXPECT_DOUBLE_EQ(f.passedAmount, c.amount);
        EXPECT_DOUBLE_EQ(f.payable, c.payable);
    }
}

}  // namespace
