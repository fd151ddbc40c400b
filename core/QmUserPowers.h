#pragma once
// The rights rows of a module for a user, read into a data set of the
// caller's: one row per right (PowerID, IsChecked). A module without rows is
// the manager's, who holds every right.

#include <QString>

namespace db {
class DataSet;
}
struct TLocaleBase;

// PowerType empty reads every right of the module; UserID empty is the
// logged-in user. The number of rows.
int ReadUserPowers(const QString &PowerName, const QString &PowerType, db::DataSet &Rows, const QString &UserID = {});

// The same for the account and user of a session's locale: windows read
// their rights through the session they were given.
int ReadUserPowers(const TLocaleBase &Locale, const QString &PowerName, const QString &PowerType, db::DataSet &Rows,
                   const QString &UserID = {});

// Whether the user (the logged-in one when UserID is empty) holds the right
// PowerType of the module; AutoShowErr tells him when he does not.
bool UserHasPower(const QString &PowerName, const QString &PowerType, bool AutoShowErr = false, const QString &UserID = {});
