#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class TDataSetQm;
namespace db {
class DataSet;
}

// Files attached to records (table QmFileEx): the server keeps the body under
// the scrambled relative name "folder + IdenGuid + FileName", each
// workstation a copy of it under the account's cache folder.

// The folder of a file added on Day: "Other Files\2026\202612\".
QString AttachedFileFolder(const QDateTime &Day);
// The relative name of a row's file; an empty FilePath means "Other Files\".
QString AttachedFileName(const QString &FilePath, const QString &IdenGuid, const QString &FileName);
// A name this system will not store or open: a program or script by its
// extension (.exe .com .bat .cmd, shell scripts, desktop entries), a parent
// step ("..") or a path instead of a plain name.
bool AttachedFileBlocked(const QString &FileName);
// The cache copy of a relative name, or nothing for a name that would leave
// the cache folder.
std::optional<QString> AttachedFileCachePath(const QString &RelativeName);
// Fetches the file through the cache (the server sends the body only when
// its time differs from the copy's): the cache path, or nothing when the
// file is on neither side.
std::optional<QString> AttachedFileFetch(const QString &RelativeName);
// Copies Source into the cache and sends it with its last-write time.
void AttachedFilePut(const QString &RelativeName, const QString &Source);
// Removes the stored body (an empty put).
void AttachedFileRemove(const QString &RelativeName);

// The relative name of the current row of a QmFileEx data set.
QString AttachedFileOfRow(const db::DataSet &Rows);
// Stores File as a new row (Append) or as the current row's file: a blocked
// name is refused before anything changes; the old body goes, the row takes
// the name, the folder of today and, when its title only repeated the old
// name, the new name as title; it is applied, then the body is sent.
void AttachedFileStore(TDataSetQm &Rows, const QString &File, bool Append);
// The cache copy of the current row's file, fetched when needed; a blocked
// name is refused before anything is fetched.
std::optional<QString> AttachedFileFetchRow(const db::DataSet &Rows);
