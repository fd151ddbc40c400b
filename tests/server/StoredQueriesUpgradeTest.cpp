// An account set made before the queries counted what posted keeps the query
// definitions it was made with in its own tables. larksrv --init over its
// folder (the upgrade) writes the shipped definitions over those of the data
// sets whose older form counted drafts, consignment or void bills, keeps
// each data set's identity (its conditions stay linked), leaves a firm's own
// data sets alone, and does it once: a definition edited after the upgrade
// stays as the firm left it.
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "support/LarkServerProcess.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

QString text(sql::AccountSet &acc, const QString &sql, const QString &arg)
{
    const db::DataPacket p = acc.selectNative(sql, {db::Variant(arg)});
    return p.rows.empty() ? QString() : p.rows[0][0].toString();
}

int number(sql::AccountSet &acc, const QString &sql, const QString &arg = {})
{
    const db::DataPacket p = acc.selectNative(sql, arg.isNull() ? std::vector<db::Variant>{} : std::vector<db::Variant>{db::Variant(arg)});
    return p.rows.empty() ? -1 : p.rows[0][0].toInt();
}

// Rows the stored definition of DataSet answers for the delivery UPG-DRAFT.
int draftRows(sql::AccountSet &acc, const QString &dataSet)
{
    const QString stored = text(acc, QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName = ?"), dataSet);
    const db::DataPacket p = acc.getRecords(stored, {});
    const int column = p.fieldIndex(QStringLiteral("BillNo"));
    int n = 0;
    for (const auto &row : p.rows)
        n += column >= 0 && row[size_t(column)].toString() == QLatin1String("UPG-DRAFT") ? 1 : 0;
    return n;
}

const QString kInfo = QStringLiteral("SELECT DBSQL FROM QmDBSetInfo WHERE DbName = ?");

}  // namespace

TEST(StoredQueriesUpgrade, OlderDefinitionsAreRewrittenOnceAndTheFirmsOwnAreKept)
{
    larktest::LarkServerProcess made;
    ASSERT_EQ(made.init(), QString());
    const QString data = made.dataDir();

    QString shippedXsmx, shippedHistory;
    QString guid;
    int conditions = 0;
    {
        auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
        shippedXsmx = text(*acc, kInfo, QStringLiteral("QyXSMX"));
        shippedHistory = text(*acc, kInfo, QStringLiteral("ViewHistoryXS"));
        ASSERT_TRUE(shippedXsmx.contains(QLatin1String("lark_posted")));
        ASSERT_TRUE(shippedHistory.contains(QLatin1String("lark_posted")));
        guid = text(*acc, QStringLiteral("SELECT IdenGuid FROM QmDBSetInfo WHERE DbName = ?"), QStringLiteral("QyXSMX"));
        conditions = number(*acc, QStringLiteral("SELECT count(*) FROM QmDBSetQuery WHERE DbSetIdenGuid = ?"), guid);
        ASSERT_GT(conditions, 0);

        // The file as an older server left it: the definitions of the time,
        // the serial query's columns of the time, no record of revisions,
        // and a firm's own query.
        acc->execNative(QStringLiteral("DROP TABLE lark_revised_queries"));
        for (const auto &[name, clause, old] : {std::tuple{"QyXSMX", "XSAll.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND XSAll.IsDepute=0",
                                                           "XSAll.UserVoid=''"},
                                                std::tuple{"ViewHistoryXS",
                                                           "XSAll.IdenGuid IN (SELECT BillGuid FROM lark_posted) AND XSAll.IsDepute=0",
                                                           "XSAll.UserVoid=''"},
                                                std::tuple{"XSOrderState", "XS.IdenGuid IN (SELECT BillGuid FROM lark_posted)", "XS.UserVoid=''"},
                                                std::tuple{"XSTHSELECTXS", "XS.IdenGuid IN (SELECT BillGuid FROM lark_posted)",
                                                           "XS.UserVoid='' and XS.ISOK=1"},
                                                std::tuple{"JHTHSELECTJH", "JH.IdenGuid IN (SELECT BillGuid FROM lark_posted)",
                                                           "JH.UserVoid='' and JH.ISOK=1"},
                                                std::tuple{"XSSelectOrder", "XSOrder.UserVoid='' and XSOrder.ISOK=1", "XSOrder.UserVoid=''"},
                                                std::tuple{"QyJhFkOrder", "JHOrder.UserVoid='' and JHOrder.ISOK=1", "JHOrder.UserVoid=''"},
                                                std::tuple{"XSSelectPick", "XSPick.UserVoid='' and XSPick.ISOK=1", "XSPick.UserVoid=''"},
                                                std::tuple{"DrawHpSelectPdMachining", "PDMachining.UserVoid='' AND PDMachining.ISOK=1",
                                                           "PDMachining.UserVoid=''"},
                                                std::tuple{"QyPDMachiningMx", "PDMachining.UserVoid='' AND PDMachining.ISOK=1",
                                                           "PDMachining.UserVoid=''"},
                                                std::tuple{"BillPdMachStockSelectDrawHpMx", "DrawHp.IdenGuid IN (SELECT BillGuid FROM lark_posted)",
                                                           "DrawHp.UserVoid=''"}}) {
            ASSERT_EQ(acc->execNative(QStringLiteral("UPDATE QmDBSetInfo SET DBSQL = replace(DBSQL, ?, ?) WHERE DbName = ?"),
                                      {db::Variant(QLatin1String(clause)), db::Variant(QLatin1String(old)),
                                       db::Variant(QLatin1String(name))}),
                      1);
            ASSERT_FALSE(text(*acc, kInfo, QLatin1String(name)).contains(QLatin1String("lark_posted"))) << name;
        }
        acc->execNative(QStringLiteral("DELETE FROM QmDBSetStru WHERE DBName = 'StockFlowSil' AND Col_Name IN ('BillNaName', 'BillNaID')"));
        acc->execNative(QStringLiteral("INSERT INTO QmDBSetStru (DBName, Col_ID, Col_Name, Col_Caption, Col_Width, Col_VisibleInGrid, "
                                       "Col_Readonly) VALUES ('StockFlowSil', 7, 'BillNaID', '单据类型', 90, 1, 1)"));
        acc->execNative(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBSQL) VALUES ('MyDeliveries', '我的出货', "
                                       "'SELECT XS.BillNo FROM XS WHERE XS.UserVoid=''''')"));
        // A delivery kept as a draft: the older definitions count it.
        acc->execute(QStringLiteral("INSERT INTO XS (IdenGuid, BillNo, NDate, BillNaID, Ckbh, ItemBh, ISOK, IsDepute) VALUES "
                                    "('{9D000000-0000-0000-0000-000000000001}', 'UPG-DRAFT', '2027-03-01 10:00:00', 3, 'CK01', 'K001', 0, 0);"
                                    "INSERT INTO XSMx (IdenGuid, BillGuid, Hpbh, HpUnitName, HpUnitRate, Ckbh, S_SLUnit, S_SL, D_DJ, J_JE, "
                                    "J_JEZK, J_JEHS) VALUES ('{9D000000-0000-0000-0000-000000000002}', "
                                    "'{9D000000-0000-0000-0000-000000000001}', 'HP001', '瓶', 1, 'CK01', 38, 38, 2, 76, 76, 76)"),
                     {});
        EXPECT_EQ(draftRows(*acc, QStringLiteral("QyXSMX")), 1);
        EXPECT_EQ(draftRows(*acc, QStringLiteral("ViewHistoryXS")), 1);
        EXPECT_EQ(draftRows(*acc, QStringLiteral("XSOrderState")), 1);
    }

    larktest::LarkServerProcess upgrade(data);
    ASSERT_EQ(upgrade.init(), QString());
    {
        auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
        EXPECT_EQ(text(*acc, kInfo, QStringLiteral("QyXSMX")), shippedXsmx);
        EXPECT_EQ(text(*acc, kInfo, QStringLiteral("ViewHistoryXS")), shippedHistory);
        EXPECT_EQ(draftRows(*acc, QStringLiteral("QyXSMX")), 0);
        EXPECT_EQ(draftRows(*acc, QStringLiteral("ViewHistoryXS")), 0);
        EXPECT_EQ(draftRows(*acc, QStringLiteral("XSOrderState")), 0);
        // The return pick lists offer the posted bills again, not those saved and waiting for their audit;
        // the order lists the orders in force, not drafts.
        for (const char *name : {"XSTHSELECTXS", "JHTHSELECTJH", "BillPdMachStockSelectDrawHpMx"})
            EXPECT_TRUE(text(*acc, kInfo, QLatin1String(name)).contains(QLatin1String("lark_posted"))) << name;
        for (const char *name : {"XSSelectOrder", "QyJhFkOrder", "XSSelectPick", "DrawHpSelectPdMachining", "QyPDMachiningMx"})
            EXPECT_TRUE(text(*acc, kInfo, QLatin1String(name)).contains(QLatin1String(".ISOK=1"))) << name;
        // The same data set, its conditions still under it.
        EXPECT_EQ(text(*acc, QStringLiteral("SELECT IdenGuid FROM QmDBSetInfo WHERE DbName = ?"), QStringLiteral("QyXSMX")), guid);
        EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM QmDBSetQuery WHERE DbSetIdenGuid = ?"), guid), conditions);
        // The serial query's columns are the shipped ones, each once.
        EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName = 'StockFlowSil' AND Col_Name = 'BillNaName' "
                                              "AND Col_VisibleInGrid = 1")),
                  1);
        EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName = 'StockFlowSil' AND Col_Name = 'BillNaID' "
                                              "AND Col_VisibleInGrid = 0")),
                  1);
        EXPECT_EQ(number(*acc, QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName = 'StockFlowSil' "
                                              "AND (DbSetIdenGuid IS NULL OR DbSetIdenGuid <> "
                                              "(SELECT IdenGuid FROM QmDBSetInfo WHERE DbName = 'StockFlowSil'))")),
                  0);
        EXPECT_EQ(text(*acc, kInfo, QStringLiteral("MyDeliveries")), QStringLiteral("SELECT XS.BillNo FROM XS WHERE XS.UserVoid=''"));

        // The firm changes a revised definition after the upgrade.
        acc->execNative(QStringLiteral("UPDATE QmDBSetInfo SET DBSQL = DBSQL || ' ORDER BY XSAll.NDate' WHERE DbName = 'QyXSMX'"));
    }
    ASSERT_EQ(upgrade.init(), QString());
    {
        auto acc = sql::AccountSet::open(data, QStringLiteral("LarkData"), sql::standardProcedures());
        EXPECT_EQ(text(*acc, kInfo, QStringLiteral("QyXSMX")), shippedXsmx + QStringLiteral(" ORDER BY XSAll.NDate"));
    }
}
