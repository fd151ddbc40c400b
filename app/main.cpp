#include "core/QmApplicationFx.h"
#include "core/QmFormDataLink.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLFonts.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "shell/SysLoginFr.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSplashScreen>
#include <QTimer>

#include <memory>

namespace {

// The splash picture shown while the login window comes up; it closes
// itself after 1.5 s or a click.
void ShowSplash()
{
    const QString file = QDir(MyLocale.AppPath).filePath(QStringLiteral("image/QmSplash.jpg"));
    const QPixmap picture(file);
    if (picture.isNull())
        return;
    auto *splash = new QSplashScreen(picture);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QTimer::singleShot(1500, splash, &QWidget::close);
    SysLoginHooks.CloseSplash = [guard = QPointer<QSplashScreen>(splash)] {
        if (guard)
            guard->close();
    };
}

// The data module's needs from the session and the message table.
void ConnectDataModule(TSysData &data)
{
    data.hooks.GetLangText = [](const QString &key) { return GetLangText(key); };
    data.hooks.AskRetry = [](const QString &text) {
        return MsgBox(QStringLiteral("@") + text, ui::MB_YESNO | ui::MB_ICONERROR) == ui::IDYES;
    };
    data.hooks.SetMsgBoxDetailText = [](const QString &detail) { MsgBoxDetailText = detail; };
    data.hooks.HostName = [] { return MyLocale.HostName; };
    data.hooks.LoginUserID = [] { return MyLocale.LoginUserID; };
    data.hooks.LanguageID = [] { return MyLocale.LangID; };
    data.hooks.ToTraditional = [](const QString &s) { return ToTraditional(s); };
    data.hooks.LoginArgs = [] {
        return TLoginArgs{MyLocale.AccountDataBase, MyLocale.LoginUserID, MyLocale.LoginPassword, MyLocale.Company,
                          VerName, MyLocale.ComputerName, LoginHostID()};
    };
}

// Runs the login wizard modally; true when it ended with OK.
bool ExecuteLogin()
{
    SysLoginHooks.Terminate = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    };
    // The start-up login form is freed after its modal run, whatever its result.
    const std::unique_ptr<TSysLogin> login(CreateForm(new TSysLogin));
    SysLogin = login.get();
    // A scripted run may ask the login to be cancelled as soon as it shows.
    if (qEnvironmentVariable("LARK_LOGIN_SCRIPT") == QStringLiteral("cancel"))
        QTimer::singleShot(0, login.get(), [form = login.get()] { form->QmBtnClose1->click(); });
    ShowSplash();
    return login->ShowModal() == QDialog::Accepted;
}

// Until the main window of the shell exists, a plain MDI window carries the session.
QMainWindow *CreateMainWindow()
{
    auto *main = new QMainWindow;
    main->setObjectName(QStringLiteral("InfoMain"));
    main->setAttribute(Qt::WA_DeleteOnClose);
    auto *area = new QMdiArea(main);
    area->setViewMode(QMdiArea::TabbedView);
    main->setCentralWidget(area);
    main->setWindowTitle(QApplication::applicationDisplayName());
    main->resize(1024, 700);
    main->show();
    return main;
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

// The window utilities read captions from the "#" list and keep remembered
// sizes in the local ini file.
void ConnectWindowUtilities()
{
    SetVCLUtilsLangText([](const QString &key) { return MessageList.Value(key); });
    SetFormSizeStore({[](const QString &section, const QString &key) {
                          return LocalIni ? LocalIni->readString(section, key) : QString();
                      },
                      [](const QString &section, const QString &key, const QString &value) {
                          if (!LocalIni)
                              return;
                          // A size that cannot be saved is not worth an error box on closing a form.
                          try {
                              LocalIni->writeString(section, key, value);
                          } catch (const io::IniError &e) {
                              qWarning() << e.what();
                          }
                      }});
}

} // namespace

int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lark"));
    InstallScriptedMessageBoxes();

    // Unit start-up, in the order the later units rely on.
    QmPubUtilsInitialize(QCoreApplication::applicationFilePath());
    SetDefaultFont();
    ConnectWindowUtilities();
    app.setExceptionHandler([](const std::exception_ptr &error) {
        MsgBox(QStringLiteral("@") + ui::exceptionText(error), ui::MB_OK | ui::MB_ICONERROR);
    });

    QmApplicationInitialize();
    SysPublicInitialize();
    InstallQmAppDataAccess();
    QmFormDataLinkInitialize();

    int rc = 0;
    {
        TSysData data;
        ConnectDataModule(data);
        bool loggedIn = false;
        try {
            loggedIn = ExecuteLogin();
        } catch (...) {
            app.handleException(std::current_exception());
        }
        if (loggedIn) {
            CreateMainWindow();
            rc = QApplication::exec();
        }
        // The shared services go before the data module and its connection.
        SysPublicFinalize();
    }

    QmApplicationFinalize();
    QmPubUtilsFinalize();
    return rc;
}
