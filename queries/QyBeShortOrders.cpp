/*
 * Turns the rows of a shortage list into purchase orders by writing into the order window's own
 * header and detail data sets. GenerateOrders checks the rows, asks the user, gets the window from
 * PurchaseOrderWindow, then sorts the rows and walks them once, starting a new order whenever the
 * supplier or the warehouse changes. AddToOpenOrder handles just the current row. Both look for
 * the material among the lines with hasLine before they add one.
 */
#include "queries/QyBeShortOrders.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormEvent.h"
#include "core/QmMessages.h"
#include "core/QmSession.h"
#include "core/QmPubUtilsNum.h"
#include "documents/BillTables.h"
#include "documents/QmBillDataFx.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>

namespace beshort {

namespace {

// The columns of a shortage query's rows that make the orders; the
// material's column is the query's own, named by the caller.
struct ShortRow
{
    fields::Text GysMaster{"GysMaster"};
    fields::Text Ckbh{"Ckbh"};
    fields::Num S_BeShort{"S_BeShort"};
    fields::Text HpPriceUnitName{"HpPriceUnitName"};
    fields::Num HpPriceUnitRate{"HpPriceUnitRate"};

    // Binding once is enough for a whole pass: the handles read whatever row the data set stands
    // on.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(GysMaster, Ckbh, S_BeShort, HpPriceUnitName, HpPriceUnitRate)); }
};

QString text(const db::DataSet &rows, const char *field)
{
    return rows.FieldByName(QLatin1String(field)).asString();
}

// An empty warehouse sets no limit. A missing rules.takes accepts the row, and a given one is
// asked last, only for rows that passed the other tests.
bool takesPart(const db::DataSet &rows, const ShortRow &row, const QString &warehouse, double quantity,
               const OrderRules &rules)
{
    return !row.GysMaster.isEmpty() && quantity > 0
           && (warehouse.isEmpty() || row.Ckbh.text().compare(warehouse, Qt::CaseInsensitive) == 0)
           && (!rules.takes || rules.takes(rows));
}

// Moves the lines' own cursor: it stops on the line found, or past the last one when there is
// none.
bool hasLine(TDataSetQm &lines, const QString &material)
{
    billtables::JHOrderMx line;
    line.Bind(lines);
    for (lines.First(); !lines.Eof(); lines.Next())
        if (line.Hpbh.text().compare(material, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

// With open set, a window that cannot be had comes back as null without a message; without it, a
// missing window raises. An order on its edit page or a read-only one raises either way.
TQmBillData *PurchaseOrderWindow(bool open)
{
    auto *order = qobject_cast<TQmBillData *>(open ? OpenAppForm(QStringLiteral("TBillJHOrder"), QStringLiteral("BillJHOrder"), 6, true)
                                                   : FindAppForm(nullptr, QStringLiteral("BillJHOrder")));
    if (!order && !open)
        RaiseMsg(QStringLiteral("#QyXSOrderBOMBeShort1"));
    if (!order)
        return nullptr;
    // The orders are appended to the window's list of bills, not typed over a bill on its edit page.
    if (order->EditPageActive())
        RaiseMsg(QStringLiteral("@采购订单单据浏览模式下使用此功能！"));
    if (order->QmEvent->QmReadOnly)
        RaiseMsg(QStringLiteral("#Item_Hpdan10"));
    return order;
}

QString GenerateOrders(const TQmSession &session, TDataSetQm &rows, const char *materialField, const Wording &wording,
                       const OrderRules &rules)
{
    // 1. - 3.
    if (!rows.Active() || rows.IsEmpty())
        return {};
    if (!rows.FindField(QStringLiteral("GysMaster")))
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(wording.noSupplierColumn));
    // Cancel ends here, before the order window is touched. Yes and No both go on; the answer
    // counts only for a rules.quantity that looks at it, since the default takes S_BeShort either
    // way.
    const int answer = MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QString::fromUtf8(wording.question)},
                                 ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL)
        return {};
    ShortRow row;
    row.Bind(rows);
    const auto quantity = [&rules, &row, yes = answer == ui::IDYES](const db::DataSet &r) {
        return rules.quantity ? rules.quantity(r, yes) : row.S_BeShort.num();
    };
    // 4. - 5.
    TQmBillData *order = PurchaseOrderWindow(!rules.windowOpen);
    if (!order)
        return {};
    TDataSetQm &M = *order->SqlMaster;
    TDataSetQm &L = *order->SqlDetail;
    const bool refresh = M.QmAutoRefreshChild;
    M.QmAutoRefreshChild = true;
    // Puts the window's setting back on every way out, also when a check or a save below raises.
    const auto back = qScopeGuard([&M, refresh] { M.QmAutoRefreshChild = refresh; });
    const QString warehouse = session.App.RgCkbh1;
    // 6. - 8.
    rows.setIndexFieldNames(QStringLiteral("GysMaster;Ckbh"));
    // The supplier and store of the order being written. As the rows are sorted by both, a change
    // of either ends the group for good: rows A/W1, A/W1, A/W2, B/W1 give three orders.
    QString summary, supplier, store;
    bool open = false;
    // Saves the open order and adds its number and supplier name to the summary, read back from
    // the database by the header's IdenGuid. Without an open order it does nothing, so the first
    // row and a pass without usable rows need no special case.
    auto finish = [&] {
        if (!open)
            return;
        order->QmBillApplyUpdates();
        billtables::JHOrder head;
        head.Bind(M);
        TDataSetQm saved(nullptr, QStringLiteral("SavedOrder"));
        OpenSQL(QStringLiteral("SELECT JHOrder.BillNo, Gysdan.Itemmc FROM JHOrder LEFT JOIN Gysdan ON Gysdan.ItemBh=JHOrder.ItemBh WHERE JHOrder.IdenGuid=:P1"),
                {head.IdenGuid.value()}, &saved);
        fields::Text billNo{"BillNo"}, supplierName{"Itemmc"};
        fields::bindAll(saved, std::tie(billNo, supplierName));
        summary += QStringLiteral("\r\n") + fields::text(billNo) + QStringLiteral(":") + fields::text(supplierName);
        open = false;
    };
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double qty = quantity(rows);
        if (!takesPart(rows, row, warehouse, qty, rules))
            continue;
        const QString s = row.GysMaster.text(), w = row.Ckbh.text();
        if (!open || s.compare(supplier, Qt::CaseInsensitive) != 0 || w.compare(store, Qt::CaseInsensitive) != 0) {
            finish();
            supplier = s;
            store = w;
            // Bound at each order: saving the last one may have read the header again.
            billtables::JHOrder head;
            head.Bind(M);
            M.Append();
            head.Ckbh.setValue(w);
            head.ItemBh->setText(s);
            M.Post();
            open = true;
        }
        // The first row of a material sets the line and later ones in the same order are passed
        // over, not added up: shortages of 5 and then 3 leave 5.
        const QString material = text(rows, materialField);
        if (hasLine(L, material))
            continue;
        billtables::JHOrderMx line;
        line.Bind(L);
        L.Append();
        line.Hpbh->setText(material);
        if (rules.purchaseUnit) {
            // A rate of 0 counts as 1, which avoids a division by zero. A quantity of 24 at rate
            // 10 gives 2.4, rounded to 2 purchase units.
            const double rate = row.HpPriceUnitRate.num();
            line.HpUnitName.setValue(row.HpPriceUnitName.text());
            line.HpUnitRate.setValue(rate);
            line.S_SLUnit.setValue(RoundDec(qty / (rate != 0 ? rate : 1), 0));
        } else {
            line.S_SL.setValue(qty);
        }
        L.Post();
    }
    // The loop saves an order only when the next one begins, so the last one is saved here.
    finish();
    // 9.
    if (!summary.isEmpty())
        MsgBox(QStringLiteral("@成功生成的采购订单:\r\n") + summary, ui::MB_ICONINFORMATION);
    return summary;
}

void AddToOpenOrder(TDataSetQm &rows, const QString &orderFormName)
{
    auto *order = qobject_cast<TQmBillData *>(FindAppForm(nullptr, orderFormName));
    if (!order)
        RaiseMsg(QStringLiteral("#QyXSOrderBOMBeShort1"));
    if (!rows.Active() || rows.IsEmpty())
        return;
    const QString material = text(rows, "Hpbh");
    TDataSetQm &L = *order->SqlDetail;
    if (hasLine(L, material))
        return;
    billtables::JHOrderMx line;
    line.Bind(L);
    ShortRow row;
    row.Bind(rows);
    L.Append();
    line.Hpbh->setText(material);
    // The quantity is filled in only if the line kept the code it was given. There is no Post, so
    // the user can go on editing the line.
    if (line.Hpbh.text().compare(material, Qt::CaseInsensitive) == 0)
        line.S_SL.setValue(row.S_BeShort.num());
}

}  // namespace beshort
