/*
 * Turns plain text and numbers into the values a sales bill needs, without touching a dataset or a
 * window. The functions stand alone and keep no state between calls, except that an ExpressNumber
 * from Parse carries the parts Format later puts together again. Input that does not fit mostly
 * gives an empty or unchanged result, not an error.
 */
#include "trade/SalesTerms.h"

#include "core/QmPubUtilsNum.h"

#include <QDateTime>
#include <QRegularExpression>

namespace salesterms {

Contact ParseContact(const QString &clipboard)
{
    QString s = clipboard;
    if (const qsizetype colon = s.indexOf(QStringLiteral("：")); colon >= 0)
        s = s.mid(colon + 2, 200);
    // Both comma forms become one separator, so cut has a single character to look for.
    s.replace(QStringLiteral("，"), QStringLiteral("~"));
    s.replace(u',', u'~');
    Contact c;
    // Moves the text before the next separator into the field and drops both from the rest.
    // Without a separator the field stays empty and the rest is untouched.
    auto cut = [&s](QString &into) {
        const qsizetype at = s.indexOf(u'~');
        if (at < 0)
            return;
        into = s.left(at);
        s.remove(0, at + 1);
    };
    cut(c.lxr);
    cut(c.sj);
    s = s.trimmed();
    bool number = false;
    s.left(3).toInt(&number);
    // The phone is optional: "0571-1234567" starts with three digits and is taken, while "杭州市"
    // stays for the address. The size test keeps one or two digits from passing as three.
    if (number && s.size() >= 3)
        cut(c.tel);
    c.address = s;
    return c;
}

// For size 5 "abc" gets two blanks, for size 2 it becomes "ab". The size may exceed the text's
// length by at most 100, the number of blanks added.
QString PadFieldText(const QString &text, int size)
{
    return (text + QString(100, u' ')).left(size);
}

ExpressNumber ExpressNumber::Parse(const QString &start)
{
    ExpressNumber n;
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch m = digits.match(start);
    // Without digits the whole text becomes the prefix and the width stays 0, so Format returns
    // the text unchanged for any value.
    if (!m.hasMatch()) {
        n.prefix = start;
        return n;
    }
    // Only the first digit run counts; later digits stay fixed in the suffix.
    n.prefix = start.left(m.capturedStart());
    n.suffix = start.mid(m.capturedEnd());
    n.width = int(m.capturedLength());
    n.counter = m.captured().toLongLong();
    return n;
}

QString ExpressNumber::Format(qint64 value) const
{
    QString d = QString::number(value);
    // At width 4, 100 becomes "0100", and 10000 wraps to "0000".
    if (d.size() < width)
        d = QString(width - d.size(), u'0') + d;
    else if (d.size() > width)
        d = d.right(width);
    return prefix + d + suffix;
}

QString LogisticsName(const QString &transportType)
{
    if (transportType.compare(QLatin1String("EMS"), Qt::CaseInsensitive) == 0
        || transportType.compare(QStringLiteral("E邮宝"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("邮政EMS");
    if (transportType.compare(QStringLiteral("顺风快递"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("顺丰速运");
    return transportType;
}

bool CartonCounts(const QString &lbTypeHp, const QString &remark)
{
    // Category "31-05" without a remark does not count; with a remark it does.
    return !(lbTypeHp.startsWith(QLatin1String("31-"), Qt::CaseInsensitive) && remark.isEmpty());
}

std::vector<QString> CartonNumbers(const std::vector<bool> &counts, const QString &first, bool fromFirstLine)
{
    std::vector<QString> out;
    bool whole = false;
    qint64 n = first.toLongLong(&whole);
    // A first number that is not entirely numeric gives an empty result, so no line is numbered.
    if (!whole)
        return out;
    const int width = int(first.size());
    auto text = [width](qint64 v) {
        const QString d = QString::number(v);
        return d.size() < width ? QString(width - d.size(), u'0') + d : d;
    };
    int counted = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        // The first line counts whatever its flag says. A line that does not count repeats the
        // current number and uses none of the eight places.
        const bool counts_ = i == 0 || counts[i];
        // Tested before a line is added, so the step falls on the ninth counted line: from "0098",
        // eight lines get 0098 and the next gets 0099. Uncounted lines after the eighth still get
        // the old number.
        if (counts_ && counted == 8) {
            if (!fromFirstLine)
                break;
            ++n;
            counted = 0;
        }
        out.push_back(text(n));
        if (counts_)
            ++counted;
    }
    return out;
}

QString MemoBillDetail(const std::vector<GoodsLine> &lines)
{
    QString text;
    for (const GoodsLine &l : lines) {
        if (l.qtyUnit == 0 || l.hpbh == QLatin1String("991"))
            continue;
        text += l.hpbh + u':';
        if (!l.cells.empty()) {
            for (const GoodsLine::Cell &c : l.cells)
                text += c.color + c.size + u'/' + FloatToStr(c.qty) + QStringLiteral(", ");
        } else {
            text += FloatToStr(l.qty) + QStringLiteral(", ");
        }
    }
    text.chop(1);
    return text;
}

QString OverdueDate(const QDateTime &latestDue, int graceDays)
{
    // A due date of 2024-01-30 with 3 grace days gives "2024-02-02"; an invalid date gives an
    // empty text.
    return latestDue.date().addDays(graceDays).toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace salesterms
