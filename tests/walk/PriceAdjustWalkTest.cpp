// A price adjustment by keys: the goods' code typed where the new bill puts
// the cursor, Enter (and Enter on it in the list of codes it begins); the arrows along its line to the new retail price, the
// price typed and Enter (its ratio follows), then the new member price's
// ratio typed (its price follows); Alt+S saves. The server holds the line,
// and the goods sell at the new prices.

#include "WalkSupport.h"

#include "documents/QmBillDataFx.h"

using namespace walk;

namespace {

class PriceAdjustWalk : public ProgramSuite
{
};

TEST_F(PriceAdjustWalk, NewPricesTypedAndTaken)
{
    StoredRows db(dbFile());
    const double retail = db.value(QStringLiteral("SELECT D_SJ0 FROM Hpdan WHERE Hpbh='HP001'")).toDouble();
    const double member = db.value(QStringLiteral("SELECT D_SJMember FROM Hpdan WHERE Hpbh='HP001'")).toDouble();
    ASSERT_GT(member, 0) << db.error().toStdString();
    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillHPPriceADJ"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    QWidget *start = QApplication::focusWidget();
    // The code begins others' codes as well: the list of them that comes
    // is answered by Enter on the first, which is the code itself.
    QString chooser;
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *list = QApplication::activeModalWidget();
        if (!list || !chooser.isEmpty())
            return;
        chooser = Describe(list);
        watch.stop();
        if (!WaitUntil([list] { return QApplication::focusWidget() && list->isAncestorOf(QApplication::focusWidget()); }, 5000))
            problems << chooser + QStringLiteral(" came without the keyboard");
        Press(Qt::Key_Return);
        if (!WaitUntil([list] { return !list->isVisible(); }, 5000))
            problems << chooser + QStringLiteral(" did not close on Enter");
    });
    shown->expected = [](QWidget *) { return true; };
    watch.start();
    Type(QStringLiteral("HP001"));
    Press(Qt::Key_Return);
    WaitForServer();
    WaitUntil([] { return !QApplication::activeModalWidget(); }, 10000);
    shown->expected = {};
    if (QWidget *active = QApplication::activeWindow(); active && !active->isVisible())
        QApplication::setActiveWindow(main);
    Reactivate(main);
    ASSERT_EQ(bill->SqlDetail->RecordCount(), 1) << "typed into " << Describe(start).toStdString() << ": " << shown->all().join(u'|').toStdString();
    EXPECT_NEAR(bill->SqlDetail->FieldByName(QStringLiteral("D_SJ0")).asFloat(), retail, 1e-6);

    TDBGridQm *grid = bill->DBGridQm1;
    if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget()))
        grid->setFocus(Qt::TabFocusReason);
    auto to = [&](const char *name) {
        auto on = [&] {
            const db::Field *f = grid->selectedField();
            return f && f->fieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        Press(Qt::Key_Home);
        for (int i = 0; i < 80 && !on(); ++i)
            Press(Qt::Key_Right);
        return on();
    };
    const double newRetail = retail + 1.5;
    ASSERT_TRUE(to("D_SJ0NEW")) << "the arrows never reached the new retail price; on " << Describe(QApplication::focusWidget()).toStdString();
    Type(QString::number(newRetail, 'f', 2));
    Press(Qt::Key_Return);
    EXPECT_NEAR(bill->SqlDetail->FieldByName(QStringLiteral("ZKD_SJ0")).asFloat(), std::round(newRetail / retail * 10000) / 100, 0.01)
        << "the ratio did not follow the new price";
    ASSERT_TRUE(to("ZKD_SJMember")) << "the arrows never reached the member price's ratio";
    Type(QStringLiteral("90"));
    Press(Qt::Key_Return);
    const double newMember = std::round(member * 0.9 * 100) / 100;
    EXPECT_NEAR(bill->SqlDetail->FieldByName(QStringLiteral("D_SJMemberNEW")).asFloat(), newMember, 0.01)
        << "the new price did not follow the ratio";

    Press(Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(savedWithNumber(bill, 20000)) << "Alt+S did not save: " << shown->all().join(u'|').toStdString();
    const QList<StoredRows::Row> line = db.rows(QStringLiteral("SELECT D_SJ0NEW, D_SJMemberNEW FROM HPPriceADJMx WHERE BillGuid=?"),
                                                {text(*bill->SqlMaster, "IdenGuid")});
    ASSERT_EQ(line.size(), 1) << db.error().toStdString();
    EXPECT_NEAR(line.first().value(QStringLiteral("d_sj0new")).toDouble(), newRetail, 1e-6);
    EXPECT_NEAR(line.first().value(QStringLiteral("d_sjmembernew")).toDouble(), newMember, 0.01);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT D_SJ0 FROM Hpdan WHERE Hpbh='HP001'")).toDouble(), newRetail, 1e-6);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT D_SJMember FROM Hpdan WHERE Hpbh='HP001'")).toDouble(), newMember, 0.01);
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
