/*
 * Types, pastes, picks and tabs in data-bound edits and combo boxes over a one-row data set held
 * in memory, and checks the control's text against the field's value. The fixture fills the row
 * afresh for each test, and its make function puts the control between two plain edits. Those
 * neighbours give the focus a place to come from and to go to, since leaving a control is the
 * moment at which several of the tests expect its value in the field. Tests of lookup lists build
 * a second data set and connect it through a source of its own.
 */
#include "components/TestApp.h"
#include "platform/db/DbFixture.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "core/QmDataSetFx.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using dbtest::fieldDef;

// Base classes are constructed before members, so AppFirst has made the application by the time
// the form, a widget, is built.
struct EditForm : ::testing::Test, AppFirst {
    QWidget form;
    db::ClientDataSet ds;
    db::DataSource source;
    QLineEdit *before = nullptr;
    QLineEdit *after = nullptr;

    void SetUp() override
    {
        // The values are picked for the tests: zeros and a NULL date that should show as nothing,
        // and a key, K9, that the partner lists below do not hold.
        db::DataPacket p;
        p.fields = {fieldDef("Code", db::FieldType::String, 10), fieldDef("Qty", db::FieldType::Integer),
                    fieldDef("Price", db::FieldType::Float), fieldDef("BillDate", db::FieldType::DateTime),
                    fieldDef("Done", db::FieldType::Boolean), fieldDef("Kh", db::FieldType::String, 10)};
        p.rows.push_back({db::Variant(QStringLiteral("A1")), db::Variant(0), db::Variant(0.0), db::Variant(),
                          db::Variant(false), db::Variant(QStringLiteral("K9"))});
        ds.SetData(p);
        source.setDataSet(&ds);
        // Made before the control under test, so it comes ahead of it in the tab order.
        before = new QLineEdit(&form);
        before->setObjectName(QStringLiteral("Before"));
        form.resize(400, 300);
    }
    // Binds a new control and adds a new plain edit behind it, so Enter or Tab has somewhere to
    // go. On a second call in one test, after points to the newest edit. The form is shown and
    // made active because focus changes need an active window.
    template<class T> T *make(const char *name, const char *field)
    {
        auto *w = new T(&form);
        w->setObjectName(QString::fromUtf8(name));
        w->setDataSource(&source);
        w->setDataField(QString::fromUtf8(field));
        after = new QLineEdit(&form);
        after->setObjectName(QStringLiteral("After"));
        form.show();
        QApplication::setActiveWindow(&form);
        return w;
    }
};

}  // namespace

TEST_F(EditForm, TypingIsFilteredByTheFieldAndTheOperatorRule)
{
    auto *edit = make<TDBEditQm>("DBEditCode", "Code");
    const struct {
        const char *field;
        const char *start;
        int selStart, selLength;
        const char *typed;
        const char *result;
    } cases[] = {
        {"Code", "0123456789", 10, 0, "x", "0123456789"},   // size 10: no eleventh
        {"Code", "0123456789", 2, 3, "xy", "01xy56789"},    // a selection is replaced
        {"Qty", "", 0, 0, "1a2.3", "123"},                  // digits and signs only, no "."
        {"Qty", "-3", 0, 0, "5", "-3"},                     // nothing in front of a leading minus
        {"Price", "12", 2, 0, "+-3", "12+3"},               // no two operators in a row
        {"Price", "", 0, 0, "1.5e2", "1.5e2"},
    };
    for (const auto &c : cases) {
        // Rebinding switches the filter to the other field's rule. The start text is set
        // afterwards so that typing works on it and not on the field's own value.
        edit->setDataField(QString::fromUtf8(c.field));
        edit->setText(QString::fromUtf8(c.start));
        edit->setSelection(c.selStart, c.selLength);
        // With nothing selected the caret is placed explicitly, as the place decides the outcome:
        // a 5 typed at 0 in front of -3 is refused.
        if (c.selLength == 0)
            edit->setCursorPosition(c.selStart);
        // The keys arrive one at a time, each judged against the text left by the one before. For
        // +-3 after 12 the plus is taken, the minus is refused behind it, and the 3 is taken:
        // 12+3.
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.result)) << c.field << " " << c.typed;
    }

    // A paste keeps what the field accepts, and the clipboard holds the filtered text.
    edit->setDataField(QStringLiteral("Qty"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("a1b2-3 x"));
    // Letters and the blank fall out of the pasted text while the digits and the minus stay, and
    // that shorter text is also written back to the clipboard.
    edit->filteredPaste();
    EXPECT_EQ(edit->text(), QStringLiteral("12-3"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12-3"));
}

TEST_F(EditForm, NumberEditsEvaluateArithmeticAndShowNothingForZero)
{
    auto *edit = make<TDBNumberEditQm>("DBNumberEditPrice", "Price");
    EXPECT_EQ(edit->text(), QString()) << "a stored 0 shows empty";
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1*"));
    EXPECT_EQ(edit->text(), QStringLiteral("1")) << "a float field's own characters hold no operators";
    // Removes the 1 left from the first attempt, which would otherwise lead the expression.
    edit->clear();
    // Number fields set up for arithmetic widen the set to the number characters.
    edit->setValidChars(grid::numberEditChars());
    // Evaluated with the usual precedence: 12 * 3 = 36, plus 4 is 40.
    QTest::keyClicks(edit, QStringLiteral("12*3+4"));
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->text(), QStringLiteral("12*3+4"));
    // One Enter does three things: it works the expression out, stores the result in the field and
    // moves the focus.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(after->hasFocus()) << "Enter moves to the next control";
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Price")).asFloat(), 40.0);
    EXPECT_EQ(edit->text(), QStringLiteral("40"));

    QApplication::clipboard()->setText(QStringLiteral("abc"));
    edit->clear();
    // None of the pasted characters is allowed in a number, and the result is then 0 and not an
    // empty text.
    edit->filteredPaste();
    EXPECT_EQ(edit->text(), QStringLiteral("0"));

    edit->setReadOnlyDe(true);
    EXPECT_TRUE(edit->isReadOnly());
    edit->setReadOnlyDe(false);
    EXPECT_TRUE(edit->isReadOnly()) << "False leaves ReadOnly as it was";
    auto *text = new TDBEditQm(&form);
    text->setReadOnlyDe(true);
    text->setReadOnlyDe(false);
    EXPECT_FALSE(text->isReadOnly()) << "a text edit passes both through";
}

TEST_F(EditForm, DatesMayBeEmpty)
{
    auto *edit = make<TDBDateTimeEditQm>("DBDateTimeEdit1", "BillDate");
    edit->DropDownButton = false;
    EXPECT_EQ(edit->text(), QString()) << "NULL shows as nothing, not 1899 or 1900";
    edit->setFocus(Qt::MouseFocusReason);
    // The trailing x is refused, so the text stays a readable date.
    QTest::keyClicks(edit, QStringLiteral("2026-01-05x"));
    EXPECT_EQ(edit->text(), QStringLiteral("2026-01-05"));
    // Either state is accepted while typing; the value itself is checked after the focus has left.
    EXPECT_TRUE(edit->Changing() || ds.State() == db::DataSetState::Browse);
    after->setFocus();
    // The field counts days from 30 December 1899, which makes 5 January 2026 day 46027.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("BillDate")).asDateTime(),
              double(QDate(1899, 12, 30).daysTo(QDate(2026, 1, 5))));
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    // Emptying the edit and leaving it must store NULL; a day number of 0 would be a real date.
    QTest::keyClick(edit, Qt::Key_Delete);
    after->setFocus();
    EXPECT_TRUE(ds.FieldByName(QStringLiteral("BillDate")).isNull());
    EXPECT_FALSE(edit->Changing());
}

TEST_F(EditForm, EnterOnAnEmptyEditOpensThePickerAndMovesOnWhenItFilled)
{
    // The object name speaks of Kh, but the edit is bound to Code, and that is the field cleared
    // below.
    auto *edit = make<TDBEditQm>("DBEditKh", "Code");
    int opened = 0;
    edit->addEditButton(TEditButtonStyle::ebsEllipsisEh, [&](QObject *) {
        ++opened;
        edit->setText(QStringLiteral("PICKED"));  // a picker writes without marking the edit modified
    });
    // The fixture's row holds A1, so the field is emptied first, and the data set must be in edit
    // state for that.
    ds.Edit();
    ds.FieldByName(QStringLiteral("Code")).clear();
    edit->setFocus(Qt::MouseFocusReason);
    // A single Enter runs the button's handler and, as the edit is then filled, also moves on.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(after->hasFocus());
}

TEST_F(EditForm, ALookupComboShowsAKeyItsListLacksInASpecialRow)
{
    db::ClientDataSet partners;
    db::DataPacket p;
    p.fields = {fieldDef("Khbh", db::FieldType::String, 10), fieldDef("KhName", db::FieldType::String, 20)};
    p.rows = {{db::Variant(QStringLiteral("K1")), db::Variant(QStringLiteral("一号"))},
              {db::Variant(QStringLiteral("K2")), db::Variant(QStringLiteral("二号"))}};
    partners.SetData(p);
    db::DataSource list;
    list.setDataSet(&partners);
    // Built by hand and not by make, so that the list is connected before the data field.
    auto *combo = new TDBLookupComboboxQm(&form);
    combo->setObjectName(QStringLiteral("DBLookupComboboxKh"));
    combo->KeyField = QStringLiteral("Khbh");
    combo->ListField = QStringLiteral("KhName");
    combo->setListSource(&list);
    combo->setDataSource(&source);
    combo->setDataField(QStringLiteral("Kh"));
    // K9 is in neither row of the list, so the combo shows the bare key in a row of its own and
    // leaves the field as it is.
    EXPECT_TRUE(combo->SpecialRowVisible());
    EXPECT_EQ(combo->SpecialRowText(), QStringLiteral("K9"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("K9"));
    EXPECT_EQ(combo->KeyValue().toString(), QStringLiteral("K9"));

    ds.Edit();
    // K2 is in the list, so the extra row goes and the partner's name replaces the key.
    ds.FieldByName(QStringLiteral("Kh")).setAsString(QStringLiteral("K2"));
    EXPECT_FALSE(combo->SpecialRowVisible());
    EXPECT_EQ(combo->currentText(), QStringLiteral("二号"));
    // Row 0 is now the list's first partner. What reaches the field is its key, K1, not the name
    // shown.
    combo->setCurrentIndex(0);
    EXPECT_TRUE(combo->Changing(true));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Kh")).asString(), QStringLiteral("K1"));
}

// A payment method's list names its text and its limit (the text is the
// first); a new bill's empty method shows no row of its own, and the row the
// clerk clicks is the field's value at once.
TEST_F(EditForm, ALookupComboOfPaymentMethodsShowsAndKeepsThePick)
{
    db::ClientDataSet methods;
    db::DataPacket p;
    p.fields = {fieldDef("ItemName", db::FieldType::String, 20), fieldDef("J_MAXJE", db::FieldType::String, 10)};
    p.rows = {{db::Variant(QStringLiteral("现金")), db::Variant(QStringLiteral("500"))},
              {db::Variant(QStringLiteral("银行卡")), db::Variant(QStringLiteral("0"))}};
    methods.SetData(p);
    db::DataSource list;
    list.setDataSet(&methods);
    ds.Edit();
    // Replaces the fixture's K9, which would otherwise bring up the special row.
    ds.FieldByName(QStringLiteral("Kh")).setAsString(QString());
    // Here the field is bound before the list is connected, the reverse of the test above, so both
    // orders are covered.
    auto *combo = make<TDBLookupComboboxQm>("DBLookupComboboxFkfs", "Kh");
    combo->KeyField = QStringLiteral("ItemName");
    // Names separated by semicolons: the first gives the item's text, and the tooltip joins the
    // fields with two blanks.
    combo->ListField = QStringLiteral("ItemName;J_MAXJE");
    combo->setListSource(&list);
    EXPECT_FALSE(combo->SpecialRowVisible());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("银行卡"));
    EXPECT_EQ(combo->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("现金  500"));
    // As the list's row is clicked.
    combo->setCurrentIndex(1);
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so the test sends
    // the signal itself.
    emit combo->activated(1);
    EXPECT_EQ(combo->currentText(), QStringLiteral("银行卡"));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Kh")).asString(), QStringLiteral("银行卡"));
}

TEST_F(EditForm, TabbingIntoALookupComboOpensItsListClickingDoesNot)
{
    db::ClientDataSet partners;
    db::DataPacket p;
    p.fields = {fieldDef("Khbh", db::FieldType::String, 10)};
    p.rows = {{db::Variant(QStringLiteral("K1"))}};
    partners.SetData(p);
    db::DataSource list;
    list.setDataSet(&partners);
    auto *combo = make<TDBLookupComboboxQm>("DBLookupComboboxKh", "Kh");
    combo->KeyField = QStringLiteral("Khbh");
    combo->setListSource(&list);
    // Wide enough that a click at x = 10 lands in the text and not on the arrow.
    combo->setGeometry(0, 40, 200, 26);
    before->setFocus();
    // The Tab key is sent to the neighbour so that the combo receives the focus with a keyboard
    // reason; a plain setFocus would not carry it.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(combo->view()->isVisible()) << "entered from the keyboard: the list drops";
    // Closed before the focus goes back, so the second entry starts with a shut list.
    combo->hidePopup();
    before->setFocus();
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(10, combo->height() / 2));
    EXPECT_FALSE(combo->view()->isVisible()) << "a click into the text leaves it closed";
}

TEST_F(EditForm, ComboBoxesTakeTheirItemsFromListsAndDataSets)
{
    auto *combo = make<TDBComboBoxQm>("DBComboBoxKind", "Code");
    // Texts and keys are two parallel lists split at semicolons: 甲 belongs to A1 and 乙 to B2.
    SetComboPickList(combo, QStringLiteral("甲;乙"), QStringLiteral("A1;B2"));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->KeyItems, (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    SetComboPickList(combo, QString(), QString());
    EXPECT_EQ(combo->count(), 2) << "empty texts leave the lists";
    EXPECT_EQ(combo->maxVisibleItems(), 16);
    // The number of rows shown depends on the length of the list: two entries gave 16, eight give
    // 14.
    SetComboPickList(combo, QStringLiteral("1;2;3;4;5;6;7;8"), QString());
    EXPECT_EQ(combo->maxVisibleItems(), 14);

    // Puts the short list back, since the eight entries have replaced its texts.
    SetComboPickList(combo, QStringLiteral("甲;乙"), QStringLiteral("A1;B2"));
    combo->display(ds.FieldByName(QStringLiteral("Code")));
    EXPECT_EQ(combo->currentText(), QStringLiteral("甲")) << "the stored key shows its text";
    ds.Edit();
    combo->setCurrentIndex(1);
    EXPECT_TRUE(combo->Changing());
    // Value gives the key at the chosen position, not the text 乙.
    EXPECT_EQ(combo->Value(), QStringLiteral("B2"));

    TDataSetQm kinds(nullptr, QStringLiteral("Kinds"));
    db::DataPacket p;
    p.fields = {fieldDef("Name", db::FieldType::String, 10), fieldDef("Id", db::FieldType::String, 10)};
    p.rows = {{db::Variant(QStringLiteral("x")), db::Variant(QStringLiteral("1"))},
              {db::Variant(QStringLiteral("y")), db::Variant(QStringLiteral("2"))}};
    kinds.SetData(p);
    // Takes the text field first and the key field second, and replaces both lists.
    combo->LoadItemsFromDataSet(&kinds, QStringLiteral("Name"), QStringLiteral("Id"));
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("y"));
    EXPECT_EQ(combo->KeyItems, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(kinds.RecNo(), 1) << "loading leaves the list's cursor";
}

// A combo whose list is filled or filled again while it shows a row, or
// while it has the cursor, shows the row's own value, also when the row is
// read again under it, and writes nothing into it when the cursor leaves.
TEST_F(EditForm, AComboWhoseListIsRefilledKeepsTheRowsValue)
{
    // Closes the data set and loads the same rows again, so the bound control sees its row vanish
    // and return. The packet is taken before Close because it is what gets loaded again.
    const auto reread = [this] {
        db::DataPacket p = ds.Data();
        ds.Close();
        ds.SetData(p);
    };
    enum When { WhileShown, WhileFocused };
    for (const When when : {WhileShown, WhileFocused}) {
        SCOPED_TRACE(int(when));
        auto *combo = make<TDBComboBoxQm>("DBComboBoxKh", "Kh");
        combo->show();  // made after the form showed
        // K9 stands in the middle on purpose: a combo that fell back to the first row would show
        // K1, and one step down from K9 gives K5.
        const auto refill = [combo] {
            combo->clear();
            combo->addItems({QStringLiteral("K1"), QStringLiteral("K9"), QStringLiteral("K5")});
        };
        if (when == WhileShown)
            refill();
        // In the second round the list is still empty here, so the text has to come from the field
        // and not from an item.
        EXPECT_EQ(combo->currentText(), QStringLiteral("K9"));
        combo->setFocus();
        // Taking the focus may drop the list, so it is closed to let the keys and the focus change
        // act on the combo itself.
        combo->hidePopup();
        ASSERT_TRUE(combo->hasFocus());
        if (when == WhileFocused)
            refill();
        reread();
        EXPECT_EQ(combo->currentText(), QStringLiteral("K9"));
        // Leaving is the moment when a changed combo writes, so a wrongly selected row would show
        // up in the field now.
        before->setFocus();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Kh")).asString(), QStringLiteral("K9"));
        EXPECT_EQ(ds.State(), db::DataSetState::Browse) << "nothing was written";
        // A choice of the clerk's is still taken.
        combo->setFocus();
        combo->hidePopup();
        // Steps from K9 to the next item, K5, which counts as a choice and is stored on leaving.
        QTest::keyClick(combo, Qt::Key_Down);
        before->setFocus();
        EXPECT_EQ(ds.FieldByName(QStringLiteral("Kh")).asString(), QStringLiteral("K5"));
        // Takes K5 back out of the row, so the next round starts from K9 with nothing pending.
        ds.Cancel();
        // Removed so that the old combo does not react to the next round's reloads.
        delete combo;
    }
}
