// The goods by unit (list "HpdanEx") through the real larksrv: its rows are
// a view, so a goods is changed in the goods window's record dialog and the
// list shows what was stored; and the goods lists' field handles find their
// columns in the data sets the dictionary gives them.
#include "GoodsSupport.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmFormClasses.h"
#include "masterdata/Item_HpdanEdit2Fr.h"
#include "masterdata/Item_HpdanExFr.h"
#include "masterdata/Item_HpdanFr.h"
#include "platform/db/Field.h"
#include "support/WhenShown.h"

#include <QScopeGuard>

namespace {

class GoodsByUnit : public mdtest::Goods
{
protected:
    // As the goods menu's command opens it.
    static TItem_HpdanEx *openByUnit()
    {
        TQmForm *form = QmApplication->OpenForm(QStringLiteral("TItem_HpdanEx"), QStringLiteral("HpdanEx"), 6, true);
        QTest::qWait(10);
        return qobject_cast<TItem_HpdanEx *>(form);
    }

    static TQmForm *openGoodsWindow()
    {
        return QmApplication->GetForm(FindFormClass(QStringLiteral("TItem_Hpdan")), QString());
    }

    // Types Name over the goods name of the record dialog once it shows,
    // then F8 (or Esc to leave it unsaved).
    static void typeNameInDialog(const QString &name, Qt::Key last, bool *ran)
    {
        larktest::whenShown<TItem_HpdanEdit2>([name, last, ran](TItem_HpdanEdit2 &dialog) {
            *ran = true;
            QApplication::setActiveWindow(&dialog);
            dialog.DBEditQm1->setFocus();
            QTest::keyClick(dialog.DBEditQm1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(dialog.DBEditQm1, name);
            if (last == Qt::Key_Escape)
                dialog.reject();
            else
                QTest::keyClick(dialog.DBEditQm1, last, last == Qt::Key_O ? Qt::AltModifier : Qt::NoModifier);
            // A mnemonic presses its button as a click does, after a moment;
            // a dialog that stays fails the test instead of holding it.
            const QPointer<TItem_HpdanEdit2> shown(&dialog);
            QTest::qWaitFor([&shown] { return !shown || !shown->isVisible(); }, 10000);
            if (shown && shown->isVisible()) {
                ADD_FAILURE() << "the dialog stays open";
                dialog.reject();
            }
        });
    }
};

}  // namespace

TEST_F(GoodsByUnit, TheHandlesFindTheirColumns)
{
    TItem_HpdanEx *byUnit = openByUnit();
    ASSERT_TRUE(byUnit);
    EXPECT_EQ(byUnit->Name(), QStringLiteral("HpdanEx"));
    EXPECT_EQ(byUnit->SqlItem->QmAlias(), QStringLiteral("HpdanEx"));
    ASSERT_TRUE(byUnit->SqlItem->Active());
    EXPECT_EQ(fields::missing(byUnit->Row.all()), QStringList());
    EXPECT_TRUE(byUnit->DBGridQm1->readOnly());
    delete byUnit;

    TItem_Hpdan *goods = openGoods();
    ASSERT_TRUE(goods && goods->SqlItem->Active());
    EXPECT_EQ(fields::missing(goods->Row.all()), QStringList());
    ASSERT_TRUE(goods->SQLUnit->Active());
    EXPECT_EQ(fields::missing(goods->Unit.all()), QStringList());
    delete goods;

    TItem_Hpdan *packages = openGoods(QStringLiteral("HpdanItemEdit3"));
    ASSERT_TRUE(packages);
    startEditing(packages);
    ASSERT_TRUE(packages->SQLModule->Active());
    EXPECT_EQ(fields::missing(packages->Module.all()), QStringList());
    delete packages;
}

// A goods changed from one of its unit rows: the goods window's record
// dialog opens on that goods, a name typed there and Alt+O store it, the
// goods window opened for the dialog goes again, and the list shows the
// stored name on the row of that goods.
TEST_F(GoodsByUnit, ARowOpensItsGoodsInTheGoodsDialogAndTheListShowsWhatWasStored)
{
    const QString name = serverText(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'"));
    const auto restore = qScopeGuard([&] { ExecSQL(QStringLiteral("UPDATE Hpdan SET Hpmc=:P1 WHERE Hpbh='HP001'"), {name}); });
    TItem_HpdanEx *byUnit = openByUnit();
    ASSERT_TRUE(byUnit && byUnit->SqlItem->Active());
    startEditing(byUnit);
    ASSERT_TRUE(byUnit->SqlItem->Locate(QStringLiteral("Hpbh;UnitName"),
                                        {db::Variant(QStringLiteral("HP001")), db::Variant(QStringLiteral("箱"))}));
    ASSERT_EQ(openGoodsWindow(), nullptr);

    bool ran = false;
    typeNameInDialog(QStringLiteral("Renamed goods"), Qt::Key_O, &ran);
    byUnit->QmBtnBrow->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'")), QStringLiteral("Renamed goods"))
        << boxes.join(u'|').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return openGoodsWindow() == nullptr; }, 10000)) << "the goods window stays open";
    EXPECT_EQ(byUnit->Row.Hpbh.text(), QStringLiteral("HP001"));
    EXPECT_EQ(byUnit->SqlItem->FieldByName(QStringLiteral("Hpmc")).asString(), QStringLiteral("Renamed goods"));
    EXPECT_EQ(boxes, QStringList());
    delete byUnit;
}

// A goods window the clerk has open stays open; a dialog left without
// saving stores nothing.
TEST_F(GoodsByUnit, AnOpenGoodsWindowStaysAndALeftDialogStoresNothing)
{
    const QString name = serverText(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'"));
    TItem_Hpdan *goods = openGoods();
    ASSERT_TRUE(goods);
    TItem_HpdanEx *byUnit = openByUnit();
    ASSERT_TRUE(byUnit && byUnit->SqlItem->Active());
    ASSERT_TRUE(byUnit->SqlItem->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP001"))));

    bool ran = false;
    typeNameInDialog(QStringLiteral("Not kept"), Qt::Key_Escape, &ran);
    byUnit->QmBtnBrow->click();
    ASSERT_TRUE(ran);
    EXPECT_EQ(openGoodsWindow(), goods);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Hpmc FROM Hpdan WHERE Hpbh='HP001'")), name);
    EXPECT_EQ(byUnit->Row.Hpbh.text(), QStringLiteral("HP001"));
    delete byUnit;
    delete goods;
}
