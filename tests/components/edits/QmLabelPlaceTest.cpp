// A label in a place of its own: shown and hidden without moving its
// neighbours, and given room when its text grows.

#include "components/TestApp.h"
#include "components/edits/QmLabelPlace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <utility>

// Puts a label into a place widget inside a real horizontal row and compares widget geometry
// before and after the label changes. Two rules are pinned: showing or hiding the label leaves the
// neighbours where they are, and the place is as wide as the label's size hint, or as the widest
// one so far once setKeepsWidest is on. Each test shows the bar and runs the event loop before it
// records a baseline, because the layout has not settled the geometry earlier.
TEST(QmLabelPlace, ALabelComesAndGoesInPlaceAndItsPlaceFollowsItsText)
{
    ensureApp();
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->addStretch(1);
    auto *button = new QPushButton(QStringLiteral("后单"), &bar);
    row->addWidget(button);
    auto *label = new QLabel(QStringLiteral("收款完毕"));
    // Hidden before the place takes it, so the width checked below is room held for a label that
    // is not on screen.
    label->hide();
    auto *place = new TQmLabelPlace(label, &bar);
    row->addWidget(place);
    bar.resize(400, 34);
    bar.show();
    QCoreApplication::processEvents();
    const QRect button0 = button->geometry();
    EXPECT_EQ(place->width(), label->sizeHint().width());

    label->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), button0);
    EXPECT_EQ(label->geometry(), place->rect());
    label->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), button0);

    label->show();
    label->setText(QStringLiteral("收款完毕，找零请点清"));
    // The new text reaches the row through posted layout events, so the width is polled for up to
    // 2000 ms. The result is not used here: on a timeout the next expectation fails and prints
    // both widths.
    waitFor([&] { return place->width() == label->sizeHint().width(); }, 2000);
    EXPECT_EQ(place->width(), label->sizeHint().width());
    EXPECT_EQ(label->geometry(), place->rect());
    // The stretch stands first, so the row is packed against the right edge of the bar and a wider
    // place pushes the button left.
    EXPECT_LT(button->geometry().right(), button0.right());
}

TEST(QmLabelPlace, APlaceThatKeepsItsWidestTextLaysOutNothingForANarrowerOne)
{
    ensureApp();
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    auto *title = new QLabel(QStringLiteral("POS小票"), &bar);
    row->addWidget(title);
    auto *label = new QLabel(QStringLiteral("新单"));
    auto *place = new TQmLabelPlace(label, &bar);
    place->setKeepsWidest(true);
    row->addWidget(place);
    row->addStretch(1);
    auto *button = new QPushButton(QStringLiteral("后单"), &bar);
    row->addWidget(button);
    bar.resize(400, 34);
    bar.show();
    QCoreApplication::processEvents();
    const QSize newBill = label->sizeHint();
    EXPECT_EQ(place->width(), newBill.width());
    const QRect button0 = button->geometry();

    const QString wide = QStringLiteral("[审核通过, 已过账的单据]");
    // Measured on a separate label, so the expected width does not come from the place under test.
    const int wideWidth = QLabel(wide).sizeHint().width();
    // Each text and the place's width after it.
    for (const auto &[text, width] : {std::pair<QString, int>{QString(), newBill.width()},
                                      {QStringLiteral("新单"), newBill.width()},
                                      {QString(), newBill.width()},
                                      {wide, wideWidth},
                                      {QStringLiteral("新单"), wideWidth},
                                      {QString(), wideWidth}}) {
        SCOPED_TRACE(text.toStdString());
        label->setText(text);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The text shows whole, at the place's left, and the place never shrinks.
        EXPECT_EQ(place->width(), width);
        EXPECT_EQ(label->geometry(), place->rect());
        EXPECT_GE(label->width(), label->sizeHint().width());
        // Here the stretch lies between place and button and takes up the growth, so even the wide
        // text leaves the button still.
        EXPECT_EQ(button->geometry(), button0);
        // QRect::right() is left + width - 1, hence the extra 1 before the spacing.
        EXPECT_EQ(place->x(), title->geometry().right() + 1 + row->spacing());
    }
}
