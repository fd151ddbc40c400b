// The routing's step order and checks, the production plan's open order
// quantities after save and delete, and the arithmetic of plans and
// processes, on a real larksrv with the demo workshop.

#include "ProductionSupport.h"

#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "production/BillCsMachProjectFr.h"
#include "production/BillHpWorkLineFr.h"
#include "production/ProductionRules.h"

using namespace prodtest;

namespace {

class PlanServer : public ProductionServer
{
protected:
    static double orderLine(const char *field, const char *product)
    {
        return value(QStringLiteral("SELECT m.%1 AS V FROM XSOrderMx m JOIN XSOrder o ON o.IdenGuid=m.BillGuid "
                                    "WHERE o.BillNo='XD202612100002' AND m.Hpbh=:P1")
                         .arg(QLatin1String(field)),
                     {QString::fromLatin1(product)});
    }
};

TEST_F(PlanServer, RoutingStepsKeepTheirOrderWithoutGaps)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *routing = open<TBillHpWorkLine>("NBillhpWorkLine", "BillHpWorkLine");
    ASSERT_NE(routing, nullptr);
    salestest::typeInto(routing->DBEditItembh, QStringLiteral("HP156"));
    TDataSetQm *D = routing->SqlDetail;
    for (const char *proc : {"P01", "P02", "P03", "P04"}) {
        D->Append();
        D->FieldByName(QStringLiteral("WorkProcBh")).setValue(QString::fromLatin1(proc));
        D->FieldByName(QStringLiteral("WorkCenterBh")).setValue(QStringLiteral("WC01"));
        D->Post();
    }
    auto order = [D] {
        QStringList steps;
        for (int i = 1; i <= D->RecordCount(); ++i)
            steps << (D->Locate(QStringLiteral("IdCol"), db::Variant(i)) ? D->FieldByName(QStringLiteral("WorkProcBh")).asString() : QStringLiteral("?"));
        return steps.join(u',');
    };
    EXPECT_EQ(order(), QStringLiteral("P01,P02,P03,P04"));
    // The first step up and the last down stay; P03 up changes places with P02.
    ASSERT_TRUE(D->Locate(QStringLiteral("IdCol"), db::Variant(1)));
    routing->QmBtnMoveUpClick(routing->QmBtnMoveUp);
    ASSERT_TRUE(D->Locate(QStringLiteral("IdCol"), db::Variant(4)));
    routing->QmBtnMoveDownClick(routing->QmBtnMoveDown);
    EXPECT_EQ(order(), QStringLiteral("P01,P02,P03,P04"));
    ASSERT_TRUE(D->Locate(QStringLiteral("WorkProcBh"), db::Variant(QStringLiteral("P03"))));
    routing->QmBtnMoveUpClick(routing->QmBtnMoveUp);
    EXPECT_EQ(order(), QStringLiteral("P01,P03,P02,P04"));
    // Deleting step 2 of 4 leaves 1, 2, 3 in their old order.
    ASSERT_TRUE(D->Locate(QStringLiteral("IdCol"), db::Variant(2)));
    D->Delete();
    EXPECT_EQ(order(), QStringLiteral("P01,P02,P04"));
    // A supplier makes the step an outside one; clearing it makes it inside again.
    D->Edit();
    D->FieldByName(QStringLiteral("OutSupplier")).setValue(QStringLiteral("G012"));
    routing->QmSelectBoxOutSupplierSetTextAfter(&D->FieldByName(QStringLiteral("OutSupplier")), QStringLiteral("G012"));
    EXPECT_EQ(D->FieldByName(QStringLiteral("IsOutProc")).asInteger(), 1);
    D->FieldByName(QStringLiteral("OutSupplier")).setValue(QString());
    routing->QmSelectBoxOutSupplierSetTextAfter(&D->FieldByName(QStringLiteral("OutSupplier")), QString());
    EXPECT_EQ(D->FieldByName(QStringLiteral("IsOutProc")).asInteger(), 0);
    // A step without work centre is refused and nothing is saved.
    D->FieldByName(QStringLiteral("WorkCenterBh")).setValue(QString());
    D->Post();
    const double before = value(QStringLiteral("SELECT COUNT(*) AS V FROM HpWorkLine"));
    EXPECT_EQ(error([&] { routing->QmBtnSave->click(); }), GetLangText(QStringLiteral("BillHpWorkLine3")));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpWorkLine")), before);
    D->Edit();
    D->FieldByName(QStringLiteral("WorkCenterBh")).setValue(QStringLiteral("WC02"));
    D->Post();
    routing->QmBtnSave->click();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpWorkLineMx m JOIN HpWorkLine h ON h.IdenGuid=m.BillGuid WHERE h.Hpbh='HP156'")), 3);
}

// A worker's code typed into a step's cell brings his name and department
// (he is no salesman); the routing saved by Alt+S keeps them.
TEST_F(PlanServer, AStepsWorkerTypedIntoItsCellBringsHisNameAndDepartment)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    PendingBillNo = QStringLiteral("GY202612010001");
    auto *routing = open<TBillHpWorkLine>("NBillhpWorkLine", "BillHpWorkLine");
    ASSERT_NE(routing, nullptr);
    ASSERT_EQ(text(*routing->SqlMaster, "BillNo"), QStringLiteral("GY202612010001"));
    keys::activate(routing);
    TDataSetQm *D = routing->SqlDetail;
    TDBGridQm *grid = routing->DBGridQm1;
    ASSERT_TRUE(D->Locate(QStringLiteral("IdCol"), db::Variant(2)));
    const int column = grid->columnOfField(QStringLiteral("WorkerBh"));
    ASSERT_GE(column, 0);
    grid->setFocus(Qt::MouseFocusReason);
    grid->setSelectedColumn(column);
    keys::type(QStringLiteral("W005"));
    keys::press(Qt::Key_Return);
    EXPECT_EQ(text(*D, "WorkerBh"), QStringLiteral("W005"));
    EXPECT_EQ(text(*D, "WorkerName"), QStringLiteral("蒋文"));
    EXPECT_EQ(text(*D, "RyDept"), QStringLiteral("007-"));
    EXPECT_EQ(text(*D, "RyDeptText"), QStringLiteral("装配车间"));
    const QString step = text(*D, "IdenGuid");
    auto stored = [&step](const char *field) {
        return GetSQLValue(QStringLiteral("SELECT %1 FROM HpWorkLineMx WHERE IdenGuid=:P1").arg(QLatin1String(field)), {step}, QLatin1String(field)).toString();
    };
    keys::pressAlt(Qt::Key_S, [&] { return stored("WorkerBh") == QStringLiteral("W005"); });
    EXPECT_EQ(stored("WorkerBh"), QStringLiteral("W005")) << boxes.texts.join(u'|').toStdString();
    EXPECT_EQ(stored("WorkerName"), QStringLiteral("蒋文"));
    EXPECT_EQ(stored("RyDept"), QStringLiteral("007-"));
    EXPECT_EQ(stored("RyDeptText"), QStringLiteral("装配车间"));
}

TEST_F(PlanServer, PlanLinesTakeWhatTheOrderHasNotPlanned)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *plan = open<TBillCsMachProject>("NBillCsMachProject", "BillCsMachProject");
    ASSERT_NE(plan, nullptr);
    TDataSetQm rows(nullptr, QStringLiteral("OrderRows"));
    selection(rows, "PDMachiningSelectXSOrder", QStringLiteral("XSOrder.BillNo='XD202612100002'"));
    std::vector<db::Bookmark> all;
    for (rows.First(); !rows.Eof(); rows.Next())
        all.push_back(rows.GetBookmark());
    ASSERT_EQ(all.size(), 2u);
    // The shelves are planned already; the desks come in once, with their open twenty.
    EXPECT_EQ(plan->TakeOrderLines(rows, all), 1);
    EXPECT_EQ(plan->TakeOrderLines(rows, all), 0);
    TDataSetQm *D = plan->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 1);
    EXPECT_EQ(plan->Lines.Hpbh.text(), QStringLiteral("HP155"));
    EXPECT_DOUBLE_EQ(plan->Lines.S_SL.num(), 20);
    plan->QmBtnSave->click();
    EXPECT_EQ(orderLine("S_MachPlanned", "HP155"), 20);
    EXPECT_EQ(orderLine("S_MachPlanNot", "HP155"), 0);
    EXPECT_FALSE(plan->Head.IsPlanEnd.flag());
    // More than the order left is refused, and the order keeps its figures.
    D->Edit();
    plan->Lines.S_SLUnit->setValue(25);
    D->Post();
    EXPECT_TRUE(error([&] { plan->QmBtnSave->click(); }).contains(QStringLiteral("超过销售订单未计划数量")));
    EXPECT_EQ(orderLine("S_MachPlanned", "HP155"), 20);
    plan->QmBtnCancelClick(plan->QmBtnCancel);
    // A deleted plan line gives the order its quantity back.
    D->FilterDisable();
    ASSERT_EQ(D->RecordCount(), 1);
    plan->QmBtnDeleteClick(plan->QmBtnDelete);
    plan->QmBtnSave->click();
    EXPECT_EQ(orderLine("S_MachPlanned", "HP155"), 0);
    EXPECT_EQ(orderLine("S_MachPlanNot", "HP155"), 20);
}

TEST_F(PlanServer, APlanLineGivenToProductionStays)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The shelves' plan line, ten of which a task took.
    ExecSQL(QStringLiteral("UPDATE CsMachProjectMx SET S_PDMachSL=10 WHERE Hpbh='HP156'"));
    auto *plan = open<TBillCsMachProject>("NBillCsMachProject", "BillCsMachProject");
    ASSERT_NE(plan, nullptr);
    plan->BillEventBillGoto(QStringLiteral("JP202612100001"));
    TDataSetQm *D = plan->SqlDetail;
    ASSERT_EQ(D->RecordCount(), 1);
    EXPECT_EQ(error([&] { plan->QmBtnDeleteClick(plan->QmBtnDelete); }),
              GetLangTextFmt(QStringLiteral("TRI_A_CsMachProjectMx2"), {QStringLiteral("HP156")}));
    // Whoever deletes it by hand, the database keeps it.
    EXPECT_FALSE(error([] { ExecSQL(QStringLiteral("DELETE FROM CsMachProjectMx WHERE Hpbh='HP156'")); }).isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM CsMachProjectMx WHERE Hpbh='HP156'")), 1);
}

TEST(ProductionRules, PlansAndProcesses)
{
    // A plan is arranged once its lines all went to tasks, outsourcing or assembly.
    EXPECT_TRUE(prod::PlanArranged(100, 60, 40, 0));
    EXPECT_FALSE(prod::PlanArranged(100, 60, 30, 0));
    EXPECT_TRUE(prod::PlanArranged(100, 0, 0, 100));
    // Received 100, dispatched 30: 70 not dispatched; 20 good and 5 rejected leave 5 in work.
    EXPECT_DOUBLE_EQ(prod::ProcNotDispatched(100, 30), 70);
    EXPECT_DOUBLE_EQ(prod::ProcNotDispatched(10, 30), 0);
    EXPECT_DOUBLE_EQ(prod::ProcUnfinished(30, 20, 5, 0), 5);
    EXPECT_TRUE(prod::ProcReported(0, 3, 0, 0));
    EXPECT_FALSE(prod::ProcReported(0, 0, 0, 0));
    // Quantity per unit of product with wastage, and the amount with it.
    EXPECT_DOUBLE_EQ(prod::PerUnitWithWastage(10, 10, 5, 4), 1.05);
    EXPECT_DOUBLE_EQ(prod::PerUnitWithWastage(10, -3, 0, 4), 10);
    EXPECT_DOUBLE_EQ(prod::AmountWithWastage(20, 5), 21);
    EXPECT_DOUBLE_EQ(prod::AmountWithWastage(20, 0), 20);
}

}  // namespace
