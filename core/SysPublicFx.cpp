#include "core/SysPublicFx.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

TSysPublic *SysPublic = nullptr;
TMyMsgRag MyMsgRag;
bool RptRowPrintSize = false;
bool BillRowSizeDesc = false;
bool BillNDateTime = false;
bool QueryNDateTime = false;

namespace {

TQmSMS defaultSMSClient;

// The bill kinds with a document window; the empty class marks a kind that
// has none in this program.
struct BillClass
{
    const char *billName;
    const char *className;
};
const BillClass kBillClasses[] = {
    {"BillJH", "TBillJH"},
    {"BillJHPAY", "TBillJHPay"},
    {"BillJHTH", "TBillJHTH"},
    {"BillPayOther", "TBillPayOther"},
    {"BillPDBILL", "TBillPDBill"},
    {"BillDisCard", "TBillDisCard"},
    {"BillEarnOther", "TBillEarnOther"},
    {"BillCsMachining", "TBillCsMachining"},
    {"BillCsMachProject", "TBillCsMachProject"},
    {"BillCsMachStock", "TBillCsMachStock"},
    {"BillJHQuote", "TBillJHQuote"},
    {"BillJHORDER", "TBillJHOrder"},
    {"BillHpListStru", "TBillHpListStru"},
    {"BillPDMachining", "TBillPDMachining"},
    {"BillDrawHp", "TBillDrawHp"},
    {"BillDrawPlant", ""},
    {"BillDrawReHp", "TBillDrawReHp"},
    {"BillPDMachStock", "TBillPdMachStock"},
    {"BillZZ", "TBillZZ"},
    {"BillPePiecerate", ""},
    {"BillPeReward", ""},
    {"BillPeWage", ""},
    {"BillPOSPS", "TBillPosBill"},
    {"BillPsPromotion", "TBillPosPromotion"},
    {"BillWasteBook", ""},
    {"BillWasteBookGys", ""},
    {"BillXSQuote", "TBillXsQuote"},
    {"BillXSORDER", "TBillXSOrder"},
    {"BillMoveMoney", "TBillMoveMoney"},
    {"BillXS", "TBillXS"},
    {"BillXSPAY", "TBillXsPay"},
    {"BillXSTH", "TBillXSTH"},
    {"BillZC", "TBillZc"},
    {"BillXSADJ", "TBillXsAdj"},
    {"BillJHADJ", "TBillJHAdj"},
};

// Rights copied from the module table into the application object, in the
// order they are checked.
struct RightField
{
    const char *moduleKey;
    bool TQmApplication::*field;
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
    bool *target;
};
const GlobalBool kGlobalBools[] = {
    {"QmBillRowPrintSize", &RptRowPrintSize},
    {"QmBillRowSizeDesc", &BillRowSizeDesc},
    {"BillNDateTime", &BillNDateTime},
    {"QueryNDateTime", &QueryNDateTime},
};

QString str(const char *s)
{
    return QString::fromLatin1(s);
}

TDataSetQm &shared(const char *name)
{
    TDataSetQm *ds = SysDataSet(str(name));
    if (!ds)
        throw db::DataSetError(QStringLiteral("No shared dataset %1").arg(str(name)));
    return *ds;
}

TDataSetQm &reopen(const char *name)
{
    TDataSetQm &ds = shared(name);
    ds.Close();
    ds.Open();
    return ds;
}

// Appends the empty choice of a lookup list; it lives in the local rows only.
void appendEmptyRow(TDataSetQm &ds, const char *keyField, const QString &ckbh = {})
{
    ds.Append();
    ds.SetFieldValue(str(keyField), QString());
    if (!ckbh.isNull() && ds.FindField(QStringLiteral("Ckbh")))
        ds.SetFieldValue(QStringLiteral("Ckbh"), ckbh);
    ds.Post();
}

void sortBy(TDataSetQm &ds, const char *field)
{
    if (ds.FindField(str(field)))
        ds.setIndexFieldNames(str(field));
}

QDateTime dateOr1900(const db::Variant &v)
{
    if (v.isNull())
        return EmptyDate();
    const QDateTime d = v.toQDateTime();
    return d.isValid() ? d : EmptyDate();
}

} // namespace

TQmSMS *QmSMSClient = &defaultSMSClient;

const QString TSysPublic::SaveDialog1Filter = QStringLiteral(
    "Text files (*.txt)|*.TXT|Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|Rich Text Format "
    "(*.rtf)|*.RTF|Microsoft Excel Workbook (*.xls)|*.XLS");

TSysPublic::TSysPublic(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
}

TSysPublic::~TSysPublic()
{
    if (SysPublic == this)
        SysPublic = nullptr;
}

void TSysPublic::SetupUi()
{
    setObjectName(QStringLiteral("SysPublic"));
    struct ActionDef
    {
        QAction *TSysPublic::*slot;
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        const char *hint;
    };
    const ActionDef defs[] = {
        {&TSysPublic::EditCut1, "EditCut1", "剪切(&T)", QKeySequence(QStringLiteral("Ctrl+X")),
         "剪切选定的文本到剪贴板,可以直接按Ctrl+X"},
        {&TSysPublic::EditCopy1, "EditCopy1", "复制(&C)", QKeySequence(QStringLiteral("Ctrl+C")),
         "复制选定的文本到剪贴板,可以直接按Ctrl+C"},
        {&TSysPublic::EditPaste1, "EditPaste1", "粘贴(&P)", QKeySequence(QStringLiteral("Ctrl+V")),
         "粘贴剪切板内容,可以直接按Ctrl+V"},
        {&TSysPublic::EditSelectAll1, "EditSelectAll1", "全选(&A)", QKeySequence(QStringLiteral("Ctrl+A")), ""},
        {&TSysPublic::EditUndo1, "EditUndo1", "撤消(&U)", QKeySequence(QStringLiteral("Ctrl+Z")), ""},
        {&TSysPublic::EditDelete1, "EditDelete1", "&Delete", QKeySequence(QStringLiteral("Del")), ""},
        {&TSysPublic::WindowClose1, "WindowClose1", "关闭(&C)", {}, "Close"},
        {&TSysPublic::WindowCascade1, "WindowCascade1", "层叠(&D)", {}, ""},
        {&TSysPublic::WindowTileHorizontal1, "WindowTileHorizontal1", "横向排列(&H)", {}, ""},
        {&TSysPublic::WindowTileVertical1, "WindowTileVertical1", "纵向排列(&V)", {}, ""},
        {&TSysPublic::WindowMinimizeAll1, "WindowMinimizeAll1", "&Minimize All", {}, ""},
        {&TSysPublic::WindowArrange1, "WindowArrange1", "排列(&A)", {}, ""},
        {&TSysPublic::USESETGRIDFACE, "USESETGRIDFACE", "USESETGRIDFACE", {}, ""},
        {&TSysPublic::USESAVEGRIDFACE, "USESAVEGRIDFACE", "USESAVEGRIDFACE", {}, ""},
        {&TSysPublic::CleaGridSsortMark, "CleaGridSsortMark", "CleaGridSsortMark", {}, ""},
        {&TSysPublic::UserGridSearch, "UserGridSearch", "UserGridSearch", {}, ""},
        {&TSysPublic::UseEditLang, "UseEditLang", "窗体语言", {}, ""},
        {&TSysPublic::ACADDNEW, "ACADDNEW", "ACADDNEW", {}, ""},
        {&TSysPublic::AcDeleRECORD, "AcDeleRECORD", "AcDeleRECORD", {}, ""},
        {&TSysPublic::AcCOPYrecord, "AcCOPYrecord", "AcCOPYrecord", {}, ""},
    };
    for (const ActionDef &d : defs) {
        auto *a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(str(d.name));
        a->setShortcut(d.shortcut);
        a->setShortcutContext(Qt::ApplicationShortcut);
        a->setToolTip(QString::fromUtf8(d.hint));
        a->setStatusTip(QString::fromUtf8(d.hint));
        this->*d.slot = a;
    }
    connect(WindowClose1, &QAction::triggered, this, [this] { WindowClose1Execute(); });
    auto mdiArea = [] { return qApp->activeWindow() ? qApp->activeWindow()->findChild<QMdiArea *>() : nullptr; };
    connect(WindowCascade1, &QAction::triggered, this, [mdiArea] {
        if (QMdiArea *a = mdiArea())
            a->cascadeSubWindows();
    });
    for (QAction *tile : {WindowTileHorizontal1, WindowTileVertical1, WindowArrange1})
        connect(tile, &QAction::triggered, this, [mdiArea] {
            if (QMdiArea *a = mdiArea())
                a->tileSubWindows();
        });
    connect(WindowMinimizeAll1, &QAction::triggered, this, [mdiArea] {
        if (QMdiArea *a = mdiArea())
            for (QMdiSubWindow *w : a->subWindowList())
                w->showMinimized();
    });

    for (QComboBox **box : {&DBComboBoxXSType, &DBComboBoxJHType}) {
        *box = new QComboBox(this);
        (*box)->setVisible(false);
        (*box)->setEnabled(false);
    }
    DBComboBoxXSType->setObjectName(QStringLiteral("DBComboBoxXSType"));
    DBComboBoxJHType->setObjectName(QStringLiteral("DBComboBoxJHType"));

    auto dataSet = [this](const char *name) { return new TDataSetQm(this, str(name)); };
    SqlSelect = dataSet("SqlSelect");
    SqlSelectMx = dataSet("SqlSelectMx");
    SqlSelectUnit = dataSet("SqlSelectUnit");
    SqlSelectUnit->SetCommandText(QStringLiteral("Select * From HpdanUnit  where  hpidenguid =:vParIdenGuid"));
    SqlSelectUnit->setQmAlias(QStringLiteral("PosHpunitSelect"));
    PuSqlUnitBill = dataSet("PuSqlUnitBill");
    PuSqlUnitBill->setQmAlias(QStringLiteral("HpdanUnitBill"));
    SQLRagBill = dataSet("SQLRagBill");
    SQLRagBill->SetCommandText(QStringLiteral(
        "SELECT RowType, BillMxGuid, BillGuid, ColID, ColName, ColId2,c_Col1, c_Col2, c_Col3, c_Col4, c_Col5, c_Col6, "
        "c_Col7, c_Col8, c_Col9, c_Col10, c_Col11, c_Col12, c_Col13, c_Col14, c_Col15, c_Col16,c_Col17,c_Col18, "
        "c_Col19,c_Col20,s_ColSum FROM RagEditC"));
    SQLRagBill->setQmAlias(QStringLiteral("RagEditBill"));
    SQLDBBarcode = dataSet("SQLDBBarcode");
    SqlDBSizePrint = dataSet("SqlDBSizePrint");
    SqlQmModule = dataSet("SqlQmModule");
    SqlQmModule->QmAutoApplyUpdates = true;
    SqlQmModule->AfterOpenEx = [this](TDataSetQm &) { SqlQmModuleAfterOpen(); };
    SqlRptDesi = dataSet("SqlRptDesi");
    for (TDataSetQm *ds : {SqlDBSizePrint, SqlQmModule}) {
        db::FilterOptions fo = ds->filterOptions();
        fo.caseInsensitive = true;
        ds->setFilterOptions(fo);
    }
}

void TSysPublic::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
}

void TSysPublic::AppSettingChange(const QString &)
{
    InitFormatSettings();
}

// ---- server events ------------------------------------------------------------

void TSysPublic::ServerMessage(const QString &vUserFrom, const QString &vMsg, const QString &)
{
    MsgBox(QStringLiteral("From:") + vUserFrom + QStringLiteral("\r\n\r\n") + vMsg, ui::MB_ICONERROR);
}

void TSysPublic::UserLogin(const QString &vUserID)
{
    ShowToolTips(QStringLiteral("Login:") + vUserID, QString(), 4000);
}

void TSysPublic::UserLogout(const QString &) {}

// ---- openers ------------------------------------------------------------------

const TFormClass *TSysPublic::QmBillNo2Class(const QString &SBillNo)
{
    if (SBillNo.isEmpty())
        return nullptr;
    TDataSetQm &bills = shared("SqlBillID");
    if (!bills.Active())
        bills.Open();
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    if (!bills.Locate(QStringLiteral("BillNoLeft2"), db::Variant(SBillNo.left(2)), nocase))
        return nullptr;
    const QString billName = bills.GetFieldValue(QStringLiteral("BillName")).toString();
    QString className;
    for (const BillClass &b : kBillClasses)
        if (billName.compare(str(b.billName), Qt::CaseInsensitive) == 0)
            className = str(b.className);
    const TFormClass *cls = className.isEmpty() ? nullptr : FindFormClass(className);
    if (!cls) {
        ShowStatusText(SBillNo + QStringLiteral(" Not Found Formclasses!!!!!"));
        return nullptr;
    }
    const QString formName =
        className.compare(QLatin1Char('T') + billName, Qt::CaseInsensitive) == 0 ? QString() : billName;
    PendingBillNo = SBillNo;
    QmApplication->OpenForm(*cls, formName, 6, true);
    return cls;
}

TQmForm *TSysPublic::QmItemByName(const QString &vFormName, quint8 vPowerType)
{
    return QmApplication->OpenForm(QStringLiteral("TQmItemData"), vFormName, vPowerType, true);
}

// ---- type boxes ------------------------------------------------------------------

void TSysPublic::fillTypeBox(QComboBox *box, QStringList &keys, const QStringList &values)
{
    box->clear();
    keys.clear();
    for (const QString &v : values) {
        box->addItem(v);
        keys << v;
    }
    box->addItem(QString());
    keys << QString();
}

void TSysPublic::InitDBComboBoxXSType()
{
    TDataSetQm &types = reopen("SQLXSType");
    QStringList values;
    for (types.First(); !types.Eof(); types.Next())
        values << types.GetFieldValue(QStringLiteral("ItemBh")).toString();
    fillTypeBox(DBComboBoxXSType, XSTypeKeyItems, values);
}

void TSysPublic::InitDBComboBoxJHType()
{
    db::DataSet *scratch = SQLDataSets[0];
    OpenSQL(QStringLiteral("Select JHTypeBh From Item_JHType"));
    QStringList values;
    for (scratch->First(); !scratch->Eof(); scratch->Next())
        values << scratch->FieldByName(QStringLiteral("JHTypeBh")).asString();
    fillTypeBox(DBComboBoxJHType, JHTypeKeyItems, values);
    scratch->Close();
}

void TSysPublic::WindowClose1Execute()
{
    QWidget *active = QApplication::activeWindow();
    auto *form = qobject_cast<TQmForm *>(active);
    if (form && !form->IsMDIChild()) {
        form->SetModalResult(ui::IDCANCEL);
        form->close();
        return;
    }
    QMdiArea *area = active ? active->findChild<QMdiArea *>() : nullptr;
    if (!area || !area->activeSubWindow())
        return;
    area->activeSubWindow()->close();
}

QString TSysPublic::ModuleText(const db::ClientDataSet &module)
{
    QString text = module.FieldByName(QStringLiteral("Text")).asString();
    if (!MyLocale.Chinese) {
        const db::Field *own = module.FindField(QStringLiteral("Text") + QString::number(MyLocale.LangID));
        if (own && !own->asString().isEmpty())
            text = own->asString();
    }
    return MyLocale.ChineseTrad ? ToTraditional(text) : text;
}

void TSysPublic::SqlQmModuleAfterOpen()
{
    db::Field *f = SqlQmModule->FindField(QStringLiteral("Text"));
    if (!f)
        return;
    TDataSetQm *module = SqlQmModule;
    f->OnGetText = [module](db::Field &, QString &text, bool) { text = ModuleText(*module); };
}

// ---- session loaders ---------------------------------------------------------------

void TSysPublic::QmOpenDefaultData()
{
    TQmApplication &app = *QmApplication;
    for (const char *name : {"SqlColor", "SqlSize", "SQLSMS", "SQLDept"})
        reopen(name);

    TDataSetQm &sales = reopen("SqlSales");
    appendEmptyRow(sales, "Rybh", GetListItem(app.RgCkbh1, 0));
    sales.FilterDisable();
    if (!app.RgCkbh1.isEmpty() && sales.FindField(QStringLiteral("Ckbh")))
        sales.FilterEnable(BuildLikeFilter(QStringLiteral("Ckbh"), app.RgCkbh1, QStringLiteral("=")));

    sortBy(reopen("SqlHpSex"), "IdenCol");
    TDataSetQm &range = reopen("SqlHpRange");
    sortBy(range, "IdenCol");
    appendEmptyRow(range, "ItemBh");
    range.First();
    TDataSetQm &brand = reopen("SqlHpBrand");
    appendEmptyRow(brand, "ItemBh");
    brand.First();

    reopen("SqlBillID");
    reopen("SqlPosBillPages");
    InitDBComboBoxJHType();
    InitDBComboBoxXSType();

    if (OpenSQL(QStringLiteral("Select CorpName,MainTitle from QmAccountinfo")) > 0) {
        const QString title = SQLDataSets[0]->GetFieldValue(QStringLiteral("MainTitle")).toString();
        if (!title.isEmpty())
            MyLocale.AppTitle = title;
        MyLocale.AccountCorpName = SQLDataSets[0]->GetFieldValue(QStringLiteral("CorpName")).toString();
    }

    if (MyLocale.isOnline) {
        QString users = QStringLiteral("SELECT UserID, UserName FROM UserInfo");
        if (!app.RgCkbh1.isEmpty())
            users += QStringLiteral(" WHERE ") +
                     BuildLikeFilter(QStringLiteral("UserInfo.RgCkbh1"), app.RgCkbh1, QStringLiteral("LikeLeft"));
        TDataSetQm &userInfo = shared("SqlUserInfo");
        userInfo.FilterDisable();
        userInfo.SQLGet(users);
        appendEmptyRow(userInfo, "UserID");
        userInfo.setIndexFieldNames(QStringLiteral("UserID"));

        reopen("SqlMemo");
        reopen("SqlFkFs");

        QString accounts = QStringLiteral("SELECT ") + QStringLiteral(" * FROM Item_Account Where StopUse=0 ");
        if (!app.RgAccName.isEmpty())
            accounts += QStringLiteral(" and ") +
                        Parenthesize(QStringLiteral("AccType>10 or ") +
                                     BuildLikeFilter(QStringLiteral("Item_Account.ItemName"), app.RgAccName,
                                                     QStringLiteral("=")));
        shared("SqlAccount").SQLGet(accounts);
    }

    reopen("SqlAccountOption");
    reopen("SqlCkType");

    for (const RightField &r : kRights) {
        const bool granted = app.CheckUserPower(str(r.moduleKey), QStringLiteral("acOpen"), false);
        app.*r.field = r.negated ? !granted : granted;
    }

    app.CheckUserPower(QStringLiteral("QmHidePrice"), QString(), false);
    db::DataSet &powers = *SQLDataSets[1];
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
        TDataSetQm messages;
        messages.RemoteServer = SysData ? &SysData->RODataSnapConnection : DefaultRemoteServer;
        messages.ProviderName = DefaultProviderName;
        messages.SQLGet(QStringLiteral("SELECT ") + QStringLiteral(" * FROM QmMessages"));
        QString error;
        if (!MessageTableFromPacket(messages.Data(), &error))
            throw db::DataSetError(error);
        LoadMessageList();
    }

    QString smsUser = GetOptionStr(QStringLiteral("SMSUserName"));
    const qsizetype at = smsUser.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        QmSMSClient->CorpID = smsUser.mid(at + 1, 100);
        smsUser = smsUser.left(at);
    }
    QmSMSClient->UserName = smsUser;
    QmSMSClient->Password = GetOptionStr(QStringLiteral("SMSPassword"));
    QmSMSClient->UserSign = GetOptionStr(QStringLiteral("SMSUserSign"));

    MyMsgRag = {GetLangText(QStringLiteral("RagCross1")), GetLangText(QStringLiteral("RagCross2")),
                GetLangText(QStringLiteral("RagCross3")), GetLangText(QStringLiteral("RagCross4"))};
    LoadMyMsg();

    app.App_Field_DisplayFormatQty = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatQty")));
    app.App_Field_DisplayFormatPrice = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatPrice")));
    app.App_Field_DisplayFormatAmt = qint8(GetOptionInt(QStringLiteral("App_Field_DisplayFormatAmt")));

    TDataSetQm &options = shared("SqlAccountOption");
    if (options.Active()) {
        options.CancelUpdatesEx(true);
        options.Close();
    }
    options.Open();

    // The default warehouse: the user's first restricted one when the account
    // knows it, else the account's default.
    app.QmDeCkbh = app.RgCkbh1.isEmpty() ? app.QmDeCkbh : GetListItem(app.RgCkbh1, 0);
    OpenSQL(QStringLiteral("SELECT  Key_, DefaID, DefaPOSID FROM CkType Where Key_=:P1 OR (CkType=0 and (DefaID<>0 or "
                           "DefaPosId<>0))"),
            {db::Variant(app.QmDeCkbh)});
    db::DataSet &ck = *SQLDataSets[0];
    if (!ck.Locate(QStringLiteral("Key_"), db::Variant(app.QmDeCkbh))) {
        if (!app.RgCkbh1.isEmpty() && app.QmDeCkbh.isEmpty())
            RaiseMsg(QStringLiteral("Syslogin_ValidPos3"));
        if (ck.Locate(QStringLiteral("DefaID"), db::Variant(1))) {
            app.QmDeCkbh = ck.FieldByName(QStringLiteral("Key_")).asString();
        } else {
            OpenSQL(QStringLiteral("SELECT TOP 1 Key_ FROM CkType Where CkType=0 ORDER BY IdenCol"));
            app.QmDeCkbh = ck.IsEmpty() ? QString() : ck.FieldByName(QStringLiteral("Key_")).asString();
        }
    }

    DeCloseAppAsk = GetOptionBool(QStringLiteral("CloseAppAsk"));
    RMReportPageNumId = GetLangText(QStringLiteral("SysPublic55"));
    RMReportPageNum = GetLangText(QStringLiteral("SysPublic54"));

    for (const auto &o : kTextOptions)
        app.*o.field = GetOptionStr(str(o.name));
    for (const auto &o : kBoolOptions)
        app.*o.field = GetOptionBool(str(o.name));
    for (const auto &o : kIntOptions)
        app.*o.field = GetOptionInt(str(o.name));
    for (const auto &o : kFloatOptions)
        app.*o.field = GetOptionFloat(str(o.name));
    for (const GlobalBool &g : kGlobalBools)
        *g.target = GetOptionBool(str(g.name));
    app.PiUseSerialRate = 1.0;
    const int browDays = GetOptionInt(QStringLiteral("QmBrowBillOfDays"));
    app.PiQmBrowBillOfDays = browDays > 0 ? browDays - 1 : browDays;
    QmPower->PIBillQtyValidaZero = GetOptionInt(QStringLiteral("BillQtyValidaZero"));
    QmPower->PIBillPriceValidaZero = GetOptionInt(QStringLiteral("BillPriceValidaZero"));
    QmPower->PiBillHpbhStopUse = GetOptionInt(QStringLiteral("BillHpbhStopUse"));
    MyLocale.UseMemo1 = GetOptionBool(QStringLiteral("UseMemo1"));
    MyLocale.UseMemo2 = GetOptionBool(QStringLiteral("UseMemo2"));

    app.PiUseBarcodeExt =
        GetSQLValue(QStringLiteral("SELECT  dbo.ObjectExists('HpdanBarcodeExt', 'V')")).toBool();
    app.GetScaleOption();

    app.PiQmMinusStock = app.CheckUserPower(QStringLiteral("QmMinusStock"), QStringLiteral("acOpen"), false);
    app.QmBillAllowAuditingRe =
        app.CheckUserPower(QStringLiteral("QmBillAllowAuditingRe"), QStringLiteral("acOpen"), false);

    if (MyLocale.isOnline) {
        OpenSQL(QStringLiteral("SELECT Min(NDate) as NDateMin, Max(NDate) as NDateMax  FROM QmBalance"));
        AccountDateMin = dateOr1900(SQLDataSets[0]->GetFieldValue(QStringLiteral("NDateMin")));
        AccountDateMax = dateOr1900(SQLDataSets[0]->GetFieldValue(QStringLiteral("NDateMax")));
        if (MyLocale.LoginDate < AccountDateMax)
            MyLocale.LoginDate = AccountDateMax;
    }
}

void TSysPublic::QmBillAuditing(TDataSetQm *SQLMaster, TDataSetQm *SQLDetail,
                                const std::vector<db::ClientDataSet *> &DataSets)
{
    if (!SQLMaster->GetFieldValue(QStringLiteral("ISOK")).toBool()) {
        SQLMaster->Edit();
        SQLMaster->SetFieldValue(QStringLiteral("ISOK"), true);
    }
    const QString detailGuid =
        SQLDetail->FindField(QStringLiteral("IdenGuid")) ? SQLDetail->GetFieldValue(QStringLiteral("IdenGuid")).toString()
                                                         : QString();
    SQLDetail->DisableControls();
    // Every path puts the lifted filters back and finds the line again.
    struct Restore
    {
        TDataSetQm *detail;
        const QString &guid;
        db::ClientDataSet *lifted = nullptr;
        QString filter;
        ~Restore()
        {
            if (lifted) {
                lifted->setFilter(filter);
                lifted->setFiltered(true);
            }
            if (!guid.isEmpty())
                detail->Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
            detail->EnableControls();
        }
    } restore{SQLDetail, detailGuid, nullptr, QString()};
    for (db::ClientDataSet *ds : DataSets) {
        if (ds == SQLMaster || !ds->FindField(QStringLiteral("ISOK")))
            continue;
        const QString filter = ds->Filter();
        ds->setFiltered(false);
        ds->setFilter(QString());
        if (!filter.isEmpty()) {
            restore.lifted = ds;
            restore.filter = filter;
        }
        for (ds->First(); !ds->Eof(); ds->Next()) {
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
            restore.lifted = nullptr;
        }
    }
}

// ---- instance and wiring ---------------------------------------------------------------

TSysPublic *CreateSysPublic(QWidget *owner)
{
    if (!SysPublic)
        SysPublic = CreateForm(new TSysPublic(owner));
    return SysPublic;
}

void SysPublicInitialize()
{
    InstallQmApplyUpdates();
}

void SysPublicFinalize()
{
    delete SysPublic;
    SysPublic = nullptr;
}

void InstallQmAppDataAccess()
{
    TQmAppDataAccess access;
    access.SQLDataSet = [](int index) -> db::ClientDataSet & { return *SQLDataSets.at(size_t(index)); };
    access.OpenSQL = [](db::ClientDataSet &ds, const QString &sql, const QVariantList &params) {
        TVarArray values;
        for (const QVariant &v : params) {
            switch (v.typeId()) {
            case QMetaType::UnknownType: values.push_back(db::Variant()); break;
            case QMetaType::Bool: values.push_back(db::Variant(v.toBool())); break;
            case QMetaType::Int: values.push_back(db::Variant(v.toInt())); break;
            case QMetaType::LongLong: values.push_back(db::Variant(qint64(v.toLongLong()))); break;
            case QMetaType::Double: values.push_back(db::Variant(v.toDouble())); break;
            default: values.push_back(db::Variant(v.toString())); break;
            }
        }
        return OpenSQL(sql, values, &ds);
    };
    access.ServerDate = [] { return db::Variant(db::DateTime{QmServerTime()}).toQDateTime(); };
    access.WriteSysLog = [](const QString &description, const QString &logType, const QString &module) {
        WriteSysLog(description, logType, module);
    };
    SetQmAppDataAccess(std::move(access));
}

TQmForm *QmQueryByName(const QString &DBName, QObject *QueryExp, int PowerType, const QString &WhereEx,
                       const QString &SearchText)
{
    Q_UNUSED(QueryExp);
    Q_UNUSED(WhereEx);
    Q_UNUSED(SearchText);
    TDataSetQm info;
    info.ProviderName = DefaultProviderName;
    info.RemoteServer = DefaultRemoteServer;
    if (info.SQLGet(QStringLiteral("Select * From QmDBSetInfo Where DbName=:P1"), {db::Variant(DBName)}) == 0)
        return nullptr;
    QString caption;
    if (!MyLocale.Chinese && info.FindField(QStringLiteral("DBCaption") + QString::number(MyLocale.LangID)))
        caption = info.GetFieldValue(QStringLiteral("DBCaption") + QString::number(MyLocale.LangID)).toString();
    if (caption.isEmpty())
        caption = info.GetFieldValue(QStringLiteral("DBCaption")).toString();
    if (caption.contains(QLatin1Char('.')))
        caption = caption.mid(caption.indexOf(QLatin1Char('.')) + 1);
    PendingFormCaption = MyLocale.ChineseTrad ? ToTraditional(caption) : caption;
    return QmApplication->OpenForm(QStringLiteral("TQmQuery"), DBName, PowerType, true);
}

TQmForm *QmQueryByNameModal(const QString &DBName, const QString &WhereEx, const QString &SearchText)
{
    return QmQueryByName(DBName, nullptr, 0, WhereEx, SearchText);
}
