#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

// The template model of our report engine. Lengths are millimetres, measured
// from the page's top-left corner (objects: from their band's top-left).
namespace report {

class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &msg) : std::runtime_error(msg.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

enum class BandKind : quint8 {
    Title,
    PageHeader,
    PageFooter,
    MasterHeader,
    MasterData,
    MasterFooter,
    DetailHeader,
    DetailData,
    DetailFooter,
    GroupHeader,
    GroupFooter,
    Summary,
};
QString bandKindName(BandKind kind);
BandKind bandKindFromName(const QString &name);  // throws ReportError
bool isDataBand(BandKind kind);

enum class ObjectKind : quint8 {
    Memo,
    Picture,
    Line,
    DiagonalLine,
    CheckBox,
    AngledLabel,
    ChineseMoney,
    Barcode,
};
QString objectKindName(ObjectKind kind);
ObjectKind objectKindFromName(const QString &name);

// Frame sides of an object, as bits.
enum FrameSide : quint8 { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

enum class BarcodeType : quint8 { Code128, Ean13, QrCode };

struct FontStyle {
    QString family = QStringLiteral("WenQuanYi Micro Hei");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const FontStyle &, const FontStyle &) = default;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF rect;                // inside the band, mm
    // Memo and angled label: text with [expression] parts. Check box, Chinese
    // money, barcode and picture: one expression (brackets optional); a
    // picture with an empty expression shows `picture`.
    QString text;
    FontStyle font;
    QColor color = Qt::black;
    int alignment = 0x0001 | 0x0080;  // Qt::AlignLeft | Qt::AlignVCenter
    bool wordWrap = false;
    bool stretch = false;       // grows with its text when the band stretches
    QString displayFormat;      // "#,##0.00", "yyyy-mm-dd", ...
    quint8 frame = 0;           // FrameSide bits
    double frameWidth = 0.2;    // mm
    double angle = 0;           // angled label, degrees counter-clockwise
    BarcodeType barcode = BarcodeType::Code128;
    bool showBarcodeText = true;
    QByteArray picture;         // stored image bytes (PNG/JPEG)
    bool keepAspect = true;
    friend bool operator==(const ReportObject &, const ReportObject &) = default;
};

struct Band {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 8;          // mm, at least
    QString dataSet;            // data bands: the link's name or alias
    bool printIfSubsetEmpty = false;
    bool stretch = false;
    bool reprintOnNewPage = false;  // headers: again at the top of each page
    bool newPageAfter = false;
    QString groupCondition;     // group header: the expression whose change starts a group
    std::vector<ReportObject> objects;
    friend bool operator==(const Band &, const Band &) = default;
};

struct ReportPage {
    QSizeF paperSize{210, 297};  // portrait size, mm
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::vector<Band> bands;
    QSizeF size() const { return landscape ? paperSize.transposed() : paperSize; }
    friend bool operator==(const ReportPage &, const ReportPage &) = default;
};

// A dictionary variable: a named expression in a category.
struct ReportVariable {
    QString category;
    QString name;
    QString expression;
    friend bool operator==(const ReportVariable &, const ReportVariable &) = default;
};

struct ReportTemplate {
    QString title;
    QString comment;
    QString copyright;
    QString printerName;        // empty: the default printer
    std::vector<ReportPage> pages;
    std::vector<ReportVariable> dictionary;
    friend bool operator==(const ReportTemplate &, const ReportTemplate &) = default;

    // Our stored form (a CBOR document with a magic and version); loading
    // anything else raises ReportError.
    QByteArray save() const;
    static ReportTemplate load(const QByteArray &bytes);

    Band *findBand(const QString &name);
    ReportObject *findObject(const QString &name);
    void setVariable(const QString &category, const QString &name, const QString &expression);
};

// Builders for the code that writes templates (the demo generator, tests).
ReportObject memoObject(const QString &name, const QRectF &rect, const QString &text, const QString &format = {},
                        int alignment = 0x0001 | 0x0080, quint8 frame = 0);
Band makeBand(BandKind kind, const QString &name, double height, const QString &dataSet = {});

}  // namespace report
