/*
 * Runs SQL cases kept in text files against a seeded account set and checks the rows, columns,
 * change counts or errors they name. loadCorpus() turns a file into CorpusCase values; runCorpus()
 * opens one account set per file and sends each case through execute() or getRecords(), or only
 * through the translator while something it needs is absent. Results and expectations meet as
 * text: cellText() and typeName() give the written forms, and expectRows() compares cell by cell.
 * Cases of one file share their account set, so a later case sees what an earlier one wrote.
 */
#include "support/TestPaths.h"
#include "SqlFixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// One case: its title, the SQL below it and the checks from its ">>" lines. A check left at its
// default, -1 or empty, is not made.
struct CorpusCase {
    QString file;
    QString name;
    QString sql;
    std::vector<db::Variant> params;
    QStringList columns;
    int rows = -1;
    // Picks execute() over getRecords(); the checks on rows and columns are then skipped, and
    // changes is looked at only here.
    bool exec = false;
    int changes = -1;
    QString error;
    QStringList needs;
    QStringList expectedRows;  // every row in order, cells joined by '|'
    QString same;              // SQLite's own text that gives the same rows
};

// Splits at '|' and types each part: "#7|#1.5|\N|abc" gives the int 7, the double 1.5, NULL and
// the text abc. There is no escape, so a text parameter cannot hold a '|' itself.
std::vector<db::Variant> parseParams(const QString &text)
{
    std::vector<db::Variant> out;
    // An empty "params:" line means one empty text, not no parameters; a case without parameters
    // leaves the line out.
    if (text.isEmpty())
        return {db::Variant(QString())};
    QStringList parts;
    QString cur;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'|') {
            parts << cur;
            cur.clear();
        } else {
            cur += text[i];
        }
    }
    // The last part has no '|' behind it: "a|" gives two parts, the second one empty.
    parts << cur;
    for (const QString &p : parts) {
        // The dotted number is tested before the plain one, because toInt() of "1.5" fails and
        // gives 0.
        if (p == QLatin1String("\\N"))
            out.emplace_back();
        else if (p.startsWith(u'#') && p.contains(u'.'))
            out.emplace_back(p.mid(1).toDouble());
        else if (p.startsWith(u'#'))
            out.emplace_back(p.mid(1).toInt());
        else
            out.emplace_back(p);
    }
    return out;
}

// Reads the cases of one file in order. A file that cannot be opened gives an empty list.
std::vector<CorpusCase> loadCorpus(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::vector<CorpusCase> out;
    QStringList sqlLines;
    // Closes the SQL text of the latest case. It runs at every ">>" line, at the next title and at
    // the end of the file, so it must leave a text that is already set alone.
    auto finish = [&] {
        if (out.empty() || !out.back().sql.isEmpty())
            return;
        while (!sqlLines.isEmpty() && sqlLines.last().trimmed().isEmpty())
            sqlLines.removeLast();
        // The lines are joined with CR LF whatever line ends the file has, since the reading loop
        // takes the CR off.
        out.back().sql = sqlLines.join(QStringLiteral("\r\n"));
    };
    for (QString line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(QLatin1String("== "))) {
            finish();
            // The values stand in the order of CorpusCase's fields; a field added in the middle of
            // the struct needs its value at the same place here.
            out.push_back(CorpusCase{QFileInfo(path).fileName(), line.mid(3).trimmed(), {}, {}, {}, -1, false, -1, {}, {}, {}, {}});
            sqlLines.clear();
            continue;
        }
        // A '#' line is a remark only between the title and the first SQL line. Further down it
        // belongs to the SQL, where a line may begin with the name of a temporary table.
        if (out.empty() || (line.startsWith(u'#') && out.back().sql.isEmpty() && sqlLines.isEmpty()))
            continue;
        CorpusCase &c = out.back();
        if (line.startsWith(QLatin1String(">>"))) {
            finish();
            const QString d = line.mid(2).trimmed();
            const QString key = d.section(u':', 0, 0).trimmed();
            // Everything behind the first colon is the value, so a time such as 10:00:00 stays
            // whole.
            const QString value = d.section(u':', 1).trimmed();
            // params and row drop just the one blank after the colon instead of using the trimmed
            // value, so that further leading blanks count as data.
            if (key == u"params")
                c.params = parseParams(d.section(u':', 1).mid(1));
            else if (key == u"columns")
                c.columns = value.split(u' ', Qt::SkipEmptyParts);
            else if (key == u"rows")
                c.rows = value.toInt();
            else if (key == u"exec")
                c.exec = true;
            else if (key == u"changes")
                c.changes = value.toInt();
            else if (key == u"error")
                c.error = value;
            else if (key == u"needs")
                c.needs = value.split(u' ', Qt::SkipEmptyParts);
            else if (key == u"row")
                c.expectedRows << d.section(u':', 1).mid(1);
            else if (key == u"same")
                c.same = value;
            continue;
        }
        // After the first ">>" line the text is set, and plain lines up to the next title are
        // ignored.
        if (c.sql.isEmpty())
            sqlLines << line;
    }
    finish();
    return out;
}

// Indexed by the enum's value: the names must follow the order of db::FieldType, and a new type
// needs its name at the matching place.
QString typeName(db::FieldType t)
{
    static const char *const names[] = {"Unknown", "String", "WideString", "Smallint", "Integer", "Largeint",
                                        "Boolean", "Float", "Currency", "BCD", "FMTBcd", "Date", "Time",
                                        "DateTime", "Guid", "Memo", "WideMemo", "Blob", "AutoInc"};
    return QString::fromLatin1(names[int(t)]);
}

// A cell as a case writes it: NULL as \N, a bit as 0 or 1, a date with its
// time of day.
QString cellText(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null: return QStringLiteral("\\N");
    case db::VarType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case db::VarType::DateTime: {
        const QDateTime dt = v.toQDateTime();
        // Milliseconds are written only when there are some: 10:00:00 stays short, a quarter
        // second later is 10:00:00.250.
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: return v.toString();
    }
}

// Numbers match by value (a money 1130.2 is the 1130.20 a case writes),
// everything else by its text, trailing blanks included.
bool cellMatches(const db::Variant &v, const QString &expected)
{
    // A bit is kept out of the comparison by value, so a case has to write it as exactly 0 or 1.
    if (v.isNumeric() && v.type() != db::VarType::Bool) {
        bool ok = false;
        const double e = expected.toDouble(&ok);
        // The tolerance is relative above 1 and absolute below: 1130.2 may be off by about 0.0011,
        // 0.5 by 0.000001. An expected \N is no number and so never matches one.
        return ok && std::abs(v.toDouble() - e) <= 1e-6 * std::max(1.0, std::abs(e));
    }
    return cellText(v) == expected;
}

QStringList rowTexts(const db::DataPacket &p)
{
    QStringList out;
    for (const auto &row : p.rows) {
        QStringList cells;
        for (const db::Variant &v : row)
            cells << cellText(v);
        out << cells.join(u'|');
    }
    return out;
}

// Stops at the first difference but prints both row lists in full, once.
void expectRows(const db::DataPacket &p, const QStringList &expected)
{
    // The row count is compared before expected is indexed, and the cell count before a row is;
    // "same" in the loop conditions keeps both indexes in range.
    bool same = p.rows.size() == size_t(expected.size());
    for (size_t r = 0; same && r < p.rows.size(); ++r) {
        const QStringList cells = expected[qsizetype(r)].split(u'|');
        same = cells.size() == qsizetype(p.rows[r].size());
        for (qsizetype c = 0; same && c < cells.size(); ++c)
            same = cellMatches(p.rows[r][size_t(c)], cells[c]);
    }
    if (!same)
        ADD_FAILURE() << "rows:\n  " << rowTexts(p).join(QStringLiteral("\n  ")).toStdString() << "\nexpected:\n  "
                      << expected.join(QStringLiteral("\n  ")).toStdString();
}

// Runs every case of the folder's files, one fresh account set per file.
void runCorpus(const QString &folder, const char *label)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // A wrong path or an empty folder must fail here, or the test would pass without running
    // anything.
    ASSERT_FALSE(files.isEmpty());
    int total = 0;
    int waiting = 0;
    for (const QString &file : files) {
        QTemporaryDir data;
        QString error;
        ASSERT_TRUE(initFreshDataFolder(data.path(), &error)) << error.toStdString();
        auto account = sql::AccountSet::open(data.path(), QStringLiteral("LarkData"), sql::standardProcedures());
        for (const CorpusCase &c : loadCorpus(dir.filePath(file))) {
            ++total;
            // A case waits for the feature that brings its tables or procedures.
            const bool ready = std::all_of(c.needs.begin(), c.needs.end(), [&](const QString &name) {
                // Looked up again for each case. A case without needs is always ready, as all_of()
                // holds for an empty list.
                return !account->getRecords(QStringLiteral("SELECT 1 FROM SysObjects WHERE Name = :P1"), {name}).rows.empty();
            });
            if (!ready) {
                // Until then the front end must at least accept the text.
                ++waiting;
                try {
                    // The text is translated but not run; the parameters found in it must be as
                    // many as the case supplies.
                    const sql::Batch b = sql::translate(c.sql, account->schema());
                    EXPECT_EQ(b.parameterCount, int(c.params.size()));
                } catch (const std::exception &e) {
                    ADD_FAILURE() << e.what();
                }
                continue;
            }
            SCOPED_TRACE((file + QStringLiteral(": ") + c.name).toStdString());
            try {
                if (c.exec) {
                    const int changes = account->execute(c.sql, c.params);
                    if (c.changes >= 0) {
                        EXPECT_EQ(changes, c.changes);
                    }
                } else {
                    const db::DataPacket p = account->getRecords(c.sql, c.params);
                    if (c.rows >= 0) {
                        EXPECT_EQ(int(p.rows.size()), c.rows);
                    }
                    if (!c.expectedRows.isEmpty())
                        expectRows(p, c.expectedRows);
                    // The native text runs on the same account set, and its rows, turned into case
                    // text, are compared like written ones.
                    if (!c.same.isEmpty())
                        expectRows(p, rowTexts(account->selectNative(c.same)));
                    // A column is written name:Type or name:Type:size, as in nv:WideString:30; the
                    // size is checked only when given.
                    for (const QString &col : c.columns) {
                        const QStringList parts = col.split(u':');
                        const int i = p.fieldIndex(parts[0]);
                        if (i < 0) {
                            ADD_FAILURE() << "no column " << parts[0].toStdString();
                            continue;
                        }
                        EXPECT_EQ(p.fields[i].name.compare(parts[0], Qt::CaseInsensitive), 0);
                        EXPECT_EQ(typeName(p.fields[i].type), parts.value(1)) << parts[0].toStdString();
                        if (parts.size() > 2) {
                            EXPECT_EQ(p.fields[i].size, parts[2].toInt()) << parts[0].toStdString();
                        }
                    }
                }
                // Reached only when nothing was thrown, which is a failure for a case that expects
                // an error.
                if (!c.error.isEmpty())
                    ADD_FAILURE() << "expected an error with " << c.error.toStdString();
            } catch (const std::exception &e) {
                // The expected error need only be a part of the message. Catching here lets the
                // remaining cases run.
                if (c.error.isEmpty() || !QString::fromUtf8(e.what()).contains(c.error))
                    ADD_FAILURE() << e.what();
            }
        }
    }
    EXPECT_GT(total, 0);
    std::cout << "[ " << label << " ] " << total << " cases, " << waiting << " waiting for their tables or procedures\n";
}

}  // namespace

// Every SQL text of the corpus runs on a fresh account set (one per file) and
// answers the columns and types the client relies on.
TEST(SqlCorpus, EveryClientTextRunsWithTheExpectedColumns)
{
    runCorpus((larktest::sourceDir() + QStringLiteral("/tests/server/corpus")), "corpus  ");
}

// The dialect the client writes, construct by construct, and reports of the
// kind the windows build over the demo firm: each answers the rows SQL Server
// would.
TEST(SqlCorpus, TsqlDialectGivesTheRowsSqlServerWould)
{
    runCorpus((larktest::sourceDir() + QStringLiteral("/tests/server/dialect")), "dialect ");
}
