#include "server/rules/masterdata/InUseChecks.h"

#include "server/sql/SqlError.h"
#include "server/store/NativeSql.h"

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace sql {

namespace {

// A table whose rows name the deleted record: Column holds its key (or, with
// Prefix, a key below the deleted category's); Where narrows what counts.
struct TUse {
    const char *table;
    const char *column;
    bool prefix = false;
    const char *where = "";
};

struct TRule {
    const char *table;
    const char *key;
    const char *message;  // %1: the key
    std::vector<TUse> uses;
};

const std::vector<TRule> &rules()
{
    static const std::vector<TRule> r = {
        {"Gysdan", "ItemBh", "供应商%1已有单据，不能删除！",
         {{"JH", "ItemBh"}, {"JHTH", "ItemBh"}, {"JHOrder", "ItemBh"}, {"JhQuote", "ItemBh"}, {"JHFK", "ItemBh"},
          {"JHAdj", "ItemBh"}, {"WasteBookGys", "ItemBh"}}},
        {"Gysdan", "IdenGuid", "供应商已有期初应付，不能删除！", {{"GysdanQc", "GysIdenGuid"}}},
        {"Khdan", "ItemBh", "客户%1已有单据，不能删除！",
         {{"XS", "ItemBh"}, {"XSTH", "ItemBh"}, {"XSOrder", "ItemBh"}, {"XSQuote", "ItemBh"}, {"XSPick", "ItemBh"},
          {"XSSK", "ItemBh"}, {"XSAdj", "ItemBh"}, {"WasteBook", "ItemBh"}}},
        {"Hpdan", "Hpbh", "货品%1还有库存，不能删除！", {{"Inventory", "Hpbh", false, "S_KCSL <> 0"}}},
        {"Hpdan", "Hpbh", "货品%1已有单据明细，不能删除！",
         {{"JHMx", "Hpbh"}, {"JHTHMx", "Hpbh"}, {"JHOrderMx", "Hpbh"}, {"JhQuoteMx", "Hpbh"}, {"XSMx", "Hpbh"},
          {"XSTHMx", "Hpbh"}, {"XSOrderMx", "Hpbh"}, {"XSQuoteMx", "Hpbh"}, {"XSPickMx", "Hpbh"}, {"ZCMx", "Hpbh"},
          {"JHAdjMx", "Hpbh"}, {"XSAdjMx", "Hpbh"}, {"InventoryQc", "Hpbh"}}},
        {"HpType", "Key_", "类别%1下还有货品，不能删除！", {{"Hpdan", "LbType_Hp", true}}},
        {"GysType", "Key_", "类别%1下还有供应商，不能删除！", {{"Gysdan", "LbType_Gys", true}}},
        {"KhType", "Key_", "类别%1下还有客户，不能删除！", {{"Khdan", "LbType_Kh", true}}},
        {"AreaType", "Key_", "区域%1下还有客户或供应商，不能删除！",
         {{"Khdan", "AreaTypeKey", true}, {"Gysdan", "AreaTypeKey", true}}},
        {"Item_Dept", "Key_", "部门%1下还有员工，不能删除！", {{"RydanMx", "Dept", true}}},
        {"CkType", "Key_", "仓库%1还有库存，不能删除！", {{"Inventory", "Ckbh", true, "S_KCSL <> 0"}}},
        {"CkType", "Key_", "仓库%1已有单据，不能删除！",
         {{"JH", "Ckbh", true}, {"JHTH", "Ckbh", true}, {"XS", "Ckbh", true}, {"XSTH", "Ckbh", true}, {"ZC", "Ckbh", true}}},
    };
    return r;
}

bool hasColumn(NativeSql &native, const QString &table, const QString &column)
{
    return native
        .row(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
             {db::Variant(table), db::Variant(column)})
        .has_value();
}

bool used(NativeSql &native, const TUse &use, const QString &key)
{
    const QString table = QLatin1String(use.table), column = QLatin1String(use.column);
    if (!hasColumn(native, table, column))
        return false;
    QString sql = QStringLiteral("SELECT 1 FROM \"%1\" WHERE ").arg(table);
    QString value = key;
    if (use.prefix) {
        sql += QStringLiteral("\"%1\" LIKE ? ESCAPE '\\'").arg(column);
        value.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
        value += u'%';
    } else {
        sql += QStringLiteral("\"%1\" = ?").arg(column);
    }
    if (*use.where)
        sql += QStringLiteral(" AND ") + QLatin1String(use.where);
    sql += QStringLiteral(" LIMIT 1");
    return native.row(sql, {db::Variant(value)}).has_value();
}

}  // namespace

void RefuseDeleteInUse(sqlite3 *db, const QString &table, const std::function<db::Variant(const QString &)> &oldValue)
{
    std::optional<NativeSql> native;
    for (const TRule &rule : rules()) {
        if (table.compare(QLatin1String(rule.table), Qt::CaseInsensitive) != 0)
            continue;
        const db::Variant v = oldValue(QLatin1String(rule.key));
        const QString key = v.isNull() ? QString() : v.toString();
        if (key.trimmed().isEmpty())
            continue;
        if (!native)
            native.emplace(db);
        for (const TUse &use : rule.uses)
            if (used(*native, use, key))
                throw SqlError::userMessage(QString::fromUtf8(rule.message).arg(key));
    }
}

}  // namespace sql
