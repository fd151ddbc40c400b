#pragma once

#include "queries/QmQueryLedgerFx.h"

// The movements of the cash and bank accounts, one or several chosen as "a;b".
class TQyAccountFlowMx : public TQmQueryLedger
{
    Q_OBJECT
public:
    using TQmQueryLedger::TQmQueryLedger;

protected:
    const TLedgerRules &Rules() const override;
};
