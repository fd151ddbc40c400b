#include "queries/QyBeShortOrders.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormEvent.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "documents/QmBillDataFx.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>

namespace beshort {

namespace {

QString text(const db::DataSet &rows, const char *field)
{
    return rows.FieldByName(QLatin1String(field)).asString();
}

bool takesPart(const db::DataSet &rows, const QString &warehouse, double quantity, const OrderRules &rules)
{
    return !text(rows, "GysMaster").isEmpty() && quantity > 0
           && (warehouse.isEmpty() || text(rows, "Ckbh").compare(warehouse, Qt::CaseInsensitive) == 0)
           && (!rules.takes || rules.takes(rows));
}

bool hasLine(TDataSetQm &lines, const QString &material)
{
    for (lines.First(); !lines.Eof(); lines.Next())
        if (text(lines, "Hpbh").compare(material, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

TQmBillData *PurchaseOrderWindow(bool open)
{
    auto *order = qobject_cast<TQmBillData *>(open ? QmApplication->OpenForm(QStringLiteral("TBillJHOrder"), QStringLiteral("BillJHOrder"), 6, true)
                                                   : QmApplication->GetForm(nullptr, QStringLiteral("BillJHOrder")));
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

QString GenerateOrders(TDataSetQm &rows, const char *materialField, const Wording &wording, const OrderRules &rules)
{
    // 1. - 3.
    if (!rows.Active() || rows.IsEmpty())
        return {};
    if (!rows.FindField(QStringLiteral("GysMaster")))
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(wording.noSupplierColumn));
    const int answer = MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QString::fromUtf8(wording.question)},
                                 ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
    if (answer == ui::IDCANCEL)
        return {};
    const auto quantity = [&rules, yes = answer == ui::IDYES](const db::DataSet &r) {
        return rules.quantity ? rules.quantity(r, yes) : r.FieldByName(QStringLiteral("S_BeShort")).asFloat();
    };
    // 4. - 5.
    TQmBillData *order = PurchaseOrderWindow(!rules.windowOpen);
    if (!order)
        return {};
    TDataSetQm &M = *order->SqlMaster;
    TDataSetQm &L = *order->SqlDetail;
    const bool refresh = M.QmAutoRefreshChild;
    M.QmAutoRefreshChild = true;
    const auto back = qScopeGuard([&M, refresh] { M.QmAutoRefreshChild = refresh; });
    const QString warehouse = QmApplication ? QmApplication->RgCkbh1 : QString();
    // 6. - 8.
    rows.setIndexFieldNames(QStringLiteral("GysMaster;Ckbh"));
    QString summary, supplier, store;
    bool open = false;
    auto finish = [&] {
        if (!open)
            return;
        order->QmBillApplyUpdates();
        TDataSetQm saved(nullptr, QStringLiteral("SavedOrder"));
        OpenSQL(QStringLiteral("SELECT JHOrder.BillNo, Gysdan.Itemmc FROM JHOrder LEFT JOIN Gysdan ON Gysdan.ItemBh=JHOrder.ItemBh WHERE JHOrder.IdenGuid=:P1"),
                {M.GetFieldValue(QStringLiteral("IdenGuid"))}, &saved);
        summary += QStringLiteral("\r\n") + saved.GetFieldValue(QStringLiteral("BillNo")).toString() + QStringLiteral(":")
                   + saved.GetFieldValue(QStringLiteral("Itemmc")).toString();
        open = false;
    };
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const double qty = quantity(rows);
        if (!takesPart(rows, warehouse, qty, rules))
            continue;
        const QString s = text(rows, "GysMaster"), w = text(rows, "Ckbh");
        if (!open || s.compare(supplier, Qt::CaseInsensitive) != 0 || w.compare(store, Qt::CaseInsensitive) != 0) {
            finish();
            supplier = s;
            store = w;
            M.Append();
            M.FieldByName(QStringLiteral("Ckbh")).setValue(w);
            M.FieldByName(QStringLiteral("ItemBh")).setText(s);
            M.Post();
            open = true;
        }
        const QString material = text(rows, materialField);
        if (hasLine(L, material))
            continue;
        L.Append();
        L.FieldByName(QStringLiteral("Hpbh")).setText(material);
        if (rules.purchaseUnit) {
            const double rate = rows.FieldByName(QStringLiteral("HpPriceUnitRate")).asFloat();
            L.FieldByName(QStringLiteral("HpUnitName")).setValue(text(rows, "HpPriceUnitName"));
            L.FieldByName(QStringLiteral("HpUnitRate")).setValue(rate);
            L.FieldByName(QStringLiteral("S_SLUnit")).setValue(RoundDec(qty / (rate != 0 ? rate : 1), 0));
        } else {
            L.FieldByName(QStringLiteral("S_SL")).setValue(qty);
        }
        L.Post();
    }
    finish();
    // 9.
    if (!summary.isEmpty())
        MsgBox(QStringLiteral("@成功生成的采购订单:\r\n") + summary, ui::MB_ICONINFORMATION);
    return summary;
}

void AddToOpenOrder(TDataSetQm &rows, const QString &orderFormName)
{
    auto *order = qobject_cast<TQmBillData *>(QmApplication->GetForm(nullptr, orderFormName));
    if (!order)
        RaiseMsg(QStringLiteral("#QyXSOrderBOMBeShort1"));
    if (!rows.Active() || rows.IsEmpty())
        return;
    const QString material = text(rows, "Hpbh");
    TDataSetQm &L = *order->SqlDetail;
    if (hasLine(L, material))
        return;
    L.Append();
    L.FieldByName(QStringLiteral("Hpbh")).setText(material);
    if (text(L, "Hpbh").compare(material, Qt::CaseInsensitive) == 0)
        L.FieldByName(QStringLiteral("S_SL")).setValue(rows.FieldByName(QStringLiteral("S_BeShort")).asFloat());
}

}  // namespace beshort
