// The edit menu (编辑) on a bill's lines as a new clerk uses it, keys only.
// The bill's own 备注(&M) takes Alt+M, so Alt alone and the arrows reach the
// menu: 明细新增 adds a line; 复制 (Ctrl+C) on a goods cell copies its code;
// 粘贴 on a quantity not being typed into puts the copied one there, Enter
// takes it; 明细删除 (F4) deletes a line after its question; the bill saved
// and read back from the server.

#include "MenuSteps.h"

#include <QClipboard>
#include <QLineEdit>
#include <QWindow>

using namespace walk;

namespace {

class EditMenuWalk : public MenuSteps
{
protected:
    QString cellField(TDBGridQm *grid)
    {
        const int c = grid->selectedColumn();
        return c >= 0 ? grid->column(c).fieldName : QString();
    }
};

TEST_F(EditMenuWalk, LinesAddedCopiedAndDeletedFromTheEditMenu)
{
    QString why;
    TQmBillData *bill = newBill(QStringLiteral("NBillJH"), &why);
    ASSERT_TRUE(bill) << why.toStdString();
    partner(bill, "G001");
    line(bill, {"HP001", "2"});
    TDBGridQm *grid = bill->DBGridQm1;

    // 明细新增 from the menu: a line, its goods and quantity typed.
    fault(menuItem(QStringLiteral("NRowAddAction")));
    ASSERT_TRUE(inside(grid)) << "明细新增 left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    for (const char *cell : {"6923456000612", "3"}) {
        Type(QLatin1String(cell));
        Press(Qt::Key_Return);
    }
    WaitForServer();
    ASSERT_EQ(bill->SqlDetail->RecordCount(), 2) << problems.join(u'\n').toStdString();

    // 复制 (Ctrl+C) on the second line's goods code: the cell's text.
    Press(Qt::Key_Home, Qt::ControlModifier);
    Press(Qt::Key_Down);
    for (int i = 0; i < 20 && cellField(grid).compare(QLatin1String("Hpbh"), Qt::CaseInsensitive) != 0; ++i)
        Press(Qt::Key_Right);
    ASSERT_EQ(text(*bill->SqlDetail, "Hpbh"), QStringLiteral("HP031"));
    QApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("HP031")) << "Ctrl+C copied nothing from the cell";
    // And from the menu, reached from the cell by Alt alone and the arrows.
    QApplication::clipboard()->clear();
    fault(menuItem(QStringLiteral("NEditCopy"), true));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("HP031")) << "复制 copied nothing from the cell";
    EXPECT_TRUE(inside(grid)) << "the menu left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();

    // 粘贴 from the menu onto a cell not being typed into: the first line's
    // quantity copied (Ctrl+C), Down to the second line's, 粘贴, Enter.
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 20 && cellField(grid).compare(QLatin1String("S_SLUnit"), Qt::CaseInsensitive) != 0; ++i)
        Press(Qt::Key_Right);
    ASSERT_EQ(cellField(grid).toLower(), QStringLiteral("s_slunit"));
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_Down);
    ASSERT_EQ(text(*bill->SqlDetail, "Hpbh"), QStringLiteral("HP031"));
    ASSERT_FALSE(grid->inplaceEditor()) << "the cell is being typed into already";
    fault(menuItem(QStringLiteral("NEditPaste"), true));
    EXPECT_TRUE(inside(grid)) << "粘贴 left the keyboard on " << Describe(QApplication::focusWidget()).toStdString();
    Press(Qt::Key_Return);
    WaitForServer();
    EXPECT_EQ(bill->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 2) << "粘贴 put nothing into the cell";

    // 明细删除 (F4) on the first line.
    Press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(text(*bill->SqlDetail, "Hpbh"), QStringLiteral("HP001"));
    Press(Qt::Key_F4);
    WaitForServer();
    EXPECT_EQ(shown->boxes, QStringList{QStringLiteral("确定要删除当前明细吗？")});
    shown->boxes.clear();
    ASSERT_TRUE(save(bill)) << problems.join(u'\n').toStdString();
    const QString no = text(*bill->SqlMaster, "BillNo");
    closeWindows();
    EXPECT_EQ(lines("JH", no, "S_SL"), QStringLiteral("HP031=2"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
