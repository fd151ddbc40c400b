/*
 * Adds two ways to order from the summed shortages: one button generates purchase orders from the
 * query, the other adds to a purchase order that is already open. Double-clicking the grid
 * triggers the second button after the base class's handling, so both gestures share one path.
 */
#include "queries/QyXSOrderBOMBeShortSumFr.h"

#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"
#include "queries/QyBeShortOrders.h"

#include <QHBoxLayout>

namespace {

using X = TQyXSOrderBOMBeShortSum;

// kit::into names the member that receives each button, so SetupUi must build this row before it
// assigns the OnClick handlers.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnJHOrderGen", "&O生成到采购订单", kit::into<&X::QmBtnJHOrderGen>, kit::NotDefault},
    {"QmBtn1", "&J加入到采购订单", kit::into<&X::QmBtn1>, kit::NotDefault},
};

}  // namespace

TQyXSOrderBOMBeShortSum::TQyXSOrderBOMBeShortSum(QWidget *owner) : TQmQuery(owner) {}

void TQyXSOrderBOMBeShortSum::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Buttons(*this, kButtons, {QMPanel2, qobject_cast<QHBoxLayout *>(QMPanel2->layout()), 1});
    QmBtnJHOrderGen->OnClick = [this](QObject *s) { QmBtnJHOrderGenClick(s); };
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
}

void TQyXSOrderBOMBeShortSum::QmBtnJHOrderGenClick(QObject *)
{
    beshort::GenerateOrders(Session(), *SqlQmQuery, "Hpbh", {"设置显示出主供应商字段才能使用此功能！", "根据发料仓欠料数生成采购订单！"});
}

void TQyXSOrderBOMBeShortSum::QmBtn1Click(QObject *)
{
    // The purchase order's form name is its class name without the "T".
    beshort::AddToOpenOrder(*SqlQmQuery, QStringLiteral("BillJHOrder"));
}

void TQyXSOrderBOMBeShortSum::DBGridQm1DblClick(QObject *Sender)
{
    TQmQuery::DBGridQm1DblClick(Sender);
    // Clicking the button instead of calling QmBtn1Click keeps the double-click on whatever
    // handler OnClick holds.
    QmBtn1->click();
}
