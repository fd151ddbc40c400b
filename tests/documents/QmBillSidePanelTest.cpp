// The side panel beside a bill's lines and the article picture over them.

#include "BillWindowSupport.h"

#include "components/ImageQm.h"
#include "core/QmVCLUtils.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>

using namespace billtest;

namespace {

TEST_F(BillWindow, SidePanelIsThreeHundredWideUnlessAFittingWidthWasSaved)
{
    open();
    QmApplication->PiBillRagAlign = 4;
    QWidget *host = form->QmPanelBillEdit;
    form->QmBillRagPanelInit(host);
    ASSERT_NE(form->QmPanelRag, nullptr);
    EXPECT_EQ(form->QmPanelRag->width(), 300);
    form->QmBillInvGridInit();
    EXPECT_NE(form->findChild<QWidget *>(QStringLiteral("DBGridInv")), nullptr);
    // A saved width wider than half the screen is not taken.
    const int screen = QGuiApplication::primaryScreen()->geometry().width();
    for (const int saved : {screen, 260}) {
        form->QmPanelRag->setFixedWidth(saved);
        SaveFormSize(form->QmPanelRag);
        delete form->QmPanelRag;
        form->QmPanelRag = nullptr;
        form->DBGridInv = nullptr;
        form->QmBillRagPanelInit(host);
        EXPECT_EQ(form->QmPanelRag->width(), saved == 260 ? 260 : 300) << saved;
    }
}

TEST_F(BillWindow, TheFloatingPictureTogglesItsSizeOnAClick)
{
    open();
    form->QmBillImageLiveInit(form->DBGridQm1);
    TImageQm *image = form->ImageLive;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->parentWidget(), form->DBGridQm1);
    const QSize first = image->size();
    EXPECT_EQ(first, QSize(320, 240));
    image->OnClick(*image);
    EXPECT_EQ(image->size(), QSize(64, 48));
    image->OnClick(*image);
    EXPECT_EQ(image->size(), first);
    EXPECT_EQ(image->x(), form->DBGridQm1->width() - 320 - 20);
}

}  // namespace
