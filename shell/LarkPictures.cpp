/*
 * All pictures are drawn by code on a square of 100 x 100 units, which the painter scales to the
 * wanted pixel size. The program icon is one fixed scene painted at several sizes. A desktop glyph
 * takes two steps: DesktopGlyphOf picks a kind from the command's name, and DesktopGlyph sets
 * scale, pen and brush before handing the painter to the drawing function of that kind. Those
 * functions set none of these themselves, so they depend on that preparation.
 */
#include "shell/LarkPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A lark seen from the side, facing right, in a box of 100 x 100.
QPainterPath larkPath()
{
    QPainterPath bird;
    bird.moveTo(18, 62);
    bird.cubicTo(30, 42, 52, 36, 70, 40);   // back
    bird.cubicTo(76, 32, 84, 30, 88, 34);   // crown
    bird.lineTo(97, 37);                    // beak
    bird.lineTo(88, 41);
    bird.cubicTo(86, 56, 74, 66, 56, 68);   // breast
    bird.cubicTo(42, 70, 30, 68, 18, 62);   // belly to tail
    bird.closeSubpath();
    QPainterPath tail;
    tail.moveTo(24, 62);
    tail.lineTo(4, 70);
    tail.lineTo(10, 60);
    tail.closeSubpath();
    // The tail reaches into the body. united() makes one outline of both; simply added as a second
    // sub-path, the overlap would be left unfilled by the default odd-even rule.
    return bird.united(tail);
}

QPixmap programPicture(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared before painting; the corners outside
    // the rounded tile stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 0.32, so a coordinate of 50 lands on pixel 16.
    p.scale(size / 100.0, size / 100.0);
    QLinearGradient sky(0, 0, 0, 100);
    sky.setColorAt(0, QColor(0x4f, 0xa3, 0xe0));
    sky.setColorAt(1, QColor(0x1c, 0x5d, 0xa8));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(2, 2, 96, 96), 18, 18);
    // The sun behind the bird.
    p.setBrush(QColor(0xff, 0xd5, 0x4f));
    p.drawEllipse(QPointF(30, 30), 13, 13);
    p.setBrush(Qt::white);
    p.drawPath(larkPath());
    // Wing and eye.
    QPen wing(QColor(0x1c, 0x5d, 0xa8), 4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(wing);
    // The white brush of the bird is still set and would fill the area under the open wing curve.
    p.setBrush(Qt::NoBrush);
    QPainterPath feather;
    feather.moveTo(36, 56);
    feather.cubicTo(46, 46, 58, 46, 66, 50);
    p.drawPath(feather);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1c, 0x5d, 0xa8));
    p.drawEllipse(QPointF(82, 38), 2.5, 2.5);
    return pixmap;
}

void drawDocument(QPainter &p)
{
    QPainterPath page;
    page.moveTo(22, 10);
    page.lineTo(64, 10);
    page.lineTo(80, 26);
    page.lineTo(80, 90);
    page.lineTo(22, 90);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(64, 10), QPointF(64, 26));
    p.drawLine(QPointF(64, 26), QPointF(80, 26));
    for (int y : {40, 54, 68})
        p.drawLine(QPointF(32, y), QPointF(70, y));
}

void drawCard(QPainter &p)
{
    p.drawRoundedRect(QRectF(10, 22, 80, 58), 8, 8);
    p.drawEllipse(QPointF(34, 46), 9, 9);
    // Angles count in sixteenths of a degree, so this is the upper half of the ellipse: the
    // shoulders under the head.
    p.drawArc(QRectF(20, 56, 28, 20), 0, 180 * 16);
    for (int y : {42, 54, 66})
        p.drawLine(QPointF(56, y), QPointF(80, y));
}

void drawStock(QPainter &p)
{
    p.drawRect(QRectF(14, 52, 34, 34));
    p.drawRect(QRectF(52, 52, 34, 34));
    p.drawRect(QRectF(33, 16, 34, 34));
    p.drawLine(QPointF(31, 52), QPointF(31, 62));
    p.drawLine(QPointF(69, 52), QPointF(69, 62));
    p.drawLine(QPointF(50, 16), QPointF(50, 26));
}

void drawReport(QPainter &p)
{
    p.drawLine(QPointF(12, 88), QPointF(90, 88));
    p.drawLine(QPointF(12, 88), QPointF(12, 12));
    p.drawRect(QRectF(22, 56, 14, 30));
    p.drawRect(QRectF(44, 36, 14, 50));
    p.drawRect(QRectF(66, 48, 14, 38));
}

void drawSettings(QPainter &p)
{
    const QPointF centre(50, 50);
    QPainterPath cog;
    for (int i = 0; i < 8; ++i) {
        const double a = qDegreesToRadians(i * 45.0);
        const QPointF dir(std::cos(a), std::sin(a));
        // Each tooth is a 14 x 14 square centred 34 units out. For i = 2 the angle is 90 degrees
        // and the centre is (50, 84). The squares are not turned with the angle.
        cog.addRect(QRectF(centre + dir * 34 - QPointF(7, 7), QSizeF(14, 14)));
    }
    cog.addEllipse(centre, 30, 30);
    // The teeth begin 27 units out, inside the disc of radius 30. simplified() merges them, so the
    // pen draws only the outer edge.
    p.drawPath(cog.simplified());
    p.drawEllipse(centre, 11, 11);
}

void drawImport(QPainter &p)
{
    p.drawLine(QPointF(50, 10), QPointF(50, 60));
    p.drawLine(QPointF(32, 42), QPointF(50, 60));
    p.drawLine(QPointF(68, 42), QPointF(50, 60));
    QPainterPath tray;
    tray.moveTo(14, 56);
    tray.lineTo(14, 88);
    tray.lineTo(86, 88);
    tray.lineTo(86, 56);
    // The path is not closed, so the pen leaves the top of the tray open.
    p.drawPath(tray);
}

} // namespace

QIcon LarkProgramIcon()
{
    QIcon icon;
    // Each size is painted afresh rather than scaled from one picture, which keeps the edges
    // sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(programPicture(size));
    return icon;
}

TDesktopGlyph DesktopGlyphOf(const QString &commandName)
{
    // In upper case the tests ignore how the name is written. The first match wins, so their order
    // matters: "NBillPdBill" is Stock although it also starts with "NBILL", while "NBillXs"
    // reaches Document. Names that match nothing, the empty one included, get Card.
    const QString n = commandName.toUpper();
    if (n.contains(QLatin1String("IMPORT")))
        return TDesktopGlyph::Import;
    if (n.startsWith(QLatin1String("NQY")) || n.contains(QLatin1String("INVENTORY")) || n.contains(QLatin1String("SYSLOG")))
        return TDesktopGlyph::Report;
    if (n.contains(QLatin1String("PDBILL")) || n.contains(QLatin1String("PDBILLCON")) || n.contains(QLatin1String("CKTYPE"))
        || n.contains(QLatin1String("BILLZC")) || n.contains(QLatin1String("BILLZZ")) || n.contains(QLatin1String("BILLCF")))
        return TDesktopGlyph::Stock;
    if (n.contains(QLatin1String("OPTION")) || n.contains(QLatin1String("DATAADV")) || n.contains(QLatin1String("USERMANGER")))
        return TDesktopGlyph::Settings;
    if (n.startsWith(QLatin1String("NBILL")))
        return TDesktopGlyph::Document;
    return TDesktopGlyph::Card;
}

QPixmap DesktopGlyph(TDesktopGlyph kind, const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 100.0, size / 100.0);
    // The pen width scales with the drawing: 7 units are about 3.4 pixels at size 48.
    p.setPen(QPen(color, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The fill is a lighter shade of the outline colour; black stays black, as lighter()
    // multiplies the brightness.
    p.setBrush(color.lighter(185));
    switch (kind) {
    case TDesktopGlyph::Document: drawDocument(p); break;
    case TDesktopGlyph::Card: drawCard(p); break;
    case TDesktopGlyph::Stock: drawStock(p); break;
    case TDesktopGlyph::Report: drawReport(p); break;
    case TDesktopGlyph::Settings: drawSettings(p); break;
    case TDesktopGlyph::Import: drawImport(p); break;
    }
    return pixmap;
}
