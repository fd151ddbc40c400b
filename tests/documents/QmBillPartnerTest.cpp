// A supplier typed into the purchase receipt's header on a real larksrv: the
// code or the name of one supplier takes it with its fields; a name two
// suppliers share, or a text no supplier has, opens the supplier list with
// the text as its search, and leaving that list leaves the header as it was.

#include "BillWindowSupport.h"

#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectFormFr.h"
#include "../components/TestApp.h"

#include <QUuid>

using namespace billtest;

namespace {

// A second supplier under the name of an existing one, added as the
// supplier list adds one.
void addSupplierNamedAs(const QString &code, const QString &sameNameAs)
{
    TDataSetQm suppliers(nullptr, QStringLiteral("Suppliers"));
    suppliers.setQmAlias(QStringLiteral("Gysdan"));
    OpenSQL(QStringLiteral("SELECT * FROM Gysdan WHERE ItemBh=:P1"), {sameNameAs}, &suppliers);
    ASSERT_EQ(suppliers.RecordCount(), 1);
    const db::Variant name = suppliers.FieldByName(QStringLiteral("Itemmc")).value();
    const db::Variant kind = suppliers.FieldByName(QStringLiteral("LbType_Gys")).value();
    suppliers.Append();
    suppliers.FieldByName(QStringLiteral("IdenGuid")).setValue(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    suppliers.FieldByName(QStringLiteral("ItemBh")).setValue(code);
    suppliers.FieldByName(QStringLiteral("Itemmc")).setValue(name);
    suppliers.FieldByName(QStringLiteral("LbType_Gys")).setValue(kind);
    suppliers.FieldByName(QStringLiteral("ItemType")).setValue(0);
    suppliers.FieldByName(QStringLiteral("StopUse")).setValue(0);
    suppliers.Post();
    suppliers.ApplyUpdatesEx();
}

TEST_F(BillWindow, TypedSupplierResolvesThroughThePartnerLookup)
{
    BoxAnswers boxes(ui::IDYES);
    addSupplierNamedAs(QStringLiteral("G016"), QStringLiteral("G004"));
    open();
    addLine(QStringLiteral("HP001"), 2);
    addLine(QStringLiteral("HP002"), 1);
    // What the dialog showed each time it opened, and what it did then.
    QStringList searched;
    auto dialogWill = [&searched](std::function<void(TSelectForm &)> act) {
        whenShown<TSelectForm>(
            [&searched, act](TSelectForm &dialog) {
                searched << dialog.DBEditSearch->text();
                act(dialog);
            },
            [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    };
    auto lines = [this] {
        QStringList partners;
        for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next())
            partners << form->SqlDetail->FieldByName(QStringLiteral("ItemBh")).asString();
        return partners;
    };

    struct Row
    {
        const char *what;
        const char *typed;
        const char *expected;  // the supplier the header holds afterwards
        const char *name;
        bool dialog;  // the supplier list opened with the typed text
    } rows[] = {
        {"one supplier by code", "G003", "G003", "浙江伊利乳业经销部", false},
        {"one supplier by name", "康师傅饮品浙江分公司", "G002", "康师傅饮品浙江分公司", false},
        {"code in other case", "g005", "G005", "宝洁日化华东代理", false},
        {"a name two suppliers share, the second picked", "益海嘉里粮油杭州经销处", "G016", "益海嘉里粮油杭州经销处", true},
        {"a text no supplier has, the list left", "没有这个供应商", "G016", "益海嘉里粮油杭州经销处", true},
        {"a quote is text like any other", "G001' OR '1'='1", "G016", "益海嘉里粮油杭州经销处", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        searched.clear();
        const QString typed = QString::fromUtf8(r.typed);
        if (r.dialog) {
            const QString expected = QString::fromLatin1(r.expected);
            dialogWill([expected](TSelectForm &dialog) {
                // The shared name lists both suppliers; take the one asked for.
                if (dialog.SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(expected))) {
                    dialog.QmBtnOk->click();
                    return;
                }
                dialog.QmBtnCancel->click();
            });
        }
        // Typed where the user types it: the list taking the focus must not
        // take the same text a second time.
        QApplication::setActiveWindow(form);
        form->DBEditItembh->setFocus();
        typeInto("DBEditItembh", typed);
        EXPECT_EQ(searched, r.dialog ? QStringList{typed} : QStringList{});
        EXPECT_EQ(header("ItemBh"), QString::fromLatin1(r.expected));
        EXPECT_EQ(header("Itemmc"), QString::fromUtf8(r.name));
        EXPECT_EQ(form->DBEditItembh->text(), QString::fromLatin1(r.expected));
        // The lines follow the header's supplier.
        EXPECT_EQ(lines(), QStringList(2, QString::fromLatin1(r.expected)));
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();

    // The supplier taken through the lookup is the one the bill saves.
    form->QmBtnSave->click();
    ASSERT_NE(header("BillNo"), QStringLiteral("NEW"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT ItemBh FROM JH WHERE BillNo=:P1"), {header("BillNo")}, QStringLiteral("ItemBh")).toString(),
              QStringLiteral("G016"));
}

// Stopped suppliers and carriers are not offered on a purchase receipt: typed,
// they open the list, which does not hold them either.
TEST_F(BillWindow, TypedSupplierOutsideTheLookupsConditionIsNotTaken)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    ASSERT_EQ(header("ItemBh"), QStringLiteral("G001"));
    QStringList found, listed;
    whenShown<TSelectForm>(
        [&found, &listed](TSelectForm &dialog) {
            auto codes = [&dialog] {
                QStringList list;
                for (dialog.SqlItem->First(); !dialog.SqlItem->Eof(); dialog.SqlItem->Next())
                    list << dialog.SqlItem->FieldByName(QStringLiteral("ItemBh")).asString();
                return list;
            };
            found = codes();
            // Emptied, the search lists every supplier the lookup offers.
            dialog.DBEditSearch->clear();
            dialog.QuickSearch();
            listed = codes();
            dialog.QmBtnCancel->click();
        },
        [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
    // W001 is a carrier (kind 4), which a purchase is not made from.
    typeInto("DBEditItembh", QStringLiteral("W001"));
    EXPECT_TRUE(found.isEmpty()) << found.join(u' ').toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("G001")));
    EXPECT_FALSE(listed.contains(QStringLiteral("W001")));
    EXPECT_EQ(header("ItemBh"), QStringLiteral("G001"));
    EXPECT_EQ(header("Itemmc"), QStringLiteral("杭州娃哈哈食品销售有限公司"));
}

}  // namespace
