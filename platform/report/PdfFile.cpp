#include "platform/report/PdfFile.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QRectF>

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <libdeflate.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace report {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr int kLongestLigature = 8;

void appendInt(QByteArray &b, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    b.append(buf, r.ptr - buf);
}

// Two decimals are a thousandth of a point in layout units, finer than any
// device; the shortest form keeps pages small. Put together first and
// appended at once, with what follows it: pages are mostly numbers.
// At p, which has room for kNumRoom bytes; gives the end.
constexpr qsizetype kNumRoom = 32;
char *putNum(char *p, double v, char after = 0)
{
    char *const end = p + 24;
    long long n = std::llround(v * 100);
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    p = std::to_chars(p, end, n / 100).ptr;
    if (const int f = int(n % 100)) {
        *p++ = '.';
        *p++ = char('0' + f / 10);
        if (f % 10)
            *p++ = char('0' + f % 10);
    }
    if (after)
        *p++ = after;
    return p;
}

void appendNum(QByteArray &b, double v, char after = 0)
{
    char buf[kNumRoom];
    b.append(buf, putNum(buf, v, after) - buf);
}

// Writes into room made at the end of a byte array for as much as it may
// take, given back when it is done: a run of glyphs is many short pieces.
class Put
{
public:
    Put(QByteArray &b, qsizetype most)
        : m_b(b)
    {
        const qsizetype from = b.size();
        b.resize(from + most);
        m_at = b.data() + from;
    }
    ~Put() { m_b.truncate(m_at - m_b.constData()); }
    Put(const Put &) = delete;
    Put &operator=(const Put &) = delete;

    qsizetype offset() const { return m_at - m_b.constData(); }
    void ch(char c) { *m_at++ = c; }
    template <size_t N>
    void str(const char (&s)[N])
    {
        std::memcpy(m_at, s, N - 1);
        m_at += N - 1;
    }
    void bytes(const QByteArray &b) { bytes(b.constData(), b.size()); }
    void bytes(const char *b, qsizetype n)
    {
        std::memcpy(m_at, b, size_t(n));
        m_at += n;
    }
    void num(double v, char after) { m_at = putNum(m_at, v, after); }
    void integer(long long v) { m_at = std::to_chars(m_at, m_at + 24, v).ptr; }
    void hex4(unsigned v)
    {
        static const char digits[] = "0123456789ABCDEF";
        m_at[0] = digits[(v >> 12) & 15];
        m_at[1] = digits[(v >> 8) & 15];
        m_at[2] = digits[(v >> 4) & 15];
        m_at[3] = digits[v & 15];
        m_at += 4;
    }

private:
    QByteArray &m_b;
    char *m_at;
};

// An indirect reference: "id 0 R".
void appendRef(QByteArray &b, int id)
{
    appendInt(b, id);
    b += " 0 R";
}

// A dictionary entry that refers to an object: " /Key id 0 R".
void appendEntry(QByteArray &b, const QByteArray &key, int id)
{
    b += " /";
    b += key;
    b += ' ';
    appendRef(b, id);
}

void appendHex4(QByteArray &b, unsigned v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char s[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    b.append(s, 4);
}

quint16 u16(const QByteArray &t, int at)
{
    return at + 2 <= t.size() ? quint16(quint8(t[at]) << 8 | quint8(t[at + 1])) : 0;
}

qint16 s16(const QByteArray &t, int at)
{
    return qint16(u16(t, at));
}

// An image's rows without the padding QImage keeps at their ends.
QByteArray packedRows(const QImage &img, qsizetype row)
{
    QByteArray out;
    out.reserve(row * img.height());
    for (int y = 0; y < img.height(); ++y)
        out.append(reinterpret_cast<const char *>(img.constScanLine(y)), row);
    return out;
}

// A text string of the document's information: UTF-16 with its mark.
QByteArray textString(const QString &s)
{
    QByteArray b = "<FEFF";
    for (QChar c : s)
        appendHex4(b, c.unicode());
    return b + '>';
}

// A font's name as PDF names allow it: letters and digits of its family.
QByteArray postScriptName(const QString &family, int n)
{
    QByteArray tag = "AAAAAA";
    for (int i = 5; i >= 0 && n; --i, n /= 26)
        tag[i] = char('A' + n % 26);
    QByteArray name;
    for (QChar c : family)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            name += char(c.unicode());
    return tag + '+' + (name.isEmpty() ? QByteArray("Font") : name);
}

}  // namespace

PdfContent &PdfContent::op(const char *o)
{
    bytes += o;
    bytes += '\n';
    return *this;
}

PdfContent &PdfContent::num(double v)
{
    appendNum(bytes, v, ' ');
    return *this;
}

PdfContent &PdfContent::name(const QByteArray &resource)
{
    bytes += '/';
    bytes += resource;
    bytes += ' ';
    return *this;
}

void PdfContent::fill(const QColor &c)
{
    if (c == m_fill)
        return;
    m_fill = c;
    num(c.redF()).num(c.greenF()).num(c.blueF()).op("rg");
}

void PdfContent::stroke(const QColor &c)
{
    if (c == m_stroke)
        return;
    m_stroke = c;
    num(c.redF()).num(c.greenF()).num(c.blueF()).op("RG");
}

void PdfContent::font(const QByteArray &resource, double size)
{
    if (resource == m_font && size == m_size)
        return;
    m_font = resource;
    m_size = size;
    name(resource).num(size).op("Tf");
}

void PdfContent::rect(const QRectF &r)
{
    num(r.x()).num(r.y()).num(r.width()).num(r.height()).op("re");
}

// libdeflate packs a page's operators twice as fast as zlib does, to the
// same size; a document keeps one compressor for its pages and one for its
// fonts and pictures.
struct PdfFile::Stream {
    libdeflate_compressor *packer;
    explicit Stream(int level)
        : packer(libdeflate_alloc_compressor(level))
    {
    }
    ~Stream() { libdeflate_free_compressor(packer); }
    QByteArray deflate(const QByteArray &in)
    {
        QByteArray out(qsizetype(libdeflate_zlib_compress_bound(packer, size_t(in.size()))), Qt::Uninitialized);
        out.truncate(qsizetype(libdeflate_zlib_compress(packer, in.constData(), size_t(in.size()), out.data(), size_t(out.size()))));
        return out;
    }
};

// A face of a font, whatever sizes its texts come in. Its glyphs are numbered
// in the order they are first drawn; the subset written at the end renumbers
// them again, which the glyph map of the font object follows.
struct PdfFile::Face {
    QRawFont font;
    QString family;
    int id = 0;
    QByteArray resource;
    double unitsPerEm = 1000;
    bool bold = false, italic = false;
    QByteArray hmtx;
    int hMetrics = 0;
    std::vector<quint16> cidOfGlyph;
    std::vector<quint32> glyphOfCid{0};
    std::vector<QString> textOfCid{QString()};
    std::vector<double> widthOfCid{0};  // width(glyph) of each, looked up once

    double width(quint32 glyph) const
    {
        if (hMetrics <= 0)
            return 0;
        return u16(hmtx, int(std::min<quint32>(glyph, quint32(hMetrics - 1))) * 4) * 1000.0 / unitsPerEm;
    }
};

PdfFile::PdfFile()
    : m_pageZip(std::make_unique<Stream>(1))
    , m_zip(std::make_unique<Stream>(6))
{
    m_out.reserve(1 << 16);
    m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    m_offsets.push_back(0);
    m_pagesId = reserve();
    m_resourcesId = reserve();
}

PdfFile::~PdfFile() = default;

int PdfFile::reserve()
{
    m_offsets.push_back(-1);
    return int(m_offsets.size() - 1);
}

void PdfFile::object(int id, const QByteArray &body)
{
    m_offsets[size_t(id)] = m_out.size();
    appendInt(m_out, id);
    m_out += " 0 obj\n";
    m_out += body;
    m_out += "\nendobj\n";
}

void PdfFile::stream(int id, const QByteArray &dict, const QByteArray &data, Stream *zip, qsizetype packFrom)
{
    const bool pack = data.size() >= packFrom;
    const QByteArray packed = pack ? (zip ? zip : m_zip.get())->deflate(data) : data;
    m_offsets[size_t(id)] = m_out.size();
    appendInt(m_out, id);
    m_out += " 0 obj\n<<";
    m_out += dict;
    if (pack)
        m_out += " /Filter /FlateDecode";
    m_out += " /Length ";
    appendInt(m_out, packed.size());
    m_out += " >>\nstream\n";
    m_out += packed;
    m_out += "\nendstream\nendobj\n";
}

void PdfFile::beginPage(const QSizeF &mm)
{
    m_pageMm = mm;
    m_page = PdfContent();
    // Pages of a report are much alike: room for as much as the last one took.
    m_page.bytes.reserve(m_lastPageSize + m_lastPageSize / 4 + 256);
    // Layout units, y down, from the top-left corner.
    m_page.num(0.1).num(0).num(0).num(-0.1).num(0).num(mm.height() * kPointsPerMm).op("cm");
}

void PdfFile::endPage()
{
    const int contents = reserve();
    // A page of labels is a few kilobytes: the packer takes longer to clear
    // its tables for it than the page took to write, and saves little.
    stream(contents, QByteArray(), m_page.bytes, m_pageZip.get(), 8192);
    const int page = reserve();
    QByteArray b = "<< /Type /Page";
    appendEntry(b, "Parent", m_pagesId);
    appendEntry(b, "Resources", m_resourcesId);
    appendEntry(b, "Contents", contents);
    b += " /MediaBox [0 0 ";
    appendNum(b, m_pageMm.width() * kPointsPerMm);
    b += ' ';
    appendNum(b, m_pageMm.height() * kPointsPerMm);
    object(page, b + "] >>");
    m_pages.push_back(page);
    m_lastPageSize = m_page.bytes.size();
    m_page.bytes.clear();
}

PdfFile::Face &PdfFile::faceOf(const QRawFont &font)
{
    if (m_lastFace && font == m_lastFont)
        return *m_lastFace;
    Face *&known = m_faceOfFont[font];
    if (!known) {
        const QString family = font.familyName(), style = font.styleName();
        for (const auto &f : m_faces)
            if (f->family == family && f->font.styleName() == style)
                known = f.get();
    }
    if (!known) {
        // TrueType outlines only: the maxp table of a CFF font is the short one.
        const QByteArray maxp = font.fontTable("maxp"), head = font.fontTable("head"), hhea = font.fontTable("hhea");
        if (maxp.size() < 32 || u16(maxp, 0) != 1 || head.size() < 54 || hhea.size() < 36)
            throw UnsupportedFont{font.familyName()};
        auto face = std::make_unique<Face>();
        face->font = font;
        face->family = font.familyName();
        face->id = reserve();
        face->resource = "F" + QByteArray::number(face->id);
        face->unitsPerEm = std::max<int>(16, u16(head, 18));
        const QByteArray os2 = font.fontTable("OS/2"), post = font.fontTable("post");
        face->bold = (u16(head, 44) & 1) || u16(os2, 4) >= 600;
        face->italic = (u16(head, 44) & 2) || s16(post, 4) != 0;
        face->hmtx = font.fontTable("hmtx");
        face->hMetrics = std::min<int>(u16(hhea, 34), int(face->hmtx.size() / 4));
        face->cidOfGlyph.assign(u16(maxp, 4), 0);
        known = face.get();
        m_faces.push_back(std::move(face));
    }
    m_lastFont = font;
    m_lastFace = known;
    return *known;
}

void PdfFile::glyphs(const QGlyphRun &run, const QPointF &origin, const QString &text, bool bold, bool italic, QByteArray *written)
{
    const QList<QPointF> at = run.positions();
    const QList<quint32> ids = run.glyphIndexes();
    glyphs(run.rawFont(), {ids.constData(), size_t(std::min(ids.size(), at.size()))}, at.constData(), origin, text, bold, italic, written,
           run.isRightToLeft());
}

void PdfFile::glyphs(const QRawFont &font, std::span<const quint32> ids, const QPointF *at, const QPointF &origin, const QString &text, bool bold,
                     bool italic, QByteArray *written, bool rightToLeft)
{
    if (ids.empty())
        return;
    Face &face = faceOf(font);
    const double size = font.pixelSize();
    if (size <= 0)
        return;
    PdfContent &c = m_page;
    QByteArray &b = c.bytes;
    const bool fakeBold = bold && !face.bold;
    if (fakeBold) {
        // Each outline grown by a fiftieth of the size, about as much as Qt's
        // own writer grows it.
        c.op("q");
        b += "2 Tr ";
        c.num(size / 50).op("w");
    }
    c.font(face.resource, size);
    const double slant = italic && !face.italic ? 0.2 : 0;
    // A glyph takes at most a place change, a new line and its number.
    constexpr qsizetype kMoveRoom = 16 + 4 * kNumRoom, kGlyphRoom = 16 + kNumRoom + kMoveRoom;
    const qsizetype kept = written ? written->size() : 0;
    bool fresh = false;
    {
        Put w(b, 16 + kMoveRoom + kept + qsizetype(ids.size()) * kGlyphRoom);
        w.str("BT ");
        auto moveTo = [&](const QPointF &p) {
            w.str("1 0 ");
            w.num(slant, ' ');
            w.num(-1, ' ');
            w.num(p.x(), ' ');
            w.num(p.y(), ' ');
            w.str("Tm\n");
        };
        moveTo(origin + at[0]);
        if (kept) {
            w.bytes(*written);
        } else {
            const qsizetype from = w.offset();
            QPointF pen = at[0];
            w.ch('[');
            bool inGlyphs = false, oneLine = true;
            for (size_t i = 0; i < ids.size(); ++i) {
                const QPointF p = at[i];
                if (std::abs(p.y() - pen.y()) > 0.005) {
                    if (inGlyphs)
                        w.ch('>');
                    w.str("] TJ\n");
                    moveTo(origin + p);
                    w.ch('[');
                    inGlyphs = false;
                    oneLine = false;
                    pen = p;
                }
                // Qt's advances are whole 64ths of a pixel; a thousandth of the
                // size off is a hundredth of a point on a label, and does not add up.
                const double adjust = (pen.x() - p.x()) * 1000 / size;
                if (std::abs(adjust) >= 1) {
                    if (inGlyphs)
                        w.ch('>');
                    w.ch(' ');
                    w.num(adjust, ' ');
                    inGlyphs = false;
                    pen.rx() -= std::llround(adjust * 100) / 100.0 * size / 1000;
                }
                const quint32 glyph = ids[i];
                quint16 cid = glyph < face.cidOfGlyph.size() ? face.cidOfGlyph[glyph] : 0;
                if (!cid && glyph && glyph < face.cidOfGlyph.size() && face.glyphOfCid.size() < 0xFFFF) {
                    cid = quint16(face.glyphOfCid.size());
                    face.cidOfGlyph[glyph] = cid;
                    face.glyphOfCid.push_back(glyph);
                    face.textOfCid.emplace_back();
                    face.widthOfCid.push_back(face.width(glyph));
                    fresh = true;
                }
                if (!inGlyphs)
                    w.ch('<');
                inGlyphs = true;
                w.hex4(cid);
                pen.rx() += (cid ? face.widthOfCid[cid] : face.width(glyph)) * size / 1000;
            }
            if (inGlyphs)
                w.ch('>');
            w.str("] TJ");
            // A run on one baseline reads the same wherever it is placed.
            if (written && oneLine)
                *written = QByteArray(b.constData() + from, w.offset() - from);
        }
        w.str(" ET\n");
    }
    if (fresh)
        learnCharacters(face, ids, rightToLeft, text);
    if (fakeBold) {
        c.op("Q");
        c.forgetState();
    }
}

// The characters behind glyphs new to the document, for readers of its text.
// The run's glyphs are lined up with the characters of the text they came
// from: a glyph that stands where several characters are (a ligature) stands
// for all of them.
void PdfFile::learnCharacters(Face &face, std::span<const quint32> ids, bool rightToLeft, const QString &text)
{
    std::vector<quint32> nominal(size_t(text.size()));
    int n = int(nominal.size());
    if (!face.font.glyphIndexesForChars(text.constData(), int(text.size()), nominal.data(), &n))
        return;
    std::vector<QString> chars;  // by code point: surrogate pairs have one glyph
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        chars.push_back(text.mid(i, pair ? 2 : 1));
        i += pair;
    }
    n = std::min<int>(n, int(chars.size()));
    std::vector<quint32> glyphs(ids.begin(), ids.end());
    if (rightToLeft)
        std::reverse(glyphs.begin(), glyphs.end());
    std::vector<QString> found(glyphs.size());
    // Where the first glyph is a character's own, the run starts there; else
    // with a ligature.
    std::vector<int> starts;
    for (int j = 0; j < n; ++j)
        if (!glyphs.empty() && nominal[size_t(j)] == glyphs[0])
            starts.push_back(j);
    for (int j = 0; j < n; ++j)
        if (glyphs.empty() || nominal[size_t(j)] != glyphs[0])
            starts.push_back(j);
    for (int start : starts) {
        int j = start;
        bool lined = true;
        for (size_t i = 0; i < glyphs.size() && lined; ++i) {
            if (j >= n) {
                lined = false;
            } else if (nominal[size_t(j)] == glyphs[i]) {
                found[i] = chars[size_t(j++)];
            } else {
                int end = j + 1;
                if (i + 1 < glyphs.size()) {
                    while (end < n && end - j < kLongestLigature && nominal[size_t(end)] != glyphs[i + 1])
                        ++end;
                    lined = end < n && nominal[size_t(end)] == glyphs[i + 1];
                } else if (n - j <= 3) {
                    end = n;  // a last glyph's characters are the rest, ligatures being short
                }
                // A ligature is made of characters the font has: text the
                // run does not hold (drawn by another font) is not one.
                found[i].clear();
                for (int k = j; k < end && lined; ++k) {
                    lined = nominal[size_t(k)] != 0;
                    found[i] += chars[size_t(k)];
                }
                j = end;
            }
        }
        if (!lined)
            continue;
        for (size_t i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] < face.cidOfGlyph.size())
                if (const quint16 cid = face.cidOfGlyph[glyphs[i]]; cid && face.textOfCid[cid].isEmpty())
                    face.textOfCid[cid] = found[i];
        return;
    }
}

int PdfFile::imageObject(const QImage &img)
{
    int &id = m_images[img.cacheKey()];
    if (id)
        return id;
    id = reserve();
    m_imageIds.push_back(id);
    // A barcode's symbol, a few bytes of 1-bit rows, is written as it is,
    // without the pieces of the general way.
    if (img.format() == QImage::Format_Mono && img.colorCount() == 2 && img.color(0) == qRgb(0, 0, 0) && img.color(1) == qRgb(255, 255, 255)) {
        const qsizetype row = (img.width() + 7) / 8, length = row * img.height();
        if (length < 512) {
            m_offsets[size_t(id)] = m_out.size();
            Put w(m_out, 200 + length);
            w.integer(id);
            w.str(" 0 obj\n<< /Type /XObject /Subtype /Image /Width ");
            w.integer(img.width());
            w.str(" /Height ");
            w.integer(img.height());
            w.str(" /ColorSpace /DeviceGray /BitsPerComponent 1 /Length ");
            w.integer(length);
            w.str(" >>\nstream\n");
            for (int y = 0; y < img.height(); ++y)
                w.bytes(reinterpret_cast<const char *>(img.constScanLine(y)), row);
            w.str("\nendstream\nendobj\n");
            return id;
        }
    }
    const QByteArray size = [&] {
        QByteArray b = " /Type /XObject /Subtype /Image /Width ";
        appendInt(b, img.width());
        b += " /Height ";
        appendInt(b, img.height());
        return b;
    }();
    QByteArray dict = size, data;
    const QList<QRgb> colors = img.colorTable();
    auto grey = [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); };
    const bool mono = img.format() == QImage::Format_Mono && colors.size() == 2 && grey(colors[0]) && grey(colors[1])
                      && qGray(colors[0]) != qGray(colors[1]);
    if (mono) {
        // Bits as they are, a row to the byte; which of them is dark is the
        // colour table's.
        data = packedRows(img, (img.width() + 7) / 8);
        dict += " /ColorSpace /DeviceGray /BitsPerComponent 1";
        if (qGray(colors[0]) > qGray(colors[1]))
            dict += " /Decode [1 0]";
    } else {
        data = packedRows(img.convertToFormat(QImage::Format_RGB888), qsizetype(img.width()) * 3);
        dict += " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true";
        if (img.hasAlphaChannel()) {
            const int mask = reserve();
            stream(mask, size + " /ColorSpace /DeviceGray /BitsPerComponent 8", packedRows(img.convertToFormat(QImage::Format_Alpha8), img.width()));
            appendEntry(dict, "SMask", mask);
        }
    }
    stream(id, dict, data);
    return id;
}

void PdfFile::image(const QImage &img, const QRectF &r)
{
    if (img.isNull() || r.isEmpty())
        return;
    const int id = imageObject(img);
    m_page.op("q").num(r.width()).num(0).num(0).num(-r.height()).num(r.x()).num(r.bottom()).op("cm");
    m_page.bytes += "/I";
    appendInt(m_page.bytes, id);
    m_page.bytes += " Do Q\n";
}

namespace {

// The face's own file, put together again from the tables the subset needs,
// for a font whose file is not at hand (the glyphs came through Qt).
QByteArray sfntOf(const QRawFont &font)
{
    static const char *const kTags[] = {"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"};  // sorted
    std::vector<std::pair<const char *, QByteArray>> tables;
    for (const char *tag : kTags)
        if (QByteArray t = font.fontTable(tag); !t.isEmpty())
            tables.emplace_back(tag, std::move(t));
    const int n = int(tables.size());
    int log2 = 0;
    while ((2 << log2) <= n)
        ++log2;
    QByteArray out;
    auto put16 = [&](unsigned v) { out += char(v >> 8), out += char(v); };
    auto put32 = [&](quint32 v) { put16(v >> 16), put16(v & 0xFFFF); };
    put32(0x00010000);
    put16(unsigned(n));
    put16(16u << log2);
    put16(unsigned(log2));
    put16(unsigned(n * 16 - (16 << log2)));
    quint32 offset = quint32(12 + 16 * n);
    for (const auto &[tag, t] : tables) {
        out.append(tag, 4);
        put32(0);  // checksums: nothing downstream reads them
        put32(offset);
        put32(quint32(t.size()));
        offset += quint32((t.size() + 3) & ~3);
    }
    for (const auto &[tag, t] : tables) {
        out += t;
        out.append(int((4 - t.size() % 4) % 4), '\0');
    }
    return out;
}

struct HbDeleter {
    void operator()(hb_blob_t *b) const { hb_blob_destroy(b); }
    void operator()(hb_face_t *f) const { hb_face_destroy(f); }
    void operator()(hb_subset_input_t *i) const { hb_subset_input_destroy(i); }
    void operator()(hb_subset_plan_t *p) const { hb_subset_plan_destroy(p); }
};
template <typename T>
using HbPtr = std::unique_ptr<T, HbDeleter>;

// Faces of font files are found, mapped and read once in a thread: the
// search and the mapping cost more than a label run's text, and a face
// keeps what it learns of its tables (character map, glyph offsets). Never
// freed, as fonts are not either.
struct FileFaces {
    QHash<QRawFont, hb_face_t *> ofFont;  // null: the font has no file of its own
    // Sizes of a font are fonts of their own to Qt; they share its file.
    QHash<QPair<QByteArray, int>, hb_face_t *> ofFile;
};

FileFaces &fileFaces()
{
    thread_local auto *faces = new FileFaces;
    return *faces;
}

// The face in the file fontconfig knows by the font's names whose header is
// the font's; null when there is none.
hb_face_t *findFileFace(const QRawFont &font)
{
    FileFaces &faces = fileFaces();
    const QByteArray head = font.fontTable("head");
    std::unique_ptr<FcPattern, void (*)(FcPattern *)> pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(font.familyName().toUtf8().constData()));
    FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(font.styleName().toUtf8().constData()));
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet *)> objects(FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, void (*)(FcFontSet *)> found(FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
    for (int i = 0; found && i < found->nfont; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(found->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(found->fonts[i], FC_INDEX, 0, &index);
        const QPair<QByteArray, int> where(QByteArray(reinterpret_cast<const char *>(file)), index);
        hb_face_t *known = faces.ofFile.value(where);
        HbPtr<hb_face_t> face;
        if (!known) {
            HbPtr<hb_blob_t> blob(hb_blob_create_from_file_or_fail(where.first.constData()));
            if (!blob)
                continue;
            face.reset(hb_face_create(blob.get(), unsigned(index)));
            known = face.get();
        }
        HbPtr<hb_blob_t> table(hb_face_reference_table(known, HB_TAG('h', 'e', 'a', 'd')));
        unsigned size = 0;
        const char *data = hb_blob_get_data(table.get(), &size);
        if (QByteArray::fromRawData(data, qsizetype(size)) == head) {
            if (face)
                faces.ofFile.insert(where, face.release());
            return known;
        }
    }
    return nullptr;
}

// The face put together from its tables, the whole of the outlines copied.
HbPtr<hb_face_t> sourceFace(const QRawFont &font)
{
    if (hb_face_t *face = fontFileFace(font))
        return HbPtr<hb_face_t>(face);
    const QByteArray whole = sfntOf(font);
    HbPtr<hb_blob_t> blob(hb_blob_create(whole.constData(), unsigned(whole.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
    return HbPtr<hb_face_t>(hb_face_create(blob.get(), 0));
}

}  // namespace

hb_face_t *fontFileFace(const QRawFont &font)
{
    FileFaces &faces = fileFaces();
    auto it = faces.ofFont.constFind(font);
    if (it == faces.ofFont.constEnd())
        it = faces.ofFont.insert(font, findFileFace(font));
    return *it ? hb_face_reference(*it) : nullptr;
}

void PdfFile::writeFace(Face &face)
{
    HbPtr<hb_face_t> source = sourceFace(face.font);
    HbPtr<hb_subset_input_t> input(hb_subset_input_create_or_fail());
    if (!input)
        throw UnsupportedFont{face.family};
    // Asked by their characters, the subset looks each up; asked by glyph,
    // it first maps the whole of the font's characters, milliseconds for a
    // Chinese font. Glyphs without a character of their own go by glyph.
    std::unique_ptr<hb_font_t, void (*)(hb_font_t *)> lookup(hb_font_create(source.get()), hb_font_destroy);
    std::vector<quint32> byGlyph;
    for (size_t cid = 1; cid < face.glyphOfCid.size(); ++cid) {
        hb_codepoint_t glyph = 0;
        const QString &chars = face.textOfCid[cid];
        const char32_t ch = chars.isEmpty() ? 0 : chars.toUcs4().value(0);
        const bool single = ch && chars.size() == (QChar::requiresSurrogates(ch) ? 2 : 1);
        if (single && hb_font_get_nominal_glyph(lookup.get(), ch, &glyph) && glyph == face.glyphOfCid[cid])
            hb_set_add(hb_subset_input_unicode_set(input.get()), ch);
        else
            byGlyph.push_back(face.glyphOfCid[cid]);
    }
    for (quint32 glyph : byGlyph)
        hb_set_add(hb_subset_input_glyph_set(input.get()), glyph);
    // The document places glyphs by number, with their widths and positions
    // its own: the font's character map, layout rules and vertical and bitmap
    // forms are of no use in it.
    for (const char *tag : {"cmap", "GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "morx", "mort", "kerx", "vhea", "vmtx",
                            "VORG", "EBDT", "EBLC", "EBSC", "CBDT", "CBLC", "sbix", "name"})
        hb_set_add(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG), hb_tag_from_string(tag, 4));
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
    HbPtr<hb_subset_plan_t> plan(hb_subset_plan_create_or_fail(source.get(), input.get()));
    HbPtr<hb_face_t> subset(plan ? hb_subset_plan_execute_or_fail(plan.get()) : nullptr);
    HbPtr<hb_blob_t> outlines(subset ? hb_face_reference_table(subset.get(), HB_TAG('g', 'l', 'y', 'f')) : nullptr);
    if (!outlines || !hb_blob_get_length(outlines.get()))
        throw UnsupportedFont{face.family};
    const hb_map_t *newGlyph = hb_subset_plan_old_to_new_glyph_mapping(plan.get());
    HbPtr<hb_blob_t> program(hb_face_reference_blob(subset.get()));
    unsigned programSize = 0;
    const char *programData = hb_blob_get_data(program.get(), &programSize);

    const int cidFont = reserve(), descriptor = reserve(), file = reserve(), map = reserve(), toUnicode = reserve();
    const QByteArray name = postScriptName(face.family, face.id);

    QByteArray b = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [";
    appendRef(b, cidFont);
    b += ']';
    appendEntry(b, "ToUnicode", toUnicode);
    object(face.id, b + " >>");

    b = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
    appendEntry(b, "FontDescriptor", descriptor);
    appendEntry(b, "CIDToGIDMap", map);
    b += " /DW 0 /W [0 [";
    for (size_t cid = 0; cid < face.glyphOfCid.size(); ++cid) {
        appendNum(b, face.width(face.glyphOfCid[cid]));
        b += ' ';
    }
    b += "]] >>";
    object(cidFont, b);

    const QByteArray head = face.font.fontTable("head"), hhea = face.font.fontTable("hhea");
    const double unit = 1000 / face.unitsPerEm;
    b = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    for (int at : {36, 38, 40, 42}) {
        appendNum(b, s16(head, at) * unit);
        b += ' ';
    }
    b += "] /ItalicAngle 0 /Ascent ";
    appendNum(b, s16(hhea, 4) * unit);
    b += " /Descent ";
    appendNum(b, s16(hhea, 6) * unit);
    b += " /CapHeight ";
    appendNum(b, s16(hhea, 4) * unit);
    b += " /StemV 80";
    appendEntry(b, "FontFile2", file);
    object(descriptor, b + " >>");

    b = " /Length1 ";
    appendInt(b, programSize);
    stream(file, b, QByteArray::fromRawData(programData, qsizetype(programSize)));

    QByteArray gids;
    gids.reserve(qsizetype(face.glyphOfCid.size()) * 2);
    for (quint32 glyph : face.glyphOfCid) {
        const hb_codepoint_t g = hb_map_get(newGlyph, glyph);
        const unsigned v = g == HB_MAP_VALUE_INVALID ? 0 : g;
        gids += char(v >> 8);
        gids += char(v);
    }
    stream(map, QByteArray(), gids);

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<unsigned> known;
    for (size_t cid = 1; cid < face.textOfCid.size(); ++cid)
        if (!face.textOfCid[cid].isEmpty())
            known.push_back(unsigned(cid));
    for (size_t i = 0; i < known.size(); i += 100) {
        const size_t end = std::min(known.size(), i + 100);
        appendInt(cmap, qint64(end - i));
        cmap += " beginbfchar\n";
        for (size_t k = i; k < end; ++k) {
            cmap += '<';
            appendHex4(cmap, known[k]);
            cmap += "> <";
            for (QChar unit : face.textOfCid[known[k]])
                appendHex4(cmap, unit.unicode());
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    stream(toUnicode, QByteArray(), cmap);
}

QByteArray PdfFile::finish(const QString &title)
{
    for (const auto &face : m_faces)
        writeFace(*face);

    QByteArray b = "<< /Font <<";
    for (const auto &face : m_faces)
        appendEntry(b, face->resource, face->id);
    b += " >> /XObject <<";
    for (int id : m_imageIds) {
        b += " /I";
        appendInt(b, id);
        b += ' ';
        appendRef(b, id);
    }
    b += " >> >>";
    object(m_resourcesId, b);

    b = "<< /Type /Pages /Count ";
    appendInt(b, qint64(m_pages.size()));
    b += " /Kids [";
    for (int page : m_pages) {
        appendRef(b, page);
        b += ' ';
    }
    b += "] >>";
    object(m_pagesId, b);

    const int catalog = reserve();
    b = "<< /Type /Catalog";
    appendEntry(b, "Pages", m_pagesId);
    object(catalog, b + " >>");
    const int info = reserve();
    object(info, "<< /Title " + textString(title) + " /Creator " + textString(QStringLiteral("Lark")) + " /CreationDate (D:"
                     + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>");

    const qint64 xref = m_out.size();
    m_out += "xref\n0 ";
    appendInt(m_out, qint64(m_offsets.size()));
    m_out += "\n0000000000 65535 f \n";
    {
        // Twenty bytes an object: its offset in ten figures.
        Put w(m_out, qsizetype(m_offsets.size()) * 20);
        for (size_t id = 1; id < m_offsets.size(); ++id) {
            char entry[21] = "0000000000 00000 n \n";
            for (long long v = m_offsets[id], i = 9; i >= 0 && v > 0; --i, v /= 10)
                entry[i] = char('0' + v % 10);
            w.bytes(entry, 20);
        }
    }
    m_out += "trailer\n<< /Size ";
    appendInt(m_out, qint64(m_offsets.size()));
    appendEntry(m_out, "Root", catalog);
    appendEntry(m_out, "Info", info);
    m_out += " >>\nstartxref\n";
    appendInt(m_out, xref);
    m_out += "\n%%EOF\n";
    return std::move(m_out);
}

}  // namespace report
