// A stock count from its start to its end by keys, as the storekeeper runs
// it: 库存盘点控制台 from the menu; Tab to "开始盘点", Space; in its dialog
// Tab to the warehouse, Enter drops the warehouse tree, Home and Enter take
// the main warehouse, Tab to "开始盘点", Space, yes. A count bill of that
// warehouse: a goods counted three above its book stock, F8. Back in the
// console the arrows go to the count's row; Tab to "结束盘点", Space, yes.
// The count is over, and the warehouse's stock of the goods rose by the
// three the count found.

#include "MenuSteps.h"

#include "components/pickers/PopSelectItemTypeFr.h"
#include "production/BillPDConFr.h"

#include <QDialog>

using namespace walk;

namespace {

const QString kOpenCounts = QStringLiteral("SELECT count(*) FROM PD WHERE Ckbh='CK01' AND IsPdEnd=0");

class CountConsoleWalk : public MenuSteps
{
protected:
    // The console from the menu, its steps run while it is up; Escape
    // closes it after them.
    bool withConsole(const std::function<void(TBillPDCon *)> &steps)
    {
        const bool came = onModal<TBillPDCon>([this] { fault(menuItem(QStringLiteral("NPDBillCon"))); }, [&](TBillPDCon *c) {
            WaitUntil([c] { return c->SQLPD->Active(); }, 10000);
            WaitForServer();
            steps(c);
            Press(Qt::Key_Escape);
            if (!closes(c, 5000))
                problem(QStringLiteral("Escape left the console open on ") + Describe(QApplication::focusWidget()));
        });
        if (!came)
            problem(QStringLiteral("库存盘点控制台 brought no console"));
        return came;
    }

    // The console's dialog (its panel in a window of its own) that Press
    // brings up, Steps run while it is up.
    bool onCountDialog(TBillPDCon *c, const std::function<void()> &press, const std::function<void(QDialog *)> &steps)
    {
        bool came = false;
        auto isIt = [c](QWidget *w) { return w && w != c && w->isAncestorOf(c->QMPanel1); };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (came || !isIt(d) || !d->isVisible())
                return;
            came = true;
            watch.stop();
            if (!WaitUntil([this, d] { return inside(d); }, 5000))
                problem(QStringLiteral("the count's dialog came without the keyboard"));
            steps(d);
        });
        const auto before = shown->expected;
        shown->expected = [before, isIt](QWidget *w) { return isIt(w) || (before && before(w)); };
        watch.start();
        press();
        WaitUntil([&] { return came && !isIt(QApplication::activeModalWidget()); });
        shown->expected = before;
        // The console under the closed dialog gets the activation back, as
        // the window manager gives it; the offscreen platform does not.
        if (!QApplication::activeWindow()) {
            c->activateWindow();
            QApplication::setActiveWindow(c);
        }
        return came;
    }

    // The warehouse tree dropped by Enter waits in a loop of its own: Home
    // and Enter there take the first warehouse. Whether it came.
    bool firstWarehouse()
    {
        bool tree = false;
        QTimer dropped;
        dropped.setInterval(30);
        QObject::connect(&dropped, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = qobject_cast<TPopSelectItemType *>(w); t && t->isVisible() && !tree && inside(t)) {
                    tree = true;
                    dropped.stop();
                    Press(Qt::Key_Home);
                    Press(Qt::Key_Return);
                    if (!closes(t, 5000))
                        problem(QStringLiteral("Enter left the warehouse tree open"));
                }
        });
        dropped.start();
        Press(Qt::Key_Return);
        WaitUntil([&] { return tree; }, 10000);
        return tree;
    }

    // The warehouse's open count in the console's list, by the arrows.
    bool countOf(TBillPDCon *c, const QString &warehouse)
    {
        if (!tabTo(c->DBGridQm1))
            return false;
        Press(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 20 && text(*c->SQLPD, "Ckbh") != warehouse; ++i)
            Press(Qt::Key_Down);
        return text(*c->SQLPD, "Ckbh") == warehouse;
    }
};

TEST_F(CountConsoleWalk, ACountStartedCountedAndEndedMovesTheStockByTheDifference)
{
    StoredRows db(dbFile());
    // A goods of the main warehouse kept in one unit and without batches.
    const QString goods = db.value(QStringLiteral(
        "SELECT i.Hpbh FROM Inventory i WHERE i.Ckbh='CK01' AND coalesce(i.Scpc, '')='' AND coalesce(i.Scpc2, '')='' AND i.S_KCSL>0 "
        "AND NOT EXISTS (SELECT 1 FROM HpdanEx u WHERE u.Hpbh=i.Hpbh AND u.UnitRate<>1) "
        "AND NOT EXISTS (SELECT 1 FROM Inventory o WHERE o.Hpbh=i.Hpbh AND o.Ckbh='CK01' AND coalesce(o.Scpc, '')<>'') ORDER BY i.Hpbh LIMIT 1"));
    ASSERT_FALSE(goods.isEmpty()) << db.error().toStdString();
    const QString stockSql = QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Ckbh='CK01' AND Hpbh=?");
    const double before = db.value(stockSql, {goods}).toDouble();
    ASSERT_GT(before, 0) << db.error().toStdString();
    ASSERT_EQ(db.value(kOpenCounts), QStringLiteral("0"));

    QStringList asked;
    withConsole([&](TBillPDCon *c) {
        if (!tabTo(c->QmBtnPdBegin))
            return;
        asked = answering({QStringLiteral("开始盘点")}, {}, [&] {
            const bool came = onCountDialog(c, [] { Press(Qt::Key_Space); }, [&](QDialog *d) {
                if (!tabTo(c->DBEditCkbh))
                    return d->reject();
                if (!firstWarehouse())
                    problem(QStringLiteral("Enter on the warehouse dropped no tree"));
                // The dialog under the closed tree gets the activation back,
                // as the window manager gives it; the offscreen platform does not.
                if (!QApplication::activeWindow()) {
                    d->activateWindow();
                    QApplication::setActiveWindow(d);
                }
                if (!inside(d))
                    problem(QStringLiteral("the tree left the keyboard on ") + Describe(QApplication::focusWidget()));
                if (c->DBEditCkbh->text().isEmpty())
                    problem(QStringLiteral("the tree gave the warehouse no name"));
                if (!tabTo(c->QmBtnPD))
                    return d->reject();
                Press(Qt::Key_Space);
                if (!closes(d, 20000)) {
                    problem(QStringLiteral("the count's dialog stayed up"));
                    d->reject();
                }
            });
            if (!came)
                problem(QStringLiteral("Space on 开始盘点 brought no dialog"));
        });
    });
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    WaitForServer();
    ASSERT_EQ(db.value(kOpenCounts), QStringLiteral("1")) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();

    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillPdBill"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    ASSERT_EQ(text(*bill->SqlMaster, "Ckbh"), QStringLiteral("CK01"));
    line(bill, {goods.toLatin1().constData(), QString::number(before + 3).toLatin1().constData()});
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    closeWindows();
    EXPECT_DOUBLE_EQ(db.value(stockSql, {goods}).toDouble(), before) << "a count bill moved stock";

    QStringList ended;
    withConsole([&](TBillPDCon *c) {
        if (!countOf(c, QStringLiteral("CK01")) || !tabTo(c->QmBtnPdEnd))
            return;
        ended = answering({QStringLiteral("结束盘点")}, {}, [&] {
            Press(Qt::Key_Space);
            WaitUntil([&] { return db.value(kOpenCounts) == QLatin1String("0"); }, 20000);
            WaitForServer();
        });
    });
    EXPECT_EQ(ended.size(), 1) << ended.join(u'|').toStdString();
    EXPECT_EQ(db.value(kOpenCounts), QStringLiteral("0")) << "the count was not ended";
    EXPECT_DOUBLE_EQ(db.value(stockSql, {goods}).toDouble(), before + 3) << "the count's difference did not reach the stock";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
