#pragma once

#include <QString>

class QTextStream;

namespace larksrv {

// Runs SQLite's integrity check on the catalogue and every account set of a
// data folder, with the server's collations and functions registered (the
// stock sqlite3 program cannot compare the account sets' text and date
// columns). Writes one line per file, "ok" or what SQLite found, to `out`;
// returns the number of files with problems, or -1 when the folder holds no
// database.
int checkDataFolder(const QString &dir, QTextStream &out);

} // namespace larksrv
