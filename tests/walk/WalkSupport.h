#pragma once

// The whole client in the test's process, as a clerk meets it: a larksrv of
// the suite's own with the demo account set, the program's start-up, the
// login wizard and the main window; windows opened from the main window's
// commands and driven by keys sent where the focus is; what the server
// stored read back from its SQLite file.

#include "app/AppForms.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/HintEx.h"
#include "components/panels/QmToolTipsFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormDataLink.h"
#include "core/QmMessages.h"
#include "core/QmMsgFr.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/QmVCLFonts.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillDataFx.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainFr.h"
#include "shell/QmServerFile.h"
#include "shell/SysPathfr.h"
#include "shell/SysLoginFr.h"
#include "support/ServerSuite.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

namespace walk {

inline ui::Application *App()
{
    static int argc = 1;
    static char name[] = "test_walk";
    static char *argv[] = {name, nullptr};
    static ui::Application *app = new ui::Application(argc, argv);
    return app;
}

inline bool WaitUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

inline QString Describe(const QWidget *w)
{
    return w ? w->objectName() + u':' + QLatin1String(w->metaObject()->className()) : QStringLiteral("<none>");
}

// Keys that found nothing with the keyboard: the walk reports them.
inline QStringList &LostKeys()
{
    static QStringList keys;
    return keys;
}

// The program takes no keys while it waits for the server (its waiting
// loop leaves input out); a key of the walk waits as the clerk's would.
inline void WaitForServer()
{
    for (int i = 0; i < 3000; ++i) {
        const remote::ClientChannel *channel = SysData ? SysData->RODataSnapConnection.Channel() : nullptr;
        if (!channel || !channel->isWaiting())
            return;
        QTest::qWait(10);
    }
}

// A modal window closed: the window manager gives the main window back the
// activation the offscreen platform does not hand on by itself.
inline void Reactivate(QWidget *main)
{
    if (main && !QApplication::activeWindow() && !QApplication::activeModalWidget()) {
        main->activateWindow();
        QApplication::setActiveWindow(main);
    }
}

// One key as the clerk presses it: it goes where the focus is.
inline void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    WaitForServer();
    QWidget *target = QApplication::focusWidget();
    if (!target) {
        LostKeys() << QKeySequence(int(modifiers) | key).toString();
        return;
    }
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Text typed key by key, each key to whatever has the focus by then.
inline void Type(const QString &text)
{
    for (const QChar c : text) {
        WaitForServer();
        QWidget *target = QApplication::focusWidget();
        if (!target) {
            LostKeys() << text;
            return;
        }
        if (c.unicode() < 0x80) {
            QTest::keyClicks(target, QString(c));
        } else {
            // Chinese comes through the input method, as the clerk types it:
            // the composition shows first, then it is committed.
            QInputMethodEvent preedit(QString(c), {});
            QApplication::sendEvent(target, &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            if (QWidget *now = QApplication::focusWidget())
                QApplication::sendEvent(now, &commit);
        }
    }
}

// The rows of a statement on the server's account-set file, as texts.
class StoredRows
{
public:
    explicit StoredRows(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            m_error = QStringLiteral("cannot open ") + file;
        else {
            sqlite3_busy_timeout(m_db, 10000);
            // The server's text collation: case does not count.
            sqlite3_create_collation(m_db, "LARKTEXT", SQLITE_UTF8, nullptr,
                                     [](void *, int n1, const void *s1, int n2, const void *s2) {
                                         return QString::fromUtf8(static_cast<const char *>(s1), n1)
                                             .compare(QString::fromUtf8(static_cast<const char *>(s2), n2), Qt::CaseInsensitive);
                                     });
            sqlite3_create_collation(m_db, "LARKDATE", SQLITE_UTF8, nullptr,
                                     [](void *, int n1, const void *s1, int n2, const void *s2) {
                                         const int c = std::memcmp(s1, s2, size_t(std::min(n1, n2)));
                                         return c != 0 ? c : n1 - n2;
                                     });
        }
    }
    ~StoredRows() { sqlite3_close(m_db); }
    StoredRows(const StoredRows &) = delete;
    StoredRows &operator=(const StoredRows &) = delete;

    using Row = QMap<QString, QString>;
    QList<Row> rows(const QString &sql, const QStringList &params = {})
    {
        QList<Row> out;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db)) + QStringLiteral(" in ") + sql;
            return out;
        }
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, i + 1, params[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                row.insert(QString::fromUtf8(sqlite3_column_name(st, c)).toLower(),
                           text ? QString::fromUtf8(text) : QString());
            }
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }
    QString value(const QString &sql, const QStringList &params = {})
    {
        const QList<Row> r = rows(sql, params);
        return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
    }
    const QString &error() const { return m_error; }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// What the program showed the clerk besides the windows: message boxes,
// errors and notices (the message window), in order. Modal windows nobody
// expected are closed after a while so that a walk fails instead of hanging.
struct Shown
{
    QStringList boxes;
    QStringList strayWindows;
    // A window that a step opens on purpose: the step handles it.
    std::function<bool(QWidget *)> expected;
    QTimer watch;
    QPointer<QWidget> lastModal;
    QElapsedTimer modalSince;
    ui::MessageBoxHandler previous;

    Shown()
    {
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            switch (r.flags & 0xF) {
            case ui::MB_YESNO:
            case ui::MB_YESNOCANCEL: return (r.flags & 0xF00) ? ui::IDNO : ui::IDYES;
            case ui::MB_OKCANCEL: return ui::IDOK;
            default: return ui::IDOK;
            }
        });
        App()->setExceptionHandler([this](const std::exception_ptr &error) {
            boxes << QStringLiteral("@") + ui::exceptionText(error);
        });
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *msg = qobject_cast<TQmMsg *>(modal)) {
                boxes << QStringLiteral("notice: ") + msg->QmLabelMsg->text();
                msg->reject();
                return;
            }
            if (!modal || modal->inherits("TSysLogin") || (expected && expected(modal))) {
                lastModal = nullptr;
                return;
            }
            if (modal != lastModal) {
                lastModal = modal;
                modalSince.start();
            } else if (modalSince.elapsed() > 8000) {
                strayWindows << Describe(modal) + u' ' + modal->windowTitle();
                modal->close();
                lastModal = nullptr;
            }
        });
        watch.start();
    }
    ~Shown() { ui::setMessageBoxHandler(previous); }

    // Everything the clerk was told or left with: in a walk, each is a fault.
    QStringList all() const { return boxes + strayWindows; }
};

// What a press brought up besides message boxes: each modal window and
// pop-up menu it showed, checked for the keyboard and closed by its key
// (Escape; a query's condition dialog starts its search with Alt+N, so that
// the query window itself comes up). The answer of a menu can be chosen
// instead: `onMenu` returns true when it took the menu.
class Comings
{
public:
    QStringList seen;
    QStringList problems;
    std::function<bool(QMenu *)> onMenu;

    explicit Comings(Shown &shown)
        : m_shown(shown)
    {
        m_previous = shown.expected;
        shown.expected = [](QWidget *) { return true; };
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }
    ~Comings()
    {
        m_timer.stop();
        m_shown.expected = m_previous;
    }
    Comings(const Comings &) = delete;
    Comings &operator=(const Comings &) = delete;

    bool busy() const { return m_busy; }

private:
    void look()
    {
        if (m_busy)
            return;
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            if (!menu->isVisible())
                return;
            m_busy = true;
            if (!onMenu || !onMenu(menu)) {
                seen << QStringLiteral("menu ") + Describe(menu);
                QTest::keyClick(menu, Qt::Key_Escape);
            }
            m_busy = false;
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || qobject_cast<TQmMsg *>(modal) || modal->inherits("TSysLogin"))
            return;
        m_busy = true;
        const QPointer<QWidget> window = modal;
        const QString what = Describe(modal) + u' ' + modal->windowTitle();
        seen << what;
        auto hasKeyboard = [window] {
            QWidget *focus = QApplication::focusWidget();
            return window && QApplication::activeWindow() == window && focus && (focus == window || window->isAncestorOf(focus));
        };
        if (!WaitUntil(hasKeyboard, 5000))
            problems << QStringLiteral("%1 came without the keyboard (on %2, active %3)")
                            .arg(what, Describe(QApplication::focusWidget()), Describe(QApplication::activeWindow()));
        if (window && window->isVisible()) {
            WaitForServer();
            QWidget *target = hasKeyboard() ? QApplication::focusWidget() : window.data();
            if (window->inherits("TSysDBQuery"))
                QTest::keyClick(target, Qt::Key_N, Qt::AltModifier);
            else
                QTest::keyClick(target, Qt::Key_Escape);
        }
        if (!WaitUntil([window] { return !window || !window->isVisible(); }, 5000)) {
            problems << what + QStringLiteral(" did not close on its key");
            if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                dialog->reject();
            else if (window)
                window->close();
        }
        Reactivate(ApplicationMainForm());
        m_busy = false;
    }

    Shown &m_shown;
    std::function<bool(QWidget *)> m_previous;
    QTimer m_timer;
    bool m_busy = false;
};

// The suite's server and one login of the whole client to it, shared by the
// suite's tests (CTest runs each test in a process of its own, so each walk
// gets a fresh account set there; run together, the walks share it).
class ProgramSuite : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        App();
        startSuiteServer();
        if (port == 0)
            return;
        prog = std::make_unique<QTemporaryDir>();
        // The program's start-up, as main runs it, in a folder of the test's own.
        QmPubUtilsInitialize(prog->filePath(QStringLiteral("lark")));
        SetDefaultFont();
        QmApplicationInitialize();
        InstallGridEx();
        SysPublicInitialize();
        QmFormDataLinkInitialize();
        InstallQmBtnFactory();
        InstallIconHintX();
        InstallQmToolTips();
        RegisterAllForms();
        dataModule = std::make_unique<TSysData>();
        // Its silent re-login (after the options are saved, or a lost
        // session) logs in as the login wizard did, as main connects it.
        dataModule->hooks.LoginArgs = [] {
            return TLoginArgs{MyLocale.AccountDataBase, MyLocale.LoginUserID, MyLocale.LoginPassword, MyLocale.Company,
                              VerName, MyLocale.ComputerName, LoginHostID()};
        };
        shown = std::make_unique<Shown>();
        loggedIn = login();
        if (!loggedIn)
            return;
        main = CreateInfoMain();
        WaitUntil([] { return main && main->isVisible() && QApplication::activeWindow() == main; }, 10000);
        // The desktop's first reads are over when the event poll is the only call.
        QTest::qWait(300);
        shown->boxes.clear();
    }

    static void TearDownTestSuite()
    {
        if (main) {
            shown->boxes.clear();
            delete main.data();
        }
        shown.reset();
        if (SysData)
            SysData->ROEventReceiver->setActive(false);
        SysPublicFinalize();
        dataModule.reset();
        stopSuiteServer();
    }

    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        ASSERT_TRUE(loggedIn) << shown->boxes.join(u'|').toStdString();
        ASSERT_NE(main, nullptr);
        shown->boxes.clear();
        shown->strayWindows.clear();
        shown->expected = {};
    }

    void TearDown() override { closeWindows(); }

    // Whatever a walk left open goes, without its questions.
    static void closeWindows()
    {
        shown->expected = {};
        if (main && main->MdiArea)
            for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
                if (sub->widget() != main->SysPath.data())
                    delete sub;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main && w->isVisible() && w->isWindow() && qobject_cast<TQmForm *>(w))
                w->close();
        // The next walk starts from the desktop, as after a clerk's close.
        if (main) {
            main->activateWindow();
            QApplication::setActiveWindow(main);
            if (main->SysPath)
                main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(main->SysPath->parentWidget()));
        }
        QTest::qWait(20);
    }

    // The rows of one group walked one after the other in this program. A
    // row with a known fault must fail (the fault is still there); every
    // other row must pass, with no box on its way. LARK_WALK_ONLY (items
    // separated by commas) walks those rows alone, to look at one window.
    template<class Row, class Walk> void walkGroup(const std::vector<Row> &rows, const char *group, Walk walkRow)
    {
        int walked = 0;
        const QStringList only = qEnvironmentVariable("LARK_WALK_ONLY").split(u',', Qt::SkipEmptyParts);
        for (const Row &row : rows) {
            if (QLatin1String(row.group) != QLatin1String(group)
                || (!only.isEmpty() && !only.contains(QLatin1String(row.item))))
                continue;
            SCOPED_TRACE(row.item);
            ++walked;
            problems.clear();
            shown->boxes.clear();
            shown->strayWindows.clear();
            LostKeys().clear();
            QElapsedTimer took;
            took.start();
            walkRow(row);
            std::cout << "walked " << row.item << " in " << took.elapsed() << " ms" << std::endl;
            if (!LostKeys().isEmpty())
                problems << QStringLiteral("nothing had the keyboard for ") + LostKeys().join(QStringLiteral(", "));
            problems << shown->all();
            closeWindows();
            const QString report = problems.join(QStringLiteral("\n  "));
            if (row.knownFault) {
                EXPECT_FALSE(problems.isEmpty()) << "the walk passes now: take " << row.item << " off the known faults ("
                                                 << row.knownFault << ")";
                if (!problems.isEmpty())
                    std::cout << row.item << ": known fault (" << row.knownFault << "):\n  " << report.toStdString()
                              << std::endl;
                continue;
            }
            EXPECT_TRUE(problems.isEmpty()) << row.item << ":\n  " << report.toStdString();
        }
        EXPECT_GT(walked, 0) << "no row in " << group;
    }

    QStringList problems;
    void problem(const QString &text) { problems << text; }

    static QString dbFile() { return QDir(server->dataDir()).filePath(QStringLiteral("LarkData.db")); }

    // The main window's command, as a click on its item.
    static void command(const QString &item)
    {
        QAction *action = main->Item(item);
        auto *button = action ? nullptr : ui::FindChildByName<QAbstractButton>(main, item);
        ASSERT_TRUE(action || button) << "no item " << item.toStdString();
        try {
            if (action)
                action->trigger();
            else
                button->click();
        } catch (...) {
            App()->handleException(std::current_exception());
        }
    }

    static QString text(db::DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)).asString(); }

    // A bill's command, its window in front and a new bill in it (F5 where it
    // opened on a saved one): the bill, or none with why in `fault`.
    static TQmBillData *newBill(const QString &item, QString *fault)
    {
        command(item);
        TQmBillData *bill = nullptr;
        if (!WaitUntil([&] {
                bill = qobject_cast<TQmBillData *>(front());
                return bill && bill->SqlMaster->Active() && !QApplication::activeModalWidget();
            })) {
            *fault = QStringLiteral("no bill window came to the front");
            return nullptr;
        }
        if (text(*bill->SqlMaster, "BillNo") != QLatin1String("NEW")) {
            Press(Qt::Key_F5);
            if (!WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000)) {
                *fault = QStringLiteral("F5 made no new bill");
                return nullptr;
            }
        }
        return bill;
    }

    // The bill was saved: it has its number and no pending change.
    static bool savedWithNumber(TQmBillData *bill, int ms = 30000)
    {
        return WaitUntil([bill] {
            const QString no = text(*bill->SqlMaster, "BillNo");
            return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        }, ms);
    }

    // The till's checkout by keys: Alt+K opens it, the amount received is
    // typed where its cursor stands, Enter, Alt+O pays and closes it.
    struct Checkout
    {
        bool came = false, keyboard = false;
    };
    Checkout payAtCheckout(double due)
    {
        Checkout c;
        shown->expected = [](QWidget *w) { return qobject_cast<TBillCheckout *>(w) != nullptr; };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TBillCheckout *>(QApplication::activeModalWidget());
            if (!w || c.came)
                return;
            c.came = true;
            watch.stop();
            c.keyboard = WaitUntil([w] {
                QWidget *focus = QApplication::focusWidget();
                return QApplication::activeWindow() == w && focus && w->isAncestorOf(focus);
            }, 5000);
            Type(QString::number(due, 'f', 2));
            Press(Qt::Key_Return);
            Press(Qt::Key_O, Qt::AltModifier);
            if (!WaitUntil([w] { return !w->isVisible(); }, 10000)) {
                problems << QStringLiteral("Alt+O left the checkout window open: ") + w->DBEditJEWF->text();
                w->reject();
            }
        });
        watch.start();
        Press(Qt::Key_K, Qt::AltModifier);
        WaitUntil([&] { return c.came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        return c;
    }

    // The window in front of the main window's area once a command opened
    // it: the active MDI child, else the active top-level window.
    static QWidget *front()
    {
        if (QMdiSubWindow *sub = main->MdiArea->activeSubWindow())
            return sub->widget();
        return nullptr;
    }

    // The window a command opened is in front of every other and has the
    // keyboard; an empty text when it does.
    static QString inFrontWithKeyboard(QWidget *form)
    {
        if (!form)
            return QStringLiteral("no window");
        const QList<QMdiSubWindow *> order = main->MdiArea->subWindowList(QMdiArea::StackingOrder);
        if (order.isEmpty() || order.last()->widget() != form)
            return QStringLiteral("not on top of the stack: ") + (order.isEmpty() ? QString() : Describe(order.last()->widget()));
        if (main->MdiArea->activeSubWindow() != order.last())
            return QStringLiteral("not the active child");
        QWidget *focus = QApplication::focusWidget();
        if (!focus || (focus != form && !form->isAncestorOf(focus)))
            return QStringLiteral("the keyboard is on ") + Describe(focus) + QStringLiteral(" (active window ")
                   + Describe(QApplication::activeWindow()) + u')';
        return {};
    }

    // What a press opened, and whether it came to the front with the
    // keyboard: a new window of the main window's area (on top, active, the
    // focus inside), a window of its own (the active window, the focus
    // inside), or a modal window or menu (see Comings). `opened` names what
    // came; the problems are returned.
    // A press that may open nothing (a command that acts on the window) is
    // given `settle` ms to show something once it returned.
    static QStringList opens(const std::function<void()> &press, QString *opened = nullptr,
                             const std::function<bool(QMenu *)> &onMenu = {}, int settle = 30000)
    {
        QStringList faults;
        QList<QMdiSubWindow *> before = main->MdiArea->subWindowList();
        QList<QWidget *> windowsBefore;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                windowsBefore << w;
        const int boxes = shown->boxes.size();
        Comings comings(*shown);
        comings.onMenu = onMenu;
        auto newChild = [&]() -> QWidget * {
            for (QMdiSubWindow *sub : main->MdiArea->subWindowList())
                if (!before.contains(sub) && sub->widget())
                    return sub->widget();
            return nullptr;
        };
        auto newWindow = [&]() -> QWidget * {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !windowsBefore.contains(w) && !w->inherits("QMenu")
                    && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup) && !w->isModal())
                    return w;
            return nullptr;
        };
        try {
            press();
        } catch (...) {
            App()->handleException(std::current_exception());
        }
        WaitUntil([&] {
            return !comings.busy()
                   && (newChild() || newWindow() || !comings.seen.isEmpty() || shown->boxes.size() > boxes);
        }, settle);
        WaitForServer();
        QTest::qWait(50);
        WaitUntil([&] { return !comings.busy() && !QApplication::activeModalWidget(); }, 20000);
        QString what;
        if (QWidget *child = newChild()) {
            what = Describe(child);
            WaitUntil([&] { return inFrontWithKeyboard(child).isEmpty(); }, 5000);
            if (const QString where = inFrontWithKeyboard(child); !where.isEmpty())
                faults << what + QStringLiteral(" opened: ") + where;
        } else if (QWidget *window = newWindow()) {
            what = Describe(window);
            auto inFront = [window] {
                QWidget *focus = QApplication::focusWidget();
                return QApplication::activeWindow() == window && focus && (focus == window || window->isAncestorOf(focus));
            };
            if (!WaitUntil(inFront, 5000))
                faults << what + QStringLiteral(" opened without the keyboard (on ") + Describe(QApplication::focusWidget())
                              + QStringLiteral(", active ") + Describe(QApplication::activeWindow()) + u')';
        } else if (!comings.seen.isEmpty()) {
            what = comings.seen.join(QStringLiteral(", "));
        }
        faults << comings.problems;
        if (opened)
            *opened = what;
        return faults;
    }

    static inline std::unique_ptr<QTemporaryDir> prog;
    static inline std::unique_ptr<TSysData> dataModule;
    static inline std::unique_ptr<Shown> shown;
    static inline QPointer<TInfoMain> main;
    static inline bool loggedIn = false;

private:
    // The login wizard as the clerk fills it: the suite's server, SYSTEM
    // with the demo's empty password, the preselected account set.
    static bool login()
    {
        const std::unique_ptr<TSysLogin> form(CreateForm(new TSysLogin));
        SysLogin = form.get();
        bool ok = false;
        try {
            const QString file = QDir(MyLocale.TempPath).filePath(QStringLiteral("Walk.cfg"));
            QDir().mkpath(MyLocale.TempPath);
            SaveServerFile(file, {QStringLiteral("127.0.0.1"), QStringLiteral("ROSynaSuperTCPChannel"),
                                  QString::number(port), QString()});
            int i = form->DBLookupServer->findData(file);
            if (i < 0) {
                form->DBLookupServer->addItem(QStringLiteral("127.0.0.1"), file);
                i = form->DBLookupServer->count() - 1;
            }
            form->DBLookupServer->setCurrentIndex(i);
            form->QmBtnConnectClick(form->QmBtnConnect);
            form->DBLookupUserID->setEditText(QStringLiteral("SYSTEM"));
            form->DBEditKey->setText(QString());
            form->QmBtnLoginClick(form->QmBtnLogin);
            ok = form->result() == QDialog::Accepted;
        } catch (...) {
            App()->handleException(std::current_exception());
        }
        SysLogin = nullptr;
        return ok;
    }
};

}  // namespace walk
