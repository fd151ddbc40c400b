// The designer's rules without a window: the numbering of generated fields,
// the comparison and flags of a new condition, and the spelling rewrites.
#include "admin/DataSetStruRules.h"

#include <gtest/gtest.h>

namespace {

QList<int> numbered(const QStringList &names)
{
    dsstru::FieldNumbering n;
    QList<int> out;
    for (const QString &name : names)
        out << n.next(name);
    return out;
}

}  // namespace

TEST(DataSetStruRules, FieldNumbering)
{
    struct Case
    {
        QStringList names;
        QList<int> ids;
    };
    const Case cases[] = {
        // Without the unit the goods name and model count like any field.
        {{"Hpbh", "Hpmc", "Ggxh", "S_SL"}, {1, 2, 3, 4}},
        // The unit keeps the two places before it for the name and model.
        {{"Hpbh", "HpUnitName", "Hpmc", "Ggxh", "S_SL"}, {1, 4, 2, 3, 5}},
        // A category's text takes the place left after its code.
        {{"LbType_Hp", "Hpbh", "LbType_HpText"}, {1, 3, 2}},
        {{"GysMaster", "NDate", "BillNo", "GysItemmc"}, {1, 3, 4, 2}},
        // Right after its code it takes the place kept for it.
        {{"GysMaster", "GysItemmc"}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(u',').toStdString());
        EXPECT_EQ(numbered(c.names), c.ids);
    }
}

TEST(DataSetStruRules, ConditionOfAColumn)
{
    struct Case
    {
        const char *column, *qryType;
        bool quick, visible;
    };
    const Case cases[] = {
        {"LbType_Hp", "LikeLeft", false, true}, {"AreaTypeKey", "LikeLeft", false, true}, {"Hpmc", "Like", true, true},
        {"ITEMMC", "Like", true, true},         {"BZ_XS", "Like", true, true},            {"bz_1", "Like", false, false},
        {"Hpbh", "=", true, true},              {"NDate", "=", false, true},              {"J_JE", "=", false, false},
        // Membership is a substring test: "Bh" stands in "hpbh".
        {"Bh", "=", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        EXPECT_EQ(dsstru::ConditionQryType(column), QLatin1String(c.qryType));
        EXPECT_EQ(dsstru::ConditionIsQuick(column), c.quick);
        EXPECT_EQ(dsstru::ConditionIsVisible(column), c.visible);
    }
    EXPECT_TRUE(dsstru::InNameList(QStringLiteral("AuditingTime2"), dsstru::AutoSelectList()));
    EXPECT_FALSE(dsstru::InNameList(QStringLiteral("J_JE"), dsstru::AutoSelectList()));
    EXPECT_EQ(dsstru::TemplateOf(QStringLiteral("HpdanEx")).prefix, QStringLiteral("HpdanEx"));
    EXPECT_EQ(dsstru::TemplateOf(QStringLiteral("Gysdan")).from, 10);
    EXPECT_EQ(dsstru::TemplateOf(QStringLiteral("KhdanEx")).dataSet, QStringLiteral("QYXSORDERMX"));
    EXPECT_TRUE(dsstru::TemplateOf(QStringLiteral("CkType")).dataSet.isEmpty());
}

TEST(DataSetStruRules, SpellingRewrites)
{
    EXPECT_EQ(dsstru::TidySpacing(QStringLiteral("select a ,b  ,  c from dbo.Hpdan where a  =  1 and DBO.x= 2")),
              QStringLiteral("select a, b, c from Hpdan where a=1 and x=2"));
    EXPECT_EQ(dsstru::Respell(QStringLiteral("select HPBH, hpbh2, x.hpbh from hpdan"), QStringLiteral("Hpbh")),
              QStringLiteral("select Hpbh, hpbh2, x.Hpbh from hpdan"));
    EXPECT_EQ(dsstru::ApplyWordListLine(QStringLiteral("select lbtype_hptext from t"), QStringLiteral(" LbType_*")),
              QStringLiteral("select LbType_hptext from t"));
    EXPECT_EQ(dsstru::ApplyWordListLine(QStringLiteral("select a from t"), QStringLiteral("// SELECT")), QStringLiteral("select a from t"));
    EXPECT_EQ(dsstru::ApplyWordListLine(QStringLiteral("select a from t"), QStringLiteral("SELECT")), QStringLiteral("SELECT a from t"));
    EXPECT_EQ(dsstru::SourceNames(QStringLiteral("select * from dbo.Hpdan h left join [HpType] t on 1=1 join KhdanEx k")),
              (QStringList{QStringLiteral("Hpdan"), QStringLiteral("HpType"), QStringLiteral("KhdanEx")}));
}
