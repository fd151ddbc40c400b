/*
 * Reads the server's time when online and the computer's otherwise; both session functions end in
 * ServerTime(bool, bool), so a change there reaches them all.
 */
#include "core/QmServerClock.h"

#include "core/QmDataSetFx.h"
#include "core/QmSession.h"
#include "platform/db/Variant.h"

QDateTime ServerTime(bool online, bool withTime)
{
    QDateTime now = online ? db::Variant(db::DateTime{QmServerTime()}).toQDateTime() : QDateTime::currentDateTime();
    if (!withTime)
        now.setTime(QTime(0, 0));
    return now;
}

QDateTime ServerTime(const TQmSession &session, bool withTime)
{
    return ServerTime(session.Locale.isOnline, withTime);
}

double ServerDays(const TQmSession &session)
{
    return db::dateTimeToDays(ServerTime(session));
}
