// The goods master's own server side: whether a unit of a goods record is in
// use, and the batch price step over many goods in one transaction.
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include "platform/db/Field.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <sqlite3.h>

namespace sql {

namespace {

// The lines that name a goods unit: a unit they name cannot go.
constexpr const char *kUnitUsers[] = {"XSMx",     "XSTHMx",   "XSOrderMx", "XSQuoteMx", "XSPickMx", "JhQuoteMx",
                                      "JHOrderMx", "JHMx",    "JHTHMx",    "ZCMx",      "HPModule", "HpPrice"};

QString message(AccountSet &acc, const char *key)
{
    const db::DataPacket p =
        acc.selectNative(QStringLiteral("SELECT ObjC2052 FROM QmMessages WHERE ObjID = ?"), {db::Variant(QLatin1String(key))});
    return p.rows.empty() ? QLatin1String(key) : p.rows[0][0].toString();
}

// '' when no line uses the unit, else the message that names goods and unit.
db::Variant unitUseState(AccountSet &acc, const std::vector<db::Variant> &a)
{
    const QString hpbh = textArg(a, 0), unit = textArg(a, 1);
    if (hpbh.isEmpty() || unit.isEmpty())
        return db::Variant(QString());
    for (const char *table : kUnitUsers) {
        if (!acc.tableExists(QLatin1String(table)))
            continue;
        const db::DataPacket p = acc.selectNative(
            QStringLiteral("SELECT 1 FROM \"%1\" WHERE Hpbh = ? AND HpUnitName = ? LIMIT 1").arg(QLatin1String(table)),
            {db::Variant(hpbh), db::Variant(unit)});
        if (!p.rows.empty())
            return db::Variant(message(acc, "TRI_HpUnitInUse").arg(hpbh, unit));
    }
    return db::Variant(QString());
}

// The step of one batch: the operation, its operand and the decimals.
struct StepArgs {
    char16_t op;
    double operand;
    int decimals;
};

double step(char16_t op, double operand, double source)
{
    switch (op) {
    case u'+': return source + operand;
    case u'-': return source - operand;
    case u'*': return source * operand;
    case u'/': return operand == 0 ? 0 : source / operand;
    default: return 0;
    }
}

// lark_price_step(source, current): the new price, or the current one when
// the step gives 0 or less.
void priceStep(sqlite3_context *ctx, int, sqlite3_value **v)
{
    const auto *a = static_cast<const StepArgs *>(sqlite3_user_data(ctx));
    const double value = db::roundToScale(step(a->op, a->operand, sqlite3_value_double(v[0])), a->decimals);
    if (value > 0)
        sqlite3_result_double(ctx, value);
    else
        sqlite3_result_value(ctx, v[1]);
}

// The goods keys of a batch, ';'-separated, as the JSON array SQLite reads.
db::Variant goodsKeys(const std::vector<db::Variant> &a, size_t i)
{
    return db::Variant(QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(textArg(a, i).split(u';', Qt::SkipEmptyParts))).toJson(QJsonDocument::Compact)));
}

// The unit prices a batch step may read and write, by their keys.
constexpr const char *kPrices[] = {"D_JH", "D_SJ0", "D_SJ1", "D_SJ2", "D_SJ3", "D_SJ4",
                                   "D_SJ5", "D_SJDN", "D_SJUP", "D_CXDJ", "D_SJMember"};

QString priceColumn(const QString &key)
{
    for (const char *p : kPrices)
        if (key.trimmed().compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return QLatin1String(p);
    throw SqlError::userMessage(QStringLiteral("价格%1不能调整！").arg(key));
}

// QmHpdanAdjustPrice Target, Source, Operation, Operand, Decimals, Goods:
// every unit of the goods (IdenGuid texts separated by ';') takes
// Target := Source op Operand rounded to Decimals where that is above 0; the
// base unit's value also reaches the goods record, and a new reference
// purchase price becomes the cost price of goods in use. One transaction:
// all goods or none. Answers the number of unit rows changed.
std::optional<db::DataPacket> adjustPrice(ProcContext &cx, const std::vector<db::Variant> &a)
{
    expectArgs(a, 6, 6, "QmHpdanAdjustPrice");
    const QString target = priceColumn(textArg(a, 0)), source = priceColumn(textArg(a, 1));
    const QString op = textArg(a, 2);
    if (op.size() != 1 || !QStringLiteral("+-*/").contains(op))
        throw SqlError::userMessage(QStringLiteral("调价方式%1无效！").arg(op));
    const int decimals = qBound(0, int(numberArg(a, 4)), 8);
    // The batch runs in the caller's transaction: an error leaves every price as
    // it was. Each new price is rounded as the client rounds a field (half
    // away from zero on its shortest decimal text); a result of 0 or less
    // keeps the price. Two statements, each over the listed goods' keys.
    AccountSet &acc = cx.account;
    sqlite3 *db = acc.handle();
    StepArgs args{op.at(0).unicode(), numberArg(a, 3), decimals};
    if (sqlite3_create_function_v2(db, "lark_price_step", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, &args, priceStep, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        throwSqlite(db, QStringLiteral("QmHpdanAdjustPrice"));
    const auto drop = qScopeGuard([db] {
        sqlite3_create_function_v2(db, "lark_price_step", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
    const db::Variant keys = goodsKeys(a, 5);
    // The listed keys lead: each finds its rows by index, with no list of all
    // the keys built first.
    const int changed = acc.execNative(
        QStringLiteral("UPDATE HpdanUnit SET %1 = lark_price_step(HpdanUnit.%2, HpdanUnit.%1) FROM json_each(?1) k "
                       "WHERE HpdanUnit.HPIdenGuid = k.value")
            .arg(target, source),
        {keys});
    // The base unit's price is the goods record's too; a new reference purchase
    // price is the cost of goods in use.
    acc.execNative(QStringLiteral("UPDATE Hpdan SET %1 = u.%1%2 FROM json_each(?1) k, HpdanUnit u WHERE Hpdan.IdenGuid = k.value "
                                  "AND u.HPIdenGuid = Hpdan.IdenGuid AND u.UnitBasic = 1 AND Hpdan.%1 IS NOT u.%1")
                       .arg(target, target == QLatin1String("D_JH")
                                        ? QStringLiteral(", Cost_Price = CASE WHEN Hpdan.StopUse = 0 THEN u.D_JH "
                                                         "ELSE Hpdan.Cost_Price END")
                                        : QString()),
                   {keys});
    return acc.selectNative(QStringLiteral("SELECT CAST(? AS int) AS Changed"), {db::Variant(changed)});
}

// QmHpdanAdjustDiscount Discount, Goods: one discount for every goods record
// named (IdenGuid texts separated by ';'). Answers the number of goods changed.
std::optional<db::DataPacket> adjustDiscount(ProcContext &cx, const std::vector<db::Variant> &a)
{
    expectArgs(a, 2, 2, "QmHpdanAdjustDiscount");
    const int changed = cx.account.execNative(
        QStringLiteral("UPDATE Hpdan SET HPDiscount = tsql_round(?1, 2) FROM json_each(?2) k WHERE Hpdan.IdenGuid = k.value"),
        {db::Variant(numberArg(a, 0)), goodsKeys(a, 1)});
    return cx.account.selectNative(QStringLiteral("SELECT CAST(? AS int) AS Changed"), {db::Variant(changed)});
}

}  // namespace

void registerGoodsRules(ProcedureRegistry &registry)
{
    registry.addFunction(QStringLiteral("QmCheckUseState_HpUnit"), 2, QStringLiteral("nvarchar"), unitUseState);
    registry.addProcedure(QStringLiteral("QmHpdanAdjustPrice"), adjustPrice);
    registry.addProcedure(QStringLiteral("QmHpdanAdjustDiscount"), adjustDiscount);
}

}  // namespace sql
