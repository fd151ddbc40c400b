/*
 * Works out goods codes, measures, barcodes, prices and recipe checks purely from the values
 * passed in, without database access or state kept between calls. Functions ending in SQL return
 * statement text, whose parameters the caller binds and whose result it can hand to the matching
 * function for the next code or barcode. A new code takes the category prefix, strips its dashes
 * and counts on from the highest code found. The checks answer with a refusal text, empty when the
 * input is accepted, or with a row index.
 */
#include "masterdata/Item_HpdanRules.h"

#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"

#include <QHash>

#include <limits>

QString GoodsMaxCodeInCategorySQL()
{
    return QStringLiteral("SELECT Max(Hpbh) as Hpbh From Hpdan ") + QStringLiteral(" WHERE ")
           + QStringLiteral("LbType_Hp like :P1 and Hpbh like :P2 and Hpbh<> '.'");
}

// With key "01-02-03-" and 2 levels the result is "01-02-". Counting the dashes first makes sure
// that the one looked for exists.
QString GoodsCategoryPrefix(const QString &categoryKey, int levels)
{
    if (levels <= 0 || categoryKey.count(u'-') < levels)
        return {};
    return categoryKey.left(PosNth(QStringLiteral("-"), categoryKey, levels));
}

QString GoodsDigitsPrefix(const QString &categoryPrefix)
{
    return QString(categoryPrefix).remove(u'-');
}

// Prefix "0102", maximum "01020009" and width 4 give serial 9 and the code "01020010". An empty
// maximum starts the category at "01020001". The maximum must begin with the prefix, as its first
// characters are cut off by length alone.
QString GoodsNextCodeInCategory(const QString &digitsPrefix, const QString &maximum, int width)
{
    QString serial = maximum.mid(digitsPrefix.size());
    if (serial.isEmpty())
        serial = QStringLiteral("0");
    bool ok = false;
    const qint64 n = serial.toLongLong(&ok);
    // The largest 64-bit value is turned away as well, since adding one to it would overflow.
    if (!ok || n == std::numeric_limits<qint64>::max())
        return {};
    // The zeros keep codes in number order when the statement above takes its maximum of them as
    // text: "0010" comes after "0009", but "10" would come before "9". A number longer than the
    // width is written in full.
    QString number = QString::number(n + 1);
    if (number.size() < width)
        number = QString(width - number.size(), u'0') + number;
    return digitsPrefix + number;
}

double GoodsArea(double length, double width, const QString &unit)
{
    const double area = length * width;
    if (unit.compare(QStringLiteral("㎡"), Qt::CaseInsensitive) == 0)
        return area * 0.000001;
    if (unit.compare(QStringLiteral("c㎡"), Qt::CaseInsensitive) == 0)
        return area * 0.0001;
    return area;
}

double GoodsWeight(double length, double width, double height, double density)
{
    // Only height and width are scaled, by a thousandth each; length is used as given. Height 10,
    // width 100, density 7850 and length 2 give 0.01 * 0.1 * 7850 * 2 = 15.7.
    return (height * 0.001) * (width * 0.001) * density * length;
}

QString GoodsNewRecordKind(const QString &formName, int rgHpCalcType)
{
    QString kind = QStringLiteral("0");
    if (rgHpCalcType > 0)
        kind = QString::number(rgHpCalcType);
    static const QString list = QStringLiteral("HpdanItemEdit");
    // The form name is looked at last and so wins over the restricted kind: "HpdanItemEdit3" gives
    // "3" even when the user's kind is 1.
    if (formName.startsWith(list, Qt::CaseInsensitive))
        kind = formName.mid(list.size());
    return kind;
}

QColor GoodsStopUseColour(int stopUse)
{
    switch (stopUse) {
    case 1:
        return QColor(Qt::green);
    case 2:
        return QColor(Qt::blue);
    case 5:
    case 6:
        return QColor(0x80, 0, 0);  // maroon
    case 9:
        return QColor(Qt::red);
    default:
        return {};
    }
}

bool GoodsNeedsShopSync(int stopUseBefore, int stopUseNow)
{
    return stopUseBefore == 2 || stopUseNow == 2;
}

bool GoodsWasListedInShop(double timeMyShop)
{
    // 1900-01-01 is day 2 of this count, so the strict comparison leaves that date itself out.
    return timeMyShop > 2.0;
}

QString GoodsPriceInfoText(const TGoodsLastPurchase &last, const QString &costPrice)
{
    QString text;
    if (last.found)
        text = last.partnerCode + u' ' + last.partnerName + u'\r' + QStringLiteral(" 最后进价:") + last.date
               + QStringLiteral("   ") + last.price;
    return text + u'\r' + QStringLiteral(" 成本均价:") + costPrice;
}

namespace {

bool isPackSizeFormat(const QString &text)
{
    return !text.contains(u' ') && text.contains(u'*') && !text.contains(QStringLiteral("**"))
           && !text.startsWith(u'*') && !text.endsWith(u'*');
}

bool isPackSizeNumbers(const QString &sizes)
{
    // Each part must be a number other than 0; decimals pass, so "1*2.5" is accepted.
    for (const QString &part : sizes.split(u'*')) {
        bool ok = false;
        const double n = part.toDouble(&ok);
        if (!ok || n == 0)
            return false;
    }
    return true;
}

}  // namespace

// The checks build on one another: the format test comes before the number test, so the split
// finds no empty parts. "1*12" with "件*瓶" passes with one star each, while "1*10*12" with "件*瓶" is
// refused for two stars against one.
QString GoodsPackSizesError(const QString &sizes, const QString &pack)
{
    if (pack.isEmpty())
        return {};
    if (!isPackSizeFormat(sizes))
        return QStringLiteral("同时设置规格型号与包装规格，能够实现件散数转换功能！") + u'\r'
               + QStringLiteral("录入时按照一定的格式，规格型号和包装规格中不能有空格，不能以*开头或结尾，*也不能连续，") + u'\r'
               + QStringLiteral("如饮料1件有12瓶，规格型号输:1*12，包装规格输:件*瓶");
    if (!sizes.startsWith(QStringLiteral("1*")))
        return QStringLiteral("使用包装规格时,规格型号必须要以1*开始!");
    if (!isPackSizeNumbers(sizes))
        return QStringLiteral("使用包装规格时,规格型号中只能有数字和*，不能有字母及其它字符。");
    if (!isPackSizeFormat(pack))
        return QStringLiteral("包装规格的格式有误！包装规格不能以*开头或结尾，也不能有连续的*,中间也不能有空格！参考的格式1件饮料如:件*瓶");
    if (sizes.count(u'*') > 2)
        return QStringLiteral("使用包装规格时,实现件散数转换，最多少只能是3级!");
    if (sizes.count(u'*') != pack.count(u'*'))
        return QStringLiteral("使用包装规格时,规格型号和包装规格*号个数（级别）必须是一致!");
    return {};
}

// For "690123456789" the weighted sum is 128, so the check digit is 10 - 8 = 2 and the result
// "6901234567892".
QString AppendEANCheckDigit(const QString &digits)
{
    int sum = 0;
    for (qsizetype i = digits.size() - 1, place = 1; i >= 0; --i, ++place) {
        // isDigit also accepts decimal digits of other scripts; the second test keeps to 0 to 9,
        // on which the subtraction below relies.
        if (!digits[i].isDigit() || digits[i].unicode() > '9')
            return digits;
        sum += (digits[i].unicode() - '0') * (place % 2 ? 3 : 1);
    }
    return digits + QChar(u'0' + (sum % 10 == 0 ? 0 : 10 - sum % 10));
}

QString GoodsBarcodeText(const QString &typed, bool unitBarcode, bool checkSum)
{
    QString text = typed.trimmed();
    if (unitBarcode) {
        // Separators are unified before the leading one is removed, so a leading full-width comma
        // goes too. Only one leading separator is taken off.
        text.replace(QStringLiteral("；"), QStringLiteral(";"))
            .replace(QStringLiteral("，"), QStringLiteral(";"))
            .replace(u',', u';');
        if (text.startsWith(u';'))
            text.remove(0, 1);
    }
    // A number with a point or sign has no check digit: it stays as typed.
    if (checkSum && text.size() == 12 && IsFloatStr(text))
        text = AppendEANCheckDigit(text);
    return text;
}

QString GoodsBarcodeInBarcodesSQL()
{
    return QStringLiteral("SELECT Hpbh, HpUnitName FROM HpdanBarcode Where IdenGuid<>:P1 and HpdanBarcode.Barcode=:P2");
}

QString GoodsBarcodeInUnitsSQL()
{
    return QStringLiteral("SELECT Hpbh, UnitName as HpUnitName FROM HpdanEx Where IdenGuid<>:P1 and HpdanEx.UnitBarcode=:P2");
}

QString GoodsMaxUnitBarcodeSQL()
{
    // The cast makes the maximum one of numbers, not of text. ISNUMERIC also accepts exponent
    // forms such as "1E5", which the cast to Numeric cannot convert, hence the test for "E".
    return QStringLiteral("SELECT Max(CAST(UnitBarcode AS Numeric(30))) as UnitBarcode From HpdanEx ") + QStringLiteral("\r\n")
           + QStringLiteral(" WHERE ")
           + QStringLiteral("UnitBarcode<>'.' and ISNUMERIC(UnitBarcode)=1 and CHARINDEX('E',UnitBarcode)=0");
}

QString GoodsMaxFurtherBarcodeSQL()
{
    return QStringLiteral("SELECT Max(CAST(Barcode AS Numeric(30))) as Barcode From HpdanBarcode") + QStringLiteral("\r\n")
           + QStringLiteral("INNER JOIN Hpdan ON HpdanBarcode.HpIdenGuid=Hpdan.IdenGuid") + QStringLiteral("\r\n")
           + QStringLiteral(" WHERE ") + QStringLiteral("Hpdan.BarcodeType>1 and Barcode<>'.' and ISNUMERIC(Barcode)=1")
           + QStringLiteral(" and ") + QStringLiteral("CHARINDEX('E',Barcode)=0");
}

QString GoodsNextBarcode(const QString &maxUnits, const QString &maxFurther)
{
    auto value = [](const QString &text, bool *ok) { return text.trimmed().toLongLong(ok); };
    bool okA = false, okB = false;
    const qint64 a = value(maxUnits, &okA), b = value(maxFurther, &okB);
    // A text that is no 64-bit whole number counts as absent, so the other one is used alone; if
    // both fail, the empty result is turned away below.
    const QString maximum = (okA && (!okB || a >= b)) ? maxUnits.trimmed() : okB ? maxFurther.trimmed() : QString();
    bool ok = false;
    const qint64 n = maximum.toLongLong(&ok);
    if (!ok || n <= 0 || maximum.size() < 3 || n == std::numeric_limits<qint64>::max())
        return {};
    // Parsing drops leading zeros, so their count is taken from the difference in length: "0012"
    // is read as 12, two zeros are put back and the result is "0013".
    const QString written = QString::number(n);
    return QString(qMax<qsizetype>(0, maximum.size() - written.size()), u'0') + QString::number(n + 1);
}

QString GoodsBarcodeRowExp(const QString &ownExp, const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() <= 4)
        return {};
    // The outer brackets keep the "or" together when the caller joins this condition to others
    // with "and".
    return QStringLiteral("(") + ownExp + QStringLiteral(" or ")
           + QStringLiteral("Exists(SELECT IdenCol FROM HpdanBarcode F1 Where F1.HpIdenGuid=Hpdan.IdenGuid and (F1.Barcode=")
           + SQLQuote(t) + QStringLiteral(" or ") + QStringLiteral("F1.Barcode like ") + SQLQuote(u'%' + t)
           + QStringLiteral(")))");
}

double GoodsAdjustPriceValue(const QString &op, double operand, double source)
{
    if (op == u'+')
        return source + operand;
    if (op == u'-')
        return source - operand;
    if (op == u'*')
        return source * operand;
    if (op == u'/')
        return operand == 0 ? 0 : source / operand;
    return 0;
}

QString GoodsModuleGroupError(const QString &group)
{
    if (group.isEmpty())
        return {};
    bool ok = false;
    // "01饮料" passes because "01" is a number, while "1A" is refused. A name of one character is
    // judged by that character alone.
    group.left(2).toDouble(&ok);
    return ok ? QString() : QStringLiteral("分组名称前两位必须是数字!");
}

// Rows of a group need not stand together, as the first quantity is remembered by name. For ("01",
// 2), ("02", 1), ("01", 3) the result is 2, the index of the third row.
int GoodsModuleGroupMismatch(const std::vector<TGoodsModuleRow> &rows)
{
    QHash<QString, double> first;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto it = first.constFind(rows[i].group);
        if (it == first.constEnd())
            first.insert(rows[i].group, rows[i].groupQty);
        else if (*it != rows[i].groupQty)
            return int(i);
    }
    return -1;
}
