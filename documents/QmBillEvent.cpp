/*
 * Constructs the hook component under its fixed name, parented to owner.
 */
#include "documents/QmBillEvent.h"

TQmBillEvent::TQmBillEvent(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("BillEvent"));
}
