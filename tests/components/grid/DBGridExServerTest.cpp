// The goods list of the demo account set through the real larksrv: columns,
// rights and footers from its dictionary rows, and a saved layout that a
// client started afresh finds again.
#include "components/ListWindowSession.h"
#include "core/QmAccountOption.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace {

// Opens the goods list window on a live server session and compares its grid with what the
// dictionary rows, the user's rights and the account options ask for. A GoodsList opens its rows
// and columns while it is constructed, so a right or an option has to be set before the window
// that should obey it is made. The tests share one session, held in suiteData, and what they store
// through it reaches windows opened later.
const QString kAlias = QStringLiteral("HpdanItemEdit");

// Usable as soon as it is constructed: no further call is needed before its rows and columns are
// read.
struct GoodsList : ListWindow {
    GoodsList() : ListWindow(kAlias) { openWithColumns(); }
};

using GridExServer = ListWindowSuite;

}  // namespace

TEST_F(GridExServer, TheGoodsListShowsItsDictionaryColumnsAndFooters)
{
    GoodsList w;
    // The footer check below moves to record 3, so an almost empty list must stop the test here.
    ASSERT_GT(w.rows->RecordCount(), 10);
    EXPECT_EQ(w.visibleColumns(),
              QStringList({"Hpbh", "Hpmc", "py", "Ggxh", "HpUnit", "UnitBarcode", "LbType_HpText", "HpBrandName",
                           "HpCalcTypeBase", "D_JH", "Cost_Price", "D_SJ0", "D_SJ1", "D_SJMember", "KCXX", "KCSX",
                           "GysMaster", "StopUse", "BZ_Hpdan"}));
    // The field set-up ran when the rows came: labels and sums from the same rows.
    EXPECT_EQ(w.rows->FieldByName(QStringLiteral("Hpmc")).displayLabel(), QStringLiteral("货品名称"));
    const int hpmc = w.grid->columnOfField(QStringLiteral("Hpmc"));
    EXPECT_EQ(w.grid->column(hpmc).title, QStringLiteral("货品名称"));
    const int stop = w.grid->columnOfField(QStringLiteral("StopUse"));
    EXPECT_EQ(w.grid->column(stop).pickList, QStringList({"否", "是"}));

    // The expected sum is added up by walking the rows. The walk ends at Eof, so the cursor is set
    // to record 3 afterwards, before the position footer is read.
    double kcxx = 0;
    for (w.rows->First(); !w.rows->Eof(); w.rows->Next())
        kcxx += w.rows->FieldByName(QStringLiteral("KCXX")).asFloat();
    w.rows->setRecNo(3);
    w.grid->invalidateFooter();
    EXPECT_EQ(w.grid->footerText(w.grid->columnOfField(QStringLiteral("Hpbh"))),
              QStringLiteral("3/%1").arg(w.rows->RecordCount()));
    // A sum footer is three spaces and the total in the field's own display format, so the
    // expected text follows the format the dictionary gave the field.
    EXPECT_EQ(w.grid->footerText(w.grid->columnOfField(QStringLiteral("KCXX"))),
              QStringLiteral("   ") + db::formatFloat(w.rows->FieldByName(QStringLiteral("KCXX")).displayFormat(), kcxx));

    // A user who may not see costs.
    QmApplication->PrViewCostPrice = false;
    QmApplication->PrHideSupplier = true;
    // Built after both flags are set, because the columns are chosen during construction.
    GoodsList restricted;
    const QStringList shown = restricted.visibleColumns();
    EXPECT_FALSE(shown.contains(QStringLiteral("Cost_Price")));
    EXPECT_FALSE(shown.contains(QStringLiteral("D_JH")));
    EXPECT_FALSE(shown.contains(QStringLiteral("GysMaster")));
    // A sale price stays visible, which shows that the two rights take away only their own
    // columns.
    EXPECT_TRUE(shown.contains(QStringLiteral("D_SJ0")));
    QmApplication->PrHideSupplier = false;
}

TEST_F(GridExServer, ASavedLayoutSurvivesANewClient)
{
    {
        // The window has a block of its own, so it is destroyed before the session it was opened
        // on is closed.
        GoodsList w;
        QHeaderView *header = w.grid->horizontalHeader();
        const int hpmc = w.grid->columnOfField(QStringLiteral("Hpmc"));
        const int hpbh = w.grid->columnOfField(QStringLiteral("Hpbh"));
        w.grid->setColumnWidth(hpmc, 222);
        // moveSection works on visual positions while columnOfField gives logical indexes, so both
        // are translated first.
        header->moveSection(header->visualIndex(hpmc), header->visualIndex(hpbh));
        QApplication::setActiveWindow(&w.form);
        w.grid->setFocus();
        // SaveGridFace is given the form and no grid, so the test first makes sure that the grid
        // really holds the focus.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w.grid; }));
        GridEx().SaveGridFace(&w.form);
    }
    larktest::CloseClientSession(suiteData);
    // The new login replaces the closed one in suiteData, because the window below and the later
    // tests work through it.
    suiteData = larktest::LoginAsSystem(port);

    GoodsList again;
    EXPECT_EQ(again.visibleColumns().mid(0, 3), QStringList({"Hpmc", "Hpbh", "py"}));
    EXPECT_EQ(again.grid->column(again.grid->columnOfField(QStringLiteral("Hpmc"))).width, 222);
    // The dictionary holds the new order.
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select Col_ID From QmDBSetStru Where DBName='HpdanItemEdit' and "
                                         "Col_Name='Hpmc'"))
                  .toInt(),
              1);
}

TEST_F(GridExServer, FrozenColumnsAndSortMarkersComeBack)
{
    SysDataSet(QStringLiteral("SqlAccountOption"))->Open();
    // Made before the window, since the grid's set-up is what binds this object's command.
    TSysPublic *pub = CreateSysPublic();
    SetOption(QStringLiteral("Item_Hpdan.DBGridQm1.FrozenCols"), QStringLiteral("2"));
    {
        GoodsList w;
        EXPECT_EQ(w.grid->frozenColumns(), 2);

        // The index's fields get their markers; the sort can be taken off again.
        db::IndexDef def;
        def.name = QStringLiteral("ByName");
        def.fields = QStringLiteral("Hpmc;Hpbh");
        // descFields names those of the index fields that run downwards: Hpmc stays ascending and
        // gives {hpmc, false}, Hpbh gives {hpbh, true}.
        def.descFields = QStringLiteral("Hpbh");
        w.rows->AddIndex(def);
        w.rows->setIndexName(QStringLiteral("ByName"));
        // Called by hand because the index was added after the window had set up its columns.
        GridEx().InitGridSortMark(w.grid);
        const int hpmc = w.grid->columnOfField(QStringLiteral("Hpmc"));
        const int hpbh = w.grid->columnOfField(QStringLiteral("Hpbh"));
        EXPECT_EQ(w.grid->sortMarkers(), (std::vector<grid::SortMarker>{{hpmc, false}, {hpbh, true}}));
        QApplication::setActiveWindow(&w.form);
        w.grid->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w.grid; }));
        EXPECT_TRUE(GridEx().CleaGridSortMarkUpdate(nullptr));
        w.rows->setSort(QStringLiteral("Hpmc"));
        // The shared-services form's command, bound when the grid was set up.
        pub->CleaGridSsortMark->trigger();
        EXPECT_TRUE(w.grid->sortMarkers().empty());
        EXPECT_EQ(w.rows->Sort(), QString());
        EXPECT_FALSE(GridEx().CleaGridSortMarkUpdate(nullptr));
    }
    // A count that does not fit the grid is not taken.
    SetOption(QStringLiteral("Item_Hpdan.DBGridQm1.FrozenCols"), QStringLiteral("19"));
    // 19 is the full number of columns the list shows to a user with all rights; the window then
    // opens with none frozen.
    GoodsList wide;
    EXPECT_EQ(wide.grid->frozenColumns(), 0);
    // The option outlives the window, so it goes back to 0 for the lists opened later.
    SetOption(QStringLiteral("Item_Hpdan.DBGridQm1.FrozenCols"), QStringLiteral("0"));
}
