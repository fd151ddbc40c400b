// The session loaders of the shared services form: the lookup lists, the
// user's rights and the account options read after each login.
#include "core/SysPublicFx.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmUserPowers.h"
#include "core/SysDataFx.h"
#include "core/QmSPayApi.h"
#include "core/SysPublicSupport.h"

#include <QScopeGuard>

using namespace syspublic;

namespace {

// Rights copied from the module table into the application object, in the
// order they are checked.
struct RightField
{
    const char *moduleKey;
    // A pointer to a member, so one loop can fill a different field for each row.
    bool TQmApplication::*field;
    // True stores the opposite of the right. BillNDateEdit is the one such row: a user who holds
    // that right gets PrBillNDateEdit = false.
    bool negated;
};
const RightField kRights[] = {
    {"HideCustomer", &TQmApplication::PrHideCustomer, false},
    {"HideSupplier", &TQmApplication::PrHideSupplier, false},
    {"HideHpTypes", &TQmApplication::PrHideHpTypes, false},
    {"LinkViewXS", &TQmApplication::PrLinkViewXS, false},
    {"LinkViewJH", &TQmApplication::PrLinkViewJh, false},
    {"ViewCostPrice", &TQmApplication::PrViewCostPrice, false},
    {"HideProfit", &TQmApplication::PrHideProfit, false},
    {"QueryManage", &TQmApplication::PrQueryManage, false},
    {"MQmIsLimitEditPrice", &TQmApplication::PrQmIsLimitEditPrice, false},
    {"MQmIsLimitEditZk", &TQmApplication::PrQmIsLimitEditZk, false},
    {"BillNDateEdit", &TQmApplication::PrBillNDateEdit, true},
    {"MQmIsAllowExportExcel", &TQmApplication::PrQmIsAllowExportExcel, false},
    {"HideBrowSumAll", &TQmApplication::PrHideBrowSumAll, false},
    {"QmHideJHPrice", &TQmApplication::PrHideJHPrice, false},
    {"QmHideJHAmount", &TQmApplication::PrHideJHAmount, false},
    {"QmHideXSPrice", &TQmApplication::PrHideXSPrice, false},
    {"QmHideXSAmount", &TQmApplication::PrHideXSAmount, false},
};

struct PriceFlag
{
    const char *powerId;
    bool TQmPower::*field;
};
// A row links a PowerID in the user's QmHidePrice rights to its flag in QmPower. A flag is changed
// only when its PowerID is found, so a new price column needs a row here as well as the field.
const PriceFlag kPriceFlags[] = {
    {"D_JH", &TQmPower::D_JH},         {"D_SJ0", &TQmPower::D_SJ0},   {"D_SJ1", &TQmPower::D_SJ1},
    {"D_SJ2", &TQmPower::D_SJ2},       {"D_SJ3", &TQmPower::D_SJ3},   {"D_SJ4", &TQmPower::D_SJ4},
    {"D_SJ5", &TQmPower::D_SJ5},       {"D_CXDJ", &TQmPower::D_CXDJ}, {"D_SJMember", &TQmPower::D_SJMember},
    {"d_sjdn", &TQmPower::D_SJDN},     {"d_sjup", &TQmPower::D_SJUP},
};

// The account options of the login, by kind, in the order they are read.
// Options read before the option rows are refreshed come first.
template<class T> struct Option
{
    const char *name;
    // The member's type selects the table and with it the reader: text, bool, int or double. A
    // field listed in a table of another type does not compile.
    T TQmApplication::*field;
};
const Option<QString> kTextOptions[] = {
    {"DETaxRateType", &TQmApplication::QmDeTaxRateType},
    {"DeBarcodeCleaChar", &TQmApplication::PiDeBarCodeCleaChar},
    {"DeBarcodeCleaLeft", &TQmApplication::PiDeBarCodeCleaLeft},
    {"DeBarcodeCouponSepa", &TQmApplication::PiDeBarcodeCouponSepa},
    {"DeJhFkfs", &TQmApplication::QmDeJhFkfs},
    {"DeXsFkfs", &TQmApplication::QmDeXsFkfs},
    {"DeBillJhUnit", &TQmApplication::PiDeBillJhUnit},
    {"UseScpcDateFormat", &TQmApplication::PiUseScpcDateFormat},
};
const Option<bool> kBoolOptions[] = {
    {"DETaxRateCustom", &TQmApplication::QmDeTaxRateCustom},
    {"QmRepeatedEnable", &TQmApplication::QmRepeatedEnable},
    {"UseUnitEx", &TQmApplication::PiUseUnitEx},
    {"UseUnitExCalc", &TQmApplication::PiUseUnitExCalc},
    {"BillXSUseVIP", &TQmApplication::PIBillXSUseVIP},
    {"MultiUnit", &TQmApplication::PiMultiUnit},
    {"QmBillHpUnitRateEdit", &TQmApplication::PiQmBillHpUnitRateEdit},
    {"UseUnitPack", &TQmApplication::PiUseUnitPack},
    {"UseYwbhNeed", &TQmApplication::PiUseYwbhNeed},
    {"QmBillDetailBZASHpdan", &TQmApplication::PiQmBillDetailBZASHpdan},
    {"HpdanNeedAudit", &TQmApplication::PiHpdanNeedAudit},
    {"QmBillAllowSameUseno", &TQmApplication::PiQmBillAllowSameUseno},
    {"QmUseFastBarcode", &TQmApplication::PiUseFastBarcode},
    {"DeBarcodeCleaBlank", &TQmApplication::PiDeBarCodeCleaBlank},
    {"DeBarcodeQtyByGgxh", &TQmApplication::PiDeBarcodeQtyByGgxh},
    {"DeBarcodeCoupon", &TQmApplication::PiDeBarcodeCoupon},
    {"QmBillShowRowNo", &TQmApplication::PiQmBillShowRowNo},
    {"QmBillMxUseMultiCk", &TQmApplication::PIQmBillMxUseMultiCk},
    {"QmBillMxCkbhChild", &TQmApplication::PiQmBillMxCkbhChild},
    {"QmBillMxCkbhLast", &TQmApplication::PiQmBillMxCkbhLast},
    {"QmBillPriceZeroWarn", &TQmApplication::PiQmBillPriceZeroWarn},
    {"DeStopUseItem", &TQmApplication::PiDeStopUseItem},
    {"BillJHPayHPType", &TQmApplication::PIBillJHPayHPType},
    {"BillXSPayHPType", &TQmApplication::PIBillXSPayHPType},
    {"QmBillJeByUnit", &TQmApplication::PiQmBillJeByUnit},
    {"QmBillPriceByUnit", &TQmApplication::PiQmBillPriceByUnit},
    {"QmAllowRagDeci", &TQmApplication::PiQmAllowRagDeci},
    {"BillXSDiscount", &TQmApplication::PiBillXSDiscount},
    {"BillJHDiscount", &TQmApplication::PiBillJHDiscount},
    {"BillXSHpbhKh", &TQmApplication::PIBillXSHpbhKh},
    {"BillXSBarcodeKh", &TQmApplication::PIBillXSBarcodeKh},
    {"BillMxAutoSort", &TQmApplication::QmBillDetailAutoSort},
    {"UseScpcSetQty1", &TQmApplication::PiUseScpcSetQty1},
    {"UseScpcAutoSelect", &TQmApplication::PiUseScpcAutoSelect},
    {"UseSerialStrict", &TQmApplication::PiUseSerialStrict},
    {"UseSerialQty", &TQmApplication::PiUseSerialQty},
    {"UsePieQty", &TQmApplication::PiUsePieQty},
    {"QmBillF9Print", &TQmApplication::PiQmBillF9Print},
    {"QmBillSlIsZero", &TQmApplication::PiQmBillSlIsZero},
    {"QmBillImageLive", &TQmApplication::PiQmBillImageLive},
    {"QmBillSQLInv", &TQmApplication::PiQmBillSQLInv},
    {"QmBillQtyByExpr", &TQmApplication::PiQmBillQtyByExpr},
    {"UseBzDate", &TQmApplication::PiUseBzDate},
    {"QmAfterBillSaveAutoAdd", &TQmApplication::QmAfterBillSaveAutoAdd},
    {"QmBillSaveAutoPrint", &TQmApplication::PiQmBillSaveAutoPrint},
    {"QmBillSaveAutoPrintAsk", &TQmApplication::PiQmBillSaveAutoPrintAsk},
    {"UseSelfReportStyle", &TQmApplication::PiUseSelfReportStyle},
    {"UseBrandRag", &TQmApplication::PiUseBrandRag},
    {"QmBillLinkAuditing", &TQmApplication::PiQmBillLinkAuditing},
    {"QmBillAuditingCheckKey", &TQmApplication::PiQmBillAuditingCheckKey},
    {"AllowMinusStock", &TQmApplication::PiQmAllowMinusStock},
    {"DBCheckBoxRagGetAllSize", &TQmApplication::QmRagGetAllSize},
};
const Option<int> kIntOptions[] = {
    {"BillUnitExQty", &TQmApplication::PiBillUnitExQty},
    {"BillAreaType", &TQmApplication::PiBillAreaType},
    {"BillVolumeType", &TQmApplication::PIBillVolumeType},
    {"BillWeightType", &TQmApplication::PiBillWeightType},
    {"BillGiftRange", &TQmApplication::PIBillGiftRange},
    {"PrintAuditingLevel", &TQmApplication::QmPrintAuditingLevel},
    {"DeBarcodeMaxLen", &TQmApplication::PiDeBarCodeMaxLen},
    {"DeBarcodeMergeHpbh", &TQmApplication::PiDeBarcodeMergeHpbh},
    {"QmBillMultiHpbhWarn", &TQmApplication::PiQmBillMultiHpbhWarn},
    {"BillNDateMin", &TQmApplication::PiBillNDateMin},
    {"BillNDateMax", &TQmApplication::PiBillNDateMax},
    {"UseSerial", &TQmApplication::PiUseSerial},
    {"UseSerialLen", &TQmApplication::PiUseSerialLen},
    {"DeAccountType", &TQmApplication::SysAccountType},
    {"DeBackDateLimit", &TQmApplication::DeBackDateLimit},
    {"DeBackDateLimitType", &TQmApplication::DeBackDateLimitType},
};
const Option<double> kFloatOptions[] = {
    {"DETaxRate", &TQmApplication::QmDeTaxRate},
    {"Khdan_JHPriceRate", &TQmApplication::PiKhdan_JHPriceRate},
};
struct GlobalBool
{
    const char *name;
    // These targets are plain globals, not members of the application object, so an ordinary
    // pointer is enough.
    bool *target;
};
const GlobalBool kGlobalBools[] = {
    {"QmBillRowPrintSize", &RptRowPrintSize},
    {"QmBillRowSizeDesc", &BillRowSizeDesc},
    {"BillNDateTime", &BillNDateTime},
    {"QueryNDateTime", &QueryNDateTime},
};

QDateTime dateOr1900(const db::Variant &v)
{
    // Min and Max over an empty table give NULL, so this is the normal result for an account that
    // has never been closed. The callers thus always get a date they can compare.
    if (v.isNull())
        return EmptyDate();
    const QDateTime d = v.toQDateTime();
    return d.isValid() ? d : EmptyDate();
}

} // namespace

// ---- session loaders ---------------------------------------------------------------

void TSysPublic::QmOpenDefaultData()
{
    TQmApplication &app = *QmApplication;
    for (const char *name : {"SqlColor", "SqlSize", "SQLSMS", "SQLDept"})
        reopen(name);

    TDataSetQm &sales = reopen("SqlSales");
    appendEmptyRow(sales, "Rybh", GetListItem(app.RgCkbh1, 0));
    // The filter of an earlier login is lifted first. A user with an empty RgCkbh1 gets no new one
    // and must see all rows, not the selection of the user before him.
    sales.FilterDisable();
    if (!app.RgCkbh1.isEmpty() && sales.FindField(QStringLiteral("Ckbh")))
        sales.FilterEnable(BuildLikeFilter(QStringLiteral("Ckbh"), app.RgCkbh1, QStringLiteral("=")));

    sortBy(reopen("SqlHpSex"), "IdenCol");
    TDataSetQm &range = reopen("SqlHpRange");
    sortBy(range, "IdenCol");
    appendEmptyRow(range, "ItemBh");
    // Appending moved the cursor, so it goes back to the start.
    range.First();
    TDataSetQm &brand = reopen("SqlHpBrand");
    appendEmptyRow(brand, "ItemBh");
    brand.First();

    reopen("SqlBillID");
    reopen("SqlPosBillPages");
    InitDBComboBoxJHType();
    InitDBComboBoxXSType();

    // The dataset lives only as long as this if statement. An empty MainTitle leaves the present
    // title alone, while the company name is taken over even when it is empty.
    if (TDataSetQm info(nullptr, QStringLiteral("SQLAccountInfo"));
        OpenSQL(QStringLiteral("Select CorpName,MainTitle from QmAccountinfo"), &info) > 0) {
        const QString title = info.GetFieldValue(QStringLiteral("MainTitle")).toString();
        if (!title.isEmpty())
            MyLocale.AppTitle = title;
        MyLocale.AccountCorpName = info.GetFieldValue(QStringLiteral("CorpName")).toString();
    }

    // Offline, the user, memo, payment and account sets are not loaded here and stay as they are.
    if (MyLocale.isOnline) {
        QString users = QStringLiteral("SELECT UserID, UserName FROM UserInfo");
        // A user limited to certain warehouses gets only the matching users; an empty RgCkbh1
        // leaves the query without a WHERE clause.
        if (!app.RgCkbh1.isEmpty())
            users += QStringLiteral(" WHERE ") +
                     BuildLikeFilter(QStringLiteral("UserInfo.RgCkbh1"), app.RgCkbh1, QStringLiteral("LikeLeft"));
        TDataSetQm &userInfo = shared("SqlUserInfo");
        // A filter left on the shared set would go on hiding rows of the new query.
        userInfo.FilterDisable();
        userInfo.SQLGet(users);
        appendEmptyRow(userInfo, "UserID");
        userInfo.setIndexFieldNames(QStringLiteral("UserID"));

        reopen("SqlMemo");
        reopen("SqlFkFs");

        QString accounts = QStringLiteral("SELECT ") + QStringLiteral(" * FROM Item_Account Where StopUse=0 ");
        // The brackets matter because AND binds tighter than OR. Without them the condition would
        // read as (StopUse=0 and AccType>10) or the name test, and a stopped account with a
        // permitted name would appear. Accounts with AccType above 10 are listed whatever their
        // name.
        if (!app.RgAccName.isEmpty())
            accounts += QStringLiteral(" and ") +
                        Parenthesize(QStringLiteral("AccType>10 or ") +
                                     BuildLikeFilter(QStringLiteral("Item_Account.ItemName"), app.RgAccName,
                                                     QStringLiteral("=")));
        shared("SqlAccount").SQLGet(accounts);
    }

    reopen("SqlAccountOption");
    reopen("SqlCkType");

    // Each right is asked for anew and its field overwritten, so nothing of the previous user's
    // rights remains in these fields after a change of user.
    for (const RightField &r : kRights) {
        const bool granted = app.CheckUserPower(str(r.moduleKey), QStringLiteral("acOpen"), false);
        // For BillNDateEdit a granted right stores false and a missing one true; the other rows
        // store the answer as it is.
        app.*r.field = r.negated ? !granted : granted;
    }

    TDataSetQm powers(nullptr, QStringLiteral("SQLPriceRights"));
    ReadUserPowers(QStringLiteral("QmHidePrice"), QString(), powers);
    // Without an open result that has a PowerID column the price flags are left untouched. The
    // same holds for a single flag whose PowerID has no row.
    if (powers.Active() && powers.FindField(QStringLiteral("PowerID")))
        for (const PriceFlag &p : kPriceFlags)
            if (powers.Locate(QStringLiteral("PowerID"), db::Variant(str(p.powerId)), {true, false}))
                QmPower->*p.field = powers.FieldByName(QStringLiteral("IsChecked")).asBoolean();
}

void TSysPublic::QmGetItemDefaultOption()
{
    TQmApplication &app = *QmApplication;

    // From now on the message texts come from the server, not the cached file.
    {
        // The inner block ends the life of this dataset as soon as its packet has been taken over.
        TDataSetQm messages;
        // The module's own connection is preferred; the default one serves when no data module
        // exists.
        messages.RemoteServer = SysData ? &SysData->RODataSnapConnection : DefaultRemoteServer;
        messages.ProviderName = DefaultProviderName;
        messages.SQLGet(QStringLiteral("SELECT ") + QStringLiteral(" * FROM QmMessages"));
        QString error;
        // A packet that cannot be read stops the whole load here, before the message list or an
        // option is touched.
        if (!MessageTableFromPacket(messages.Data(), &error))
            throw db::DataSetError(error);
        // Must run before the GetLangText calls below, which are to see the new texts.
        LoadMessageList();
    }

    QString smsUser = GetOptionStr(QStringLiteral("SMSUserName"));
    const qsizetype at = smsUser.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        // The company id follows the first @ and is cut to 100 characters: "shop@77" gives CorpID
        // "77" and user name "shop". Without an @ the whole text is the user name and CorpID keeps
        // its earlier value.
        QmSMSClient->CorpID = smsUser.mid(at + 1, 100);
        smsUser = smsUser.left(at);
    }
    QmSMSClient->UserName = smsUser;
    QmSMSClient->Password = GetOptionStr(QStringLiteral("SMSPassword"));
    QmSMSClient->UserSign = GetOptionStr(QStringLiteral("SMSUserSign"));
    // An empty option keeps the URL that the client already has. A missing slash at the end is
    // added, so "host/sms" becomes "host/sms/" and a path can be appended directly.
    if (const QString url = GetOptionStr(QStringLiteral("SMSURL")).trimmed(); !url.isEmpty())
        QmSMSClient->URL = url.endsWith(u'/') ? url : url + u'/';
    QmSPayClient->SetServiceURLs(GetOptionStr(QStringLiteral("SPayURL")), GetOptionStr(QStringLiteral("UniPayURL")));

    MyMsgRag = {GetLangText(QStringLiteral("RagCross1")), GetLangText(QStringLiteral("RagCross2")),
                GetLangText(QStringLiteral("RagCross3")), GetLangText(QStringLiteral("RagCross4"))};
    LoadMyMsg();

    // A qint8 holds -128 to 127, so the three display format options must stay within that range.
    app.App_Field_DisplayFormatQty = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatQty")));
    app.App_Field_DisplayFormatPrice = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatPrice")));
    app.App_Field_DisplayFormatAmt = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatAmt")));

    TDataSetQm &options = shared("SqlAccountOption");
    // Pending changes are dropped before the close, so that Open starts from the server's rows and
    // not from edits that were never applied. A set that is not open goes straight to Open.
    if (options.Active()) {
        options.CancelUpdatesEx(true);
        options.Close();
    }
    options.Open();

    // The default warehouse: the user's first restricted one when the account
    // knows it, else the account's default.
    app.QmDeCkbh = app.RgCkbh1.isEmpty() ? app.QmDeCkbh : GetListItem(app.RgCkbh1, 0);
    TDataSetQm ck(nullptr, QStringLiteral("SQLDefaultWarehouse"));
    // One query fetches the wanted warehouse together with its possible substitutes, the rows of
    // CkType 0 that carry a default mark. The Locate below tells which of the two came back.
    OpenSQL(QStringLiteral("SELECT  Key_, DefaID, DefaPOSID FROM CkType Where Key_=:P1 OR (CkType=0 and (DefaID<>0 or "
                           "DefaPosId<>0))"),
            {db::Variant(app.QmDeCkbh)}, &ck);
    // When the key is found, QmDeCkbh stays as it is. When it is not, say "09" without a row, the
    // row with DefaID 1 takes its place, and failing that the first warehouse of CkType 0.
    if (!ck.Locate(QStringLiteral("Key_"), db::Variant(app.QmDeCkbh))) {
        // The user is restricted, but the first entry of his list is empty, so no warehouse can be
        // chosen for him and the load ends with a message.
        if (!app.RgCkbh1.isEmpty() && app.QmDeCkbh.isEmpty())
            RaiseMsg(QStringLiteral("Syslogin_ValidPos3"));
        if (ck.Locate(QStringLiteral("DefaID"), db::Variant(1))) {
            app.QmDeCkbh = ck.FieldByName(QStringLiteral("Key_")).asString();
        } else {
            // The result replaces the rows in ck. IdenCol decides which warehouse is first; an
            // account without a warehouse of CkType 0 ends with an empty default.
            OpenSQL(QStringLiteral("SELECT TOP 1 Key_ FROM CkType Where CkType=0 ORDER BY IdenCol"), &ck);
            app.QmDeCkbh = ck.IsEmpty() ? QString() : ck.FieldByName(QStringLiteral("Key_")).asString();
        }
    }

    DeCloseAppAsk = GetOptionBool(QStringLiteral("CloseAppAsk"));
    RMReportPageNumId = GetLangText(QStringLiteral("SysPublic55"));
    RMReportPageNum = GetLangText(QStringLiteral("SysPublic54"));

    // From here on the tables drive the load: a further option needs a field and one row in the
    // table of its type. These loops stand after the refresh of SqlAccountOption, so they do not
    // read the options of the previous state.
    for (const auto &o : kTextOptions)
        app.*o.field = GetOptionStr(str(o.name));
    for (const auto &o : kBoolOptions)
        app.*o.field = GetOptionBool(str(o.name));
    for (const auto &o : kIntOptions)
        app.*o.field = GetOptionInt(str(o.name));
    for (const auto &o : kFloatOptions)
        app.*o.field = GetOptionFloat(str(o.name));
    // The target is a pointer to a global, so it is written through directly, without the
    // application object.
    for (const GlobalBool &g : kGlobalBools)
        *g.target = GetOptionBool(str(g.name));
    // Not an option: each load sets it back to 1.
    app.PiUseSerialRate = 1.0;
    const int browDays = GetOptionInt(QStringLiteral("QmBrowBillOfDays"));
    // A positive number of days is stored one lower: 30 becomes 29 and 1 becomes 0. Zero and
    // negative values are kept, so an option of 0 and one of 1 both end as 0.
    app.PiQmBrowBillOfDays = browDays > 0 ? browDays - 1 : browDays;
    QmPower->PIBillQtyValidaZero = GetOptionInt(QStringLiteral("BillQtyValidaZero"));
    QmPower->PIBillPriceValidaZero = GetOptionInt(QStringLiteral("BillPriceValidaZero"));
    QmPower->PiBillHpbhStopUse = GetOptionInt(QStringLiteral("BillHpbhStopUse"));
    MyLocale.UseMemo1 = GetOptionBool(QStringLiteral("UseMemo1"));
    MyLocale.UseMemo2 = GetOptionBool(QStringLiteral("UseMemo2"));

    // Asks the database itself for the HpdanBarcodeExt object, so the flag follows the account's
    // database and not a setting.
    app.PiUseBarcodeExt =
        GetSQLValue(QStringLiteral("SELECT  dbo.ObjectExists('HpdanBarcodeExt', 'V')")).toBool();
    app.GetScaleOption();

    // These two are rights of the user and not account options, so they are looked up separately
    // from the tables above.
    app.PiQmMinusStock = app.CheckUserPower(QStringLiteral("QmMinusStock"), QStringLiteral("acOpen"), false);
    app.QmBillAllowAuditingRe =
        app.CheckUserPower(QStringLiteral("QmBillAllowAuditingRe"), QStringLiteral("acOpen"), false);

    // Offline, the two closing dates and the working date keep their values.
    if (MyLocale.isOnline) {
        TDataSetQm balance(nullptr, QStringLiteral("SQLBalanceDates"));
        // The aggregates return one row even when QmBalance is empty, with both columns NULL, and
        // dateOr1900 turns these into the empty date.
        OpenSQL(QStringLiteral("SELECT Min(NDate) as NDateMin, Max(NDate) as NDateMax  FROM QmBalance"), &balance);
        AccountDateMin = dateOr1900(balance.GetFieldValue(QStringLiteral("NDateMin")));
        AccountDateMax = dateOr1900(balance.GetFieldValue(QStringLiteral("NDateMax")));
        // The working date may not lie before the last closing: one that is two weeks older is
        // moved up to it. The empty date of an account without closings is too early to move an
        // ordinary working date.
        if (MyLocale.LoginDate < AccountDateMax)
            MyLocale.LoginDate = AccountDateMax;
    }
    // Every login, change of user and reload of the options ends here.
    app.RenewSession();
}

void TSysPublic::QmBillAuditing(TDataSetQm *SQLMaster, TDataSetQm *SQLDetail,
                                const std::vector<db::ClientDataSet *> &DataSets)
{
    // A master that is already confirmed is not put into edit mode again. The change is not posted
    // here, unlike those of the rows further down.
    if (!SQLMaster->GetFieldValue(QStringLiteral("ISOK")).toBool()) {
        SQLMaster->Edit();
        SQLMaster->SetFieldValue(QStringLiteral("ISOK"), true);
    }
    // The line is remembered by its IdenGuid, because the loop below moves the cursor. Without
    // that field the text stays empty and no line is looked for at the end.
    const QString detailGuid =
        SQLDetail->FindField(QStringLiteral("IdenGuid")) ? SQLDetail->GetFieldValue(QStringLiteral("IdenGuid")).toString()
                                                         : QString();
    // Bound controls would otherwise follow each step of the loop. EnableControls in the guard is
    // the counterpart and must run exactly once.
    SQLDetail->DisableControls();
    // Every path puts the lifted filters back and finds the line again.
    db::ClientDataSet *lifted = nullptr;
    // One pair is enough: a set gets its filter back before the loop turns to the next, so at most
    // one is without it.
    QString liftedFilter;
    // Runs on a normal end and when an Edit or Post throws. It refers to the variables above and
    // therefore has to be declared after them. The filter is put back before the search for the
    // line, so the cursor is set among the rows the user sees, and the controls wake up last.
    const auto restore = qScopeGuard([&] {
        if (lifted) {
            lifted->setFilter(liftedFilter);
            lifted->setFiltered(true);
        }
        if (!detailGuid.isEmpty())
            SQLDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(detailGuid));
        SQLDetail->EnableControls();
    });
    for (db::ClientDataSet *ds : DataSets) {
        // The master was dealt with above, and a set without an ISOK field has nothing to confirm.
        // The detail set is not excluded: when it is in DataSets, its rows are confirmed too.
        if (ds == SQLMaster || !ds->FindField(QStringLiteral("ISOK")))
            continue;
        const QString filter = ds->Filter();
        // Rows hidden by a filter belong to the bill as well; with the filter on, the loop would
        // leave them unconfirmed.
        ds->setFiltered(false);
        ds->setFilter(QString());
        // A set without a filter text needs no restoring, so the guard is not told of it.
        if (!filter.isEmpty()) {
            lifted = ds;
            liftedFilter = filter;
        }
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // Confirmed rows are passed over, so only rows that really change are edited and
            // posted.
            if (ds->FieldByName(QStringLiteral("ISOK")).asBoolean())
                continue;
            ds->Edit();
            ds->FieldByName(QStringLiteral("ISOK")).setValue(db::Variant(true));
            ds->Post();
        }
        ds->First();
        if (!filter.isEmpty()) {
            ds->setFilter(filter);
            ds->setFiltered(true);
            // Tells the guard that this set is finished; it would otherwise set the same filter a
            // second time.
            lifted = nullptr;
        }
    }
}

