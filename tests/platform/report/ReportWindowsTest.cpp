#include "ReportTestSupport.h"

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace report;

namespace {

struct ReportWindowsTest : ::testing::Test {
    ReportWindowsTest() { rpttest::ensureApp(); }
};

TEST_F(ReportWindowsTest, PreviewPagesZoomAndSaveByRights)
{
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
    EXPECT_EQ(preview.currentPage(), 1);
    preview.findChild<QToolButton *>(QStringLiteral("BtnLast"))->click();
    EXPECT_EQ(label->text(), QStringLiteral("%1 / %1").arg(pages));
    preview.findChild<QToolButton *>(QStringLiteral("BtnNext"))->click();
    EXPECT_EQ(preview.currentPage(), pages - 1) << "no page after the last";
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("ComboZoom"));
    const int width100 = preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().width();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    EXPECT_NEAR(preview.findChild<QLabel *>(QStringLiteral("PageView"))->pixmap().width(), width100 * 2, 2);

    QTemporaryDir dir;
    EXPECT_TRUE(preview.saveTo(dir.filePath(QStringLiteral("bill.pdf"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("bill.pdf"))));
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
    data.detailLink.hiddenInDesigner = true;
    e.report = rpttest::billTemplate();
    QList<bool> saves;
    DesignerOptions opts;
    opts.onSave = [&](ReportEngine &, bool saveAs) {
        saves << saveAs;
        return !saveAs;
    };
    ReportDesigner d(e, opts);
    d.resize(1000, 700);
    d.show();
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
    for (QGraphicsItem *it : view->scene()->items())
        if (it->data(0).toInt() == 1 && it->data(1).isValid() && it->data(1).toInt() == last)
            item = it;
    ASSERT_TRUE(item);
    const QPoint start = view->mapFromScene(item->sceneBoundingRect().center());
    const double pxPerMm = 96.0 / 25.4;
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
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
    EXPECT_THROW(d.setProperty(QStringLiteral("PictureFile"), dir.filePath(QStringLiteral("none.png"))), ReportError);
    d.addObject(ObjectKind::Barcode);
    d.setProperty(QStringLiteral("Text"), QStringLiteral("[SqlDetail.\"Hpbh\"]"));
    d.setProperty(QStringLiteral("Barcode"), QString::number(int(BarcodeType::Code128)));
    d.setSelectedRect(QRectF(2, 12, 50, 15));
    ASSERT_TRUE(d.save(false));

    ReportEngine back;
    data.link(back);
    back.report = ReportTemplate::load(saved);
    const Band &band = back.report.pages[0].bands.back();
    ASSERT_EQ(band.objects.size(), 4u);
    EXPECT_EQ(band.objects[2].kind, ObjectKind::Picture);
    EXPECT_FALSE(band.objects[2].picture.isEmpty());
    EXPECT_EQ(band.objects[3].rect, QRectF(2, 12, 50, 15));
    const LaidPage &page = back.prepare().pages.front();
    EXPECT_EQ(page.textsOf(band.objects[0].name), (QStringList{QStringLiteral("品名:商品1"), QStringLiteral("品名:商品2")}));
    EXPECT_EQ(page.textsOf(band.objects[3].name), (QStringList{QStringLiteral("H001"), QStringLiteral("H002")}));
    int images = 0, coded = 0;
    for (const Primitive &p : page.items) {
        images += p.kind == Primitive::Image;
        coded += p.kind == Primitive::Barcode && !p.bars.empty();
    }
    EXPECT_EQ(images, 2);
    EXPECT_EQ(coded, 2);
}

}  // namespace
