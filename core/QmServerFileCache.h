#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Files the server keeps for records (attachments, goods pictures), served
// from the account set's local cache and refreshed when the server's copy
// differs. Each routine gives the content, or nothing.

// The database service's FileGet: the server file's age for the scrambled
// name, and its content when that age differs from LocalAge.
using TFileGetHook = std::function<QDateTime(const QString &scrambledName, const QDateTime &localAge, QByteArray &content)>;
void SetServerFileGet(TFileGetHook hook);

// RelativePath uses "\" or "/"; a path that would leave the cache folder is
// refused (nothing is read or written).
std::optional<QByteArray> GetCachedServerFile(const QString &RelativePath);
std::optional<QByteArray> GetLinkFileStream(const QString &LinkGuid, int FileIndex);
std::optional<QByteArray> GetGoodsPictureStream(const QString &Hpbh, int FileIndex);
