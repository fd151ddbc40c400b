/*
 * Gives the shell's widget tests a running application and a main window that needs no server. The
 * fixture fills in the session, loads a small message table, puts a fake data service in place and
 * diverts message boxes, and only then creates the window. A test drives the window through main,
 * changes answer or answerRows to steer what follows, and reads boxes to see what was shown. Much
 * of this state is global, so the destructor undoes the handler, openers and messages for the next
 * test.
 */
#pragma once

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainCommands.h"
#include "shell/InfoMainFr.h"
#include "app/AppForms.h"
#include "shell/ShellForms.h"
#include "components/panels/HintEx.h"
#include "components/panels/QmToolTipsFr.h"

#include "core/QmFormFx.h"
#include "platform/db/DataPacket.h"
#include "support/FakeDataService.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

// GoogleTest finds this overload through the argument's type and uses it in failure messages,
// which would otherwise list a string character by character. Being static, it can be included by
// several sources without clashing at link time.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Entries are not quoted, so one that contains a comma looks like two in a failure message.
static void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{' << l.join(", ").toStdString() << '}';
}

// One widget application per test process, made by the first test that needs it.
inline void ensureShellApp()
{
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static. The application itself is deliberately never deleted and lasts until the process
        // ends.
        static int argc = 1;
        static char name[] = "test_shell";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // Runs on every call, also when the application already exists.
    QmApplicationInitialize();
}

// Runs the event loop in steps of 10 ms until done() holds. The limit counts steps, not clock
// time, so slow event handlers can stretch it.
template<class F> bool waitFor(F done, int ms = 3000)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        QTest::qWait(10);
    // Asked once more after the loop, so done() must bear repeated calls and a condition met
    // during the last step still counts.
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
        // An account set whose goods have their default unit, and no other
        // rows unless a test says otherwise: captions come from the message
        // table's "#" rows here, not from a caption table.
        data = std::make_unique<larktest::FakeDataService>();
        answerRows([](const QString &sql) {
            return sql.contains("Item_bzdw") ? QList<QVariantMap>{{{"IdenCol", 1}}} : QList<QVariantMap>{};
        });
        // The handler captures this and reads answer at each box, so a test may change the reply
        // between two steps. It must be replaced before the fixture dies, which the destructor
        // does.
        previousBoxes = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return answer;
        });
        ResetMainOpeners();
        // As main installs them at start.
        InstallIconHintX();
        InstallQmToolTips();
        RegisterAllForms();
        main = CreateInfoMain();
        main->show();
        QTest::qWait(20);
    }

    // The window goes first, while the box handler is still installed. The fake data service
    // outlives it as well, because members are destroyed only after this body.
    ~MainWindowFixture()
    {
        // The QPointer is null if the window was already deleted during the test, which prevents a
        // second delete.
        if (main) {
            delete main.data();
        }
        ui::setMessageBoxHandler(previousBoxes);
        ResetMainOpeners();
        MessageDataSet.Close();
        MessageList.Clear();
    }

    // The server's answer to a SELECT: rows of column names and texts.
    void answerRows(std::function<QList<QVariantMap>(const QString &sql)> rows)
    {
        // Replaces the earlier answer completely and ignores the bound parameters; only the SQL
        // text selects the rows.
        data->rows = [rows = std::move(rows)](const QString &sql, const std::vector<db::Variant> &) {
            db::DataPacket packet;
            const QList<QVariantMap> maps = rows(sql);
            // The first row alone decides the columns, in the sorted key order of QVariantMap.
            // With rows {A:1, B:2} and {B:3, C:4} the columns are A and B: the second row gets an
            // empty text for A, and C is dropped. Without rows the packet has no fields either.
            for (const QString &name : maps.isEmpty() ? QStringList() : maps.first().keys()) {
                db::FieldDef f;
                f.name = name;
                f.type = db::FieldType::String;
                f.size = 255;
                packet.fields.push_back(f);
            }
            for (const QVariantMap &map : maps) {
                std::vector<db::Variant> row;
                for (const db::FieldDef &f : packet.fields)
                    row.emplace_back(map.value(f.name).toString());
                packet.rows.push_back(std::move(row));
            }
            return packet;
        };
    }

    std::unique_ptr<larktest::FakeDataService> data;
    QPointer<TInfoMain> main;
    QStringList boxes;
    int answer = ui::IDYES;
    ui::MessageBoxHandler previousBoxes;
};
