#include "server/rules/goods/GoodsBarcodeChecks.h"

#include <QString>

#include <sqlite3.h>

namespace sql {

namespace {

// Where a barcode is stored: the goods record (its base unit), each unit
// row, and the further barcodes (those of a colour and size among them).
struct BarcodeHome {
    const char *table;
    const char *column;
    // The holders the window asks about, as a coalesce of "goods,unit"
    // texts; NEW is the row being written. A unit row is checked against
    // the further barcodes of other goods and every other unit; the goods record against
    // the same, but not against its own units: the base unit row mirrors it,
    // and which unit is the base may change in the same save. A further
    // barcode is checked against the other further barcodes and against the
    // units and goods records of other goods: a scanner finds goods by any of
    // them, and the list may carry its own goods' unit barcodes.
    const char *holders;
};

constexpr const char *kFurther =
    "(SELECT b.Hpbh || ',' || b.HpUnitName FROM main.HpdanBarcode b WHERE b.Barcode = NEW.%1 "
    "AND b.IdenGuid IS NOT NEW.IdenGuid LIMIT 1)";
// The barcode list holds each unit's own barcode as well, under the unit
// row's key at first; a unit row made again (its base unit generated anew)
// meets its old entry there under another key. So the goods record and its
// unit rows ask only about the barcodes of other goods.
constexpr const char *kFurtherOfOthers =
    "(SELECT b.Hpbh || ',' || b.HpUnitName FROM main.HpdanBarcode b WHERE b.Barcode = NEW.%1 "
    "AND b.HPIdenGuid IS NOT %2 LIMIT 1)";
constexpr const char *kOtherGoods =
    "(SELECT h.Hpbh || ',' || h.HpUnit FROM main.Hpdan h WHERE h.UnitBarcode = NEW.%1 AND h.IdenGuid <> %2 LIMIT 1)";
constexpr const char *kUnits =
    "(SELECT coalesce(h.Hpbh, '') || ',' || u.UnitName FROM main.HpdanUnit u LEFT JOIN main.Hpdan h "
    "ON h.IdenGuid = u.HPIdenGuid WHERE u.UnitBarcode = NEW.%1 AND %2 LIMIT 1)";

QString holders(const char *table, const QString &column)
{
    if (qstrcmp(table, "HpdanBarcode") == 0)
        return QStringLiteral("coalesce(%1, %2, %3)")
            .arg(QString::fromLatin1(kFurther).arg(column),
                 QString::fromLatin1(kUnits).arg(column, QStringLiteral("u.HPIdenGuid IS NOT NEW.HPIdenGuid")),
                 QString::fromLatin1(kOtherGoods).arg(column, QStringLiteral("NEW.HPIdenGuid")));
    const bool goods = qstrcmp(table, "Hpdan") == 0;
    const QString further = QString::fromLatin1(kFurtherOfOthers)
                                .arg(column, goods ? QStringLiteral("NEW.IdenGuid") : QStringLiteral("NEW.HPIdenGuid"));
    const QString units = QString::fromLatin1(kUnits).arg(
        column, goods ? QStringLiteral("u.HPIdenGuid <> NEW.IdenGuid") : QStringLiteral("u.IdenGuid <> NEW.IdenGuid"));
    const QString others =
        QString::fromLatin1(kOtherGoods).arg(column, goods ? QStringLiteral("NEW.IdenGuid") : QStringLiteral("NEW.HPIdenGuid"));
    return QStringLiteral("coalesce(%1, %2, %3)").arg(further, units, others);
}

thread_local int t_paused = 0;

void barcodesChecked(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, t_paused == 0);
}

}  // namespace

BarcodeChecksPaused::BarcodeChecksPaused() { ++t_paused; }
BarcodeChecksPaused::~BarcodeChecksPaused() { --t_paused; }

void installGoodsBarcodeChecks(sqlite3 *db)
{
    sqlite3_create_function(db, "lark_barcodes_checked", 0, SQLITE_UTF8, nullptr, barcodesChecked, nullptr, nullptr);
    // Read on each write: the option may change while the connection lives.
    const QString repeatAllowed = QStringLiteral(
        "EXISTS (SELECT 1 FROM main.QmAccountOption o WHERE o.OptionName = 'DeBarcodeRepeat' AND o.zdrbh = '' "
        "AND (o.OptionValue = '1' OR lower(o.OptionValue) = 'true'))");
    for (const auto &[table, column] : {std::pair{"Hpdan", "UnitBarcode"}, std::pair{"HpdanUnit", "UnitBarcode"},
                                        std::pair{"HpdanBarcode", "Barcode"}}) {
        const QString c = QString::fromLatin1(column);
        const QString held = holders(table, c);
        // A barcode kept as it was is never asked about: an account set may
        // hold duplicates from before, and its rows still save. The option
        // is read only once a holder is found: most rows have none.
        const QString refuse = QStringLiteral(
            "WHEN lark_barcodes_checked() AND NEW.%1 <> '' %2 AND %4 IS NOT NULL AND NOT %3 "
            "BEGIN SELECT lark_bill_refuse('TxItemData_Exist', '编号或名称已经存在：%s', %4 || ',' || NEW.%1); END; ");
        const QString sql =
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"lark_check_barcode_%1_insert\" BEFORE INSERT ON main.\"%1\" ")
                .arg(QLatin1String(table))
            + refuse.arg(c, QString(), repeatAllowed, held)
            + QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS \"lark_check_barcode_%1_update\" BEFORE UPDATE OF %2 ON main.\"%1\" ")
                  .arg(QLatin1String(table), c)
            + refuse.arg(c, QStringLiteral("AND NEW.%1 IS NOT OLD.%1").arg(c), repeatAllowed, held);
        const QByteArray u = sql.toUtf8();
        sqlite3_exec(db, u.constData(), nullptr, nullptr, nullptr);
    }
}

}  // namespace sql
