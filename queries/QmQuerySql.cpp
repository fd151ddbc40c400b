/*
 * Builds pieces of SQL text for the query windows from plain values, without running anything.
 * FillCommissionMarkers replaces comment markers in a template, taking the rate branches from
 * CommissionTierText. GroupCaseText writes the pivot columns and records their names and titles in
 * two TNameValues lists, from which GroupCaseField later picks the column names by stem.
 * NDateBoundCondition yields one bound of a date range, and UpgradeQueryTemplate rewrites old
 * report templates in place.
 */
#include "queries/QmQuerySql.h"

#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "platform/report/ReportModel.h"

#include <QRegularExpression>

bool TNameValues::contains(const QString &name) const
{
    for (const auto &[n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Names compare without regard to case, and the first of several equal names wins. An empty result
// can mean a missing name or an empty value; contains tells them apart.
QString TNameValues::value(const QString &name) const
{
    for (const auto &[n, v] : m_items)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

QString CommissionTierText(bool onTime)
{
    const QString compare = onTime ? QStringLiteral(" \tWhen xssk.NDate <=dbo.QmGetFkDay(")
                                   : QStringLiteral(" \tWhen xssk.NDate >dbo.QmGetFkDay(");
    const QString rate = onTime ? QStringLiteral("=0 ))  then vXstcRateMx.fRatea")
                                : QStringLiteral("=0 ))  then vXstcRateMx.fRateB");
    QString text;
    // Branch i covers a zk from fZk(i) up to, but not including, fZK(i+1), and a next bound of 0
    // leaves the branch open at the top. With i = 3: zk>=fZk3 and (zk<fZK4 or fZK4=0) takes rate
    // 3. The loop ends at 19 because each branch reads the bound after its own, the last one
    // fZK20.
    for (int i = 1; i <= 19; ++i) {
        const QString lo = QString::number(i), hi = QString::number(i + 1);
        text += compare + QStringLiteral("vXstcRateMx.nType, xsall.nDate,xsall.fkDay)  and (xsallmx.zk>=vXstcRateMx.fZk")
                + lo + QStringLiteral(" and (xsallmx.zk<vXstcRateMx.fZK") + hi + QStringLiteral(" or vXstcRateMx.fZK")
                + hi + rate + lo + QChar(13);
    }
    return text;
}

// The markers begin with "--", so one that is not filled remains an ordinary SQL comment and the
// statement still parses around it.
QString FillCommissionMarkers(const QString &alias, const QString &sqlTemplate, const QString &nDateRange)
{
    QString sql = sqlTemplate;
    if (alias.compare(QLatin1String("QYXSTCRateMx"), Qt::CaseInsensitive) == 0
        || alias.compare(QLatin1String("QYXSTCRateSUM1"), Qt::CaseInsensitive) == 0) {
        sql.replace(QStringLiteral("--CommandText1"), CommissionTierText(true));
        sql.replace(QStringLiteral("--CommandText2"), CommissionTierText(false));
    } else if (alias.compare(QLatin1String("QYXSTCDecSUM"), Qt::CaseInsensitive) == 0 && !nDateRange.isEmpty()) {
        // Only the dates are used here, without a time of day. The begin date splits the rows
        // between the first two markers, with < in one and >= in the other; the end date itself is
        // excluded by the third.
        const QString begin = SQLQuote(DateToStrStd(ParseRangeBegin(nDateRange)));
        const QString end = SQLQuote(DateToStrStd(ParseRangeEnd(nDateRange)));
        sql.replace(QStringLiteral("--CommandText1"),
                    QStringLiteral(" Where xsall.j_jewf>0 and (xssk.nDate < ") + begin + QStringLiteral(" or  (xssk.ndate<xsall.fkday))"));
        sql.replace(QStringLiteral("--CommandText2"), QStringLiteral("  and xssk.ndate>xsall.fkday and nDate >= ") + begin);
        sql.replace(QStringLiteral("--CommandText3"), QStringLiteral("and  xsall.ndate<") + end + QStringLiteral(" and xsall.fkday <") + end);
    }
    return sql;
}

QStringList GroupCaseFields(const QString &fieldSum, bool *sum)
{
    QString list = fieldSum;
    // The prefix counts only at the very start of the list. "SUM:a.x; b" gives the fields "a.x"
    // and "b" with the sum flag set.
    const bool summing = list.startsWith(QLatin1String("SUM:"), Qt::CaseInsensitive);
    if (summing)
        list.remove(0, 4);
    if (sum)
        *sum = summing;
    QStringList fields;
    for (const QString &f : list.split(u';', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            fields << f.trimmed();
    return fields;
}

QString GroupCaseText(const TGroupCaseRequest &r, TNameValues &ext, TNameValues &title)
{
    constexpr int kGroups = 20;
    bool sum = false;
    const QStringList fields = GroupCaseFields(r.fieldSum, &sum);
    QString text;
    if (fields.isEmpty())
        return text;
    // One group more than the categories, for the rows with an empty code, but never above 20.
    // Three categories give n = 4 and leave 5 to 20 as placeholders; with 20 or more there is no
    // extra group, and categories past the twentieth are ignored.
    const int n = std::min(int(r.categories.size()) + 1, kGroups);
    auto columnName = [&](const QString &field, int g) {
        // A table name before the dot is dropped and the group number padded to two digits: stem
        // "P", field "mx.qty" and group 3 give "P.qty03".
        const qsizetype dot = field.indexOf(u'.');
        return r.fieldName + u'.' + (dot >= 0 ? field.mid(dot + 1) : field) + QStringLiteral("%1").arg(g, 2, 10, QLatin1Char('0'));
    };
    for (int g = 1; g <= n; ++g) {
        const bool real = g <= int(r.categories.size());
        const QString code = real ? r.categories[size_t(g - 1)].code : QString();
        QString name = real ? r.categories[size_t(g - 1)].name : QString();
        // Applies to the extra group and also to a category that has no name of its own.
        if (name.isEmpty())
            name = QStringLiteral("其他");
        for (qsizetype f = 0; f < fields.size(); ++f) {
            const QString column = columnName(fields[f], g);
            if (!text.isEmpty())
                text += QStringLiteral(",\r\n");
            // One column reads SUM(CASE When where and fieldWhen='code' Then field ELSE 0 END) AS
            // [name]. The three values go into a single arg call, so a percent sign inside a code
            // is not taken for a placeholder.
            text += (sum ? QStringLiteral("SUM") : QString()) + QStringLiteral("(CASE When ")
                    + (r.where.isEmpty() ? QString() : r.where + QStringLiteral(" and "))
                    + QStringLiteral("%1=%2 Then %3 ELSE 0 END) AS ").arg(r.fieldWhen, SQLQuote(code), r.tablePrefix + fields[f])
                    + u'[' + column + u']';
            const QString caption = f < r.captions.size() ? r.captions[f] : QString();
            // The bars separate the levels of the grid title; without a caption the title ends at
            // the category name.
            ext.add(column, r.groupTitle + u'|' + name + (caption.isEmpty() ? QString() : u'|' + caption));
            title.add(column, name);
        }
    }
    for (int g = n + 1; g <= kGroups; ++g)
        for (const QString &f : fields) {
            const QString column = columnName(f, g);
            // The leading comma is always right: there is at least one field and one group by now,
            // so the text is not empty. The empty titles still register the names.
            text += QStringLiteral(",[") + column + QStringLiteral("]=0");
            ext.add(column, QString());
            title.add(column, QString());
        }
    return text;
}

QString GroupCaseField(const TNameValues &ext, const QString &stem)
{
    QStringList names;
    // Placeholder columns are listed too, so stem "P.qty" gives all of [P.qty01] to [P.qty20]. The
    // match is by prefix alone: "P" would also take in columns of a stem "P2".
    for (const auto &[name, value] : ext.items())
        if (name.startsWith(stem, Qt::CaseInsensitive))
            names << u'[' + name + u']';
    return names.join(u',');
}

QString NDateBoundCondition(const QString &colField, const QString &colText, const QString &templateLine)
{
    if (!colField.endsWith(QLatin1String(".NDate"), Qt::CaseInsensitive))
        return {};
    // The start is inclusive. Unlike the commission markers, these bounds keep the time of day. A
    // line naming both bounds gets the start only.
    if (templateLine.contains(QLatin1String(".NDate.Begin"), Qt::CaseInsensitive))
        return colField + QStringLiteral(">=") + SQLQuote(DateTimeToStrStd(ParseRangeBegin(colText)));
    // The end of a range is exclusive: the rows before it, not those from it on.
    if (templateLine.contains(QLatin1String(".NDate.End"), Qt::CaseInsensitive))
        return colField + QStringLiteral("<") + SQLQuote(DateTimeToStrStd(ParseRangeEnd(colText)));
    return {};
}

bool UpgradeQueryTemplate(report::ReportTemplate &report)
{
    bool changed = false;
    // A stamp that is empty or not a date parses as invalid and is treated as old. The new stamp
    // lies past the limit, so a second pass leaves it alone.
    const QDate stamped = QDate::fromString(report.copyright.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!stamped.isValid() || stamped < QDate(2018, 9, 8)) {
        report.copyright = QStringLiteral("2019-12-10");
        changed = true;
    }
    // The digit must be followed directly by the closing quote and bracket: _Rs3"] becomes
    // _Rs03"], while _Rs12"] and the already converted _Rs03"] do not match. Repeated upgrades
    // therefore change nothing more.
    static const QRegularExpression rs(QStringLiteral("_Rs([1-9])(\"\\])"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression col(QStringLiteral("_Col([1-9])(\"\\])"), QRegularExpression::CaseInsensitiveOption);
    auto has = [](const QString &text, const char *part) { return text.contains(QLatin1String(part), Qt::CaseInsensitive); };
    for (report::ReportPage &page : report.pages)
        for (report::Band &band : page.bands)
            for (report::ReportObject &object : band.objects) {
                QString text = object.text;
                // The data set name is tested as well, so that columns of other data sets with
                // similar names keep theirs.
                if (has(text, "_Rs") && has(text, "SqlQmQuery."))
                    text.replace(rs, QStringLiteral("_Rs0\\1\\2"));
                else if (has(text, "_Col") && (has(text, "SqlSizePrint.") || has(text, "SqlRagCross.") || has(text, "SqlRagCross2.")))
                    text.replace(col, QStringLiteral("_Col0\\1\\2"));
                if (text != object.text) {
                    object.text = text;
                    changed = true;
                }
            }
    return changed;
}
