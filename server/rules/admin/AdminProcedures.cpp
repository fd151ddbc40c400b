// The account-set administration jobs the data management window starts
// through QmExecute. Each runs inside the call's one transaction, so a
// refusal or a failure half way leaves the account set as it was.
#include "server/rules/admin/AccountDataJobs.h"
#include "server/rules/admin/AdminChecks.h"
#include "server/rules/goods/GoodsBarcodeChecks.h"
#include "server/store/AccountSet.h"
#include "server/store/NativeSql.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <QRegularExpression>

namespace sql {

namespace {

using Args = std::vector<db::Variant>;

// One kind of old document the clearing takes: its header, the tables of its
// rows, and the condition of each choice key (1, 2, 3) on the header `b`.
struct ClearedKind
{
    const char *header;
    std::vector<const char *> rows;
    std::vector<const char *> choices;
    // The column of its lines that later bills fill as they take from them.
    const char *executed;
};

// Executed means ended by hand or with nothing left open on its lines.
const char *const kOrderDone = "(b.RunEnd <> 0 OR NOT EXISTS (SELECT 1 FROM %1Mx m WHERE m.BillGuid = b.IdenGuid "
                               "AND m.S_JHNotSL > 0))";

// In the order of the job's arguments after the date.
const std::vector<ClearedKind> &clearedKinds()
{
    static const std::vector<ClearedKind> kinds = {
        {"JhQuote", {"JhQuoteMx", "JhQuoteRag"}, {"1"}, "S_OrderSL"},
        {"JHOrder", {"JHOrderMx", "JHOrderRag"}, {kOrderDone, "NOT %2", "1"}, "S_JHSL"},
        {"XSQuote", {"XSQuoteMx", "XSQuoteRag"}, {"1"}, "S_OrderSL"},
        {"XSOrder", {"XSOrderMx", "XSOrderRag"}, {kOrderDone, "NOT %2", "1"}, "S_JHSL"},
        {"PSPromotion", {"PSPromotionMx", "PSPromotionCk"}, {"(b.NDateEnd IS NOT NULL AND b.NDateEnd < ?1)", "1"}, nullptr},
    };
    return kinds;
}

QString dayOf(const db::Variant &v)
{
    const QString text = v.toString().trimmed().left(10);
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw SqlError::userMessage(QStringLiteral("日期不正确: %1").arg(v.toString()));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The closed-period guards stop every removal of a closed document; the
// clearing removes exactly those, so it lifts them for its own statements
// and puts them back in the same transaction.
struct LiftedGuards
{
    AccountSet &acc;
    std::vector<QString> sql;
    LiftedGuards(AccountSet &a, const QString &table) : acc(a)
    {
        const db::DataPacket found = acc.selectNative(
            QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE "
                           "AND name LIKE '%\\_closed\\_delete' ESCAPE '\\'"),
            {db::Variant(table)});
        for (const auto &row : found.rows) {
            sql.push_back(row[1].toString());
            acc.execNative(QStringLiteral("DROP TRIGGER main.\"%1\"").arg(row[0].toString()));
        }
    }
    ~LiftedGuards()
    {
        // On failure the transaction's rollback brings them back by itself.
        if (std::uncaught_exceptions() == 0)
            for (const QString &s : sql)
                acc.execNative(s);
    }
};

// Old documents before the account set's start: the choice of each kind
// (0 keeps them), never inside a period that is still open.
void clearOldDocuments(ProcContext &cx, const Args &a)
{
    AccountSet &acc = cx.account;
    const QString day = dayOf(a.empty() ? db::Variant() : a[0]);
    const QString closed =
        acc.selectNative(QStringLiteral("SELECT coalesce(substr(max(NDate), 1, 10), '1900-01-01') FROM QmBalance"))
            .rows[0][0]
            .toString();
    if (day > closed)
        throw SqlError::userMessage(
            QStringLiteral("只能清除已结帐期间的单据: %1之后的期间还没有结帐").arg(closed));
    const auto &kinds = clearedKinds();
    for (size_t k = 0; k < kinds.size(); ++k) {
        const int choice = int(numberArg(a, k + 1));
        if (choice <= 0)
            continue;
        const ClearedKind &kind = kinds[k];
        if (size_t(choice) > kind.choices.size())
            throw SqlError::userMessage(QStringLiteral("清除%1的选择不正确: %2").arg(QLatin1String(kind.header)).arg(choice));
        const QString header = QLatin1String(kind.header);
        QString condition = QString::fromLatin1(kind.choices[size_t(choice - 1)]);
        condition.replace(QLatin1String("%2"), QString::fromLatin1(kOrderDone)).replace(QLatin1String("%1"), header);
        // A document later bills took lines from stays: their links and what
        // their posting recorded stand on its lines.
        if (kind.executed)
            condition += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1Mx m WHERE m.BillGuid = b.IdenGuid AND m.%2 <> 0)")
                             .arg(header, QLatin1String(kind.executed));
        acc.execNative(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS lark_cleared (IdenGuid TEXT PRIMARY KEY)"));
        acc.execNative(QStringLiteral("DELETE FROM temp.lark_cleared"));
        acc.execNative(QStringLiteral("INSERT INTO temp.lark_cleared SELECT b.IdenGuid FROM %1 b "
                                      "WHERE b.NDate < ?1 AND %2")
                           .arg(header, condition),
                       {db::Variant(day)});
        LiftedGuards lifted(acc, header);
        for (const char *rows : kind.rows)
            acc.execNative(QStringLiteral("DELETE FROM %1 WHERE BillGuid IN (SELECT IdenGuid FROM temp.lark_cleared)")
                               .arg(QLatin1String(rows)));
        acc.execNative(QStringLiteral("DELETE FROM %1 WHERE IdenGuid IN (SELECT IdenGuid FROM temp.lark_cleared)").arg(header));
    }
}

// ---- number precision ---------------------------------------------------------

// The digits and decimals asked for a group, as SQL Server would take them.
std::pair<int, int> precisionArgs(const Args &a, size_t from)
{
    const int digits = int(numberArg(a, from));
    const int decimals = int(numberArg(a, from + 1));
    if (digits < 1 || digits > 38 || decimals < 0 || decimals > digits)
        throw SqlError::userMessage(QStringLiteral("小数位设置不正确: 总位数%1, 小数位%2").arg(digits).arg(decimals));
    return {digits, decimals};
}

// The numeric columns of the account set's own tables that a pattern names:
// "S[_]" every column beginning "S_", a plain name that column alone.
struct NumericColumn
{
    QString table, column, type;
};

std::vector<NumericColumn> numericColumns(AccountSet &acc, const QString &pattern)
{
    QString like = pattern;
    const bool prefix = like.contains(QLatin1String("[_]"));
    like.replace(QLatin1String("[_]"), QLatin1String("\\_"));
    const db::DataPacket found = acc.selectNative(
        QStringLiteral("SELECT m.name, c.name, lower(replace(c.type, ' ', '')) FROM main.sqlite_master m JOIN pragma_table_info(m.name) c "
                       "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite%' AND m.name NOT LIKE 'lark%' "
                       "AND (lower(c.type) LIKE 'numeric%' OR lower(c.type) LIKE 'decimal%') "
                       "AND c.name LIKE ?1 ESCAPE '\\' ORDER BY m.name, c.cid"),
        {db::Variant(prefix ? like + u'%' : like)});
    std::vector<NumericColumn> out;
    for (const auto &row : found.rows)
        out.push_back({row[0].toString(), row[1].toString(), row[2].toString()});
    return out;
}

// A value the new precision cannot hold stops the change before anything is
// written: its integer part has more digits than the precision leaves.
void checkFits(AccountSet &acc, const QString &table, const QString &column, int digits, int decimals)
{
    const db::DataPacket over = acc.selectNative(
        QStringLiteral("SELECT %1 FROM main.%2 WHERE abs(round(%1, ?1)) >= ?2 LIMIT 1").arg(quotedName(column), quotedName(table)),
        {db::Variant(decimals), db::Variant(std::pow(10.0, digits - decimals))});
    if (!over.rows.empty())
        throw SqlError::userMessage(QStringLiteral("%1.%2的数值%3超出了总位数%4、小数位%5的范围")
                                        .arg(table, column, over.rows[0][0].toString())
                                        .arg(digits)
                                        .arg(decimals));
}

// The columns change under the feet of whoever else works in the account
// set, and their windows keep the old sizes: the change waits until every
// other user has logged out.
void refuseWhileOthersWork(const ProcContext &cx)
{
    if (cx.session.otherSessions > 0)
        throw SqlError::userMessage(QStringLiteral("还有%1个其他用户登录在此帐套中，请先让其他用户退出后再修改小数位！")
                                        .arg(cx.session.otherSessions));
}

void listPrecisionColumns(ProcContext &cx, const Args &a, db::DataPacket &out)
{
    refuseWhileOthersWork(cx);
    const auto [digits, decimals] = precisionArgs(a, 1);
    out = cx.account.selectNative(QStringLiteral("SELECT '' AS TableName, '' AS FieldName WHERE 0"));
    // A column that has the precision already is left as it is.
    const QString wanted = QStringLiteral("numeric(%1,%2)").arg(digits).arg(decimals);
    for (const NumericColumn &c : numericColumns(cx.account, textArg(a, 0))) {
        if (c.type == wanted)
            continue;
        checkFits(cx.account, c.table, c.column, digits, decimals);
        out.rows.push_back({db::Variant(c.table), db::Variant(c.column)});
    }
}

// The declared type is the column's precision: the table's own text is
// rewritten in place (the stored values keep their affinity), and values
// rounded to the new decimals. The call's transaction covers both.
void changePrecision(ProcContext &cx, const Args &a)
{
    refuseWhileOthersWork(cx);
    AccountSet &acc = cx.account;
    const QString table = textArg(a, 0), column = textArg(a, 1);
    const auto [digits, decimals] = precisionArgs(a, 2);
    const auto columns = numericColumns(acc, column);
    const auto it = std::find_if(columns.begin(), columns.end(),
                                 [&](const NumericColumn &c) { return c.table.compare(table, Qt::CaseInsensitive) == 0; });
    if (it == columns.end())
        throw SqlError::userMessage(QStringLiteral("没有数值字段%1.%2").arg(table, column));
    checkFits(acc, it->table, it->column, digits, decimals);
    const QString sql = acc.selectNative(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                                         {db::Variant(it->table)})
                            .rows[0][0]
                            .toString();
    const QRegularExpression definition(
        QStringLiteral("([(,]\\s*\"?%1\"?\\s+)(?:numeric|decimal)\\s*\\(\\s*\\d+\\s*(?:,\\s*\\d+\\s*)?\\)")
            .arg(QRegularExpression::escape(it->column)),
        QRegularExpression::CaseInsensitiveOption);
    QString changed = sql;
    changed.replace(definition, QStringLiteral("\\1numeric(%1,%2)").arg(digits).arg(decimals));
    if (changed == sql && !sql.contains(QStringLiteral("numeric(%1,%2)").arg(digits).arg(decimals), Qt::CaseInsensitive))
        throw SqlError::userMessage(QStringLiteral("不能修改字段%1.%2的小数位").arg(it->table, it->column));
    const qint64 version = acc.selectNative(QStringLiteral("PRAGMA main.schema_version")).rows[0][0].toInt64();
    acc.execNative(QStringLiteral("PRAGMA writable_schema = ON"));
    acc.execNative(QStringLiteral("UPDATE main.sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"),
                   {db::Variant(changed), db::Variant(it->table)});
    acc.execNative(QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1));
    acc.execNative(QStringLiteral("PRAGMA writable_schema = OFF"));
    acc.execNative(QStringLiteral("UPDATE main.%1 SET %2 = round(%2, ?1) WHERE %2 <> round(%2, ?1)")
                       .arg(quotedName(it->table), quotedName(it->column)),
                   {db::Variant(decimals)});
}

// ---- goods barcodes ---------------------------------------------------------

// Every colour and size of colour/size goods without a barcode gets one:
// the goods code, colour and size (or size and colour) joined by the
// option's separator. Barcodes already given stay as they are.
void generateBarcodes(ProcContext &cx, const Args &)
{
    AccountSet &acc = cx.account;
    auto option = [&](const char *name) {
        const db::DataPacket p = acc.selectNative(
            QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = ? COLLATE NOCASE AND zdrbh = ''"),
            {db::Variant(QLatin1String(name))});
        return p.rows.empty() ? QString() : p.rows[0][0].toString().trimmed();
    };
    const int type = option("DeBarcodeType").toInt();
    if (type == 9)
        return;
    const QString sepa = option("DeBarcodeSepa");
    const QString code = type == 1 ? QStringLiteral("h.Hpbh || ?1 || s.SizeBh || ?1 || c.ColorBh")
                                   : QStringLiteral("h.Hpbh || ?1 || c.ColorBh || ?1 || s.SizeBh");
    acc.execNative(QStringLiteral("INSERT INTO HpdanBarcode (HPIdenGuid, Hpbh, Hpmc, HpUnitName, Ggxh, Barcode, ColorBh, "
                                  "ColorName, SizeBh, SizeName) "
                                  "SELECT h.IdenGuid, h.Hpbh, h.Hpmc, h.HpUnit, h.Ggxh, %1, c.ColorBh, "
                                  "coalesce(ic.ColorName, ''), s.SizeBh, coalesce(iz.SizeName, '') "
                                  "FROM Hpdan h JOIN Item_ColorGroupMx c ON c.GroupBh = h.ColorGroup "
                                  "JOIN Item_SizeGroupMx s ON s.GroupBh = h.SizeGroup "
                                  "LEFT JOIN Item_Color ic ON ic.ColorBh = c.ColorBh LEFT JOIN Item_Size iz ON iz.SizeBh = s.SizeBh "
                                  "WHERE h.ColorGroup <> '' AND h.SizeGroup <> '' AND NOT EXISTS (SELECT 1 FROM HpdanBarcode b "
                                  "WHERE b.HPIdenGuid = h.IdenGuid AND b.ColorBh = c.ColorBh AND b.SizeBh = s.SizeBh)")
                       .arg(code),
                   {db::Variant(sepa)});
}

// The base unit row of every goods record, as the goods window keeps it:
// imported goods get theirs, and one re-imported takes the record's unit
// name, barcode and prices where they changed.
void generateUnits(ProcContext &cx)
{
    AccountSet &acc = cx.account;
    // Made after an import: as many unit rows as goods came in.
    const AccountSet::LargeWrite large(acc);
    // Each barcode written here is its goods record's own.
    const BarcodeChecksPaused checked;
    static const char *const prices = "D_JH, D_SJ0, D_SJ1, D_SJ2, D_SJ3, D_SJ4, D_SJ5, D_SJMember, D_CXDJ";
    const QStringList cols = QString::fromLatin1(prices).split(QStringLiteral(", "));
    QStringList sets, differs;
    for (const QString &c : cols) {
        sets << QStringLiteral("%1 = (SELECT h.%1 FROM Hpdan h WHERE h.IdenGuid = HpdanUnit.HPIdenGuid)").arg(c);
        differs << QStringLiteral("h.%1 <> HpdanUnit.%1").arg(c);
    }
    acc.execNative(QStringLiteral("UPDATE HpdanUnit SET UnitName = (SELECT h.HpUnit FROM Hpdan h WHERE h.IdenGuid = HpdanUnit.HPIdenGuid), "
                                  "UnitBarcode = (SELECT h.UnitBarcode FROM Hpdan h WHERE h.IdenGuid = HpdanUnit.HPIdenGuid), %1 "
                                  "WHERE UnitBasic = 1 AND EXISTS (SELECT 1 FROM Hpdan h WHERE h.IdenGuid = HpdanUnit.HPIdenGuid "
                                  "AND h.HpUnit <> '' AND (h.HpUnit <> HpdanUnit.UnitName OR h.UnitBarcode <> HpdanUnit.UnitBarcode OR %2))")
                       .arg(sets.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR "))));
    // The new rows are numbered as they go in, in the goods' order, as the
    // table's identity trigger would number them one by one right after.
    // The goods that lack their row are found first, and each run of them
    // that stand next to each other goes in by one statement that reads
    // the goods alone: one that also read the unit rows it fills would copy
    // every row aside before the first went in, and numbering them over the
    // whole set would hold them once more.
    NativeSql native(acc.statements());
    qint64 next = 0;
    {
        sqlite3_stmt *top = native.prepare(QStringLiteral("SELECT coalesce(max(IdenCol), 0) FROM HpdanUnit"));
        if (native.next(top))
            next = sqlite3_column_int64(top, 0);
        sqlite3_reset(top);
    }
    std::vector<qint64> lacking;
    {
        sqlite3_stmt *goods = native.prepare(QStringLiteral("SELECT h.rowid FROM Hpdan h WHERE h.HpUnit <> '' AND NOT EXISTS "
                                                            "(SELECT 1 FROM HpdanUnit u WHERE u.HPIdenGuid = h.IdenGuid "
                                                            "AND u.UnitBasic = 1) ORDER BY h.rowid"));
        while (native.next(goods))
            lacking.push_back(sqlite3_column_int64(goods, 0));
    }
    const QString insert = QStringLiteral("INSERT INTO HpdanUnit (HPIdenGuid, UnitName, UnitRate, UnitBasic, UnitStaple, UnitBarcode, "
                                          "%1, IdenCol) SELECT h.IdenGuid, h.HpUnit, 1, 1, 1, h.UnitBarcode, %2, ?3 + h.rowid - ?1 "
                                          "FROM Hpdan h WHERE h.rowid BETWEEN ?1 AND ?2")
                               .arg(QString::fromLatin1(prices), QStringLiteral("h.") + cols.join(QStringLiteral(", h.")));
    for (size_t from = 0; from < lacking.size();) {
        size_t to = from;
        while (to + 1 < lacking.size() && lacking[to + 1] == lacking[to] + 1)
            ++to;
        native.exec(insert, {db::Variant(lacking[from]), db::Variant(lacking[to]), db::Variant(next + 1)});
        next += qint64(to - from + 1);
        from = to + 1;
    }
}

}  // namespace

void registerAdminRules(ProcedureRegistry &registry)
{
    registry.storeHooks().connectionSetup.push_back(installAdminChecks);
    registry.addCommitHook(emptyAccountSetOnRequest);
    registry.addJob(QStringLiteral("QmAccountBalanceClear"), [](ProcContext &cx, const Args &a) {
        closeOffAccountSet(cx, a);
        return std::optional<db::DataPacket>();
    });
    registry.addJob(QStringLiteral("QmAccountBalanceClear2"), [](ProcContext &cx, const Args &a) {
        clearOldDocuments(cx, a);
        return std::optional<db::DataPacket>();
    });
    registry.addProcedure(QStringLiteral("QmUpdateDatabaseFieldPrecGet"), [](ProcContext &cx, const Args &a) {
        db::DataPacket out;
        listPrecisionColumns(cx, a, out);
        return std::optional<db::DataPacket>(std::move(out));
    });
    registry.addProcedure(QStringLiteral("QmUpdateDatabaseFieldPrec"), [](ProcContext &cx, const Args &a) {
        changePrecision(cx, a);
        return std::optional<db::DataPacket>();
    });
    registry.addProcedure(QStringLiteral("QmGenHpdanUnit"), [](ProcContext &cx, const Args &) {
        generateUnits(cx);
        return std::optional<db::DataPacket>();
    });
    registry.addProcedure(QStringLiteral("QmGenHpdanBarcode"), [](ProcContext &cx, const Args &a) {
        generateBarcodes(cx, a);
        return std::optional<db::DataPacket>();
    });
    // The columns carry their precision themselves here: no user data types
    // follow them, and no database faces are kept apart from the dictionary.
    for (const char *name : {"QmUpdateDatabaseUserDatatype", "QmUpdateDatabaseFaceStru"})
        registry.addProcedure(QLatin1String(name), [](ProcContext &, const Args &) { return std::optional<db::DataPacket>(); });
}

}  // namespace sql
