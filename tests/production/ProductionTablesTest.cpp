// The production windows name their columns through handles: the data sets
// their windows open bring every column of their tables, found when they
// open, and the selections they take lines from every column the windows
// read of them.

#include "ProductionSupport.h"

#include "production/BillCsMachProjectFr.h"
#include "production/BillCsMachiningFr.h"
#include "production/BillHpWorkLineFr.h"
#include "production/BillHpListStruFr.h"
#include "production/BillPDMachStockFr.h"
#include "production/BillPEMachStockFr.h"
#include "production/BillPEMachiningFr.h"
#include "production/BillPePieceRateFr.h"
#include "production/BillPeRewardFr.h"
#include "production/BillPeWageFr.h"
#include "production/ProductionSelections.h"

using namespace prodtest;

namespace {

// Opens the production windows through their main-window commands and asks fields::missing which
// column handles found no column, expecting an empty list for each table. Two tests do this for
// the bill windows' own data sets. The third needs no window: it opens the selections as plain
// data sets, binds the handle structs to them and makes the same check. The order is the same
// throughout: data set open first, handles looked at second. The fixture adds nothing to
// ProductionServer, whose TearDown deletes the bill forms a test left open.
class ProductionTables : public ProductionServer
{
};

TEST_F(ProductionTables, TheWindowsFindEveryColumnOfTheirTables)
{
    // Stands before the first window opens, so that a message box raised on the way is answered
    // with yes instead of waiting for a clerk.
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *plan = open<TBillCsMachProject>("NBillCsMachProject", "BillCsMachProject");
    auto *receipt = open<TBillPdMachStock>("NBillPdMachStock", "BillPdMachStock");
    auto *bom = open<TBillHpListStru>("NBillHpListStru", "BillHpListStru");
    auto *order = open<TBillPEMachining>("NBillPEMachining", "BillPEMachining");
    auto *back = open<TBillPEMachStock>("NBillPEMachStock", "BillPEMachStock");
    auto *report = open<TBillPePieceRate>("NBillPePieceRate", "BillPePieceRate");
    auto *sheet = open<TBillPeWage>("NBillPeWage", "BillPeWage");
    auto *reward = open<TBillPeReward>("NBillPeReward", "BillPeReward");
    // open gives nullptr when the command isn't found, doesn't open, or the form is of another
    // class; the test has to end here, since the lines below dereference all eight.
    ASSERT_TRUE(plan && receipt && bom && order && back && report && sheet && reward);
    // The Rag handles are checked as well, so their data sets must be open by then; one that is
    // already active is left alone. The list's type is spelled out because the two pointers differ
    // in class and would not deduce to one.
    for (TQmBillBase *bill : std::initializer_list<TQmBillBase *>{plan, receipt})
        if (!bill->SqlRag->Active())
            bill->SqlRag->Open();
    // The lists are worked out while this array is filled, so whatever has to be open must be open
    // above it. Of the reward window only the lines are checked.
    const struct
    {
        const char *table;
        QStringList missing;
    } tables[] = {
        {"CsMachProject", fields::missing(plan->Head.all())},   {"CsMachProjectMx", fields::missing(plan->Lines.all())},
        {"CsMachProjectRag", fields::missing(plan->Rag.all())}, {"PDMachStock", fields::missing(receipt->Head.all())},
        {"PDMachStockMx", fields::missing(receipt->Lines.all())}, {"PDMachStockRag", fields::missing(receipt->Rag.all())},
        {"HpListStru", fields::missing(bom->Head.all())},       {"HpListStruMx", fields::missing(bom->Lines.all())},
        {"PEMachining", fields::missing(order->Head.all())},    {"PEMachiningMx", fields::missing(order->Lines.all())},
        {"PEMachStock", fields::missing(back->Head.all())},     {"PEMachStockMx", fields::missing(back->Lines.all())},
        {"PePiecerate", fields::missing(report->Head.all())},   {"PePiecerateMx", fields::missing(report->Lines.all())},
        {"PeWage", fields::missing(sheet->Head.all())},         {"PeWageMx", fields::missing(sheet->Lines.all())},
        {"PeRewardMx", fields::missing(reward->Lines.all())},
    };
    // EXPECT rather than ASSERT, so one run reports every table with a gap, named by t.table.
    for (const auto &t : tables)
        EXPECT_EQ(t.missing, QStringList()) << t.table;
}

// The routing and the outsourcing order name their columns through their
// tables' handles: header, steps or products, and the planned materials.
TEST_F(ProductionTables, TheRoutingAndTheOutsourcingOrderFindEveryColumnOfTheirTables)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *routing = open<TBillHpWorkLine>("NBillhpWorkLine", "BillHpWorkLine");
    auto *order = open<TBillCsMachining>("NBillCsMachining", "BillCsMachining");
    ASSERT_TRUE(routing && order);
    // Unlike the Rag sets above, the materials are not opened here: the window itself must have
    // done it, or the test ends before reading their handles.
    ASSERT_TRUE(order->SqlDetailMx->Active());
    const struct
    {
        const char *table;
        QStringList missing;
    } tables[] = {
        {"HpWorkLine", fields::missing(routing->Head.all())},    {"HpWorkLineMx", fields::missing(routing->Lines.all())},
        {"CsMachining", fields::missing(order->Head.all())},     {"CsMachiningMx", fields::missing(order->Lines.all())},
        {"CsMachiningMx2", fields::missing(order->Materials.all())},
    };
    for (const auto &t : tables)
        EXPECT_EQ(t.missing, QStringList()) << t.table;
}

// A selection the code reads by handles brings every column of its struct.
TEST_F(ProductionTables, TheSelectionsBringTheColumnsTheWindowsRead)
{
    TDataSetQm orders(nullptr, QStringLiteral("Orders"));
    // With an empty condition the dictionary's statement runs as it stands, without an added " and
    // ". Rows don't matter here, as a result without rows still has its columns.
    selection(orders, "PDMachiningSelectXSOrder", QString());
    selections::OrderLine order;
    order.Bind(orders);
    EXPECT_EQ(fields::missing(order.all()), QStringList());
    TDataSetQm plans(nullptr, QStringLiteral("Plans"));
    selection(plans, "CsMachiningSelectProject", QString());
    selections::PlanLine plan;
    plan.Bind(plans);
    EXPECT_EQ(fields::missing(plan.all()), QStringList());
    TDataSetQm processes(nullptr, QStringLiteral("Processes"));
    selection(processes, "PDMachiningProcSelect", QString());
    selections::TaskProcess process;
    process.Bind(processes);
    EXPECT_EQ(fields::missing(process.all()), QStringList());
    TDataSetQm items(nullptr, QStringLiteral("WageItems"));
    // This statement is written out here and not taken from QmDBSetInfo, so the check compares
    // WageItem with these five columns.
    OpenSQL(QStringLiteral("select col_caption,col_captionuser,Col_Name,col_VisibleSys,Col_visibleingrid from qmdbsetstru where dbname=:P1"),
            {QStringLiteral("PeWageMx")}, &items);
    // At least one row must describe PeWageMx; the three selections above are not held to this.
    ASSERT_FALSE(items.IsEmpty());
    selections::WageItem item;
    item.Bind(items);
    EXPECT_EQ(fields::missing(item.all()), QStringList());
}

}  // namespace
