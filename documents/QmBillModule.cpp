// Package lines: the member lines a package article brings into the bill,
// their quantities when the package's quantity changes, and the cost and
// amounts of the members rolled up into their package lines.
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"

#include <QHash>
#include <QScopeGuard>

#include <memory>

using bill::num;
using bill::str;

namespace {

// Where the line cursor stood and what filtered it, given back on every way out.
// The line's key, NULL where the lines have none.
db::Variant lineKey(const db::DataSet &lines)
{
    // The key handle is bound only for this read. A null result tells LinesKept that there is no
    // line to return to, so its destructor skips the Locate.
    fields::Guid key{"IdenGuid"};
    key.bind(lines);
    return key ? key.value() : db::Variant();
}

// Every routine here that walks the bill lines creates one of these first, and may then change the
// filter and move the cursor freely. Put it in an inner block: the routines end by calling Edit on
// the current line, which must happen after the destructor has brought the user's line back.
class LinesKept
{
public:
    explicit LinesKept(TDataSetQm &lines)
        : m_lines(lines),
          m_filter(lines.Filter()),
          m_filtered(lines.Filtered()),
          m_here(lineKey(lines))
    {
        m_lines.DisableControls();
    }
    ~LinesKept()
    {
        // An exception must not leave a destructor, so a failed restore is swallowed.
        // EnableControls stands outside the try block and so still runs, otherwise the grid would
        // stay frozen.
        try {
            // A line still in edit or insert here means the pass was interrupted. Its half-written
            // values are dropped before the filter changes.
            if (m_lines.State() != db::DataSetState::Browse)
                m_lines.Cancel();
            m_lines.setFilter(m_filter);
            m_lines.setFiltered(m_filtered);
            // The search comes after the filter is back, so it runs on the same set of lines the
            // user had.
            if (!m_here.isNull())
                m_lines.Locate(QStringLiteral("IdenGuid"), m_here);
        } catch (...) {
        }
        m_lines.EnableControls();
    }
    LinesKept(const LinesKept &) = delete;
    LinesKept &operator=(const LinesKept &) = delete;

private:
    TDataSetQm &m_lines;
    QString m_filter;
    bool m_filtered;
    db::Variant m_here;
};

// Selects the members at whatever depth, since they all carry the top RootGuid, plus the package's
// own line through IdenGuid. Without the second half the roll-up in QmBillHpModuleQty could not
// locate the line it writes its totals to.
QString packageFilter(const QString &rootGuid)
{
    return QStringLiteral("RootGuid") + QStringLiteral("=") + SQLQuote(rootGuid) + QStringLiteral(" or ")
           + QStringLiteral("IdenGuid") + QStringLiteral("=") + SQLQuote(rootGuid);
}

// The accumulator of one package line during a roll-up.
struct TDictionaryItem
{
    // The zero starts matter: the roll-up adds to an entry that the hash creates on first use.
    double J_JECost = 0;
    double J_JE = 0;
    double J_JEZK = 0;
};

// A column that the line table does not have is skipped silently, so the same code serves bills
// with different line fields.
void putLine(db::DataSet &lines, const char *name, const db::Variant &v)
{
    if (db::Field *f = lines.FindField(QLatin1String(name)))
        f->setValue(v);
}

}  // namespace

// Adds one line per content row below the parent, which is LastGuid, or RootGuid when LastGuid is
// empty. With a null DataSet the content is read from HpModule by HPGuid; otherwise the caller's
// rows are used. For a member that is itself a package the method calls itself: RootGuid stays the
// top package while LastGuid becomes the member's own key. The current line is left in edit state.
void TQmBillBase::QmBillHpModuleInit(TDataSetQm *DataSet, const QString &RootGuid, const QString &LastGuid,
                                     const QString &HPGuid)
{
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    const BillLineFields &L = E.Line();
    TDataSetQm &D = *SqlDetail;
    // 1.
    const QString parent = LastGuid.isEmpty() ? RootGuid : LastGuid;
    // Each level of nesting owns its content rows, so an inner package cannot move the cursor of
    // the loop that called it.
    std::unique_ptr<TDataSetQm> own;
    if (!DataSet) {
        own = std::make_unique<TDataSetQm>(nullptr, QStringLiteral("SQLHpModuleNested"));
        OpenSQL(QStringLiteral("SELECT * FROM HpModule Where ParentGuid=:P1"), TVarArray{HPGuid}, own.get());
        DataSet = own.get();
    }
    // In a nested call this posts the member line just appended, before the new guard notes its
    // key. That guard returns to the same line, and the outer loop goes on with it.
    if (D.State() != db::DataSetState::Browse)
        D.Post();
    {
        LinesKept kept(D);
        // With a filter on, existing members could be hidden from the duplicate check below.
        D.setFiltered(false);
        // The remark column is named after the line alias, so an alias of ABC gives BZ_ABC.
        // POSPSMX is the one exception and shares BZ_PSMX.
        const QString remarkName = E.LineAlias.compare(QLatin1String("POSPSMX"), Qt::CaseInsensitive) == 0
                                       ? QStringLiteral("BZ_PSMX")
                                       : QStringLiteral("BZ_") + E.LineAlias;
        auto row = [DataSet](const char *name) { return DataSet->FindField(QLatin1String(name)); };
        // A member counts as present when root, parent, article and unit all match, so running the
        // method again adds no second line, while the same article under another parent still gets
        // its own. The scan moves the line cursor, which does no harm because an Append or the
        // next check follows.
        auto exists = [&](const QString &hpbh, const QString &unit) {
            for (D.First(); !D.Eof(); D.Next())
                if (str(L.RootGuid) == RootGuid && str(D.FindField(QStringLiteral("LastGuid"))) == parent
                    && str(L.Hpbh) == hpbh && str(L.HpUnitName) == unit)
                    return true;
            return false;
        };
        // 2. one member line per chosen content row
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
            const double perPackage = num(row("S_Module"));
            const QString hpbh = str(row("Hpbh"));
            const QString unit = str(row("HpUnitName"));
            // A content quantity of zero or less means the row is not wanted. A member already
            // present is left as it is, its quantity included.
            if (perPackage <= 0 || exists(hpbh, unit))
                continue;
            D.Append();
            putLine(D, "RootGuid", RootGuid);
            putLine(D, "LastGuid", parent);
            putLine(D, "Hpbh", hpbh);
            putLine(D, "HpUnitName", unit);
            putLine(D, "HpUnitRate", num(row("HpUnitRate")));
            putLine(D, "HpModuRate", num(row("HpModuRate")));
            putLine(D, "S_Module", perPackage);
            // The member starts with the quantity for one package. QmBillHpModuleQty later
            // multiplies S_Module by the real package quantity.
            bill::put(L.S_SLUnit, bill::roundTo(L.S_SLUnit, perPackage));
            bill::put(L.D_DJ, num(row("D_SJ0")));
            if (db::Field *remark = D.FindField(remarkName))
                remark->setValue(str(row("BZ_HPModule")));
            // 3. the member's goods
            TDataSetQm &goods = *E.SharedData1;
            // Kept in a local because a nested call refills SharedData1. It stays empty when the
            // goods query returns nothing, and then no nested expansion takes place.
            QString memberGuid;
            if (goods.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit '',:P2,:P3"), TVarArray{hpbh, unit}) > 0) {
                goods.First();
                bill::copyLinkedFields(D, QStringLiteral("Hpdan.*;HpdanUnit.*;HpType.*;vInvenMx.*;Inventory.*;Gysdan.*"),
                                       goods);
                memberGuid = str(goods.FindField(QStringLiteral("HpIdenGuid")));
                // The goods' kind and barcode kind decide packages and the
                // colour/size check of the member, as they do for any article.
                for (const char *name : {"HpCalcTypeBase", "BarcodeType"})
                    if (db::Field *to = D.FindField(QLatin1String(name)); to && goods.FindField(QLatin1String(name)))
                        to->setValue(goods.FieldByName(QLatin1String(name)).value());
            }
            // 4.
            QmUpdateKcCur(QStringLiteral("S_SLUnit"));
            // 5. stock and cost of the member's warehouse
            TDataSetQm &stock = *E.StockData;
            // Depends on the line's warehouse and article, so both must be set by now. With no
            // stock row the cost fields are not touched.
            if (stock.SQLGet(QStringLiteral("Execute ") + QStringLiteral("GetHpdanInven :P1, :P2"), TVarArray{str(L.Ckbh), hpbh})
                > 0) {
                stock.First();
                bill::copyLinkedFields(D, QStringLiteral("Inventory.*;vInvenMx.*;CkType.*"), stock);
                const int ckType = int(num(L.CkType));
                double cost = num(stock.FindField(QStringLiteral("Cost_Price")));
                // The article's cost stands in only for warehouse types 0, 11 and 20. With
                // Cost_Price 0 and HpCost_Price 8.5, type 11 gives 8.5 and type 5 keeps 0.
                if (cost == 0 && (ckType == 0 || ckType == 11 || ckType == 20))
                    cost = num(stock.FindField(QStringLiteral("HpCost_Price")));
                bill::put(L.Cost_Price, cost);
                if (F.FCalcCostPrice)
                    bill::put(L.D_COST_PRICE, cost);
            }
            // 6. a package inside the package brings its own members, all under the top root
            if (num(L.HpCalcTypeBase) == 3 && !memberGuid.isEmpty())
                QmBillHpModuleInit(nullptr, str(L.RootGuid), str(L.IdenGuid), memberGuid);
            // 7.
            if (D.State() != db::DataSetState::Browse)
                D.Post();
        }
    }
    // 8.
    if (!D.IsEmpty())
        D.Edit();
}

// Rescales the members for a package quantity of vQty, then writes the summed member cost into the
// package lines, all in one filtered pass. Amounts are not rolled up here; QmBillHpModuleCost does
// that.
void TQmBillBase::QmBillHpModuleQty(const QString &RootGuid, double vQty)
{
    TQmBillEngine &E = *m_engine;
    const BillLineFields &L = E.Line();
    TDataSetQm &D = *SqlDetail;
    // An empty key would make the filter select lines that belong to no package.
    if (RootGuid.isEmpty())
        return;
    if (D.State() != db::DataSetState::Browse)
        D.Post();
    {
        // 1.
        LinesKept kept(D);
        D.setFiltered(false);
        D.setFilter(packageFilter(RootGuid));
        D.setFiltered(true);
        // 2.
        QHash<QString, double> sums;
        // QHash has no order of its own, so the keys are listed as first seen and the package
        // lines are written in a steady order.
        QStringList keys;
        auto add = [&](const QString &key, double v) {
            if (!sums.contains(key))
                keys << key;
            sums[key] += v;
        };
        for (D.First(); !D.Eof(); D.Next()) {
            // The filter also lets in the package's own line, which must not be scaled as if it
            // were a member.
            if (str(L.RootGuid).compare(RootGuid, Qt::CaseInsensitive) != 0)
                continue;
            const double perPackage = num(D.FindField(QStringLiteral("S_Module")));
            if (perPackage != 0) {
                D.Edit();
                // With S_Module 2 and vQty 5 the member gets 10. The line is posted before its
                // cost is read below, so a cost recalculated on the change is the one summed.
                bill::put(L.S_SLUnit, bill::roundTo(L.S_SLUnit, perPackage * vQty));
                D.Post();
            }
            // Package lines hold the total of their members, so counting them too would double the
            // cost. An inner package with members costing 4 and 6 adds 10 to the root, not 20.
            if (E.Features.FCalcCostPrice && num(L.HpCalcTypeBase) != 3) {
                add(RootGuid, num(L.J_JECost));
                const QString last = str(D.FindField(QStringLiteral("LastGuid")));
                // A direct member has the root as its parent and was added a line above; the test
                // stops it from counting twice.
                if (!last.isEmpty() && last != RootGuid)
                    add(last, num(L.J_JECost));
            }
        }
        // 3.
        for (const QString &key : keys) {
            if (!D.Locate(QStringLiteral("IdenGuid"), db::Variant(key)))
                continue;
            D.Edit();
            bill::put(L.J_JECost, sums.value(key));
            // Avoids dividing by zero; without a positive quantity the old unit cost stays. A sum
            // of 30 over 5 pieces gives 6.
            if (num(L.S_SL) > 0)
                bill::put(L.D_COST_PRICE, sums.value(key) / num(L.S_SL));
            D.Post();
        }
    }
    // 4.
    if (!D.IsEmpty())
        D.Edit();
}

// Rolls cost, amount and, with discounts on, discounted amount from the members up into their
// package lines. It reads from the clone and writes to the real lines, so reading never disturbs
// the line being written. The totals replace the old values, so a repeated call gives the same
// result.
void TQmBillBase::QmBillHpModuleCost(const QString &RootGuid)
{
    TQmBillEngine &E = *m_engine;
    const BillFeatures &F = E.Features;
    TDataSetQm &D = *SqlDetail;
    TDataSetQm &C = *SclDetail;
    if (RootGuid.isEmpty())
        return;
    if (D.State() != db::DataSetState::Browse)
        D.Post();
    {
        // 1. The clone keeps the header totals to top-level lines: its own
        // filter is given back afterwards, not dropped.
        LinesKept kept(D);
        const QString cloneFilter = C.Filter();
        const bool cloneFiltered = C.Filtered();
        // Declared after the line guard and therefore run before it, also when an exception leaves
        // the block.
        auto restoreClone = qScopeGuard([&] {
            C.setFiltered(false);
            C.setFilter(cloneFilter);
            C.setFiltered(cloneFiltered);
        });
        if (!C.Active() && D.Active())
            E.OpenClone();
        // 2.
        QHash<QString, TDictionaryItem> nodes;
        QStringList keys;
        // With cost calculation off no keys are collected, so nothing is written below, but the
        // header sum event still fires.
        if (F.FCalcCostPrice && C.Active()) {
            C.setFiltered(false);
            C.setFilter(packageFilter(RootGuid));
            C.setFiltered(true);
            auto field = [&C](const char *name) { return C.FindField(QLatin1String(name)); };
            auto add = [&](const QString &key) {
                if (!nodes.contains(key))
                    keys << key;
                // The reference is good only until the next insertion into the hash, so it is
                // fetched anew for each row.
                TDictionaryItem &n = nodes[key];
                n.J_JECost += num(field("J_JECost"));
                n.J_JE += num(field("J_JE"));
                if (F.FCalcZk)
                    n.J_JEZK += num(field("J_JEZK"));
            };
            for (C.First(); !C.Eof(); C.Next()) {
                if (str(field("RootGuid")) != RootGuid || num(field("HpCalcTypeBase")) == 3)
                    continue;
                add(RootGuid);
                const QString last = str(field("LastGuid"));
                if (!last.isEmpty() && last != RootGuid)
                    add(last);
            }
        }
        // 3.
        const BillLineFields &L = E.Line();
        // The bill's own filter may hide package lines, and Locate has to reach them.
        D.setFiltered(false);
        for (const QString &key : keys) {
            if (!D.Locate(QStringLiteral("IdenGuid"), db::Variant(key)))
                continue;
            const TDictionaryItem &n = nodes[key];
            D.Edit();
            bill::put(L.J_JECost, n.J_JECost);
            if (num(L.S_SL) > 0)
                bill::put(L.D_COST_PRICE, n.J_JECost / num(L.S_SL));
            bill::put(L.J_JE, n.J_JE);
            if (F.FCalcZk)
                bill::put(L.J_JEZK, n.J_JEZK);
            D.Post();
        }
    }
    // 4.
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
    // 5.
    if (!D.IsEmpty())
        D.Edit();
}
