/*
 * Keeps the sums in a bill's header in step with its lines, and a line's two quantities in step
 * with each other through the unit rate. One rule table pairs header totals with line fields.
 * OpenClone sets up aggregates for it on a second cursor over the lines, LineTotal corrects an
 * aggregate for the line being edited, MasterSum writes the results to the header, and Behind
 * recomputes them without writing to tell whether the header is out of date. The quantity methods
 * work on one row at a time and leave the totals alone.
 */
#include "documents/QmBillEngine.h"
#include "documents/QmBillTotals.h"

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
    // Serves both as the field name in the lines and as the name of the aggregate that sums it.
    const char *line;
    // Such a total is skipped by MasterSum and Behind unless FCalcUnitEx is on.
    bool unitExOnly;
};

// A row added here is aggregated, written, compared and recognised by CountsIn without further
// code; only J_JEHSSUM gets extra treatment, for its rounding difference.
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

// Returns the difference that rounding makes, not the rounded total: 12.34 gives -0.34 for type 1
// (whole units) and -0.04 for type 2 (one decimal). Other types than 1 to 3 give 0, so the total
// stays as summed.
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
// The line being edited counts as it stands, as the grid's footer counts it.
void TQmBillEngine::MasterSum()
{
    if (!Detail.Active())
        return;
    if (!Clone || !Clone->Active())
        OpenClone();
    // The header is put into edit state even if no total changes, and it is not posted here.
    if (!isEditing(Master))
        Master.Edit();
    for (const TotalRule &rule : kTotals) {
        db::Field *total = Master.FindField(QLatin1String(rule.total));
        if (!total || (rule.unitExOnly && !Features.FCalcUnitEx))
            continue;
        put(total, billtotals::LineTotal(*this, QLatin1String(rule.line)));
        if (qstrcmp(rule.total, "J_JEHSSUM") != 0)
            continue;
        // The total was just rewritten from the lines, so repeated runs don't add the difference
        // twice. With a sum of 12.34 and type 1, J_CalcLos takes -0.34 and the total becomes 12.
        if (db::Field *los = Master.FindField(QStringLiteral("J_CalcLos"))) {
            put(los, roundTo(los, CalcLos(total, num(total), Options.PiBillJeSUMLosType)));
            put(total, roundTo(total, num(total) + num(los)));
        }
    }
}

double billtotals::LineTotal(const TQmBillEngine &engine, const QString &line)
{
    const TDataSetQm &Detail = engine.Detail;
    const TDataSetQm &lines = engine.Clone && engine.Clone->Active() ? *engine.Clone : Detail;
    double value = lines.AggValue(line);
    const db::DataSetState state = Detail.State();
    const db::Field *field = Detail.FindField(line);
    if (!field || (state != db::DataSetState::Edit && state != db::DataSetState::Insert))
        return value;
    // A package member is outside the clone's filter, so its unposted value must not be added
    // either.
    if (engine.Features.FCalcRoot)
        if (const db::Field *root = Detail.FindField(QStringLiteral("RootGuid")); root && !root->asString().isEmpty())
            return value;
    value += field->asFloat();
    // An edited line is already in the aggregate with its posted value, which has to come off:
    // lines of 10 and 5 sum to 15, and changing the 5 to 8 gives 15 + 8 - 5 = 18. An inserted line
    // is only added.
    if (state == db::DataSetState::Edit) {
        const db::Bookmark row = Detail.GetBookmark();
        if (Detail.PositionOf(row) >= 0) {
            const db::Variant &posted = Detail.valueAt(row, field->index());
            value -= posted.isNull() ? 0 : posted.toDouble();
        }
    }
    return value;
}

bool billtotals::CountsIn(const QString &lineField)
{
    // A package member's root decides whether its line counts at all.
    if (lineField.compare(QLatin1String("RootGuid"), Qt::CaseInsensitive) == 0)
        return true;
    for (const TotalRule &rule : kTotals)
        if (lineField.compare(QLatin1String(rule.line), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// False also means that it could not compare, because a dataset or the clone is not active; unlike
// MasterSum it never opens the clone.
bool billtotals::Behind(const TQmBillEngine &engine)
{
    const TDataSetQm &Master = engine.Master, &Detail = engine.Detail;
    if (!Detail.Active() || !Master.Active() || !engine.Clone || !engine.Clone->Active())
        return false;
    for (const TotalRule &rule : kTotals) {
        const db::Field *total = Master.FindField(QLatin1String(rule.total));
        if (!total || (rule.unitExOnly && !engine.Features.FCalcUnitEx) || !Detail.FindField(QLatin1String(rule.line)))
            continue;
        // As MasterSum writes it.
        double expected = LineTotal(engine, QLatin1String(rule.line));
        if (qstrcmp(rule.total, "J_JEHSSUM") == 0)
            if (const db::Field *los = Master.FindField(QStringLiteral("J_CalcLos")))
                expected = roundTo(total, expected + roundTo(los, TQmBillEngine::CalcLos(total, expected, engine.Options.PiBillJeSUMLosType)));
        // A BCD field holds its value rounded, so the expected sum is rounded the same way first;
        // comparing at six decimals then hides floating-point noise.
        const bool bcd = total->dataType() == db::FieldType::BCD || total->dataType() == db::FieldType::FMTBcd;
        if (RoundDec(bcd ? roundTo(total, expected) : expected, 6) != RoundDec(num(total), 6))
            return true;
    }
    return false;
}

void TQmBillEngine::qtyCalc(db::DataSet &ds, db::Field *rate, db::Field *slUnit, db::Field *sl, db::Field *changed)
{
    Q_UNUSED(ds)
    const double r = num(rate);
    // A zero rate leaves both quantities as they are, which also keeps the division below from
    // dividing by zero.
    if (r == 0 || !changed)
        return;
    const QString &name = changed->fieldName();
    static const QStringList kFromLineUnit = {QStringLiteral("UnitRate"), QStringLiteral("HpUnitRate"),
                                              QStringLiteral("S_SLUnit"), QStringLiteral("S_Pie"),
                                              QStringLiteral("S_PRate")};
    // The direction depends on the field that changed. At rate 12, an S_SLUnit of 5 gives an S_SL
    // of 60, while typing 30 into S_SL gives an S_SLUnit of 2.5. The target's change handlers are
    // off during the write, so that it does not set off a calculation back the other way.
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
    // UnitRate steps in only when the HpUnitRate field is absent, not when it is empty or zero.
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
    // The handlers were off for the 1 above, so S_SL has to be derived explicitly; at rate 12 it
    // becomes 12.
    QtyCalc(DataSet, QStringLiteral("S_SLUnit"));
}

void TQmBillEngine::DeleZero()
{
    if (!Detail.Active() || !Detail.FindField(QStringLiteral("S_SL")))
        return;
    // Each deletion shifts the rows, so the search starts afresh until no zero quantity is found.
    while (Detail.Locate(QStringLiteral("S_SL"), db::Variant(0.0)))
        Detail.Delete();
}
