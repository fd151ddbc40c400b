#pragma once

#include "queries/QmQueryLedgerFx.h"

// The receivables of the customers: the opening receivable, what the period added and the receivable after it.
class TQyKhyskFlow : public TQmQueryLedger
{
    Q_OBJECT
public:
    using TQmQueryLedger::TQmQueryLedger;

protected:
    const TLedgerRules &Rules() const override;
};
