#pragma once

#include "queries/QmQueryFx.h"

class QLabel;
class TDBEditQm;

// How a ledger reads its balances once its rows are open.
enum class TLedgerBalance {
    OpeningRows,  // opening, movement and total of an amount, the opening rows by BillType 0
    LastRow,      // the footers of the running balances show the last row's values
};

// The rules of one ledger window: its date field (a "--#" line naming it with
// ".begin" receives only the start of the range), an account row answered at
// a marker of its own, and the balances it shows.
struct TLedgerRules
{
    const char *dateField;
    const char *accountField = nullptr;   // the condition row ('' none)
    const char *accountMarker = nullptr;  // the marker line that takes it
    const char *amount = nullptr;         // the amount the balances sum
    TLedgerBalance balance = TLedgerBalance::OpeningRows;
    // The captions and label names of the three edits (none for LastRow).
    const char *labels[3] = {};
    const char *labelNames[3] = {};
};

// A query window that lists the movements of one account over a date range
// after an opening row (BillType 0) and shows the opening balance, the
// movement of the period and the closing balance.
class TQmQueryLedger : public TQmQuery
{
    Q_OBJECT
public:
    using TQmQuery::TQmQuery;

    TDBEditQm *DBEditQm1 = nullptr;
    TDBEditQm *DBEditQm2 = nullptr;
    TDBEditQm *DBEditQm3 = nullptr;

    virtual QString QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &vExp);
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;
    void QmBtnRefreshClick(QObject *Sender) override;

protected:
    virtual const TLedgerRules &Rules() const = 0;
    void SetupUi() override;

private:
    void showBalances();
};

// The condition a ledger's rules give a condition row at a marker line ('' the standard one).
QString LedgerRowExp(const TLedgerRules &rules, const QString &colField, const QString &colText, const QString &markerLine);
