// The new account-set wizard against a real larksrv: its checks on the
// names and the date, and the account set the server makes, logged into.
#include "support/TestPaths.h"
#include "admin/AdminSuite.h"
#include "admin/SysAccountCreateFr.h"
#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmFormClasses.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/FormUtils.h"
#include "support/WhenShown.h"

#include <QFile>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>

namespace {

using larktest::press;
using larktest::ShownBoxes;
using larktest::type;
using AccountCreate = larktest::AdminSuite;

// Runs the wizard; `step` drives it while it is shown.
bool runWizard(const std::function<void(TSysAccountCreate &)> &step)
{
    // The step is registered before ShowModal, because that call returns only once the wizard has
    // closed and nothing after it could still drive the form.
    larktest::whenShown<TSysAccountCreate>(step);
    TQmForm *form = CreateFormOfClass(*FindFormClass(QStringLiteral("TSysAccountCreate")), nullptr);
    const bool ok = form->ShowModal() == ui::mrOk;
    form->Free();
    return ok;
}

struct NameCase
{
    // One wrong entry on the names page: the texts to type, the day of the month to choose, the
    // message expected and the object name of the field that must hold the focus afterwards.
    const char *dbName, *accName, *corpName;
    int day;
    const char *refusal;  // message key, or the literal text
    const char *focused;
};

// Each case spoils one entry and keeps the others acceptable, so the message and the focused field
// can be traced to that entry. The wizard must stay on the names page and finally be cancelled.
TEST_F(AccountCreate, ThePageOfNamesRefusesWhatTheServerCouldNotTake)
{
    // The name larkdata differs from the existing LarkData in case alone, so the duplicate check
    // has to ignore case. Shop7 is a free, well-formed name for the cases that test something
    // else.
    const NameCase cases[] = {
        {" ", "新店", "新店", 1, "SysAccountCreate12", "DBEditDBName"},
        {"Shop7", " ", "新店", 1, "SysAccountCreate12", "DBEditAccName"},
        {"12ab", "新店", "新店", 1, "SysAccountCreate13", "DBEditDBName"},
        {"Shop7", "演示帐套", "新店", 1, "SysAccountCreate15", "DBEditAccName"},
        {"larkdata", "新店", "新店", 1, "SysAccountCreate_DatabaseAlrea", "DBEditDBName"},
        {"Shop7", "新店", " ", 1, "SysAccountCreate16", "DBEditCorpName"},
        {"Shop7", "新店", "新店", 2, "帐套启用日期只能是1日", "DateTimePicker1"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.refusal);
        ShownBoxes boxes;
        QString focus;
        int page = -1;
        EXPECT_FALSE(runWizard([&](TSysAccountCreate &w) {
            press(&w, "QmBtnNext");
            // The company name first: leaving it proposes it as the account set's name.
            type(&w, "DBEditCorpName", QString::fromUtf8(c.corpName));
            // With the focus already moved here, the case's own text is typed after any proposal
            // and has the last word, the blank name included.
            w.DBEditAccName->setFocus();
            type(&w, "DBEditAccName", QString::fromUtf8(c.accName));
            type(&w, "DBEditDBName", QString::fromUtf8(c.dbName));
            const QDate first = w.DateTimePicker1->date();
            EXPECT_EQ(first, QDate(QDate::currentDate().year(), 1, 1));
            // Day 1 adds nothing to the proposed 1 January; day 2 adds one day and gives 2
            // January, which is refused.
            w.DateTimePicker1->setDate(first.addDays(c.day - 1));
            press(&w, "QmBtnNext");
            // Page and focus are copied out before Cancel, since runWizard frees the form before
            // the checks below run.
            page = w.PageControl1->currentIndex();
            focus = w.focusWidget() ? w.focusWidget()->objectName() : QString();
            press(&w, "QmBtnCancel");
        }));
        EXPECT_EQ(page, 1);
        EXPECT_EQ(focus, QString::fromUtf8(c.focused));
        ASSERT_EQ(boxes.texts.size(), 1);
        // A message with a placeholder is compared up to its first %s, because the box shows the
        // name filled in there. The date case gives the literal text in place of a key, so this
        // relies on GetLangText handing such a text back unchanged.
        EXPECT_TRUE(boxes.texts[0].startsWith(GetLangText(QString::fromUtf8(c.refusal)).section(QStringLiteral("%s"), 0, 0)))
            << boxes.texts[0].toStdString();
    }
}

// Follows one account set from the proposed names through the wizard to the database file, the
// account list and a login, then compares its tables with the seed files.
TEST_F(AccountCreate, ANewAccountSetHoldsTheSchemaAndNoDemoFirm)
{
    ShownBoxes boxes;
    bool created = runWizard([&](TSysAccountCreate &w) {
        // The proposal carries the current year and month: in March 2026 it reads NUV202603.
        EXPECT_EQ(w.DBEditDBName->text(), QStringLiteral("NUV") + QDate::currentDate().toString(QStringLiteral("yyyyMM")));
        press(&w, "QmBtnNext");
        // The spaces are there to be removed: after Next the field must read ab12, which is also
        // the name of the database file checked below.
        type(&w, "DBEditDBName", QStringLiteral(" ab 12"));
        // Leaving the company name proposes it as the account set's name.
        type(&w, "DBEditCorpName", QStringLiteral("西湖商贸"));
        // The exit handler is called directly, so the proposal is in place before the focus moves
        // and the next check reads it.
        w.DBEditCorpNameExit();
        w.DBEditAccName->setFocus();
        EXPECT_EQ(w.DBEditAccName->text(), QStringLiteral("西湖商贸"));
        // Deliberately different from the company name, so that the queries on AcName and CorpName
        // below would notice the two being swapped.
        type(&w, "DBEditAccName", QStringLiteral("西湖店"));
        press(&w, "QmBtnNext");
        EXPECT_EQ(w.DBEditDBName->text(), QStringLiteral("ab12"));
        EXPECT_EQ(w.PageControl1->currentIndex(), 2);
        EXPECT_FALSE(w.QmBtnNext->isEnabled());
        press(&w, "QmBtnCreate");
        // If creation failed, the wizard is still open; cancelling it lets ShowModal return, and
        // the test fails on the result instead of waiting forever.
        if (w.isVisible())
            press(&w, "QmBtnCancel");
    });
    EXPECT_TRUE(created);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(GetLangText(QStringLiteral("SysAccountCreate_Ok")).left(6)));
    EXPECT_TRUE(QFileInfo::exists(QDir(server->dataDir()).filePath(QStringLiteral("ab12.db"))));
    // The account list is addressed by its full name, as the session moves to the new account set
    // only with the login below.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT AcName FROM AccMaster.dbo.AccountInfo WHERE DataName='ab12'")).toString(),
              QStringLiteral("西湖店"));

    // Logged into, it has its company, its start date, SYSTEM with his
    // rights, the program's own tables filled, and no demo rows.
    LoginSrvProxy->Login(QStringLiteral("ab12"), QStringLiteral("SYSTEM"), QString(), QString(), QStringLiteral("LARKERP"),
                         QStringLiteral("TESTPC"), QString());
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT CorpName FROM QmAccountinfo")).toString(), QStringLiteral("西湖商贸"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT NDate FROM QmBalance")).toQDateTime().date(),
              QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM UserInfo")).toInt(), 1);
    EXPECT_GT(GetSQLValue(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID='SYSTEM' AND IsChecked=1")).toInt(), 100);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM UserPower WHERE UserID<>'SYSTEM'")).toInt(), 0);
    for (const char *table : {"QmMessages", "QmModule", "QmDBSetStru", "QmPower", "QmModulePower", "No_BillID"})
        EXPECT_GT(GetSQLValue(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    const QDir demo((larktest::sourceDir() + QStringLiteral("/server/seed/demo")));
    // A seed file is named after its table, so the base name of the file serves directly as the
    // table in the query.
    for (const QString &file : demo.entryList({QStringLiteral("*.txt")})) {
        const QString table = QFileInfo(file).completeBaseName();
        // These three are left out of the row count: UserInfo and QmAccountinfo are checked by
        // their contents above, QmAccountOption by a single option after the loop.
        if (table == QLatin1String("UserInfo") || table == QLatin1String("QmAccountOption") || table == QLatin1String("QmAccountinfo"))
            continue;
        // A demo table the account seed fills too (the default register) keeps only the account's rows.
        int accountRows = 0;
        QFile account((larktest::sourceDir() + QStringLiteral("/server/seed/account/")) + file);
        // Without an account seed file the count stays 0, and the table must be empty.
        if (account.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(account.readAll()).split(u'\n', Qt::SkipEmptyParts);
            for (const QString &line : lines)
                if (!line.startsWith(u'#'))
                    ++accountRows;
            // A file with one # line, a header and three rows counts four lines and ends at 3. One
            // with nothing but # lines ends at -1, which qMax below turns into 0.
            --accountRows;  // the header
        }
        EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), qMax(0, accountRows)) << table.toStdString();
    }
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM QmAccountOption WHERE OptionName='SysBaseCkbh'")).toInt(), 0);
}

struct ServerCase
{
    const char *dbName, *accName;
};

// Whatever the wizard let through, the server takes a plain new name only,
// and only from a manager.
TEST_F(AccountCreate, TheServerRefusesNamesThatExistOrLeaveItsFolder)
{
    // Some names would lead out of the data folder, AccMaster is the account list's own database,
    // and LARKDATA repeats an existing name in capitals. Fresh1 is a free database name, so its
    // refusal is due to the account name.
    const ServerCase cases[] = {
        {"../outside", "外面"}, {"a/b", "斜杠"}, {"AccMaster", "目录"}, {"LARKDATA", "重名"},
        {"Fresh1", "演示帐套"},  {"9lives", "数字"}, {"", "空"},        {"C:\\\\x", "盘符"},
    };
    // A first of the month, as the wizard demands, so the date gives no reason for a refusal.
    const double start = remote::toDays(QDate(2026, 1, 1).startOfDay());
    const QStringList before = QDir(server->dataDir()).entryList(QDir::Files);
    for (const ServerCase &c : cases) {
        SCOPED_TRACE(c.dbName);
        EXPECT_ANY_THROW(LoginSrvProxy->AccountCreateEx(QString::fromUtf8(c.dbName), QString::fromUtf8(c.accName),
                                                        QStringLiteral("X"), VerName, QString(), start));
    }
    // The unchanged file list shows that a refused call leaves no half-made database behind.
    EXPECT_EQ(QDir(server->dataDir()).entryList(QDir::Files), before);
    // This file would lie beside the data folder, where the list above does not look.
    EXPECT_FALSE(QFileInfo::exists(QDir(server->dataDir()).filePath(QStringLiteral("../outside.db"))));

    // The clerk of the demo firm holds no manager right.
    LoginSrvProxy->Login(QStringLiteral("LarkData"), QStringLiteral("0001"), QString(), QString(), QStringLiteral("LARKERP"),
                         QStringLiteral("TESTPC"), QString());
    // Both names are new and well formed, which leaves the missing right as the reason for the
    // refusal.
    EXPECT_ANY_THROW(LoginSrvProxy->AccountCreateEx(QStringLiteral("Clerks"), QStringLiteral("店员的"), QStringLiteral("X"),
                                                    VerName, QString(), start));
    EXPECT_FALSE(QFileInfo::exists(QDir(server->dataDir()).filePath(QStringLiteral("Clerks.db"))));
}

}  // namespace
