// The customer contact against a real larksrv with the demo firm: messages
// between operators, the caller lookup and registration, care visits of a
// sales bill and after-sales records taken from its lines.
#include "retail/RetailSuite.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/DBPanelEdit.h"
#include "platform/grid/DataGrid.h"
#include "core/QmAccountOption.h"
#include "core/QmFieldSetup.h"
#include "retail/Item_KhdanCareFr.h"
#include "retail/Item_KhdanWarrFr.h"
#include "retail/Item_MsgFr.h"
#include "retail/Item_MsgSendFr.h"
#include "retail/Item_TelAngelFr.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>

using namespace retailtest;

namespace {

// Opens the message, caller, care and after-sales windows, works them through their handlers,
// buttons or keys, and then reads the tables with SQL to see what was stored. A Boxes object
// collects the message boxes shown while it lives, so its scope decides which step its texts
// belong to. Several checks count rows of a whole table, which is why tests that store records
// delete them at their end. The key-stepping test stands apart and runs without the fixture.
class CustomerContact : public RetailSuite
{
protected:
    // Gives back a shown window owned by the caller. PendingFormName is set before the form is
    // constructed and is emptied when no name is passed, so a name from an earlier call does not
    // linger. The short wait lets queued events run before the test touches the window.
    template<class T> std::unique_ptr<T> open(const QString &formName = {})
    {
        PendingFormName = formName;
        std::unique_ptr<T> form(CreateForm(new T));
        form->show();
        QTest::qWait(10);
        return form;
    }
};

TEST_F(CustomerContact, AMessageReachesEachRecipientsInboxUnreadAndIsMarkedByItsOwnReader)
{
    std::unique_ptr<TItem_MsgSend> send(CreateForm(new TItem_MsgSend));
    send->show();
    {
        Boxes boxes;
        // The two refusals come in a fixed order: first the missing text, then, once there is
        // text, the missing recipient.
        EXPECT_FALSE(send->QmBtnOkClick());
        // The blanks around the text are deliberate: the queries below look for the message
        // without them.
        send->MemoMsg->setPlainText(QStringLiteral("  月底盘点，请各位准备。 "));
        EXPECT_FALSE(send->QmBtnOkClick());
        EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("发送内容不能为空，请重新输入！"), QStringLiteral("请选择收信人！")}));
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_Msg")), 0) << "a refused message writes nothing";
    send->AddRecipient(QStringLiteral("0001"), QStringLiteral("张会计"));
    send->AddRecipient(QStringLiteral("SYSTEM"), QStringLiteral("系统管理员"));
    // Adds 0001 a second time; the list must keep two names, in the order they were first added.
    send->AddRecipient(QStringLiteral("0001"), QStringLiteral("张会计"));
    EXPECT_EQ(send->fUserList, (QStringList{QStringLiteral("0001"), QStringLiteral("SYSTEM")})) << "a recipient is listed once";
    {
        Boxes boxes;
        EXPECT_TRUE(send->QmBtnOkClick());
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("发送完毕！")});
    }
    EXPECT_TRUE(send->MemoMsg->toPlainText().isEmpty());
    EXPECT_TRUE(send->fUserList.isEmpty());
    // One message to two recipients gives two rows in Item_msgMx, and both start unread.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_msgMx m JOIN Item_Msg g ON g.IdenGuid = m.MsgGuid "
                                   "WHERE g.MsgContext = '月底盘点，请各位准备。' AND g.UserId = 'SYSTEM' AND m.IsRead = 0")),
              2);

    // The inbox of the logged-in operator: his copy only, unread first.
    ExecSQL(QStringLiteral("UPDATE Item_Msg SET MsgDate = '2026-01-01'"));
    // Sending has emptied the text and the recipients, so both are filled in again for the second
    // message.
    send->AddRecipient(QStringLiteral("SYSTEM"), QStringLiteral("系统管理员"));
    send->MemoMsg->setPlainText(QStringLiteral("第二条"));
    {
        Boxes boxes;
        ASSERT_TRUE(send->QmBtnOkClick());
    }
    Boxes shown;
    // The program's field set-up, which gives the fields their captions.
    QmFieldSetupInitialize();
    auto inbox = open<TItem_Msg>();
    EXPECT_TRUE(shown.texts.isEmpty()) << shown.texts.join(u'|').toStdString();
    ASSERT_TRUE(inbox->SqlItem->Active());
    // Item_msgMx now holds three copies, two of the first message and one of the second. SYSTEM
    // owns two of them, so a list that forgot the recipient would show three.
    ASSERT_EQ(inbox->SqlItem->RecordCount(), 2);
    inbox->SqlItem->First();
    EXPECT_EQ(inbox->SqlItem->GetFieldValue(QStringLiteral("MsgContext")).toString(), QStringLiteral("第二条"));
    grid::CellParams cell;
    // The handler fills in the font for the current row, and bold marks an unread message.
    inbox->DBGridQm1GetCellParams(nullptr, cell);
    EXPECT_TRUE(cell.font.bold());
    inbox->SqlItem->Last();
    // The double click acts on the current row, here the older message, and must set IsRead on
    // SYSTEM's copy alone.
    inbox->DBGridQm1DblClick(inbox->DBGridQm1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_msgMx m JOIN Item_Msg g ON g.IdenGuid = m.MsgGuid "
                                   "WHERE g.MsgContext = '月底盘点，请各位准备。' AND m.UserId = 'SYSTEM' AND m.IsRead <> 0")),
              1);
    EXPECT_EQ(value(QStringLiteral("SELECT IsRead FROM Item_msgMx m JOIN Item_Msg g ON g.IdenGuid = m.MsgGuid "
                                   "WHERE g.MsgContext = '月底盘点，请各位准备。' AND m.UserId = '0001'")),
              0)
        << "another recipient's copy stays unread";
    // Moves to the end again after the change, because the row just read is expected there and not
    // where the cursor happened to be.
    inbox->SqlItem->Last();
    EXPECT_TRUE(inbox->SqlItem->GetFieldValue(QStringLiteral("isread")).toBool()) << "a read message sorts last";
    grid::CellParams read;
    inbox->DBGridQm1GetCellParams(nullptr, read);
    EXPECT_FALSE(read.font.bold());
    inbox->DBGridQm1DblClick(inbox->DBGridQm1);
    // Both copies of SYSTEM are unread again: the second message, which was not opened, and the
    // first, switched back.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_msgMx WHERE UserId = 'SYSTEM' AND IsRead = 0")), 2)
        << "a second double click marks it unread again";
    // The record panel names every field as the list's dictionary does.
    auto *panel = qobject_cast<TDBPanelEdit *>(inbox->DBPanelEdit1);
    ASSERT_NE(panel, nullptr);
    QStringList captions;
    // isVisibleTo asks whether the label would show if the panel did, so labels hidden on purpose
    // are left out whatever the state of the window around them.
    for (int i = 0; i < panel->Controls.Count(); ++i)
        if (panel->Controls[i]->FLabel && panel->Controls[i]->FLabel->isVisibleTo(panel))
            captions << panel->Controls[i]->FLabel->text();
    // Without this check the loop below would pass on a panel that shows no labels.
    EXPECT_FALSE(captions.isEmpty());
    // The Chinese ideographs of the basic Unicode block begin at U+4E00, so a caption passes with
    // one such character, while a bare column name such as MsgContext fails.
    for (const QString &caption : captions)
        EXPECT_TRUE(std::any_of(caption.begin(), caption.end(), [](QChar c) { return c.unicode() >= 0x4e00; }))
            << caption.toStdString() << " in " << captions.join(u'|').toStdString();
    ExecSQL(QStringLiteral("DELETE FROM Item_Msg"));
}

// One look-up: the number as it arrives, the caller type expected for it and the partner code the
// window must then show.
struct Caller
{
    const char *number;
    int type;           // 5 customer, 0 supplier, 9 unknown
    const char *partner;
};

TEST_F(CustomerContact, ACallerIsFoundByTheDigitsOfTheNumberWhateverItIsWrittenWith)
{
    // The stored numbers carry dashes too, so both sides of the comparison have to be reduced to
    // digits. The customer has his number in SJ and the supplier in Tel, which covers both
    // columns.
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, Itemmc, ItemType, SJ, Tel) VALUES ('KT01', '来电测试客户', 5, '186-5550-1234', '')"));
    ExecSQL(QStringLiteral("INSERT INTO Gysdan (ItemBh, Itemmc, Tel) VALUES ('GT01', '来电测试供应商', '021-66559988')"));
    // The second and third numbers also carry the country code: +86 186 5550 1234 has the digits
    // 8618655501234 and must still match 18655501234. A lone wildcard or a piece of SQL must be
    // taken as text and find nobody.
    const Caller cases[] = {
        {"18655501234", 5, "KT01"},
        {"+86 186 5550 1234", 5, "KT01"},
        {"0086-186-5550-1234", 5, "KT01"},
        {"186'5550'1234", 5, "KT01"},
        {"021 6655 9988", 0, "GT01"},
        {"7777777777777", 9, ""},
        {"", 9, ""},
        {"%", 9, ""},
        {"'; DELETE FROM Khdan; --", 9, ""},
    };
    // One window serves the whole table, so a look-up has to replace the result before it: the
    // unknown number after GT01 must leave the partner box empty.
    auto window = open<TItem_TelAngel>();
    for (const Caller &c : cases) {
        SCOPED_TRACE(c.number);
        window->RefreshCallInfo(QString::fromUtf8(c.number));
        EXPECT_EQ(window->CallerType(), c.type);
        EXPECT_EQ(window->DBEditItembh->text(), QString::fromUtf8(c.partner));
    }
    // The customers must still be there after a number that contained a DELETE statement.
    EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM Khdan")), 1);

    // Registering twice in one window keeps one call.
    window->RefreshCallInfo(QStringLiteral("18655501234"));
    // The number box is filled as well, and the registered call must carry this number in tel.
    window->DBComboBoxCallID->setCurrentText(QStringLiteral("18655501234"));
    {
        // No call type has been chosen yet, so pressing the button must ask for one and register
        // nothing.
        Boxes boxes;
        window->QmBtnTel->click();
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("需要选定来电类型！")});
    }
    // Index 0 selects something only when the list has entries, so an empty list stops the test
    // here.
    ASSERT_GT(window->DBComboBoxFType->count(), 0);
    window->DBComboBoxFType->setCurrentIndex(0);
    window->MemoMsg->setPlainText(QStringLiteral("询问到货时间"));
    // Presses the button twice with the same call on screen; the count of 1 below shows that the
    // second press added no row.
    for (int i = 0; i < 2; ++i) {
        Boxes boxes;
        window->QmBtnTel->click();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_TelIncoming WHERE Itembh='KT01' AND ItemType=5 "
                                   "AND tel='18655501234' AND zdrbh='SYSTEM' AND MsgContext='询问到货时间'")),
              1);
    ExecSQL(QStringLiteral("DELETE FROM Item_TelIncoming"));
    ExecSQL(QStringLiteral("DELETE FROM Khdan WHERE ItemBh='KT01'"));
    ExecSQL(QStringLiteral("DELETE FROM Gysdan WHERE ItemBh='GT01'"));
}

// The clerk types the caller's number and presses Enter: the caller is
// found, and nothing is registered until 登记来电 is pressed.
TEST_F(CustomerContact, EnterInTheNumberBoxFindsTheCallerAndRegistersNothing)
{
    // Nothing is inserted here: the first two numbers belong to customers already in the database,
    // one written with a dash and one without.
    const Caller cases[] = {
        {"0571-87012345", 5, "K001"},
        {"13805712345", 5, "K004"},
        {"7777777777777", 9, ""},
    };
    // Taken before the loop, so the test compares with what was there and does not need an empty
    // table.
    const double calls = value(QStringLiteral("SELECT count(*) FROM Item_TelIncoming"));
    for (const Caller &c : cases) {
        SCOPED_TRACE(c.number);
        // A new window for each number, so a caller found earlier cannot pass for the result of
        // this one.
        auto window = open<TItem_TelAngel>();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        window->DBComboBoxCallID->setFocus();
        // The keys go to whichever widget has the focus, so the test waits up to five seconds for
        // one and stops if none gets it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, 5000));
        ASSERT_GT(window->DBComboBoxFType->count(), 0);
        // A call type is chosen on purpose. Without one a registration would be refused anyway,
        // and the unchanged count would not show that Enter leaves the table alone.
        window->DBComboBoxFType->setCurrentIndex(0);
        Boxes boxes;
        QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.number));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(window->CallerType(), c.type);
        EXPECT_EQ(window->DBComboBoxItemType->currentText(),
                  QString::fromUtf8(c.type == 5 ? "客户来电" : c.type == 0 ? "供应商来电" : "未知来电"));
        EXPECT_EQ(window->DBEditItembh->text(), QString::fromUtf8(c.partner));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Item_TelIncoming")), calls);
    }
}

TEST_F(CustomerContact, ASalesBillHasOneCareVisitWhicheverTimeItIsOpened)
{
    TDataSetQm bill(nullptr, QStringLiteral("SqlMaster"));
    // The left join keeps the bill in the result even when its customer is missing from Khdan; the
    // test needs exactly this one row as the parent.
    ASSERT_EQ(OpenSQL(QStringLiteral("SELECT XS.IdenGuid, XS.ItemBh, Khdan.Itemmc FROM XS LEFT JOIN Khdan ON Khdan.ItemBh = XS.ItemBh "
                                     "WHERE XS.BillNo = 'XS202611200001'"),
                      &bill),
              1);
    const QString guid = bill.GetFieldValue(QStringLiteral("IdenGuid")).toString();
    // Two passes over the same bill, each with a new form. The first must offer one care record,
    // and the second must again show one and not two.
    for (const char *title : {"首次回访", "再次回访"}) {
        SCOPED_TRACE(title);
        std::unique_ptr<TItem_KhdanCare> care(CreateForm(new TItem_KhdanCare));
        // The bill is handed over before show, because the care record is expected to be loaded
        // once the form is up. The form does not outlive bill, which is declared outside the loop.
        care->SQLParent = &bill;
        care->show();
        QTest::qWait(10);
        ASSERT_TRUE(care->SQLCare->Active());
        ASSERT_EQ(care->SQLCare->RecordCount(), 1);
        care->SQLCare->Edit();
        care->SQLCare->SetFieldValue(QStringLiteral("CareTitle"), QString::fromUtf8(title));
        care->DBMemoCare->setPlainText(QStringLiteral("客户满意"));
        Boxes boxes;
        care->QmBtnOkClick();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    }
    // The row linked to the bill must carry the title of the second pass, and its parent in
    // KhdanEx must name the same customer.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KhdanCare c JOIN KhdanEx k ON k.IdenGuid = c.ParentGuid "
                                   "WHERE c.LinkGuid = :P1 AND c.CareType = 0 AND c.CareTitle = '再次回访' "
                                   "AND c.CareMemo = '客户满意' AND c.CareState = 0 AND k.ItemBh = c.ItemBh"),
                    {guid}),
              1);
    ExecSQL(QStringLiteral("DELETE FROM KhdanCare WHERE LinkGuid = :P1"), {guid});
}

TEST(KhdanWarrState, ADoubleClickStepsThroughTheKeysAndBackToTheFirst)
{
    // Positions count from 0, so three keys give 0 to 1, 1 to 2 and 2 back to 0. Position 7 lies
    // outside the list and also leads to 0.
    const QStringList keys{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(NextKeyOf(keys, 0), 1);
    EXPECT_EQ(NextKeyOf(keys, 1), 2);
    EXPECT_EQ(NextKeyOf(keys, 2), 0);
    EXPECT_EQ(NextKeyOf(keys, 7), 0) << "a value beyond the keys starts again";
}

TEST_F(CustomerContact, LinkedDeliveryLinesBecomeAfterSalesRecordsBoughtOnTheirDate)
{
    TDataSetQm lines(nullptr, QStringLiteral("SqlItem"));
    // The selection text comes from QmDBSetInfo. Appending " and ..." works only as long as that
    // text ends inside its WHERE condition, so a stored ORDER BY at its end would break this test.
    const QString selection =
        GetSQLValue(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName='XSTHSELECTXS'"), {}, QString()).toString();
    // Two lines are marked below, so the bill must deliver at least two.
    ASSERT_GE(OpenSQL(selection + QStringLiteral(" and XS.BillNo = 'XS202611200001'"), &lines), 2);
    // The bookmarks are positions in lines, so that dataset has to stay open and unchanged until
    // AppendFromLines has used them.
    std::vector<db::Bookmark> marked;
    lines.First();
    marked.push_back(lines.GetBookmark());
    lines.Next();
    marked.push_back(lines.GetBookmark());

    auto list = open<TItem_KhdanWarr>();
    ASSERT_TRUE(list->SqlItem->Active());
    list->AppendFromLines(lines, marked);
    // The new records are applied before the count, which reads the tables and not the list.
    list->SqlItem->ApplyUpdatesEx();
    // Two marked lines must give two records, each joined to its bill and to the line with the
    // same article. The purchase date is compared by day, so a time of day on either side makes no
    // difference.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KhdanWarr w JOIN XS ON XS.BillNo = w.LinkBillNo "
                                   "JOIN XSMx ON XSMx.IdenGuid = w.LinkGuid AND XSMx.Hpbh = w.Hpbh "
                                   "WHERE w.LinkBillNo = 'XS202611200001' AND w.ItemBh = XS.ItemBh "
                                   "AND date(w.NDateBuy) = date(XS.NDate) AND w.NDateSetup IS NOT NULL")),
              2);
    ExecSQL(QStringLiteral("DELETE FROM KhdanWarr"));
}

}  // namespace
