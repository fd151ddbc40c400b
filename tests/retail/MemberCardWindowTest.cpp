// The member card window at the counter: a card looked up and topped up with
// its gift, a refused top-up, a points change, a new member by mobile number,
// and a card handed out on its first look-up.
#include "retail/RetailSuite.h"
#include "support/SessionValues.h"

#include "components/edits/DBComboBoxQm.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmSMSApi.h"
#include "support/FakeWebService.h"
#include "components/edits/DBEditQm.h"
#include "core/QmAccountOption.h"
#include "core/QmFormClasses.h"
#include "retail/Item_KhVipCardsOutFr.h"
#include "retail/MemberCardRules.h"
#include "support/SessionValues.h"

#include <QFocusEvent>
#include <QScopeGuard>
#include <QTest>

#include <memory>

using namespace retailtest;

namespace {

// Works the member card window in its modes Refill, Points and MemberData, partly by setting
// fields and pressing buttons, partly by keys as a cashier would. A test opens the window in one
// mode, puts up a Boxes to collect the messages, looks up a card, and compares the fields, the
// boxes and the rows of Khdan and KHVIPSave. Balances and points are mostly checked as the
// difference from a value read beforehand, so a test does not depend on the amount a card starts
// with. Changes to the shop and SMS settings are taken back by scope guards.
class MemberWindow : public RetailSuite
{
protected:
    std::unique_ptr<TItem_KhVipCardsOut> open(TItem_KhVipCardsOut::TMode mode)
    {
        // The mode is set after creation and before show. It also decides which controls exist: in
        // Points the top-up amount and its button are null, so a test may touch only the controls
        // of the mode it opened.
        std::unique_ptr<TItem_KhVipCardsOut> w(CreateForm(new TItem_KhVipCardsOut));
        w->SetMode(mode);
        w->show();
        return w;
    }

    // The window as the cashier has it: active, the cursor in the card number.
    std::unique_ptr<TItem_KhVipCardsOut> openForKeys(TItem_KhVipCardsOut::TMode mode)
    {
        auto w = open(mode);
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        w->DBEditCardNo->setFocus();
        // This is EXPECT and not ASSERT because a fatal GoogleTest assertion returns without a
        // value and cannot be used in a function that returns one. The test therefore goes on
        // after a failure here.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::focusWidget() == w->DBEditCardNo; }, 5000));
        return w;
    }

    // A key as it is pressed: to whatever has the focus by then.
    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        // A failed ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, Qt::Key(k), modifiers);
    }

    // Sends the text one character at a time and asks for the focus before each, because a key may
    // move the cursor. The rest of the text then goes where a cashier's typing would go.
    static void keys(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = QApplication::focusWidget();
            ASSERT_NE(target, nullptr) << "nothing has the focus";
            QTest::keyClicks(target, QString(c));
        }
    }

    // Reads one column of a member from the database, not from the window. The column name is put
    // into the statement because names cannot be bound as parameters, so it must be a fixed name
    // from the test; the card number is bound.
    static QString stored(const char *column, const char *card)
    {
        return GetSQLValue(QStringLiteral("SELECT %1 FROM Khdan WHERE ItemBh=:P1").arg(QLatin1String(column)),
                           {db::Variant(QLatin1String(card))}, QString())
            .toString();
    }

    // The balance as the database holds it, to be compared with what the window shows.
    static double balance(const char *card)
    {
        return value(QStringLiteral("SELECT J_VIPJE FROM Khdan WHERE ItemBh=:P1"), {db::Variant(QLatin1String(card))});
    }
};

TEST_F(MemberWindow, ATopUpWithItsGiftRaisesTheBalanceOnce)
{
    const auto w = open(TItem_KhVipCardsOut::Refill);
    Boxes boxes({QStringLiteral("本次充值")});
    lookUpCard(*w, QStringLiteral("13800003333"));  // by mobile number
    EXPECT_EQ(w->DBEditCardNo->text(), QStringLiteral("V0003")) << boxes.texts.join(u'|').toStdString();
    // Read after the look-up and before the top-up, so the difference below is the effect of this
    // one press.
    const double before = balance("V0003");
    // The card type's rates stand as they were shown before the top-up.
    const QString discount = w->DBEditDisCount->text();
    const QString discountType = w->DBComboBoxDiscountType->currentText();
    EXPECT_EQ(discount.toDouble(), 98);
    // 250 reaches the 200 tier with its gift of 10, so the balance must rise by 250 + 10 = 260.
    w->DBEditJ_JESave->setText(QStringLiteral("250"));
    press(w.get(), "QmBtnRefill");
    EXPECT_EQ(w->DBEditJ_Gift->text(), QStringLiteral("0"));  // back to 0 after the top-up
    EXPECT_EQ(w->DBEditDisCount->text(), discount);
    EXPECT_EQ(w->DBComboBoxDiscountType->currentText(), discountType);
    EXPECT_NEAR(balance("V0003") - before, 260, 0.001);       // the 200 tier gives 10
    // The record in the window must follow the posting too, and not keep the balance from the
    // look-up.
    EXPECT_NEAR(w->SQLEdit->FieldByName(QStringLiteral("J_VIPJE")).asFloat(), before + 260, 0.001);
    // Keeps the index below in range: the box that names the amounts comes first and at least one
    // more follows it.
    ASSERT_GE(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("本次充值250元, 赠送金额10元")));
    // Exactly one booking, with payment and gift in separate columns.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo='V0003' AND J_JESave=250 AND J_Gift=10")), 1);
}

// A member looked up by his card or mobile number and saved by its key
// keeps his card type, however the cashier leaves the number: the type
// list, filled as the window shows, writes nothing of its own into him.
TEST_F(MemberWindow, AMemberLookedUpAndSavedByKeysKeepsHisCardType)
{
    // What is typed may be a card or a mobile number; card is the member it must lead to, and type
    // is what he has before and must keep.
    struct Case
    {
        const char *typed, *card, *type;
        int leave;  // the key that leaves the number
    };
    const Case cases[] = {
        {"V0004", "V0004", "金卡", Qt::Key_Tab},
        {"13800002222", "V0002", "银卡", Qt::Key_Tab},
        {"V0001", "V0001", "金卡", Qt::Key_Return},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Checks the starting point, since a type that was already different would make the
        // comparisons after saving say nothing about the window.
        ASSERT_EQ(stored("VIPType", c.card), QString::fromUtf8(c.type));
        const auto w = openForKeys(TItem_KhVipCardsOut::MemberData);
        Boxes boxes;
        keys(QLatin1String(c.typed));
        key(c.leave);
        ASSERT_EQ(w->DBEditCardNo->text(), QLatin1String(c.card)) << boxes.texts.join(u'|').toStdString();
        EXPECT_EQ(w->DBComboBoxVIPType->currentText(), QString::fromUtf8(c.type));
        key(Qt::Key_Escape);  // the type list the cursor dropped goes up again
        // The member's telephone is changed and the member saved.
        const QString tel = QStringLiteral("0571-8800%1").arg(w->DBEditCardNo->text().right(2));
        w->DBEditTel->setFocus();
        // Selects the old number, so the typed one replaces it and is not added to it.
        w->DBEditTel->selectAll();
        keys(tel);
        // Alt+O stands for the OK button, so the save goes the way of the keyboard. The wait after
        // it gives the save up to ten seconds to show its message.
        key(Qt::Key_O, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000);
        ASSERT_EQ(boxes.texts.size(), 1);
        // The message template has a %s for a value, so only the text in front of it is compared.
        EXPECT_TRUE(boxes.texts[0].startsWith(GetLangText(QStringLiteral("QmApp_SaveOk")).section(QStringLiteral("%s"), 0, 0).trimmed()))
            << boxes.texts[0].toStdString();
        EXPECT_EQ(stored("tel", c.card), tel);
        // The type is checked twice, in the database here and in the window's record below,
        // because either could have been overwritten by the type list.
        EXPECT_EQ(stored("VIPType", c.card), QString::fromUtf8(c.type));
        EXPECT_EQ(w->SQLEdit->FieldByName(QStringLiteral("VIPType")).asString(), QString::fromUtf8(c.type));
    }
}

// A top-up and a points change are booked to the operator's own shop, the
// first of his branches, whichever the window does.
TEST_F(MemberWindow, ATransactionIsBookedToTheOperatorsShop)
{
    const QString branches = QmApplication->RgCkbh1;
    // The guard puts the branches back even when an ASSERT leaves the test early. Locals are
    // destroyed in reverse order, so branches still exists when the guard reads it.
    const auto restore = qScopeGuard([&] { larktest::ChangeSettings([&](TQmAppSettings &s) { s.RgCkbh1 = branches; }); });
    // The first branch is CK03, the higher of the two codes, so a program that sorted the list or
    // took its last entry would book to CK01 and fail.
    larktest::ChangeSettings([](TQmAppSettings &s) { s.RgCkbh1 = QStringLiteral("CK03;CK01"); });
    // Older bookings of the two cards are removed, so the counts of 1 below can only come from
    // this test.
    ExecSQL(QStringLiteral("DELETE FROM KHVIPSave WHERE CardNo IN ('V0005','V0006')"));
    {
        const auto w = openForKeys(TItem_KhVipCardsOut::Refill);
        Boxes boxes({QStringLiteral("本次充值")});
        keys(QStringLiteral("V0005"));
        key(Qt::Key_Return);
        // After Enter the cursor must already be in the amount, because the keys that follow go
        // wherever the focus is.
        ASSERT_EQ(QApplication::focusWidget(), w->DBEditJ_JESave) << boxes.texts.join(u'|').toStdString();
        keys(QStringLiteral("20"));
        key(Qt::Key_A, Qt::AltModifier);
        (void)QTest::qWaitFor([&] { return boxes.texts.size() >= 2; }, 10000);
    }
    {
        // The top-up window is gone by now: its block has ended, and the points window does not
        // have to compete with it for the focus.
        const auto w = openForKeys(TItem_KhVipCardsOut::Points);
        Boxes boxes({QStringLiteral("本次积分增减")});
        keys(QStringLiteral("V0006"));
        key(Qt::Key_Return);
        w->DBEditJFAdj->setFocus();
        w->DBEditJFAdj->selectAll();
        keys(QStringLiteral("5"));
        press(w.get(), "QmBtnJFAdj");
    }
    // Both bookings must carry CK03, although the top-up was started by a key and the points
    // change by its button.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo='V0005' AND J_JESave=20 AND Ckbh='CK03'")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo='V0006' AND JFAdj=5 AND Ckbh='CK03'")), 1);
}

TEST_F(MemberWindow, TopUpRefusalsLeaveTheCardAsItWas)
{
    // Sets the highest single top-up to 300, so 300.01 is refused for one cent too much.
    SetOption(QStringLiteral("VipSaveMax"), QStringLiteral("300"));
    const auto w = open(TItem_KhVipCardsOut::Refill);
    struct Case
    {
        const char *card;
        const char *amount;
        const char *message;
    };
    const Case cases[] = {
        {"V0001", "300.01", "单次充值金额不能大于300!"},
        {"V0001", "", "请先输入充值金额!"},
        {"NOCARD", "10", "请先输入会员卡号!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Boxes boxes({QStringLiteral("本次充值")});
        // V0001 is watched in every case, also when another card number is entered, so an amount
        // booked to the wrong card would show.
        const double before = balance("V0001");
        w->DBEditCardNo->setText(QLatin1String(c.card));
        w->DBEditJ_JESave->setText(QLatin1String(c.amount));
        press(w.get(), "QmBtnRefill");
        // Stops before last() is called on an empty list.
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_EQ(boxes.texts.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(balance("V0001"), before);
    }
    // A limit of 0 means no limit, as the rules test below shows with 1e9, so later top-ups are
    // not held back.
    SetOption(QStringLiteral("VipSaveMax"), QStringLiteral("0"));
}

TEST_F(MemberWindow, PointsChangeAndAZeroChangeIsRefused)
{
    const auto w = open(TItem_KhVipCardsOut::Points);
    // The controls for topping up do not exist in this mode at all; they are not merely hidden.
    EXPECT_EQ(w->DBEditJ_JESave, nullptr);
    EXPECT_EQ(w->QmBtnRefill, nullptr);
    Boxes boxes({QStringLiteral("本次积分增减")});
    lookUpCard(*w, QStringLiteral("V0002"));
    // Read before the refused zero as well, so the difference of exactly 30 also shows that the
    // first press changed nothing.
    const double points = value(QStringLiteral("SELECT JFSum FROM Khdan WHERE ItemBh='V0002'"));
    w->DBEditJFAdj->setText(QStringLiteral("0"));
    press(w.get(), "QmBtnJFAdj");
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("请先输入积分加减!"));
    // The change is signed: -30 takes points away, and the field goes back to 0 once it is booked.
    w->DBEditJFAdj->setText(QStringLiteral("-30"));
    press(w.get(), "QmBtnJFAdj");
    EXPECT_NEAR(value(QStringLiteral("SELECT JFSum FROM Khdan WHERE ItemBh='V0002'")), points - 30, 0.001);
    EXPECT_EQ(w->DBEditJFAdj->text(), QStringLiteral("0"));
}

TEST_F(MemberWindow, ANewMemberByMobileNumberGetsTheDefaultType)
{
    const auto w = open(TItem_KhVipCardsOut::MemberData);
    EXPECT_EQ(w->QmBtnRefill, nullptr);
    {
        // This Boxes lives only for the refused number, so its single message does not mix with
        // those of the look-up that follows.
        Boxes refused;
        lookUpCard(*w, QStringLiteral("1391234"));  // too short for a mobile number
        ASSERT_EQ(refused.texts.size(), 1);
        EXPECT_EQ(refused.texts[0], GetLangText(QStringLiteral("Item_KhVipCardsOut01")).trimmed());
    }
    // The first six characters of the translated message identify the expected box, so the test
    // does not depend on the rest of its wording.
    Boxes boxes({GetLangText(QStringLiteral("Item_KhVipCardsOut03")).left(6)});
    lookUpCard(*w, QStringLiteral("13912345678"));
    // The window must now hold a new record that has not been posted, with the mobile number as
    // its key and the default type filled in.
    ASSERT_EQ(w->SQLEdit->State(), db::DataSetState::Insert);
    EXPECT_EQ(w->SQLEdit->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("13912345678"));
    EXPECT_EQ(w->SQLEdit->FieldByName(QStringLiteral("VIPType")).asString(), DefaultMemberCardType());
    w->DBEditItemmc->setText(QStringLiteral("赵新"));
    // A Qt line edit clears its modified mark when code sets the text, so the mark is raised by
    // hand to stand for typing.
    w->DBEditItemmc->setModified(true);
    press(w.get(), "QmBtnOk");
    // The row is found only if the mobile number stands both as key and in SJ, and the type and
    // name were saved; the value compared is then its ItemType.
    EXPECT_EQ(value(QStringLiteral("SELECT ItemType FROM Khdan WHERE ItemBh='13912345678' AND SJ='13912345678' "
                                   "AND VIPType='普通卡' AND Itemmc='赵新'")),
              8);
}

TEST_F(MemberWindow, ACardOfARunIsHandedOutOnItsFirstLookUp)
{
    // The card is inserted without a hand-out date, as one not yet given to a member.
    ExecSQL(QStringLiteral("INSERT INTO Khdan (ItemBh, ItemType, VIPType) VALUES ('R0001', 8, '银卡')"));
    const auto w = open(TItem_KhVipCardsOut::MemberData);
    Boxes boxes;
    lookUpCard(*w, QStringLiteral("R0001"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
    // The hand-out date is compared with the login date by day, without the time.
    EXPECT_EQ(db::daysToDateTime(w->SQLEdit->FieldByName(QStringLiteral("VIPOut")).asDateTime()).date(),
              MyLocale.LoginDate.date());
    EXPECT_EQ(w->SQLEdit->FieldByName(QStringLiteral("UserInsert")).asString(), QStringLiteral("SYSTEM"));
}

// After a top-up or a points change the member's mobile gets the receipt
// with the balance the server posted; a gateway that fails stops nothing.
TEST_F(MemberWindow, TheMemberGetsAnSMSReceiptOfEachTransaction)
{
    larktest::FakeWebService gateway;
    QByteArray reply = "<returnstatus>Success</returnstatus>";
    // The handler captures reply by reference, so each case changes the answer just by assigning
    // to it.
    gateway.handler = [&](const larktest::WebRequest &) { return larktest::WebAnswer{reply}; };
    // The order of this list matters: the guard below takes the four settings back by index.
    const QStringList saved = {QmSMSClient->URL, QmSMSClient->UserName, QmSMSClient->Password, QmSMSClient->UserSign};
    const auto restore = qScopeGuard([&] {
        QmSMSClient->URL = saved[0];
        QmSMSClient->UserName = saved[1];
        QmSMSClient->Password = saved[2];
        QmSMSClient->UserSign = saved[3];
    });
    QmSMSClient->URL = gateway.url(QStringLiteral("/"));
    QmSMSClient->UserName = QStringLiteral("shop");
    QmSMSClient->Password = QStringLiteral("pw");
    QmSMSClient->UserSign = QStringLiteral("【百灵】");
    // One transaction with the gateway's answer and the SMS expected for it. amount is null in
    // Points, where the window has no amount field.
    struct Case
    {
        const char *name;
        TItem_KhVipCardsOut::TMode mode;
        const char *amount, *points;
        const char *button;
        QByteArray reply;
        const char *text;  // %1 the posted balance or points
    };
    const Case cases[] = {
        {"top-up", TItem_KhVipCardsOut::Refill, "100", "0", "QmBtnRefill", "<returnstatus>Success</returnstatus>",
         "V0002感谢您的充值, 本次充值100元, 充值后金额%1元!【百灵】"},
        {"points", TItem_KhVipCardsOut::Points, nullptr, "20", "QmBtnJFAdj", "<returnstatus>Success</returnstatus>",
         "V0002 本次积分增减20, 积分余额%1！【百灵】"},
        {"top-up, gateway fails", TItem_KhVipCardsOut::Refill, "50", "0", "QmBtnRefill",
         "<returnstatus>Faild</returnstatus><message>欠费</message>", "V0002感谢您的充值, 本次充值50元, 充值后金额%1元!【百灵】"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reply = c.reply;
        // Forgets the requests of the case before, so the count below belongs to this transaction.
        gateway.requests.clear();
        const auto w = open(c.mode);
        Boxes boxes({QStringLiteral("本次")});
        lookUpCard(*w, QStringLiteral("V0002"));
        const double before = balance("V0002");
        // In Points the amount field is a null pointer, so it is touched only when the case has an
        // amount.
        if (c.amount)
            w->DBEditJ_JESave->setText(QLatin1String(c.amount));
        w->DBEditJFAdj->setText(QLatin1String(c.points));
        press(w.get(), c.button);
        const bool topUp = c.mode == TItem_KhVipCardsOut::Refill;
        // Read after the button was pressed: the SMS must quote this new figure, the balance for a
        // top-up and JFSum for points.
        const double now = topUp ? balance("V0002") : value(QStringLiteral("SELECT JFSum FROM Khdan WHERE ItemBh='V0002'"));
        // The amounts 100 and 50 must raise the balance by just themselves, with no gift on top.
        // This holds for the failing gateway too, since the money is booked whether or not the SMS
        // goes out.
        if (topUp)
            EXPECT_NEAR(now - before, QByteArray(c.amount).toDouble(), 0.001);
        // One message, or three tries when the gateway refuses it.
        ASSERT_EQ(gateway.requests.size(), c.reply.contains("Faild") ? 3 : 1);
        // The form body is decoded as GB2312; read as UTF-8, the Chinese text would not match.
        const auto pairs = larktest::formPairs(gateway.requests[0].body,
                                               [](const QByteArray &b) { return larktest::decodeAs("GB2312", b); });
        EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("mobile")), QStringLiteral("13800002222"));
        EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("action")), QStringLiteral("send"));
        // The figure is written with FloatToStr, so it has the same number format that the message
        // is expected to use.
        EXPECT_EQ(larktest::pairOf(pairs, QStringLiteral("content")), QString::fromUtf8(c.text).arg(FloatToStr(now)));
    }
    // Without an account name nothing is sent.
    QmSMSClient->UserName.clear();
    gateway.requests.clear();
    const auto w = open(TItem_KhVipCardsOut::Refill);
    Boxes boxes({QStringLiteral("本次")});
    lookUpCard(*w, QStringLiteral("V0002"));
    w->DBEditJ_JESave->setText(QStringLiteral("10"));
    press(w.get(), "QmBtnRefill");
    EXPECT_TRUE(gateway.requests.isEmpty());
}

// Rules without a window: the limit and the lock of the member's own data.
TEST(MemberRules, TheTopUpLimitAndTheEditLock)
{
    // A limit of 0 switches the check off, and an amount equal to the limit is still allowed: 500
    // passes and 500.01 does not.
    EXPECT_FALSE(TopUpOverLimit(1e9, 0));
    EXPECT_TRUE(TopUpOverLimit(500.01, 500));
    EXPECT_FALSE(TopUpOverLimit(500, 500));
    // right, issued, shop, mine and transaction are passed on in this order; locked is the answer
    // expected.
    struct Lock
    {
        bool right, issued;
        const char *shop, *mine;
        bool transaction, locked;
    };
    // The data is locked without the right, during a transaction, or when an issued card belongs
    // to another shop. CK03 against CK01 is locked once the card is issued and open before that.
    const Lock locks[] = {
        {true, true, "CK01", "CK01", false, false}, {false, false, "", "", false, true},
        {true, true, "CK03", "CK01", false, true},  {true, false, "CK03", "CK01", false, false},
        {true, true, "", "CK01", false, false},     {true, true, "CK03", "", false, false},
        {true, false, "", "", true, true},
    };
    for (const Lock &l : locks)
        EXPECT_EQ(MemberDataLocked(l.right, l.issued, QLatin1String(l.shop), QLatin1String(l.mine), l.transaction), l.locked)
            << l.shop << "/" << l.mine;
}

// The window names the member's columns through handles: each finds its
// column in the member it looked up.
TEST_F(MemberWindow, EveryHandleFindsItsColumn)
{
    const auto w = open(TItem_KhVipCardsOut::MemberData);
    Boxes boxes;
    lookUpCard(*w, QStringLiteral("V0004"));
    // The handles are checked against the record looked up, so the test stops here if the look-up
    // did not open one.
    ASSERT_TRUE(w->SQLEdit->Active()) << boxes.texts.join(u'|').toStdString();
    // missing returns the names it could not find, so comparing with an empty list prints them
    // when the test fails.
    EXPECT_EQ(fields::missing(w->Member.all()), QStringList());
    // std::tie wraps the single handle in a tuple of references, so it can go through the same
    // check.
    EXPECT_EQ(fields::missing(std::tie(w->Ckmc)), QStringList());
}

}  // namespace
