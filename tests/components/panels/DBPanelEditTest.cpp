/*
 * Tests a data-bound form panel that builds a label and an editor per dataset field, along with a
 * titled item, a shadowed panel and a picture control. The fixture loads a three-row packet into a
 * client dataset, connects it to the panel through a data source, shows the form and then has the
 * panel build its controls. The form tests find editors by field name or index, send them keys or
 * flags, and read the outcome from the dataset, the focus and the pair list. The picture tests
 * encode plain red images in memory, so they need no files.
 */
#include "components/TestApp.h"
#include "platform/db/DbFixture.h"
#include "components/panels/DBPanelEdit.h"
#include "components/views/ImageQm.h"
#include "components/panels/PanelItem.h"
#include "components/panels/QmPanelBill.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using dbtest::fieldDef;

// AppFirst is a base so that it is constructed before the QWidget member, which needs a
// QApplication. Members are destroyed in reverse, so source and ds go first while the panel, a
// child of form, still exists.
struct FormView : ::testing::Test, AppFirst {
    QWidget form;
    db::ClientDataSet ds;
    db::DataSource source;
    TDBPanelEdit *panel = nullptr;

    void SetUp() override
    {
        db::DataPacket p;
        // Field order fixes the pair indexes used below, from Hpbh at 0 to Qty at 5. The lengths
        // 10 and 200 make one plain edit and one wrapping edit.
        p.fields = {fieldDef("Hpbh", db::FieldType::String, 10), fieldDef("Hpmc", db::FieldType::String, 200),
                    fieldDef("StopUse", db::FieldType::Boolean), fieldDef("NDate", db::FieldType::DateTime),
                    fieldDef("WorkTime", db::FieldType::Time),    fieldDef("Qty", db::FieldType::Float)};
        // Rows hold H1 to H3 with Qty 1.0 to 3.0. The date and the time stay null in each row.
        for (int i = 1; i <= 3; ++i)
            p.rows.push_back({db::Variant(QStringLiteral("H%1").arg(i)), db::Variant(QStringLiteral("货品%1").arg(i)),
                              db::Variant(false), db::Variant(), db::Variant(), db::Variant(double(i))});
        ds.SetData(p);
        // Only Hpmc gets a display label, so the tests can tell it from a label that falls back on
        // the field name, as WorkTime does.
        ds.FieldByName(QStringLiteral("Hpmc")).setDisplayLabel(QStringLiteral("货品名称"));
        source.setDataSet(&ds);
        panel = new TDBPanelEdit(&form);
        panel->setObjectName(QStringLiteral("DBPanelEdit1"));
        panel->setGeometry(0, 0, 400, 300);
        panel->setDataSource(&source);
        form.resize(400, 300);
        form.show();
        // QApplication::focusWidget() reports a widget only in the active window, and the arrow
        // key test depends on it.
        QApplication::setActiveWindow(&form);
        panel->RefreshControls(true);
    }
    // Returns null when the field has no pair or its pair has no editor, so callers cast the
    // result and check it.
    QWidget *editor(const char *field) { return panel->Controls.HsFindControlByField(QLatin1String(field)); }
    void key(QWidget *w, int k)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key(k));
    }
};

}  // namespace

TEST_F(FormView, EveryVisibleFieldGetsALabelAndTheEditorOfItsType)
{
    // The time field counts as a pair although it has no editor. The assertion also guards the
    // indexing into Controls below.
    ASSERT_EQ(panel->Controls.Count(), 6);
    // The lower-case name is deliberate: the lookup ignores case.
    EXPECT_NE(dynamic_cast<TDBEditQm *>(editor("hpbh")), nullptr);
    // A long text is a two-line wrapping edit.
    auto *name = dynamic_cast<TDBEditQm *>(editor("Hpmc"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->height(), 40);
    EXPECT_TRUE(name->WordWrap);
    EXPECT_EQ(panel->Controls[1]->FLabel->text(), QStringLiteral("货品名称"));
    auto *check = dynamic_cast<TDBCheckBoxQm *>(editor("StopUse"));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->text().isEmpty());
    EXPECT_NE(dynamic_cast<TDBDateTimeEditQm *>(editor("NDate")), nullptr);
    // A time field keeps its label but has no editor.
    EXPECT_EQ(editor("WorkTime"), nullptr);
    EXPECT_EQ(panel->Controls[4]->FLabel->text(), QStringLiteral("WorkTime"));
    EXPECT_EQ(panel->Controls.HsFindIndexByField(QStringLiteral("QTY")), 5);
    EXPECT_EQ(panel->Controls.HsFindIndexByField(QStringLiteral("Nothing")), -1);
    // One column: each editor starts 10 pixels right of the widest label, rows 3 apart.
    QWidget *first = editor("Hpbh");
    EXPECT_EQ(first->y(), 0);
    // With an editor 20 pixels high the second row starts at 23.
    EXPECT_EQ(name->y(), first->height() + 3);
    EXPECT_EQ(first->x(), name->x());
}

TEST_F(FormView, HostBuildsItsOwnPairsAndBandsStartWhenLessThan48PixelsRemain)
{
    // The hook supplies the pairs instead of the dataset's field list. Hpbh is added twice and
    // both pairs are kept, which gives a count of five.
    panel->HsCreateControl = [this](QObject *) {
        for (const char *f : {"Hpbh", "Qty", "StopUse", "NDate", "Hpbh"})
            panel->Controls.Add(QLatin1String(f), pectAuto);
    };
    panel->setHsAutoBandCount(true);
    panel->resize(400, 100);
    panel->RefreshControls(true);
    ASSERT_EQ(panel->Controls.Count(), 5);
    // Rows at 0, 23 and 46 fit; at 69 only 31 pixels remain.
    EXPECT_EQ(panel->FAColumnControlCount, 3);
    // The fourth pair opens the second band, so it is back at the top and further right.
    EXPECT_EQ(panel->Controls[3]->FDBControl->y(), 0);
    EXPECT_GT(panel->Controls[3]->FDBControl->x(), panel->Controls[0]->FDBControl->x());
    EXPECT_EQ(panel->Controls[0]->FDBControl->width(), panel->HsColumnWidth);
    // A rebuild leaves no pair marked as focused.
    EXPECT_EQ(panel->HsFocusedIndex, -1);
}

TEST_F(FormView, PageKeysMoveTheRecordAndArrowsMoveBetweenEditors)
{
    auto *code = dynamic_cast<TDBEditQm *>(editor("Hpbh"));
    // The record goes from H1 to H2 here, then to H3 and back to H2, and the editor's text follows
    // the dataset.
    key(code, Qt::Key_PageDown);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H2"));
    EXPECT_EQ(code->text(), QStringLiteral("H2"));
    key(code, Qt::Key_PageDown);
    key(code, Qt::Key_PageUp);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("Hpbh")).asString(), QStringLiteral("H2"));
    // Entering marks the pair.
    EXPECT_EQ(panel->HsFocusedControl, code);
    EXPECT_EQ(panel->HsFocusedField, QStringLiteral("Hpbh"));
    EXPECT_TRUE(panel->Controls[0]->FLabel->font().underline());
    QTest::keyClick(code, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), editor("Hpmc"));
    EXPECT_FALSE(panel->Controls[0]->FLabel->font().underline());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), code);
    // Down and Enter in the last editor stay there.
    QWidget *last = editor("Qty");
    key(last, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), last);
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

// An editor is read-only when the panel's flag or its own setReadOnlyDe flag is set. Clearing the
// panel's flag therefore frees the code edit but not the name edit.
TEST_F(FormView, ReadOnlyJoinsEachEditorsOwnFlagAndChangesOnlyOnAChange)
{
    auto *code = dynamic_cast<TDBEditQm *>(editor("Hpbh"));
    auto *name = dynamic_cast<TDBEditQm *>(editor("Hpmc"));
    name->setReadOnlyDe(true);
    panel->setReadOnly(true);
    EXPECT_TRUE(code->isReadOnly());
    EXPECT_TRUE(dynamic_cast<TDBCheckBoxQm *>(editor("StopUse"))->ReadOnly);
    panel->setReadOnly(false);
    EXPECT_FALSE(code->isReadOnly());
    EXPECT_TRUE(name->isReadOnly());
    // A read-only editor can still be clicked, but Tab passes over it.
    EXPECT_EQ(name->focusPolicy(), Qt::ClickFocus);
    // Setting the same value leaves an editor's own state alone.
    code->setReadOnly(true);
    // The panel's flag is already false, so this call must not reach the editors. If it did, the
    // flag set directly on the code edit would be lost.
    panel->setReadOnly(false);
    EXPECT_TRUE(code->isReadOnly());
}

TEST(PanelItem, TitleMirrorsTheCaptionAndForwardsTheDoubleClick)
{
    ensureApp();
    TPanelItem item;
    int clicks = 0;
    // Counts only calls whose sender is the item. The double click lands on the title label, which
    // must not appear as the sender.
    item.OnDblClick = [&](QObject *s) { clicks += s == &item; };
    item.setCaption(QStringLiteral("供应商"));
    EXPECT_EQ(item.QmTitle->text(), QStringLiteral("供应商"));
    EXPECT_EQ(item.QmTitle->height(), 16);
    EXPECT_EQ(item.QmTitle->palette().color(QPalette::Window), QColor(0x3A, 0x6E, 0xA5));
    QTest::mouseDClick(item.QmTitle, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(QmPanelBill, ShadowsFollowTheSize)
{
    ensureApp();
    TQmPanelBill panel;
    panel.resize(300, 120);
    panel.show();
    // For 300 by 120 the bottom shadow starts 4 pixels in and is 300 - 8 = 292 wide, at y 120 - 4
    // = 116. The right one starts at x 296 and is 120 - 7 = 113 high.
    EXPECT_EQ(panel.FImageQmShadowb->geometry(), QRect(4, 116, 292, 6));
    EXPECT_EQ(panel.FImageQmShadowr->geometry(), QRect(296, 4, 6, 113));
    EXPECT_EQ(panel.FImageQmShadowBr->pos(), QPoint(296, 116));
    EXPECT_TRUE(panel.FImageQmShadowr->QmTiled);
}

namespace {

QByteArray imageBytes(QSize size, const char *format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return out;
}

}  // namespace

TEST(ImageQm, JpegIsAtMost800PixelsOnTheLongerSide)
{
    ensureApp();
    const struct {
        QSize in;
        const char *format;
        QSize out;
    } cases[] = {
        {{1600, 1200}, "PNG", {800, 600}},
        {{640, 480}, "BMP", {640, 480}},
        {{900, 1801}, "PNG", {399, 800}},
        {{800, 10}, "TIFF", {800, 10}},
    };
    // Each picture is converted in place. Smaller ones are not enlarged, and a side of exactly 800
    // stays. For 900 by 1801 the width is 900 * 800 / 1801 = 399.8, cut to 399.
    for (const auto &c : cases) {
        QByteArray bytes = imageBytes(c.in, c.format);
        ASSERT_TRUE(SaveImageAsJpeg(bytes)) << c.format;
        QBuffer buf(&bytes);
        QImageReader reader(&buf);
        EXPECT_EQ(reader.format(), QByteArray("jpeg"));
        EXPECT_EQ(reader.read().size(), c.out) << c.in.width();
    }
    QByteArray text("not a picture");
    // Bytes that are no picture give false and stay as they were, so the caller still has its
    // input.
    EXPECT_FALSE(SaveImageAsJpeg(text));
    EXPECT_EQ(text, QByteArray("not a picture"));
}

TEST(ImageQm, LoadsByTheExtensionInAnyCaseAndKeepsThePictureOnABadOne)
{
    ensureApp();
    TImageQm image;
    image.LoadFromStream(imageBytes({20, 10}, "JPEG"), QStringLiteral("goods.JPG"));
    EXPECT_EQ(image.pictureSize(), QSize(20, 10));
    image.LoadFromStream(imageBytes({30, 10}, "TIFF"), QStringLiteral("goods.tif"));
    EXPECT_EQ(image.pictureSize(), QSize(30, 10));
    try {
        // The bytes are a valid PNG, so it is the extension alone that is refused, and the message
        // must name it.
        image.LoadFromStream(imageBytes({5, 5}, "PNG"), QStringLiteral("goods.xyz"));
        FAIL() << "an unknown extension loads";
    } catch (const std::exception &e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("(.xyz)")), -1) << e.what();
    }
    // A known extension does not help when the bytes cannot be decoded. After both failures the
    // picture and FileName still belong to the last good load, goods.tif.
    EXPECT_THROW(image.LoadFromStream(QByteArray("text"), QStringLiteral("goods.png")), std::exception);
    EXPECT_EQ(image.pictureSize(), QSize(30, 10));
    EXPECT_EQ(image.FileName, QStringLiteral("goods.tif"));
}
