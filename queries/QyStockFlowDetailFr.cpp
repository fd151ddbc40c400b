/*
 * Gives the ledger base its rules: dates from InvenFlow.NDate, last-row balance.
 */
#include "queries/QyStockFlowDetailFr.h"

const TLedgerRules &TQyStockFlowDetail::Rules() const
{
    static const TLedgerRules rules = {"InvenFlow.NDate", nullptr, nullptr, nullptr, TLedgerBalance::LastRow, {}, {}};
    return rules;
}
