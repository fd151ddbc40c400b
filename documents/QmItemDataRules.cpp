/*
 * Turns a list's alias, class and form name into the field names, tables, folders and SQL text the
 * list works with. The functions share no state and run no statement themselves; they hand back
 * strings or a yes/no answer. For a new code they fit together in this order: ItemMaxCodeSQL asks
 * for the highest code, ItemMaxIsNumeric judges the answer, ItemNumericMaxSQL rewrites the same
 * statement to compare numbers, and ItemNextCode counts on from the result. For a typed code or
 * name, ItemPrimaryFields and ItemDuplicateTable supply what ItemDuplicateSQL puts together.
 */
#include "documents/QmItemDataRules.h"

#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

#include <limits>

using fields::startsWith;

TItemPrimaryFields ItemPrimaryFields(const QString &alias, const QString &className)
{
    if (startsWith(alias, "HpdanItemEdit"))
        return {QStringLiteral("Hpbh"), QStringLiteral("Hpmc")};
    if (SameText(className, QStringLiteral("TItem_Khdan")) || SameText(className, QStringLiteral("TItem_Gysdan")))
        return {QStringLiteral("ItemBh"), QStringLiteral("Itemmc")};
    // The partners of the opening balances are found by code and name as in
    // their own lists, not by the pinyin alone.
    if (SameText(alias, QStringLiteral("KhdanQcPartner")) || SameText(alias, QStringLiteral("GysdanQcPartner")))
        return {QStringLiteral("ItemBh"), QStringLiteral("Itemmc")};
    if (SameText(className, QStringLiteral("TItem_Rydan")))
        return {QStringLiteral("Rybh"), QStringLiteral("rymc")};
    if (SameText(alias, QStringLiteral("Item_Color")))
        return {QStringLiteral("ColorBh"), QString()};
    if (SameText(alias, QStringLiteral("Item_Size")))
        return {QStringLiteral("SizeBh"), QString()};
    return {};
}

QString ItemDataAliasOf(const QString &className, const QString &formName)
{
    // Class "TItem_Khdan" under form "Item_Khdan" gives an empty string; the same class under
    // "Item_KhdanQc" gives "Item_KhdanQc".
    if (SameText(className, QLatin1Char('T') + formName))
        return {};
    if (SameText(formName, QStringLiteral("Item_Gysdan9")))
        return QStringLiteral("Gysdan9");
    return formName;
}

QString ItemFileDirectory(const QString &alias)
{
    if (startsWith(alias, "Hpdan"))
        return QStringLiteral("Product Files\\");
    if (startsWith(alias, "Khdan") || startsWith(alias, "Gysdan"))
        return QStringLiteral("Customer Files\\");
    return QStringLiteral("Other Files\\");
}

QString ItemDuplicateTable(const QString &alias)
{
    if (startsWith(alias, "Hpdan"))
        return QStringLiteral("Hpdan");
    if (startsWith(alias, "KhVIPInfo"))
        return QStringLiteral("Khdan");
    // The carriers are suppliers of their own kind: their codes share the
    // suppliers' table and its key.
    if (SameText(alias, QStringLiteral("Gysdan9")))
        return QStringLiteral("Gysdan");
    return alias;
}

QString ItemDuplicateSQL(const TItemPrimaryFields &fields, const QString &table, bool nameField, const QString &text,
                         const QString &idenGuid)
{
    QString sql = QStringLiteral("SELECT ") + fields.Code;
    if (!fields.Name.isEmpty())
        sql += u',' + fields.Name;
    sql += QStringLiteral(" From ") + table + QStringLiteral(" WHERE ");
    // The name branch needs a non-empty fields.Name, so lists with a code alone may ask for the
    // code check only. Code ItemBh, name Itemmc, table Khdan and text K01 give: SELECT
    // ItemBh,Itemmc From Khdan WHERE ItemBh = 'K01', then the exclusion of the row itself.
    if (nameField)
        sql += fields.Name + QStringLiteral(" Like ") + SQLQuote(u'%' + text + u'%');
    else
        sql += fields.Code + QStringLiteral(" = ") + SQLQuote(text);
    return sql + QStringLiteral(" and IdenGuid<>") + SQLQuote(idenGuid);
}

QString ItemMaxCodeSQL(const QString &codeField, const QString &table, const QString &alias,
                       const QString &hpCalcTypeBase)
{
    // Gysdan and Gysdan9 number their rows separately inside one table: ItemType 4 belongs to
    // Gysdan9, the types below 4 to Gysdan. An alias without a branch here takes the maximum over
    // the whole table.
    QString scope;
    if (startsWith(alias, "Hpdan"))
        scope = QStringLiteral("HpCalcTypeBase=") + hpCalcTypeBase;
    else if (SameText(alias, QStringLiteral("Gysdan9")))
        scope = QStringLiteral("Gysdan.ItemType=4");
    else if (SameText(alias, QStringLiteral("Gysdan")))
        scope = QStringLiteral("Gysdan.ItemType<4");
    else if (SameText(alias, QStringLiteral("KhVIPEx")))
        scope = QStringLiteral("Khdan.ItemType=8");
    else if (SameText(alias, QStringLiteral("Khdan")))
        scope = QStringLiteral("Khdan.ItemType in (5,6) and Khdan.ItemBh<>'POS8866'");
    QString sql = QStringLiteral("SELECT Max(") + codeField + QStringLiteral(") FROM ") + table;
    if (!scope.isEmpty())
        sql += QStringLiteral(" WHERE ") + scope;
    return sql;
}

bool ItemMaxIsNumeric(const QString &maximum)
{
    // "120" passes; "0120", "12.5" and "A12" do not. A leading zero marks a code whose width
    // matters, which a comparison as numbers would ignore.
    if (maximum.isEmpty() || maximum.startsWith(u'0') || maximum.contains(u'.'))
        return false;
    bool ok = false;
    maximum.toDouble(&ok);
    return ok;
}

QString ItemNumericMaxSQL(const QString &sql, const QString &codeField)
{
    QString out = sql;
    // Only the first occurrence is wrapped, which is the one inside Max(): Max(ItemBh) becomes
    // Max(CAST(ItemBh AS Float)). A later mention in the scope, such as Khdan.ItemBh<>'POS8866',
    // must stay a text comparison.
    if (const qsizetype at = out.indexOf(codeField, 0, Qt::CaseInsensitive); at >= 0)
        out.replace(at, codeField.size(), QStringLiteral("CAST(") + codeField + QStringLiteral(" AS Float)"));
    out += out.contains(QStringLiteral(" WHERE "), Qt::CaseInsensitive) ? QStringLiteral(" and ") : QStringLiteral(" WHERE ");
    // ISNUMERIC also answers 1 for a lone ".", "+" or "-", so these are excluded by name.
    return out + codeField + QStringLiteral(" not in ('.','+','-') and ISNUMERIC(") + codeField + QStringLiteral(")=1");
}

QString ItemNextCode(const QString &maximum)
{
    // Walks back over the trailing digits. "K0099" splits into "K" and "0099", counts to 100 and
    // is padded to "K0100"; "K99" outgrows its width and becomes "K100".
    qsizetype start = maximum.size();
    while (start > 0 && maximum.at(start - 1) >= u'0' && maximum.at(start - 1) <= u'9')
        --start;
    const QString run = maximum.mid(start);
    if (run.isEmpty())
        return {};
    bool ok = false;
    const qint64 value = run.toLongLong(&ok);
    // A run too long for 64 bits fails the conversion, and the largest value would overflow on
    // adding one; both give no code.
    if (!ok || value == std::numeric_limits<qint64>::max())
        return {};
    QString number = QString::number(value + 1);
    if (number.size() < run.size())
        number = number.rightJustified(run.size(), u'0');
    return maximum.left(start) + number;
}

QString ItemStopUseWhere(const QString &alias, const QString &stopTable)
{
    const QString prefix = stopTable.isEmpty() ? QString() : stopTable + u'.';
    // The table decides when there is one, otherwise the alias: goods count as stopped at 9, other
    // lists at 1. Alias Khdan without a table gives StopUse<>1; table Hpdan gives
    // Hpdan.StopUse<>9.
    const bool goods = startsWith(stopTable.isEmpty() ? alias : stopTable, "Hpdan");
    return prefix + QStringLiteral("StopUse<>") + (goods ? QStringLiteral("9") : QStringLiteral("1"));
}

QString ItemMemoField(const QStringList &fieldNames)
{
    for (const QString &name : fieldNames) {
        if (!startsWith(name, "BZ_"))
            continue;
        // "BZ_01" and "BZ_Memo" (tail "mo") are accepted, "BZ_02" and "BZ_10" are passed over. The
        // order of fieldNames decides between several matches.
        const QString tail = name.right(2);
        if (tail == QLatin1String("01") || !(tail.startsWith(u'0') || tail.startsWith(u'1')))
            return name;
    }
    return {};
}

bool ItemListOpenToWarehouseUser(const QString &formName)
{
    // The added ";" makes the match end where an entry ends, so "Item_Kh" is not taken for
    // "Item_Khdan".
    return QStringLiteral("Item_PosPC;Item_Khdan;Item_Rydan;Item_KhdanQc;KhVIPInfo;")
        .contains(formName + u';', Qt::CaseInsensitive);
}
