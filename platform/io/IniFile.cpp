/*
 * Reads and edits an ini file as a list of lines, so comments, blank lines and order survive a
 * write. Reads and writes load the file anew, and a change is made in the lines before the whole
 * file is saved. Lookups run from section to key: findSection() gives the header's index and
 * findKey() searches from there to the next header, with -1 meaning not found in both. Names match
 * without regard to case, and the first match wins.
 */
#include "platform/io/IniFile.h"

#include "platform/io/Gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace io {

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isKeyLine(const QString &line, QString *key = nullptr, QString *value = nullptr)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'['))
        return false;
    // The first "=" divides the line, so "a=b=c" is key "a" with value "b=c". The value keeps its
    // spaces: "k = v" gives " v".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    if (key)
        *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct IniFile::Lines
{
    bool bom = false;
    bool crlf = false;
    QStringList lines;

    // Index of the section header, -1 when the section is missing.
    qsizetype findSection(const QString &section) const
    {
        QString name;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (isSectionLine(lines[i], &name) && sameName(name, section.trimmed()))
                return i;
        return -1;
    }

    // One past the last line that belongs to the section starting at header.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < lines.size() && !isSectionLine(lines[i]))
            ++i;
        return i;
    }

    qsizetype findKey(qsizetype header, const QString &key) const
    {
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        QString k;
        for (qsizetype i = header + 1; i < end; ++i)
            if (isKeyLine(lines[i], &k) && sameName(k, key.trimmed()))
                return i;
        return -1;
    }
};

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {}

IniFile::Lines IniFile::load() const
{
    Lines result;
    QFile f(m_fileName);
    // A file that cannot be opened counts as empty: reads give their defaults, and a write starts
    // from no lines.
    if (!f.open(QIODevice::ReadOnly))
        return result;
    QByteArray data = f.readAll();
    if (data.startsWith(kBom)) {
        result.bom = true;
        data.remove(0, kBom.size());
    }
    // One CRLF anywhere makes save() end all lines with CRLF.
    result.crlf = data.contains("\r\n");
    // Files written by older Windows installations are GBK; reading them as
    // such keeps their texts when the next write stores the file as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder works lazily: storing into a QString is what decodes, and hasError() tells
    // nothing about the data before that.
    QString text = utf8(data);
    if (utf8.hasError())
        text = fromGbk(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.lines = text.split(u'\n');
    // A final line break leaves one empty piece that is not a line of the file.
    if (!result.lines.isEmpty() && result.lines.last().isEmpty())
        result.lines.removeLast();
    return result;
}

void IniFile::save(const Lines &lines) const
{
    const QString eol = lines.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray data;
    if (lines.bom)
        data += kBom;
    // The last line gets a line break too, even if the file had none.
    for (const QString &line : lines.lines)
        data += (line + eol).toUtf8();

    QSaveFile f(m_fileName);
    // A file in a folder we may not create files in can still be rewritten in place.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        throw IniError(QStringLiteral("Unable to write to %1: %2").arg(m_fileName, f.errorString()));
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Lines l = load();
    const qsizetype i = l.findKey(l.findSection(section), key);
    if (i < 0)
        return defaultValue;
    QString value;
    isKeyLine(l.lines[i], nullptr, &value);
    return value;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString s = readString(section, key).trimmed();
    if (s.isEmpty())
        return defaultValue;
    bool ok = false;
    // Hex is accepted as "$1F" or "0x1F", both 31. Text that is no number or does not fit an int,
    // such as "$FFFFFFFF", gives the default.
    const int v = (s.startsWith(u'$') || s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
                      ? s.mid(s.startsWith(u'$') ? 1 : 2).toInt(&ok, 16)
                      : s.toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any number but 0 is true; a word such as "true" is no number and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString s = section.trimmed();
    const QString k = key.trimmed();
    // The checks come before load(), so a refused write leaves the file untouched.
    if (s.isEmpty() || s.contains(u']') || s.contains(u'\n') || s.contains(u'\r'))
        throw IniError(QStringLiteral("Invalid ini section name \"%1\"").arg(section));
    // A key with "=" would be cut short when read back, and one starting with ";" or "[" would not
    // be read as a key.
    if (k.isEmpty() || k.contains(u'=') || k.contains(u'\n') || k.contains(u'\r') || k.startsWith(u';')
        || k.startsWith(u'['))
        throw IniError(QStringLiteral("Invalid ini key \"%1\"").arg(key));
    // A line break would turn the rest of the value into lines of their own.
    if (value.contains(u'\n') || value.contains(u'\r'))
        throw IniError(QStringLiteral("An ini value cannot hold a line break (key \"%1\")").arg(key));

    Lines l = load();
    qsizetype header = l.findSection(s);
    if (header < 0) {
        if (!l.lines.isEmpty() && !l.lines.last().trimmed().isEmpty())
            l.lines.append(QString());
        l.lines.append(u'[' + s + u']');
        l.lines.append(k + u'=' + value);
    } else if (const qsizetype i = l.findKey(header, k); i >= 0) {
        // The key keeps the spelling in the file: writing "PORT" over "Port=1" leaves "Port=" and
        // the new value.
        QString oldKey;
        isKeyLine(l.lines[i], &oldKey);
        l.lines[i] = oldKey + u'=' + value;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        qsizetype at = l.sectionEnd(header);
        // With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, the position
        // goes from 3 to 2. It stops just after the header, where an empty section takes its first
        // key.
        while (at > header + 1 && l.lines[at - 1].trimmed().isEmpty())
            --at;
        l.lines.insert(at, k + u'=' + value);
    }
    save(l);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return load().findSection(section) >= 0;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Lines l = load();
    // A key with nothing after "=" counts as present.
    return l.findKey(l.findSection(section), key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList result;
    QString name;
    // The loop's reference to the member keeps the temporary from load() alive until the loop
    // ends.
    for (const QString &line : load().lines)
        if (isSectionLine(line, &name))
            result.append(name);
    return result;
}

QStringList IniFile::keys(const QString &section) const
{
    const Lines l = load();
    const qsizetype header = l.findSection(section);
    QStringList result;
    if (header < 0)
        return result;
    QString key;
    // Keys come in file order, a repeated one listed each time, although reads use the first.
    for (qsizetype i = header + 1, end = l.sectionEnd(header); i < end; ++i)
        if (isKeyLine(l.lines[i], &key))
            result.append(key);
    return result;
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Lines l = load();
    const qsizetype i = l.findKey(l.findSection(section), key);
    // Nothing to delete means no save, so the file is neither rewritten nor created.
    if (i < 0)
        return;
    l.lines.removeAt(i);
    save(l);
}

void IniFile::eraseSection(const QString &section)
{
    Lines l = load();
    const qsizetype header = l.findSection(section);
    if (header < 0)
        return;
    // Takes the comments and blank lines up to the next header along; a later section of the same
    // name stays.
    l.lines.remove(header, l.sectionEnd(header) - header);
    save(l);
}

} // namespace io
