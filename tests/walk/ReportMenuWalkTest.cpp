// A report found and read by keys alone, as a clerk checks a sale: a
// delivery typed and saved; then Alt+R opens 报表, Enter its first menu
// (销售报表) and 1 its first report, the sales details; Alt+S opens their
// condition dialog, where the customer's row is reached by the arrows and
// his code typed, Enter runs the search; Alt+R (the window's own 刷新 before the menu's
// 报表) runs it again; the arrows go to the delivery's number and Enter
// opens the delivery, in front with the keyboard and showing that bill.

#include "BillSteps.h"

#include "queries/QmQueryFx.h"
#include "queries/SysDBQueryFr.h"

using namespace walk;

namespace {

class ReportMenuWalk : public BillSteps
{
protected:
    static QString cell(db::DataSet &rows, const char *name) { return rows.FieldByName(QLatin1String(name)).asString(); }

    // In the condition dialog: the row of Field by the arrows, its value typed,
    // Enter starts the search.
    void condition(TSysDBQuery &dialog, const char *field, const QString &value)
    {
        WaitUntil([&] { return QApplication::focusWidget() && dialog.isAncestorOf(QApplication::focusWidget()); }, 5000);
        TDBGridQm *grid = dialog.DBGridQm1;
        if (!inside(grid))
            problem(QStringLiteral("the condition dialog opened on ") + Describe(QApplication::focusWidget()));
        TDataSetQm *rows = dialog.StruFilter;
        Press(Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 60 && !cell(*rows, "Col_Field").endsWith(QLatin1String(field), Qt::CaseInsensitive) && !rows->Eof(); ++i)
            Press(Qt::Key_Down);
        for (int i = 0; i < 6 && grid->column(grid->selectedColumn()).fieldName != QLatin1String("Col_Text"); ++i)
            Press(Qt::Key_Right);
        if (!cell(*rows, "Col_Field").endsWith(QLatin1String(field), Qt::CaseInsensitive)
            || grid->column(grid->selectedColumn()).fieldName != QLatin1String("Col_Text")) {
            problem(QStringLiteral("the arrows never reached the value of ") + QLatin1String(field));
            dialog.reject();
            return;
        }
        Type(value);
        Press(Qt::Key_Return);
        if (!WaitUntil([&] { return !dialog.isVisible(); }, 10000)) {
            problem(QStringLiteral("Enter in the value did not start the search; the keyboard on ") + Describe(QApplication::focusWidget()));
            dialog.reject();
        }
    }
};

TEST_F(ReportMenuWalk, TheSalesDetailsFromTheMenuNarrowedRefreshedAndADeliveryOpenedFromItsRow)
{
    const QString delivery = source("NBillXs", "K003");
    ASSERT_FALSE(delivery.isEmpty()) << problems.join(u'\n').toStdString();

    bool came = false;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<TSysDBQuery *>(QApplication::activeModalWidget());
        if (!dialog || came)
            return;
        came = true;
        watch.stop();
        condition(*dialog, ".ItemBh", QStringLiteral("K003"));
    });
    shown->expected = [](QWidget *w) { return qobject_cast<TSysDBQuery *>(w) != nullptr; };
    watch.start();
    Press(Qt::Key_R, Qt::AltModifier);
    QMenu *reports = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (reports = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; }, 5000))
        << "Alt+R opened no menu";
    // An open menu has the keyboard to itself.
    QTest::keyClick(reports, Qt::Key_Return);
    QMenu *sales = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        sales = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return sales && sales != reports;
    }, 5000)) << "Enter opened no sub-menu";
    QTest::keyClick(sales, Qt::Key_1);
    TQmQuery *query = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        query = qobject_cast<TQmQuery *>(front());
        return query && !QApplication::activeModalWidget() && query->SqlQmQuery->Active() && !query->Running();
    })) << "1 opened no query window: " << Describe(front()).toStdString();
    // It runs with its default conditions; Alt+S asks for others, once the
    // window has the keyboard (a busy machine gives it a moment later).
    if (!came) {
        EXPECT_TRUE(WaitUntil([&] { return came || inFrontWithKeyboard(query).isEmpty(); }))
            << "the query window came without the keyboard: " << inFrontWithKeyboard(query).toStdString();
        if (!came)
            Press(Qt::Key_S, Qt::AltModifier);
    }
    ASSERT_TRUE(WaitUntil([&] { return came && !QApplication::activeModalWidget() && query->SqlQmQuery->Active() && !query->Running(); }))
        << "Alt+S opened no condition dialog: " << problems.join(u'|').toStdString();
    shown->expected = {};
    if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
        QApplication::setActiveWindow(main);
    Reactivate(main);
    EXPECT_EQ(query->windowTitle(), QStringLiteral("销售明细表"));
    EXPECT_EQ(inFrontWithKeyboard(query), QString());

    TDataSetQm *rows = query->SqlQmQuery;
    const auto customers = [rows] {
        QSet<QString> seen;
        QStringList bills;
        for (rows->First(); !rows->Eof(); rows->Next()) {
            seen << cell(*rows, "ItemBh");
            bills << cell(*rows, "BillNo");
        }
        return std::pair{seen, bills};
    };
    auto [seen, bills] = customers();
    EXPECT_EQ(seen, QSet<QString>{QStringLiteral("K003")}) << "the customer typed narrows the details";
    EXPECT_TRUE(bills.contains(delivery)) << bills.join(u',').toStdString();

    // 刷新 by its key, from the last row: the rows read again, the cursor on
    // the first.
    TDBGridQm *grid = query->DBGridQm1;
    grid->setFocus();
    const int before = rows->RecordCount();
    ASSERT_GE(before, 2) << "the delivery's two lines";
    Press(Qt::Key_End, Qt::ControlModifier);
    ASSERT_TRUE(rows->Eof() || rows->RecNo() == before);
    Press(Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return rows->RecNo() == 1 && !query->Running(); }, 20000)) << "Alt+R did not run the query again";
    EXPECT_EQ(rows->RecordCount(), before);
    EXPECT_TRUE(inside(grid)) << "after Alt+R the keyboard is on " << Describe(QApplication::focusWidget()).toStdString();

    // The delivery's row and its number's cell by the arrows; Enter.
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 200 && cell(*rows, "BillNo") != delivery && !rows->Eof(); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(cell(*rows, "BillNo"), delivery);
    for (int i = 0; i < 40 && grid->column(grid->selectedColumn()).fieldName.compare(QLatin1String("BillNo"), Qt::CaseInsensitive) != 0; ++i)
        Press(Qt::Key_Right);
    ASSERT_EQ(grid->column(grid->selectedColumn()).fieldName.toLower(), QStringLiteral("billno"));
    QString opened;
    const QStringList faults = opens([] { Press(Qt::Key_Return); }, &opened);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    auto *bill = qobject_cast<TQmBillData *>(front());
    ASSERT_TRUE(bill) << "Enter on the number opened " << opened.toStdString();
    EXPECT_EQ(text(*bill->SqlMaster, "BillNo"), delivery);
    EXPECT_EQ(text(*bill->SqlMaster, "ItemBh"), QStringLiteral("K003"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
