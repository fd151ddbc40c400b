/*
 * Gives TQmQueryLedger the column names, captions and label names of the payables ledger.
 */
#include "queries/QyGysyfkFlowFr.h"

const TLedgerRules &TQyGysyfkFlow::Rules() const
{
    static const TLedgerRules rules = {"GysFkFlow.ndate", nullptr, nullptr, "J_JEHSSUM", TLedgerBalance::OpeningRows, {"期初应付", "本期发生", "应付合计"}, {"LabelEdit1", "LabelEdit2", "LabelEdit3"}};
    return rules;
}
