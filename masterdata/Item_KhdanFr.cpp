/*
 * Runs the customer list and, under another name, the member list: one item grid with its field
 * panel, plus pages of contacts and addresses that follow the current row. SetupUi builds widgets
 * and datasets; FormCreate then reads options and powers and sets the page commands and master
 * keys before the base class starts. Two hidden price combos, filled on the first column set-up,
 * feed the pick lists of grid and panel as well as the defaults of new records. During editing,
 * dataset events prefix codes, keep totals in step and lock key fields of records whose ItemType
 * is above 10.
 */
#include "masterdata/Item_KhdanFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmUserPowers.h"
#include "core/SysPublicFx.h"
#include "core//QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "masterdata/Item_KhdanEditFr.h"
#include "masterdata/Item_KhdanRules.h"
#include "documents/MasterDataWidgets.h"
#include "documents/QmItemDataPanel.h"
#include "platform/db/FieldValues.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldHandle.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TItemValueList priceTypeXSList()
{
    return ItemValueList(QStringLiteral("QmBillData_PriceTypeXS"), "0;1;2;3;4;5;11;12;13;14;20");
}

TItemValueList priceTraceList()
{
    return ItemValueList(QStringLiteral("QmBillData_PriceTraceXS"), "201;202;203;205;208;211;209;200;");
}

// The value lists as the two combos hold them now.
TItemValueList comboList(const TDBComboBoxQm *combo)
{
    TItemValueList list;
    for (int i = 0; i < combo->count(); ++i)
        list.Items << combo->itemText(i);
    // Items and Keys are parallel: entry i of one belongs to entry i of the other, so the combo's
    // texts and KeyItems must be changed together.
    list.Keys = combo->KeyItems;
    return list;
}

void setComboKey(TDBComboBoxQm *combo, const QString &key)
{
    // An unknown key gives index -1, which leaves the combo without a selection; SqlItemNewRecord
    // falls back to the first entry for the price type.
    combo->setCurrentIndex(int(combo->KeyItems.indexOf(key)));
}

}  // namespace

TItem_Khdan::TItem_Khdan(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("客户资料"));
}

// Creates a page's dataset together with the data source that ties it to the grid. The server
// connection is set later, in FormCreate.
TDataSetQm *TItem_Khdan::pageDataSet(const char *name, const char *alias, TDBGridQm *grid)
{
    auto *ds = new TDataSetQm(this, QLatin1String(name));
    ds->ProviderName = QStringLiteral("DSPDBSrv");
    ds->setQmAlias(QLatin1String(alias));
    auto *source = new TDataSourceQm(this);
    source->setDataSet(ds);
    grid->setDataSource(source);
    return ds;
}

// A page that is one grid.
TDBGridQm *TItem_Khdan::pageGrid(QWidget *page, const char *name)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TDBGridQm(page);
    grid->setObjectName(QLatin1String(name));
    layout->addWidget(grid);
    return grid;
}

void TItem_Khdan::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("KHDAN"));
    // Both combos are created hidden. They act as holders of the value lists and defaults that the
    // column set-up and SqlItemNewRecord read.
    static const kit::FieldRow<TItem_Khdan> combos[] = {
        {"QmLabelPriceType", "默认价格", kit::into<&TItem_Khdan::QmLabelPriceType>, "DBComboBoxPriceType",
         kit::into<&TItem_Khdan::DBComboBoxPriceType>, nullptr, 0, 0, kit::Hidden},
        {"QmLabelPriceTrace", "价格跟踪", kit::into<&TItem_Khdan::QmLabelPriceTrace>, "DBComboBoxPriceTrace",
         kit::into<&TItem_Khdan::DBComboBoxPriceTrace>, nullptr, 0, 0, kit::Hidden},
    };
    kit::Fields(*this, combos, kit::Place{QmPanelSearch, QmPanelSearchLayout}, nullptr);
    auto *top = static_cast<QHBoxLayout *>(QmPanelTop->layout());
    static const kit::ButtonRow<TItem_Khdan> bar[] = {
        {"QmBtnSMS", "发送短信", kit::into<&TItem_Khdan::QmBtnSMS>, kit::NotDefault},
        {"QmBtnBat", "批量会员", kit::into<&TItem_Khdan::QmBtnBat>, kit::NotDefault},
    };
    kit::Buttons(*this, bar, {QmPanelTop, top, top->indexOf(QmBtnExit)});
    static const kit::ButtonRow<TItem_Khdan> memo[] = {
        {"QmBtnJFClea", "积分清零", kit::into<&TItem_Khdan::QmBtnJFClea>, kit::NotDefault},
    };
    kit::Buttons(*this, memo, {TabSheetMemo, static_cast<QBoxLayout *>(TabSheetMemo->layout())});

    TabSheetCont = AddTabPage(PageControl1, "TabSheetCont", QStringLiteral("联系人"));
    DBGridCont = pageGrid(TabSheetCont, "DBGridCont");
    SQLCont = pageDataSet("SQLCont", "KhdanCont", DBGridCont);
    TabSheetAddr = AddTabPage(PageControl1, "TabSheetAddr", QStringLiteral("送货地址"));
    DBGridAddr = pageGrid(TabSheetAddr, "DBGridAddr");
    SqlAddr = pageDataSet("SqlAddr", "KhdanAddr", DBGridAddr);
    // The address page has a fixed command filtered by :IdenGuid, whereas the contacts page gets
    // its command from GetDBSetSQL in FormCreate.
    SqlAddr->setCommandSQL(QStringLiteral("Select * from khdanAddr Where LinkGuid=:IdenGuid"));
    SqlAddr->SetCommandText(SqlAddr->CommandSQL());
    setupCare();

    static const kit::LookupRow<TItem_Khdan> lookups[] = {
        {"QmSelectBoxYwbh", &TItem_Khdan::QmSelectBoxYwbh, "rydan", "rybh", "rymc", "RYDANSELECT", "Deywbh", " IsSales=1"},
    };
    kit::Lookups(*this, lookups);
    QmSelectBoxYwbh->OnSetTextAfter = [this](db::Field *f, const QString &t) { QmSelectBoxYwbhSetTextAfter(f, t); };

    QmBtnJFClea->OnClick = [this](QObject *s) { QmBtnJFCleaClick(s); };
    QmBtnSMS->OnClick = [this](QObject *s) { QmBtnSMSClick(s); };
    QmBtnBat->OnClick = [this](QObject *s) { QmBtnBatClick(s); };
    SqlAddr->AfterOpenEx = [this](TDataSetQm &ds) { SqlAddrAfterOpen(ds); };
    SQLCont->AfterOpenEx = [this](TDataSetQm &ds) { SQLContAfterOpen(ds); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int c, db::Field *f, grid::CellParams &p) {
        DBGridQm1GetCellParams(c, f, p);
    };
    // The panel's clicks reach Panel1Click through eventFilter.
    QmPanelTop->installEventFilter(this);
}

// Acts on mouse presses without consuming them: the event still goes to the base filter. The top
// panel reacts to the left button only, the label to whichever button is pressed.
bool TItem_Khdan::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == QmPanelTop && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
        Panel1Click(QmPanelTop);
    else if (watched == QmLabel1 && e->type() == QEvent::MouseButtonPress)
        QmLabel1Click(QmLabel1);
    return TQmItemData::eventFilter(watched, e);
}

QString TItem_Khdan::iniSection() const
{
    // The section follows the form's name, so the two lists keep separate settings; the member
    // list uses "Form.KhVIPInfo".
    return QStringLiteral("Form.") + Name();
}

bool TItem_Khdan::isMemberList() const
{
    return SameText(Name(), QStringLiteral("KhVIPInfo"));
}

// The base FormCreate is called late, at step 7, so the options, page commands and parent links
// set before it are already in place when it runs. The batch button is decided after it, and that
// is the only step here that reads FPower.
void TItem_Khdan::FormCreate(QObject *Sender)
{
    // 1
    if (AppRunning() && !UserHasPower(QStringLiteral("SysUserManger"), QStringLiteral("acOpen"))) {
        // The button is destroyed rather than disabled, and the pointer is cleared because
        // QmEventUpdateState tests it before use.
        delete QmBtnJFClea;
        QmBtnJFClea = nullptr;
    }
    // 2
    FItemEditClass = FindFormClass(QStringLiteral("TItem_KhdanEdit"));
    // 3
    if (LocalIni)
        DBDateTimeCareBegin->setText(LocalIni->readString(iniSection(), QStringLiteral("DBDateTimeCareBegin.Value")));
    // 4
    PageControl1->setCurrentWidget(TabSheet1);
    QmIfSendReadOnlyField = QStringLiteral("ItemBh") + u';';
    // 5
    PiUseKhdanUnionVIP = Session().OptionBool(QStringLiteral("UseKhdanUnionVIP"));
    FDeKhCheckOutType = Session().OptionInt(QStringLiteral("DeKhCheckOutType"));
    FDeKhCheckOutDay = Session().OptionInt(QStringLiteral("DeKhCheckOutDay"));
    // Without a running application this stays false, and the checkout fields are then locked as
    // for a user who lacks the power.
    acEditCheckout = AppRunning() && UserHasPower(Name(), QStringLiteral("acEditCheckout"));
    // 6
    if (SysData)
        for (TDataSetQm *ds : {SQLCont, SqlAddr, SQLCare})
            ds->RemoteServer = &SysData->RODataSnapConnection;
    createCare();
    SQLCont->setCommandSQL(GetDBSetSQL(SQLCont));
    SQLCont->SetCommandText(SQLCont->CommandSQL());
    // A sort is set only where an option is stored; otherwise the dataset keeps the order its
    // command gives.
    for (TDataSetQm *ds : {SQLCont, SqlAddr})
        if (const QString sort = GetDataSetSortOption(ds); !sort.isEmpty())
            ds->setSort(sort);
    // The two detail tables name their link to the customer differently: ParentGuid for contacts,
    // LinkGuid for addresses. SqlItem is the parent of both.
    SQLCont->setQmMasterKeyField(QStringLiteral("ParentGuid"));
    SQLCont->setQmParentDataSet(SqlItem);
    SqlAddr->setQmMasterKeyField(QStringLiteral("LinkGuid"));
    SqlAddr->setQmParentDataSet(SqlItem);
    // 7
    TQmItemData::FormCreate(Sender);
    // 8
    const bool batch = (isMemberList() || PiUseKhdanUnionVIP) && FPower->acEdit
                       && Session().App.RgCkbh1.isEmpty();
    // The batch button survives only where members can be in the list (the member list, or the
    // union option), the user may edit, and RgCkbh1 is empty.
    if (!batch) {
        delete QmBtnBat;
        QmBtnBat = nullptr;
    }
    // 9
    CheckPrimaryFieldEx = Session().OptionBool(QStringLiteral("QmItemEditCheckItemmc"));
    // 10
    if (LocalIni)
        if (auto *page = PageControl1->findChild<QWidget *>(
                LocalIni->readString(iniSection(), QStringLiteral("PageControl1.ActivePage")), Qt::FindDirectChildrenOnly);
            page && PageControl1->indexOf(page) >= 0)
            PageControl1->setCurrentWidget(page);
}

void TItem_Khdan::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (LocalIni) {
        // An empty date is not written, so the date stored earlier stays in the file.
        if (!DBDateTimeCareBegin->text().trimmed().isEmpty())
            LocalIni->writeString(iniSection(), QStringLiteral("DBDateTimeCareBegin.Value"),
                                  DBDateTimeCareBegin->text().trimmed());
        // The page is stored by object name, which does not depend on the order of the tabs.
        if (QWidget *page = PageControl1->currentWidget())
            LocalIni->writeString(iniSection(), QStringLiteral("PageControl1.ActivePage"), page->objectName());
    }
    TQmItemData::FormClose(Sender, Action);
}

// Gives the grid columns and the matching panel editors their value lists and locks. It can run
// many times, and for different panels: the edit dialog calls it with ColumnPanel set, and with a
// null ColumnPanel the list's own panel is filled. The combos are filled only while the price type
// combo is empty, so later runs keep their lists and selection.
void TItem_Khdan::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmItemData::DBGridQm1QmSetColumnEvent(Sender);
    QWidget *panel = ColumnPanel ? ColumnPanel : DBPanelEdit1;
    // 1
    SetItemFieldValueList(DBGridQm1, panel, QStringLiteral("PriceTypeJH"),
                          ItemValueList(QStringLiteral("QmBillData_PriceTypeJH"), "21;20;0;1;2;3;4"), false);
    // 2
    if (DBComboBoxPriceType->count() == 0) {
        FillItemValueList(DBComboBoxPriceType, priceTypeXSList());
        const QString own = Session().OptionText(QStringLiteral("Khdan_PriceTypeXS"));
        // The stored option wins; without one the first key of the list becomes the default.
        setComboKey(DBComboBoxPriceType, own.isEmpty() ? DBComboBoxPriceType->KeyItems.value(0) : own);
        if ((!Session().App.PrViewCostPrice || Session().App.RgCkType > 0))
            if (const qsizetype i = DBComboBoxPriceType->KeyItems.indexOf(QStringLiteral("20")); i >= 0) {
                // Key 20 is dropped when the user may not view cost prices or RgCkType is above 0.
                // Text and key go at the same index, or every later entry would pair with the
                // wrong key.
                DBComboBoxPriceType->removeItem(int(i));
                DBComboBoxPriceType->KeyItems.removeAt(i);
            }
        FillItemValueList(DBComboBoxPriceTrace, priceTraceList());
        // With the option at 0 the alias decides: "KHDAN" gives 201, "KhVIPInfo" gives 200. An
        // option of 205 would be used as it is.
        setComboKey(DBComboBoxPriceTrace, QString::number(KhdanDefaultPriceTrace(
                                              SqlItem->QmAlias(), Session().OptionInt(QStringLiteral("Khdan_PriceTrace")))));
    }
    // 3
    SetItemFieldValueList(DBGridQm1, panel, QStringLiteral("PriceTypeXS"), comboList(DBComboBoxPriceType), true);
    // Both lists are taken from the combos and not from the original value lists, so an entry
    // removed above is missing in the grid and the panel too.
    SetItemFieldValueList(DBGridQm1, panel, QStringLiteral("PriceTrace"), comboList(DBComboBoxPriceTrace), true);
    // 4
    SetItemFieldValueList(DBGridQm1, panel, QStringLiteral("CheckoutDate"),
                          ItemCheckOutDateList(GetLangText(QStringLiteral("Item_Khdan3")),
                                               GetLangText(QStringLiteral("Item_Khdan4"))),
                          false);
    if (!acEditCheckout)
        for (const char *f : {"CheckoutDate", "CheckoutType", "CheckoutDay", "CheckoutOver"}) {
            // Without the checkout power the four fields are locked in the grid and in the panel
            // being filled. A field that has no editor on the panel is skipped.
            DBGridQm1->ColumnReadOnly(QLatin1String(f), true);
            if (QWidget *editor = ItemDataPanelControl(panel, QLatin1String(f)))
                SetItemDataEditorReadOnly(editor, true);
        }
    // 5
    const int c = DBGridQm1->columnOfField(QStringLiteral("VIPType"));
    // The empty entry lets a card type be cleared. Stopped types are included here, so a record
    // that still holds one finds it in the list.
    InitVIPType(c >= 0 ? &DBGridQm1->column(c) : nullptr,
                qobject_cast<QComboBox *>(ItemDataPanelControl(panel, QStringLiteral("VIPType"))), true, false);
    // InitVIPType writes to the column's lists directly, so the grid has to be told about the
    // change.
    if (c >= 0)
        DBGridQm1->columnChanged(c);
}

// Refills whichever targets are given and reads the default card type in the same pass. If the
// query returns no rows, the lists hold at most the empty entry and DefaultVIPType keeps its
// former value. If several types are marked as default and not stopped, the last one read wins.
void TItem_Khdan::InitVIPType(grid::GridColumn *FColumn, QComboBox *FControl, bool AddEmpty, bool ActiveOnly)
{
    // 1
    auto *keyed = dynamic_cast<TDBComboBoxQm *>(FControl);
    if (FColumn) {
        FColumn->pickList.clear();
        FColumn->keyList.clear();
    }
    if (FControl)
        FControl->clear();
    if (keyed)
        keyed->KeyItems.clear();
    auto add = [&](const QString &code) {
        if (FColumn) {
            FColumn->pickList << code;
            FColumn->keyList << code;
        }
        if (FControl)
            FControl->addItem(code);
        if (keyed)
            keyed->KeyItems << code;
    };
    if (AddEmpty)
        add(QString());
    // 2
    TDataSetQm own(nullptr, QStringLiteral("SQLVipCardTypes"));
    TDataSetQm *rows = &own;
    QString sql = QStringLiteral("SELECT Itembh,DefaID, StopUse From KhVipCardType");
    if (ActiveOnly)
        sql += QStringLiteral(" Where StopUse=0 ");
    // 3
    if (OpenSQL(sql, rows) > 0) {
        // Cleared first, so that a default that has since been stopped or unmarked does not
        // linger.
        DefaultVIPType.clear();
        for (rows->First(); !rows->Eof(); rows->Next()) {
            if (fields::flag(*rows, "DefaID") && !fields::flag(*rows, "StopUse"))
                DefaultVIPType = fields::text(*rows, "Itembh");
            add(fields::text(*rows, "Itembh"));
        }
    }
}

// Fills a new record after the base class has done so. Fields missing from the dataset are skipped
// silently. ItemType starts at 5 and becomes 8 under the alias KhVIPInfo; the default card type is
// set there, and also for customers when the union option is on.
void TItem_Khdan::SqlItemNewRecord(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemNewRecord(DataSet);
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    const TQmAppSettings &app = Session().App;
    // 1
    if (app.PiDeStopUseItem)
        set("StopUse", db::Variant(1));
    // 2
    set("ItemType", db::Variant(5));
    // 3
    if (DBComboBoxPriceType->currentIndex() < 0)
        DBComboBoxPriceType->setCurrentIndex(0);
    if (!DBComboBoxPriceTrace->Value().isEmpty())
        set("PriceTrace", db::Variant(DBComboBoxPriceTrace->Value().toInt()));
    set("PriceTypeJH", db::Variant(21));
    // An empty value is skipped because toInt() would turn it into 0, which is itself a key of
    // this list.
    if (!DBComboBoxPriceType->Value().isEmpty())
        set("PriceTypeXS", db::Variant(DBComboBoxPriceType->Value().toInt()));
    // 4
    if (!app.RgLbType_Kh.isEmpty())
        set("LbType_Kh", db::Variant(app.RgLbType_Kh));
    if (!app.RgAreaType_Kh.isEmpty())
        set("AreaTypeKey", db::Variant(app.RgAreaType_Kh));
    // 5
    set("CheckOutType", db::Variant(FDeKhCheckOutType));
    // The one default number goes to a field chosen by the type: with type 1 and 30 the record
    // gets CheckOutDay 30, with type 0 and 30 it gets CheckoutDate 30.
    if (FDeKhCheckOutType == 1)
        set("CheckOutDay", db::Variant(FDeKhCheckOutDay));
    else
        set("CheckoutDate", db::Variant(FDeKhCheckOutDay));
    // 6
    set("Ckbh", db::Variant(app.RgCkbh1));
    // 7
    if (SameText(SqlItem->QmAlias(), QStringLiteral("KhVIPInfo"))) {
        set("ItemType", db::Variant(8));
        set("VIPType", db::Variant(DefaultVIPType));
    } else if (PiUseKhdanUnionVIP) {
        set("VIPType", db::Variant(DefaultVIPType));
    }
}

void TItem_Khdan::SqlItemAfterOpen(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterOpen(DataSet);
    // These fields feed SqlItemFieldChange. The totals jfsum and J_VIPJE are not hooked here, so
    // writing them does not set off another calculation through this loop.
    for (const char *name : {"JFAdd", "JFDec", "J_VIPQC", "CheckOutType", "JFQC"})
        if (db::Field *f = SqlItem->FindField(QLatin1String(name)))
            f->OnChange = SqlItem->OnFieldChange;
    // A negative opening balance of points may be typed.
    if (db::Field *f = SqlItem->FindField(QStringLiteral("JFQC")); f && !f->validChars().isEmpty()
                                                                    && !f->validChars().contains(u'-'))
        f->setValidChars(f->validChars() + u'-');
    QmSelectBoxYwbh->setFocusControl(DBGridQm1);
}

// Recalculates dependent fields after an edit. Points: jfqc 100, jfadd 50 and jfdec 30 give jfsum
// 120. Card balance: J_VIPQC 200, J_VIPAdd 100, J_VIPGift 20 and J_VIPDec 50 give J_VIPJE 270.
// Choosing CheckOutType 2 puts 32 into CheckoutDate.
void TItem_Khdan::SqlItemFieldChange(db::Field &Sender)
{
    TQmItemData::SqlItemFieldChange(Sender);
    const QString name = Sender.fieldName();
    auto num = [this](const char *f) { return fields::num(*SqlItem, f); };
    auto put = [this](const char *f, double v) {
        if (db::Field *t = SqlItem->FindField(QLatin1String(f)))
            t->setValue(db::Variant(v));
    };
    if (name.startsWith(QStringLiteral("JF"), Qt::CaseInsensitive))
        put("jfsum", num("jfqc") + num("jfadd") - num("jfdec"));
    else if (SameText(name, QStringLiteral("J_VIPQC")))
        put("J_VIPJE", num("J_VIPQC") + num("J_VIPAdd") + num("J_VIPGift") - num("J_VIPDec"));
    else if (SameText(name, QStringLiteral("CheckOutType")) && Sender.asInteger() == 2)
        put("CheckoutDate", 32);
}

void TItem_Khdan::SqlItemFieldSetText(db::Field &Sender, const QString &Text)
{
    QString text = Text;
    // Only the item code is rewritten, and before the base class sees it, so the base handles the
    // code with its prefix. Other fields pass through as typed.
    if (SameText(Sender.fieldName(), QStringLiteral("ItemBh")) && AppRunning())
        text = KhdanPrefixedCode(Text.trimmed(), int(fields::num(*SqlItem, "ItemType")), userBillNoType());
    TQmItemData::SqlItemFieldSetText(Sender, text);
}

// The bill identifier of the user's first warehouse as the warehouse keeps it:
// letters as well as digits (the session holds only its number).
QString TItem_Khdan::userBillNoType() const
{
    // An empty result here or below means no prefix: KhdanPrefixedCode then returns the code
    // unchanged.
    if (Session().App.RgCkbh1.isEmpty() || !SysData)
        return {};
    TDataSetQm *ck = SysData->DataSetByName(QStringLiteral("SqlCkType"));
    if (!ck || !ck->Active() || !ck->FindField(QStringLiteral("BillNoType")))
        return {};
    // RgCkbh1 may list several warehouses separated by semicolons; "3;7" looks up key 3.
    return ck->Lookup(QStringLiteral("Key_"), db::Variant(Session().App.RgCkbh1.section(u';', 0, 0)),
                      QStringLiteral("BillNoType"))
        .toString()
        .trimmed();
}

// The lock depends on the record, so it is set anew for each row reached. Code, name and type are
// locked when ItemType is above 10 or the grid is read-only, and released again on other rows.
void TItem_Khdan::SqlItemAfterScroll(TDataSetQm &DataSet)
{
    TQmItemData::SqlItemAfterScroll(DataSet);
    const bool locked = DBGridQm1->readOnly() || fields::num(*SqlItem, "ItemType") > 10;
    for (const char *f : {"ItemBh", "Itemmc", "ItemType"}) {
        DBGridQm1->ColumnReadOnly(QLatin1String(f), locked);
        if (QWidget *editor = ItemDataPanelControl(DBPanelEdit1, QLatin1String(f)))
            SetItemDataEditorReadOnly(editor, locked);
    }
}

void TItem_Khdan::DBGridQm1GetCellParams(int, db::Field *, grid::CellParams &Params)
{
    // ItemType is not read while controls are disabled, as during the loop in QmBtnJFCleaClick,
    // when the dataset moves from row to row.
    if (SqlItem->Active() && !SqlItem->ControlsDisabled() && fields::num(*SqlItem, "ItemType") > 10)
        Params.background = QApplication::palette().color(QPalette::ToolTipBase);
}

void TItem_Khdan::QmBtnDeleteClick(QObject *Sender)
{
    // Protected records have to be refused before the base handler runs. An empty or closed
    // dataset skips the check and is left to the base.
    if (SqlItem->Active() && !SqlItem->IsEmpty()
        && KhdanProtected(fields::text(*SqlItem, "ItemBh"), int(fields::num(*SqlItem, "ItemType"))))
        RaiseMsg(QStringLiteral("Item_Khdan1"));
    TQmItemData::QmBtnDeleteClick(Sender);
}

// Narrows the base filter for the customer list only. Under the alias KhVIPInfo, or with the union
// option on, the base filter is returned unchanged.
QString TItem_Khdan::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmItemData::QmQueryExpGetWhereEx(Sender);
    if (PiUseKhdanUnionVIP || !SameText(SqlItem->QmAlias(), QStringLiteral("Khdan")))
        return where;
    // Members are not listed among the customers.
    return AddWithSep(where, QStringLiteral("ItemType") + QStringLiteral("<>8"), QStringLiteral(" and "));
}

void TItem_Khdan::QmEventUpdateState(QObject *Sender)
{
    TQmItemData::QmEventUpdateState(Sender);
    // Applied after the base call, so that the missing checkout power has the last word on these
    // editors.
    if (!acEditCheckout)
        for (const char *f : {"CheckoutDate", "CheckoutType", "CheckoutDay", "CheckoutOver"})
            if (QWidget *editor = ItemDataPanelControl(DBPanelEdit1, QLatin1String(f)))
                SetItemDataEditorReadOnly(editor, true);
    // True means read-only: the detail pages open for typing only when the user has the edit power
    // and the edit box is checked.
    const bool pages = !(FPower->acEdit && DBCheckBoxEditState->isChecked());
    for (TDBGridQm *grid : {DBGridCont, DBGridCare, DBGridAddr})
        grid->setReadOnly(pages);
    if (QmBtnJFClea)
        QmBtnJFClea->setEnabled(!DBGridQm1->readOnly());
}

void TItem_Khdan::SqlAddrAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridAddr);
}

void TItem_Khdan::SQLContAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridCont);
}

void TItem_Khdan::QmSelectBoxYwbhSetTextAfter(db::Field *, const QString &)
{
    // The link needs the lookup's dataset to be open; without it the record's related fields stay
    // as they are.
    if (TDataSetQm *chosen = QmSelectBoxYwbh->SQLDataSet; chosen && chosen->Active())
        FieldLinkValue(*SqlItem, QStringLiteral("deywbh"), QStringLiteral("Rydan.*"), chosen, QStringLiteral("Rybh"));
}

// After the base action, a double click on the Lxr column of an editable grid fills the contact
// fields from the clipboard text, as split by KhdanParseContact.
void TItem_Khdan::DBGridQm1DblClick(QObject *Sender)
{
    TQmItemData::DBGridQm1DblClick(Sender);
    if (DBGridQm1->readOnly() || !DBGridQm1->currentIndex().isValid()
        || !SameText(DBGridQm1->column(DBGridQm1->currentIndex().column()).fieldName, QStringLiteral("Lxr")))
        return;
    const TKhdanContact c = KhdanParseContact(QApplication::clipboard()->text());
    if (QApplication::clipboard()->text().trimmed().isEmpty())
        return;
    // Reached for text that is not blank, so the record enters edit mode even when the text cannot
    // be split; in that case no field is written.
    if (SqlItem->State() == db::DataSetState::Browse)
        SqlItem->Edit();
    if (!c.Parsed)
        return;
    fields::Text contact{"lxr"}, mobile{"sj"}, phone{"tel"}, address{"Address"};
    fields::bindAll(*SqlItem, std::tie(contact, mobile, phone, address));
    contact->setAsString(c.Lxr);
    // Mobile and phone are written only if the text held them, so existing numbers are kept.
    // Contact and address are replaced in either case.
    if (c.HasSJ)
        mobile->setAsString(c.SJ);
    if (c.HasTel)
        phone->setAsString(c.Tel);
    address->setAsString(c.Address);
}

void TItem_Khdan::Panel1Click(QObject *)
{
    if (!SqlItem->Active() || DBGridQm1->readOnly())
        return;
    db::ControlsDisabler quiet(*SqlItem);
    SqlItem->Append();
}

// Sets the points of every record in the open dataset to zero, not just the current one, after a
// question that shows the record count. The second button is the default, so pressing Enter at
// once does not start it.
void TItem_Khdan::QmBtnJFCleaClick(QObject *)
{
    if (!SqlItem->Active()
        || MsgBoxFmt(QStringLiteral("%s项%s积分清零, 是否继续?"), {QString::number(SqlItem->RecordCount()), Caption()},
                     ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    db::ControlsDisabler quiet(*SqlItem);
    for (SqlItem->First(); !SqlItem->Eof(); SqlItem->Next()) {
        SqlItem->Edit();
        // JFSum comes last because the other writes recalculate it. From 100, 50 and 30, clearing
        // JFQC makes the sum 20, clearing JFAdd makes it -30 and clearing JFDec makes it 0; the
        // last write then sets 0 directly.
        for (const char *f : {"JFQC", "JFAdd", "JFDec", "JFSum"})
            SqlItem->FieldByName(QLatin1String(f)).setValue(db::Variant(0));
        SqlItem->Post();
    }
}

// The dialogs of the retail windows: without them the command says so
// instead of doing nothing.
namespace {

// Returns the dialog in a unique_ptr, so it is destroyed when the caller's handler ends and not
// only with its owner. A null result means the user has already been told.
std::unique_ptr<TQmForm> retailDialog(const char *className, const char *missing, QWidget *owner)
{
    const TFormClass *cls = FindFormClass(QLatin1String(className));
    if (!cls || !cls->Meta) {
        MsgBox(QStringLiteral("@") + QString::fromUtf8(missing), ui::MB_OK | ui::MB_ICONINFORMATION);
        return nullptr;
    }
    return std::unique_ptr<TQmForm>(CreateFormOfClass(*cls, owner));
}

}  // namespace

void TItem_Khdan::QmBtnBatClick(QObject *)
{
    std::unique_ptr<TQmForm> dialog = retailDialog("TItem_KhVIPGen", "批量会员卡生成未配置。", this);
    if (!dialog)
        return;
    // Offers only types still in use and no empty entry. The call also reads DefaultVIPType again.
    if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("DBComboBoxVIPType")))
        InitVIPType(nullptr, combo, false, true);
    dialog->ShowModal();
    // The list is refreshed however the dialog was closed.
    QmBtnRefresh->click();
}

void TItem_Khdan::QmBtnSMSClick(QObject *)
{
    if (!ShowSMSSendHook) {
        MsgBox(QStringLiteral("@短信发送未配置。"), ui::MB_OK | ui::MB_ICONINFORMATION);
        return;
    }
    // The hook receives the list's live dataset, not a copy of the chosen rows.
    ShowSMSSendHook(SqlItem, nullptr, true);
}
