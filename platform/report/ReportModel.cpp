/*
 * Turns a report template into bytes and back, and holds the small lookups and builders around the
 * model. Saving walks down from pages to bands to objects, nests them as CBOR maps and puts a
 * magic in front; loading checks the magic, the CBOR and the version in that order and then
 * rebuilds the same tree. Writers and readers share their string keys, so a key changed on one
 * side must be changed on the other. Kinds are stored by name, not by number, and an unknown name
 * ends the load with a ReportError.
 */
#include "platform/report/ReportModel.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include <array>

namespace report {

namespace {

// save puts this in front of the CBOR data and load skips exactly its size, so a change here makes
// templates already stored unreadable.
const QByteArray kMagic = QByteArrayLiteral("LarkRpt\x01");
constexpr int kVersion = 1;

// Entry i names the BandKind of value i: MasterData is 4 and stands at index 4. Enum and table
// must change together. Templates store these strings, so a renamed entry stops older ones from
// loading.
const std::array<const char *, 12> kBandNames = {"Title",      "PageHeader",   "PageFooter",   "MasterHeader",
                                                 "MasterData", "MasterFooter", "DetailHeader", "DetailData",
                                                 "DetailFooter", "GroupHeader", "GroupFooter", "Summary"};
const std::array<const char *, 8> kObjectNames = {"Memo",     "Picture",     "Line",         "DiagonalLine",
                                                  "CheckBox", "AngledLabel", "ChineseMoney", "Barcode"};
// Matched to BarcodeType by place, not by spelling: Ean13 has the value 1 and is stored as
// "EAN13".
const std::array<const char *, 3> kBarcodeNames = {"Code128", "EAN13", "QR"};

// Searches without regard to case, so "memo" finds Memo at 0. Callers cast the result straight to
// an enum, which is why a miss throws instead of returning -1; a missing key reads as an empty
// name and ends there too.
template <size_t N>
int indexOfName(const std::array<const char *, N> &names, const QString &name, const char *what)
{
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    throw ReportError(QStringLiteral("Unknown %1 \"%2\" in the report template").arg(QLatin1String(what), name));
}

QCborValue rectValue(const QRectF &r)
{
    return QCborArray{r.x(), r.y(), r.width(), r.height()};
}

// Reads the numbers by place, in the order rectValue writes them. A value that is no array, or one
// too short, gives 0 for what is missing rather than an error.
QRectF rectFrom(const QCborValue &v)
{
    const QCborArray a = v.toArray();
    return QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}

QCborMap objectMap(const ReportObject &o)
{
    QCborMap m;
    m[QStringLiteral("kind")] = QLatin1String(kObjectNames[size_t(o.kind)]);
    m[QStringLiteral("name")] = o.name;
    m[QStringLiteral("rect")] = rectValue(o.rect);
    m[QStringLiteral("text")] = o.text;
    QCborMap f;
    f[QStringLiteral("family")] = o.font.family;
    f[QStringLiteral("size")] = o.font.pointSize;
    f[QStringLiteral("bold")] = o.font.bold;
    f[QStringLiteral("italic")] = o.font.italic;
    f[QStringLiteral("underline")] = o.font.underline;
    m[QStringLiteral("font")] = f;
    // HexArgb keeps the alpha, which a plain name() would drop.
    m[QStringLiteral("color")] = o.color.name(QColor::HexArgb);
    m[QStringLiteral("align")] = o.alignment;
    m[QStringLiteral("wrap")] = o.wordWrap;
    m[QStringLiteral("stretch")] = o.stretch;
    m[QStringLiteral("format")] = o.displayFormat;
    m[QStringLiteral("frame")] = o.frame;
    m[QStringLiteral("frameWidth")] = o.frameWidth;
    m[QStringLiteral("angle")] = o.angle;
    m[QStringLiteral("barcode")] = QLatin1String(kBarcodeNames[size_t(o.barcode)]);
    m[QStringLiteral("barcodeText")] = o.showBarcodeText;
    // An absent key loads as an empty byte array, so leaving it out loses nothing.
    if (!o.picture.isEmpty())
        m[QStringLiteral("picture")] = o.picture;
    m[QStringLiteral("keepAspect")] = o.keepAspect;
    return m;
}

// Starts from a default ReportObject, so keys absent from the template leave its defaults in
// place. Only the kind is required: without it indexOfName throws.
ReportObject objectFrom(const QCborMap &m)
{
    ReportObject o;
    o.kind = ObjectKind(indexOfName(kObjectNames, m.value(QStringLiteral("kind")).toString(), "object kind"));
    o.name = m.value(QStringLiteral("name")).toString();
    o.rect = rectFrom(m.value(QStringLiteral("rect")));
    o.text = m.value(QStringLiteral("text")).toString();
    const QCborMap f = m.value(QStringLiteral("font")).toMap();
    o.font.family = f.value(QStringLiteral("family")).toString(o.font.family);
    o.font.pointSize = f.value(QStringLiteral("size")).toDouble(o.font.pointSize);
    o.font.bold = f.value(QStringLiteral("bold")).toBool();
    o.font.italic = f.value(QStringLiteral("italic")).toBool();
    o.font.underline = f.value(QStringLiteral("underline")).toBool();
    o.color = QColor::fromString(m.value(QStringLiteral("color")).toString(QStringLiteral("#ff000000")));
    o.alignment = int(m.value(QStringLiteral("align")).toInteger(o.alignment));
    o.wordWrap = m.value(QStringLiteral("wrap")).toBool();
    o.stretch = m.value(QStringLiteral("stretch")).toBool();
    o.displayFormat = m.value(QStringLiteral("format")).toString();
    // FrameSide bits added together: 9 is left (1) and bottom (8). The cast keeps the low eight
    // bits.
    o.frame = quint8(m.value(QStringLiteral("frame")).toInteger());
    o.frameWidth = m.value(QStringLiteral("frameWidth")).toDouble(o.frameWidth);
    o.angle = m.value(QStringLiteral("angle")).toDouble();
    o.barcode = BarcodeType(indexOfName(kBarcodeNames, m.value(QStringLiteral("barcode")).toString(QStringLiteral("Code128")), "barcode type"));
    // The true is spelled out because toBool() alone answers false for a missing key; the same
    // goes for keepAspect.
    o.showBarcodeText = m.value(QStringLiteral("barcodeText")).toBool(true);
    o.picture = m.value(QStringLiteral("picture")).toByteArray();
    o.keepAspect = m.value(QStringLiteral("keepAspect")).toBool(true);
    return o;
}

QCborMap bandMap(const Band &b)
{
    QCborMap m;
    m[QStringLiteral("kind")] = QLatin1String(kBandNames[size_t(b.kind)]);
    m[QStringLiteral("name")] = b.name;
    m[QStringLiteral("height")] = b.height;
    m[QStringLiteral("dataSet")] = b.dataSet;
    // Some keys are shorter than their fields, as here and with "reprint" and "group"; bandFrom
    // must ask for the same ones.
    m[QStringLiteral("printIfEmpty")] = b.printIfSubsetEmpty;
    m[QStringLiteral("stretch")] = b.stretch;
    m[QStringLiteral("reprint")] = b.reprintOnNewPage;
    m[QStringLiteral("newPageAfter")] = b.newPageAfter;
    m[QStringLiteral("group")] = b.groupCondition;
    QCborArray objects;
    for (const ReportObject &o : b.objects)
        objects.append(objectMap(o));
    m[QStringLiteral("objects")] = objects;
    return m;
}

// An unknown or missing kind throws and so fails the whole load, while a missing height falls back
// to the 8 mm of a new Band. Objects keep their stored order.
Band bandFrom(const QCborMap &m)
{
    Band b;
    b.kind = bandKindFromName(m.value(QStringLiteral("kind")).toString());
    b.name = m.value(QStringLiteral("name")).toString();
    b.height = m.value(QStringLiteral("height")).toDouble(b.height);
    b.dataSet = m.value(QStringLiteral("dataSet")).toString();
    b.printIfSubsetEmpty = m.value(QStringLiteral("printIfEmpty")).toBool();
    b.stretch = m.value(QStringLiteral("stretch")).toBool();
    b.reprintOnNewPage = m.value(QStringLiteral("reprint")).toBool();
    b.newPageAfter = m.value(QStringLiteral("newPageAfter")).toBool();
    b.groupCondition = m.value(QStringLiteral("group")).toString();
    for (const QCborValue &o : m.value(QStringLiteral("objects")).toArray())
        b.objects.push_back(objectFrom(o.toMap()));
    return b;
}

}  // namespace

// The kind indexes the table directly, so it must be one of the enumerators.
QString bandKindName(BandKind kind)
{
    return QLatin1String(kBandNames[size_t(kind)]);
}

BandKind bandKindFromName(const QString &name)
{
    return BandKind(indexOfName(kBandNames, name, "band kind"));
}

// Headers and footers that belong to a data band do not count as one themselves.
bool isDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}

QString objectKindName(ObjectKind kind)
{
    return QLatin1String(kObjectNames[size_t(kind)]);
}

ObjectKind objectKindFromName(const QString &name)
{
    return ObjectKind(indexOfName(kObjectNames, name, "object kind"));
}

QByteArray ReportTemplate::save() const
{
    QCborMap root;
    root[QStringLiteral("version")] = kVersion;
    root[QStringLiteral("title")] = title;
    root[QStringLiteral("comment")] = comment;
    root[QStringLiteral("copyright")] = copyright;
    root[QStringLiteral("printer")] = printerName;
    QCborArray pageArray;
    for (const ReportPage &p : pages) {
        QCborMap pm;
        // Stored as held, in portrait, with the flag beside it: a landscape A4 page is 210, 297
        // and true. Storing size() instead would turn the page a second time after loading.
        pm[QStringLiteral("paper")] = QCborArray{p.paperSize.width(), p.paperSize.height()};
        pm[QStringLiteral("landscape")] = p.landscape;
        pm[QStringLiteral("margins")] = QCborArray{p.marginLeft, p.marginTop, p.marginRight, p.marginBottom};
        QCborArray bands;
        for (const Band &b : p.bands)
            bands.append(bandMap(b));
        pm[QStringLiteral("bands")] = bands;
        pageArray.append(pm);
    }
    root[QStringLiteral("pages")] = pageArray;
    QCborArray dict;
    // Three strings by place, without keys; load reads them back in this order.
    for (const ReportVariable &v : dictionary)
        dict.append(QCborArray{v.category, v.name, v.expression});
    root[QStringLiteral("dictionary")] = dict;
    return kMagic + QCborValue(root).toCbor();
}

ReportTemplate ReportTemplate::load(const QByteArray &bytes)
{
    // Comes before any parsing, so foreign data is refused early and mid() below cuts exactly at
    // the start of the CBOR data.
    if (!bytes.startsWith(kMagic))
        throw ReportError(QStringLiteral("This is not a report template of this program"));
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(bytes.mid(kMagic.size()), &err);
    if (err.error != QCborError::NoError || !v.isMap())
        throw ReportError(QStringLiteral("The report template is damaged: %1").arg(err.errorString()));
    const QCborMap root = v.toMap();
    // With kVersion at 1, a template of version 2 is refused. A missing version reads as 0 and
    // passes.
    if (root.value(QStringLiteral("version")).toInteger() > kVersion)
        throw ReportError(QStringLiteral("The report template was saved by a newer program"));
    ReportTemplate t;
    t.title = root.value(QStringLiteral("title")).toString();
    t.comment = root.value(QStringLiteral("comment")).toString();
    t.copyright = root.value(QStringLiteral("copyright")).toString();
    t.printerName = root.value(QStringLiteral("printer")).toString();
    for (const QCborValue &pv : root.value(QStringLiteral("pages")).toArray()) {
        const QCborMap pm = pv.toMap();
        ReportPage p;
        const QCborArray paper = pm.value(QStringLiteral("paper")).toArray();
        // Each number falls back by itself: a lone width of 148 gives 148 by 297. These fallbacks
        // and those of the margins repeat the initialisers of ReportPage, so keep the two equal.
        p.paperSize = QSizeF(paper.at(0).toDouble(210), paper.at(1).toDouble(297));
        p.landscape = pm.value(QStringLiteral("landscape")).toBool();
        const QCborArray mg = pm.value(QStringLiteral("margins")).toArray();
        p.marginLeft = mg.at(0).toDouble(10);
        p.marginTop = mg.at(1).toDouble(10);
        p.marginRight = mg.at(2).toDouble(10);
        p.marginBottom = mg.at(3).toDouble(10);
        // A throw from bandFrom discards t, so the caller gets a whole template or none.
        for (const QCborValue &b : pm.value(QStringLiteral("bands")).toArray())
            p.bands.push_back(bandFrom(b.toMap()));
        t.pages.push_back(std::move(p));
    }
    for (const QCborValue &dv : root.value(QStringLiteral("dictionary")).toArray()) {
        const QCborArray a = dv.toArray();
        t.dictionary.push_back({a.at(0).toString(), a.at(1).toString(), a.at(2).toString()});
    }
    return t;
}

// The kind stays Memo, and what is not passed, such as font, colour and word wrap, keeps the
// defaults of ReportObject.
ReportObject memoObject(const QString &name, const QRectF &rect, const QString &text, const QString &format, int alignment, quint8 frame)
{
    ReportObject o;
    o.name = name;
    o.rect = rect;
    o.text = text;
    o.displayFormat = format;
    o.alignment = alignment;
    o.frame = frame;
    return o;
}

// The band comes without objects; the caller adds them.
Band makeBand(BandKind kind, const QString &name, double height, const QString &dataSet)
{
    Band b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    b.dataSet = dataSet;
    return b;
}

// Ignores case and returns the first match in page order, or null. The pointer leads into a page's
// vector of bands, so adding or removing bands or pages can leave it dangling.
Band *ReportTemplate::findBand(const QString &name)
{
    for (ReportPage &p : pages)
        for (Band &b : p.bands)
            if (b.name.compare(name, Qt::CaseInsensitive) == 0)
                return &b;
    return nullptr;
}

// Walks the bands in page order. Nothing here keeps names unique, so of two objects with one name
// the later cannot be reached this way. The pointer is as short-lived as that of findBand.
ReportObject *ReportTemplate::findObject(const QString &name)
{
    for (ReportPage &p : pages)
        for (Band &b : p.bands)
            for (ReportObject &o : b.objects)
                if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &o;
    return nullptr;
}

// The name alone identifies a variable, whatever its category: setting a known name under another
// category moves the variable instead of adding a second.
void ReportTemplate::setVariable(const QString &category, const QString &name, const QString &expression)
{
    for (ReportVariable &v : dictionary)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            // The name keeps its first spelling: setting "TOTAL" after "Total" changes only
            // category and expression.
            v.category = category;
            v.expression = expression;
            return;
        }
    // New variables go to the end, so the dictionary stays in the order of their first setting.
    dictionary.push_back({category, name, expression});
}

}  // namespace report
