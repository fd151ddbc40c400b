/*
 * Turns a DataPacket into an XML document and back. Writing puts the field definitions under
 * METADATA and the rows under ROWDATA, one ROW element each, with the values as attributes.
 * Reading goes through the document once, so the fields must come before the rows that name them.
 * Both ways share one table of type names, and parseValue takes apart what valueText puts
 * together, so a change to one needs its match in the other. What cannot be written or read ends
 * in a PacketError.
 */
#include "platform/db/DataPacket.h"

#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace db {

namespace {

// The two names together tell the type: i4 alone is an Integer, i4 with Autoinc an AutoInc. A new
// row needs a pair of its own, or reading would stop at the earlier one.
struct TypeName {
    FieldType type;
    const char *fieldType;
    const char *subType;  // empty when none
};

// One row per field type; the first match by type writes, by name and
// subtype reads.
const TypeName kTypes[] = {
    {FieldType::String, "string", ""},
    {FieldType::WideString, "string.uni", ""},
    {FieldType::Guid, "string", "Guid"},
    {FieldType::Smallint, "i2", ""},
    {FieldType::Integer, "i4", ""},
    {FieldType::AutoInc, "i4", "Autoinc"},
    {FieldType::Largeint, "i8", ""},
    {FieldType::Boolean, "boolean", ""},
    {FieldType::Float, "r8", ""},
    {FieldType::Currency, "r8", "Money"},
    {FieldType::BCD, "fixed", ""},
    {FieldType::FMTBcd, "fixedFMT", ""},
    {FieldType::Date, "date", ""},
    {FieldType::Time, "time", ""},
    {FieldType::DateTime, "dateTime", ""},
    {FieldType::Memo, "bin.hex", "Text"},
    {FieldType::WideMemo, "bin.hex", "WideText"},
    {FieldType::Blob, "bin.hex", "Binary"},
};

constexpr int kInKey = 4;  // provider flag bit of a key field

const TypeName &typeName(FieldType t)
{
    for (const TypeName &n : kTypes)
        if (n.type == t)
            return n;
    throw PacketError("data packet holds a field of unknown type");
}

// The milliseconds follow the seconds with no separator: 13:30 and 250 ms on 5 March 2024 gives
// 20240305T13:30:00250. parseValue goes by these positions, with the time starting at the tenth
// character.
QString dateText(double days, FieldType t)
{
    const QDateTime dt = daysToDateTime(days);
    if (t == FieldType::Date)
        return dt.date().toString(QStringLiteral("yyyyMMdd"));
    const QString time = dt.time().toString(QStringLiteral("HH:mm:sszzz"));
    return t == FieldType::Time ? time : dt.date().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + time;
}

// Callers leave out NULLs beforehand, since the text cannot show one: a NULL Integer would come
// out as 0.
QString valueText(const Variant &v, FieldType t)
{
    switch (t) {
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: return dateText(v.toDateTime().days, t);
    case FieldType::Memo: return QString::fromLatin1(v.toString().toUtf8().toBase64());
    case FieldType::WideMemo: {
        // The UTF-16 units go out in the machine's byte order, two bytes each, so AB is four bytes
        // before Base64. A Memo holds UTF-8 instead.
        const QString s = v.toString();
        QByteArray utf16(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
        return QString::fromLatin1(utf16.toBase64());
    }
    case FieldType::Blob: return QString::fromLatin1(v.toBytes().toBase64());
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Largeint: return QString::number(v.toInt64());
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd: {
        // The shortest digits that read back to the same double are written, so 0.1 stays 0.1.
        // Infinity and NaN become 0.
        const double d = v.toDouble();
        return std::isfinite(d) ? QString::number(d, 'g', QLocale::FloatingPointShortest) : QStringLiteral("0");
    }
    default: return v.toString();
    }
}

// A bad text only clears ok, and the one test after the switch throws. An empty text is an error
// for numbers and booleans, but midnight for a Time.
Variant parseValue(const QString &text, FieldType t, const QString &field)
{
    bool ok = true;
    Variant v;
    switch (t) {
    case FieldType::Boolean: {
        const QString u = text.toUpper();
        ok = u == QLatin1String("TRUE") || u == QLatin1String("FALSE");
        v = Variant(u == QLatin1String("TRUE"));
        break;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        // A Time keeps this date, which is day 0, so only the fraction of the day remains: 06:00
        // becomes 0.25.
        QDate d(1899, 12, 30);
        QTime tm(0, 0);
        QString rest = text;
        if (t != FieldType::Time) {
            d = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
            rest = t == FieldType::DateTime && text.size() > 9 ? text.mid(9) : QString();
            // A DateTime may be a bare date of eight digits, meaning midnight; a longer one needs
            // the T in ninth place. The size is tested first because at(8) lies past the end of
            // eight characters.
            ok = d.isValid() && (t == FieldType::Date ? text.size() == 8 : (text.size() == 8 || text.at(8) == QLatin1Char('T')));
        }
        if (ok && !rest.isEmpty()) {
            tm = QTime::fromString(rest, QStringLiteral("HH:mm:sszzz"));
            ok = tm.isValid();
        }
        v = Variant(DateTime{dateTimeToDays(QDateTime(d, tm))});
        break;
    }
    case FieldType::Memo: v = Variant(QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()))); break;
    case FieldType::WideMemo: {
        const QByteArray b = QByteArray::fromBase64(text.toLatin1());
        v = Variant(QString(reinterpret_cast<const QChar *>(b.constData()), b.size() / 2));
        break;
    }
    case FieldType::Blob: v = Variant(QByteArray::fromBase64(text.toLatin1())); break;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::AutoInc: v = Variant(text.toInt(&ok)); break;
    case FieldType::Largeint: v = Variant(text.toLongLong(&ok)); break;
    case FieldType::Currency: {
        const double d = text.toDouble(&ok);
        v = Variant::fromCurrency(d);
        break;
    }
    case FieldType::Float:
    case FieldType::BCD:
    case FieldType::FMTBcd: v = Variant(text.toDouble(&ok)); break;
    default: v = Variant(text); break;
    }
    // One arg call fills in both parts, so a value that itself contains %2 is shown as it stands.
    if (!ok)
        throw PacketError(QStringLiteral("XML data packet: '%1' is not a valid value for field '%2'").arg(text, field).toStdString());
    return v;
}

[[noreturn]] void fail(const QXmlStreamReader &r, const QString &why)
{
    throw PacketError(QStringLiteral("XML data packet, line %1: %2").arg(r.lineNumber()).arg(why).toStdString());
}

// Field names become attribute names in the ROW elements, and XML has no way to escape those. A
// name with a space or a leading digit, such as 2nd, would make the document unreadable.
bool validName(const QString &name)
{
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    return true;
}

}  // namespace

QByteArray encodePacketXml(const DataPacket &packet)
{
    for (const FieldDef &f : packet.fields)
        if (!validName(f.name))
            throw PacketError(QStringLiteral("XML data packet: the field name '%1' cannot be written").arg(f.name).toStdString());
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef &f : packet.fields) {
        const TypeName &tn = typeName(f.type);
        w.writeEmptyElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), f.name);
        w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(tn.fieldType));
        if (f.type == FieldType::BCD || f.type == FieldType::FMTBcd) {
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(f.scale));
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.precision));
        } else if (f.size > 0) {
            // The width of a wide string counts bytes, two per character: size 20 is written as 40
            // and halved again on reading. A size of 0 gets no attribute and reads back as 0.
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.type == FieldType::WideString ? f.size * 2 : f.size));
        }
        if (*tn.subType)
            w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(tn.subType));
        if (f.required)
            w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (f.readOnly)
            w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        if (f.inKey)
            w.writeAttribute(QStringLiteral("PROVFLAGS"), QString::number(kInKey));
        // An AutoInc field says this by its type, and the reader sets the flag from that alone.
        if (f.autoIncrement && f.type != FieldType::AutoInc)
            w.writeAttribute(QStringLiteral("autoincrement"), QStringLiteral("true"));
        if (!f.originTable.isEmpty() || !f.originColumn.isEmpty())
            w.writeAttribute(QStringLiteral("ORIGIN"), f.originTable + QLatin1Char('.') + f.originColumn);
    }
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    for (const auto &row : packet.rows) {
        w.writeEmptyElement(QStringLiteral("ROW"));
        // A row shorter than the field list is written as far as it goes. The reader makes the
        // absent values NULL, which also keeps a NULL apart from an empty string, written as an
        // empty attribute.
        for (qsizetype i = 0; i < packet.fields.size() && size_t(i) < row.size(); ++i)
            if (!row[size_t(i)].isNull())
                w.writeAttribute(packet.fields[i].name, valueText(row[size_t(i)], packet.fields[i].type));
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

DataPacket decodePacketXml(QByteArrayView bytes)
{
    // fromRawData makes no copy, so the caller's bytes must stay in place until this function
    // returns.
    QXmlStreamReader r(QByteArray::fromRawData(bytes.data(), bytes.size()));
    DataPacket p;
    bool sawPacket = false, inRows = false;
    // An error also makes atEnd true, so broken XML leaves the loop normally and is reported after
    // it. Elements not named below are passed over, but their children are still visited.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        if (!sawPacket) {
            if (name != QLatin1String("DATAPACKET"))
                fail(r, QStringLiteral("not a data packet"));
            sawPacket = true;
        } else if (name == QLatin1String("FIELD")) {
            const QXmlStreamAttributes a = r.attributes();
            FieldDef f;
            f.name = a.value(QLatin1String("attrname")).toString();
            if (f.name.isEmpty())
                fail(r, QStringLiteral("a field without a name"));
            const QStringView ft = a.value(QLatin1String("fieldtype"));
            const QStringView sub = a.value(QLatin1String("SUBTYPE"));
            bool known = false;
            // A missing SUBTYPE equals the table's empty one. An unknown subtype is refused and
            // not taken for the plain type.
            for (const TypeName &tn : kTypes)
                if (ft == QLatin1String(tn.fieldType) && sub.compare(QLatin1String(tn.subType), Qt::CaseInsensitive) == 0) {
                    f.type = tn.type;
                    known = true;
                    break;
                }
            if (!known)
                fail(r, QStringLiteral("field '%1' has the unknown type '%2'").arg(f.name, ft.toString()));
            const int width = a.value(QLatin1String("WIDTH")).toInt();
            if (f.type == FieldType::BCD || f.type == FieldType::FMTBcd) {
                f.precision = width;
                f.scale = a.value(QLatin1String("DECIMALS")).toInt();
            } else {
                f.size = f.type == FieldType::WideString ? width / 2 : width;
            }
            f.required = a.value(QLatin1String("required")) == QLatin1String("true");
            f.readOnly = a.value(QLatin1String("readonly")) == QLatin1String("true");
            // Other bits may be set as well and are ignored: 7 marks a key, 3 does not.
            f.inKey = (a.value(QLatin1String("PROVFLAGS")).toInt() & kInKey) != 0;
            f.autoIncrement = f.type == FieldType::AutoInc || a.value(QLatin1String("autoincrement")) == QLatin1String("true");
            const QString origin = a.value(QLatin1String("ORIGIN")).toString();
            // The last dot splits the name, so the table part may have dots of its own:
            // dbo.orders.id gives dbo.orders and id. Without a dot both stay empty.
            if (const qsizetype dot = origin.lastIndexOf(QLatin1Char('.')); dot >= 0) {
                f.originTable = origin.left(dot);
                f.originColumn = origin.mid(dot + 1);
            }
            p.fields.append(f);
        } else if (name == QLatin1String("ROWDATA")) {
            inRows = true;
        } else if (name == QLatin1String("ROW") && inRows) {
            // The row starts as all NULLs, as wide as the fields read so far, and attributes fill
            // it in whatever order they come.
            std::vector<Variant> row(size_t(p.fields.size()));
            for (const QXmlStreamAttribute &at : r.attributes()) {
                const int i = p.fieldIndex(at.name().toString());
                if (i < 0)
                    fail(r, QStringLiteral("a row names the unknown field '%1'").arg(at.name().toString()));
                row[size_t(i)] = parseValue(at.value().toString(), p.fields[i].type, p.fields[i].name);
            }
            p.rows.push_back(std::move(row));
        }
    }
    if (r.hasError())
        fail(r, r.errorString());
    if (!sawPacket)
        throw PacketError("XML data packet is empty");
    return p;
}

}  // namespace db
