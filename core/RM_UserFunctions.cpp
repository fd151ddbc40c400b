/*
 * Functions that report templates call by name, kept in one table with their descriptions and
 * code. Register() hands each table row to the report engine; from then on a call arrives as a
 * ReportCall, whose arguments number() and text() turn into plain values before the row's lambda
 * computes a Variant. Bad numbers and dates leave as a ReportError that carries the function's
 * name. The amount routines work on a currency scaled to ten-thousandths, so their whole and
 * decimal digits are taken from exact integers or a fixed two-decimal text. Apart from constant
 * tables built on first use, no state is kept here between calls.
 */
#include "core/RM_UserFunctions.h"

#include "core/QmPubUtilsNum.h"
#include "core/QmServerFileCache.h"
#include "platform/db/Field.h"
#include "platform/report/ReportEngine.h"

#include <QBuffer>
#include <QImage>

#include <cmath>

namespace {

using report::ReportCall;
using report::ReportError;

// A number as the variant rules read it: NULL is 0; a text that is no number
// is the template's fault, told under the function's name.
double number(const ReportCall &c, size_t i)
{
    const db::Variant v = c.arg(i);
    if (v.isNull())
        return 0;
    // Blank text counts as 0 like NULL, so an empty field does not stop a report; only text with
    // some content that fails to convert reaches the throw below.
    if (v.type() == db::VarType::String && v.toString().trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw ReportError(QStringLiteral("%1: \"%2\" is not a number").arg(c.name, v.toString()));
    return d;
}

// NULL becomes an empty string before formatValue is asked, so the callers can compare, cut and
// replace without a NULL check of their own.
QString text(const ReportCall &c, size_t i)
{
    const db::Variant v = c.arg(i);
    return v.isNull() ? QString() : report::formatValue(v, {});
}

// The currency's shortest decimal text, without its sign.
QString currencyText(qint64 scaled)
{
    const qint64 a = scaled < 0 ? -scaled : scaled;
    QString s = QString::number(a / 10000);
    // The padding to four digits keeps the zeros after the point: 10500 has the remainder 500,
    // which becomes "0500" and then "05", so the text is "1.05" and not "1.5". A whole amount
    // loses all four zeros and gets no point.
    QString frac = QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        s += u'.' + frac;
    return s;
}

// Turns stored image bytes into PNG bytes, so the report receives one format whatever was stored.
// An absent or empty stream and bytes that no image reader accepts all give an empty Variant
// instead of an error.
db::Variant pictureValue(const std::optional<QByteArray> &stream)
{
    if (!stream || stream->isEmpty())
        return {};
    QImage img;
    // JPG is tried first; the second call lets Qt detect the format from the content.
    if (!img.loadFromData(*stream, "JPG") && !img.loadFromData(*stream))
        return {};
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return db::Variant(png);
}

// Serves both GetRecordCount and GetDataSetRecno; count chooses between them. An unknown name
// gives an empty Variant, while a known but closed data set gives 0, so a template can tell the
// two apart.
db::Variant dataSetInfo(const ReportCall &c, bool count)
{
    report::ReportDataLink *link = c.engine.findLink(text(c, 0));
    // The loop has no break: if several links match the component name without regard to case, the
    // last one is used.
    if (!link)  // a data set of the window the report does not link: by its component name
        for (report::ReportDataLink *l : c.engine.links())
            if (l->dataSet && l->dataSet->Name().compare(text(c, 0), Qt::CaseInsensitive) == 0)
                link = l;
    db::DataSet *ds = link ? link->dataSet : nullptr;
    if (!ds)
        return {};
    if (!ds->Active())
        return db::Variant(0);
    return db::Variant(count ? ds->RecordCount() : ds->RecNo());
}

// The lambdas in the table capture nothing, which is what lets them convert to this plain function
// pointer.
struct Entry {
    const char *name;
    const char *description;
    db::Variant (*fn)(const ReportCall &);
};

// An entry's position is its function number, shared by Names() and Description(), so inserting or
// moving an entry renumbers the ones behind it.
const Entry kLibrary[] = {
    {"REPLICATE", "Replicate(<String>,<Value>)|Returns the string with length <Length> that consists of symbols <Symbol>.",
     [](const ReportCall &c) {
         const QString s = text(c, 0);
         const double n = number(c, 1);
         // The count is cut to a whole number, so 2.9 repeats twice; zero and negative counts give
         // an empty string.
         return db::Variant(n <= 0 ? QString() : s.repeated(qsizetype(n)));
     }},
    {"QmRound", "", [](const ReportCall &c) { return db::Variant(QmRound(number(c, 0), int(number(c, 1)))); }},
    {"CurrToBIGNum2", "", [](const ReportCall &c) { return db::Variant(CurrToBIGNum2(c.arg(0))); }},
    {"CurrToBIGSing", "", [](const ReportCall &c) { return db::Variant(CurrToBIGSing(db::Variant(number(c, 0)), int(number(c, 1)))); }},
    {"GetUnitText", "",
     [](const ReportCall &c) { return db::Variant(QtyToPackText(text(c, 0), text(c, 1), int(number(c, 3)), true, number(c, 2))); }},
    {"GetUnitValue", "",
     [](const ReportCall &c) {
         // The template passes the number before the mode, but QtyToPackText takes them the other
         // way round, hence argument 3 ahead of argument 2.
         const QString s = QtyToPackText(text(c, 0), text(c, 1), int(number(c, 3)), false, number(c, 2));
         return db::Variant(s.isEmpty() ? QStringLiteral("0") : s);
     }},
    {"GetUnitPrice", "",
     [](const ReportCall &c) {
         // The fourth argument is optional here; c.count is checked first so that a call with
         // three arguments uses mode 0.
         const int mode = c.count > 3 ? int(number(c, 3)) : 0;
         return db::Variant(QtyToPieceText(text(c, 0), text(c, 1), mode, number(c, 2)));
     }},
    {"StringReplace", "",
     [](const ReportCall &c) { return db::Variant(text(c, 0).replace(text(c, 1), text(c, 2), Qt::CaseInsensitive)); }},
    {"GetGoodsPicture", "", [](const ReportCall &c) { return pictureValue(GetGoodsPictureStream(text(c, 0), int(number(c, 1)))); }},
    {"GetLinkFileByLinkGuid", "", [](const ReportCall &c) { return pictureValue(GetLinkFileStream(text(c, 0), int(number(c, 1)))); }},
    {"GetRecordCount", "", [](const ReportCall &c) { return dataSetInfo(c, true); }},
    {"GetDataSetRecno", "", [](const ReportCall &c) { return dataSetInfo(c, false); }},
    {"LeftStr", "LeftStr", [](const ReportCall &c) { return db::Variant(text(c, 0).left(std::max<qsizetype>(0, qsizetype(number(c, 1))))); }},
    {"RightStr", "RightStr", [](const ReportCall &c) { return db::Variant(text(c, 0).right(std::max<qsizetype>(0, qsizetype(number(c, 1))))); }},
    {"SameText", "SameText", [](const ReportCall &c) { return db::Variant(text(c, 0).compare(text(c, 1), Qt::CaseInsensitive) == 0); }},
    {"SecondsBetween", "SecondsBetween",
     [](const ReportCall &c) {
         bool ok1 = false, ok2 = false;
         const double d1 = c.arg(0).toDateTime(&ok1).days, d2 = c.arg(1).toDateTime(&ok2).days;
         if (!ok1 || !ok2)
             throw ReportError(QStringLiteral("%1: a date and time is needed").arg(c.name));
         // The difference is in days and its sign is dropped, so the order of the two times does
         // not matter. The small addition makes up for floating-point loss before the cut: a gap
         // of 5 seconds that comes out as 4.9999999 still gives 5.
         return db::Variant(qint64(std::trunc(std::fabs(d1 - d2) * 86400.0 + 1e-6)));
     }},
};

}  // namespace

const QStringList &TMyFunctionLibrary::Names()
{
    static const QStringList names = [] {
        QStringList n;
        for (const Entry &e : kLibrary)
            n << QLatin1String(e.name);
        return n;
    }();
    return names;
}

QString TMyFunctionLibrary::Description(int FunctionNumber)
{
    // The bounds are checked against the table itself, so they follow when entries are added.
    if (FunctionNumber < 0 || FunctionNumber >= int(std::size(kLibrary)))
        return QString();
    return QString::fromUtf8(kLibrary[FunctionNumber].description);
}

void TMyFunctionLibrary::Register()
{
    for (const Entry &e : kLibrary)
        report::registerLibraryFunction(QLatin1String(e.name), e.fn);
}

double QmRound(double X, int N)
{
    // A negative N is treated as 0, so this never rounds to tens or hundreds.
    return db::roundToScale(X, std::max(0, N));
}

QString CurrToBIGNum2(const db::Variant &Amount)
{
    static const QString digits = QStringLiteral("零壹貳參肆伍陸柒捌玖");
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    static const QString groups[] = {QString(), QStringLiteral("萬"), QStringLiteral("億"), QStringLiteral("兆")};
    static const QString decimals[] = {QStringLiteral("角"), QStringLiteral("分"), QStringLiteral("厘")};
    qint64 scaled = 0;
    if (!Amount.isNull() && !(Amount.type() == db::VarType::String && Amount.toString().trimmed().isEmpty())) {
        bool ok = false;
        scaled = Amount.toCurrency(&ok).scaled;
        if (!ok)
            throw ReportError(QStringLiteral("CURRTOBIGNUM2: \"%1\" is not a number").arg(Amount.toString()));
    }
    // The sign is set aside here and put in front at the end, because currencyText returns the
    // digits without it.
    const bool negative = scaled < 0;
    const QString s = currencyText(scaled);
    const qsizetype dot = s.indexOf(u'.');
    const QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot + 1);

    QString result;
    // True while the digit last seen, one place to the right, was 0. It starts true so that
    // trailing zeros write nothing, and it carries over from one group of four to the next.
    bool zero = true;
    const bool unitsZero = whole.endsWith(u'0');
    // Digits are read from the right in groups of four and text is added in front. For 10050 the
    // first group gives 零伍拾, its two adjoining zeros writing a single 零; the next group gives 壹萬,
    // together 壹萬零伍拾.
    for (qsizetype g = 0; g * 4 < whole.size(); ++g) {
        QString t;
        for (int pos = 0; pos < 4 && g * 4 + pos < whole.size(); ++pos) {
            const int d = whole.at(whole.size() - 1 - (g * 4 + pos)).digitValue();
            if (d != 0) {
                t = digits.at(d) + places[pos] + t;
                zero = false;
            } else {
                if (pos > 0 && !zero)
                    t = digits.at(0) + t;
                zero = true;
            }
        }
        // A 64-bit currency has at most 15 whole digits, which fit in four groups; the check keeps
        // the index into groups in range.
        if (g >= 4)
            continue;
        // A group of four zeros writes no group name, only one 零 if the text to its right does not
        // already begin with one: 100001234 becomes 壹億零壹仟貳佰參拾肆.
        if (t.isEmpty()) {
            if (!result.isEmpty() && !result.startsWith(digits.at(0)))
                result = digits.at(0) + result;
        } else {
            result = t + groups[g] + result;
        }
    }
    // Below one there is no whole part in the text, so 圓 is left out.
    if (!result.isEmpty())
        result += QStringLiteral("圓");
    if (!frac.isEmpty()) {
        // When the units digit is 0, one 零 stands before the decimals and zeros among them are
        // skipped: 10.05 gives 壹拾圓零伍分. With other units the zero comes from the loop: 1.05 gives
        // 壹圓零伍分.
        if (unitsZero)
            result += digits.at(0);
        for (qsizetype i = 0; i < frac.size(); ++i) {
            const int d = frac.at(i).digitValue();
            if (!(d == 0 && unitsZero))
                result += digits.at(d);
            if (i == 0 && d != 0)
                result += decimals[0];
            else if (i == 1 || i == 2)
                result += decimals[i];
        }
    }
    // Only an amount of zero arrives here with no text; it ends as 零整.
    if (result.isEmpty())
        result = digits.at(0);
    if (negative)
        result = QStringLiteral("負") + result;
    // Whole cents: the amount in cents, halves to even, ends in 0.
    const qint64 a = scaled < 0 ? -scaled : scaled;
    // The rounded cents decide only whether 整 follows; the digits above stay as they are. 12.5
    // gives 1250 and gets it, 12.34 gives 1234 and does not.
    qint64 cents = a / 100;
    const qint64 rest = a % 100;
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    if (cents % 10 == 0)
        result += QStringLiteral("整");
    return result;
}

QString CurrToBIGSing(const db::Variant &Amount, int Position)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    static const QString none = QStringLiteral("※");
    // The fixed format always supplies a units digit and two decimals, so positions 1, -1 and -2
    // exist for every amount.
    const QString s = db::formatFloat(QStringLiteral("#0.00"), Amount.isNull() ? 0.0 : Amount.toCurrency().scaled / 10000.0);
    const qsizetype dot = s.indexOf(u'.');
    const QString whole = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    QChar c;
    // Whole digits are counted from the right and decimals from the left: in 123.45 position 1 is
    // 叁, 3 is 壹, -1 is 肆 and -2 is 伍. Position 0 and positions beyond the text leave c null and
    // end in the mark.
    if (Position > 0 && whole.size() >= Position)
        c = whole.at(whole.size() - Position);
    else if (Position < 0 && frac.size() >= -Position)
        c = frac.at(-Position - 1);
    // The minus sign of a negative amount is no digit either.
    if (c.isNull() || !c.isDigit())
        return none;
    return digits.at(c.digitValue());
}
