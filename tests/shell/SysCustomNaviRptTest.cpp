// The favourite-report dialog and its grid against the real larksrv: a data
// folder made by --init and a login as SYSTEM.
#include "ShellTestApp.h"

#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmFormDataLink.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "platform/db/DataSource.h"
#include "components/grid/DBGridQm.h"
#include "platform/grid/GridModel.h"
#include "shell/SysCustomNaviRptFr.h"
#include "shell/SysPathfr.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

class SysCustomNaviRptFixture : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureShellApp();
        startSuiteServer();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        sysData = larktest::LoginAsSystem(port);
        SysPublicInitialize();
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return ui::IDOK;
        });
        CreateSysPublic();
    }

    void TearDown() override
    {
        ui::setMessageBoxHandler(previousBox);
        larktest::CloseClientSession(sysData);
    }

    static bool serverFlag(const QString &key)
    {
        return GetSQLValue(QStringLiteral("SELECT IsNaviRptShow FROM QmModule WHERE Key_=:P1"), {db::Variant(key)},
                           QString())
            .toBool();
    }

    TSysData *sysData = nullptr;
    ui::MessageBoxHandler previousBox;
    QStringList boxes;
};


int columnOf(const grid::GridModel &model, const QString &field)
{
    return model.columnOfField(field);
}

} // namespace

TEST_F(SysCustomNaviRptFixture, OpensTheModulesAndShowsTheFavourites)
{
    TDataSetQm *module = SysPublic->SqlQmModule;
    ASSERT_FALSE(module->Active());
    std::unique_ptr<TSysCustomNaviRpt> dialog(CreateForm(new TSysCustomNaviRpt));
    EXPECT_TRUE(module->Active()) << "a closed module dataset is opened";
    EXPECT_EQ(module->QmAlias(), QStringLiteral("QmModule"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("常用报表设置"));
    EXPECT_EQ(dialog->DBComboBoxReport->currentData().toString(), QString());

    // The favourites only: every row shown carries the flag, and the server agrees on the count.
    grid::GridModel *model = dialog->GridModel;
    const int flag = columnOf(*model, QStringLiteral("IsNaviRptShow"));
    ASSERT_GE(flag, 0);
    const int favourites =
        GetSQLValue(QStringLiteral("SELECT COUNT(*) AS N FROM QmModule WHERE IsNaviRptShow<>0"), QString()).toInt();
    ASSERT_GE(favourites, 1);
    EXPECT_EQ(model->rowCount(), favourites);
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(model->data(model->index(r, flag), Qt::CheckStateRole).toInt(), Qt::Checked) << r;
    EXPECT_EQ(model->data(model->index(0, flag), Qt::DisplayRole), QVariant()) << "a flag is a tick, not a text";
    EXPECT_FALSE(model->data(model->index(0, columnOf(*model, QStringLiteral("Key_")))).toString().isEmpty());
    EXPECT_EQ(module->RecNo(), 1) << "painting does not move the cursor";
    EXPECT_TRUE(model->flags(model->index(0, flag)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(model->headerData(flag, Qt::Horizontal).toString().isEmpty());
}

TEST_F(SysCustomNaviRptFixture, ReportGroupFilterAndTheFlagReachesTheServerWhenTheRowIsLeft)
{
    EXPECT_EQ(TSysCustomNaviRpt::ReportFilter(QString()), QStringLiteral("IsNaviRptShow =true"));
    EXPECT_EQ(TSysCustomNaviRpt::ReportFilter(QStringLiteral("005NReport-031NInven-")),
              QStringLiteral("Key_ ='005NReport-031NInven-*' and Parent <>'005NReport-'"));

    std::unique_ptr<TSysCustomNaviRpt> dialog(CreateForm(new TSysCustomNaviRpt));
    TDataSetQm *module = SysPublic->SqlQmModule;
    // A report group: its modules without the group rows themselves.
    dialog->DBComboBoxReport->addItem(QStringLiteral("reports"), QStringLiteral("005NReport-"));
    dialog->DBComboBoxReport->setCurrentIndex(dialog->DBComboBoxReport->count() - 1);
    grid::GridModel *model = dialog->GridModel;
    ASSERT_GE(model->rowCount(), 2);
    const int keyCol = columnOf(*model, QStringLiteral("Key_"));
    const int flag = columnOf(*model, QStringLiteral("IsNaviRptShow"));
    for (int r = 0; r < model->rowCount(); ++r) {
        ASSERT_TRUE(model->moveTo(r));
        EXPECT_TRUE(module->FieldByName(QStringLiteral("Key_")).asString().startsWith(QStringLiteral("005NReport-")));
        EXPECT_NE(module->FieldByName(QStringLiteral("Parent")).asString(), QStringLiteral("005NReport-"));
    }

    // Tick a module that is not a favourite, then leave its row through the grid.
    int row = -1;
    for (int r = 0; r < model->rowCount() && row < 0; ++r)
        if (model->data(model->index(r, flag), Qt::CheckStateRole).toInt() == Qt::Unchecked)
            row = r;
    ASSERT_GE(row, 0);
    const QString key = model->data(model->index(row, keyCol)).toString();
    ASSERT_FALSE(serverFlag(key));
    dialog->DBGridQM1->setCurrentIndex(model->index(row, 0));
    ASSERT_TRUE(model->setData(model->index(row, flag), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(model->data(model->index(row, flag), Qt::CheckStateRole).toInt(), Qt::Checked);
    dialog->DBGridQM1->setCurrentIndex(model->index(row == 0 ? 1 : 0, 0));
    EXPECT_TRUE(serverFlag(key)) << "leaving the row applied the flag";
    EXPECT_EQ(dialog->DBGridQM1->currentIndex().row(), row == 0 ? 1 : 0) << "the grid stays where it went";
    EXPECT_EQ(module->RecNo(), (row == 0 ? 1 : 0) + 1);

    // The favourites now include it.
    dialog->DBComboBoxReport->setCurrentIndex(0);
    bool found = false;
    for (int r = 0; r < model->rowCount(); ++r)
        found = found || model->data(model->index(r, keyCol)).toString() == key;
    EXPECT_TRUE(found);

    // Unticked on the row still current: closing the dialog does not lose it.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, keyCol)).toString() == key) {
            dialog->DBGridQM1->setCurrentIndex(model->index(r, 0));
            ASSERT_TRUE(model->setData(model->index(r, flag), Qt::Unchecked, Qt::CheckStateRole));
        }
    dialog->close();
    EXPECT_FALSE(serverFlag(key));
    EXPECT_EQ(boxes, QStringList());

    // Ticked on the row still current and confirmed with OK: it is kept too.
    // No longer a favourite, the module shows under its group again.
    dialog->DBComboBoxReport->setCurrentIndex(dialog->DBComboBoxReport->count() - 1);
    int ticked = 0;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->data(model->index(r, keyCol)).toString() == key) {
            dialog->DBGridQM1->setCurrentIndex(model->index(r, 0));
            ASSERT_TRUE(model->setData(model->index(r, flag), Qt::Checked, Qt::CheckStateRole));
            ++ticked;
        }
    ASSERT_EQ(ticked, 1);
    dialog->QmBtnOk->click();
    EXPECT_TRUE(serverFlag(key));
    EXPECT_EQ(boxes, QStringList());
}

TEST_F(SysCustomNaviRptFixture, TheMainCommandOpensTheDialogModally)
{
    RegisterFormClass<TSysCustomNaviRpt>();
    QString seen;
    // The opener reads from the server in a local event loop before the dialog
    // is modal, so a one-shot timer can fire too early and leave the dialog open.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (auto *dialog = qobject_cast<TSysCustomNaviRpt *>(QApplication::activeModalWidget())) {
            seen = dialog->windowTitle();
            dialog->reject();
        }
    });
    poll.start(10);
    // The open right is the opener's business (its own tests); without a
    // right type the class lookup and the modal path are what is left.
    EXPECT_EQ(QmApplication->OpenForm(QStringLiteral("TSysCustomNaviRpt"), QString(), 0), nullptr);
    EXPECT_EQ(seen, QStringLiteral("常用报表设置"));
    EXPECT_TRUE(SysPublic->SqlQmModule->Active());
}

TEST_F(SysCustomNaviRptFixture, ReportGroupsComeFromTheDesktop)
{
    QWidget main;
    TSysPath *desktop = CreateForm(new TSysPath(&main));
    desktop->DBComboBoxReport->clear();
    desktop->DBComboBoxReport->addItem(QStringLiteral("常用报表"), QString());
    desktop->DBComboBoxReport->addItem(QStringLiteral("2.库存报表"), QStringLiteral("005NReport-031NInven-"));
    SetApplicationMainForm(&main);
    std::unique_ptr<TSysCustomNaviRpt> dialog(CreateForm(new TSysCustomNaviRpt));
    SetApplicationMainForm(nullptr);
    QComboBox *box = dialog->DBComboBoxReport;
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(1), QStringLiteral("2.库存报表"));
    EXPECT_EQ(box->itemData(1).toString(), QStringLiteral("005NReport-031NInven-"));
    EXPECT_EQ(box->currentIndex(), 0);
    box->setCurrentIndex(1);
    EXPECT_EQ(SysPublic->SqlQmModule->Filter(),
              QStringLiteral("Key_ ='005NReport-031NInven-*' and Parent <>'005NReport-'"));
}
