// A coded column of a query window prints its pick-list text: the visit plan's
// state column keeps its code on screen (the grid picks the text) and gives
// "回访计划"/"回访完成" to a report while one is produced.

#include "QueryWindowSupport.h"

#include "core/QmPubUtils.h"
#include "platform/db/Field.h"

#include <QScopeGuard>

using qtest::QueryWindows;

namespace {

class QueryPrintText : public QueryWindows {};

}  // namespace

TEST_F(QueryPrintText, CodedColumnsPrintTheirPickListText)
{
    const QString guid = GetSQLValue(QStringLiteral("SELECT IdenGuid FROM Khdan WHERE ItemBh='K001'"), {}, QString()).toString();
    for (int state : {0, 1})
        ExecSQL(QStringLiteral("INSERT INTO KhdanCare (ParentGuid, Itembh, CareTime, CareTitle, CareState) VALUES (:P1, 'K001', "
                               "'2026-12-01', '回访', :P2)"),
                {db::Variant(guid), db::Variant(state)});
    TQmQuery *q = open("QyKhdanCareMx");
    ASSERT_NE(q, nullptr);
    q->QmQueryExp->DoExecute(nullptr);
    TDataSetQm *rows = q->SqlQmQuery;
    ASSERT_GE(rows->RecordCount(), 2);
    db::Field &state = rows->FieldByName(QStringLiteral("CareState"));
    const auto reset = qScopeGuard([] { IsReportPrinting = false; });
    const struct {
        int code;
        const char *screen, *printed;
    } cases[] = {{0, "0", "回访计划"}, {1, "1", "回访完成"}};
    for (const auto &c : cases) {
        ASSERT_TRUE(rows->Locate(QStringLiteral("ItemBh;CareState"), {db::Variant(QStringLiteral("K001")), db::Variant(c.code)}))
            << c.code;
        IsReportPrinting = false;
        EXPECT_EQ(state.displayText(), QLatin1String(c.screen));
        IsReportPrinting = true;
        EXPECT_EQ(state.displayText(), QString::fromUtf8(c.printed));
    }
    // A column without a pick list prints its own text.
    EXPECT_EQ(rows->FieldByName(QStringLiteral("ItemBh")).displayText(), QStringLiteral("K001"));
}
