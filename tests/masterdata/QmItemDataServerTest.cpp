/*
 * Drives the general list window, its supplier and carrier forms and the record dialog, then reads
 * the tables back with serverText to see what was really stored. A typical test opens a list,
 * turns editing on, changes a row through SqlItem, posts it and moves to the first record, because
 * a row is applied to the server when it is left. The reply to a question box comes from answer,
 * which therefore has to be set before the click that asks. Expected codes are worked out with
 * ItemNextCode from the highest stored code, so they follow the demo data.
 */
#include "MasterDataSupport.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmFormClasses.h"
#include "core/QmModulePower.h"
#include "core/QmPinyinUtils.h"
#include "core/QmServices.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "masterdata/Item_GysdanFr.h"
#include "documents/QmItemDataFx.h"
#include "documents/QmItemEditFx.h"
#include "platform/ui/Exceptions.h"
#include "support/SessionValues.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using mdtest::MasterData;

namespace {

// Clicks only while the box is clear, since a second click would turn editing off again.
void startEditing(TQmItemData *list)
{
    if (!list->DBCheckBoxEditState->isChecked())
        list->DBCheckBoxEditState->click();
}

// Reads from the current row, so the result changes with every move of the data set; a code needed
// later has to be kept in a variable.
QString field(TQmItemData *list, const char *name)
{
    return list->SqlItem->FieldByName(QLatin1String(name)).asString();
}

}  // namespace

// A list opened by name takes alias, caption and columns from the dictionary
// and applies each row as it is left or deleted.
TEST_F(MasterData, ColourListByNameAddsEditsAndDeletes)
{
    auto *list = open<TQmItemData>(QStringLiteral("Item_Color"));
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("Item_Color"));
    EXPECT_EQ(list->Caption(), QStringLiteral("颜色"));
    ASSERT_TRUE(list->SqlItem->Active());
    EXPECT_GT(list->SqlItem->RecordCount(), 2);
    EXPECT_GE(list->DBGridQm1->columnOfField(QStringLiteral("ColorName")), 0);

    startEditing(list);
    // Read before the new row exists, so it is the maximum the list itself numbers on from.
    const QString maximum = serverText(QStringLiteral("SELECT Max(ColorBh) FROM Item_Color"));
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    ASSERT_EQ(list->SqlItem->State(), db::DataSetState::Insert);
    const QString code = field(list, "ColorBh");
    EXPECT_EQ(code, ItemNextCode(maximum)) << "a colour code numbers on from " << maximum.toStdString();
    // The blanks around the name are dropped on the way to the server; the check below expects the
    // bare name.
    list->SqlItem->FieldByName(QStringLiteral("ColorName")).setText(QStringLiteral("  测试橙  "));
    list->SqlItem->Post();
    // Leaving the new row is what applies it; Post alone keeps it in the list.
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {code}), QStringLiteral("测试橙"));

    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ColorBh"), db::Variant(code)));
    list->SqlItem->Edit();
    list->SqlItem->FieldByName(QStringLiteral("ColorName")).setText(QStringLiteral("测试橘黄"));
    list->SqlItem->Post();
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {code}), QStringLiteral("测试橘黄"));

    // A code that another colour holds is refused before anything is written.
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ColorBh"), db::Variant(code)));
    // The code is changed to one already in use, and the refusal comes as the field is set, before
    // any Post. The field then still holds its old code.
    list->SqlItem->Edit();
    EXPECT_THROW(list->SqlItem->FieldByName(QStringLiteral("ColorBh")).setText(QStringLiteral("01")), ui::Exception);
    EXPECT_EQ(field(list, "ColorBh"), code);
    list->SqlItem->Cancel();

    // The same click is tried with both answers: No must keep the row on the server, Yes must
    // remove it at once, without a further move.
    answer = ui::IDNO;
    list->QmBtnDeleteClick(list->QmBtnDelete);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM Item_Color WHERE ColorBh=:P1"), {code}), QStringLiteral("1"));
    answer = ui::IDYES;
    list->QmBtnDeleteClick(list->QmBtnDelete);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM Item_Color WHERE ColorBh=:P1"), {code}), QStringLiteral("0"));
}

// The list's print button drops the print menu down under itself, and its
// export writes the list's rows to a workbook.
TEST_F(MasterData, PrintDropsTheMenuDownAndExportsTheList)
{
    // The demo's administrator may export, as the login copies it.
    const bool allowed = QmApplication->PrQmIsAllowExportExcel;
    // The settings belong to the whole application, so the guard puts the old value back even when
    // an ASSERT leaves the test early.
    const auto reset = qScopeGuard([allowed] { larktest::ChangeSettings([allowed](TQmAppSettings &a) { a.PrQmIsAllowExportExcel = allowed; }); });
    const bool may = QmApplication->CheckUserPower(QStringLiteral("MQmIsAllowExportExcel"), QStringLiteral("acOpen"), false);
    larktest::ChangeSettings([may](TQmAppSettings &a) { a.PrQmIsAllowExportExcel = may; });
    EXPECT_TRUE(QmApplication->PrQmIsAllowExportExcel);
    auto *list = open<TQmItemData>(QStringLiteral("Item_Color"));
    ASSERT_TRUE(list->QmBtnPrint->isEnabled());
    list->QmBtnPrint->click();
    // The button drops down the menu of this report object, so its state can be checked here after
    // the click.
    TSysPublicReport *rpt = list->Services().CreateReport(SysPublic);
    ASSERT_NE(rpt, nullptr);
    EXPECT_TRUE(rpt->PMenuPrint->isVisible());
    EXPECT_TRUE(rpt->NReportExcel2->isVisible());
    // The popup is closed before the export is triggered directly through its action.
    rpt->PMenuPrint->hide();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("colours.xlsx"));
    // The hook supplies the path in place of a save dialog, and the empty OpenExported keeps the
    // finished workbook from being opened.
    rpt->SaveDialogHook = [&file](const QString &, int &) { return file; };
    rpt->OpenExported = [](const QString &) {};
    // The save hook refers to the local file, so it must not outlive the test. Declared after
    // file, the guard runs before file is destroyed.
    const auto restore = qScopeGuard([rpt] {
        rpt->SaveDialogHook = nullptr;
        rpt->OpenExported = nullptr;
    });
    rpt->NReportExcel2->trigger();
    QFile book(file);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_TRUE(book.read(2) == "PK") << "a workbook is a zip archive";
}

TEST_F(MasterData, ListIsReadOnlyUntilEditModeAndFollowsRights)
{
    auto *list = open<TQmItemData>(QStringLiteral("Item_Size"));
    // With every right granted, the disabled buttons below can only be due to the edit mode being
    // off.
    EXPECT_TRUE(list->FPower->acNew && list->FPower->acEdit && list->FPower->acDel) << "no rights rows: every right";
    EXPECT_FALSE(list->DBCheckBoxEditState->isChecked());
    EXPECT_TRUE(list->DBGridQm1->readOnly());
    EXPECT_FALSE(list->QmBtnAddNew->isEnabled());
    EXPECT_FALSE(list->QmBtnDelete->isEnabled());
    startEditing(list);
    EXPECT_FALSE(list->DBGridQm1->readOnly());
    EXPECT_TRUE(list->QmBtnAddNew->isEnabled());
    EXPECT_TRUE(list->QmBtnCopy->isEnabled());
    EXPECT_TRUE(list->QmBtnDelete->isEnabled());
}

// The supplier list numbers a new code among the suppliers, refuses a code
// that exists, keeps the pinyin code of the name and stores the row.
TEST_F(MasterData, SupplierListNumbersRefusesDuplicatesKeepsPinyin)
{
    auto *list = open<TItem_Gysdan>(QStringLiteral("Item_Gysdan"));
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("GYSDAN"));
    ASSERT_TRUE(list->SqlItem->Active());
    startEditing(list);
    // Carriers lie in the same table, so the kinds are limited to those below 4; otherwise a
    // carrier's code could set the number.
    const QString maximum = serverText(QStringLiteral("SELECT Max(ItemBh) FROM Gysdan WHERE ItemType<4"));
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    const QString code = field(list, "ItemBh");
    ASSERT_FALSE(code.isEmpty());
    EXPECT_EQ(code, ItemNextCode(maximum));
    // Defaults that the add itself puts into the row, before anything is typed.
    EXPECT_EQ(field(list, "PriceTypeJH"), QStringLiteral("21"));
    EXPECT_EQ(field(list, "PriceTrace"), QStringLiteral("101"));

    db::Field &bh = list->SqlItem->FieldByName(QStringLiteral("ItemBh"));
    // The blanks show that the code is trimmed before the lookup; compared as typed, " G001 "
    // would pass for a new code.
    EXPECT_THROW(bh.setText(QStringLiteral(" G001 ")), ui::Exception);
    EXPECT_EQ(bh.asString(), code) << "the refused code is not taken";

    list->SqlItem->FieldByName(QStringLiteral("Itemmc")).setText(QStringLiteral("西湖茶叶合作社"));
    // The expected short code comes from the same function the application offers, and the check
    // that it is not empty keeps two blanks from passing as a match.
    const QString py = GetPinyinShortOf(QStringLiteral("西湖茶叶合作社"));
    EXPECT_FALSE(py.isEmpty());
    // The short code follows the name as soon as the name is set, before Post.
    EXPECT_EQ(field(list, "py"), py);
    list->SqlItem->Post();
    list->SqlItem->First();
    EXPECT_EQ(serverText(QStringLiteral("SELECT py FROM Gysdan WHERE ItemBh=:P1"), {code}), py);
    EXPECT_EQ(serverText(QStringLiteral("SELECT Itemmc FROM Gysdan WHERE ItemBh=:P1"), {code}), QStringLiteral("西湖茶叶合作社"));

    // The next new supplier numbers on from the one just stored.
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    EXPECT_EQ(field(list, "ItemBh"), ItemNextCode(code));
    // The row was needed only for its number, so it is dropped and never stored.
    list->SqlItem->Cancel();
}

// Carriers are rows of Gysdan with ItemType 4. The list must set that kind itself, or the new row
// would not belong among the carriers it shows.
TEST_F(MasterData, CarrierListNumbersApartAndMarksItsKind)
{
    auto *list = open<TItem_Gysdan>(QStringLiteral("Item_Gysdan9"));
    EXPECT_EQ(list->SqlItem->QmAlias(), QStringLiteral("Gysdan9"));
    startEditing(list);
    list->QmBtnAddNewClick(list->QmBtnAddNew);
    EXPECT_EQ(field(list, "ItemType"), QStringLiteral("4"));
    // Carriers number on from the demo firm's carriers, apart from the suppliers.
    EXPECT_EQ(field(list, "ItemBh"), ItemNextCode(serverText(QStringLiteral("SELECT Max(ItemBh) FROM Gysdan WHERE ItemType=4"))));
    list->SqlItem->Cancel();
}

TEST_F(MasterData, DeletingASupplierWithBillsIsRefusedByTheServer)
{
    auto *list = open<TItem_Gysdan>(QStringLiteral("Item_Gysdan"));
    startEditing(list);
    ASSERT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("G001"))));
    // The question is answered Yes, so only the server's refusal can keep the row.
    answer = ui::IDYES;
    // The exception is caught by hand because its text matters: it must say that bills exist. A
    // delete that raises nothing is reported as a failure.
    try {
        list->QmBtnDeleteClick(list->QmBtnDelete);
        ADD_FAILURE() << "the delete went through";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("已有单据"))) << e.what();
    }
    EXPECT_EQ(serverText(QStringLiteral("SELECT Count(*) FROM Gysdan WHERE ItemBh='G001'")), QStringLiteral("1"));
    // A refused delete must not take the row out of the list either, or the window would differ
    // from the server.
    EXPECT_TRUE(list->SqlItem->Locate(QStringLiteral("ItemBh"), db::Variant(QStringLiteral("G001")))) << "the row stays in the list";
}

// The record dialog over the list's current row: prior, next and add.
TEST_F(MasterData, RecordDialogMovesAddsAndAsksBeforeLeavingAChange)
{
    auto *list = open<TQmItemData>(QStringLiteral("Item_Color"));
    list->FItemEditClass = FindFormClass(QStringLiteral("TQmItemEdit"));
    ASSERT_NE(list->FItemEditClass, nullptr);
    startEditing(list);
    list->SqlItem->First();
    // The dialog has no data of its own: it works on the list's SqlItem, so its moves and edits
    // show in the list directly.
    auto *dialog = CreateForm(new TQmItemEdit(list));
    EXPECT_EQ(dialog->ParentForm, list);
    EXPECT_EQ(dialog->DataSourceItem->dataSet(), list->SqlItem);
    EXPECT_EQ(dialog->Caption(), list->Caption());

    dialog->QmBtnNextClick(dialog->QmBtnNext);
    EXPECT_EQ(list->SqlItem->RecNo(), 2);
    dialog->QmBtnNextClick(dialog->QmBtnNext);
    EXPECT_EQ(list->SqlItem->RecNo(), 3);
    // One handler serves both buttons and tells the direction from the button passed in:
    // QmBtnPrior goes from record 3 back to 2.
    dialog->QmBtnNextClick(dialog->QmBtnPrior);
    EXPECT_EQ(list->SqlItem->RecNo(), 2);

    // A change and Next answered Cancel: same record, still changed.
    const QString code = field(list, "ColorBh");
    list->SqlItem->Edit();
    list->SqlItem->FieldByName(QStringLiteral("ColorName")).setText(QStringLiteral("测试灰"));
    // Cancel must stop the move as well as the saving, so that the clerk can go on editing.
    answer = ui::IDCANCEL;
    dialog->QmBtnNextClick(dialog->QmBtnNext);
    EXPECT_EQ(field(list, "ColorBh"), code);
    EXPECT_EQ(list->SqlItem->State(), db::DataSetState::Edit);
    // Answered Yes: saved, then moved on.
    answer = ui::IDYES;
    dialog->QmBtnNextClick(dialog->QmBtnNext);
    EXPECT_EQ(list->SqlItem->RecNo(), 3);
    EXPECT_EQ(serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {code}), QStringLiteral("测试灰"));

    const QString maximum = serverText(QStringLiteral("SELECT Max(ColorBh) FROM Item_Color"));
    dialog->QmBtnAddnewClick(dialog->QmBtnAddnew);
    EXPECT_EQ(list->SqlItem->State(), db::DataSetState::Insert);
    EXPECT_EQ(field(list, "ColorBh"), ItemNextCode(maximum));
    EXPECT_EQ(list->FItemEditForm, nullptr) << "adding from the dialog opens no second one";
    list->SqlItem->FieldByName(QStringLiteral("ColorName")).setText(QStringLiteral("测试青"));
    // OK also applies the row: the name is on the server without a move to another record.
    dialog->QmBtnOkClick(dialog->QmBtnOk);
    EXPECT_EQ(serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {ItemNextCode(maximum)}),
              QStringLiteral("测试青"));
    delete dialog;
    EXPECT_TRUE(list->SqlItem->Active()) << "the list keeps its rows";
}

// Left by Escape or the close box, the record dialog asks about a change
// still in edit as its Cancel does: No drops it, Yes saves it; nothing stays
// half-edited behind the closed dialog.
TEST_F(MasterData, RecordDialogLeftAnyWayAsksAboutAChange)
{
    auto *list = open<TQmItemData>(QStringLiteral("Item_Color"));
    startEditing(list);
    // Each way of leaving is a name for the trace and an action on the open dialog.
    const std::pair<const char *, std::function<void(TQmItemEdit &)>> ways[] = {
        {"Escape", [](TQmItemEdit &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](TQmItemEdit &d) { d.close(); }},
        {"Cancel", [](TQmItemEdit &d) { d.QmBtnCancel->click(); }},
    };
    // Three ways with two replies give six runs, each on a fresh dialog over the same list.
    for (const auto &[how, leave] : ways)
        for (const int reply : {ui::IDNO, ui::IDYES}) {
            SCOPED_TRACE(std::string(how) + (reply == ui::IDYES ? ", saved" : ", dropped"));
            list->SqlItem->First();
            const QString code = field(list, "ColorBh");
            // Read anew in each run, since a Yes in an earlier run has changed the stored name.
            const QString before = serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {code});
            // The reply's number is part of the name, so the text dropped after No differs from
            // the one an earlier Yes has stored.
            const QString typed = QStringLiteral("灰") + QString::number(reply);
            std::unique_ptr<TQmItemEdit> dialog(CreateForm(new TQmItemEdit(list)));
            answer = reply;
            // ShowModal does not return until the dialog is left, so the edit and the leaving are
            // queued first and run inside its event loop. The copy leave = leave is needed because
            // C++17 does not let a lambda capture a structured binding directly.
            QTimer::singleShot(0, dialog.get(), [&, leave = leave] {
                list->SqlItem->Edit();
                list->SqlItem->FieldByName(QStringLiteral("ColorName")).setText(typed);
                leave(*dialog);
            });
            // The result is IDCANCEL even when the change was saved: it tells how the dialog was
            // left, not what became of the data.
            EXPECT_EQ(dialog->ShowModal(), ui::IDCANCEL);
            EXPECT_EQ(list->SqlItem->State(), db::DataSetState::Browse);
            EXPECT_EQ(serverText(QStringLiteral("SELECT ColorName FROM Item_Color WHERE ColorBh=:P1"), {code}),
                      reply == ui::IDYES ? typed : before);
            // The list must agree with the server: after No the typed name is gone from the data
            // set too.
            EXPECT_EQ(field(list, "ColorName"), reply == ui::IDYES ? typed : before);
        }
}
