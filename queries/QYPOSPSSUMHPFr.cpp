/*
 * Adds a button to a summary query that carries its goods over into an order form. QmBtn1Click
 * asks for consent, gets the form and checks that it is open for editing. It then walks the
 * summary and appends a line for each article the order lacks, with colour and size rows where
 * there are some. Saving the order is left to its own window.
 */
#include "queries/QYPOSPSSUMHPFr.h"

#include "components/buttons/QmBtn.h"
#include "components/panels/PageControlQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "documents/QmBillDataFx.h"
#include "documents/RagCross.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldHandle.h"

#include <QHBoxLayout>
#include <QScopeGuard>

namespace {

const kit::ButtonRow<TQYPOSPSSUMHP> kButtons[] = {
    {"QmBtn1", "导出配货订单", kit::into<&TQYPOSPSSUMHP::QmBtn1>},
};

}  // namespace

void TQYPOSPSSUMHP::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Buttons(*this, kButtons, {QMPanel2, qobject_cast<QHBoxLayout *>(QMPanel2->layout()), 1});
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(QmBtn1); });
}

void TQYPOSPSSUMHP::QmBtn1Click(QObject *)
{
    // 1.
    if (!SqlQmQuery->Active() || SqlQmQuery->IsEmpty())
        return;
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtn1->text()}, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // 2.
    auto *order = qobject_cast<TQmBillData *>(OpenAppForm(QStringLiteral("TBillPSRequisition"), QString(), 6, true));
    // RaiseMsg has to leave the method by throwing, since order is used right after it.
    if (!order)
        RaiseMsg(QStringLiteral("@请先打开配货订单！"));
    if (!order->PageControl1 || order->PageControl1->currentIndex() != 0 || !order->QmBtnSave || !order->QmBtnSave->isEnabled())
        RaiseMsg(QStringLiteral("@请将销售出货单切换到单据编辑！"));
    // 3.
    TDataSetQm *lines = order->SqlDetail;
    SqlQmQuery->DisableControls();
    SqlRag->DisableControls();
    // 4.
    const auto back = qScopeGuard([this] {
        // Runs on each way out, also when a post throws. The cursor goes back to the first row
        // while the controls are still off, so the grids do not follow the move.
        SqlQmQuery->First();
        SqlRag->EnableControls();
        SqlQmQuery->EnableControls();
    });
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    // The summary's goods, unit and quantity; the order line they go to.
    fields::Text sumGoods{"Hpbh"}, sumUnit{"HpUnit"};
    fields::Num sumQty{"S_SL"};
    fields::bindAll(*SqlQmQuery, std::tie(sumGoods, sumUnit, sumQty));
    fields::Text lineGoods{"Hpbh"}, lineUnit{"HpUnitName"};
    fields::Int lineBarcodeType{"BarcodeType"};
    fields::Num lineQty{"S_SLUnit"};
    fields::bindAll(*lines, std::tie(lineGoods, lineUnit, lineBarcodeType, lineQty));
    for (SqlQmQuery->First(); !SqlQmQuery->Eof(); SqlQmQuery->Next()) {
        const QString hpbh = sumGoods.text();
        // An article already on the order, whatever the case of its letters, is left as it is.
        // Quantities are not added to it, and a second click does not repeat its line.
        if (lines->Locate(QStringLiteral("Hpbh"), db::Variant(hpbh), nocase))
            continue;
        lines->Append();
        // The goods number goes in before BarcodeType is read below. That field is not set here,
        // so its value has to come from the order's own handling of the new line.
        lineGoods->setText(hpbh);
        lineUnit->setText(sumUnit.text());
        // A summary without colour/size rows gives the article's quantity alone.
        const bool sized = SqlRag->Active() && !SqlRag->IsEmpty();
        if (lineBarcodeType.integer() == 9 || !sized) {
            lineQty.set(sumQty.num());
            lines->Post();
            continue;
        }
        // The line is posted before its colour and size rows are appended, so that they have a
        // line to belong to.
        lines->Post();
        for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
            order->SqlRag->Append();
            for (const char *f : {"Hpbh", "ColorBh", "SizeBh", "S_SL"})
                order->SqlRag->SetFieldValue(QLatin1String(f), SqlRag->GetFieldValue(QLatin1String(f)));
            order->SqlRag->Post();
        }
        // The line takes its quantity from the rows just copied: 3, 5 and 2 make 10. It was posted
        // above, so it must be put back into edit to receive the sum.
        order->SqlRag->AggregatesAdd(QStringLiteral("S_SL"), QStringLiteral("SUM(S_SL)"));
        lines->Edit();
        lines->SetFieldValue(QStringLiteral("S_SLUnit"), order->SqlRag->AggValue(QStringLiteral("S_SL")));
        lines->Post();
        if (order->SqlRagCross)
            order->SqlRagCross->QmGenCross(true, true);
    }
}
