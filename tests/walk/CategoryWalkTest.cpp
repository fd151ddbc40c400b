// The category trees of the master data as a new clerk keeps them, keys
// only: the window from its menu, in front with the cursor in the tree;
// Alt+N adds a category beside the top ones, its code and name typed (Tab
// between them), Alt+S saves; Alt+L turns back to the list, the arrows go
// to the new category in the tree and Alt+A adds a sub-category under it
// the same way. The server holds both, the second under the first.

#include "MenuSteps.h"

#include "components/views/QmTreeView.h"
#include "documents/ItemTypeFr.h"

#include <QTabWidget>

using namespace walk;

namespace {

struct Tree
{
    const char *item;
    const char *table;
};

void PrintTo(const Tree &t, std::ostream *os)
{
    *os << t.item;
}

class CategoryWalk : public MenuSteps, public ::testing::WithParamInterface<Tree>
{
protected:
    // The add button by its Alt key: the button clicks a moment after the
    // key, and the edit page comes with the cursor in the code.
    void addByKey(TItemType *w, Qt::Key key)
    {
        Press(key, Qt::AltModifier);
        if (!WaitUntil([this, w] { return w->PageControl1->currentWidget() == w->TabSheet2 && inside(w->TabSheet2); }, 5000))
            problem(QStringLiteral("Alt+%1 left the cursor on %2").arg(QChar(key), Describe(QApplication::focusWidget())));
    }

    // The code and the name typed where the add put the cursor, Alt+S.
    void typeCategory(TItemType *w, const QString &code, const QString &name)
    {
        if (QApplication::focusWidget() != (w->DBEditKey1->isReadOnly() ? w->DBEditKey2 : w->DBEditKey1))
            problem(QStringLiteral("the add put the cursor on ") + Describe(QApplication::focusWidget()));
        Type(code);
        Press(Qt::Key_Tab);
        if (QApplication::focusWidget() != w->DBEditText)
            problem(QStringLiteral("Tab from the code went to ") + Describe(QApplication::focusWidget()));
        Type(name);
        const int from = shown->boxes.size();
        Press(Qt::Key_S, Qt::AltModifier);
        WaitUntil([from] { return shown->boxes.size() > from; }, 10000);
        WaitForServer();
        if (boxesSince(from) != QStringList{QStringLiteral("保存成功")})
            problem(QStringLiteral("Alt+S told ") + boxesSince(from).join(u'|'));
        shown->boxes = shown->boxes.mid(0, from);
    }
};

TEST_P(CategoryWalk, ACategoryAndASubCategoryAddedByKeys)
{
    const Tree &c = GetParam();
    fault(menuItem(QLatin1String(c.item)));
    TItemType *w = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        w = qobject_cast<TItemType *>(front());
        return w && !QApplication::activeModalWidget() && w->SQLType->Active();
    })) << c.item << " brought no tree: " << problems.join(u'\n').toStdString();
    WaitForServer();
    EXPECT_EQ(inFrontWithKeyboard(w), QString());
    EXPECT_TRUE(inside(w->QmTree)) << "opened on " << Describe(QApplication::focusWidget()).toStdString();

    addByKey(w, Qt::Key_N);
    typeCategory(w, QStringLiteral("W9"), QStringLiteral("走查大类"));
    // Back in the list by the key its page shows (Ctrl+Tab would go to the
    // next window of the main window), the new category found by the arrows.
    const QKeySequence listKey = QKeySequence::mnemonic(w->PageControl1->tabText(0));
    ASSERT_FALSE(listKey.isEmpty()) << "the list page shows no key: " << w->PageControl1->tabText(0).toStdString();
    Press(listKey[0].key(), listKey[0].keyboardModifiers());
    if (w->PageControl1->currentWidget() != w->TabSheet1)
        problem(listKey.toString() + QStringLiteral(" did not turn to the list"));
    if (!inside(w->QmTree)) {
        problem(QStringLiteral("the list page left the cursor on ") + Describe(QApplication::focusWidget()));
        tabTo(w->QmTree);
    }
    Press(Qt::Key_Home);
    for (int i = 0; i < 60 && w->NodeKey() != QLatin1String("W9-"); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(w->NodeKey(), QStringLiteral("W9-")) << problems.join(u'\n').toStdString();
    addByKey(w, Qt::Key_A);
    typeCategory(w, QStringLiteral("01"), QStringLiteral("走查小类"));
    closeWindows();

    StoredRows db(dbFile());
    EXPECT_EQ(db.value(QStringLiteral("SELECT group_concat(Key_ || '<' || Parent || '=' || Text, ',') FROM (SELECT * FROM %1 "
                                      "WHERE Key_ LIKE 'W9-%' ORDER BY Key_)")
                           .arg(QLatin1String(c.table))),
              QStringLiteral("W9-<O_=走查大类,W9-01-<W9-=走查小类"))
        << db.error().toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Walk, CategoryWalk,
                         ::testing::Values(Tree{"NKhType", "KHTYPE"}, Tree{"NGysType", "GYSTYPE"}, Tree{"NAreatype", "AREATYPE"},
                                           Tree{"NRyType", "RYTYPE"}, Tree{"NItemDept", "ITEM_DEPT"}, Tree{"NHPType", "HPTYPE"},
                                           Tree{"NCktype", "CKTYPE"}, Tree{"NQmFileType", "QmFileType"}),
                         [](const ::testing::TestParamInfo<Tree> &info) { return std::string(info.param.item + 1); });

}  // namespace
