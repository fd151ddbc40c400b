// The picture strip and the linked pictures against the real larksrv: files
// stored through FilePut, rows in QmFiles, the local cache.
#include "support/TestPaths.h"
#include "components/TestApp.h"

#include "components/views/QmImageViewFr.h"
#include "components/views/QmImageViewFramFr.h"
#include "components/views/SysPublicPictures.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerFileCache.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds picture files to a strip linked to one record and checks the result in the strip's
// controls, in the QmFiles rows under the record's GUID and in the bytes the server returns. SetUp
// logs in and replaces the file getter, the message box and the save dialog with functions that
// record their use, so no window waits for a user. choose sets what the open dialog returns and so
// comes before QmBtnPicAddClick. The later tests reorder the strip, load its pictures into other
// strips and read the transfer count to tell the cache from the server.
class PictureFixture : public larktest::ServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        startSuiteServer();
    }

    void SetUp() override
    {
        // The server is started once for the suite; port 0 means that failed, and the assertion
        // leaves SetUp before the login.
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        QmApplicationInitialize();
        sysData = larktest::LoginAsSystem(port);
        // The slash is added because QTemporaryDir's path has none at its end. The folder belongs
        // to one test, so that test begins with an empty cache.
        MyLocale.AccountCachePath = cacheDir.path() + u'/';
        // The message data set is global and stays open between tests, so the file is read when it
        // is not active yet.
        if (!MessageDataSet.Active())
            ASSERT_TRUE(LoadMessageCache((larktest::binaryDir() + QStringLiteral("/app/Resource/QmMessages.cds"))));
        LoadMessageList();
        CreateSysPublic();
        // Wraps the server's FileGet, turning the time into days and back, and adds up the bytes
        // received. A picture served from the cache leaves transferred unchanged.
        SetServerFileGet([this](const QString &name, const QDateTime &age, QByteArray &content) {
            const QDateTime server = remote::fromDays(DBSrvProxy->FileGet(name, remote::toDays(age), content));
            transferred += content.size();
            return server;
        });
        // Records the text and answers No, so an offer to delete something is seen by the test and
        // declined. The earlier handler is kept for TearDown.
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text;
            return ui::IDNO;
        });
        record = new TDataSetQm(&frame, QStringLiteral("SqlItem"));
        db::DataPacket p;
        db::FieldDef g;
        g.name = QStringLiteral("IdenGuid");
        g.type = db::FieldType::String;
        g.size = 38;
        p.fields = {g};
        // A new GUID for each test keeps its QmFiles rows apart from those of other tests on the
        // same server.
        linkGuid = NewGuid();
        p.rows.push_back({db::Variant(linkGuid)});
        record->SetData(p);
        frame.DataSet = record;
        // An empty name stands for a cancelled save dialog: the proposed name is noted and no file
        // is chosen.
        frame.PictureSaveDialog = [this](const QString &proposed) {
            saveAsProposed << proposed;
            return QString();
        };
        frame.PictureFileDirectory = QStringLiteral("Product Files\\");
        frame.resize(160, 900);
        frame.ImagePanel->setMinimumWidth(150);
    }

    void TearDown() override
    {
        // The handlers installed in SetUp capture this fixture, so they are taken out before it is
        // destroyed.
        ui::setMessageBoxHandler(previousBox);
        SetServerFileGet({});
        // Deleting a null pointer does nothing, so this also suits tests that opened no preview or
        // have deleted it themselves. The session is closed last.
        delete QmImageView;
        larktest::CloseClientSession(sysData);
    }

    // A picture file of that size and format in the test's folder.
    QString pictureFile(const QString &name, QSize size, const char *format)
    {
        QImage img(size, QImage::Format_RGB32);
        // The hue comes from the name, so differently named pictures usually differ in colour; the
        // remainder by 360 stays within the hues fromHsv accepts.
        img.fill(QColor::fromHsv(int(qHash(name) % 360), 200, 200));
        const QString path = files.filePath(name);
        img.save(path, format);
        return path;
    }

    void choose(const QStringList &chosen)
    {
        // The list is captured by copy and is returned at each opening until choose is called
        // again.
        frame.PictureOpenDialog = [chosen](bool) { return chosen; };
    }

    // FileName and FileIndex of the record's rows, by FileIndex.
    QStringList rows()
    {
        QStringList out;
        // This local data set hides the fixture's folder of the same name inside the function.
        TDataSetQm files(nullptr, QStringLiteral("SQLFiles"));
        TDataSetQm *q = &files;
        OpenSQL(QStringLiteral("SELECT FileName, FileIndex, IdenGuid FROM QmFiles WHERE LinkGuid=:P1 ORDER BY FileIndex"), {db::Variant(linkGuid)}, q);
        for (q->First(); !q->Eof(); q->Next())
            out << q->GetFieldValue(QStringLiteral("FileIndex")).toString() + u':' + q->GetFieldValue(QStringLiteral("FileName")).toString();
        q->Close();
        return out;
    }

    // HelpKeyword moves with its picture, so comparing these lists before and after shows which
    // picture went where, whatever its new index.
    QStringList stripKeys(TQmFlowPanel *strip)
    {
        QStringList out;
        for (int i = 0; i < strip->ControlCount(); ++i)
            out << strip->Control(i)->HelpKeyword;
        return out;
    }

    QTemporaryDir cacheDir, files;
    TSysData *sysData = nullptr;
    TQmImageViewFram frame;
    TDataSetQm *record = nullptr;
    QString linkGuid;
    qint64 transferred = 0;
    QStringList boxes;
    ui::MessageBoxHandler previousBox;
    QStringList saveAsProposed;
};

TEST_F(PictureFixture, AddingStoresJpegsAndRefusesASixth)
{
    choose({pictureFile(QStringLiteral("big.png"), {1600, 900}, "PNG"), pictureFile(QStringLiteral("b.png"), {50, 40}, "PNG"),
            pictureFile(QStringLiteral("c.jpg"), {1200, 1200}, "JPEG"), pictureFile(QStringLiteral("d.bmp"), {30, 30}, "BMP")});
    frame.QmBtnPicAddClick(nullptr);
    ASSERT_EQ(frame.ImagePanel->ControlCount(), 4);
    // The new extension goes with the new format: the PNG and BMP files are stored as JPEG under
    // their old base names.
    EXPECT_EQ(rows(), (QStringList{"0:big.jpg", "1:b.jpg", "2:c.jpg", "3:d.jpg"}));
    // The server keeps the re-encoded JPEG, at most 800 pixels on the longer side.
    TDataSetQm first(nullptr, QStringLiteral("SQLFirstFile"));
    TDataSetQm *q = &first;
    OpenSQL(QStringLiteral("SELECT FilePath, FileName, IdenGuid FROM QmFiles WHERE LinkGuid=:P1 AND FileIndex='0'"), {db::Variant(linkGuid)}, q);
    // The stored name is the folder, the row's GUID and the file name joined, so two pictures with
    // equal names do not collide.
    const QString path = q->GetFieldValue(QStringLiteral("FilePath")).toString() + q->GetFieldValue(QStringLiteral("IdenGuid")).toString()
        + q->GetFieldValue(QStringLiteral("FileName")).toString();
    q->Close();
    EXPECT_TRUE(path.startsWith(QStringLiteral("Product Files\\")));
    QByteArray body;
    DBSrvProxy->FileGet(EncryStr(path), 2.0, body);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(body, "JPEG"));
    // The longer side shrinks from 1600 to 800, a factor of 0.5, and the shorter one follows from
    // 900 to 450.
    EXPECT_EQ(stored.size(), QSize(800, 450));

    choose({pictureFile(QStringLiteral("e.png"), {20, 20}, "PNG"), pictureFile(QStringLiteral("f.png"), {20, 20}, "PNG"),
            pictureFile(QStringLiteral("g.png"), {20, 20}, "PNG")});
    // Four pictures are there and three are offered; one fits and the other two are left out.
    frame.QmBtnPicAddClick(nullptr);
    EXPECT_EQ(frame.ImagePanel->ControlCount(), 5) << "five pictures at most";
    EXPECT_EQ(rows().size(), 5);

    // Not a picture: refused, the strip as it was.
    QFile junk(files.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    // Closing writes the buffered text to disk before the strip reads the file. The name ends in
    // png, so the refusal has to come from the content.
    junk.close();
    choose({junk.fileName()});
    EXPECT_ANY_THROW(frame.QmBtnPicAddClick(frame.ImagePanel->Control(0)));
    EXPECT_EQ(frame.ImagePanel->ControlCount(), 5);
}

TEST_F(PictureFixture, APathThatLeavesTheFileRootIsRefused)
{
    // Three ways to name a place outside the root: climbing up with dots, an absolute path and a
    // drive letter. The server has to refuse them itself, since FilePut is called directly.
    for (const QString &name : {QStringLiteral("..\\..\\outside.txt"), QStringLiteral("/etc/lark.txt"), QStringLiteral("C:\\lark.txt")})
        EXPECT_ANY_THROW(DBSrvProxy->FilePut(EncryStr(name), QByteArray("x"), 2.0)) << name.toStdString();
}

TEST_F(PictureFixture, DeletingTheSecondOfFourRenumbersTheRest)
{
    QStringList chosen;
    for (const char *n : {"p1.png", "p2.png", "p3.png", "p4.png"})
        chosen << pictureFile(QString::fromLatin1(n), {40, 40}, "PNG");
    choose(chosen);
    frame.QmBtnPicAddClick(nullptr);
    ASSERT_EQ(frame.ImagePanel->ControlCount(), 4);
    const QStringList before = stripKeys(frame.ImagePanel);
    // A right click with Ctrl deletes the picture. The strip closes up, and the stored indexes
    // follow: p3 moves from 2 to 1 and p4 from 3 to 2.
    frame.ImagePanelMouseDown(*frame.ImagePanel->Control(1), Qt::RightButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_EQ(stripKeys(frame.ImagePanel), (QStringList{before[0], before[2], before[3]}));
    EXPECT_EQ(rows(), (QStringList{"0:p1.jpg", "1:p3.jpg", "2:p4.jpg"}));

    // Dragging the last onto the first stores both positions.
    frame.ImagePanelEndDrag(*frame.ImagePanel->Control(2), frame.ImagePanel->Control(0));
    EXPECT_EQ(stripKeys(frame.ImagePanel), (QStringList{before[3], before[0], before[2]}));
    EXPECT_EQ(rows().first(), QStringLiteral("0:p4.jpg"));
    // Stores the whole strip's order as 0, 1, 2, so after it the complete list can be compared and
    // not just the first row.
    frame.QmBtnPicIndexClick();
    EXPECT_EQ(rows(), (QStringList{"0:p4.jpg", "1:p1.jpg", "2:p3.jpg"}));

    // Without the edit right the strip only shows.
    frame.QmBtnPicAdd->setEnabled(false);
    frame.ImagePanelMouseDown(*frame.ImagePanel->Control(0), Qt::RightButton, Qt::ControlModifier, QPoint(3, 3));
    EXPECT_EQ(frame.ImagePanel->ControlCount(), 3);
    EXPECT_EQ(saveAsProposed, QStringList{QStringLiteral("p4.jpg")}) << "a right click offers to save the picture instead";
}

TEST_F(PictureFixture, LinkedPicturesFillTheStripsAndComeFromTheCacheTheSecondTime)
{
    QStringList chosen;
    for (const char *n : {"q1.png", "q2.png", "q3.png"})
        chosen << pictureFile(QString::fromLatin1(n), {60, 30}, "PNG");
    choose(chosen);
    frame.QmBtnPicAddClick(nullptr);
    // Adding the pictures may have filled the cache, which would hide a transfer. The folder
    // itself goes as well, so the loading has to cope without it.
    QDir(cacheDir.path()).removeRecursively();  // as on another computer

    TQmImageViewFram host;
    host.resize(160, 900);
    // Prepares five places in both strips, as many as a record can have pictures.
    for (int i = 0; i < 5; ++i)
        GetImageQm(host.ImagePanel, i);
    TQmImageView *preview = CreateQmImageView();
    for (int i = 0; i < 5; ++i)
        GetImageQm(preview->ImageFram->ImagePanel, i);
    transferred = 0;
    GetLinkImage(host.ImagePanel, linkGuid, QStringLiteral("Product Files\\"));
    EXPECT_EQ(host.ImagePanel->ControlCount(), 3);
    EXPECT_EQ(host.ImagePanel->Control(0)->FileName, QStringLiteral("q1.jpg"));
    EXPECT_FALSE(host.ImagePanel->Control(2)->picture().isNull());
    TQmFlowPanel *strip = preview->ImageFram->ImagePanel;
    // With three pictures the host strip drops its two spare places, while the preview keeps five
    // and hides the last two. The assertion guards the access to places 3 and 4.
    ASSERT_EQ(strip->ControlCount(), 5);
    EXPECT_TRUE(strip->Control(3)->isHidden() && strip->Control(4)->isHidden());
    EXPECT_FALSE(strip->Control(0)->isHidden());
    EXPECT_FALSE(preview->ImageView1->picture().isNull()) << "the first picture is selected";
    EXPECT_GT(transferred, 0);

    // Reset so that the count covers the second loading alone.
    transferred = 0;
    GetLinkImage(host.ImagePanel, linkGuid, QStringLiteral("Product Files\\"));
    EXPECT_EQ(transferred, 0) << "unchanged pictures come from the cache";
    EXPECT_EQ(host.ImagePanel->ControlCount(), 3);

    // A row whose file the server lacks is offered for deletion.
    ExecSQL(QStringLiteral("INSERT INTO QmFiles (LinkGuid, FileIndex, FileName, FilePath) VALUES (:P1, '9', 'gone.jpg', 'Product Files\\')"),
            {db::Variant(linkGuid)});
    boxes.clear();
    // The message box answers No to the offer, and the row without a file adds no picture, so the
    // strip stays at three.
    GetLinkImage(host.ImagePanel, linkGuid, QStringLiteral("Product Files\\"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("gone.jpg")));
    EXPECT_EQ(host.ImagePanel->ControlCount(), 3);
}

TEST_F(PictureFixture, PreviewZoomAndGoodsWithoutARow)
{
    TQmImageView *preview = CreateQmImageView();
    TImageQm &view = *preview->ImageView1;
    view.setPicture(QImage(100, 100, QImage::Format_RGB32));
    view.resize(100, 100);
    // A click enlarges by 1.2, from 100 to 120; a right click then takes 0.8 of that, which is 96
    // and not the 100 it started from.
    preview->ImageFram->ImageViewClick();
    EXPECT_EQ(view.size(), QSize(120, 120));
    preview->ImageFram->ImageViewMouseDown(Qt::RightButton);
    EXPECT_EQ(view.size(), QSize(96, 96));

    db::ClientDataSet goods;
    db::DataPacket p;
    db::FieldDef f;
    f.name = QStringLiteral("Hpbh");
    f.type = db::FieldType::String;
    f.size = 30;
    p.fields = {f};
    p.rows.push_back({db::Variant("NO-SUCH-GOODS")});
    goods.SetData(p);
    // Clears the global pointer too, so the null check below shows that no new preview was made.
    // preview and view must not be used from here on.
    delete QmImageView;
    boxes.clear();
    // No picture belongs to this code, so the call ends quietly, with neither a window nor a
    // message.
    GetProductPicture(&goods);
    EXPECT_EQ(QmImageView, nullptr);
    EXPECT_TRUE(boxes.isEmpty());
}

}  // namespace
