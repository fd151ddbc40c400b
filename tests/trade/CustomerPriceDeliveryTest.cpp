// A customer's own price set in the sale price list is the price a new
// sales delivery line to that customer gets, by the customer's price
// tracing: the agreed price (201) or the specified price (209).

#include "SalesTestSupport.h"

#include "masterdata/Item_KhPriceFr.h"

#include <QCheckBox>

using namespace salestest;

TEST_F(SalesServer, TheCustomersPriceFromThePriceListPricesANewDeliveryLine)
{
    const struct {
        const char *customer;
        int priceTrace;
        const char *hpbh;
        const char *column;  // the price list's column the user types
        double price;
    } cases[] = {
        {"K001", 201, "HP020", "D_Price", 12.34},
        {"K001", 201, "HP005", "D_Price", 7.77},  // beside the demo row of another unit
        {"K002", 209, "HP006", "D_SJ", 4.56},
    };
    billtest::BoxAnswers boxes(ui::IDYES);
    for (const auto &c : cases) {
        const QString customer = QLatin1String(c.customer), hpbh = QLatin1String(c.hpbh);
        ExecSQL(QStringLiteral("UPDATE Khdan SET PriceTrace=:P1 WHERE ItemBh=:P2"), {c.priceTrace, customer});
        const TMainCommand *command = FindMainCommand(QStringLiteral("NItem_KhPrice"));
        ASSERT_NE(command, nullptr);
        ASSERT_TRUE(OpenMainCommand(*command));
        auto *list = qobject_cast<TItem_KhPrice *>(QmApplication->GetForm(nullptr, QStringLiteral("Item_KhPrice")));
        ASSERT_NE(list, nullptr);
        if (!list->DBCheckBoxEditState->isChecked())
            list->DBCheckBoxEditState->click();
        list->ChoosePartner(customer);
        ASSERT_TRUE(list->SqlItem->Active());
        TDataSetQm *prices = list->SqlItem;
        // The goods code names the same unit here as on the delivery.
        prices->Append();
        prices->FieldByName(QStringLiteral("Hpbh")).setText(hpbh);
        const QString unit = prices->FieldByName(QStringLiteral("HpUnitName")).asString();
        ASSERT_FALSE(unit.isEmpty()) << c.hpbh;
        prices->FieldByName(QLatin1String(c.column)).setValue(db::Variant(c.price));
        prices->Post();
        prices->First();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT %1 AS V FROM Price_Kh WHERE ItemBh=:P1 AND Hpbh=:P2 AND HpUnitName=:P3")
                                   .arg(QLatin1String(c.column)),
                               {customer, hpbh, unit}),
                         c.price);
        delete list;

        TBillXS *form = openByCommand("NBillXs", "BillXS");
        ASSERT_NE(form, nullptr);
        salestest::typeInto(form->DBEditItembh, customer);
        ASSERT_EQ(form->SqlMaster->FieldByName(QStringLiteral("PriceTrace")).asInteger(), c.priceTrace);
        enterLine(*form, hpbh, 1);
        ASSERT_EQ(form->SqlDetail->FieldByName(QStringLiteral("HpUnitName")).asString(), unit) << c.hpbh;
        EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(), c.price) << c.customer << " " << c.hpbh;
        delete form;
    }
    // The agreed price was agreed against today's level: no question about a moved level.
    for (const QString &t : boxes.texts)
        EXPECT_FALSE(t.contains(QStringLiteral("上次"))) << t.toStdString();
}

// A customer priced by its level alone is not touched by the list.
TEST_F(SalesServer, ACustomerPricedByItsLevelIgnoresTheAgreedPrice)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    ExecSQL(QStringLiteral("UPDATE Price_Kh SET D_Price=99 WHERE ItemBh='K012' AND Hpbh='HP001'"));
    TBillXS *form = openByCommand("NBillXs", "BillXS");
    ASSERT_NE(form, nullptr);
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K012"));
    enterLine(*form, QStringLiteral("HP001"), 1);
    const QString unit = form->SqlDetail->FieldByName(QStringLiteral("HpUnitName")).asString();
    EXPECT_DOUBLE_EQ(form->SqlDetail->FieldByName(QStringLiteral("D_DJ")).asFloat(),
                     value(QStringLiteral("SELECT D_SJ1 AS V FROM HpdanEx WHERE Hpbh='HP001' AND UnitName=:P1"), {unit}));
    delete form;
}
