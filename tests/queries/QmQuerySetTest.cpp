// The query settings over the purchase receipts' conditions of a real
// larksrv: what they change is in QmDBSetQuery and in the next window.

#include "documents/BillWindowSupport.h"
#include "documents/ModalScript.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "queries/QmQuerySetFr.h"
#include "queries/QueryForms.h"
#include "queries/SysDBQueryFr.h"
#include "support/SessionValues.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using billtest::ModalScript;

// Works on the real settings table: a test changes a row through the dialog, then reads
// QmDBSetQuery back with SQL, so a change left in memory does not pass for a saved one.
class QmQuerySetFixture : public billtest::BillWindow
{
protected:
    // The base window is set up first, and the query forms are registered before a test body opens
    // anything.
    void SetUp() override
    {
        BillWindow::SetUp();
        RegisterQueryForms();
    }

    // The cast of the widget is unchecked, so call this from a script step keyed on TQmQuerySet.
    // The result is null when the grid's data set is of another type.
    static TDataSetQm *rowsOf(QWidget *w)
    {
        return dynamic_cast<TDataSetQm *>(static_cast<TQmQuerySet *>(w)->DataSourceQm1->dataSet());
    }

    // Posting changes the dialog's data set, not yet the table: OK stores it, Cancel drops it. A
    // failed Locate ends this helper alone, and the calling step runs on.
    static void setRow(TDataSetQm *rows, const char *field, const char *column, const db::Variant &value)
    {
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QLatin1String(field)))) << field;
        rows->Edit();
        rows->FieldByName(QLatin1String(column)).setValue(value);
        rows->Post();
    }

    // The cast to text lets one helper read captions and flags alike; a false flag comes back as
    // "0". Both names are spliced into the SQL, so pass literals.
    static QString stored(const char *column, const char *field)
    {
        return GetSQLValue(QStringLiteral("SELECT CAST(%1 AS nvarchar(100)) AS V FROM QmDBSetQuery WHERE DBNAME='JH' AND Col_Field='%2'")
                               .arg(QLatin1String(column), QLatin1String(field)))
            .toString();
    }

    // False for a hidden column and for one the grid lacks; the index is tested first because a
    // missing column gives a negative one.
    static bool columnShown(QWidget *w, const char *field)
    {
        TDBGridQm *grid = static_cast<TQmQuerySet *>(w)->DBGridQm1;
        const int c = grid->columnOfField(QLatin1String(field));
        return c >= 0 && grid->columnVisible(c);
    }
};

TEST_F(QmQuerySetFixture, ChangedDefinitionsAreSavedAndSeenByTheNextWindow)
{
    open();
    TDataSetQm *conditions = form->SqlMaster->StruFilter();
    int shownAtFirst = 0;
    // The script must exist before ShowQuerySet, since its step runs while the modal dialog is
    // open.
    ModalScript script({{QStringLiteral("TQmQuerySet"), [&](QWidget *w) {
                             TDataSetQm *rows = rowsOf(w);
                             ASSERT_EQ(rows, conditions);
                             // With the filter off, the count below takes in hidden conditions
                             // too; after the dialog closes the filter has to be on again.
                             EXPECT_FALSE(rows->Filtered());
                             shownAtFirst = rows->RecordCount();
                             EXPECT_TRUE(columnShown(w, "Col_Visible"));
                             EXPECT_FALSE(columnShown(w, "Col_Quick"));
                             EXPECT_FALSE(columnShown(w, "Col_Text"));
                             setRow(rows, "JH.BZ_jh", "Col_Caption", QStringLiteral("备注说明"));
                             setRow(rows, "JH.zdrbh", "Col_Visible", false);
                             static_cast<TQmQuerySet *>(w)->QmBtnOk->click();
                         }}});
    // With false the dialog offers Col_Visible and leaves out Col_Quick and Col_Text.
    ShowQuerySet(conditions, false);
    ASSERT_EQ(script.done(), 1u);
    EXPECT_EQ(shownAtFirst, 9);
    EXPECT_EQ(stored("Col_Caption", "JH.BZ_jh"), QStringLiteral("备注说明"));
    EXPECT_EQ(stored("Col_Visible", "JH.zdrbh"), QStringLiteral("0"));
    EXPECT_TRUE(conditions->Filtered());

    // The next window reads the visible conditions only, with the new caption.
    delete form;
    // The old window is gone, so its pointer is cleared and the conditions are fetched afresh from
    // the new one.
    form = nullptr;
    open();
    TDataSetQm *again = form->SqlMaster->StruFilter();
    EXPECT_FALSE(again->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.zdrbh"))));
    ASSERT_TRUE(again->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.BZ_jh"))));
    EXPECT_EQ(again->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QStringLiteral("备注说明"));

    // The settings list the hidden condition too, and a cancel keeps the table as it was.
    bool hiddenListed = false;
    ModalScript cancel({{QStringLiteral("TQmQuerySet"), [&](QWidget *w) {
                             TDataSetQm *rows = rowsOf(w);
                             hiddenListed = rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("JH.zdrbh")));
                             // Posted as true and then cancelled, so the stored "0" below proves
                             // that Cancel discards even posted edits.
                             setRow(rows, "JH.zdrbh", "Col_Visible", true);
                             static_cast<TQmQuerySet *>(w)->QmBtnCancel->click();
                         }}});
    ShowQuerySet(again, false);
    EXPECT_TRUE(hiddenListed);
    EXPECT_EQ(stored("Col_Visible", "JH.zdrbh"), QStringLiteral("0"));
}

TEST_F(QmQuerySetFixture, TheSearchLabelOpensTheQuickSettings)
{
    TDataSetQm conditionsOwner(nullptr, QStringLiteral("SqlItem"));
    // The alias ties the label to the JH conditions, the same DBNAME that stored() reads.
    conditionsOwner.setQmAlias(QStringLiteral("JH"));
    TDataSourceQm source;
    source.setDataSet(&conditionsOwner);
    TQmLabelSearch label;
    label.DataSource = &source;
    label.show();
    // Each flag starts opposite to what is expected, so a step that never ran cannot pass.
    bool quickShown = false, visibleShown = true, operatorShown = true;
    ModalScript script({{QStringLiteral("TQmQuerySet"), [&](QWidget *w) {
                             quickShown = columnShown(w, "Col_Quick");
                             visibleShown = columnShown(w, "Col_Visible");
                             operatorShown = columnShown(w, "Col_QryType");
                             setRow(rowsOf(w), "JH.BillNo", "Col_Quick", true);
                             static_cast<TQmQuerySet *>(w)->QmBtnOk->click();
                         }}});
    QTest::mouseClick(&label, Qt::LeftButton);
    ASSERT_EQ(script.done(), 1u);
    EXPECT_TRUE(quickShown);
    EXPECT_FALSE(visibleShown);
    EXPECT_FALSE(operatorShown);
    EXPECT_EQ(stored("Col_Quick", "JH.BillNo"), QStringLiteral("1"));
}

TEST_F(QmQuerySetFixture, AUserWithoutTheSettingsRightIsRefused)
{
    // The window opens under the original user; the switch to 0001 comes afterwards, so the
    // refusal concerns the settings alone.
    open();
    QStringList messages;
    // Collects the message text and answers OK at once, so no box waits for a click.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        messages << r.text;
        return ui::IDOK;
    });
    const QString user = MyLocale.LoginUserID;
    larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = QStringLiteral("0001"); });
    // Puts back the handler and the user even when an ASSERT leaves early. Declared after
    // messages, it runs before that list is destroyed, so the handler never outlives what it
    // refers to.
    const auto restore = qScopeGuard([previous, user] {
        ui::setMessageBoxHandler(previous);
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserID = user; });
    });
    // Expected not to run: should the dialog open after all, this closes it and the count of 0
    // below fails instead of the test hanging.
    ModalScript script({{QStringLiteral("TQmQuerySet"), [](QWidget *w) {
                             static_cast<TQmQuerySet *>(w)->QmBtnCancel->click();
                         }}});
    ShowQuerySet(form->SqlMaster->StruFilter(), false);
    EXPECT_EQ(script.done(), 0u);
    // The size is asserted first because front() needs a non-empty list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().trimmed(), QStringLiteral("你没有权限使用此功能，请与系统管理员联系！"));

    // Nor does the condition dialog offer him its settings.
    bool settingsOffered = true;
    ModalScript dialog({{QStringLiteral("TSysDBQuery"), [&](QWidget *w) {
                             auto *d = static_cast<TSysDBQuery *>(w);
                             // Visibility is read before the exit click, as a closed dialog's
                             // buttons all count as invisible.
                             settingsOffered = d->QmBtnQuerySet->isVisible();
                             d->QmBtnExit->click();
                         }}});
    form->QmBtnAdvSearch->click();
    EXPECT_EQ(dialog.done(), 1u);
    EXPECT_FALSE(settingsOffered);
}

}  // namespace
