// The production receipt: unfinished task lines and sales-order lines not yet
// produced brought in; the price type kept per form in the local settings.

#include "production/BillPDMachStockFr.h"
#include "production/HandleValues.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsData.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/io/IniFile.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

namespace {

using X = TBillPdMachStock;
using kit::into;
using kit::plain;

// Rows with into<> store the created control in a member that later code uses; rows with plain<>
// need no member. The hidden rows are still created, so code such as SetupUi may reach their
// controls.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelWorkGroupBh", "班组&G", plain<QLabel>, "DBEditWorkGroupBh", into<&X::DBEditWorkGroupBh>, "WorkGroupBh", 1, 90},
    {"LabelEditFKorType", "入库类型", plain<QLabel>, "DbComboBoxQm1", into<&X::DbComboBoxQm1>, "FKorType", 1, 90, kit::Hidden},
    {"QmLabelHpType", "公司名称", plain<QLabel>, "DbEditHpType", into<&X::DbEditHpType>, "LbType_HpText", 2, 120, kit::Hidden},
    {"QmLabelSccd", "Part No", plain<QLabel>, "DBEditQm5", plain<TDBEditQm>, "sccd", 2, 90, kit::Hidden},
    {"QmLabelUnitRate", "EA", plain<QLabel>, "DBEditQm7", plain<TDBEditQm>, "UnitRate", 2, 60, kit::Hidden},
    {"QmLabelPack", "Pack", plain<QLabel>, "DBEditQm8", plain<TDBEditQm>, nullptr, 2, 60, kit::Hidden},
    {"QmLabelPoRest", "P/O残量", plain<QLabel>, "DBEditQm6", plain<TDBEditQm>, nullptr, 2, 60, kit::Hidden},
    {"QmLabelPacks", "数量(包)", plain<QLabel>, "DBNumberEditQm1", plain<TDBNumberEditQm>, "s_slUnitSum", 2, 60, kit::Hidden},
};

// The price type has no data field: it is a setting of the window and not part of the bill, which
// is why FormCreate and FormClose read and write it themselves.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelPrice", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", into<&X::DBComboBoxPriceType>, nullptr},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "关联生产任务单", into<&X::QmBtnLinkBill>},
    {"QmBtnLinkOrder", "关联销售订单", into<&X::QmBtnLinkOrder>},
};

const kit::MenuRow<X> kOperations[] = {
    {"N1", "从生产计划单复制", &X::N1},
    {"N2", "从领料单复制", &X::N2},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
};

// Reading and writing must use the same key, or the remembered price type would be lost.
const QString kPriceKey = QStringLiteral("DBComboBoxPriceType.Value");

}  // namespace

TBillPdMachStock::TBillPdMachStock(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillPdMachStock"));
    setWindowTitle(QStringLiteral("生产入仓单"));
    UseBillTables(QStringLiteral("PDMachStock"), Partner::Customer, false);
    SqlSales = new TDataSetQm(this, QStringLiteral("SqlSales"));
    // The pattern has a wildcard on both sides, so staff whose job text merely contains the word
    // are found too.
    SqlSales->SetCommandText(QStringLiteral("Select * from rydan where Job like '%入货人%'"));
    DataSourceQmSales = new TDataSourceQm(this);
    DataSourceQmSales->setObjectName(QStringLiteral("DataSourceQmSales"));
    DataSourceQmSales->setDataSet(SqlSales);
}

// The base builds the common bill window first; its captions are then changed to suit a receipt.
// kit::Build fills the member pointers from the tables above, so whatever uses those controls has
// to follow it.
void TBillPdMachStock::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户编号&G"));
    DBEditItemmc->setDataField(QStringLiteral("Itemmc"));
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                                     .menu = &X::PopupMenuBillOperation, .menuItems = kOperations, .lookups = kLookups});
    UseWorkGroupLookup(QmSelectWorkGroup, DBEditWorkGroupBh);
    // Captions and KeyItems run in parallel by position: 生产入库 is stored as 0 and 退货入库 as 1. An
    // entry added to one list needs its partner in the other.
    DbComboBoxQm1->addItems({QStringLiteral("生产入库"), QStringLiteral("退货入库")});
    DbComboBoxQm1->KeyItems = QStringList{QStringLiteral("0"), QStringLiteral("1")};
    DbEditHpType->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditQm1EditButtons0Click(s); });
    QmBtnLinkBill->OnClick = [this](QObject *s) { QmBtnLinkBillClick(s); };
    QmBtnLinkOrder->OnClick = [this](QObject *s) { QmBtnLinkOrderClick(s); };
    connect(N1, &QAction::triggered, this, [this] { N1Click(N1); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(N2); });
}

// Brings in production-plan lines. The copying happens in the callback, which receives the
// chooser's rows; the last line is then posted and the controls are updated to the new state.
void TBillPdMachStock::N1Click(QObject *Sender)
{
    ChooseRows(Sender, QStringLiteral("CsMachiningSelectProject"), QString(), [this](TDataSetQm &rows, const Chosen &chosen) {
        CopyPlanLines(rows, chosen);
        PostCurrentLine();
        QmEventUpdateState(this);
    });
}

void TBillPdMachStock::N2Click(QObject *Sender)
{
    ChooseRows(Sender, QStringLiteral("BillPdMachStockSelectDrawHpMx"), QString(), [this](TDataSetQm &rows, const Chosen &chosen) {
        TakeRequisitionLines(rows, chosen);
        PostCurrentLine();
        QmEventUpdateState(this);
    });
}

// Adds a receipt line for chosen requisition rows. In each pair the first name is the receipt's
// column and the second the source's, so the requisition's BillNo arrives as LinkProjectNo.
void TBillPdMachStock::TakeRequisitionLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        if (HasLine("LinkGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        CopyFromRow(row, {{"LinkProjectNo", "BillNo"}, {"LinkProjectUseNo", "UseNo"}, {"LinkOrderNo", "LinkBillNo"},
                          {"LinkOrderUseNo", "LinkUseNo"}, {"KhOrderBillNo", "KhOrderBillNo"}});
        SetArticleFrom(row);
        // Price and quantity are copied after the article is set, so the requisition's values are
        // the ones that stand.
        CopyFromRow(row, {{"D_DJ", "D_DJ"}, {"S_SLUnit", "S_SLUnit"}});
    });
}

// The section carries the form's object name, here "Form.BillPdMachStock", which keeps the choice
// apart from that of other forms.
QString TBillPdMachStock::priceTypeSection() const
{
    return QStringLiteral("Form.") + objectName();
}

void TBillPdMachStock::FormCreate(QObject *Sender)
{
    TMaterialBill::FormCreate(Sender);
    // The keys match the names from the language text by position. The trailing semicolon would
    // yield an empty eighth entry, which SkipEmptyParts drops, leaving seven keys.
    const QStringList keys = QStringLiteral("21;20;0;1;2;3;4;").split(u';', Qt::SkipEmptyParts);
    QString kept = QStringLiteral("21");
    if (LocalIni) {
        const QString stored = LocalIni->readString(priceTypeSection(), kPriceKey, QString());
        // A stored value counts only if it is one of the keys. A missing, empty or outdated entry
        // leaves the default of 21.
        if (keys.contains(stored))
            kept = stored;
    }
    PriceTypeComboUse(GetLangText(QStringLiteral("QmBillData_PriceTypeJH")).split(u';', Qt::SkipEmptyParts), keys, kept);
    // The remark gets a row of its own below the others; the header grows to
    // hold it.
    const kit::Place remarkRow = AddHeaderRow("HeaderRow3");
    for (QWidget *w : {static_cast<QWidget *>(QmLabelBz), static_cast<QWidget *>(DBEditQmBz)}) {
        // Each control is taken out of its old row before it joins the new one, so that two
        // layouts do not both manage it. The edit gets a stretch of 1 and the label 0, so spare
        // width goes to the edit.
        HeaderRow2->removeWidget(w);
        remarkRow.layout->addWidget(w, w == DBEditQmBz ? 1 : 0);
    }
    // The remark keeps to its label: the row's room beyond its widest stays empty.
    remarkRow.layout->addStretch(1);
    HeaderPanel()->setFixedHeight(112);
}

void TBillPdMachStock::FormClose(QObject *Sender, TCloseAction &Action)
{
    // The index is -1 when nothing is selected. An empty string is then written, which FormCreate
    // does not accept, so the next window starts with 21 again. Without local settings nothing is
    // stored.
    const int at = DBComboBoxPriceType->currentIndex();
    if (LocalIni)
        LocalIni->writeString(priceTypeSection(), kPriceKey,
                              at >= 0 && at < DBComboBoxPriceType->KeyItems.size() ? DBComboBoxPriceType->KeyItems.at(at) : QString());
    TMaterialBill::FormClose(Sender, Action);
}

QString TBillPdMachStock::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    // The base's condition is kept and this one joined to it, so the lookup is only narrowed
    // further.
    return JoinConditions(TMaterialBill::QmSelectBoxMasterGetWhereEx(Sender), QStringLiteral("KhdanEx.ItemType=5"));
}

void TBillPdMachStock::QmEventUpdateState(QObject *Sender)
{
    TMaterialBill::QmEventUpdateState(Sender);
    QmBtnLinkBill->setEnabled(!QmEvent->QmReadOnly);
    // The same two fields are handled in BillEventBillMasterSum, because lines can come or go
    // without a change of the window's state.
    LockWhileLines({DBEditWorkGroupBh, DBEditItembh});
}

void TBillPdMachStock::BillEventBillMasterSum(QObject *Sender)
{
    TMaterialBill::BillEventBillMasterSum(Sender);
    LockWhileLines({DBEditWorkGroupBh, DBEditItembh});
}

// Finished goods that come back for rework are received negative.
void TBillPdMachStock::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // The record is bound before the base's handler runs, so overridden methods it may call
    // already find Head usable. The colour/size rows and the lines below follow the same order.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillPdMachStock::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TMaterialBill::SqlRagAfterOpen(DataSet);
}

void TBillPdMachStock::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
    AcceptNegativeQuantities();
}

void TBillPdMachStock::DBEditQm1EditButtons0Click(QObject *)
{
    // The tree opens at the present category; leaving it without a choice changes nothing.
    if (PopSelectItemTypeExecute(DbEditHpType, QStringLiteral("HpType"), Head.LbType_Hp.text()))
        SetGoodsCategory(PopSelectItemTypeGetKey(QStringLiteral("HpType")));
}

// The row must be in edit state before a field is set. The line is touched only if it has an
// article to clear, so an empty bill or line is not put into edit for nothing.
void TBillPdMachStock::SetGoodsCategory(const QString &key)
{
    EditRow(*SqlMaster);
    Head.LbType_Hp.set(key);
    if (SqlDetail->Active() && !SqlDetail->IsEmpty() && !Lines.Hpbh.isEmpty()) {
        EditRow(*SqlDetail);
        Lines.Hpbh.set(QString());
    }
}

void TBillPdMachStock::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailNewRecord(DataSet);
    // The date is a number of days whose fraction is the time: 45356.75 is 18:00 on day 45356.
    // floor() cuts it to 45356, so a new line takes the bill's date without its time.
    const double day = std::floor(Head.NDate.value().toDouble());
    Lines.SCDate.setValue(db::Variant(db::DateTime{day}));
}

void TBillPdMachStock::SqlDetailFieldChange(db::Field &Sender)
{
    TMaterialBill::SqlDetailFieldChange(Sender);
    // The price is fetched again when the line's warehouse changes.
    if (Lines.Ckbh.is(Sender))
        BillEventBillGetPrice(this);
}

void TBillPdMachStock::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    // The call is made for linked and unlinked lines alike, so moving from a linked line to a free
    // one passes the changed state on. TakeTaskLines fills LinkBillNo with the task's number.
    if (SqlDetail->Active())
        LockLinkedLine(!Lines.LinkBillNo.isEmpty(), {}, false);
}

void TBillPdMachStock::SqlRagNewRecord(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagNewRecord(DataSet);
    LinkRagToLine();
}

// A colour/size row of a line taken from a task or an order finds the task's
// and the order's row of its colour and size.
void TBillPdMachStock::SqlRagBeforePost(db::DataSet &DataSet)
{
    TMaterialBill::SqlRagBeforePost(DataSet);
    const auto &L = Lines;
    // The row's column set when it differs.
    const auto put = [](const fields::Handle &f, const db::Variant &v) {
        // An equal value is not written again, so an unchanged column is not marked as changed by
        // the post.
        if (f.value() != v)
            f.setValue(v);
    };
    // The search is skipped if the line has no source row, if this row already has its link, or if
    // it does not belong to the current line. Once LinkGuid is filled, later posts of the row do
    // not query again.
    if (fields::text(L.LinkGuid).isEmpty() || !fields::text(Rag.LinkGuid).isEmpty() || !RagRowOfLine())
        return;
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    if (FindOneRag(QStringLiteral("SELECT LinkOrderNo, LinkOrderGuid, IdenGuid From PDMachiningRag where BillMxGuid=:P1 and Colorbh=:P2 and Sizebh=:P3"),
                   orZero(L.LinkGuid), source)) {
        billtables::PDMachiningRag task;
        task.Bind(source);
        put(Rag.LinkGuid, orZero(task.IdenGuid));
        put(Rag.LinkOrderNo, task.LinkOrderNo.text());
        put(Rag.LinkOrderID, task.LinkOrderGuid.text());
    }
    // The task's row may have supplied the order's link just above, so the row is tested again
    // here. The order is searched directly only if the link is still empty.
    if (fields::text(L.LinkOrderGuid).isEmpty() || !fields::text(Rag.LinkOrderID).isEmpty())
        return;
    // The data set of the first search is used again; the task record bound to it is already out
    // of scope.
    if (FindOneRag(QStringLiteral("SELECT IdenGuid FROM XSOrderRag Where BillMxGuid=:P1 and ColorBh=:P2 and SizeBh=:P3"),
                   orZero(L.LinkOrderGuid), source)) {
        billtables::XSOrderRag order;
        order.Bind(source);
        put(Rag.LinkOrderNo, L.LinkOrderNo.text());
        put(Rag.LinkOrderID, order.IdenGuid.text());
    }
}

void TBillPdMachStock::QmBtnSaveClick(QObject *Sender)
{
    // Values still standing in an editor are posted first, so the save includes them.
    PostPendingEdits();
    TMaterialBill::QmBtnSaveClick(Sender);
}

void TBillPdMachStock::QmBtnLinkBillClick(QObject *Sender)
{
    // Posting first also brings a work group just typed into the header, where the next test looks
    // for it.
    PostPendingEdits();
    if (Head.WorkGroupBh.isEmpty())
        RaiseMsg(QStringLiteral("@请选选定班组!"));
    ChooseRows(Sender, QStringLiteral("PdMachStockSelectBill"), QString(),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeTaskLines(rows, chosen); });
}

// Turns chosen task lines into receipt lines. Each line is posted inside the loop before the next
// is appended, and the state is updated once at the end.
void TBillPdMachStock::TakeTaskLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // A task line already on the receipt is not taken twice, and a finished one is passed
        // over: with S_SLUnit 100 it is skipped at S_SLFin 100 but taken at 60.
        if (HasLine("LinkGuid", RowText(row, "IdenGuid")) || Row(row, "S_SLFin") == Row(row, "S_SLUnit"))
            return;
        SqlDetail->Append();
        // The links move one step along the chain: the task's own number becomes LinkBillNo, and
        // what the task had as LinkBillNo becomes LinkProjectNo. LinkGuid receives the task line's
        // GUID, which the duplicate test above and the colour/size search rely on.
        CopyFromRow(row, {{"LinkGuid", "IdenGuid"}, {"LinkBillNo", "BillNo"}, {"LinkUseNo", "UseNo"}, {"LinkProjectNo", "LinkBillNo"},
                          {"LinkProjectUseNo", "LinkUseNo"}, {"LinkProjectGuid", "LinkGuid"}, {"LinkOrderNo", "LinkOrderNo"},
                          {"LinkOrderUseNo", "LinkOrderUseNo"}, {"LinkOrderGuid", "LinkOrderGuid"}, {"KHOrderBillNo", "KhOrderBillNo"},
                          {"ItemBh", "ItemBh"}, {"Itemmc", "Itemmc"}});
        SetArticleFrom(row);
        // The receipt proposes the quantity the row gives as unfinished, not the task's full
        // quantity.
        SetLine("S_SL", Row(row, "S_SLUnf"));
        SqlDetail->Post();
    });
    PostCurrentLine();
    QmEventUpdateState(this);
}

void TBillPdMachStock::QmBtnLinkOrderClick(QObject *Sender)
{
    // Offered are lines of orders not cancelled whose produced quantity is below the ordered one:
    // 30 of 100 qualifies, 100 of 100 does not.
    QString where = QStringLiteral("XSOrder.RunCancel=0 and XSOrderMx.S_PDMachFin < XSOrderMx.S_SL");
    const QString customer = Head.ItemBh.text();
    // With a customer in the header only that customer's orders are offered; without one, the
    // orders of all customers are. Quoted() makes the key a text literal within the condition.
    if (!customer.isEmpty())
        where = QStringLiteral("XSOrder.ItemBh=") + Quoted(customer) + QStringLiteral(" and ") + where;
    ChooseRows(Sender, QStringLiteral("XSSelectOrder"), where, [this](TDataSetQm &rows, const Chosen &chosen) {
        billtables::XSOrder order;
        order.Bind(rows);
        // Ywbh is filled once, from the row the chooser stands on, and a value already in the
        // header is kept.
        if (Head.Ywbh.isEmpty() && order.Ywbh) {
            EditRow(*SqlMaster);
            Head.Ywbh.set(order.Ywbh.text());
        }
        TakeOrderLines(rows, chosen);
    });
}

// Turns chosen order lines into receipt lines and fills empty header fields on the way. Those
// fields are set only while empty, so the first order with a value decides and later ones do not
// replace it.
void TBillPdMachStock::TakeOrderLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        if (HasLine("LinkOrderGuid", RowText(row, "IdenGuid")))
            return;
        if (Head.BZ_PdMachStock.isEmpty() && !RowText(row, "BZ_XSOrder").isEmpty()) {
            EditRow(*SqlMaster);
            Head.BZ_PdMachStock.set(RowText(row, "BZ_XSOrder"));
        }
        SqlDetail->Append();
        CopyFromRow(row, {{"LinkOrderGuid", "IdenGuid"}, {"LinkOrderNo", "BillNo"}, {"LinkOrderUseno", "UseNo"},
                          {"KhOrderBillNO", "KhOrderBillNO"}, {"ItemBh", "ItemBh"}, {"Itemmc", "Itemmc"}});
        // Lines reads the record just appended, so this is the number copied from the order a
        // moment ago. It goes to the header only if the setting allows it and the header has none.
        const QString useNo = Lines.LinkOrderUseNo.text();
        if (Session().App.PiQmBillAllowSameUseno && !useNo.isEmpty() && Head.UseNo.isEmpty()) {
            EditRow(*SqlMaster);
            Head.UseNo.set(useNo);
        }
        SetArticleFrom(row);
        CopyFromRow(row, {{"Scpc", "Scpc"}, {"Scpc2", "Scpc2"}});
        // The area, volume and weight settings are handed over so that the measures are copied
        // according to them.
        CopyLineMeasures(row, *SqlDetail, Session().App.PiBillAreaType,
                         Session().App.PIBillVolumeType, Session().App.PiBillWeightType);
        CopyNumberedFields(row, QStringLiteral("BZ_XSOrderMx"), *SqlDetail, QStringLiteral("BZ_PDMachStockMx"));
        // What is still to be produced becomes the quantity: 100 ordered less 30 produced gives
        // 70. The condition in QmBtnLinkOrderClick keeps the difference above zero for the rows it
        // offers. Lines with ISSil set are left without this proposal.
        if (!Lines.ISSil.flag())
            SetLine("S_SLUnit", Row(row, "S_SL") - Row(row, "S_PDMachFin"));
        SqlDetail->Post();
    });
    PostCurrentLine();
    QmEventUpdateState(this);
}
