// The rights statement on the real larksrv: a data folder made by --init,
// rights rows written into the account set, the check run through the shared
// dataset and the provider "DSPDBSrv".
#include "TestApp.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormDataLink.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmUserPowers.h"
#include "core/SysPublicFx.h"
#include "core/SysDataFx.h"

#include "core/QmFormFx.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QLabel>
#include <gtest/gtest.h>
#include <sqlite3.h>

// A form with a client dataset of each kind and one translated label.
class TServerForm : public TQmForm
{
    Q_OBJECT
public:
    using TQmForm::TQmForm;
    TDataSetQm *SqlMaster = nullptr;
    TDataSetQm *SqlOther = nullptr;
    QLabel *LabelName = nullptr;

protected:
    void SetupUi() override
    {
        setWindowTitle(QStringLiteral("窗口"));
        SqlMaster = new TDataSetQm(this, QStringLiteral("SqlMaster"));
        SqlOther = new TDataSetQm(this, QStringLiteral("SqlOther"));
        SqlOther->ProviderName = QStringLiteral("DSPOther");
        LabelName = new QLabel(QStringLiteral("名称"), this);
        LabelName->setObjectName(QStringLiteral("LabelName"));
    }
};

namespace {

// The account set's text collation: ASCII letters without case, trailing
// blanks ignored. Its keys must sort here as they do in the server.
int compareTexts(void *, int n1, const void *a, int n2, const void *b)
{
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    while (n1 > 0 && x[n1 - 1] == ' ')
        --n1;
    while (n2 > 0 && y[n2 - 1] == ' ')
        --n2;
    for (int i = 0; i < std::min(n1, n2); ++i) {
        const int cx = (x[i] >= 'A' && x[i] <= 'Z') ? x[i] + 32 : x[i];
        const int cy = (y[i] >= 'A' && y[i] <= 'Z') ? y[i] + 32 : y[i];
        if (cx != cy)
            return cx - cy;
    }
    return n1 - n2;
}

// Executes native statements on the account set's file while no server runs.
bool execNative(const QString &file, const QStringList &statements, QString *error)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    sqlite3_create_collation_v2(db, "LARKTEXT", SQLITE_UTF8, nullptr, compareTexts, nullptr);
    // The date columns' triggers name the server's normaliser; the rows
    // written here carry no dates, so it may leave values as they are.
    sqlite3_create_function_v2(
        db, "lark_datetime", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context *ctx, int, sqlite3_value **argv) { sqlite3_result_value(ctx, argv[0]); }, nullptr, nullptr,
        nullptr);
    for (const QString &sql : statements) {
        char *msg = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            *error = sql + QStringLiteral(": ") + QString::fromUtf8(msg);
            sqlite3_free(msg);
            sqlite3_close(db);
            return false;
        }
    }
    sqlite3_close(db);
    return true;
}

class RightsOnServer : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureTestApp();
        QmApplicationInitialize();
        startSuiteServer([](const QString &data) {
            // Users of both account generations (the demo's own users hold
            // rights of their own): the older one stores rights with a
            // two-character prefix in PowerID.
            QString error;
            const QString file = data + QStringLiteral("/LarkData.db");
            QStringList statements;
            if (!hasColumn(file, QStringLiteral("UserPower"), QStringLiteral("IsChecked")))
                statements << QStringLiteral("ALTER TABLE UserPower ADD COLUMN IsChecked bit NOT NULL DEFAULT 0");
            statements << QStringLiteral(
                "INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked, IdenGuid) VALUES "
                "('TESTER', '003NJXC-001MBillXS-', 'acOpen', 1, '{00000000-0000-0000-0000-000000000001}'),"
                "('TESTER', '003NJXC-002MBillXSTH-', 'acOpen', 0, '{00000000-0000-0000-0000-000000000002}'),"
                "('TESTER', '002NBase-001MItemXHpdan-', 'acOpen', 1, '{00000000-0000-0000-0000-000000000003}'),"
                "('TESTER', '001NSystem-005MSysUserManger-', 'acOpen', 1, '{00000000-0000-0000-0000-000000000004}'),"
                "('OLDUSER', '003NJXC-001MBillXS-', '01acOpen', 1, '{00000000-0000-0000-0000-000000000005}'),"
                "('OLDUSER', '002NBase-002MItem_Hpdan-', '01acOpen', 1, '{00000000-0000-0000-0000-000000000006}'),"
                // Two modules whose names end the same way; the clerk holds
                // the rights of the longer one only, the shorter one's unticked.
                "('CLERK', '005NReport-076MOTHER-030MQyCfPaySumHptype-', 'acOpen', 1, '{00000000-0000-0000-0000-000000000007}'),"
                "('CLERK', '005NReport-076MOTHER-030MQyCfPaySumHptype-', 'acPrint', 1, '{00000000-0000-0000-0000-000000000008}'),"
                "('CLERK', '002NBase-020MHPTYPE-', 'acEdit', 0, '{00000000-0000-0000-0000-000000000009}'),"
                "('CLERK', '009NTools-', 'acOpen', 1, '{00000000-0000-0000-0000-000000000010}')");
            statements << QStringLiteral(
                "INSERT INTO QmFormData (FormClass, ObjName, ObjClass, ObjC2052, ObjC1033, IdenGuid) VALUES "
                "('TServerForm', 'LabelName', 'TLabel', '名称', 'Name', '{00000000-0000-0000-0000-000000000011}'),"
                "('TServerForm', 'Caption', 'TServerForm', '服务器窗口', 'Server window', '{00000000-0000-0000-0000-000000000012}')");
            ASSERT_TRUE(execNative(file, statements, &error)) << error.toStdString();
        });
    }

    static bool hasColumn(const QString &file, const QString &table, const QString &column)
    {
        sqlite3 *db = nullptr;
        bool found = false;
        if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK) {
            sqlite3_stmt *st = nullptr;
            const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(table).toUtf8();
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    found = found || QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))
                                             .compare(column, Qt::CaseInsensitive) == 0;
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return found;
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        data = larktest::LoginAsSystem(port);
        QmFormDataLinkInitialize();
    }

    void TearDown() override
    {
        LoginSrvProxy->Logout();
        larktest::CloseClientSession(data);
    }

    TSysData *data = nullptr;
};

TEST_F(RightsOnServer, OpenRightPerUserVersionAndModule)
{
    struct Case
    {
        const char *version;
        const char *user;
        const char *module;
        bool expected;
    };
    const Case cases[] = {
        {"2019-03-01", "TESTER", "BillXS", true},
        {"2019-03-01", "TESTER", "BillXSTH", false},  // an unchecked row
        {"2019-03-01", "TESTER", "BillJH", false},    // no row
        {"2019-03-01", "TESTER", "SysUserManger", true},
        // "_" is a letter of the name: another module's right does not count.
        {"2019-03-01", "TESTER", "Item_Hpdan", false},
        {"2016-05-01", "OLDUSER", "BillXS", true},
        {"2016-05-01", "OLDUSER", "Item_Hpdan", true},
        {"2016-05-01", "OLDUSER", "BillXSTH", false},
        // A right belongs to the module of that very name, not to another
        // whose name merely ends the same way; a first-level module is one too.
        {"2019-03-01", "CLERK", "QyCfPaySumHptype", true},
        {"2019-03-01", "CLERK", "HPTYPE", false},
        {"2019-03-01", "CLERK", "Hptype", false},
        {"2019-03-01", "CLERK", "SumHptype", false},
        {"2019-03-01", "CLERK", "Tools", true},
        {"2019-03-01", "CLERK", "OTHER", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.user + " " + c.module);
        MyLocale.AccountVersion = QString::fromLatin1(c.version);
        EXPECT_EQ(QmApplication->CheckUserPower(QString::fromLatin1(c.module), QStringLiteral("acOpen"), false,
                                                QString::fromLatin1(c.user)),
                  c.expected);
    }

    // The rows of every right are those of the one module.
    MyLocale.AccountVersion = QStringLiteral("2019-03-01");
    EXPECT_FALSE(QmApplication->CheckUserPower(QStringLiteral("HPTYPE"), QString(), false, QStringLiteral("CLERK")));
    TDataSetQm rows(nullptr, QStringLiteral("SQLRights"));
    EXPECT_EQ(ReadUserPowers(QStringLiteral("HPTYPE"), QString(), rows, QStringLiteral("CLERK")), 1);
    EXPECT_EQ(rows.RecordCount(), 1);
    EXPECT_FALSE(TQmApplication::PowerRowChecked(rows, QStringLiteral("acOpen")));
    EXPECT_FALSE(TQmApplication::PowerRowChecked(rows, QStringLiteral("acPrint")));
    EXPECT_TRUE(QmApplication->CheckUserPower(QStringLiteral("QyCfPaySumHptype"), QString(), false, QStringLiteral("CLERK")));
    ReadUserPowers(QStringLiteral("QyCfPaySumHptype"), QString(), rows, QStringLiteral("CLERK"));
    EXPECT_EQ(rows.RecordCount(), 2);
    EXPECT_TRUE(TQmApplication::PowerRowChecked(rows, QStringLiteral("acPrint")));

    // Every right of a module: the older accounts drop the prefix.
    MyLocale.AccountVersion = QStringLiteral("2016-05-01");
    EXPECT_TRUE(QmApplication->CheckUserPower(QStringLiteral("BillXS"), QString(), false, QStringLiteral("OLDUSER")));
    ReadUserPowers(QStringLiteral("BillXS"), QString(), rows, QStringLiteral("OLDUSER"));
    EXPECT_EQ(rows.FieldByName(QStringLiteral("PowerID")).asString(), QStringLiteral("acOpen"));
}

TEST_F(RightsOnServer, NewFormsBindTheirDataSetsAndReadCaptionsFromTheServer)
{
    SetLanguageID(1033);
    auto *form = CreateForm(new TServerForm);
    SetLanguageID(2052);
    EXPECT_EQ(form->SqlMaster->ProviderName, QStringLiteral("DSPDBSrv"));
    EXPECT_EQ(form->SqlMaster->RemoteServer, &data->RODataSnapConnection);
    EXPECT_EQ(form->SqlOther->ProviderName, QStringLiteral("DSPOther"));
    EXPECT_EQ(form->SqlOther->RemoteServer, nullptr);
    EXPECT_EQ(form->LabelName->text(), QStringLiteral("Name"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Server window"));
    // The bound dataset opens through the provider.
    EXPECT_EQ(OpenSQL(QStringLiteral("SELECT UserID FROM UserInfo Where UserID=:P1"), {db::Variant(QStringLiteral("SYSTEM"))},
                      form->SqlMaster),
              1);
    delete form;
}

}  // namespace

#include "QmRightsServerTest.moc"
