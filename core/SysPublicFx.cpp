/*
 * Builds a shared form that lends actions, type boxes and datasets to other windows, and turns
 * bill numbers, list names and query names into open windows. SetupUi creates the components, so
 * whatever uses them has to run after it. The openers look a key up in a dataset, choose a class
 * or caption, leave the details in a pending global and then ask QmApplication for the window. One
 * global pointer gives access to the form: CreateSysPublic fills it, and the destructor clears it.
 * Captions and texts follow MyLocale throughout, falling back to the base column when the language
 * has none.
 */
#include "core/SysPublicFx.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysDataSets.h"
#include "core/SysPublicSupport.h"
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

// The bill kinds with a document window; the empty class marks a kind that
// has none in this program.
struct BillClass
{
    // Matched without regard to case against the BillName column, so the spelling here may differ
    // from the data in case but in nothing else.
    const char *billName;
    const char *className;
};
// QmBillNo2Class searches this table, and a bill kind missing from it is treated like one with an
// empty class: no window, only a status text. A new bill window therefore needs a row here as well
// as a class that FindFormClass can find.
const BillClass kBillClasses[] = {
    {"BillJH", "TBillJH"},
    {"BillJHPAY", "TBillJHPay"},
    {"BillJHTH", "TBillJHTH"},
    {"BillPayOther", "TBillPayOther"},
    {"BillPDBILL", "TBillPDBill"},
    {"BillDisCard", "TBillDisCard"},
    {"BillJHPrint", "TBillJHPrint"},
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
    {"BillPePiecerate", "TBillPePieceRate"},
    {"BillPeReward", "TBillPeReward"},
    {"BillPeWage", "TBillPeWage"},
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
    {"BillHPPriceADJ", "TBillHPPriceADJ"},
};

} // namespace

using namespace syspublic;

const QString TSysPublic::SaveDialog1Filter = QStringLiteral(
    "Text files (*.txt)|*.TXT|Comma separated values (*.csv)|*.CSV|HTML file (*.htm)|*.HTM|Rich Text Format "
    "(*.rtf)|*.RTF|Microsoft Excel Workbook (*.xls)|*.XLS");

TSysPublic::TSysPublic(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
}

TSysPublic::~TSysPublic()
{
    // The owner may delete the form before SysPublicFinalize runs. Clearing the global here leaves
    // that later delete a null pointer, which is harmless. The comparison keeps a second instance
    // from clearing the pointer to the registered one.
    if (SysPublic == this)
        SysPublic = nullptr;
}

void TSysPublic::SetupUi()
{
    setObjectName(QStringLiteral("SysPublic"));
    struct ActionDef
    {
        // A pointer to member: it lets one loop create every action and still store each in its
        // own field of the form.
        QAction *TSysPublic::*slot;
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        const char *hint;
    };
    // An empty key sequence in a row means the action has no shortcut. A new action needs a field
    // in the class and a row here, otherwise its pointer stays null.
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
        // The default context would tie the key to the window that holds the action, while these
        // actions are meant to be shared among windows.
        a->setShortcutContext(Qt::ApplicationShortcut);
        a->setToolTip(QString::fromUtf8(d.hint));
        a->setStatusTip(QString::fromUtf8(d.hint));
        // The fields are null until this assignment, so the connect calls below have to stay after
        // the loop.
        this->*d.slot = a;
    }
    connect(WindowClose1, &QAction::triggered, this, [this] { WindowClose1Execute(); });
    // The area is looked up each time an action fires, not once during setup, so the command
    // applies to whichever window is active then. With no active window, or none containing an MDI
    // area, the result is null and the action does nothing.
    auto mdiArea = [] { return qApp->activeWindow() ? qApp->activeWindow()->findChild<QMdiArea *>() : nullptr; };
    connect(WindowCascade1, &QAction::triggered, this, [mdiArea] {
        if (QMdiArea *a = mdiArea())
            a->cascadeSubWindows();
    });
    // QMdiArea has a single tiling call with no direction, so all three actions lead to the same
    // layout.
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
    // The statement is only stored here. The parameter vParIdenGuid has to be given a value before
    // the dataset is opened.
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
    // Opening can create the field objects anew, so the text handler is attached after each open
    // instead of once during setup.
    SqlQmModule->AfterOpenEx = [this](TDataSetQm &) { SqlQmModuleAfterOpen(); };
    SqlRptDesi = dataSet("SqlRptDesi");
    for (TDataSetQm *ds : {SqlDBSizePrint, SqlQmModule}) {
        // The options are read, changed and written back so that the other filter options of the
        // dataset keep their values.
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
    // Works in three steps: the first two characters of the number give the bill name, the table
    // gives the class name, and FindFormClass gives the class. Failing at the first step returns
    // null silently, while failing at the later ones also shows a status text. The return value is
    // the class, not the opened window.
    if (SBillNo.isEmpty())
        return nullptr;
    TDataSetQm &bills = shared("SqlBillID");
    if (!bills.Active())
        bills.Open();
    // Letter case in the prefix is ignored, so a number starting with "xs" finds a row whose
    // BillNoLeft2 is "XS".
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
    // The form name is passed only when the class name does not already imply it. BillXSQuote with
    // TBillXsQuote differs only in case, so the name stays empty; BillPOSPS with TBillPosBill
    // really differs, so "BillPOSPS" is passed along.
    const QString formName =
        className.compare(QLatin1Char('T') + billName, Qt::CaseInsensitive) == 0 ? QString() : billName;
    // OpenForm has no parameter for the number, so it has to be in place before the call for the
    // window to find it while opening.
    PendingBillNo = SBillNo;
    QmApplication->OpenForm(*cls, formName, 6, true);
    return cls;
}

TQmForm *TSysPublic::QmItemByName(const QString &vFormName, quint8 vPowerType)
{
    // All master lists share one window class, and the form name alone tells them apart.
    return QmApplication->OpenForm(QStringLiteral("TQmItemData"), vFormName, vPowerType, true);
}

// ---- type boxes ------------------------------------------------------------------

void TSysPublic::fillTypeBox(QComboBox *box, QStringList &keys, const QStringList &values)
{
    // The box and the key list must stay parallel: the key at index i belongs to the item at index
    // i. Both are emptied first, so a refill does not add duplicates. Values A and B give three
    // entries, with the blank one at index 2, which lets a document choose no type.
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
    // This dataset lives only for the duration of the call, so the values are copied into a list
    // before the box is filled.
    TDataSetQm types(nullptr, QStringLiteral("SQLJHType"));
    OpenSQL(QStringLiteral("Select JHTypeBh From Item_JHType"), &types);
    QStringList values;
    for (types.First(); !types.Eof(); types.Next())
        values << types.FieldByName(QStringLiteral("JHTypeBh")).asString();
    fillTypeBox(DBComboBoxJHType, JHTypeKeyItems, values);
}

void TSysPublic::WindowClose1Execute()
{
    // A child window inside an MDI area is not a top-level window, so activeWindow reports the
    // main window around it. That gives two cases: a standalone form is closed directly, otherwise
    // the active child of the area is closed.
    QWidget *active = QApplication::activeWindow();
    auto *form = qobject_cast<TQmForm *>(active);
    if (form && !form->IsMDIChild()) {
        // The result is set before closing so that a caller waiting in ShowModal gets a cancel.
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
        // The column name is built from the language number: a LangID of 7 reads Text7. If that
        // column is absent or empty, the base Text column is kept, so a module without a
        // translation still has a caption.
        const db::Field *own = module.FindField(QStringLiteral("Text") + QString::number(MyLocale.LangID));
        if (own && !own->asString().isEmpty())
            text = own->asString();
    }
    // Conversion comes last, so it applies to whichever text was chosen above.
    return MyLocale.ChineseTrad ? ToTraditional(text) : text;
}

void TSysPublic::SqlQmModuleAfterOpen()
{
    db::Field *f = SqlQmModule->FindField(QStringLiteral("Text"));
    // A result set without a Text column is accepted and simply gets no handler.
    if (!f)
        return;
    TDataSetQm *module = SqlQmModule;
    f->OnGetText = [module](db::Field &, QString &text, bool) { text = ModuleText(*module); };
}

// ---- instance and wiring ---------------------------------------------------------------

TSysPublic *CreateSysPublic(QWidget *owner)
{
    // The owner matters only on the call that creates the form; later calls ignore it.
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

TQmForm *QmQueryByName(const QString &DBName, QObject *QueryExp, int PowerType, const QString &WhereEx,
                       const QString &SearchText)
{
    // An installed opener takes over completely, and none of the lookup or condition handling
    // below runs.
    if (QmQueryOpener)
        return QmQueryOpener(DBName, QueryExp, PowerType, WhereEx, SearchText);
    TDataSetQm info;
    info.ProviderName = DefaultProviderName;
    info.RemoteServer = DefaultRemoteServer;
    if (info.SQLGet(QStringLiteral("Select * From QmDBSetInfo Where DbName=:P1"), {db::Variant(DBName)}) == 0)
        return nullptr;
    QString caption;
    // The translated caption column may not exist, so it is checked before being read. A missing
    // or empty one leads to DBCaption below.
    if (!MyLocale.Chinese && info.FindField(QStringLiteral("DBCaption") + QString::number(MyLocale.LangID)))
        caption = info.GetFieldValue(QStringLiteral("DBCaption") + QString::number(MyLocale.LangID)).toString();
    if (caption.isEmpty())
        caption = info.GetFieldValue(QStringLiteral("DBCaption")).toString();
    // Drops a prefix up to and including the first dot: "12.Sales" becomes "Sales", while
    // "1.2.Stock" becomes "2.Stock".
    if (caption.contains(QLatin1Char('.')))
        caption = caption.mid(caption.indexOf(QLatin1Char('.')) + 1);
    // Set before OpenForm, which has no caption parameter.
    PendingFormCaption = MyLocale.ChineseTrad ? ToTraditional(caption) : caption;
    TQmForm *form = QmApplication->OpenForm(QStringLiteral("TQmQuery"), DBName, PowerType, true);
    // The cast gives null both for a missing QueryExp and for an object of another type. Without
    // usable conditions and without extra WHERE text, the window is returned as opened and the
    // query is not executed from here.
    auto *given = dynamic_cast<TQmQueryExp *>(QueryExp);
    if (!form || (!given && WhereEx.isEmpty()))
        return form;
    // The window runs with the caller's conditions: the values of its
    // condition rows, and the extra WHERE text after the window's own.
    TQmQueryExp *exp = nullptr;
    // The object name alone does not prove the type, so the search goes on until a child with that
    // name also passes the cast.
    for (QObject *child : form->findChildren<QObject *>(QStringLiteral("QmQueryExp")))
        if ((exp = dynamic_cast<TQmQueryExp *>(child)))
            break;
    if (!exp || !exp->DataSet)
        return form;
    TDataSetQm *rows = exp->DataSet->StruFilter();
    if (given && given->StruFilter && given->StruFilter->Active() && rows) {
        // The caller's filter is switched off during the copy so that it cannot hide condition
        // rows, then put back so the caller's own view is unchanged.
        const bool wasFiltered = given->StruFilter->Filtered();
        given->StruFilter->setFiltered(false);
        rows->SetData(given->StruFilter->Data());
        given->StruFilter->setFiltered(wasFiltered);
    }
    // The property also marks that the handler is already wrapped. If OpenForm hands back a window
    // used before, wrapping again would make the previous wrapper count as the window's own
    // condition, and the caller's text would be added twice. The check therefore has to come
    // before the property is set below.
    if (!exp->property("callerWhereEx").isValid()) {
        auto own = exp->OnGetWhereEx;
        exp->OnGetWhereEx = [own, exp](QObject *sender) {
            const QString mine = own ? own(sender) : QString();
            const QString caller = exp->property("callerWhereEx").toString();
            if (caller.isEmpty())
                return mine;
            // AND binds tighter than OR in SQL, so the caller's text goes through Parenthesize
            // before being joined. If only one side has text, it is returned without the joining
            // "and".
            return mine.isEmpty() ? caller : mine + QStringLiteral(" and ") + Parenthesize(caller);
        };
    }
    // Written on each call that gets this far, even with an empty text, so conditions from an
    // earlier call do not linger. The wrapper reads the property when it runs, which is why
    // updating it is enough.
    exp->setProperty("callerWhereEx", WhereEx);
    // Runs last because the condition rows and the WHERE text must both be in place when the query
    // executes.
    exp->DoExecute(form);
    return form;
}

TQmForm *QmQueryByNameModal(const QString &DBName, const QString &WhereEx, const QString &SearchText)
{
    TQmForm *form = QmQueryByName(DBName, nullptr, 0, WhereEx, SearchText);
    // An MDI child is already shown within the main window and is returned without waiting; other
    // windows block here until they are closed.
    if (form && !form->IsMDIChild())
        form->ShowModal();
    return form;
}
