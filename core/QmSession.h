#pragma once

#include "core/QmPubUtils.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

class TQmServices;

// The account options a bill's rules read (the engines take them with the
// bill-level rules as BillOptions).
struct TBillSettings
{
    bool PiUseUnitExCalc = false;
    bool PiQmBillJeByUnit = false;
    int PiBillAreaType = 0;
    int PIBillVolumeType = 0;
    int PiBillWeightType = 0;
    int PiBillUnitExQty = 0;
    bool PiQmAllowMinusStock = false;
    // Negative stock may be saved; zero prices are asked about; one user
    // number may stand on several bills.
    bool PiQmMinusStock = false;
    bool PiQmBillPriceZeroWarn = false;
    bool PiQmBillAllowSameUseno = false;
    int PIBillGiftRange = 0;
    double PiKhdan_JHPriceRate = 0;
    bool PrViewCostPrice = false;
};

// The switches of the account set and the restrictions and rights of the
// logged-in user, read from the account options and the rights rows at login.
// Plain values: the application object carries the live ones, a session
// snapshot a copy.
struct TQmAppSettings : TBillSettings
{
    QStringList FieldMacros;
    int SysAccountType = 0;
    QString SysBaseCkbh;
    qint8 App_Field_DisplayFormatQty = 0;
    qint8 App_Field_DisplayFormatPrice = 0;
    qint8 App_Field_DisplayFormatAmt = 0;
    QString QmDeCkbh;
    QString QmDeTaxRateType;
    double QmDeTaxRate = 0;
    QString QmDeKhitembh;
    bool QmDeTaxRateCustom = false;
    QString QmDeJhFkfs;
    QString QmDeXsFkfs;
    QString PiDeBillJhUnit;
    int DeBackDateLimit = 0;
    int DeBackDateLimitType = 0;
    QStringList QmSizeTitle;
    QString QmSizeTitleGroup;
    bool QmRagGetAllSize = false;
    bool QmBillDetailAutoSort = false;
    bool QmAfterBillSaveAutoAdd = false;
    bool PiMultiUnit = false;
    bool PiQmBillHpUnitRateEdit = false;
    bool PiUseUnitPack = false;
    bool PiUseFastBarcode = false;
    bool PiUseBarcodeExt = false;
    int PiUseSerial = 0;
    bool PiUsePieQty = false;
    bool PiUseYwbhNeed = false;
    bool PiUseScpcSetQty1 = false;
    bool PiUseScpcAutoSelect = false;
    bool PiUseSerialStrict = false;
    bool PiUseSerialQty = false;
    QString PiUseScpcDateFormat;
    int PiUseSerialLen = 0;
    double PiUseSerialRate = 1.0;
    bool PiQmBillF9Print = false;
    bool PiQmBillSaveAutoPrint = false;
    bool PiQmBillSaveAutoPrintAsk = false;
    int PiQmBrowBillOfDays = 0;
    bool PiQmBillLinkAuditing = false;
    bool PiQmBillAuditingCheckKey = false;
    bool PiQmBillSlIsZero = false;
    bool PiQmBillQtyByExpr = false;
    bool PiQmBillImageLive = false;
    bool PiQmBillSQLInv = false;
    bool PiUseSelfReportStyle = false;
    bool PiUseBrandRag = false;
    bool PiUseRagQty = false;
    bool PiUseBzDate = false;
    bool QmBillAllowAuditingRe = false;
    QString PiDeBarCodeCleaChar;
    QString PiDeBarCodeCleaLeft;
    bool PiDeBarCodeCleaBlank = false;
    int PiDeBarCodeMaxLen = 0;
    bool PiDeBarcodeQtyByGgxh = false;
    int PiDeBarcodeMergeHpbh = 0;
    bool PiDeBarcodeCoupon = false;
    QString PiDeBarcodeCouponSepa;
    bool PiDeStopUseItem = false;
    bool PiQmBillShowRowNo = false;
    int PiBillNDateMin = 0;
    int PiBillNDateMax = 0;
    bool PiQmBillPriceByUnit = false;
    bool PIQmBillMxUseMultiCk = false;
    bool PiQmBillMxCkbhChild = false;
    bool PiQmBillMxCkbhLast = false;
    bool PIBillXSUseVIP = false;
    bool PIBillPOSUseCustomer = false;
    bool PiQmAllowRagDeci = false;
    bool PiBillXSDiscount = false;
    bool PiBillJHDiscount = false;
    bool PIBillXSHpbhKh = false;
    bool PIBillXSBarcodeKh = false;
    int PiQmBillMultiHpbhWarn = 0;
    // 2 bottom, 3 left, 4 right.
    int PiBillRagAlign = 2;
    bool PiUseUnitEx = false;
    bool PIBillJHPayHPType = false;
    bool PIBillXSPayHPType = false;
    bool PiQmBillDetailBZASHpdan = false;
    bool PiHpdanNeedAudit = false;
    bool PiScaleUse = false;
    int PiScaleBarType = 0;
    int PiScaleBarLen = 0;
    QString PiScaleLeft2;
    QString RgCkbh1;
    QString RgCkbh2;
    int RgCkType = 0;
    int RgCkBillNoType = 0;
    int RgCkParent = 0;
    int RgCkParentType = 0;
    bool RgViewAllInven = false;
    bool RgViewAllXSOrder = false;
    bool RgViewAllKhdan = false;
    bool RgViewAllKhVIP = false;
    bool RgUseAllKhVIP = false;
    QString RgAreaType_Kh;
    QString RgAreaType_Gys;
    QString RgLbType_Kh;
    QString RgLbType_KhLimit;
    QString RgLbtype_Gys;
    int RgDefaPrice = 0;
    double RgDefaZk = 0;
    bool UsePosCXA = false;
    bool UsePosCXD = false;
    QString RgAccName;
    bool RgDistTheLevel = false;
    int RgTaxType = 0;
    bool RgViewOtherBill = false;
    int RgViewBillAuditing = 0;
    int RgViewBillDays = 0;
    int RgBillPrintQty = 0;
    bool RgEditPayBillXs = false;
    bool RgViewPayBillXs = false;
    int RgHpCalcType = 0;
    QString RgLbtype_HpEdit;
    double RgJ_fkLos = 0;
    int RgDiscountMin = 0;
    int QmPrintAuditingLevel = 0;
    bool QmRepeatedEnable = false;
    bool PrHideSupplier = false;
    bool PrHideCustomer = false;
    bool PrHideHpTypes = false;
    bool PrHideBrowSumAll = false;
    bool PrHideJHPrice = false;
    bool PrHideJHAmount = false;
    bool PrHideXSPrice = false;
    bool PrHideXSAmount = false;
    bool PrQmHideJeJhAudit = false;
    bool PrHideProfit = false;
    bool PrLinkViewXS = false;
    bool PrLinkViewJh = false;
    bool PrQueryManage = false;
    bool PrQmIsLimitEditPrice = false;
    bool PrQmIsLimitEditZk = false;
    bool PrBillNDateEdit = false;
    bool PrQmIsAllowExportExcel = false;
    QStringList FixFields;
    bool SyncMyShop = false;
};

// The price-visibility flags and the zero/stop checks of the user.
class TQmPower
{
public:
    bool D_JH = false;
    bool D_SJ0 = false;
    bool D_SJ1 = false;
    bool D_SJ2 = false;
    bool D_SJ3 = false;
    bool D_SJ4 = false;
    bool D_SJ5 = false;
    bool D_CXDJ = false;
    bool D_SJMember = false;
    bool D_SJDN = false;
    bool D_SJUP = false;
    int PIBillQtyValidaZero = 0;
    int PIBillPriceValidaZero = 0;
    int PiBillHpbhStopUse = 0;
};

// The language, date and user parts of the session record.
struct TSessionLocale : TLocaleBase
{
    // The connection's client id in braces and upper case, as the server's
    // scratch rows are keyed.
    QString ClientID;
};

// What the rules of a window may know about the logged-in session: its
// settings and rights, the price-visibility flags, the locale and the
// account options. A snapshot: built at login, at a change of user and
// whenever options or the working date change, never altered afterwards, so
// that rules and engines take it as a value and their tests state it whole.
class TQmSession
{
public:
    TQmAppSettings App;
    TQmPower Power;
    TSessionLocale Locale;
    // The application's services: not part of the snapshot's value, the one
    // object every snapshot of the application reaches (none in the empty
    // session).
    std::shared_ptr<TQmServices> Services;

    // An account option's text by name and user ('' the account-wide row);
    // like the option cache, a per-user request never falls back to the
    // account-wide row and a missing option gives the default.
    QString OptionText(const QString &name, const QString &user = {}, const QString &fallback = {}) const;
    int OptionInt(const QString &name, const QString &user = {}, int fallback = 0) const;
    double OptionFloat(const QString &name, const QString &user = {}, double fallback = 0.0) const;
    bool OptionBool(const QString &name, const QString &user = {}, bool fallback = false) const;
    void SetOptionText(const QString &name, const QString &user, const QString &value);

    // A guest session sees bills but may do nothing with them.
    bool IsGuest() const { return Locale.ComputerName.endsWith(QLatin1String(".Guest"), Qt::CaseInsensitive); }
    bool IsLoginUser(const QString &userId) const
    {
        return userId.compare(Locale.LoginUserID, Qt::CaseInsensitive) == 0;
    }

private:
    // Keyed by lower-case name and user: option names are matched without case.
    QHash<std::pair<QString, QString>, QString> m_options;
};

using TQmSessionRef = std::shared_ptr<const TQmSession>;

// The session of nobody: default settings, no rights, no options.
const TQmSessionRef &EmptySession();
