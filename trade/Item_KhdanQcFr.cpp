/*
 * Supplies the customer side to the shared opening-items form, clears the items' pending changes
 * before a refresh and narrows the partner query by item type.
 */
#include "trade/Item_KhdanQcFr.h"

#include "core/QmDataSetFx.h"
#include "documents/QmBillStockFr.h"

TItem_KhdanQc::TItem_KhdanQc(QWidget *owner) : TItem_PartnerQcFx(owner)
{
    setWindowTitle(QStringLiteral("客户期初应收款"));
}

const TItem_PartnerQcFx::TQcSide &TItem_KhdanQc::Side() const
{
    static const TQcSide side{"KhdanQcPartner", "khdanQc", "khdanqc", "期初应收", false, true};
    return side;
}

// What was typed and not yet posted is dropped before the list is read again.
void TItem_KhdanQc::QmBtnRefreshClick(QObject *Sender)
{
    if (SqlQc->Active()) {
        if (SqlQc->State() != db::DataSetState::Browse)
            SqlQc->Cancel();
        // Cancel ends only the row being typed; this drops the rows posted to the dataset but not
        // yet applied.
        SqlQc->CancelUpdates();
    }
    TItem_PartnerQcFx::QmBtnRefreshClick(Sender);
}

QString TItem_KhdanQc::QmQueryExpGetWhereEx(QObject *Sender)
{
    return JoinConditions(TItem_PartnerQcFx::QmQueryExpGetWhereEx(Sender), QStringLiteral("KhdanEx.ItemType <>1"));
}
