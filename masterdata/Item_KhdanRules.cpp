/*
 * Holds the customer rules that need no form or dataset: code prefixes, protection, the price
 * trace default, splitting of pasted contacts and the filter for visits. Each function works from
 * its arguments alone.
 */
#include "masterdata/Item_KhdanRules.h"

#include "core/QmPubUtilsText.h"

// With "A1" the code "12" becomes "A1-12", while "a1-12" already has the prefix and stays.
QString KhdanPrefixedCode(const QString &Typed, int ItemType, const QString &BillNoType)
{
    if (ItemType >= 10 || BillNoType.trimmed().isEmpty())
        return Typed;
    const QString prefix = BillNoType.trimmed() + u'-';
    if (Typed.trimmed().startsWith(prefix, Qt::CaseInsensitive))
        return Typed;
    return prefix + Typed;
}

bool KhdanProtected(const QString &ItemBh, int ItemType)
{
    return ItemType > 10 || SameText(ItemBh.trimmed(), QStringLiteral("Pos8866"));
}

int KhdanDefaultPriceTrace(const QString &Alias, int Option)
{
    if (Option != 0)
        return Option;
    return SameText(Alias, QStringLiteral("Khdan")) ? 201 : 200;
}

TKhdanContact KhdanParseContact(const QString &Clipboard)
{
    TKhdanContact c;
    QString text = Clipboard.trimmed();
    if (text.isEmpty())
        return c;
    // The colon and the character right after it are dropped.
    if (const qsizetype p = text.indexOf(u'：'); p >= 0)
        text = text.mid(p + 2, 200);
    text.replace(u'，', u'~').replace(u',', u'~');
    qsizetype at = text.indexOf(u'~');
    if (at < 0)
        return c;
    c.Parsed = true;
    c.Lxr = text.left(at);
    // "Li,555,010,Main St 5" gives Lxr "Li", SJ "555", Tel "010" and the address "Main St 5".
    text = text.mid(at + 1);
    if ((at = text.indexOf(u'~')) >= 0) {
        c.HasSJ = true;
        c.SJ = text.left(at);
        text = text.mid(at + 1);
    }
    text = text.trimmed();
    bool digits = false;
    // Three leading characters that read as a number mark a phone; otherwise the rest is the
    // address.
    text.left(3).toDouble(&digits);
    if (digits && (at = text.indexOf(u'~')) >= 0) {
        c.HasTel = true;
        c.Tel = text.left(at);
        text = text.mid(at + 1);
    }
    c.Address = text;
    return c;
}

// All given criteria must hold; blank ones are ignored. With a valid From, rows lacking a valid
// time are hidden.
bool KhdanCareShown(const TKhdanCareRow &Row, const QDate &From, const QString &Title, const QString &Content)
{
    if (From.isValid() && (!Row.CareTime.isValid() || Row.CareTime.date() < From))
        return false;
    const QString title = Title.trimmed(), content = Content.trimmed();
    if (!title.isEmpty() && !Row.CareTitle.contains(title, Qt::CaseInsensitive))
        return false;
    if (content.isEmpty())
        return true;
    for (const QString &text : Row.Contents)
        if (text.contains(content, Qt::CaseInsensitive))
            return true;
    return false;
}
