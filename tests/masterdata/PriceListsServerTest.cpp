// The price lists, the goods settings per warehouse and per customer
// category against a real larksrv with the demo firm.
#include "MasterDataSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridQm.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "masterdata/Item_GysPriceFR.h"
#include "masterdata/Item_KhPriceFr.h"
#include "masterdata/Item_KhTypeHpFr.h"
#include "masterdata/Item_PriceHpFR.h"
#include "platform/ui/Exceptions.h"
#include "support/WhenShown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

using mdtest::MasterData;
using mdtest::errorOf;
using mdtest::shown;
using mdtest::startEditing;

// The list refuses Append until ChoosePartner has named a customer; after that it holds the prices
// of that customer alone. The refusal has to be tested first, while no customer is chosen yet.
TEST_F(MasterData, CustomerPriceListTakesGoodsOnlyForAChosenCustomer)
{
    auto *list = open<TItem_KhPrice>(QStringLiteral("Item_KhPrice"));
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("Price_Kh"));
    startEditing(list);
    // With no customer the list may still be closed. It is opened here so that the error caught
    // next comes from the missing customer and not from a closed data set.
    if (!list->SqlItem->Active())
        list->SqlItem->Open();
    EXPECT_EQ(errorOf([&] { list->SqlItem->Append(); }), QStringLiteral("请先选择要设置价格资料的客户!"));
    // Clears whatever the refused Append left pending before ChoosePartner loads the customer's
    // rows.
    list->SqlItem->Cancel();

    list->ChoosePartner(QStringLiteral("K001"));
    ASSERT_EQ(list->PartnerCode(), QStringLiteral("K001"));
    ASSERT_TRUE(list->SqlItem->Active());
    // The count rests on the demo firm's data, so a new price or delivery for K001 there changes
    // it.
    EXPECT_EQ(list->SqlItem->RecordCount(), 14) << "the prices of K001 only: 12 agreed, 2 more its deliveries set";
    list->SqlItem->First();
    // The right number of rows could still belong to several customers, so the customer code of
    // every row is checked too.
    for (; !list->SqlItem->Eof(); list->SqlItem->Next())
        EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("ItemBh")).asString(), QStringLiteral("K001"));
}

// With "&S指定销价" the picked goods take the price of the customer's price
// kind; a kind that names no price leaves it.
TEST_F(MasterData, CustomerPriceListFillsThePriceOfTheCustomersKind)
{
    // Each case pairs a price kind with the HpdanEx column it should read: kind 13 takes D_SJDN
    // and kind 2 takes D_SJ2. Kind 7 names no column, so the price of the new row is expected to
    // stay 0.
    const struct {
        const char *customer;
        int kind;
        const char *column;  // nullptr: no price
    } cases[] = {{"K003", 13, "D_SJDN"}, {"K004", 7, nullptr}, {"K005", 2, "D_SJ2"}};
    for (const auto &c : cases) {
        // The kind is stored before the list opens and the customer is chosen, so the list finds
        // the new kind when it reads the customer.
        ExecSQL(QStringLiteral("UPDATE Khdan SET PriceTypeXS=:P1 WHERE ItemBh=:P2"), {db::Variant(c.kind), db::Variant(QString::fromLatin1(c.customer))});
        auto *list = open<TItem_KhPrice>(QStringLiteral("Item_KhPrice"));
        // Must be ticked before the goods code is set: the price is filled in by that step, and
        // nothing later in the test would bring it.
        list->DBCheckBoxD_SJ->setChecked(true);
        startEditing(list);
        list->ChoosePartner(QLatin1String(c.customer));
        ASSERT_TRUE(list->SqlItem->Active()) << c.customer;
        list->SqlItem->Append();
        // Append alone already brings the customer's own columns into the new row, before any
        // goods are chosen.
        EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("PriceTypeXS")).asInteger(), c.kind) << "the customer's columns";
        // Setting the code does the work of picking goods: it also fills HpUnitName and D_SJ,
        // which are read next.
        list->SqlItem->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP004"));
        const QString unit = list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString();
        ASSERT_FALSE(unit.isEmpty()) << c.customer;
        // A price belongs to goods and unit together, so the expected value is looked up for HP004
        // in the very unit the list filled in. Reading it from the server keeps the test
        // independent of the demo prices.
        const double expected =
            c.column ? serverText(QStringLiteral("SELECT %1 FROM HpdanEx WHERE Hpbh='HP004' AND UnitName=:P1").arg(QLatin1String(c.column)),
                                  {unit})
                           .toDouble()
                     : 0;
        EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("D_SJ")).asFloat(), expected) << c.customer;
        list->SqlItem->Post();
        // Moving to the first record leaves the posted row, and a row is applied to the server
        // when it is left. Without this step the count below could miss it.
        list->SqlItem->First();
        EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Price_Kh WHERE ItemBh=:P1 AND Hpbh='HP004'"),
                             {db::Variant(QString::fromLatin1(c.customer))}),
                  QStringLiteral("1"));
        // The next case changes another customer and opens a list of its own, so nothing chosen
        // here carries over.
        delete list;
    }
}

// A file's rows update the customer's row of the same goods and unit, or
// add one; a file with goods that do not exist imports nothing and names
// every bad row.
TEST_F(MasterData, CustomerPriceImportIsAllOrNothing)
{
    QTemporaryDir dir;
    // Writes a file into the temporary directory and returns its full path. The QFile is closed by
    // its destructor as the lambda returns, so the text is on disk before ImportFile opens it.
    auto write = [&](const char *name, const char *text) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // HP006 in 罐 comes twice, so the later 6.5 must replace 5.5 in one row; the line without a
    // goods code is passed over; HP007 adds a second row. Four data lines thus end as two prices.
    const QString good = write("good.csv", "Hpbh,HpUnitName,D_SJ\nHP006,罐,5.5\n,,9\nHP006,罐,6.5\nHP007,瓶,3.25\n");
    const QString bad = write("bad.csv", "Hpbh,HpUnitName,D_SJ\nHP008,盒,1\nNOSUCH1,瓶,2\nNOSUCH2,瓶,3\n");
    auto *list = open<TItem_KhPrice>(QStringLiteral("Item_KhPrice"));
    startEditing(list);
    list->ChoosePartner(QStringLiteral("K006"));
    ASSERT_TRUE(list->SqlItem->Active());
    const int before = list->SqlItem->RecordCount();

    // The fields the file has are offered, all ticked; Cancel takes nothing.
    QStringList offered;
    // The handler has to be in place before ImportFile, which shows the dialog itself. When that
    // call returns, the handler has run and offered is filled.
    larktest::whenShown<TSysDataSetStruOrder>([&](TSysDataSetStruOrder &d) {
        // Each entry becomes its field name plus a sign for its tick, such as "D_SJ+" or "D_SJ-",
        // so one comparison covers names, order and ticks.
        for (int i = 0; i < d.CheckListBox->count(); ++i)
            offered << d.CheckListBox->item(i)->data(Qt::UserRole).toString()
                           + (d.CheckListBox->item(i)->checkState() == Qt::Checked ? u'+' : u'-');
        EXPECT_EQ(d.windowTitle(), QStringLiteral("导入数据的字段:"));
        d.QmBtnCancel->click();
    });
    list->ImportFile(good);
    EXPECT_EQ(offered, (QStringList{"Hpbh+", "HpUnitName+", "D_SJ+"}));
    EXPECT_EQ(list->SqlItem->RecordCount(), before);
    larktest::whenShown<TSysDataSetStruOrder>([](TSysDataSetStruOrder &d) { d.QmBtnOk->click(); });
    list->ImportFile(good);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ FROM Price_Kh WHERE ItemBh='K006' AND Hpbh='HP006' AND HpUnitName='罐'")).toDouble(), 6.5);
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ FROM Price_Kh WHERE ItemBh='K006' AND Hpbh='HP007' AND HpUnitName='瓶'")).toDouble(), 3.25);
    // HP006 and HP007 each add one row to the customer's list; the repeated HP006 line and the
    // blank one add none.
    EXPECT_EQ(list->SqlItem->RecordCount(), before + 2);

    // A field unticked is not taken.
    const QString cheaper = write("cheaper.csv", "Hpbh,HpUnitName,D_SJ\nHP006,罐,1.5\n");
    larktest::whenShown<TSysDataSetStruOrder>([](TSysDataSetStruOrder &d) {
        // The entry is found by the field name in its user data, so the test does not depend on
        // its position or on the text shown.
        for (int i = 0; i < d.CheckListBox->count(); ++i)
            if (d.CheckListBox->item(i)->data(Qt::UserRole).toString() == QLatin1String("D_SJ"))
                d.CheckListBox->item(i)->setCheckState(Qt::Unchecked);
        d.QmBtnOk->click();
    });
    list->ImportFile(cheaper);
    // The goods and unit match the stored row, so 1.5 would appear here if the unticked price were
    // still written.
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_SJ FROM Price_Kh WHERE ItemBh='K006' AND Hpbh='HP006' AND HpUnitName='罐'")).toDouble(), 6.5);

    // The dialog is answered OK for the bad file as well, so the refusal comes from its rows and
    // not from a cancelled choice.
    larktest::whenShown<TSysDataSetStruOrder>([](TSysDataSetStruOrder &d) { d.QmBtnOk->click(); });
    const QString error = errorOf([&] { list->ImportFile(bad); });
    EXPECT_TRUE(error.contains(QStringLiteral("第3行")) && error.contains(QStringLiteral("第4行"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("第2行")));
    // The good row of a refused file is not stored either, though it comes before the bad ones.
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM Price_Kh WHERE ItemBh='K006' AND Hpbh='HP008'")), QStringLiteral("0"));
}

// Supplier prices are kept in the unit of the goods record: choosing goods fills it in, and a unit
// typed afterwards gives way to it.
TEST_F(MasterData, SupplierPriceListTakesTheGoodsUnitOnly)
{
    auto *list = open<TItem_GysPrice>(QStringLiteral("Item_GysPrice"));
    startEditing(list);
    list->ChoosePartner(QStringLiteral("G002"));
    ASSERT_TRUE(list->SqlItem->Active());
    list->SqlItem->Append();
    list->SqlItem->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP010"));
    // The expected unit is read from the goods record, so the test follows the demo data.
    const QString unit = serverText(QStringLiteral("SELECT HpUnit FROM Hpdan WHERE Hpbh='HP010'"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString(), unit);
    // This proves something only as long as the own unit of HP010 is not 箱.
    list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).setText(QStringLiteral("箱"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString(), unit) << "typed units are not taken";
    list->SqlItem->FieldByName(QStringLiteral("D_Price")).setValue(db::Variant(4.4));
    list->SqlItem->Post();
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT D_Price FROM Price_Gys WHERE ItemBh='G002' AND Hpbh='HP010'")).toDouble(), 4.4);
}

// The copy from another warehouse inserts what the target lacks and
// overwrites the ticked columns of what both have; rows of the target the
// source lacks stay.
TEST_F(MasterData, WarehouseSettingsCopyFromAnotherWarehouse)
{
    // One HpPrice row without its warehouse. Goods code and unit together identify it, and the
    // three numbers are the columns a copy may carry.
    struct Row {
        const char *hpbh, *unit;
        double cksx, d_sj0, d_sj1;
    };
    // In the first case HP001 takes D_SJ0 3 but keeps 9 and 7, and HP002 is inserted with 4 alone,
    // its limit of 60 left behind as 0. In the second the unit tells rows apart: HP001 in 瓶 takes
    // 70 and 2.5 and keeps 1, while HP001 in 箱 is inserted as 5, 0, 31.
    const struct {
        const char *name;
        std::vector<const char *> ticked;
        std::vector<Row> source, target, result;
    } cases[] = {
        {"retail price only", {"D_SJ0"},
         {{"HP001", "瓶", 50, 3, 0}, {"HP002", "瓶", 60, 4, 0}},
         {{"HP001", "瓶", 9, 1, 7}, {"HP005", "罐", 0, 8, 0}},
         {{"HP001", "瓶", 9, 3, 7}, {"HP002", "瓶", 0, 4, 0}, {"HP005", "罐", 0, 8, 0}}},
        {"limit and a unit of its own", {"CKSX", "D_SJ1"},
         {{"HP001", "箱", 5, 30, 31}, {"HP001", "瓶", 70, 2, 2.5}},
         {{"HP001", "瓶", 1, 1, 1}},
         {{"HP001", "瓶", 70, 1, 2.5}, {"HP001", "箱", 5, 0, 31}}},
    };
    for (const auto &c : cases) {
        // Rows of the demo firm or of the previous case would upset the count, so both warehouses
        // start empty.
        ExecSQL(QStringLiteral("DELETE FROM HpPrice WHERE Ckbh IN ('CK01','CK02')"));
        auto insert = [](const char *ckbh, const Row &r) {
            ExecSQL(QStringLiteral("INSERT INTO HpPrice (Ckbh, Hpbh, HpUnitName, CKSX, D_SJ0, D_SJ1) VALUES (:P1,:P2,:P3,:P4,:P5,:P6)"),
                    {db::Variant(QString::fromLatin1(ckbh)), db::Variant(QString::fromLatin1(r.hpbh)), db::Variant(QString::fromUtf8(r.unit)),
                     db::Variant(r.cksx), db::Variant(r.d_sj0), db::Variant(r.d_sj1)});
        };
        for (const Row &r : c.source)
            insert("CK01", r);
        for (const Row &r : c.target)
            insert("CK02", r);
        auto *list = open<TItem_PriceHp>(QStringLiteral("Item_PriceHp"));
        list->ChooseWarehouse(QStringLiteral("CK02"));
        // CK01 is the source and the warehouse chosen above is the target; the source code is set
        // directly instead of being picked in the window.
        list->SImportCkbh = QStringLiteral("CK01");
        // The boxes are found by object name, "DBCheckBox" plus the column, so every column in
        // ticked needs a box named that way.
        for (const char *box : c.ticked)
            list->findChild<QCheckBox *>(QStringLiteral("DBCheckBox") + QLatin1String(box))->setChecked(true);
        // The click writes the copy to the server itself; no Post or move follows before the rows
        // are read back.
        list->QmBtnImportClick(list->QmBtnImport);
        // The loop below looks only at expected rows, so the count is what catches a surplus one.
        EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpPrice WHERE Ckbh='CK02'")).toInt(), int(c.result.size())) << c.name;
        for (const Row &r : c.result) {
            const QString where = QStringLiteral(" FROM HpPrice WHERE Ckbh='CK02' AND Hpbh='%1' AND HpUnitName='%2'")
                                      .arg(QLatin1String(r.hpbh), QString::fromUtf8(r.unit));
            EXPECT_DOUBLE_EQ(serverText(QStringLiteral("SELECT CKSX") + where).toDouble(), r.cksx) << c.name << r.hpbh << r.unit;
            EXPECT_DOUBLE_EQ(serverText(QStringLiteral("SELECT D_SJ0") + where).toDouble(), r.d_sj0) << c.name << r.hpbh << r.unit;
            EXPECT_DOUBLE_EQ(serverText(QStringLiteral("SELECT D_SJ1") + where).toDouble(), r.d_sj1) << c.name << r.hpbh << r.unit;
        }
        EXPECT_TRUE(shown(boxes, QStringLiteral("数据导入完成！"))) << c.name;
        delete list;
    }
}

// Walks through the refusals in the order the import checks them: no target, no source, source
// equal to target, no column ticked. Each step puts right just the one before it, so the next
// message can appear.
TEST_F(MasterData, WarehouseSettingsRefuseABadCopyAndStayReadOnlyWithoutAWarehouse)
{
    // The target starts empty, so the counts of 0 and 1 below come from this test alone.
    ExecSQL(QStringLiteral("DELETE FROM HpPrice WHERE Ckbh='CK02'"));
    auto *list = open<TItem_PriceHp>(QStringLiteral("Item_PriceHp"));
    startEditing(list);
    EXPECT_FALSE(list->DBCheckBoxEditState->isChecked()) << "no warehouse: no editing";
    EXPECT_TRUE(shown(boxes, QStringLiteral("请先选择要设置的仓库!")));
    EXPECT_TRUE(list->QmEvent->QmReadOnly);
    EXPECT_EQ(errorOf([&] { list->QmBtnIMP1Click(list->QmBtnIMP1); }), QStringLiteral("请先选择要设置的仓库"));

    list->ChooseWarehouse(QStringLiteral("CK02"));
    EXPECT_EQ(errorOf([&] { list->QmBtnImportClick(list->QmBtnImport); }), QStringLiteral("选择要导入的仓库"));
    // The lower case shows that warehouse codes are compared without regard to case: ck02 is still
    // the target CK02.
    list->SImportCkbh = QStringLiteral("ck02");
    EXPECT_EQ(errorOf([&] { list->QmBtnImportClick(list->QmBtnImport); }), QStringLiteral("请选择其他仓库！"));
    list->SImportCkbh = QStringLiteral("CK03");
    EXPECT_EQ(errorOf([&] { list->QmBtnImportClick(list->QmBtnImport); }), QStringLiteral("请选择要导入的项目 ！"));
    list->DBCheckBoxD_SJ0->setChecked(true);
    // All checks pass now and only the question is left; answered No, it must leave the target
    // empty.
    answer = ui::IDNO;
    list->QmBtnImportClick(list->QmBtnImport);
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpPrice WHERE Ckbh='CK02'")), QStringLiteral("0"));

    // Picked goods bring their unit and prices.
    startEditing(list);
    // The same switch that was refused above succeeds once a warehouse is chosen.
    ASSERT_TRUE(list->DBCheckBoxEditState->isChecked());
    list->SqlItem->Append();
    list->SqlItem->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP001"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("Ckbh")).asString(), QStringLiteral("CK02"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("D_SJ0")).asFloat(), 2.02);
    // A new unit prices the row again, from the HpdanEx row of that unit.
    list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).setText(QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("D_SJ0")).asFloat(),
                     serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='箱'")).toDouble());
    list->SqlItem->Post();
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT count(*) FROM HpPrice WHERE Ckbh='CK02'")), QStringLiteral("1"));
}

// Goods for a customer category follow the pattern of the customer prices, with the category in
// place of the customer and the price taken from D_SJ0 of the unit.
TEST_F(MasterData, CategoryGoodsNeedACategoryAndTakeTheUnitsRetailPrice)
{
    auto *list = open<TItem_KhTypeHP>(QStringLiteral("Item_KhTypeHP"));
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("HPKhType"));
    startEditing(list);
    if (!list->SqlItem->Active())
        list->SqlItem->Open();
    EXPECT_EQ(errorOf([&] { list->SqlItem->Append(); }), QStringLiteral("请先选择要设置的客户类别!"));
    list->SqlItem->Cancel();

    // The column and the value that a new row takes are set separately, so Append writes "001-"
    // into LbType_Kh.
    list->STypeFieldName = QStringLiteral("LbType_Kh");
    list->STypeValue = QStringLiteral("001-");
    list->DBEditLbType->setText(QStringLiteral("批发客户"));
    list->SqlItem->Append();
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("LbType_Kh")).asString(), QStringLiteral("001-"));
    list->SqlItem->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP001"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("D_SJ")).asFloat(), 2.02);
    list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).setText(QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(list->SqlItem->FieldByName(QStringLiteral("D_SJ")).asFloat(),
                     serverText(QStringLiteral("SELECT D_SJ0 FROM HpdanEx WHERE Hpbh='HP001' AND UnitName='箱'")).toDouble());
    // HP001 has no unit 吨, so the field keeps 箱 without raising an error.
    list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).setText(QStringLiteral("吨"));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("HpUnitName")).asString(), QStringLiteral("箱")) << "not a unit of the goods";
    list->SqlItem->Post();
    list->SqlItem->First();
    // The unit stored is the last one accepted, not the last one typed.
    EXPECT_EQ(serverText(QStringLiteral("SELECT HpUnitName FROM HPKhType WHERE LbType_Kh='001-' AND Hpbh='HP001'")), QStringLiteral("箱"));
}
