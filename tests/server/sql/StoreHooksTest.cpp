// The store reaches the business rules only through the hooks they register:
// opened with a registry that has none, an account set keeps what it is given
// as written; opened with the server's own, the same writes are checked and
// posted as the rules say.
#include "SqlFixture.h"
#include "support/DeltaRecords.h"

#include <functional>

namespace {

using larktest::column;
using larktest::deleted;

class StoreHooksTest : public SqlFixture {
protected:
    double number(sql::AccountSet &acc, const QString &sqliteSql)
    {
        const db::DataPacket p = acc.selectNative(sqliteSql);
        return p.rows.empty() ? 0 : p.rows[0][0].toDouble();
    }
    QString text(sql::AccountSet &acc, const QString &sqliteSql)
    {
        const db::DataPacket p = acc.selectNative(sqliteSql);
        return p.rows.empty() ? QString() : p.rows[0][0].toString();
    }

    // A client's apply that deletes one goods record.
    static sql::DeltaToApply goodsDeleted(const QString &hpbh)
    {
        sql::DeltaToApply d;
        d.dataAlias = QStringLiteral("Hpdan");
        d.commandText = QStringLiteral("SELECT Hpbh FROM Hpdan");
        d.keyField = QStringLiteral("Hpbh,");
        d.delta.fields = {column("Hpbh", db::FieldType::WideString, "Hpdan")};
        d.delta.records = {deleted({db::Variant(hpbh)})};
        return d;
    }
};

TEST_F(StoreHooksTest, WithoutTheRulesTheStoreKeepsWhatItIsGivenAndWithThemTheRulesDecide)
{
    const QString stocked = text(*account, QStringLiteral("SELECT Hpbh FROM Inventory WHERE S_KCSL <> 0 ORDER BY Hpbh LIMIT 1"));
    const QString line = text(*account, QStringLiteral("SELECT m.IdenGuid FROM XSMx m JOIN XS h ON h.IdenGuid = m.BillGuid "
                                                       "WHERE h.ISOK = 1 AND h.IdenGuid NOT IN (SELECT JHNOID FROM XSSKMx) "
                                                       "ORDER BY m.IdenCol LIMIT 1"));
    ASSERT_FALSE(stocked.isEmpty());
    ASSERT_FALSE(line.isEmpty());
    const QString lineStock = QStringLiteral(
        "SELECT i.S_KCSL FROM Inventory i JOIN XSMx m ON m.Hpbh = i.Hpbh AND m.Ckbh = i.Ckbh WHERE m.IdenGuid = '%1'")
                                  .arg(line);

    struct Case {
        const char *name;
        std::function<void(sql::AccountSet &)> write;
        // What the rules say of it: refused with this message, or (empty) done and posted.
        const char *refusal;
        // Whether the account set holds the write as it was given and
        // nothing followed from it: what the store alone does.
        std::function<bool(sql::AccountSet &)> asWritten;
    };
    const double stockBefore = number(*account, lineStock);
    const Case cases[] = {
        {"a void bill is audited",
         [](sql::AccountSet &acc) {
             acc.execute(QStringLiteral("UPDATE XS SET UserVoid = 'SYSTEM', IsAuditing = 1 WHERE BillNo = 'XS202612120001'"), {});
         },
         "已经作废",
         [this](sql::AccountSet &acc) {
             return text(acc, QStringLiteral("SELECT UserVoid FROM XS WHERE BillNo = 'XS202612120001'")) == QLatin1String("SYSTEM");
         }},
        {"an account option takes a value outside its choices",
         [](sql::AccountSet &acc) {
             acc.execute(QStringLiteral("INSERT INTO QmAccountOption (OptionName, zdrbh, OptionValue) VALUES ('BillXSJEType', '', '7')"), {});
         },
         "不在可选的范围内",
         [this](sql::AccountSet &acc) {
             return text(acc, QStringLiteral("SELECT OptionValue FROM QmAccountOption WHERE OptionName = 'BillXSJEType' "
                                             "AND zdrbh = ''")) == QLatin1String("7");
         }},
        {"goods with stock are deleted",
         [&](sql::AccountSet &acc) { acc.applyUpdates({goodsDeleted(stocked)}); },
         "还有库存，不能删除",
         [&, this](sql::AccountSet &acc) {
             return number(acc, QStringLiteral("SELECT COUNT(*) FROM Hpdan WHERE Hpbh = '%1'").arg(stocked)) == 0;
         }},
        // A sale no receipt settled: a settled one refuses the change itself.
        {"a posted sale's line sells one more",
         [&](sql::AccountSet &acc) {
             acc.execute(QStringLiteral("UPDATE XSMx SET S_SL = S_SL + 1, S_SLUnit = S_SLUnit + 1 WHERE IdenGuid = '%1'").arg(line), {});
         },
         "",
         [&, this](sql::AccountSet &acc) { return number(acc, lineStock) == stockBefore; }},
    };

    account.reset();

    const sql::ProcedureRegistry none{};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const sql::ProcedureRegistry *registry : {&none, &sql::standardProcedures()}) {
            QTemporaryDir folder;
            QString error;
            ASSERT_TRUE(initFreshDataFolder(folder.path(), &error)) << error.toStdString();
            const auto acc = sql::AccountSet::open(folder.path(), QStringLiteral("LarkData"), *registry);
            if (registry == &none) {
                EXPECT_NO_THROW(c.write(*acc));
                EXPECT_TRUE(c.asWritten(*acc));
                continue;
            }
            try {
                c.write(*acc);
                EXPECT_STREQ(c.refusal, "") << "not refused";
            } catch (const sql::SqlError &e) {
                EXPECT_TRUE(*c.refusal && e.message().contains(QString::fromUtf8(c.refusal))) << e.message().toStdString();
            }
            EXPECT_FALSE(c.asWritten(*acc));
        }
    }
}

}  // namespace
