// What the query windows count, against a real larksrv with the demo firm:
// the bills that have posted, as the posting journal records them, and
// nothing else (drafts, bills waiting for their audit, consignment in the
// sales windows); amounts with their cents, whatever the first row of the
// answer holds; the colour/size stock summary per posted colour and size;
// names where a clerk reads names.

#include "QueryWindowSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "platform/db/Field.h"
#include "queries/QyHpSerialFr.h"
#include "queries/QyStockFr.h"

#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <tuple>

namespace {

class PostedQueries : public qtest::QueryWindows
{
protected:
    struct Line
    {
        QString hpbh;
        double qty;
        double price;
        QString ckbh = QStringLiteral("CK01");
        // Its colour/size rows: colour, size, quantity.
        std::vector<std::tuple<QString, QString, double>> rag = {};
    };

    static QString newGuid() { return QUuid::createUuid().toString().toUpper(); }
    static QString quoted(const QString &s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

    // A bill with its lines in one batch, as a window saves it; Extra holds
    // more header columns ("col=value" pairs). Its key comes back.
    static QString addBill(const QString &table, int kind, const QString &billNo, const QString &day, const QString &partner,
                           const std::vector<Line> &lines, const QStringList &extra = {})
    {
        const QString id = newGuid();
        double total = 0;
        for (const Line &l : lines)
            total += l.qty * l.price;
        QStringList columns{QStringLiteral("IdenGuid"), QStringLiteral("BillNo"), QStringLiteral("NDate"), QStringLiteral("BillNaID"),
                            QStringLiteral("Ckbh"), QStringLiteral("ItemBh"), QStringLiteral("J_JEHSSUM")};
        QStringList values{quoted(id), quoted(billNo), quoted(day + QStringLiteral(" 10:00:00")), QString::number(kind),
                           quoted(lines.front().ckbh), quoted(partner), QString::number(total, 'f', 2)};
        bool stateGiven = false;
        for (const QString &pair : extra) {
            columns << pair.section(u'=', 0, 0);
            values << pair.section(u'=', 1);
            stateGiven = stateGiven || pair.startsWith(QLatin1String("ISOK="));
        }
        if (!stateGiven)
            columns << QStringLiteral("ISOK"), values << QStringLiteral("1");
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\r\n").arg(table, columns.join(u','), values.join(u','));
        for (const Line &l : lines) {
            const QString line = newGuid();
            sql += QStringLiteral("INSERT INTO %1Mx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                  "J_JEZK, J_JEHS) VALUES (%2, %3, %4, '瓶', 1, %5, %6, %6, %7, %8, %8, %8);\r\n")
                       .arg(table, quoted(line), quoted(id), quoted(l.hpbh), quoted(l.ckbh))
                       .arg(l.qty)
                       .arg(l.price)
                       .arg(l.qty * l.price, 0, 'f', 2);
            for (const auto &[color, size, qty] : l.rag)
                sql += QStringLiteral("INSERT INTO %1Rag (BillGuid, BillMxGuid, Hpbh, Ckbh, ColorBh, SizeBh, S_SL) "
                                      "VALUES (%2, %3, %4, %5, %6, %7, %8);\r\n")
                           .arg(table, quoted(id), quoted(line), quoted(l.hpbh), quoted(l.ckbh), quoted(color), quoted(size))
                           .arg(qty);
        }
        ExecSQL(sql);
        return id;
    }

    static void setLevel(const char *billName, int level)
    {
        ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=%1 WHERE BillName='%2'").arg(level).arg(QLatin1String(billName)));
    }

    // The rows of the window's answer whose BillNo is one of Numbers.
    static QStringList billsShown(TQmQuery *q, const QStringList &numbers)
    {
        QStringList shown;
        TDataSetQm *d = q->SqlQmQuery;
        for (d->First(); !d->Eof(); d->Next())
            if (const QString no = d->GetFieldValue(QStringLiteral("BillNo")).toString(); numbers.contains(no))
                shown << no;
        shown.sort();
        return shown;
    }

    static double sumOf(TQmQuery *q, const char *column)
    {
        double sum = 0;
        TDataSetQm *d = q->SqlQmQuery;
        for (d->First(); !d->Eof(); d->Next())
            sum += d->GetFieldValue(QLatin1String(column)).toDouble();
        return sum;
    }
};

}  // namespace

// With receipts posting once audited, a receipt saved and not audited has
// moved nothing: the goods ledger shows neither it nor a draft delivery, its
// opening row stands on what posted, and the receipt shows once audited.
TEST_F(PostedQueries, TheGoodsLedgerShowsOnlyWhatPosted)
{
    setLevel("BillJH", 1);
    const auto back = qScopeGuard([] { setLevel("BillJH", 0); });
    const QString waiting = addBill(QStringLiteral("JH"), 1, QStringLiteral("PQ-JH-WAIT"), QStringLiteral("2027-03-05"), QStringLiteral("G001"),
                                    {{QStringLiteral("HP002"), 23, 2.5}});
    addBill(QStringLiteral("JH"), 1, QStringLiteral("PQ-JH-OK"), QStringLiteral("2027-03-06"), QStringLiteral("G001"), {{QStringLiteral("HP002"), 5, 2.5}},
            {QStringLiteral("IsAuditing=1")});
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-XS-DRAFT"), QStringLiteral("2027-03-07"), QStringLiteral("K001"), {{QStringLiteral("HP002"), 3, 4}},
            {QStringLiteral("ISOK=0")});
    const QStringList ours{QStringLiteral("PQ-JH-OK"), QStringLiteral("PQ-JH-WAIT"), QStringLiteral("PQ-XS-DRAFT")};

    TQmQuery *q = open("QyInvenFlow");
    ASSERT_TRUE(q);
    setRow(q, "InvenFlow.Hpbh", QStringLiteral("HP002"));
    setRow(q, "InvenFlow.Ckbh", QStringLiteral("CK01"));
    setRow(q, "InvenFlow.NDate", QStringLiteral("2027-03-01=2099-12-31"));
    q->QmQueryExp->DoExecute(nullptr);
    EXPECT_EQ(billsShown(q, ours), QStringList{QStringLiteral("PQ-JH-OK")});
    // The opening row and the running stock stand on the posted books.
    const double held = GetSQLValue(QStringLiteral("SELECT SUM(S_KCSL) FROM Inventory WHERE Ckbh='CK01' AND Hpbh='HP002'"), {}, QString()).toDouble();
    EXPECT_NEAR(sumOf(q, "S_SL"), held, 1e-6);

    ExecSQL(QStringLiteral("UPDATE JH SET IsAuditing=1 WHERE IdenGuid=%1").arg(quoted(waiting)));
    q->QmQueryExp->DoExecute(nullptr);
    EXPECT_EQ(billsShown(q, ours), (QStringList{QStringLiteral("PQ-JH-OK"), QStringLiteral("PQ-JH-WAIT")}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// The sales details and the plain summary count posted deliveries only (no
// draft, no consignment); the summaries net of returns take off posted
// returns only.
TEST_F(PostedQueries, TheSalesWindowsCountOnlyPostedSales)
{
    setLevel("BillXSTH", 1);
    const auto back = qScopeGuard([] { setLevel("BillXSTH", 0); });
    const QString day = QStringLiteral("2027-03-10");
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-S-DRAFT"), day, QStringLiteral("K003"), {{QStringLiteral("HP004"), 38, 3}},
            {QStringLiteral("ISOK=0")});
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-S-DEPUTE"), day, QStringLiteral("K003"), {{QStringLiteral("HP004"), 11, 3}},
            {QStringLiteral("IsDepute=1")});
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-S-POSTED"), day, QStringLiteral("K003"), {{QStringLiteral("HP004"), 4, 3}});
    addBill(QStringLiteral("XSTH"), 4, QStringLiteral("PQ-R-WAIT"), day, QStringLiteral("K003"), {{QStringLiteral("HP004"), 2, 3}});
    addBill(QStringLiteral("XSTH"), 4, QStringLiteral("PQ-R-OK"), day, QStringLiteral("K003"), {{QStringLiteral("HP004"), 1, 3}},
            {QStringLiteral("IsAuditing=1")});
    const QString range = day + u'=' + day;

    TQmQuery *details = open("QyXSMX");
    ASSERT_TRUE(details);
    setRow(details, "XSAll.NDate", range);
    setRow(details, "XSAll.ItemBh", QStringLiteral("K003"));
    details->QmQueryExp->DoExecute(nullptr);
    EXPECT_EQ(billsShown(details, {QStringLiteral("PQ-S-DRAFT"), QStringLiteral("PQ-S-DEPUTE"), QStringLiteral("PQ-S-POSTED")}),
              QStringList{QStringLiteral("PQ-S-POSTED")});

    TQmQuery *summary = open("QyXSHZ");
    ASSERT_TRUE(summary);
    setRow(summary, "XSAll.NDate", range);
    setRow(summary, "XSAll.ItemBh", QStringLiteral("K003"));
    summary->QmQueryExp->DoExecute(nullptr);
    EXPECT_NEAR(sumOf(summary, "S_SL"), 4, 1e-6);
    EXPECT_NEAR(sumOf(summary, "J_JEHS"), 12, 0.005);

    TQmQuery *types = open("QyXsSumSaleType");
    ASSERT_TRUE(types);
    setRow(types, "XSAll.NDate", range);
    setRow(types, "XSAll.ItemBh", QStringLiteral("K003"));
    types->QmQueryExp->DoExecute(nullptr);
    EXPECT_NEAR(sumOf(types, "S_SL"), 3, 1e-6);

    TQmQuery *customers = open("QyXsGroupHpTypeSum");
    ASSERT_TRUE(customers);
    setRow(customers, "XsAllDetail.NDate", range);
    setRow(customers, "XsAllDetail.ItemBh", QStringLiteral("K003"));
    customers->QmQueryExp->DoExecute(nullptr);
    EXPECT_NEAR(sumOf(customers, "s_sl"), 3, 1e-6);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

// What a bill adds to a partner's account shows with its cents in the
// statement, whose first row is the opening balance.
TEST_F(PostedQueries, TheStatementsKeepTheCentsOfWhatWasAdded)
{
    const QString day = QStringLiteral("2027-03-12");
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-K-CENTS"), day, QStringLiteral("K001"), {{QStringLiteral("HP001"), 3, 433.95}});
    addBill(QStringLiteral("JH"), 1, QStringLiteral("PQ-G-CENTS"), day, QStringLiteral("G001"), {{QStringLiteral("HP001"), 3, 134.89}});
    const struct {
        const char *dataSet, *flow, *partner, *billNo;
        double added;
    } statements[] = {
        {"QYKHYSKFLOW", "KhyskFlow", "K001", "PQ-K-CENTS", 1301.85},
        {"QYGYSYFKFLOW", "GysFkFlow", "G001", "PQ-G-CENTS", 404.67},
    };
    for (const auto &s : statements) {
        SCOPED_TRACE(s.dataSet);
        TQmQuery *q = open(s.dataSet);
        ASSERT_TRUE(q);
        const QString flow = QLatin1String(s.flow);
        setRow(q, (flow + QStringLiteral(".ItemBh")).toLatin1().constData(), QLatin1String(s.partner));
        setRow(q, (flow + QStringLiteral(".NDate")).toLatin1().constData(), day + u'=' + day);
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        ASSERT_TRUE(r.Locate(QStringLiteral("BillNo"), db::Variant(QLatin1String(s.billNo))));
        EXPECT_NEAR(r.GetFieldValue(QStringLiteral("J_jeAdd")).toDouble(), s.added, 0.001);
        EXPECT_NEAR(r.FieldByName(QStringLiteral("J_jeAdd")).displayText().remove(u',').toDouble(), s.added, 0.001);
        EXPECT_NEAR(sumOf(q, "J_jeAdd"), s.added, 0.001);
    }
}

// The colour/size summary lists each colour and size of a colour/size goods
// with what posted bills moved of it: the receipt's and the sale's colour and
// size rows, and a closing stock per colour and size that adds up to the
// goods' closing stock in the plain summary.
TEST_F(PostedQueries, TheColourSizeSummaryShowsThePostedColoursAndSizes)
{
    const QString goods = QStringLiteral("HP089");
    // 01/S 6 and 02/M 4 in, 01/S 2 and 02/M 1 out.
    addBill(QStringLiteral("JH"), 1, QStringLiteral("PQ-RAG-JH"), QStringLiteral("2027-03-15"), QStringLiteral("G001"),
            {{goods, 10, 20, QStringLiteral("CK01"), {{QStringLiteral("01"), QStringLiteral("S"), 6}, {QStringLiteral("02"), QStringLiteral("M"), 4}}}});
    addBill(QStringLiteral("XS"), 3, QStringLiteral("PQ-RAG-XS"), QStringLiteral("2027-03-16"), QStringLiteral("K001"),
            {{goods, 3, 40, QStringLiteral("CK01"), {{QStringLiteral("01"), QStringLiteral("S"), 2}, {QStringLiteral("02"), QStringLiteral("M"), 1}}}});

    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-03-01=2027-03-31' WHERE DBName IN ('QyStock','QyStockRag') AND Col_Field='A.NDate'"));
    auto *rag = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStockRag"), nullptr, 6));
    ASSERT_TRUE(rag);
    setRow(rag, "Hpdan.Hpbh", goods);
    setRow(rag, "B.Ckbh", QStringLiteral("CK01"));
    rag->QmQueryExp->DoExecute(nullptr);
    TDataSetQm &r = *rag->SqlQmQuery;
    struct Seen
    {
        double in = 0, out = 0, closing = 0;
    };
    QHash<QString, Seen> seen;
    double closing = 0;
    for (r.First(); !r.Eof(); r.Next()) {
        const QString key = r.GetFieldValue(QStringLiteral("ColorBh")).toString() + u'/' + r.GetFieldValue(QStringLiteral("SizeBh")).toString();
        seen[key] = {r.GetFieldValue(QStringLiteral("S_SL_JH")).toDouble(), r.GetFieldValue(QStringLiteral("S_SL_XS")).toDouble(),
                     r.GetFieldValue(QStringLiteral("S_KCSLNOW")).toDouble()};
        closing += seen[key].closing;
    }
    EXPECT_NEAR(seen[QStringLiteral("01/S")].in, 6, 1e-6);
    EXPECT_NEAR(seen[QStringLiteral("02/M")].in, 4, 1e-6);
    EXPECT_NEAR(seen[QStringLiteral("01/S")].out, 2, 1e-6);
    EXPECT_NEAR(seen[QStringLiteral("02/M")].out, 1, 1e-6);
    // Each colour and size closes on what it holds.
    for (const QString &key : {QStringLiteral("01/S"), QStringLiteral("02/M"), QStringLiteral("03/L")}) {
        const double held = GetSQLValue(QStringLiteral("SELECT coalesce(SUM(S_KCSL),0) FROM InventoryRag WHERE Ckbh='CK01' AND Hpbh=:P1 "
                                                       "AND ColorBh=:P2 AND SizeBh=:P3"),
                                        {db::Variant(goods), db::Variant(key.section(u'/', 0, 0)), db::Variant(key.section(u'/', 1))}, QString())
                                .toDouble();
        EXPECT_NEAR(seen.value(key).closing, held, 1e-6) << key.toStdString();
    }

    auto *plain = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(plain);
    setRow(plain, "Hpdan.Hpbh", goods);
    setRow(plain, "B.Ckbh", QStringLiteral("CK01"));
    plain->QmQueryExp->DoExecute(nullptr);
    ASSERT_TRUE(plain->SqlQmQuery->Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
    EXPECT_NEAR(closing, plain->SqlQmQuery->GetFieldValue(QStringLiteral("S_KCSLNOW")).toDouble(), 1e-6);
}

// F3 in the stock summary searches within the date range of the run before,
// and the opening and closing amounts show their cents.
TEST_F(PostedQueries, TheStockSummarySearchesWithinItsRangeAndShowsCents)
{
    const QString goods =
        GetSQLValue(QStringLiteral("SELECT TOP 1 Hpbh FROM Hpdan WHERE BarcodeType=9 AND HpCalcTypeBase<3 AND IsSil=0 AND IsScpc=0 "
                                   "AND Hpbh NOT IN (SELECT Hpbh FROM Inventory WHERE Ckbh='CK02') ORDER BY Hpbh"),
                    {}, QString())
            .toString();
    ASSERT_FALSE(goods.isEmpty());
    addBill(QStringLiteral("JH"), 1, QStringLiteral("PQ-CENTS"), QStringLiteral("2027-03-20"), QStringLiteral("G001"), {{goods, 3, 73.5, QStringLiteral("CK02")}});

    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2027-03-21=2027-03-31' WHERE DBName='QyStock' AND Col_Field='A.NDate'"));
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='CK02' WHERE DBName='QyStock' AND Col_Field='B.Ckbh'"));
    const auto back = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='' WHERE DBName='QyStock' AND Col_Field='B.Ckbh'")); });
    auto *q = qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    ASSERT_TRUE(q);
    q->show();
    TDataSetQm &r = *q->SqlQmQuery;
    ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
    for (const char *amount : {"S_KCJEBe", "S_KCJENow"}) {
        EXPECT_NEAR(r.GetFieldValue(QLatin1String(amount)).toDouble(), 220.5, 0.001) << amount;
        EXPECT_NEAR(r.FieldByName(QLatin1String(amount)).displayText().remove(u',').toDouble(), 220.5, 0.001) << amount;
    }

    // The clerk types the goods code into the quick search and presses Enter.
    q->DBEditSearch->setFocus();
    QTest::keyClicks(q->DBEditSearch, goods);
    QTest::keyClick(q->DBEditSearch, Qt::Key_Return);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
    ASSERT_TRUE(r.Active());
    EXPECT_EQ(r.RecordCount(), 1);
    ASSERT_TRUE(r.Locate(QStringLiteral("Hpbh"), db::Variant(goods)));
    // (The quick search leaves its own condition alone: every warehouse.)
    const double held = GetSQLValue(QStringLiteral("SELECT SUM(S_KCSL) FROM Inventory WHERE Hpbh=:P1"), {db::Variant(goods)}, QString()).toDouble();
    EXPECT_NEAR(r.GetFieldValue(QStringLiteral("S_KCSLBe")).toDouble(), held, 1e-6) << "searched within 2027-03-21..31";
    EXPECT_NEAR(r.GetFieldValue(QStringLiteral("S_SL_JH")).toDouble(), 0, 1e-6) << "the receipt of 03-20 is before the range";
    // The stored range is as it was.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Col_Text FROM QmDBSetQuery WHERE DBName='QyStock' AND Col_Field='A.NDate'"), {}, QString()).toString(),
              QStringLiteral("2027-03-21=2027-03-31"));
}

// The current stock detail names the goods category; the serial query names
// the kind of bill.
TEST_F(PostedQueries, TheStockDetailAndSerialQueryShowNames)
{
    TQmQuery *stock = open("vInventoryMx");
    ASSERT_TRUE(stock);
    TDataSetQm &rows = *stock->SqlQmQuery;
    ASSERT_TRUE(rows.Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));
    const QString category = GetSQLValue(QStringLiteral("SELECT t.Text FROM Hpdan g JOIN HpType t ON t.Key_=g.LbType_Hp WHERE g.Hpbh='HP001'"), {}, QString())
                                 .toString();
    ASSERT_FALSE(category.isEmpty());
    const int c = stock->DBGridQm1->columnOfField(QStringLiteral("LbType_HpText"));
    ASSERT_GE(c, 0) << "the category's name is a column";
    EXPECT_TRUE(stock->DBGridQm1->column(c).visible);
    EXPECT_EQ(rows.GetFieldValue(QStringLiteral("LbType_HpText")).toString(), category);
    const int code = stock->DBGridQm1->columnOfField(QStringLiteral("LbType_Hp"));
    EXPECT_TRUE(code < 0 || !stock->DBGridQm1->column(code).visible) << "the code is not what the clerk reads";

    auto *serial = QmApplication->OpenForm<TQyHpSerial>(QStringLiteral("QyHpSerial"), 0, false);
    ASSERT_TRUE(serial && serial->SqlQuery->Active());
    serial->DBEditSearch->setText(QStringLiteral("SN8690012"));
    serial->QmLabelSearch1->DoExecute(serial->QmLabelSearch1);
    TDataSetQm &found = *serial->SqlQuery;
    ASSERT_GT(found.RecordCount(), 0);
    const int kind = serial->DBGridQM1->columnOfField(QStringLiteral("BillNaName"));
    ASSERT_GE(kind, 0) << "the kind of bill is named";
    EXPECT_TRUE(serial->DBGridQM1->column(kind).visible);
    for (found.First(); !found.Eof(); found.Next()) {
        const QString no = found.GetFieldValue(QStringLiteral("BillNo")).toString();
        const QString name = found.GetFieldValue(QStringLiteral("BillNaName")).toString();
        EXPECT_EQ(name, no.startsWith(QLatin1String("XS")) ? QStringLiteral("销售出货单") : QStringLiteral("采购入库单")) << no.toStdString();
    }
}
