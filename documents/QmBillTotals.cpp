#include "documents/QmBillEngine.h"

#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsNum.h"

#include <cmath>

using bill::num;
using bill::put;
using bill::roundTo;

namespace {

// The header totals in the order they are written, each from the aggregate
// of its line field.
struct TotalRule
{
    const char *total;
    const char *line;
    bool unitExOnly;
};

const TotalRule kTotals[] = {
    {"J_JESUM", "J_JE", false},         {"J_JEHSSUM", "J_JEHS", false},     {"J_SESUM", "J_SE", false},
    {"S_SLSUM", "S_SL", false},         {"S_PieSUM", "S_Pie", false},       {"J_JEZKSUM", "J_JEZK", false},
    {"J_JEZKESUM", "J_JEZKE", false},   {"J_JEFee01SUM", "J_JEFee01", false}, {"J_JEFee02SUM", "J_JEFee02", false},
    {"S_SLExSUM", "S_SLEx", true},
};

bool isEditing(const db::DataSet &ds)
{
    return ds.State() == db::DataSetState::Edit || ds.State() == db::DataSetState::Insert;
}

}  // namespace

void TQmBillEngine::OpenClone()
{
    if (!Clone)
        return;
    Clone->Close();
    if (!Detail.Active())
        return;
    for (int i = 0; i < Detail.AggregateCount(); ++i) {
        const db::Aggregate &a = Detail.aggregateAt(i);
        Clone->AggregatesAdd(a.name(), a.expression());
    }
    // The totals the header carries are kept whatever the grid shows.
    for (const TotalRule &rule : kTotals)
        if (Master.FindField(QLatin1String(rule.total)) && Detail.FindField(QLatin1String(rule.line)))
            Clone->AggregatesAdd(QLatin1String(rule.line), QStringLiteral("SUM(%1)").arg(QLatin1String(rule.line)));
    Clone->CloneCursor(Detail, false, true);
    // Package members are priced inside their package: only top-level lines
    // count in the header totals.
    Clone->setFilter(Features.FCalcRoot ? QStringLiteral("RootGuid=null or RootGuid=''") : QString());
    Clone->setFiltered(Features.FCalcRoot);
    Clone->AggregatesActiveEx(true);
}

double TQmBillEngine::CalcLos(const db::Field *totalField, double total, int losType)
{
    switch (losType) {
    case 1: return RoundDec(total, 0) - total;
    case 2: return RoundDec(total, 1) - total;
    case 3: return bill::cutTo(totalField, total) - total;
    default: return 0;
    }
}

// The totals read the clone's aggregates, kept up to date as lines are
// posted, so a line edit never walks the lines, and neither the visible line
// nor a filter the user put on the lines changes what the header adds up.
void TQmBillEngine::MasterSum()
{
    if (!Detail.Active())
        return;
    if (!Clone || !Clone->Active())
        OpenClone();
    const TDataSetQm &lines = Clone && Clone->Active() ? *Clone : Detail;
    if (!isEditing(Master))
        Master.Edit();
    for (const TotalRule &rule : kTotals) {
        db::Field *total = Master.FindField(QLatin1String(rule.total));
        if (!total || (rule.unitExOnly && !Features.FCalcUnitEx))
            continue;
        put(total, lines.AggValue(QLatin1String(rule.line)));
        if (qstrcmp(rule.total, "J_JEHSSUM") != 0)
            continue;
        if (db::Field *los = Master.FindField(QStringLiteral("J_CalcLos"))) {
            put(los, roundTo(los, CalcLos(total, num(total), Options.PiBillJeSUMLosType)));
            put(total, roundTo(total, num(total) + num(los)));
        }
    }
}

void TQmBillEngine::qtyCalc(db::DataSet &ds, db::Field *rate, db::Field *slUnit, db::Field *sl, db::Field *changed)
{
    Q_UNUSED(ds)
    const double r = num(rate);
    if (r == 0 || !changed)
        return;
    const QString &name = changed->fieldName();
    static const QStringList kFromLineUnit = {QStringLiteral("UnitRate"), QStringLiteral("HpUnitRate"),
                                              QStringLiteral("S_SLUnit"), QStringLiteral("S_Pie"),
                                              QStringLiteral("S_PRate")};
    if (kFromLineUnit.contains(name, Qt::CaseInsensitive)) {
        if (sl) {
            ChangeHandlersOff off{sl};
            put(sl, roundTo(sl, num(slUnit) * r));
        }
    } else if (changed == sl && slUnit) {
        ChangeHandlersOff off{slUnit};
        put(slUnit, roundTo(slUnit, num(sl) / r));
    }
}

void TQmBillEngine::QtyCalc(TDataSetQm &DataSet, const QString &FieldName)
{
    if (&DataSet == &Detail) {
        const BillLineFields &L = m_line;
        qtyCalc(DataSet, L.Rate, L.S_SLUnit, L.S_SL, DataSet.FindField(FieldName));
        return;
    }
    db::Field *rate = DataSet.FindField(QStringLiteral("HpUnitRate"));
    if (!rate)
        rate = DataSet.FindField(QStringLiteral("UnitRate"));
    qtyCalc(DataSet, rate, DataSet.FindField(QStringLiteral("S_SLUnit")), DataSet.FindField(QStringLiteral("S_SL")),
            DataSet.FindField(FieldName));
}

void TQmBillEngine::QtyInit(TDataSetQm &DataSet)
{
    db::Field *slUnit = DataSet.FindField(QStringLiteral("S_SLUnit"));
    if (!slUnit)
        return;
    {
        ChangeHandlersOff off{slUnit};
        put(slUnit, 1);
    }
    QtyCalc(DataSet, QStringLiteral("S_SLUnit"));
}

void TQmBillEngine::DeleZero()
{
    if (!Detail.Active() || !Detail.FindField(QStringLiteral("S_SL")))
        return;
    while (Detail.Locate(QStringLiteral("S_SL"), db::Variant(0.0)))
        Detail.Delete();
}
