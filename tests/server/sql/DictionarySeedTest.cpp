// The data dictionary of the demo account set checked against the data it
// describes: every data set's SELECT runs, every dictionary column and every
// condition field is in its result, and the dictionary procedures answer
// with the columns the client's own SELECTs read.
#include "SqlFixture.h"

#include <QRegularExpression>
#include <QSet>

namespace {

QString text(const db::DataPacket &p, size_t row, const char *field)
{
    const int i = p.fieldIndex(QString::fromLatin1(field));
    return i < 0 ? QString() : p.rows[row][size_t(i)].toString();
}

QSet<QString> columnsOf(const db::DataPacket &p)
{
    QSet<QString> out;
    for (const db::FieldDef &f : p.fields)
        out.insert(f.name.toLower());
    return out;
}

QStringList names(const db::DataPacket &p)
{
    QStringList out;
    for (const db::FieldDef &f : p.fields)
        out << f.name;
    return out;
}

} // namespace

TEST_F(SqlFixture, DictionarySeedMatchesTheDataItDescribes)
{
    const db::DataPacket sets = rows(QStringLiteral("SELECT DbName, DBCaption, DBSQL FROM QmDBSetInfo"));
    ASSERT_FALSE(sets.rows.empty());
    QHash<QString, QSet<QString>> resultColumns;
    for (size_t r = 0; r < sets.rows.size(); ++r) {
        const QString name = text(sets, r, "DbName");
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(text(sets, r, "DBCaption").isEmpty());
        try {
            // A data set whose rows follow the window's current record takes
            // parameters: it runs with them NULL.
            resultColumns.insert(name.toLower(), columnsOf(account->queryMetaData(text(sets, r, "DBSQL"))));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the SELECT of " << name.toStdString() << " fails: " << e.what();
        }
    }

    const db::DataPacket stru =
        rows(QStringLiteral("SELECT DBName, Col_Name, Col_Caption, Col_Caption1033, Col_Caption1036, Col_Width, "
                            "Col_PickList, Col_KeyList FROM QmDBSetStru"));
    ASSERT_FALSE(stru.rows.empty());
    for (size_t r = 0; r < stru.rows.size(); ++r) {
        const QString set = text(stru, r, "DBName");
        const QString column = text(stru, r, "Col_Name");
        SCOPED_TRACE((set + QLatin1Char('.') + column).toStdString());
        ASSERT_TRUE(resultColumns.contains(set.toLower())) << "no QmDBSetInfo row for the data set";
        EXPECT_TRUE(resultColumns[set.toLower()].contains(column.toLower())) << "column not in the data set's result";
        for (const char *caption : {"Col_Caption", "Col_Caption1033", "Col_Caption1036"})
            EXPECT_FALSE(text(stru, r, caption).isEmpty()) << caption;
        EXPECT_GT(text(stru, r, "Col_Width").toInt(), 0);
        // A pick list shows one text per stored key.
        const QString picks = text(stru, r, "Col_PickList");
        if (!picks.isEmpty()) {
            EXPECT_EQ(picks.split(u';').size(), text(stru, r, "Col_KeyList").split(u';').size());
        }
    }

    // A condition names a column of the result, or (a summary's condition on
    // the rows it sums) a column of the tables the data set reads.
    QHash<QString, QString> fromPart;
    for (size_t r = 0; r < sets.rows.size(); ++r) {
        const QString sql = text(sets, r, "DBSQL");
        const qsizetype from = sql.indexOf(QRegularExpression(QStringLiteral("\\sFROM\\s"), QRegularExpression::CaseInsensitiveOption));
        fromPart.insert(text(sets, r, "DbName").toLower(), from < 0 ? QString() : sql.mid(from));
    }
    // A row of type exp2 chooses how the window builds its SELECT and names
    // no column; a condition on a table that only a sub-select reads names a
    // column of that table.
    const db::DataPacket query = rows(QStringLiteral("SELECT DBNAME, Col_Field, Col_FieldType FROM QmDBSetQuery"));
    for (size_t r = 0; r < query.rows.size(); ++r) {
        const QString set = text(query, r, "DBNAME");
        const QString qualified = text(query, r, "Col_Field");
        const QString field = qualified.section(u'.', -1);
        SCOPED_TRACE((set + QLatin1Char(':') + field).toStdString());
        ASSERT_TRUE(resultColumns.contains(set.toLower()));
        if (resultColumns[set.toLower()].contains(field.toLower())
            || text(query, r, "Col_FieldType").compare(QLatin1String("exp2"), Qt::CaseInsensitive) == 0)
            continue;
        EXPECT_TRUE(qualified.contains(u'.')) << "not in the result";
        const QString table = qualified.section(u'.', 0, 0);
        const bool subSelect = fromPart.value(set.toLower()).contains(QStringLiteral("FROM ") + table + QLatin1Char('\r'), Qt::CaseInsensitive)
                               || fromPart.value(set.toLower()).contains(QStringLiteral("FROM ") + table + QLatin1Char('\n'), Qt::CaseInsensitive);
        EXPECT_NO_THROW(account->queryMetaData(QStringLiteral("SELECT ") + qualified + u' '
                                               + (subSelect ? QStringLiteral("FROM ") + table : fromPart.value(set.toLower()))))
            << "no column of the data set's tables";
    }
}

TEST_F(SqlFixture, DictionaryProceduresReturnTheColumnsOfTheClientSelects)
{
    const QStringList chineseFields = {
        "Col_ID", "Col_Type", "Col_Name", "Col_TypeName", "Col_TableName", "Col_FieldName", "Col_Caption",
        "Col_CaptionUser", "Col_Fix", "Col_VisibleInGrid", "Col_VisibleInEdit", "Col_VisibleSys", "Col_IsHideDup",
        "Col_IsHideDupKeys", "Col_CalcPack", "Col_Readonly", "Col_Width", "Col_CalcType", "Col_PickList",
        "Col_KeyList", "Col_LinkField", "Col_MoveWay", "IdenGuid"};
    const db::DataPacket zh = rows(QStringLiteral("Execute GetStruField 'CkType','LARKERP','2052'"));
    EXPECT_EQ(names(zh), chineseFields);
    EXPECT_EQ(zh.rows.size(), 5u);
    // Traditional Chinese reads the same columns.
    EXPECT_EQ(names(rows(QStringLiteral("Execute GetStruField 'CkType','LARKERP','1028'"))), chineseFields);

    QStringList otherFields = chineseFields;
    otherFields.insert(otherFields.indexOf("Col_CaptionUser"), QStringLiteral("Col_Caption1036"));
    otherFields.insert(otherFields.indexOf("Col_Caption1036"), QStringLiteral("Col_Caption1033"));
    otherFields.insert(otherFields.indexOf("Col_KeyList"), QStringLiteral("Col_Picklist1036"));
    otherFields.insert(otherFields.indexOf("Col_Picklist1036"), QStringLiteral("Col_Picklist1033"));
    const db::DataPacket en = rows(QStringLiteral("Execute GetStruField 'CkType','LARKERP','1033'"));
    EXPECT_EQ(names(en), otherFields);
    EXPECT_EQ(text(en, 1, "Col_Caption1033"), QStringLiteral("Name"));

    // Rows of another program version are not this program's.
    account->execute(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, VerName) "
                                    "VALUES ('CkType', 9, 'StopUse', 'OTHER')"), {});
    EXPECT_EQ(rows(QStringLiteral("Execute GetStruField 'CkType','LARKERP','2052'")).rows.size(), 5u);
    EXPECT_EQ(rows(QStringLiteral("Execute GetStruField 'CkType','OTHER','2052'")).rows.size(), 6u);
    EXPECT_TRUE(rows(QStringLiteral("Execute GetStruField 'NoSuchSet','LARKERP','2052'")).rows.empty());

    const QStringList filterFields = {
        "DBNAME", "Col_Index", "Col_ProjectName", "Col_Caption", "Col_Caption1033", "Col_Caption1028", "Col_Field",
        "Col_FieldType", "Col_QryType", "Col_Quick", "Col_Level", "Col_ISOR", "Col_PickList",
        "Col_PickList1033", "Col_PickList1028", "Col_KeyList", "Col_ControlType", "Col_Text", "Col_Value",
        "UserNotCanChang", "UserNotCanChang2", "Col_GroupCase", "IdenCol", "IdenGuid"};
    const db::DataPacket f = rows(QStringLiteral("Execute GetStruFilter 'CkType', 'LARKERP', 1028"));
    EXPECT_EQ(names(f).join(u',').toLower(), filterFields.join(u',').toLower());
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(text(f, 0, "Col_Caption"), QStringLiteral("編號"));
    // A hidden condition is not offered.
    account->execute(QStringLiteral("UPDATE QmDBSetQuery SET Col_Visible = 0 WHERE Col_Field = 'CkType.CkType'"), {});
    EXPECT_EQ(rows(QStringLiteral("Execute GetStruFilter 'CkType', 'LARKERP', 2052")).rows.size(), 1u);
}
