// The window kit builds a window's tables into typed members, with the
// component names as objectName, bound and placed as the rows say.

#include "BillTestSupport.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "documents/WindowKit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Stands for a real window: the tables name these members, and the kit fills them. They start as
// null, so a member that holds a widget after the call was set by the kit.
struct KitWindow : QWidget
{
    QLabel *QmLabelNoteCode = nullptr;
    TDBEditQm *DBEditNoteCode = nullptr;
    TDBNumberEditQm *DBNumberEditZk = nullptr;
    TDBEditQm *DBEditDuesum = nullptr;
    TDBComboBoxQm *DBEditBz = nullptr;
    TDBEditQm *DBEditTotal = nullptr;
    TDBCheckBoxQm *DBCheckBoxShipped = nullptr;
    TQmBtn *QmBtnCash = nullptr;
    TQmBtn *QmBtnCare = nullptr;
    QMenu *PopupMenuOperation = nullptr;
    QAction *NBillShip = nullptr;
    QAction *NUseLast = nullptr;
    TQmSelectBox *QmSelectBoxStaff = nullptr;
    TQmSelectBox *QmSelectBoxNotes = nullptr;
    // A plain QLineEdit in spite of its name, so the tests also cover an editor that has no data
    // source.
    QLineEdit *DBEditGat = nullptr;
    TDBEditQm *DBEditJEWF = nullptr;
};

using W = KitWindow;
using kit::into;
using kit::plain;

// The number after the field picks the layout, counted from 1, and within a layout the table's
// order holds: the rows for NoteCode and j_duesum stand next to each other in row 1 although the
// zk row lies between them here. A width of 0 sets no limit. A label made by plain has no member
// and is reached by its name or through the returned handles.
const kit::FieldRow<W> kHeader[] = {
    {"QmLabelNoteCode", "票号&N", into<&W::QmLabelNoteCode>, "DBEditNoteCode", into<&W::DBEditNoteCode>, "NoteCode", 1, 120},
    {"QmLabelZk", "折扣%", plain<QLabel>, "DBNumberEditZk", into<&W::DBNumberEditZk>, "zk", 2, 60, kit::ReadOnly},
    {"QmLabelDuesum", "已欠款", plain<QLabel>, "DBEditDuesum", into<&W::DBEditDuesum>, "j_duesum", 1, 0, kit::Display},
    {"QmLabelBz", "备注", plain<QLabel>, "DBEditBz", into<&W::DBEditBz>, "BZ_", 2, 0, kit::Stretch | kit::Hidden},
};

// The footer is a single layout, so its rows carry 0 as their number. A row without a label name
// builds the editor alone, and the caption goes to the check box itself. The columns left out at
// the end of a row take their defaults.
const kit::FieldRow<W> kFooter[] = {
    {"QmLabelTotal", "本单金额", plain<QLabel>, "DBEditTotal", into<&W::DBEditTotal>, "J_JEHSSUM", 0, 100,
     kit::Display | kit::Bold},
    {nullptr, "已出货", nullptr, "DBCheckBoxShipped", into<&W::DBCheckBoxShipped>, "Shipped"},
};

// The flags come before the width here, unlike in the field tables.
const kit::ButtonRow<W> kButtons[] = {
    {"QmBtnCash", "收款", into<&W::QmBtnCash>, kit::NotDefault, 80},
    {"QmBtnCare", "回访", into<&W::QmBtnCare>, kit::Hidden},
};

// A null member still builds the item; it can then be reached only through the menu or by its
// name.
const kit::MenuRow<W> kMenu[] = {
    {"NBillShip", "发货确认", &W::NBillShip},
    {"NBillOther", "其他", nullptr},
    {"NUseLast", "新单默认上次仓库", &W::NUseLast, kit::Checkable},
};

// The two rows differ where the kit has a choice: the second swaps the key columns, has an empty
// field, gives no condition and allows several picks.
const kit::LookupRow<W> kLookups[] = {
    {"QmSelectBoxStaff", &W::QmSelectBoxStaff, "RydanMx", "rybh", "rymc", "RYDANSELECT", "ywbh", "StopUse=0"},
    {"QmSelectBoxNotes", &W::QmSelectBoxNotes, "RydanMx", "rymc", "rybh", "RYDANSELECT", "", nullptr, kit::MultiSelect},
};

struct Layouts
{
    QHBoxLayout *row1, *row2, *footer, *bar;
};

// Prepares layouts that already hold widgets, so the tests can see where the kit inserts. Row 1
// and the footer end in a stretch, row 2 is empty, and the bar ends in a button without a stretch.
Layouts layoutsOf(KitWindow &w)
{
    auto *v = new QVBoxLayout(&w);
    // The order of the four must match the members of Layouts, since they are filled by position.
    Layouts l{new QHBoxLayout, new QHBoxLayout, new QHBoxLayout, new QHBoxLayout};
    for (QHBoxLayout *h : {l.row1, l.row2, l.footer, l.bar})
        v->addLayout(h);
    // The framework's own: a partner editor and a closing stretch in row 1,
    // the maker in the footer, "save" at the end of the bar.
    l.row1->addWidget(ui::CreateNamed<TDBEditQm>(&w, "DBEditItembh"));
    l.row1->addStretch(1);
    l.footer->addWidget(ui::CreateNamed<TDBEditQm>(&w, "DBEditQmZdrmc"));
    l.footer->addStretch(1);
    l.bar->addWidget(ui::CreateNamed<TQmBtn>(&w, "QmBtnSave", QStringLiteral("&S保存")));
    return l;
}

// Turns a layout into a list that can be compared in one go. An item without a widget is written
// as "|stretch|"; a nested layout would read the same, so this suits flat rows only.
QStringList namesIn(QBoxLayout *layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i)
        names << (layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : QStringLiteral("|stretch|"));
    return names;
}

// Builds all the tables in one call and then checks every kind of row: the members, the binding,
// the flags, the places, the returned handles, the buttons, the menu and the lookups.
TEST(WindowKit, OneCallBuildsEveryTableIntoTheWindowsMembers)
{
    billtest::ensureApp();
    KitWindow w;
    const Layouts l = layoutsOf(w);
    TDataSourceQm source;
    // The first braces say where things go: the two header rows, the footer, the bar and the data
    // source. BeforeStretch inserts ahead of a closing stretch, while the bar's 0 is a plain
    // index, which puts the new buttons before the existing "save".
    const kit::Built built =
        kit::Build(w,
                   {{{&w, l.row1, kit::BeforeStretch}, {&w, l.row2, kit::BeforeStretch}},
                    {&w, l.footer, kit::BeforeStretch},
                    {&w, l.bar, 0},
                    &source},
                   {.header = kHeader, .footer = kFooter, .buttons = kButtons, .menuName = "PopupMenuOperation",
                    .menu = &W::PopupMenuOperation, .menuItems = kMenu, .lookups = kLookups});

    // Each member holds the widget of its own class, found by its component name too.
    ASSERT_TRUE(w.DBEditNoteCode && w.DBNumberEditZk && w.DBEditDuesum && w.DBEditBz && w.DBEditTotal);
    // findChild matches the class as well as the name, so these lines also prove the type of each
    // widget.
    EXPECT_EQ(w.findChild<TDBEditQm *>(QStringLiteral("DBEditNoteCode")), w.DBEditNoteCode);
    EXPECT_EQ(w.findChild<TDBNumberEditQm *>(QStringLiteral("DBNumberEditZk")), w.DBNumberEditZk);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("QmLabelNoteCode")), w.QmLabelNoteCode);
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("QmLabelDuesum"))->text(), QStringLiteral("已欠款"));
    // Bound to the row's field of the window's dataset.
    EXPECT_EQ(w.DBEditNoteCode->DataSource(), &source);
    EXPECT_EQ(w.DBEditNoteCode->DataField(), QStringLiteral("NoteCode"));
    EXPECT_EQ(w.DBEditBz->DataField(), QStringLiteral("BZ_"));
    EXPECT_EQ(w.DBCheckBoxShipped->DataField(), QStringLiteral("Shipped"));
    // Width, read-only, display-only, bold, hidden, and a check box's own caption.
    EXPECT_EQ(w.DBEditNoteCode->maximumWidth(), 120);
    EXPECT_FALSE(w.DBEditNoteCode->isReadOnly());
    EXPECT_TRUE(w.DBNumberEditZk->isReadOnly());
    // ReadOnly sets only the current state, while Display also sets ReadOnlyDe; the zk and
    // j_duesum editors show the two side by side.
    EXPECT_FALSE(w.DBNumberEditZk->ReadOnlyDe());
    EXPECT_TRUE(w.DBEditDuesum->isReadOnly());
    EXPECT_TRUE(w.DBEditDuesum->ReadOnlyDe());
    EXPECT_TRUE(w.DBEditTotal->font().bold());
    EXPECT_FALSE(w.DBEditNoteCode->font().bold());
    EXPECT_TRUE(w.DBEditBz->isHidden());
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("QmLabelBz"))->isHidden());
    EXPECT_EQ(w.DBCheckBoxShipped->text(), QStringLiteral("已出货"));

    // Placed by row, before the stretch that closes a row; a row without one gets one.
    EXPECT_EQ(namesIn(l.row1), (QStringList{"DBEditItembh", "QmLabelNoteCode", "DBEditNoteCode", "QmLabelDuesum",
                                            "DBEditDuesum", "|stretch|"}));
    // Row 2 was empty, so the closing stretch seen here was added by the kit. Hidden widgets keep
    // their places and are listed too.
    EXPECT_EQ(namesIn(l.row2), (QStringList{"QmLabelZk", "DBNumberEditZk", "QmLabelBz", "DBEditBz", "|stretch|"}));
    // Index 3 is DBEditBz, after a label, an editor and a second label. Its Stretch flag gives it
    // factor 1 even though it is hidden.
    EXPECT_EQ(l.row2->stretch(3), 1);
    EXPECT_EQ(namesIn(l.footer),
              (QStringList{"DBEditQmZdrmc", "QmLabelTotal", "DBEditTotal", "DBCheckBoxShipped", "|stretch|"}));
    // Inserting at index 0 keeps the table's order: the second button goes in after the first and
    // does not push it back.
    EXPECT_EQ(namesIn(l.bar), (QStringList{"QmBtnCash", "QmBtnCare", "QmBtnSave"}));

    // The handles of the rows, the plain widgets included, in table order.
    ASSERT_EQ(built.header.size(), std::size(kHeader));
    EXPECT_EQ(built.header[0].label, w.QmLabelNoteCode);
    // This label has no member, so the handle is the direct way to it.
    EXPECT_EQ(built.header[1].label->objectName(), QStringLiteral("QmLabelZk"));
    EXPECT_EQ(built.header[1].editor, w.DBNumberEditZk);
    ASSERT_EQ(built.footer.size(), std::size(kFooter));
    // A row without a label still has its entry, with a null label, so the handles can be indexed
    // like the table.
    EXPECT_EQ(built.footer[1].label, nullptr);

    // Buttons: caption, width, Return does not press a NotDefault one.
    EXPECT_EQ(w.QmBtnCash->text(), QStringLiteral("收款"));
    EXPECT_EQ(w.QmBtnCash->maximumWidth(), 80);
    // In a Qt dialog Return can press a button whose autoDefault is set, and NotDefault has to
    // clear it.
    EXPECT_FALSE(w.QmBtnCash->autoDefault());
    EXPECT_TRUE(w.QmBtnCare->isHidden());

    // The menu and its items by their names, the checkable one checkable.
    ASSERT_TRUE(w.PopupMenuOperation);
    EXPECT_EQ(w.PopupMenuOperation->objectName(), QStringLiteral("PopupMenuOperation"));
    EXPECT_EQ(w.PopupMenuOperation->parent(), &w);
    ASSERT_EQ(w.PopupMenuOperation->actions().size(), 3);
    EXPECT_EQ(w.PopupMenuOperation->actions()[0], w.NBillShip);
    // The item without a member is found by its place in the menu, which follows the table.
    EXPECT_EQ(w.PopupMenuOperation->actions()[1]->objectName(), QStringLiteral("NBillOther"));
    EXPECT_EQ(w.NBillShip->text(), QStringLiteral("发货确认"));
    EXPECT_FALSE(w.NBillShip->isCheckable());
    EXPECT_TRUE(w.NUseLast->isCheckable());

    // The lookups: their table, keys, alias, field and condition.
    ASSERT_TRUE(w.QmSelectBoxStaff && w.QmSelectBoxNotes);
    EXPECT_EQ(w.QmSelectBoxStaff->objectName(), QStringLiteral("QmSelectBoxStaff"));
    EXPECT_EQ(w.QmSelectBoxStaff->SourceDb, QStringLiteral("RydanMx"));
    EXPECT_EQ(w.QmSelectBoxStaff->SourceKeys, QStringLiteral("rybh"));
    EXPECT_EQ(w.QmSelectBoxStaff->SourceKeys2, QStringLiteral("rymc"));
    EXPECT_EQ(w.QmSelectBoxStaff->QmAlias, QStringLiteral("RYDANSELECT"));
    EXPECT_EQ(w.QmSelectBoxStaff->KeyField, QStringLiteral("ywbh"));
    ASSERT_TRUE(w.QmSelectBoxStaff->OnGetWhereEx);
    // The handler gives the row's condition as it stands and needs neither argument, so nulls will
    // do.
    EXPECT_EQ(w.QmSelectBoxStaff->OnGetWhereEx(nullptr, nullptr), QStringLiteral("StopUse=0"));
    EXPECT_FALSE(w.QmSelectBoxStaff->IsMultiSelect);
    // Without a condition no handler is set at all, which is different from one that returns an
    // empty text.
    EXPECT_FALSE(w.QmSelectBoxNotes->OnGetWhereEx);
    EXPECT_TRUE(w.QmSelectBoxNotes->IsMultiSelect);
}

// The last number is a column of pairs, not of cells: pair column c takes grid columns 2c for the
// label and 2c + 1 for the editor. Row 0 with column 1 therefore fills cells (0,2) and (0,3), and
// row 1 with column 0 fills (1,0) and (1,1).
const kit::FieldRow<W> kFigures[] = {
    {"QmLabelGat", "已结", plain<QLabel>, "DBEditGat", into<&W::DBEditGat>, nullptr, 0, 0, kit::ReadOnly | kit::AlignRight, 1},
    {"QmLabelJEWF", "未结", plain<QLabel>, "DBEditJEWF", into<&W::DBEditJEWF>, nullptr, 1, 0, kit::Display, 0},
};

TEST(WindowKit, FiguresTakeTheirCellsOfAGrid)
{
    billtest::ensureApp();
    KitWindow w;
    auto *grid = new QGridLayout(&w);
    // No data source is passed, which fits the table: neither row names a field.
    const std::vector<kit::Pair> figures = kit::Fields(w, kFigures, kit::Cells{&w, grid}, nullptr);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(grid->itemAtPosition(0, 2)->widget(), figures[0].label);
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), w.DBEditGat);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget()->objectName(), QStringLiteral("QmLabelJEWF"));
    EXPECT_EQ(grid->itemAtPosition(1, 1)->widget(), w.DBEditJEWF);
    // A plain line edit takes ReadOnly; only a data-aware one stays read-only for good.
    EXPECT_TRUE(w.DBEditGat->isReadOnly());
    // The mask drops the vertical part of the alignment, which a line edit also carries and which
    // would break a direct comparison.
    EXPECT_EQ(w.DBEditGat->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(w.DBEditJEWF->ReadOnlyDe());
}

// The field is null in both rows, so nothing here is bound; Stretch lets the check box take the
// free width.
const kit::FieldRow<W> kConditions[] = {
    {"QmLabelNoteCode", "票号", into<&W::QmLabelNoteCode>, "DBEditNoteCode", into<&W::DBEditNoteCode>, nullptr, 0, 160, kit::ReadOnly},
    {nullptr, "已出货", nullptr, "DBCheckBoxShipped", into<&W::DBCheckBoxShipped>, nullptr, 0, 0, kit::Stretch},
};

const kit::ButtonRow<W> kConditionButtons[] = {
    {"QmBtnCash", "&Q查找", into<&W::QmBtnCash>},
};

// The Separator flag makes the divider, with or without a name. The last row has a member as well,
// so the window can reach that divider later.
const kit::MenuRow<W> kDividedMenu[] = {
    {"NBillShip", "发货确认", &W::NBillShip},
    {nullptr, nullptr, nullptr, kit::Separator},
    {"NUseLast", "-", &W::NUseLast, kit::Separator},
};

// The strip starts at index 1, right after the title: label, editor and check box take 1 to 3 and
// the button 4, which moves the old stretch to 5 and the search button to 6. The missing label
// takes no place.
TEST(WindowKit, AStripTakesItsConditionsThenItsButtonsFromItsIndex)
{
    billtest::ensureApp();
    KitWindow w;
    auto *top = new QHBoxLayout(&w);
    top->addWidget(ui::CreateNamed<QLabel>(&w, "QmLabelTitle1", QStringLiteral("标题")));
    top->addStretch(1);
    top->addWidget(ui::CreateNamed<TQmBtn>(&w, "QmBtnSearch", QStringLiteral("&S查找")));
    const std::vector<kit::Pair> built = kit::Strip(w, kConditions, kConditionButtons, {&w, top, 1});

    EXPECT_EQ(namesIn(top), (QStringList{"QmLabelTitle1", "QmLabelNoteCode", "DBEditNoteCode", "DBCheckBoxShipped",
                                         "QmBtnCash", "|stretch|", "QmBtnSearch"}));
    ASSERT_EQ(built.size(), std::size(kConditions));
    EXPECT_EQ(built[0].editor, w.DBEditNoteCode);
    EXPECT_EQ(built[1].label, nullptr);
    // Conditions are typed or picked, never bound to a row.
    EXPECT_EQ(w.DBEditNoteCode->DataSource(), nullptr);
    EXPECT_TRUE(w.DBEditNoteCode->isReadOnly());
    EXPECT_EQ(w.DBEditNoteCode->maximumWidth(), 160);
    EXPECT_EQ(w.DBCheckBoxShipped->text(), QStringLiteral("已出货"));
    // Index 3 is the check box, the one row with the Stretch flag.
    EXPECT_EQ(top->stretch(3), 1);
    EXPECT_EQ(w.QmBtnCash->text(), QStringLiteral("&Q查找"));
}

TEST(WindowKit, AMenuIsDividedWhereItsRowsSay)
{
    billtest::ensureApp();
    KitWindow w;
    QMenu *menu = kit::Menu(w, "PopupMenu1", kDividedMenu);
    // Dividers are actions too, so all three rows count.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_FALSE(w.NBillShip->isSeparator());
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    // A divider with a name of its own is still found by it.
    EXPECT_EQ(menu->actions()[2], w.NUseLast);
    EXPECT_TRUE(w.NUseLast->isSeparator());
    // The search starts at the menu, so this also shows that the divider is a child of the menu.
    EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("NUseLast")), w.NUseLast);
}

}  // namespace
