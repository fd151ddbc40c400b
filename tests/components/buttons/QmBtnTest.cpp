/*
 * Drives the push, tool and image buttons with clicks and with enter and leave events, then checks
 * the menus, dialog results, fonts and painted pixels that follow. Each test makes sure of the
 * application before it builds a widget and works on a form of its own, so no widget state passes
 * between tests. The themes switch and the button factory outlive a test, so the tests that change
 * them set them back at their end. The glyph layout is checked against sums worked out from the
 * client rectangle, image size and text width.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "components/TestApp.h"
#include "components/buttons/ImageBtn.h"
#include "components/buttons/QmBtn.h"
#include "core/QmFormFx.h"

// The cut runs from the start of the caption through the character after the first ampersand, and
// takes a closing bracket behind it too. So a caption that ends in its accelerator leaves nothing,
// while a second ampersand further on is kept. A caption without an ampersand comes back whole.
TEST(QmBtn, CaptionTextDropsTheAccelerator)
{
    const struct {
        const char *caption, *text;
    } cases[] = {
        {"&S保存", "保存"},   {"  &O操作", "操作"}, {"保存", "保存"}, {"(&S)保存", "保存"},
        {"&", ""},          {"", ""},           {"打印&P", ""},   {"&A加入&B", "加入&B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(TQmBtn::CaptionText(QString::fromUtf8(c.caption)), QString::fromUtf8(c.text));
    }
    // The static CaptionText works on strings alone; the application is needed from here on, for
    // the widget.
    ensureApp();
    TQmBtn btn;
    btn.SetCaption("&N新增");
    EXPECT_EQ(btn.CaptionText(), "新增");
    EXPECT_EQ(btn.width(), 80);
}

TEST(QmBtn, ClickRunsHandlerThenDropsTheMenu)
{
    ensureApp();
    QWidget form;
    form.resize(300, 200);
    auto *btn = new TQmBtn(&form);
    btn->setObjectName("QmBtnOperate");
    btn->SetCaption("  &O操作");
    btn->move(10, 10);
    QMenu menu;
    menu.addAction("一");
    menu.addAction("二");
    btn->SetQmPopupMenu(&menu);
    form.show();

    // Starts as true so that the check below also fails when the handler does not run at all.
    bool menuShownInHandler = true;
    btn->OnClick = [&](QObject *sender) {
        EXPECT_EQ(sender, btn);
        menuShownInHandler = menu.isVisible();
    };
    // The call returns with the menu still open, so the menu must pop up without blocking the
    // click.
    QTest::mouseClick(btn, Qt::LeftButton);
    EXPECT_FALSE(menuShownInHandler);
    EXPECT_TRUE(menu.isVisible());
    menu.hide();

    // A handler that disables the button keeps the menu shut.
    btn->OnClick = [&](QObject *) { btn->setEnabled(false); };
    // The button is enabled when the click arrives and disabled when the handler returns, so the
    // enabled state has to be looked at after the handler.
    btn->click();
    EXPECT_FALSE(menu.isVisible());

    btn->OnClick = nullptr;
    btn->Click();  // disabled: no menu even when asked directly
    EXPECT_FALSE(menu.isVisible());
}

// The menu hangs from the button's lower edge when there is room below it, otherwise the point
// moves to the upper edge. Six entries make the menu taller than the 40 pixels left under the
// second button.
TEST(QmBtn, MenuNearTheBottomOpensFromTheTopEdge)
{
    ensureApp();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QMenu menu;
    for (int i = 0; i < 6; ++i)
        menu.addAction(QString("item %1").arg(i));

    // Without a frame the window's content starts exactly at the geometry set here, so no title
    // bar shifts the button.
    QWidget top(nullptr, Qt::FramelessWindowHint);
    top.setGeometry(screen.left() + 20, screen.top() + 20, 200, 60);
    auto *high = new TQmBtn(&top);
    high->move(0, 0);
    high->SetQmPopupMenu(&menu);
    top.show();
    EXPECT_EQ(high->DropDownPoint(), high->mapToGlobal(QPoint(0, high->height())));

    QWidget bottom(nullptr, Qt::FramelessWindowHint);
    bottom.setGeometry(screen.left() + 20, screen.bottom() - 40, 200, 40);
    auto *low = new TQmBtn(&bottom);
    low->move(0, 0);
    low->SetQmPopupMenu(&menu);
    bottom.show();
    EXPECT_EQ(low->DropDownPoint(), low->mapToGlobal(QPoint(0, 0)));

    // The direction is read from the menu, not the button, and the point is worked out afresh on
    // each call: x moves from 0 to the button's width.
    menu.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(high->DropDownPoint(), high->mapToGlobal(QPoint(high->width(), high->height())));
}

TEST(QmBtn, ModalResultEndsTheDialogAfterTheHandler)
{
    ensureApp();
    QDialog dialog;
    auto *ok = new TQmBtn(&dialog);
    ok->SetCaption("&O确定");
    ok->ModalResult = 1;
    bool handled = false;
    // Records whether the dialog was still open, so true means that the handler ran before the
    // result closed it.
    ok->OnClick = [&](QObject *) { handled = dialog.isVisible(); };
    // exec blocks, so the click is queued and fires once the dialog's own event loop runs.
    QTimer::singleShot(0, ok, &QAbstractButton::click);
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_TRUE(handled);
}

namespace {

// grab paints the widget into a pixmap in its present state, so what covers it on the screen does
// not matter. The coordinates are the widget's own as long as one pixel is one device pixel.
QColor pixelAt(QWidget *w, int x, int y)
{
    return w->grab().toImage().pixelColor(x, y);
}

}  // namespace

// Two corner pixels tell the frame's state: white at the top left with grey at the bottom right is
// raised, the reverse is pressed, and the face colour in both means no frame.
TEST(QmBtn, FrameFollowsStyleMouseAndPress)
{
    ensureApp();
    QWidget form;
    auto *btn = new TQmBtn(&form);
    btn->SetCaption("&S保存");
    form.show();
    const QColor face = btn->palette().color(QPalette::Button);
    const QPoint bottomRight(btn->width() - 1, btn->height() - 1);

    btn->SetStyleEx(stFlat);
    EXPECT_EQ(pixelAt(btn, 0, 0), face);
    EXPECT_EQ(pixelAt(btn, bottomRight.x(), bottomRight.y()), face);
    sendEnter(btn);
    EXPECT_TRUE(btn->MouseInControl());
    EXPECT_EQ(pixelAt(btn, 0, 0), QColor(Qt::white));
    EXPECT_EQ(pixelAt(btn, bottomRight.x(), bottomRight.y()), QColor(0x80, 0x80, 0x80));
    // Under the mouse the face is a gradient from white down to light grey.
    const QColor upper = pixelAt(btn, 40, 2), lower = pixelAt(btn, 40, btn->height() - 3);
    // The samples come from the third row from the top and from the bottom, inside the frame
    // lines.
    EXPECT_GT(upper.red(), lower.red());
    EXPECT_GE(lower.red(), 0xC8);
    sendLeave(btn);
    EXPECT_FALSE(btn->MouseInControl());
    EXPECT_EQ(pixelAt(btn, 0, 0), face);

    btn->SetStyleEx(stFlatBtn);
    EXPECT_EQ(pixelAt(btn, 0, 0), QColor(Qt::white));
    // setDown changes the state without a mouse event, so the swapped edges come from the pressed
    // state alone.
    btn->setDown(true);
    EXPECT_EQ(pixelAt(btn, 0, 0), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(pixelAt(btn, bottomRight.x(), bottomRight.y()), QColor(Qt::white));
    EXPECT_EQ(pixelAt(btn, 3, 3), QColor(0xC0, 0xC0, 0xC0));
    btn->setDown(false);

    // Without the platform's look the default style draws the raised frame too.
    btn->SetStyleEx(stDefault);
    SetQmThemesEnabled(false);
    EXPECT_EQ(pixelAt(btn, 0, 0), QColor(Qt::white));
    SetQmThemesEnabled(true);
}

TEST(QmBtnGlyph, StripImagesTransparencyAndLayout)
{
    ensureApp();
    // Two 16 x 16 images: red on a magenta background, then blue.
    QPixmap strip(32, 16);
    // The squares cover 4 to 11 in both directions of their own image, the second starting at 20 -
    // 16 = 4. So pixel (8, 8) always tells the image and (0, 0) is background.
    strip.fill(Qt::magenta);
    {
        QPainter p(&strip);
        p.fillRect(4, 4, 8, 8, Qt::red);
        p.fillRect(20, 4, 8, 8, Qt::blue);
    }
    TQmBtnGlyph glyph;
    glyph.SetGlyph(strip);
    // The count follows from the shape of the strip: 32 wide by 16 high makes two square images.
    EXPECT_EQ(glyph.NumGlyphs(), 2);
    EXPECT_EQ(glyph.GlyphSize(), QSize(16, 16));
    EXPECT_EQ(glyph.TransparentColor(), QColor(Qt::magenta));

    const QImage up = glyph.GlyphImage(bsUp).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(up.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(up.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(glyph.GlyphImage(bsDisabled).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(glyph.GlyphImage(bsDown).toImage().pixelColor(8, 8), QColor(Qt::red));  // no own image: up

    // One image: the disabled look is made from it and differs from it.
    glyph.SetNumGlyphs(1);
    // Counted as one, the whole strip is the image, and (8, 8) still falls in the red square.
    EXPECT_EQ(glyph.GlyphSize(), QSize(32, 16));
    EXPECT_NE(glyph.GlyphImage(bsDisabled).toImage().pixelColor(8, 8), QColor(Qt::red));

    glyph.SetNumGlyphs(2);
    const QFont font = QApplication::font();
    const QString caption = "&S保存";
    // Measured with the mnemonic flag so that the ampersand adds no width, as when it is drawn.
    const int textWidth = QFontMetrics(font).boundingRect(QRect(), Qt::TextShowMnemonic, caption).width();
    const QRect client(0, 0, 120, 30);
    auto left = glyph.CalcButtonLayout(font, client, caption, blGlyphLeft, -1, 4, false, false);
    // A margin of -1 centres image, gap and text as one block. With a text 40 wide the block is
    // 60, so the image starts at (120 - 60 + 1) / 2 = 30 and the text at 50.
    EXPECT_EQ(left.glyphPos.x(), (120 - (16 + 4 + textWidth) + 1) / 2);
    EXPECT_EQ(left.glyphPos.y(), (30 - 16 + 1) / 2);
    EXPECT_EQ(left.textBounds.left(), left.glyphPos.x() + 16 + 4);
    auto right = glyph.CalcButtonLayout(font, client, caption, blGlyphRight, 5, 4, false, false);
    // A margin of 5 counts from the right edge: the image starts at 99 and the text ends 4 pixels
    // before it, at 95.
    EXPECT_EQ(right.glyphPos.x(), 120 - 5 - 16);
    EXPECT_EQ(right.textBounds.right() + 1, right.glyphPos.x() - 4);
    auto mirrored = glyph.CalcButtonLayout(font, client, caption, blGlyphLeft, 5, 4, false, true);
    EXPECT_EQ(mirrored.glyphPos, right.glyphPos);
    auto top = glyph.CalcButtonLayout(font, QRect(10, 10, 60, 60), caption, blGlyphTop, 2, -1, false, false);
    // The client's own offset is added: x is 10 + 45 / 2 = 32 and y is 10 + 2 = 12.
    EXPECT_EQ(top.glyphPos, QPoint(10 + (60 - 16 + 1) / 2, 10 + 2));

    TQmBtnGlyph none;
    auto centred = none.CalcButtonLayout(font, client, caption, blGlyphLeft, -1, 4, false, false);
    // Without an image neither its width nor the gap counts: a text 40 wide starts at 81 / 2 = 40.
    EXPECT_EQ(centred.textBounds.left(), (120 - textWidth + 1) / 2);
}

TEST(QmSpButton, GroupKeepsOneDown)
{
    ensureApp();
    QWidget bar;
    auto *a = new TQmSpButton(&bar);
    auto *b = new TQmSpButton(&bar);
    auto *free = new TQmSpButton(&bar);
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    int clicks = 0;
    a->OnClick = [&](QObject *) {
        ++clicks;
        EXPECT_TRUE(a->Down());  // the state changes before the handler runs
    };

    a->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), bsExclusive);
    b->click();
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    b->click();  // without AllowAllUp the last one stays down
    EXPECT_TRUE(b->Down());
    // Setting the state from code obeys the same rule as a click: the group's last pressed button
    // cannot be released until AllowAllUp is set.
    b->SetDown(false);
    EXPECT_TRUE(b->Down());
    b->SetAllowAllUp(true);
    b->click();
    EXPECT_FALSE(b->Down());

    free->SetDown(true);  // outside a group there is no down state
    EXPECT_FALSE(free->Down());
    free->setEnabled(false);
    EXPECT_EQ(free->State(), bsDisabled);
}

TEST(QmSpButton, FlatFaceOnlyWhenIdle)
{
    ensureApp();
    QWidget form;
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::green);
    form.setPalette(pal);
    auto *btn = new TQmSpButton(&form);
    btn->resize(40, 22);
    btn->SetFlat(true);
    btn->SetColor(Qt::yellow);
    form.show();
    // The button has no caption, so the middle pixel shows plain background: yellow is its own
    // colour, green the form's.
    EXPECT_EQ(pixelAt(btn, 20, 11), QColor(Qt::yellow));
    sendEnter(btn);
    EXPECT_EQ(pixelAt(btn, 20, 11), QColor(Qt::green));  // the parent shows through
    sendLeave(btn);
    btn->SetTransparent(true);
    EXPECT_EQ(pixelAt(btn, 20, 11), QColor(Qt::green));
}

TEST(ImageBtn, HotTrackTurnsBlueAndUnderlinedThenTakesTheParentFont)
{
    ensureApp();
    QWidget desk;
    QFont deskFont = desk.font();
    // An unusual size, so that a font taken from the parent can be told from the button's default.
    deskFont.setPointSize(13);
    desk.setFont(deskFont);
    auto *btn = new TImageBtn(&desk);
    btn->QmAlias = "BillXS";
    btn->SetCaption("销售出货单");
    btn->HotTrack = true;
    desk.show();

    sendEnter(btn);
    EXPECT_TRUE(btn->font().underline());
    EXPECT_EQ(btn->palette().color(QPalette::ButtonText), QColor(Qt::blue));
    sendLeave(btn);
    EXPECT_FALSE(btn->font().underline());
    EXPECT_EQ(btn->font(), desk.font());
    // The button must end with no font of its own set, or it would stop following later changes of
    // the parent's font.
    EXPECT_FALSE(btn->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(btn->palette().color(QPalette::ButtonText), desk.palette().color(QPalette::ButtonText));

    btn->HotTrack = false;
    sendEnter(btn);
    EXPECT_FALSE(btn->font().underline());
}

TEST(QmBtnFactory, DialogButtonsAreQmBtnsThatCloseWithTheirResult)
{
    ensureApp();
    InstallQmBtnFactory();
    QDialog dialog;
    QPushButton *ok = NewQmBtn(&dialog, QStringLiteral("QmBtnOk"), QStringLiteral("&O确定"), QDialog::Accepted);
    // NewQmBtn returns a plain QPushButton pointer, so the cast is what shows which class the
    // installed factory made.
    ASSERT_NE(qobject_cast<TQmBtn *>(ok), nullptr);
    EXPECT_EQ(ok->objectName(), QStringLiteral("QmBtnOk"));
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    SetQmBtnFactory({});
}
