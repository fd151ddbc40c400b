// The back office of the members by keys alone. A card issued: 会员发放,
// a mobile number no member has typed into the card number, Enter, yes to
// making a member of it; the name typed where the cursor went; Alt+O saves.
// The card then topped up in 会员充值: the number, Enter, the amount, Alt+A
// (yes, no printing), Alt+O. A run of coupons: 会员优惠券, Tab to "批量生成"
// and Space; in the dialog the face value where the cursor is, the prefix,
// first number and count Tabbed to and typed, the end date a day on by Up,
// Alt+G (yes to its question). The server holds the member, the top-up on
// the card and the coupons.

#include "BillSteps.h"

#include "retail/Item_KhVipCardsOutFr.h"
#include "retail/QmCouponGenFr.h"

#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace walk;

namespace {

class VipWalk : public BillSteps
{
protected:
    // The member window of the command, driven by Keys once it has the keyboard.
    bool memberWindow(const char *item, const std::function<void(TItem_KhVipCardsOut *)> &keys)
    {
        bool came = false, closed = false;
        shown->expected = [](QWidget *w) { return qobject_cast<TItem_KhVipCardsOut *>(w) != nullptr; };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TItem_KhVipCardsOut *>(QApplication::activeModalWidget());
            if (!w || came)
                return;
            came = true;
            watch.stop();
            if (!WaitUntil([w] { return QApplication::focusWidget() == w->DBEditCardNo; }, 5000))
                problem(QStringLiteral("the member window came without the keyboard in its card number"));
            keys(w);
            Press(Qt::Key_O, Qt::AltModifier);
            closed = WaitUntil([w] { return !w->isVisible(); }, 10000);
            if (!closed) {
                problem(QStringLiteral("Alt+O left the member window open; keyboard on ") + Describe(QApplication::focusWidget()));
                w->reject();
            }
        });
        watch.start();
        command(QLatin1String(item));
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        Reactivate(main);
        if (!came)
            problem(QStringLiteral("no member window came"));
        return came && closed;
    }
};

TEST_F(VipWalk, ACardIssuedToANewMemberAndToppedUp)
{
    const QString mobile = QStringLiteral("13912340001");
    QStringList asked = answering({QStringLiteral("新增会员")}, {}, [&] {
        memberWindow("NITEM_KhVipCardsOut", [&](TItem_KhVipCardsOut *w) {
            Type(mobile);
            Press(Qt::Key_Return);
            WaitForServer();
            if (QApplication::focusWidget() != w->DBEditItemmc)
                problem(QStringLiteral("after the new number the keyboard is on ") + Describe(QApplication::focusWidget()));
            Type(QStringLiteral("王小明"));
            Press(Qt::Key_Tab);
        });
    });
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    StoredRows db(dbFile());
    const QList<StoredRows::Row> members = db.rows(QStringLiteral("SELECT * FROM Khdan WHERE SJ=?"), {mobile});
    ASSERT_EQ(members.size(), 1) << db.error().toStdString() << " " << problems.join(u'\n').toStdString()
                                 << shown->all().join(u'|').toStdString();
    const StoredRows::Row &m = members.first();
    EXPECT_EQ(m.value(QStringLiteral("itembh")), mobile);
    EXPECT_EQ(m.value(QStringLiteral("itemmc")), QStringLiteral("王小明"));
    EXPECT_EQ(m.value(QStringLiteral("itemtype")), QStringLiteral("8"));
    EXPECT_FALSE(m.value(QStringLiteral("viptype")).isEmpty());
    EXPECT_TRUE(m.value(QStringLiteral("vipout")).startsWith(MyLocale.LoginDate.date().toString(Qt::ISODate)))
        << m.value(QStringLiteral("vipout")).toStdString();

    asked = answering({QStringLiteral("本次充值")}, {QStringLiteral("打印充值记录")}, [&] {
        memberWindow("NITEM_KHVIPRefill", [&](TItem_KhVipCardsOut *w) {
            Type(mobile);
            Press(Qt::Key_Return);
            WaitForServer();
            if (QApplication::focusWidget() != w->DBEditJ_JESave)
                problem(QStringLiteral("after the look-up the keyboard is on ") + Describe(QApplication::focusWidget()));
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("200"));
            Press(Qt::Key_A, Qt::AltModifier);
            // The button's key clicks it a moment later, as it shows pressed:
            // the window is left once the top-up is stored, not before.
            if (!WaitUntil([&] { return db.value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo=?"), {mobile}) != QStringLiteral("0"); },
                           60000))
                problem(QStringLiteral("Alt+A stored no top-up"));
            WaitForServer();
        });
    });
    EXPECT_EQ(asked.size(), 2) << asked.join(u'|').toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo=? AND J_JESave=200"), {mobile}), QStringLiteral("1"));
    const double gift = db.value(QStringLiteral("SELECT coalesce(sum(J_Gift), 0) FROM KHVIPSave WHERE CardNo=?"), {mobile}).toDouble();
    EXPECT_NEAR(db.value(QStringLiteral("SELECT J_VIPJE FROM KHVIPEx WHERE ItemBh=?"), {mobile}).toDouble(), 200 + gift, 0.005)
        << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The new member's save says so.
    EXPECT_EQ(shown->all(), QStringList{QStringLiteral("保存成功")});
}

// 会员积分加减 by keys: the card typed, Enter puts the cursor on the points
// to add, typed over the 0 it shows; Tab to "积分加减", Space, yes; Alt+O
// closes. The server holds the change on the card and the member's points
// rose by it.
TEST_F(VipWalk, PointsAddedToACardByKeys)
{
    const QString card = QStringLiteral("V0003");
    StoredRows db(dbFile());
    const QString pointsSql = QStringLiteral("SELECT coalesce(JFSUM, 0) FROM KhdanEx WHERE ItemBh=?");
    const double before = db.value(pointsSql, {card}).toDouble();
    ASSERT_TRUE(db.error().isEmpty()) << db.error().toStdString();
    const QStringList asked = answering({QStringLiteral("本次积分增减")}, {}, [&] {
        memberWindow("NKHVipJFAdd", [&](TItem_KhVipCardsOut *w) {
            Type(card);
            Press(Qt::Key_Return);
            WaitForServer();
            if (QApplication::focusWidget() != w->DBEditJFAdj)
                problem(QStringLiteral("after the look-up the keyboard is on ") + Describe(QApplication::focusWidget()));
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("50"));
            if (!tabTo(w->QmBtnJFAdj))
                return;
            Press(Qt::Key_Space);
            WaitUntil([&] { return db.value(pointsSql, {card}).toDouble() != before; }, 20000);
            WaitForServer();
        });
    });
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(db.value(pointsSql, {card}).toDouble(), before + 50) << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

TEST_F(VipWalk, ARunOfCouponsIssued)
{
    StoredRows db(dbFile());
    const int before = db.value(QStringLiteral("SELECT count(*) FROM QmCoupon")).toInt();
    QString opened;
    const QStringList faults = opens([] { command(QStringLiteral("NQmCoupon")); }, &opened);
    ASSERT_TRUE(faults.isEmpty()) << faults.join(u'|').toStdString();
    QWidget *list = front();
    ASSERT_TRUE(list);
    auto *gen = ui::FindChildByName<QAbstractButton>(list, QStringLiteral("QmBtnGen"));
    ASSERT_TRUE(gen);
    bool came = false, closed = false;
    QString state;
    const QStringList asked = answering({QStringLiteral("失效")}, {}, [&] {
        shown->expected = [](QWidget *w) { return qobject_cast<TQmCouponGen *>(w) != nullptr; };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *w = qobject_cast<TQmCouponGen *>(QApplication::activeModalWidget());
            if (!w || came)
                return;
            came = true;
            watch.stop();
            if (!WaitUntil([w] { return QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()); }, 5000))
                problem(QStringLiteral("the dialog came without the keyboard"));
            state = Describe(QApplication::focusWidget());
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("20"));
            if (!tabTo(w->DBEditPrefix))
                return;
            Type(QStringLiteral("WK"));
            Press(Qt::Key_Tab);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("001"));
            Press(Qt::Key_Tab);
            Press(Qt::Key_A, Qt::ControlModifier);
            Type(QStringLiteral("3"));
            // The end date a day on: Up on the date.
            if (!tabTo(w->DBDATETimeEditEnd))
                return;
            Press(Qt::Key_Up);
            const int before = StoredRows(dbFile()).value(QStringLiteral("SELECT count(*) FROM QmCoupon")).toInt();
            Press(Qt::Key_G, Qt::AltModifier);
            // The mnemonic clicks the button a moment later, as it shows pressed.
            if (!WaitUntil([&] { return StoredRows(dbFile()).value(QStringLiteral("SELECT count(*) FROM QmCoupon")).toInt() >= before + 3
                                        && !shown->boxes.isEmpty(); }, 10000))
                problem(QStringLiteral("Alt+G made no coupons"));
            WaitForServer();
            Press(Qt::Key_Escape);
            closed = WaitUntil([w] { return !w->isVisible(); }, 10000);
            if (!closed) {
                problem(QStringLiteral("Escape left the dialog open; keyboard on ") + Describe(QApplication::focusWidget()));
                w->reject();
            }
        });
        watch.start();
        if (!tabTo(gen))
            return;
        Press(Qt::Key_Space);
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        Reactivate(main);
    });
    ASSERT_TRUE(came) << problems.join(u'\n').toStdString();
    EXPECT_EQ(state, QStringLiteral("DBEditAmount:QLineEdit")) << "a general coupon's dialog opens on its face value";
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    QStringList stored;
    for (const auto &c : db.rows(QStringLiteral("SELECT CouponNo, CouponCode, CouponAmt, CouponType, StopUse FROM QmCoupon "
                                                "WHERE CouponNo LIKE 'WK%' ORDER BY CouponNo"))) {
        stored << QStringList{c.value(QStringLiteral("couponno")), c.value(QStringLiteral("couponamt")), c.value(QStringLiteral("coupontype")),
                              c.value(QStringLiteral("stopuse"))}.join(u' ');
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1\\d{8}$").arg(c.value(QStringLiteral("couponno")))).match(c.value(QStringLiteral("couponcode"))).hasMatch())
            << c.value(QStringLiteral("couponcode")).toStdString();
    }
    EXPECT_EQ(stored, (QStringList{QStringLiteral("WK001 20 0 5"), QStringLiteral("WK002 20 0 5"), QStringLiteral("WK003 20 0 5")}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM QmCoupon")).toInt(), before + 3);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The run ends with its notice of what was saved.
    EXPECT_EQ(shown->all(), QStringList{QStringLiteral("保存成功 G批量生成")});
}

}  // namespace
