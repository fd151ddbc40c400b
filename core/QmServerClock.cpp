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
    if (!session.Locale.isOnline)
        return db::dateTimeToDays(QDateTime::currentDateTime());
    const auto [day, time] = db::daysToDateAndTime(QmServerTime());
    return db::dateAndTimeToDays(day, time);
}
