/*
 * Gives the program its access to the system: stream packing, file, folder and disk queries, sound
 * playing, and the machine name and session id. The functions stand alone and share no state,
 * except that both disk sizes go through one scaling helper.
 */
#include "core/QmPubUtilsSys.h"

#include "core/QmPubUtilsNum.h"
#include "platform/io/ZStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <unistd.h>

void CompressStream(QByteArray &stream)
{
    stream = io::compressSized(stream);
}

void DecompressStream(QByteArray &stream)
{
    stream = io::decompressSized(stream);
}

bool IsFileWritable(const QString &fileName)
{
    QFile f(fileName);
    // WriteOnly truncates, so an existing file has to be opened ReadWrite to keep its content.
    if (f.exists())
        return f.open(QIODevice::ReadWrite);
    return f.open(QIODevice::WriteOnly);
}

void PlaySoundFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    // The first player found on the path is started and not waited for; with neither installed the
    // call does nothing.
    for (const char *player : {"paplay", "aplay"}) {
        const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!exe.isEmpty()) {
            QProcess::startDetached(exe, {fileName});
            return;
        }
    }
}

QString GetComputerNameStr()
{
    return QSysInfo::machineHostName().left(128);
}

qint64 GetCurrentSessionId()
{
    const pid_t sid = getsid(0);
    // getsid returns -1 on failure, which is reported as 0.
    return sid < 0 ? 0 : static_cast<qint64>(sid);
}

QString GetSystemDrive()
{
    return QDir::rootPath();
}

QString GetSpecialFolder(int csidl)
{
    auto std = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: return std(QStandardPaths::DesktopLocation);
    case CSIDL_PERSONAL: return std(QStandardPaths::DocumentsLocation);
    case CSIDL_MYMUSIC: return std(QStandardPaths::MusicLocation);
    case CSIDL_MYVIDEO: return std(QStandardPaths::MoviesLocation);
    case CSIDL_MYPICTURES: return std(QStandardPaths::PicturesLocation);
    case CSIDL_FONTS: return std(QStandardPaths::FontsLocation);
    // The generic locations are shared by all programs of the user, so no application name is part
    // of the path.
    case CSIDL_APPDATA: return std(QStandardPaths::GenericConfigLocation);
    case CSIDL_LOCAL_APPDATA: return std(QStandardPaths::GenericDataLocation);
    case CSIDL_PROFILE: return QDir::homePath();
    // The system-wide ids have no matching Qt location and map to fixed Unix paths.
    case CSIDL_COMMON_APPDATA: return QStringLiteral("/var/lib");
    case CSIDL_WINDOWS: return QStringLiteral("/etc");
    case CSIDL_SYSTEM: return QStringLiteral("/usr/bin");
    case CSIDL_PROGRAM_FILES: return QStringLiteral("/opt");
    default: return {};
    }
}

QString GetSystemFolder()
{
    return GetSpecialFolder(CSIDL_SYSTEM);
}

namespace {
double scaled(qint64 bytes, double divisor)
{
    // QStorageInfo reports an unknown size as -1.
    if (bytes < 0)
        return 0;
    // The divisor picks the unit: 1610612736 bytes with 1073741824 give 1.5. A divisor of 0
    // returns the plain byte count.
    return divisor != 0 ? RoundDec(static_cast<double>(bytes) / divisor, 2) : static_cast<double>(bytes);
}
} // namespace

double GetDiskTotalSize(const QString &path, double divisor)
{
    const QStorageInfo s(path);
    return s.isValid() ? scaled(s.bytesTotal(), divisor) : 0;
}

double GetDiskFreeSize(const QString &path, double divisor)
{
    const QStorageInfo s(path);
    // bytesAvailable is what the current user may still use, which can be less than all free
    // space.
    return s.isValid() ? scaled(s.bytesAvailable(), divisor) : 0;
}
