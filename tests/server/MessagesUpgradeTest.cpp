// An account set keeps the message texts it was made with in its own table.
// Windows added since then ask for keys the table lacks and would show the
// key itself; the upgrade (larksrv --init over the folder) adds the shipped
// rows the set lacks and leaves the firm's own wording of the others.
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "support/LarkServerProcess.h"

#include <gtest/gtest.h>

namespace {

QString message(sql::AccountSet &acc, const QString &key)
{
    const db::DataPacket p = acc.selectNative(QStringLiteral("SELECT ObjC2052 FROM QmMessages WHERE ObjID = ?"), {db::Variant(key)});
    return p.rows.empty() ? QString() : p.rows[0][0].toString();
}

}  // namespace

TEST(MessagesUpgrade, MissingMessagesAreAddedAndTheFirmsWordingIsKept)
{
    larktest::LarkServerProcess made;
    ASSERT_EQ(made.init(), QString());
    const QString data = made.dataDir();
    // A till message added lately, one from the delivery's own file, and one
    // the firm reworded.
    const QString till = QStringLiteral("BillPosBill1"), delivery = QStringLiteral("QmBillData_Hint07");
    const QString reworded = QStringLiteral("BillXS1");
    QString shippedTill, shippedDelivery;
    {
        auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
        shippedTill = message(*acc, till);
        shippedDelivery = message(*acc, delivery);
        ASSERT_FALSE(shippedTill.isEmpty());
        ASSERT_FALSE(shippedDelivery.isEmpty());
        ASSERT_FALSE(message(*acc, reworded).isEmpty());
        acc->execNative(QStringLiteral("DELETE FROM QmMessages WHERE ObjID IN (?, ?)"), {db::Variant(till), db::Variant(delivery)});
        acc->execNative(QStringLiteral("UPDATE QmMessages SET ObjC2052 = '本店的说法' WHERE ObjID = ?"), {db::Variant(reworded)});
        ASSERT_TRUE(message(*acc, till).isEmpty());
    }
    larktest::LarkServerProcess upgrade(data);
    ASSERT_EQ(upgrade.init(), QString());
    auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
    EXPECT_EQ(message(*acc, till), shippedTill);
    EXPECT_EQ(message(*acc, delivery), shippedDelivery);
    EXPECT_EQ(message(*acc, reworded), QStringLiteral("本店的说法"));
    const db::DataPacket dup = acc->selectNative(QStringLiteral("SELECT count(*) FROM QmMessages WHERE ObjID = ?"), {db::Variant(till)});
    EXPECT_EQ(dup.rows[0][0].toInt(), 1);
}
