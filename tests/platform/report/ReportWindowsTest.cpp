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

}  // namespace
