#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A server-connection file ("<name>.cfg" in the program folder): one zlib
// stream of four text lines, host list, channel component, port, account code.

struct TServerChannel
{
    const char *item;
    const char *key;
    int port;
};

// The channels the settings dialog offers, in the order of its box.
extern const TServerChannel ServerChannels[4];
inline constexpr int DefaultServerPort = 8035;
inline const QString ServerFileExt = QStringLiteral(".cfg");

// The proposed port of a channel key, 0 for a key that is not one of them.
int ServerChannelPort(const QString &channelKey);

// The lines of a file's inflated text: UTF-8 after a byte-order mark, the
// Chinese ANSI code page (GBK) otherwise; CR LF or LF line ends.
QStringList DecodeServerText(const QByteArray &text);
// The text as it is written: UTF-8 with a byte-order mark, every line ended by CR LF.
QByteArray EncodeServerText(const QStringList &lines);

// Inflates a whole zlib stream; a stream that is not valid raises ui::Exception.
QByteArray ZlibInflate(const QByteArray &packed);
QByteArray ZlibDeflate(const QByteArray &data);

// The lines of the file; a missing file gives an empty list, a file that is
// not a valid stream raises ui::Exception naming it.
QStringList LoadServerFile(const QString &fileName);
// Writes the lines to a temporary file beside FileName and renames it over
// the old one, so a failed write leaves the old file as it was.
void SaveServerFile(const QString &fileName, const QStringList &lines);

// Copies a server file as it is, after checking that it reads; the target
// is replaced in one step.
void CopyServerFile(const QString &source, const QString &target);

// The file for a server name typed by the user (an account code or a host
// text): the part before the first ";", trimmed, with path separators,
// control characters and leading dots made harmless, inside Folder. An empty or dot-only name
// raises ui::Exception.
QString ServerFileNameFor(const QString &folder, const QString &name);

// The connection a server box value stands for.
struct TServerTarget
{
    QString HostList;
    QString Channel;
    int Port = DefaultServerPort;
    QString Company;
};
// From a server file's lines: fewer than four lines or a third line that is
// not a positive integer raise ui::Exception.
TServerTarget ServerTargetFromLines(const QStringList &lines, const QString &fileName);
