/*
 * Fetches server files through an installed hook and keeps local copies, using a copy's
 * modification time as its version. The two lookups find a QmFiles row, build the path from it and
 * hand over to GetCachedServerFile. Until SetServerFileGet has installed a hook, fetches return
 * nothing, even for a file already cached.
 */
#include "core/QmServerFileCache.h"

#include "core/QmApplicationFx.h"
#include "core/QmAttachedFiles.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmPubUtils.h"
#include "platform/db/ClientDataSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

TFileGetHook g_fileGet;

// Stands for "no local copy". It is in UTC because both ages are compared in UTC.
QDateTime emptyAge()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);
}

// The cache file for a server path, or '' when the path climbs out of the
// cache folder: the path comes from database rows, not from us.
QString localPathOf(const QString &relativePath)
{
    return AttachedFileCachePath(relativePath).value_or(QString());
}

std::optional<QByteArray> fileOfRow(const QString &sql, const TVarArray &params, const QString &defaultFolder)
{
    TDataSetQm ds(nullptr, QStringLiteral("SQLServerFile"));
    // Any result other than 1 ends the lookup with nothing.
    if (OpenSQL(sql, params, &ds) != 1)
        return std::nullopt;
    ds.First();
    QString folder = ds.FieldByName(QStringLiteral("FilePath")).asString();
    if (folder.isEmpty())
        folder = defaultFolder;
    // The parts are joined without a separator, so the folder has to end in one, as "Product
    // Files\" does.
    return GetCachedServerFile(folder + ds.FieldByName(QStringLiteral("IdenGuid")).asString()
                               + ds.FieldByName(QStringLiteral("FileName")).asString());
}

}  // namespace

void SetServerFileGet(TFileGetHook hook)
{
    g_fileGet = std::move(hook);
}

std::optional<QByteArray> GetCachedServerFile(const QString &RelativePath)
{
    const QString localPath = localPathOf(RelativePath);
    if (localPath.isEmpty() || !g_fileGet)
        return std::nullopt;
    const QFileInfo info(localPath);
    const QDateTime localAge = info.exists() ? info.lastModified().toUTC() : emptyAge();

    QByteArray content;
    // The shared key is a setting ([Local] EncryKey) that must match the server's.
    const QDateTime serverAge = g_fileGet(EncryStr(RelativePath), localAge, content).toUTC();
    // Equal ages without content mean the copy is current, so it is read from disk.
    if (localAge > emptyAge() && serverAge == localAge && content.isEmpty()) {
        QFile f(localPath);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll();
        return std::nullopt;
    }
    // Content is accepted only with an age that differs from the local one; otherwise the copy
    // stays untouched.
    if (content.isEmpty() || serverAge == localAge)
        return std::nullopt;
    QDir().mkpath(info.absolutePath());
    QFile f(localPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(content);
        f.close();
        // The server's time is set after the write is closed, as writing would move it. The next
        // call sends this time back to the hook, and without it the ages would not match.
        if (f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            f.setFileTime(serverAge, QFileDevice::FileModificationTime);
    }
    // The content is returned even when the copy could not be written, so a failing cache does not
    // fail the fetch.
    return content;
}

std::optional<QByteArray> GetLinkFileStream(const QString &LinkGuid, int FileIndex)
{
    return fileOfRow(QStringLiteral("Select QmFiles.FileName, QmFiles.FilePath, QmFiles.IdenGuid from QmFiles \r\n "
                                    "Where LinkGuid=:P1 and FileIndex=:FileIndex"),
                     {LinkGuid, QString::number(FileIndex)}, QString());
}

std::optional<QByteArray> GetGoodsPictureStream(const QString &Hpbh, int FileIndex)
{
    if (Hpbh.isEmpty())
        return std::nullopt;
    return fileOfRow(QStringLiteral("SELECT QmFiles.FileName, QmFiles.FilePath, QmFiles.IdenGuid from QmFiles \r\n"
                                    "INNER JOIN Hpdan ON QmFiles.LinkGuid = Hpdan.IdenGuid  Where Hpdan.Hpbh=:hpbh and "
                                    "FileIndex=:FileIndex"),
                     {Hpbh, QString::number(FileIndex)}, QStringLiteral("Product Files\\"));
}
