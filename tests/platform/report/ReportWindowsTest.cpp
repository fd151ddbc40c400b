/*
 * Drives the preview and the report designer as a user would, through buttons, mouse events and
 * the designer's own methods, and checks the template in the engine or the one read back after
 * saving. The designer edits the engine's report in place, so a test can look at e.report straight
 * after a step. Saving goes through a callback that the test supplies, which keeps the bytes in
 * memory. Positions are millimetres within a band; bands and objects are addressed by index, with
 * -1 for none.
 */
#include "ReportTestSupport.h"

#include "platform/report/BarcodeEncoder.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TemplateEditing.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

using namespace report;

namespace {

// The windows need an application before they can be made, so the fixture provides one.
struct ReportWindowsTest : ::testing::Test {
    ReportWindowsTest() { rpttest::ensureApp(); }
};

TEST_F(ReportWindowsTest, PreviewPagesZoomAndSaveByRights)
{
    // 35 lines of 6 mm take 210 mm on paper 140 mm high, so there is a second page to turn to.
    rpttest::BillData data(35);
    ReportEngine e;
    data.link(e);
    e.report = rpttest::billTemplate();
    e.prepare();
    const int pages = int(e.prepared().pages.size());
    PreviewOptions opts;
    opts.allowExcel = false;
    ReportPreview preview(e, opts);
    auto *label = preview.findChild<QLabel *>(QStringLiteral("LabelPage"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("1 / %1").arg(pages));
    preview.findChild<QToolButton *>(QStringLiteral("BtnNext"))->click();
    // currentPage() counts from 0, the label from 1.
    EXPECT_EQ(preview.currentPage(), 1);
    preview.findChild<QToolButton *>(QStringLiteral("BtnLast"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("%1 / %1").arg(pages));
    preview.findChild<QToolButton *>(QStringLiteral("BtnNext"))->click();
    EXPECT_EQ(preview.currentPage(), pages - 1) << "no page after the last";
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("ComboZoom"));
    // The width at the starting zoom is the measure: at 200% the page must be twice as wide, give
    // or take two pixels for rounding.
    const int width100 = preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().width();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_NEAR(preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().width(), width100 * 2, 2);

    QTemporaryDir dir;
    EXPECT_TRUE(preview.saveTo(dir.filePath(QStringLiteral("bill.pdf"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bill.pdf"))));
    // The refusal opens a message box that blocks saveTo until it is answered. The timer is set
    // beforehand and fires inside the box's own event loop, where it accepts the box; set
    // afterwards, it would never get its turn.
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    EXPECT_FALSE(preview.saveTo(dir.filePath(QStringLiteral("bill.xlsx")))) << "no Excel without the export right";
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bill.xlsx"))));
}

TEST_F(ReportWindowsTest, DesignerPlacesObjectsAndSavesThroughItsCallback)
{
    rpttest::BillData data(3);
    ReportEngine e;
    data.link(e);
    // The engine was given the link's address, so the flag still counts after link(). It leaves
    // the master as the one entry in the field list.
    data.detailLink.hiddenInDesigner = true;
    e.report = rpttest::billTemplate();
    QList<bool> saves;
    DesignerOptions opts;
    // The answer differs for "save" and "save as", so the test can tell that save() passes the
    // callback's result on.
    opts.onSave = [&](ReportEngine &, bool saveAs) {
        saves << saveAs;
        return !saveAs;
    };
    ReportDesigner d(e, opts);
    d.resize(1000, 700);
    d.show();
    // Mouse positions are worked out from the view's real geometry, which is settled once the
    // window is shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The field list holds the links shown in the designer and their fields.
    QTreeWidget *fields = d.fieldList();
    ASSERT_EQ(fields->topLevelItemCount(), 1);
    EXPECT_EQ(fields->topLevelItem(0)->text(0), QStringLiteral("SqlMaster"));
    EXPECT_EQ(fields->topLevelItem(0)->childCount(), 4);

    // A field dropped into the header band becomes a memo naming it.
    d.select(1, -1);
    d.addField(QStringLiteral("SqlMaster"), QStringLiteral("KhName"));
    const ReportObject &added = e.report.pages[0].bands[1].objects.back();
    EXPECT_EQ(added.text, QStringLiteral("[SqlMaster.\"KhName\"]"));
    EXPECT_TRUE(e.modified);

    // Dragging the object with the mouse moves it by the distance in millimetres.
    const QRectF before = added.rect;
    auto *view = d.findChild<QGraphicsView *>(QStringLiteral("DesignView"));
    QApplication::processEvents();
    QGraphicsItem *item = nullptr;
    const int last = int(e.report.pages[0].bands[1].objects.size()) - 1;
    // Scene items carry the band index under key 0 and the object index under key 1. Items without
    // an object index are passed over.
    for (QGraphicsItem *it : view->scene()->items())
        if (it->data(0).toInt() == 1 && it->data(1).isValid() && it->data(1).toInt() == last)
            item = it;
    ASSERT_TRUE(item);
    const QPoint start = view->mapFromScene(item->sceneBoundingRect().center());
    // The scene is taken at 96 pixels per inch, about 3.78 per millimetre. 10 mm come to 37 whole
    // pixels, which is 9.79 mm and within the half millimetre allowed.
    const double pxPerMm = 96.0 / 25.4;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // The move is built by hand so that it reports the left button as held down, which is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(int(10 * pxPerMm), 0), view->viewport()->mapToGlobal(start + QPoint(int(10 * pxPerMm), 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start + QPoint(int(10 * pxPerMm), 0));
    QApplication::processEvents();
    const QRectF after = e.report.pages[0].bands[1].objects.back().rect;
    EXPECT_NEAR(after.left() - before.left(), 10, 0.5);
    EXPECT_NEAR(after.top(), before.top(), 0.3);

    // The property grid writes the selected object's properties.
    d.setProperty(QStringLiteral("FontSize"), QStringLiteral("15"));
    EXPECT_EQ(e.report.pages[0].bands[1].objects.back().font.pointSize, 15);
    // The callback refuses "save as" and accepts a plain save; the recorded list below also fixes
    // the order of the two calls.
    EXPECT_FALSE(d.save(true));
    EXPECT_TRUE(d.save(false));
    EXPECT_EQ(saves, (QList<bool>{true, false}));
}

// Text, field, picture and barcode objects added to a band, placed, sized
// and given their expressions, saved and laid out as they were designed.
TEST_F(ReportWindowsTest, DesignerBuildsALabelOfTextFieldPictureAndBarcode)
{
    rpttest::BillData data(2);
    ReportEngine e;
    data.link(e);
    e.clear();
    DesignerOptions opts;
    QByteArray saved;
    opts.onSave = [&](ReportEngine &engine, bool) {
        saved = engine.saveToBytes();
        return true;
    };
    ReportDesigner d(e, opts);
    // What is added becomes selected, so the setProperty and setSelectedRect calls after each
    // addition apply to it. The order of these lines therefore matters.
    d.addBand(BandKind::MasterData);
    d.setProperty(QStringLiteral("DataSet"), QStringLiteral("SqlDetail"));
    d.setProperty(QStringLiteral("Height"), QStringLiteral("30"));
    d.addObject(ObjectKind::Memo);
    d.setProperty(QStringLiteral("Text"), QStringLiteral("品名:[SqlDetail.\"Hpmc\"]"));
    d.setSelectedRect(QRectF(2, 1, 60, 6));
    d.addField(QStringLiteral("SqlDetail"), QStringLiteral("D_SJ"));
    d.setSelectedRect(QRectF(64, 1, 30, 6));
    QTemporaryDir dir;
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(png));
    d.addObject(ObjectKind::Picture);
    d.setProperty(QStringLiteral("PictureFile"), png);
    d.setSelectedRect(QRectF(96, 1, 20, 10));
    // A file that cannot be read is refused with an exception, and the picture set before must
    // survive it: it is still there after saving and loading.
    EXPECT_THROW(d.setProperty(QStringLiteral("PictureFile"), dir.filePath(QStringLiteral("none.png"))), ReportError);
    d.addObject(ObjectKind::Barcode);
    d.setProperty(QStringLiteral("Text"), QStringLiteral("[SqlDetail.\"Hpbh\"]"));
    // The grid works with texts, so the kind of barcode goes in as its number.
    d.setProperty(QStringLiteral("Barcode"), QString::number(int(BarcodeType::Code128)));
    d.setSelectedRect(QRectF(2, 12, 50, 15));
    ASSERT_TRUE(d.save(false));

    // A second engine starts from the saved bytes, so whatever the save left out would show here.
    // It needs the links again in order to find the data.
    ReportEngine back;
    data.link(back);
    back.report = ReportTemplate::load(saved);
    const Band &band = back.report.pages[0].bands.back();
    ASSERT_EQ(band.objects.size(), 4u);
    EXPECT_EQ(band.objects[2].kind, ObjectKind::Picture);
    EXPECT_FALSE(band.objects[2].picture.isEmpty());
    EXPECT_EQ(band.objects[3].rect, QRectF(2, 12, 50, 15));
    const LaidPage &page = back.prepare().pages.front();
    // The band is bound to the detail data with two rows, so it prints twice and each object gives
    // two texts.
    EXPECT_EQ(page.textsOf(band.objects[0].name), (QStringList{QStringLiteral("品名:商品1"), QStringLiteral("品名:商品2")}));
    EXPECT_EQ(page.textsOf(band.objects[3].name), (QStringList{QStringLiteral("H001"), QStringLiteral("H002")}));
    int images = 0, coded = 0;
    for (const Primitive &p : page.items) {
        images += p.kind == Primitive::Image;
        // A barcode counts only when it has bars to draw, not merely for being there.
        coded += p.kind == Primitive::Barcode && !barcodeBars(p.bars, p.modules, p.modulesRect).empty();
    }
    EXPECT_EQ(images, 2);
    EXPECT_EQ(coded, 2);
}

// A field picked from the list becomes the selected object's expression, or
// the end of a memo's text; one step to undo either way.
TEST_F(ReportWindowsTest, APickedFieldFillsTheSelectedObjectsExpression)
{
    rpttest::BillData data(1);
    ReportEngine e;
    data.link(e);
    e.clear();
    ReportDesigner d(e, {});
    d.addBand(BandKind::MasterData);
    d.addObject(ObjectKind::Memo);
    d.setProperty(QStringLiteral("Text"), QStringLiteral("单号:"));
    d.pickField(QStringLiteral("SqlMaster"), QStringLiteral("BillNo"));
    const Band &b = e.report.pages[0].bands.back();
    EXPECT_EQ(b.objects[0].text, QStringLiteral("单号:[SqlMaster.\"BillNo\"]"));
    d.addObject(ObjectKind::Barcode);
    // The barcode already has an expression, and picking a field replaces it; the memo above kept
    // its text and had the field added at the end.
    d.setProperty(QStringLiteral("Text"), QStringLiteral("[SqlMaster.\"KhName\"]"));
    d.pickField(QStringLiteral("SqlMaster"), QStringLiteral("BillNo"));
    EXPECT_EQ(b.objects[1].text, QStringLiteral("[SqlMaster.\"BillNo\"]"));
    EXPECT_NE(b.objects[1].rect.topLeft(), b.objects[0].rect.topLeft()) << "a new object does not land on the last";
    ASSERT_TRUE(d.undo());
    // Read through the engine again, as undo may have replaced the bands that `b` refers to.
    EXPECT_EQ(e.report.pages[0].bands.back().objects[1].text, QStringLiteral("[SqlMaster.\"KhName\"]"));
    // With a band selected there is no object to fill.
    d.select(0, -1);
    // A full copy, so that a change anywhere in the template would show.
    const ReportTemplate before = e.report;
    d.pickField(QStringLiteral("SqlMaster"), QStringLiteral("BillNo"));
    EXPECT_EQ(e.report, before);
}

// A template of two bands and three memos for the editing steps below.
ReportTemplate editingTemplate()
{
    // The rectangles differ in edges and sizes so that alignments can be told apart: Memo1 spans
    // 10 to 50 across and 2 to 8 down, Memo2 55 to 75 and 5 to 13, Memo3 80 to 110 and 9 to 13.
    ReportTemplate t;
    ReportPage p;
    Band title = makeBand(BandKind::Title, QStringLiteral("Title"), 20);
    title.objects.push_back(rpttest::memo(QStringLiteral("Memo1"), {10, 2, 40, 6}, QStringLiteral("A")));
    title.objects.push_back(rpttest::memo(QStringLiteral("Memo2"), {55, 5, 20, 8}, QStringLiteral("B")));
    title.objects.push_back(rpttest::memo(QStringLiteral("Memo3"), {80, 9, 30, 4}, QStringLiteral("C")));
    p.bands.push_back(title);
    p.bands.push_back(makeBand(BandKind::MasterData, QStringLiteral("Lines"), 8, QStringLiteral("SqlDetail")));
    t.pages.push_back(p);
    return t;
}

// A designer open on the editing template, with its saves caught in memory. The designer is
// declared last and so destroyed first, while the engine it works on is still there. No data is
// linked, as these tests edit and never lay out.
struct EditingDesigner : ReportWindowsTest {
    EditingDesigner()
    {
        e.report = editingTemplate();
        opts.onSave = [this](ReportEngine &engine, bool) {
            saved = engine.saveToBytes();
            return true;
        };
        d = std::make_unique<ReportDesigner>(e, opts);
    }
    // The template as the designer saved it, read back.
    ReportTemplate reread()
    {
        // ASSERT_TRUE cannot stand in a function that returns a value, so a failed save is noted
        // and loading goes on with the bytes at hand.
        EXPECT_TRUE(d->save(false));
        return ReportTemplate::load(saved);
    }
    // Returns a reference into the template passed in, so that template has to live longer than
    // the result; callers hold it in a variable first.
    const Band &title(const ReportTemplate &t) { return t.pages[0].bands[0]; }

    ReportEngine e;
    DesignerOptions opts;
    QByteArray saved;
    std::unique_ptr<ReportDesigner> d;
};

TEST_F(EditingDesigner, UndoAndRedoStepThroughTheChanges)
{
    // Five changes follow: rectangle, text, barcode added, barcode deleted, Memo2 deleted. The
    // band goes from three objects to four, three and two. Selecting is not a change and takes no
    // undo step.
    d->select(0, 0);
    d->setSelectedRect(QRectF(12, 3, 40, 6));
    d->setProperty(QStringLiteral("Text"), QStringLiteral("AA"));
    d->addObject(ObjectKind::Barcode);
    // The new barcode is the selected object, so this deletes it again.
    d->deleteSelected();
    d->select(0, 1);
    d->deleteSelected();
    ASSERT_EQ(title(e.report).objects.size(), 2u);
    // The first undo brings back Memo2, the second the barcode. The two after that take away the
    // barcode and the new text, and the fifth restores the rectangle.
    ASSERT_TRUE(d->undo());
    ASSERT_TRUE(d->undo());
    EXPECT_EQ(title(e.report).objects.back().kind, ObjectKind::Barcode) << "the barcode is back";
    ASSERT_TRUE(d->undo());
    ASSERT_TRUE(d->undo());
    EXPECT_EQ(title(e.report).objects[0].text, QStringLiteral("A"));
    EXPECT_EQ(title(e.report).objects[0].rect, QRectF(12, 3, 40, 6));
    ASSERT_TRUE(d->undo());
    EXPECT_EQ(e.report, editingTemplate());
    EXPECT_FALSE(d->undo()) << "nothing before the first change";
    // Two steps forward bring back the rectangle and the text, with the barcode not yet added:
    // three objects.
    ASSERT_TRUE(d->redo());
    ASSERT_TRUE(d->redo());
    const ReportTemplate back = reread();
    EXPECT_EQ(title(back).objects[0].text, QStringLiteral("AA"));
    EXPECT_EQ(title(back).objects[0].rect, QRectF(12, 3, 40, 6));
    EXPECT_EQ(title(back).objects.size(), 3u);
    // A new change drops what could have been redone.
    d->select(0, 2);
    d->setProperty(QStringLiteral("Text"), QStringLiteral("CC"));
    EXPECT_FALSE(d->redo());
}

TEST_F(EditingDesigner, CopiedObjectsPasteUnderNewNames)
{
    d->select(0, 0);
    // Adds Memo3 to the selection and leaves Memo2 out.
    d->toggleSelected(0, 2);
    d->copySelected();
    d->paste();
    const Band &t = title(e.report);
    ASSERT_EQ(t.objects.size(), 5u);
    EXPECT_EQ(t.objects[3].name, QStringLiteral("Memo4"));
    EXPECT_EQ(t.objects[4].name, QStringLiteral("Memo5"));
    // Pasted into its own band, a copy would hide the original, so it moves by 2 mm each way: (10,
    // 2) becomes (12, 4).
    EXPECT_EQ(t.objects[3].rect, QRectF(12, 4, 40, 6)) << "set off the object it would cover";
    EXPECT_EQ(d->selectedObjects(), (std::vector<int>{3, 4}));
    // Into another band, in the same place.
    d->select(1, -1);
    d->paste();
    const ReportTemplate back = reread();
    ASSERT_EQ(back.pages[0].bands[1].objects.size(), 2u);
    EXPECT_EQ(back.pages[0].bands[1].objects[0].text, QStringLiteral("A"));
    // The numbering goes on across bands: Memo4 and Memo5 are in the title band, so this copy is
    // Memo6.
    EXPECT_EQ(back.pages[0].bands[1].objects[0].name, QStringLiteral("Memo6"));
    EXPECT_EQ(back.pages[0].bands[1].objects[1].rect, QRectF(80, 9, 30, 4));
    // One undo removes both pasted objects, as a paste is a single step.
    ASSERT_TRUE(d->undo());
    EXPECT_TRUE(e.report.pages[0].bands[1].objects.empty());
}

// An alignment with the rectangles it must give the second and third object; the first is the
// measure and stays put.
struct AlignCase {
    AlignKind how;
    QRectF second, third;
};

TEST_F(EditingDesigner, SelectedObjectsFollowTheFirst)
{
    // Worked from Memo1's edges. For Rights the common edge is 50, so the lefts are 50 - 20 = 30
    // and 50 - 30 = 20; for Bottoms it is 8, giving tops 0 and 4. The horizontal centre is 30,
    // giving lefts 20 and 15, and the vertical centre is 5, giving tops 1 and 3.
    const AlignCase cases[] = {
        {AlignKind::Lefts, {10, 5, 20, 8}, {10, 9, 30, 4}},
        {AlignKind::Rights, {30, 5, 20, 8}, {20, 9, 30, 4}},
        {AlignKind::Tops, {55, 2, 20, 8}, {80, 2, 30, 4}},
        {AlignKind::Bottoms, {55, 0, 20, 8}, {80, 4, 30, 4}},
        {AlignKind::HorizontalCentres, {20, 5, 20, 8}, {15, 9, 30, 4}},
        {AlignKind::VerticalCentres, {55, 1, 20, 8}, {80, 3, 30, 4}},
        {AlignKind::SameWidth, {55, 5, 40, 8}, {80, 9, 40, 4}},
        {AlignKind::SameHeight, {55, 5, 20, 6}, {80, 9, 30, 6}},
    };
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(int(c.how));
        // Each case starts from the untouched template, so no alignment builds on the one before.
        // The selection is made anew, with Memo1 first because the order decides which object is
        // followed.
        e.report = editingTemplate();
        d->select(0, 0);
        d->toggleSelected(0, 1);
        d->toggleSelected(0, 2);
        d->alignSelected(c.how);
        const ReportTemplate back = reread();
        EXPECT_EQ(title(back).objects[0].rect, QRectF(10, 2, 40, 6));
        EXPECT_EQ(title(back).objects[1].rect, c.second);
        EXPECT_EQ(title(back).objects[2].rect, c.third);
    }
    // Ctrl and a second click take an object out of the selection again.
    d->toggleSelected(0, 1);
    EXPECT_EQ(d->selectedObjects(), (std::vector<int>{0, 2}));
}

TEST_F(EditingDesigner, PageSetupBandOrderSnapAndZoom)
{
    // -1 for both indices selects the page, so the properties below are those of the paper.
    d->select(-1, -1);
    d->setProperty(QStringLiteral("Paper"), QStringLiteral("A5"));
    d->setProperty(QStringLiteral("Landscape"), QStringLiteral("1"));
    d->setProperty(QStringLiteral("MarginLeft"), QStringLiteral("15"));
    d->setProperty(QStringLiteral("MarginTop"), QStringLiteral("5"));
    // An unknown paper name throws and leaves the A5 set before it, as the saved size shows.
    EXPECT_THROW(d->setProperty(QStringLiteral("Paper"), QStringLiteral("A9x")), ReportError);
    // Lets pending updates reach the property grid before it is read.
    QApplication::processEvents();
    auto *grid = d->propertyGrid();
    ASSERT_GT(grid->rowCount(), 0);
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("A5"));

    d->select(1, -1);
    d->moveSelectedBand(-1);
    // The selection goes along with the band to its new index.
    EXPECT_EQ(d->selectedBand(), 0);
    d->moveSelectedBand(-1);  // already the first

    d->setSnap(1);
    // The title band is now at index 1, so this is Memo2.
    d->select(1, 1);
    // With a grid of 1 mm, 54.6 becomes 55, 5.3 becomes 5, 20.2 becomes 20 and 7.7 becomes 8.
    d->setSelectedRect(QRectF(54.6, 5.3, 20.2, 7.7));

    const ReportTemplate back = reread();
    const ReportPage &p = back.pages[0];
    // The paper keeps its upright measures; landscape is a flag of its own and does not swap them.
    EXPECT_EQ(p.paperSize, QSizeF(148, 210));
    EXPECT_TRUE(p.landscape);
    EXPECT_EQ(p.marginLeft, 15);
    EXPECT_EQ(p.marginTop, 5);
    ASSERT_EQ(p.bands.size(), 2u);
    EXPECT_EQ(p.bands[0].name, QStringLiteral("Lines"));
    EXPECT_EQ(p.bands[1].name, QStringLiteral("Title"));
    EXPECT_EQ(p.bands[1].objects[1].rect, QRectF(55, 5, 20, 8));

    auto *view = d->findChild<QGraphicsView *>(QStringLiteral("DesignView"));
    auto *zoom = d->findChild<QComboBox *>(QStringLiteral("ComboZoom"));
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_DOUBLE_EQ(view->transform().m11(), 2.0);
    EXPECT_DOUBLE_EQ(d->zoom(), 2.0);
}

// Objects selected with Ctrl and a click move together when one is dragged.
TEST_F(EditingDesigner, SelectedObjectsMoveTogether)
{
    d->resize(1000, 700);
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    auto *view = d->findChild<QGraphicsView *>(QStringLiteral("DesignView"));
    // An item that carries no data reads as band 0, the very band looked for, so the check that an
    // object index is present is what excludes it.
    auto itemOf = [view](int object) -> QGraphicsItem * {
        for (QGraphicsItem *it : view->scene()->items())
            if (it->data(0).toInt() == 0 && it->data(1).isValid() && it->data(1).toInt() == object)
                return it;
        return nullptr;
    };
    // Looked up afresh on each call, so that no item pointer is kept across a click that may
    // rebuild the scene.
    auto centre = [&](int object) { return view->mapFromScene(itemOf(object)->sceneBoundingRect().center()); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre(0));
    QApplication::processEvents();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    QApplication::processEvents();
    ASSERT_EQ(d->selectedObjects(), (std::vector<int>{0, 2}));
    // 5 mm come to 18 whole pixels, or 4.76 mm, so the objects end near 14.76 and 84.76, within
    // the 0.3 allowed.
    const QPoint start = centre(0), end = start + QPoint(int(5 * 96.0 / 25.4), 0);
    // A press without Ctrl on an object already selected must not reduce the selection to that
    // one, or Memo3 would stay behind.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, end, view->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    QApplication::processEvents();
    const ReportTemplate back = reread();
    EXPECT_NEAR(title(back).objects[0].rect.left(), 15, 0.3);
    EXPECT_NEAR(title(back).objects[2].rect.left(), 85, 0.3);
    EXPECT_EQ(title(back).objects[1].rect.left(), 55) << "not selected";
}


// A band of the height holding plain objects at the places.
Band bandOf(double height, const std::vector<QRectF> &places)
{
    Band b;
    b.height = height;
    for (const QRectF &r : places) {
        ReportObject o;
        o.rect = r;
        b.objects.push_back(o);
    }
    return b;
}

// A new object lands beside or under those of its band, never on them; where
// the band is full the designer puts it under them, the band growing to hold it.
TEST(TemplateEditing, NewObjectsFindAFreePlace)
{
    // New objects keep 1 mm from their neighbours: beside one 80 wide the place is x = 81. When
    // neither the row nor the height has room, freePlace answers with the corner and
    // placeNewObject goes below the lowest object: in the 12 mm band that is y = 8, and 8 + 6
    // makes the band 14 high.
    const struct {
        double bandHeight;
        std::vector<QRectF> objects;
        QSizeF size;
        QPointF expected;
        QPointF placed;  // by the designer
        double grownTo;
    } cases[] = {
        {8, {}, {30, 6}, {0, 0}, {0, 0}, 8},
        {8, {{0, 0, 80, 8}}, {30, 6}, {81, 0}, {81, 0}, 8},
        {8, {{0, 0, 40, 0}}, {30, 6}, {41, 0}, {41, 0}, 8},                  // a line takes its place too
        {8, {{0, 0, 80, 8}, {81, 0, 100, 8}}, {30, 6}, {0, 0}, {0, 8}, 14},   // full: the corner, as before
        {20, {{0, 0, 190, 8}}, {30, 6}, {0, 9}, {0, 9}, 20},                  // the next free row
        {20, {{0, 0, 190, 8}, {0, 9, 20, 6}}, {30, 6}, {21, 9}, {21, 9}, 20},
        {12, {{0, 0, 190, 8}}, {30, 6}, {0, 0}, {0, 8}, 14},                  // no room for its height under them
        {14, {{0, 0, 130, 7}, {130, 0, 60, 7}, {0, 7, 190, 7}}, {30, 6}, {0, 0}, {0, 14}, 20},
    };
    for (const auto &c : cases) {
        // A fresh band for each case, and freePlace is asked first, because placeNewObject changes
        // the height. 190 is the width there is to fill.
        Band b = bandOf(c.bandHeight, c.objects);
        EXPECT_EQ(freePlace(b, c.size, 190), c.expected) << c.objects.size() << " objects, band " << c.bandHeight;
        EXPECT_EQ(placeNewObject(b, c.size, 190), c.placed) << c.objects.size() << " objects, band " << c.bandHeight;
        EXPECT_EQ(b.height, c.grownTo) << c.objects.size() << " objects, band " << c.bandHeight;
    }
}

// The clerk reads Chinese captions in the property grid; a value typed there
// still writes the property it stands for.
TEST_F(EditingDesigner, ThePropertyGridShowsCaptionsAndWritesThroughThem)
{
    d->select(0, 0);
    QTableWidget *grid = d->propertyGrid();
    int textRow = -1;
    // A caption of nothing but Latin letters would be a bare property name. The row for the text
    // is found by the name kept under UserRole, so the search does not depend on the caption.
    for (int r = 0; r < grid->rowCount(); ++r) {
        EXPECT_FALSE(grid->item(r, 0)->text().contains(QRegularExpression(QStringLiteral("^[A-Za-z]+$"))))
            << grid->item(r, 0)->text().toStdString();
        if (grid->item(r, 0)->data(Qt::UserRole).toString() == QLatin1String("Text"))
            textRow = r;
    }
    ASSERT_GE(textRow, 0);
    EXPECT_EQ(grid->item(textRow, 0)->text(), QStringLiteral("内容"));
    // Changing the cell is enough: the grid writes the property at once, with no further call.
    grid->item(textRow, 1)->setText(QStringLiteral("改过"));
    EXPECT_EQ(e.report.pages[0].bands[0].objects[0].text, QStringLiteral("改过"));
}

// Closing the designer with changes not saved asks: cancel stays, no drops
// them, yes saves them first.
TEST_F(EditingDesigner, ClosingWithUnsavedChangesAsksFirst)
{
    QStringList asked;
    int answer = ui::IDCANCEL;
    // The handler answers in place of a real box and notes each question. It refers to locals of
    // this test, so the previous one has to be put back before they go.
    const ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](const ui::MessageBoxRequest &r) {
        asked << r.text;
        return answer;
    });
    d->show();
    d->reject();
    EXPECT_TRUE(asked.isEmpty()) << "nothing changed, nothing to ask";
    // The first reject() closed the window without asking, so it is opened again.
    d->show();
    d->select(0, 0);
    d->setProperty(QStringLiteral("Text"), QStringLiteral("AA"));
    d->reject();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(d->isVisible()) << "cancel keeps the designer";
    EXPECT_TRUE(saved.isEmpty());
    // The handler reads `answer` when it is called, so setting it here changes what the next close
    // is told.
    answer = ui::IDYES;
    d->reject();
    EXPECT_FALSE(d->isVisible());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(ReportTemplate::load(saved).pages[0].bands[0].objects[0].text, QStringLiteral("AA"));
    d->show();
    // Memo1 is still selected from before, so this is a new unsaved change to it.
    d->setProperty(QStringLiteral("Text"), QStringLiteral("BB"));
    // Emptied so that the check below sees whether this close saved something.
    saved.clear();
    answer = ui::IDNO;
    d->reject();
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(saved.isEmpty()) << "no drops the change";
    // One question for each close with changes: cancel, yes and no.
    EXPECT_EQ(asked.size(), 3);
    ui::setMessageBoxHandler(previous);
}

}  // namespace
