#pragma once

#include "core/QmSession.h"

#include <QString>

namespace db {
class DataSet;
}

// The settings a bill's rules read, taken once when the bill's datasets open:
// the bill-level cutting rules of the bill kind and the account options of the
// session. The engines read this snapshot, never the application object, so a
// table of cases can state every option it depends on.
struct BillOptions : TBillSettings
{
    // How the tax-inclusive total is rounded (J_CalcLos): 0 none, 1 whole
    // units, 2 one decimal, 3 fraction cut.
    int PiBillJeSUMLosType = 0;
    // 0: discounted amount from the amount; 1 and 2: from quantity and
    // discounted price (2 also cuts the discounted price).
    int PIBillJEType = 0;
    // 0 none, 1 whole units, 2 one decimal, 3 fraction cut.
    int PIBillJELosType = 0;

    // The account options of the session (bill-level rules left at 0).
    static BillOptions FromSession(const TQmSession &session);
};

// The features of a bill, most of them following the columns its header and
// lines carry; a missing column switches a feature off.
struct BillFeatures
{
    bool FCalcRoot = false;
    bool FCalcScpc = false;
    bool FCalcUnitRate = false;
    bool FCalcUnitEx = false;
    bool FCalcQty = false;
    bool FCalcPie = false;
    bool FCalcGift = false;
    bool FCalcZk = false;
    bool FCalcAmt = false;
    bool FCalcISTH = false;
    bool FCheckQty = false;
    bool FCalcCostPrice = false;
    bool FCalcArea = false;
    bool FCalcVolume = false;
    bool FCalcWeight = false;
    bool FCalcModule = false;
    bool FCalcTax = false;
    bool FCalcVoid = false;
    bool FCalcIsOk = false;
    // Set by derived forms, never from columns.
    bool FCalcKcWar = false;
    bool FCalcQtyMustPositive = false;
    bool FCalcStockOfCheckQty = false;
    bool FCalcSil = false;
    bool FCalcPriceWar = false;

    // The flags of the line columns (and the options they also need).
    void FromDetail(const db::DataSet &detail, const BillOptions &options);
    // The flags of the header columns.
    void FromMaster(const db::DataSet &master);
};

// The difference a counted quantity leaves against the billed one: counted
// minus billed, so that a surplus is positive wherever the column is written.
inline double CheckDifference(double billedQty, double countedQty)
{
    return countedQty != 0 ? countedQty - billedQty : 0;
}
