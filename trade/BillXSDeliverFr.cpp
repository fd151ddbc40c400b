/*
 * Runs the delivery work order as a stock bill with its own tables, transport fields and two fee
 * totals. The constant tables describe the extra editors, button and pickers, and SetupUi hands
 * them to the window kit after the base form is built. Opening the data sets binds Head and Lines,
 * which the summing step uses to carry freight and installation fees from the lines into the
 * header. The binding therefore has to come before any summing.
 */
#include "trade/BillXSDeliverFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"
#include "documents/WindowKit.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

using X = TBillXSDeliver;
using kit::into;
using kit::plain;

// Each row ties a label and an editor to the members that keep them and to the header column
// shown.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelTransportType", "运输方式", into<&X::QmLabelTransportType>, "DBComboBoxTransportType",
     into<&X::DBComboBoxTransportType>, "TransportType", 1, 110},
    {"QmLabelTransportItembh", "运输单位", into<&X::QmLabelTransportItembh>, "DBEditTransportItembh",
     into<&X::DBEditTransportItembh>, "TransportItembh", 1, 120},
};

// These two editors show the header columns that BillEventBillMasterSum fills. Their labels are
// plain because no member keeps them.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelFreightSum", "运费", plain<QLabel>, "DBEditFreightSum", into<&X::DBEditFreightSum>, "j_FreightSum", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelFeeSum", "安装费", plain<QLabel>, "DBEditFeeSum", into<&X::DBEditFeeSum>, "j_feesum", 0, 100,
     kit::Display | kit::Bold},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkPos", "调POS单", into<&X::QmBtnLinkPos>},
};

// Staff live in RydanMx in this account set; carriers are suppliers of type 4.
const kit::LookupRow<X> kLookups[] = {
    {"QmSelectBoxTransportItembh", &X::QmSelectBoxTransportItembh, "GysdanEx", "Itembh", "Itemmc", "GysdanSelect",
     "TransportItembh", "(ItemType=4)"},
    {"QmSelectBoxWorkerBh", &X::QmSelectBoxWorkerBh, "RydanMx", "rybh", "rymc", "RydanSelect", "WorkerBh", "StopUse=0"},
};

// What the sheet's load panel offers; no command of the sheet reads it.
const char *const kLoadEdits[][2] = {{"DBEditKhOrderNo", "客户订单号:"}, {"DBEditOrderNo", "销售订单号:"},
                                     {"DBEditLoadHpbh", "货品编号:"}};

}  // namespace

TBillXSDeliver::TBillXSDeliver(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillXSDeliver"));
    setWindowTitle(QStringLiteral("送货派工单"));
    // The aliases and the key are set in the constructor, so they are in place before the data
    // sets open. BillGuid is the column that joins the lines to their header.
    SqlMaster->setQmAlias(QStringLiteral("XSDeliver"));
    SqlDetail->setQmAlias(QStringLiteral("XSDeliverMx"));
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    // A line needs goods to be kept; the supplier account clears this same setting to keep any
    // line.
    QmDeltailPickField = QStringLiteral("Hpbh");
}

TBillXSDeliver::~TBillXSDeliver() = default;

// The base builds its panels and labels first, since the steps below rename, extend and hide them.
void TBillXSDeliver::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons, .lookups = kLookups});
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate})
        if (w)
            w->hide();
    // Hiding alone would leave the editors tied to their columns, so the partner code and name are
    // unbound as well.
    DBEditItembh->setDataField(QString());
    DBEditItemmc->setDataField(QString());
    QmPanelLoad = ui::CreateNamed<QWidget>(QmPanel13, "QmPanelLoad");
    auto *row = new QHBoxLayout(QmPanelLoad);
    for (const auto &e : kLoadEdits) {
        row->addWidget(new QLabel(QString::fromUtf8(e[1]), QmPanelLoad));
        row->addWidget(ui::CreateNamed<TDBEditQm>(QmPanelLoad, e[0]));
    }
    QmPanelLoad->hide();
    // Possible only after Build, which creates both the picker and the editor.
    QmSelectBoxTransportItembh->setFocusControl(DBEditTransportItembh);
}

// The transport types are read each time the form is shown, so newly added types appear without
// recreating the form.
void TBillXSDeliver::FormShow(QObject *Sender)
{
    TQmBillStock::FormShow(Sender);
    TDataSetQm kinds(nullptr, QStringLiteral("TransportTypes"));
    OpenSQL(QStringLiteral("Select Itembh from Item_TransportType"), {}, &kinds);
    DBComboBoxTransportType->LoadItemsFromDataSet(&kinds, QStringLiteral("Itembh"), QStringLiteral("Itembh"));
}

void TBillXSDeliver::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound before the base method, because work started there may reach overrides of this class
    // that use Head.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillXSDeliver::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    // The same order for the lines, which the summing step reads through Lines.
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // The worker is a column of the lines, so the focus belongs to the grid and not to a separate
    // editor.
    QmSelectBoxWorkerBh->setFocusControl(DBGridQm1);
}

// Adds the two fee totals to those of the base: lines with a freight of 15.5 and 20 put 35.5 into
// the header.
void TBillXSDeliver::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    const double freight = LinesSum(Lines.J_Freight.name());
    const double fee = LinesSum(Lines.J_Fee.name());
    // A browsing header must enter edit state before the writes below; one being edited or
    // inserted stays as it is.
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.J_FreightSum.set(RoundDec(freight, 2));
    Head.J_FeeSUM.set(RoundDec(fee, 2));
}
