// A stock count bill by keys alone: in the count the demo has open, F2, a
// goods of the counted warehouse's book stock typed and Enter (the book
// quantity comes as counted), the real count typed over it and Enter; F8
// saves. The server holds the line with its book quantity, the count and
// the difference in quantity and money, and no stock moved.

#include "BillSteps.h"

using namespace walk;

namespace {

class CountWalk : public BillSteps
{
};

TEST_F(CountWalk, ACountedLineKeepsItsDifferenceFromTheBook)
{
    StoredRows db(dbFile());
    // A goods of the open count's book in one unit, on no count bill yet.
    const QList<StoredRows::Row> book = db.rows(QStringLiteral(
        "SELECT i.Hpbh AS hpbh, i.S_KCSL AS book, i.D_Cost_Price AS cost, p.IdenGuid AS count FROM PDInvenMx i JOIN PD p ON p.IdenGuid=i.BillGuid "
        "JOIN Hpdan h ON h.Hpbh=i.Hpbh "
        "WHERE p.IsPdEnd=0 AND coalesce(i.Scpc, '')='' AND coalesce(i.Scpc2, '')='' AND i.S_KCSL>0 AND i.D_Cost_Price>0 AND h.BarcodeType=9 "
        "AND NOT EXISTS (SELECT 1 FROM HpdanEx u WHERE u.Hpbh=i.Hpbh AND u.UnitRate<>1) "
        "AND NOT EXISTS (SELECT 1 FROM PDBillMx m JOIN PDBill b ON b.IdenGuid=m.BillGuid WHERE b.PDIdenGuid=p.IdenGuid AND m.Hpbh=i.Hpbh) "
        "ORDER BY i.Hpbh LIMIT 1"));
    ASSERT_EQ(book.size(), 1) << db.error().toStdString();
    const QString goods = book.first().value(QStringLiteral("hpbh"));
    const double onBook = book.first().value(QStringLiteral("book")).toDouble(), cost = book.first().value(QStringLiteral("cost")).toDouble();
    const double counted = onBook + 3;
    const double stockBefore = db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"), {goods}).toDouble();

    QString fault;
    TQmBillData *bill = newBill(QStringLiteral("NBillPdBill"), &fault);
    ASSERT_TRUE(bill) << fault.toStdString();
    line(bill, {goods.toLatin1().constData(), QString::number(counted).toLatin1().constData()});
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString() << shown->all().join(u'|').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();

    const QList<StoredRows::Row> stored = db.rows(QStringLiteral(
        "SELECT m.Hpbh AS hpbh, m.S_KCSL AS book, m.S_SL AS counted, m.S_SLLoss AS diff, m.J_JELoss AS money, m.J_JEPD AS worth, "
        "b.PDIdenGuid AS count FROM PDBillMx m JOIN PDBill b ON b.IdenGuid=m.BillGuid WHERE b.BillNo=?"), {no});
    ASSERT_EQ(stored.size(), 1) << db.error().toStdString();
    const StoredRows::Row &l = stored.first();
    EXPECT_EQ(l.value(QStringLiteral("hpbh")), goods);
    EXPECT_EQ(l.value(QStringLiteral("count")), book.first().value(QStringLiteral("count")));
    EXPECT_NEAR(l.value(QStringLiteral("book")).toDouble(), onBook, 1e-6);
    EXPECT_NEAR(l.value(QStringLiteral("counted")).toDouble(), counted, 1e-6);
    EXPECT_NEAR(l.value(QStringLiteral("diff")).toDouble(), 3, 1e-6);
    EXPECT_NEAR(l.value(QStringLiteral("money")).toDouble(), 3 * cost, 0.005);
    EXPECT_NEAR(l.value(QStringLiteral("worth")).toDouble(), counted * cost, 0.005);
    EXPECT_NEAR(db.value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) FROM Inventory WHERE Hpbh=?"), {goods}).toDouble(), stockBefore, 1e-6)
        << "a count bill moved stock";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
