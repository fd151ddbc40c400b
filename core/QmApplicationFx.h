#pragma once

#include "core/QmFormClasses.h"
#include "core/QmServices.h"
#include "core/QmSession.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <exception>
#include <functional>

class QMenu;

namespace db {
class ClientDataSet;
class DataSet;
}

class TQmEvent;
class TDBGridEx;

// The form opener, the rights check and the application's event handlers,
// over the settings of the session (TQmAppSettings) that it carries and
// hands out as snapshots.
class TQmApplication : public TQmAppSettings
{
public:
    TQmApplication();

    TQmEvent *Event = nullptr;
    TDBGridEx *GridEx = nullptr;

    // The snapshot of the session that windows hand to their rules (never
    // null; the empty session before the first login).
    const TQmSessionRef &Session() const { return m_session; }
    // A new snapshot from the settings, the rights, the session record and the
    // option cache as they stand now: after a login, a change of user, a
    // reload of the options and a change of language or working date.
    void RenewSession();
    // Replaces the snapshot with one built elsewhere (a test's own session).
    void SetSession(TQmSessionRef session);
    // What the libraries above hand down for the program's run; every
    // snapshot this object makes reaches the same one.
    TQmServices &Services() const { return *m_services.services; }

    // Brings an open form of that name to the front, or checks the open
    // right and creates it (with the main window as owner). A window that is
    // not an MDI child is shown modally, freed, and nullptr is returned.
    TQmForm *OpenForm(const TFormClass &FFormClass, const QString &SFormName, int FPowerType = 6,
                      bool FAutoShow = true);
    // The class by its registered name; an unknown name is an error.
    TQmForm *OpenForm(const QString &FFormClass, const QString &SFormName, int FPowerType = 6, bool FAutoShow = true);
    template<class T> T *OpenForm(const QString &SFormName, int FPowerType = 6, bool FAutoShow = true)
    {
        const TFormClass *cls = FindFormClass(QString::fromLatin1(T::staticMetaObject.className()));
        return qobject_cast<T *>(cls ? OpenForm(*cls, SFormName, FPowerType, FAutoShow)
                                     : OpenForm(QString::fromLatin1(T::staticMetaObject.className()), SFormName,
                                                FPowerType, FAutoShow));
    }

    // The first open form of the class (nullptr: any) with that name.
    TQmForm *GetForm(const TFormClass *FFormClass, const QString &SFormName) const;

    bool CheckUserPower(const QString &PowerName, const QString &PowerType, bool AutoShowErr = false,
                        const QString &SUserID = {});
    // Whether the right rows a module's check left (PowerID, IsChecked)
    // check the right Power.
    static bool PowerRowChecked(db::DataSet &Rows, const QString &Power);

    QDateTime GetServerTime(bool vIsTime = true);
    void GetScaleOption();
    static void QmMenuJoinPopupItem(QMenu *FromPopup, QMenu *ToPopup);

    // The application's exception handler: one message box, the raw text in
    // its detail area.
    void ApplicationEventsException(const std::exception_ptr &error);
    void ApplicationEventsSettingChange();
    void ApplicationEventsActivate();

private:
    // Assigning settings to the application object (a reset to defaults)
    // keeps its services: they belong to the program's run, installed once
    // at start-up; a copy shares them.
    struct ServicesHolder
    {
        std::shared_ptr<TQmServices> services = std::make_shared<TQmServices>();
        ServicesHolder() = default;
        ServicesHolder(const ServicesHolder &) = default;
        ServicesHolder &operator=(const ServicesHolder &) { return *this; }
    };
    TQmSessionRef m_session = EmptySession();
    ServicesHolder m_services;
};

// The rights statement for an account version and database; PowerType empty
// reads every right of the module. Parameters: :P1 the user, :P2 the module
// pattern (CheckUserPowerPattern).
QString CheckUserPowerSQL(const QString &PowerType, const QString &AccountVersion, const QString &AccountDataBase,
                          bool isOnline);
// The pattern of the module key ("002NBase-020MHPTYPE-") of the module
// PowerName, matched against the key with a "-" before it: the last level,
// its order number and kind letter, then PowerName with its pattern
// characters ("_", "%", "[") bracketed so that the name is matched as written.
QString CheckUserPowerPattern(const QString &PowerName);

// What the user is shown for an exception that reached the event loop:
// the server-error prefix goes, numeric overflows become one known text.
QString ApplicationExceptionText(const std::exception_ptr &error, QString *detail = nullptr);

// What a window asks of the running program without reaching for its
// application object: none of them does anything before the program has
// one (a bare test).
// Whether the program has its application object: false in a bare test,
// where windows neither show errors nor open other windows.
bool AppRunning();
// Opens (or brings forward) a form as TQmApplication::OpenForm does.
TQmForm *OpenAppForm(const QString &formClass, const QString &formName, int powerType = 6, bool autoShow = true);
template<class T> T *OpenAppForm(const QString &formName, int powerType = 6, bool autoShow = true);
// Tells the user of an error the way the event loop does.
void ShowApplicationException(const std::exception_ptr &error);
// Opens (or brings forward) a form of a registered class object.
TQmForm *OpenAppForm(const TFormClass &formClass, const QString &formName, int powerType = 6, bool autoShow = true);
// The first open form of the class (nullptr: any) with that name.
TQmForm *FindAppForm(const TFormClass *formClass, const QString &formName);
// Reads the scales' barcode settings of the shop again and renews the
// session with them.
void ReloadScaleOption();
// Makes ckbh the shop's default warehouse for new bills and renews the
// session with it.
void SetDefaultWarehouse(const QString &ckbh);
// The program's event hooks and grid extension, installed at start-up by
// the shell; nullptr in a bare test.
TQmEvent *AppEvents();
TDBGridEx *AppGridEx();
// The session snapshot for code that has no window to ask.
const TQmSession &AppSession();

extern TQmApplication *QmApplication;
// A bill number to show in the document window that OpenForm brings up next.
extern QString PendingBillNo;

extern TQmPower *QmPower;

// Unit start and end: the two singletons.
void QmApplicationInitialize();
void QmApplicationFinalize();

template<class T> T *OpenAppForm(const QString &formName, int powerType, bool autoShow)
{
    return QmApplication ? QmApplication->OpenForm<T>(formName, powerType, autoShow) : nullptr;
}
