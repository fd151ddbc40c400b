// The read-only rules of a bill and the stock panel's warehouse as tables of
// cases, and the colours of the stock warning rows.

#include "BillTestSupport.h"

#include "core/QmModulePower.h"
#include "documents/QmBillPower.h"
#include "documents/QyStockWarnFr.h"

#include <QTabBar>

#include <gtest/gtest.h>

using namespace billtest;

namespace {

// One row of the table: state changes a fresh editable bill, so a row names only what differs from
// it, and readOnly is the expected verdict. The what text serves as the failure message.
struct ReadOnlyCase
{
    const char *what;
    std::function<void(TBillReadOnlyInput &)> state;
    bool readOnly;
};

// Builds a bill that passes the checks exercised by the table, so the verdict starts as editable
// and a single change can flip it. RgCkbh1, RgCkType, StoredAuditing, UserVoid and ItemBh keep
// their defaults; a new condition in BillReadOnly may need a passing value here, or rows expecting
// false would fail for an unrelated reason.
TBillReadOnlyInput savedOwnBill()
{
    TBillReadOnlyInput in;
    in.Saved = true;
    in.OwnBill = true;
    in.acBillEditSelf = in.acBillEditOther = true;
    // The closing day itself is still open: the rows below expect 46000 to be editable and 45999
    // to be read-only, so the comparison is a strict less-than.
    in.AccountDateMax = 46000;  // the last closing day
    in.NDate = 46010;
    in.MasterAlias = QStringLiteral("XS");
    in.HasAuditing = true;
    in.CalcVoid = true;
    in.HasCkbh = true;
    // Matched against RgCkbh1, whose entries work as prefixes: CK01 is accepted by "CK0;CK9"
    // through CK0 but not by CK02. With RgCkbh1 unset there is no restriction.
    in.Ckbh = QStringLiteral("CK01");
    in.FormName = QStringLiteral("BillXS");
    return in;
}

TEST(BillReadOnlyRules, PerStateAndRight)
{
    // The rows also fix how the rules combine. Ownership picks which edit right counts, so
    // another's bill stays editable without acBillEditSelf. A new bill skips the edit rights but
    // not the warehouse check. The distribution exception needs both RgCkType 1 and the form
    // BillPSDepute, with ItemBh naming the user's branch; the last two rows each drop one of the
    // first two conditions and become read-only again.
    const std::vector<ReadOnlyCase> cases = {
        {"an own saved bill", [](auto &) {}, false},
        {"an own bill without the right to edit own bills", [](auto &in) { in.acBillEditSelf = false; }, true},
        {"another's bill without the right to edit others'", [](auto &in) { in.OwnBill = false; in.acBillEditOther = false; }, true},
        {"another's bill with that right", [](auto &in) { in.OwnBill = false; in.acBillEditSelf = false; }, false},
        {"a new bill without edit rights", [](auto &in) { in.Saved = false; in.acBillEditSelf = in.acBillEditOther = false; }, false},
        {"dated on the closing day", [](auto &in) { in.NDate = 46000; }, false},
        {"dated the day before the closing day", [](auto &in) { in.NDate = 45999; }, true},
        {"a bill of materials before the closing day", [](auto &in) { in.NDate = 45999; in.MasterAlias = QStringLiteral("HPListStru"); }, false},
        {"an audited bill", [](auto &in) { in.StoredAuditing = true; }, true},
        {"a voided bill, also for its maker", [](auto &in) { in.UserVoid = QStringLiteral("SYSTEM"); }, true},
        {"a void column without the void feature", [](auto &in) { in.UserVoid = QStringLiteral("SYSTEM"); in.CalcVoid = false; }, false},
        {"a warehouse of the user", [](auto &in) { in.RgCkbh1 = QStringLiteral("CK0;CK9"); }, false},
        {"another warehouse", [](auto &in) { in.RgCkbh1 = QStringLiteral("CK02"); }, true},
        {"another warehouse, also on a new bill", [](auto &in) { in.Saved = false; in.RgCkbh1 = QStringLiteral("CK02"); }, true},
        {"another warehouse on a distribution form to the user's branch",
         [](auto &in) { in.RgCkbh1 = QStringLiteral("CK02"); in.RgCkType = 1; in.FormName = QStringLiteral("BillPSDepute"); in.ItemBh = QStringLiteral("CK02"); },
         false},
        {"the same with the branch kind 0",
         [](auto &in) { in.RgCkbh1 = QStringLiteral("CK02"); in.FormName = QStringLiteral("BillPSDepute"); in.ItemBh = QStringLiteral("CK02"); },
         true},
        {"another warehouse on an ordinary form with branch kind 1",
         [](auto &in) { in.RgCkbh1 = QStringLiteral("CK02"); in.RgCkType = 1; in.ItemBh = QStringLiteral("CK02"); }, true},
    };
    for (const ReadOnlyCase &c : cases) {
        // Rebuilt for each row, so that changes made by one row cannot leak into the next.
        TBillReadOnlyInput in = savedOwnBill();
        c.state(in);
        EXPECT_EQ(BillReadOnly(in), c.readOnly) << c.what;
    }
}

// An empty result means that stock is not narrowed to one warehouse. The base input would show all
// warehouses, and each later row changes it to reach another outcome.
TEST(BillStockPanel, WarehouseOfTheLine)
{
    struct Case
    {
        const char *what;
        std::function<void(TBillInvenInput &)> state;
        const char *warehouse;
    };
    // Two rows show precedence. Lines without a warehouse give an empty result even though
    // RgViewAllInven is off, and the return form gives CK09 even though the user may see all
    // stock.
    const std::vector<Case> cases = {
        {"a user who may see all stock, with a stock grid: all warehouses", [](auto &) {}, ""},
        {"... until the current warehouse is checked", [](auto &in) { in.StockCurrChecked = true; }, "CK01"},
        {"a user who may not see all stock", [](auto &in) { in.RgViewAllInven = false; }, "CK01"},
        {"no stock grid", [](auto &in) { in.HasStockGrid = false; }, "CK01"},
        {"lines without warehouse", [](auto &in) { in.LinesHaveCkbh = false; in.RgViewAllInven = false; }, ""},
        {"a return of distribution: the receiving warehouse", [](auto &in) { in.FormName = QStringLiteral("BillPSReinforceTh"); }, "CK09"},
    };
    for (const Case &c : cases) {
        TBillInvenInput in;
        in.FormName = QStringLiteral("BillXS");
        // Differs from the line's CK01, so the result shows which of the two fields it was taken
        // from.
        in.Ckbhto = QStringLiteral("CK09");
        in.LinesHaveCkbh = true;
        in.LineCkbh = QStringLiteral("CK01");
        in.RgViewAllInven = true;
        in.HasStockGrid = true;
        c.state(in);
        EXPECT_EQ(BillInvenWarehouse(in), QString::fromLatin1(c.warehouse)) << c.what;
    }
}

TEST(StockWarning, CellColoursMarkBrokenLimits)
{
    // Qt needs an application object before widgets exist, and this test creates a window further
    // down.
    ensureApp();
    db::ClientDataSet row;
    row.FieldDefs = {num("S_KCSL2", 4), num("KCXX", 4), num("KCSX", 4), num("CKXX", 4), num("CKSX", 4),
                     num("S_OrderUnf", 4), num("S_SLNew", 4)};
    row.CreateDataSet();
    row.Append();
    // The limits contradict each other on purpose: with a stock of 5, the lower limit 10 and the
    // upper limit 3 are both broken in one row, while the warehouse limits 2 and 8 are both kept.
    for (const auto &[name, v] : std::vector<std::pair<const char *, double>>{
             {"S_KCSL2", 5}, {"KCXX", 10}, {"KCSX", 3}, {"CKXX", 2}, {"CKSX", 8}, {"S_OrderUnf", 4}, {"S_SLNew", 4}})
        row.FieldByName(QLatin1String(name)).setValue(v);
    row.Post();
    EXPECT_EQ(StockWarnCellColours(QStringLiteral("KCXX"), row).background, QColor(Qt::red)) << "below the lower limit";
    EXPECT_EQ(StockWarnCellColours(QStringLiteral("KCSX"), row).background, QColor(Qt::red)) << "above the upper limit";
    // An invalid QColor means that no colour was chosen, so the cell keeps its normal look.
    EXPECT_FALSE(StockWarnCellColours(QStringLiteral("CKXX"), row).background.isValid());
    EXPECT_FALSE(StockWarnCellColours(QStringLiteral("CKSX"), row).background.isValid());
    EXPECT_EQ(StockWarnCellColours(QStringLiteral("S_OrderUnf"), row).fontColor, QColor(Qt::green));
    EXPECT_FALSE(StockWarnCellColours(QStringLiteral("S_KCSL2"), row).background.isValid());

    // The four ranges of the window as row filters: all, negative, below the
    // goods' limit (this row), below the warehouse's limit.
    row.FieldDefs.append(num("S_SL", 4));
    std::unique_ptr<TQyStockWarn> warn(CreateForm(new TQyStockWarn));
    // Indexed by tab. The amounts 5 and 3 are both positive, so the negative range hides the row;
    // both are below KCXX 10, so the third shows it; both are above CKXX 2, so the fourth hides
    // it.
    const QList<int> shown = {1, 0, 1, 0};
    // Reuses the definitions from above, with S_SL appended beforehand; they must be complete
    // before CreateDataSet builds the columns.
    warn->SqlDataSet1->FieldDefs = row.FieldDefs;
    warn->SqlDataSet1->CreateDataSet();
    warn->SqlDataSet1->Append();
    for (const auto &[name, v] : std::vector<std::pair<const char *, double>>{
             {"S_KCSL2", 5}, {"KCXX", 10}, {"CKXX", 2}, {"S_SL", 3}})
        warn->SqlDataSet1->FieldByName(QLatin1String(name)).setValue(v);
    warn->SqlDataSet1->Post();
    auto *tabs = warn->findChild<QTabBar *>(QStringLiteral("TabControl1"));
    // Asserted rather than expected, because the loop indexes four tabs and four expected counts.
    ASSERT_EQ(tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
        tabs->setCurrentIndex(i);
        // RecordCount has to follow the filter of the selected tab, since the data set itself
        // holds one row throughout.
        EXPECT_EQ(warn->SqlDataSet1->RecordCount(), shown[i]) << tabs->tabText(i).toStdString();
    }
}

TEST(BillRights, RowsSetTheFlagsWithTheirRenamesAndInvertedMeanings)
{
    ensureApp();
    // Builds a rights table from pairs of PowerID and IsChecked and converts it into a new
    // TQmModulePower, so every call starts from that class's defaults.
    auto load = [](const std::vector<std::pair<const char *, const char *>> &rows, int rgCkType) {
        db::ClientDataSet rights;
        rights.FieldDefs = {text("PowerID", 30), text("PowerReadOnlyMx", 200), text("IsChecked", 1)};
        rights.CreateDataSet();
        for (const auto &[id, checked] : rows) {
            rights.Append();
            rights.FieldByName(QStringLiteral("PowerID")).setValue(QString::fromLatin1(id));
            rights.FieldByName(QStringLiteral("IsChecked")).setValue(QString::fromLatin1(checked));
            // Comparing through QByteArray compares the characters; two plain char pointers would
            // compare addresses. This right carries a list of fields in its own column instead of
            // a mere yes or no.
            if (QByteArray(id) == "acReadOnlyMx")
                rights.FieldByName(QStringLiteral("PowerReadOnlyMx")).setValue(QStringLiteral("D_DJ;ZK"));
            rights.Post();
        }
        auto power = std::make_unique<TQmModulePower>();
        BillPowerFromRows(*power, rights, rgCkType);
        return power;
    };
    // Without rows, ordinary rights stay off while acPriceEdit stays on, because its row has the
    // opposite sense.
    auto none = load({}, 0);
    EXPECT_FALSE(none->acNew);
    EXPECT_TRUE(none->acPriceEdit) << "price editing is taken away by a checked row only";
    EXPECT_FALSE(none->acBillViewOther);

    // Covers the renames acRptEdit to acEditRpt and acReAuditing to acAuditingRe, the inverted
    // acPriceEdit, and a row that is present but unchecked, which must leave acEdit off.
    auto p = load({{"acNew", "1"}, {"acEdit", "0"}, {"acRptEdit", "1"}, {"acReAuditing", "1"}, {"acPriceEdit", "1"},
                   {"acBillViewOther", "1"}, {"acReadOnlyMx", "1"}, {"acXsCash", "1"}},
                  0);
    EXPECT_TRUE(p->acNew);
    EXPECT_FALSE(p->acEdit);
    EXPECT_TRUE(p->acEditRpt);
    EXPECT_TRUE(p->acAuditingRe);
    EXPECT_FALSE(p->acPriceEdit);
    EXPECT_TRUE(p->acBillViewOther);
    EXPECT_EQ(p->acReadOnlyMx, QStringLiteral("D_DJ;ZK"));
    EXPECT_TRUE(p->acXsCash);
    // The same checked row turned the flag on above with kind 0, so here it is the branch kind 1
    // that overrides it.
    EXPECT_FALSE(load({{"acRptEdit", "1"}}, 1)->acEditRpt) << "users kept to branches design no reports";
}

}  // namespace
