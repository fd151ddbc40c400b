// The field label and the quick-search label: the label's control beside it,
// the LIKE conditions as texts, and searches of the demo goods through the
// real larksrv, by WHERE rewriting and through a query expression.
#include "components/ListWindowSession.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmQueryExp.h"

#include <QLineEdit>
#include <gtest/gtest.h>

// The label places its control to its right with a gap of 4 and centres it vertically: x is 10 +
// 40 + 4 = 54, y is 20 - (24 - 12) / 2 = 14. Later moves, hiding and disabling of the label are
// passed on to the control.
TEST(QmLabel, KeepsItsControlBesideItAndPassesItsStateOn)
{
    ensureApp();
    QWidget form;
    auto *label = new TQmLabel(&form);
    auto *edit = new QLineEdit(&form);
    label->setGeometry(10, 20, 40, 12);
    edit->resize(100, 24);
    label->setFocusControl(edit);
    EXPECT_EQ(edit->pos(), QPoint(54, 14));  // 24 high beside 12 high: 6 above the label's top
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    // The form has to be shown first, because a child of a hidden window never reports itself as
    // visible.
    form.show();
    label->move(100, 50);
    EXPECT_EQ(edit->pos(), QPoint(144, 44));
    label->hide();
    EXPECT_FALSE(edit->isVisible());
    label->show();
    EXPECT_TRUE(edit->isVisible());
    label->setEnabled(false);
    EXPECT_FALSE(edit->isEnabled());
    label->setEnabled(true);
    EXPECT_TRUE(edit->isEnabled());
    // The label must notice that its control is destroyed, otherwise the move below would reach
    // through a dangling pointer.
    delete edit;
    EXPECT_EQ(label->FocusControl(), nullptr);
    label->move(0, 0);  // no control left to move
    // Without a control the label goes back to left alignment; the right alignment only brings the
    // text up to its control.
    label->setFocusControl(nullptr);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
}

// Words are split at blanks, the full-width blank included, and joined with or. Each word is tried
// on each column, and py is added when a name column, Hpmc or Itemmc, is among them. A column
// whose table doesn't occur in the statement is dropped, and when none is left the condition is
// empty.
TEST(QuickSearch, WordsBecomeLikeConditionsOverTheSearchedColumns)
{
    const std::vector<TSearchColumn> goods = {{"Hpdan", "Hpbh"}, {"Hpdan", "Hpmc"}};
    const struct {
        const char *text;
        std::vector<TSearchColumn> columns;
        // Decides the qualifier of the columns: Hpdan becomes HpdanEx or HpdanMx if the statement
        // reads that view. The name is used even where the statement gives an alias, as with
        // HpdanEx h.
        const char *sql;
        // For "5%" the sign is doubled and the closing wildcard follows, which makes three percent
        // signs after the 5. Two or more words get a second pair of brackets.
        const char *where;
    } cases[] = {
        {"可乐", goods, "select * from Hpdan",
         "(Hpdan.Hpbh like '%可乐%' or Hpdan.Hpmc like '%可乐%' or Hpdan.py like '%可乐%')"},
        {" 可乐  雪碧 ", {{"Hpdan", "Hpbh"}}, "select * from Hpdan",
         "((Hpdan.Hpbh like '%可乐%' or Hpdan.Hpbh like '%雪碧%'))"},
        {"可乐　雪碧", {{"Hpdan", "Hpbh"}}, "select * from Hpdan",
         "((Hpdan.Hpbh like '%可乐%' or Hpdan.Hpbh like '%雪碧%'))"},
        // A quote stays inside the literal; a percent sign is doubled.
        {"O'Neil", {{"Khdan", "Itemmc"}}, "select * from\r\nKhdan",
         "(Khdan.Itemmc like '%O''Neil%' or Khdan.py like '%O''Neil%')"},
        {"5%", {{"Hpdan", "Hpbh"}}, "select * from Hpdan", "(Hpdan.Hpbh like '%5%%%')"},
        // The goods table read through its extended view, the customers through theirs.
        {"x", goods, "select * from HpdanEx h", "(HpdanEx.Hpbh like '%x%' or HpdanEx.Hpmc like '%x%' or HpdanEx.py like '%x%')"},
        {"x", {{"Hpdan", "Hpbh"}}, "select * from HpdanMx join HpdanEx on 1=1", "(HpdanMx.Hpbh like '%x%')"},
        {"x", {{"Khdan", "Tel"}}, "select * from KhdanEx", "(KhdanEx.Tel like '%x%')"},
        {"x", {{"Khdan", "Tel"}}, "select * from XS", ""},
        {"x", {{"CkType", "Text"}}, "select * from XS", ""},
        {"x", {{"", "Text"}}, "select * from XS", ""},
        {"  ", goods, "select * from Hpdan", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuickSearchWhere(QString::fromUtf8(c.text), c.columns, QString::fromUtf8(c.sql)),
                  QString::fromUtf8(c.where))
            << c.text << " / " << c.sql;

    // A slash or backslash with a digit picks one field for the goods list only, whatever the case
    // of the alias. In "\6690" the 6 chooses UnitBarcode and 690 is searched. An unknown digit, a
    // lone slash or another alias leaves the field empty and the text untouched.
    const struct {
        const char *alias, *text, *field, *rest;
    } choices[] = {
        {"HpdanSelect", "/2可乐", "Hpmc", "可乐"}, {"hpdanselect", "\\6690", "UnitBarcode", "690"},
        {"HpdanSelect", "/3kk", "py", "kk"},      {"HpdanSelect", "/7x", "", "/7x"},
        {"HpdanSelect", "/", "", "/"},            {"KhdanSelect", "/2x", "", "/2x"},
    };
    for (const auto &c : choices) {
        const auto [field, rest] = QuickSearchFieldChoice(QString::fromLatin1(c.alias), QString::fromUtf8(c.text));
        EXPECT_EQ(field, QString::fromLatin1(c.field)) << c.text;
        EXPECT_EQ(rest, QString::fromUtf8(c.rest)) << c.text;
    }
}

namespace {

// A list window with its search label and edit.
struct SearchWindow : ListWindow {
    TDBEditQm *edit;
    TQmLabelSearch *label;

    // Edit and label are children of the form, which deletes them. The label needs its source,
    // grid and control set before a search can run.
    explicit SearchWindow(const QString &alias) : ListWindow(alias)
    {
        edit = new TDBEditQm(&form);
        edit->setObjectName(QStringLiteral("DBEditQry"));
        edit->resize(200, 24);
        label = new TQmLabelSearch(&form);
        label->setObjectName(QStringLiteral("QmLabelSearch1"));
        label->setText(QStringLiteral("&F3快捷查找"));
        label->setGeometry(10, 10, 80, 16);
        label->DataSource = &source;
        label->FocusDBGrid = grid;
        label->setFocusControl(edit);
    }
    // Goes the way a user does: the Return key in the edit starts the search, not a direct call to
    // the label.
    void search(const QString &text)
    {
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Walks the rows from the first to the end and leaves the cursor there, so a caller that needs
    // a current row must position it again.
    QStringList column(const QString &field)
    {
        QStringList out;
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->FieldByName(field).asString();
        return out;
    }
};

using QuickSearchServer = ListWindowSuite;

}  // namespace

TEST_F(QuickSearchServer, EnterRewritesTheWhereOverTheSearchFields)
{
    SearchWindow w(QStringLiteral("HpdanItemEdit"));
    w.rows->Open();
    // The unfiltered count is the baseline for the last check; more than ten rows ensure that the
    // short results below really come from filtering.
    const int all = w.rows->RecordCount();
    ASSERT_GT(all, 10);

    w.search(QStringLiteral("可乐"));
    EXPECT_EQ(w.column(QStringLiteral("Hpbh")), QStringList({"HP003", "HP004"}));
    EXPECT_TRUE(w.rows->CommandText.contains(QStringLiteral("Hpdan.py like '%可乐%'"))) << qPrintable(w.rows->CommandText);
    // Pinyin initials, and either of two words.
    w.search(QStringLiteral("kkkl"));
    // The letters match HP003 through py, which joins the conditions because the name is searched.
    EXPECT_EQ(w.column(QStringLiteral("Hpbh")), QStringList({"HP003"}));
    w.search(QStringLiteral("可乐 雪碧"));
    EXPECT_EQ(w.column(QStringLiteral("Hpbh")), QStringList({"HP003", "HP004", "HP012"}));
    // A quote is searched for, not obeyed.
    w.search(QStringLiteral("x' or 1=1 --"));
    EXPECT_EQ(w.rows->RecordCount(), 0);
    // Nothing typed: the default rows again.
    w.search(QString());
    EXPECT_EQ(w.rows->RecordCount(), all);
}

// With a query expression attached, the label searches the fields marked as quick, or the one
// chosen by slash and digit, instead of rewriting the WHERE itself.
TEST_F(QuickSearchServer, TheQueryExpressionSearchesTheQuickRowsOrTheChosenField)
{
    // Marks the stored query rows of the goods list as quick. It runs before the window is built,
    // so that the window works with the changed settings.
    ExecSQL(QStringLiteral("Update QmDBSetQuery Set Col_Quick=1 Where DBNAME='HpdanSelect'"));
    SearchWindow w(QStringLiteral("HpdanSelect"));
    TQmQueryExp query(&w.form);
    query.DataSet = w.rows;
    w.label->DataQueryExp = &query;

    w.search(QStringLiteral("kkkl"));
    // The data set was never opened here, so the search has to open it.
    ASSERT_TRUE(w.rows->Active());
    EXPECT_EQ(w.column(QStringLiteral("Hpbh")), QStringList({"HP003"}));
    // "/1" searches the code alone: no code holds the name's text.
    w.search(QStringLiteral("/1可乐"));
    EXPECT_EQ(w.rows->RecordCount(), 0);
    w.search(QStringLiteral("/2可乐"));
    EXPECT_EQ(w.column(QStringLiteral("Hpbh")), QStringList({"HP003", "HP004"}));
    // The stored conditions are as they were.
    TDataSetQm *conditions = w.rows->StruFilter();
    EXPECT_EQ(conditions->ChangeCount(), 0);
    for (conditions->First(); !conditions->Eof(); conditions->Next())
        EXPECT_EQ(conditions->GetFieldValue(QStringLiteral("Col_Text")).toString(), QString());
}
