// The bills that take their lines or their save their own way, by keyboard
// as the clerk meets them: a sale at the till, rung up by barcode and paid
// in its checkout window; and a bill opened from the bill centre, found by
// its number and double-clicked, in front with the keyboard and showing
// that bill. Then what the server stored.

#include "WalkSupport.h"

#include "components/edits/DBEditQm.h"
#include "core/QmPrint.h"
#include "platform/io/IniFile.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QmBillDataFx.h"
#include "queries/QmQueryFx.h"

using namespace walk;

namespace {

class OwnWayWalk : public ProgramSuite
{
protected:
    template<class Form> Form *opened(const char *item)
    {
        command(QLatin1String(item));
        Form *form = nullptr;
        WaitUntil([&] {
            form = qobject_cast<Form *>(front());
            return form != nullptr && !QApplication::activeModalWidget();
        });
        if (form)
            if (const QString where = inFrontWithKeyboard(form); !where.isEmpty())
                problem(QStringLiteral("opened: ") + where);
        return form;
    }

    static QString text(db::DataSet &ds, const char *name) { return ds.FieldByName(QLatin1String(name)).asString(); }

    // A sales bill typed and saved by keys; its number.
    QString typedSale()
    {
        auto *bill = opened<TQmBillData>("NBillXs");
        if (!bill)
            return {};
        WaitUntil([&] { return bill->SqlMaster->Active(); });
        bill->DBGridQm1->setFocus();
        Press(Qt::Key_F5);
        WaitUntil([&] { return text(*bill->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000);
        QTest::mouseClick(bill->findChild<QWidget *>(QStringLiteral("DBEditItembh")), Qt::LeftButton);
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("K001"));
        Press(Qt::Key_Return);
        Press(Qt::Key_F2);
        Type(QStringLiteral("HP001"));
        Press(Qt::Key_Return);
        Type(QStringLiteral("2"));
        Press(Qt::Key_Return);
        Press(Qt::Key_F8);
        WaitUntil([&] {
            const QString no = text(*bill->SqlMaster, "BillNo");
            return !no.isEmpty() && no != QLatin1String("NEW") && bill->SqlMaster->ChangeCount() == 0;
        });
        return text(*bill->SqlMaster, "BillNo");
    }

    void report()
    {
        if (!LostKeys().isEmpty())
            problems << QStringLiteral("nothing had the keyboard for ") + LostKeys().join(QStringLiteral(", "));
        problems << shown->all();
        EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("\n  ")).toStdString();
    }
};

// The till: two barcodes typed into its scan bar, each with Enter; Alt+K
// opens the checkout window, which has the keyboard; the amount received
// typed where its cursor stands, Enter; Alt+O saves the receipt paid in full. The server holds the receipt with its two lines.
TEST_F(OwnWayWalk, ASaleAtTheTillByKeyboard)
{
    // This computer's receipt printer is a file, as the till's settings allow.
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"),
                          QStringLiteral("file:") + prog->filePath(QStringLiteral("till.prn")));
    RawReceiptPrinter.Target.clear();
    auto *till = opened<TQmBillData>("NBillPosBill");
    ASSERT_NE(till, nullptr) << "no till came to the front";
    WaitUntil([&] { return till->SqlMaster->Active(); });
    if (text(*till->SqlMaster, "BillNo") != QLatin1String("NEW")) {
        Press(Qt::Key_F5);
        WaitUntil([&] { return text(*till->SqlMaster, "BillNo") == QLatin1String("NEW"); }, 10000);
    }
    QWidget *bar = QApplication::focusWidget();
    for (const char *code : {"6923456000032", "6923456000018"}) {
        Type(QLatin1String(code));
        Press(Qt::Key_Return);
    }
    WaitForServer();
    EXPECT_EQ(till->SqlDetail->RecordCount(), 2) << "typed into " << Describe(bar).toStdString();
    const double due = till->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    EXPECT_GT(due, 0);

    bool checkout = false, keyboard = false;
    shown->expected = [](QWidget *w) { return qobject_cast<TBillCheckout *>(w) != nullptr; };
    QTimer watch;
    watch.setInterval(30);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *w = qobject_cast<TBillCheckout *>(QApplication::activeModalWidget());
        if (!w || checkout)
            return;
        checkout = true;
        watch.stop();
        keyboard = WaitUntil([w] {
            QWidget *focus = QApplication::focusWidget();
            return QApplication::activeWindow() == w && focus && w->isAncestorOf(focus);
        }, 5000);
        // The amount received, typed where the window puts the cursor.
        Type(QString::number(due, 'f', 2));
        Press(Qt::Key_Return);
        Press(Qt::Key_O, Qt::AltModifier);
        if (!WaitUntil([w] { return !w->isVisible(); }, 10000)) {
            problems << QStringLiteral("Alt+O left the checkout window open: ") + w->DBEditJEWF->text();
            w->reject();
        }
    });
    watch.start();
    Press(Qt::Key_K, Qt::AltModifier);
    WaitUntil([&] { return checkout && !QApplication::activeModalWidget(); });
    shown->expected = {};
    EXPECT_TRUE(checkout) << "Alt+K opened no checkout window";
    EXPECT_TRUE(keyboard) << "the checkout window came without the keyboard";
    ASSERT_TRUE(WaitUntil([&] {
        const QString no = text(*till->SqlMaster, "BillNo");
        return !no.isEmpty() && no != QLatin1String("NEW") && till->SqlMaster->ChangeCount() == 0;
    })) << "the receipt was not saved: " << shown->all().join(u'|').toStdString();

    StoredRows db(dbFile());
    const QString guid = text(*till->SqlMaster, "IdenGuid");
    // The lines' data set is a view; they are stored in PSMx.
    const QString master = till->SqlMaster->QmAlias(), detail = QStringLiteral("PSMx");
    EXPECT_NEAR(db.value(QStringLiteral("SELECT J_JEHSSUM FROM %1 WHERE IdenGuid=?").arg(master), {guid}).toDouble(), due, 0.005)
        << db.error().toStdString();
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillGuid=?").arg(detail), {guid}).toInt(), 2);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT J_JEWF FROM %1 WHERE IdenGuid=?").arg(master), {guid}).toDouble(), 0, 0.005)
        << "paid in full";
    report();
}

// The bill centre: a sale saved by keys is found by its number (F3) and
// opened by a double click on it; its window comes to the front with the
// keyboard and shows that bill.
TEST_F(OwnWayWalk, TheBillCentreOpensABill)
{
    const QString billNo = typedSale();
    ASSERT_FALSE(billNo.isEmpty() || billNo == QLatin1String("NEW")) << shown->all().join(u'|').toStdString();
    closeWindows();

    command(QStringLiteral("ToolButtonBill"));
    TQmQuery *centre = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        centre = qobject_cast<TQmQuery *>(front());
        return centre && centre->SqlQmQuery->Active() && !centre->Running();
    })) << "the bill centre did not show its bills";
    centre->DBGridQm1->setFocus();
    Press(Qt::Key_F3);
    ASSERT_EQ(QApplication::focusWidget(), centre->DBEditSearch);
    Type(billNo);
    Press(Qt::Key_Return);
    WaitUntil([&] { return centre->SqlQmQuery->Active() && !centre->Running(); });
    TDataSetQm *rows = centre->SqlQmQuery;
    ASSERT_TRUE(rows->Active() && !rows->IsEmpty()) << "F3 found no bill " << billNo.toStdString();
    ASSERT_EQ(text(*rows, "BillNo"), billNo) << "the current row is not the bill found";

    TDBGridQm *grid = centre->DBGridQm1;
    int column = -1;
    for (int c = 0; c < grid->columnCountEx() && column < 0; ++c)
        if (grid->column(c).fieldName.compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0)
            column = c;
    ASSERT_GE(column, 0) << "the bill centre shows no bill number";
    grid->setSelectedColumn(column);
    const QRect cell = grid->visualRect(grid->currentIndex());
    ASSERT_TRUE(cell.isValid());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    TQmBillData *bill = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        bill = qobject_cast<TQmBillData *>(front());
        return bill && bill->SqlMaster->Active() && text(*bill->SqlMaster, "BillNo") == billNo;
    })) << "the double click opened no bill " << billNo.toStdString() << "; in front " << Describe(front()).toStdString();
    WaitUntil([&] { return inFrontWithKeyboard(bill).isEmpty(); }, 5000);
    EXPECT_EQ(inFrontWithKeyboard(bill), QString());
    EXPECT_GE(bill->SqlDetail->RecordCount(), 1);
    report();
}

}  // namespace
