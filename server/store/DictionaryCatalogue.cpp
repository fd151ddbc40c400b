#include "server/store/DictionaryCatalogue.h"

#include "platform/io/ChineseConvert.h"
#include "server/sql/DeclaredType.h"
#include "server/store/NativeSql.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace sql {

namespace {

// The tables and views a statement reads, in the order it names them: every
// name after FROM or JOIN that is an object of the file (owner and brackets
// left out); the server's own working tables are no business of the
// dictionary.
QStringList sourcesOf(const QString &select, const QHash<QString, QString> &objects)
{
    static const QRegularExpression named(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+(?:\\[?dbo\\]?\\s*\\.\\s*)?\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (auto it = named.globalMatch(select); it.hasNext();) {
        const QString name = objects.value(it.next().captured(1).toLower());
        if (!name.isEmpty() && !name.startsWith(QLatin1String("lark_"), Qt::CaseInsensitive) && !out.contains(name))
            out << name;
    }
    return out;
}

struct Caption
{
    QString chinese, english, french;
};

// One data set's caption of a column of a table it reads, and how closely it
// speaks of that table: 0 its column names the table, 1 the data set bears
// the table's name, 2 the data set reads it among others.
struct Candidate
{
    Caption caption;
    int rank = 0;
};

// The closest data sets' caption, the one most of them give among equals.
Caption chosen(const QList<Candidate> &candidates)
{
    int best = 3;
    for (const Candidate &c : candidates)
        best = std::min(best, c.rank);
    QHash<QString, int> uses;
    Caption out;
    int most = 0;
    for (const Candidate &c : candidates)
        if (c.rank == best && ++uses[c.caption.chinese] > most) {
            most = uses[c.caption.chinese];
            out = c.caption;
        }
    return out;
}

QString category(const QString &name, bool view)
{
    if (view)
        return QStringLiteral("View");
    if (name.startsWith(QLatin1String("Qm"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("User"), Qt::CaseInsensitive))
        return QStringLiteral("System Table");
    return QStringLiteral("Basic Table");
}

}  // namespace

void fillDictionaryCatalogue(sqlite3 *db)
{
    NativeSql native(db);
    QHash<QString, QString> objects;  // lower-case name -> as declared
    QSet<QString> views;
    for (const NativeRow &r : native.rows(QStringLiteral("SELECT name, type FROM main.sqlite_master WHERE type IN ('table', 'view') "
                                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        objects.insert(r.text("name").toLower(), r.text("name"));
        if (r.text("type") == QLatin1String("view"))
            views << r.text("name").toLower();
    }

    // 1. The source tables of every data set.
    QMap<QString, QStringList> readers;  // lower-case table -> the data sets reading it
    QStringList tables;                  // in the order first met
    for (const NativeRow &r : native.rows(QStringLiteral("SELECT DbName, CAST(DBSQL AS TEXT) AS DBSQL, FROMDB FROM QmDBSetInfo "
                                                         "ORDER BY IdenCol"))) {
        const QString sql = r.value("DBSQL").toString();
        if (sql.trimmed().startsWith(QLatin1String("Exec"), Qt::CaseInsensitive))
            continue;
        const QStringList sources = sourcesOf(sql, objects);
        if (sources.isEmpty())
            continue;
        if (r.text("FROMDB").isEmpty())
            native.exec(QStringLiteral("UPDATE QmDBSetInfo SET FROMDB = ? WHERE DbName = ?"), {sources.join(u';'), r.value("DbName")});
        for (const QString &t : sources) {
            readers[t.toLower()] << r.text("DbName").toLower();
            if (!tables.contains(t))
                tables << t;
        }
    }

    // 2. The captions the data sets give the columns of each table.
    QHash<QString, QList<Candidate>> candidates;  // "table.column", lower case
    for (const NativeRow &s : native.rows(QStringLiteral("SELECT DBName, Col_Name, Col_TableName, Col_FieldName, Col_Caption, "
                                                         "Col_Caption1033, Col_Caption1036 FROM QmDBSetStru WHERE Col_Caption <> ''"))) {
        const QString set = s.text("DBName").toLower();
        const QString own = s.text("Col_TableName").toLower();
        const QString column = (s.text("Col_FieldName").isEmpty() ? s.text("Col_Name") : s.text("Col_FieldName")).toLower();
        for (auto it = readers.cbegin(); it != readers.cend(); ++it)
            if (it.value().contains(set) && (own.isEmpty() || own == it.key()))
                candidates[it.key() + u'.' + column].append(
                    {{s.text("Col_Caption"), s.text("Col_Caption1033"), s.text("Col_Caption1036")},
                     own == it.key() ? 0 : set == it.key() ? 1 : 2});
    }

    // 3. Each table with its columns.
    for (const QString &table : tables) {
        const bool view = views.contains(table.toLower());
        const std::optional<NativeRow> set =
            native.row(QStringLiteral("SELECT DBCaption, DBCaption1033 FROM QmDBSetInfo WHERE DbName = ? COLLATE NOCASE"), {table});
        const QString caption = set && !set->text("DBCaption").isEmpty() ? set->text("DBCaption") : table;
        native.exec(QStringLiteral("INSERT INTO QmDBInfo (DBNAME, DBCAPTION, DBCAPTION1028, DBCAPTION1033, DBTYPE) "
                                   "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM QmDBInfo WHERE DBNAME = ?1 COLLATE NOCASE)"),
                    {table, caption, io::toTraditional(caption), set ? set->value("DBCaption1033") : db::Variant(QString()),
                     category(table, view)});
        const std::optional<NativeRow> owner =
            native.row(QStringLiteral("SELECT IdenGuid FROM QmDBInfo WHERE DBNAME = ? COLLATE NOCASE"), {table});
        int id = 0;
        for (const NativeRow &c : native.rows(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?, 'main') "
                                                             "ORDER BY cid"),
                                              {table})) {
            ++id;
            const DeclaredType type = describeDeclaredType(c.text("type"));
            const Caption said = chosen(candidates.value(table.toLower() + u'.' + c.text("name").toLower()));
            native.exec(QStringLiteral("INSERT OR IGNORE INTO QmDBStruInfo (DBName, Col_Name, Col_TypeName, Col_Caption, Col_Caption1028, "
                                       "Col_Caption1033, Col_Caption1036, DbSetIdenGuid, Col_ID, Col_len, Col_Prec, Col_Scale, col_null) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {table, c.text("name"), type.name, said.chinese, io::toTraditional(said.chinese), said.english, said.french,
                         owner ? owner->value("IdenGuid") : db::Variant(), id, type.length.isNull() ? db::Variant(0) : type.length,
                         type.precision.isNull() ? db::Variant(0) : type.precision, type.scale.isNull() ? db::Variant(0) : type.scale,
                         c.integer("notnull") == 0});
        }
    }
}

}  // namespace sql
