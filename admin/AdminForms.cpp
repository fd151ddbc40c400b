#include "admin/AdminForms.h"

#include "admin/SysChangePasswordFr.h"
#include "core/QmFormClasses.h"

namespace {

struct TAdminClass {
    const char *Name;
    void (*Register)();
};

const TAdminClass kClasses[] = {
    {"TSysChangePassword", [] { RegisterFormClass<TSysChangePassword>(); }},
};

}  // namespace

void RegisterAdminForms()
{
    for (const TAdminClass &c : kClasses)
        c.Register();
}

void UnregisterAdminForms()
{
    for (const TAdminClass &c : kClasses)
        UnregisterFormClass(QLatin1String(c.Name));
}
