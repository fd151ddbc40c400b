#include "app/ScriptedRun.h"

#include "core/QmFormClasses.h"
#include "core/QmFormFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/SysDataFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainFr.h"
#include "shell/QmServerFile.h"
#include "shell/SysLoginFr.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

void InstallScriptedMessageBoxes()
{
    const QString log = qEnvironmentVariable("LARK_MSGBOX_LOG");
    if (log.isEmpty())
        return;
    // A walk through a road behind a question whose default is No answers Yes.
    const bool yes = qEnvironmentVariable("LARK_MSGBOX_ANSWER") == QLatin1String("yes");
    ui::setMessageBoxHandler([log, yes](const ui::MessageBoxRequest &r) {
        QFile f(log);
        if (f.open(QIODevice::Append))
            f.write((QString(r.text).replace(QStringLiteral("\r\n"), QStringLiteral("\\n")) + u'\n').toUtf8());
        switch (r.flags & 0xF) {
        case ui::MB_YESNO:
        case ui::MB_YESNOCANCEL: return (r.flags & 0xF00) && !yes ? ui::IDNO : ui::IDYES;
        case ui::MB_RETRYCANCEL: return ui::IDRETRY;
        case ui::MB_ABORTRETRYIGNORE: return ui::IDABORT;
        default: return ui::IDOK;
        }
    });
}

namespace {

// Scripted runs (end-to-end tests): LARK_MAIN_SCRIPT lists steps separated
// by ";", run one after the other once the desktop is up: "close", "user"
// (a change of user, logged in as LARK_LOGIN_SCRIPT says), "lang:1028" (a
// language item), "item:NAME" (clicks a main-window item or button). A modal
// window a step opens is closed again, except after "show:NAME", which
// clicks as "item:" does and leaves its window up for a look (the last step
// of a run, as a rule); errors are shown as the program shows them. A step waits while a server call is waiting (a poll of the events):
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
                    if (auto *form = qobject_cast<TQmForm *>(sub->widget())) {
                        if (form->Caption().trimmed().isEmpty())
                            MsgBox(QStringLiteral("@untitled window ") + form->Name() + u' ' + form->ClassName(), ui::MB_OK);
                        if (qobject_cast<TQmPlaceholderForm *>(form))
                            MsgBox(QStringLiteral("@not built ") + form->Name() + u' ' + form->ClassName(), ui::MB_OK);
                    }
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
        else if (step.startsWith(QLatin1String("item:")) || step.startsWith(QLatin1String("show:")))
            item = step.section(u':', 1);
        QTimer closer;
        if (item != QLatin1String("NQmChangeUser") && !step.startsWith(QLatin1String("show:"))) {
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

}  // namespace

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

void StartMainScript(TInfoMain *main)
{
    RunMainScript(main, qEnvironmentVariable("LARK_MAIN_SCRIPT").split(u';', Qt::SkipEmptyParts));
}
