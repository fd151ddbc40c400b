/*
 * Names, caches and transfers the files attached to dataset rows. A row's FilePath, IdenGuid and
 * FileName are joined into one relative name with backslashes, which identifies the file to the
 * server and, with slashes turned, gives its place under the account's cache folder. Storing saves
 * the row first and then sends the content; fetching checks the row's file name before asking for
 * the cached copy. DBSrvProxy and MyLocale.AccountCachePath are shared state that must be set
 * before a transfer.
 */
#include "core/QmAttachedFiles.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"
#include "core/QmServerFileCache.h"
#include "core/SysDataFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/remote/LarkSrvTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The empty date: no file time.
constexpr double kEmptyAge = 2.0;

const QString &otherFiles()
{
    static const QString folder = QStringLiteral("Other Files\\");
    return folder;
}

}  // namespace

QString AttachedFileFolder(const QDateTime &Day)
{
    // 5 March 2024 gives "Other Files\2024\202403\". The trailing backslash matters, because
    // AttachedFileName adds no separator of its own.
    return otherFiles() + Day.toString(QStringLiteral("yyyy")) + u'\\' + Day.toString(QStringLiteral("yyyyMM")) + u'\\';
}

QString AttachedFileName(const QString &FilePath, const QString &IdenGuid, const QString &FileName)
{
    // The guid directly precedes the name, so two rows holding the same file name in the same
    // month do not collide.
    return (FilePath.isEmpty() ? otherFiles() : FilePath) + IdenGuid + FileName;
}

bool AttachedFileBlocked(const QString &FileName)
{
    // What the desktop would run instead of showing: programs, scripts and
    // the launchers that name a program.
    static const QStringList blocked{QStringLiteral("exe"), QStringLiteral("com"),  QStringLiteral("bat"),
                                     QStringLiteral("cmd"), QStringLiteral("sh"),   QStringLiteral("bash"),
                                     QStringLiteral("csh"), QStringLiteral("ksh"),  QStringLiteral("zsh"),
                                     QStringLiteral("run"), QStringLiteral("desktop")};
    if (FileName.trimmed().isEmpty() || FileName.contains(QLatin1String("..")) || FileName.contains(u'/')
        || FileName.contains(u'\\'))
        return true;
    // Trimmed first, as "a.exe " would otherwise yield the extension "exe " and miss the list.
    const QString name = FileName.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last extension counts, in any case: "list.pdf.EXE" is blocked, "list.exe.pdf" is
    // not, and a name without a dot passes.
    return dot >= 0 && blocked.contains(name.mid(dot + 1), Qt::CaseInsensitive);
}

std::optional<QString> AttachedFileCachePath(const QString &RelativeName)
{
    const QString root = QDir::cleanPath(MyLocale.AccountCachePath);
    if (root.isEmpty() || RelativeName.isEmpty())
        return std::nullopt;
    QString rel = RelativeName;
    rel.replace(u'\\', u'/');
    const QString path = QDir::cleanPath(root + u'/' + rel);
    // Compared after cleanPath has resolved any "..": with root /c/a, "..\ab\x" becomes /c/ab/x
    // and is refused. The added slash keeps a sibling such as /c/ab from matching /c/a.
    if (!path.startsWith(root + u'/'))
        return std::nullopt;
    return path;
}

std::optional<QString> AttachedFileFetch(const QString &RelativeName)
{
    const std::optional<QString> path = AttachedFileCachePath(RelativeName);
    if (!path || !GetCachedServerFile(RelativeName))
        return std::nullopt;
    return path;
}

void AttachedFilePut(const QString &RelativeName, const QString &Source)
{
    const std::optional<QString> cache = AttachedFileCachePath(RelativeName);
    if (!cache)
        RaiseMsg(QStringLiteral("@") + RelativeName);
    QFile source(Source);
    if (!source.open(QIODevice::ReadOnly))
        RaiseMsg(QStringLiteral("@") + Source + QStringLiteral(": ") + source.errorString());
    const QByteArray body = source.readAll();
    const QDateTime age = QFileInfo(Source).lastModified();
    QDir().mkpath(QFileInfo(*cache).absolutePath());
    QFile copy(*cache);
    // The local copy is optional: if it cannot be opened, the upload below still goes ahead.
    if (copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        copy.write(body);
        // Flushed before the time is set, since a buffered write at close would change the
        // modification time again.
        copy.flush();
        copy.setFileTime(age, QFileDevice::FileModificationTime);
        copy.close();
    }
    DBSrvProxy->FilePut(EncryStr(RelativeName), body, remote::toDays(age.toLocalTime()));
}

void AttachedFileRemove(const QString &RelativeName)
{
    // A removal is sent as an empty body with the empty date; the local cached copy is not touched
    // here.
    DBSrvProxy->FilePut(EncryStr(RelativeName), QByteArray(), kEmptyAge);
}

QString AttachedFileOfRow(const db::DataSet &Rows)
{
    return AttachedFileName(fields::text(Rows, "FilePath"), fields::text(Rows, "IdenGuid"), fields::text(Rows, "FileName"));
}

void AttachedFileStore(TDataSetQm &Rows, const QString &File, bool Append)
{
    const QString fileName = QFileInfo(File).fileName();
    if (AttachedFileBlocked(fileName))
        RaiseMsgFmt(QStringLiteral("SysFilesMan2"), {fileName});
    const QString folder = AttachedFileFolder(QmApplication ? QmApplication->GetServerTime(true) : QDateTime::currentDateTime());
    if (Append) {
        Rows.Append();
    } else {
        // Must run before the fields are overwritten, because the old file's name is built from
        // the row's present values.
        if (!fields::text(Rows, "FileName").isEmpty())
            AttachedFileRemove(AttachedFileOfRow(Rows));
        if (Rows.State() == db::DataSetState::Browse)
            Rows.Edit();
    }
    // A title the user gave stays; one that only repeated the name follows it.
    if (SameText(fields::text(Rows, "FileTitle"), fields::text(Rows, "FileName")))
        Rows.FieldByName(QStringLiteral("FileTitle")).setAsString(fileName);
    Rows.FieldByName(QStringLiteral("FileName")).setAsString(fileName);
    Rows.FieldByName(QStringLiteral("FilePath")).setAsString(folder);
    Rows.Post();
    Rows.ApplyUpdatesEx();
    // The name is rebuilt from the saved row, so it carries the new folder and file name together
    // with the row's IdenGuid.
    AttachedFilePut(AttachedFileOfRow(Rows), File);
}

std::optional<QString> AttachedFileFetchRow(const db::DataSet &Rows)
{
    const QString fileName = fields::text(Rows, "FileName");
    // A name another workstation wrote is checked before anything is fetched or run.
    if (AttachedFileBlocked(fileName))
        RaiseMsgFmt(QStringLiteral("SysFilesMan2"), {fileName});
    return AttachedFileFetch(AttachedFileOfRow(Rows));
}
