#include "components/PopupPickers.h"

#include "components/PopSelectItemTypeFr.h"
#include "components/PopSelectScpcFr.h"
#include "components/PopSelectUnitFr.h"
#include "components/PopupCheckList.h"
#include "components/QmPopupCalendarTimeFr.h"
#include "components/QmPopupMemoFr.h"

#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPushButton>
#include <QPointer>

void FreePopupPickers()
{
    // Freeing one window frees the pop-ups it owns: collect first.
    QList<QPointer<QWidget>> pickers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TPopSelectItemType *>(w) || qobject_cast<TPopSelectScpc *>(w) || qobject_cast<TPopSelectUnit *>(w)
            || qobject_cast<TQmPopupMemo *>(w) || qobject_cast<TQmPopupCalendarTime *>(w) || qobject_cast<TQmPopupCheckList *>(w))
            pickers << w;
    for (const QPointer<QWidget> &w : pickers)
        delete w.data();
}

void ClosePopup(TQmPopupForm *form, int result)
{
    form->SetModalResult(result);
    form->hide();
}

void AddPopupButtons(TQmPopupForm *form, QBoxLayout *row, QPushButton *&ok, QPushButton *&cancel, const QString &okCaption,
                     const QString &cancelCaption)
{
    ok = NewQmBtn(form, QStringLiteral("QmBtnOk"), okCaption, 0);
    cancel = NewQmBtn(form, QStringLiteral("QmBtnCancel"), cancelCaption, 0);
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, form, [form] { ClosePopup(form, ui::mrOk); });
    QObject::connect(cancel, &QPushButton::clicked, form, [form] { ClosePopup(form, ui::mrCancel); });
}
