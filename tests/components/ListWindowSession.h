#pragma once
// A larksrv shared by a suite, logged in as SYSTEM with the field set-up,
// grid columns and remote apply the program installs; and a list window over
// one data set of its dictionary.

#include "components/TestApp.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/DataSource.h"
#include "support/ClientServerSuite.h"
#include "support/GridColumns.h"

#include <QHeaderView>

// The goods list's form and grid: the frozen-column option is named after them.
struct ListWindow {
    QWidget form;
    TDataSetQm *rows;
    db::DataSource source;
    TDBGridQm *grid;

    explicit ListWindow(const QString &alias)
    {
        form.setObjectName(QStringLiteral("Item_Hpdan"));
        rows = new TDataSetQm(&form, QStringLiteral("SqlList"));
        rows->setQmAlias(alias);
        source.setDataSet(rows);
        grid = new TDBGridQm(&form);
        grid->setObjectName(QStringLiteral("DBGridQm1"));
        grid->setGeometry(0, 40, 1200, 400);
        grid->setDataSource(&source);
        grid->setFooterRowCount(1);
        form.setFixedSize(1220, 460);
        form.show();
        const QString sql =
            GetSQLValue(QStringLiteral("Select DBSQL From QmDBSetInfo Where DbName=") + SQLQuote(alias)).toString();
        rows->setCommandSQL(sql);
        rows->SetCommandText(sql);
    }
    void openWithColumns()
    {
        rows->Open();
        GridEx().InitGridColumns(grid);
    }
    QStringList visibleColumns() const { return larktest::VisibleGridColumns(*grid); }
};

// One login for the suite's tests.
class ListWindowSuite : public larktest::ClientServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        ClientServerSuite::SetUpTestSuite();
        if (port == 0)
            return;
        suiteData = loginClient();
        InstallGridEx();
    }
    static void TearDownTestSuite()
    {
        logoutClient(suiteData);
        DataSetFieldInitEvent = nullptr;
        ClientServerSuite::TearDownTestSuite();
    }
    void SetUp() override { QmApplication->PrViewCostPrice = true; }
    void TearDown() override {}

    static inline TSysData *suiteData = nullptr;
};
