/*
 * Turns tab-separated text into a packet of wide-string columns. readTabText takes the column
 * names from the first line that is neither empty nor a comment, then sends each cell of the later
 * lines through unescape and widens the column to fit.
 */
#include "platform/io/TabText.h"

#include <algorithm>

namespace io {

namespace {

db::Variant unescape(const QString &cell)
{
    // Tested before the general escapes, which would turn this cell into the text "N".
    if (cell == QLatin1String("\\N"))
        return {};
    if (!cell.contains(u'\\'))
        return cell;
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        // An unknown escape yields its second character, which is also how a doubled backslash
        // becomes one. A lone backslash at the end of the cell is kept.
        if (cell[i] == u'\\' && i + 1 < cell.size()) {
            const QChar c = cell[++i];
            out += c == u't' ? QChar(u'\t') : c == u'n' ? QChar(u'\n') : c == u'r' ? QChar(u'\r') : c;
        } else {
            out += cell[i];
        }
    }
    return out;
}

}  // namespace

db::DataPacket readTabText(const QString &text)
{
    db::DataPacket packet;
    bool haveColumns = false;
    int lineNo = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Counted before any line is skipped, so an error names the line as an editor shows it.
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Splitting comes before unescaping, so an escaped tab stays inside its cell.
        const QList<QStringView> cells = line.split(u'\t');
        if (!haveColumns) {
            haveColumns = true;
            for (QStringView name : cells) {
                db::FieldDef f;
                f.name = name.toString();
                f.type = db::FieldType::WideString;
                f.size = 1;
                packet.fields.append(f);
            }
            continue;
        }
        if (cells.size() != packet.fields.size())
            throw TabTextError(QStringLiteral("line %1: %2 values for %3 columns")
                                   .arg(lineNo)
                                   .arg(cells.size())
                                   .arg(packet.fields.size())
                                   .toStdString());
        std::vector<db::Variant> row;
        row.reserve(size_t(cells.size()));
        for (qsizetype i = 0; i < cells.size(); ++i) {
            row.push_back(unescape(cells[i].toString()));
            if (const QString *s = row.back().stringPtr())
                packet.fields[i].size = std::max(packet.fields[i].size, int(s->size()));
        }
        packet.rows.push_back(std::move(row));
    }
    return packet;
}

}  // namespace io
