// An assembly by keys alone, with the materials following the batches: the
// product typed in its entry (Tab to it), Enter; Alt+L loads its recipe;
// the batches Tabbed to and typed; Alt+S saves. The product came into stock
// and its parts went out as the recipe says.

#include "BillSteps.h"

#include "core/QmAccountOption.h"

#include <QScopeGuard>

using namespace walk;

namespace {

class AssemblyWalk : public BillSteps
{
protected:
    static double stock(const QString &goods)
    {
        StoredRows db(dbFile());
        return db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"), {goods}).toDouble();
    }
};

TEST_F(AssemblyWalk, AProductAssembledFromItsRecipe)
{
    // The materials follow the batches from their quantities per batch.
    SetOption(QStringLiteral("DeZZUseSing"), QStringLiteral("1"));
    const auto restore = qScopeGuard([] { SetOption(QStringLiteral("DeZZUseSing"), QString()); });
    StoredRows db(dbFile());
    const QString product = db.value(QStringLiteral("SELECT Hpbh FROM HpListStru WHERE IsZZBom=1 ORDER BY Hpbh LIMIT 1"));
    ASSERT_FALSE(product.isEmpty());
    QString fault;
    auto *bill = qobject_cast<TQmBillStock *>(newBill(QStringLiteral("NBillZZ"), &fault));
    ASSERT_TRUE(bill) << fault.toStdString();
    ASSERT_TRUE(tabTo(bill->DBEditItembh)) << problems.join(u'\n').toStdString();
    Type(product);
    Press(Qt::Key_Return);
    WaitForServer();
    EXPECT_EQ(text(*bill->SqlMaster, "Hpbh"), product);
    Press(Qt::Key_L, Qt::AltModifier);
    WaitUntil([&] { return bill->SqlDetail->RecordCount() > 0; }, 5000);
    WaitForServer();
    EXPECT_EQ(bill->SqlDetail->RecordCount(), 3) << "Alt+L loaded no recipe";
    QWidget *batches = ui::FindChildByName<QWidget>(bill, QStringLiteral("DBEditZZSL"));
    ASSERT_TRUE(tabTo(batches)) << problems.join(u'\n').toStdString();
    Press(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("2"));
    Press(Qt::Key_Return);
    WaitForServer();
    const double before = stock(product), part = stock(QStringLiteral("HP065"));
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    // Four to a batch; the parts by their quantities per batch.
    EXPECT_EQ(db.value(QStringLiteral("SELECT S_SL FROM ZZ WHERE BillNo=?"), {no}).toDouble(), 8);
    EXPECT_EQ(lines("ZZ", no, "S_SL"), QStringLiteral("HP064=2,HP065=4,HP066=2"));
    EXPECT_NEAR(stock(product), before + 8, 1e-6);
    EXPECT_NEAR(stock(QStringLiteral("HP065")), part - 4, 1e-6);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
