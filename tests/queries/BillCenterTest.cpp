// The document centre against a real larksrv with the demo firm: it lists
// every bill family, narrows by its own filters and states, audits the
// chosen bill through the server and refuses an audited one.

#include "QueryWindowSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmSession.h"
#include "platform/db/Field.h"
#include "platform/io/IniFile.h"
#include "queries/BillCenterFr.h"
#include "support/SessionValues.h"

using qtest::QueryWindows;

namespace {

TBillCenter *openCentre()
{
    return qobject_cast<TBillCenter *>(QmQueryByName(QStringLiteral("BillCenter"), nullptr, 6));
}

int countOf(const QString &sql)
{
    return GetSQLValue(sql, {}, QString()).toInt();
}

}  // namespace

TEST_F(QueryWindows, TheDocumentCentreListsNarrowsAndAudits)
{
    TBillCenter *c = openCentre();
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->SqlQmQuery->Active());
    // The whole history of the demo firm, every family.
    c->QmSPBtnDate->SetValue(QStringLiteral("2000-01-01=2099-12-31"));
    c->QmBtnQuery->click();
    EXPECT_EQ(c->SqlQmQuery->RecordCount(), countOf(QStringLiteral("SELECT count(*) FROM vBillCenter")));
    EXPECT_GT(countOf(QStringLiteral("SELECT count(DISTINCT BillTable) FROM vBillCenter")), 5);
    // The window's filters do not stay in the condition rows.
    TDataSetQm *rows = c->SqlQmQuery->StruFilter();
    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("StockFlow.NDate"))));
    EXPECT_TRUE(rows->GetFieldValue(QStringLiteral("Col_Text")).toString().isEmpty());

    // The unaudited bills: then audit the first one.
    c->DBComboBoxAuditing->setCurrentIndex(c->DBComboBoxAuditing->findText(QStringLiteral("未审核单据")));
    c->QmBtnQuery->click();
    TDataSetQm &q = *c->SqlQmQuery;
    ASSERT_GT(q.RecordCount(), 0);
    EXPECT_EQ(q.RecordCount(), countOf(QStringLiteral("SELECT count(*) FROM vBillCenter WHERE IsAuditing=0 AND UserVoid=''")));
    const QString bill = q.GetFieldValue(QStringLiteral("BillNo")).toString();
    ASSERT_TRUE(c->QmBtnAuditing);
    const int before = q.RecordCount();
    c->QmBtnAuditing->click();
    EXPECT_NE(countOf(QStringLiteral("SELECT IsAuditing FROM vBillCenter WHERE BillNo='%1'").arg(bill)), 0);
    // Audited, it leaves the list of the unaudited ones.
    EXPECT_EQ(q.RecordCount(), before - 1);
    EXPECT_FALSE(q.Locate(QStringLiteral("BillNo"), db::Variant(bill)));
    c->DBComboBoxAuditing->setCurrentIndex(0);
    c->QmBtnQuery->click();
    ASSERT_TRUE(q.Locate(QStringLiteral("BillNo"), db::Variant(bill)));
    EXPECT_TRUE(q.GetFieldValue(QStringLiteral("IsAuditing")).toBool());
    try {
        c->QmBtnAuditingClick(c->QmBtnAuditing);
        FAIL() << "audited twice";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(bill)) << e.what();
    }
}

// The state conditions: a void bill shows only under "作废单", every other
// state leaves void bills out; a user kept to (un)audited bills gets that
// condition on every run.
TEST_F(QueryWindows, TheDocumentCentreStatesAndTheUsersLimit)
{
    TBillCenter *c = openCentre();
    ASSERT_TRUE(c);
    const struct {
        const char *state;
        int limit;
        const char *expected;
    } cases[] = {
        {"<全部>", 0, ""},
        {"作废单", 0, "StockFlow.UserVoid<>''"},
        {"已经发货", 0, "StockFlow.UserVoid='' and StockFlow.BillState=6"},
        {"未审核单据", 2, "StockFlow.UserVoid='' and StockFlow.IsAuditing =0 and StockFlow.IsAuditing=1"},
        {"<全部>", 1, "StockFlow.IsAuditing=0"},
    };
    for (const auto &k : cases) {
        larktest::ChangeSettings([&k](TQmAppSettings &a) { a.RgViewBillAuditing = k.limit; });
        c->DBComboBoxAuditing->setCurrentIndex(c->DBComboBoxAuditing->findText(QString::fromUtf8(k.state)));
        EXPECT_EQ(c->QmQueryExpGetWhereEx(nullptr), QString::fromUtf8(k.expected)) << k.state;
    }
    larktest::ChangeSettings([](TQmAppSettings &a) { a.RgViewBillAuditing = 0; });
}

TEST(BillCenter, TheTablesAnAuditTouches)
{
    EXPECT_EQ(BillCenterAuditTables(QStringLiteral("XS"), true), QStringLiteral("XS;XSRag;XSMx;XSSil;BillAcc"));
    EXPECT_EQ(BillCenterAuditTables(QStringLiteral("XSSK"), false), QStringLiteral("XSSK;XSSKMx"));
    EXPECT_EQ(BillCenterAuditTables(QStringLiteral("JHFK"), false), QStringLiteral("JHFK;JHFKMx"));
    EXPECT_EQ(BillCenterAuditTables(QStringLiteral("ZZ"), false), QStringLiteral("ZZ;ZZRag;ZZMx"));
}
