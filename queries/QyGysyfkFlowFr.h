#pragma once

#include "queries/QmQueryLedgerFx.h"

// The payables to the suppliers: the opening payable, what the period added and the payable after it.
class TQyGysyfkFlow : public TQmQueryLedger
{
    Q_OBJECT
public:
    using TQmQueryLedger::TQmQueryLedger;

protected:
    const TLedgerRules &Rules() const override;
};
