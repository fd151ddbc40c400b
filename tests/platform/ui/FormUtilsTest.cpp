/*
 * Checks the widget helpers that find children, name classes, read and write captions, and place
 * and run popups. The fixture makes sure an application object exists before a test builds
 * widgets. Most tests work on objects built locally; the placement test needs only rectangles, and
 * the last one runs a real event loop that a timer has to end.
 */
#include "platform/ui/Application.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Popup.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void ensureUiApp()
{
    // Static because Qt refers to argc and argv for the whole life of the application object.
    static int argc = 1;
    static char name[] = "test_platform";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new ui::Application(argc, argv);
}

class FormUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override { ensureUiApp(); }
};

TEST_F(FormUtilsTest, ChildLookupIgnoresCaseAndPrefersNearerChildren)
{
    QWidget form;
    auto *panel = new QWidget(&form);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *deep = new QLabel(panel);
    deep->setObjectName(QStringLiteral("LabelName"));
    auto *edit = new QLineEdit(&form);
    edit->setObjectName(QStringLiteral("EditName"));

    // The label sits inside Panel1, so the search has to go below the form's direct children.
    EXPECT_EQ(ui::FindChildByName(&form, QStringLiteral("labelname")), deep);
    EXPECT_EQ(ui::FindChildByName<QLineEdit>(&form, QStringLiteral("EDITNAME")), edit);
    // The name exists but belongs to a QLabel, so asking for a QLineEdit gives null rather than a
    // wrongly typed pointer.
    EXPECT_EQ(ui::FindChildByName<QLineEdit>(&form, QStringLiteral("LabelName")), nullptr);
    EXPECT_EQ(ui::FindChildByName(&form, QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(ui::FindChildByName(&form, QString()), nullptr);
}

TEST_F(FormUtilsTest, ClassIdentityByName)
{
    QDialog dialog;
    EXPECT_TRUE(ui::InheritsFromName(&dialog, QStringLiteral("QDialog")));
    EXPECT_TRUE(ui::InheritsFromName(&dialog, QStringLiteral("qwidget")));
    EXPECT_FALSE(ui::InheritsFromName(&dialog, QStringLiteral("QLabel")));

    // A stand-in reports the class it stands for and that class's ancestors.
    QWidget standIn;
    // The property replaces the reported class name, and the list adds ancestors to those of the
    // real class: the QWidget check below still holds, while a name found in neither fails.
    standIn.setProperty("qmClassName", QStringLiteral("TBillXS"));
    standIn.setProperty("qmAncestors", QStringList{QStringLiteral("TQmBillData")});
    EXPECT_EQ(ui::ClassNameOf(&standIn), QStringLiteral("TBillXS"));
    EXPECT_TRUE(ui::InheritsFromName(&standIn, QStringLiteral("tbillxs")));
    EXPECT_TRUE(ui::InheritsFromName(&standIn, QStringLiteral("TQmBillData")));
    EXPECT_TRUE(ui::InheritsFromName(&standIn, QStringLiteral("QWidget")));
    EXPECT_FALSE(ui::InheritsFromName(&standIn, QStringLiteral("TQmItemData")));
}

TEST_F(FormUtilsTest, CaptionPerWidgetKind)
{
    QWidget form;
    auto *label = new QLabel(&form);
    auto *buddyLabel = new QLabel(&form);
    auto *edit = new QLineEdit(&form);
    // The two label rows get the same caption and differ only in this buddy, which decides whether
    // the mnemonic mark is shown.
    buddyLabel->setBuddy(edit);
    auto *button = new QPushButton(&form);
    auto *check = new QCheckBox(&form);
    auto *box = new QGroupBox(&form);
    auto *action = new QAction(&form);
    auto *tabs = new QTabWidget(&form);
    // Created without a parent because addTab hands it to the tab widget. Its caption is the text
    // of its tab, not its window title.
    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("old"));

    struct Row
    {
        QObject *object;
        QString caption;
        // Reads the text through the widget's own getter, so SetCaption is not checked only
        // against Caption.
        std::function<QString()> shown;
    };
    const std::vector<Row> rows = {
        {label, QStringLiteral("&N名称"), [&] { return label->text(); }},
        {buddyLabel, QStringLiteral("&N名称"), [&] { return buddyLabel->text(); }},
        {button, QStringLiteral("&S保存"), [&] { return button->text(); }},
        {check, QStringLiteral("审核"), [&] { return check->text(); }},
        {box, QStringLiteral("条件"), [&] { return box->title(); }},
        {action, QStringLiteral("&P打印"), [&] { return action->text(); }},
        {page, QStringLiteral("浏览"), [&] { return tabs->tabText(0); }},
        {&form, QStringLiteral("销售单"), [&] { return form.windowTitle(); }},
    };
    // Matched to rows by index, so both lists must keep the same order. Only the first entry
    // differs from the caption set: a label without a buddy has nothing to focus, so "&N名称" is
    // shown as "N名称", yet Caption must still return the full form.
    const QStringList shown = {QStringLiteral("N名称"), QStringLiteral("&N名称"), QStringLiteral("&S保存"),
                               QStringLiteral("审核"),  QStringLiteral("条件"),  QStringLiteral("&P打印"),
                               QStringLiteral("浏览"),  QStringLiteral("销售单")};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].caption.toStdString() + " #" + std::to_string(i));
        // Nothing has been set on most of these objects yet, so the answer depends on the kind of
        // object and not on it having text.
        EXPECT_TRUE(ui::HasCaption(rows[i].object));
        ASSERT_TRUE(ui::SetCaption(rows[i].object, rows[i].caption));
        EXPECT_EQ(rows[i].shown(), shown.at(qsizetype(i)));
        // What was set reads back, mnemonic included, for the next translation.
        EXPECT_EQ(ui::Caption(rows[i].object), rows[i].caption);
    }
    // A line edit's text is what the user types, so it does not count as a caption and SetCaption
    // reports false.
    EXPECT_FALSE(ui::HasCaption(edit));
    EXPECT_FALSE(ui::SetCaption(edit, QStringLiteral("x")));
    // A doubled mark stands for one literal ampersand and a single one is dropped.
    EXPECT_EQ(ui::StripMnemonic(QStringLiteral("A&&B &C")), QStringLiteral("A&B C"));
}

TEST_F(FormUtilsTest, RegisteredAdapterServesItsKind)
{
    QObject column;
    column.setProperty("isColumn", true);
    // The three functions recognise, read and write. The first returns false for objects without
    // the property, so this adapter does not claim other kinds of object.
    ui::RegisterCaptionAdapter({[](const QObject *o) { return o->property("isColumn").toBool(); },
                                [](const QObject *o) { return o->property("title").toString(); },
                                [](QObject *o, const QString &t) { o->setProperty("title", t); }});
    ASSERT_TRUE(ui::SetCaption(&column, QStringLiteral("数量")));
    EXPECT_EQ(column.property("title").toString(), QStringLiteral("数量"));
    EXPECT_EQ(ui::Caption(&column), QStringLiteral("数量"));
}

TEST_F(FormUtilsTest, PopupPlacement)
{
    const QRect work(0, 0, 1024, 740);  // a task bar below 740
    const QSize size(273, 204);
    struct Case
    {
        const char *what;
        QPoint host;
        int hostHeight;
        bool gridEditor;
        QSize size;
        QRect expected;
    };
    // The popup starts 2 left of the host and 4 above its bottom edge, or 1 above it for a grid
    // editor: 100 + 21 - 4 = 117, against 120. It is then pushed inside the work area, so at the
    // right edge x is 1024 - 273 = 751. From a host at y 650 it would end at 667 + 204 = 871, past
    // 740, so it opens upwards with its bottom at the host's top.
    const Case cases[] = {
        {"under an edit", {100, 100}, 21, false, size, {98, 117, 273, 204}},
        {"under a grid editor", {100, 100}, 21, true, size, {98, 120, 273, 204}},
        {"near the right edge", {900, 100}, 21, false, size, {1024 - 273, 117, 273, 204}},
        {"left of the work area", {0, 100}, 21, false, size, {0, 117, 273, 204}},
        {"wider than the work area", {500, 100}, 21, false, {1500, 204}, {0, 117, 1024, 204}},
        {"near the bottom opens upwards", {100, 650}, 21, false, size, {98, 650 - 204, 273, 204}},
        // Less room above than below: it stays below and is cut at the bottom.
        {"cut at the bottom", {100, 300}, 21, false, {273, 600}, {98, 317, 273, 740 - 317}},
        // Upwards but taller than the room above: cut at the top.
        {"cut at the top", {100, 500}, 21, false, {273, 600}, {98, 0, 273, 500}},
    };
    // In the two cut cases the side with more room wins: a host at y 300 has 740 - 317 = 423 below
    // against 300 above, and one at 500 has 223 below against 500 above.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::PopupPlacement(c.host, c.hostHeight, c.gridEditor, c.size, work), c.expected);
    }
    // A work area that does not start at 0 (a task bar on the left or top).
    EXPECT_EQ(ui::PopupPlacement({10, 40}, 20, false, size, QRect(50, 30, 900, 700)), QRect(50, 56, 273, 204));
}

TEST_F(FormUtilsTest, ExecutePopupWaitsUntilHidden)
{
    QWidget host;
    host.setGeometry(100, 100, 120, 21);
    host.show();
    QDialog popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.resize(200, 150);
    bool visibleInLoop = false;
    // Has to be scheduled before ExecutePopup, which does not return until the popup is hidden.
    // The callback runs inside that wait, and done(1) both hides the dialog and sets the result
    // checked below.
    QTimer::singleShot(50, &popup, [&] {
        visibleInLoop = popup.isVisible();
        popup.done(1);
    });
    ui::ExecutePopup(&popup, &host);
    EXPECT_TRUE(visibleInLoop);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), 1);
    // The host is only 120 wide, so this shows that the popup keeps its own width.
    EXPECT_EQ(popup.width(), 200);
}

}  // namespace
