#pragma once
// Sessions as a test states them.
//  - UseSession: the application's snapshot as it stands with the test's
//    changes, handed over the way a login hands over a new one; windows'
//    rules read it from their next step on.
//  - ChangeSettings: the application's settings changed and a new snapshot
//    built from them, as a reload of the options does; for windows whose own
//    code still reads the application object beside rules that read the
//    snapshot.
//  - ChangeLocale: what the login keeps of the user (who, language, paths,
//    working date) changed and a new snapshot built from it, as a login or a
//    change of language does.

#include "core/QmApplicationFx.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"

#include <functional>
#include <memory>

namespace larktest {

inline void UseSession(const std::function<void(TQmSession &)> &change)
{
    QmApplicationInitialize();
    auto session = std::make_shared<TQmSession>(*QmApplication->Session());
    change(*session);
    QmApplication->SetSession(std::move(session));
}

inline void ChangeSettings(const std::function<void(TQmAppSettings &)> &change)
{
    QmApplicationInitialize();
    change(*QmApplication);
    QmApplication->RenewSession();
}

inline void ChangeLocale(const std::function<void(TMyLocale &)> &change)
{
    QmApplicationInitialize();
    change(MyLocale);
    QmApplication->RenewSession();
}

}  // namespace larktest
