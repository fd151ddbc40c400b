// The data edits draw their panel from a kept pixmap: what they show must be
// the pixels the platform's own drawing gives, in every look they take.

#include "components/TestApp.h"
#include "components/edits/DBEditQm.h"

#include <QImage>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The edit drawn as a whole over the window's colour, as the form draws it.
QImage drawn(QLineEdit &edit)
{
    QImage image(edit.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(edit.palette().color(QPalette::Window));
    edit.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(EditPanelStyle, AnEditShowsThePixelsOfThePlainEditInEachLook)
{
    ensureApp();
    struct Look {
        const char *name;
        std::function<void(QLineEdit &)> set;
    };
    const Look looks[] = {
        {"plain", [](QLineEdit &) {}},
        {"read-only", [](QLineEdit &e) { e.setReadOnly(true); }},
        {"disabled", [](QLineEdit &e) { e.setEnabled(false); }},
        {"narrow", [](QLineEdit &e) { e.resize(46, 22); }},
        {"tall", [](QLineEdit &e) { e.resize(125, 31); }},
        {"no frame", [](QLineEdit &e) { e.setFrame(false); }},
        {"right to left", [](QLineEdit &e) { e.setLayoutDirection(Qt::RightToLeft); }},
        {"own base colour", [](QLineEdit &e) {
             QPalette p = e.palette();
             p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
             e.setPalette(p);
         }},
        {"style sheet background", [](QLineEdit &e) { e.setStyleSheet(QStringLiteral("background-color: palette(tooltip-base);")); }},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        // Each look twice: drawn for the cache, then taken from it.
        for (int round = 0; round < 2; ++round) {
            TDBEditQm edit;
            QLineEdit plain;
            for (QLineEdit *e : {static_cast<QLineEdit *>(&edit), &plain}) {
                e->resize(125, 22);
                e->setText(QStringLiteral("PS202612160021"));
                look.set(*e);
            }
            const QImage a = drawn(plain), b = drawn(edit);
            ASSERT_EQ(a.size(), b.size());
            EXPECT_TRUE(a == b) << "round " << round;
        }
    }
}

// A look changed on a shown edit is drawn in its new colours, not from the
// pixmap of the old ones.
TEST(EditPanelStyle, AnEditsNewColoursAreShownAtOnce)
{
    ensureApp();
    TDBEditQm edit;
    edit.resize(125, 22);
    const QImage before = drawn(edit);
    QPalette p = edit.palette();
    p.setColor(QPalette::Base, Qt::yellow);
    edit.setPalette(p);
    const QImage after = drawn(edit);
    EXPECT_NE(before.pixel(60, 11), after.pixel(60, 11));
    EXPECT_EQ(after.pixel(60, 11), QColor(Qt::yellow).rgba());
}

}  // namespace
