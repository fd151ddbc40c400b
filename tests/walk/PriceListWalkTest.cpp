// A customer's agreed prices kept by keys: 销售价格跟踪 opened, its
// customer typed in the bar, where the cursor waits, and Enter lists his
// prices; Alt+E edits, F2 adds a row, the goods code typed and Enter, the
// unit kept by Enter, the agreed price typed and Enter; Up leaves the row, which saves
// it. The server holds the agreed price of the goods for that customer.

#include "MenuSteps.h"

#include "masterdata/QmItemGoodsPriceFx.h"

using namespace walk;

namespace {

class PriceListWalk : public MenuSteps
{
};

TEST_F(PriceListWalk, ACustomersPriceAddedByKeys)
{
    command(QStringLiteral("NItem_KhPrice"));
    TQmItemPartnerPrice *w = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        w = qobject_cast<TQmItemPartnerPrice *>(front());
        return w && !QApplication::activeModalWidget() && w->SqlItem->Active();
    })) << "no price list came";
    WaitForServer();
    EXPECT_EQ(inFrontWithKeyboard(w), QString());
    EXPECT_EQ(QApplication::focusWidget(), w->DBEditItembh) << "opened on " << Describe(QApplication::focusWidget()).toStdString();
    Type(QStringLiteral("K005"));
    Press(Qt::Key_Return);
    WaitForServer();
    // The box clicks a moment after its key: editing has begun once adding is on.
    Press(Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([w] { return w->QmBtnAddNew->isEnabled(); }, 5000)) << "Alt+E did not start editing";
    Press(Qt::Key_F2);
    for (const char *cell : {"HP003", "", "2.55"}) {
        Type(QLatin1String(cell));
        Press(Qt::Key_Return);
        WaitForServer();
    }
    // Leaving the row saves it.
    Press(Qt::Key_Up);
    WaitForServer();
    EXPECT_EQ(w->SqlItem->ChangeCount(), 0) << "leaving the row saved nothing";
    closeWindows();
    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(HpUnitName || '=' || D_Price, ',') FROM Price_Kh WHERE ItemBh='K005' AND Hpbh='HP003'")),
              QStringLiteral("箱=2.55"))
        << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
