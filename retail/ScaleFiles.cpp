/*
 * Turns goods rows into the PLU files of two scale makes. Each line builder sorts its own copy of
 * the rows and returns text lines, which FileBytes then encodes.
 */
#include "retail/ScaleFiles.h"

#include "core/QmPubUtilsNum.h"
#include "platform/io/Gbk.h"

#include <algorithm>

namespace scale {

namespace {

void byPlu(std::vector<Row> &rows)
{
    // Rows sharing a PLU number keep their incoming order; rows without one (0) come first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.pid < b.pid; });
}

// "000.00" with the point left out: 12.5 gives "01250".
QString dahuaPrice(double price)
{
    QString text = QString::number(RoundDec(price, 2), 'f', 2);
    const qsizetype point = text.indexOf(u'.');
    // Pads to three whole digits: 0.5 is "0.50", becomes "000.50" and ends as "00050". Prices from
    // 0 to 999.99 give five digits.
    if (point < 3)
        text.prepend(QString(3 - point, u'0'));
    return text.remove(u'.');
}

}  // namespace

QString ScaleCode(const Row &row, int scaleBarLen)
{
    if (row.unitRate > 0 && row.unitBarcode.size() == scaleBarLen)
        return row.unitBarcode;
    return row.hpbh;
}

QStringList DahuaLines(std::vector<Row> rows, const QString &barcodeLead, int scaleBarLen)
{
    byPlu(rows);
    QStringList lines;
    for (const Row &r : rows) {
        if (r.pid <= 0)
            continue;
        // PLU 7, code 12345, price 12.5 and 5 days give "0007", "012345", "01250", "0", "005",
        // then the barcode lead, "000000A", the name and "B". Longer codes keep their last six
        // characters.
        lines << QString::number(r.pid).rightJustified(4, u'0') + (QStringLiteral("00") + ScaleCode(r, scaleBarLen)).right(6)
                     + dahuaPrice(r.price) + u'0' + QString::number(r.bzDay2).rightJustified(3, u'0') + barcodeLead
                     + QStringLiteral("00000") + u'0' + u'A' + r.hpmc + u'B';
    }
    return lines;
}

QStringList IshidaLines(std::vector<Row> rows, int scaleBarLen)
{
    byPlu(rows);
    QStringList lines{QStringLiteral("Plu_No,SalesMode,DateFlag,ShelfLife,UnitPrice,PosCode,Desc1")};
    for (const Row &r : rows) {
        if (r.pid <= 0) {
            // Sorting put these rows first, so their empty lines directly follow the header.
            lines << QString();
            continue;
        }
        lines << QString::number(r.pid) + QStringLiteral(",0,0,") + QString::number(r.bzDays) + u',' + FloatToStr(r.price) + u','
                     + ScaleCode(r, scaleBarLen) + u',' + r.hpmc;
    }
    return lines;
}

QByteArray FileBytes(const QStringList &lines)
{
    QByteArray out;
    // The last line gets its CR LF too, and an empty line becomes a bare CR LF.
    for (const QString &line : lines)
        out += io::toGbk(line) + "\r\n";
    return out;
}

}  // namespace scale
