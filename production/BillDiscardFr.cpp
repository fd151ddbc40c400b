// The loss bill: the framework's stock bill without partner or tax, priced
// by the purchase price type the user chose last time.

#include "production/BillDiscardFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmPubUtils.h"
#include "documents/RagCross.h"
#include "documents/WindowKit.h"

#include <QLabel>

namespace {

using X = TBillDisCard;
using kit::into;
using kit::plain;

// The type row is built hidden, yet it still fills DBComboBoxnType, because SetupUi gives that
// combo its pick list after the build.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelnType", "报损类型", plain<QLabel>, "DBComboBoxnType", into<&X::DBComboBoxnType>, "nType", 1, 100, kit::Hidden},
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_DisCard", 2, 0, kit::Stretch},
};

// No column stands in the last place, unlike the header rows, so this combo is not tied to a field
// of the bill.
const kit::FieldRow<X> kPriceType[] = {
    {"QmLabelPriceType", "价格&I:", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr},
};

}  // namespace

TBillDisCard::TBillDisCard(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillDisCard"));
    setWindowTitle(QStringLiteral("报损单"));
    UseBillTables(QStringLiteral("DisCard"), Partner::Supplier, false);
}

void TBillDisCard::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("报损仓库&O"));
    UseRagMatrix();
    UseGoodsLookup();
    DropPartnerAndTaxRate();
    const kit::Places places = BillPlaces();
    kit::Build(*this, places, {.header = kHeader, .footer = kPriceType, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                               .menuItems = {}, .lookups = {}});
    // Texts and stored values pair by position: 库存报损 is 0 and 改码单 is 1, so both lists must keep
    // the same order and length. The call has to follow kit::Build, which creates the combo.
    SetComboPickList(DBComboBoxnType, QStringLiteral("库存报损;改码单"), QStringLiteral("0;1"));
    // The loss keeps the matrix as typed: nothing follows its generation.
    SqlRagCross->QmAfterGenCross = [](TRagCross &) {};
}

void TBillDisCard::FormCreate(QObject *Sender)
{
    // The right to view cost prices decides the argument passed below: "20" with it, "0" without.
    // The price types are set up before the base FormCreate runs.
    const bool costs = Session().App.PrViewCostPrice;
    UsePurchasePriceTypes(QString(), QString(), costs ? QStringLiteral("20") : QStringLiteral("0"), true);
    TQmBillStock::FormCreate(Sender);
}

void TBillDisCard::FormClose(QObject *Sender, TCloseAction &Action)
{
    // The choice is stored before the base class handles the close.
    RememberPriceType();
    TQmBillStock::FormClose(Sender, Action);
}
