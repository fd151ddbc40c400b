// 工资项目定义 by keys alone: the item comes from its menu with the keyboard
// on the paid items; Down to an unnamed item, Right to its name, the name
// typed, Enter; Alt+O. The dictionary holds the name.

#include "MenuSteps.h"

#include "components/grid/DBGridQm.h"
#include "production/SysSetWageItemFr.h"

#include <QTabWidget>

using namespace walk;

namespace {

// Drives the wage item window through real key presses and judges the outcome by the row stored on
// the server, not by what the grid shows. The steps inside the window only note their faults in
// the problems list and carry on; the assertions come once the window's part is over. The
// dataset's current record and the grid's selected field tell how far the keys have moved.
class WageItemWalk : public MenuSteps
{
};

TEST_F(WageItemWalk, AnUnusedPaidItemIsNamedByKeys)
{
    const QString item = QStringLiteral("AddField05");
    const QString name = QStringLiteral("夜班补贴");
    const bool came = onModal<TSysSetWageItem>([this] { fault(menuItem(QStringLiteral("NSysSetWageItem"))); },
                                               [&](TSysSetWageItem *d) {
                                                   TDBGridQm *grid = d->DBGridAdd;
                                                   // The loop below reads the current record, so rows
                                                   // must be there before the first Down.
                                                   if (!WaitUntil([d] { return d->SqlAdd->Active() && d->SqlAdd->RecordCount() > 0; }, 10000))
                                                       problem(QStringLiteral("the paid items never came"));
                                                   if (!inside(grid))
                                                       problem(QStringLiteral("the window opened on ") + Describe(QApplication::focusWidget()));
                                                   // Compares before each press: an item already
                                                   // current takes no Down, one three rows below takes
                                                   // three, and 20 presses end the search.
                                                   for (int i = 0; i < 20 && text(*d->SqlAdd, "Col_Name") != item; ++i)
                                                       Press(Qt::Key_Down);
                                                   if (text(*d->SqlAdd, "Col_Name") != item)
                                                       problem(QStringLiteral("Down never reached ") + item);
                                                   // Field names are matched without regard to case,
                                                   // and no selected field counts as not there yet.
                                                   auto on = [grid](const char *field) {
                                                       const db::Field *f = grid->selectedField();
                                                       return f && f->fieldName().compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
                                                   };
                                                   for (int i = 0; i < 10 && !on("col_captionuser"); ++i)
                                                       Press(Qt::Key_Right);
                                                   if (!on("col_captionuser"))
                                                       problem(QStringLiteral("Right never reached the item's name"));
                                                   // These characters are not ASCII, so Type sends each
                                                   // as an input method composition and then a commit.
                                                   Type(name);
                                                   Press(Qt::Key_Return);
                                                   Press(Qt::Key_O, Qt::AltModifier);
                                                   if (!closes(d))
                                                       problem(QStringLiteral("Alt+O left the window open"));
                                               });
    ASSERT_TRUE(came) << "工资项目定义 brought no window";
    // The row is read over a separate read-only connection, so pending server calls are waited out
    // first.
    WaitForServer();
    StoredRows db(dbFile());
    const auto rows = db.rows(QStringLiteral("SELECT Col_CaptionUser AS name "
                                             "FROM QmDBSetStru WHERE DBName = 'PeWageMx' AND Col_Name = ?"),
                              {item});
    // A failed query also gives no rows; the printed error tells it from a missing item.
    ASSERT_EQ(rows.size(), 1) << db.error().toStdString();
    EXPECT_EQ(rows.first().value("name"), name);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
