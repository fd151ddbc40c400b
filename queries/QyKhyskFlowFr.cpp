/*
 * Gives the base ledger query one constant rule set, built on first use.
 */
#include "queries/QyKhyskFlowFr.h"

const TLedgerRules &TQyKhyskFlow::Rules() const
{
    static const TLedgerRules rules = {"KhyskFlow.ndate", nullptr, nullptr, "J_JEHSSUM", TLedgerBalance::OpeningRows, {"期初应收", "本期发生", "应收合计"}, {"LabelEdit1", "LabelEdit2", "LabelEdit3"}};
    return rules;
}
