/*
 * Keeps clients' files on disk, one folder per account set, and serves them through two remote
 * calls. Both calls turn the scrambled name into a path with checkedPath before they touch the
 * disk. The file's modification time serves as its version: FilePut sets it from the client's
 * value, and FileGet compares it with the time of the client's copy to decide whether to send the
 * body.
 */
#include "server/FileStore.h"

#include "platform/io/TextScrambler.h"
#include "platform/remote/LarkSrvTypes.h"
#include "server/LarkServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>

namespace larksrv {

using remote::CallContext;
using remote::Error;
using remote::ErrorKind;
using remote::Value;

namespace {

// The empty date of the client (1900-01-01): "no such file".
constexpr double kEmptyAge = 2.0;

// Times are counted in days, so the difference is scaled by the 86400000 milliseconds of a day. A
// gap of 1e-9 days is 0.0864 ms and counts as equal; 2e-8 days is 1.728 ms and does not.
bool sameAge(double a, double b)
{
    return std::abs(a - b) * 86400000.0 < 1.0;
}

// The account set comes from the session and not from a parameter of the call. After a logout its
// name is empty, which the name pattern refuses, so the call throws.
QString accountFolder(const QDir &dataDir, const remote::Session &session)
{
    if (!LarkServer::isValidAccountName(session.accountSet))
        throw Error(ErrorKind::Server, QStringLiteral("No account set is logged in"));
    return QDir(dataDir.filePath(QStringLiteral("Files"))).filePath(session.accountSet);
}

// A name of blanks alone is refused, but an accepted name is returned untrimmed.
QString plainName(const QString &scrambled, const QString &key)
{
    const std::optional<QString> name = io::unscrambleText(scrambled, key);
    if (!name || name->trimmed().isEmpty())
        throw Error(ErrorKind::Server, QStringLiteral("Invalid file name"));
    return *name;
}

QString checkedPath(const QDir &dataDir, const remote::Session &session, const QString &scrambled, const QString &key)
{
    const QString name = plainName(scrambled, key);
    const std::optional<QString> path = storedFilePath(accountFolder(dataDir, session), name);
    if (!path)
        throw Error(ErrorKind::Server, QStringLiteral("The file name %1 leaves the file folder").arg(name));
    return *path;
}

} // namespace

// Resolves by text alone and does not ask whether the file exists. With the root "/d/Files/A1",
// the name "pics\a.jpg" gives "/d/Files/A1/pics/a.jpg", while "../A2/a.jpg" and "C:a.jpg" give
// nothing.
std::optional<QString> storedFilePath(const QString &root, const QString &relativeName)
{
    QString name = relativeName;
    name.replace(u'\\', u'/');
    // An absolute path, a drive or a parent step is never a name inside the folder.
    if (name.startsWith(u'/') || (name.size() >= 2 && name[1] == u':'))
        return std::nullopt;
    // Doubled and trailing slashes vanish here, so "a//b/" becomes "a/b"; a name of nothing but
    // slashes was already refused above.
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts)
        if (part.trimmed() == QLatin1String("..") || part.trimmed() == QLatin1String("."))
            return std::nullopt;
    const QString base = QDir::cleanPath(root);
    const QString path = QDir::cleanPath(base + u'/' + parts.join(u'/'));
    // The slash belongs to the comparison: without it the root "/d/Files/A1" would also match
    // "/d/Files/A10/x".
    if (!path.startsWith(base + u'/'))
        return std::nullopt;
    return path;
}

void registerFileStore(LarkServer &server, const QString &scrambleKey)
{
    const QDir dataDir = server.dataDir();
    const QString key = scrambleKey;
    const QString service = QStringLiteral("QmDBSrv");

    // The stored file's time, and its body when the caller's copy is of another time.
    server.rpc().registerHandler(service, QStringLiteral("FileGet"), [dataDir, key](CallContext &c) {
        const QString path = checkedPath(dataDir, c.session, c.string(QStringLiteral("vFileName")), key);
        const QFileInfo info(path);
        // A missing file is an ordinary answer, the empty date with an empty body, and not an
        // error.
        if (!info.isFile()) {
            c.setResult(Value::dateTime(kEmptyAge));
            c.setOut(QStringLiteral("vFileBinary"), Value::binary({}));
            return;
        }
        const double age = remote::toDays(info.lastModified());
        QByteArray body;
        // When the times agree the body stays empty and the client goes by the returned time.
        // FilePut stores no empty body, so the two cases do not mix for files it wrote.
        if (!sameAge(age, c.param(QStringLiteral("vFileAge")).toDateTime())) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw Error(ErrorKind::Server, QStringLiteral("Cannot read the file: %1").arg(f.errorString()));
            body = f.readAll();
        }
        c.setResult(Value::dateTime(age));
        c.setOut(QStringLiteral("vFileBinary"), Value::binary(body));
    });

    // Stores a body with the caller's time; no body removes the stored file.
    server.rpc().registerHandler(service, QStringLiteral("FilePut"), [dataDir, key](CallContext &c) {
        const QString path = checkedPath(dataDir, c.session, c.string(QStringLiteral("vFileName")), key);
        const Value &stream = c.param(QStringLiteral("vFileStream"));
        const QByteArray body = stream.isNull() ? QByteArray() : stream.toBinary();
        // A null stream and an empty one both mean removal, and removing a file that is not there
        // succeeds quietly.
        if (body.isEmpty()) {
            if (QFileInfo(path).isFile() && !QFile::remove(path))
                throw Error(ErrorKind::Server, QStringLiteral("Cannot remove the stored file"));
            return;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw Error(ErrorKind::Server, QStringLiteral("Cannot create the file folder"));
        // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
        // leaves the former file as it was.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(body) != body.size() || !f.commit())
            throw Error(ErrorKind::Server, QStringLiteral("Cannot store the file: %1").arg(f.errorString()));
        QFile stored(path);
        const double age = c.param(QStringLiteral("vFileAge")).toDateTime();
        // The time is set after the commit, on the file now in place. ExistingOnly keeps this open
        // from creating an empty file, and an age of 2.0 or less leaves the time of writing.
        if (age > kEmptyAge && stored.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            stored.setFileTime(remote::fromDays(age), QFileDevice::FileModificationTime);
    });
}

} // namespace larksrv
