/*
 * Opens a table source by file extension and holds the two steps that work on whole tables:
 * shapeRows turns raw cells into named, typed columns, and queryTable runs a small SELECT over a
 * source. Both sort values into the same few kinds through kindOf and use asText wherever a value
 * must be compared or shown as text. queryTable first reads the complete table from the source,
 * then filters, groups and projects its rows in memory.
 */
#include "platform/io/TableSource.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <unordered_set>

namespace io {

// One instance serves the process and is handed out by reference. SourceOptions copies it when it
// is constructed, so a later change reaches only options made after it.
ReaderMode &readerMode()
{
    static ReaderMode mode;
    return mode;
}

std::unique_ptr<TableSource> openTableSource(const QString &path, const SourceOptions &options)
{
    if (!QFileInfo::exists(path))
        throw TableError(QStringLiteral("The file %1 does not exist").arg(path));
    // Only the part after the last dot counts: "Sales.2020.XLS" gives "xls".
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"xlsx" || ext == u"xlsm")
        return openXlsx(path, options);
    if (ext == u"xls")
        return openXls(path, options);
    if (ext == u"mdb" || ext == u"accdb")
        return openMdb(path, options);
    return openTextTable(path, options);
}

namespace {

// The order matters to shapeRows: its count starts at KBool to pass over NULL, and a tie goes to
// the kind listed first. KindCount must stay last because it sizes the count array.
enum Kind { KNull, KBool, KNumber, KDate, KText, KindCount };

Kind kindOf(const db::Variant &v)
{
    switch (v.type()) {
    case db::VarType::Null:
        return KNull;
    case db::VarType::Bool:
        return KBool;
    case db::VarType::Int:
    case db::VarType::Int64:
    case db::VarType::Double:
    case db::VarType::Currency:
        return KNumber;
    case db::VarType::DateTime:
        return KDate;
    default:
        return KText;
    }
}

QString asText(const db::Variant &v)
{
    switch (kindOf(v)) {
    case KNull:
        return {};
    case KBool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KNumber:
        // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    case KDate: {
        const QDateTime dt = v.toQDateTime();
        // A time of midnight is taken as a plain date, so a condition such as '2024-01-05' matches
        // it.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        return v.toString();
    }
}

db::FieldType fieldTypeOf(Kind k)
{
    switch (k) {
    case KBool:
        return db::FieldType::Boolean;
    case KNumber:
        return db::FieldType::Float;
    case KDate:
        return db::FieldType::DateTime;
    default:
        return db::FieldType::WideString;
    }
}

}  // namespace

// The widest row sets the number of columns and shorter rows are padded with NULL. The rows are
// converted in place and then moved into the packet, so the caller must not use them afterwards.
db::DataPacket shapeRows(std::vector<std::vector<db::Variant>> &&rows, const SourceOptions &options, const QString &what)
{
    db::DataPacket packet;
    size_t width = 0;
    for (const auto &r : rows)
        width = std::max(width, r.size());
    size_t first = 0;
    QStringList names;
    if (options.header && !rows.empty()) {
        const auto &head = rows.front();
        bool any = false;
        for (size_t c = 0; c < width; ++c) {
            QString n = c < head.size() ? asText(head[c]).trimmed() : QString();
            any = any || !n.isEmpty();
            names << n;
        }
        // Reached only when there is at least one row; an empty source passes and gives a packet
        // without columns.
        if (!any)
            throw TableError(QStringLiteral("%1 has no header row: its first row names no column").arg(what));
        first = 1;
    }
    // Blank or repeated names get the names the column would have had without
    // a header, so every column can still be asked for.
    std::unordered_set<QString> seen;
    for (size_t c = 0; c < width; ++c) {
        // Names are compared in lower case, so a header of "Name", "", "name" becomes Name, F2,
        // F3.
        QString n = c < size_t(names.size()) ? names[qsizetype(c)] : QString();
        if (n.isEmpty() || seen.count(n.toLower()))
            n = QStringLiteral("F%1").arg(c + 1);
        seen.insert(n.toLower());
        db::FieldDef f;
        f.name = n;
        packet.fields.append(f);
    }
    // The header row has to go before the types are counted, or its texts would count as values of
    // the columns.
    rows.erase(rows.begin(), rows.begin() + qsizetype(first));
    for (auto &r : rows)
        r.resize(width);

    // With mixedAsText a single odd value far down decides the column, so every row is looked at.
    // Otherwise the first typeGuessRows rows decide, and later values are made to fit.
    const size_t guess = options.mode.mixedAsText || options.mode.typeGuessRows <= 0
                             ? rows.size()
                             : std::min(rows.size(), size_t(options.mode.typeGuessRows));
    for (size_t c = 0; c < width; ++c) {
        std::array<size_t, KindCount> counts{};
        for (size_t i = 0; i < guess; ++i)
            ++counts[kindOf(rows[i][c])];
        // Stays text when the rows looked at hold nothing but NULL.
        Kind kind = KText;
        size_t best = 0;
        int kinds = 0;
        for (int k = KBool; k < KindCount; ++k) {
            if (counts[size_t(k)])
                ++kinds;
            // Only a strictly larger count wins: with three numbers and three texts the column
            // becomes a number column.
            if (counts[size_t(k)] > best) {
                best = counts[size_t(k)];
                kind = Kind(k);
            }
        }
        if (kinds > 1 && options.mode.mixedAsText)
            kind = KText;
        db::FieldDef &f = packet.fields[qsizetype(c)];
        f.type = fieldTypeOf(kind);
        int size = 1;
        for (auto &r : rows) {
            db::Variant &v = r[c];
            const Kind k = kindOf(v);
            if (k == KNull || k == kind) {
            } else if (kind == KText) {
                v = db::Variant(asText(v));
            } else if (kind == KNumber && k == KText) {
                // Texts in a number column get a chance to be numbers: " 12 " becomes 12, while
                // "n/a" becomes NULL.
                bool ok = false;
                const double d = v.toString().trimmed().toDouble(&ok);
                v = ok ? db::Variant(d) : db::Variant();
            } else {
                // What is left cannot be turned into the column's kind, for example a number in a
                // date column, and reads NULL.
                v = db::Variant();
            }
            if (kind == KText)
                if (const QString *s = v.stringPtr())
                    size = std::max(size, int(s->size()));
        }
        if (kind == KText)
            f.size = size;
    }
    packet.rows = std::move(rows);
    return packet;
}

db::DataPacket queryTable(TableSource &source, const QString &sql)
{
    // The lazy groups end at the first keyword that lets the rest match. A name with spaces needs
    // brackets, and the statement may run over several lines.
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+(\\[[^\\]]+\\]|\\S+)"
                       "(?:\\s+WHERE\\s+(.+?))?(?:\\s+GROUP\\s+BY\\s+(\\[[^\\]]+\\]|\\S+))?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        throw TableError(QStringLiteral("The statement is not one a file source can run: %1").arg(sql));
    auto unbracket = [](QString s) {
        s = s.trimmed();
        if (s.startsWith(u'[') && s.endsWith(u']'))
            s = s.mid(1, s.size() - 2);
        return s;
    };
    const QString table = unbracket(m.captured(2));
    QString found;
    // A sheet may be asked for with the trailing "$" that Excel queries use: "Sheet1" answers to
    // [Sheet1$].
    for (const QString &t : source.tableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0 || (t + u'$').compare(table, Qt::CaseInsensitive) == 0)
            found = t;
    if (found.isEmpty())
        throw TableError(QStringLiteral("The source has no table %1").arg(table));
    db::DataPacket all = source.readTable(found);
    auto column = [&](const QString &name) {
        const int i = all.fieldIndex(unbracket(name));
        if (i < 0)
            throw TableError(QStringLiteral("The table %1 has no column %2").arg(table, unbracket(name)));
        return i;
    };

    // WHERE: col=value joined by AND.
    std::vector<std::pair<int, QString>> conditions;
    if (m.hasCaptured(3)) {
        static const QRegularExpression cond(
            QStringLiteral("^\\s*(\\[[^\\]]+\\]|[^=\\s]+)\\s*=\\s*('(?:[^']|'')*'|[^\\s]+)\\s*$"));
        static const QRegularExpression andSplit(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption);
        for (const QString &part : m.captured(3).split(andSplit)) {
            const auto c = cond.match(part);
            if (!c.hasMatch())
                throw TableError(QStringLiteral("The condition is not one a file source can run: %1").arg(part));
            QString v = c.captured(2);
            // The outer quotes go and doubled ones become single: 'O''Brien' is compared as
            // O'Brien.
            if (v.startsWith(u'\''))
                v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            // The column is looked up here and not per row, so an unknown name is an error even
            // for a table without rows.
            conditions.emplace_back(column(c.captured(1)), v);
        }
    }
    auto matches = [&](const std::vector<db::Variant> &row) {
        for (const auto &[col, value] : conditions) {
            const db::Variant &v = row[size_t(col)];
            // Numbers compare by value, so 5 matches 5.0, and a value that is no number matches
            // none of them. Other kinds compare as text; NULL counts as the empty text there, so
            // col='' finds it.
            if (kindOf(v) == KNumber) {
                bool ok = false;
                const double d = value.toDouble(&ok);
                if (!ok || d != v.toDouble())
                    return false;
            } else if (asText(v).compare(value, Qt::CaseInsensitive) != 0) {
                return false;
            }
        }
        return true;
    };

    std::vector<int> cols;
    const QString list = m.captured(1).trimmed();
    if (list == u"*") {
        for (int i = 0; i < all.fields.size(); ++i)
            cols.push_back(i);
    } else {
        for (const QString &c : list.split(u','))
            cols.push_back(column(c));
    }
    const int group = m.hasCaptured(4) ? column(m.captured(4)) : -1;

    db::DataPacket out;
    for (int c : cols)
        out.fields.append(all.fields[c]);
    std::unordered_set<QString> groups;
    for (auto &row : all.rows) {
        if (!matches(row))
            continue;
        // Comes after the conditions, so a group is represented by its first matching row. The
        // group column need not be among the selected ones.
        if (group >= 0 && !groups.insert(asText(row[size_t(group)]).toLower()).second)
            continue;
        std::vector<db::Variant> r;
        r.reserve(cols.size());
        for (int c : cols)
            r.push_back(row[size_t(c)]);
        out.rows.push_back(std::move(r));
    }
    return out;
}

}  // namespace io
