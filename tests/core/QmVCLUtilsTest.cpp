/*
 * Exercises the window helpers: finding open forms, status text, tool tips, stored form sizes,
 * input dialogs, text width and starting programs. Several helpers reach their target through a
 * hook the test installs, such as SetApplicationMainForm, SetQmToolTipsFactory and
 * SetFormSizeStore; these hooks refer to locals of the test and are cleared before it ends. Tests
 * that need widgets call ensureApp first and share one QApplication. Modal dialogs are answered
 * from a timer, and RunProcess is tried with a generated shell script.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"

namespace {

void ensureApp()
{
    // QApplication keeps a reference to argc and uses argv for as long as it lives, hence the
    // statics. The object is not deleted, so later tests find it.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_core";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

}  // namespace

// Q_OBJECT gives TestFormA and TestFormB a meta object each, which is what FindOpenForm matches.
// As these classes live in a .cpp, the .moc file has to be included at the end.
class TestFormA : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class TestFormB : public TestFormA
{
    Q_OBJECT
public:
    using TestFormA::TestFormA;
};

// A status bar with panels, as the main window carries it.
class TestPanelBar : public QStatusBar
{
    Q_OBJECT
public:
    using QStatusBar::QStatusBar;
    // Can be called by name through the meta object, so the caller need not know this class. index
    // must be 0 to 3.
    Q_INVOKABLE void setPanelText(int index, const QString &text) { panels[index] = text; }
    QString panels[4];
};

class TestPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER caption)
public:
    using QWidget::QWidget;
    QString caption;
};

TEST(QmVCLUtils, FindOpenFormByClassAndName)
{
    ensureApp();
    QMainWindow main;
    main.setObjectName("InfoMain");
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *path = new TestFormA;
    path->setObjectName("SysPath");
    area->addSubWindow(path);
    auto *bill = new TestFormB;
    bill->setObjectName("BillXS");
    area->addSubWindow(bill);
    TestFormA dialog;
    dialog.setObjectName("SelectKhdan");  // hidden dialogs count as open

    EXPECT_EQ(FindOpenForm(&TestFormB::staticMetaObject), bill);
    EXPECT_EQ(FindOpenForm(&TestFormB::staticMetaObject, "billxs"), bill);
    EXPECT_EQ(FindOpenForm(&TestFormB::staticMetaObject, "SysPath"), nullptr);
    // Names are compared without regard to case, and a null class further down matches a form of
    // whatever class.
    EXPECT_EQ(FindOpenForm(&TestFormA::staticMetaObject, "SYSPATH"), path);
    EXPECT_EQ(FindOpenForm(nullptr, "selectkhdan"), &dialog);
    EXPECT_EQ(FindOpenForm<TestFormA>("SelectKhdan"), &dialog);
    EXPECT_EQ(FindOpenForm(nullptr, "InfoMain"), &main);
    EXPECT_EQ(FindOpenForm(nullptr, "Nothing"), nullptr);
}

TEST(QmVCLUtils, ShowStatusTextTargets)
{
    ensureApp();
    SetApplicationMainForm(nullptr);
    ShowStatusText("before the main window");  // nothing to write to, no harm

    QMainWindow main;
    auto *bar = new TestPanelBar(&main);
    bar->setObjectName("QmStatusBar");
    main.setStatusBar(bar);
    SetApplicationMainForm(&main);
    ShowStatusText("没有找到关系的模块！");
    EXPECT_EQ(bar->panels[1], QString("没有找到关系的模块！"));
    EXPECT_TRUE(bar->panels[0].isEmpty());

    QLabel label("old");
    ShowStatusText("label text", &label);
    EXPECT_EQ(label.text(), "label text");
    TestPanel panel;
    ShowStatusText("panel text", &panel);
    EXPECT_EQ(panel.caption, "panel text");
    // A line edit is not a target: its text stays as typed, and nothing goes to the status bar
    // instead.
    QLineEdit edit("typed");
    ShowStatusText("not for edits", &edit);
    EXPECT_EQ(edit.text(), "typed");
    EXPECT_EQ(bar->panels[1], QString("没有找到关系的模块！"));
    SetApplicationMainForm(nullptr);
}

namespace {

struct FakeTips : TQmToolTipsHost
{
    QWidget window;
    QTimer timer;
    QString title, text;
    bool linked = false;
    int layouts = 0;
    QWidget *Window() override { return &window; }
    QTimer *Timer() override { return &timer; }
    void SetTips(const QString &t, const QString &x, TNotifyEvent link) override
    {
        title = t;
        text = x;
        linked = bool(link);
    }
    void LayOut() override { ++layouts; }
};

}  // namespace

TEST(QmVCLUtils, ShowToolTipsKeepsOneWindowAndRestartsItsTimer)
{
    ensureApp();
    SetQmToolTipsFactory({});
    ShowToolTips("no window class", "nothing happens");
    EXPECT_EQ(QmToolTipsWindow(), nullptr);

    int created = 0;
    std::unique_ptr<FakeTips> tips;
    // ShowToolTips gets a bare pointer while tips stays the owner, so the test decides when the
    // window dies.
    SetQmToolTipsFactory([&](QWidget *) {
        ++created;
        tips = std::make_unique<FakeTips>();
        tips->timer.setInterval(2000);
        return tips.get();
    });
    ShowToolTips("Login:ADMIN", "", 4000);
    ASSERT_EQ(created, 1);
    EXPECT_TRUE(tips->window.isVisible());
    EXPECT_TRUE(tips->timer.isActive());
    EXPECT_EQ(tips->timer.interval(), 4000);
    EXPECT_EQ(tips->layouts, 1);

    ShowToolTips("second", "text", 0, [](QObject *) {});
    EXPECT_EQ(created, 1);
    EXPECT_EQ(tips->title, "second");
    EXPECT_EQ(tips->text, "text");
    EXPECT_TRUE(tips->linked);
    EXPECT_EQ(tips->timer.interval(), 4000);  // a zero interval keeps the last one
    EXPECT_TRUE(tips->timer.isActive());
    EXPECT_EQ(tips->layouts, 1);  // already showing: not laid out again

    tips.reset();  // the window went away: the next call makes a new one
    ShowToolTips("again", "");
    EXPECT_EQ(created, 2);
    tips.reset();
    SetQmToolTipsFactory({});
}

TEST(QmVCLUtils, ReadFormSizeParsesWidthCommaHeight)
{
    QHash<QString, QString> ini;
    SetFormSizeStore({[&](const QString &s, const QString &k) { return ini.value(s + "/" + k); },
                      [&](const QString &s, const QString &k, const QString &v) { ini[s + "/" + k] = v; }});
    // The number before the comma is the width and the one after it the height. Text without a
    // comma counts as height, so 800 gives 0 by 800. What is no number gives 0, blanks around a
    // number are ignored, and 7680012 comes back as 76800, without its last two digits.
    const struct {
        const char *text;
        int width, height;
    } cases[] = {
        {"800,600", 800, 600}, {"800", 0, 800}, {"", 0, 0},         {"abc,def", 0, 0},
        {" 640 , 480", 640, 480}, {"1024,7680012", 1024, 76800}, {",300", 0, 300}, {"500,", 500, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ini["Form.BillXS/FormSize"] = c.text;
        EXPECT_EQ(ReadFormSize("BillXS", "FormSize"), QSize(c.width, c.height));
    }
    SetFormSizeStore({});
}

TEST(QmVCLUtils, SaveAndLoadFormSizeForFormsAndControls)
{
    ensureApp();
    QHash<QString, QString> ini;
    SetFormSizeStore({[&](const QString &s, const QString &k) { return ini.value(s + "/" + k); },
                      [&](const QString &s, const QString &k, const QString &v) { ini[s + "/" + k] = v; }});
    QWidget form;
    form.setObjectName("SelectKhdan");
    form.resize(742, 552);
    // The unnamed widget in between shows that the form is looked up further than the direct
    // parent of the panel.
    auto *inner = new QWidget(&form);
    auto *panel = new QWidget(inner);
    panel->setObjectName("QmPanelLeft");
    panel->resize(160, 300);

    SaveFormSize(&form);
    SaveFormSize(panel);
    EXPECT_EQ(ini.value("Form.SelectKhdan/FormSize"), "742,552");
    // A form is stored under FormSize, a control under its own name plus .Size in the section of
    // the form it sits on.
    EXPECT_EQ(ini.value("Form.SelectKhdan/QmPanelLeft.Size"), "160,300");
    EXPECT_EQ(LoadFormSize(&form), QSize(742, 552));
    EXPECT_EQ(LoadFormSize(panel), QSize(160, 300));

    // The content of an MDI child is a form of its own.
    QMdiArea area;
    auto *child = new QWidget;
    child->setObjectName("BillXS");
    child->resize(500, 400);
    area.addSubWindow(child);
    SaveFormSize(child);
    EXPECT_EQ(ini.value("Form.BillXS/FormSize"), "500,400");

    // Null is ignored by the save and loads as 0 by 0; the three entries from above are still the
    // only ones.
    SaveFormSize(nullptr);
    EXPECT_EQ(LoadFormSize(nullptr), QSize(0, 0));
    EXPECT_EQ(ini.size(), 3);

    // The default store keeps sizes in memory.
    SetFormSizeStore({});
    EXPECT_EQ(LoadFormSize(&form), QSize(0, 0));
    SaveFormSize(&form);
    EXPECT_EQ(LoadFormSize(&form), QSize(742, 552));
}

namespace {

// Answers the next modal dialog: types Text into its edit and clicks Button.
void answerDialog(const QString &text, const char *button, QString *edited = nullptr)
{
    // The dialog call blocks, so the answer has to be queued first; it runs once the dialog's own
    // event loop turns. The captures are copies because answerDialog has returned by then.
    QTimer::singleShot(0, [=] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *edit = dialog->findChild<QLineEdit *>("EditValue");
        ASSERT_NE(edit, nullptr);
        if (!text.isNull()) {
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        if (edited)
            *edited = edit->text();
        dialog->findChild<QPushButton *>(button)->click();
    });
}

}  // namespace

TEST(QmVCLUtils, InputQueryExConfirmsOrKeepsTheValue)
{
    ensureApp();
    QString value = "old";
    answerDialog("new text", "QmBtnOk");
    EXPECT_TRUE(InputQueryEx("Caption", "Prompt", value));
    EXPECT_EQ(value, "new text");

    answerDialog("discarded", "QmBtnCancel");
    EXPECT_FALSE(InputQueryEx("Caption", "Prompt", value));
    EXPECT_EQ(value, "new text");

    QString shown;
    answerDialog("12a3-4", "QmBtnOk", &shown);
    // With the last argument true only digits get in: from 12a3-4 the a and the minus sign are
    // dropped, leaving 1234.
    EXPECT_EQ(InputBoxEx("数量", "请输入数量", "7", true), "1234");
    EXPECT_EQ(shown, "1234");

    answerDialog("typed", "QmBtnCancel");
    EXPECT_EQ(InputBoxEx("Caption", "Prompt", "default"), "default");

    // Only the OK button has an entry in the list, so Cancel keeps its built-in caption. The list
    // is global and is cleared at the end for the tests that follow.
    MessageList.SetValue("#QmBtnOk", "OK!");
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QPushButton *>("QmBtnOk")->text(), "OK!");
        EXPECT_EQ(dialog->findChild<QPushButton *>("QmBtnCancel")->text(), "取消");
        EXPECT_EQ(dialog->findChild<QLineEdit *>("EditValue")->selectedText(), "start");
        dialog->findChild<QPushButton *>("QmBtnCancel")->click();
    });
    QString start = "start";
    EXPECT_FALSE(InputQueryEx("Caption", "Prompt", start, 9));
    MessageList.Clear();
}

TEST(QmVCLUtils, GetTextWidthMeasuresInTheFont)
{
    ensureApp();
    QFont font = QApplication::font();
    const int narrow = GetTextWidth(nullptr, font, "ab");
    EXPECT_GT(narrow, 0);
    EXPECT_GT(GetTextWidth(nullptr, font, "abababab"), narrow);
    EXPECT_EQ(GetTextWidth(nullptr, font, ""), 0);
    font.setPointSize(font.pointSize() * 3);
    EXPECT_GT(GetTextWidth(nullptr, font, "ab"), narrow);
    QImage image(100, 100, QImage::Format_RGB32);
    // The larger font is never set on the painter: the width has to follow the font passed in.
    QPainter painter(&image);
    EXPECT_GT(GetTextWidth(&painter, font, "ab"), narrow);
}

namespace {

// A program in a folder whose name has blanks, quotes and a semicolon; it
// writes each argument on a line of the file given as its first argument.
struct ArgsScript
{
    QTemporaryDir tmp;
    QString dir, program;

    explicit ArgsScript(double sleepSeconds)
    {
        dir = tmp.path() + "/a dir; with 'quotes' \"and\" $HOME";
        QDir().mkpath(dir);
        program = dir + "/echo args; rm -rf.sh";
        QFile f(program);
        f.open(QIODevice::WriteOnly);
        // The first argument is the output file and shift removes it from the list. The lines go
        // to a .part file that is renamed at the end, so a test that polls for the file finds it
        // whole.
        f.write(QString("#!/bin/sh\nout=\"$1\"\nshift\nsleep %1\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
                        "mv \"$out.part\" \"$out\"\n")
                    .arg(sleepSeconds)
                    .toUtf8());
        // Closed before it is run: Linux refuses to execute a file that is open for writing.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // printf ends the last line with a newline too; without the chop the split would add an empty
    // entry.
    if (text.endsWith('\n'))
        text.chop(1);
    return text.split('\n');
}

}  // namespace

TEST(QmVCLUtils, RunProcessWaitsAndPassesArgumentsUntouched)
{
    ensureApp();
    ArgsScript script(0.3);
    const QString out = script.dir + "/out; file.txt";
    // A shell would split, expand or run these; the script must receive them letter for letter.
    const QStringList args = {"C:\\Program Files\\x.txt", "it's \"quoted\"", "a;b && rm -rf /", "$(date)", "*"};

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(RunProcess(script.program, QStringList{out} + args, 1, true), 0);
    // The script sleeps 0.3 s, so 250 ms leaves some slack. The 20 ms timer could tick about 15
    // times in that span, and more than 3 is enough.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_GT(ticks, 3);  // events kept running while it waited
    EXPECT_EQ(readLines(out), args);
}

TEST(QmVCLUtils, RunProcessWithoutWaitReturnsAtOnce)
{
    ensureApp();
    ArgsScript script(3);
    const QString out = script.dir + "/detached.txt";
    EXPECT_EQ(RunProcess(script.program, {out, "one arg", "two"}, 1, false), 0);
    // The script writes its file three seconds after it starts: a call that
    // waited for it would find the file there.
    EXPECT_FALSE(QFile::exists(out));
    // Polls every 20 ms for at most 3000 rounds, about 60 s, and stops as soon as the file is
    // there.
    for (int i = 0; i < 3000 && !QFile::exists(out); ++i)
        QTest::qWait(20);
    EXPECT_EQ(readLines(out), (QStringList{"one arg", "two"}));
}

TEST(QmVCLUtils, RunProcessReportsAProgramThatCannotStart)
{
    ensureApp();
    QTemporaryDir tmp;
    EXPECT_EQ(RunProcess(tmp.path() + "/missing program", {}, 1, true), -1);
    EXPECT_EQ(RunProcess(tmp.path() + "/missing program", {}, 1, false), -1);
    EXPECT_EQ(RunProcess("", {}, 1, true), -1);
    EXPECT_EQ(RunProcess(tmp.path(), {}, 1, true), -1);  // a folder is no program
}

#include "QmVCLUtilsTest.moc"
