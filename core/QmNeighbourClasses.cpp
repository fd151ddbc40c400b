/*
 * Keeps the class names of windows that are opened by name and registers a placeholder for those
 * that have no class yet. The names stand in four tables by kind: bills, simple lists, other MDI
 * windows and dialogs. RegisterNeighbourFormClasses turns each table into registrations with the
 * style and ancestors of its kind, while the Neighbour functions hand the same tables out as
 * string lists. A name added to a table therefore reaches both.
 */
#include "core/QmNeighbourClasses.h"

#include "core/QmFormClasses.h"

namespace {

// Document windows: every one derives from the stock bill window.
const char *const kBillClasses[] = {
    "TBillJH",          "TBillJHPay",       "TBillJHTH",         "TBillPayOther",   "TBillPDBill",
    "TBillDisCard",     "TBillEarnOther",   "TBillCsMachining",  "TBillCsMachProject", "TBillCsMachStock",
    "TBillJHQuote",     "TBillJHOrder",     "TBillHpListStru",   "TBillPDMachining", "TBillDrawHp",
    "TBillDrawReHp",    "TBillPdMachStock", "TBillZZ",           "TBillPosBill",    "TBillPosPromotion",
    "TBillXsQuote",     "TBillXSOrder",     "TBillMoveMoney",    "TBillXS",         "TBillXsPay",
    "TBillXSTH",        "TBillZc",          "TBillXsAdj",        "TBillJHAdj",      "TBillAcBorrowPay",
    "TBillHPPriceADJ",
};

// Master lists: one class serves every simple list under its form name.
const char *const kItemClasses[] = {
    "TItem_Gysdan", "TItem_Khdan", "TItem_Hpdan",
};

// Other MDI windows the main window opens by class.
const char *const kMdiClasses[] = {
    "TItem_GysPrice",  "TItem_KhPrice",    "TItem_KhTypeHP",    "TItem_PriceHp",   "TItemType",
    "TItemTypeCk",     "TItemTypeDept",    "TItemTypeHp",       "TItemTypeKh",     "TBillJHPrint",
    "TQyHpSerial",     "TItem_KhdanWarr",  "TItem_KhVipCardType", "TItem_Msg",     "Titem_PosPc",
    "TItem_PosRuns",   "TItem_TelIncoming", "TPosDayStat",      "TPosOptionSet",   "TQmCoupon",
    "TQmScalePlu",     "TAccountOption",   "TDataAdv",          "TItem_Consts",    "TItem_SysLog",
    "TItemTypeModule", "TQmFileEx",        "TQmUserClient",     "TSYSDataSetStru", "TSysDBStru",
    "TSysImportData",  "TSysUserManger",   "TQmWarningHint",
};

// Windows that run modally or stand alone.
const char *const kDialogClasses[] = {
    "TQmQueryModal", "TQmQuerySet",   "TSysReportMan",    "TItem_TelAngel", "TItem_MsgSend", "TQmSMSSend",
    "TDistriSend",   "TQmToolsCfg",   "TSysAccountCreate", "TSysFilesMan",  "TQmBillImportVN",
    "TBillCheckout",
};

// Takes the array by reference, so its length comes from its type and a new table entry needs no
// count. The names must be Latin-1.
QStringList names(const auto &list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

// A class that is already registered wins: the placeholder is skipped, so a real window is not
// replaced and a second run finds the names taken.
void placeholder(const QString &name, TFormStyle style, const QStringList &ancestors)
{
    if (!FindFormClass(name))
        RegisterPlaceholderFormClass(name, style, ancestors);
}

} // namespace

QStringList NeighbourBillClasses()
{
    return names(kBillClasses);
}

// The simple lists are MDI windows too, so they follow the other MDI names here although they are
// registered with an ancestor of their own.
QStringList NeighbourMdiClasses()
{
    return names(kMdiClasses) + names(kItemClasses);
}

QStringList NeighbourDialogClasses()
{
    return names(kDialogClasses);
}

void RegisterNeighbourFormClasses()
{
    // The ancestor lists run from the nearest class to the farthest: a bill such as TBillXS names
    // TQmBillStock, then TQmBillData, then TQmBillBase. The shared ancestors are registered under
    // their own names as well.
    placeholder(QStringLiteral("TQmBillData"), fsMDIChild, {QStringLiteral("TQmBillBase")});
    placeholder(QStringLiteral("TQmBillStock"), fsMDIChild,
                {QStringLiteral("TQmBillData"), QStringLiteral("TQmBillBase")});
    for (const QString &n : names(kBillClasses))
        placeholder(n, fsMDIChild,
                    {QStringLiteral("TQmBillStock"), QStringLiteral("TQmBillData"), QStringLiteral("TQmBillBase")});
    placeholder(QStringLiteral("TQmItemData"), fsMDIChild, {});
    for (const QString &n : names(kItemClasses))
        placeholder(n, fsMDIChild, {QStringLiteral("TQmItemData")});
    placeholder(QStringLiteral("TQmQuery"), fsMDIChild, {});
    for (const QString &n : names(kMdiClasses))
        placeholder(n, fsMDIChild, {});
    // Dialogs get fsNormal, since they are not children of the MDI window.
    for (const QString &n : names(kDialogClasses))
        placeholder(n, fsNormal, {});
}
