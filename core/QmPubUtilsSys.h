#pragma once

#include <QByteArray>
#include <QString>

// Packs the content as its 4-byte little-endian size and a zlib stream;
// DecompressStream raises io::StreamError on a short or corrupt stream.
void CompressStream(QByteArray &stream);
void DecompressStream(QByteArray &stream);

// True when an existing file can be opened for reading and writing, or a
// missing one can be created (it is then left on disk, empty).
bool IsFileWritable(const QString &fileName);
void PlaySoundFile(const QString &fileName);

QString GetComputerNameStr();
qint64 GetCurrentSessionId();
QString GetSystemDrive();

// Shell folder ids, as the callers name them.
inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYMUSIC = 0x000d;
inline constexpr int CSIDL_MYVIDEO = 0x000e;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_FONTS = 0x0014;
inline constexpr int CSIDL_APPDATA = 0x001a;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROFILE = 0x0028;

// The folder for a CSIDL id without a trailing delimiter, '' when unknown.
QString GetSpecialFolder(int csidl);
QString GetSystemFolder();
double GetDiskTotalSize(const QString &path, double divisor);
double GetDiskFreeSize(const QString &path, double divisor);
