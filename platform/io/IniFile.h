#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace io {

// Raised when an ini file cannot be written or a key or value cannot be stored
// in the line format (line breaks, a key with "=").
class IniError : public std::runtime_error
{
public:
    explicit IniError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// A Windows-style ini file that goes to disk on every call: each read sees the
// file as it is now and each write replaces it at once. Section and key names
// compare without regard to case; values are kept exactly as written (no
// trimming, no quote stripping, no list splitting), so texts such as
// "800,600" or a quoted font description come back unchanged. UTF-8 on disk.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString &fileName() const { return m_fileName; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

private:
    struct Lines;
    Lines load() const;
    void save(const Lines &lines) const;

    QString m_fileName;
};

} // namespace io
