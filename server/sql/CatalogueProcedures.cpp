// The two system procedures the data dictionary's catalogue reads: the
// column description of one table or view and the list of tables or views,
// with the columns the client reads from them, answered from SQLite's own
// catalogue of the account set (never of an attached database).
#include "server/sql/Procedures.h"
#include "server/sql/DeclaredType.h"

#include "server/store/AccountSet.h"
#include "server/sql/SqlError.h"

#include <QRegularExpression>

namespace sql {

namespace {

db::FieldDef field(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = size;
    return f;
}

// "dbo.Hpdan", "[dbo].[Hpdan]", "Hpdan": the name without owner and brackets.
QString bareName(QString name)
{
    // Brackets go first, then the last dot splits the owner from the name: "[dbo].[Hpdan]" becomes
    // "dbo.Hpdan", the dot is at 3 and mid(4) gives "Hpdan". A dot inside brackets counts as a
    // separator too.
    name.remove(u'[').remove(u']');
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot >= 0 ? name.mid(dot + 1) : name).trimmed();
}

}  // namespace

// Takes a type, as the schema wrote it, apart into a lower-case name and the length, precision and
// scale reported for it; both column procedures below build on the result. "numeric(18,4)" gives
// numeric, 18, 4 and length 9, while "nvarchar(50)" gives nvarchar with length 50 and leaves
// precision and scale unset.
DeclaredType describeDeclaredType(const QString &declared)
{
    // The captures are the type's words, the first number or max, the second number, and an
    // identity tail. The words are matched lazily, so "int identity(1,1)" yields "int" and its
    // (1,1) is not taken for a size.
    static const QRegularExpression shape(QStringLiteral("^\\s*([A-Za-z_ ]*?)\\s*(?:\\(\\s*(\\d+|max)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*(identity.*)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(declared);
    DeclaredType t;
    // Text that does not fit the pattern becomes the name whole, and both numbers are then empty.
    // Lower case matters, because the comparisons below and the code table of sp_columns are
    // case-sensitive.
    t.name = (m.hasMatch() ? m.captured(1) : declared).trimmed().toLower();
    const QString first = m.captured(2), second = m.captured(3);
    const bool text = t.name.contains(QLatin1String("char")) || t.name.contains(QLatin1String("text"));
    if (text) {
        // The length counts characters here, not bytes; max becomes -1, and a text type without a
        // size gets 16.
        t.length = db::Variant(first.isEmpty() ? 16 : first.compare(QLatin1String("max"), Qt::CaseInsensitive) == 0 ? -1 : first.toInt());
        return t;
    }
    if (t.name == QLatin1String("numeric") || t.name == QLatin1String("decimal")) {
        // Missing numbers default to 18 and 0, so "numeric(10)" is 10 and 0. The length stays 9
        // whatever the precision.
        t.precision = db::Variant(first.isEmpty() ? 18 : first.toInt());
        t.scale = db::Variant(second.isEmpty() ? 0 : second.toInt());
        t.length = db::Variant(9);
    } else if (t.name == QLatin1String("int")) {
        t.precision = db::Variant(10), t.scale = db::Variant(0), t.length = db::Variant(4);
    } else if (t.name == QLatin1String("smallint")) {
        t.precision = db::Variant(5), t.scale = db::Variant(0), t.length = db::Variant(2);
    } else if (t.name == QLatin1String("bigint")) {
        t.precision = db::Variant(19), t.scale = db::Variant(0), t.length = db::Variant(8);
    } else if (t.name == QLatin1String("money")) {
        t.precision = db::Variant(19), t.scale = db::Variant(4), t.length = db::Variant(8);
    } else if (t.name == QLatin1String("float")) {
        // Float gets no scale, and its 53 counts bits rather than decimal digits: sp_columns
        // reports it with radix 2.
        t.precision = db::Variant(53), t.length = db::Variant(8);
    } else if (t.name == QLatin1String("bit")) {
        t.precision = db::Variant(1), t.scale = db::Variant(0), t.length = db::Variant(1);
    } else if (t.name == QLatin1String("datetime")) {
        t.length = db::Variant(8);
    } else if (t.name == QLatin1String("uniqueidentifier")) {
        t.length = db::Variant(16);
    } else {
        // Other types take the bracketed number as their length, "varbinary(20)" giving 20, or 0
        // without one; precision and scale stay unset.
        t.length = db::Variant(first.isEmpty() ? 0 : first.toInt());
    }
    return t;
}

namespace {

// True when the account set itself has a table or view of this name, whatever the case of its
// ASCII letters. Working tables count here too, while sp_help and sp_tables filter them out.
bool isObject(AccountSet &acc, const QString &name)
{
    return !acc.selectNative(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type IN ('table', 'view') AND name = ? "
                                            "COLLATE NOCASE"),
                             {name})
                .rows.empty();
}

}  // namespace

// The handlers capture nothing: the account set comes in through the ProcContext and the result
// goes back as a packet. Values in a row stand in the order of the packet's fields, so a column
// added to one list needs its value at the same place in the other.
void registerCatalogueProcedures(ProcedureRegistry &registry)
{
    // sp_MShelpcolumns 'dbo.Table', NULL, 'ID', 1: one row per column in the
    // column's order.
    registry.addProcedure(QStringLiteral("sp_MShelpcolumns"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        // Up to four arguments are accepted, as in the call above, but only the first is read.
        expectArgs(a, 1, 4, "sp_MShelpcolumns");
        const QString table = bareName(textArg(a, 0));
        // An unknown object is an error here, where sp_columns answers with no rows. The message
        // repeats the name as the caller wrote it, owner and brackets included.
        if (table.isEmpty() || !isObject(cx.account, table))
            throw SqlError(QStringLiteral("The object '%1' does not exist in database.").arg(textArg(a, 0)));
        const db::DataPacket columns = cx.account.selectNative(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?, 'main') ORDER BY cid"), {table});
        db::DataPacket out;
        using T = db::FieldType;
        out.fields = {field("col_name", T::WideString, 128), field("col_id", T::Integer), field("col_typename", T::WideString, 128),
                      field("col_len", T::Integer),           field("col_prec", T::Integer), field("col_scale", T::Integer),
                      field("col_null", T::Boolean),          field("col_identity", T::Boolean),
                      field("col_dridefname", T::WideString, 4000), field("col_iscomputed", T::Integer)};
        int id = 0;
        for (const auto &c : columns.rows) {
            const QString declared = c[1].toString();
            const DeclaredType t = describeDeclaredType(declared);
            // col_id starts at 1, hence the increment before use. col_null is the notnull flag
            // turned round, and a column without a default passes NULL on instead of an empty
            // text.
            out.rows.push_back({c[0], db::Variant(++id), db::Variant(t.name), t.length, t.precision, t.scale,
                                db::Variant(c[2].toInt() == 0), db::Variant(declared.contains(QLatin1String("identity"), Qt::CaseInsensitive)),
                                c[3].isNull() ? db::Variant() : db::Variant(c[3].toString()), db::Variant(0)});
        }
        return std::optional<db::DataPacket>(out);
    });
    // sp_columns 'Table': the ODBC description of each column, in the
    // column's order, as administrators read a table's columns; nothing for
    // an object there is not.
    registry.addProcedure(QStringLiteral("sp_columns"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 1, 5, "sp_columns");
        const QString table = bareName(textArg(a, 0));
        using T = db::FieldType;
        db::DataPacket out;
        out.fields = {field("TABLE_QUALIFIER", T::WideString, 128), field("TABLE_OWNER", T::WideString, 128),
                      field("TABLE_NAME", T::WideString, 128),      field("COLUMN_NAME", T::WideString, 128),
                      field("DATA_TYPE", T::Smallint),              field("TYPE_NAME", T::WideString, 128),
                      field("PRECISION", T::Integer),               field("LENGTH", T::Integer),
                      field("SCALE", T::Smallint),                  field("RADIX", T::Smallint),
                      field("NULLABLE", T::Smallint),               field("REMARKS", T::String, 254),
                      field("COLUMN_DEF", T::WideString, 4000),     field("SQL_DATA_TYPE", T::Smallint),
                      field("SQL_DATETIME_SUB", T::Smallint),       field("CHAR_OCTET_LENGTH", T::Integer),
                      field("ORDINAL_POSITION", T::Integer),        field("IS_NULLABLE", T::String, 254)};
        // The fields are filled in before this test, so the caller still gets the column headings
        // with an empty result.
        if (table.isEmpty() || !isObject(cx.account, table))
            return std::optional<db::DataPacket>(out);
        // Fetches the name as it was created, since the lookup ignores case: asked for 'hpdan',
        // TABLE_NAME says 'Hpdan'. Row 0 exists because isObject has just matched on the same
        // condition.
        const QString name = cx.account.selectNative(
            QStringLiteral("SELECT name FROM main.sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
            {table}).rows[0][0].toString();
        const db::DataPacket columns = cx.account.selectNative(
            QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?, 'main') ORDER BY cid"), {name});
        // ODBC's type codes and the precision and bytes SQL Server gives each type.
        static const QHash<QString, int> codes = {
            {"char", 1}, {"varchar", 12}, {"nchar", -8}, {"nvarchar", -9}, {"text", -1}, {"ntext", -10}, {"int", 4},
            {"smallint", 5}, {"tinyint", -6}, {"bigint", -5}, {"bit", -7}, {"decimal", 3}, {"numeric", 2}, {"money", 3},
            {"smallmoney", 3}, {"float", 6}, {"real", 7}, {"datetime", 11}, {"smalldatetime", 11}, {"uniqueidentifier", -11},
            {"image", -4}, {"varbinary", -3}, {"binary", -2}};
        int position = 0;
        for (const auto &c : columns.rows) {
            const QString declared = c[1].toString();
            const DeclaredType t = describeDeclaredType(declared);
            const bool identity = declared.contains(QLatin1String("identity"), Qt::CaseInsensitive);
            // A leading n alone would also catch numeric, so the name must contain char or be
            // ntext as well.
            const bool wide = t.name.startsWith(u'n') && (t.name.contains(QLatin1String("char")) || t.name == u"ntext");
            const bool text = t.name.contains(QLatin1String("char")) || t.name.contains(QLatin1String("text"));
            // A type missing from the table is reported with varchar's code, 12.
            const int code = codes.value(t.name, 12);
            // For text, PRECISION is the character count and LENGTH the bytes: nvarchar(50) gives
            // 50 and 100, varchar(50) gives 50 and 50. The steps below then replace single values
            // for types whose ODBC figures differ from those of describeDeclaredType.
            db::Variant precision = text ? t.length : t.precision, length = t.length, scale = t.scale, radix;
            if (text)
                length = db::Variant(t.length.toInt() * (wide ? 2 : 1));
            // 23 is the width of '2024-01-31 10:20:30.123', which has 3 digits after the point.
            if (t.name == u"datetime")
                precision = db::Variant(23), scale = db::Variant(3);
            // LENGTH is the width as text here, the digits plus a sign and a point, so
            // numeric(18,4) gives 20 instead of 9. The 21 for money follows the same sum, 19 + 2.
            if (t.name == u"numeric" || t.name == u"decimal")
                length = db::Variant(t.precision.toInt() + 2);
            if (t.name == u"money")
                length = db::Variant(21);
            if (t.name == u"bit")
                scale = db::Variant();
            // RADIX is the base PRECISION counts in; text, datetime, uniqueidentifier and bit keep
            // it NULL.
            if (!text && t.name != u"datetime" && t.name != u"uniqueidentifier" && t.name != u"bit")
                radix = db::Variant(t.name == u"float" || t.name == u"real" ? 2 : 10);
            // Written out with its hyphens the value takes 36 characters, stored it takes 16
            // bytes.
            if (t.name == u"uniqueidentifier")
                precision = db::Variant(36), length = db::Variant(16);
            // An identity column is reported as not nullable even where the schema allows NULL,
            // which the numbering trigger from addIdentityTriggers relies on to spot a new row.
            const bool nullable = c[2].toInt() == 0 && !identity;
            // Defaults are shown in brackets, 0 as "(0)". For datetime, SQL_DATA_TYPE and
            // SQL_DATETIME_SUB are 9 and 3; other types repeat DATA_TYPE and leave the second
            // NULL.
            out.rows.push_back({db::Variant(cx.account.name()), db::Variant(QStringLiteral("dbo")), db::Variant(name), c[0],
                                db::Variant(code), db::Variant(identity ? t.name + QStringLiteral(" identity") : t.name), precision,
                                length, scale, radix, db::Variant(nullable ? 1 : 0), db::Variant(),
                                c[3].isNull() ? db::Variant() : db::Variant(QStringLiteral("(%1)").arg(c[3].toString())),
                                db::Variant(t.name == u"datetime" ? 9 : code), t.name == u"datetime" ? db::Variant(3) : db::Variant(),
                                text ? length : db::Variant(), db::Variant(++position),
                                db::Variant(nullable ? QStringLiteral("YES") : QStringLiteral("NO"))});
        }
        return std::optional<db::DataPacket>(out);
    });
    // sp_help ['name']: without a name every table, view and procedure
    // (Name, Owner, Object_type); with one the object's own row (Name, Owner,
    // Type, Created_datetime: SQLite keeps no time of creation, so NULL).
    registry.addProcedure(QStringLiteral("sp_help"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 0, 1, "sp_help");
        using T = db::FieldType;
        const QString written = textArg(a, 0);
        db::DataPacket out;
        // ESCAPE makes the underscore literal. Without it 'lark_%' would also match a table called
        // 'larkspur' and hide it. An empty ?1 switches the name test off, so one query serves both
        // forms of the call.
        const db::DataPacket objects = cx.account.selectNative(
            QStringLiteral("SELECT name, CASE type WHEN 'view' THEN 'view' ELSE 'user table' END FROM main.sqlite_master "
                           "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                           "AND name NOT LIKE 'lark\\_%' ESCAPE '\\' AND (?1 = '' OR name = ?1 COLLATE NOCASE) ORDER BY name"),
            {db::Variant(bareName(written))});
        if (written.isEmpty()) {
            out.fields = {field("Name", T::WideString, 128), field("Owner", T::WideString, 128),
                          field("Object_type", T::WideString, 31)};
            for (const auto &row : objects.rows)
                out.rows.push_back({row[0], db::Variant(QStringLiteral("dbo")), row[1]});
            // Procedures come from the account set's registry, not from SQLite, so they are sorted
            // on their own and follow the tables and views.
            QStringList procedures = cx.account.procedures().procedureNames();
            procedures.sort(Qt::CaseInsensitive);
            for (const QString &p : procedures)
                out.rows.push_back({db::Variant(p), db::Variant(QStringLiteral("dbo")), db::Variant(QStringLiteral("stored procedure"))});
            return std::optional<db::DataPacket>(out);
        }
        out.fields = {field("Name", T::WideString, 128), field("Owner", T::WideString, 128), field("Type", T::WideString, 31),
                      field("Created_datetime", T::DateTime)};
        // A table or view is looked for first and hides a procedure of the same name. It is shown
        // as it was created, a procedure as the caller spelled it.
        if (!objects.rows.empty()) {
            out.rows.push_back({objects.rows[0][0], db::Variant(QStringLiteral("dbo")), objects.rows[0][1], db::Variant()});
        } else if (cx.account.procedures().procedure(bareName(written))) {
            out.rows.push_back({db::Variant(bareName(written)), db::Variant(QStringLiteral("dbo")),
                                db::Variant(QStringLiteral("stored procedure")), db::Variant()});
        } else {
            throw SqlError(QStringLiteral("The object '%1' does not exist in database '%2' or is invalid for this operation.")
                               .arg(written, cx.account.name()));
        }
        return std::optional<db::DataPacket>(out);
    });
    // sp_tables NULL, dbo, NULL, "'Table'": the account set's own tables (or
    // views, with 'View'), by name; the server's working tables are left out.
    registry.addProcedure(QStringLiteral("sp_tables"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 0, 4, "sp_tables");
        // The argument arrives with its inner quotes, so the kinds are searched for rather than
        // compared: "'Table','View'" turns both on. With no kind given, tables are listed and
        // views are not.
        const QString kinds = textArg(a, 3).toUpper();
        const bool views = kinds.contains(QLatin1String("VIEW"));
        const bool tables = kinds.isEmpty() || kinds.contains(QLatin1String("TABLE"));
        // Unlike in the other procedures, this is a LIKE pattern and is not put through bareName:
        // 'Hp%' lists the names that begin with Hp, and an owner prefix would match nothing.
        const QString name = textArg(a, 0);
        // Numbered parameters tie each value to its place in the list below, not to its place in
        // the text, where ?4 comes first. The two switches are bound as 1 or 0, so the statement
        // text stays the same for every choice of kinds.
        return std::optional<db::DataPacket>(cx.account.selectNative(
            QStringLiteral("SELECT CAST(?4 AS nvarchar(128)) AS TABLE_QUALIFIER, CAST('dbo' AS nvarchar(128)) AS TABLE_OWNER, "
                           "CAST(name AS nvarchar(128)) AS TABLE_NAME, "
                           "CAST(CASE type WHEN 'view' THEN 'VIEW' ELSE 'TABLE' END AS nvarchar(32)) AS TABLE_TYPE, "
                           "CAST(NULL AS nvarchar(254)) AS REMARKS FROM main.sqlite_master "
                           "WHERE ((type = 'table' AND ?1) OR (type = 'view' AND ?2)) "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE 'lark\\_%' ESCAPE '\\' "
                           "AND (?3 = '' OR name LIKE ?3) ORDER BY name"),
            {db::Variant(tables ? 1 : 0), db::Variant(views ? 1 : 0), db::Variant(name), db::Variant(cx.account.name())}));
    });
}

}  // namespace sql
