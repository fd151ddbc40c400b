/*
 * Gives TQmQueryLedger the column names, captions and label names of the account ledger, as one
 * shared static set.
 */
#include "queries/QyAccountFlowMxFr.h"

const TLedgerRules &TQyAccountFlowMx::Rules() const
{
    static const TLedgerRules rules = {"VAccountFlowMx.NDate", "VAccountFlowMx.accname", "Item_Account.ItemName", "j_fkjepaySum", TLedgerBalance::OpeningRows, {"期初余额", "本期发生", "合计"}, {"QmLabel1", "QmLabel2", "QmLabelSUM"}};
    return rules;
}
