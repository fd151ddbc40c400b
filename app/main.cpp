#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLFonts.h"
#include "core/QmVCLUtils.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include <QDebug>
#include <QFile>

namespace {

// Stands in for the login wizard until it exists: it tells the user and
// ends the program as a cancelled login does.
bool ExecuteLogin()
{
    MsgBox(QStringLiteral("@")
               + LangStr(QStringLiteral("登录窗口尚未完成，程序将退出。"),
                         QStringLiteral("The login window is not available yet; the program will close.")),
           ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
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

    int rc = 0;
    bool loggedIn = false;
    try {
        loggedIn = ExecuteLogin();
    } catch (...) {
        app.handleException(std::current_exception());
    }
    if (loggedIn)
        rc = QApplication::exec();

    QmPubUtilsFinalize();
    return rc;
}
