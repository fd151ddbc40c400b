/*
 * Finds the picker windows by type among the application's top-level widgets and deletes them.
 */
#include "components/PopupPickers.h"

#include "components/PopSelectItemTypeFr.h"
#include "components/PopSelectScpcFr.h"
#include "components/PopSelectUnitFr.h"
#include "components/PopupCheckList.h"
#include "components/QmPopupCalendarTimeFr.h"
#include "components/QmPopupMemoFr.h"

#include <QApplication>
#include <QPointer>

void FreePopupPickers()
{
    // Freeing one window frees the pop-ups it owns: collect first.
    QList<QPointer<QWidget>> pickers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TPopSelectItemType *>(w) || qobject_cast<TPopSelectScpc *>(w) || qobject_cast<TPopSelectUnit *>(w)
            || qobject_cast<TQmPopupMemo *>(w) || qobject_cast<TQmPopupCalendarTime *>(w) || qobject_cast<TQmPopupCheckList *>(w))
            pickers << w;
    // A picker already freed along with its owner has left a null QPointer here, and deleting null
    // does nothing, so none is freed twice.
    for (const QPointer<QWidget> &w : pickers)
        delete w.data();
}
