#include "app/AppForms.h"
#include "components/DBGridEx.h"
#include "components/HintEx.h"
#include "components/QmBtn.h"
#include "components/QmToolTipsFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataLayer.h"
#include "core/QmFormDataLink.h"
#include "core/QmFormFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLFonts.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainFr.h"
#include "shell/QmServerFile.h"
#include "shell/SysLoginFr.h"

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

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

// Scripted runs (end-to-end tests): LARK_LOGIN_SCRIPT "cancel" cancels the
// login as soon as it shows; "login:USER:PASSWORD" connects to the server
// named by LARK_LOGIN_SERVER ("host:port", TCP) and logs in to the preselected
// account set.
// The password comes from the environment of the run, never from a file.
void RunLoginScript(TSysLogin *form)
{
    const QString script = qEnvironmentVariable("LARK_LOGIN_SCRIPT");
    if (script == QStringLiteral("cancel")) {
        QTimer::singleShot(0, form, [form] { form->QmBtnClose1->click(); });
        return;
    }
    if (!script.startsWith(QLatin1String("login:")))
        return;
    const QStringList parts = script.mid(6).split(u':');
    QTimer::singleShot(0, form, [form, user = parts.value(0), password = parts.value(1)] {
        try {
            const QString server = qEnvironmentVariable("LARK_LOGIN_SERVER");
            const QString file = QDir(MyLocale.TempPath).filePath(QStringLiteral("LarkScript.cfg"));
            SaveServerFile(file, {server.section(u':', 0, 0), QStringLiteral("ROSynaSuperTCPChannel"),
                                  server.section(u':', 1, 1), QString()});
            int i = form->DBLookupServer->findData(file);
            if (i < 0) {
                form->DBLookupServer->addItem(server.section(u':', 0, 0), file);
                i = form->DBLookupServer->count() - 1;
            }
            form->DBLookupServer->setCurrentIndex(i);
            form->QmBtnConnectClick(form->QmBtnConnect);
            form->DBLookupUserID->setEditText(user);
            form->DBEditKey->setText(password);
            form->QmBtnLoginClick(form->QmBtnLogin);
        } catch (...) {
            ui::Application::instance()->handleException(std::current_exception());
        }
    });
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

// Scripted runs (end-to-end tests) name a file in LARK_MSGBOX_LOG: message
// boxes are then written there, one per line, and answered with their
// default button instead of being shown.
void InstallScriptedMessageBoxes()
{
    const QString log = qEnvironmentVariable("LARK_MSGBOX_LOG");
    if (log.isEmpty())
        return;
    ui::setMessageBoxHandler([log](const ui::MessageBoxRequest &r) {
        QFile f(log);
        if (f.open(QIODevice::Append))
            f.write((QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")) + u'\n').toUtf8());
        switch (r.flags & 0xF) {
        case ui::MB_YESNO:
        case ui::MB_YESNOCANCEL: return (r.flags & 0xF00) ? ui::IDNO : ui::IDYES;
        case ui::MB_RETRYCANCEL: return ui::IDRETRY;
        case ui::MB_ABORTRETRYIGNORE: return ui::IDABORT;
        default: return ui::IDOK;
        }
    });
}

// Scripted runs (end-to-end tests): LARK_MAIN_SCRIPT lists steps separated
// by ";", run one after the other once the desktop is up: "close", "user"
// (a change of user, logged in as LARK_LOGIN_SCRIPT says), "lang:1028" (a
// language item), "item:NAME" (clicks a main-window item or button). A modal
// window a step opens is closed again; errors are shown as the program shows
// them. A step waits while a server call is waiting (a poll of the events):
// a user's click would wait too.
void RunMainScript(QPointer<TInfoMain> main, QStringList steps, int delay = 1000)
{
    if (steps.isEmpty())
        return;
    QTimer::singleShot(delay, main, [main, steps]() mutable {
        if (!main)
            return;
        if (const remote::ClientChannel *channel = SysData ? SysData->RODataSnapConnection.Channel() : nullptr;
            channel && channel->isWaiting()) {
            RunMainScript(main, steps, 50);
            return;
        }
        const QString step = steps.takeFirst().trimmed();
        if (step == QLatin1String("close")) {
            main->close();
            return;
        }
        // The windows open now that carry no title (their tab would show
        // nothing): one box each, naming form and class.
        if (step == QLatin1String("titles")) {
            if (QMdiArea *area = main->findChild<QMdiArea *>())
                for (QMdiSubWindow *sub : area->subWindowList())
                    if (auto *form = qobject_cast<TQmForm *>(sub->widget()); form && form->Caption().trimmed().isEmpty())
                        MsgBox(QStringLiteral("@untitled window ") + form->Name() + u' ' + form->ClassName(), ui::MB_OK);
            RunMainScript(main, steps, 100);
            return;
        }
        QString item = step;
        if (step == QLatin1String("user")) {
            item = QStringLiteral("NQmChangeUser");
            // The main window's login form is the session's SysLogin; the
            // script runs on it once it shows.
            auto *waiter = new QTimer(main);
            waiter->setInterval(20);
            QObject::connect(waiter, &QTimer::timeout, waiter, [waiter] {
                if (!SysLogin || !SysLogin->isVisible())
                    return;
                waiter->stop();
                waiter->deleteLater();
                RunLoginScript(SysLogin);
            });
            waiter->start();
        }
        else if (step.startsWith(QLatin1String("lang:")))
            item = QStringLiteral("NLang") + step.mid(5);
        else if (step.startsWith(QLatin1String("item:")))
            item = step.mid(5);
        QTimer closer;
        if (item != QLatin1String("NQmChangeUser")) {
            QObject::connect(&closer, &QTimer::timeout, [] {
                if (QWidget *modal = QApplication::activeModalWidget(); modal && !modal->inherits("TSysLogin"))
                    modal->close();
            });
            closer.start(200);
        }
        try {
            if (QAction *action = main->Item(item))
                action->trigger();
            else if (auto *button = ui::FindChildByName<QAbstractButton>(main, item))
                button->click();
            else
                MsgBox(QStringLiteral("@no item ") + item, ui::MB_OK);
        } catch (...) {
            ui::Application::instance()->handleException(std::current_exception());
        }
        if (main)
            RunMainScript(main, steps, 100);
    });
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
            RunMainScript(main, qEnvironmentVariable("LARK_MAIN_SCRIPT").split(u';', Qt::SkipEmptyParts));
            rc = QApplication::exec();
        }
    }

    QmApplicationFinalize();
    QmPubUtilsFinalize();
    return rc;
}
