#include <gtest/gtest.h>

#include "ShellTestApp.h"
#include "components/grid/PopupCheckList.h"
#include "components/panels/QmMDITabs.h"
#include "components/pickers/QmPopupMemoFr.h"
#include "components/panels/QmStatusBar.h"
#include "core/QmFormClasses.h"
#include "core/QmDataSetFx.h"
#include "core/SysDataSets.h"
#include "shell/SysPathfr.h"
#include "shell/SysAboutBoxFr.h"
#include "shell/SysLoginFr.h"
#include "core/SysPublicFx.h"
#include "core/SysDataFx.h"
#include "components/buttons/ImageBtn.h"
#include "platform/ui/FormUtils.h"
#include "components/views/QmImageViewFr.h"
#include "components/views/QmImageViewFramFr.h"
#include "core/QmServerFileCache.h"
#include "core/SysChangOpDateFr.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QBuffer>
#include <QDateTimeEdit>
#include <QTemporaryDir>
#include <QLabel>
#include <QTimer>
#include <QTableView>
#include <QToolButton>
#include <QStatusTipEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QFile>
#include <QScopeGuard>

namespace {

// A child window with the buttons the main window's edit actions click.
class TTestChild : public TQmForm
{
public:
    explicit TTestChild(QWidget *owner, bool bill)
        : TQmForm(owner), m_bill(bill)
    {
        FormStyle = fsMDIChild;
        if (bill)
            setProperty("qmAncestors", QStringList{"TQmBillData"});
    }

    QStringList clicked;
    QTabWidget *pages = nullptr;

protected:
    void SetupUi() override
    {
        pages = new QTabWidget(this);
        pages->setObjectName("PageControl1");
        pages->addTab(new QWidget, "edit");
        pages->addTab(new QWidget, "browse");
        for (const char *name : {"QmBtnAddNew", "QmBtnDelete", "QmBtnSave", "QmBtnCancel", "QmBtnRefresh", "QmBtnPrint",
                                 "QmBtnTabSwitch", "QmBtnNewBill"}) {
            auto *b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
            connect(b, &QPushButton::clicked, this, [this, name] { clicked << QString::fromLatin1(name); });
        }
    }

private:
    bool m_bill;
};

class MainWindow : public ::testing::Test, public MainWindowFixture
{
protected:
    void SetUp() override { RegisterPlaceholderFormClass("TTestWindow"); }

    TTestChild *openChild(const QString &name, bool bill)
    {
        PendingFormName = name;
        auto *child = CreateForm(new TTestChild(main, bill));
        child->setWindowTitle(name);
        child->show();
        child->MdiSubWindow()->showMaximized();
        main->MdiArea->setActiveSubWindow(child->MdiSubWindow());
        QTest::qWait(10);
        return child;
    }

    QStringList tabTexts() const
    {
        QStringList out;
        for (int i = 0; i < main->QmMDITabs->count(); ++i)
            out << main->QmMDITabs->tabText(i);
        return out;
    }

    QString activeName() const
    {
        TQmForm *f = main->ActiveChild();
        return f ? f->objectName() : QString();
    }

    void trigger(const char *action)
    {
        main->NRowAddActionUpdate();
        main->Item(QString::fromLatin1(action))->trigger();
    }

    bool enabled(const char *action)
    {
        main->NRowAddActionUpdate();
        return main->Item(QString::fromLatin1(action))->isEnabled();
    }
};

} // namespace

TEST_F(MainWindow, TheTabsFollowTheWindows)
{
    ASSERT_TRUE(main->SysPath);
    EXPECT_EQ(tabTexts(), QStringList{"  导航  "});
    EXPECT_EQ(MDITabs.data(), main->QmMDITabs);

    // Opened through the form opener, a placeholder window gets its tab.
    TQmForm *a = QmApplication->OpenForm("TTestWindow", "WindowA", 0);
    TQmForm *b = QmApplication->OpenForm("TTestWindow", "WindowB", 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(main->QmMDITabs->count(), 3);
    EXPECT_EQ(activeName(), "WindowB");
    EXPECT_EQ(main->QmMDITabs->TabForm(main->QmMDITabs->currentIndex()), b);

    // Activating a window selects its tab; opening it again brings it forward.
    QmApplication->OpenForm("TTestWindow", "WindowA", 0);
    EXPECT_TRUE(waitFor([&] { return main->QmMDITabs->TabForm(main->QmMDITabs->currentIndex()) == a; }));
    EXPECT_EQ(main->QmMDITabs->count(), 3);

    // Reordering keeps each tab with its window.
    main->QmMDITabs->moveTab(2, 1);
    EXPECT_EQ(main->QmMDITabs->TabForm(1), b);
    main->QmMDITabs->setCurrentIndex(1);
    EXPECT_TRUE(waitFor([&] { return activeName() == "WindowB"; }));

    // Closing a window takes its tab away.
    QPointer<TQmForm> gone(b);
    b->close();
    EXPECT_TRUE(waitFor([&] { return gone.isNull() && main->QmMDITabs->count() == 2; }));
    EXPECT_EQ(main->QmMDITabs->IndexOfForm(a), 1);

    // The desktop refuses to close.
    main->SysPath->close();
    QTest::qWait(10);
    EXPECT_TRUE(main->SysPath);
    EXPECT_EQ(main->QmMDITabs->IndexOfForm(main->SysPath), 0);
}

TEST_F(MainWindow, EditActionsClickTheActiveChildsButtons)
{
    TTestChild *list = openChild("TestList", false);
    trigger("NRowAddAction");
    trigger("NRowDeleteAction");
    trigger("NCancelAction");
    trigger("NPrintAction");
    EXPECT_EQ(list->clicked, (QStringList{"QmBtnAddNew", "QmBtnDelete", "QmBtnRefresh", "QmBtnPrint"}));
    // Bill-only actions do nothing in another window.
    EXPECT_FALSE(enabled("NBillNewAction"));
    EXPECT_FALSE(enabled("NBillTabSwitchAction"));
    // Save acts only from the line grid.
    list->clicked.clear();
    trigger("NSaveAction");
    EXPECT_TRUE(list->clicked.isEmpty());

    TTestChild *bill = openChild("TestBill", true);
    trigger("NCancelAction");
    trigger("NBillNewAction");
    trigger("NBillTabSwitchAction");
    EXPECT_EQ(bill->clicked, (QStringList{"QmBtnCancel", "QmBtnNewBill", "QmBtnTabSwitch"}));
    EXPECT_TRUE(list->clicked.isEmpty());

    // Disabled buttons and the browse page disable the actions.
    ui::FindChildByName<QPushButton>(bill, "QmBtnDelete")->setEnabled(false);
    EXPECT_FALSE(enabled("NRowDeleteAction"));
    EXPECT_FALSE(enabled("NRowAddAction"));  // a bill's add follows its delete button
    EXPECT_TRUE(enabled("NPrintAction"));
    bill->pages->setCurrentIndex(1);
    EXPECT_FALSE(enabled("NBillNewAction"));
    EXPECT_TRUE(enabled("NBillTabSwitchAction"));

    // A child without the component: disabled, and nothing happens.
    delete ui::FindChildByName<QPushButton>(bill, "QmBtnPrint");
    EXPECT_FALSE(enabled("NPrintAction"));
    main->Item("NPrintAction")->trigger();
}

TEST_F(MainWindow, TheLanguageSwitchRetranslatesTheMenusWithoutTheIni)
{
    QAction *item = main->Item("NAccountOption");
    ASSERT_EQ(item->text(), "帐套选项");
    main->Item("NLang1033")->trigger();
    EXPECT_EQ(MyLocale.LangID, 1033);
    EXPECT_EQ(item->text(), "Account options");
    EXPECT_EQ(main->Menu("NMenuSystem")->title(), "&System");
    main->Item("NLang2052")->trigger();
    EXPECT_EQ(item->text(), "帐套选项");
    EXPECT_EQ(main->Menu("NMenuSystem")->title(), "系统(&F)");
}

TEST_F(MainWindow, ChangeOfUserOnlyWithTheDesktopAlone)
{
    // The login form comes up modally over the window; here it is answered
    // OK as soon as it shows. The shared services take the server events.
    int logins = 0;
    QTimer answerLogin;
    QObject::connect(&answerLogin, &QTimer::timeout, [&] {
        if (SysLogin && SysLogin->isVisible()) {
            ++logins;
            SysLogin->SetModalResult(QDialog::Accepted);
        }
    });
    answerLogin.start(20);
    CreateSysPublic();
    const auto sharedServices = qScopeGuard([] {
        SysData->ROEventReceiver->setActive(false);
        SysPublicFinalize();
    });
    const auto registered = [] { return SysData->ROEventReceiver->isActive(); };

    TQmForm *other = QmApplication->OpenForm("TTestWindow", "StillOpen", 0);
    other->SetCaption("销售出货单");
    try {
        main->Item("NQmChangeUser")->trigger();
        FAIL() << "the change of user went ahead";
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains("请先关闭其它窗口")) << e.what();
        EXPECT_TRUE(text.contains("销售出货单")) << e.what();
        EXPECT_FALSE(text.contains("导航")) << e.what();
        // The list is on lines of its own.
        EXPECT_TRUE(text.contains("\r\n销售出货单\r\n")) << e.what();
        EXPECT_FALSE(text.contains("#13")) << e.what();
    }
    EXPECT_EQ(logins, 0);
    EXPECT_FALSE(registered());

    QPointer<TQmForm> gone(other);
    other->close();
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // The shared pickers of the old user, hidden after their last run.
    QPointer<QWidget> memo = CreateForm(new TQmPopupMemo(nullptr));
    QPointer<QWidget> checks = CreateForm(new TQmPopupCheckList(nullptr));
    // The hidden selection dialogs hold the old user's rows too (one stands
    // in by its class: the real ones read their rows from the server).
    QPointer<QWidget> partners = new QWidget;
    partners->setProperty("qmClassName", QStringLiteral("TSelectForm"));
    main->Item("NQmChangeUser")->trigger();
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(memo.isNull() && checks.isNull()) << "a picker outlived the change of user";
    EXPECT_TRUE(waitFor([&] { return partners.isNull(); })) << "a selection dialog outlived the change of user";
    // The server events are bound again for the new login.
    EXPECT_TRUE(registered());
}

TEST_F(MainWindow, TheCloseQuestionAndTheLogoutEntry)
{
    bool ask = true;
    answerRows([&](const QString &sql) {
        return sql.contains("QmAccountOption")
                   ? QList<QVariantMap>{{{"OptionName", "CloseAppAsk"}, {"OptionValue", ask ? "1" : ""}, {"zdrbh", ""}}}
                   : QList<QVariantMap>{};
    });
    TDataSetQm *options = SysDataSet("SqlAccountOption");
    options->Open();
    // The entries the operation log got from here on, by type.
    const qsizetype logged = data->logs.size();
    const auto log = [&] {
        QStringList types;
        for (const QString &entry : data->logs.mid(logged))
            types << entry.section(u'|', 0, 0);
        return types;
    };

    answer = ui::IDNO;
    main->close();
    QTest::qWait(10);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(boxes, QStringList{"退出Lark吗?"});
    EXPECT_TRUE(log().isEmpty());

    ask = false;
    options->Close();
    options->Open();
    boxes.clear();
    main->close();
    EXPECT_TRUE(waitFor([&] { return main.isNull(); }));
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(log(), QStringList{"Logout"});
}

TEST_F(MainWindow, StatusTextsAndTheDesktopsButtons)
{
    EXPECT_TRUE(main->QmStatusBar->PanelText(3).contains("SYSTEM"));
    EXPECT_TRUE(main->QmStatusBar->PanelText(2).contains("LarkData"));
    // A desktop button triggers its menu command, matched without case.
    std::vector<QString> opened;
    MainOpeners().OpenForm = [&](const QString &c, const QString &, int) { opened.push_back(c); };
    for (TImageBtn *b : main->SysPath->findChildren<TImageBtn *>())
        if (b->QmAlias == "NITEM_HPDAN") {
            main->SysPath->ImageBtnClick(b);
            break;
        }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), "TItem_Hpdan");
}

TEST_F(MainWindow, DesignItemsOnlyForTheDeveloper)
{
    QTemporaryDir appDir;
    const QString savedPath = MyLocale.AppPath;
    MyLocale.AppPath = appDir.path();
    auto designVisible = [&](const QString &user) {
        delete main.data();
        MyLocale.LoginUserID = user;
        main = CreateInfoMain();
        const bool visible = main->Item("NSYSDBStru")->isVisible();
        EXPECT_EQ(main->Item("NQmSysResExp")->isVisible(), visible);
        return visible;
    };
    EXPECT_TRUE(designVisible("sysdev"));
    EXPECT_FALSE(designVisible("system"));
    EXPECT_FALSE(designVisible("clerk"));
    QFile marker(appDir.filePath("LarkDEV.inc"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    EXPECT_TRUE(designVisible("system"));
    EXPECT_FALSE(designVisible("clerk"));
    MyLocale.AppPath = savedPath;
    MyLocale.LoginUserID = "SYSTEM";
}

// Tiling and cascading keep every window inside the MDI area and never widen
// the main window; each arrangement has its own shape.
TEST_F(MainWindow, ArrangementsStayInsideTheArea)
{
    main->resize(900, 600);
    QTest::qWait(20);
    for (const char *name : {"A1", "A2", "A3", "A4", "A5"})
        openChild(QString::fromLatin1(name), false)->MdiSubWindow()->showNormal();
    const int width = main->width();
    const QRect area = main->MdiArea->viewport()->rect();
    struct Case
    {
        const char *item;
        bool sideBySide;  // tiles share the width (else the height)
    };
    for (const Case &c : {Case{"NTileVertical", true}, Case{"NTileHorizontal", false}, Case{"NTile", false},
                          Case{"NCascade", false}}) {
        SCOPED_TRACE(c.item);
        main->Item(QString::fromLatin1(c.item))->trigger();
        QTest::qWait(20);
        EXPECT_EQ(main->width(), width);
        for (QMdiSubWindow *sub : main->MdiArea->subWindowList()) {
            if (!sub->isVisible() || sub->isMinimized())
                continue;
            EXPECT_TRUE(area.contains(sub->geometry())) << sub->windowTitle().toStdString();
            if (QLatin1String(c.item) == QLatin1String("NTileVertical"))
                EXPECT_EQ(sub->height(), area.height());
            if (QLatin1String(c.item) == QLatin1String("NTileHorizontal"))
                EXPECT_EQ(sub->width(), area.width());
        }
    }
}

// The edit menu's standard commands act on the focused text box.
TEST_F(MainWindow, EditMenuCommandsActOnTheFocusedBox)
{
    auto *child = openChild("Editing", false);
    auto *box = new QLineEdit(child);
    box->setText("hello");
    box->show();
    box->setFocus();
    QApplication::setActiveWindow(main);
    box->selectAll();
    main->EditFocused("Cut");
    EXPECT_EQ(box->text(), QString());
    main->EditFocused("Paste");
    EXPECT_EQ(box->text(), "hello");
    main->EditFocused("Undo");
    EXPECT_EQ(box->text(), QString());
    for (const char *item : {"NEditUndo", "NEditCut", "NEditCopy", "NEditPaste", "NEditSelectAll", "NTileVertical",
                             "NTileHorizontal", "NArrange"})
        EXPECT_NE(main->Item(QString::fromLatin1(item)), nullptr) << item;
}

// Hints go to the status bar's hint panel; the windows carry the program's icon.
TEST_F(MainWindow, HintsInTheStatusBarAndTheProgramIcon)
{
    QStatusTipEvent tip(QStringLiteral("打开销售出货单"));
    QApplication::sendEvent(main, &tip);
    EXPECT_EQ(main->QmStatusBar->Panel(1)->text(), QStringLiteral("打开销售出货单"));
    main->ToolButtonBill->setToolTip(QStringLiteral("单据中心的提示"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(main->ToolButtonBill, &enter);
    EXPECT_EQ(main->QmStatusBar->Panel(1)->text(), QStringLiteral("单据中心的提示"));
    EXPECT_EQ(main->Item("NAccountOption")->statusTip(), QStringLiteral("帐套选项"));

    EXPECT_FALSE(QApplication::windowIcon().isNull());
    auto *child = openChild("Iconed", false);
    EXPECT_EQ(child->MdiSubWindow()->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    // The title is not repeated by the platform after the program's name.
    EXPECT_TRUE(QApplication::applicationDisplayName().isEmpty() || QApplication::applicationDisplayName() == QStringLiteral("test_shell"));
}

// F8 saves while a cell of the line grid is being typed into, F9 prints from
// any text box: the keys reach the main window's actions from inside a child.
TEST_F(MainWindow, SaveAndPrintKeysFromTextBoxes)
{
    auto *child = openChild("Typing", true);
    auto *grid = new QTableView(child);
    grid->setProperty("qmAncestors", QStringList{"TDBGridQm"});
    auto *cellEditor = new QLineEdit(grid->viewport());
    auto *header = new QLineEdit(child);
    grid->show();
    cellEditor->show();
    header->show();
    QApplication::setActiveWindow(main);

    header->setFocus();
    main->NRowAddActionUpdate();
    QTest::keyClick(header, Qt::Key_F9);
    EXPECT_EQ(child->clicked, QStringList{"QmBtnPrint"});
    QTest::keyClick(header, Qt::Key_F8);
    EXPECT_EQ(child->clicked, QStringList{"QmBtnPrint"}) << "no save from a header box";

    cellEditor->setFocus();
    main->NRowAddActionUpdate();
    QTest::keyClick(cellEditor, Qt::Key_F8);
    EXPECT_EQ(child->clicked, (QStringList{"QmBtnPrint", "QmBtnSave"}));
}

// The about box's "&X返回" ends its modal run; its dates are the program's format.
TEST_F(MainWindow, TheAboutBoxReturns)
{
    QString verDate;
    bool closedByButton = false;
    QTimer::singleShot(200, main, [&] {
        auto *box = qobject_cast<TSysAboutBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        verDate = box->LabelVerDate->text();
        box->QmBtnExit->click();
        closedByButton = !box->isVisible();
        if (box->isVisible())
            box->reject();
    });
    TSysAboutBox::Execute(main);
    EXPECT_TRUE(closedByButton);
    EXPECT_TRUE(verDate.contains(QStringLiteral("2019-12-10"))) << verDate.toStdString();
}

// Traditional Chinese reaches every visible text: the title, the status
// panels, the desktop's tab and buttons; simplified brings each one back.
TEST_F(MainWindow, TraditionalChineseReachesEveryVisibleText)
{
    ASSERT_TRUE(main->SysPath);
    // Names are data and stay as entered: these have no traditional form.
    MyLocale.AccountName = QStringLiteral("Demo");
    MyLocale.LoginUserName = QStringLiteral("Admin");
    main->SetControlFont(main);
    const auto texts = [this] {
        QStringList out{main->windowTitle()};
        for (int i = 0; i < 4; ++i)
            out << main->QmStatusBar->Panel(i)->text();
        out << tabTexts() << main->SysPath->windowTitle();
        for (auto *button : main->SysPath->findChildren<TImageBtn *>())
            out << button->text();
        return out;
    };
    const QStringList simplified = texts();
    ASSERT_TRUE(simplified.join(u'|').contains(QStringLiteral("帐套:")));
    main->Item("NLang1028")->trigger();
    const QStringList traditional = texts();
    ASSERT_EQ(traditional.size(), simplified.size());
    for (int i = 0; i < simplified.size(); ++i)
        EXPECT_EQ(traditional.at(i), ToTraditional(simplified.at(i))) << i;
    EXPECT_TRUE(traditional.join(u'|').contains(QStringLiteral("導航")));
    EXPECT_TRUE(traditional.join(u'|').contains(QStringLiteral("帳套:")));
    main->Item("NLang1033")->trigger();
    main->Item("NLang2052")->trigger();
    EXPECT_EQ(texts(), simplified);
}

// A desktop smaller than its page scrolls the page: no two buttons overlap,
// on any page, whether the window is small or tiled with others.
TEST_F(MainWindow, TheDesktopsButtonsNeverOverlap)
{
    main->resize(1000, 700);
    const auto overlapping = [this] {
        QStringList out;
        for (auto *page : main->SysPath->PageControl1->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            main->SysPath->PageControl1->setCurrentWidget(page);
            QTest::qWait(10);
            QList<QRect> taken;
            for (TImageBtn *b : page->findChildren<TImageBtn *>()) {
                if (b->isHidden())
                    continue;
                const QRect r(b->mapTo(page, QPoint(0, 0)), b->size());
                for (const QRect &other : taken)
                    if (other.intersects(r))
                        out << b->text();
                taken << r;
            }
        }
        return out;
    };
    main->SysPath->MdiSubWindow()->showNormal();
    main->SysPath->MdiSubWindow()->resize(500, 350);
    QTest::qWait(20);
    EXPECT_EQ(overlapping(), QStringList());
    openChild("A1", false)->MdiSubWindow()->showNormal();
    main->Item("NTile")->trigger();
    QTest::qWait(20);
    EXPECT_EQ(overlapping(), QStringList());
    EXPECT_EQ(main->width(), 1000);
}

// "调整工作日期" shows the working-date dialog over the main window, its picker
// on the working date, in the program's date format, no earlier than the last
// closing date.
TEST_F(MainWindow, TheWorkingDateCommandShowsItsDialog)
{
    const QDateTime working(QDate(2026, 12, 14), QTime(0, 0));
    MyLocale.LoginDate = working;
    MyLocale.FormatSettings.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    AccountDateMax = QDateTime(QDate(2026, 11, 30), QTime(0, 0));
    QString shown, format;
    QDateTime date, earliest;
    QTimer::singleShot(100, main, [&] {
        auto *dialog = qobject_cast<TSysChangOpDate *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = QString::fromLatin1(dialog->metaObject()->className());
        format = dialog->DBDateTimeEditEh1->displayFormat();
        date = dialog->DBDateTimeEditEh1->dateTime();
        earliest = dialog->DBDateTimeEditEh1->minimumDateTime();
        dialog->reject();
    });
    QTimer::singleShot(2000, main, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    main->Item(QStringLiteral("NChangOpDate"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("TSysChangOpDate"));
    EXPECT_EQ(format, QStringLiteral("yyyy/MM/dd"));
    EXPECT_EQ(date, working);
    EXPECT_EQ(earliest, AccountDateMax);
    EXPECT_EQ(MyLocale.LoginDate, working) << "a cancelled dialog changes nothing";
    AccountDateMax = EmptyDate();
    MyLocale.FormatSettings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
}

// "查看货品图片..." shows the pictures of the goods on the focused line in the
// preview window.
TEST_F(MainWindow, ViewPictureShowsTheGoodsOfTheFocusedLine)
{
    QTemporaryDir cache;
    MyLocale.AccountCachePath = cache.path() + u'/';
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage(40, 30, QImage::Format_RGB32).save(&buffer, "JPG");
    }
    SetServerFileGet([&](const QString &, const QDateTime &, QByteArray &content) {
        content = jpeg;
        return QDateTime::currentDateTimeUtc();
    });
    answerRows([](const QString &sql) -> QList<QVariantMap> {
        if (sql.contains(QLatin1String("From Hpdan"), Qt::CaseInsensitive))
            return {{{"IdenGuid", "{G1}"}}};
        if (sql.contains(QLatin1String("QmFiles"), Qt::CaseInsensitive))
            return {{{"FilePath", ""}, {"FileName", "front.jpg"}, {"IdenGuid", "{F1}"}}};
        return {};
    });
    TTestChild *child = openChild(QStringLiteral("BillJH"), true);
    db::ClientDataSet lines;
    db::DataPacket p;
    db::FieldDef f;
    f.name = QStringLiteral("Hpbh");
    f.size = 30;
    p.fields = {f};
    p.rows.push_back({db::Variant(QStringLiteral("HP001"))});
    lines.SetData(p);
    db::DataSource source;
    source.setDataSet(&lines);
    auto *grid = new grid::DataGrid(child);
    grid->setDataSource(&source);
    grid->show();
    grid->setFocus();
    QTest::qWait(10);
    ASSERT_NE(QApplication::focusWidget(), nullptr);

    main->Item(QStringLiteral("NViewPicture"))->trigger();
    ASSERT_NE(QmImageView, nullptr);
    EXPECT_TRUE(QmImageView->isVisible());
    EXPECT_EQ(QmImageView->ImageFram->ImagePanel->ControlCount(), 1);
    delete QmImageView;
    delete grid;
    SetServerFileGet({});
}

// An incoming call opens the caller window with the number as the box means
// it, once the event has returned; a device fault opens nothing.
TEST_F(MainWindow, AnIncomingCallOpensTheCallerWindowWithItsNumber)
{
    QStringList shown;
    const auto previous = ShowCallerHook;
    ShowCallerHook = [&shown](QWidget *, const QString &number) { shown << number; };
    main->CallerIDEvent(3, QStringLiteral("fault"));
    main->CallerIDEvent(21, QStringLiteral("013912345678"));
    EXPECT_TRUE(shown.isEmpty()) << "not inside the box's own event";
    for (int i = 0; i < 100 && shown.isEmpty(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(shown, QStringList{QStringLiteral("13912345678")});
    ShowCallerHook = previous;
}

namespace {

// A child with a label whose accelerator the main menu uses too (报表(&R)),
// a button with another (进销存(&J)), and a box to type in.
class TMnemonicChild : public TQmForm
{
public:
    explicit TMnemonicChild(QWidget *owner) : TQmForm(owner) { FormStyle = fsMDIChild; }

    QLineEdit *ruleEdit = nullptr;
    QLineEdit *other = nullptr;
    int stockClicks = 0;

protected:
    void SetupUi() override
    {
        auto *row = new QHBoxLayout(this);
        auto *label = new QLabel(QStringLiteral("范围(&R)"), this);
        ruleEdit = new QLineEdit(this);
        ruleEdit->setObjectName(QStringLiteral("DBEditRange"));
        label->setBuddy(ruleEdit);
        other = new QLineEdit(this);
        other->setObjectName(QStringLiteral("DBEditOther"));
        auto *stock = new QPushButton(QStringLiteral("进货(&J)"), this);
        stock->setObjectName(QStringLiteral("QmBtnStock"));
        connect(stock, &QPushButton::clicked, this, [this] { ++stockClicks; });
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(ruleEdit), static_cast<QWidget *>(other),
                           static_cast<QWidget *>(stock)})
            row->addWidget(w);
    }
};

} // namespace

// Alt+letter in a child reaches the child's own label or button, every time,
// and the main menu only when the child has no such letter.
TEST_F(MainWindow, AChildsAcceleratorsComeBeforeTheMainMenus)
{
    auto menuOf = [this](const QString &title) -> QMenu * {
        for (QAction *a : main->MainMenu1->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    };
    QMenu *reports = menuOf(QStringLiteral("报表(&R)"));
    QMenu *windows = menuOf(QStringLiteral("窗口(&W)"));
    ASSERT_TRUE(reports && windows);
    QStringList opened;
    QObject::connect(reports, &QMenu::aboutToShow, main, [&opened] { opened << QStringLiteral("报表"); });
    QObject::connect(windows, &QMenu::aboutToShow, main, [&opened] { opened << QStringLiteral("窗口"); });
    auto closePopups = [] {
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    };

    PendingFormName = QStringLiteral("MnemonicChild");
    auto *child = CreateForm(new TMnemonicChild(main));
    child->show();
    child->MdiSubWindow()->showMaximized();
    main->MdiArea->setActiveSubWindow(child->MdiSubWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The menu bar lays itself out again (and takes its keys anew) after the
    // child took its own: the order in which both registered must not matter.
    main->MainMenu1->adjustSize();
    QTest::qWait(10);

    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        child->other->setFocus();
        QTest::keyClick(child->other, Qt::Key_R, Qt::AltModifier);
        QTest::qWait(10);
        EXPECT_EQ(QApplication::focusWidget(), child->ruleEdit);
        EXPECT_TRUE(opened.isEmpty());
        closePopups();
    }
    child->other->setFocus();
    QTest::keyClick(child->other, Qt::Key_J, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return child->stockClicks == 1; })) << "the button is clicked, not only focused";
    EXPECT_TRUE(opened.isEmpty());
    closePopups();

    // A letter the child does not use opens the main menu.
    child->other->setFocus();
    QTest::keyClick(child->other, Qt::Key_W, Qt::AltModifier);
    QTest::qWait(10);
    EXPECT_EQ(opened, QStringList{QStringLiteral("窗口")});
    closePopups();
    EXPECT_TRUE(main->MainMenu1->isEnabled());

    // Without the child, its letters are the menu's again.
    child->Free();
    QTest::qWait(10);
    main->activateWindow();
    opened.clear();
    QTest::keyClick(main->MainMenu1, Qt::Key_R, Qt::AltModifier);
    QTest::qWait(10);
    EXPECT_EQ(opened, QStringList{QStringLiteral("报表")});
    closePopups();
}
