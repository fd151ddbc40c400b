/*
 * Turns dates, keys and options into SQL fragments and display texts, with results that depend on
 * the arguments alone. The column builders write numbered names, and the matching number functions
 * read the number back from a field name, so both sides must keep the same stems. The select
 * builders take such a fragment as their columns argument and place it in the middle of a select
 * list, which is why fragments start with a comma. Keys and names are quoted here, while field
 * names, quantity expressions and fragments are inserted as they come and must already be valid
 * SQL.
 */
#include "queries/QySalesSql.h"

#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/Field.h"

#include <QRegularExpression>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kCR = QStringLiteral("\r");

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The number after Stem in a generated column's name (case-insensitive), 0
// when the name is the stem itself or another column.
int numberAfter(const QString &fieldName, const QString &stem)
{
    if (!fieldName.startsWith(stem, Qt::CaseInsensitive) || fieldName.size() <= stem.size())
        return 0;
    // The whole remainder must be a number: "S_SL07" gives 7, while "S_SLPass001" fails to convert
    // and gives 0.
    bool ok = false;
    const int n = fieldName.mid(stem.size()).toInt(&ok);
    return ok ? n : 0;
}

// The range includes from and excludes to. Neighbouring periods can share a boundary without
// counting a row twice, and times during the last day still count.
QString periodSum(const QString &name, const QDate &from, const QDate &to, const QString &field)
{
    return QStringLiteral("%1=SUM(CASE When NDate>='%2' and NDate<'%3' then %4 ELSE 0 End)")
        .arg(name, DateToStrStd(from), DateToStrStd(to), field);
}

}  // namespace

TPeriodColumns PeriodColumns(const QDate &start, const QDate &endExclusive, int step, int viewType)
{
    TPeriodColumns out;
    // The end is exclusive, so the last day counted is the one before it; start and end on the
    // same day is already an error.
    const QDate last = endExclusive.addDays(-1);
    if (start > last) {
        out.error = QStringLiteral("开始时间不能大于结束时间!");
        return out;
    }
    // Any step other than 7 or 31 counts as daily. Exactly 31 days pass, since daysTo is then 30.
    if (step != 7 && step != 31 && start.daysTo(last) > 30) {
        out.error = QStringLiteral("按天统计,最大只能31天!");
        return out;
    }
    int n = 1;
    // Weeks stop at 31 columns like months: the numbering has two digits.
    for (QDate p = start; p <= last && n <= 31; ++n) {
        QDate next;
        if (step == 31)
            next = p.addMonths(1);
        else if (step == 7)
            next = p.addDays(p.dayOfWeek() == 1 ? 7 : 8 - p.dayOfWeek());
        else
            next = p.addDays(1);
        out.text += u',' + kCRLF + u'\t' + periodSum(QStringLiteral("S_SL") + two(n), p, next, QStringLiteral("S_SL"));
        if (viewType != 1)
            out.text += QStringLiteral(", ") + kCRLF + u'\t'
                        + periodSum(QStringLiteral("J_JEHS") + two(n), p, next, QStringLiteral("J_JEHS"));
        // Column n belongs to entry n - 1 of this list, so "S_SL07" is looked up at index 6.
        out.dates << DateToStrStd(p) + u'=' + DateToStrStd(next.addDays(-1));
        p = next;
    }
    // n carries on from the loop above: after 7 periods the padding starts at 08.
    for (; n <= 31; ++n) {
        out.text += QStringLiteral(", ") + kCRLF + u'\t' + QStringLiteral("S_SL") + two(n) + QStringLiteral("=Null");
        if (viewType != 1)
            out.text += QStringLiteral(", ") + QStringLiteral("J_JEHS") + two(n) + QStringLiteral("=Null");
    }
    return out;
}

int PeriodColumnNumber(const QString &fieldName)
{
    // Both columns of a period lead to the same number; 0 means it is no amount column, so the
    // quantity stem is tried next.
    if (const int n = numberAfter(fieldName, QStringLiteral("J_JEHS")))
        return n;
    return numberAfter(fieldName, QStringLiteral("S_SL"));
}

QString SaleTypeColumns(const QStringList &keys)
{
    QString text;
    // The loop runs over ten slots and not over the keys, so the result has the same columns for
    // any number of keys. Unlike the period columns, these numbers have no leading zero.
    for (int i = 1; i <= 10; ++i) {
        if (i > keys.size()) {
            text += QStringLiteral(" ,0 as S_SL%1 ,0 as J_JE%1").arg(i);
            continue;
        }
        const QString key = SQLQuote(keys.at(i - 1));
        // Both values go into one arg call because Qt then fills the places in a single pass; with
        // chained calls, a key containing "%2" would be altered.
        text += QStringLiteral(",SUM(CASE When SaleType =%1 THEN S_SL ELSE 0 END)  as S_SL%2").arg(key, QString::number(i)) + kCRLF;
        text += QStringLiteral(",SUM(CASE When SaleType =%1 THEN J_Jehs ELSE 0 END)  as J_JE%2").arg(key, QString::number(i)) + kCRLF;
    }
    return text;
}

int SaleTypeColumnNumber(const QString &fieldName)
{
    return numberAfter(fieldName, QStringLiteral("s_sl"));
}

QString SalesByTypeSelect(const QString &columns)
{
    // The stock is summed per goods before it is joined, so several sale lines do not multiply it.
    // Inventory is given the alias XSAllMx so that the field names in the first "--#" line fit it
    // too.
    static const char *const tail[] = {
        ",SUM(xsallmx.s_sl) AS S_SL ,SUM(xsallmx.J_Jehs) AS J_JE FROM dbo.XsAll ",
        "INNER JOIN dbo.XSAllMx ON dbo.XSAll.IdenGuid = dbo.XSAllMx.BillGuid ",
        "INNER JOIN dbo.Hpdan ON dbo.XSAllMx.hpbh = dbo.Hpdan.hpbh ",
        "INNER JOIN ( ",
        " SELECT Hpbh,SUM(S_KCSL) as S_KCSL From Inventory XSAllMx ",
        "--#XSAllMx.Hpbh;XSAllMx.Ckbh ",
        " GROUP By Hpbh ",
        " ) Inven on xsallmx.Hpbh =Inven.hpbh ",
        " --#XSAll.ndate;XSAll.BillType;XSAllMx.hpbh;Hpdan.hpmc;Hpdan.HpRange;hpdan.lbtype_Hp;XSAll.itembh;khdan.itemmc;"
        "khdan.lbtype_KH;khdan.AreaTypeKey;hpdan.sccd;hpdan.GysMaster;XsAll.Shipped;XsAllmx.ckbh ",
        " GROUP BY dbo.XSAllMx.hpbh, Hpdan.hpmc, Hpdan.hpunit, Inven.s_kcsl ",
    };
    QString text = QStringLiteral(" SELECT dbo.XsAllmx.hpbh,Hpdan.hpmc,Hpdan.HpUnit,   xsallmx.hpbh as idenguid ") + kCRLF
                   + columns;
    // Each entry needs its own line end: a "--#" line is an SQL comment until it is replaced, and
    // would otherwise swallow the GROUP BY after it.
    for (const char *line : tail)
        text += QString::fromUtf8(line) + kCRLF;
    return text;
}

QString CategoryColumns(const QStringList &keys)
{
    QString text;
    int k = 0;
    for (const QString &key : keys) {
        ++k;
        // Comparing the first characters makes this a prefix test: key "01-" has length 3 and also
        // matches "01-02-".
        const QString when = QStringLiteral("left( hpdan.lbtype_Hp,%1)=%2").arg(QString::number(key.size()), SQLQuote(key));
        text += QStringLiteral(",S_Sl%1=sum(case when %2 then s_sl else 0 end ),").arg(QString::number(k), when) + kCR;
        text += QStringLiteral("J_Je%1=sum(case when %2 then J_jehs else 0 end )").arg(QString::number(k), when) + kCR;
    }
    // Only missing columns are padded; an eleventh key still gets its own column, unlike in
    // SaleTypeColumns.
    for (int n = k + 1; n <= 10; ++n)
        text += QStringLiteral(",S_Sl%1=0,j_je%1=0").arg(n);
    return text;
}

QString CategorySalesByCustomer(const QString &columns)
{
    return QStringLiteral("Select XsAlldetail.itembh,khdan.Itemmc ,s_sl=sum(s_sl) ,j_jehs=sum(j_jehs)") + kCR + columns
           + QStringLiteral(" From xsallDetail ") + kCR + QStringLiteral("Inner Join khdan on xsallDetail.Itembh =Khdan.Itembh ")
           + QStringLiteral("Inner join hpdan on xsallDetail.hpbh =Hpdan.Hpbh ")
           + QStringLiteral(" Group by XsAlldetail.itembh,Khdan.Itemmc ");
}

// Style 20 cut to 10 characters leaves year, month and day, so all sales of a day fall into one
// group whatever their time.
QString CategorySalesByDay(const QString &columns)
{
    return QStringLiteral("Select NDate=convert(varchar(10), XsAlldetail.ndate,20) ,s_sl=sum(s_sl) ,j_jehs=sum(j_jehs)") + kCR
           + columns + QStringLiteral(" From xsallDetail ") + kCR
           + QStringLiteral("Inner Join khdan on xsallDetail.Itembh =Khdan.Itembh ") + kCR
           + QStringLiteral("Inner join hpdan on xsallDetail.hpbh =Hpdan.Hpbh ") + kCR
           + QStringLiteral(" Group by  convert(varchar(10), XsAlldetail.ndate,20) ");
}

// Kinds are matched by name, so a name must equal the itemName stored in the adjustment lines. Two
// names fill columns 1 and 2, and 3 to 10 are zero.
QString AdjustmentTypeColumns(const QStringList &names)
{
    QString text;
    int k = 0;
    for (const QString &name : names) {
        ++k;
        // Our adjustment lines keep their amount in J_JE.
        text += QStringLiteral(",J_JeAdjSum%1=sum(case when XsAdjMx.itemName=%2 then XsAdjMx.J_JE else 0 end )")
                    .arg(QString::number(k), SQLQuote(name))
                + kCR;
    }
    for (int n = k + 1; n <= 10; ++n)
        text += QStringLiteral(",J_JeAdjSUM%1=0").arg(n);
    return text;
}

// Posting is tested with IN and not with a join, so several lark_posted rows for one bill could
// not multiply its amounts.
QString AdjustmentsByCustomer(const QString &columns)
{
    // Only the adjustments that moved what customers owe: a draft or a
    // voided one changed nothing.
    return QStringLiteral("Select XsAdj.itembh,khdanex.itemmc , j_jeAdj = sum(XsAdjMx.J_JE)      ") + kCR + columns
           + QStringLiteral("  FROM XsAdj                    ") + kCR
           + QStringLiteral("    INNER JOIN XsAdjMx on XsAdj.IdenGuid = XsAdjMx.BillGuid   ")
           + QStringLiteral("AND XsAdj.IdenGuid IN (SELECT BillGuid FROM lark_posted) ") + kCR
           + QStringLiteral("    INNER JOIN khdanex on XSADJ.Itembh = khdanex.itembh ") + kCR
           + QStringLiteral("    GROUP by XsAdj.Itembh,KhdanEx.itemmc      ") + kCR;
}

// Here viewType 1 adds the value columns, whereas in PeriodColumns 1 leaves the amounts out. There
// is no padding and no upper limit; the third key gives S_KCSL0003, and a warehouse without rows
// gives null instead of 0.
QString WarehouseColumns(const QStringList &keys, const QString &quantity, int viewType)
{
    QString text;
    int k = 0;
    for (const QString &key : keys) {
        const QString nnnn = QStringLiteral("%1").arg(++k, 4, 10, QLatin1Char('0'));
        text += u',' + kCRLF + u'\t'
                + QStringLiteral("S_KCSL%1=SUM(CASE When vInvenMx.Ckbh =%2 then %3 else null End)").arg(nnnn, SQLQuote(key), quantity);
        if (viewType == 1)
            text += QStringLiteral(",\tJ_KCJE%1=SUM(CASE When vInvenMx.Ckbh =%2 then vInvenMx.J_KCJE else null End)")
                        .arg(nnnn, SQLQuote(key));
    }
    return text;
}

int WarehouseColumnNumber(const QString &fieldName)
{
    if (const int n = numberAfter(fieldName, QStringLiteral("J_KCJE")))
        return n;
    return numberAfter(fieldName, QStringLiteral("S_KCSL"));
}

// The marker is escaped because markers such as "GetDate()" hold characters with a meaning in
// patterns. Backslashes in the value are doubled, since Qt would read "\1" in a replacement as a
// captured group.
QString ReplaceMarker(const QString &text, const QString &marker, const QString &value)
{
    QString out = text;
    out.replace(QRegularExpression(QRegularExpression::escape(marker), QRegularExpression::CaseInsensitiveOption),
                QString(value).replace(u'\\', QStringLiteral("\\\\")));
    return out;
}

// The template must contain the first-level expression exactly as written here, apart from case,
// or it stays unchanged. The new expression keeps a key with one level, "01-", whole and cuts
// "01-02-03-" after its second dash to "01-02-".
QString SecondLevelGrouping(const QString &sqlTemplate)
{
    return ReplaceMarker(sqlTemplate, QStringLiteral("LEFT(HpdanMx.LbType_HP, CHARINDEX('-', HpdanMx.LbType_HP))"),
                         QStringLiteral("CASE When CHARINDEX('-', HpdanMx.LbType_HP)=LEN(HpdanMx.LbType_HP) Then "
                                        "HpdanMx.LbType_HP ELSE LEFT(HpdanMx.LbType_HP, CHARINDEX('-',HpdanMx.LbType_HP, "
                                        "CHARINDEX('-', HpdanMx.LbType_HP)+1)) End"));
}

// The search for the next dash starts just behind the chosen category. With '' the key "01-02-" is
// cut to "01-"; with "01-" the search starts at position 4, finds the dash at 6 and gives
// "01-02-".
QString CfPayByCategory(const QString &category)
{
    QStringList lines;
    lines << QStringLiteral("    Declare @lb varchar(50) ") << QStringLiteral(" Select @lb =''");
    if (!category.isEmpty())
        lines << QStringLiteral("  Select @lb =") + SQLQuote(category);
    // hpdanmx holds a row per unit of a goods; the base unit's counts it once.
    lines << QStringLiteral(" Select  Substring(hpdanmx.lbtype_hp,1, Charindex('-', hpdanmx.lbtype_hp, len(@lb)+1)) as "
                            "lbtype_hp, Hptype.text  ")
          << QStringLiteral(" \t,SUM(s_sl) as s_sl,SUM(r_slarea) as r_slarea ,SUM(j_jepay) as j_jepay ")
          << QStringLiteral("      from vCfPay  ")
          << QStringLiteral("      inner join hpdanmx on vCfPay.hpbh = hpdanmx.hpbh  and hpdanmx.UnitRate=1")
          << QStringLiteral("     left join hptype on Substring(hpdanmx.lbtype_hp,1, Charindex('-', hpdanmx.lbtype_hp, "
                            "len(@lb)+1 )) = hptype.key_   ")
          << QStringLiteral("      where hpdanmx.lbtype_hp like @lb+'%' and (hpdanmx.lbtype_hp <>@lb Or @lb='')")
          << QStringLiteral("  --##HpdanMx.lbtype_Hp;vCfPay.ndate;vCfPay.ywbh")
          << QStringLiteral("    Group by Substring(hpdanmx.lbtype_hp, 1, Charindex('-', hpdanmx.lbtype_hp, len(@lb)+1 )), "
                            "hptype.text  ");
    return lines.join(kCRLF) + kCRLF;
}

// The % is added before quoting so that it ends up inside the SQL literal.
QString BelowCategoryCondition(const QString &field, const QString &category)
{
    return field + QStringLiteral(" like ") + SQLQuote(category + u'%') + QStringLiteral(" and ") + field
           + QStringLiteral(" <>") + SQLQuote(category);
}

QString BalanceCutOff(const QString &sql, const QString &endText)
{
    return ReplaceMarker(sql, QStringLiteral("GetDate()"), SQLQuote(endText));
}

// Option 1 tests the F1 amounts, 3 tests J_DueSUM less F2 both with and without F1 taken off, and
// 2 accepts either. IsNull makes a missing F1 or F2 row count as 0.
QString BalanceViewCondition(const QString &option, bool customers)
{
    QString text;
    if (customers) {
        if (option == QLatin1String("1"))
            text = QStringLiteral("IsNull(F1.J_jeAdd, 0) + IsNull(F1.j_jedec, 0) + IsNull(F1.j_fklos, 0) <> 0");
        else if (option == QLatin1String("2"))
            text = QStringLiteral("(IsNull(f1.J_jeAdd,0)+IsNull(F1.j_jedec,0)+IsNull(F1.j_fklos,0)<>0 )") + kCRLF
                   + QStringLiteral(" or (KhdanEx.J_DueSUM- IsNull(F2.j_jehssum,0) - IsNull(F1.j_jehssum,0)<>0)") + kCRLF
                   + QStringLiteral(" or (KhdanEx.J_DueSUM- IsNull(F2.j_jehssum,0)<>0)") + kCRLF;
        else if (option == QLatin1String("3"))
            text = QStringLiteral(" (KhdanEx.J_DueSUM- IsNull(F2.j_jehssum,0) - IsNull(F1.j_jehssum,0)<>0)") + kCRLF
                   + QStringLiteral("or (KhdanEx.J_DueSUM- IsNull(F2.j_jehssum,0)<>0)") + kCRLF;
    } else {
        if (option == QLatin1String("1"))
            text = QStringLiteral(" IsNull(f1.J_jeAdd,0)+IsNull(f1.j_jedec,0)+IsNull(f1.j_fklos,0)<>0 ");
        else if (option == QLatin1String("2"))
            text = QStringLiteral("(IsNull(F1.J_jeAdd,0)+IsNull(F1.j_jedec,0)+IsNull(F1.j_fklos,0)<>0 ) OR "
                                  "(GysdanEx.J_DueSUM- IsNull(F2.j_jehssum,0) - IsNull(F1.j_jehssum,0)<>0 ) OR "
                                  "(GysdanEx.J_DueSUM- IsNull(F2.j_jehssum,0)<>0)");
        else if (option == QLatin1String("3"))
            text = QStringLiteral(" (GysdanEx.J_DueSUM- IsNull(F2.j_jehssum,0) - IsNull(F1.j_jehssum,0)<>0 ) OR "
                                  "(GysdanEx.J_DueSUM- IsNull(F2.j_jehssum,0)<>0)");
    }
    // The brackets keep the OR parts together when the caller joins this with other conditions. An
    // unknown option gives an empty text, without brackets.
    return text.isEmpty() ? text : u'(' + text + u')';
}

QString AgeingShareText(double column, double balance)
{
    if (!(balance > 0))
        return {};
    const double share = column / balance * 100;
    // 25 of 200 gives "12.50%"; a zero or negative share is left blank.
    return share > 0 ? QString::number(share, 'f', 2) + u'%' : QString();
}

QString ShareText(double value, double total, const QString &format)
{
    if (total == 0)
        return {};
    // Rounded before formatting, so 1 of 3 is 33.33 whatever the format. No percent sign is added
    // here.
    const double share = RoundDec(value / total * 100, 2);
    return format.isEmpty() ? FloatToStr(share) : db::formatFloat(format, share);
}

double ReturnRate(double returned, double sold)
{
    // 3 returned of 40 sold gives 7.5. Signs are kept, so returns passed as a negative number give
    // a negative rate.
    if (sold != 0)
        return RoundDec(returned / sold * 100, 2);
    return returned != 0 ? 100 : 0;
}
