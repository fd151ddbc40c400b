// The stock movement summary against a real larksrv: over a seeded random
// history of receipts, sales, returns, transfers, losses, till receipts,
// material requisitions and returns, production and outsourcing receipts, with edits,
// drafts and voids, every goods' opening and closing stock in a warehouse
// is the stock the server's own posting had put there at those days, and
// the closing stock of a period reaching past the history is the stock held.

#include "QueryWindowSupport.h"

#include "components/grid/DBGridQm.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "components/edits/DBEditQm.h"
#include "queries/QmQueryLedgerFx.h"
#include "queries/QyStockFr.h"
#include "queries/QyStockSql.h"
#include "core/QmVCLUtils.h"

#include <QCheckBox>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QUuid>

using qtest::QueryWindows;

namespace {

const QStringList kGoods = {QStringLiteral("HP001"), QStringLiteral("HP002"), QStringLiteral("HP003"),
                            QStringLiteral("HP004"), QStringLiteral("HP005")};
const QStringList kStores = {QStringLiteral("CK01"), QStringLiteral("CK02")};
const QDate kFirst(2025, 1, 1);

QString guid()
{
    return QUuid::createUuid().toString().toUpper();
}

QString quoted(const QString &s)
{
    return u'\'' + s + u'\'';
}

struct Line
{
    QString table, guid;
};

// One bill of a stock family with 1-3 lines; its lines for later edits.
std::vector<Line> addBill(QRandomGenerator &rnd, int n, std::vector<std::pair<QString, QString>> &headers)
{
    static const char *families[][3] = {{"JH", "JHMx", "1"},           {"JH", "JHMx", "1"},
                                        {"XS", "XSMx", "3"},           {"XSTH", "XSTHMx", "4"},
                                        {"JHTH", "JHTHMx", "2"},       {"ZC", "ZCMx", "14"},
                                        {"DisCard", "DisCardMx", "26"}, {"IvBorrowIn", "IvBorrowInMx", "27"},
                                        {"PS", "PSMx", "6"},           {"DrawHp", "DrawHpMx", "91"},
                                        {"DrawReHp", "DrawReHpMx", "92"}, {"PDMachStock", "PDMachStockMx", "93"},
                                        {"CsMachStock", "CsMachStockMx", "95"}};
    const auto &f = families[rnd.bounded(int(std::size(families)))];
    const QString head = QLatin1String(f[0]), lines = QLatin1String(f[1]);
    const QString id = guid();
    const QString day = kFirst.addDays(rnd.bounded(90)).toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    const QString store = kStores[rnd.bounded(2)], other = kStores[0] == store ? kStores[1] : kStores[0];
    const bool draft = rnd.bounded(10) == 0;
    const QString partner = head.startsWith(QLatin1String("JH")) || head == QLatin1String("IvBorrowIn") || head == QLatin1String("CsMachStock")
                                ? QStringLiteral("G001")
                            : head.startsWith(QLatin1String("XS"))                                       ? QStringLiteral("K001")
                                                                                                         : QString();
    QString sql = QStringLiteral("INSERT INTO %1 (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ISOK%2) VALUES (%3, %4, %5, %6, %7, %8%9);\r\n")
                      .arg(head, head == QLatin1String("ZC") ? QStringLiteral(", Ckbhto") : partner.isEmpty() ? QString() : QStringLiteral(", ItemBh"), quoted(id),
                           quoted(QStringLiteral("T%1").arg(n, 6, 10, QLatin1Char('0'))), quoted(day), QLatin1String(f[2]),
                           quoted(store), draft ? QStringLiteral("0") : QStringLiteral("1"),
                           head == QLatin1String("ZC") ? QStringLiteral(", ") + quoted(other)
                           : partner.isEmpty()          ? QString()
                                                        : QStringLiteral(", ") + quoted(partner));
    std::vector<Line> made;
    const int count = 1 + rnd.bounded(3);
    for (int i = 0; i < count; ++i) {
        const QString line = guid();
        const int qty = 1 + rnd.bounded(20);
        sql += QStringLiteral("INSERT INTO %1 (IdenGuid, BillGuid, Hpbh, Ckbh, %2HpUnitRate, S_SLUnit, S_SL, D_DJ, J_JE, J_JEZK) "
                              "VALUES (%3, %4, %5, %6, %7 1, %8, %8, 2.5, %9, %9);\r\n")
                   .arg(lines, head == QLatin1String("ZC") ? QStringLiteral("Ckbhto, ") : QString(), quoted(line), quoted(id),
                        quoted(kGoods[rnd.bounded(int(kGoods.size()))]), quoted(store),
                        head == QLatin1String("ZC") ? quoted(other) + u',' : QString())
                   .arg(qty)
                   .arg(qty * 2.5);
        made.push_back({lines, line});
    }
    ExecSQL(sql);
    headers.emplace_back(head, id);
    return made;
}

// The stock of every goods in Store at the start of Day, from the opening
// stock and what posting recorded for the bills dated before that day.
QHash<QString, double> postedStock(const QString &store, const QDate &day)
{
    TDataSetQm rows(nullptr, QStringLiteral("Posted"));
    rows.SQLGet(QStringLiteral("SELECT Hpbh, SUM(Qty) AS Qty FROM (SELECT Hpbh, S_KCQC AS Qty FROM InventoryQc WHERE Ckbh=:P1 "
                               "UNION ALL SELECT p.Hpbh, p.Qty FROM lark_posting p JOIN StockFlow f ON f.IdenGuid=p.BillGuid "
                               "WHERE p.Kind='I' AND p.Ckbh=:P2 AND f.NDate<:P3) x GROUP BY Hpbh"),
                {db::Variant(store), db::Variant(store), db::Variant(day.toString(Qt::ISODate))});
    QHash<QString, double> stock;
    for (rows.First(); !rows.Eof(); rows.Next())
        stock[rows.GetFieldValue(QStringLiteral("Hpbh")).toString()] = rows.GetFieldValue(QStringLiteral("Qty")).toDouble();
    return stock;
}

void setCondition(TDataSetQm *rows, const char *field, const QString &text)
{
    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QLatin1String(field))));
    rows->Edit();
    rows->SetFieldValue(QStringLiteral("Col_Text"), db::Variant(text));
    rows->SetFieldValue(QStringLiteral("Col_Value"), db::Variant(text));
    rows->Post();
}

struct Balances
{
    double opening = 0, closing = 0;
};

QHash<QString, Balances> runSummary(TQyStock *q, const QString &store, const QDate &from, const QDate &to)
{
    TDataSetQm *rows = q->SqlQmQuery->StruFilter();
    setCondition(rows, "A.NDate", from.toString(Qt::ISODate) + u'=' + to.toString(Qt::ISODate));
    setCondition(rows, "B.Ckbh", store);
    setCondition(rows, "Hpdan.Hpbh", QStringLiteral("HP00"));
    q->QmQueryExp->DoExecute(nullptr);
    QHash<QString, Balances> out;
    TDataSetQm *r = q->SqlQmQuery;
    for (r->First(); !r->Eof(); r->Next())
        out[r->GetFieldValue(QStringLiteral("Hpbh")).toString()] = {r->GetFieldValue(QStringLiteral("S_KCSLBe")).toDouble(),
                                                                   r->GetFieldValue(QStringLiteral("S_KCSLNOW")).toDouble()};
    return out;
}

// The window as the menu opens it, with Range as the stored date range;
// the message its first run refused with is kept in Error.
TQyStock *openSummary(const QString &range, QString *error = nullptr)
{
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text=:P1 WHERE DBName='QyStock' and Col_Field='A.NDate'"), {db::Variant(range)});
    try {
        return qobject_cast<TQyStock *>(QmQueryByName(QStringLiteral("QyStock"), nullptr, 6));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return nullptr;
}

}  // namespace

TEST_F(QueryWindows, TheStockSummaryMatchesThePostedStockOverARandomHistory)
{
    QRandomGenerator rnd(53);
    // Losses, borrowings and outsourcing receipts post only once audited,
    // purchase returns only once audited twice: until then they move nothing.
    ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=1 WHERE BillName IN ('BillDisCard','BillIvBorrowIn','BillCsMachStock')"));
    ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=2 WHERE BillName='BillJHTH'"));
    const auto levelsBack = qScopeGuard([] {
        ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=0 WHERE BillName IN ('BillDisCard','BillIvBorrowIn','BillCsMachStock','BillJHTH')"));
    });
    std::vector<Line> lines;
    std::vector<std::pair<QString, QString>> headers;
    for (int n = 0; n < 160; ++n)
        for (const Line &l : addBill(rnd, n, headers))
            lines.push_back(l);
    // Edits of quantities, voids and drafts posted later.
    for (int i = 0; i < 40; ++i) {
        const Line &l = lines[size_t(rnd.bounded(int(lines.size())))];
        ExecSQL(QStringLiteral("UPDATE %1 SET S_SL=%2, S_SLUnit=%2 WHERE IdenGuid=%3").arg(l.table).arg(1 + rnd.bounded(30)).arg(quoted(l.guid)));
    }
    for (int i = 0; i < 15; ++i) {
        const auto &[table, id] = headers[size_t(rnd.bounded(int(headers.size())))];
        ExecSQL(QStringLiteral("UPDATE %1 SET UserVoid='SYSTEM' WHERE IdenGuid=%2").arg(table, quoted(id)));
    }
    for (const auto &[table, id] : headers)
        if (rnd.bounded(4) == 0)
            ExecSQL(QStringLiteral("UPDATE %1 SET ISOK=1 WHERE IdenGuid=%2").arg(table, quoted(id)));
    for (const auto &[table, id] : headers)
        if (const int audit = rnd.bounded(3); audit > 0)
            ExecSQL(QStringLiteral("UPDATE %1 SET IsAuditing=1%2 WHERE IdenGuid=%3 AND UserVoid=''")
                        .arg(table, audit == 2 ? QStringLiteral(", AssessorBh2='SYSTEM'") : QString(), quoted(id)));

    // A rule changed afterwards leaves what each bill moved as it was: the
    // unaudited losses still moved nothing.
    ExecSQL(QStringLiteral("UPDATE No_BillID SET BillOkLevel=0 WHERE BillName='BillDisCard'"));

    QString refused;
    TQyStock *q = openSummary(QStringLiteral("2025-01-01=2025-01-31"), &refused);
    ASSERT_TRUE(q) << refused.toStdString();
    int compared = 0;
    for (const QString &store : kStores)
        for (const int start : {0, 17, 45, 80}) {
            const QDate from = kFirst.addDays(start), to = from.addDays(12);
            const QHash<QString, Balances> got = runSummary(q, store, from, to);
            const QHash<QString, double> before = postedStock(store, from), after = postedStock(store, to.addDays(1));
            for (const QString &goods : kGoods) {
                ASSERT_TRUE(got.contains(goods)) << qPrintable(goods);
                EXPECT_NEAR(got[goods].opening, before.value(goods), 1e-6) << qPrintable(store + u' ' + goods + u' ' + from.toString());
                EXPECT_NEAR(got[goods].closing, after.value(goods), 1e-6) << qPrintable(store + u' ' + goods + u' ' + to.toString());
                ++compared;
            }
            // The opening stock of a period is the closing stock of the day before.
            const QHash<QString, Balances> dayBefore = runSummary(q, store, from.addDays(-1), from.addDays(-1));
            for (const QString &goods : kGoods)
                EXPECT_NEAR(dayBefore[goods].closing, got[goods].opening, 1e-6) << qPrintable(goods);
        }
    EXPECT_EQ(compared, 40);
    // A period reaching past every bill closes on the stock held.
    for (const QString &store : kStores) {
        const QHash<QString, Balances> got = runSummary(q, store, kFirst, QDate(2099, 12, 31));
        TDataSetQm held(nullptr, QStringLiteral("Held"));
        held.SQLGet(QStringLiteral("SELECT Hpbh, SUM(S_KCSL) AS S_KCSL FROM Inventory WHERE Ckbh=:P1 GROUP BY Hpbh"), {db::Variant(store)});
        for (held.First(); !held.Eof(); held.Next()) {
            const QString goods = held.GetFieldValue(QStringLiteral("Hpbh")).toString();
            if (got.contains(goods))
                EXPECT_NEAR(got[goods].closing, held.GetFieldValue(QStringLiteral("S_KCSL")).toDouble(), 1e-6) << qPrintable(goods);
        }
    }
}

// Without a date range nothing is sent and the window says why.
TEST_F(QueryWindows, TheStockSummaryAsksForItsDateRange)
{
    QString error;
    EXPECT_FALSE(openSummary(QString(), &error));
    EXPECT_EQ(error, QStringLiteral("请先选定业务日期范围！"));
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2026-11-01=2026-11-30' WHERE DBName='QyStock' and Col_Field='A.NDate'"));
}

// The view options keep the goods with movements (1), or with movements or
// stock (2), or with movements and a closing stock (3), or only a closing
// stock and no movement at all (4).
TEST(QyStockSql, ViewOptionsNarrowTheGoods)
{
    const QString kc = QStringLiteral("IsNull(S_SL_JH,0)<>0 or IsNull(S_SL_XS,0)<>0");
    const struct {
        const char *value, *expected;
    } cases[] = {
        {"1", "(IsNull(S_SL_JH,0)<>0 or IsNull(S_SL_XS,0)<>0)"},
        {"2", "((IsNull(S_SL_JH,0)<>0 or IsNull(S_SL_XS,0)<>0) or (S_KCSLBe<>0 OR S_KCSLNOW<>0))"},
        {"3", "(IsNull(S_SL_JH,0)<>0 or IsNull(S_SL_XS,0)<>0) and S_KCSLNOW<>0"},
        {"4", "(IsNull(S_SL_JH,0)=0 and IsNull(S_SL_XS,0)=0) and S_KCSLNOW<>0"},
        {"", "1=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StockViewOption(QLatin1String(c.value), kc), QString::fromUtf8(c.expected)) << c.value;
}

// The kinds without a direction are shown but enter no balance; the sales
// count package members apart; a colour/size run joins every kind that has
// colour/size rows on its lines.
TEST(QyStockSql, TheBalancesTakeOnlyTheKindsThatMoveStock)
{
    TQyStockConditions c;
    c.start = QStringLiteral("A.NDate>='2026-11-01 00:00:00'");
    c.endQuoted = QStringLiteral("'2026-12-01 00:00:00'");
    const TQyStockSql s = BuildStockSql(c);
    const QString balances = s.sql.section(QStringLiteral("S_KCJEBe="), 0, 0);
    // Each kind that posts stock enters with its direction.
    for (const char *term : {"+IsNull(JH.S_SL_JH,0)", "-IsNull(XS.S_SL_XSModule,0)", "-IsNull(ZCDec.S_SL_ZCDecSUM2,0)",
                             "-IsNull(POS.S_SL_POS,0)", "-IsNull(POS.S_SL_POSModule,0)", "-IsNull(DrawHp.S_SL_DrawHp,0)",
                             "+IsNull(DrawreHp.S_SL_DrawreHp,0)", "+IsNull(PDMachStock.S_SL_PDMachStock,0)",
                             "+IsNull(CsMachStock.S_SL_CsMachStockSUM2,0)"})
        EXPECT_TRUE(balances.contains(QLatin1String(term))) << term;
    for (const char *shownOnly : {"JHOrder", "PDAdjustPrice", "CsMachining"})
        EXPECT_FALSE(balances.contains(QLatin1String(shownOnly))) << shownOnly;
    EXPECT_TRUE(s.kcExp.contains(QStringLiteral("IsNull(S_SL_CsMachining,0)<>0")));
    EXPECT_TRUE(s.kcExp.contains(QStringLiteral("IsNull(S_KCSL_Inven,0)<>0")));
    EXPECT_FALSE(s.sql.contains(QStringLiteral("InvenView")));
    c.rag = true;
    const QString rag = BuildStockSql(c).sql;
    EXPECT_TRUE(rag.contains(QStringLiteral("LEFT JOIN XSRag R ON B.IdenGuid=R.BillMxGuid")));
    EXPECT_TRUE(rag.contains(QStringLiteral("ORDER BY Hpbh,  ColorID,  SizeID")));
    EXPECT_FALSE(rag.contains(QStringLiteral("A.ColorBh")));
}

// The stock ledger of a goods in a warehouse: its opening row (BillType 0)
// holds the stock at the start of the period, each movement row the running
// stock after it, and the footers the closing stock of the last row, which
// for a period reaching past every bill is the stock held, whatever the sort.
TEST_F(QueryWindows, TheStockLedgerOpensWithItsOpeningRowAndClosesOnTheStockHeld)
{
    auto *q = qobject_cast<TQmQuery *>(QmQueryByName(QStringLiteral("QyInvenFlow"), nullptr, 6));
    ASSERT_TRUE(q);
    TDataSetQm *rows = q->SqlQmQuery->StruFilter();
    setCondition(rows, "InvenFlow.Hpbh", QStringLiteral("HP001"));
    setCondition(rows, "InvenFlow.Ckbh", QStringLiteral("CK01"));
    setCondition(rows, "InvenFlow.NDate", QStringLiteral("2026-11-01=2099-12-31"));
    q->SqlQmQuery->setSort(QStringLiteral("S_SL"));
    q->QmQueryExp->DoExecute(nullptr);
    TDataSetQm &r = *q->SqlQmQuery;
    ASSERT_GT(r.RecordCount(), 1);
    ASSERT_TRUE(r.Locate(QStringLiteral("BillType"), db::Variant(0)));
    EXPECT_NEAR(r.GetFieldValue(QStringLiteral("S_SL")).toDouble(), postedStock(QStringLiteral("CK01"), QDate(2026, 11, 1)).value(QStringLiteral("HP001")), 1e-6);
    const double held = GetSQLValue(QStringLiteral("SELECT SUM(S_KCSL) FROM Inventory WHERE Ckbh='CK01' AND Hpbh='HP001'"), {}, QString()).toDouble();
    const int c = q->DBGridQm1->columnOfField(QStringLiteral("S_KCSL"));
    ASSERT_GE(c, 0);
    EXPECT_TRUE(q->DBGridQm1->column(c).footerBold);
    EXPECT_NEAR(q->DBGridQm1->column(c).footerValue.remove(u',').toDouble(), held, 1e-6);
    EXPECT_EQ(r.Sort(), QStringLiteral("S_SL"));
}

// The receivable, payable and account ledgers stand on the same opening
// row: it holds the balance before the period, each movement row the
// balance after it, and the three edits show the opening balance, the
// period's movement and the balance after it, which for a period reaching
// past every bill is the balance held now.
TEST_F(QueryWindows, TheLedgersOpenOnTheBalanceBeforeTheirPeriod)
{
    const struct
    {
        const char *dataSet, *flow, *key, *amount, *balance, *held;
    } ledgers[] = {
        {"QYKHYSKFLOW", "KhyskFlow", "ItemBh", "J_JEHSSUM", "J_DueSUM", "SELECT J_DueSUM FROM KhdanEx WHERE ItemBh=:P1"},
        {"QYGYSYFKFLOW", "GysFkFlow", "ItemBh", "J_JEHSSUM", "J_DueSUM", "SELECT J_DueSUM FROM GysdanEx WHERE ItemBh=:P1"},
        {"QyAccountFlowMx", "VAccountFlowMx", "accname", "j_fkjepaySum", "J_JESUM", "SELECT J_JESUM FROM Item_Account WHERE ItemName=:P1"},
    };
    for (const auto &l : ledgers) {
        SCOPED_TRACE(l.dataSet);
        const QString flow = QLatin1String(l.flow), key = QLatin1String(l.key), amount = QLatin1String(l.amount);
        const QString account =
            GetSQLValue(QStringLiteral("SELECT TOP 1 %2 FROM %1 GROUP BY %2 ORDER BY COUNT(*) DESC, %2").arg(flow, key), {}, QString()).toString();
        ASSERT_FALSE(account.isEmpty());
        const QString start = GetSQLValue(QStringLiteral("SELECT MAX(NDate) FROM %1 WHERE %2=:P1").arg(flow, key), {db::Variant(account)}, QString())
                                  .toString()
                                  .left(10);
        auto *q = qobject_cast<TQmQueryLedger *>(QmQueryByName(QLatin1String(l.dataSet), nullptr, 6));
        ASSERT_TRUE(q);
        TDataSetQm *rows = q->SqlQmQuery->StruFilter();
        setCondition(rows, (flow + u'.' + key).toLatin1().constData(), account);
        setCondition(rows, (flow + QStringLiteral(".NDate")).toLatin1().constData(), start + QStringLiteral("=2099-12-31"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm &r = *q->SqlQmQuery;
        ASSERT_GT(r.RecordCount(), 1);
        const double held = GetSQLValue(QLatin1String(l.held), {db::Variant(account)}, QString()).toDouble();
        const double since = GetSQLValue(QStringLiteral("SELECT SUM(%3) FROM %1 WHERE %2=:P1 AND NDate>=:P2").arg(flow, key, amount),
                                         {db::Variant(account), db::Variant(start)}, QString())
                                 .toDouble();
        r.First();
        EXPECT_EQ(r.GetFieldValue(QStringLiteral("BillType")).toInt(), 0) << "the opening row comes first";
        EXPECT_NEAR(r.GetFieldValue(amount).toDouble(), held - since, 0.005);
        r.Last();
        EXPECT_NEAR(r.GetFieldValue(QLatin1String(l.balance)).toDouble(), held, 0.005) << "the running balance ends on what is held";
        auto shown = [](TDBEditQm *e) { return e->text().remove(u',').toDouble(); };
        EXPECT_NEAR(shown(q->DBEditQm1), held - since, 0.005);
        EXPECT_NEAR(shown(q->DBEditQm2), since, 0.005);
        EXPECT_NEAR(shown(q->DBEditQm3), held, 0.005);
        q->Free();
    }
}

// Beside the movements, the summary shows what the outsourcing orders in
// force of the period ask for: the demo firm's saved order of five shelves,
// and nothing of it once it is taken back to a draft.
TEST_F(QueryWindows, TheStockSummaryShowsTheOutsourcingOrdersInForce)
{
    TQyStock *q = openSummary(QStringLiteral("2026-12-01=2026-12-31"));
    ASSERT_TRUE(q);
    const auto ordered = [&] {
        TDataSetQm *rows = q->SqlQmQuery->StruFilter();
        setCondition(rows, "A.NDate", QStringLiteral("2026-12-01=2026-12-31"));
        setCondition(rows, "B.Ckbh", QStringLiteral("CK01"));
        setCondition(rows, "Hpdan.Hpbh", QStringLiteral("HP156"));
        q->QmQueryExp->DoExecute(nullptr);
        TDataSetQm *r = q->SqlQmQuery;
        return r->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP156"))) ? r->GetFieldValue(QStringLiteral("S_SL_CsMachining")).toDouble()
                                                                                       : -1.0;
    };
    EXPECT_DOUBLE_EQ(ordered(), 5);
    const QString order = QStringLiteral("WW202612120001");
    ExecSQL(QStringLiteral("UPDATE CsMachining SET ISOK=0 WHERE BillNo=:P1"), {db::Variant(order)});
    const auto back = qScopeGuard([&] { ExecSQL(QStringLiteral("UPDATE CsMachining SET ISOK=1 WHERE BillNo=:P1"), {db::Variant(order)}); });
    EXPECT_DOUBLE_EQ(ordered(), 0) << "a draft outsourcing order";
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_Text='2026-11-01=2026-11-30' WHERE DBName='QyStock' and Col_Field='A.NDate'"));
}
