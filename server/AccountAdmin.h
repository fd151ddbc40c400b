#pragma once

#include <QString>

class QDir;

namespace larksrv {

class LarkServer;

// The account-set administration of the database-administration service:
// backup, restore and drop. Each checks the user's manager right in the
// account set of the session itself, whatever the client has checked.
//
// Backup and restore answer an empty text on success and the reason of the
// failure otherwise. Their files live in the "Backup" folder of the data
// folder: only the file name the client sends is used.
void registerAccountAdmin(LarkServer &server);

// Whether the user is an administrator, or holds "acOpen" of the user
// manager, in that account set.
bool hasManagerRight(const QDir &dataDir, const QString &accountSet, const QString &userId);

// The backup folder of a data folder.
QString backupFolder(const QString &dataDir);

// Copies the account set's file to Target through SQLite's online backup, so
// that other sessions keep working; an empty text on success.
QString backupAccountFile(const QString &source, const QString &target);
// Replaces the live account-set file's contents with the backup's, the same
// way; the backup must be an account set (it has the user table).
QString restoreAccountFile(const QString &backup, const QString &live);

} // namespace larksrv
