#pragma once

#include "core/QmFormClasses.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <exception>
#include <functional>

class QMenu;

namespace db {
class ClientDataSet;
}

class TQmEvent;
class TDBGridEx;

// The session's switches of the account set and the restrictions and rights
// of the logged-in user, the form opener and the rights check.
class TQmApplication
{
public:
    TQmApplication();

    QStringList FieldMacros;
    TQmEvent *Event = nullptr;
    TDBGridEx *GridEx = nullptr;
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
    double PiKhdan_JHPriceRate = 0;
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
    bool PiQmMinusStock = false;
    bool PiQmAllowMinusStock = false;
    bool PiQmBillAllowSameUseno = false;
    bool PiQmBillPriceZeroWarn = false;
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
    bool PiQmBillJeByUnit = false;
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
    bool PiUseUnitExCalc = false;
    int PiBillUnitExQty = 0;
    int PiBillAreaType = 0;
    int PIBillVolumeType = 0;
    int PiBillWeightType = 0;
    int PIBillGiftRange = 0;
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
    bool PrViewCostPrice = false;
    bool PrQueryManage = false;
    bool PrQmIsLimitEditPrice = false;
    bool PrQmIsLimitEditZk = false;
    bool PrBillNDateEdit = false;
    bool PrQmIsAllowExportExcel = false;
    QStringList FixFields;
    bool SyncMyShop = false;

    // Brings an open form of that name to the front, or checks the open
    // right and creates it (with the main window as owner). A window that is
    // not an MDI child is shown modally, freed, and nullptr is returned.
    TQmForm *OpenForm(const TFormClass &FFormClass, const QString &SFormName, int FPowerType = 6,
                      bool FAutoShow = true);
    // The class by its registered name; an unknown name is an error.
    TQmForm *OpenForm(const QString &FFormClass, const QString &SFormName, int FPowerType = 6, bool FAutoShow = true);
    template<class T> T *OpenForm(const QString &SFormName, int FPowerType = 6, bool FAutoShow = true)
    {
        const TFormClass *cls = FindFormClass(QString::fromLatin1(T::staticMetaObject.className()));
        return qobject_cast<T *>(cls ? OpenForm(*cls, SFormName, FPowerType, FAutoShow)
                                     : OpenForm(QString::fromLatin1(T::staticMetaObject.className()), SFormName,
                                                FPowerType, FAutoShow));
    }

    // The first open form of the class (nullptr: any) with that name.
    TQmForm *GetForm(const TFormClass *FFormClass, const QString &SFormName) const;

    bool CheckUserPower(const QString &PowerName, const QString &PowerType, bool AutoShowErr = false,
                        const QString &SUserID = {});

    QDateTime GetServerTime(bool vIsTime = true);
    void GetScaleOption();
    static void QmMenuJoinPopupItem(QMenu *FromPopup, QMenu *ToPopup);

    // The application's exception handler: one message box, the raw text in
    // its detail area.
    void ApplicationEventsException(const std::exception_ptr &error);
    void ApplicationEventsSettingChange();
    void ApplicationEventsActivate();
};

// The rights statement for an account version and database; PowerType empty
// reads every right of the module. Parameters: :P1 the user, :P2 the module
// pattern (CheckUserPowerPattern).
QString CheckUserPowerSQL(const QString &PowerType, const QString &AccountVersion, const QString &AccountDataBase,
                          bool isOnline);
// "%" + PowerName + "-", with the pattern characters of PowerName ("_", "%",
// "[") bracketed so that a module name is matched as written.
QString CheckUserPowerPattern(const QString &PowerName);

// What the user is shown for an exception that reached the event loop:
// the server-error prefix goes, numeric overflows become one known text.
QString ApplicationExceptionText(const std::exception_ptr &error, QString *detail = nullptr);

// How OpenForm hands a pending bill number to a document window's event
// component "BillEvent" (the document framework installs it); true when the
// window took the number.
void SetBillGotoHook(std::function<bool(QObject *billEvent, const QString &billNo)> hook);

extern TQmApplication *QmApplication;
// A bill number to show in the document window that OpenForm brings up next.
extern QString PendingBillNo;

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
extern TQmPower *QmPower;

// Unit start and end: the two singletons.
void QmApplicationInitialize();
void QmApplicationFinalize();
