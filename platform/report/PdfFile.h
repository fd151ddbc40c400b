#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QSizeF>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class QGlyphRun;
struct hb_face_t;
class QPointF;
class QRectF;
class QTransform;

namespace report {

// The face of a font as its file holds it, the file mapped rather than read,
// found through fontconfig by its names and checked against its header; null
// when no such file is found. The caller destroys it.
hb_face_t *fontFileFace(const QRawFont &font);

// A page's drawing operators, in layout units (a tenth of a point) from the
// page's top-left corner, y downwards, as the report is laid out.
class PdfContent
{
public:
    QByteArray bytes;

    PdfContent &op(const char *op);
    PdfContent &num(double v);
    PdfContent &name(const QByteArray &resource);
    void fill(const QColor &c);
    void stroke(const QColor &c);
    // The text font, which lasts from one text object to the next.
    void font(const QByteArray &resource, double size);
    void rect(const QRectF &r);
    // Forgets the colours and font in force, after a restore of the graphics state.
    void forgetState()
    {
        m_fill = m_stroke = QColor();
        m_font.clear();
    }

private:
    QColor m_fill, m_stroke;
    QByteArray m_font;
    double m_size = 0;
};

// A PDF written straight from laid-out pages: text as runs of glyphs of
// embedded font subsets (with their characters, so the text can be read back
// and searched), and every image once, placed again wherever it recurs.
class PdfFile
{
public:
    PdfFile();
    ~PdfFile();

    // Fonts that cannot be embedded as a subset (not TrueType outlines) raise
    // this; the caller draws such a report another way.
    struct UnsupportedFont {
        QString family;
    };

    void beginPage(const QSizeF &mm);
    PdfContent &content() { return m_page; }
    void endPage();

    // One run of glyphs of `text`, its positions from `origin`, in the fill
    // colour; a face that lacks the asked boldness or slant gets it drawn.
    // `written` keeps the run's operators for the next time it is drawn.
    void glyphs(const QGlyphRun &run, const QPointF &origin, const QString &text, bool bold, bool italic, QByteArray *written = nullptr);
    // The same from the glyphs and their positions as they are.
    void glyphs(const QRawFont &font, std::span<const quint32> ids, const QPointF *at, const QPointF &origin, const QString &text, bool bold,
                bool italic, QByteArray *written = nullptr, bool rightToLeft = false);
    // An image over `r`, smooth or with its pixels sharp.
    void image(const QImage &img, const QRectF &r);

    // The whole document, fonts and all; the file is spent then.
    QByteArray finish(const QString &title);

private:
    struct Face;
    struct Stream;
    int reserve();
    void object(int id, const QByteArray &body);
    // Packed from `packFrom` bytes up: a label's barcode is a dozen bytes,
    // and packing it would only cost.
    void stream(int id, const QByteArray &dict, const QByteArray &data, Stream *zip = nullptr, qsizetype packFrom = 512);
    Face &faceOf(const QRawFont &font);
    void learnCharacters(Face &face, std::span<const quint32> ids, bool rightToLeft, const QString &text);
    void writeFace(Face &face);
    int imageObject(const QImage &img);

    QByteArray m_out;
    std::vector<qint64> m_offsets;  // by object number, 0 unused
    std::vector<int> m_pages;
    PdfContent m_page;
    QSizeF m_pageMm;
    qsizetype m_lastPageSize = 0;
    int m_pagesId = 0, m_resourcesId = 0;
    std::vector<std::unique_ptr<Face>> m_faces;
    QHash<QRawFont, Face *> m_faceOfFont;
    QRawFont m_lastFont;
    Face *m_lastFace = nullptr;
    QHash<qint64, int> m_images;  // by the image's cache key
    std::vector<int> m_imageIds;  // in the order they were written
    std::unique_ptr<Stream> m_pageZip, m_zip;
};

}  // namespace report
