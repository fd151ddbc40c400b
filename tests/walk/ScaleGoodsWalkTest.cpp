// 电子秤货品 by keys: the window comes from its menu with the keyboard on
// the goods units; Down moves from unit to unit; Tab reaches 生成PLU编号,
// Space and yes to its question number every listed unit that had none, and
// the server's units hold those numbers.

#include "MenuSteps.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "retail/QmScalePluFr.h"

#include <set>

using namespace walk;

namespace {

// Walks one window from menu to stored result, with the faults met on the way gathered in problems
// and shown and read at the end.
class ScaleGoodsWalk : public MenuSteps
{
};

TEST_F(ScaleGoodsWalk, DownMovesAndThePluButtonNumbersTheUnitsByKeys)
{
    ASSERT_EQ(menuItem(QStringLiteral("NQmScales")), QString());
    TQmScalePlu *scales = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        scales = qobject_cast<TQmScalePlu *>(front());
        return scales && scales->SqlItem->Active() && !QApplication::activeModalWidget();
    })) << "电子秤货品 did not come to the front";
    // The result is dropped because the next line asks again, so a failure prints what is wrong
    // instead of a bare false.
    WaitUntil([scales] { return inFrontWithKeyboard(scales).isEmpty(); }, 5000);
    EXPECT_EQ(inFrontWithKeyboard(scales), QString());
    TDataSetQm &units = *scales->SqlItem;
    ASSERT_GT(units.RecordCount(), 1) << "too few units to move among";
    EXPECT_TRUE(inside(scales->DBGridQm1)) << "the window opened on " << Describe(QApplication::focusWidget()).toStdString();

    units.First();
    const QString first = text(units, "IdenGuid");
    Press(Qt::Key_Down);
    EXPECT_NE(text(units, "IdenGuid"), first) << "Down did not move";
    Press(Qt::Key_Up);
    EXPECT_EQ(text(units, "IdenGuid"), first) << "Up did not come back";

    // The ids are taken before the button is pressed, so the server is asked about the units
    // listed at that time.
    QStringList listed;
    for (units.First(); !units.Eof(); units.Next())
        listed << text(units, "IdenGuid");
    units.First();
    ASSERT_TRUE(tabTo(scales->QmBtnPIDG)) << problems.join(u'\n').toStdString();
    const QStringList asked = answering({scales->QmBtnPIDG->text()}, {}, [] {
        Press(Qt::Key_Space);
        WaitForServer();
    });
    EXPECT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    // One unit still at 0 ends a try as not yet done. A timeout is not tested here, since the
    // stored numbers decide below.
    WaitUntil([&] {
        for (units.First(); !units.Eof(); units.Next())
            if (units.FieldByName(QStringLiteral("UnitPID")).asInteger() == 0)
                return false;
        return true;
    }, 10000);

    StoredRows db(dbFile());
    // A set drops repeats: numbers 5, 6, 6 for three units leave two entries, and the size check
    // fails. A unit with no stored number reads as 0 and fails the check above it.
    std::set<int> numbers;
    for (const QString &unit : listed) {
        const int pid = db.value(QStringLiteral("SELECT UnitPID FROM HpdanUnit WHERE IdenGuid = ?"), {unit}).toInt();
        EXPECT_GT(pid, 0) << "unit " << unit.toStdString() << " has no number: " << db.error().toStdString();
        numbers.insert(pid);
    }
    EXPECT_EQ(numbers.size(), size_t(listed.size())) << "two units share a number";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
