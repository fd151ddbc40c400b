// Member cards and coupons. Top-ups and points changes move a member's
// balance through the triggers of KHVIPSave; what a sales bill spends and
// earns on a card is posted with the bill (MemberPosting). A till's scan is
// answered in one call.
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"

#include <sqlite3.h>

namespace sql {

namespace {

db::FieldDef answerField(const char *name, db::FieldType type)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.size = type == db::FieldType::Blob ? 0 : 50;
    return f;
}

// A mobile number belongs to one member: the issuing window refuses a
// member's mobile that a record has already, but two tills registering the
// same new member at once would each find none. The write lock holds the
// rule for them, with the window's words; a member saved again with his own
// mobile is his.
void installOneMemberAMobile(sqlite3 *db)
{
    sqlite3_exec(db,
                 "CREATE TEMP TRIGGER IF NOT EXISTS lark_member_mobile_insert BEFORE INSERT ON main.Khdan "
                 "WHEN NEW.ItemType = 8 AND NEW.SJ <> '' AND EXISTS (SELECT 1 FROM main.Khdan k WHERE k.SJ = NEW.SJ) "
                 "BEGIN SELECT RAISE(ABORT, '已经有会员使用此手机号！'); END; "
                 "CREATE TEMP TRIGGER IF NOT EXISTS lark_member_mobile_update BEFORE UPDATE OF SJ, ItemType ON main.Khdan "
                 "WHEN NEW.ItemType = 8 AND NEW.SJ <> '' AND (NEW.SJ IS NOT OLD.SJ OR NEW.ItemType IS NOT OLD.ItemType) "
                 "AND EXISTS (SELECT 1 FROM main.Khdan k WHERE k.SJ = NEW.SJ AND k.IdenGuid <> NEW.IdenGuid) "
                 "BEGIN SELECT RAISE(ABORT, '已经有会员使用此手机号！'); END;",
                 nullptr, nullptr, nullptr);
}

}  // namespace

void registerRetailRules(ProcedureRegistry &registry)
{
    registry.storeHooks().connectionSetup.push_back(installOneMemberAMobile);
    // A code scanned at a till (Ckbh, Code, HpUnitName, Range, PanelCkbh):
    // its goods units as GetHpdanUnit gives them for every warehouse, and,
    // when the code names exactly one unit of one goods, that goods' stock
    // in the till's warehouse (GetHpdanInven), its promotion for the range
    // (GetActiveSpecial) and the stock panel of PanelCkbh (GetBillInven):
    // one row, each answer the encoded packet its own call would give.
    registry.addProcedure(QStringLiteral("GetTillScan"), [](ProcContext &cx, const std::vector<db::Variant> &a) {
        expectArgs(a, 5, 5, "GetTillScan");
        const QString ckbh = textArg(a, 0), code = textArg(a, 1), unit = textArg(a, 2), range = textArg(a, 3),
                      panel = textArg(a, 4);
        AccountSet &acc = cx.account;
        db::DataPacket p;
        p.fields = {answerField("Hpbh", db::FieldType::WideString), answerField("UnitName", db::FieldType::WideString),
                    answerField("Units", db::FieldType::Blob), answerField("Stock", db::FieldType::Blob),
                    answerField("Special", db::FieldType::Blob), answerField("Panel", db::FieldType::Blob)};
        const QByteArray units = acc.procedureEncoded(QStringLiteral("GetHpdanUnit"), {QString(), code, unit}, cx.session);
        const db::DataPacket found = db::decodePacket(units);
        const int hpbhAt = found.fieldIndex(QStringLiteral("Hpbh")), unitAt = found.fieldIndex(QStringLiteral("UnitName"));
        std::vector<db::Variant> row = {db::Variant(), db::Variant(), db::Variant(units), db::Variant(), db::Variant(),
                                        db::Variant()};
        if (found.rows.size() == 1 && hpbhAt >= 0 && unitAt >= 0) {
            const QString hpbh = found.rows[0][size_t(hpbhAt)].toString().trimmed();
            const QString unitName = found.rows[0][size_t(unitAt)].toString().trimmed();
            row[0] = db::Variant(hpbh);
            row[1] = db::Variant(unitName);
            row[3] = db::Variant(acc.procedureEncoded(QStringLiteral("GetHpdanInven"), {ckbh, hpbh}, cx.session));
            row[4] = db::Variant(
                acc.procedureEncoded(QStringLiteral("GetActiveSpecial"), {ckbh, hpbh, unitName, range}, cx.session));
            row[5] = db::Variant(acc.procedureEncoded(QStringLiteral("GetBillInven"), {panel, hpbh}, cx.session));
        }
        p.rows.push_back(std::move(row));
        return std::optional<db::DataPacket>(std::move(p));
    });
}

}  // namespace sql
