/*
 * Checks the rules by which the master data lists number their codes, build their SQL and choose
 * fields, folders and tables from an alias or class name. Values go in and strings, flags or field
 * names come out, so no server or window is involved. For numbering, ItemMaxCodeSQL builds the
 * query for the highest code, ItemNumericMaxSQL turns such a query into a numeric one, and
 * ItemNextCode counts on from the result. SQL is compared as exact text, so even a changed space
 * or letter case fails a test.
 */
#include "documents/QmItemDataRules.h"

#include <gtest/gtest.h>

// Only the digits at the end count up. Padding absorbs a carry, as in HP-0999 to HP-1000, while
// 999 has none and grows to 1000. A code that does not end in a digit, or an empty one, yields an
// empty string: there is no next code to offer.
TEST(QmItemDataRules, NextCodeKeepsPrefixAndWidth)
{
    const struct {
        const char *maximum, *next;
    } cases[] = {
        {"A009", "A010"}, {"HP-0999", "HP-1000"}, {"999", "1000"}, {"0007", "0008"}, {"0099", "0100"},
        {"9", "10"},      {"X12Y", ""},           {"", ""},         {"G001", "G002"}, {"ABC", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemNextCode(QString::fromUtf8(c.maximum)), QString::fromUtf8(c.next)) << c.maximum;
}

// As text "99" sorts above "100", so a maximum of plain digits has to be sought again as a number.
// Padded codes such as "0099" sort correctly as text and do not count as numeric here.
TEST(QmItemDataRules, NumericMaximumIsComparedAsANumber)
{
    const struct {
        const char *maximum;
        bool numeric;
    } cases[] = {{"99", true}, {"100", true}, {"0099", false}, {"1.5", false}, {"A1", false}, {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(ItemMaxIsNumeric(QString::fromUtf8(c.maximum)), c.numeric) << c.maximum;
    // The query already has a WHERE, so the conditions are joined to it with "and". ISNUMERIC
    // accepts a lone '.', '+' or '-', which is why these are ruled out by name.
    EXPECT_EQ(ItemNumericMaxSQL(QStringLiteral("SELECT Max(ItemBh) FROM Gysdan WHERE Gysdan.ItemType<4"), QStringLiteral("ItemBh")),
              QStringLiteral("SELECT Max(CAST(ItemBh AS Float)) FROM Gysdan WHERE Gysdan.ItemType<4 and ItemBh not in "
                             "('.','+','-') and ISNUMERIC(ItemBh)=1"));
    // Without a WHERE in the query the same conditions open one.
    EXPECT_EQ(ItemNumericMaxSQL(QStringLiteral("SELECT Max(ColorBh) FROM Item_Color"), QStringLiteral("ColorBh")),
              QStringLiteral("SELECT Max(CAST(ColorBh AS Float)) FROM Item_Color WHERE ColorBh not in ('.','+','-') and "
                             "ISNUMERIC(ColorBh)=1"));
}

// The table passed in is Gysdan for every row; the alias changes only the WHERE. Suppliers (below
// 4) and carriers (4) share a table and are numbered apart, and an alias without a scope, such as
// Item_Color, searches the whole table.
TEST(QmItemDataRules, MaximumCodeScopeByAlias)
{
    const struct {
        const char *alias, *sql;
    } cases[] = {
        {"Gysdan", "SELECT Max(ItemBh) FROM Gysdan WHERE Gysdan.ItemType<4"},
        {"Gysdan9", "SELECT Max(ItemBh) FROM Gysdan WHERE Gysdan.ItemType=4"},
        {"Khdan", "SELECT Max(ItemBh) FROM Gysdan WHERE Khdan.ItemType in (5,6) and Khdan.ItemBh<>'POS8866'"},
        {"KhVIPEx", "SELECT Max(ItemBh) FROM Gysdan WHERE Khdan.ItemType=8"},
        {"HpdanItemEdit5", "SELECT Max(ItemBh) FROM Gysdan WHERE HpCalcTypeBase=5"},
        {"Item_Color", "SELECT Max(ItemBh) FROM Gysdan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ItemMaxCodeSQL(QStringLiteral("ItemBh"), QStringLiteral("Gysdan"), QLatin1String(c.alias), QStringLiteral("5")),
                  QString::fromUtf8(c.sql))
            << c.alias;
}

TEST(QmItemDataRules, ListsByNameAndClass)
{
    // The general class takes the list name itself as alias. A class with its own list gives an
    // empty alias for its plain name, and for a name with a suffix the part after "Item_":
    // ITEM_GYSDAN9 becomes Gysdan9.
    EXPECT_EQ(ItemDataAliasOf(QStringLiteral("TQmItemData"), QStringLiteral("Item_Color")), QStringLiteral("Item_Color"));
    EXPECT_EQ(ItemDataAliasOf(QStringLiteral("TItem_Gysdan"), QStringLiteral("ITEM_GYSDAN")), QString());
    EXPECT_EQ(ItemDataAliasOf(QStringLiteral("TItem_Gysdan"), QStringLiteral("ITEM_GYSDAN9")), QStringLiteral("Gysdan9"));

    // Aliases match in any letter case, as GYSDAN and item_color show. An empty name means the
    // list has a code field only; both empty means no primary fields are known.
    const struct {
        const char *alias, *cls, *code, *name;
    } fields[] = {
        {"HpdanItemEdit3", "TItem_Hpdan", "Hpbh", "Hpmc"}, {"GYSDAN", "TItem_Gysdan", "ItemBh", "Itemmc"},
        {"Khdan", "TItem_Khdan", "ItemBh", "Itemmc"},       {"Rydan", "TItem_Rydan", "Rybh", "rymc"},
        {"item_color", "TQmItemData", "ColorBh", ""},       {"Item_Size", "TQmItemData", "SizeBh", ""},
        {"Item_HpBrand", "TQmItemData", "", ""},          {"KhdanQcPartner", "TItem_KhdanQc", "ItemBh", "Itemmc"},
        {"GysdanQcPartner", "TItem_GysdanQc", "ItemBh", "Itemmc"},
    };
    for (const auto &f : fields) {
        const TItemPrimaryFields p = ItemPrimaryFields(QLatin1String(f.alias), QLatin1String(f.cls));
        EXPECT_EQ(p.Code, QLatin1String(f.code)) << f.alias;
        EXPECT_EQ(p.Name, QLatin1String(f.name)) << f.alias;
    }

    // The folder ends in a backslash, so a file name can follow directly. Carriers share the
    // customers' folder.
    EXPECT_EQ(ItemFileDirectory(QStringLiteral("HpdanItemEdit")), QStringLiteral("Product Files\\"));
    EXPECT_EQ(ItemFileDirectory(QStringLiteral("Gysdan9")), QStringLiteral("Customer Files\\"));
    EXPECT_EQ(ItemFileDirectory(QStringLiteral("Item_Color")), QStringLiteral("Other Files\\"));
    EXPECT_EQ(ItemDuplicateTable(QStringLiteral("HpdanItemEdit5")), QStringLiteral("Hpdan"));
    EXPECT_EQ(ItemDuplicateTable(QStringLiteral("KhVIPInfo")), QStringLiteral("Khdan"));
    EXPECT_EQ(ItemDuplicateTable(QStringLiteral("Gysdan9")), QStringLiteral("Gysdan"));
}

TEST(QmItemDataRules, DuplicateLookupAndStoppedRows)
{
    const TItemPrimaryFields gys{QStringLiteral("ItemBh"), QStringLiteral("Itemmc")};
    // With the flag false the code must match exactly, and a quote in it is doubled. The IdenGuid
    // condition keeps a record from being reported as its own duplicate.
    EXPECT_EQ(ItemDuplicateSQL(gys, QStringLiteral("GYSDAN"), false, QStringLiteral("G'1"), QStringLiteral("{A}")),
              QStringLiteral("SELECT ItemBh,Itemmc From GYSDAN WHERE ItemBh = 'G''1' and IdenGuid<>'{A}'"));
    // With the flag true the name is searched for anywhere in other names.
    EXPECT_EQ(ItemDuplicateSQL(gys, QStringLiteral("GYSDAN"), true, QStringLiteral("娃哈哈"), QStringLiteral("{A}")),
              QStringLiteral("SELECT ItemBh,Itemmc From GYSDAN WHERE Itemmc Like '%娃哈哈%' and IdenGuid<>'{A}'"));
    // Goods are filtered by the value 9 and other lists by 1; the table prefix appears only when a
    // table is given.
    EXPECT_EQ(ItemStopUseWhere(QStringLiteral("HpdanItemEdit"), QStringLiteral("Hpdan")), QStringLiteral("Hpdan.StopUse<>9"));
    EXPECT_EQ(ItemStopUseWhere(QStringLiteral("GYSDAN"), QString()), QStringLiteral("StopUse<>1"));
    // BZ_01 is chosen although BZ_02 stands before it, and numbered fields such as BZ_02 and BZ_19
    // alone give no memo field.
    EXPECT_EQ(ItemMemoField({QStringLiteral("ItemBh"), QStringLiteral("BZ_02"), QStringLiteral("BZ_01")}), QStringLiteral("BZ_01"));
    EXPECT_EQ(ItemMemoField({QStringLiteral("BZ_12"), QStringLiteral("BZ_Gysdan")}), QStringLiteral("BZ_Gysdan"));
    EXPECT_EQ(ItemMemoField({QStringLiteral("BZ_02"), QStringLiteral("BZ_19")}), QString());
    EXPECT_TRUE(ItemListOpenToWarehouseUser(QStringLiteral("item_khdan")));
    EXPECT_FALSE(ItemListOpenToWarehouseUser(QStringLiteral("Item_Gysdan")));
}
