// Colour/size rows of the production and outsourcing documents against a real
// larksrv with the demo workshop: a row entered for a line taken from an
// earlier document finds that document's row of the same colour and size
// (only when exactly one is there), keeps its open quantity, and the matrix
// is offered the source's colours and sizes; a supplementary requisition
// marks its rows.

#include "ProductionSupport.h"

#include "core/QmDataSetFx.h"
#include "documents/RagCross.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillCsMachStockFr.h"
#include "production/BillCsMachiningFr.h"
#include "production/BillDrawHpFr.h"
#include "production/BillPDMachiningFr.h"
#include "production/BillPDMachStockFr.h"

#include <QUuid>

using namespace prodtest;

namespace {

class ColourSizeRows : public ProductionServer
{
protected:
    // A colour/size row of an earlier document under its line Line; its key.
    static QString sourceRow(const char *table, const QString &line, const char *color, const char *size)
    {
        const QString key = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        ExecSQL(QStringLiteral("INSERT INTO %1 (BillGuid, BillMxGuid, ColorBh, SizeBh, S_SL, IdenGuid) VALUES (:P1, :P2, :P3, :P4, 10, :P5)")
                    .arg(QLatin1String(table)),
                {line, line, QString::fromLatin1(color), QString::fromLatin1(size), key});
        return key;
    }
    // A colour/size row of the bill's current line.
    static void enterRow(TQmBillBase &bill, const char *color, const char *size, double qty)
    {
        bill.SqlRag->Append();
        bill.SqlRag->FieldByName(QStringLiteral("ColorBh")).setValue(QString::fromLatin1(color));
        bill.SqlRag->FieldByName(QStringLiteral("SizeBh")).setValue(QString::fromLatin1(size));
        bill.SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(qty);
        bill.SqlRag->Post();
    }
    static QStringList column(TDataSetQm &rows, const char *field)
    {
        QStringList all;
        for (rows.First(); !rows.Eof(); rows.Next())
            all << text(rows, field);
        return all;
    }
};

// Received goods of a task: a row finds the task's row of its colour and size
// and through it the order's; without a task row, the order's own row; with
// neither it stays unlinked.
TEST_F(ColourSizeRows, AProductionReceiptRowFindsTheTasksAndTheOrdersRow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    ASSERT_TRUE(receipt->SqlRag->Active());
    set(*receipt->SqlMaster, receipt->Head.WorkGroupBh, QStringLiteral("WG01"));
    set(*receipt->SqlMaster, receipt->Head.Ckbh, QStringLiteral("CK01"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "PdMachStockSelectBill", QString());
    ASSERT_EQ(rows.RecordCount(), 1);
    const QString task = text(rows, "IdenGuid");
    const QString orderLine = text(rows, "LinkOrderGuid");
    ASSERT_FALSE(orderLine.isEmpty());
    const QString taskRow = sourceRow("PDMachiningRag", task, "01", "M");
    const QString orderRowOfTask = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    ExecSQL(QStringLiteral("UPDATE PDMachiningRag SET LinkOrderNo='XD-M', LinkOrderGuid=:P1 WHERE IdenGuid=:P2"), {orderRowOfTask, taskRow});
    const QString orderRow = sourceRow("XSOrderRag", orderLine, "02", "L");
    // Two task rows of one colour and size leave the row in doubt.
    sourceRow("PDMachiningRag", task, "05", "XL");
    sourceRow("PDMachiningRag", task, "05", "XL");
    receipt->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    ASSERT_EQ(receipt->SqlDetail->RecordCount(), 1);
    const struct
    {
        const char *color, *size;
        QString link, orderNo, orderRow;
    } cases[] = {
        {"01", "M", taskRow, QStringLiteral("XD-M"), orderRowOfTask},
        {"02", "L", QString(), receipt->Lines.LinkOrderNo.text(), orderRow},
        {"05", "XL", QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color);
        enterRow(*receipt, c.color, c.size, 1);
        EXPECT_EQ(receipt->Rag.LinkGuid.text(), c.link);
        EXPECT_EQ(receipt->Rag.LinkOrderNo.text(), c.orderNo);
        EXPECT_EQ(receipt->Rag.LinkOrderID.text(), c.orderRow);
        EXPECT_EQ(receipt->Rag.LinkBillNo.text(), receipt->Lines.LinkBillNo.text());
    }
    receipt->SqlDetail->CancelUpdatesEx(true);
}

// A task's colour/size rows are its product's: each keeps what is still to
// make of it and finds the order's row; saved with the task, they are what
// the receipt of the task finds its rows against.
TEST_F(ColourSizeRows, ATasksRowsAreFoundByTheReceiptOfTheTask)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(task->SqlRag2->Active());
    salestest::typeInto(task->DBEditCustomer, QStringLiteral("K001"));
    TDataSetQm rows(nullptr, QStringLiteral("OrderRows"));
    selection(rows, "PDMachiningSelectXSOrder", QStringLiteral("XSOrderMx.Hpbh='HP155' and XSOrder.BillNo='XD202612100002'"));
    ASSERT_EQ(rows.RecordCount(), 1);
    task->TakeOrderLine(rows);
    task->Head.S_SLUnit->setValue(3);
    const QString orderRow = sourceRow("XSOrderRag", task->Head.LinkOrderGuid.text(), "01", "M");
    TDataSetQm *R = task->SqlRag2;
    for (const auto &[color, size, qty] : {std::tuple{"01", "M", 2.0}, std::tuple{"02", "L", 1.0}}) {
        R->Append();
        task->Rows.ColorBh->setValue(QString::fromLatin1(color));
        task->Rows.SizeBh->setValue(QString::fromLatin1(size));
        task->Rows.S_SL->setValue(qty);
        R->Post();
        EXPECT_DOUBLE_EQ(task->Rows.S_SLUnf.num(), qty) << color;
    }
    ASSERT_TRUE(R->Locate(QStringLiteral("ColorBh"), db::Variant(QStringLiteral("01"))));
    EXPECT_EQ(task->Rows.LinkOrderGuid.text(), orderRow);
    EXPECT_EQ(task->Rows.LinkOrderNo.text(), QStringLiteral("XD202612100002"));
    // The product stays once it has colours and sizes.
    EXPECT_TRUE(task->DBEditItembh->ReadOnlyDe() || task->DBEditItembh->isReadOnly());
    ASSERT_EQ(error([&] { task->QmBtnSaveClick(task->QmBtnSave); }), QString());
    const QString taskGuid = task->Head.IdenGuid.text();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PDMachiningRag WHERE BillGuid=:P1"), {taskGuid}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM PDMachiningRag WHERE BillMxGuid=:P1"), {taskGuid}), 2);
    const QString taskRow = GetSQLValue(QStringLiteral("SELECT IdenGuid AS G FROM PDMachiningRag WHERE BillGuid=:P1 AND ColorBh='01'"), {taskGuid},
                                        QStringLiteral("G"))
                                .toString();

    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    ASSERT_NE(receipt, nullptr);
    set(*receipt->SqlMaster, receipt->Head.WorkGroupBh, QStringLiteral("WG01"));
    set(*receipt->SqlMaster, receipt->Head.Ckbh, QStringLiteral("CK01"));
    selection(rows, "PdMachStockSelectBill", QStringLiteral("PDMachining.IdenGuid='%1'").arg(taskGuid));
    ASSERT_EQ(rows.RecordCount(), 1);
    receipt->TakeTaskLines(rows, TMaterialBill::AllRows(rows));
    enterRow(*receipt, "01", "M", 1);
    EXPECT_EQ(receipt->Rag.LinkGuid.text(), taskRow);
    EXPECT_EQ(receipt->Rag.LinkOrderID.text(), orderRow);
    receipt->SqlDetail->CancelUpdatesEx(true);
}

// An outsourcing order line taken from a plan: its rows find the plan's and
// the sales order's row, keep what is still to come back, and the matrix is
// offered the plan's colours and sizes; the receipt's row then finds the
// order's row.
TEST_F(ColourSizeRows, OutsourcingRowsFollowThePlanAndAreReceivedAgainstTheirOrderRow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *order = open<TBillCsMachining>("NBillCsMachining", "BillCsMachining");
    ASSERT_NE(order, nullptr);
    ASSERT_TRUE(order->SqlRag->Active());
    set(*order->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*order->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    set(*order->SqlMaster, "Ckbhto", QStringLiteral("CK01"));
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "CsMachiningSelectProject", QString());
    ASSERT_GE(rows.RecordCount(), 1);
    rows.First();
    const QString planLine = text(rows, "IdenGuid");
    const QString orderLine = text(rows, "LinkGuid");
    ASSERT_FALSE(orderLine.isEmpty());
    const QString planRow = sourceRow("CsMachProjectRag", planLine, "01", "M");
    sourceRow("CsMachProjectRag", planLine, "02", "L");
    const QString orderRow = sourceRow("XSOrderRag", orderLine, "01", "M");
    order->TakePlanLines(rows, {rows.GetBookmark()});
    ASSERT_EQ(order->SqlDetail->RecordCount(), 1);
    enterRow(*order, "01", "M", 5);
    TDataSetQm *R = order->SqlRag;
    EXPECT_EQ(text(*R, "LinkGuid"), planRow);
    EXPECT_EQ(text(*R, "LinkOrderGuid"), orderRow);
    EXPECT_EQ(text(*R, "LinkOrderBillNo"), text(*order->SqlDetail, "LinkOrderBillNo"));
    EXPECT_DOUBLE_EQ(num(*R, "S_JHNotSl"), 5);
    // What came back is no longer open; more than was ordered leaves nothing open.
    for (const auto &[received, open] : {std::pair{2.0, 3.0}, std::pair{7.0, 0.0}}) {
        set(*R, "s_jhsl", received);
        R->Post();
        EXPECT_DOUBLE_EQ(num(*R, "S_JHNotSl"), open) << received;
    }
    set(*R, "s_jhsl", 0);
    R->Post();

    // The matrix of the line offers the plan line's colours and sizes.
    const QString group = GetSQLValue(QStringLiteral("SELECT ColorGroupName FROM HPColorGroupEx WHERE ColorBh='01'"), {},
                                      QStringLiteral("ColorGroupName"))
                              .toString();
    order->SqlRagCrossQmRagEditGetColorSize(group, QString());
    EXPECT_EQ(column(*order->SourceColours, "Colorbh"), (QStringList{"01", "02"}));
    QStringList sizes = column(*order->SourceSizes, "Sizebh");
    sizes.sort();
    EXPECT_EQ(sizes, (QStringList{"L", "M"}));

    // Saved, the order's row is what the receipt's row finds.
    set(*order->SqlDetail, "S_SLUnit", 5);
    order->SqlDetail->Post();
    ASSERT_EQ(error([&] { order->QmBtnSaveClick(order->QmBtnSave); }), QString());
    const QString orderNo = text(*order->SqlMaster, "BillNo");
    const QString saved = GetSQLValue(QStringLiteral("SELECT r.IdenGuid AS G FROM CsMachiningRag r JOIN CsMachining h ON h.IdenGuid=r.BillGuid "
                                                     "WHERE h.BillNo=:P1 AND r.ColorBh='01'"),
                                      {orderNo}, QStringLiteral("G"))
                              .toString();
    ASSERT_FALSE(saved.isEmpty());
    auto *in = open<TBillCsMachStock>("NBillCsMachStock", "BillCsMachStock");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->SqlRagCross->QmRagList, (QStringList{"S_SL", "S_MachSL"}));
    set(*in->SqlMaster, "ItemBh", QStringLiteral("G021"));
    set(*in->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    selection(rows, "CSMACHSTOCKSELECTBILL", QStringLiteral("CsMachining.BillNo='%1'").arg(orderNo));
    in->TakeOrderLines(rows, TMaterialBill::AllRows(rows), false);
    ASSERT_EQ(in->SqlDetail->RecordCount(), 1);
    enterRow(*in, "01", "M", 2);
    EXPECT_EQ(in->Rag.LinkGuid.text(), saved);
    enterRow(*in, "02", "L", 1);
    EXPECT_EQ(in->Rag.LinkGuid.text(), QString());
    in->SqlRagCrossQmRagEditGetColorSize(group, QString());
    EXPECT_EQ(column(*in->SourceColours, "Colorbh"), (QStringList{"01"}));
    in->SqlDetail->CancelUpdatesEx(true);
}

// A plan line taken from a sales order: its row finds the order's row.
TEST_F(ColourSizeRows, APlanRowFindsItsOrderRow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *plan = open<TBillCsMachProject>("NBillCsMachProject", "BillCsMachProject");
    ASSERT_NE(plan, nullptr);
    ASSERT_TRUE(plan->SqlRag->Active());
    TDataSetQm rows(nullptr, QStringLiteral("Rows"));
    selection(rows, "PDMachiningSelectXSOrder", QStringLiteral("XSOrder.BillNo='XD202612100002'"));
    ASSERT_EQ(plan->TakeOrderLines(rows, TMaterialBill::AllRows(rows)), 1);
    // Colours and sizes the order line has no other rows of.
    const QString orderRow = sourceRow("XSOrderRag", text(*plan->SqlDetail, "LinkGuid"), "03", "S");
    enterRow(*plan, "03", "S", 1);
    EXPECT_EQ(text(*plan->SqlRag, "LinkGuid"), orderRow);
    enterRow(*plan, "04", "S", 1);
    EXPECT_EQ(text(*plan->SqlRag, "LinkGuid"), QString());
    plan->SqlDetail->CancelUpdatesEx(true);
}

// Every colour/size row of a supplementary requisition is saved as one.
TEST_F(ColourSizeRows, ASupplementaryRequisitionMarksEveryRow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *draw = open<TBillDrawHp>("NBillDrawHp", "BillDrawHp");
    ASSERT_NE(draw, nullptr);
    ASSERT_TRUE(draw->SqlRag->Active());
    set(*draw->SqlMaster, "WorkGroupBh", QStringLiteral("WG01"));
    set(*draw->SqlMaster, "Ckbh", QStringLiteral("CK01"));
    set(*draw->SqlMaster, "IsAddition", true);
    draw->SqlDetail->Append();
    draw->SetArticle(QStringLiteral("HP089"), QString());
    set(*draw->SqlDetail, "S_SLUnit", 2);
    draw->SqlDetail->Post();
    enterRow(*draw, "01", "M", 1);
    enterRow(*draw, "05", "XL", 1);
    ASSERT_EQ(error([&] { draw->QmBtnSaveClick(draw->QmBtnSave); }), QString());
    const QVariant guid = draw->SqlMaster->GetFieldValue(QStringLiteral("IdenGuid")).toString();
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM DrawHpRag WHERE BillGuid=:P1 AND IsAddition=1"), {guid.toString()}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM DrawHpRag WHERE BillGuid=:P1"), {guid.toString()}), 2);
}

}  // namespace
