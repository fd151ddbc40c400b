#pragma once
// The server's clock as a session sees it: the server's time while the
// account set is online, the computer's own when it is not.

#include <QDateTime>

class TQmSession;

// At midnight of its day without the time.
QDateTime ServerTime(const TQmSession &session, bool withTime = true);
// The same for a caller that knows only whether the account set is online.
QDateTime ServerTime(bool online, bool withTime);
// The same time as a days value, to the millisecond.
double ServerDays(const TQmSession &session);
