// The borrowing bill: the return date passes from the header to its lines,
// the quantity not yet returned follows the quantity and what went back, a
// line that went back in part stays, and the goods' main supplier is shown.

#include "production/BillIvBorrowInFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "documents/WindowKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/ui/MessageBox.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

using X = TBillIvBorrowIn;
using kit::into;
using kit::plain;

// The return date's caption is kept in a member because it is clickable: SetupUi puts an event
// filter on it.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelTel", "电话", plain<QLabel>, "DBEditTel", plain<TDBEditQm>, "Tel", 1, 110, kit::Display},
    {"LabelEditEnddate", "还出日期", into<&X::LabelEditEnddate>, "DBDateTimeEditEnddate", into<&X::DBDateTimeEditEnddate>, "enddate", 2, 110},
    {nullptr, "暂停执行", nullptr, "DBCheckBoxRunCancel", plain<TDBCheckBoxQm>, "runcancel", 2},
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_IvBorrowIn", 2, 0, kit::Stretch},
};

// The price choice has no column behind it, so it is not stored with the bill. Its entries are
// added in SetupUi.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelPrice2", "默认价格:", plain<QLabel>, "DBComboBoxQm2", into<&X::DBComboBoxQm2>, nullptr},
};

}  // namespace

// The result never falls below zero: 10 borrowed and 3 returned leave 7, while 10 borrowed and 12
// returned leave 0, not -2.
double NotReturned(double borrowed, double returned)
{
    return std::max(0.0, borrowed - returned);
}

TBillIvBorrowIn::TBillIvBorrowIn(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillIvBorrowIn"));
    setWindowTitle(QStringLiteral("借进单"));
    UseBillTables(QStringLiteral("IvBorrowIn"), Partner::Supplier, false);
}

void TBillIvBorrowIn::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("入货仓库&R"));
    UseRagMatrix();
    UseGoodsLookup();
    QmLabelTaxRate->hide();
    DBEditTaxRate->hide();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    // The order matters, because FormShow selects by position: index 0, the supplier's last order
    // price, is what the window starts with.
    DBComboBoxQm2->addItems({QStringLiteral("供应商上次订价"), QStringLiteral("供应商上次进价"), QStringLiteral("参考进价"), QStringLiteral("零售价"),
                             QStringLiteral("销售价1"), QStringLiteral("销售价2"), QStringLiteral("销售价3"), QStringLiteral("销售价4"),
                             QStringLiteral("销售价5"), QStringLiteral("最低销价"), QStringLiteral("最高销价"), QStringLiteral("促销单价"),
                             QStringLiteral("会员价")});
    LabelEditGysEx = ui::CreateNamed<QLabel>(QmPanelBillEx, "LabelEditGysEx", QStringLiteral("货品主供应商信息："));
    if (QmPanelBillEx->layout())
        QmPanelBillEx->layout()->addWidget(LabelEditGysEx);
    // A QLabel has no click signal, so eventFilter watches for the mouse release instead.
    LabelEditEnddate->installEventFilter(this);
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
}

// An exception must not travel out through Qt's event dispatch, so it is caught and shown here.
// Returning true ends the handling of the release on the caption, and all other events go on to
// the base class.
bool TBillIvBorrowIn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LabelEditEnddate && event->type() == QEvent::MouseButtonRelease) {
        try {
            LabelEditEnddateClick(LabelEditEnddate);
        } catch (...) {
            ShowApplicationException(std::current_exception());
        }
        return true;
    }
    return TQmBillStock::eventFilter(watched, event);
}

void TBillIvBorrowIn::FormShow(QObject *Sender)
{
    TQmBillStock::FormShow(Sender);
    DBComboBoxQm2->setCurrentIndex(0);
    LabelEditGysEx->setStyleSheet(QStringLiteral("color: blue"));
    FLabelEditGysEx = GetLangText(QStringLiteral("BillJHOrder1"));
    LabelEditGysEx->setText(MainSupplierText(QString()));
}

void TBillIvBorrowIn::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillIvBorrowIn::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillIvBorrowIn::SqlRagAfterOpen(db::DataSet &DataSet)
{
    Rag.Bind(*SqlRag);
    TQmBillStock::SqlRagAfterOpen(DataSet);
}

// The return date starts as the login date. Without a valid login date the field stays as the base
// class left it.
void TBillIvBorrowIn::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    if (Session().Locale.LoginDate.isValid())
        Head.EndDate.set(Session().Locale.LoginDate);
}

void TBillIvBorrowIn::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // Comes after the base has set up the row, so that the new line starts with the header's
    // return date.
    TakeHeaderSchedule();
}

void TBillIvBorrowIn::LabelEditEnddateClick(QObject *)
{
    // The first argument tells whether the header's date can be edited at the moment, so the state
    // of that edit governs the transfer.
    EndDateToLines(!DBDateTimeEditEnddate->isReadOnly(), QStringLiteral("BillIvBorrowIn_EndDate"), {}, false);
}

void TBillIvBorrowIn::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    const auto &L = Lines;
    // Writing the open quantities below would call this handler again, so notifications are
    // suspended until it returns. The base calculation runs before this, while they are still on,
    // and the quantities read here are its results.
    const db::SlotSuspend<db::FieldNotify> quiet(SqlDetail->OnFieldChange);
    // The same rule is applied twice, to the plain quantities and to those in the line's unit. A
    // value is written only if it differs, so an unchanged line is not modified.
    for (auto [open, qty, back] : {std::tuple{&L.S_ReNotSL, &L.S_SL, &L.S_ReSL}, std::tuple{&L.S_ReNotSLUnit, &L.S_SLUnit, &L.S_ReSLUnit}}) {
        const double v = NotReturned(qty->num(), back->num());
        if (open->num() != v)
            open->set(v);
    }
    if (!L.S_ReNotSL.is(Sender))
        showMainSupplier();
}

// The colour and size rows are brought up to date just before posting, so the result is stored
// with the same post. What went back is read from S_JHSL here, not from S_ReSL as on the lines.
void TBillIvBorrowIn::SqlRagBeforePost(db::DataSet &)
{
    const double v = NotReturned(Rag.S_SL.num(), Rag.S_JHSL.num());
    if (Rag.S_ReNotSL.num() != v)
        Rag.S_ReNotSL.set(v);
}

// While the data set's controls are disabled, as in a run over many lines, an empty product code
// is passed, so the supplier is not looked up for each line passed.
void TBillIvBorrowIn::showMainSupplier()
{
    LabelEditGysEx->setText(
        MainSupplierText(SqlDetail->ControlsDisabled() ? QString() : Lines.Hpbh.text()));
}

void TBillIvBorrowIn::DBGridQm1GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmBillStock::DBGridQm1GetCellParams(Column, Field, Params);
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // A line that has gone back in full is shown in green: 10 borrowed and 10 returned qualifies,
    // 10 and 4 does not. A zero quantity is excluded, since 0 <= 0 would colour lines not filled
    // in yet.
    const double qty = Lines.S_SLUnit.num();
    if (qty != 0 && qty <= Lines.S_ReSLUnit.num())
        Params.fontColor = Qt::darkGreen;
}

// A line with any returned quantity, say 3 of 10, is refused with a message, and the return comes
// before the base class would delete it.
void TBillIvBorrowIn::QmBtnDeleteClick(QObject *Sender)
{
    if (SqlDetail->Active() && !SqlDetail->IsEmpty() && Lines.S_ReSL.num() != 0) {
        MsgBox(GetLangText(QStringLiteral("BillIvBorrowIn_ValidDelete1")), ui::MB_ICONERROR);
        return;
    }
    TQmBillStock::QmBtnDeleteClick(Sender);
}
