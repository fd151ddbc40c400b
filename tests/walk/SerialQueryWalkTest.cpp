// 序列号查询 by keys: the window comes empty with the keyboard in its search
// box; a part of a serial typed and Enter fills it with that serial's
// movements, as the server holds them; Tab into the rows, Right to a bill
// number, Enter opens that bill.

#include "MenuSteps.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "documents/QmBillDataFx.h"
#include "queries/QyHpSerialFr.h"

#include <set>

using namespace walk;

namespace {

class SerialQueryWalk : public MenuSteps
{
};

TEST_F(SerialQueryWalk, APartOfASerialFindsItsMovementsAndEnterOpensTheBill)
{
    const QString part = QStringLiteral("SN8690012");
    // opens runs the keys and returns the faults it found, so an empty list means the window came
    // up as it should.
    const QStringList faults = opens([] { command(QStringLiteral("NQyHpSerial")); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    auto *serial = qobject_cast<TQyHpSerial *>(front());
    ASSERT_TRUE(serial) << "序列号查询 is not in front: " << Describe(front()).toStdString();
    ASSERT_TRUE(WaitUntil([serial] { return serial->SqlQuery->Active(); }, 10000));
    EXPECT_EQ(serial->SqlQuery->RecordCount(), 0) << "the window starts empty";
    EXPECT_EQ(QApplication::focusWidget(), serial->DBEditSearch) << "the window opened on " << Describe(QApplication::focusWidget()).toStdString();

    Type(part);
    Press(Qt::Key_Return);
    // The wait is not tested. A search that finds nothing uses up its ten seconds and then fails
    // in the comparison of rows.
    WaitUntil([serial] { return serial->SqlQuery->Active() && serial->SqlQuery->RecordCount() > 0; }, 10000);
    WaitForServer();
    TDataSetQm &found = *serial->SqlQuery;
    // A multiset leaves the order of rows out of the comparison but keeps their number: a movement
    // stored twice and shown once still fails.
    std::multiset<QString> shownRows;
    for (found.First(); !found.Eof(); found.Next())
        shownRows.insert(text(found, "Barcode1") + u'|' + text(found, "BillNo"));
    std::multiset<QString> storedRows;
    {
        StoredRows db(dbFile());
        // The part stands between two % signs, so it matches anywhere in the serial, not just at
        // its start.
        for (const auto &r : db.rows(QStringLiteral("SELECT Barcode1 AS serial, BillNo AS no FROM vStockFlowSil WHERE Barcode1 LIKE ?"),
                                     {u'%' + part + u'%'}))
            storedRows.insert(r.value("serial") + u'|' + r.value("no"));
        ASSERT_TRUE(db.error().isEmpty()) << db.error().toStdString();
    }
    ASSERT_FALSE(storedRows.empty()) << "the demo has no movement of " << part.toStdString();
    EXPECT_EQ(shownRows, storedRows);

    // Reading the rows left the data set at its end. First goes back to a real row, and its bill
    // number is noted before the keys can move anything.
    found.First();
    const QString billNo = text(found, "BillNo");
    Press(Qt::Key_Tab);
    ASSERT_TRUE(inside(serial->DBGridQM1)) << "Tab went to " << Describe(QApplication::focusWidget()).toStdString();
    auto onBillNo = [serial] {
        // selectedField may be null, so it is tested before its name is read.
        const db::Field *f = serial->DBGridQM1->selectedField();
        return f && f->fieldName().compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0;
    };
    // Twelve presses at most. The check after the loop makes sure the row is unchanged, or Enter
    // would open another bill than the one noted.
    for (int i = 0; i < 12 && !onBillNo(); ++i)
        Press(Qt::Key_Right);
    ASSERT_TRUE(onBillNo()) << "Right never reached the bill number";
    ASSERT_EQ(text(found, "BillNo"), billNo) << "Right moved off the first row";
    QString opened;
    const QStringList billFaults = opens([] { Press(Qt::Key_Return); }, &opened);
    EXPECT_TRUE(billFaults.isEmpty()) << billFaults.join(u'\n').toStdString();
    auto *bill = qobject_cast<TQmBillData *>(front());
    ASSERT_TRUE(bill) << "Enter on " << billNo.toStdString() << " opened " << opened.toStdString();
    EXPECT_EQ(text(*bill->SqlMaster, "BillNo"), billNo);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
