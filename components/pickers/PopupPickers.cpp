/*
 * Finds the pop-up pickers among the application's top-level windows by their class and deletes
 * them.
 */
#include "components/pickers/PopupPickers.h"

#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/grid/PopupCheckList.h"
#include "components/pickers/QmPopupCalendarTimeFr.h"
#include "components/pickers/QmPopupMemoFr.h"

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
    // Deleting one picker may already have destroyed a later one that it owns; its QPointer is
    // null by then, and deleting null does nothing.
    for (const QPointer<QWidget> &w : pickers)
        delete w.data();
}
