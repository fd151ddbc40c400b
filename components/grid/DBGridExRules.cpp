// The rules of the dictionary column set-up, apart from any grid.
#include "components/grid/DBGridEx.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"

namespace {

// Any ignores the alias; the other kinds are decided in kindApplies, CustomerTable by the table
// name and the rest by the alias.
enum class AliasKind { Any, Purchase, SalesNotPos, NotPos, CustomerTable };

// One rule hiding columns: when the right is set and the alias (or table) is
// of the kind, the names listed (";"-separated, exact or as prefixes) are hidden.
struct RightsRule {
    // A pointer to member, so a row of the table can point at the flag it depends on;
    // GridExHiddenByRights reads it as rights.*right.
    bool TGridRights::*right;
    AliasKind kind;
    // Applies to all the names of the row, so a right that needs both ways of matching takes two
    // rows, as PrHideProfit does.
    bool prefix;
    const char *names;
};

// The rows are joined by "or": one match hides the column and no row can show it again, so their
// order does not change the result. D_JH, for example, is hidden by HideCost, by the D_JH flag or
// by PrHideJHPrice, and clearing one of these leaves the other two in force.
const RightsRule kRules[] = {
    {&TGridRights::HideCost, AliasKind::Any, false,
     "Cost_Price;D_JH;D_Cost_Price;j_jeml;j_jecost;j_jecostsum;j_jemlsum;D_PriceJH;D_JHPrice;j_kcje"},
    {&TGridRights::PrHideProfit, AliasKind::Any, true, "J_JEML;J_JECost"},
    {&TGridRights::PrHideProfit, AliasKind::Any, false, "RateMl"},
    {&TGridRights::D_JH, AliasKind::Any, false, "D_JH"},
    {&TGridRights::D_SJ0, AliasKind::Any, false, "D_SJ0"},
    {&TGridRights::D_SJ1, AliasKind::Any, false, "D_SJ1"},
    {&TGridRights::D_SJ2, AliasKind::Any, false, "D_SJ2"},
    {&TGridRights::D_SJ3, AliasKind::Any, false, "D_SJ3"},
    {&TGridRights::D_SJ4, AliasKind::Any, false, "D_SJ4"},
    {&TGridRights::D_SJ5, AliasKind::Any, false, "D_SJ5"},
    {&TGridRights::D_CXDJ, AliasKind::Any, false, "D_CXDJ"},
    {&TGridRights::D_SJMember, AliasKind::Any, false, "D_SJMember"},
    {&TGridRights::D_SJDN, AliasKind::Any, false, "D_SJDN"},
    {&TGridRights::D_SJUP, AliasKind::Any, false, "D_SJUP"},
    {&TGridRights::PrHideJHPrice, AliasKind::Any, false, "D_JH;D_PRICEJH"},
    {&TGridRights::PrHideJHPrice, AliasKind::Purchase, false, "D_DJ;ZK"},
    {&TGridRights::PrHideJHAmount, AliasKind::Any, false, "J_KCJE"},
    {&TGridRights::PrHideJHAmount, AliasKind::Purchase, true, "J_"},
    {&TGridRights::PrHideXSPrice, AliasKind::NotPos, false, "D_SJ;D_PRICEXS;D_PRICE"},
    {&TGridRights::PrHideXSPrice, AliasKind::SalesNotPos, true, "D_DJ"},
    {&TGridRights::PrHideXSPrice, AliasKind::SalesNotPos, false, "ZK"},
    {&TGridRights::PrHideXSAmount, AliasKind::SalesNotPos, true, "J_"},
    {&TGridRights::PrHideSupplier, AliasKind::Any, false, "GysMaster;GysItemmc;HpVendorBh;sccd;bz_hpdan;bz_gysdan"},
    {&TGridRights::PrHideCustomer, AliasKind::CustomerTable, false,
     "Tel;SJ;Fax;Address;http;email;BankName;ChatID;LXR;BZ_KHDAN"},
    {&TGridRights::PrHideHpTypes, AliasKind::Any, false, "LbType_Hp;LbType_HpText"},
};

bool startsWithAny(const QString &s, std::initializer_list<const char *> prefixes)
{
    for (const char *p : prefixes)
        if (s.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    return false;
}

// These two aliases are compared whole, so other aliases beginning with POS still count as sales
// in kindApplies.
bool isPosException(const QString &alias)
{
    return SameText(alias, QStringLiteral("POSPSMX")) || SameText(alias, QStringLiteral("POSSELECTHPUNIT"));
}

// The kinds are not exclusive. An alias beginning with "PsReinforce" also begins with "PSRE", so
// it is of the sales kind for each account type and, with account type 5, of the purchase kind as
// well; both sets of rules then apply to it.
bool kindApplies(AliasKind kind, const QString &alias, const QString &table, int accountType)
{
    switch (kind) {
    case AliasKind::Any:
        return true;
    case AliasKind::Purchase:
        return startsWithAny(alias, {"JH", "QYJH"}) ||
               (accountType == 5 && alias.left(11).compare(QLatin1String("PsReinforce"), Qt::CaseInsensitive) == 0);
    case AliasKind::SalesNotPos:
        return startsWithAny(alias, {"XS", "POS", "PSRE", "QYXS"}) && !isPosException(alias);
    case AliasKind::NotPos:
        return !isPosException(alias);
    case AliasKind::CustomerTable:
        return SameText(table, QStringLiteral("Khdan")) || SameText(table, QStringLiteral("KhdanEx")) ||
               SameText(table, QStringLiteral("KHVIPEX"));
    }
    return false;
}

// Case does not matter in either mode. Keep stray semicolons out of the prefix lists: an empty
// piece is a prefix of every name and would hide all columns the rule reaches.
bool nameMatches(const QString &name, const char *names, bool prefix)
{
    for (const QString &n : QString::fromLatin1(names).split(QLatin1Char(';')))
        if (prefix ? name.startsWith(n, Qt::CaseInsensitive) : SameText(name, n))
            return true;
    return false;
}

}  // namespace

TGridRights GridRightsOf(const TQmApplication &app, const TQmPower *power, const QString &alias)
{
    TGridRights r;
    // Without the cost right cost columns go everywhere; with it only the
    // goods lists of a shop-bound user hide them.
    r.HideCost = !app.PrViewCostPrice ||
                 (app.RgCkType >= 1 && alias.startsWith(QLatin1String("Hpdan"), Qt::CaseInsensitive));
    r.PrHideProfit = app.PrHideProfit;
    r.PrHideJHPrice = app.PrHideJHPrice;
    r.PrHideJHAmount = app.PrHideJHAmount;
    r.PrHideXSPrice = app.PrHideXSPrice;
    r.PrHideXSAmount = app.PrHideXSAmount;
    r.PrHideSupplier = app.PrHideSupplier;
    r.PrHideCustomer = app.PrHideCustomer;
    r.PrHideHpTypes = app.PrHideHpTypes;
    r.SysAccountType = app.SysAccountType;
    // Without a power object the price flags keep their default of false and hide nothing, while
    // the rights copied above still count.
    if (power) {
        r.D_JH = power->D_JH;
        r.D_SJ0 = power->D_SJ0;
        r.D_SJ1 = power->D_SJ1;
        r.D_SJ2 = power->D_SJ2;
        r.D_SJ3 = power->D_SJ3;
        r.D_SJ4 = power->D_SJ4;
        r.D_SJ5 = power->D_SJ5;
        r.D_CXDJ = power->D_CXDJ;
        r.D_SJMember = power->D_SJMember;
        r.D_SJDN = power->D_SJDN;
        r.D_SJUP = power->D_SJUP;
    }
    return r;
}

// A rule counts only when its flag is set, its kind fits and a name matches. With PrHideJHAmount
// alone, a column J_Total is hidden for an alias beginning with JH through the prefix "J_", but
// for an alias beginning with XS that flag hides J_KCJE only.
bool GridExHiddenByRights(const QString &alias, const QString &tableName, const QString &name,
                          const TGridRights &rights)
{
    for (const RightsRule &rule : kRules)
        if (rights.*rule.right && kindApplies(rule.kind, alias, tableName, rights.SysAccountType) &&
            nameMatches(name, rule.names, rule.prefix))
            return true;
    return false;
}

int GridExDefaultWidth(const QString &name, const QString &typeName, int dateWidth)
{
    // The tests run from name to type, so the name wins: a datetime field whose name begins with
    // J_ gets 90, not the date width.
    if (name.startsWith(QLatin1String("J_"), Qt::CaseInsensitive))
        return 90;
    if (name.startsWith(QLatin1String("BZ_"), Qt::CaseInsensitive) || SameText(name, QStringLiteral("Hpmc")) ||
        SameText(name, QStringLiteral("Itemmc")))
        return 160;
    // Testing the end of the type name takes in smalldatetime as well as datetime.
    if (typeName.endsWith(QLatin1String("datetime"), Qt::CaseInsensitive))
        return dateWidth;
    return 80;
}

QString GridExCaption(const TStruFieldRow &row, bool chineseTrad)
{
    // The first caption that is not empty wins: the user's, then the language's, then the plain
    // one. The conversion to traditional characters comes last and so applies to whichever was
    // chosen.
    QString caption = row.CaptionUser;
    if (caption.isEmpty())
        caption = row.CaptionLang;
    if (caption.isEmpty())
        caption = row.Caption;
    return chineseTrad ? ToTraditional(caption) : caption;
}

void GridExApplyRow(grid::GridColumn &column, const TStruFieldRow &row, const TGridExContext &context)
{
    // The trimmed name serves the field binding, the rights, the default width and the sum footer
    // alike, so blanks around the dictionary's name cannot make them disagree.
    const QString name = row.Name.trimmed();
    column.fieldName = name;
    column.title = GridExCaption(row, context.chineseTrad);
    column.visible = row.VisibleInGrid;
    column.hideDuplicates = row.IsHideDup;
    column.readOnly = row.ReadOnly;
    // Rights can only take visibility away; a column the row itself hides stays hidden whatever
    // the rights say.
    if (column.visible && GridExHiddenByRights(context.alias, row.TableName.trimmed(), name, context.rights))
        column.visible = false;
    // A width of 0 in the row means that none is set, and the default for the name and type steps
    // in.
    column.width = row.Width != 0 ? row.Width : GridExDefaultWidth(name, row.TypeName, context.dateWidth);

    QString picks = row.PickListLang;
    if (picks.isEmpty())
        picks = row.PickList;
    // A row without a pick list leaves the column's lists, alignment and drop-down size as they
    // were. Its key list is then ignored too, since keys are read only beside picks.
    if (!picks.isEmpty()) {
        if (context.chineseTrad)
            picks = ToTraditional(picks);
        // The split keeps empty entries, so "a;;c" gives three, and later entries hold their
        // positions.
        column.pickList = picks.split(QLatin1Char(';'));
        column.alignment = Qt::AlignLeft;
        if (!row.KeyList.isEmpty()) {
            column.keyList = row.KeyList.split(QLatin1Char(';'));
            column.keepValueNotInList = true;
        }
        column.dropDownRows = 12;
    }
    if (SameText(row.CalcType, QStringLiteral("SUM"))) {
        column.footerBold = true;
        column.footerField = name;
        column.footerKind = grid::FooterKind::Sum;
    }
}

QStringList GridExSizeColumns(std::vector<grid::GridColumn> &columns, const QStringList &fieldNames,
                              const std::function<QString(const QString &)> &labelOf)
{
    // Looked up afresh each time, because the inserts and erases below shift the indexes. Gives -1
    // when no column has the field.
    auto indexOf = [&](const QString &field) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (SameText(columns[i].fieldName, field))
                return int(i);
        return -1;
    };
    QStringList summed;
    for (const QString &field : fieldNames) {
        const qsizetype rs = field.indexOf(QLatin1String("_Rs"));
        if (rs < 0)
            continue;
        // "Qty_Rs38" has "_Rs" at 3, which gives the base "Qty" and the suffix "38".
        const QString base = field.left(rs), suffix = field.mid(rs + 3);
        int baseIndex = indexOf(base);
        // A size field whose base has no column is left out of both the grid and the returned
        // list.
        if (baseIndex < 0)
            continue;
        summed << field;
        grid::GridColumn column;
        if (const int own = indexOf(field); own >= 0) {
            column = columns[size_t(own)];
            columns.erase(columns.begin() + own);
            // Taking out a column that stood before the base moves the base one to the left, so
            // baseIndex - 1 is its new place and the insert lands right in front of it. With the
            // base at 5 and the size at 2, the base moves to 4 and the size goes in at 4. The
            // clamp turns the -1 of a base at index 0 into 0.
            const int at = std::clamp(baseIndex - 1, 0, int(columns.size()));
            columns.insert(columns.begin() + at, column);
        } else {
            column.fieldName = field;
            column.title = labelOf(field) + QLatin1Char('|') + suffix;
            column.toolTip = suffix;
            column.width = 50;
            column.alignment = Qt::AlignHCenter;
            column.footerBold = true;
            column.footerField = field;
            column.footerKind = grid::FooterKind::Sum;
            column.footerAlignment = Qt::AlignHCenter;
            // Inserting at the base's own index pushes the base right, which keeps new sizes in
            // field order: with the base at 3 the first size takes 3, the next finds the base at 4
            // and takes 4.
            columns.insert(columns.begin() + baseIndex, column);
        }
        // The insert above has moved the base, so its old index would now point at another column.
        baseIndex = indexOf(base);
        grid::GridColumn &own = columns[size_t(indexOf(field))];
        // Sizes follow their base: when the rights or the dictionary have hidden the base, its
        // sizes are hidden with it.
        own.visible = columns[size_t(baseIndex)].visible;
        // The base column becomes the total under the sizes' shared title.
        if (!columns[size_t(baseIndex)].title.contains(QLatin1Char('|')))
            columns[size_t(baseIndex)].title += QStringLiteral("|合计");
    }
    return summed;
}

QString GridExFrozenColsError(const QString &text, int &value)
{
    // Empty text, letters and "3.5" all fail the conversion and are refused as invalid. " 8 " is
    // accepted after trimming and 9 is refused. The value is written only on acceptance, so a
    // refused entry leaves the caller's number as it was.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("输入无效!");
    if (n > 8)
        return QStringLiteral("表格固定列数不能超过8列！");
    value = n;
    return {};
}

bool GridExFrozenColsFit(int saved, int fullyVisibleColumns)
{
    // Strictly less, so at least one wholly visible column stays outside the frozen ones: with 5
    // fitting, a saved 4 is used and a saved 5 is not.
    return saved < fullyVisibleColumns;
}

QString TDBGridEx::MemoFilter(bool billForm, bool hasObjectName, const QString &key, const QString &alias,
                              const QString &fieldName)
{
    // The conditions are joined with " or ", so each one widens the choice of phrases. With
    // neither flag set the result is an empty string.
    QString filter = billForm ? QStringLiteral("ISMX=1") : QString();
    if (hasObjectName) {
        filter = AddWithSep(filter, QStringLiteral("ObjectName=") + SQLQuote(key), QStringLiteral(" or "));
        if (!alias.isEmpty())
            filter = AddWithSep(filter, QStringLiteral("ObjectName=") + SQLQuote(alias + QLatin1Char('.') + fieldName),
                                QStringLiteral(" or "));
    }
    return filter;
}
