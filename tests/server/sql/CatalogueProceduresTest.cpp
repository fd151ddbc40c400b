// The column help and the table list the dictionary's catalogue reads answer
// from the account set's own description of its tables and views, with the
// columns and the type description the catalogue copies.
#include "SqlFixture.h"

namespace {

// One expected answer of the column help. Each case is checked twice over: the order of the whole
// table against SQLite's own layout, and the type description of one column against these values.
// An id of 0 skips the position check, and a null length, precision or scale means that the answer
// must be null there too.
struct Column
{
    const char *table;
    const char *column;
    int id;
    const char *type;
    db::Variant length, precision, scale;
    bool nullable;
};

// Looks the field up by name, so the column order of the answer does not matter; the field must
// exist, as the index is used unchecked.
QString text(const db::DataPacket &p, size_t row, const char *field)
{
    return p.rows[row][size_t(p.fieldIndex(QLatin1String(field)))].toString();
}

}  // namespace

TEST_F(SqlFixture, ColumnHelpDescribesEveryColumnInItsOrder)
{
    const Column cases[] = {
        {"Item_HpBrand", "ItemBh", 1, "nvarchar", db::Variant(20), db::Variant(), db::Variant(), false},
        {"Item_HpBrand", "StopUse", 3, "bit", db::Variant(1), db::Variant(1), db::Variant(0), false},
        {"Item_HpBrand", "IdenGuid", 5, "uniqueidentifier", db::Variant(16), db::Variant(), db::Variant(), false},
        {"Hpdan", "HpCalcTypeBase", 5, "int", db::Variant(4), db::Variant(10), db::Variant(0), false},
        {"QmDBStruInfo", "DbSetIdenGuid", 8, "uniqueidentifier", db::Variant(16), db::Variant(), db::Variant(), true},
        {"XSMx", "S_SL", 0, "numeric", db::Variant(9), db::Variant(18), db::Variant(4), false},
    };
    for (const Column &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column)).toStdString());
        const db::DataPacket help =
            rows(QStringLiteral("Execute sp_MShelpcolumns :P1, Null, 'ID', 1"), {QStringLiteral("dbo.") + QLatin1String(c.table)});
        // SQLite lists the columns in their declared order, which makes it the reference for the
        // help's order. The quotes are needed because notnull is a keyword in SQLite.
        const db::DataPacket own = account->selectNative(QStringLiteral("SELECT name, \"notnull\" FROM pragma_table_info(?)"),
                                                         {QString::fromLatin1(c.table)});
        // Must stop the test on a mismatch, since the loop reads both results with the same row
        // index.
        ASSERT_EQ(help.rows.size(), own.rows.size());
        size_t at = 0;
        for (size_t r = 0; r < own.rows.size(); ++r) {
            EXPECT_EQ(text(help, r, "col_name"), own.rows[r][0].toString());
            EXPECT_EQ(help.rows[r][size_t(help.fieldIndex(QStringLiteral("col_id")))].toInt(), int(r) + 1);
            if (own.rows[r][0].toString().compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
                at = r;
        }
        // Positions count from 1 while rows count from 0: StopUse is found at row 2 and so has id
        // 3.
        if (c.id)
            EXPECT_EQ(int(at) + 1, c.id);
        EXPECT_EQ(text(help, at, "col_typename"), QLatin1String(c.type));
        // Length is in characters for nvarchar (20) but in storage bytes for numbers: numeric with
        // precision 18 and scale 4 takes 9.
        for (const auto &[field, expected] : {std::pair{"col_len", c.length}, std::pair{"col_prec", c.precision}, std::pair{"col_scale", c.scale}}) {
            const db::Variant v = help.rows[at][size_t(help.fieldIndex(QLatin1String(field)))];
            EXPECT_EQ(v.isNull(), expected.isNull()) << field;
            if (!expected.isNull())
                EXPECT_EQ(v.toInt(), expected.toInt()) << field;
        }
        EXPECT_EQ(help.rows[at][size_t(help.fieldIndex(QStringLiteral("col_null")))].toBool(), c.nullable);
    }
    // An unknown table is an error, not an empty answer.
    EXPECT_THROW(rows(QStringLiteral("Execute sp_MShelpcolumns 'dbo.NoSuchTable', Null, 'ID', 1")), sql::SqlError);
    // Only the account set's own tables are described.
    EXPECT_THROW(rows(QStringLiteral("Execute sp_MShelpcolumns 'AccMaster.dbo.AccountInfo', Null, 'ID', 1")), sql::SqlError);
}

TEST_F(SqlFixture, TableListNamesTablesOrViews)
{
    // The type filter carries its own single quotes inside the double ones; asked for as 'Table',
    // the type comes back as TABLE.
    const db::DataPacket tables = rows(QStringLiteral("EXEC sp_tables NULL, dbo, NULL, \"'Table'\" "));
    const db::DataPacket views = rows(QStringLiteral("EXEC sp_tables NULL, dbo, NULL, \"'View'\" "));
    const QStringList columns = {QStringLiteral("TABLE_QUALIFIER"), QStringLiteral("TABLE_OWNER"), QStringLiteral("TABLE_NAME"),
                                 QStringLiteral("TABLE_TYPE"), QStringLiteral("REMARKS")};
    for (const db::DataPacket *p : {&tables, &views}) {
        ASSERT_EQ(p->fields.size(), columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i)
            EXPECT_EQ(p->fields[i].name, columns[i]);
    }
    // Checks qualifier and type of each row while collecting the names. It reads by position,
    // relying on the column order compared above.
    auto names = [](const db::DataPacket &p, const char *type) {
        QStringList out;
        for (const auto &r : p.rows) {
            EXPECT_EQ(r[3].toString(), QLatin1String(type));
            EXPECT_EQ(r[0].toString(), QStringLiteral("LarkData"));
            out << r[2].toString();
        }
        return out;
    };
    const QStringList t = names(tables, "TABLE"), v = names(views, "VIEW");
    for (const char *table : {"Hpdan", "QmDBInfo", "QmDBStruInfo", "Item_HpBrand"})
        EXPECT_TRUE(t.contains(QLatin1String(table))) << table;
    EXPECT_TRUE(v.contains(QStringLiteral("HpdanEx")));
    EXPECT_FALSE(t.contains(QStringLiteral("HpdanEx")));
    // The sqlite_ prefix is reserved for SQLite's internal tables, and lark_ marks tables such as
    // lark_posting; neither may show up in the list.
    for (const QString &name : t)
        EXPECT_FALSE(name.startsWith(QLatin1String("lark_")) || name.startsWith(QLatin1String("sqlite_"))) << name.toStdString();
}

// A data set's rows written without their owner's key (the starting rows of a new folder) take the
// key of the definition of their name.
TEST_F(SqlFixture, DictionaryRowsFindTheirDefinition)
{
    EXPECT_EQ(rows(QStringLiteral("SELECT 1 FROM QmDBSetStru WHERE DbSetIdenGuid IS NULL")).rows.size(), 0u);
    EXPECT_EQ(rows(QStringLiteral("SELECT 1 FROM QmDBSetQuery WHERE DbSetIdenGuid IS NULL")).rows.size(), 0u);
    // The checks above would accept a key that matches no definition, or an empty table. The join
    // counts only rows whose key leads to the definition of HpdanItemEdit, and needs at least 11.
    EXPECT_GT(rows(QStringLiteral("SELECT 1 FROM QmDBSetStru s JOIN QmDBSetInfo i ON i.IdenGuid = s.DbSetIdenGuid "
                                  "WHERE i.DbName = 'HpdanItemEdit'"))
                  .rows.size(),
              10u);
}
