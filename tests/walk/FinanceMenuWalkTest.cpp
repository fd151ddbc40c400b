// The finance menu (财务, Alt+U) as a new bookkeeper walks it, keys only,
// each walk ending with what the server stored.

#include "MenuSteps.h"

#include "components/edits/DBEditQm.h"
#include "trade/Item_GysdanQcFr.h"
#include "trade/Item_KhdanQcFr.h"

using namespace walk;

namespace {

class FinanceMenuWalk : public MenuSteps
{
protected:
    template<class T> T *opened(const QString &item)
    {
        fault(menuItem(item));
        T *w = nullptr;
        if (!WaitUntil([&] {
                w = qobject_cast<T *>(front());
                return w && !QApplication::activeModalWidget();
            })) {
            problem(item + QStringLiteral(" brought no window; in front ") + Describe(front()));
            return nullptr;
        }
        WaitForServer();
        if (const QString where = inFrontWithKeyboard(w); !where.isEmpty())
            problem(item + QStringLiteral(" opened: ") + where);
        return w;
    }
};

struct Opening
{
    const char *item;
    const char *partner;
    const char *table;
    const char *partners;
};

// 客户期初应收 and 供应商期初应付: the window opens in the partners' list;
// the partner found by the quick search (F3, his code, Enter), Alt+E starts
// editing, F2 adds an opening item in the grid below: its date typed, Enter,
// the kind kept, Enter, the amount typed, Enter. The item is stored at once
// with that amount.
TEST_F(FinanceMenuWalk, OpeningBalancesTypedForAPartner)
{
    const Opening cases[] = {
        {"NItem_KhdanQc", "K003", "khdanQc", "Khdan"},
        {"NItem_GysdanQc", "G003", "GysdanQc", "Gysdan"},
    };
    for (const Opening &c : cases) {
        SCOPED_TRACE(c.item);
        auto *w = opened<TItem_PartnerQcFx>(QLatin1String(c.item));
        ASSERT_TRUE(w) << problems.join(u'\n').toStdString();
        EXPECT_EQ(QApplication::focusWidget(), w->DBGridQm1) << "opened on " << Describe(QApplication::focusWidget()).toStdString();
        Press(Qt::Key_F3);
        EXPECT_EQ(QApplication::focusWidget(), w->DBEditSearch) << "F3 went to " << Describe(QApplication::focusWidget()).toStdString();
        Type(QLatin1String(c.partner));
        Press(Qt::Key_Return);
        WaitForServer();
        EXPECT_EQ(text(*w->SqlItem, "ItemBh"), QLatin1String(c.partner)) << "the quick search did not find the partner by his code";
        EXPECT_EQ(w->SqlItem->RecordCount(), 1);
        Press(Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([w] { return w->DBCheckBoxEditState->isChecked(); }, 5000)) << "Alt+E started no editing";
        Press(Qt::Key_F2);
        ASSERT_TRUE(inside(w->DBGridQc)) << "F2 left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
        for (const QString &cell : {QStringLiteral("2026-01-01"), QString(), QStringLiteral("350")}) {
            Type(cell);
            Press(Qt::Key_Return);
            WaitForServer();
        }
        closeWindows();
        StoredRows db(dbFile());
        EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(substr(q.NDate, 1, 10) || '=' || q.NType || '=' || q.J_JE, ',') FROM %1 q "
                                          "JOIN %2 p ON p.IdenGuid=q.GysIdenGuid WHERE p.ItemBh=?")
                               .arg(QLatin1String(c.table), QLatin1String(c.partners)),
                           {QLatin1String(c.partner)}),
                  QStringLiteral("2026-01-01=0=350"))
            << db.error().toStdString();
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
