#pragma once

#include "platform/remote/Message.h"

namespace remote {

// An answer made on this side for a call that got none from the server.
inline Response localFailure(quint64 id, ErrorKind kind, const QString &text)
{
    Response r;
    r.id = id;
    r.error = kind;
    r.errorText = text;
    return r;
}

} // namespace remote
