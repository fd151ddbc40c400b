/*
 * Gives a dialog its OK and Cancel buttons and keeps them in the lower right corner. SetupUi
 * creates them, and placeButtons runs there, on FormCreate and after each resize.
 */
#include "core/QmDialogFormFx.h"

#include "platform/ui/FormUtils.h"

#include <QPushButton>

TQmDialogForm::TQmDialogForm(QWidget *owner) : TQmForm(owner)
{
    BorderStyle = bsSingle;
    Position = poScreenCenter;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("选择"));
    resize(368, 267);
}

void TQmDialogForm::SetupUi()
{
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("&O确定"), ui::mrOk);
    QmBtnOk->resize(90, 30);
    QmBtnOk->setDefault(true);
    QmBtnCancel = NewQmBtn(this, QStringLiteral("QmBtnCancel"), QStringLiteral("&C取消"), ui::mrCancel);
    QmBtnCancel->resize(90, 30);
    QmBtnCancel->setAutoDefault(false);
    placeButtons();
}

// Anchored right and bottom: the buttons keep their distance to those edges.
void TQmDialogForm::placeButtons()
{
    // The buttons are null until SetupUi has run, and a layout call may come earlier. OK is placed
    // from Cancel's position, so Cancel moves first: at width 368 Cancel lands at x 270 and OK at
    // 172.
    if (QmBtnCancel)
        QmBtnCancel->move(width() - QmBtnCancel->width() - 8, height() - QmBtnCancel->height() - 8);
    if (QmBtnOk)
        QmBtnOk->move((QmBtnCancel ? QmBtnCancel->x() : width()) - QmBtnOk->width() - 8,
                      height() - QmBtnOk->height() - 8);
}

void TQmDialogForm::FormCreate(QObject *Sender)
{
    placeButtons();
    TQmForm::FormCreate(Sender);
}

void TQmDialogForm::RouteOkTo(std::function<void()> OnOk)
{
    // Cuts all connections of the button, so a second call replaces the first handler. SetupUi
    // must have run.
    disconnect(QmBtnOk, nullptr, nullptr, nullptr);
    connect(QmBtnOk, &QPushButton::clicked, this, std::move(OnOk));
}

void TQmDialogForm::resizeEvent(QResizeEvent *event)
{
    TQmForm::resizeEvent(event);
    placeButtons();
}
