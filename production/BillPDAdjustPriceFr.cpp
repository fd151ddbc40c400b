// The cost adjustment: a new line takes the warehouse's stock of its goods
// and their book amount, and the goods' cost price as the new price; only
// price and amount are typed.

#include "production/BillPDAdjustPriceFr.h"

#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "documents/RagCross.h"
#include "documents/WindowKit.h"

#include <QLabel>

namespace {

using X = TBillPdAdjustPrice;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelBZ", "备注", plain<QLabel>, "DBEditBZ", plain<TDBEditQm>, "BZ_PdAdjustPrice", 2, 0, kit::Stretch},
};

}  // namespace

Revaluation RevaluationOf(double newAmount, double bookAmount)
{
    return {newAmount - bookAmount, bookAmount == 0 ? 0 : newAmount / bookAmount * 100};
}

TBillPdAdjustPrice::TBillPdAdjustPrice(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillPdAdjustPrice"));
    setWindowTitle(QStringLiteral("成本调价单"));
    UseBillTables(QStringLiteral("PdAdjustPrice"), Partner::Supplier, false);
}

void TBillPdAdjustPrice::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("调整仓库&O"));
    UseRagMatrix();
    UseGoodsLookup();
    DropPartnerAndTaxRate();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = {}, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    SqlRagCross->QmAfterGenCross = [](TRagCross &) {};
}

void TBillPdAdjustPrice::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // The book amount is the stock's, never quantity × cost.
    Features().FCalcCostPrice = false;
}

void TBillPdAdjustPrice::BillEventBillGetPrice(QObject *)
{
    TDataSetQm *D = SqlDetail;
    const QString hpbh = D->FieldByName(QStringLiteral("Hpbh")).asString();
    if (hpbh.isEmpty() || D->UpdateStatus() != db::UpdateStatus::Inserted)
        return;
    TDataSetQm *S = SQLDataSets[0];
    if (OpenSQL(QStringLiteral("SELECT Hpbh, S_KCSL, Cost_Price, J_KCJE FROM Inventory Where Ckbh=:P1 and Hpbh=:P2"),
                {D->GetFieldValue(QStringLiteral("Ckbh")), hpbh}, S)
        == 1) {
        D->FieldByName(QStringLiteral("S_SL")).setValue(S->GetFieldValue(QStringLiteral("S_KCSL")));
        D->FieldByName(QStringLiteral("D_DJ")).setValue(S->GetFieldValue(QStringLiteral("Cost_Price")));
        D->FieldByName(QStringLiteral("J_JECost")).setValue(S->GetFieldValue(QStringLiteral("J_KCJE")));
    }
    if (OpenSQL(QStringLiteral("SELECT Hpbh,D_JH,S_KCSL,Cost_Price,J_KCJE FROM Hpdan Where Hpbh=:P1"), {hpbh}, S) == 1) {
        const double cost = S->FieldByName(QStringLiteral("Cost_Price")).asFloat();
        D->FieldByName(QStringLiteral("D_DJ")).setValue(cost != 0 ? S->GetFieldValue(QStringLiteral("Cost_Price"))
                                                                  : S->GetFieldValue(QStringLiteral("D_JH")));
    }
    S->Close();
}

void TBillPdAdjustPrice::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    TDataSetQm *D = SqlDetail;
    const Revaluation r = RevaluationOf(D->FieldByName(QStringLiteral("J_JE")).asFloat(), D->FieldByName(QStringLiteral("J_JECost")).asFloat());
    const db::SlotSuspend<db::FieldNotify> quiet(D->OnFieldChange);
    D->FieldByName(QStringLiteral("J_JELost")).setValue(D->RoundField(QStringLiteral("J_JELost"), r.difference));
    D->FieldByName(QStringLiteral("RatejeLost")).setValue(D->RoundField(QStringLiteral("RatejeLost"), r.rate));
}

void TBillPdAdjustPrice::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    for (const char *f : {"HpUnitName", "S_SLUnit", "S_SL"})
        if (LineColumn(QLatin1String(f)))
            SetLineColumnReadOnly(QLatin1String(f), true);
}
