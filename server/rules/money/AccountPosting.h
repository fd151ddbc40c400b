#pragma once

#include "server/store/NativeSql.h"

#include <QString>

namespace sql {

// The money a posted bill moves on the settlement accounts: the movement
// `Item_Account.J_JE` (and with it the balance `J_JESUM` = `J_QCJE` + `J_JE`)
// of each money account (type below 10) the bill names. What it posted is
// kept in lark_account_posting (the account's ItemBh, the signed amount), so
// un-posting takes back exactly that. Which bill moves what:
// server/schema/README.md.
class AccountPosting {
public:
    explicit AccountPosting(StatementCache &statements) : m_sql(statements) {}
    AccountPosting(const AccountPosting &) = delete;
    AccountPosting &operator=(const AccountPosting &) = delete;

    // Takes back what the bill's postings moved on accounts.
    void unpost(const QString &billGuid);
    // Posts the bill of the header table; call only while its state posts.
    // Throws SqlError for an account that does not exist.
    void post(const QString &table, const QString &billGuid);

private:
    bool hasBillAcc();
    double lineTotal(const QString &header, const char *column, const QString &billGuid);
    void move(const QString &billGuid, const QString &accName, double amount, const QString &what);

    NativeSql m_sql;
    int m_hasBillAcc = -1;
};

}  // namespace sql
