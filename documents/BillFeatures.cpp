/*
 * Turns the columns a dataset carries, and for two flags an account option as well, into the
 * on/off switches of a BillFeatures. Two rule tables pair each flag with its columns, and one loop
 * evaluates either table. The line and header tables name different flags, so both calls can fill
 * the same object in either order, and flags in neither table keep their values.
 */
#include "documents/BillFeatures.h"

#include "core/QmSession.h"
#include "platform/db/DataSet.h"

#include <QStringList>

namespace {

// One flag: the columns that must all be present and, where the feature also
// depends on a setting, the option that must be above 0.
struct FeatureRule
{
    bool BillFeatures::*flag;
    const char *columns;
    int (*option)(const BillOptions &);
};

const FeatureRule kDetailRules[] = {
    {&BillFeatures::FCalcRoot, "RootGuid", nullptr},
    {&BillFeatures::FCalcScpc, "IsScpc;Scpc", nullptr},
    {&BillFeatures::FCalcUnitRate, "HpUnitRate", nullptr},
    {&BillFeatures::FCalcUnitEx, "S_SLEx", nullptr},
    {&BillFeatures::FCalcQty, "S_SLUnit;S_SL", nullptr},
    {&BillFeatures::FCalcPie, "S_Pie", nullptr},
    {&BillFeatures::FCalcGift, "Gifts", nullptr},
    {&BillFeatures::FCalcZk, "ZK;j_jezk", nullptr},
    {&BillFeatures::FCalcAmt, "D_DJ;J_JE", nullptr},
    {&BillFeatures::FCalcISTH, "ISTH", nullptr},
    {&BillFeatures::FCheckQty, "S_SLUnit;S_SL;S_CheckQty", nullptr},
    {&BillFeatures::FCalcCostPrice, "D_COST_PRICE", nullptr},
    {&BillFeatures::FCalcArea, "R_SLArea", [](const BillOptions &o) { return o.PiBillAreaType; }},
    {&BillFeatures::FCalcVolume, "R_SLVolume", [](const BillOptions &o) { return o.PIBillVolumeType; }},
    {&BillFeatures::FCalcWeight, "R_SLWeight", nullptr},
    {&BillFeatures::FCalcModule, "HpModule;R_SLModule", nullptr},
};

const FeatureRule kMasterRules[] = {
    {&BillFeatures::FCalcTax, "TaxType;TaxRate", nullptr},
    {&BillFeatures::FCalcVoid, "UserVoid", nullptr},
    {&BillFeatures::FCalcIsOk, "ISOK", nullptr},
};

template<size_t N>
void applyRules(BillFeatures &features, const FeatureRule (&rules)[N], const db::DataSet &ds, const BillOptions *options)
{
    for (const FeatureRule &rule : rules) {
        bool on = true;
        // With S_SLUnit and S_SL but no S_CheckQty, FCalcQty comes out true and FCheckQty false.
        for (const QString &column : QString::fromLatin1(rule.columns).split(u';'))
            on = on && ds.FindField(column);
        // The option can only switch a flag off: R_SLArea present with PiBillAreaType 0 leaves
        // FCalcArea false.
        if (on && rule.option && options)
            on = rule.option(*options) > 0;
        // Written even when false, so a second call on another dataset clears what the first one
        // set.
        features.*rule.flag = on;
    }
}

}  // namespace

void BillFeatures::FromDetail(const db::DataSet &detail, const BillOptions &options)
{
    applyRules(*this, kDetailRules, detail, &options);
}

void BillFeatures::FromMaster(const db::DataSet &master)
{
    applyRules(*this, kMasterRules, master, nullptr);
}

BillOptions BillOptions::FromSession(const TQmSession &session)
{
    BillOptions o;
    // Assigns the base part only; the rounding fields BillOptions adds keep their initial 0.
    static_cast<TBillSettings &>(o) = session.App;
    return o;
}
