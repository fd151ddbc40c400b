// A 1,000-line bill whose header tax rate changes, so that every line takes
// the new rate and recomputes through the line calculation, against the same
// values written straight into the lines, in the same run. Then the time of
// one cell edit on that bill (the line recomputed and the header totals
// updated from the aggregates). Last, the bill window on a real server:
// opening a saved 1,000-line bill with colour/size and serial rows and saving it
// after one change, its save against the raw write of what it posts as the
// second ratio line; and the main road of a 20-line sales delivery walked by
// keys, each step a clerk waits for timed and the whole against its goal.

#include "../BenchQuick.h"
#include "BillWindowBench.h"
#include "SalesRoadBench.h"
#include "documents/BillTestSupport.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

const int kLines = BenchSize(1000, 40);
const int kRuns = BenchSize(9, 1);

using billtest::TestBill;

// The fields the calculation writes when the tax rate changes.
const char *const kWritten[] = {"TaxRate", "D_DJZK", "D_DJTax", "J_JE", "J_JEZK", "J_JEZKE",
                                "J_SE",    "J_JEHS", "J_JECost", "J_JEML"};

void fillBill(TestBill &bill)
{
    bill.header(2, 13);
    for (int i = 0; i < kLines; ++i) {
        bill.line({{"Hpbh", QStringLiteral("HP%1").arg(i)},
                   {"D_DJ", 1.25 + i % 97},
                   {"ZK", 90.0 + i % 10},
                   {"TaxRate", 13.0},
                   {"D_COST_PRICE", 0.8 + i % 53},
                   {"HpUnitRate", double(1 + i % 12)},
                   {"J_JEFee01", i % 3 * 0.5}});
        bill.type("S_SLUnit", double(1 + i % 17));
    }
    bill.detail.Post();
}

// The header takes the rate, every line is edited by perLine and posted with
// the controls off, then the totals once; the time of all of it.
template<class PerLine>
double timedRateChange(TestBill &bill, double rate, PerLine perLine)
{
    QElapsedTimer t;
    t.start();
    bill.master.Edit();
    bill.master.FieldByName(QStringLiteral("TaxRate")).setValue(rate);
    bill.master.Post();
    {
        db::ControlsDisabler disabled(bill.detail);
        size_t i = 0;
        for (bill.detail.First(); !bill.detail.Eof(); bill.detail.Next(), ++i) {
            bill.detail.Edit();
            perLine(i);
            bill.detail.Post();
        }
    }
    bill.engine.MasterSum();
    return double(t.nsecsElapsed());
}

// Every line takes the header's rate, the way the bill's tax-rate edit hands it on.
double changeRateThroughEngine(TestBill &bill, double rate)
{
    db::Field &lineRate = bill.detail.FieldByName(QStringLiteral("TaxRate"));
    return timedRateChange(bill, rate, [&](size_t) { lineRate.setValue(rate); });
}

std::vector<std::vector<db::Variant>> snapshot(TestBill &bill)
{
    std::vector<std::vector<db::Variant>> rows;
    for (bill.detail.First(); !bill.detail.Eof(); bill.detail.Next()) {
        std::vector<db::Variant> row;
        for (const char *f : kWritten)
            row.push_back(bill.detail.FieldByName(QLatin1String(f)).value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The same values written without the calculation.
double writeDirectly(TestBill &bill, const std::vector<std::vector<db::Variant>> &rows, double rate)
{
    std::vector<db::Field *> fields;
    std::vector<std::unique_ptr<db::FieldEventSuspend>> off;
    for (const char *f : kWritten) {
        fields.push_back(&bill.detail.FieldByName(QLatin1String(f)));
        off.push_back(std::make_unique<db::FieldEventSuspend>(*fields.back()));
    }
    return timedRateChange(bill, rate, [&](size_t i) {
        for (size_t k = 0; k < fields.size(); ++k)
            fields[k]->setValue(rows[i][k]);
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The main road: a 20-line sales delivery as a clerk walks it by keys, its
// steps largest first against the road's goal; false when it did not save.
bool printSalesRoad()
{
    const SalesRoadTimes s = MeasureSalesRoad(BenchSize(20, 5), BenchSize(7, 1));
    if (!s.error.isEmpty()) {
        std::printf("sales delivery road: %s\n", qPrintable(s.error));
        return false;
    }
    std::printf("sales delivery road of %d lines by keys, %zu runs, steps largest first (min / median / max):\n", s.lines,
                s.totalMs.size());
    std::vector<std::pair<const char *, const std::vector<double> *>> steps = {
        {"open", &s.openMs}, {"customer", &s.customerMs}, {"lines", &s.linesMs},
        {"settlement", &s.settleMs}, {"save", &s.saveMs},
    };
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto &a, const auto &b) { return MedianOf(*a.second) > MedianOf(*b.second); });
    for (const auto &[step, times] : steps)
        std::printf("  %s: %s\n", step, qPrintable(SpreadText(*times)));
    std::printf("  (slowest single line: %s)\n", qPrintable(SpreadText(s.lineMaxMs)));
    std::printf("  server calls of the last run: open %d, customer %d, lines %d (%.1f a line), settlement %d, save %d\n",
                s.calls[0], s.calls[1], s.calls[2], s.lines ? double(s.calls[2]) / s.lines : 0.0, s.calls[3], s.calls[4]);
    const double kRoadGoalMs = 300;
    std::printf("  whole road: %s, goal %.0f ms: %.2f of it\n", qPrintable(SpreadText(s.totalMs)), kRoadGoalMs,
                MedianOf(s.totalMs) / kRoadGoalMs);
    return true;
}

}  // namespace

int main()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestBill bill;
    fillBill(bill);

    std::vector<double> engine, direct;
    for (int run = 0; run < kRuns; ++run) {
        const double rate = run % 2 ? 13 : 9;
        engine.push_back(changeRateThroughEngine(bill, rate));
        const auto rows = snapshot(bill);
        // Back to the other rate so the direct writes change the same values.
        changeRateThroughEngine(bill, run % 2 ? 9 : 13);
        direct.push_back(writeDirectly(bill, rows, rate));
    }
    const double e = median(engine), d = median(direct);
    std::printf("lines: %d\n", kLines);
    std::printf("tax rate through the engine: %.3f ms\n", e / 1e6);
    std::printf("same values written directly: %.3f ms\n", d / 1e6);

    // One cell edit: the line recalculates and the header totals follow.
    const int kEdits = BenchSize(500, 20);
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kEdits; ++i) {
        bill.detail.setRecNo(1 + (i * 7) % kLines);
        bill.detail.Edit();
        bill.detail.FieldByName(QStringLiteral("S_SLUnit")).setValue(double(1 + i % 9));
        bill.detail.Post();
    }
    std::printf("single-cell edit on a %d-line bill: %.1f us\n", kLines, double(t.nsecsElapsed()) / kEdits / 1e3);
    const BillWindowTimes w = MeasureBillWindow();
    if (!w.error.isEmpty()) {
        std::printf("bill window: %s\n", qPrintable(w.error));
        return 1;
    }
    std::printf("a saved bill of %d lines, %d colour/size rows and %d serial rows (min / median / max):\n", w.lines, w.ragRows,
                w.serialRows);
    auto window = [](const char *what, const RunTimes &t) {
        std::printf("  %s: %.1f / %.1f / %.1f ms\n", what, t.min, t.median, t.max);
    };
    window("open it in the bill window", w.open);
    window("save it after one changed line", w.save);
    window("raw write of what the save posts", w.baseline);
    if (!printSalesRoad())
        return 1;
    std::printf("ratio: %.2f\n", w.save.median / w.baseline.median);
    std::printf("ratio: %.2f\n", e / d);
    return 0;
}
