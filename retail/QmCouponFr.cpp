/*
 * Sets up a coupon list on the general item form and adds two buttons that open the same batch
 * dialog, one to generate coupons, one to change the listed ones.
 */
#include "retail/QmCouponFr.h"

#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"
#include "retail/QmCouponGenFr.h"

#include <QBoxLayout>

namespace {

using Form = TQmCoupon;
const kit::ButtonRow<Form> kRunButtons[] = {
    {"QmBtnGen", "批量生成", kit::into<&Form::QmBtnGen>, kit::NotDefault},
    {"QmBtnBat", "批量修改", kit::into<&Form::QmBtnBat>, kit::NotDefault},
};

}  // namespace

TQmCoupon::TQmCoupon(QWidget *owner) : TQmItemData(owner)
{
    setWindowTitle(QStringLiteral("优惠券"));
}

void TQmCoupon::SetupUi()
{
    TQmItemData::SetupUi();
    SqlItem->setQmAlias(QStringLiteral("QmCoupon"));
    // The left join keeps coupons without goods, whose Hpmc is then null.
    SqlItem->setCommandSQL(QStringLiteral("SELECT QmCoupon.*, Hpdan.Hpmc FROM QmCoupon LEFT JOIN Hpdan ON Hpdan.Hpbh = QmCoupon.Hpbh"));
    auto *bar = qobject_cast<QBoxLayout *>(QmPanelTop->layout());
    kit::Buttons(*this, kRunButtons, {QmPanelTop, bar, bar->indexOf(QmBtnPrint)});
    // True for the generating button, false for the other.
    QmBtnGen->OnClick = [this](QObject *s) { ShowCouponGen(this, s == QmBtnGen); };
    QmBtnBat->OnClick = [this](QObject *s) { ShowCouponGen(this, s == QmBtnGen); };
}
