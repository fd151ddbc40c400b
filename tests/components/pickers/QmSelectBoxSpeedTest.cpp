// The goods lookup and the goods dialog on an account set of 100,000 goods:
// a typed code costs one request, and the dialog shows its first page
// through the grid's model, without a widget per row.
#include "components/TestApp.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "server/sql/SqlEngine.h"
#include "support/CountingChannel.h"
#include "support/ServerSuite.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The codes below are padded to six digits, so up to 999999 goods keep distinct codes; a larger
// number would repeat them.
constexpr int kGoods = 100000;

// The goods are loaded once for the suite, while each test gets its own channel, login and global
// objects. Tests must therefore leave the goods unchanged.
class SelectBoxSpeed : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        startSuiteServer([](const QString &data) {
            sql::SqlEngine engine(data);
            auto account = engine.account(QStringLiteral("LarkData"));
            // A recursive query counts from 1 to kGoods and derives every value from the number:
            // 54321 gives the code SP054321 and the barcode 6900000054321. The padding keeps
            // codes, barcodes and ids at a fixed length.
            account->execNative(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO Hpdan (Hpbh, Hpmc, py, LbType_Hp, HpUnit, UnitBarcode, BarcodeType, IdenGuid) "
                "SELECT 'SP' || substr('000000' || i, -6), '速度测试货品 ' || i, 'SDCSHP', '001-001-', '个', "
                "'69' || substr('00000000000' || i, -11), 9, '{' || substr('00000000' || i, -8) || "
                "'-0000-4000-8000-000000000000}' FROM n").arg(kGoods));
            // One basic unit with rate 1 for each generated goods, tied to it by HPIdenGuid. Its
            // own id reuses the eight digits after the brace, with 9000 in place of 8000 to keep
            // the two apart.
            account->execNative(QStringLiteral(
                "INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic, UnitStaple, UnitBarcode, IdenGuid) "
                "SELECT IdenGuid, '个', 1, 1, 0, UnitBarcode, '{' || substr(IdenGuid, 2, 8) || '-0000-4000-9000-000000000000}' "
                "FROM Hpdan WHERE Hpbh LIKE 'SP%'"));
        });
    }

    void SetUp() override
    {
        // Port 0 means that the server did not come up; stopping here shows its start error
        // instead of a row of failed requests.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        QmApplicationInitialize();
        *QmApplication = TQmApplication();
        // The order matters: the data module must exist to be bound to the channel, and the
        // channel needs its target before the proxies use it for the login.
        sysData = new TSysData;
        channel = new larktest::CountingChannel(QStringLiteral("SpeedChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), port);
        channel->setRequestTimeout(60000);
        sysData->BindChannelHandlers(channel);
        sysData->RODataSnapConnection.SetChannel(channel);
        LoginSrvProxy = CoQmLoginSrv::Create(&sysData->ROMessage, channel);
        DBSrvProxy = CoQmDBSrv::Create(&sysData->ROMessage, channel);
        LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("SYSTEM"), QString(), QString(),
                             QStringLiteral("LARKERP"), QStringLiteral("TESTPC"), QString());
        MyLocale.AccountDataBase = QStringLiteral("LarkData");
        MyLocale.LoginUserID = QStringLiteral("SYSTEM");
    }

    // Dialogs left open by a test go first, then the data module, and last the channel it was
    // bound to. The global locale fields are emptied so that the next test starts without a login.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TQmForm *>(w))
                delete w;
        delete sysData;
        delete channel;
        MyLocale.AccountDataBase.clear();
        MyLocale.LoginUserID.clear();
    }

    TSysData *sysData = nullptr;
    larktest::CountingChannel *channel = nullptr;
};

TEST_F(SelectBoxSpeed, ATypedGoodsCodeIsOneRequest)
{
    // Confirms through the view HpdanEx that all generated goods arrived, since a timing or
    // request count on a small set would prove nothing.
    ASSERT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS n FROM HpdanEx WHERE Hpbh LIKE 'SP%'"), QStringLiteral("n")).toInt(),
              kGoods);
    db::FieldDef code;
    code.name = QStringLiteral("Hpbh");
    code.type = db::FieldType::WideString;
    code.size = 30;
    TDataSetQm host;
    // The host is a data set in memory with the code field alone, so editing it adds no requests
    // of its own to the count.
    host.FieldDefs = {code};
    host.CreateDataSet();
    TDataSourceQm source;
    source.setDataSet(&host);
    TDBEditQm edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("Hpbh"));
    TQmSelectBox box;
    box.SourceDb = QStringLiteral("HpdanSelect");
    box.SourceKeys = QStringLiteral("Hpbh");
    box.QmAlias = QStringLiteral("HpdanSelect");
    box.setFocusControl(&edit);
    // Setting a field needs a current record, and the select box is connected before it so that it
    // sees the change.
    host.Append();

    // The first entry is a code, the second the barcode of goods 99999. Both must be resolved with
    // the same single request.
    for (const char *typed : {"SP054321", "6900000099999"}) {
        SCOPED_TRACE(typed);
        // The login and the checks above have already sent requests, so only the difference
        // counts.
        const int before = channel->requests;
        host.FieldByName(QStringLiteral("Hpbh")).setText(QString::fromLatin1(typed));
        EXPECT_EQ(channel->requests - before, 1);
    }
    // The barcode typed last has been replaced by the code of its goods.
    EXPECT_EQ(host.GetFieldValue(QStringLiteral("Hpbh")).toString(), QStringLiteral("SP099999"));
}

TEST_F(SelectBoxSpeed, TheGoodsDialogShowsItsFirstPageThroughTheModel)
{
    // Registered before the call below, which returns only when the dialog is closed. The second
    // function holds the cancel click back until the goods are loaded.
    whenShown<TSelectForm>([](TSelectForm &dialog) { dialog.QmBtnCancel->click(); },
                           [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    TSelectForm *dialog = SelectFormExecute(nullptr, QStringLiteral("HpdanSelect"), QString(), false, QString());
    // At least and not exactly, as goods outside the generated range count too. The dialog can
    // still be read after closing and is deleted in TearDown.
    EXPECT_GE(dialog->SqlItem->RecordCount(), kGoods);
    QAbstractItemModel *model = dialog->DBGridQm1->model();
    EXPECT_GE(model->rowCount(), kGoods);
    ASSERT_GT(model->columnCount(), 0);
    EXPECT_FALSE(model->data(model->index(0, 0)).toString().isEmpty()) << model->columnCount() << " " << model->headerData(0, Qt::Horizontal).toString().toStdString();
    // The grid's own parts, not one widget per row.
    EXPECT_LT(dialog->DBGridQm1->findChildren<QWidget *>().size(), 200);
}

}  // namespace
