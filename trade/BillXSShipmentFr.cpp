/*
 * Edits the caller's own record in a small modal dialog and leaves posting and applying to whoever
 * opened it. SetupUi builds the bound editors first, because FormCreate then uses the combo box
 * and routes OK to the handler here. Choosing the shipped state stamps the ship time at once; OK
 * writes the editors' text into the record, and Cancel drops the open edit.
 */
#include "trade/BillXSShipmentFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmServerClock.h"
#include "documents/WindowKit.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

using X = TBillXSShipment;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kFields[] = {
    {"QmLabelNoteCode", "票号:", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "NoteCode", 0, 0, 0},
    {"QmLabelBz", "备注:", plain<QLabel>, "DBEditBz", into<&X::DBEditBz>, "bz_xs", 1, 0, 0},
    {"QmLabelShipTime", "出货时间:", plain<QLabel>, "DBDateTimeEditShipTime", into<&X::DBDateTimeEditShipTime>, "ShipTime", 2},
    {"QmLabelBillState", "状态:", plain<QLabel>, "DBComboBoxBillType", into<&X::DBComboBoxBillType>, "BillState", 3},
    {nullptr, "已出货", nullptr, "DBCheckBoxShipped", into<&X::DBCheckBoxShipped>, "Shipped", 4, 0, kit::Hidden},
};

}  // namespace

TBillXSShipment::TBillXSShipment(QWidget *owner)
    : TQmDialogForm(owner), DataSourceShip(std::make_unique<TDataSourceQm>())
{
    setObjectName(QStringLiteral("BillXSShipment"));
    setWindowTitle(QStringLiteral("发货确认"));
    resize(340, 230);
}

TBillXSShipment::~TBillXSShipment() = default;

void TBillXSShipment::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *panel = ui::CreateNamed<QWidget>(this, "QmPanel1");
    panel->setGeometry(8, 8, 324, 170);
    auto *grid = new QGridLayout(panel);
    kit::Fields(*this, kFields, kit::Cells{panel, grid}, DataSourceShip.get());
    // The two lists pair by position, so picking the last text stores 6. A change to one needs the
    // same change in the other.
    SetComboPickList(DBComboBoxBillType, QStringLiteral("0.未出货;3.准备配货;4.正在配货;5.配货完毕;6.已经发货"),
                     QStringLiteral("0;3;4;5;6"));
    connect(DBComboBoxBillType, &QComboBox::activated, this, [this] { DBComboBoxBillTypeChange(DBComboBoxBillType); });
    // This removes whatever the base form connected to the button, so it must stand before the
    // connect below; otherwise one click would run both reactions.
    disconnect(QmBtnCancel, nullptr, nullptr, nullptr);
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { QmBtnCancelClick(QmBtnCancel); });
}

void TBillXSShipment::FormCreate(QObject *Sender)
{
    DBComboBoxBillType->AutoDrop = false;
    TQmDialogForm::FormCreate(Sender);
    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
}

// A bill marked shipped was shipped now, by the server's clock.
void TBillXSShipment::DBComboBoxBillTypeChange(QObject *)
{
    DBComboBoxBillType->UpdateData();
    // UpdateData has just moved the choice into the record. States 0 to 5 leave ShipTime as it
    // was.
    if (DBComboBoxBillType->Value() != QLatin1String("6") || !DataSourceShip->dataSet())
        return;
    db::DataSet &header = *DataSourceShip->dataSet();
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    if (db::Field *f = header.FindField(QStringLiteral("ShipTime")))
        f->setValue(db::Variant::fromDateTime(ServerTime(Session())));
}

// The focused editor writes its text before the dialog closes.
void TBillXSShipment::QmBtnOkClick(QObject *)
{
    if (QmBtnOk->focusPolicy() != Qt::NoFocus)
        QmBtnOk->setFocus();
    // The explicit writes cover these three even when the button takes no focus.
    for (TDBEditControlQm *e : std::initializer_list<TDBEditControlQm *>{DBEditNoteCode, DBEditBz, DBDateTimeEditShipTime})
        e->UpdateData();
    SetModalResult(ui::mrOk);
}

void TBillXSShipment::QmBtnCancelClick(QObject *)
{
    // A ship time stamped in this edit goes with it; a record still in Browse has nothing to drop.
    if (db::DataSet *header = DataSourceShip->dataSet(); header && header->State() != db::DataSetState::Browse)
        header->Cancel();
    SetModalResult(ui::mrCancel);
}
