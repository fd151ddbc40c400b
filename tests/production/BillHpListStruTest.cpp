// The bill of materials on a real larksrv: the quantity per unit of product
// with wastage and the amounts, the lines following the product quantity,
// the cost roll-up, the save of a new bill and the refusal of a bill that
// contains its own product.

#include "ProductionSupport.h"

#include "components/edits/DBEditQm.h"
#include "production/BillHpListStruFr.h"

#include "components/views/QmImageViewFramFr.h"
#include "core/QmFormDataLink.h"

#include "components/grid/DBGridQm.h"
#include "documents/ModalScript.h"
#include "queries/QueryForms.h"
#include "queries/SysDBQueryFr.h"
#include "support/SessionValues.h"

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QImage>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace prodtest;

namespace {

class BomServer : public ProductionServer
{
protected:
    // Opens the form and types the product as a user would. The result is null when the form does
    // not open, so each caller checks it before use.
    TBillHpListStru *newBom(const QString &product)
    {
        TBillHpListStru *bom = open<TBillHpListStru>("NBillHpListStru", "BillHpListStru");
        if (!bom)
            return nullptr;
        salestest::typeInto(bom->DBEditItembh, product);
        return bom;
    }

    // Adds a row for the material and leaves it open: the caller fills in quantity and price, then
    // posts or cancels it.
    static void line(TBillHpListStru &bom, const QString &material)
    {
        TDataSetQm *D = bom.SqlDetail;
        D->Append();
        bom.Lines.Hpbh->setText(material);
    }
};

struct LineCase
{
    const char *name;
    double productQty;
    double wastage;
    double price;
    const char *typed;  // the field typed last
    double value;
    // The expected S_SLUnit, S_SLSing and J_JE. When the amount is the field typed last, total is
    // also the quantity entered before it.
    double total, perUnit, amount;
};

// With a product quantity of 10, wastage of 5% and a price of 2, a total of 10 gives 10 / 10 ×
// 1.05 = 1.05 per unit and 10 × 2 × 1.05 = 21. A typed 2 per unit gives a total of 2 × 10 = 20 and
// then reads 2.1 itself. The total never contains the wastage.
TEST_F(BomServer, QuantityPerUnitAndAmountCarryTheWastageOnce)
{
    const LineCase cases[] = {
        {"a total with 5% wastage", 10, 5, 2, "S_SLUnit", 10, 10, 1.05, 21},
        {"a typed quantity per unit is before wastage", 10, 5, 1, "S_SLSing", 2, 20, 2.1, 21},
        {"without wastage the per unit is the total's share", 4, 0, 3, "S_SLUnit", 10, 10, 2.5, 30},
        {"a product quantity of 0 counts as 1", 0, 10, 1, "S_SLUnit", 3, 3, 3.3, 3.3},
        {"a typed amount takes the wastage on top", 10, 5, 1, "J_JE", 40, 10, 1.05, 42},
    };
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh bill, so no quantity or price is left over from the case before.
        TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
        ASSERT_NE(bom, nullptr);
        TDataSetQm *M = bom->SqlMaster;
        bom->Head.S_SL->setValue(c.productQty);
        line(*bom, QStringLiteral("HP158"));
        TDataSetQm *D = bom->SqlDetail;
        // Wastage and price go in before the field under test, so that the last entry is the one
        // the other fields are worked out from.
        bom->Lines.WastageRate->setValue(c.wastage);
        bom->Lines.D_DJ->setValue(c.price);
        // A typed amount needs a quantity beside it. 40 typed then becomes 40 × 1.05 = 42, while
        // the total stays at 10.
        if (qstrcmp(c.typed, "J_JE") == 0)
            bom->Lines.S_SLUnit->setValue(c.total);
        D->FieldByName(QLatin1String(c.typed)).setValue(c.value);
        EXPECT_DOUBLE_EQ(bom->Lines.S_SLUnit.num(), c.total);
        EXPECT_DOUBLE_EQ(bom->Lines.S_SLSing.num(), c.perUnit);
        EXPECT_DOUBLE_EQ(bom->Lines.J_JE.num(), c.amount);
        // A change that leaves quantity and price alone leaves the amount.
        bom->Lines.Ckbh->setValue(QStringLiteral("CK03"));
        EXPECT_DOUBLE_EQ(bom->Lines.J_JE.num(), c.amount);
        // The line and then the head are given up before the form is deleted, as the cases are not
        // meant to be saved.
        D->Cancel();
        M->Cancel();
        delete bom;
    }
}

TEST_F(BomServer, LinesFollowTheProductQuantityAndCostsRollUp)
{
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    TDataSetQm *M = bom->SqlMaster;
    TDataSetQm *D = bom->SqlDetail;
    // A new bill starts with a product quantity of 1, so the totals entered next are also the
    // quantities per unit.
    EXPECT_DOUBLE_EQ(bom->Head.S_SLUnit.num(), 1);
    line(*bom, QStringLiteral("HP158"));
    bom->Lines.S_SLUnit->setValue(3);
    bom->Lines.D_DJ->setValue(45);
    D->Post();
    line(*bom, QStringLiteral("HP160"));
    bom->Lines.S_SLUnit->setValue(0.3);
    bom->Lines.D_DJ->setValue(38);
    D->Post();
    // The totals stay and the per unit follows when the option is off.
    bom->PiBillHpListStruQtyBySing = false;
    // From 1 to 10 with the option off: the total of 3 stays and the per unit falls to 3 / 10 =
    // 0.3. HP160 goes from 0.3 to 0.03 in the same way.
    bom->Head.S_SLUnit->setValue(10);
    // A filter left on the lines could hide the one looked for. The line handles read the current
    // row, so Locate has to succeed before they are checked.
    bom->SqlDetail->FilterDisable();
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP158"))));
    EXPECT_DOUBLE_EQ(bom->Lines.S_SLUnit.num(), 3);
    EXPECT_DOUBLE_EQ(bom->Lines.S_SLSing.num(), 0.3);
    // With the option on, every total follows the quantity per unit.
    bom->PiBillHpListStruQtyBySing = true;
    // From 10 to 20 with the option on: HP158 becomes 0.3 × 20 = 6 and HP160 0.03 × 20 = 0.6, the
    // quantities the costs below are built on.
    bom->Head.S_SLUnit->setValue(20);
    bom->SqlDetail->FilterDisable();
    ASSERT_TRUE(D->Locate(QStringLiteral("Hpbh"), db::Variant(QStringLiteral("HP158"))));
    EXPECT_DOUBLE_EQ(bom->Lines.S_SLUnit.num(), 6);
    // Material 6 × 45 + 0.6 × 38 = 292.8, 10% mark-up, labour and two other costs.
    bom->Head.CostRate1->setValue(10);
    // These three make 50 + 7 + 3 = 60. They are added after the mark-up, which is taken on the
    // material alone.
    bom->Head.J_JECostWorker->setValue(50);
    bom->Head.J_JECostOther->setValue(7);
    bom->Head.J_JECostOther4->setValue(3);
    EXPECT_DOUBLE_EQ(bom->Head.J_JECostSUM.num(), 292.8);
    EXPECT_DOUBLE_EQ(bom->Head.J_JECostAdjust1Add.num(), 29.28);
    // 292.8 + 29.28 + 60 = 382.08.
    EXPECT_DOUBLE_EQ(bom->Head.J_JECostSUM2.num(), 382.08);

    // Has to exist before the save, since a question box without an answer would hold the test up.
    billtest::BoxAnswers boxes(ui::IDYES);
    bom->QmBtnSave->click();
    // The query counts lines joined to their head, so 2 shows at once that the head was stored
    // with its cost sum and that both lines hang on it.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStruMx m JOIN HpListStru h ON h.IdenGuid=m.BillGuid "
                                   "WHERE h.Hpbh='HP156' AND h.J_JECostSUM2=382.08"),
                    {}),
              2);
}

// The loop is found only on saving: the line with HP155 can be entered and posted without an
// error, and the save then has to refuse the whole bill.
TEST_F(BomServer, ABillThatContainsItsOwnProductIsNotSaved)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    // The top of the desk made of desks: the desk is made of its top.
    TBillHpListStru *bom = newBom(QStringLiteral("BC001"));
    ASSERT_NE(bom, nullptr);
    line(*bom, QStringLiteral("HP155"));
    bom->Lines.S_SLUnit->setValue(1);
    bom->SqlDetail->Post();
    // Counted before the save, so the check does not depend on how many bills the server already
    // holds.
    const double before = value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStru"));
    const QString refused = error([&] { bom->QmBtnSave->click(); });
    // The message has to speak of a circular reference.
    EXPECT_TRUE(refused.contains(QStringLiteral("循环引用"))) << refused.toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStru")), before);
    // This count covers all bills, so it also relies on no stored bill using HP155 as a material.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) AS V FROM HpListStruMx WHERE Hpbh='HP155'")), 0);
    // The bill stays as it was typed.
    EXPECT_EQ(bom->SqlDetail->RecordCount(), 1);
}

// The test enters no lines itself: the tree is built from the product code alone, and its second
// level has to come from the bills of the materials on the first.
TEST_F(BomServer, TheStructureTreeFollowsDefaultBillsDown)
{
    TBillHpListStru *bom = newBom(QStringLiteral("HP155"));
    ASSERT_NE(bom, nullptr);
    bom->RefreshTree();
    ASSERT_EQ(bom->QmTreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *root = bom->QmTreeView1->topLevelItem(0);
    EXPECT_EQ(root->childCount(), 3);
    // The codes below all three children are gathered into one list, because the test does not say
    // which child they hang on. They are read from the item's user data and not from its caption,
    // and sorted so that the order in the tree does not matter.
    QStringList second;
    for (int i = 0; i < root->childCount(); ++i)
        for (int j = 0; j < root->child(i)->childCount(); ++j)
            second << root->child(i)->child(j)->data(0, Qt::UserRole).toString();
    second.sort();
    EXPECT_EQ(second, (QStringList{QStringLiteral("HP158"), QStringLiteral("HP160")}));
}

// The product strip shows the pictures of the goods record, the process
// strip those stored with the bill itself, each through the server's files.
TEST_F(BomServer, ThePictureStripsShowTheGoodsAndTheBillsOwnPictures)
{
    // The server's files through the database service, as the program starts it.
    QmFormDataLinkInitialize();
    QTemporaryDir dir;
    // Points the file cache into the temporary directory, which is removed with everything in it
    // when the test ends.
    larktest::ChangeLocale([&](TMyLocale &l) { l.AccountCachePath = dir.path() + QStringLiteral("/cache/"); });
    const QString picture = dir.filePath(QStringLiteral("front.jpg"));
    // A real JPEG is written, so the strip has a picture it can load.
    QImage(40, 30, QImage::Format_RGB32).save(picture, "JPG");
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    line(*bom, QStringLiteral("HP158"));
    bom->Lines.S_SLUnit->setValue(1.0);
    bom->SqlDetail->Post();
    EXPECT_FALSE(bom->QmImageProcess->QmBtnPicAdd->isEnabled()) << "a bill not yet stored keeps no pictures";
    bom->QmBtnSave->click();
    // The head is no longer a new row once the save went through. If it did not, the texts of the
    // boxes tell why.
    ASSERT_FALSE(bom->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    // Brings the buttons up to date after the save, as the check of the add button below needs.
    bom->QmEventUpdateState(bom->QmBtnTabSwitch);
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 0);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 0);
    ASSERT_TRUE(bom->QmImageProcess->QmBtnPicAdd->isEnabled());
    // Stands in for the file dialog, which would wait for a user.
    bom->QmImageProcess->PictureOpenDialog = [&](bool) { return QStringList{picture}; };
    bom->QmImageProcess->QmBtnPicAddClick(nullptr);
    // Files are tied to their owner by this id: the row in QmFiles carries it as LinkGuid.
    const QString billGuid = bom->Head.IdenGuid.text();
    ASSERT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmFiles WHERE LinkGuid=:P1"), {billGuid}), 1);
    bom->LoadProductImages();
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 0);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 1);
    // The picture moved to the goods record shows on the product strip.
    ExecSQL(QStringLiteral("UPDATE QmFiles SET LinkGuid=(SELECT IdenGuid FROM Hpdan WHERE Hpbh='HP156') WHERE LinkGuid=:P1"), {billGuid});
    // The update went straight to the database, so the strips have to load again. The one picture
    // then counts on the product strip and no longer on the process strip.
    bom->LoadProductImages();
    EXPECT_EQ(bom->QmImageProduct->ImagePanel->ControlCount(), 1);
    EXPECT_EQ(bom->QmImageProcess->ImagePanel->ControlCount(), 0);
}

}  // namespace

namespace {

// The colour typed into the colour box shows the lines of that colour and
// those of every colour, and a line added meanwhile is of that colour.
TEST_F(BomServer, TheColourBoxShowsTheLinesOfItsColourAndGivesItToNewLines)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    keys::activate(bom);
    TDataSetQm *D = bom->SqlDetail;
    // Walks the rows the bill shows at the moment and leaves the cursor behind the last one.
    // Sorted, so the order of entry does not matter.
    auto shown = [D, bom] {
        QStringList codes;
        for (D->First(); !D->Eof(); D->Next())
            codes << bom->Lines.Hpbh.text();
        codes.sort();
        return codes;
    };
    // Uses real keys, because the box is meant to react to typing. Everything is selected first so
    // that the new text replaces the old; for an empty text Delete clears the box, as typing
    // nothing would leave the old colour. Return takes the entry over.
    auto colour = [bom](const QString &typed) {
        QLineEdit *edit = bom->DBComboBoxColorbh->lineEdit();
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        if (typed.isEmpty())
            keys::press(Qt::Key_Delete);
        else
            keys::type(typed);
        keys::press(Qt::Key_Return);
    };
    // Entered before a colour is chosen, so this line has none and shows under every colour.
    line(*bom, QStringLiteral("HP158"));
    bom->Lines.S_SLUnit->setValue(3);
    D->Post();
    colour(QStringLiteral("01"));
    bom->PageControl2->setCurrentWidget(bom->TabSheetAux);
    line(*bom, QStringLiteral("FL001"));
    bom->Lines.S_SLUnit->setValue(2);
    D->Post();
    // The test never sets this field: the new line took the colour from the box.
    EXPECT_EQ(bom->Lines.ParentColorBh.text(), QStringLiteral("01"));
    bom->PageControl2->setCurrentWidget(bom->TabSheetMaterial);
    line(*bom, QStringLiteral("HP160"));
    bom->Lines.S_SLUnit->setValue(0.3);
    D->Post();
    // HP158 shows for want of a colour and HP160 as a line of 01. FL001 is also of 01 but was
    // entered on the other page, so it is not listed here.
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("HP158"), QStringLiteral("HP160")}));
    colour(QStringLiteral("02"));
    // No line is of colour 02, which leaves the one without a colour.
    EXPECT_EQ(shown(), QStringList{QStringLiteral("HP158")});
    colour(QString());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("HP158"), QStringLiteral("HP160")}));
    // The second argument is the condition to wait for: the bill counts as saved when its head is
    // no longer a new row.
    keys::pressAlt(Qt::Key_S, [bom] { return !bom->HeaderIsNewRow(); });
    ASSERT_FALSE(bom->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    // A dataset of its own reads the lines back, so neither the colour nor the page can hide one.
    // All three have to be there, whatever was shown when the bill was saved.
    TDataSetQm saved(nullptr, QStringLiteral("SavedLines"));
    OpenSQL(QStringLiteral("SELECT Hpbh, ParentColorBh FROM HpListStruMx WHERE BillGuid=:P1 ORDER BY Hpbh, ParentColorBh"),
            {bom->Head.IdenGuid.text()}, &saved);
    QStringList rows;
    for (saved.First(); !saved.Eof(); saved.Next())
        rows << text(saved, "Hpbh") + u'/' + text(saved, "ParentColorBh");
    EXPECT_EQ(rows, (QStringList{QStringLiteral("FL001/01"), QStringLiteral("HP158/"), QStringLiteral("HP160/01")}));
}

// The browse page: the main supplier of the product, and a material the
// bills use (a condition on the lines found through the bills' own rows).
TEST_F(BomServer, TheBrowsePageFindsBillsByMainSupplierAndByAMaterialTheyUse)
{
    TBillHpListStru *bom = open<TBillHpListStru>("NBillHpListStru", "BillHpListStru");
    ASSERT_NE(bom, nullptr);
    keys::activate(bom);
    keys::pressAlt(Qt::Key_V, [bom] { return bom->DBEditQryGysMaster->isVisible(); });
    ASSERT_TRUE(bom->DBEditQryGysMaster->isVisible());
    // A wide period, so that the supplier or the material decides what is listed.
    bom->DBDateTimeEditBegin->setText(QStringLiteral("2026-01-01"));
    bom->DBDATETimeEditEnd->setText(QStringLiteral("2030-12-31"));
    // Runs the search by its key and collects the numbers found. Alt+S searches on this page,
    // where on the bill page it saves.
    auto listed = [bom] {
        EXPECT_TRUE(keys::pressAltOn(bom->QmBtnSearch, Qt::Key_S));
        QStringList numbers;
        for (bom->SqlMaster->First(); !bom->SqlMaster->Eof(); bom->SqlMaster->Next())
            numbers << bom->Head.BillNo.text();
        numbers.sort();
        return numbers;
    };
    bom->DBEditQryGysMaster->setFocus(Qt::MouseFocusReason);
    keys::type(QStringLiteral("G005"));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("BM202611100001")});
    bom->DBEditQryGysMaster->setFocus(Qt::MouseFocusReason);
    bom->DBEditQryGysMaster->selectAll();
    // The supplier has to go, or it would narrow the search by material as well.
    keys::press(Qt::Key_Delete);
    // The desk alone stands on legs: the material typed into its condition
    // in the condition dialog ("...").
    RegisterQueryForms();
    // The steps are handed over before the click that opens the dialog, because a modal dialog
    // keeps that click from returning until it is closed.
    billtest::ModalScript script({{QStringLiteral("TSysDBQuery"), [](QWidget *w) {
                                       auto *dialog = static_cast<TSysDBQuery *>(w);
                                       // Moves to the row of this condition first, since the typed
                                       // text goes into the current row of the grid.
                                       ASSERT_TRUE(dialog->StruFilter->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("HpListStruMx.hpbh"))));
                                       TDBGridQm *grid = dialog->DBGridQm1;
                                       keys::activate(dialog);
                                       grid->setFocus(Qt::MouseFocusReason);
                                       grid->setSelectedColumn(grid->columnOfField(QStringLiteral("Col_Text")));
                                       keys::type(QStringLiteral("HP159"));
                                       keys::press(Qt::Key_Return);
                                   }}});
    bom->QmBtnAdvSearch->click();
    // Shows that the dialog came up and its steps ran; without this the list below could stem from
    // a search without the material.
    EXPECT_EQ(script.done(), 1u);
    // Read directly and not through listed(), which would start another search.
    QStringList numbers;
    for (bom->SqlMaster->First(); !bom->SqlMaster->Eof(); bom->SqlMaster->Next())
        numbers << bom->Head.BillNo.text();
    EXPECT_EQ(numbers, QStringList{QStringLiteral("BM202612010001")});
}

// The size table exported by the ET system comes in row by row (a row read
// again is updated, not doubled) and is saved with the bill; a file of
// another kind changes nothing, and one without its data says so.
TEST_F(BomServer, TheSizeTableOfTheEtSystemIsImportedAndSavedWithTheBill)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    QTemporaryDir dir;
    // Written as plain bytes, so the line ends stay as given. The file is closed when f goes out
    // of scope, before its path is used.
    auto file = [&dir](const char *name, const QString &content) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content.toUtf8());
        return path;
    };
    // Columns are parted by tabs as well as by spaces, and the line of stars after the data must
    // not become a row.
    const QString table = file("a.txt", QStringLiteral("*******ET系统尺寸表*******\r\n款号:\tSJ01\r\n尺寸数据:\r\n"
                                                       "胸围\t100\t104 108\r\n衣长  70\t72\t74\r\n*******\r\n"));
    // Differs in form on purpose: the title in small letters without closing stars, bare line
    // feeds and END as the last line. It holds only one of the two rows.
    const QString again = file("b.txt", QStringLiteral("*******et系统尺寸表\n尺寸数据:\n胸围\t101\t105\t109\nEND\n"));
    // Has data but no title line, so it is passed over without an error.
    const QString other = file("c.txt", QStringLiteral("尺寸数据:\n腰围\t80\t84\nEND\n"));
    // Has the title but lacks the line that announces the data, which has to raise an error.
    const QString broken = file("d.txt", QStringLiteral("*******ET系统尺寸表\n腰围\t80\t84\nEND\n"));
    TBillHpListStru *bom = newBom(QStringLiteral("HP156"));
    ASSERT_NE(bom, nullptr);
    keys::activate(bom);
    line(*bom, QStringLiteral("HP158"));
    bom->Lines.S_SLUnit->setValue(1.0);
    bom->SqlDetail->Post();
    QString chosen;
    // Replaces the file dialog. It reads chosen when called, so each import only has to set the
    // path first.
    bom->ChooseSizeFile = [&chosen] { return chosen; };
    auto import = [&](const QString &path) {
        chosen = path;
        // Alt+E is the next bill's key as well: the clerk tabs to the button.
        bom->QmBtnIMPLis->setFocus(Qt::TabFocusReason);
        keys::press(Qt::Key_Space);
    };
    TDataSetQm *S = bom->SqlRag3;
    // Gives no rows while the dataset is closed. Four size columns are read although the files
    // fill three, hence the comma at the end of each expected row.
    auto sizes = [S] {
        QStringList rows;
        if (!S->Active())
            return rows;
        for (S->First(); !S->Eof(); S->Next()) {
            QStringList row{S->FieldByName(QStringLiteral("ColName")).asString()};
            for (int i = 1; i <= 4; ++i)
                row << S->FieldByName(QStringLiteral("C_Col%1").arg(i)).asString();
            rows << row.join(u',');
        }
        return rows;
    };
    import(other);
    EXPECT_EQ(sizes(), QStringList{});
    chosen = broken;
    // Clicked inside error() and not through import, because here the message of the failure is
    // wanted.
    const QString refused = error([&] { bom->QmBtnIMPLis->click(); });
    EXPECT_TRUE(refused.contains(QStringLiteral("尺寸数据:"))) << refused.toStdString();
    EXPECT_EQ(sizes(), QStringList{});
    import(table);
    EXPECT_EQ(sizes(), (QStringList{QStringLiteral("胸围,100,104,108,"), QStringLiteral("衣长,70,72,74,")}));
    import(again);
    // The row read again takes the new sizes, and the one the second file does not mention keeps
    // its own.
    EXPECT_EQ(sizes(), (QStringList{QStringLiteral("胸围,101,105,109,"), QStringLiteral("衣长,70,72,74,")}));
    keys::pressAlt(Qt::Key_S, [bom] { return !bom->HeaderIsNewRow(); });
    ASSERT_FALSE(bom->HeaderIsNewRow()) << boxes.texts.join(u'|').toStdString();
    TDataSetQm saved(nullptr, QStringLiteral("SavedSizes"));
    OpenSQL(QStringLiteral("SELECT ColName, C_Col1, C_Col3, BillMxGuid FROM PDMachIningLis WHERE BillGuid=:P1 ORDER BY ColName"),
            {bom->Head.IdenGuid.text()}, &saved);
    QStringList rows;
    // The last part is 1 when the row's BillMxGuid equals the id of the bill itself.
    for (saved.First(); !saved.Eof(); saved.Next())
        rows << text(saved, "ColName") + u',' + text(saved, "C_Col1") + u',' + text(saved, "C_Col3") + u','
                    + QString::number(text(saved, "BillMxGuid") == bom->Head.IdenGuid.text());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("胸围,101,109,1"), QStringLiteral("衣长,70,74,1")}));
}

}  // namespace
