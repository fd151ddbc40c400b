// Linked queries take the conditions of the query they were opened from.

#include "documents/BillTestSupport.h"

#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "queries/SysDBQueryFr.h"

#include <gtest/gtest.h>

namespace {

using billtest::text;

// Fills an in-memory condition table with one row per entry. Each inner array is matched to the
// columns by position, so its four strings must keep the order of FieldDefs: field, text, value,
// operator.
void conditionRows(TDataSetQm &rows, const std::vector<std::array<const char *, 4>> &values)
{
    rows.FieldDefs = {text("Col_Field"), text("Col_Text"), text("Col_Value"), text("Col_QryType")};
    rows.CreateDataSet();
    for (const auto &v : values) {
        rows.Append();
        for (int i = 0; i < 4; ++i)
            rows.fieldAt(i).setValue(QString::fromUtf8(v[size_t(i)]));
        rows.Post();
    }
}

// Checks which source fills each condition row of a linked query: a source row, the drill-down
// key, or the callback. A row that none of them answers keeps what it had.
TEST(SysDBQueryLink, ConditionsFollowTheFieldTheDrillKeyOrTheWindow)
{
    billtest::ensureApp();
    TDataSetQm source(nullptr, QStringLiteral("SqlQuery"));
    source.FieldDefs = {text("BillNo")};
    source.CreateDataSet();
    source.Append();
    source.FieldByName(QStringLiteral("BillNo")).setValue(QStringLiteral("XS0007"));
    source.Post();
    TDataSetQm sourceRows(nullptr, QStringLiteral("StruFilter"));
    conditionRows(sourceRows, {{"XS.ItemBh", "K001", "", "="},
                               {"XS.Ckbh", "CK01|总仓", "CK01", "LikeLeft"},
                               {"XS.BillNo", "XS", "", "LikeLeft"}});
    source.setStruFilter(&sourceRows);
    TQmQueryExp exp;
    exp.DataSet = &source;
    // The key is in upper case while the source field is BillNo, so the expected XS0007 also
    // depends on a match that ignores case.
    exp.QmLinkRptKeys = {QStringLiteral("BILLNO")};
    exp.OnGetLinkValue = [](TDataSetQm *dest) {
        return dest->GetFieldValue(QStringLiteral("Col_Field")).toString() == QLatin1String("Q.Special")
                   ? QStringLiteral("own")
                   : QString();
    };

    TDataSetQm dest(nullptr, QStringLiteral("StruFilter"));
    // Some rows start filled on purpose: "old" must be overwritten, "kept" must survive.
    conditionRows(dest, {{"XS.ItemBh", "", "", "LikeLeft"},
                         {"JH.Ckbh", "", "", ""},
                         {"CkType.Key_", "", "", ""},
                         {"XSMx.BillNo", "old", "old", "="},
                         {"Q.Special", "", "", ""},
                         {"Q.None", "kept", "k", "="}});
    SysDBQueryFillLinkValues(&dest, &exp);

    struct Want {
        const char *field, *text, *value, *op;
    };
    // XSMx.BillNo shows the precedence. The source has an XS.BillNo condition with text XS and
    // operator LikeLeft, yet the row must receive XS0007 with "=" from the current source record.
    // The callback's value goes into both text and value and leaves the operator empty.
    const Want wants[] = {{"XS.ItemBh", "K001", "", "="},          // the same field
                          {"JH.Ckbh", "CK01|总仓", "CK01", "LikeLeft"},  // the same column of another table
                          {"CkType.Key_", "CK01|总仓", "CK01", "LikeLeft"},  // the warehouse
                          {"XSMx.BillNo", "XS0007", "", "="},       // the drill-down key
                          {"Q.Special", "own", "own", ""},          // the window's own value
                          {"Q.None", "kept", "k", "="}};
    for (const Want &w : wants) {
        SCOPED_TRACE(w.field);
        ASSERT_TRUE(dest.Locate(QStringLiteral("Col_Field"), db::Variant(QString::fromUtf8(w.field))));
        EXPECT_EQ(dest.GetFieldValue(QStringLiteral("Col_Text")).toString(), QString::fromUtf8(w.text));
        EXPECT_EQ(dest.GetFieldValue(QStringLiteral("Col_Value")).toString(), QString::fromUtf8(w.value));
        EXPECT_EQ(dest.GetFieldValue(QStringLiteral("Col_QryType")).toString(), QString::fromUtf8(w.op));
    }
    // Looking up values must not leave a filter on the source query's own condition rows.
    EXPECT_FALSE(sourceRows.Filtered());
}

}  // namespace
