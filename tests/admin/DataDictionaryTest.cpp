// The data dictionary's tools against a real larksrv: a server table is
// catalogued through the picker and captioned; the designer generates the
// fields of a new data set from its SQL with those captions, and a list over
// the data set shows them, a renamed caption on its next open; conditions
// picked from the catalogue keep the order the order dialog gives them in
// the query dialog's rows. Bad input ends with the message or the server's
// error and saves nothing.
#include "admin/AdminSuite.h"
#include "admin/SYSDatasetStruFR.h"
#include "admin/SYSDatasetStruFilterFR.h"
#include "admin/SYSSelectTableFr.h"
#include "admin/SysDBStruFr.h"
#include "components/edits/DBMemoQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/SqlHighlighter.h"
#include "platform/ui/TextReplaceDialog.h"
#include "support/WhenShown.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using larktest::press;
using larktest::ShownBoxes;

// Drives the catalogue window and the data set designer by their buttons and checks three places:
// the message boxes, the windows' open data sets and the server's tables. The two windows live in
// fixture members that openCatalogue and openDesigner fill, and importTable, newDataSet and the
// presses work on those members, so a window must be opened first. Dialogs that block are served
// by a callback given to whenShown before the press that opens them. Edits stay pending in a
// window until its save button is pressed, so a test saves before it asks the server.
class DataDictionary : public larktest::AdminSuite
{
protected:
    // A test that an ASSERT cut short still gets here, with one window or both never opened. The
    // windows go before the base class tears down, the reverse of the order in which they were
    // made.
    void TearDown() override
    {
        // The casts give both elements one type, without which the braced list could not be looped
        // over.
        for (TQmForm *w : {static_cast<TQmForm *>(catalogue), static_cast<TQmForm *>(designer)})
            if (w)
                w->Free();
        catalogue = nullptr;
        designer = nullptr;
        AdminSuite::TearDown();
    }

    // Asks the server with a query of its own, so it sees what was saved and not the rows still
    // pending in a window.
    static int count(const QString &sql) { return GetSQLValue(sql).toInt(); }

    // The table as an account set has it before anyone catalogued it.
    static void uncatalogue(const QString &table)
    {
        // Column rows are found by the table's name and not by the identifier that links them to
        // QmDBInfo, so rows a test inserted without naming that link go too.
        ExecSQL(QStringLiteral("DELETE FROM QmDBStruInfo WHERE DBName = :P1"), {table});
        ExecSQL(QStringLiteral("DELETE FROM QmDBInfo WHERE DBNAME = :P1"), {table});
    }

    TSysDBStru *openCatalogue()
    {
        // The cast gives null when no window came back or it is of another class, which is why
        // callers wrap this call in ASSERT_TRUE. The member keeps the window for importTable and
        // for TearDown.
        catalogue = qobject_cast<TSysDBStru *>(QmApplication->OpenForm(QStringLiteral("TSysDBStru"), QString(), 12));
        return catalogue;
    }
    TSYSDataSetStru *openDesigner()
    {
        // Kept in the member as well as returned, because newDataSet presses buttons on the member
        // and TearDown frees it.
        designer = qobject_cast<TSYSDataSetStru *>(QmApplication->OpenForm(QStringLiteral("TSYSDataSetStru"), QString(), 12));
        return designer;
    }

    // "引用表" with the server table Table picked and confirmed.
    void importTable(const QString &table)
    {
        // Must be registered before the button is pressed: the picker is filled in, confirmed and
        // closed while that press is still running.
        larktest::whenShown<TSYSSelectTable>([table](TSYSSelectTable &d) {
            // A table missing from the list gives index -1, which selects nothing; the preview
            // then has no fields and the check below fails, printing how many tables were offered.
            d.DBLookupComboboxEh1->setCurrentIndex(d.DBLookupComboboxEh1->findText(table));
            EXPECT_GT(d.SQLPreview->FieldCount(), 0) << d.DBLookupComboboxEh1->count();
            press(&d, "QmBtn1");
            d.close();
        });
        press(catalogue, "QmBtnImport");
    }

    // Changes one row of the open data set and posts it there; the server has it only after the
    // caller presses the window's save button. A column that is not found ends this helper alone,
    // and the calling test runs on with a recorded failure.
    void setCaption(TDataSetQm *rows, const QString &column, const QString &caption)
    {
        ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Name"), db::Variant(column))) << column.toStdString();
        rows->Edit();
        rows->SetFieldValue(QStringLiteral("Col_Caption"), caption);
        rows->Post();
    }

    // A new data set in the designer over SQL, with its source table.
    void newDataSet(const QString &name, const QString &sql, const QString &source)
    {
        // Starts a new record, which stays unsaved: the caller ends it with QmBtn4 to save or
        // QmBtnCancel to drop it. The name doubles as the caption because a definition without a
        // caption is refused on saving.
        press(designer, "QmBtn1");
        designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBName"), name);
        designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBCaption"), name);
        designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBSQL"), sql);
        // The source table goes through the combo box and its button, as a user would give it,
        // while name, caption and SQL are written straight into the record.
        designer->DBComboBoxLinkTable->setCurrentText(source);
        press(designer, "QmBtn7");
    }

    // The titles a grid over the data set shows, as the list builds them.
    static QStringList titles(const QString &alias, const QString &sql, const QStringList &fields)
    {
        // Built anew on each call, so the titles come from what is stored under the alias and not
        // from columns an earlier grid set up. The declaration order matters as well: the grid is
        // destroyed first, then the source, then the rows they refer to.
        TDataSetQm rows(nullptr, QStringLiteral("SqlItem"));
        rows.setQmAlias(alias);
        rows.SetCommandText(sql);
        TDataSourceQm source;
        source.setDataSet(&rows);
        TDBGridQm grid;
        grid.setDataSource(&source);
        // The rows are opened before the columns are set up, so that the grid has the query's
        // fields to build from.
        rows.Open();
        GridEx().InitGridColumns(&grid);
        QStringList out;
        // A field without a column gives an empty title, so it shows up as a difference in the
        // compared list instead of a null pointer being followed.
        for (const QString &f : fields)
            out << (grid.FindColumnByField(f) ? grid.FindColumnByField(f)->title : QString());
        return out;
    }

    TSysDBStru *catalogue = nullptr;
    TSYSDataSetStru *designer = nullptr;
};

// Follows one caption through the whole chain: typed in the catalogue, saved, taken over by the
// designer's generated fields, saved again and shown as a grid title. Each stage reads what the
// one before it stored, so the presses that save cannot be moved or left out.
TEST_F(DataDictionary, AGeneratedDataSetShowsTheCataloguesCaptions)
{
    // Answers the message boxes with Yes and collects their texts, which the checks below compare.
    ShownBoxes boxes(ui::IDYES);
    // Without this a table catalogued earlier would make the import end with the message that it
    // already exists.
    uncatalogue(QStringLiteral("Item_HpBrand"));
    ASSERT_TRUE(openCatalogue());
    importTable(QStringLiteral("Item_HpBrand"));
    ASSERT_EQ(catalogue->SQLDBStru->RecordCount(), 5) << boxes.texts.join(u'|').toStdString();
    setCaption(catalogue->SQLDBStru, QStringLiteral("ItemBh"), QStringLiteral("品牌编号"));
    setCaption(catalogue->SQLDBStru, QStringLiteral("ItemName"), QStringLiteral("品牌名称"));
    // The test wrote only Col_Caption; the traditional form was filled in along with it, here 名称
    // turning into 名稱.
    EXPECT_EQ(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Caption1028")).toString(), QStringLiteral("品牌名稱"));
    press(catalogue, "QmBtnSave");
    // Joined over the identifier, so the five rows count only if saving also linked each of them
    // to the table's own record.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBStruInfo s JOIN QmDBInfo i ON i.IdenGuid = s.DbSetIdenGuid "
                                   "WHERE i.DBNAME = 'Item_HpBrand'")),
              5);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Col_TypeName FROM QmDBStruInfo WHERE DBName='Item_HpBrand' AND Col_Name='StopUse'"))
                  .toString(),
              QStringLiteral("bit"));
    // Picking it again adds nothing.
    boxes.texts.clear();
    // The texts were cleared just before, so the comparison below covers this import alone and
    // would also fail on a second box.
    importTable(QStringLiteral("Item_HpBrand"));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("当前表已经存在！")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBInfo WHERE DBNAME='Item_HpBrand'")), 1);

    ASSERT_TRUE(openDesigner());
    const QString sql = QStringLiteral("SELECT ItemBh, ItemName FROM Item_HpBrand");
    newDataSet(QStringLiteral("TestBrand"), sql, QStringLiteral("Item_HpBrand"));
    boxes.texts.clear();
    press(designer, "QmBtnField");
    // Fatal, because the next check reads the first text and must not run on an empty list.
    ASSERT_EQ(boxes.texts.size(), 1);
    // Only the start is compared: the new fields in the order of the SELECT, one to a line.
    // Whatever the message says after them is left open.
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("新增的字段:\r\nItemBh\r\nItemName"))) << boxes.texts[0].toStdString();
    TDataSetQm *fields = designer->SqlDBSetStru;
    ASSERT_EQ(fields->RecordCount(), 2);
    ASSERT_TRUE(fields->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("ItemName"))));
    EXPECT_EQ(fields->GetFieldValue(QStringLiteral("Col_TableName")).toString(), QStringLiteral("Item_HpBrand"));
    EXPECT_EQ(fields->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QStringLiteral("品牌名称"));
    // Numbers start at 1 and follow the SELECT here: ItemBh gets 1 and ItemName 2.
    EXPECT_EQ(fields->GetFieldValue(QStringLiteral("Col_ID")).toInt(), 2);
    press(designer, "QmBtn4");
    // A field row carries the data set's name in DBName, while the table it was read from stands
    // in Col_TableName; both the name and the identifier link are checked.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBSetStru s JOIN QmDBSetInfo i ON i.IdenGuid = s.DbSetIdenGuid "
                                   "WHERE i.DbName = 'TestBrand' AND s.DBName = 'TestBrand'")),
              2);
    const QStringList columns = {QStringLiteral("ItemBh"), QStringLiteral("ItemName")};
    // The titles come in the order of the columns asked for, not in the grid's own order. The
    // parentheses around the expected list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(titles(QStringLiteral("TestBrand"), sql, columns), (QStringList{QStringLiteral("品牌编号"), QStringLiteral("品牌名称")}));

    // A caption renamed in the designer shows on the list's next open.
    setCaption(fields, QStringLiteral("ItemName"), QStringLiteral("品牌"));
    // The rename has to be saved before titles opens its new grid, since that grid does not look
    // at the designer's pending rows.
    press(designer, "QmBtn4");
    EXPECT_EQ(titles(QStringLiteral("TestBrand"), sql, columns), (QStringList{QStringLiteral("品牌编号"), QStringLiteral("品牌")}));

    // "导出" writes the field rows into the workbook the dialog names.
    QTemporaryDir dir;
    QString proposed;
    // Stands in for the file dialog: it notes the proposed name and answers with a path in the
    // temporary folder. It holds references to locals of this test, so nothing may export from
    // this window once the test body has ended.
    designer->SaveDialog = [&](const QString &p) {
        proposed = p;
        return dir.filePath(p);
    };
    press(designer, "QmBtn14");
    EXPECT_EQ(proposed, QStringLiteral("TestBrand.xlsx"));
    // QFileInfo reports size 0 for a file that does not exist, so this fails on a missing workbook
    // as well as on an empty one.
    EXPECT_GT(QFileInfo(dir.filePath(proposed)).size(), 0);
}

// "检查表" makes the column rows what the server describes; "同步" takes
// captions from another catalogued table where a column has none of its own.
TEST_F(DataDictionary, CheckAndSynchroniseAColumnList)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(openCatalogue());
    // Imports only when needed: importing a catalogued table puts up a message, and the last check
    // of this test wants none at all.
    if (count(QStringLiteral("SELECT count(*) FROM QmDBInfo WHERE DBNAME = 'Item_HpBrand'")) == 0) {
        importTable(QStringLiteral("Item_HpBrand"));
        press(catalogue, "QmBtnSave");
    }
    // Written directly so that the source captions are known whatever was saved before. Col_Fix is
    // set to see below that synchronising carries more than the caption.
    ExecSQL(QStringLiteral("UPDATE QmDBStruInfo SET Col_Caption = N'编号', Col_Fix = 1 WHERE DBName = 'Item_HpBrand' AND Col_Name = 'ItemBh'"));
    ExecSQL(QStringLiteral("UPDATE QmDBStruInfo SET Col_Caption = N'名称' WHERE DBName = 'Item_HpBrand' AND Col_Name = 'ItemName'"));
    // A table of the same columns, catalogued by hand: one column the server
    // does not have, one missing, one that shares its captions already.
    uncatalogue(QStringLiteral("Item_HpSex"));
    ExecSQL(QStringLiteral("INSERT INTO QmDBInfo (DBNAME, DBCAPTION) VALUES ('Item_HpSex', 'Sexes')"));
    ExecSQL(QStringLiteral("INSERT INTO QmDBStruInfo (DBName, Col_Name, Col_ID) VALUES ('Item_HpSex', 'Gone', 9)"));
    // Col_fromdb names the column it shares with as table, dot, column. The caption 旧 differs on
    // purpose from the 名称 of that column, so that a replaced caption can be told from one left
    // alone.
    ExecSQL(QStringLiteral("INSERT INTO QmDBStruInfo (DBName, Col_Name, Col_ID, Col_fromdb, Col_Caption) "
                           "VALUES ('Item_HpSex', 'ItemName', 2, 'Item_HpBrand.ItemName', N'旧')"));
    // The rows were inserted by SQL behind the window's back, and its open data set shows them
    // only after it is opened again.
    catalogue->SqlDBInfo->Close();
    catalogue->SqlDBInfo->Open();
    ASSERT_TRUE(catalogue->SqlDBInfo->Locate(QStringLiteral("DBNAME"), db::Variant(QStringLiteral("Item_HpSex"))));
    // Moving to the table's record brings its column rows along: Gone and ItemName, with ItemBh
    // still missing.
    ASSERT_EQ(catalogue->SQLDBStru->RecordCount(), 2);

    press(catalogue, "QmBtnCheck");
    QStringList names;
    for (catalogue->SQLDBStru->First(); !catalogue->SQLDBStru->Eof(); catalogue->SQLDBStru->Next())
        names << catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Name")).toString();
    EXPECT_FALSE(names.contains(QStringLiteral("Gone")));
    EXPECT_TRUE(names.contains(QStringLiteral("ItemBh")));
    // The loop above left the data set at its end, so the row has to be located before its fields
    // are read.
    ASSERT_TRUE(catalogue->SQLDBStru->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("ItemName"))));
    // The shared column took the captions of the column it names.
    EXPECT_EQ(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QStringLiteral("名称"));
    // The inserted row gave no length, so a positive one was filled in by the check.
    EXPECT_GT(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Len")).toInt(), 0);

    catalogue->DBLookupComboboxQm1->setCurrentText(QStringLiteral("Item_HpBrand"));
    // Comes after the check, which added ItemBh; before that there was no such row to take a
    // caption.
    press(catalogue, "QmBtn7");
    ASSERT_TRUE(catalogue->SQLDBStru->Locate(QStringLiteral("Col_Name"), db::Variant(QStringLiteral("ItemBh"))));
    EXPECT_EQ(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QStringLiteral("编号"));
    // The taken caption is recorded as shared, in the same table and column form as the row
    // written by hand above.
    EXPECT_EQ(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_fromdb")).toString(), QStringLiteral("Item_HpBrand.ItemBh"));
    EXPECT_TRUE(catalogue->SQLDBStru->GetFieldValue(QStringLiteral("Col_Fix")).toBool());
    press(catalogue, "QmBtnSave");
    // The row was already stored on the server, so saving has to delete it there and not just
    // leave it out of the window.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBStruInfo WHERE DBName = 'Item_HpSex' AND Col_Name = 'Gone'")), 0);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT Col_Caption FROM QmDBStruInfo WHERE DBName = 'Item_HpSex' AND Col_Name = 'ItemBh'")).toString(),
              QStringLiteral("编号"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

// One pending record, TestBad, goes through empty SQL, refused SQL and a doubled field without
// being cancelled in between, so each stage starts from what the last one left. The missing
// caption is tried on a second record.
TEST_F(DataDictionary, BadInputSavesNothing)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(openDesigner());
    newDataSet(QStringLiteral("TestBad"), QString(), QStringLiteral("Item_HpBrand"));
    press(designer, "QmBtnField");
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请先输入正确的SQL语句!")});

    // SQL the server refuses: its error, no field rows.
    for (const char *text : {"SELECT NoSuchColumn FROM Item_HpBrand", "SELECT * FROM OtherFirm.dbo.Hpdan"}) {
        SCOPED_TRACE(text);
        boxes.texts.clear();
        designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBSQL"), QString::fromLatin1(text));
        press(designer, "QmBtnField");
        // The wording belongs to the server, so only the number of boxes is checked.
        EXPECT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(designer->SqlDBSetStru->RecordCount(), 0);
    }

    // Two fields of one name: the server's error, nothing saved, the rows
    // still pending.
    designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBSQL"), QStringLiteral("SELECT ItemBh FROM Item_HpBrand"));
    // Valid SQL at last: it generates one row, ItemBh, and the row appended next repeats that
    // name. The message this press shows is cleared before the save.
    press(designer, "QmBtnField");
    designer->SqlDBSetStru->Append();
    designer->SqlDBSetStru->SetFieldValue(QStringLiteral("Col_Name"), QStringLiteral("ItemBh"));
    designer->SqlDBSetStru->Post();
    boxes.texts.clear();
    press(designer, "QmBtn4");
    EXPECT_EQ(boxes.texts.size(), 1);
    // Neither the definition nor its fields may be found: a refused field row keeps the definition
    // off the server too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBSetInfo WHERE DbName='TestBad'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBSetStru WHERE DBName='TestBad'")), 0);
    // One generated row and one appended row are both still there, so the user can correct them
    // and save again.
    EXPECT_EQ(designer->SqlDBSetStru->RecordCount(), 2);
    EXPECT_TRUE(designer->SqlDBInfo->ModifiEx());

    // A definition without its caption is not posted.
    press(designer, "QmBtnCancel");
    press(designer, "QmBtn1");
    designer->SqlDBInfo->SetFieldValue(QStringLiteral("DBName"), QStringLiteral("TestNoCaption"));
    boxes.texts.clear();
    press(designer, "QmBtn4");
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("请输入唯一表名和表中文名!")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QmDBSetInfo WHERE DbName='TestNoCaption'")), 0);
    press(designer, "QmBtnCancel");
}

// Checks two things in turn: which conditions the picker proposes and how it fills them in, and
// then that an order set in the dialog survives saving and comes back in the query dialog's rows.
TEST_F(DataDictionary, PickedConditionsFollowTheOrderDialog)
{
    ShownBoxes boxes(ui::IDYES);
    uncatalogue(QStringLiteral("Hpdan"));
    ASSERT_TRUE(openCatalogue());
    importTable(QStringLiteral("Hpdan"));
    press(catalogue, "QmBtnSave");
    // Runs after the save, because until then the server has no column rows of this table for the
    // UPDATE to find.
    ExecSQL(QStringLiteral("UPDATE QmDBStruInfo SET Col_Caption = Col_Name WHERE DBName = 'Hpdan' "
                           "AND Col_Name IN ('Hpbh', 'Hpmc', 'LbType_Hp', 'HpUnit')"));

    ASSERT_TRUE(openDesigner());
    newDataSet(QStringLiteral("TestGoods"), QStringLiteral("SELECT Hpbh, Hpmc, LbType_Hp, HpUnit FROM Hpdan"), QStringLiteral("Hpdan"));
    press(designer, "QmBtn4");
    QStringList listed, picked;
    larktest::whenShown<TSYSDatasetStruFilter>([&](TSYSDatasetStruFilter &d) {
        for (d.SQLQuery->First(); !d.SQLQuery->Eof(); d.SQLQuery->Next())
            listed << d.SQLQuery->GetFieldValue(QStringLiteral("Col_Name")).toString();
        // The test marks nothing itself, so these are the rows the picker marked on opening. Going
        // to a bookmark moves the query's current row, from which the name is then read.
        for (const db::Bookmark &bm : d.DBGridQm1->marks()) {
            d.SQLQuery->GotoBookmark(bm);
            picked << d.SQLQuery->GetFieldValue(QStringLiteral("Col_Name")).toString();
        }
        press(&d, "QmBtnAddFilter");
        d.close();
    });
    press(designer, "QmBtnFilterAdd");
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Hpbh"), QStringLiteral("Hpmc"), QStringLiteral("LbType_Hp"), QStringLiteral("HpUnit")}));
    // The goods columns are picked as the purchase-order lines' conditions
    // on the goods view have them.
    EXPECT_TRUE(picked.contains(QStringLiteral("Hpbh")));
    EXPECT_TRUE(picked.contains(QStringLiteral("Hpmc")));
    // The unit was listed but not marked, so being offered and being proposed are separate.
    EXPECT_FALSE(picked.contains(QStringLiteral("HpUnit")));
    TDataSetQm *conditions = designer->SqlDBQuery;
    // Conditions name their field with its table, Hpdan.Hpmc, where the picker lists the bare
    // Hpmc. The name is searched by Like and the code by equality.
    ASSERT_TRUE(conditions->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("Hpdan.Hpmc"))));
    EXPECT_EQ(conditions->GetFieldValue(QStringLiteral("Col_QryType")).toString(), QStringLiteral("Like"));
    EXPECT_TRUE(conditions->GetFieldValue(QStringLiteral("Col_Quick")).toBool());
    ASSERT_TRUE(conditions->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("Hpdan.Hpbh"))));
    EXPECT_EQ(conditions->GetFieldValue(QStringLiteral("Col_QryType")).toString(), QStringLiteral("="));
    press(designer, "QmBtn4");

    // Opens a data set of its own on each call, so it reports the order stored on the server; the
    // conditions must be saved before it is called.
    auto queryOrder = [] {
        TDataSetQm filter(nullptr, QStringLiteral("StruFilter"));
        OpenStruFilter(&filter, QStringLiteral("TestGoods"));
        QStringList out;
        for (filter.First(); !filter.Eof(); filter.Next())
            out << filter.GetFieldValue(QStringLiteral("Col_Field")).toString();
        return out;
    };
    const QStringList before = queryOrder();
    // With fewer than two conditions, moving the last to the top would change nothing and the
    // final comparison would hold by itself.
    ASSERT_GE(before.size(), 2);
    // The last condition dragged to the top.
    larktest::whenShown<TSysDataSetStruOrder>([](TSysDataSetStruOrder &d) {
        d.MoveEntry(d.CheckListBox->count() - 1, 0);
        d.QmBtnOk->click();
    });
    // Sorts the conditions by their stored index, so that the dialog starts from the same order
    // that queryOrder reported.
    conditions->setIndexFieldNames(QStringLiteral("Col_Index"));
    const QStringList keys = ExecuteStruOrderKeys(conditions, QStringLiteral("Col_Caption"), QStringLiteral("IdenGuid"));
    // The dialog only returns the keys in their new order; this step writes that order into
    // Col_Index, and the save after it stores it.
    SetStruOrderIndex(conditions, keys, QStringLiteral("IdenGuid"), QStringLiteral("Col_Index"));
    press(designer, "QmBtn4");
    QStringList expected = before;
    // The same move on the earlier list: A, B, C becomes C, A, B.
    expected.move(expected.size() - 1, 0);
    EXPECT_EQ(queryOrder(), expected);
}

// On the account set as it comes, nothing catalogued by hand: a data set of
// the demo lists the tables it reads, the condition picker offers their
// captioned columns and adds them as conditions with those captions, and a new
// data set over a table takes its captions from the catalogue.
TEST_F(DataDictionary, AFreshAccountSetsCatalogueServesTheDesignerAndThePicker)
{
    ShownBoxes boxes(ui::IDYES);
    ASSERT_TRUE(openDesigner());
    ASSERT_TRUE(designer->SqlDBInfo->Locate(QStringLiteral("DbName"), db::Variant(QStringLiteral("QyJHOrderMx")), {true, false}));
    QStringList sources;
    for (int i = 0; i < designer->ListBoxFromDB->count(); ++i)
        sources << designer->ListBoxFromDB->item(i)->text();
    ASSERT_FALSE(sources.isEmpty()) << "the data set lists the tables it reads";
    QString source, caption;
    int offered = 0;
    larktest::whenShown<TSYSDatasetStruFilter>([&](TSYSDatasetStruFilter &d) {
        source = d.DBComboBoxDBName->currentText();
        offered = d.SQLQuery->RecordCount();
        // Without a marked row the caption stays empty and its check below fails, instead of the
        // front of an empty list being read.
        if (!d.DBGridQm1->marks().empty()) {
            d.SQLQuery->GotoBookmark(d.DBGridQm1->marks().front());
            caption = d.SQLQuery->GetFieldValue(QStringLiteral("Col_Caption")).toString();
        }
        press(&d, "QmBtnAddFilter");
        d.close();
    });
    const int before = designer->SqlDBQuery->RecordCount();
    press(designer, "QmBtnFilterAdd");
    EXPECT_TRUE(sources.contains(source)) << source.toStdString();
    EXPECT_GT(offered, 0) << source.toStdString();
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_GT(designer->SqlDBQuery->RecordCount(), before) << boxes.texts.join(u'|').toStdString();
    EXPECT_TRUE(designer->SqlDBQuery->Locate(QStringLiteral("Col_Caption"), db::Variant(caption)));
    // Drops the conditions just added, so the demo's data set stays as it was and a new record can
    // be started.
    press(designer, "QmBtnCancel");

    newDataSet(QStringLiteral("TestFresh"), QStringLiteral("SELECT Key_, Text FROM CkType"), QStringLiteral("CkType"));
    press(designer, "QmBtnField");
    TDataSetQm *fields = designer->SqlDBSetStru;
    // Column names are plain ASCII, but the captions are UTF-8 text, hence the two different
    // conversions in the loop.
    const struct {
        const char *column, *caption;
    } captions[] = {{"Key_", "编号"}, {"Text", "名称"}};
    for (const auto &c : captions) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(fields->Locate(QStringLiteral("Col_Name"), db::Variant(QString::fromLatin1(c.column))));
        EXPECT_EQ(fields->GetFieldValue(QStringLiteral("Col_Caption")).toString(), QString::fromUtf8(c.caption));
    }
    press(designer, "QmBtnCancel");
}

// "&R替换" over the coloured SQL editor: the word at the caret is looked for,
// and replacing all of it rewrites the data set's SQL from the top.
TEST_F(DataDictionary, TheSqlEditorFindsAndReplaces)
{
    ASSERT_TRUE(openDesigner());
    EXPECT_TRUE(designer->SynMemo1->document()->findChild<ui::SqlHighlighter *>());
    newDataSet(QStringLiteral("TestReplace"), QStringLiteral("SELECT hpbh, Hpmc FROM Hpdan WHERE hpbh <> ''"), QStringLiteral("Hpdan"));
    QTextCursor caret = designer->SynMemo1->textCursor();
    // The word hpbh starts at position 7, after the seven characters of SELECT and its blank, so 8
    // puts the caret inside it.
    caret.setPosition(8);
    // textCursor returns a copy; moving the copy has no effect on the editor until it is set back.
    designer->SynMemo1->setTextCursor(caret);
    press(designer, "QmBtnReplace");
    // The press returns with this dialog still open, so it is used directly here and needs no
    // whenShown callback.
    ui::TextReplaceDialog *box = designer->ReplaceDialog1;
    ASSERT_TRUE(box && box->isVisible());
    EXPECT_EQ(box->EditFind->text(), QStringLiteral("hpbh"));
    box->EditReplace->setText(QStringLiteral("Hpbh"));
    box->BtnReplaceAll->click();
    box->close();
    // Read from the record and not from the editor, so the replacement must have reached the data.
    // The first hpbh begins before the caret, and a search going down from there would have missed
    // it.
    EXPECT_EQ(designer->SqlDBInfo->GetFieldValue(QStringLiteral("DBSQL")).toString(),
              QStringLiteral("SELECT Hpbh, Hpmc FROM Hpdan WHERE Hpbh <> ''"));
    press(designer, "QmBtnCancel");
}

}  // namespace
