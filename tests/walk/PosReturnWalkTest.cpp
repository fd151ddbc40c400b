// A member's sale and its return at the till, by keyboard alone: Alt+G to
// the member box, the card typed and Enter, which hands the keyboard back
// to the scan bar; "//12" sets the quantity of the next scan and the
// barcode rings it up; Alt+K, the amount received, Alt+O. The goods come
// back on a second receipt whose default quantity is "//-12": the amount
// due is negative, the money given back is typed with its minus sign at the
// checkout, and the receipt is saved. The server holds both receipts, the
// stock went out and came back, and the member kept the points the sale
// earned (a return earns nothing back).

#include "WalkSupport.h"

#include "core/QmPrint.h"
#include "documents/QmBillDataFx.h"
#include "platform/io/IniFile.h"

using namespace walk;

namespace {

class PosReturnWalk : public ProgramSuite
{
protected:
    double stock()
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh='HP002'")).toDouble();
    }
    double points()
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT JFAdd - JFDec FROM Khdan WHERE ItemBh='V0001'")).toDouble();
    }

    // One receipt rung up for the member: the quantity typed as the scan
    // bar's default, the barcode, paid at the checkout; its number.
    QString ring(const char *quantity)
    {
        QString fault;
        TQmBillData *till = newBill(QStringLiteral("NBillPosBill"), &fault);
        if (!till) {
            problem(fault);
            return {};
        }
        Press(Qt::Key_G, Qt::AltModifier);
        if (QApplication::focusWidget() != till->findChild<QWidget *>(QStringLiteral("DBEditVipCard")))
            problem(QStringLiteral("Alt+G put the keyboard on ") + Describe(QApplication::focusWidget()));
        Type(QStringLiteral("V0001"));
        Press(Qt::Key_Return);
        WaitForServer();
        if (QApplication::focusWidget() != till->EditBar)
            problem(QStringLiteral("Enter after the card left the keyboard on ") + Describe(QApplication::focusWidget()));
        Type(QLatin1String(quantity));
        Press(Qt::Key_Return);
        Type(QStringLiteral("6923456000032"));
        Press(Qt::Key_Return);
        WaitForServer();
        if (till->SqlDetail->RecordCount() != 1 || text(*till->SqlDetail, "Hpbh") != QLatin1String("HP002")) {
            problem(QStringLiteral("the scan rang up %1 lines").arg(till->SqlDetail->RecordCount()));
            return {};
        }
        const double due = till->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
        const Checkout checkout = payAtCheckout(due);
        if (!checkout.came || !checkout.keyboard)
            problem(QStringLiteral("Alt+K: the checkout came %1, with the keyboard %2").arg(checkout.came).arg(checkout.keyboard));
        if (!savedWithNumber(till, 20000)) {
            problem(QStringLiteral("the receipt of %1 was not saved").arg(QLatin1String(quantity)));
            return {};
        }
        return text(*till->SqlMaster, "IdenGuid");
    }
};

TEST_F(PosReturnWalk, AMembersSaleTakenBackAtTheTill)
{
    LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"),
                          QStringLiteral("file:") + prog->filePath(QStringLiteral("till.prn")));
    RawReceiptPrinter.Target.clear();
    const double stockBefore = stock(), pointsBefore = points();

    const QString sale = ring("//12");
    ASSERT_FALSE(sale.isEmpty()) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    EXPECT_NEAR(stock(), stockBefore - 12, 1e-6);
    const double earned = points() - pointsBefore;
    EXPECT_GT(earned, 0) << "the sale earned the member no points";
    closeWindows();

    const QString back = ring("//-12");
    ASSERT_FALSE(back.isEmpty()) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    StoredRows db(dbFile());
    const QList<StoredRows::Row> receipts = db.rows(
        QStringLiteral("SELECT p.IdenGuid AS guid, p.ItemBh AS card, p.J_JEHSSUM AS due, p.j_Cash AS cash, p.J_JEWF AS open, "
                       "m.S_SL AS qty FROM PS p JOIN PSMx m ON m.BillGuid = p.IdenGuid WHERE p.IdenGuid IN (?, ?)"),
        {sale, back});
    ASSERT_EQ(receipts.size(), 2) << db.error().toStdString();
    for (const StoredRows::Row &r : receipts) {
        const bool isBack = r.value(QStringLiteral("guid")) == back;
        SCOPED_TRACE(isBack ? "the return" : "the sale");
        EXPECT_EQ(r.value(QStringLiteral("card")), QStringLiteral("V0001"));
        EXPECT_NEAR(r.value(QStringLiteral("qty")).toDouble(), isBack ? -12 : 12, 1e-6);
        const double due = r.value(QStringLiteral("due")).toDouble();
        EXPECT_TRUE(isBack ? due < 0 : due > 0) << due;
        EXPECT_NEAR(r.value(QStringLiteral("cash")).toDouble(), due, 0.005) << "the money paid or given back";
        EXPECT_NEAR(r.value(QStringLiteral("open")).toDouble(), 0, 0.005);
    }
    EXPECT_NEAR(stock(), stockBefore, 1e-6) << "the goods taken back are in stock again";
    EXPECT_NEAR(points() - pointsBefore, earned, 1e-6);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
