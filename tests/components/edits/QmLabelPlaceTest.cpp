// A label in a place of its own: shown and hidden without moving its
// neighbours, and given room when its text grows.

#include "components/TestApp.h"
#include "components/edits/QmLabelPlace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QmLabelPlace, ALabelComesAndGoesInPlaceAndItsPlaceFollowsItsText)
{
    ensureApp();
    QWidget bar;
    auto *row = new QHBoxLayout(&bar);
    row->addStretch(1);
    auto *button = new QPushButton(QStringLiteral("后单"), &bar);
    row->addWidget(button);
    auto *label = new QLabel(QStringLiteral("收款完毕"));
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
    waitFor([&] { return place->width() == label->sizeHint().width(); }, 2000);
    EXPECT_EQ(place->width(), label->sizeHint().width());
    EXPECT_EQ(label->geometry(), place->rect());
    EXPECT_LT(button->geometry().right(), button0.right());
}
