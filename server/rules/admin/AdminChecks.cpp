#include "server/rules/admin/AdminChecks.h"

#include <QByteArray>

#include <sqlite3.h>

namespace sql {

namespace {

bool hasTable(sqlite3 *db, const char *name)
{
    sqlite3_stmt *st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                           &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

}  // namespace

void installAdminChecks(sqlite3 *db)
{
    // Triggers of each connection, not of the file: the initial rows and the
    // values an older version left are not checked (the dialog shows such a
    // value as its first key); only a new write must take a key. An empty
    // value is no choice but the option unset: the program reads its default.
    if (hasTable(db, "QmOptionCatalogue") && hasTable(db, "QmAccountOption")) {
        static const char *const kOutOfChoices =
            "new.zdrbh = '' AND coalesce(new.OptionValue, '') <> '' AND EXISTS (SELECT 1 FROM main.QmOptionCatalogue c WHERE c.OptionName = new.OptionName "
            "COLLATE NOCASE AND c.OptionKind = 'Choice' "
            "AND instr('|' || c.ChoiceKeys || '|', '|' || coalesce(new.OptionValue, '') || '|') = 0) "
            "BEGIN SELECT lark_bill_refuse('AccountOption_ValidChoice', '选项%s的值\"%s\"不在可选的范围内', "
            "new.OptionName, new.OptionValue); END";
        sqlite3_exec(db,
                     (QByteArray("CREATE TEMP TRIGGER lark_option_choice_insert BEFORE INSERT ON main.QmAccountOption WHEN ")
                      + kOutOfChoices)
                         .constData(),
                     nullptr, nullptr, nullptr);
        // A row written back as it stood is no new value.
        sqlite3_exec(db,
                     (QByteArray("CREATE TEMP TRIGGER lark_option_choice_update BEFORE UPDATE OF OptionValue ON "
                                 "main.QmAccountOption WHEN new.OptionValue IS NOT old.OptionValue AND ")
                      + kOutOfChoices)
                         .constData(),
                     nullptr, nullptr, nullptr);
    }
    // A serial narrower than the numbers already given would make a busy
    // day's numbers differ in length, so that they no longer sort in order.
    if (hasTable(db, "No_BillID") && hasTable(db, "lark_bill_numbers"))
        sqlite3_exec(db,
                     "CREATE TEMP TRIGGER lark_bill_serial_width BEFORE UPDATE OF BillNoLen ON main.No_BillID "
                     "WHEN length(new.BillNoLen) < length(old.BillNoLen) AND length(CAST((SELECT max(n.LastNo) FROM "
                     "main.lark_bill_numbers n WHERE n.BillTable = new.BillTable COLLATE NOCASE) AS TEXT)) "
                     "> length(new.BillNoLen) "
                     "BEGIN SELECT lark_bill_refuse('AccountOption_ValidBillNoLen', "
                     "'%s的流水号\"%s\"位数太少，已经使用的编号到了%s', new.BZTXT, new.BillNoLen, "
                     "(SELECT max(n.LastNo) FROM main.lark_bill_numbers n WHERE n.BillTable = new.BillTable COLLATE NOCASE)); END",
                     nullptr, nullptr, nullptr);
}

}  // namespace sql
