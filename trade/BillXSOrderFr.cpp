// The sales order: its defaults, the customer's addresses, the open
// quantities of its lines, the paused and executed states, the
// minimum-order questions and the deposit through the settlement window.

#include "trade/BillXSOrderFr.h"
#include "trade/SalesPricing.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectDataFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/SysDataSets.h"
#include "documents/QmBillEngine.h"
#include "documents/QmBillEvent.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "documents/BillSettlement.h"
#include "trade/CustomerAddresses.h"
#include "trade/PayLastVariables.h"
#include "trade/SalesForms.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {

using X = TBillXSOrder;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelSaleType", "出货类型", into<&X::QmLabelSaleType>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {"QmLabelEndDate", "交货日期", into<&X::QmLabelEndDate>, "DBDATETimeEditEndDate", into<&X::DBDATETimeEditEndDate>, "EndDate", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "ZK", 1, 60},
    {"QmLabelNotecode", "票号", into<&X::QmLabelNotecode>, "DBEditNotecode", into<&X::DBEditNotecode>, "notecode", 1, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 1, 90, kit::Display},
    {"QmLabelFkfs", "结算方式", into<&X::QmLabelFkfs>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 2, 100},
    {"QmLabelBz02", "备注2", into<&X::QmLabelBz02>, "DBEditBz02", into<&X::DBEditBz02>, "BZ_XSOrder02", 2, 160},
    {"QmLabelBz03", "备注3", into<&X::QmLabelBz03>, "DBEditBz03", into<&X::DBEditBz03>, "BZ_XSOrder03", 2, 160},
    {"QmLabelAddr", "送货地址", plain<QLabel>, "DBEditAddr", into<&X::DBEditAddr>, "Address", 3, 220},
    {nullptr, nullptr, nullptr, "DBComboBoxAddrBh", into<&X::DBComboBoxAddrBh>, nullptr, 3, 82},
    {"QmLabelLxr", "联系人", plain<QLabel>, "DBEditLxr", into<&X::DBEditLxr>, "lxr", 3, 80},
    {"QmLabelSj", "手机", plain<QLabel>, "DBEditSj", into<&X::DBEditSj>, "sj", 3, 100},
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", into<&X::DBEditTel>, "tel", 3, 100},
    {"QmLabelFax", "传真", plain<QLabel>, "DBEditFax", into<&X::DBEditFax>, "fax", 3, 100},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelJEFK", "预收金额", plain<QLabel>, "DBEditQm6", into<&X::DBEditQm6>, "J_JEFK", 0, 90, kit::Display},
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel"},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "关联报价单", into<&X::QmBtnLinkBill>},
    {"QmBtnCheckPad", "盘点机..", into<&X::QmBtnCheckPad>, kit::Hidden},
    {"QmBtnLoadBill", "引用报价单", into<&X::QmBtnLoadBill>},
    {"QmBtnCash", "预收", into<&X::QmBtnCash>},
};

const kit::MenuRow<X> kOperations[] = {
    {"N1", "订单执行情况", &X::N1},
};

const kit::FieldRow<X> kBrowse[] = {
    {"QmLabelQySaleType", "出货类型", plain<QLabel>, "DBComboBoxQySaleType", into<&X::DBComboBoxQySaleType>, nullptr},
};

const kit::ButtonRow<X> kBrowseButtons[] = {
    {"QmBtnFix", "更新价格", into<&X::QmBtnFix>, kit::Hidden},
    {"QmBtnExp2", "导出至进货单", into<&X::QmBtnExp2>},
    {"QmBtnExp1", "导出至采购订单", into<&X::QmBtnExp1>},
    {"QmBtnGen1", "生成采购购订单", into<&X::QmBtnGen1>},
};

}  // namespace

TBillXSOrder::TBillXSOrder(QWidget *owner) : TQmBillOrder(owner)
{
    setObjectName(QStringLiteral("BillXSOrder"));
    setWindowTitle(QStringLiteral("销售订单"));
    UseBillTables(QStringLiteral("XSOrder"), Partner::Customer, false);
    QmSelectBoxDetail->QmAlias = QStringLiteral("HpdanKh");
    DataSourceFkfs = std::make_unique<TDataSourceQm>();
    Settlement = std::make_unique<TBillSettlement>(*this);
    Settlement->SQLAcc->OnNewRecord = [](db::DataSet &ds) {
        if (db::Field *ok = ds.FindField(QStringLiteral("ISOK")))
            ok->setValue(true);
    };
}

TBillXSOrder::~TBillXSOrder() = default;

void TBillXSOrder::SetupUi()
{
    TQmBillOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Places places = BillPlaces();
    places.header.push_back(AddHeaderRow("HeaderRow3"));
    kit::Build(*this, places,
               {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                .menu = &X::PopupMenuBillOperation, .menuItems = kOperations});
    kit::Fields(*this, kBrowse, BrowsePlace(), nullptr);
    kit::Buttons(*this, kBrowseButtons, BrowsePlace());
    DBEditQm6->setToolTip(QStringLiteral("预收定金，要在收款单中调此订单预收款"));
    ui::OnLeftClick(QmLabelzk, [this] { QmLabelzkClick(QmLabelzk); });
    ui::OnLeftClick(QmLabelEndDate, [this] { QmLabelEndDateClick(QmLabelEndDate); });
    connect(DBNUmberEditQmzk, &QLineEdit::editingFinished, this, [this] {
        if (DBNUmberEditQmzk->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBNUmberEditQmzk->UpdateData())
            DBNUmberEditQmzkUpdateData(nullptr);
    });
    connect(DBDATETimeEditEndDate, &QLineEdit::editingFinished, this, [this] {
        if (DBDATETimeEditEndDate->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBDATETimeEditEndDate->UpdateData())
            QmLabelEndDateClick(nullptr);
    });
    connect(DBComboBoxAddrBh, qOverload<int>(&QComboBox::activated), this, [this] { DBComboBoxAddrBhChange(DBComboBoxAddrBh); });
    QmBtnLinkBill->OnClick = [this](QObject *s) { QmBtnLinkBillClick(s); };
    QmBtnLoadBill->OnClick = [this](QObject *s) { QmBtnLoadBillClick(s); };
    QmBtnCash->OnClick = [this](QObject *s) { QmBtnCashClick(s); };
    QmBtnCheckPad->OnClick = [this](QObject *s) { QmBtnCheckPadClick(s); };
    QmBtnFix->OnClick = [this](QObject *s) { QmBtnFixClick(s); };
    QmBtnExp1->OnClick = [this](QObject *s) { QmBtnExp1Click(s); };
    QmBtnExp2->OnClick = [this](QObject *s) { QmBtnExp2Click(s); };
    QmBtnGen1->OnClick = [this](QObject *s) { QmBtnGen1Click(s); };
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    SqlDetail->BeforePost = [this](db::DataSet &ds) { SqlDetailBeforePost(ds); };
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

void TBillXSOrder::FormCreate(QObject *Sender)
{
    // 1.
    BindSettlementMethods(Settlement->SqlFkfs, DataSourceFkfs.get(), DBLookupComboboxFkfs);
    AddKeptFields(*SqlDetail, "d_jh;d_sjdn;cost_price;");
    // 2.
    m_priceWarn = GetOptionBool(QStringLiteral("QmBillXSPriceWarn"));
    m_priceWarnCost = GetOptionBool(QStringLiteral("QmBillXSPriceWarnCost"));
    PIBillXSOrderEndDate = GetOptionInt(QStringLiteral("BillXSOrderEndDate"));
    PiBillXSLinkCkbh = GetOptionBool(QStringLiteral("BillXSLinkCkbh"));
    BillXsNeedSaleType = GetOptionBool(QStringLiteral("BillXsNeedSaleType"));
    PiBillXSNeedFkfs = GetOptionBool(QStringLiteral("BillXSNeedFkfs"));
    PIBillXSOrderFkDayLimit = GetOptionBool(QStringLiteral("BillXSOrderFkDayLimit"));
    PiBillXSOrderRunendByUser = GetOptionBool(QStringLiteral("BillXSOrderRunendByUser"));
    // 3.
    LoadSaleTypes(DBComboBoxSaleType, DBComboBoxQySaleType);
    // 5. the default customer, among those the user may pick
    if (UsesDefaultCustomer()) {
        QmSelectBoxMaster->SourceDb = QStringLiteral("KhdanEx");
        QString sql = QStringLiteral("SELECT ") + QStringLiteral("Itembh From KhdanEx Where StopUse=0 and  DefaId=1");
        if (const QString where = QmSelectBoxMasterGetWhereEx(QmSelectBoxMaster); !where.isEmpty())
            sql += QStringLiteral(" and (") + where + u')';
        SItembhDefault = GetSQLValue(sql, QStringLiteral("ItemBh")).toString();
    }
    // 6.
    TQmBillOrder::FormCreate(Sender);
    UseOrderStates();
    // 7. - 8.
    const bool dev = FPower && FPower->acBillEditSelf && QFileInfo::exists(QDir(MyLocale.AppPath).filePath(QStringLiteral("LarkDev.inc")));
    QmBtnFix->setVisible(dev);
    if (!dev) {
        QmBtnFix->deleteLater();
        QmBtnFix = nullptr;
    }
    if (!FPower || !FPower->acXsCash) {
        QmBtnCash->deleteLater();
        QmBtnCash = nullptr;
    }
    // 9. the account's own caption of the ticket number
    if (TDataSetQm *rows = SqlMaster->StruField(); rows && rows->Active() && rows->FindField(QStringLiteral("Col_CaptionUser"))) {
        const db::Variant own = rows->Lookup(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("notecode")), QStringLiteral("Col_CaptionUser"));
        if (!own.isNull() && !own.toString().isEmpty())
            QmLabelNotecode->setText(own.toString());
    }
    // 10.
    if (QmApplication && QmApplication->PrHideCustomer)
        for (TDBEditQm *e : {DBEditAddr, DBEditTel, DBEditFax, DBEditLxr, DBEditSj}) {
            e->setDataField(QString());
            e->clear();
        }
}

void TBillXSOrder::FormShow(QObject *Sender)
{
    TQmBillOrder::FormShow(Sender);
    QmLabelzk->setVisible(QmApplication && QmApplication->PiBillXSDiscount);
    QmBtnCheckPad->setVisible(GetOptionBool(QStringLiteral("QmUseCheckPad")));
    Settlement->ReadShowOnSave();
    FUseMinOrderSl = GetOptionBool(QStringLiteral("UseMinOrderSl"));
    FUseMinOrderJe = GetOptionBool(QStringLiteral("UseMinOrderJe"));
    AcAllowOrderMin = QmApplication && QmApplication->CheckUserPower(QStringLiteral("AcAllowOrderMin"), QStringLiteral("acOpen"), false);
}

void TBillXSOrder::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterAfterOpen(DataSet);
    for (const char *f : {"SaleType", "runcancel", "NDate"})
        SqlMaster->SetFieldDefaultEvent(QLatin1String(f), false);
    // The second and third memo only where the account set keeps them.
    for (auto [edit, label, field] : {std::tuple{&DBEditBz02, &QmLabelBz02, "BZ_XSOrder02"}, std::tuple{&DBEditBz03, &QmLabelBz03, "BZ_XSOrder03"}}) {
        if (!*edit || SqlMaster->FindField(QLatin1String(field)))
            continue;
        (*edit)->deleteLater();
        (*label)->deleteLater();
        *edit = nullptr;
        *label = nullptr;
    }
}

db::Variant TBillXSOrder::EndDateFor(const QDate &date) const
{
    return db::Variant::fromDateTime(QDateTime(date.addDays(PIBillXSOrderEndDate), QTime(0, 0)));
}

void TBillXSOrder::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterNewRecord(DataSet);
    // 1. the default customer, as if typed
    if (UsesDefaultCustomer() && !SItembhDefault.isEmpty())
        SqlMaster->FieldByName(QStringLiteral("ItemBh")).setText(SItembhDefault);
    // 2.
    if (const QString type = DefaultSaleType(); !type.isEmpty())
        SqlMaster->FieldByName(QStringLiteral("SaleType")).setValue(type);
    // 3.
    if (MyLocale.LoginDate.isValid())
        SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(EndDateFor(MyLocale.LoginDate.date()));
}

void TBillXSOrder::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlMasterFieldChange(Sender);
    const QString name = Sender.fieldName();
    auto is = [&name](const char *f) { return name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0; };
    if (is("runcancel"))
        ApplyToLines("MxRuncancel", Sender.value());
    else if (is("NDate") && !Sender.isNull())
        SqlMaster->FieldByName(QStringLiteral("EndDate")).setValue(EndDateFor(Sender.value().toQDateTime().date()));
    else if (is("SaleType"))
        SqlMaster->FieldByName(QStringLiteral("ZK")).setValue(SaleTypeDiscount(Sender.asString()));
    else if (is("ItemBh") && !Sender.asString().trimmed().isEmpty())
        salesprice::TakeCustomerPriceLevel(*this);
}

void TBillXSOrder::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const TDataSetQm *picked = GlobalSqlSelect;
    if (Text.isEmpty() || !Sender || !picked || !picked->Active())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // 1.
    TakeCustomerDiscount(*SqlMaster);
    // 2. the customer's salesman, with his department
    if (const db::Field *man = picked->FindField(QStringLiteral("Deywbh")); man && !man->asString().isEmpty()) {
        SqlMaster->FieldByName(QStringLiteral("Ywbh")).setValue(man->value());
        QmSelectBoxYwbhSetTextAfter(nullptr);
    }
    // 3. the main address and contacts; the address list of the customer
    const QSignalBlocker quiet(DBComboBoxAddrBh);
    SqlMaster->FieldByName(QStringLiteral("AddrBh")).setValue(QString());
    for (const char *f : {"Address", "Lxr", "Tel", "Fax", "SJ"})
        if (const db::Field *from = picked->FindField(QLatin1String(f)))
            SqlMaster->FieldByName(QLatin1String(f)).setValue(from->value());
    LoadAddressList();
}

void TBillXSOrder::LoadAddressList()
{
    customeraddr::Load(DBComboBoxAddrBh, *SqlMaster);
}

void TBillXSOrder::DBComboBoxAddrBhChange(QObject *)
{
    customeraddr::Take(DBComboBoxAddrBh, *SqlMaster);
}

void TBillXSOrder::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailNewRecord(DataSet);
    TakeOrderDefaults();
}

void TBillXSOrder::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailAfterScroll(DataSet);
    if (!SqlDetail->Active() || !DBGridQm1)
        return;
    const bool executed = SqlDetail->GetFieldValue(QStringLiteral("S_JHSL")).toDouble() != 0;
    LockLinkedLine(executed || !SqlDetail->GetFieldValue(QStringLiteral("JHNO")).toString().isEmpty(), {}, false);
    for (const char *f : {"Scpc", "Scpc2"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), executed || (FPower && InSemicolonList(FPower->acReadOnlyMx, QLatin1String(f))));
}

void TBillXSOrder::SqlDetailBeforePost(db::DataSet &)
{
    KeepOpen(*SqlDetail, "S_MachPlanNot", "S_SL", "S_MachPlanned");
    KeepLineOpen("S_JHNotSL", "S_JHSL");
}

void TBillXSOrder::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlDetailFieldChange(Sender);
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) == 0 || name.compare(QLatin1String("S_SL"), Qt::CaseInsensitive) == 0)
        SqlDetailBeforePost(*SqlDetail);
}

void TBillXSOrder::SqlRagBeforePost(db::DataSet &DataSet)
{
    KeepOpen(DataSet, "S_JHNotSL", "S_SL", "S_JHSL");
}

void TBillXSOrder::BillEventBillGetPrice(QObject *Sender)
{
    TQmBillOrder::BillEventBillGetPrice(Sender);
    const TDataSetQm *goods = Engine().CurrentGoods;
    db::Field *zk = SqlDetail->FindField(QStringLiteral("ZK"));
    if (!goods || !goods->Active() || goods->IsEmpty() || !zk)
        return;
    auto num = [goods](const char *f) { return goods->FindField(QLatin1String(f)) ? goods->FieldByName(QLatin1String(f)).asFloat() : 0.0; };
    if (const db::Field *stop = goods->FindField(QStringLiteral("StopZK")); stop && stop->asBoolean()) {
        zk->setValue(0);
        return;
    }
    double def = num("HpDiscount");
    if (def == 0)
        def = num("DiscountHpType");
    if (def == 0 && QmApplication)
        def = QmApplication->RgDefaZk;
    if (def > 0 && def != zk->asFloat())
        zk->setValue(def);
}

void TBillXSOrder::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillOrder::BillEventBillMasterSum(Sender);
    Settlement->SumDeposit();
}

void TBillXSOrder::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillOrder::BillEventBillSaveBefore(Sender);
    Settlement->DepositBeforeSave(Sender, QmBtnCash);
}

void TBillXSOrder::BillEventBillSaveAfter(QObject *Sender)
{
    // The settlement window applies the bill itself when it saves.
    if (Settlement->WindowSaves(Sender))
        return;
    TQmBillOrder::BillEventBillSaveAfter(Sender);
}

void TBillXSOrder::QmLabelzkClick(QObject *Sender)
{
    ApplyDiscountToLines(SqlMaster->GetFieldValue(QStringLiteral("ZK")).toDouble(), Sender == QmLabelzk);
}

void TBillXSOrder::DBNUmberEditQmzkUpdateData(QObject *)
{
    QmLabelzkClick(nullptr);
}

void TBillXSOrder::QmLabelEndDateClick(QObject *)
{
    EndDateToLines(!DBDATETimeEditEndDate->isReadOnly(), QStringLiteral("QmBillData_Ask_Replace"),
                   {ui::StripMnemonic(QmLabelEndDate->text())}, true);
}

void TBillXSOrder::QmEventUpdateState(QObject *Sender)
{
    TQmBillOrder::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    ShowRunState(false);
    LockExecutedPartner("S_JHSL");
}

void TBillXSOrder::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillOrder::QmEventReportLoadAfter(Sender);
    SetPayLastVariables(Services().Report(), "GetXSPayLast", *SqlMaster, 0);
}

void TBillXSOrder::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillOrder::DBGridQm1GetCellParams(Column, Field, Params);
    MarkSalesLine(Params, "D_COST_PRICE", true, "S_JHSLUnit");
}

QString TBillXSOrder::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TQmBillOrder::QmQueryExpGetWhereEx(Sender);
    if (BrowseNarrowed(Sender))
        FilterEquals("XSOrder.SaleType", DBComboBoxQySaleType->currentText().trimmed());
    return RunStateCondition(Sender, where, "XSOrder");
}

void TBillXSOrder::QmBtnSaveClick(QObject *Sender)
{
    // 1. - 2.
    if (PiBillXSNeedFkfs && SqlMaster->GetFieldValue(QStringLiteral("Fkfs")).toString().trimmed().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {ui::StripMnemonic(QmLabelFkfs->text())});
    if (BillXsNeedSaleType && SqlMaster->GetFieldValue(QStringLiteral("SaleType")).toString().trimmed().isEmpty())
        RaiseMsgFmt(QStringLiteral("QmApp_ValidEmpty"), {ui::StripMnemonic(QmLabelSaleType->text())});
    // 3.
    PostPendingEdits();
    // 4. overdue receivables of the customer
    if (PIBillXSOrderFkDayLimit) {
        const QString customer = SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString();
        TDataSetQm due(nullptr, QStringLiteral("Overdue"));
        OpenSQL(QStringLiteral("SELECT SUM(J_JEWF) as J_JEWF, Count(*) as NCount FROM XS") + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                    + QStringLiteral("Itembh =:P1 and J_JEWF >0 and FKDay<=GetDate()"),
                {customer}, &due);
        if (due.GetFieldValue(QStringLiteral("J_JEWF")).toDouble() > 0)
            RaiseMsgFmt(QStringLiteral("%s存在超期应收款, 不允许再开单！"), {customer});
    }
    // 5. - 6.
    if (!PiBillXSOrderRunendByUser)
        ComputeRunEnd("S_SL", "S_JHSL");
    PostPendingEdits();
    // 7.
    if (!CheckMinOrder())
        return;
    // 8.
    TQmBillOrder::QmBtnSaveClick(Sender);
}

bool TBillXSOrder::CheckMinOrder()
{
    // 1.
    const QString suffix = GetLangText(QStringLiteral("QmApp_AskContinue")).replace(QStringLiteral("%s"), QString()).trimmed();
    auto no = [](const QString &key, const QVariantList &args) {
        return MsgBoxFmt(key, args, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES;
    };
    const QString customer = SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString();
    // 2.
    if (FUseMinOrderJe) {
        TDataSetQm min(nullptr, QStringLiteral("MinOrderJe"));
        OpenSQL(QStringLiteral("SELECT MinOrderJe From Khdan Where Itembh=:P1 and MinOrderJe>:P2"),
                {customer, SqlMaster->GetFieldValue(QStringLiteral("J_JEHSSUM"))}, &min);
        if (!min.IsEmpty() && no(QStringLiteral("BillXsOrder3"), {FloatToStr(min.FieldByName(QStringLiteral("MinOrderJe")).asFloat()), suffix}))
            return false;
    }
    // 3.
    if (FUseMinOrderSl) {
        TDataSetQm goods(nullptr, QStringLiteral("MinOrderSl"));
        OpenSQL(QStringLiteral("SELECT Hpbh,MinOrderSL From Hpdan Where MinOrderSl>0 and StopUse<9 "), &goods);
        for (goods.First(); !goods.Eof(); goods.Next()) {
            const QString hpbh = goods.FieldByName(QStringLiteral("Hpbh")).asString();
            const double min = goods.FieldByName(QStringLiteral("MinOrderSL")).asFloat();
            double ordered = -1;
            AnyLine([&](const db::DataSet &l) {
                if (l.FieldByName(QStringLiteral("Hpbh")).asString().compare(hpbh, Qt::CaseInsensitive) != 0)
                    return false;
                ordered = l.FieldByName(QStringLiteral("S_SL")).asFloat();
                return true;
            });
            if (ordered < 0) {
                if (no(QStringLiteral("BillXsOrder4"), {hpbh, suffix}))
                    return false;
            } else if (ordered < min && no(QStringLiteral("BillXSOrder5"), {hpbh, FloatToStr(min), suffix})) {
                return false;
            }
        }
    }
    return true;
}

void TBillXSOrder::QmBtnCashClick(QObject *Sender)
{
    Settlement->DepositClick(Sender, QmBtnCash);
}

void TBillXSOrder::QmBtnCheckPadClick(QObject *)
{
    RunCheckPad();
}

void TBillXSOrder::N1Click(QObject *)
{
    ShowOrderExecution(this, SqlMaster->GetFieldValue(QStringLiteral("BillNo")).toString());
}
