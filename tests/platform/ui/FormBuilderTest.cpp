/*
 * Checks the form-building helpers on a bare QWidget: GridBuilder creates widgets in grid cells,
 * FindChildByName finds them again, and CreateNamed makes a named child without a grid. Cells are
 * given and read back as row, column, row span, column span.
 */
#include "platform/ui/Application.h"
#include "platform/ui/FormBuilder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

void ensureApp()
{
    if (!QCoreApplication::instance()) {
        // Qt keeps references to argc and argv for as long as the application object lives, so
        // they are static. The object is created once per process and not deleted here.
        static int argc = 1;
        static char name[] = "test_platform";
        static char *argv[] = {name, nullptr};
        new ui::Application(argc, argv);
    }
}

} // namespace

// One line per component: named, captioned, placed where asked, found by
// its component name; a label-editor row puts the label left of its editor.
TEST(FormBuilder, ComponentsAreNamedCaptionedAndPlaced)
{
    ensureApp();
    QWidget form;
    ui::GridBuilder b(&form);
    auto *button = b.add<QPushButton>("QmBtnLogin", QStringLiteral("&N下一步"), {2, 1, 1, 2});
    // The cell given is where the label goes and the editor moves one column right with its span
    // intact: {0, 0, 1, 2} puts the combo box at {0, 1, 1, 2}.
    auto *user = b.labelled<QComboBox>(QStringLiteral("用户:"), "DBLookupUserID", {0, 0, 1, 2});
    QLabel *plain = b.label(QStringLiteral("密码:"), {1, 0});

    // The lookup is spelled in lower case on purpose, as case must not matter.
    EXPECT_EQ(ui::FindChildByName<QPushButton>(&form, QStringLiteral("qmbtnlogin")), button);
    EXPECT_EQ(button->text(), QStringLiteral("&N下一步"));
    EXPECT_EQ(ui::FindChildByName<QComboBox>(&form, QStringLiteral("DBLookupUserID")), user);
    EXPECT_TRUE(plain->objectName().isEmpty());

    const auto cellOf = [&b](QWidget *w) {
        // These starting values remain if the widget is not in the grid, so a misplaced one
        // compares unequal.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        b.grid()->getItemPosition(b.grid()->indexOf(w), &row, &column, &rowSpan, &columnSpan);
        return std::vector<int>{row, column, rowSpan, columnSpan};
    };
    EXPECT_EQ(cellOf(button), (std::vector<int>{2, 1, 1, 2}));
    EXPECT_EQ(cellOf(user), (std::vector<int>{0, 1, 1, 2}));
    auto *userLabel = qobject_cast<QLabel *>(b.grid()->itemAtPosition(0, 0)->widget());
    ASSERT_NE(userLabel, nullptr);
    EXPECT_EQ(userLabel->text(), QStringLiteral("用户:"));
    EXPECT_EQ(userLabel->buddy(), user);

    auto *edit = ui::CreateNamed<QLineEdit>(&form, "DBEditKey");
    EXPECT_EQ(edit->parentWidget(), &form);
    EXPECT_EQ(edit->objectName(), QStringLiteral("DBEditKey"));
}
