#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "test_platform";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new ui::Application(argc, argv);
}

// Runs the box and presses the button with the given role from inside its loop.
int runBox(const ui::MessageBoxRequest &r, QMessageBox::StandardButton press, QMessageBox **seen = nullptr,
           QStringList *buttons = nullptr, QString *defaultText = nullptr, QString *detail = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (seen)
            *seen = box;
        if (buttons)
            for (QAbstractButton *b : box->buttons())
                buttons->append(b->text());
        if (defaultText && box->defaultButton())
            *defaultText = box->defaultButton()->text();
        if (detail)
            *detail = box->detailedText();
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
    });
    return ui::messageBox(r);
}

} // namespace

// The loop every window and server call waits in is Qt's own: GLib's is
// woken by a write for every posted event, and a shown window posts one per
// widget.
TEST(ApplicationLoop, IsQtsOwnUnlessTheUserChoseOtherwise)
{
    ensureApp();
    if (!qobject_cast<ui::Application *>(QCoreApplication::instance()))
        GTEST_SKIP() << "another application object came first";
    const QByteArray chosen = qgetenv("QT_NO_GLIB");
    EXPECT_FALSE(chosen.isEmpty());
    EXPECT_FALSE(QByteArray(QAbstractEventDispatcher::instance()->metaObject()->className()).contains("Glib"));
}

TEST(MessageBox, FlagsChooseButtonsDefaultAndResult)
{
    ensureApp();
    QStringList buttons;
    QString def, detail;
    const int rc = runBox({QStringLiteral("Save?"), QStringLiteral("Lark"), ui::MB_YESNOCANCEL | ui::MB_DEFBUTTON2,
                           QStringLiteral("raw detail")},
                          QMessageBox::Yes, nullptr, &buttons, &def, &detail);
    EXPECT_EQ(rc, ui::IDYES);
    EXPECT_EQ(buttons.size(), 3 + 1); // the detail area adds its own button
    EXPECT_EQ(def, QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::No).button(QMessageBox::No)->text());
    EXPECT_EQ(detail, QStringLiteral("raw detail"));

    EXPECT_EQ(runBox({QStringLiteral("x"), {}, ui::MB_RETRYCANCEL, {}}, QMessageBox::Retry), ui::IDRETRY);
    EXPECT_EQ(runBox({QStringLiteral("x"), {}, ui::MB_OK, {}}, QMessageBox::Ok), ui::IDOK);
    // Closing without a button is the cancel answer.
    EXPECT_EQ(runBox({QStringLiteral("x"), {}, ui::MB_OKCANCEL, {}}, QMessageBox::NoButton), ui::IDCANCEL);
}

TEST(MessageBox, HandlerReplacesTheBox)
{
    ensureApp();
    QString text;
    auto previous = ui::setMessageBoxHandler([&text](const ui::MessageBoxRequest &r) {
        text = r.text;
        return ui::IDNO;
    });
    EXPECT_EQ(ui::messageBox({QStringLiteral("quiet"), {}, ui::MB_YESNO, {}}), ui::IDNO);
    EXPECT_EQ(text, QStringLiteral("quiet"));
    ui::setMessageBoxHandler(previous);
}
