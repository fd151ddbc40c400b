#pragma once

#include "queries/QmQueryLedgerFx.h"

// The stock ledger of the goods: the running stock and value after each movement, the closing stock in the footers.
class TQyStockFlowDetail : public TQmQueryLedger
{
    Q_OBJECT
public:
    using TQmQueryLedger::TQmQueryLedger;

protected:
    const TLedgerRules &Rules() const override;
};
