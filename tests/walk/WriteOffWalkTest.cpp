// Money received from a customer (paid to a supplier) against his open
// bills, by keyboard alone: the partner typed, Alt+L lists his open bills,
// Alt+O takes the one the cursor is on, Alt+U ("&U自动收款", before the
// menu's 财务(&U)) settles every line whole, Alt+S saves. The server holds
// the line with the bill it settles and the whole of what was open on it.

#include "WalkSupport.h"

#include "components/pickers/SelectFormFr.h"
#include "documents/QmBillDataFx.h"

#include <cmath>

using namespace walk;

namespace {

struct WriteOffRow
{
    const char *item;
    const char *partner;
    // The table of the bill's lines.
    const char *lines;
};

const WriteOffRow kWriteOffs[] = {
    {"NBillXsPay", "K001", "XSSKMx"},
    {"NBillJHPay", "G001", "JHFKMx"},
};

class WriteOffWalk : public ProgramSuite
{
protected:
    void walk(const WriteOffRow &row)
    {
        QString fault;
        TQmBillData *bill = newBill(QLatin1String(row.item), &fault);
        ASSERT_TRUE(bill) << fault.toStdString();
        ASSERT_EQ(QApplication::focusWidget(), bill->findChild<QWidget *>(QStringLiteral("DBEditItembh")));
        Type(QLatin1String(row.partner));
        Press(Qt::Key_Return);

        // The open bills: the dialog has the keyboard, Alt+O takes the row
        // the cursor is on.
        bool came = false, keyboard = false;
        shown->expected = [](QWidget *w) { return qobject_cast<TSelectForm *>(w) != nullptr; };
        QTimer watch;
        watch.setInterval(30);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TSelectForm *>(QApplication::activeModalWidget());
            if (!dialog || came)
                return;
            came = true;
            watch.stop();
            keyboard = WaitUntil([dialog] { return QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget()); }, 5000);
            WaitForServer();
            Press(Qt::Key_O, Qt::AltModifier);
            if (!WaitUntil([dialog] { return !dialog->isVisible(); }, 10000))
                dialog->reject();
        });
        watch.start();
        Press(Qt::Key_L, Qt::AltModifier);
        WaitUntil([&] { return came && !QApplication::activeModalWidget(); });
        shown->expected = {};
        Reactivate(main);
        ASSERT_TRUE(came) << "Alt+L listed no open bills; keyboard on " << Describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(keyboard) << "the open bills came without the keyboard";
        ASSERT_EQ(bill->SqlDetail->RecordCount(), 1) << "Alt+O took no open bill";
        const QString settled = text(*bill->SqlDetail, "JHNOID");
        const double open = bill->SqlDetail->FieldByName(QStringLiteral("J_JEWF")).asFloat();
        ASSERT_GT(std::abs(open), 0.005);

        Press(Qt::Key_U, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([&] { return std::abs(bill->SqlDetail->FieldByName(QStringLiteral("J_FKJE")).asFloat() - open) < 0.005; }, 5000))
            << "Alt+U did not settle the line whole: " << text(*bill->SqlDetail, "J_FKJE").toStdString();

        Press(Qt::Key_S, Qt::AltModifier);
        ASSERT_TRUE(WaitUntil([&] {
            const QString no = text(*bill->SqlMaster, "BillNo");
            return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        }, 20000)) << "Alt+S did not save: " << shown->all().join(u'|').toStdString();

        StoredRows db(dbFile());
        const QList<StoredRows::Row> lines = db.rows(QStringLiteral("SELECT JHNOID, J_FKJE FROM %1 WHERE BillGuid=?").arg(QLatin1String(row.lines)),
                                                     {text(*bill->SqlMaster, "IdenGuid")});
        ASSERT_EQ(lines.size(), 1) << db.error().toStdString();
        EXPECT_EQ(lines.first().value(QStringLiteral("jhnoid")).toUpper(), settled.toUpper());
        EXPECT_NEAR(lines.first().value(QStringLiteral("j_fkje")).toDouble(), open, 0.005);
    }
};

TEST_F(WriteOffWalk, AnOpenBillSettledWholeByKeys)
{
    for (const WriteOffRow &row : kWriteOffs) {
        SCOPED_TRACE(row.item);
        shown->boxes.clear();
        LostKeys().clear();
        walk(row);
        EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
        EXPECT_TRUE(LostKeys().isEmpty()) << LostKeys().join(u'|').toStdString();
        closeWindows();
    }
}

}  // namespace
