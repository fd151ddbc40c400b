// The attached files against a real larksrv: a record's files added,
// opened through the cache, replaced, saved elsewhere and deleted; names
// that are refused; the file list of the files that belong to no record.
#include "admin/AdminSuite.h"
#include "admin/QmFileExFr.h"
#include "admin/SysFilesManFr.h"
#include "components/grid/DBGridEx.h"
#include "core/QmAttachedFiles.h"
#include "core/QmEncryUtils.h"
#include "core/QmFormClasses.h"
#include "core/QmServerFileCache.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/ui/Exceptions.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using larktest::ShownBoxes;

// Files handed to the desktop's handler, instead of the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by scheme and slot name, which is why the class needs Q_OBJECT, a
    // public slot called "open" and the moc include at the end. While an object lives, file links
    // land in its list; the destructor hands the scheme back.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;
public slots:
    void open(const QUrl &url) { files << url.toLocalFile(); }
};

class AttachedFiles : public larktest::AdminSuite
{
protected:
    // The session is opened first because the file getter set below calls DBSrvProxy. The cache
    // path is global, so the old one is saved before it is pointed into this test's temporary
    // folder.
    void SetUp() override
    {
        AdminSuite::SetUp();
        InstallGridEx();
        ASSERT_TRUE(dir.isValid());
        saved = MyLocale.AccountCachePath;
        MyLocale.AccountCachePath = dir.filePath(QStringLiteral("cache/LarkData/"));
        // Passes the request on to the real server and counts on the way: fetches goes up at every
        // call, bodies only when content came back. An answer without content therefore counts as
        // a fetch but not as a body. Times cross the wire as day numbers, hence the conversions
        // both ways.
        SetServerFileGet([](const QString &name, const QDateTime &age, QByteArray &content) {
            ++fetches;
            const QDateTime server = remote::fromDays(DBSrvProxy->FileGet(name, remote::toDays(age), content));
            if (!content.isEmpty())
                ++bodies;
            return server;
        });
        fetches = bodies = 0;
    }
    // Undoes SetUp in reverse: the getter goes before the session it calls into is closed.
    void TearDown() override
    {
        SetServerFileGet({});
        MyLocale.AccountCachePath = saved;
        AdminSuite::TearDown();
    }

    // Writes a file to attach and returns its full path. A second call with the same name
    // overwrites the first file, as the refusal test does with ok.txt.
    QString source(const QString &name, const QByteArray &body, const QDateTime &time)
    {
        const QString path = dir.filePath(QStringLiteral("source/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        // Flushed before the time is set, since a buffered write reaching the disk later would
        // move the modification time again.
        f.flush();
        f.setFileTime(time, QFileDevice::FileModificationTime);
        return path;
    }

    // A file that is missing or cannot be opened reads as empty, so the tests compare with bodies
    // that are not empty.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Asks the server directly and not through the getter, so it neither uses the cache nor
    // changes the counters. The name goes encoded by EncryStr, and 2.0 stands where the getter
    // passes the age of its copy. An empty result is what the tests take as "not stored".
    static QByteArray stored(const QString &relative)
    {
        QByteArray body;
        DBSrvProxy->FileGet(EncryStr(relative), 2.0, body);
        return body;
    }

    // A window of the class under a form name, as the opener makes it.
    template<class T> std::unique_ptr<T, void (*)(T *)> open(const QString &name = {})
    {
        PendingFormName = name;
        T *form = CreateForm(new T);
        // The tests hold the form in a local variable, so it is freed at the end of the test body,
        // before TearDown closes the session.
        return {form, [](T *f) { f->Free(); }};
    }

    QTemporaryDir dir;
    QString saved;
    // Static, so that the getter's lambda can reach the counters without a capture; they outlive a
    // test and SetUp sets them back to 0.
    static inline int fetches = 0;
    static inline int bodies = 0;
    // The tests share one server and this link, so rows left under it are still there for the next
    // test. The first two delete what they add, and the refusal test relies on that when it counts
    // its rows.
    const QString record = QStringLiteral("{CE1FB6E2-EE3C-5EC6-8B93-454CE46D47B7}");
    const QDateTime march = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
};

TEST_F(AttachedFiles, ARecordsFileIsStoredOpenedFromTheCacheReplacedSavedAndDeleted)
{
    auto window = open<TSysFilesMan>();
    window->OpenFilesOf(record);
    ASSERT_TRUE(window->SQLFiles->Active());
    window->AddFiles({source(QStringLiteral("报价单.txt"), "first", march)});
    ASSERT_EQ(window->SQLFiles->RecordCount(), 1);
    const QString guid = window->SQLFiles->FieldByName(QStringLiteral("IdenGuid")).asString();
    const QString folder = window->SQLFiles->FieldByName(QStringLiteral("FilePath")).asString();
    // The folder is named by the server's date, so the expected one is built from the server's
    // clock and not the local one.
    const QDateTime today = QmApplication->GetServerTime(true);
    // A server date of 15 March 2026 gives Other Files\2026\202603\, with the backslashes kept as
    // stored.
    EXPECT_EQ(folder, QStringLiteral("Other Files\\%1\\%2\\").arg(today.toString(QStringLiteral("yyyy")),
                                                                  today.toString(QStringLiteral("yyyyMM"))));
    EXPECT_EQ(window->SQLFiles->FieldByName(QStringLiteral("FileTitle")).asString(), QStringLiteral("报价单.txt"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT FileName FROM QmFileEx WHERE LinkGuid=:P1"), {record}, QString()).toString(),
              QStringLiteral("报价单.txt"));
    // The row's guid stands between folder and name, which keeps two files of the same name apart.
    const QString relative = folder + guid + QStringLiteral("报价单.txt");
    EXPECT_EQ(stored(relative), QByteArray("first"));

    // Opened twice: the cache copy serves, the server sends no body.
    OpenedUrls urls;
    ASSERT_TRUE(window->QmBtnOpenClick());
    ASSERT_EQ(urls.files.size(), 1);
    const QString cache = urls.files[0];
    EXPECT_TRUE(cache.startsWith(MyLocale.AccountCachePath));
    EXPECT_EQ(read(cache), QByteArray("first"));
    // Reset after the first opening. The second may still ask the server about the file's age, so
    // bodies is checked and not fetches.
    bodies = 0;
    ASSERT_TRUE(window->QmBtnOpenClick());
    EXPECT_EQ(bodies, 0);

    // A title of the user's own survives a new file; the old body goes.
    window->SQLFiles->Edit();
    window->SQLFiles->FieldByName(QStringLiteral("FileTitle")).setAsString(QStringLiteral("三月报价"));
    window->SQLFiles->Post();
    // The row and its guid stay but the file name changes, and with it the stored path: the old
    // path must come back empty, and the new one is guid plus 报价单2.txt.
    window->ReplaceFile(source(QStringLiteral("报价单2.txt"), "second", march.addDays(1)));
    EXPECT_EQ(window->SQLFiles->FieldByName(QStringLiteral("FileTitle")).asString(), QStringLiteral("三月报价"));
    EXPECT_EQ(window->SQLFiles->FieldByName(QStringLiteral("FileName")).asString(), QStringLiteral("报价单2.txt"));
    EXPECT_TRUE(stored(relative).isEmpty());

    // Saved as a name without extension: the file's own is added.
    {
        // The extension comes from the row's FileName, since the title 三月报价 has none. The message
        // must name the path really written, copy.txt and not copy.
        ShownBoxes boxes;
        const QString target = dir.filePath(QStringLiteral("out/copy"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        window->SaveAs(target);
        EXPECT_EQ(read(target + QStringLiteral(".txt")), QByteArray("second"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts[0], GetLangTextFmt(QStringLiteral("SysFilesMan3"), {target + QStringLiteral(".txt")}));
    }

    // Deleted: the row and the stored body go.
    const QString second = folder + guid + QStringLiteral("报价单2.txt");
    EXPECT_EQ(stored(second), QByteArray("second"));
    {
        ShownBoxes boxes(ui::IDYES);
        window->QmBtnDeleClick();
    }
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM QmFileEx WHERE LinkGuid=:P1"), {record}, QString()).toInt(), 0);
    EXPECT_TRUE(stored(second).isEmpty());
}

TEST_F(AttachedFiles, AFileGoneFromServerAndCacheOffersToDropItsRow)
{
    auto window = open<TSysFilesMan>();
    window->OpenFilesOf(record);
    window->AddFiles({source(QStringLiteral("图纸.pdf"), "plan", march)});
    const QString relative = window->SQLFiles->FieldByName(QStringLiteral("FilePath")).asString()
                             + window->SQLFiles->FieldByName(QStringLiteral("IdenGuid")).asString() + QStringLiteral("图纸.pdf");
    // Both copies are removed behind the window's back while the row stays, which is the state the
    // window has to detect on opening.
    AttachedFileRemove(relative);
    QFile::remove(*AttachedFileCachePath(relative));
    // Set up even though nothing should open: a file opened by mistake is recorded here and does
    // not start a program on the desktop.
    OpenedUrls urls;
    ShownBoxes boxes(ui::IDYES);
    EXPECT_FALSE(window->QmBtnOpenClick());
    EXPECT_TRUE(urls.files.isEmpty());
    ASSERT_EQ(boxes.texts.size(), 1);
    // The question names the missing file, and Yes to it removes the row.
    EXPECT_EQ(boxes.texts[0], GetLangTextFmt(QStringLiteral("TxItemData_PicInvalidLink"), {QStringLiteral("图纸.pdf")}));
    EXPECT_EQ(window->SQLFiles->RecordCount(), 0);
}

TEST_F(AttachedFiles, ProgramsScriptsAndPathsAreRefused)
{
    auto window = open<TSysFilesMan>();
    window->OpenFilesOf(record);
    // Includes an upper-case extension, as case must not matter, and a..b.txt, which is refused
    // for its two dots although .txt itself is accepted.
    const char *const refused[] = {"setup.exe", "RUN.BAT", "x.cmd", "y.com", "install.sh", "app.desktop", "a..b.txt"};
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        const QString file = source(QString::fromUtf8(name), "x", march);
        try {
            // The good file stands before the refused one, so every round adds one row and then
            // throws; seven names leave seven ok.txt rows.
            window->AddFiles({source(QStringLiteral("ok.txt"), "fine", march), file});
            ADD_FAILURE() << "taken";
        } catch (const ui::Exception &e) {
            EXPECT_EQ(e.message(), GetLangTextFmt(QStringLiteral("SysFilesMan2"), {QString::fromUtf8(name)}));
        }
    }
    // The files before the refused one stay added; none of the refused is.
    EXPECT_EQ(window->SQLFiles->RecordCount(), int(std::size(refused)));
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM QmFileEx WHERE LinkGuid=:P1 AND FileName<>'ok.txt'"), {record},
                          QString()).toInt(), 0);
    // A refused name written by another workstation is not fetched or opened.
    ExecSQL(QStringLiteral("UPDATE QmFileEx SET FileName='evil.desktop' WHERE LinkGuid=:P1"), {db::Variant(record)});
    // Read again, because the name was changed straight in the table and the window still holds
    // the old rows.
    window->OpenFilesOf(record);
    OpenedUrls urls;
    // Here fetches must stay 0 and not just bodies: the name is refused before the server is asked
    // for anything.
    fetches = 0;
    EXPECT_THROW(window->QmBtnOpenClick(), ui::Exception);
    EXPECT_EQ(fetches, 0);
    EXPECT_TRUE(urls.files.isEmpty());
}

TEST_F(AttachedFiles, TheFileListHoldsTheFilesOfNoRecord)
{
    // Puts a row with a LinkGuid into the same table first, so the empty list below shows that
    // such rows are left out.
    auto attached = open<TSysFilesMan>();
    attached->OpenFilesOf(record);
    attached->AddFiles({source(QStringLiteral("attached.txt"), "a", march)});

    auto list = open<TQmFileEx>(QStringLiteral("QmFileEx"));
    list->show();
    // A click toggles the box, so it is clicked only when editing is off.
    if (!list->DBCheckBoxEditState->isChecked())
        list->DBCheckBoxEditState->click();
    ASSERT_TRUE(list->SqlItem->Active());
    EXPECT_EQ(list->SqlItem->RecordCount(), 0);
    list->AttachFile(source(QStringLiteral("说明.txt"), "manual", march));
    EXPECT_EQ(list->SqlItem->FieldByName(QStringLiteral("UserInsert")).asString(), QStringLiteral("SYSTEM"));
    EXPECT_TRUE(list->SqlItem->FieldByName(QStringLiteral("LinkGuid")).isNull());
    const QString relative = list->SqlItem->FieldByName(QStringLiteral("FilePath")).asString()
                             + list->SqlItem->FieldByName(QStringLiteral("IdenGuid")).asString() + QStringLiteral("说明.txt");
    EXPECT_EQ(stored(relative), QByteArray("manual"));
    // Reads the list anew, so the count of 1 comes from the stored row and not from the one just
    // added in the window.
    list->QmBtnRefreshClick(nullptr);
    EXPECT_EQ(list->SqlItem->RecordCount(), 1);
    OpenedUrls urls;
    ASSERT_TRUE(list->OpenCurrentFile());
    ASSERT_EQ(urls.files.size(), 1);
    EXPECT_EQ(read(urls.files[0]), QByteArray("manual"));
    {
        ShownBoxes boxes(ui::IDYES);
        list->QmBtnDeleteClick(nullptr);
    }
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) FROM QmFileEx WHERE LinkGuid IS NULL")).toInt(), 0);
    EXPECT_TRUE(stored(relative).isEmpty());
}

}  // namespace

#include "AttachedFilesTest.moc"
