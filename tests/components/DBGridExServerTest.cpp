// The goods list of the demo account set through the real larksrv: columns,
// rights and footers from its dictionary rows, and a saved layout that a
// client started afresh finds again.
#include "TestApp.h"
#include "components/DBGridEx.h"
#include "components/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

// Names the data set whose SQL is read from QmDBSetInfo. The last query of the layout test spells
// the same alias out in full, so the two must change together.
const QString kAlias = QStringLiteral("HpdanItemEdit");

// One list window: the goods rows of the alias in a grid set up from the dictionary.
struct ListWindow {
    // Members die in reverse order, so source goes before form, and grid, a child of form, goes
    // with it.
    QWidget form;
    TDataSetQm *rows;
    db::DataSource source;
    TDBGridQm *grid;

    // The rows are fetched before InitGridColumns runs, so the columns are built on a data set
    // that is already filled. The object names and the alias are fixed, so a second window looks
    // the same to code that finds things by name.
    ListWindow()
    {
        form.setObjectName(QStringLiteral("Item_Hpdan"));
        rows = new TDataSetQm(&form, QStringLiteral("SqlList"));
        rows->setQmAlias(kAlias);
        source.setDataSet(rows);
        grid = new TDBGridQm(&form);
        grid->setObjectName(QStringLiteral("DBGridQm1"));
        grid->setGeometry(0, 0, 1200, 400);
        grid->setDataSource(&source);
        grid->setFooterRowCount(1);
        form.setFixedSize(1220, 420);
        form.show();
        const QString sql =
            GetSQLValue(QStringLiteral("Select DBSQL From QmDBSetInfo Where DbName=") + SQLQuote(kAlias)).toString();
        rows->SQLGet(sql);
        GridEx().InitGridColumns(grid);
    }
    // Walks the positions on screen and maps each to its logical column, so a dragged column is
    // listed where the user sees it and hidden ones are left out.
    QStringList visibleColumns() const
    {
        QStringList out;
        for (int v = 0; v < grid->columnCountEx(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (grid->columnVisible(c))
                out << grid->column(c).fieldName;
        }
        return out;
    }
};

class GridExServer : public larktest::ServerSuite
{
protected:
    // The server has to be up before the login, which is given its port, and
    // QmApplicationInitialize has to run before SetUp writes to QmApplication.
    static void SetUpTestSuite()
    {
        ensureApp();
        startSuiteServer();
        QmApplicationInitialize();
        InstallGridEx();
        InstallQmApplyUpdates();
        sysData = larktest::LoginAsSystem(port);
    }
    // The session closes while its server still runs; the hooks are then cleared so that a later
    // suite in the process does not call them.
    static void TearDownTestSuite()
    {
        larktest::CloseClientSession(sysData);
        DataSetFieldInitEvent = nullptr;
        ApplyUpdatesRemoteEvent = nullptr;
        stopSuiteServer();
    }
    // The first test leaves this right switched off, so it is granted again before each test.
    void SetUp() override { QmApplication->PrViewCostPrice = true; }

    static inline TSysData *sysData = nullptr;
};

}  // namespace

TEST_F(GridExServer, TheGoodsListShowsItsDictionaryColumnsAndFooters)
{
    ListWindow w;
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

    // Adds the column up from the rows themselves, so the expected footer does not hang on the
    // demo figures. The loop ends past the last row, hence the setRecNo after it.
    double kcxx = 0;
    for (w.rows->First(); !w.rows->Eof(); w.rows->Next())
        kcxx += w.rows->FieldByName(QStringLiteral("KCXX")).asFloat();
    w.rows->setRecNo(3);
    w.grid->invalidateFooter();
    // This footer is the record number over the count: on row 3 of 25 it reads 3/25.
    EXPECT_EQ(w.grid->footerText(w.grid->columnOfField(QStringLiteral("Hpbh"))),
              QStringLiteral("3/%1").arg(w.rows->RecordCount()));
    EXPECT_EQ(w.grid->footerText(w.grid->columnOfField(QStringLiteral("KCXX"))),
              QStringLiteral("   ") + db::formatFloat(w.rows->FieldByName(QStringLiteral("KCXX")).displayFormat(), kcxx));

    // A user who may not see costs.
    QmApplication->PrViewCostPrice = false;
    // Rights are set before the window is built because its constructor sets up the columns.
    QmApplication->PrHideSupplier = true;
    ListWindow restricted;
    const QStringList shown = restricted.visibleColumns();
    EXPECT_FALSE(shown.contains(QStringLiteral("Cost_Price")));
    EXPECT_FALSE(shown.contains(QStringLiteral("D_JH")));
    EXPECT_FALSE(shown.contains(QStringLiteral("GysMaster")));
    EXPECT_TRUE(shown.contains(QStringLiteral("D_SJ0")));
    QmApplication->PrHideSupplier = false;
}

TEST_F(GridExServer, ASavedLayoutSurvivesANewClient)
{
    {
        ListWindow w;
        QHeaderView *header = w.grid->horizontalHeader();
        const int hpmc = w.grid->columnOfField(QStringLiteral("Hpmc"));
        const int hpbh = w.grid->columnOfField(QStringLiteral("Hpbh"));
        w.grid->setColumnWidth(hpmc, 222);
        // moveSection takes positions on screen: with Hpbh at 0 and Hpmc at 1 this is a move from
        // 1 to 0, which gives Hpmc, Hpbh, py.
        header->moveSection(header->visualIndex(hpmc), header->visualIndex(hpbh));
        QApplication::setActiveWindow(&w.form);
        w.grid->setFocus();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w.grid; }));
        GridEx().SaveGridFace(&w.form);
    }
    // The first window is already destroyed here. The new login is kept in sysData so that the
    // teardown closes it.
    larktest::CloseClientSession(sysData);
    sysData = larktest::LoginAsSystem(port);

    ListWindow again;
    EXPECT_EQ(again.visibleColumns().mid(0, 3), QStringList({"Hpmc", "Hpbh", "py"}));
    EXPECT_EQ(again.grid->column(again.grid->columnOfField(QStringLiteral("Hpmc"))).width, 222);
    // The dictionary holds the new order.
    EXPECT_EQ(GetSQLValue(QStringLiteral("Select Col_ID From QmDBSetStru Where DBName='HpdanItemEdit' and "
                                         "Col_Name='Hpmc'"))
                  .toInt(),
              1);
}
