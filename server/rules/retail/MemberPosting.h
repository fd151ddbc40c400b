#pragma once

#include "server/store/NativeSql.h"

#include <QString>

namespace sql {

// What a posted sales bill does to its member's card: the stored value it
// spent (`J_FkVIP`) leaves the balance (`Khdan.J_VIPDec` up, `J_VIPJE`
// down), the points it earned (`JFAdd`) go to those added and those it used
// (`JFDec` + `JFDec9`) to those used, the difference to the balance
// (`JFSum`); a return takes them back. What it posted is kept in lark_member_posting, so un-posting takes
// back exactly that. A spend beyond the balance is refused: two tills
// spending one card at once cannot both take the last of it. A coupon a
// sale's line took (`ShopDisID`) is used (`QmCoupon.StopUse` 6) while the
// sale is posted; a coupon used by another bill is refused. A till's receipt
// (PS) earns its member's points here rather than at the till, so that every
// till and every correction of a receipt earns by the same rule.
class MemberPosting {
public:
    explicit MemberPosting(StatementCache &statements) : m_statements(statements), m_sql(statements) {}
    MemberPosting(const MemberPosting &) = delete;
    MemberPosting &operator=(const MemberPosting &) = delete;

    void unpost(const QString &billGuid);
    // Posts the bill of the header table with the sign of its open item
    // (+1 a sale, -1 a return); call only while its state posts.
    void post(const QString &table, const QString &billGuid, int sign);

private:
    QString columnsOf(const QString &table);
    bool hasColumn(const QString &table, const QString &column);
    void postCoupons(const QString &table, const QString &billGuid, const QString &billNo);
    // The points the receipt earns its member, written to its JFAdd; refuses
    // a card not yet issued where the registers ask for issued cards.
    double receiptPoints(const QString &billGuid, const NativeRow &bill);

    StatementCache &m_statements;
    NativeSql m_sql;
    QHash<QString, QString> m_columns;
};

}  // namespace sql
