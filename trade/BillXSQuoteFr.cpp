// The sales quotation: delivery date and discount into the lines, the
// quantity not yet ordered, and the pause.

#include "trade/BillXSQuoteFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmSession.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "trade/SalesForms.h"

#include <QLabel>

namespace {

using X = TBillXsQuote;
using kit::into;
using kit::plain;

// SetupUi and the click handlers reach the date and discount labels and editors through their
// members, so these rows use into. The sale type's label needs no handler and is plain.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelSaleType", "出货类型", plain<QLabel>, "DBComboBoxSaleType", into<&X::DBComboBoxSaleType>, "SaleType", 1, 100},
    {"QmLabelEnddate", "交货日期", into<&X::QmLabelEnddate>, "DBDATETimeEditEndDate", into<&X::DBDATETimeEditEndDate>, "EndDate", 1, 110},
    {"QmLabelzk", "折扣%", into<&X::QmLabelzk>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
    {"QmLabelNotecode", "票号", plain<QLabel>, "DBEditNotecode", into<&X::DBEditNotecode>, "notecode", 2, 100},
    {"QmLabelFkfs", "结算方式", plain<QLabel>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 2, 100},
    {"QmLabelDue", "已欠款", plain<QLabel>, "DBEditDue", into<&X::DBEditDue>, "j_duesum", 2, 100, kit::Display},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelPriceType", "默认价格:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", into<&X::DBCheckBoxRunCancel>, "runcancel"},
};

// The box has no field behind it. It is a browse filter, and QmQueryExpGetWhereEx reads its text.
const kit::FieldRow<X> kBrowse[] = {
    {"QmLabelQySaleType", "出货类型", plain<QLabel>, "DBComboBoxQySaleType", into<&X::DBComboBoxQySaleType>, nullptr},
};

}  // namespace

TBillXsQuote::TBillXsQuote(QWidget *owner)
    : TQmBillOrder(owner), SqlFkfs(new TDataSetQm(this, QStringLiteral("SqlFkfs")))
{
    setObjectName(QStringLiteral("BillXsQuote"));
    setWindowTitle(QStringLiteral("销售报价单"));
    UseBillTables(QStringLiteral("XSQuote"), Partner::Customer, false);
    QmSelectBoxDetail->QmAlias = QStringLiteral("HpdanKh");
    // The query text is set here, while the list is tied to its box later, by
    // BindSettlementMethods in FormCreate. SqlFkfs has the form as its owner.
    SqlFkfs->SetCommandText(QStringLiteral("select * from item_fkfs"));
    DataSourceFkfs = std::make_unique<TDataSourceQm>();
}

TBillXsQuote::~TBillXsQuote() = default;

void TBillXsQuote::SetupUi()
{
    TQmBillOrder::SetupUi();
    QmLabelItembh->setText(QStringLiteral("客户&G"));
    QmLabelCkmc->setText(QStringLiteral("销售仓库&R"));
    QmLabelQryItemBh->setText(QStringLiteral("客户"));
    QmLabelYwbh->setText(QStringLiteral("业务员"));
    kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = kFooter});
    kit::Fields(*this, kBrowse, BrowsePlace(), nullptr);
    // The handlers get the label as sender, which lets QmLabelzkClick tell a click from a typed
    // discount.
    ui::OnLeftClick(QmLabelEnddate, [this] { QmLabelEnddateClick(QmLabelEnddate); });
    ui::OnLeftClick(QmLabelzk, [this] { QmLabelzkClick(QmLabelzk); });
    // An unchanged text is ignored, and the handler runs only after UpdateData has put the typed
    // value into the head's field.
    connect(DBNUmberEditQmzk, &QLineEdit::editingFinished, this, [this] {
        if (DBNUmberEditQmzk->isModified() && SqlMaster->Active() && !SqlMaster->IsEmpty() && DBNUmberEditQmzk->UpdateData())
            DBNUmberEditQmzkUpdateData(nullptr);
    });
}

void TBillXsQuote::FormCreate(QObject *Sender)
{
    AddKeptFields(*SqlDetail, "D_JH;D_SJDN;Cost_Price;");
    m_priceWarn = Session().OptionBool(QStringLiteral("QmBillXSPriceWarn"));
    m_priceWarnCost = Session().OptionBool(QStringLiteral("QmBillXSPriceWarnCost"));
    // The number of days from the bill's date to the delivery date. It is read before the base's
    // FormCreate, so it is ready for any record made from there on.
    PIBillXSOrderEndDate = Session().OptionInt(QStringLiteral("BillXSOrderEndDate"));
    LoadSaleTypes(DBComboBoxSaleType, DBComboBoxQySaleType);
    BindSettlementMethods(SqlFkfs, DataSourceFkfs.get(), DBLookupComboboxFkfs);
    TQmBillOrder::FormCreate(Sender);
    QmLabelzk->setVisible(Session().App.PiBillXSDiscount);
    // isVisibleTo(this) tells whether the label would show along with the form. isVisible() would
    // be false while the form itself is not yet shown, and the editor would then be hidden every
    // time.
    DBNUmberEditQmzk->setVisible(QmLabelzk->isVisibleTo(this));
}

void TBillXsQuote::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound ahead of the base handler, which may set off events that read Head.
    Head.Bind(*SqlMaster);
    TQmBillOrder::SqlMasterAfterOpen(DataSet);
    SqlMaster->SetFieldDefaultEvent(Head.NDate.name(), false);
}

void TBillXsQuote::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillOrder::SqlDetailAfterOpen(DataSet);
}

void TBillXsQuote::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlMasterNewRecord(DataSet);
    // The delivery date is the login date plus the set days, at midnight: with 5 days, a login on
    // 10 March gives 15 March 00:00. Without a valid login date the field keeps what the base
    // left.
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(QDateTime(Session().Locale.LoginDate.date().addDays(PIBillXSOrderEndDate), QTime(0, 0)));
}

void TBillXsQuote::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlMasterFieldChange(Sender);
    // A new bill date moves the delivery date along and overwrites one typed by hand. A cleared
    // bill date leaves it alone.
    if (Head.NDate.is(Sender) && !Sender.isNull())
        Head.EndDate.set(QDateTime(Sender.value().toQDateTime().date().addDays(PIBillXSOrderEndDate), QTime(0, 0)));
}

void TBillXsQuote::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailNewRecord(DataSet);
    TakeOrderDefaults();
}

void TBillXsQuote::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillOrder::SqlDetailAfterScroll(DataSet);
    // A line is locked as soon as any part of it has been ordered, that is, when S_OrderSL is not
    // 0.
    if (SqlDetail->Active() && DBGridQm1)
        LockLinkedLine(Lines.S_OrderSL.num() != 0, {}, false);
}

void TBillXsQuote::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillOrder::SqlDetailFieldChange(Sender);
    // Both open quantities are renewed after every field change, whichever field it was: one in
    // the base quantity and one in the line's unit, so the two stay in step.
    KeepOpen(*SqlDetail, "S_UnFinSl", "S_SL", "S_OrderSL");
    KeepOpen(*SqlDetail, "S_UnFinSlUnit", "S_SLUnit", "S_OrderSLUnit");
}

void TBillXsQuote::QmLabelEnddateClick(QObject *)
{
    const db::Field &date = *Head.EndDate;
    // A read-only editor means the lines may not be changed from here either, and a null date
    // would have nothing to give them.
    if (DBDATETimeEditEndDate->isReadOnly() || date.isNull())
        return;
    // The answer No is the default button, because Yes overwrites the delivery dates already set
    // on the lines.
    if (MsgBox(QStringLiteral("是否要将明细所有货品的交货设置为") + DateToStrStd(date.value().toQDateTime()), ui::MB_YESNO | ui::MB_DEFBUTTON2)
        == ui::IDNO)
        return;
    ApplyToLines("EndDate", date.value());
}

void TBillXsQuote::QmLabelzkClick(QObject *Sender)
{
    // The flag is true for a click on the label and false for a typed discount, which arrives with
    // a null sender.
    ApplyDiscountToLines(Head.ZK.num(), Sender == QmLabelzk);
}

void TBillXsQuote::DBNUmberEditQmzkUpdateData(QObject *)
{
    // Null is passed on purpose of the comparison above; passing the label would make typing act
    // as a click.
    QmLabelzkClick(nullptr);
}

void TBillXsQuote::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillOrder::QmSelectBoxMasterSetTextAfter(Sender, Text);
    // An emptied customer leaves the discount already in the head.
    if (!Text.isEmpty() && Sender)
        TakeCustomerDiscount(*SqlMaster);
}

void TBillXsQuote::QmEventUpdateState(QObject *Sender)
{
    TQmBillOrder::QmEventUpdateState(Sender);
    ShowRunState(false);
}

void TBillXsQuote::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillOrder::DBGridQm1GetCellParams(Column, Field, Params);
    // The quotation measures its progress by the ordered quantity, so S_OrderSLUnit is the field
    // handed over here.
    MarkSalesLine(Params, "Cost_Price", false, "S_OrderSLUnit");
}


QString TBillXsQuote::QmQueryExpGetWhereEx(QObject *Sender)
{
    // The base builds its condition first and that text is returned unchanged. The sale type goes
    // in separately through FilterEquals, and only when BrowseNarrowed accepts the sender.
    const QString where = TQmBillOrder::QmQueryExpGetWhereEx(Sender);
    if (BrowseNarrowed(Sender))
        FilterEquals("XSQuote.SaleType", DBComboBoxQySaleType->currentText().trimmed());
    return where;
}
