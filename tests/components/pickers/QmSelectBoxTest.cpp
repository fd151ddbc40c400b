// The lookup, the selection dialogs and the category tree against a real
// larksrv with the demo firm's goods, customers and categories.
#include "components/TestApp.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PosSelectFr.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "components/views/QmTreeView.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "components/pickers/SelectItemFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/Exceptions.h"
#include "support/ClientServerSuite.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Puts text into the fields of an in-memory row, as a user would, and checks what value the lookup
// leaves there, which dialog it opens and what a pick or a cancel does. Modal dialogs are answered
// by steps registered with whenShown or whenShownLoaded before the call that opens them, because
// that call comes back after the dialog has closed. The fixture shares one host data set, its
// source, an edit and a goods lookup, wired in SetUp. The later tests open selection dialogs
// directly or rekey a category tree, and compare the outcome with counts taken on the server.
db::FieldDef def(const char *name, db::FieldType type, int size = 0)
{
    db::FieldDef d;
    d.name = QString::fromLatin1(name);
    d.type = type;
    d.size = size;
    return d;
}

// The selection dialog once its rows are read.
void whenShownLoaded(std::function<void(TSelectForm &)> step)
{
    // The predicate holds the step back until SqlItem is active; a step run as soon as the window
    // is visible could read rows that are not there yet.
    whenShown<TSelectForm>(std::move(step), [](TSelectForm &dialog) { return dialog.SqlItem->Active(); });
}

// The selection forms outlive their closing, so a form opened in one test would still be found by
// name in the next; TearDown therefore deletes them, while SetUp gives a test fresh data.
class SelectBoxTest : public larktest::ClientServerSuite
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base class leaves SetUp here, so nothing below runs without a
        // working session.
        ASSERT_NO_FATAL_FAILURE(ClientServerSuite::SetUp());

        // host has no query behind it: CreateDataSet builds it empty from these definitions, so
        // Post in the tests ends an edit on the local row.
        host.FieldDefs = {def("Hpbh", db::FieldType::WideString, 30), def("Ckbh", db::FieldType::WideString, 20),
                          def("ItemBh", db::FieldType::WideString, 30), def("IdenGuid", db::FieldType::WideString, 38)};
        host.CreateDataSet();
        // The edit gets its source and field first and is handed to the lookup last, so the lookup
        // is attached to a control that already knows its field.
        source.setDataSet(&host);
        edit.setDataSource(&source);
        edit.setDataField(QStringLiteral("Hpbh"));
        goods.SourceDb = QStringLiteral("HpdanSelect");
        goods.SourceKeys = QStringLiteral("Hpbh");
        goods.QmAlias = QStringLiteral("HpdanSelect");
        goods.setFocusControl(&edit);
    }

    void TearDown() override
    {
        // The dialogs go before the base class ends the session they read from. topLevelWidgets
        // returns a list of its own, so deleting widgets does not change the list being walked.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TQmForm *>(w))
                delete w;
        ClientServerSuite::TearDown();
    }

    // Leaves the row unposted in insert state, with its identity already filled in; the caller
    // types into it and decides when to post.
    void newRow()
    {
        host.Append();
        host.SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
    }
    // Returns the field's value after the lookup has worked on the text, not the text itself: the
    // barcode 6923456000025 comes back as HP001. An exception from setText passes straight to the
    // caller, which is how cancelled and refused entries are tested.
    QString typeInto(const QString &field, const QString &text)
    {
        host.FieldByName(field).setText(text);
        return host.GetFieldValue(field).toString();
    }

    // Members are destroyed in reverse order, so the lookup goes before the edit, the edit before
    // the source and the source before host; the pointers handed over in SetUp stay valid until
    // then.
    TDataSetQm host;
    TDataSourceQm source;
    TDBEditQm edit;
    TQmSelectBox goods;
};

TEST_F(SelectBoxTest, GoodsCodesResolveToOneArticleAndUnit)
{
    struct Case {
        const char *typed;
        const char *hpbh;
        // Null skips the unit check for that case.
        const char *unit;
    };
    const Case cases[] = {
        {"HP001", "HP001", "箱"},           // one article's units: the staple unit
        {"6923456000025", "HP001", "箱"},   // the barcode of its second unit
        {"6923456000018", "HP001", "瓶"},   // the base unit's barcode
        {"hp002", "HP002", nullptr},        // codes ignore case
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh row for each case keeps the code found before it from passing as this one's
        // result. HP001 comes up on three rows, which the lookup accepts here because IsAllowMulti
        // is not switched off.
        newRow();
        EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QString::fromUtf8(c.typed)), QString::fromUtf8(c.hpbh));
        // The lookup leaves its data set on the row it found, so the unit can be read there. The
        // first three cases give the same article and differ in the unit alone.
        if (c.unit)
            EXPECT_EQ(goods.SQLDataSet->GetFieldValue(QStringLiteral("UnitName")).toString(), QString::fromUtf8(c.unit));
        host.Post();
    }
}

TEST_F(SelectBoxTest, ACodeOfSeveralArticlesAsksWhichRow)
{
    // Two goods of one barcode: an account that lets barcodes repeat.
    ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='DeBarcodeRepeat' AND zdrbh=''; "
                           "INSERT INTO QmAccountOption (OptionName, zdrbh, OptionValue) VALUES ('DeBarcodeRepeat', '', '1')"));
    // The SELECT adds the same barcode under both articles, so DUP-1 leads to HP001 as well as
    // HP002 and the lookup cannot settle it alone.
    ExecSQL(QStringLiteral("INSERT INTO HpdanBarcode (HPIdenGuid, Hpbh, Barcode) SELECT IdenGuid, Hpbh, 'DUP-1' "
                           "FROM Hpdan WHERE Hpbh IN ('HP001', 'HP002')"));
    // The option was needed for the insert; with its row gone the repeated barcodes remain, and
    // the lookup still has to ask.
    ExecSQL(QStringLiteral("DELETE FROM QmAccountOption WHERE OptionName='DeBarcodeRepeat' AND zdrbh=''"));
    newRow();
    QString seen;
    // A QPointer turns null when the chooser is destroyed, so letGo can tell a chooser that no
    // longer listens from one that no longer exists.
    QPointer<TPosSelect> shown;
    whenShown<TPosSelect>([&seen, &shown](TPosSelect &chooser) {
        shown = &chooser;
        seen = chooser.Name();
        // Row numbers count from 1, so the record count names the last row, which is HP002's.
        // Return confirms it.
        chooser.DBEditRow->setText(QString::number(chooser.DataSourceQm1->dataSet()->RecordCount()));
        QTest::keyClick(chooser.DBEditRow, Qt::Key_Return);
    });
    EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QStringLiteral("DUP-1")), QStringLiteral("HP002"));
    EXPECT_EQ(seen, QStringLiteral("PosSelectHpdanEx"));
    host.Post();

    // However it ends, the chooser lets go of the goods' moves: the goods
    // scroll afterwards without it hearing.
    const auto letGo = [&shown] {
        // ASSERT_TRUE inside the lambda ends the lambda and not the test. After it, First and Next
        // move the goods; a chooser still attached to them would overwrite the text set by hand.
        ASSERT_TRUE(shown);
        shown->DBEditRow->setText(QStringLiteral("untouched"));
        GlobalSQLHP->First();
        GlobalSQLHP->Next();
        EXPECT_EQ(shown->DBEditRow->text(), QStringLiteral("untouched"));
    };
    letGo();

    // Cancelled (by its button or Escape): the edit is dropped silently and
    // the field keeps its value.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        host.Edit();
        whenShown<TPosSelect>([escape](TPosSelect &c) {
            if (escape)
                QTest::keyClick(&c, Qt::Key_Escape);
            else
                c.QmBtnCancel->click();
        });
        // Cancelling ends setText with EAbort, the exception that shows no message. The field must
        // still hold HP002 from the first pick, and the goods must not stay filtered, or later
        // lookups would search just a part of them.
        EXPECT_THROW(host.FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("DUP-1")), ui::EAbort);
        EXPECT_EQ(host.GetFieldValue(QStringLiteral("Hpbh")).toString(), QStringLiteral("HP002"));
        EXPECT_FALSE(GlobalSQLHP->Filtered());
        letGo();
    }

    // A row number beyond the rows is refused with the system's text.
    host.Edit();
    whenShown<TPosSelect>([](TPosSelect &chooser) {
        chooser.DBEditRow->setText(QStringLiteral("99"));
        // The exception is caught within the step, so that the chooser can still be cancelled
        // afterwards and the setText waiting on it can return.
        try {
            chooser.DBEditRowExit();
            ADD_FAILURE() << "row 99 accepted";
        } catch (const std::exception &e) {
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("请输入有效的数字！")), -1);
        }
        chooser.QmBtnCancel->click();
    });
    EXPECT_THROW(host.FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("DUP-1")), ui::EAbort);
}

TEST_F(SelectBoxTest, UnknownTextOpensTheDialogWithItAsSearch)
{
    newRow();
    // The starting value gives a cancel something to fall back to; with an empty field a kept
    // value and a cleared one would look alike.
    host.SetFieldValue(QStringLiteral("Hpbh"), QStringLiteral("HP002"));
    edit.setText(QStringLiteral("农夫"));
    // Set after the text, so that the edit counts as changed by the user when the lookup runs; the
    // second opening below sets the flag again.
    edit.setModified(true);
    QString search, caption, first;
    // Starting at -1 lets the check for at least one row also fail when the step did not run.
    int rows = -1;
    whenShownLoaded([&](TSelectForm &dialog) {
        first = dialog.SqlItem->GetFieldValue(QStringLiteral("Hpbh")).toString();
        search = dialog.DBEditSearch->text();
        caption = dialog.Caption();
        rows = dialog.SqlItem->RecordCount();
        dialog.QmBtnCancel->click();
    });
    // Unlike the chooser for repeated barcodes, a cancelled selection dialog ends setText without
    // an exception; the field just keeps HP002.
    EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QStringLiteral("农夫")), QStringLiteral("HP002"));
    EXPECT_EQ(search, QStringLiteral("农夫"));
    EXPECT_EQ(caption, QStringLiteral("货品"));
    EXPECT_GE(rows, 1);

    // Picked from the dialog: the row's key goes through the same lookup.
    edit.setModified(true);
    // No row is marked and the cursor is not moved, so OK takes the row on which the dialog
    // opened. That is the row whose code the first opening stored in first.
    whenShownLoaded([](TSelectForm &dialog) { dialog.QmBtnOk->click(); });
    EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QStringLiteral("农夫")), first);
    // The same dialog instance serves the next opening.
    EXPECT_EQ(FindOpenForm<TSelectForm>(QStringLiteral("HpdanSelect"))->Name(), QStringLiteral("HpdanSelect"));
}

TEST_F(SelectBoxTest, PartnersByCodeThenNameAndTypedTextStaysData)
{
    TDBEditQm partnerEdit;
    partnerEdit.setDataSource(&source);
    partnerEdit.setDataField(QStringLiteral("ItemBh"));
    TQmSelectBox partner;
    partner.SourceDb = QStringLiteral("Khdan");
    partner.SourceKeys = QStringLiteral("ItemBh");
    // Text is tried against the code first and then against this second key: the customer's full
    // name below matches Itemmc, and the field receives K001.
    partner.SourceKeys2 = QStringLiteral("Itemmc");
    partner.QmAlias = QStringLiteral("KhdanSelect");
    QStringList senders;
    // The handler is reached from two places. A lookup of typed text passes the field and no box,
    // while the dialog passes the box; recording which one came shows that both ask for the extra
    // condition.
    partner.OnGetWhereEx = [&senders](QObject *box, db::Field *field) {
        senders << (box ? QStringLiteral("box") : field ? field->fieldName() : QString());
        return QStringLiteral("StopUse=0");
    };
    QStringList events;
    // The sign in front tells the two handlers apart: typing K001 adds "<K001" before the change
    // and ">K001" after it.
    partner.OnSetTextBefore = [&events](db::Field *, const QString &t) { events << u'<' + t; };
    partner.OnSetTextAfter = [&events](db::Field *, const QString &t) { events << u'>' + t; };
    partner.setFocusControl(&partnerEdit);
    newRow();
    EXPECT_EQ(typeInto(QStringLiteral("ItemBh"), QStringLiteral("K001")), QStringLiteral("K001"));
    EXPECT_EQ(typeInto(QStringLiteral("ItemBh"), QStringLiteral("杭州联华超市有限公司")), QStringLiteral("K001"));
    EXPECT_EQ(typeInto(QStringLiteral("ItemBh"), QString()), QString());
    // Three entries give six events in pairs, the second pair with the name already turned into
    // K001. Clearing the field fires both handlers too. The check stands before the dialog part,
    // whose entry would add more events.
    EXPECT_EQ(events, (QStringList{"<K001", ">K001", "<K001", ">K001", "<", ">"}));
    EXPECT_EQ(senders.first(), QStringLiteral("ItemBh"));

    // Quotes are data: nothing matches, the dialog opens with the text.
    host.SetFieldValue(QStringLiteral("ItemBh"), QStringLiteral("K001"));
    partnerEdit.setText(QStringLiteral("x' or '1'='1"));
    partnerEdit.setModified(true);
    QString search;
    whenShownLoaded([&search](TSelectForm &dialog) {
        search = dialog.DBEditSearch->text();
        EXPECT_EQ(dialog.SqlItem->RecordCount(), 0);
        dialog.QmBtnCancel->click();
    });
    EXPECT_EQ(typeInto(QStringLiteral("ItemBh"), QStringLiteral("x' or '1'='1")), QStringLiteral("K001"));
    EXPECT_EQ(search, QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(senders.last(), QStringLiteral("box"));
}

TEST_F(SelectBoxTest, DuplicateKeysAreRefusedWhenNotAllowed)
{
    goods.IsAllowMulti = false;
    // Names the column in which a repeated key is looked for; it matters here because IsAllowMulti
    // is off.
    goods.KeyField = QStringLiteral("Hpbh");
    newRow();
    typeInto(QStringLiteral("Hpbh"), QStringLiteral("HP001"));
    host.Post();
    host.Edit();
    // Typing a row's own key again is no duplicate: the row being edited is left out of the
    // comparison.
    EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QStringLiteral("HP001")), QStringLiteral("HP001"));
    host.Post();
    newRow();
    EXPECT_ANY_THROW(typeInto(QStringLiteral("Hpbh"), QStringLiteral("HP001")));
    // The refusal leaves the new row in place with its field empty, and the row can still take
    // another code, as HP002 shows next.
    EXPECT_EQ(host.GetFieldValue(QStringLiteral("Hpbh")).toString(), QString());
    EXPECT_EQ(typeInto(QStringLiteral("Hpbh"), QStringLiteral("HP002")), QStringLiteral("HP002"));
}

TEST_F(SelectBoxTest, MarkedRowsFillTheCurrentLineAndAppendTheOthers)
{
    TDBGridQm grid;
    grid.setDataSource(&source);
    grid::GridColumn code;
    code.fieldName = QStringLiteral("Hpbh");
    grid.setColumns({code});
    TQmSelectBox lines;
    lines.SourceDb = QStringLiteral("HpdanSelect");
    lines.SourceKeys = QStringLiteral("Hpbh");
    lines.KeyField = QStringLiteral("Hpbh");
    lines.QmAlias = QStringLiteral("HpdanSelect");
    lines.IsMultiSelect = true;
    // The focus control is the grid this time, so the picked codes go into lines of host instead
    // of a single edit.
    lines.setFocusControl(&grid);
    newRow();
    QStringList picked;
    whenShownLoaded([&picked](TSelectForm &dialog) {
        dialog.DBEditSearch->setText(QStringLiteral("HP00"));
        // Called directly so that the list is narrowed to codes containing the search text before
        // rows are marked.
        dialog.QuickSearch();
        TDataSetQm *rows = dialog.SqlItem;
        rows->First();
        for (int i = 0; i < 3; ++i, rows->Next()) {
            // Marks are kept by bookmark, so they stay with their rows while the loop moves the
            // cursor on.
            dialog.DBGridQm1->gridModel()->setMarked(rows->GetBookmark(), true);
            picked << rows->GetFieldValue(QStringLiteral("Hpbh")).toString();
        }
        dialog.QmBtnOk->click();
    });
    // One empty line is waiting. With three rows marked, the first fills it and the other two are
    // appended, which makes 3 lines and not 4.
    lines.QmButtonsClick(&grid);
    ASSERT_EQ(host.RecordCount(), 3);
    QStringList got;
    for (host.First(); !host.Eof(); host.Next())
        got << host.GetFieldValue(QStringLiteral("Hpbh")).toString();
    // The lines must follow the order of the marked rows, not just contain the same codes.
    EXPECT_EQ(got, picked);
    // Browse state shows that the last appended line was posted as well and not left open for
    // editing.
    EXPECT_EQ(host.State(), db::DataSetState::Browse);
}

TEST_F(SelectBoxTest, CategoryTreeRekeysAndDeletesOnTheServer)
{
    TDataSetQm types(nullptr, QStringLiteral("SqlType"));
    types.SetCommandText(QStringLiteral("SELECT * FROM HpType"));
    TDataSourceQm typeSource;
    typeSource.setDataSet(&types);
    TQmTreeView tree;
    tree.QmDataSource = &typeSource;
    tree.QmDisplayFields = {QStringLiteral("Key_"), QStringLiteral("Text")};
    tree.RefreshTreeNode(true);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("所有类别"));
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
    // The node for all categories has an empty key, so it stands for no row of HpType. Index 0
    // asks for a node's key and index 1 for its parent's key.
    EXPECT_EQ(tree.GetNodeDataValue(0, tree.topLevelItem(0)), QString());
    QTreeWidgetItem *food = tree.FindNodeByKeyField(QStringLiteral("001-"));
    ASSERT_TRUE(food);
    // A key is a path with a closing hyphen: 001- is the category and 001-001- its first child.
    // The node's text drops that last hyphen and adds a slash and the name.
    EXPECT_EQ(food->text(0), QStringLiteral("001/食品饮料"));
    // Taken before the rekeying, because the server's rows are compared with it afterwards.
    // childCount counts direct children, so that comparison holds while category 001- has no
    // deeper levels.
    const int children = food->childCount();
    ASSERT_GT(children, 0);
    EXPECT_EQ(tree.QmGetFullpath(food->child(0)), QStringLiteral("食品饮料\\饮料"));

    // A key that exists is refused before anything is written.
    EXPECT_ANY_THROW(tree.QmDoEdit(food, QStringLiteral("002-"), QString(), food->text(0)));
    EXPECT_EQ(types.ChangeCount(), 0);

    ASSERT_TRUE(tree.QmDoEdit(food, QStringLiteral("901-"), QString(), QStringLiteral("901/食品")));
    EXPECT_EQ(food->text(0), QStringLiteral("901/食品"));
    // The new key replaces the front part of the children's keys: 001-001- becomes 901-001-, and
    // the stored parent becomes 901-. The child's text follows without a refresh of the tree.
    EXPECT_EQ(tree.GetNodeDataValue(0, food->child(0)), QStringLiteral("901-001-"));
    EXPECT_EQ(tree.GetNodeDataValue(1, food->child(0)), QStringLiteral("901-"));
    EXPECT_EQ(food->child(0)->text(0), QStringLiteral("901-001/饮料"));
    // Counts the category and its children, hence the added 1. A child counts when its Parent has
    // moved along with its key, so a half-done rekeying gives a smaller number.
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS n FROM HpType WHERE Key_ LIKE '901-%' AND "
                                         "(Key_ = '901-' OR Parent LIKE '901-%')"),
                          QStringLiteral("n"))
                  .toInt(),
              children + 1);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS n FROM HpType WHERE Key_ LIKE '001-%'"),
                          QStringLiteral("n")).toInt(),
              0);

    // Deleting a category takes its children with it, both from the tree and from the table; the
    // count below covers keys of either level.
    ASSERT_TRUE(tree.QmDoDelenode(food));
    EXPECT_FALSE(tree.FindNodeByKeyField(QStringLiteral("901-")));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS n FROM HpType WHERE Key_ LIKE '901-%'"),
                          QStringLiteral("n")).toInt(),
              0);
}

TEST_F(SelectBoxTest, BillLinesDialogMarksAWholeBill)
{
    // The dialog derives its range from the login date, so the date is fixed. From 14 December
    // 2026 it starts on 1 September, the first of the month three months back, and ends a year
    // ahead on 14 December 2027.
    MyLocale.LoginDate = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    TSelectForm *form = SelectFormOf(QStringLiteral("ViewHistoryTest"), &SelectDataFormClass());
    auto *dialog = qobject_cast<TSelectData *>(form);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->DBDATETimeEditBegin->date(), QDate(2026, 9, 1));
    EXPECT_EQ(dialog->DBDATETimeEditEnd->date(), QDate(2027, 12, 14));
    EXPECT_EQ(dialog->DateRangeText(), QStringLiteral("2026-09-01=2027-12-14"));
    EXPECT_FALSE(dialog->QmBtnAdd->isVisibleTo(dialog));

    // Lines of three bills; the cursor on the third line, the first of B.
    TDataSetQm *lines = dialog->SqlItem;
    // These columns and rows take the place of the dialog's own query, so the marking is tested on
    // known lines without the server.
    lines->FieldDefs = {def("BillNo", db::FieldType::WideString, 20), def("IdenGuid", db::FieldType::WideString, 38)};
    lines->CreateDataSet();
    for (const char *no : {"A", "A", "B", "B", "C", "B"}) {
        lines->Append();
        lines->SetFieldValue(QStringLiteral("BillNo"), QString::fromLatin1(no));
        lines->SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
        lines->Post();
    }
    // Record numbers count from 1, so record 4 is the second B. One line of that bill lies before
    // it and another after the C, and both have to be found.
    lines->setRecNo(4);
    const QString current = lines->GetFieldValue(QStringLiteral("IdenGuid")).toString();
    dialog->QmBtnSelectBillClick();
    QStringList marked;
    for (const db::Bookmark &bm : dialog->DBGridQm1->marks()) {
        lines->GotoBookmark(bm);
        marked << lines->GetFieldValue(QStringLiteral("BillNo")).toString();
    }
    EXPECT_EQ(marked, (QStringList{"B", "B", "B"}));
    // Reading the marks has moved the cursor, so the marks are cleared and the cursor is set back
    // for a clean second run.
    dialog->DBGridQm1->gridModel()->clearMarks();
    lines->setRecNo(4);
    dialog->QmBtnSelectBillClick();
    // Compared by IdenGuid because the bill number repeats: BillNo would look right on another B
    // line as well.
    EXPECT_EQ(lines->GetFieldValue(QStringLiteral("IdenGuid")).toString(), current);
    dialog->QmBtnSelectAllClick();
    EXPECT_EQ(dialog->DBGridQm1->marks().size(), 6u);
}

// A bill's link command asks for its dialog again when the dialog's OK runs
// it: every row marked there is taken, not only the current one.
TEST_F(SelectBoxTest, ALinkCommandTakesEveryRowMarkedBeforeOk)
{
    MyLocale.LoginDate = QDateTime(QDate(2026, 12, 14), QTime(10, 0));
    QPushButton link;
    QStringList taken;
    int runs = 0;
    QObject::connect(&link, &QPushButton::clicked, [&] {
        ++runs;
        // The first click opens the dialog here. Its OK clicks the link again, and that nested run
        // gets the dialog back; when the outer call returns there is nothing left to take and the
        // null ends it.
        TSelectForm *dialog = SelectDataChosen(&link, QStringLiteral("HpListStru"), QString(), true);
        if (!dialog)
            return;
        // Marks the current row when nothing is marked, so a plain OK still yields one row. With
        // three rows marked here it adds none.
        dialog->MarkCurrentWhenNoneMarked();
        for (const db::Bookmark &bm : dialog->DBGridQm1->marks()) {
            dialog->SqlItem->GotoBookmark(bm);
            taken << dialog->SqlItem->GetFieldValue(QStringLiteral("BillNo")).toString();
        }
    });
    QStringList marked;
    whenShownLoaded([&marked](TSelectForm &dialog) {
        TDataSetQm *rows = dialog.SqlItem;
        rows->First();
        for (int i = 0; i < 3 && !rows->Eof(); ++i, rows->Next()) {
            dialog.DBGridQm1->gridModel()->setMarked(rows->GetBookmark(), true);
            marked << rows->GetFieldValue(QStringLiteral("BillNo")).toString();
        }
        dialog.QmBtnOk->click();
    });
    link.click();
    // Makes sure the dialog really offered three rows; with fewer, the comparison would prove
    // little about taking several.
    ASSERT_EQ(marked.size(), 3);
    EXPECT_EQ(taken, marked);
    // Taken once, inside the dialog's OK; the first run finds it closed.
    EXPECT_EQ(runs, 2);
}

// The goods dialog of a customer's or a supplier's bill: the partner comes as
// the data set's parameter through the lookup, and the partner and stock
// boxes narrow the rows on the server and in the dialog.
TEST_F(SelectBoxTest, GoodsDialogFiltersByPartnerAndStock)
{
    struct Case {
        const char *alias, *partner, *box;
        QString expected;  // the same rows, counted another way
    };
    // The conditions common to the expected counts: an article is counted once, by its base unit,
    // and rows with StopUse 9 are left out.
    const QString basic = QStringLiteral("FROM HpdanEx e WHERE e.UnitBasic = 1 AND e.StopUse <> 9");
    // Counts articles with, or by NOT without, a price of that partner for the same unit. The call
    // to arg binds to the EXISTS text alone, so %1 becomes the table and %2 the partner there.
    auto priced = [&](const char *table, const char *partner, bool with) {
        return QStringLiteral("SELECT count(*) ") + basic + (with ? QStringLiteral(" AND ") : QStringLiteral(" AND NOT "))
               + QStringLiteral("EXISTS (SELECT 1 FROM %1 p WHERE p.Hpbh = e.Hpbh AND p.HpUnitName = e.HpUnit AND p.ItemBh = '%2')")
                     .arg(QLatin1String(table), QLatin1String(partner));
    };
    const Case cases[] = {
        {"HpdanKh", "K001", "DBCheckBoxItembh1", priced("Price_Kh", "K001", true)},
        {"HpdanKh", "K001", "DBCheckBoxItembh2", priced("Price_Kh", "K001", false)},
        {"HpdanGys", "G001", "DBCheckBoxItembh1", priced("Price_Gys", "G001", true)},
        {"HpdanGys", "G005", "DBCheckBoxGysMaster", QStringLiteral("SELECT count(*) ") + basic + QStringLiteral(" AND e.GysMaster = 'G005'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " " + c.box);
        const int expected = GetSQLValue(c.expected).toInt();
        // An expected count of zero would also match a dialog that lost its rows, so the demo data
        // must supply some.
        ASSERT_GT(expected, 0);
        TQmSelectBox box;
        // The name is compared without regard to case, and other parameter names get an empty
        // value.
        box.OnGetParamValue = [&c](const QString &name) {
            return name.compare(QStringLiteral("ItemBh"), Qt::CaseInsensitive) == 0 ? db::Variant(QLatin1String(c.partner))
                                                                                     : db::Variant();
        };
        int all = 0, filtered = 0, inStock = 0, stocked = 0;
        QString partner;
        bool gysBoxShown = false;
        whenShownLoaded([&](TSelectForm &form) {
            // The cast is to a reference, so a form of another class throws here instead of giving
            // a null pointer.
            auto &dialog = dynamic_cast<TSelectItem &>(form);
            gysBoxShown = dialog.DBCheckBoxGysMaster->isVisibleTo(&dialog);
            all = dialog.SqlItem->RecordCount();
            dialog.findChild<QCheckBox *>(QLatin1String(c.box))->click();
            filtered = dialog.SqlItem->RecordCount();
            partner = dialog.SItembh;
            // Ticked on top of the partner box, so the stock filter works within the rows already
            // narrowed and inStock cannot exceed filtered.
            dialog.DBCheckBoxInven->click();
            inStock = dialog.SqlItem->RecordCount();
            // Walks the rows that are left and adds 1 for those with S_KCSL above zero; the sum
            // equals inStock just when no row without stock slipped through.
            for (dialog.SqlItem->First(); !dialog.SqlItem->Eof(); dialog.SqlItem->Next())
                stocked += dialog.SqlItem->FieldByName(QStringLiteral("S_KCSL")).asFloat() > 0;
            // Unticked, the boxes leave every row again.
            dialog.DBCheckBoxInven->click();
            dialog.findChild<QCheckBox *>(QLatin1String(c.box))->click();
            EXPECT_EQ(dialog.SqlItem->RecordCount(), all);
            dialog.QmBtnCancel->click();
        });
        SelectFormExecute(nullptr, QLatin1String(c.alias), QString(), false, QString(), {}, {}, &SelectItemFormClass(), &box);
        EXPECT_EQ(gysBoxShown, QLatin1String(c.alias) == QLatin1String("HpdanGys"));
        EXPECT_EQ(filtered, expected);
        // A box without effect would leave the two numbers equal.
        EXPECT_LT(filtered, all);
        if (QLatin1String(c.box) != QLatin1String("DBCheckBoxItembh2"))
            EXPECT_EQ(partner, QLatin1String(c.partner));
        EXPECT_GT(inStock, 0);
        EXPECT_LE(inStock, filtered);
        EXPECT_EQ(stocked, inStock) << "only rows with stock stay";
    }
}

}  // namespace
