// The retail windows name their columns through handles: on a real larksrv
// with the demo firm every handle finds its column, in the data sets the
// windows open and in the queries of their own.
#include "retail/RetailSuite.h"

#include "retail/Item_KhdanCareFr.h"
#include "retail/Item_KhdanWarrFr.h"
#include "retail/Item_MsgFr.h"
#include "retail/Item_TelIncomingFr.h"
#include "retail/QmScalePluFr.h"
#include "retail/RetailTables.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace retailtest;

namespace {

class RetailColumns : public RetailSuite
{
};

// The names of the table's handles that find no column in the data set.
template<class Table> std::function<QStringList(const db::DataSet &)> missingOf()
{
    return [](const db::DataSet &ds) {
        Table table;
        table.Bind(ds);
        return fields::missing(table.all());
    };
}

// The queries the retail code opens into data sets of its own.
TEST_F(RetailColumns, EveryHandleOfARetailQueryFindsItsColumn)
{
    struct Case {
        const char *what;
        const char *sql;
        std::function<QStringList(const db::DataSet &)> missing;
    };
    const Case cases[] = {
        {"member with his shop's name", "SELECT KHVIPEx.*,CkType.Text as Ckmc From KHVIPEx LEFT JOIN CkType ON KHVipEx.Ckbh= CkType.Key_",
         [](const db::DataSet &ds) {
             retailtables::Member m;
             m.Bind(ds);
             fields::Text shop{"Ckmc"};
             shop.bind(ds);
             return fields::missing(m.all()) + fields::missing(std::tie(shop));
         }},
        {"card type", "Select *  From KhVipCardType Where StopUse=0", missingOf<retailtables::CardType>()},
        {"top-up row", "SELECT * FROM KHVIPSave Where 1=2", missingOf<retailtables::CardSave>()},
        {"goods unit", "SELECT Hpbh, Hpmc, Ggxh, HpUnit, UnitName, D_SJ0 From HpdanEx", missingOf<retailtables::GoodsUnit>()},
        {"register", "Select * FROM PosPC", missingOf<retailtables::Till>()},
        {"printer", "Select * FROM QmPrinter", missingOf<retailtables::Printer>()},
        {"message rule", "Select * FROM QmSMSTmp", missingOf<retailtables::MessageRule>()},
        {"customer visit", "Select * FROM KhdanCare", missingOf<retailtables::CustomerVisit>()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDataSetQm ds(nullptr, QStringLiteral("SQLColumns"));
        OpenSQL(QString::fromUtf8(c.sql), &ds);
        ASSERT_TRUE(ds.Active());
        EXPECT_EQ(c.missing(ds), QStringList());
    }
}

// The shared lists the till, the promotion and the scale list read names
// from.
TEST_F(RetailColumns, EveryHandleOfASharedListFindsItsColumn)
{
    const std::pair<const char *, std::function<QStringList(const db::DataSet &)>> lists[] = {
        {"SqlSales", missingOf<retailtables::Staff>()},
        {"SqlCkType", missingOf<retailtables::Shop>()},
    };
    for (const auto &[name, missing] : lists) {
        SCOPED_TRACE(name);
        TDataSetQm *list = SysDataSet(QLatin1String(name));
        ASSERT_NE(list, nullptr);
        if (!list->Active())
            list->Open();
        EXPECT_EQ(missing(*list), QStringList());
    }
}

// The lists and the visit window bind their rows as their data sets open.
TEST_F(RetailColumns, EveryHandleOfARetailListFindsItsColumn)
{
    auto open = [](auto *form, const char *formName) {
        PendingFormName = formName ? QString::fromLatin1(formName) : QString();
        std::unique_ptr<std::remove_pointer_t<decltype(form)>> w(CreateForm(form));
        w->show();
        QTest::qWait(10);
        EXPECT_TRUE(w->SqlItem->Active()) << w->metaObject()->className();
        return w;
    };
    {
        auto w = open(new TItem_Msg, nullptr);
        EXPECT_EQ(fields::missing(w->Row.all()), QStringList());
    }
    {
        auto w = open(new TItem_TelIncoming, nullptr);
        EXPECT_EQ(fields::missing(w->Call.all()), QStringList());
    }
    {
        auto w = open(new TItem_KhdanWarr, nullptr);
        EXPECT_EQ(fields::missing(w->Row.all()), QStringList());
    }
    {
        auto w = open(new TQmScalePlu, "QmScalePlu");
        EXPECT_EQ(fields::missing(w->Goods.all()), QStringList());
    }

    TDataSetQm bill(nullptr, QStringLiteral("SqlMaster"));
    ASSERT_EQ(OpenSQL(QStringLiteral("SELECT XS.IdenGuid, XS.ItemBh, Khdan.Itemmc FROM XS LEFT JOIN Khdan ON Khdan.ItemBh = XS.ItemBh "
                                     "WHERE XS.BillNo = 'XS202611200001'"),
                      &bill),
              1);
    std::unique_ptr<TItem_KhdanCare> care(CreateForm(new TItem_KhdanCare));
    care->SQLParent = &bill;
    Boxes boxes;
    care->show();
    QTest::qWait(10);
    ASSERT_TRUE(care->SQLCare->Active());
    EXPECT_EQ(fields::missing(care->Bill.all()), QStringList());
    EXPECT_EQ(fields::missing(care->Visit.all()), QStringList());
    care->SQLCare->CancelUpdatesEx(true);
}

}  // namespace
