/*
 * Holds text rules for field numbers, query conditions and the tidying of SQL. Apart from
 * FieldNumbering, which carries its counter, mark and anchors from one call to the next, the
 * functions depend only on their arguments and fixed lists. The condition functions build on one
 * another through InNameList, and ApplyWordListLine passes its cleaned word to Respell.
 */
#include "admin/DataSetStruRules.h"

#include <QRegularExpression>

namespace dsstru {

namespace {

bool is(const QString &name, const char *other)
{
    return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// A dot is not a word character, so Respell finds a table name behind its owner or a column behind
// its alias.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#';
}

// The code whose text follows it, for the text's name.
QString anchorOf(const QString &name)
{
    if (is(name, "LbType_HpText"))
        return QStringLiteral("lbtype_hp");
    if (is(name, "GysItemmc"))
        return QStringLiteral("gysmaster");
    return {};
}

}  // namespace

int FieldNumbering::next(const QString &name)
{
    if (is(name, "HpUnitName")) {
        // Leaves two numbers free for Hpmc and Ggxh. With the counter at 10, HpUnitName gets 12,
        // and later Hpmc gets 10 and Ggxh 11. Before HpUnitName has come, both take ordinary
        // numbers.
        m_counter += 2;
        m_mark = m_counter;
    }
    int id;
    if (is(name, "Hpmc") && m_mark > 0) {
        id = m_mark - 2;
    } else if (is(name, "Ggxh") && m_mark > 0) {
        id = m_mark - 1;
    } else {
        id = m_counter;
        ++m_counter;
    }
    if (is(name, "LbType_Hp") || is(name, "GysMaster")) {
        // Keeps the number after the code free for its text. LbType_Hp at 20 moves the counter to
        // 22, and LbType_HpText later gets 21, although it draws a higher number first.
        ++m_counter;
        m_anchors.insert(name.toLower(), id);
    }
    const QString anchor = anchorOf(name);
    // A text that comes before its code finds no anchor and keeps the number it drew.
    if (const auto it = m_anchors.constFind(anchor); !anchor.isEmpty() && it != m_anchors.cend() && id > *it + 1)
        id = *it + 1;
    return id;
}

QString ConditionQryType(const QString &column)
{
    if (column.startsWith(QLatin1String("LbType"), Qt::CaseInsensitive) || is(column, "AreaTypeKey"))
        return QStringLiteral("LikeLeft");
    if (is(column, "Hpmc") || is(column, "Itemmc") || column.startsWith(QLatin1String("BZ_"), Qt::CaseInsensitive))
        return QStringLiteral("Like");
    return QStringLiteral("=");
}

bool InNameList(const QString &column, const QString &list)
{
    // An empty name is ruled out first because contains finds an empty text in any list. The match
    // is on part of the list's text, so "Item" is found through "Itembh".
    return !column.isEmpty() && list.toUpper().contains(column.toUpper());
}

const QString &QuickSearchList()
{
    static const QString list = QStringLiteral("hpbh;hpmc;ggxh;sccd;zlbz;HpVendorBh;unitbarcode;CkStation;Itembh;Itemmc;py;lxr;tel;sj;"
                                               "BillNo;UseNo;LinkBillNo;NoteCode;JHOrderNo;JHNO;scpc;")
                                    .toUpper();
    return list;
}

const QString &DefaultVisibleList()
{
    static const QString list = QStringLiteral("StopUse;LbType_Hp;LbType_Kh;LbType_Gys;fax;AreaTypeKey;NDate;EndDate;zdrbh;ckbh;ywbh;"
                                               "IsAuditing;AssessorBh;AssessorBh2;");
    return list;
}

const QString &AutoSelectList()
{
    // The quick list ends in ";", which keeps its last name apart from StopUse.
    static const QString list = QuickSearchList()
                                + QStringLiteral("StopUse;NDate;EndDate;zdrbh;ckbh;ywbh;IsAuditing;AssessorBh;AssessorBh2;AuditingTime;"
                                                 "AuditingTime2;");
    return list;
}

bool ConditionIsQuick(const QString &column)
{
    // A remark column counts unless it ends in a digit: "bz_color" does, "bz_1" does not.
    return InNameList(column, QuickSearchList())
           || (column.startsWith(QLatin1String("bz_"), Qt::CaseInsensitive) && !column.back().isDigit());
}

bool ConditionIsVisible(const QString &column)
{
    return ConditionIsQuick(column) || InNameList(column, DefaultVisibleList());
}

ConditionTemplate TemplateOf(const QString &sourceTable)
{
    if (sourceTable.startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive))
        return {QStringLiteral("QyJHOrderMx"), QStringLiteral("HpdanEx"), 9};
    if (sourceTable.startsWith(QLatin1String("Gysdan"), Qt::CaseInsensitive))
        return {QStringLiteral("QyJHOrderMx"), QStringLiteral("GysdanEx"), 10};
    if (sourceTable.startsWith(QLatin1String("Khdan"), Qt::CaseInsensitive))
        return {QStringLiteral("QYXSORDERMX"), QStringLiteral("KhdanEx"), 9};
    return {};
}

QString TidySpacing(QString sql)
{
    static const QRegularExpression owner(QStringLiteral("dbo\\."), QRegularExpression::CaseInsensitiveOption);
    sql.remove(owner);
    // One pass takes a single space from each side, so "a  = b" needs a second pass to become
    // "a=b".
    while (sql.contains(QLatin1String(" =")) || sql.contains(QLatin1String("= "))) {
        sql.replace(QStringLiteral(" ="), QStringLiteral("="));
        sql.replace(QStringLiteral("= "), QStringLiteral("="));
    }
    while (sql.contains(QLatin1String(" ,")) || sql.contains(QLatin1String(",  "))) {
        sql.replace(QStringLiteral(" ,"), QStringLiteral(", "));
        sql.replace(QStringLiteral(",  "), QStringLiteral(", "));
    }
    return sql;
}

QString Respell(QString sql, const QString &word, bool prefix)
{
    // An empty word would match at the same position for ever, as the search moves on by the
    // word's length.
    if (word.isEmpty())
        return sql;
    qsizetype at = 0;
    while ((at = sql.indexOf(word, at, Qt::CaseInsensitive)) >= 0) {
        const qsizetype end = at + word.size();
        const bool startsWord = at == 0 || !isWordChar(sql[at - 1]);
        const bool endsWord = prefix || end >= sql.size() || !isWordChar(sql[end]);
        // Only the case changes, never the length, so the positions stay valid. For "Hpdan",
        // "hpdan.x" is respelled but "hpdan2" only with prefix set.
        if (startsWord && endsWord)
            sql.replace(at, word.size(), word);
        at = end;
    }
    return sql;
}

QStringList SourceNames(const QString &sql)
{
    static const QRegularExpression words(QStringLiteral("[\\w.\\[\\]#@]+"));
    QStringList out;
    bool after = false;
    for (auto it = words.globalMatch(sql); it.hasNext();) {
        const QString w = it.next().captured();
        if (after) {
            QString name = w;
            name.remove(u'[').remove(u']');
            // Only the part after the last dot is kept: "dbo.[Hpdan]" gives "Hpdan".
            const qsizetype dot = name.lastIndexOf(u'.');
            out << (dot >= 0 ? name.mid(dot + 1) : name);
        }
        // Set after the word was handled, so it applies to the next one.
        after = is(w, "FROM") || is(w, "JOIN");
    }
    return out;
}

QString ApplyWordListLine(const QString &sql, const QString &line)
{
    QString word = line.trimmed();
    if (word.isEmpty() || word.startsWith(QLatin1String("//")))
        return sql;
    // A trailing "*" respells beginnings too: "Bill*" turns "billno" into "Billno". A lone "*"
    // leaves an empty word, which Respell ignores.
    const bool prefix = word.endsWith(u'*');
    if (prefix)
        word.chop(1);
    return Respell(sql, word, prefix);
}

}  // namespace dsstru
