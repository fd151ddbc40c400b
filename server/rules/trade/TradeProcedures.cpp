// The procedures of bills that the client calls as "Execute Name args", and
// the posting of the bills a change touched, at the end of every change.
#include "server/rules/trade/BillPosting.h"
#include "server/rules/trade/BillStateChecks.h"
#include "server/rules/trade/SaleRechecks.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"
#include "server/store/AccountSet.h"

#include <QDateTime>
#include <QRegularExpression>

namespace sql {

namespace {

bool hasColumn(AccountSet &acc, const QString &table, const QString &column)
{
    return !acc.selectNative(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                             {table, column})
                .rows.empty();
}

// Audit of one bill by the server (the browse page's "audit all"): the bill
// is audited and its rows take the posting flag; the posting itself follows
// at the end of the statement, as for every change of a bill.
void addAuditing(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("QmBillAuditing"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 2, 3, "QmBillAuditing");
        const QString guid = textArg(a, 0);
        static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
        QStringList tables;
        for (const QString &t : textArg(a, 1).split(u';', Qt::SkipEmptyParts)) {
            const QString table = t.trimmed();
            if (!name.match(table).hasMatch() || !cx.account.tableExists(table))
                throw SqlError::userMessage(QStringLiteral("没有数据表%1").arg(table));
            tables << table;
        }
        if (tables.isEmpty())
            throw SqlError::userMessage(QStringLiteral("没有指定单据的数据表"));
        const QString header = tables.front();
        const db::DataPacket bill = cx.account.selectNative(
            QStringLiteral("SELECT BillNo, IsAuditing, zdrbh, %1 FROM \"%2\" WHERE IdenGuid = ?")
                .arg(hasColumn(cx.account, header, QStringLiteral("UserVoid")) ? QStringLiteral("UserVoid")
                                                                               : QStringLiteral("'' AS UserVoid"),
                     header),
            {guid});
        if (bill.rows.empty())
            throw SqlError::userMessage(
                messageText(cx.account, QStringLiteral("QmDBSrv_QmBillAuditing01"), QStringLiteral("单据%s不存在"), {guid}));
        const auto &b = bill.rows[0];
        if (!b[3].toString().trimmed().isEmpty())
            throw SqlError::userMessage(messageText(cx.account, QStringLiteral("QmBillData_AuditBill02"),
                                                    QStringLiteral("单据%s已经作废(%s)，不能审核"),
                                                    {b[0].toString(), b[3].toString()}));
        if (b[1].toBool())
            throw SqlError::userMessage(messageText(cx.account, QStringLiteral("QmBillData_AuditBill01"),
                                                    QStringLiteral("单据%s已经审核(制单人%s)"),
                                                    {b[0].toString(), b[2].toString()}));
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString sets = QStringLiteral("IsAuditing = 1, AssessorBh = ?, AuditingTime = ?");
        if (hasColumn(cx.account, header, QStringLiteral("ISOK")))
            sets += QStringLiteral(", ISOK = 1");
        if (header.compare(QLatin1String("XS"), Qt::CaseInsensitive) == 0)
            sets += QStringLiteral(", BillState = CASE WHEN BillState < 3 THEN 3 ELSE BillState END");
        cx.account.execNative(QStringLiteral("UPDATE \"%1\" SET %2 WHERE IdenGuid = ?").arg(header, sets),
                              {cx.session.userId, now, guid});
        for (const QString &t : tables.mid(1))
            if (hasColumn(cx.account, t, QStringLiteral("ISOK")) && hasColumn(cx.account, t, QStringLiteral("BillGuid")))
                cx.account.execNative(QStringLiteral("UPDATE \"%1\" SET ISOK = 1 WHERE BillGuid = ? AND ISOK = 0").arg(t),
                                      {guid});
        const QString caption = textArg(a, 2);
        cx.account.writeLog(caption + u':' + b[0].toString(), QStringLiteral("BillAudit1"), caption, b[0].toString(), guid,
                            QString(), cx.session);
        return std::optional<db::DataPacket>();
    });
}

// A partner's running account before a bill, for the bill's report: what he
// owed from the bills before it (open items of other bills up to its date),
// the dates of his last bill, payment and return, what he paid, returned and
// was adjusted. Receivables and payables read the same way, each with its
// kinds of money taken ahead and of adjustments.
#define LARK_PAY_LAST(items, ahead, adjusted)                                                                              \
    "WITH o AS (SELECT * FROM " items " WHERE ItemBh = ?2 AND BillNo <> ?3 AND NDate <= ?1) "                            \
    "SELECT CAST(coalesce((SELECT sum(J_JEWF) FROM o), 0) AS numeric(18,2)) AS J_DueLast, "                               \
    "CAST(coalesce((SELECT sum(J_JEWF) FROM o), 0) AS numeric(18,2)) AS J_Due, "                                           \
    "CAST((SELECT max(NDate) FROM o WHERE BillType = 1) AS datetime) AS NDateLast, "                                      \
    "CAST((SELECT max(NDate) FROM o WHERE BillType IN (" ahead ")) AS datetime) AS NDatePay, "                            \
    "CAST(coalesce((SELECT sum(J_JEFK) FROM o), 0) AS numeric(18,2)) AS j_jefk, "                                         \
    "CAST((SELECT max(NDate) FROM o WHERE BillType = 2) AS datetime) AS NDateRet, "                                       \
    "CAST(coalesce((SELECT sum(abs(J_JEHSSUM)) FROM o WHERE BillType = 2), 0) AS numeric(18,2)) AS j_jeth, "             \
    "CAST((SELECT max(NDate) FROM o WHERE BillType = " adjusted ") AS datetime) AS NDateAdj, "                              \
    "CAST(coalesce((SELECT sum(J_JEHSSUM) FROM o WHERE BillType = " adjusted "), 0) AS numeric(18,2)) AS j_jeadj"

const std::vector<QueryProcedure> &tradeQueries()
{
    static const std::vector<QueryProcedure> queries = {
        {"GetJHPayLast", {"NDate", "ItemBh", "BillNo"}, LARK_PAY_LAST("Gysyfmx", "3", "4")},
        {"GetXSPayLast", {"NDate", "ItemBh", "BillNo"}, LARK_PAY_LAST("Khysmx", "5, 6", "3")},
        // The most a customer may return (no row: no such customer) and what
        // he returned so far; scrap returns do not count.
        {"QmGetXSBack", {"ItemBh"},
         "SELECT k.J_JEBack AS j_jeback, CAST(coalesce((SELECT sum(t.J_JEHSSUM) FROM XSTH t WHERE t.ItemBh = k.ItemBh "
         "AND t.UserVoid = '' AND t.IsWaster = 0), 0) AS numeric(18,2)) AS j_jeth FROM Khdan k WHERE k.ItemBh = ?1"},
        // The promotion or special price of a goods unit that holds today in a
        // warehouse (every warehouse when none is given) for the bills of
        // Range (0 the tills, 1 the sales deliveries; 9 serves both), the
        // latest promotion first. The time window of the day is the caller's
        // to test against NTime.
        {"GetActiveSpecial", {"Ckbh", "Hpbh", "HpUnitName", "Range"},
         "SELECT CAST(m.IsSpecial AS bit) AS IsSpecial, m.HpDiscount, m.D_DJ, m.D_Promote AS D_ProMote, "
         "getdate() AS NTime, p.NTimeBegin, p.NTimeEnd FROM PSPromotion p "
         "INNER JOIN PSPromotionMx m ON m.BillGuid = p.IdenGuid "
         "WHERE m.Hpbh = ?2 AND m.HpUnitName = ?3 AND m.StopSales = 0 AND p.IsActive = 1 AND p.UserVoid = '' "
         "AND (p.FRange = ?4 OR p.FRange = 9) AND (m.S_SLSUMMax = 0 OR m.s_promote < m.S_SLSUMMax) "
         "AND date(p.NDateBegin) <= date(getdate()) AND date(p.NDateEnd) >= date(getdate()) "
         "AND CASE strftime('%w', getdate()) WHEN '1' THEN p.WeekDay1 WHEN '2' THEN p.WeekDay2 WHEN '3' THEN p.WeekDay3 "
         "WHEN '4' THEN p.WeekDay4 WHEN '5' THEN p.WeekDay5 WHEN '6' THEN p.WeekDay6 ELSE p.WeekDay7 END = 1 "
         "AND (?1 = '' OR EXISTS (SELECT 1 FROM PSPromotionCk c WHERE c.BillGuid = p.IdenGuid AND c.Ckbh = ?1 "
         "AND c.StopUse = 0)) ORDER BY p.NDate DESC, p.IdenCol DESC, m.IdenCol"},
        // A customer's delivery addresses by their code.
        {"GetKhdanAddr", {"ItemBh"},
         "SELECT a.Addrbh AS AddrBh, a.Address, a.Lxr, a.Tel, a.Fax, a.SJ FROM KhdanAddr a "
         "INNER JOIN Khdan k ON k.IdenGuid = a.LinkGuid WHERE k.ItemBh = ?1 ORDER BY a.Addrbh"},
    };
    return queries;
}
#undef LARK_PAY_LAST

// The amounts of the sales orders still open to change (neither audited nor
// void nor executed) put in step with their prices: each line's amount is
// its quantity at its price after discount, the header's totals the lines'.
void addOrderPriceFix(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("QmUpdateXSOrderPriceFix"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 0, 0, "QmUpdateXSOrderPriceFix");
        const QString open = QStringLiteral("SELECT IdenGuid FROM XSOrder WHERE IsAuditing = 0 AND UserVoid = '' AND RunEnd = 0");
        cx.account.execNative(QStringLiteral("UPDATE XSOrderMx SET D_DJZK = round(D_DJ * (CASE WHEN ZK = 0 THEN 100 ELSE ZK END) / 100.0, 4), "
                                             "J_JE = round(S_SLUnit * D_DJ, 2), "
                                             "J_JEZK = round(S_SLUnit * D_DJ * (CASE WHEN ZK = 0 THEN 100 ELSE ZK END) / 100.0, 2) "
                                             "WHERE S_JHSL = 0 AND BillGuid IN (%1)")
                                  .arg(open));
        cx.account.execNative(QStringLiteral("UPDATE XSOrderMx SET J_JEHS = J_JEZK + J_SE WHERE S_JHSL = 0 AND BillGuid IN (%1)").arg(open));
        cx.account.execNative(QStringLiteral("UPDATE XSOrder SET S_SLSUM = coalesce((SELECT sum(S_SL) FROM XSOrderMx m WHERE m.BillGuid = XSOrder.IdenGuid), 0), "
                                             "J_JESUM = coalesce((SELECT sum(J_JE) FROM XSOrderMx m WHERE m.BillGuid = XSOrder.IdenGuid), 0), "
                                             "J_JEZKSUM = coalesce((SELECT sum(J_JEZK) FROM XSOrderMx m WHERE m.BillGuid = XSOrder.IdenGuid), 0), "
                                             "J_JEHSSUM = coalesce((SELECT sum(J_JEHS) FROM XSOrderMx m WHERE m.BillGuid = XSOrder.IdenGuid), 0) "
                                             "WHERE IdenGuid IN (%1)")
                                  .arg(open));
        cx.account.execNative(QStringLiteral("UPDATE XSOrder SET J_JEWF = max(0, J_JEHSSUM - J_JEFK) WHERE IdenGuid IN (%1)").arg(open));
        return std::optional<db::DataPacket>();
    });
}

db::FieldDef answerField(const char *name, db::FieldType type)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = type == db::FieldType::Blob || type == db::FieldType::Float ? 0 : 50;
    return f;
}

// A code typed into a bill line (Ckbh, Code, HpUnitName, Range, PanelCkbh,
// PriceTable, Partner, ClientID, BillType, LineGuid, Qty) answered in one
// call: the goods units GetHpdanUnit gives for it, and, when they are one
// unit of one goods, what the line reads next, each the encoded packet its
// own call would give, in the order the line reads them: the stock of the
// line's warehouse (GetHpdanInven), the stock the line holds while the bill
// is open (QmUpdateKcCur, written when Qty, the line's first quantity in the
// unit, is not 0; HeldQty tells what was written), the batchless stock
// (GetInvenScpc), the promotion of Range (GetActiveSpecial; none when Range
// is negative), the partner's price row of PriceTable (Price_Kh or
// Price_Gys; none without a partner) and the stock panel of PanelCkbh
// (GetBillInven).
void addBillLineAhead(ProcedureRegistry &r)
{
    r.addProcedure(QStringLiteral("GetBillLineAhead"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 11, 11, "GetBillLineAhead");
        const QString ckbh = textArg(a, 0), code = textArg(a, 1), unit = textArg(a, 2), panel = textArg(a, 4),
                      table = textArg(a, 5), partner = textArg(a, 6), client = textArg(a, 7), billType = textArg(a, 8),
                      line = textArg(a, 9);
        const int range = int(numberArg(a, 3));
        const double qty = numberArg(a, 10);
        AccountSet &acc = cx.account;
        db::DataPacket p;
        p.fields = {answerField("Hpbh", db::FieldType::WideString), answerField("UnitName", db::FieldType::WideString),
                    answerField("HeldQty", db::FieldType::Float),     answerField("Units", db::FieldType::Blob),
                    answerField("Stock", db::FieldType::Blob),        answerField("Batch", db::FieldType::Blob),
                    answerField("Special", db::FieldType::Blob),      answerField("Price", db::FieldType::Blob),
                    answerField("Panel", db::FieldType::Blob)};
        const QByteArray units = acc.procedureEncoded(QStringLiteral("GetHpdanUnit"), {ckbh, code, unit}, cx.session);
        const db::DataPacket found = db::decodePacket(units);
        std::vector<db::Variant> row(size_t(p.fields.size()));
        row[3] = db::Variant(units);
        const int hpbhAt = found.fieldIndex(QStringLiteral("Hpbh")), unitAt = found.fieldIndex(QStringLiteral("UnitName")),
                  rateAt = found.fieldIndex(QStringLiteral("UnitRate"));
        if (found.rows.size() == 1 && hpbhAt >= 0 && unitAt >= 0) {
            const auto &goods = found.rows[0];
            const QString hpbh = goods[size_t(hpbhAt)].toString();
            const QString unitName = goods[size_t(unitAt)].toString();
            row[0] = db::Variant(hpbh);
            row[1] = db::Variant(unitName);
            row[4] = db::Variant(acc.procedureEncoded(QStringLiteral("GetHpdanInven"), {ckbh, hpbh}, cx.session));
            if (qty != 0 && !client.isEmpty() && !line.isEmpty()) {
                const double rate = rateAt >= 0 && goods[size_t(rateAt)].toDouble() != 0 ? goods[size_t(rateAt)].toDouble() : 1.0;
                const double held = qty * rate;
                acc.procedureEncoded(QStringLiteral("QmUpdateKcCur"),
                                     {client, billType, ckbh, hpbh, QString(), QString(), held, line}, cx.session);
                row[2] = db::Variant(held);
            }
            row[5] = db::Variant(acc.procedureEncoded(QStringLiteral("GetInvenScpc"), {ckbh, hpbh, QString()}, cx.session));
            if (range >= 0)
                row[6] = db::Variant(acc.procedureEncoded(QStringLiteral("GetActiveSpecial"), {ckbh, hpbh, unitName, range},
                                                          cx.session));
            // The table from the two the bills price from, never the caller's text.
            const QString priceTable = table.compare(QLatin1String("Price_Kh"), Qt::CaseInsensitive) == 0    ? QStringLiteral("Price_Kh")
                                       : table.compare(QLatin1String("Price_Gys"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Price_Gys")
                                                                                                              : QString();
            if (!priceTable.isEmpty() && !partner.isEmpty())
                row[7] = db::Variant(acc.getRecordsEncoded(QStringLiteral("SELECT %1.* FROM %1 WHERE ItemBh=:P1 and Hpbh=:P2 and HpUnitName=:P3")
                                                               .arg(priceTable),
                                                           {partner, hpbh, unitName}, -1, cx.session, nullptr));
            row[8] = db::Variant(acc.procedureEncoded(QStringLiteral("GetBillInven"), {panel, hpbh}, cx.session));
        }
        p.rows.push_back(std::move(row));
        return std::optional<db::DataPacket>(std::move(p));
    });
}

}  // namespace

void registerTradeRules(ProcedureRegistry &registry)
{
    addAuditing(registry);
    addOrderPriceFix(registry);
    addBillLineAhead(registry);
    registry.addQueries(tradeQueries());
    registry.addCommitHook([](ProcContext &cx) {
        if (cx.account.tableExists(QStringLiteral("lark_touched_bills")))
            postTouchedBills(cx.account.statements(), cx.session.userId);
    });
    StoreHooks &store = registry.storeHooks();
    store.connectionSetup.push_back(installBillStateChecks);
    store.connectionSetup.push_back(keepTouchedNotesInMemory);
    store.afterSeeding.push_back(postSeededBills);
    store.billRechecks.push_back(recheckSale);
}

}  // namespace sql
