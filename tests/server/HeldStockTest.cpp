// Stock held by bills being edited, against the real larksrv: set (not
// added) per client, bill kind and line, seen by the other clients, and gone
// when the bill is saved or cancelled, when the client logs out, loses its
// connection or stays idle past the session time-out. And two clients saving
// the same bill: the second is refused and nothing is lost.
#include "BillClient.h"

#include "platform/remote/RemoteTestSupport.h"
#include "support/ServerSuite.h"

using larktest::Bill;
using larktest::BillClient;
using larktest::newBill;

namespace {

class HeldStock : public larktest::ServerSuite {
protected:
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer();
    }
};

// The bill window's call when a line's quantity changes: the line's change
// against its stored quantity.
void hold(BillClient &c, const QString &line, double qty, const QString &kind = QStringLiteral("XS"))
{
    c.execute(QStringLiteral("Execute QmUpdateKcCur '%1', '%2', 'CK01', 'HP001', '', '', %3, '%4'")
                  .arg(c.clientId(), kind)
                  .arg(qty)
                  .arg(line));
}

void holdRag(BillClient &c, const QString &line, const QString &rag, double qty)
{
    c.execute(QStringLiteral("Execute QmUpdateKcCurRag '%1', 'XS', '%2', 'CK01', 'HP001', '01', 'S', %3, '%4', 0")
                  .arg(c.clientId(), line)
                  .arg(qty)
                  .arg(rag));
}

double heldBy(BillClient &reader, const QString &client)
{
    return reader.number(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) + 1000 * (SELECT COUNT(*) FROM InventoryCurRag "
                                        "WHERE ClientID = '%1') FROM InventoryCur WHERE ClientID = '%1'")
                             .arg(client));
}

// What the stock panel shows as held by open bills.
double panelHeld(BillClient &c)
{
    const db::DataPacket p = c.select(QStringLiteral("Execute GetBillInven 'CK01', 'HP001'"));
    const int col = p.fieldIndex(QStringLiteral("S_KCSLCur"));
    double held = 0;
    for (const auto &r : p.rows)
        held += r[size_t(col)].toDouble();
    return held;
}

bool releasedWithin(BillClient &reader, const QString &client, int ms)
{
    return remotetest::waitUntil([&] { return heldBy(reader, client) == 0; }, ms);
}

}  // namespace

TEST_F(HeldStock, SetPerLineSeenByOthersReleasedOnSaveAndLogout)
{
    BillClient a(port), b(port);
    const QString line1 = larktest::newGuid(), line2 = larktest::newGuid();
    hold(a, line1, 5);
    hold(a, line1, 3);  // the line's whole change: set, not added
    hold(a, line2, 2);
    EXPECT_EQ(heldBy(b, a.clientId()), 5);
    EXPECT_EQ(panelHeld(b), 5);
    hold(a, line2, 0);  // back to its stored quantity
    EXPECT_EQ(heldBy(b, a.clientId()), 3);
    // The same line in another kind of bill is another row.
    hold(a, line1, 4, QStringLiteral("ZC"));
    EXPECT_EQ(heldBy(b, a.clientId()), 7);

    // The stock check of B's save counts what A holds.
    b.execute(QStringLiteral("Execute QmUpdateKcTmp '%1', 'CK01', 'HP001', '', '', '', '', %2, 0, NULL")
                  .arg(b.clientId())
                  .arg(b.number(QStringLiteral("SELECT sum(S_KCSL) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP001'")) - 5));
    const db::DataPacket warn = b.select(QStringLiteral("Execute QmUpdateKcTmp2 '%1', 'XSMX'").arg(b.clientId()));
    ASSERT_EQ(warn.rows.size(), 1u);
    EXPECT_EQ(warn.rows[0][size_t(warn.fieldIndex(QStringLiteral("S_KCSLCur")))].toDouble(), 7);
    EXPECT_EQ(warn.rows[0][size_t(warn.fieldIndex(QStringLiteral("S_KCSL2")))].toDouble(), -2);
    b.execute(QStringLiteral("DELETE FROM InventoryTmp WHERE ClientId = '%1'").arg(b.clientId()));

    // Saving or cancelling a bill releases what its kind held, as the window asks.
    a.execute(QStringLiteral("Delete From InventoryCur where ClientID='%1' and BillType='XS'\r\n"
                             "Delete From InventoryCurRag Where ClientID='%1' and BillType='XS'")
                  .arg(a.clientId()));
    EXPECT_EQ(heldBy(b, a.clientId()), 4);

    // Logging out releases the rest, colour/size rows too.
    holdRag(a, line1, larktest::newGuid(), 2);
    EXPECT_EQ(heldBy(b, a.clientId()), 1004);
    a.call(QStringLiteral("QmLoginSrv"), QStringLiteral("Logout"));
    EXPECT_EQ(heldBy(b, a.clientId()), 0);
}

TEST_F(HeldStock, AClientThatDisconnectsWithoutSavingHoldsNothing)
{
    BillClient reader(port);
    QString gone;
    {
        BillClient a(port);
        gone = a.clientId();
        hold(a, larktest::newGuid(), 6);
        holdRag(a, larktest::newGuid(), larktest::newGuid(), 1);
        ASSERT_EQ(heldBy(reader, gone), 1006);
        a.channel().disconnectChannel();  // the client crashed or lost its line
    }
    EXPECT_TRUE(releasedWithin(reader, gone, 60000));
}

// A server whose sessions end after three idle seconds: short enough to wait
// for, long enough that a busy machine does not end a session between two of
// its own calls.
class HeldStockExpiry : public larktest::FreshServerTest
{
protected:
    QStringList serverArgs() const override { return {QStringLiteral("--session-timeout"), QStringLiteral("3")}; }
};

// A session that stays idle past the server's session time-out ends, and
// its held stock with it.
TEST_F(HeldStockExpiry, AnIdleSessionReleasesItsHeldStock)
{
    remotetest::ensureApp();
    BillClient a(port);
    const QString idle = a.clientId();
    hold(a, larktest::newGuid(), 9);
    // Another client keeps asking; the idle one says nothing.
    BillClient reader(port);
    ASSERT_EQ(heldBy(reader, idle), 9);
    EXPECT_TRUE(releasedWithin(reader, idle, 60000));
}

namespace {

Bill savedSale(BillClient &c)
{
    Bill b = newBill("BillXS", "XS", {{"Ckbh", "CK01"}, {"ItemBh", "K001"}});
    b.line({{"Hpbh", "HP001"}, {"HpUnitName", "个"}, {"HpUnitRate", 1.0}, {"S_SLUnit", 3.0}, {"S_SL", 3.0},
            {"D_DJ", 10.0}, {"J_JE", 30.0}, {"J_JEZK", 30.0}, {"J_JEHS", 30.0}});
    c.save(b);
    return b;
}

// One line's quantity changed from `from` to `to`, and the header's remark.
void changeLine(BillClient &c, const Bill &b, double from, double to, const QString &oldRemark, const QString &remark)
{
    const QString line = b.children.front().rows.front()[1].second.toString();
    db::DataDelta header;
    header.fields = {larktest::column("IdenGuid", db::FieldType::WideString, "XS"),
                     larktest::column("BZ_XS", db::FieldType::WideString, "XS")};
    header.records.push_back(larktest::modified({b.guid, oldRemark}, {b.guid, remark}));
    db::DataDelta lines;
    lines.fields = {larktest::column("IdenGuid", db::FieldType::WideString, "XSMx"),
                    larktest::column("S_SLUnit", db::FieldType::Float, "XSMx"),
                    larktest::column("S_SL", db::FieldType::Float, "XSMx")};
    lines.records.push_back(larktest::modified({line, from, from}, {line, to, to}));
    c.apply(b, {{QStringLiteral("XS"), header}, {QStringLiteral("XSMx"), lines}});
}

}  // namespace

TEST_F(HeldStock, TwoClientsSavingTheSameBill)
{
    BillClient a(port), b(port);
    const QString stockSql = QStringLiteral("SELECT sum(S_KCSL) FROM Inventory WHERE Ckbh = 'CK01' AND Hpbh = 'HP001'");
    const double before = a.number(stockSql);
    Bill bill = savedSale(a);
    EXPECT_EQ(a.number(stockSql), before - 3);

    // Both opened the bill with 3 on its line; A saves 4 first.
    changeLine(a, bill, 3, 4, QString(), QStringLiteral("甲改"));
    const QString refused = larktest::failureMessage([&] { changeLine(b, bill, 3, 5, QString(), QStringLiteral("乙改")); });
    EXPECT_TRUE(refused.contains(QStringLiteral("Record not found or changed by another user"))) << refused.toStdString();
    // A's save stands whole, B's is gone whole, and the stock follows A's bill.
    const QString where = QStringLiteral(" WHERE IdenGuid = '%1'").arg(bill.guid);
    EXPECT_EQ(a.select(QStringLiteral("SELECT BZ_XS FROM XS") + where).rows[0][0].toString(), QStringLiteral("甲改"));
    EXPECT_EQ(a.number(QStringLiteral("SELECT sum(S_SL) FROM XSMx WHERE BillGuid = '%1'").arg(bill.guid)), 4);
    EXPECT_EQ(a.number(stockSql), before - 4);

    // B, having read the bill again, saves over A's version.
    changeLine(b, bill, 4, 5, QStringLiteral("甲改"), QStringLiteral("乙改"));
    EXPECT_EQ(a.number(stockSql), before - 5);
    // A deleting the version it read is refused as well; the bill stays posted.
    const QString deleteRefused = larktest::failureMessage([&] {
        db::DataDelta d;
        d.fields = {larktest::column("IdenGuid", db::FieldType::WideString, "XSMx"),
                    larktest::column("S_SL", db::FieldType::Float, "XSMx")};
        d.records.push_back(larktest::deleted({bill.children.front().rows.front()[1].second, 4.0}));
        a.apply(bill, {{QStringLiteral("XSMx"), d}});
    });
    EXPECT_TRUE(deleteRefused.contains(QStringLiteral("Record not found or changed by another user")))
        << deleteRefused.toStdString();
    EXPECT_EQ(a.number(stockSql), before - 5);
    a.remove(bill);
    EXPECT_EQ(a.number(stockSql), before);
}
