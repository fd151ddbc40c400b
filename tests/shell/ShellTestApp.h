#pragma once

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainCommands.h"
#include "shell/InfoMainFr.h"

#include "core/QmFormFx.h"
#include "platform/db/DataPacket.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

static void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(", ").toStdString() << '}';
}

// One widget application per test process, made by the first test that needs it.
inline void ensureShellApp()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_shell";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    QmApplicationInitialize();
}

template<class F> bool waitFor(F done, int ms = 3000)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        QTest::qWait(10);
    return done();
}

// A logged-in session, the main window built and shown, message boxes
// answered by Answer and recorded in Boxes.
class MainWindowFixture
{
public:
    MainWindowFixture()
    {
        ensureShellApp();
        MyLocale.LoginUserID = QStringLiteral("SYSTEM");
        MyLocale.LoginUserName = QStringLiteral("系统管理员");
        MyLocale.AccountName = QStringLiteral("演示帐套");
        MyLocale.AccountDataBase = QStringLiteral("LarkData");
        MyLocale.AppTitle = QStringLiteral("Lark");
        MyLocale.LangID = 2052;
        SetLanguageID(2052);
        MessageDataSet.Open({{QStringLiteral("Infomain_Single"), QStringLiteral("请先关闭其它窗口:%s"), QString(), QString()},
                             {QStringLiteral("Infomain_Exit"), QStringLiteral("退出%s吗?"), QStringLiteral("Quit %s?"), QString()},
                             {QStringLiteral("InfoMain_Status01"), QStringLiteral("操作员:%s"), QString(), QString()},
                             {QStringLiteral("InfoMain_Status02"), QStringLiteral("帐套:%s"), QString(), QString()},
                             {QStringLiteral("#NAccountOption"), QStringLiteral("帐套选项"), QStringLiteral("Account options"), QString()},
                             {QStringLiteral("#NMenuSystem"), QStringLiteral("系统(&F)"), QStringLiteral("&System"), QString()}});
        LoadMessageList();
        // Captions come from the message table's "#" rows here, not from a caption table.
        SetFormDataSource({[] { return true; }, [](const QString &) { return db::DataPacket(); }});
        previousBoxes = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return answer;
        });
        InfoMainServices() = {};
        ResetMainOpeners();
        main = CreateInfoMain();
        main->show();
        QTest::qWait(20);
    }

    ~MainWindowFixture()
    {
        InfoMainServices() = {};
        if (main) {
            delete main.data();
        }
        ui::setMessageBoxHandler(previousBoxes);
        ResetMainOpeners();
        MessageDataSet.Close();
        MessageList.Clear();
    }

    QPointer<TInfoMain> main;
    QStringList boxes;
    int answer = ui::IDYES;
    ui::MessageBoxHandler previousBoxes;
};
