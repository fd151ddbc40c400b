// A right given to an operator by keys, as a new administrator does it: in
// the operators' window the arrows choose the operator, Tab goes to the
// tree of modules, Right and Down to a module with a right he lacks, Tab to the
// rights' grid, the arrows to that right's tick, and Space ticks it, at
// once for the server as a click does. The server holds the right given,
// and no other changed.

#include "WalkSupport.h"

#include "admin/SysUserMangerFr.h"
#include "components/views/QmTreeView.h"

using namespace walk;

namespace {

class RightsWalk : public ProgramSuite
{
};

TEST_F(RightsWalk, ARightGivenToAnOperatorByKeys)
{
    StoredRows db(dbFile());
    const QString before = db.value(QStringLiteral("SELECT group_concat(ModuleKey_||PowerID||IsChecked, ',') FROM UserPower WHERE UserID='0001'"));
    ASSERT_FALSE(before.isEmpty()) << db.error().toStdString();

    command(QStringLiteral("NSysUserManger"));
    TSysUserManger *window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        window = qobject_cast<TSysUserManger *>(front());
        return window && !QApplication::activeModalWidget() && window->SQLUserPower->Active();
    }));
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 10 && text(*window->SQLUserInfo, "UserID") != QLatin1String("0001"); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(text(*window->SQLUserInfo, "UserID"), QStringLiteral("0001"));

    auto tabTo = [&](QWidget *target) {
        for (int i = 0; i < 60 && QApplication::focusWidget() != target; ++i)
            Press(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(window->QmTreeView1)) << "Tab never reached the modules; on " << Describe(QApplication::focusWidget()).toStdString();
    TDataSetQm *rights = window->SQLUserPower;
    auto unchecked = [&] {
        for (rights->First(); !rights->Eof(); rights->Next())
            if (rights->FieldByName(QStringLiteral("IsChecked")).asInteger() == 0)
                return true;
        return false;
    };
    // Right opens a module's branch and goes into it, Down to the next.
    for (int i = 0; i < 60 && !unchecked(); ++i)
        Press(i % 2 ? Qt::Key_Down : Qt::Key_Right);
    ASSERT_TRUE(unchecked()) << "Down reached no module with a right the operator lacks";
    const QString module = text(*rights, "ModuleKey_");

    ASSERT_TRUE(tabTo(window->DBGridQm3)) << "Tab never reached the rights; on " << Describe(QApplication::focusWidget()).toStdString();
    Press(Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 40 && rights->FieldByName(QStringLiteral("IsChecked")).asInteger() != 0 && !rights->Eof(); ++i)
        Press(Qt::Key_Down);
    ASSERT_EQ(rights->FieldByName(QStringLiteral("IsChecked")).asInteger(), 0);
    const QString power = text(*rights, "PowerID");
    auto onTick = [&] {
        const db::Field *f = window->DBGridQm3->selectedField();
        return f && f->fieldName().compare(QLatin1String("IsChecked"), Qt::CaseInsensitive) == 0;
    };
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Right);
    for (int i = 0; i < 10 && !onTick(); ++i)
        Press(Qt::Key_Left);
    ASSERT_TRUE(onTick()) << "the arrows never reached the tick";
    Press(Qt::Key_Space);
    WaitForServer();

    const QString after = db.value(QStringLiteral("SELECT IsChecked FROM UserPower WHERE UserID='0001' AND ModuleKey_=? AND PowerID=?"),
                                   {module, power});
    EXPECT_EQ(after, QStringLiteral("1")) << module.toStdString() << ' ' << power.toStdString();
    const QString others = db.value(QStringLiteral("SELECT group_concat(ModuleKey_||PowerID||IsChecked, ',') FROM UserPower WHERE UserID='0001'"));
    EXPECT_EQ(others, QString(before).replace(module + power + u'0', module + power + u'1')) << "another right changed";
    EXPECT_TRUE(shown->all().isEmpty()) << shown->all().join(u'|').toStdString();
}

}  // namespace
