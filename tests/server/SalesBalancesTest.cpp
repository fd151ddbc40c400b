// The receivable and payable balances of the balance queries against the
// real larksrv: with deliveries, a return, receipts with a discount and a
// payment posted on known days, the stored SELECT of each balance query
// (markers filled as the window fills them) gives the opening balance, the
// movements of the period and the closing balance to the cent, and the
// closing balance equals what the partner owes by its open items.
#include "PostingFirm.h"

#include <cstring>

using namespace postingtest;

namespace {

class SalesBalances : public PostingSuite {};

Bill settlement(const char *billName, const char *table, const char *partner, const QString &item, double paid, double discount)
{
    Bill k = newBill(billName, table, {{"ItemBh", partner}, {"AccName", "现金"}, {"NoType", 0}, {"J_FkJEPay", paid}});
    k.line({{"JHNOID", item}, {"NoType", 0}, {"J_FKJE", paid}, {"J_FkLos", discount}});
    return k;
}

struct Balance {
    double begin, add, paid, returned, discount, end;
};

// One partner's row of a balance query over [first day, day after last).
Balance balanceOf(BillClient &c, const char *dataSet, const char *flow, const char *partnerTable, const char *partner,
                  int firstDay, int dayAfterLast)
{
    const db::DataPacket stored = c.select(QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName = '%1'").arg(QLatin1String(dataSet)));
    EXPECT_EQ(stored.rows.size(), 1u);
    QString sql = stored.rows.at(0).at(0).toString();
    const QString begin = QDate(2026, 12, firstDay).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QString end = QDate(2026, 12, 1).addDays(dayAfterLast - 1).toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QStringList lines = sql.split(QStringLiteral("\r\n"));
    QStringList filled;
    for (const QString &line : lines) {
        if (line == QStringLiteral("--#%1.NDate").arg(QLatin1String(flow)))
            filled << QStringLiteral(" WHERE (%1.NDate>='%2' and %1.NDate<'%3')").arg(QLatin1String(flow), begin, end);
        else if (line.startsWith(QStringLiteral("--#%1.ItemBh").arg(QLatin1String(partnerTable))))
            filled << QStringLiteral(" WHERE (%1.ItemBh='%2')").arg(QLatin1String(partnerTable), QLatin1String(partner));
        else
            filled << line;
    }
    sql = filled.join(QStringLiteral("\r\n")).replace(QStringLiteral("GetDate()"), u'\'' + end + u'\'', Qt::CaseInsensitive);
    const db::DataPacket p = c.select(sql);
    EXPECT_EQ(p.rows.size(), 1u) << sql.toStdString();
    if (p.rows.size() != 1)
        return {};
    auto value = [&p](const char *name) {
        for (size_t i = 0; i < p.fields.size(); ++i)
            if (p.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return p.rows[0][i].toDouble();
        ADD_FAILURE() << name;
        return 0.0;
    };
    const Balance b{value("J_DueBegin"), value("J_jeAdd"), value("J_jeSk"), value("J_jeTh"), value("j_fklos"), value("J_DueNow")};
    // The movements' columns agree with each other and with the two balances.
    EXPECT_NEAR(value("j_jedec"), b.paid + b.returned, 0.001);
    EXPECT_NEAR(b.end, b.begin + b.add - b.paid - b.returned - b.discount, 0.001);
    return b;
}

void expectBalance(const Balance &got, const Balance &want)
{
    EXPECT_NEAR(got.begin, want.begin, 0.001);
    EXPECT_NEAR(got.add, want.add, 0.001);
    EXPECT_NEAR(got.paid, want.paid, 0.001);
    EXPECT_NEAR(got.returned, want.returned, 0.001);
    EXPECT_NEAR(got.discount, want.discount, 0.001);
    EXPECT_NEAR(got.end, want.end, 0.001);
}

}  // namespace

TEST_F(SalesBalances, ReceivablesAndPayablesAgreeWithThePostedBillsToTheCent)
{
    BillClient c(port);
    // 1 Dec: 150.00 sold, 20.00 paid with it; 5 Dec: 60.00 sold; 8 Dec: 50.00
    // received for the first; 10 Dec: 30.00 returned against the account;
    // 12 Dec: 25.00 received and 5.00 allowed for the second; 20 Dec: 30.00 sold.
    Bill s1 = on(sale({{"AccName", "现金"}, {"J_FkJEPay", 20.0}}), 1);
    s1.line(goods("TP01", 10, 15));
    Bill s2 = on(sale(), 5);
    s2.line(goods("TP01", 4, 15));
    Bill k1 = on(settlement("BillXsPay", "XSSK", "TK01", s1.guid, 50, 0), 8);
    Bill r1 = on(newBill("BillXSTH", "XSTH", {{"Ckbh", "CK01"}, {"ItemBh", "TK01"}, {"NoType", 1}}), 10);
    r1.line(goods("TP01", 2, 15));
    Bill k2 = on(settlement("BillXsPay", "XSSK", "TK01", s2.guid, 25, 5), 12);
    Bill s3 = on(sale(), 20);
    s3.line(goods("TP01", 2, 15));
    // 3 Dec: 100.00 bought; 9 Dec: 40.00 paid; 11 Dec: 10.00 sent back.
    Bill p1 = on(receipt(), 3);
    p1.line(goods("TP01", 10, 10));
    Bill f1 = on(settlement("BillJHPay", "JHFK", "TG01", p1.guid, 40, 0), 9);
    Bill t1 = on(newBill("BillJHTH", "JHTH", {{"Ckbh", "CK01"}, {"ItemBh", "TG01"}, {"NoType", 1}}), 11);
    t1.line(goods("TP01", 1, 10));
    for (Bill *b : {&s1, &s2, &k1, &r1, &k2, &s3, &p1, &f1, &t1})
        ASSERT_EQ(larktest::failureMessage([&] { c.save(*b); }), QString()) << b->table.toStdString();

    EXPECT_NEAR(c.number(QString::fromUtf8(kDue.sql)), 110, 0.001);
    // The whole month, the middle of it, and up to today's items.
    expectBalance(balanceOf(c, "QyKhYskSum", "KhyskFlow", "KhdanEx", "TK01", 1, 32), {0, 240, 95, 30, 5, 110});
    expectBalance(balanceOf(c, "QyKhYskSum", "KhyskFlow", "KhdanEx", "TK01", 6, 16), {190, 0, 75, 30, 5, 80});
    expectBalance(balanceOf(c, "QyKhYskSum", "KhyskFlow", "KhdanEx", "TK01", 13, 32), {80, 30, 0, 0, 0, 110});
    expectBalance(balanceOf(c, "QyGysYfkSum", "GysFkFlow", "GysdanEx", "TG01", 1, 32), {0, 100, 40, 10, 0, 50});
    expectBalance(balanceOf(c, "QyGysYfkSum", "GysFkFlow", "GysdanEx", "TG01", 10, 32), {60, 0, 0, 10, 0, 50});
    EXPECT_NEAR(c.number(QString::fromUtf8(kOwed.sql)), 50, 0.001);

    // A voided bill and a taken-back receipt move nothing any more.
    c.voidBill(s3);
    c.voidBill(k1);
    expectBalance(balanceOf(c, "QyKhYskSum", "KhyskFlow", "KhdanEx", "TK01", 1, 32), {0, 210, 45, 30, 5, 130});
    EXPECT_NEAR(c.number(QString::fromUtf8(kDue.sql)), 130, 0.001);
}
