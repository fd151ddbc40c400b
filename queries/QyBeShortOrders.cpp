#include "queries/QyBeShortOrders.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormEvent.h"
#include "core/QmMessages.h"
#include "documents/QmBillDataFx.h"
#include "platform/ui/MessageBox.h"

#include <QScopeGuard>

namespace beshort {

namespace {

QString text(const db::DataSet &rows, const char *field)
{
    return rows.FieldByName(QLatin1String(field)).asString();
}

bool takesPart(const db::DataSet &rows, const QString &warehouse)
{
    return !text(rows, "GysMaster").isEmpty() && rows.FieldByName(QStringLiteral("S_BeShort")).asFloat() > 0
           && (warehouse.isEmpty() || text(rows, "Ckbh").compare(warehouse, Qt::CaseInsensitive) == 0);
}

bool hasLine(TDataSetQm &lines, const QString &material)
{
    for (lines.First(); !lines.Eof(); lines.Next())
        if (text(lines, "Hpbh").compare(material, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

TQmBillData *PurchaseOrderWindow()
{
    auto *order = qobject_cast<TQmBillData *>(QmApplication->OpenForm(QStringLiteral("TBillJHOrder"), QStringLiteral("BillJHOrder"), 6, true));
    if (!order)
        return nullptr;
    // The orders are appended to the window's list of bills, not typed over a bill on its edit page.
    if (order->EditPageActive())
        RaiseMsg(QStringLiteral("@采购订单单据浏览模式下使用此功能！"));
    if (order->QmEvent->QmReadOnly)
        RaiseMsg(QStringLiteral("#Item_Hpdan10"));
    return order;
}

QString GenerateOrders(TDataSetQm &rows, const char *materialField, const Wording &wording)
{
    // 1. - 3.
    if (!rows.Active() || rows.IsEmpty())
        return {};
    if (!rows.FindField(QStringLiteral("GysMaster")))
        RaiseMsg(QStringLiteral("@") + QString::fromUtf8(wording.noSupplierColumn));
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QString::fromUtf8(wording.question)}, ui::MB_YESNOCANCEL) == ui::IDCANCEL)
        return {};
    // 4. - 5.
    TQmBillData *order = PurchaseOrderWindow();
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
        if (!takesPart(rows, warehouse))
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
        L.FieldByName(QStringLiteral("S_SL")).setValue(rows.FieldByName(QStringLiteral("S_BeShort")).asFloat());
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
