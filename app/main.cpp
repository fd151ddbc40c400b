#include "app/AppForms.h"
#include "app/ScriptedRun.h"
#include "components/grid/DBGridEx.h"
#include "components/panels/HintEx.h"
#include "components/buttons/QmBtn.h"
#include "components/panels/QmToolTipsFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataLayer.h"
#include "core/QmFormDataLink.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLFonts.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainFr.h"
#include "shell/SysLoginFr.h"

#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace {

// The data module's one reach upwards: its silent re-login logs in as the
// login wizard did, with the wizard's host id.
void ConnectDataModule(TSysData &data)
{
    data.hooks.LoginArgs = [] {
        return TLoginArgs{MyLocale.AccountDataBase, MyLocale.LoginUserID, MyLocale.LoginPassword, MyLocale.Company,
                          VerName, MyLocale.ComputerName, LoginHostID()};
    };
}

// Runs the start-up login wizard modally; true when it ended with OK. The
// form is freed after its run, whatever its result.
bool ExecuteLogin()
{
    const std::unique_ptr<TSysLogin> login(CreateForm(new TSysLogin));
    SysLogin = login.get();
    RunLoginScript(login.get());
    const bool ok = login->ShowModal() == QDialog::Accepted;
    SysLogin = nullptr;
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lark"));
    InstallScriptedMessageBoxes();

    // Start-up, in the order the later units rely on: the utilities, fonts
    // and error boxes; the application object; the grid's columns from the
    // dictionary; the shared services and the base forms' data links; the
    // components core creates through factories; every library's forms.
    QmPubUtilsInitialize(QCoreApplication::applicationFilePath());
    SetDefaultFont();
    app.setExceptionHandler([](const std::exception_ptr &error) {
        MsgBox(QStringLiteral("@") + ui::exceptionText(error), ui::MB_OK | ui::MB_ICONERROR);
    });
    QmApplicationInitialize();
    InstallGridEx();
    SysPublicInitialize();
    QmFormDataLinkInitialize();
    InstallQmBtnFactory();
    InstallIconHintX();
    InstallQmToolTips();
    RegisterAllForms();

    int rc = 0;
    {
        // The session: the data layer and its data module, the shared
        // services' events, the login, the main window; what it builds goes
        // in the reverse order of these lines.
        TQmDataLayer dataLayer;
        ConnectDataModule(dataLayer.DataModule());
        const auto sharedServices = qScopeGuard([] {
            if (SysData)
                SysData->ROEventReceiver->setActive(false);
            SysPublicFinalize();
        });
        bool loggedIn = false;
        try {
            loggedIn = ExecuteLogin();
        } catch (...) {
            app.handleException(std::current_exception());
        }
        if (loggedIn) {
            QPointer<TInfoMain> main = CreateInfoMain();
            // A terminate request (a cancelled change of user) leaves the
            // window open: it goes first, while the connection still exists,
            // and its change-of-user login with it.
            const auto mainWindow = qScopeGuard([&main] { delete main.data(); });
            QObject::connect(main, &QObject::destroyed, &app, &QCoreApplication::quit);
            StartMainScript(main);
            rc = QApplication::exec();
        }
    }

    QmApplicationFinalize();
    QmPubUtilsFinalize();
    return rc;
}
