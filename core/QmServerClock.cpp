#include "core/QmServerClock.h"

#include "core/QmDataSetFx.h"
#include "core/QmSession.h"
#include "platform/db/Variant.h"

QDateTime ServerTime(const TQmSession &session, bool withTime)
{
    QDateTime now = session.Locale.isOnline ? db::Variant(db::DateTime{QmServerTime()}).toQDateTime()
                                            : QDateTime::currentDateTime();
    if (!withTime)
        now.setTime(QTime(0, 0));
    return now;
}

double ServerDays(const TQmSession &session)
{
    return db::dateTimeToDays(ServerTime(session));
}
