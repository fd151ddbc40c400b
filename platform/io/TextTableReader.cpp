/*
 * Reads a delimited or fixed-width text file as a table source with one table. readTable decodes
 * the whole file, asks layoutOf for the settings in a Schema.ini beside it, and cuts the text into
 * cells with splitDelimited or splitFixed. If the layout declares columns, declared converts the
 * cells to those types; otherwise readTable finds the numeric columns itself and leaves names and
 * field types to shapeRows. Nothing is kept between calls but the path and the options.
 */
#include "platform/io/Gbk.h"
#include "platform/io/TableSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace io {

namespace {

// The layout of one text file as a Schema.ini section describes it.
struct TextLayout {
    bool fixed = false;
    QChar separator = u',';
    bool header = true;
    // Set by ImportMixedTypes=Text. It turns off both the search for numeric columns and the
    // declared column types.
    bool allText = false;
    struct Column {
        QString name;
        db::FieldType type = db::FieldType::WideString;
        // Counted in code page bytes for fixed files. It stays 0 when the entry gives no Width,
        // and splitFixed then takes no characters for the column.
        int width = 0;
    };
    QList<Column> columns;
};

// A name not listed here, such as "text" or "char", gives a text column.
db::FieldType typeOfName(const QString &t)
{
    const QString n = t.toLower();
    if (n == u"bit")
        return db::FieldType::Boolean;
    if (n == u"date" || n == u"datetime")
        return db::FieldType::DateTime;
    if (n == u"byte" || n == u"short" || n == u"integer" || n == u"long" || n == u"single" || n == u"double"
        || n == u"float" || n == u"currency" || n == u"decimal")
        return db::FieldType::Float;
    return db::FieldType::WideString;
}

// Reads the section of `fileName` from the Schema.ini beside it; the
// caller's header choice stands unless the section sets ColNameHeader.
TextLayout layoutOf(const QString &path, bool header)
{
    TextLayout layout;
    layout.header = header;
    const QFileInfo info(path);
    QFile f(info.dir().filePath(QStringLiteral("Schema.ini")));
    if (!f.open(QIODevice::ReadOnly))
        return layout;
    const QString text = decodeText(f.readAll());
    bool inSection = false;
    // The name may be quoted and the width left out: "Item No" Text Width 20 gives Item No, Text
    // and 20. Without quotes, the last word before the optional Width is the type and all before
    // it is the name.
    static const QRegularExpression colRe(
        QStringLiteral("^\"?([^\"]+?)\"?\\s+(\\w+)(?:\\s+Width\\s+(\\d+))?\\s*$"), QRegularExpression::CaseInsensitiveOption);
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            // Keys count only under the section named after this file; each new section header
            // switches reading on or off again.
            inSection = line.mid(1, line.size() - 2).compare(info.fileName(), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inSection || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == u"format") {
            const QString v = value.toLower();
            layout.fixed = v == u"fixedlength";
            // "delimited(" has ten characters, so the separator is at index 10, and "Delimited(;)"
            // with its twelve is the shortest form accepted. It is taken from value, not from the
            // lowered copy, to keep its case. Other formats leave the separator as it was, a comma
            // by default.
            if (v == u"tabdelimited")
                layout.separator = u'\t';
            else if (v.startsWith(u"delimited(") && value.size() > 11)
                layout.separator = value.at(10);
        } else if (key == u"colnameheader") {
            layout.header = value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
        } else if (key == u"importmixedtypes") {
            layout.allText = value.compare(QStringLiteral("Text"), Qt::CaseInsensitive) == 0;
        } else if (key.startsWith(u"col") && key.mid(3).toInt() > 0) {
            const auto m = colRe.match(value);
            if (!m.hasMatch())
                continue;
            const int n = key.mid(3).toInt();
            // Entries may come in any order. If Col3 comes first, columns 1 and 2 are filled with
            // nameless text columns until their own entries replace them.
            while (layout.columns.size() < n)
                layout.columns.append(TextLayout::Column{});
            layout.columns[n - 1] = TextLayout::Column{m.captured(1), typeOfName(m.captured(2)), m.captured(3).toInt()};
        }
    }
    return layout;
}

// Cells of delimited text: quotes around a value protect separators, line
// breaks and doubled quotes inside it.
std::vector<std::vector<QString>> splitDelimited(const QString &text, QChar sep)
{
    std::vector<std::vector<QString>> rows;
    std::vector<QString> row;
    QString cell;
    // any records that the line held something, even just a separator or a pair of quotes. It
    // tells a line with empty values, which is a row, from a blank line, which is not.
    bool quoted = false, any = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote stands for one quote and does not end the value: "a""b" gives
                // a"b.
                if (i + 1 < n && text[i + 1] == u'"') {
                    cell += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
        } else if (c == u'"' && cell.isEmpty()) {
            // A quote opens a quoted value only at the start of a cell. Further in, as in 5" pipe,
            // it is an ordinary character.
            quoted = any = true;
        } else if (c == sep) {
            row.push_back(std::move(cell));
            cell.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF is one line end; a lone CR or a lone LF ends the line as well.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            if (any || !cell.isEmpty()) {
                row.push_back(std::move(cell));
                rows.push_back(std::move(row));
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // The last line may lack a line break, so its row is stored here.
    if (any || !cell.isEmpty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Fixed columns count in the bytes of the Chinese code page: a character
// outside ASCII takes two.
std::vector<QString> splitFixed(const QString &line, const QList<TextLayout::Column> &columns)
{
    std::vector<QString> cells;
    qsizetype pos = 0;
    for (const auto &col : columns) {
        int bytes = 0;
        const qsizetype start = pos;
        // A width of 4 takes "abcd", or two Chinese characters, or two letters and one Chinese
        // character.
        while (pos < line.size() && bytes < col.width) {
            bytes += line[pos].unicode() < 0x80 ? 1 : 2;
            ++pos;
        }
        // A line that ends early gives empty cells, so there is one cell for each column.
        cells.push_back(line.mid(start, pos - start).trimmed());
    }
    return cells;
}

// Converts one cell to a declared type. An empty cell, or one that does not parse as the number or
// date asked for, becomes NULL; a Boolean cell with an unknown word becomes false.
db::Variant typed(const QString &cell, db::FieldType type)
{
    if (cell.isEmpty())
        return {};
    switch (type) {
    case db::FieldType::Float: {
        bool ok = false;
        const double d = cell.trimmed().toDouble(&ok);
        return ok ? db::Variant(d) : db::Variant();
    }
    case db::FieldType::Boolean:
        // Access stores True as -1, so that counts as true along with "1" and "true".
        return db::Variant(cell.trimmed() == u"1" || cell.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                           || cell.trimmed() == u"-1");
    case db::FieldType::DateTime: {
        QString t = cell.trimmed();
        // Slashes become dashes so that one pair of patterns covers both styles: 2024/1/5 9:30:00
        // parses as written, and 2024/1/5 alone becomes midnight of that day.
        t.replace(u'/', u'-');
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-M-d H:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t, QStringLiteral("yyyy-M-d")), QTime(0, 0));
        return dt.isValid() ? db::Variant::fromDateTime(dt) : db::Variant();
    }
    default:
        return db::Variant(cell);
    }
}

class TextTable : public TableSource {
public:
    TextTable(QString path, SourceOptions options) : m_path(std::move(path)), m_options(options) {}

    QStringList tableNames() override { return {QFileInfo(m_path).fileName()}; }

    db::DataPacket readTable(const QString &name) override
    {
        if (name.compare(QFileInfo(m_path).fileName(), Qt::CaseInsensitive) != 0)
            throw TableError(QStringLiteral("The source has no table %1").arg(name));
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly))
            throw TableError(QStringLiteral("The file %1 cannot be read: %2").arg(m_path, f.errorString()));
        const QByteArray bytes = f.readAll();
        bool known = true;
        const QString text = decodeText(bytes, &known);
        if (!known)
            throw TableError(
                QStringLiteral("The file %1 is in an unknown encoding: it is neither UTF-8 nor GBK text").arg(m_path));
        const TextLayout layout = layoutOf(m_path, m_options.header);
        // A blank file gives a packet without columns, even when the layout declares some.
        if (text.trimmed().isEmpty())
            return {};

        std::vector<std::vector<QString>> cells;
        if (layout.fixed) {
            for (QString line : text.split(u'\n')) {
                if (line.endsWith(u'\r'))
                    line.chop(1);
                if (!line.trimmed().isEmpty())
                    cells.push_back(splitFixed(line, layout.columns));
            }
        } else {
            cells = splitDelimited(text, layout.separator);
        }

        // Declared columns do not pass through shapeRows: their names and types come from the
        // layout, not from the data.
        if (!layout.columns.isEmpty())
            return declared(std::move(cells), layout);

        // Undeclared columns: numbers where a whole column holds numbers,
        // unless the layout keeps every column as text.
        std::vector<std::vector<db::Variant>> rows;
        rows.reserve(cells.size());
        size_t width = 0;
        for (auto &r : cells) {
            width = std::max(width, r.size());
            std::vector<db::Variant> row;
            row.reserve(r.size());
            for (auto &c : r)
                row.push_back(c.isEmpty() ? db::Variant() : db::Variant(std::move(c)));
            rows.push_back(std::move(row));
        }
        if (!layout.allText) {
            // The header row is left out of the test and the conversion, since a name such as
            // "Price" would make its column text.
            const size_t from = layout.header ? 1 : 0;
            for (size_t c = 0; c < width; ++c) {
                // One cell that is no number keeps the whole column as text, so codes like 007
                // beside A12 keep their zeros. Empty cells do not count against it: "12", "",
                // "3.5" become 12, NULL and 3.5.
                bool numeric = rows.size() > from;
                for (size_t i = from; i < rows.size() && numeric; ++i)
                    if (c < rows[i].size() && !rows[i][c].isNull())
                        rows[i][c].toString().trimmed().toDouble(&numeric);
                if (numeric)
                    for (size_t i = from; i < rows.size(); ++i)
                        if (c < rows[i].size() && !rows[i][c].isNull())
                            rows[i][c] = db::Variant(rows[i][c].toString().trimmed().toDouble());
            }
        }
        SourceOptions o = m_options;
        o.header = layout.header;
        // Below the header each column holds a single kind by now. The flag makes shapeRows look
        // at every row, so a number column whose first rows are NULL is not taken for text.
        o.mode.mixedAsText = true;
        return shapeRows(std::move(rows), o, QStringLiteral("The file %1").arg(m_path));
    }

private:
    static db::DataPacket declared(std::vector<std::vector<QString>> &&cells, const TextLayout &layout)
    {
        db::DataPacket packet;
        for (int i = 0; i < layout.columns.size(); ++i) {
            db::FieldDef f;
            // Placeholders without a name get the same F1, F2, ... names as columns without a
            // header.
            f.name = layout.columns[i].name.isEmpty() ? QStringLiteral("F%1").arg(i + 1) : layout.columns[i].name;
            f.type = layout.allText ? db::FieldType::WideString : layout.columns[i].type;
            f.size = std::max(1, layout.columns[i].width);
            packet.fields.append(f);
        }
        // A header row is passed over unread.
        for (size_t r = layout.header ? 1 : 0; r < cells.size(); ++r) {
            std::vector<db::Variant> row;
            row.reserve(size_t(packet.fields.size()));
            for (int i = 0; i < packet.fields.size(); ++i) {
                // Missing cells at the end of a short row become NULL, and cells beyond the
                // declared columns are dropped.
                const QString cell = size_t(i) < cells[r].size() ? cells[r][size_t(i)] : QString();
                row.push_back(typed(cell, packet.fields[i].type));
                if (packet.fields[i].type == db::FieldType::WideString)
                    packet.fields[i].size = std::max(packet.fields[i].size, int(cell.size()));
            }
            packet.rows.push_back(std::move(row));
        }
        return packet;
    }

    QString m_path;
    SourceOptions m_options;
};

}  // namespace

std::unique_ptr<TableSource> openTextTable(const QString &path, const SourceOptions &options)
{
    // Checked here so that an unreadable file fails when it is opened; the file itself is not
    // opened until readTable.
    if (!QFileInfo(path).isReadable())
        throw TableError(QStringLiteral("The file %1 cannot be read").arg(path));
    return std::make_unique<TextTable>(path, options);
}

}  // namespace io
