#pragma once

// The windows of the other subsystems that the framework opens by class name,
// for tests that open them before their subsystems exist: each name not yet
// registered becomes a placeholder window that reports the class and its
// ancestors, so OpenForm, QmBillNo2Class, QmItemByName and QmQueryByName find
// every class they name. Calling it again changes nothing.

#include "core/QmFormClasses.h"

#include <QString>
#include <QStringList>

namespace larktest {

// Document windows: every one derives from the stock bill window.
inline const char *const kBillClasses[] = {
    "TBillJH",          "TBillJHPay",       "TBillJHTH",         "TBillPayOther",   "TBillPDBill",
    "TBillDisCard",     "TBillEarnOther",   "TBillCsMachining",  "TBillCsMachProject", "TBillCsMachStock",
    "TBillJHQuote",     "TBillJHOrder",     "TBillHpListStru",   "TBillPDMachining", "TBillDrawHp",
    "TBillDrawReHp",    "TBillPdMachStock", "TBillZZ",           "TBillPosBill",    "TBillPosPromotion",
    "TBillXsQuote",     "TBillXSOrder",     "TBillMoveMoney",    "TBillXS",         "TBillXsPay",
    "TBillXSTH",        "TBillZc",          "TBillXsAdj",        "TBillJHAdj",      "TBillAcBorrowPay",
    "TBillHPPriceADJ",
};

// Master lists: one class serves every simple list under its form name.
inline const char *const kItemClasses[] = {
    "TItem_Gysdan", "TItem_Khdan", "TItem_Hpdan",
};

// Other MDI windows the main window opens by class.
inline const char *const kMdiClasses[] = {
    "TItem_GysPrice",  "TItem_KhPrice",    "TItem_KhTypeHP",    "TItem_PriceHp",   "TItemType",
    "TItemTypeCk",     "TItemTypeDept",    "TItemTypeHp",       "TItemTypeKh",     "TBillJHPrint",
    "TQyHpSerial",     "TItem_KhdanWarr",  "TItem_KhVipCardType", "TItem_Msg",     "Titem_PosPc",
    "TItem_PosRuns",   "TItem_TelIncoming", "TPosDayStat",      "TPosOptionSet",   "TQmCoupon",
    "TQmScalePlu",     "TAccountOption",   "TDataAdv",          "TItem_Consts",    "TItem_SysLog",
    "TItemTypeModule", "TQmFileEx",        "TQmUserClient",     "TSYSDataSetStru", "TSysDBStru",
    "TSysImportData",  "TSysUserManger",   "TQmWarningHint",
};

// Windows that run modally or stand alone.
inline const char *const kDialogClasses[] = {
    "TQmQueryModal", "TSysReportMan",    "TItem_TelAngel", "TItem_MsgSend", "TQmSMSSend",
    "TDistriSend",   "TQmToolsCfg",   "TSysAccountCreate", "TSysFilesMan",  "TQmBillImportVN",
    "TBillCheckout",
};

inline QStringList neighbourNames(const auto &list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

inline void neighbourPlaceholder(const QString &name, TFormStyle style, const QStringList &ancestors)
{
    if (!FindFormClass(name))
        RegisterPlaceholderFormClass(name, style, ancestors);
}

inline void RegisterNeighbourFormClasses()
{
    neighbourPlaceholder(QStringLiteral("TQmBillData"), fsMDIChild, {QStringLiteral("TQmBillBase")});
    neighbourPlaceholder(QStringLiteral("TQmBillStock"), fsMDIChild,
                         {QStringLiteral("TQmBillData"), QStringLiteral("TQmBillBase")});
    for (const QString &n : neighbourNames(kBillClasses))
        neighbourPlaceholder(n, fsMDIChild,
                             {QStringLiteral("TQmBillStock"), QStringLiteral("TQmBillData"), QStringLiteral("TQmBillBase")});
    neighbourPlaceholder(QStringLiteral("TQmItemData"), fsMDIChild, {});
    for (const QString &n : neighbourNames(kItemClasses))
        neighbourPlaceholder(n, fsMDIChild, {QStringLiteral("TQmItemData")});
    neighbourPlaceholder(QStringLiteral("TQmQuery"), fsMDIChild, {});
    for (const QString &n : neighbourNames(kMdiClasses))
        neighbourPlaceholder(n, fsMDIChild, {});
    for (const QString &n : neighbourNames(kDialogClasses))
        neighbourPlaceholder(n, fsNormal, {});
}

} // namespace larktest
