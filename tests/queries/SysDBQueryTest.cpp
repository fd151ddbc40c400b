// The condition dialog over the purchase receipts' browse list of a real
// larksrv: the conditions set there filter the list the bill window shows.

#include "documents/BillWindowSupport.h"
#include "documents/ModalScript.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/SelectFormFr.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"
#include "core/QmAccountOption.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "queries/QmQuerySetFr.h"
#include "queries/QueryForms.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "queries/SysDBQueryFr.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using billtest::ModalScript;

// Opens the bill window, runs the condition dialog through ModalScript and then compares the
// browse list and the stored condition rows. The helpers act on the live datasets of the form or
// dialog, so conditions set in one dialog run are still there in the next run of the same test.
class SysDBQueryFixture : public billtest::BillWindow
{
protected:
    void SetUp() override
    {
        BillWindow::SetUp();
        RegisterQueryForms();
    }

    // The bill numbers the browse list shows now, in order.
    QStringList listed() const
    {
        // Walks the master dataset itself, so its cursor ends up past the last row. The result is
        // sorted, which makes the comparisons independent of the order in which the list shows the
        // bills; expected lists are written in ascending order.
        QStringList out;
        TDataSetQm *M = form->SqlMaster;
        // A list that was never opened gives an empty result and not an error, so an empty list
        // alone does not show that a search ran.
        if (!M->Active())
            return out;
        for (M->First(); !M->Eof(); M->Next())
            out << M->GetFieldValue(QStringLiteral("BillNo")).toString();
        out.sort();
        return out;
    }

    // Edits one condition the way a grid cell would. It uses setText and not setValue, because the
    // field's text handling also fills Col_Value from the chosen entry. A failed ASSERT leaves
    // only this helper, and the calling step goes on.
    static void setRow(TSysDBQuery *dialog, const QString &field, const char *column, const QString &text)
    {
        TDataSetQm *rows = dialog->StruFilter;
        // Edit works on the current row, so the row has to be located first.
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(field))) << field.toStdString();
        rows->Edit();
        rows->FieldByName(QLatin1String(column)).setText(text);
        rows->Post();
    }

    // Writes both ends of a date panel. The item number is the index in QueryItem that is built
    // into the control names, so item 0 means DBDate1Item0 and DBDate2Item0. An empty string
    // clears that end; clearing both takes the date out of the search.
    static void setDates(TSysDBQuery *dialog, int item, const QString &begin, const QString &end)
    {
        auto *b = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1Item") + QString::number(item));
        auto *e = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate2Item") + QString::number(item));
        ASSERT_TRUE(b && e);
        b->setText(begin);
        e->setText(end);
    }

    // Runs the dialog from the "..." button with Step acting on it.
    size_t runDialog(const std::function<void(TSysDBQuery *)> &step)
    {
        // The script must exist before the click, since the click only returns once the modal
        // dialog is closed. For the same reason each step has to end by closing the dialog. The
        // return value counts the steps that ran, so 1 means the dialog did open.
        ModalScript script({{QStringLiteral("TSysDBQuery"), [step](QWidget *w) { step(static_cast<TSysDBQuery *>(w)); }}});
        form->QmBtnAdvSearch->click();
        return script.done();
    }

    // Reads the stored text of a condition from the form's rows, not from the dialog, so it shows
    // what remains after closing. The marker "(no row)" keeps a missing row apart from one with
    // empty text.
    QString rowText(const QString &field) const
    {
        TDataSetQm *rows = form->SqlMaster->StruFilter();
        // A filter left on the rows could hide the wanted one from Locate, for instance a date row
        // that is shown on a panel and not in the grid.
        rows->setFiltered(false);
        return rows->Locate(QStringLiteral("Col_Field"), db::Variant(field))
                   ? rows->GetFieldValue(QStringLiteral("Col_Text")).toString()
                   : QStringLiteral("(no row)");
    }
};

// Two conditions have to hold together, and the remark contains a single quote, which would end
// the SQL string early if it went into the statement unescaped.
TEST_F(SysDBQueryFixture, DateRangeAndQuotedTextFilterTheBrowseList)
{
    // The remark is changed before the window opens. The search text 款'到 lies in the middle of
    // 秋冬款'到货, so only a match anywhere in the text finds it.
    changeBill(QStringLiteral("JH202611080001"), {{"BZ_jh", QStringLiteral("秋冬款'到货")}});
    open();
    const size_t done = runDialog([](TSysDBQuery *dialog) {
        EXPECT_TRUE(dialog->windowTitle().startsWith(QStringLiteral("查询条件 -")));
        // The date row has its controls above the grid, the others are grid rows.
        ASSERT_EQ(dialog->QueryItem.size(), 1);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("QmLabelItem0"))->text(), QStringLiteral("开单日期    "));
        setDates(dialog, 0, QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30"));
        setRow(dialog, QStringLiteral("JH.BZ_jh"), "Col_Text", QStringLiteral("款'到"));
        dialog->QmBtnNext->click();
    });
    EXPECT_EQ(done, 1u);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("JH202611080001")});
    // A range is kept in one text field as begin=end.
    EXPECT_EQ(rowText(QStringLiteral("JH.NDate")), QStringLiteral("2026-11-01=2026-11-30"));

    // The range alone: the three bills of November.
    runDialog([](TSysDBQuery *dialog) {
        // Only the remark is emptied here. The November dates are not set again, so the three
        // bills found afterwards show that the range survived from the first run and that an empty
        // text adds no condition.
        setRow(dialog, QStringLiteral("JH.BZ_jh"), "Col_Text", QString());
        dialog->QmBtnNext->click();
    });
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("JH202611050001"), QStringLiteral("JH202611080001"),
                                     QStringLiteral("JH202611090001")}));
}

// A range with one end missing gets the other from a default, while a range whose begin lies after
// its end is rejected and leaves the dialog open.
TEST_F(SysDBQueryFixture, HalfRangesAreCompletedAndAReversedOneIsRefused)
{
    open();
    // The login date is pinned because it stands in for a missing end date. Without it the
    // expected range would depend on the day the test runs.
    larktest::UseSession([](TQmSession &s) { s.Locale.LoginDate = QDateTime(QDate(2026, 11, 9), QTime(0, 0)); });
    runDialog([](TSysDBQuery *dialog) {
        setDates(dialog, 0, QString(), QStringLiteral("2026-11-06"));
        dialog->QmBtnNext->click();
    });
    // With no begin date the range starts at 1900-01-01, so everything up to November 6 matches,
    // which is one bill.
    EXPECT_EQ(rowText(QStringLiteral("JH.NDate")), QStringLiteral("1900-01-01=2026-11-06"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("JH202611050001")});

    runDialog([](TSysDBQuery *dialog) {
        setDates(dialog, 0, QStringLiteral("2026-11-08"), QString());
        dialog->QmBtnNext->click();
    });
    // With no end date the range stops at the login date: 2026-11-08 becomes
    // 2026-11-08=2026-11-09, which covers the bills of both days.
    EXPECT_EQ(rowText(QStringLiteral("JH.NDate")), QStringLiteral("2026-11-08=2026-11-09"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("JH202611080001"), QStringLiteral("JH202611090001")}));

    QString refused;
    bool stillOpen = false;
    runDialog([&](TSysDBQuery *dialog) {
        setDates(dialog, 0, QStringLiteral("2026-11-20"), QStringLiteral("2026-11-10"));
        try {
            // The handler is called directly and not through the button, so that its exception
            // comes back to this try block.
            dialog->QmBtnNextClick();
        } catch (const ui::Exception &e) {
            refused = e.message();
        }
        // Has to be read before the Exit click, which closes the dialog in any case.
        stillOpen = dialog->isVisible();
        dialog->QmBtnExit->click();
    });
    EXPECT_EQ(refused, GetLangTextFmt(QStringLiteral("SysDBQuery_Hint3"), {QStringLiteral("开单日期")}));
    EXPECT_TRUE(stillOpen);
}

// The user picks a text but the filter uses the key behind it. Texts are numbered from 1 and keys
// from 0, so the two must not be confused.
TEST_F(SysDBQueryFixture, ChoiceListsStoreTheKeyOfTheChosenText)
{
    changeBill(QStringLiteral("JH202611090001"), {{"TaxType", 2}});
    open();
    QStringList keys;
    runDialog([&](TSysDBQuery *dialog) {
        TDataSetQm *rows = dialog->StruFilter;
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.TaxType"))));
        // RowChoices answers for the current condition row, which is why the tax type row is
        // located first.
        EXPECT_EQ(dialog->RowChoices(), (QStringList{QStringLiteral("1.收据"), QStringLiteral("2.普通发票"),
                                                     QStringLiteral("3.价外计税"), QStringLiteral("4.价内计税")}));
        // A double-click on the value steps through every entry and its key.
        dialog->DBGridQm1->setSelectedColumn(dialog->DBGridQm1->columnOfField(QStringLiteral("Col_Text")));
        // The value starts empty, so the first double-click lands on the first entry with key 0,
        // and four of them give 0, 1, 2, 3.
        for (int k = 0; k < 4; ++k) {
            dialog->DBGridQm1DblClick();
            keys << rows->GetFieldValue(QStringLiteral("Col_Value")).toString();
        }
        // Both dates are cleared so that the tax type alone decides which bills are listed.
        setDates(dialog, 0, QString(), QString());
        // Chosen in the cell: the key behind the text.
        setRow(dialog, QStringLiteral("JH.TaxType"), "Col_Text", QStringLiteral("3.价外计税"));
        // 3.价外计税 is the third entry and the keys start at 0, so its key is 2, the same number that
        // was written into the bill's TaxType above.
        EXPECT_EQ(rows->GetFieldValue(QStringLiteral("Col_Value")).toString(), QStringLiteral("2"));
        dialog->QmBtnNext->click();
    });
    EXPECT_EQ(keys, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("JH202611090001")});
}

// A condition with a check list accepts several keys at once, and a bill matches when its value is
// any one of them.
TEST_F(SysDBQueryFixture, CheckListRowFiltersByTheCheckedKeys)
{
    changeBill(QStringLiteral("JH202611090001"), {{"TaxType", 2}});
    changeBill(QStringLiteral("JH202612100001"), {{"TaxType", 3}});
    // The control type is changed before the window opens. The row then moves from the grid to a
    // panel of its own, so the dialog has two query items instead of one.
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_ControlType='TCheckListBox' WHERE DBNAME='JH' AND "
                           "Col_Field='JH.TaxType'"));
    // Puts the dictionary row back even when an ASSERT leaves the test early; otherwise the
    // changed control type would stay in the database.
    const auto back = qScopeGuard([] {
        ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_ControlType='' WHERE DBNAME='JH' AND Col_Field='JH.TaxType'"));
    });
    open();
    runDialog([](TSysDBQuery *dialog) {
        ASSERT_EQ(dialog->QueryItem.size(), 2);
        // The check list is the second panel, hence the suffix 1; the date range keeps 0.
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("CheckListBoxItem1"));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 4);
        // List positions 2 and 3 stand for keys 2 and 3, the tax types given to the two bills
        // above.
        list->item(2)->setCheckState(Qt::Checked);
        list->item(3)->setCheckState(Qt::Checked);
        setDates(dialog, 0, QString(), QString());
        dialog->QmBtnNext->click();
    });
    // The stored text joins the checked entries with a semicolon, in list order.
    EXPECT_EQ(rowText(QStringLiteral("JH.TaxType")), QStringLiteral("3.价外计税;4.价内计税"));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("JH202611090001"), QStringLiteral("JH202612100001")}));

    // Opened again, the list shows the keys checked.
    runDialog([](TSysDBQuery *dialog) {
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("CheckListBoxItem1"));
        ASSERT_NE(list, nullptr);
        // Item 0 is looked at too, so a list that simply came up with everything checked would
        // fail.
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
        EXPECT_EQ(list->item(3)->checkState(), Qt::Checked);
        dialog->QmBtnExit->click();
    });
}

// Two modal windows are nested here: the supplier form opens while the first step is still inside
// RowPicker(true), and that step goes on only after the form closes.
TEST_F(SysDBQueryFixture, TheSupplierPickerWritesTheMarkedCodes)
{
    open();
    QStringList offered;
    ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                             auto *dialog = static_cast<TSysDBQuery *>(w);
                             setDates(dialog, 0, QString(), QString());
                             ASSERT_TRUE(dialog->StruFilter->Locate(QStringLiteral("Col_Field"),
                                                                    db::Variant(QStringLiteral("JH.ItemBh"))));
                             // Called with false, RowPicker only answers whether the current row
                             // has a picker. It opens nothing, since the script holds a single
                             // step for the supplier form.
                             EXPECT_TRUE(dialog->RowPicker(false));
                             // Returns after the second script step has pressed OK, so the marked
                             // codes can be read from the row straight afterwards.
                             dialog->RowPicker(true);
                             EXPECT_EQ(dialog->StruFilter->GetFieldValue(QStringLiteral("Col_Text")).toString(),
                                       QStringLiteral("G001;G007"));
                             dialog->QmBtnNext->click();
                         }},
                        {QStringLiteral("TSelectForm"), [&offered](QWidget *w) {
                             auto *select = static_cast<TSelectForm *>(w);
                             TDataSetQm *rows = select->SqlItem;
                             ASSERT_TRUE(rows->Active());
                             // The mark is set by bookmark, so it stays with its row while the
                             // loop moves the cursor on. Each code is also collected to check what
                             // was on offer.
                             for (rows->First(); !rows->Eof(); rows->Next()) {
                                 const QString code = rows->GetFieldValue(QStringLiteral("Itembh")).toString();
                                 offered << code;
                                 if (code == QLatin1String("G001") || code == QLatin1String("G007"))
                                     select->DBGridQm1->gridModel()->setMarked(rows->GetBookmark(), true);
                             }
                             select->QmBtnOk->click();
                         }}});
    form->QmBtnAdvSearch->click();
    // Counts both steps. A result of 1 would mean that the supplier form never came up.
    EXPECT_EQ(script.done(), 2u);
    // G009 is offered but left unmarked, so the shorter bill list comes from the marked codes and
    // not from a picker that knew just those two suppliers.
    EXPECT_TRUE(offered.contains(QStringLiteral("G009")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("JH202611050001"), QStringLiteral("JH202611080001")}));
}

// Leaving through Exit must neither run a search nor carry the edited dates into the form's
// condition rows.
TEST_F(SysDBQueryFixture, CancelRunsNothingAndLeavesTheRowsAsTheyWere)
{
    open();
    // Runs a plain search first. Without it the dataset might still be closed, and two empty lists
    // would compare equal without proving anything.
    form->QmBtnSearch->click();
    const QStringList before = listed();
    const QString dateBefore = rowText(QStringLiteral("JH.NDate"));
    // The right mouse button on the search button opens the same dialog.
    ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                             auto *dialog = static_cast<TSysDBQuery *>(w);
                             // A range of one day would narrow the list visibly if the search ran
                             // after all.
                             setDates(dialog, 0, QStringLiteral("2026-11-08"), QStringLiteral("2026-11-08"));
                             dialog->QmBtnExit->click();
                         }}});
    // The signal is emitted directly in place of a real right-click. Its handler runs the dialog
    // before emit returns, so the result can be checked on the next lines.
    emit form->QmBtnSearch->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(script.done(), 1u);
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(rowText(QStringLiteral("JH.NDate")), dateBefore);
}

// A condition marked UserNotCanChang locks its operator for SYSTEM but not for SYSDEV, and an
// unmarked row stays editable for both.
TEST_F(SysDBQueryFixture, AFixedOperatorIsReadOnlyExceptForTheDeveloper)
{
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET UserNotCanChang=1 WHERE DBNAME='JH' AND Col_Field='JH.BillNo'"));
    open();
    const QString user = MyLocale.LoginUserID;
    // Restores the login user and then renews the session, in that order, because the renewed
    // session is what the windows read. The user name is captured by value, as it must be the one
    // from before the loop.
    const auto restore = qScopeGuard([user] {
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = user; });
        QmApplication->RenewSession();
    });
    // Login name, and whether the operator of JH.BillNo is expected to be locked for it.
    const std::pair<const char *, bool> cases[] = {{"SYSTEM", true}, {"SYSDEV", false}};
    for (const auto &[login, fixed] : cases) {
        SCOPED_TRACE(login);
        // A change of user renews the session the windows read.
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QLatin1String(login); });
        QmApplication->RenewSession();
        // Both start with the wrong answer, so the checks below fail if the dialog step never runs
        // or stops early.
        bool billNo = !fixed, remark = true;
        runDialog([&](TSysDBQuery *dialog) {
            TDataSetQm *rows = dialog->StruFilter;
            const grid::GridColumn *op = dialog->DBGridQm1->FindColumnByField(QStringLiteral("Col_QryType"));
            ASSERT_NE(op, nullptr);
            ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.BillNo"))));
            // The read-only flag belongs to the grid column but follows the current row, so it has
            // to be read after each Locate and before the next one.
            billNo = op->readOnly;
            ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.BZ_jh"))));
            remark = op->readOnly;
            dialog->QmBtnExit->click();
        });
        EXPECT_EQ(billNo, fixed);
        EXPECT_FALSE(remark);
    }
}

// Opens the settings window from the dialog's menu. The script expects three windows in a row: the
// dialog, the settings, and then the dialog again once the settings are closed.
TEST_F(SysDBQueryFixture, TheSettingsMenuEditsTheSameRows)
{
    open();
    TDataSetQm *conditions = form->SqlMaster->StruFilter();
    // The starting values are the opposite of what is expected, so a settings step that did not
    // run shows up as a failure.
    bool sameRows = false, quick = true;
    int panelRows = 0;
    ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                             auto *dialog = static_cast<TSysDBQuery *>(w);
                             EXPECT_TRUE(dialog->QmBtnQuerySet->isVisible());
                             dialog->NQuerySet->trigger();
                         }},
                        {QStringLiteral("TQmQuerySet"), [&](QWidget *w) {
                             auto *settings = static_cast<TQmQuerySet *>(w);
                             // Compares pointers: the settings window must work on the very
                             // dataset the form holds, not on a copy whose changes would have to
                             // be carried back.
                             sameRows = settings->DataSourceQm1->dataSet() == conditions;
                             quick = settings->IsQuick;
                             settings->QmBtnCancel->click();
                         }},
                        {QStringLiteral("TSysDBQuery"), [&](QWidget *w) {
                             auto *dialog = static_cast<TSysDBQuery *>(w);
                             // After the settings are cancelled the dialog must still build its
                             // one date panel.
                             panelRows = int(dialog->QueryItem.size());
                             dialog->QmBtnExit->click();
                         }}});
    form->QmBtnAdvSearch->click();
    EXPECT_EQ(script.done(), 3u);
    EXPECT_TRUE(sameRows);
    EXPECT_FALSE(quick);
    EXPECT_EQ(panelRows, 1);
}

// The switch is stored under the name of the calling window, so each window has its own setting.
// The test turns it on and then off again, which also leaves the option at 0.
TEST_F(SysDBQueryFixture, TheRunAtOnceSwitchIsAnOptionOfTheCallingWindow)
{
    // The options dataset is opened only if there is one and it is not active yet.
    if (TDataSetQm *options = SysDataSet(QStringLiteral("SqlAccountOption")); options && !options->Active())
        options->Open();
    open();
    const QString option = form->Name() + QStringLiteral(".QueryByDefault");
    bool checkedAtFirst = true;
    runDialog([&](TSysDBQuery *dialog) {
        // The state is read before trigger, because trigger toggles the check mark.
        checkedAtFirst = dialog->NQueryHideSearch->isChecked();
        dialog->NQueryHideSearch->trigger();
        dialog->QmBtnExit->click();
    });
    // A bill window does not run its saved conditions unless told to.
    EXPECT_FALSE(checkedAtFirst);
    // The option is already 1 although the dialog was left through Exit: the switch takes effect
    // at once and does not wait for a search.
    EXPECT_EQ(GetOptionStr(option), QStringLiteral("1"));
    bool checkedAgain = false;
    runDialog([&](TSysDBQuery *dialog) {
        checkedAgain = dialog->NQueryHideSearch->isChecked();
        dialog->NQueryHideSearch->trigger();
        dialog->QmBtnExit->click();
    });
    // A new dialog has to pick up the stored option, so it comes up checked after the first run.
    EXPECT_TRUE(checkedAgain);
    EXPECT_EQ(GetOptionStr(option), QStringLiteral("0"));
}

// Enter in the in-place editor must do the whole job: take the typed text into the row, close the
// dialog with OK and run the search.
TEST_F(SysDBQueryFixture, EnterInTheValueCellStartsTheSearch)
{
    changeBill(QStringLiteral("JH202611080001"), {{"BZ_jh", QStringLiteral("秋冬款'到货")}});
    open();
    int result = -1;
    runDialog([&](TSysDBQuery *dialog) {
        setDates(dialog, 0, QString(), QString());
        ASSERT_TRUE(dialog->StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.BZ_jh"))));
        TDBGridQm *grid = dialog->DBGridQm1;
        // The order matters: the grid needs the focus and the value column has to be selected
        // before showEditor, as the editor opens for the selected cell.
        grid->setFocus();
        grid->setSelectedColumn(grid->columnOfField(QStringLiteral("Col_Text")));
        grid->showEditor();
        auto *editor = qobject_cast<QLineEdit *>(grid->inplaceEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("秋冬"));
        // QLineEdit::setText clears the modified flag, so it is set by hand to make the text count
        // as typed by the user.
        editor->setModified(true);
        QTest::keyClick(editor, Qt::Key_Return);
        // Read inside the step while the dialog still exists. The variable starts at -1, which
        // cannot be mistaken for mrOk.
        result = dialog->result();
    });
    EXPECT_EQ(result, int(ui::mrOk));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("JH202611080001")});
}

// An expression row's SQL is one of its dictionary keys: a typed text finds
// no key, and a key that is not in the list is refused.
TEST_F(SysDBQueryFixture, AnExpressionRowRunsOnlyItsListedConditions)
{
    // Texts and keys are parallel lists separated by semicolons: 已过账 belongs to JH.ISOK=1 and 未过账
    // to JH.ISOK=0. The row is added before the window opens.
    ExecSQL(QStringLiteral("INSERT INTO QmDBSetQuery (DBNAME, Col_Index, Col_Field, Col_Caption, Col_FieldType, "
                           "Col_QryType, Col_PickList, Col_KeyList) VALUES ('JH', 8, 'JH.ExpState', '过账状态', 'exp', "
                           "'=', '已过账;未过账', 'JH.ISOK=1;JH.ISOK=0')"));
    open();
    QString typedValue = QStringLiteral("(not run)");
    QString refused;
    runDialog([&](TSysDBQuery *dialog) {
        setDates(dialog, 0, QString(), QString());
        TDataSetQm *rows = dialog->StruFilter;
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.ExpState"))));
        // The operator of an expression row is cleared: the key is the whole condition.
        EXPECT_EQ(rows->GetFieldValue(QStringLiteral("Col_QryType")).toString(), QString());
        setRow(dialog, QStringLiteral("JH.ExpState"), "Col_Text", QStringLiteral("1=1) or (1=1"));
        // The typed text is shaped like SQL. It matches no entry, so the value must stay empty and
        // nothing of it can reach the statement.
        typedValue = rows->GetFieldValue(QStringLiteral("Col_Value")).toString();
        rows->Edit();
        // Writes a condition directly into Col_Value, past the lookup of the text, to reach the
        // second check that is made when the search starts.
        rows->SetFieldValue(QStringLiteral("Col_Value"), QStringLiteral("1=1"));
        rows->Post();
        try {
            dialog->QmBtnNextClick();
        } catch (const ui::Exception &e) {
            refused = e.message();
        }
        // The refused search left the dialog open, so the same row can now be given a listed text.
        // Its key JH.ISOK=0 replaces the value written by hand.
        setRow(dialog, QStringLiteral("JH.ExpState"), "Col_Text", QStringLiteral("未过账"));
        dialog->QmBtnNext->click();
    });
    EXPECT_EQ(typedValue, QString());
    EXPECT_EQ(refused, GetLangTextFmt(QStringLiteral("QmQueryExp_ExpNotInList"), {QStringLiteral("过账状态")}));
    // One bill has ISOK=0, so the list shows that the chosen key was used as the condition.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("JH202612100001")});
}

// A condition saved with a named range must be worked out from the current date each time,
// whatever dates were saved beside it.
TEST_F(SysDBQueryFixture, ASavedNamedRangeIsWorkedOutForToday)
{
    // The saved text names dates in 2020 so that a dialog that used it would be easy to tell from
    // one that works out the range.
    ExecSQL(QStringLiteral("UPDATE QmDBSetQuery SET Col_ControlType='NItemDate7', Col_Text='2020-01-01=2020-02-01' "
                           "WHERE DBNAME='JH' AND Col_Field='JH.NDate'"));
    // The named ranges are the items of the shared date menu.
    CreateSysPublic(nullptr);
    // Releases the shared module created above, also when an ASSERT ends the test early.
    const auto noShared = qScopeGuard([] { SysPublicFinalize(); });
    // No bill window is needed here: a bare dataset with the alias JH is enough to bring up the
    // conditions stored under that DBNAME.
    TDataSetQm browse(nullptr, QStringLiteral("SqlQuery"));
    browse.setQmAlias(QStringLiteral("JH"));
    TQmQueryExp exp;
    exp.DataSet = &browse;
    QString begin, end, control = QStringLiteral("(not read)");
    ModalScript script({{QStringLiteral("TSysDBQuery"), [&](QWidget *w) {
                             auto *dialog = static_cast<TSysDBQuery *>(w);
                             begin = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1Item0"))->text();
                             end = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate2Item0"))->text();
                             // Typed dates replace the named range.
                             auto *edit = dialog->findChild<TDBDateTimeEditQm *>(QStringLiteral("DBDate1Item0"));
                             // The field is emptied and then typed key by key, so that the edit
                             // sees user input and not a value set by the program.
                             edit->clear();
                             QTest::keyClicks(edit, QStringLiteral("2026-11-01"));
                             // The date row sits on a panel, so the filter is lifted before Locate
                             // looks for it among the rows.
                             dialog->StruFilter->setFiltered(false);
                             dialog->StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.NDate")));
                             control = dialog->StruFilter->GetFieldValue(QStringLiteral("Col_ControlType")).toString();
                             dialog->QmBtnExit->click();
                         }}});
    // True is expected even though the step leaves through Exit, so the result does not tell
    // whether the user confirmed the search.
    EXPECT_TRUE(SysDBQueryExecute(&browse, &exp));
    ASSERT_EQ(script.done(), 1u);
    // The current month, not the text saved with the range.
    const QDate today = QDate::currentDate();
    // On 2026-11-09, for example, the begin must be 2026-11-01. The end is only checked for the
    // month prefix 2026-11, which holds whichever day of the month the range ends on.
    EXPECT_EQ(begin, QDate(today.year(), today.month(), 1).toString(Qt::ISODate));
    EXPECT_TRUE(end.startsWith(today.toString(QStringLiteral("yyyy-MM")))) << end.toStdString();
    // Typing a date clears the control type, which turns the named range into a plain one;
    // otherwise the typed dates would be worked out anew next time.
    EXPECT_EQ(control, QString());
}

// No script is set up because no dialog may appear. The call returns true at once, so a caller can
// go on without conditions.
TEST_F(SysDBQueryFixture, ADataSetWithoutAliasAsksNothing)
{
    TDataSetQm plain(nullptr, QStringLiteral("Plain"));
    TQmQueryExp exp;
    EXPECT_TRUE(SysDBQueryExecute(&plain, &exp));
}

TEST_F(SysDBQueryFixture, ReorderedConditionsAreSavedAsTheDefaults)
{
    open();
    // Three windows follow each other: the menu entry opens the order window, and after its OK the
    // dialog comes up again and has to be closed as well.
    ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                             static_cast<TSysDBQuery *>(w)->NQuerySetIndex->trigger();
                         }},
                        {QStringLiteral("TSysDataSetStruOrder"), [](QWidget *w) {
                             auto *order = static_cast<TSysDataSetStruOrder *>(w);
                             // The remark to the top.
                             const auto found = order->CheckListBox->findItems(QStringLiteral("备注"), Qt::MatchExactly);
                             // The caption must be unique in the list, as the next line takes the
                             // first hit for the row to move.
                             ASSERT_EQ(found.size(), 1);
                             // Moves the entry from its present row to row 0, the top of the list.
                             order->MoveEntry(order->CheckListBox->row(found.front()), 0);
                             order->QmBtnOk->click();
                         }},
                        {QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                             static_cast<TSysDBQuery *>(w)->QmBtnExit->click();
                         }}});
    form->QmBtnAdvSearch->click();
    EXPECT_EQ(script.done(), 3u);
    // Read from the database and not from the form, to show that the order was saved. List rows
    // count from 0 but Col_Index from 1, so the remark moved to row 0 is stored as 1 and the bill
    // number follows with 2.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Col_Index FROM QmDBSetQuery WHERE DBNAME='JH' AND Col_Field='JH.BZ_jh'"))
                  .toInt(),
              1);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Col_Index FROM QmDBSetQuery WHERE DBNAME='JH' AND Col_Field='JH.BillNo'"))
                  .toInt(),
              2);
}

}  // namespace
