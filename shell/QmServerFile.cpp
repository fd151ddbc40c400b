/*
 * Reads, writes, copies and names server-connection files. Loading runs from the file's bytes
 * through ZlibInflate to DecodeServerText, and saving runs the opposite way through
 * EncodeServerText and ZlibDeflate to writeAtomically. ServerTargetFromLines then turns the loaded
 * lines into a checked connection. Failures are raised through fail as ui::Exception with a
 * Chinese and an English text, and LoadServerFile adds the file name to those from decoding.
 */
#include "shell/QmServerFile.h"

#include "core/QmMessages.h"
#include "platform/io/Gbk.h"
#include "platform/ui/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zlib.h>

// The key is what gets stored in the file and looked up by ServerChannelPort; the item text is
// only for display. The first row is also the fallback of the settings dialog for an unknown key.
const TServerChannel ServerChannels[4] = {
    {"SuperTCP协议[Syna]推荐", "ROSynaSuperTCPChannel", 8035},
    {"SuperTCP协议[Indy]", "ROSuperTCPChannel", 8025},
    {"标准TCP协议", "ROIndyTCPChannel", 8020},
    {"Http协议", "ROIndyHTTPChannel", 8029},
};

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);

[[noreturn]] void fail(const QString &zh, const QString &en)
{
    throw ui::Exception(LangStr(zh, en));
}

} // namespace

int ServerChannelPort(const QString &channelKey)
{
    for (const TServerChannel &c : ServerChannels)
        if (channelKey == QLatin1String(c.key))
            return c.port;
    return 0;
}

QStringList DecodeServerText(const QByteArray &text)
{
    // The mark is three bytes long and is cut off before decoding, otherwise it would become part
    // of the host line.
    const QString s = text.startsWith(kUtf8Bom) ? QString::fromUtf8(text.mid(3)) : io::fromGbk(text);
    QStringList lines = s.split(u'\n');
    // The last line ends with its line break, which leaves an empty string at the end.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Only one CR is taken from each line end, so "a\r\nb\n" gives "a" and "b", while empty lines
    // in the middle stay and keep the later positions right.
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

QByteArray EncodeServerText(const QStringList &lines)
{
    QByteArray out = kUtf8Bom;
    for (const QString &l : lines)
        out += l.toUtf8() + "\r\n";
    return out;
}

QByteArray ZlibInflate(const QByteArray &packed)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        fail(QStringLiteral("无法初始化解压缩"), QStringLiteral("Cannot start decompression"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    QByteArray out;
    char buffer[16384];
    int rc = Z_OK;
    // Each pass yields up to 16384 bytes. A full buffer may mean that more output is waiting even
    // with all input consumed, hence the avail_out test. A truncated stream leaves the loop with
    // Z_OK or an error code, never Z_STREAM_END, and is rejected below.
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buffer);
        zs.avail_out = sizeof buffer;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buffer, qsizetype(sizeof buffer - zs.avail_out));
    } while (rc == Z_OK && (zs.avail_in > 0 || zs.avail_out == 0));
    const QString reason = zs.msg ? QString::fromLatin1(zs.msg) : QStringLiteral("incomplete stream");
    // The zlib state is released before fail can throw.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        fail(QStringLiteral("数据解压缩错误: ") + reason, QStringLiteral("Decompression error: ") + reason);
    return out;
}

QByteArray ZlibDeflate(const QByteArray &data)
{
    // compressBound gives the worst-case size for the buffer; compress2 replaces it with the real
    // length, to which the array is then cut.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        fail(QStringLiteral("数据压缩错误"), QStringLiteral("Compression error"));
    out.resize(qsizetype(size));
    return out;
}

QStringList LoadServerFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取文件 %1: %2").arg(fileName, f.errorString()),
             QStringLiteral("Cannot read %1: %2").arg(fileName, f.errorString()));
    try {
        return DecodeServerText(ZlibInflate(f.readAll()));
    } catch (const ui::Exception &e) {
        fail(QStringLiteral("服务器连接文件 %1 无效: %2").arg(fileName, e.message()),
             QStringLiteral("The server file %1 is not valid: %2").arg(fileName, e.message()));
    }
}

namespace {

// The tests run in order, so commit is reached only after a successful write. Without a commit
// QSaveFile discards its temporary file and the target stays untouched.
void writeAtomically(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        fail(QStringLiteral("无法写入文件 %1: %2").arg(fileName, f.errorString()),
             QStringLiteral("Cannot write %1: %2").arg(fileName, f.errorString()));
}

} // namespace

void SaveServerFile(const QString &fileName, const QStringList &lines)
{
    writeAtomically(fileName, ZlibDeflate(EncodeServerText(lines)));
}

void CopyServerFile(const QString &source, const QString &target)
{
    // Called only for its exception on bad content. A missing source passes here with an empty
    // list and is reported by the open below. The raw bytes are copied, so the text keeps its
    // encoding.
    LoadServerFile(source);
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("无法读取文件 %1: %2").arg(source, f.errorString()),
             QStringLiteral("Cannot read %1: %2").arg(source, f.errorString()));
    writeAtomically(target, f.readAll());
}

QString ServerFileNameFor(const QString &folder, const QString &name)
{
    // For example "../srv;b" becomes "../srv", then ".._srv", and with its leading dots replaced
    // "___srv", giving "___srv.cfg" in the folder.
    QString base = name.section(u';', 0, 0).trimmed();
    for (QChar &c : base)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            c = u'_';
    const bool dotsOnly = !base.isEmpty() && base.count(u'.') == base.size();
    if (base.isEmpty() || dotsOnly)
        fail(QStringLiteral("服务器名称无效: %1").arg(name), QStringLiteral("Not a valid server name: %1").arg(name));
    // A hidden file would drop out of the server list.
    for (qsizetype i = 0; i < base.size() && base[i] == u'.'; ++i)
        base[i] = u'_';
    return QDir(folder).filePath(base + ServerFileExt);
}

TServerTarget ServerTargetFromLines(const QStringList &lines, const QString &fileName)
{
    // ok stays false when there are fewer than four lines, so an empty list from a missing file
    // fails the same test as a malformed port.
    bool ok = false;
    const int port = lines.size() >= 4 ? lines[2].trimmed().toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535)
        fail(QStringLiteral("服务器连接文件 %1 格式不正确").arg(fileName),
             QStringLiteral("The server file %1 is not in the expected format").arg(fileName));
    return {lines[0].trimmed(), lines[1].trimmed(), port, lines[3]};
}
