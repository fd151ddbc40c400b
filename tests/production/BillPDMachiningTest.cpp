// The production task on a real larksrv: a task taken from a sales-order
// line gets the desk's default bill (one level) and routing; its quantity
// flows to the lines and processes; the processes' rules, a transfer applied
// at once, and the order's quantity given to production after save.

#include "ProductionSupport.h"

#include "components/edits/DBEditQm.h"
#include "production/BillPDMachiningFr.h"

#include "components/views/QmImageViewFramFr.h"
#include "core/QmFormDataLink.h"
#include "support/SessionValues.h"
#include "support/WhenShown.h"
#include "components/pickers/SelectFormFr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace prodtest;

namespace {

class TaskServer : public ProductionServer
{
protected:
    static double orderTasked(const char *product)
    {
        return value(QStringLiteral("SELECT m.S_PDMachSL AS V FROM XSOrderMx m JOIN XSOrder o ON o.IdenGuid=m.BillGuid "
                                    "WHERE o.BillNo='XD202612100002' AND m.Hpbh=:P1"),
                     {QString::fromLatin1(product)});
    }

    // A new task for the desks the order still has to have made.
    TBillPDMachining *taskFromOrder()
    {
        auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
        if (!task)
            return nullptr;
        salestest::typeInto(task->DBEditCustomer, QStringLiteral("K001"));
        TDataSetQm rows(nullptr, QStringLiteral("OrderRows"));
        selection(rows, "PDMachiningSelectXSOrder", QStringLiteral("XSOrderMx.Hpbh='HP155' and XSOrder.BillNo='XD202612100002'"));
        EXPECT_EQ(rows.RecordCount(), 1);
        task->TakeOrderLine(rows);
        return task;
    }

    // The same with its quantity set, whatever earlier tasks took of the order.
    TBillPDMachining *taskOfTen()
    {
        TBillPDMachining *task = taskFromOrder();
        if (task)
            task->Head.S_SLUnit->setValue(10);
        return task;
    }

    static bool locate(TDataSetQm &ds, const char *field, const char *value)
    {
        return ds.Locate(QLatin1String(field), db::Variant(QString::fromLatin1(value)));
    }
};

// What a task keeps for the cloth trade, typed into its boxes, is stored
// with it as typed.
TEST_F(TaskServer, TheClothFieldsTypedAreStoredWithTheTask)
{
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    const struct {
        const char *edit, *label, *field, *typed;
    } boxes[] = {{"DBEditMateType", "布种", "MateType", "全棉平纹"},
                 {"DBEditMachPrice", "加工费", "D_DJMach", "3.5"},
                 {"DBEditMateIng", "成分产地标", "MateIng", "100%棉 中国制造"}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.field);
        auto *edit = task->findChild<QLineEdit *>(QLatin1String(b.edit));
        ASSERT_NE(edit, nullptr);
        auto *label = task->findChild<QLabel *>(QStringLiteral("QmLabel") + QLatin1String(b.edit).mid(6));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(b.label));
        keys::activate(task);
        edit->setFocus();
        edit->selectAll();
        keys::type(QString::fromUtf8(b.typed));
        keys::press(Qt::Key_Tab);
    }
    billtest::BoxAnswers answers(ui::IDYES);
    task->QmBtnSave->click();
    ASSERT_NE(task->Head.BillNo.text(), QStringLiteral("NEW")) << answers.texts.join(u'|').toStdString();
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.field);
        const QString stored = GetSQLValue(QStringLiteral("SELECT %1 FROM PDMachining WHERE IdenGuid=:P1").arg(QLatin1String(b.field)),
                                           {task->Head.IdenGuid.value()}, QString())
                                   .toString();
        if (QLatin1String(b.field) == QLatin1String("D_DJMach"))
            EXPECT_DOUBLE_EQ(stored.toDouble(), 3.5);
        else
            EXPECT_EQ(stored, QString::fromUtf8(b.typed));
    }
}

TEST_F(TaskServer, ATaskFromAnOrderTakesTheDefaultBillAndRouting)
{
    TBillPDMachining *task = taskFromOrder();
    ASSERT_NE(task, nullptr);
    TDataSetQm *D = task->SqlDetail;
    EXPECT_EQ(task->Head.Hpbh.text(), QStringLiteral("HP155"));
    EXPECT_EQ(task->Head.LinkOrderNo.text(), QStringLiteral("XD202612100002"));
    // Twenty ordered, ten already in the workshop.
    EXPECT_DOUBLE_EQ(task->Head.S_SLUnit.num(), 10);
    EXPECT_EQ(task->Head.LinkBomBillNo.text(), QStringLiteral("BM202612010001"));
    // One level: the desk's top stays a line, its board and varnish do not appear.
    D->FilterDisable();
    ASSERT_EQ(D->RecordCount(), 3);
    const struct
    {
        const char *material;
        double perUnit, required;
    } lines[] = {{"BC001", 1, 10}, {"HP159", 4, 40}, {"FL001", 1, 10}};
    for (const auto &l : lines) {
        SCOPED_TRACE(l.material);
        ASSERT_TRUE(locate(*D, "Hpbh", l.material));
        EXPECT_DOUBLE_EQ(task->Lines.S_SLSing.num(), l.perUnit);
        EXPECT_DOUBLE_EQ(task->Lines.S_SLMach.num(), 10);
        EXPECT_DOUBLE_EQ(task->Lines.S_SLUnit.num(), l.required);
    }
    // The routing's three steps, the first receiving the task's quantity.
    TDataSetQm *P = task->SqlProc;
    ASSERT_EQ(P->RecordCount(), 3);
    ASSERT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(1)));
    EXPECT_EQ(task->Proc.WorkProcBh->asString(), QStringLiteral("P01"));
    EXPECT_DOUBLE_EQ(task->Proc.S_SLReceive.num(), 10);
    // The task's quantity doubled doubles the all-colour lines and every process's.
    task->Head.S_SLUnit->setValue(20);
    D->FilterDisable();
    ASSERT_TRUE(locate(*D, "Hpbh", "HP159"));
    EXPECT_DOUBLE_EQ(task->Lines.S_SLUnit.num(), 80);
    for (P->First(); !P->Eof(); P->Next())
        EXPECT_DOUBLE_EQ(task->Proc.S_SL.num(), 20);
    task->Head.S_SLUnit->setValue(10);

    billtest::BoxAnswers boxes(ui::IDYES);
    task->QmBtnSave->click();
    EXPECT_EQ(orderTasked("HP155"), 20);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM PDMachiningProc p JOIN PDMachining t ON t.IdenGuid=p.BillGuid "
                                   "WHERE t.IdenGuid=:P1"),
                    {task->Head.IdenGuid.value()}),
              3);
}

// The task names its columns through its tables' handles: the data sets its
// window opens bring every column of the header, the lines, the product's
// colour/size rows and the process rows, found when they open.
TEST_F(TaskServer, TheTaskFindsEveryColumnOfItsTables)
{
    TBillPDMachining *task = taskFromOrder();
    ASSERT_NE(task, nullptr);
    if (!task->SqlRag2->Active())
        task->SqlRag2->Open();
    EXPECT_EQ(fields::missing(task->Head.all()), QStringList());
    EXPECT_EQ(fields::missing(task->Lines.all()), QStringList());
    EXPECT_EQ(fields::missing(task->Rows.all()), QStringList());
    EXPECT_EQ(fields::missing(task->Proc.all()), QStringList());
    EXPECT_TRUE(task->ProcName);
}

// Typed by the clerk: the product shows its name at once, the default bill's
// lines come in, and the first work group chosen through its lookup is the
// one a requisition of that group finds the task by.
TEST_F(TaskServer, ATypedTaskShowsItsProductAndIsDrawnByItsWorkGroup)
{
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    TDataSetQm *M = task->SqlMaster;
    salestest::typeInto(task->DBEditItembh, QStringLiteral("HP156"));
    EXPECT_EQ(M->GetFieldValue(QStringLiteral("Hpmc")).toString(), QStringLiteral("实木书架"));
    EXPECT_EQ(task->DBEditItemmc->text(), QStringLiteral("实木书架"));
    task->Head.S_SLUnit->setValue(2);
    task->SqlDetail->FilterDisable();
    EXPECT_EQ(task->SqlDetail->RecordCount(), 3);
    ASSERT_TRUE(task->DBEditWorkGroup);
    salestest::typeInto(task->DBEditWorkGroup, QStringLiteral("WG02"));
    EXPECT_EQ(task->Head.WorkGroupBh.text(), QStringLiteral("WG02"));
    EXPECT_EQ(M->GetFieldValue(QStringLiteral("WorkGroupName")).toString(), QStringLiteral("装配班"));
    billtest::BoxAnswers boxes(ui::IDYES);
    task->QmBtnSave->click();
    const QString billNo = task->Head.BillNo.text();
    ASSERT_NE(billNo, QStringLiteral("NEW"));
    TDataSetQm rows(nullptr, QStringLiteral("DrawRows"));
    selection(rows, "DrawHpSelectPdMachining",
              QStringLiteral("PdMachining.IsEndDraw=0 and Runcancel=0 and PdMachiningMx.s_slDraw<PdMachiningMx.s_sl and "
                             "PdMachining.WorkGroupbh='WG02' and PDMachining.BillNo='%1'")
                  .arg(billNo));
    EXPECT_EQ(rows.RecordCount(), 3);
}

// The desk's second bill (not the default): board and varnish instead of
// top, legs and screws, and process requirements of its own.
void addSecondDeskBill()
{
    ExecSQL(QStringLiteral("INSERT INTO HpListStru (BillNo, NDate, zdrbh, Ckbh, IdenGuid, Hpbh, HpUnitName, UnitRate, S_SLUnit, S_SL, "
                           "DefaId, IsZZBom, FVersion, bz_HpListStru2, BillNaID) VALUES ('BM202612150001', '2026-12-15 10:00:00', "
                           "'SYSTEM', 'CK01', '{6A0F3C52-2B1D-4C8E-9F10-3D5B7E2A9C01}', 'HP155', '张', 1, 1, 1, 0, 0, 'V2', "
                           "'整板拼接', 71)"));
    int i = 0;
    for (const auto &[material, unit, qty] : {std::tuple{"HP158", "块", 2.0}, std::tuple{"HP160", "升", 0.5}})
        ExecSQL(QStringLiteral("INSERT INTO HpListStruMx (BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, S_SLSing, "
                               "WastageRate, D_DJ, J_JE, IdenGuid) VALUES ('{6A0F3C52-2B1D-4C8E-9F10-3D5B7E2A9C01}', :P1, :P2, 1, "
                               "'CK01', :P3, :P4, :P5, 0, 1, :P6, :P7)"),
                {QString::fromLatin1(material), QString::fromUtf8(unit), qty, qty, qty, qty,
                 QStringLiteral("{6A0F3C52-2B1D-4C8E-9F10-3D5B7E2A9C1%1}").arg(++i)});
}

// The clerk types the product, then the number of the product's other bill
// into "BOM单号" and saves with Alt+S: the task keeps that bill's key, its
// requirements and its materials, on screen and on the server.
TEST_F(TaskServer, AnotherBillChosenByItsNumberBringsItsOwnMaterials)
{
    addSecondDeskBill();
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    keys::activate(task);
    keys::typeOver(task->DBEditItembh, QStringLiteral("HP155"));
    keys::typeOver(task->DBEditQty, QStringLiteral("5"));
    ASSERT_EQ(task->Head.LinkBomBillNo.text(), QStringLiteral("BM202612010001"));
    keys::typeOver(task->DBEditBom, QStringLiteral("BM202612150001"));
    EXPECT_EQ(task->Head.LinkBomBillNo.text(), QStringLiteral("BM202612150001"));
    EXPECT_EQ(task->Head.LinkBomGuid.text(), QStringLiteral("{6A0F3C52-2B1D-4C8E-9F10-3D5B7E2A9C01}"));
    EXPECT_EQ(task->Head.BZ_PDMachining2.text(), QStringLiteral("整板拼接"));
    keys::pressAlt(Qt::Key_S, [task] { return !task->HeaderIsNewRow(); });
    ASSERT_FALSE(task->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    const QString key = task->Head.IdenGuid.text();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT LinkBomGuid FROM PDMachining WHERE IdenGuid=:P1"), {key}, QStringLiteral("LinkBomGuid")).toString(),
              QStringLiteral("{6A0F3C52-2B1D-4C8E-9F10-3D5B7E2A9C01}"));
    TDataSetQm lines(nullptr, QStringLiteral("SavedLines"));
    OpenSQL(QStringLiteral("SELECT Hpbh, S_SLUnit FROM PDMachiningMx WHERE BillGuid=:P1 ORDER BY Hpbh"), {key}, &lines);
    QStringList saved;
    for (lines.First(); !lines.Eof(); lines.Next())
        saved << QStringLiteral("%1 %2").arg(text(lines, "Hpbh")).arg(num(lines, "S_SLUnit"));
    EXPECT_EQ(saved, (QStringList{QStringLiteral("HP158 10"), QStringLiteral("HP160 2.5")}));
}

TEST_F(TaskServer, ProcessesAreDispatchedReportedAndTransferred)
{
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    billtest::BoxAnswers boxes(ui::IDYES);
    TDataSetQm *P = task->SqlProc;
    // Received 10, dispatched 6: 4 not dispatched; 4 good and 1 rejected leave 1 in work.
    ASSERT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(1)));
    P->Edit();
    task->Proc.S_Procing->setValue(6);
    EXPECT_DOUBLE_EQ(task->Proc.S_ProcNot.num(), 4);
    task->Proc.S_SLPass->setValue(4);
    task->Proc.S_SLReject1->setValue(1);
    EXPECT_DOUBLE_EQ(task->Proc.S_ProcUnf.num(), 1);
    EXPECT_TRUE(task->Proc.IsRunEnd->asBoolean());
    // A loss leaves what is in work alone; piece pay is the good pieces'.
    task->Proc.S_SLLose->setValue(1);
    EXPECT_DOUBLE_EQ(task->Proc.S_ProcUnf.num(), 1);
    EXPECT_DOUBLE_EQ(task->Proc.J_JEPiece.num(), 4 * 3.5);
    P->Post();
    // A transfer waits for the task to be saved.
    auto transfer = [&](double qty) -> QString {
        try {
            if (!P->Locate(QStringLiteral("IdCol"), db::Variant(1)))
                return QStringLiteral("no first process");
            task->TransferTo(QStringLiteral("P02"), qty);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_FALSE(transfer(3).isEmpty());
    task->QmBtnSave->click();
    const db::Variant key = task->Head.IdenGuid.text();
    auto stored = [&](const char *field, int step) {
        return value(QStringLiteral("SELECT %1 AS V FROM PDMachiningProc WHERE BillGuid=:P1 AND IdCol=:P2").arg(QLatin1String(field)),
                     {key.toString(), step});
    };
    // Transferred at once: 3 of the 4 good pieces, later 4 (not 7).
    EXPECT_TRUE(transfer(3).isEmpty());
    EXPECT_EQ(stored("S_SLReceive", 2), 3);
    EXPECT_EQ(stored("s_slTrans", 1), 3);
    EXPECT_TRUE(transfer(4).isEmpty());
    EXPECT_EQ(stored("S_SLReceive", 2), 4);
    EXPECT_EQ(stored("s_slTransNot", 1), 0);
    // Less than the next process already dispatched is refused.
    ASSERT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(2)));
    P->Edit();
    task->Proc.S_Procing->setValue(4);
    P->Post();
    task->QmBtnSave->click();
    EXPECT_TRUE(transfer(2).contains(QStringLiteral("移交数量不能小于工序")));
    EXPECT_EQ(stored("S_SLReceive", 2), 4);
    // The task is not made smaller than what was dispatched.
    task->SqlMaster->Edit();
    task->Head.S_SLUnit->setValue(3);
    const QString refused = error([&] { task->QmBtnSave->click(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("已派工数量"))) << refused.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT S_SL AS V FROM PDMachining WHERE IdenGuid=:P1"), {key.toString()}), 10);
}

// "工序移交" refuses an unsaved task and a process without good pieces
// before it asks anything, and asks nothing from the last process; from the
// first it offers every later process, the next one first, and keeps its
// dialog open when the quantity is below what the chosen process has
// dispatched.
TEST_F(TaskServer, TheTransferOffersTheLaterProcessesAndChecksBeforeItAsks)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    TDataSetQm *P = task->SqlProc;
    for (const auto &[step, field, qty] : {std::tuple{1, &task->Proc.S_SLPass, 4.0}, std::tuple{3, &task->Proc.S_Procing, 2.0}}) {
        ASSERT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(step)));
        set(*P, *field, qty);
        P->Post();
    }
    int asked = 0;
    QStringList offered;
    QString preset, presetQty, afterRefusal;
    bool openAfterRefusal = false;
    task->RunTransferDialog = [&](QDialog &dialog) {
        ++asked;
        auto *to = dialog.findChild<QComboBox *>(QStringLiteral("DBComboBoxProcTo"));
        auto *qty = dialog.findChild<QLineEdit *>(QStringLiteral("DBEditTransQty"));
        if (!to || !qty)
            return false;
        for (int i = 0; i < to->count(); ++i)
            offered << to->itemText(i) + u'=' + to->itemData(i).toString();
        preset = to->currentData().toString();
        presetQty = qty->text();
        dialog.show();
        keys::activate(&dialog);
        if (!QTest::qWaitFor([qty] { return QApplication::focusWidget() == qty; }, 5000))
            return false;
        keys::press(Qt::Key_Backtab);
        keys::press(Qt::Key_Down);
        keys::press(Qt::Key_Tab);
        keys::type(QStringLiteral("1"));
        keys::press(Qt::Key_Return);
        openAfterRefusal = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        afterRefusal = boxes.texts.isEmpty() ? QString() : boxes.texts.last();
        keys::type(QStringLiteral("3"));
        keys::press(Qt::Key_Return);
        return dialog.result() == QDialog::Accepted;
    };
    auto transferFrom = [&](int step) {
        EXPECT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(step)));
        return error([&] { task->QmBtnProcTrans->click(); });
    };
    EXPECT_FALSE(transferFrom(1).isEmpty()) << "an unsaved task";
    task->QmBtnSave->click();
    ASSERT_FALSE(task->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(transferFrom(2), QStringLiteral("没有可以移交的合格数量!"));
    EXPECT_EQ(transferFrom(3), QString());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(transferFrom(1), QString());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("组装=P02"), QStringLiteral("喷漆=P03")}));
    EXPECT_EQ(preset, QStringLiteral("P02"));
    EXPECT_EQ(presetQty, QStringLiteral("4"));
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(afterRefusal.contains(QStringLiteral("移交数量不能小于工序(喷漆)"))) << afterRefusal.toStdString();
    const QString key = task->Head.IdenGuid.text();
    auto stored = [&](const char *field, int step) {
        return value(QStringLiteral("SELECT %1 AS V FROM PDMachiningProc WHERE BillGuid=:P1 AND IdCol=:P2").arg(QLatin1String(field)), {key, step});
    };
    EXPECT_EQ(stored("S_SLReceive", 3), 3);
    EXPECT_EQ(stored("S_SLReceive", 2), 0);
    EXPECT_EQ(stored("s_slTrans", 1), 3);
}

TEST_F(TaskServer, TheDispatchDialogKeepsItsQuantityOnlyOnOK)
{
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    TDataSetQm *P = task->SqlProc;
    ASSERT_TRUE(P->Locate(QStringLiteral("IdCol"), db::Variant(1)));
    for (const char *button : {"QmBtn2", "QmBtn1"}) {
        task->RunDispatchDialog = [button](QDialog &dialog) {
            auto *qty = dialog.findChild<TDBNumberEditQm *>(QStringLiteral("DBEditProcing"));
            EXPECT_NE(qty, nullptr);
            if (qty) {
                qty->setText(QStringLiteral("7"));
                qty->setModified(true);
            }
            dialog.findChild<TQmBtn *>(QLatin1String(button))->click();
            return dialog.result() == QDialog::Accepted;
        };
        task->QmBtnProcStart->click();
    }
    // "返回" left nothing; "确定" kept 7 dispatched, 3 left, and the start time.
    EXPECT_DOUBLE_EQ(task->Proc.S_Procing.num(), 7);
    EXPECT_DOUBLE_EQ(task->Proc.S_ProcNot.num(), 3);
    EXPECT_FALSE(task->Proc.BeginDate->isNull());
}

// "主供应商" on the browse page lists the tasks whose product the supplier
// mainly supplies: the desks of the demo task come from G020.
TEST_F(TaskServer, TheBrowsePageFindsTasksByTheirProductsMainSupplier)
{
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    keys::activate(task);
    keys::pressAlt(Qt::Key_V, [task] { return task->DBEditQryGysMaster->isVisible(); });
    ASSERT_TRUE(task->DBEditQryGysMaster->isVisible());
    task->DBDateTimeEditBegin->setText(QStringLiteral("2026-01-01"));
    task->DBDATETimeEditEnd->setText(QStringLiteral("2030-12-31"));
    auto listed = [task](const QString &supplier) {
        task->DBEditQryGysMaster->setFocus(Qt::MouseFocusReason);
        task->DBEditQryGysMaster->selectAll();
        keys::type(supplier);
        EXPECT_TRUE(keys::pressAltOn(task->QmBtnSearch, Qt::Key_S));
        QStringList numbers;
        for (task->SqlMaster->First(); !task->SqlMaster->Eof(); task->SqlMaster->Next())
            numbers << task->Head.Hpbh.text();
        numbers.removeDuplicates();
        return numbers;
    };
    EXPECT_EQ(listed(QStringLiteral("G020")).contains(QStringLiteral("HP155")), true);
    for (const QString &product : listed(QStringLiteral("G020")))
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT GysMaster FROM Hpdan WHERE Hpbh=:P1"), {product}, QStringLiteral("GysMaster")).toString(),
                  QStringLiteral("G020"));
    EXPECT_EQ(listed(QStringLiteral("G005")), QStringList{});
}

TEST_F(TaskServer, ALineWithDrawnMaterialStays)
{
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    TDataSetQm *D = task->SqlDetail;
    D->FilterDisable();
    ASSERT_TRUE(locate(*D, "Hpbh", "HP159"));
    D->Edit();
    task->Lines.S_SLDrawRe->setValue(-1);
    D->Post();
    EXPECT_EQ(error([&] { task->QmBtnDeleteClick(task->QmBtnDelete); }), QStringLiteral("HP159物料已经有领料或退料不允许删除！"));
    EXPECT_EQ(D->RecordCount(), 3);
}

// A material the clerk adds by hand to a task of five, by keys: its quantity
// per product unit gives what the whole task needs, on screen and stored.
TEST_F(TaskServer, AMaterialTypedByHandIsNeededForTheWholeTask)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    keys::activate(task);
    keys::typeOver(task->DBEditItembh, QStringLiteral("HP031"));
    keys::typeOver(task->DBEditQty, QStringLiteral("5"));
    // The main window's F2 ("明细新增") clicks the form's add-line button.
    task->QmBtnAddNew->click();
    keys::type(QStringLiteral("HP158"));
    keys::press(Qt::Key_Return);
    TDataSetQm *D = task->SqlDetail;
    ASSERT_EQ(task->Lines.Hpbh.text(), QStringLiteral("HP158")) << boxes.texts.join(u'|').toStdString();
    // Past the unit, into the quantity per product unit.
    while (task->DBGridQm1->selectedField() && task->DBGridQm1->selectedField()->fieldName() != QLatin1String("S_SLSing")
           && task->DBGridQm1->selectedColumn() < task->DBGridQm1->columnCountEx() - 1)
        keys::press(Qt::Key_Return);
    keys::type(QStringLiteral("2"));
    keys::press(Qt::Key_Return);
    EXPECT_DOUBLE_EQ(task->Lines.S_SLUnit.num(), 10);
    keys::pressAlt(Qt::Key_S, [task] { return !task->HeaderIsNewRow(); });
    ASSERT_FALSE(task->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    TDataSetQm lines(nullptr, QStringLiteral("SavedLines"));
    OpenSQL(QStringLiteral("SELECT Hpbh, S_SLSing, S_SLUnit, S_SL FROM PDMachiningMx WHERE BillGuid=:P1"),
            {task->Head.IdenGuid.text()}, &lines);
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(text(lines, "Hpbh"), QStringLiteral("HP158"));
    EXPECT_DOUBLE_EQ(num(lines, "S_SLSing"), 2);
    EXPECT_DOUBLE_EQ(num(lines, "S_SLUnit"), 10);
    EXPECT_DOUBLE_EQ(num(lines, "S_SL"), 10);
}

// The task shows its product's pictures and the process pictures of the bill
// of materials it was made from, not pictures of its own.
TEST_F(TaskServer, TheTaskShowsItsProductsAndItsBillsPictures)
{
    QmFormDataLinkInitialize();
    QTemporaryDir dir;
    larktest::ChangeLocale([&](TMyLocale &l) { l.AccountCachePath = dir.path() + QStringLiteral("/cache/"); });
    const QString picture = dir.filePath(QStringLiteral("front.jpg"));
    QImage(40, 30, QImage::Format_RGB32).save(picture, "JPG");
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillPDMachining *task = taskOfTen();
    ASSERT_NE(task, nullptr);
    EXPECT_FALSE(task->QmImageProcess->QmBtnPicAdd->isEnabled());
    task->QmBtnSave->click();
    ASSERT_FALSE(task->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    const QString own = task->Head.IdenGuid.text();
    const QString bom = task->Head.LinkBomGuid.text();
    ASSERT_FALSE(bom.isEmpty());
    // A picture filed under the task, then moved to its bill, then to its goods.
    task->QmImageProcess->PictureOpenDialog = [&](bool) { return QStringList{picture}; };
    task->QmImageProcess->QmBtnPicAdd->setEnabled(true);
    task->QmImageProcess->QmBtnPicAddClick(nullptr);
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmFiles WHERE LinkGuid=:P1"), {own}), 1);
    const QString file = GetSQLValue(QStringLiteral("SELECT IdenGuid FROM QmFiles WHERE LinkGuid=:P1"), {own}, QStringLiteral("IdenGuid")).toString();
    const struct
    {
        QString moveTo;
        int product, process;
    } steps[] = {
        {QString(), 0, 0},
        {bom, 0, 1},
        {GetSQLValue(QStringLiteral("SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP155'"), {}, QStringLiteral("IdenGuid")).toString(), 1, 0},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.moveTo.toStdString());
        if (!step.moveTo.isEmpty())
            ExecSQL(QStringLiteral("UPDATE QmFiles SET LinkGuid=:P1 WHERE IdenGuid=:P2"), {step.moveTo, file});
        task->QmEventUpdateState(task->QmBtnTabSwitch);
        EXPECT_EQ(task->QmImageProduct->ImagePanel->ControlCount(), step.product);
        EXPECT_EQ(task->QmImageProcess->ImagePanel->ControlCount(), step.process);
    }
}

}  // namespace

// "调入订单" pressed by the clerk: the header shows the order it was made
// for (its own number, the customer's order number, its date and delivery
// date) in boxes the clerk cannot change, stores them, and shows the receipt
// into stock completed once the receipts brought in the whole quantity.
TEST_F(TaskServer, ATaskShowsTheOrderItIsMadeForAndWhenItsGoodsAreAllIn)
{
    const QString line = QStringLiteral(" WHERE Hpbh='HP155' AND BillGuid=(SELECT IdenGuid FROM XSOrder WHERE BillNo='XD202612100002')");
    const db::Variant delivery = GetSQLValue(QStringLiteral("SELECT Enddate FROM XSOrderMx") + line, {}, QStringLiteral("Enddate"));
    ExecSQL(QStringLiteral("UPDATE XSOrder SET UseNo='ZD-0042' WHERE BillNo='XD202612100002'; "
                           "UPDATE XSOrderMx SET KhOrderBillNo='PO-7788', Enddate='2026-12-24 00:00:00'")
            + line);
    const auto restore = qScopeGuard([&] {
        ExecSQL(QStringLiteral("UPDATE XSOrder SET UseNo='' WHERE BillNo='XD202612100002'; "
                               "UPDATE XSOrderMx SET KhOrderBillNo='', Enddate=:P1")
                    + line,
                {delivery});
    });
    auto *task = open<TBillPDMachining>("NBillPdMachining", "BillPDMachining");
    ASSERT_NE(task, nullptr);
    keys::activate(task);
    keys::typeOver(task->DBEditCustomer, QStringLiteral("K001"));
    larktest::whenShown<TSelectForm>(
        [](TSelectForm &dialog) {
            TDataSetQm *rows = dialog.SqlItem;
            for (rows->First(); !rows->Eof(); rows->Next())
                if (rows->FieldByName(QStringLiteral("BillNo")).asString() == QLatin1String("XD202612100002")
                    && rows->FieldByName(QStringLiteral("Hpbh")).asString() == QLatin1String("HP155"))
                    break;
            dialog.QmBtnOk->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active() && !dialog.SqlItem->Reading(); });
    task->QmBtnXSOrder->setFocus();
    keys::press(Qt::Key_Space);
    ASSERT_EQ(task->Head.LinkOrderNo.text(), QStringLiteral("XD202612100002"));

    const struct {
        const char *label, *caption, *edit;
        const char *shown;  // nullptr: the stored date
        bool readOnly;
    } boxes[] = {{"QmLabelOrder", "销售订单号", "DBEditOrder", "XD202612100002", true},
                 {"QmLabelOrderUseNo", "订单自定号", "DBEditOrderUseNo", "ZD-0042", true},
                 {"QmLabelKhOrder", "客户订单号", "DBEditKhOrder", "PO-7788", false},
                 {"QmLabelOrderDate", "订单日期", "DBDateOrder", nullptr, true},
                 {"QmLabelOrderEndDate", "订单交期", "DBDateOrderEnd", nullptr, true},
                 {"QmLabelPlan", "生产计划单", "DBEditPlan", "", true},
                 {"QmLabelPlanUseNo", "计划自定号", "DBEditPlanUseNo", "", true},
                 {"QmLabelCostPrice", "成本价", "DBEditCostPrice", nullptr, true}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.edit);
        auto *label = task->findChild<QLabel *>(QLatin1String(b.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(b.caption));
        auto *edit = task->findChild<QLineEdit *>(QLatin1String(b.edit));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->isReadOnly(), b.readOnly);
        if (b.shown)
            EXPECT_EQ(edit->text(), QString::fromUtf8(b.shown));
    }
    for (const char *date : {"DBDateOrder", "DBDateOrderEnd"})
        EXPECT_FALSE(task->findChild<QLineEdit *>(QLatin1String(date))->text().isEmpty()) << date;
    // The completion box takes no click: the receipts set it.
    auto *allIn = task->findChild<QCheckBox *>(QStringLiteral("DBCheckBoxRunEnd"));
    ASSERT_NE(allIn, nullptr);
    EXPECT_EQ(allIn->text(), QStringLiteral("验收入仓完毕"));
    // The dialog took the activation with it.
    keys::activate(task);
    allIn->setFocus();
    keys::press(Qt::Key_Space);
    EXPECT_FALSE(task->Head.RunEnd->asBoolean());

    task->Head.S_SLUnit->setValue(2);
    billtest::BoxAnswers answers(ui::IDYES);
    ASSERT_TRUE(keys::pressAltOn(task->QmBtnSave, Qt::Key_S));
    ASSERT_FALSE(task->HeaderIsNewRow()) << answers.texts.join(u'|').toStdString();
    TDataSetQm stored(nullptr, QStringLiteral("StoredTask"));
    OpenSQL(QStringLiteral("SELECT t.LinkOrderUseNo, t.KhOrderBillNo, t.LinkOrderNDate, t.LinkOrderEndDate, t.RunEnd, "
                           "o.NDate AS OrderDate, m.Enddate AS OrderEnd FROM PDMachining t "
                           "JOIN XSOrderMx m ON m.IdenGuid=t.LinkOrderGuid JOIN XSOrder o ON o.IdenGuid=m.BillGuid WHERE t.IdenGuid=:P1"),
            {task->Head.IdenGuid.value()}, &stored);
    ASSERT_EQ(stored.RecordCount(), 1);
    EXPECT_EQ(text(stored, "LinkOrderUseNo"), QStringLiteral("ZD-0042"));
    EXPECT_EQ(text(stored, "KhOrderBillNo"), QStringLiteral("PO-7788"));
    EXPECT_EQ(stored.FieldByName(QStringLiteral("LinkOrderNDate")).asDateTime(), stored.FieldByName(QStringLiteral("OrderDate")).asDateTime());
    EXPECT_EQ(stored.FieldByName(QStringLiteral("LinkOrderEndDate")).asDateTime(), stored.FieldByName(QStringLiteral("OrderEnd")).asDateTime());
    EXPECT_FALSE(stored.FieldByName(QStringLiteral("RunEnd")).asBoolean());

    // The production receipts bring both desks in (as their posting counts
    // them): the task, read again, shows the receipt completed.
    ExecSQL(QStringLiteral("UPDATE PDMachining SET S_SLFin=S_SL WHERE IdenGuid=:P1"), {task->Head.IdenGuid.value()});
    task->RereadBill();
    EXPECT_TRUE(task->Head.RunEnd->asBoolean());
    EXPECT_TRUE(allIn->isChecked());
}
