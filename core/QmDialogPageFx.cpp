/*
 * Lays out a dialog with tab pages above OK and Cancel; SetupUi creates the controls, and
 * placeControls arranges them then and after each resize.
 */
#include "core/QmDialogPageFx.h"

#include "platform/ui/FormBuilder.h"

#include <QPushButton>
#include <QTabWidget>

TQmDialogPage::TQmDialogPage(QWidget *owner) : TQmForm(owner)
{
    Position = poMainFormCenter;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(386, 348);
}

void TQmDialogPage::SetupUi()
{
    PageControl1 = ui::CreateNamed<QTabWidget>(this, "PageControl1");
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("&O确定"), ui::mrOk);
    QmBtnOk->resize(96, 30);
    QmBtnOk->setDefault(true);
    QmBtnCancel = NewQmBtn(this, QStringLiteral("QmBtnCancel"), QStringLiteral("&C取消"), ui::mrCancel);
    QmBtnCancel->resize(75, 30);
    QmBtnCancel->setAutoDefault(false);
    placeControls();
}

void TQmDialogPage::placeControls()
{
    // No controls exist before SetupUi, so an early resize has nothing to arrange.
    if (!PageControl1)
        return;
    QmBtnCancel->move(width() - QmBtnCancel->width() - 8, height() - QmBtnCancel->height() - 8);
    QmBtnOk->move(QmBtnCancel->x() - QmBtnOk->width() - 8, QmBtnCancel->y());
    // The pages fill what the buttons leave. At 386 by 348 Cancel sits at y 310, so the pages are
    // 294 high and end 8 above it.
    PageControl1->setGeometry(8, 8, width() - 16, QmBtnCancel->y() - 16);
}

void TQmDialogPage::resizeEvent(QResizeEvent *event)
{
    TQmForm::resizeEvent(event);
    placeControls();
}
