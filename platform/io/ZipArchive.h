#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

namespace io {

class ZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ZipEntry
{
    QString name;
    QByteArray data;
};

// Writes the entries, deflated, in their order into a new archive; an
// existing file of that name is replaced only once the archive is complete.
void writeZipArchive(const QString &path, const std::vector<ZipEntry> &entries);

// The entries of an archive in archive order, folders left out. Names come
// as the archive holds them: a caller that writes them anywhere checks them.
// An entry larger than maxEntrySize is refused rather than read into memory.
std::vector<ZipEntry> readZipArchive(const QString &path, qint64 maxEntrySize = qint64(1) << 30);

} // namespace io
