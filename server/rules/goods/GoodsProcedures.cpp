// The goods master's own server side: whether a unit of a goods record is in
// use, and the batch price step over many goods in one transaction.
#include "server/rules/goods/GoodsBarcodeChecks.h"
#include "server/store/AccountSet.h"
#include "server/sql/Procedures.h"
#include "server/sql/SqlError.h"

#include "platform/db/Field.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The listed goods keys as the server's text collation compares them
// (ASCII case folded, trailing blanks dropped), for a walk over whole tables
// that asks each row whether its goods is listed; with each key, the new
// price of its base unit once the units are done. Keys are folded and
// compared eight bytes at a time: a walk asks once or twice per row.
class ListedGoods {
public:
    explicit ListedGoods(const QStringList &keys)
    {
        size_t room = 16;
        while (room < size_t(keys.size()) * 2)
            room *= 2;
        m_slots.assign(room, Slot{});
        m_mask = room - 1;
        m_keys.reserve(size_t(keys.size()));
        for (const QString &k : keys) {
            const QByteArray u = k.toUtf8();
            const size_t n = fold(reinterpret_cast<const unsigned char *>(u.constData()), size_t(u.size()));
            const uint64_t h = hash(n);
            Slot *slot = probe(n, h);
            if (slot->index)
                continue;  // listed twice
            m_keys.push_back({m_words.size(), n});
            m_words.insert(m_words.end(), m_probe.begin(), m_probe.end());
            *slot = Slot{uint32_t(h >> 32), uint32_t(m_keys.size())};
        }
        m_base.assign(m_keys.size(), nullptr);
    }
    ~ListedGoods()
    {
        for (sqlite3_value *v : m_base)
            sqlite3_value_free(v);
    }
    ListedGoods(const ListedGoods &) = delete;
    ListedGoods &operator=(const ListedGoods &) = delete;

    // The base-unit price entry of a listed key, or null for a key not listed.
    sqlite3_value **find(sqlite3_value *key)
    {
        const auto *text = sqlite3_value_text(key);
        if (!text)
            return nullptr;
        const size_t n = fold(text, size_t(sqlite3_value_bytes(key)));
        const Slot *slot = probe(n, hash(n));
        return slot->index ? &m_base[slot->index - 1] : nullptr;
    }

private:
    struct Slot {
        uint32_t tag = 0;    // the hash's high half
        uint32_t index = 0;  // 1 + the key's place; 0: free
    };
    struct Key {
        size_t at;     // the first word
        size_t bytes;
    };

    // ASCII capitals of eight bytes made small, other bytes left as they are.
    static uint64_t foldWord(uint64_t x)
    {
        constexpr uint64_t high = 0x8080808080808080ull;
        const uint64_t low7 = x & ~high;
        const uint64_t fromA = low7 + 0x3f3f3f3f3f3f3f3full;   // high bit: at least 'A'
        const uint64_t pastZ = low7 + 0x2525252525252525ull;   // high bit: above 'Z'
        return x | (((fromA & ~pastZ & ~x) & high) >> 2);
    }
    // The text folded into m_probe, zero-padded to whole words; its length.
    size_t fold(const unsigned char *text, size_t n)
    {
        while (n > 0 && text[n - 1] == ' ')
            --n;
        m_probe.assign((n + 7) / 8, 0);
        for (size_t w = 0; w < m_probe.size(); ++w) {
            uint64_t x = 0;
            std::memcpy(&x, text + w * 8, std::min<size_t>(8, n - w * 8));
            m_probe[w] = foldWord(x);
        }
        return n;
    }
    uint64_t hash(size_t n) const
    {
        uint64_t h = n;
        for (uint64_t w : m_probe) {
            h = (h ^ w) * 0x9e3779b97f4a7c15ull;
            h ^= h >> 29;
        }
        return h;
    }
    // The slot of the folded probe, or the free slot where it would go.
    Slot *probe(size_t n, uint64_t h)
    {
        for (size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            Slot &s = m_slots[i];
            if (!s.index)
                return &s;
            const Key &k = m_keys[s.index - 1];
            if (s.tag == uint32_t(h >> 32) && k.bytes == n
                && std::memcmp(m_words.data() + k.at, m_probe.data(), m_probe.size() * sizeof(uint64_t)) == 0)
                return &s;
        }
    }

    std::vector<uint64_t> m_words;  // the folded keys, one after another
    std::vector<Key> m_keys;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    std::vector<uint64_t> m_probe;
    std::vector<sqlite3_value *> m_base;
};

// lark_listed(key): whether the goods of the key is listed.
void listedFn(sqlite3_context *ctx, int, sqlite3_value **v)
{
    sqlite3_result_int(ctx, static_cast<ListedGoods *>(sqlite3_user_data(ctx))->find(v[0]) ? 1 : 0);
}

// lark_keep_base(key, price): notes the new price of a listed goods' base unit.
void keepBaseFn(sqlite3_context *ctx, int, sqlite3_value **v)
{
    if (sqlite3_value **kept = static_cast<ListedGoods *>(sqlite3_user_data(ctx))->find(v[0])) {
        sqlite3_value_free(*kept);
        *kept = sqlite3_value_dup(v[1]);
    }
    sqlite3_result_null(ctx);
}

// lark_base_price(key): the new price of a listed goods' base unit, NULL for a
// goods not listed or without a base unit.
void basePriceFn(sqlite3_context *ctx, int, sqlite3_value **v)
{
    sqlite3_value **kept = static_cast<ListedGoods *>(sqlite3_user_data(ctx))->find(v[0]);
    if (kept && *kept)
        sqlite3_result_value(ctx, *kept);
    else
        sqlite3_result_null(ctx);
}

// Functions of one call on the connection, dropped when the call ends.
class CallFunctions {
public:
    explicit CallFunctions(sqlite3 *db) : m_db(db) {}
    ~CallFunctions()
    {
        for (const auto &[name, args] : m_made)
            sqlite3_create_function_v2(m_db, name, args, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    CallFunctions(const CallFunctions &) = delete;
    CallFunctions &operator=(const CallFunctions &) = delete;

    void add(const char *name, int args, void *data, void (*fn)(sqlite3_context *, int, sqlite3_value **),
             bool deterministic = true)
    {
        if (sqlite3_create_function_v2(m_db, name, args, SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0), data,
                                       fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            throwSqlite(m_db, QStringLiteral("QmHpdanAdjustPrice"));
        m_made.emplace_back(name, args);
    }

private:
    sqlite3 *m_db;
    std::vector<std::pair<const char *, int>> m_made;
};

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
    // keeps the price. The units first, then the goods records from their
    // base units.
    AccountSet &acc = cx.account;
    sqlite3 *db = acc.handle();
    StepArgs args{op.at(0).unicode(), numberArg(a, 3), decimals};
    CallFunctions functions(db);
    functions.add("lark_price_step", 2, &args, priceStep);
    const QStringList keys = textArg(a, 5).split(u';', Qt::SkipEmptyParts);
    // A new reference purchase price is the cost of goods in use.
    const auto cost = [&](const QString &price) {
        return target == QLatin1String("D_JH")
                   ? QStringLiteral(", Cost_Price = CASE WHEN Hpdan.StopUse = 0 THEN %1 ELSE Hpdan.Cost_Price END").arg(price)
                   : QString();
    };
    int changed = 0;
    // A list that holds a good part of the goods is walked along the tables
    // once, each row asking whether it is listed: a lookup of every listed
    // key by index, and the goods rows written in the lookups' order, cost
    // more than the walk.
    const bool walk = qint64(keys.size()) * 4
                      >= acc.selectNative(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM Hpdan"), {}).rows[0][0].toInt64();
    if (walk) {
        ListedGoods listed(keys);
        functions.add("lark_listed", 1, &listed, listedFn);
        functions.add("lark_keep_base", 2, &listed, keepBaseFn, false);
        functions.add("lark_base_price", 1, &listed, basePriceFn, false);
        changed = acc.execNative(QStringLiteral("UPDATE HpdanUnit SET %1 = lark_price_step(%2, %1) WHERE lark_listed(HPIdenGuid)")
                                     .arg(target, source));
        acc.execNative(QStringLiteral("SELECT lark_keep_base(HPIdenGuid, %1) FROM HpdanUnit WHERE UnitBasic = 1").arg(target));
        acc.execNative(QStringLiteral("UPDATE Hpdan SET %1 = lark_base_price(IdenGuid)%2 "
                                      "WHERE %1 IS NOT coalesce(lark_base_price(IdenGuid), %1)")
                           .arg(target, cost(QStringLiteral("lark_base_price(Hpdan.IdenGuid)"))));
    } else {
        // The listed keys lead: each finds its rows by index.
        const db::Variant json(QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)));
        changed = acc.execNative(
            QStringLiteral("UPDATE HpdanUnit SET %1 = lark_price_step(HpdanUnit.%2, HpdanUnit.%1) FROM json_each(?1) k "
                           "WHERE HpdanUnit.HPIdenGuid = k.value")
                .arg(target, source),
            {json});
        acc.execNative(QStringLiteral("UPDATE Hpdan SET %1 = u.%1%2 FROM json_each(?1) k, HpdanUnit u WHERE Hpdan.IdenGuid = k.value "
                                      "AND u.HPIdenGuid = Hpdan.IdenGuid AND u.UnitBasic = 1 AND Hpdan.%1 IS NOT u.%1")
                           .arg(target, cost(QStringLiteral("u.") + target)),
                       {json});
    }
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
    registry.storeHooks().connectionSetup.push_back(installGoodsBarcodeChecks);
    registry.addFunction(QStringLiteral("QmCheckUseState_HpUnit"), 2, QStringLiteral("nvarchar"), unitUseState);
    registry.addProcedure(QStringLiteral("QmHpdanAdjustPrice"), adjustPrice);
    registry.addProcedure(QStringLiteral("QmHpdanAdjustDiscount"), adjustDiscount);
}

}  // namespace sql
