/*
 * Exercises the message layer from key to screen. A table of rows gives each key its text per
 * language, SetLanguageID chooses the language, and the raise, box and notice functions look the
 * text up, fill in arguments and show or throw it. The language, the message table, the caption
 * list and the message box handler are global, so the fixture sets them up before each test and
 * puts them back or empties them afterwards. The last tests cover exceptions thrown inside event
 * handlers and Qt's own translated texts.
 */
#include "TestApp.h"

#include "core/QmMessages.h"
#include "core/QmMsgFr.h"
#include "core/QmPubUtils.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "platform/io/ChineseConvert.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Replaces real message boxes by a recorder: each request lands in shown and is answered with Yes,
// so no test waits for a user.
class MessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ensureTestApp();
        savedLang = MyLocale.LangID;
        // A row is key, simplified Chinese, English and French, with an optional fifth field for
        // traditional Chinese. The pair TxKey and xKey, the empty texts and the keys with a
        // leading # are there to tell the lookup rules apart.
        MessageDataSet.Open({
            {QStringLiteral("BillXS"), QStringLiteral("销售单"), QStringLiteral("Sales"), QString()},
            {QStringLiteral("TxKey"), QStringLiteral("整键"), QStringLiteral("Whole key"), QString()},
            {QStringLiteral("xKey"), QStringLiteral("错键"), QString(), QString()},
            {QStringLiteral("TRI_Check"), QStringLiteral("触发器"), QString(), QString()},
            {QStringLiteral("Infomain_Exit"), QStringLiteral("确定退出%s吗?"), QStringLiteral("Quit %s?"),
             QStringLiteral("Quitter %s ?")},
            {QStringLiteral("Lines"), QStringLiteral("第一行#13第二行"), QStringLiteral("one#13two"), QString()},
            {QStringLiteral("OnlyChinese"), QStringLiteral("只有中文"), QString(), QString()},
            {QStringLiteral("Empty"), QString(), QString(), QString()},
            {QStringLiteral("#QmBtnSave"), QStringLiteral("保存单据"), QStringLiteral("Save"), QString()},
            {QStringLiteral("#QmBtnEmpty"), QString(), QString(), QString()},
            {QStringLiteral("Pct"), QStringLiteral("完成50%的%s"), QString(), QString()},
        });
        // The handler captures this, so it must not outlive the fixture; TearDown puts the
        // previous one back.
        previous = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            shown.append(r);
            return ui::IDYES;
        });
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(previous);
        MessageDataSet.Close();
        MessageList.Clear();
        SetLanguageID(savedLang);
    }

    QList<ui::MessageBoxRequest> shown;
    ui::MessageBoxHandler previous;
    int savedLang = 2052;
};

// Turns the raised exception into its message so that the rules can be compared as plain strings.
// The marker text shows up if nothing was thrown.
QString raised(const QString &msg, const QVariantList &args = {})
{
    try {
        RaiseMsgFmt(msg, args);
    } catch (const ui::Exception &e) {
        return e.message();
    }
    return QStringLiteral("<nothing raised>");
}

} // namespace

TEST_F(MessagesTest, LookupRules)
{
    SetLanguageID(2052);
    struct Case
    {
        const char *key, *expected;
    };
    // A key without a row is tried again without its leading T, so TBillXS finds BillXS, but TxKey
    // has its own row and never reaches xKey. If both fail, the key comes back whole. #13 becomes
    // a line break even in a key that was not found, and a row with an empty text gives an empty
    // text.
    const Case cases[] = {
        {"TBillXS", "销售单"},          {"BillXS", "销售单"},     {"TNoSuchRow", "TNoSuchRow"},
        {"TxKey", "整键"},              {"TRI_Check", "触发器"},   {"tri_Check", "tri_Check"},
        {"Lines", "第一行\r\n第二行"},  {"Empty", ""},       {"NoRow#13Kept", "NoRow\r\nKept"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetLangText(QString::fromUtf8(c.key)), QString::fromUtf8(c.expected)) << c.key;

    SetLanguageID(1033);
    EXPECT_EQ(GetLangText(QStringLiteral("TBillXS")), QStringLiteral("Sales"));
    // A row without English text falls back to the Chinese one.
    EXPECT_EQ(GetLangText(QStringLiteral("OnlyChinese")), QStringLiteral("只有中文"));
    EXPECT_EQ(GetLangText(QStringLiteral("Lines")), QStringLiteral("one\r\ntwo"));
    SetLanguageID(1036);
    EXPECT_EQ(GetLangTextFmt(QStringLiteral("Infomain_Exit"), {QStringLiteral("Lark")}), QStringLiteral("Quitter Lark ?"));

    // With the table closed the key is returned untouched, and even #13 stays as it is.
    MessageDataSet.Close();
    EXPECT_EQ(GetLangText(QStringLiteral("Lines")), QStringLiteral("Lines"));
    EXPECT_EQ(GetLangText(QStringLiteral("a#13b")), QStringLiteral("a#13b"));
}

TEST_F(MessagesTest, RaiseAndBoxArgumentRules)
{
    SetLanguageID(2052);
    // Raising drops a leading # before the lookup, so the row stored as #QmBtnSave is missed and
    // the bare name is left, while #BillXS finds BillXS.
    EXPECT_EQ(raised(QStringLiteral("#QmBtnSave")), QStringLiteral("QmBtnSave"));
    EXPECT_EQ(raised(QStringLiteral("#BillXS")), QStringLiteral("销售单"));
    EXPECT_EQ(raised(QStringLiteral("@")), QStringLiteral("@"));
    // A leading @ means literal text with no lookup. Without arguments %s is left alone; with
    // arguments it is filled in.
    EXPECT_EQ(raised(QStringLiteral("@Literal %s")), QStringLiteral("Literal %s"));
    EXPECT_EQ(raised(QStringLiteral("@Literal %s"), {QStringLiteral("x")}), QStringLiteral("Literal x"));
    EXPECT_EQ(raised(QStringLiteral("Infomain_Exit"), {QStringLiteral("Lark")}), QStringLiteral("确定退出Lark吗?"));
    EXPECT_EQ(raised(QStringLiteral("Pct"), {QStringLiteral("任务")}), QStringLiteral("完成50%的任务"));
    // A number does not fit %s, so the specifier stays visible instead of failing.
    EXPECT_EQ(raised(QStringLiteral("Infomain_Exit"), {3}), QStringLiteral("确定退出%s吗?"));
    EXPECT_EQ(raised(QStringLiteral("库存不足")), QStringLiteral("库存不足"));
    // Unlike GetLangText, raising shows the key when the row's text is empty, so the exception
    // still has a message.
    EXPECT_EQ(raised(QStringLiteral("Empty")), QStringLiteral("Empty"));
    EXPECT_THROW(RaiseMsg(QStringLiteral("x")), ui::Exception);

    // A box keeps the # as part of the key, the reverse of raising: #QmBtnSave is found, and
    // #BillXS has no row and is shown as it stands. Each text gets four spaces at the end.
    EXPECT_EQ(MsgBox(QStringLiteral("#QmBtnSave"), ui::MB_YESNO), ui::IDYES);
    MsgBox(QStringLiteral("#BillXS"));
    MsgBox(QStringLiteral("@#BillXS"));
    MsgBoxFmt(QStringLiteral("Infomain_Exit"), {QStringLiteral("Lark")}, ui::MB_YESNO | ui::MB_ICONQUESTION);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].text, QStringLiteral("保存单据    "));
    EXPECT_EQ(shown[0].flags, ui::MB_YESNO);
    EXPECT_EQ(shown[1].text, QStringLiteral("#BillXS    "));
    EXPECT_EQ(shown[2].text, QStringLiteral("#BillXS    "));
    EXPECT_EQ(shown[3].text, QStringLiteral("确定退出Lark吗?    "));
}

TEST_F(MessagesTest, DetailTextGoesToTheNextBoxOnly)
{
    // The detail text is a global that the next box takes and clears, so it has to be set right
    // before the box it belongs to.
    MsgBoxDetailText = QStringLiteral("raw server error");
    MsgError(QStringLiteral("BillXS"));
    MsgBox(QStringLiteral("BillXS"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].detail, QStringLiteral("raw server error"));
    EXPECT_EQ(shown[0].flags, ui::MB_ICONERROR);
    EXPECT_TRUE(shown[1].detail.isEmpty());
    EXPECT_TRUE(MsgBoxDetailText.isEmpty());
}

TEST_F(MessagesTest, LanguagesAndTheCaptionList)
{
    // An unsupported language falls back to 2052.
    SetLanguageID(1041);
    EXPECT_EQ(MyLocale.LangID, 2052);
    SetLanguageID(3076);
    // 3076 counts as Chinese but sets neither the simplified nor the traditional flag, so code
    // must not assume that one of the two is set.
    EXPECT_EQ(MyLocale.LangID, 3076);
    EXPECT_TRUE(MyLocale.Chinese);
    EXPECT_FALSE(MyLocale.ChineseSimp);
    EXPECT_FALSE(MyLocale.ChineseTrad);
    SetLanguageID(1028);
    EXPECT_TRUE(MyLocale.ChineseTrad);
    // 1028 is 0x0404: the low ten bits give the primary language 4, and the bits above give the
    // sublanguage 1.
    EXPECT_EQ(MyLocale.PriLangID, 4);
    EXPECT_EQ(MyLocale.SubLangID, 1);
    EXPECT_TRUE(MyLocale.CorpName.endsWith(QStringLiteral("V18")));

    LoadMessageList();
    // Only keys that start with # and have a text enter the list, which leaves #QmBtnSave alone.
    // The lookup below also shows that letter case does not matter here.
    EXPECT_EQ(MessageList.Count(), 1);
    if (io::chineseConversionAvailable()) {
        EXPECT_EQ(MessageList.Value(QStringLiteral("#qmbtnsave")), QStringLiteral("保存單據"));
    }
    // Messages follow the language too: the row's own traditional text, or
    // the mapping of the simplified one; a Chinese text used as key as well.
    if (io::chineseConversionAvailable()) {
        MsgBox(QStringLiteral("BillXS"));
        EXPECT_EQ(shown.last().text, QStringLiteral("銷售單    "));
        EXPECT_EQ(GetLangText(QStringLiteral("没有这个键")), QStringLiteral("沒有這個鍵"));
    }
    // Open replaces the whole table, so the fixture's rows are kept and put back for the checks
    // that follow.
    const QList<TMessageRow> rows = MessageDataSet.Rows();
    MessageDataSet.Open({{QStringLiteral("Own"), QStringLiteral("帐套"), QString(), QString(), QStringLiteral("帳套(自)")}});
    EXPECT_EQ(GetLangText(QStringLiteral("Own")), QStringLiteral("帳套(自)"));
    MessageDataSet.Open(rows);

    SetLanguageID(1033);
    LoadMessageList();
    EXPECT_EQ(MessageList.Value(QStringLiteral("#QmBtnSave")), QStringLiteral("Save"));
    // With both flags false the list takes the Chinese text although the session is English. The
    // list is a snapshot, so it has to be loaded again after the table changes.
    MessageDataSet.Open(QList<TMessageRow>(MessageDataSet.Rows()), false, false);
    LoadMessageList();
    EXPECT_EQ(MessageList.Value(QStringLiteral("#QmBtnSave")), QStringLiteral("保存单据"));

    struct Case
    {
        const char *locale;
        int id;
    };
    // The mapping covers more than SetLanguageID accepts: ja_JP gives 1041, which falls back
    // above. A locale without a language gives 0, and a script name such as zh-Hant works as well
    // as a region.
    const Case cases[] = {{"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"en_US", 1033},
                          {"en_GB", 2057}, {"fr_FR", 1036}, {"ja_JP", 1041}, {"C", 0},         {"zh-Hant", 1028}};
    for (const Case &c : cases)
        EXPECT_EQ(LanguageIdOfLocale(QString::fromLatin1(c.locale)), c.id) << c.locale;

    // The second text is used only for English and only if it is not empty; French gets the
    // Chinese text.
    SetLanguageID(1033);
    EXPECT_EQ(LangStr(QStringLiteral("中文"), QStringLiteral("English")), QStringLiteral("English"));
    EXPECT_EQ(LangStr(QStringLiteral("中文"), QString()), QStringLiteral("中文"));
    SetLanguageID(1036);
    EXPECT_EQ(LangStr(QStringLiteral("中文"), QStringLiteral("English")), QStringLiteral("中文"));
}

TEST_F(MessagesTest, NoticeWindowShowsTheTextThenAbortsSilently)
{
    SetLanguageID(2052);
    QString seen;
    bool closedByPlus = false;
    // The notice window blocks in its own event loop, so the check is queued first and runs once
    // that loop is active. If the plus key does not close the window, reject does, otherwise the
    // test would hang.
    QTimer::singleShot(0, [&seen, &closedByPlus] {
        auto *w = qobject_cast<TQmMsg *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        seen = w->QmLabelMsg->text();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("提示"));
        QTest::keyClick(w, '+');
        closedByPlus = !w->isVisible();
        if (!closedByPlus)
            w->reject();
    });
    EXPECT_THROW(QmMsgAbortFmt(QStringLiteral("Infomain_Exit"), {QStringLiteral("Lark")}), ui::EAbort);
    EXPECT_EQ(seen, QStringLiteral("确定退出Lark吗?"));
    EXPECT_TRUE(closedByPlus);
    // The notice is a window of its own and must not go through the message box handler.
    EXPECT_TRUE(shown.isEmpty());

    bool closedByKey = false;
    // Escape closes the window too, with the same fallback against hanging, and the call still
    // ends in EAbort.
    QTimer::singleShot(0, [&closedByKey] {
        QWidget *w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_Escape);
        closedByKey = !w->isVisible();
        if (!closedByKey)
            w->close();
    });
    EXPECT_THROW(QmMsgAbort(QStringLiteral("x")), ui::EAbort);
    EXPECT_TRUE(closedByKey);
}

namespace {

// Runs action inside event(), so whatever it throws leaves a handler in the middle of Qt's event
// delivery. Other event types pass straight through. The action must be set before a User event is
// sent, since calling an empty std::function throws by itself.
class Thrower : public QObject
{
public:
    std::function<void()> action;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

} // namespace

TEST_F(MessagesTest, NoExceptionCrossesTheEventLoop)
{
    ui::Application *app = ensureTestApp();
    QStringList handled;
    app->setExceptionHandler([&handled](const std::exception_ptr &e) { handled << ui::exceptionText(e); });
    Thrower t;
    // One event on the stack serves all sends, because sendEvent delivers at once and does not
    // delete it.
    QEvent user(QEvent::User);
    t.action = [] { RaiseMsg(QStringLiteral("#BillXS")); };
    QCoreApplication::sendEvent(&t, &user);
    // EAbort is the silent one: four exceptions are thrown but only three texts reach the handler.
    // The int has no message and is reported as "Unknown error".
    t.action = [] { throw ui::EAbort(); };
    QCoreApplication::sendEvent(&t, &user);
    t.action = [] { throw std::runtime_error("plain"); };
    QCoreApplication::sendEvent(&t, &user);
    t.action = [] { throw 42; };
    QCoreApplication::sendEvent(&t, &user);
    EXPECT_EQ(handled, (QStringList{QStringLiteral("销售单"), QStringLiteral("plain"), QStringLiteral("Unknown error")}));

    // The default handler shows the text in an error box.
    app->setExceptionHandler(ui::showExceptionBox);
    t.action = [] { RaiseMsg(QStringLiteral("@boom")); };
    QCoreApplication::sendEvent(&t, &user);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("boom"));
    // The mask leaves only the icon bits, so the button flags do not matter here.
    EXPECT_EQ(shown[0].flags & 0xF0, ui::MB_ICONERROR);
}

// Qt's own texts follow the session's language where Qt has a translation.
TEST_F(MessagesTest, QtsOwnTextsFollowTheLanguage)
{
    SetLanguageID(2052);
    // Whether Qt's translations are installed depends on the machine, so an untranslated text
    // skips the test instead of failing it.
    const QString chinese = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (chinese == QLatin1String("Cancel"))
        GTEST_SKIP() << "Qt's Chinese translations are not installed";
    EXPECT_EQ(chinese, QStringLiteral("取消"));
    SetLanguageID(1028);
    // For traditional Chinese it is enough that the text differs from the English source.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    // Going back to English must also undo the Chinese translation, so that the source text shows
    // again.
    SetLanguageID(1033);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}
