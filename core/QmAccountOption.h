#pragma once

#include <QString>

namespace db {
class DataSet;
}
class TDataSetQm;
class TQmSession;

// Options of the account set (table QmAccountOption), answered from the data
// module's cache SqlAccountOption. UserID '' addresses the account-wide row;
// a per-user request never falls back to it. A missing option or a value that
// does not convert gives the caller's default.
QString GetOptionStr(const QString &OptionName, const QString &UserID = {}, const QString &Default = {});
int GetOptionInt(const QString &OptionName, const QString &UserID = {}, int Default = 0);
double GetOptionFloat(const QString &OptionName, const QString &UserID = {}, double Default = 0.0);
// True for "1" or "True" in any case; every other non-empty text is False.
bool GetOptionBool(const QString &OptionName, const QString &UserID = {}, bool Default = false);

// Saves the option through dbo.SaveAccountOption, then writes it into the
// cache, where it is visible at once. A server error leaves the cache alone.
void SetOption(const QString &OptionName, const QString &OptionValue, const QString &UserID = {});

// The cached option rows into a session snapshot.
void CopyAccountOptions(TQmSession &session);

// The saved sort of a dataset: option "<owner>.<dataset>.Sort".
QString GetDataSetSortOption(const db::DataSet *DataSet);

// The SQL of the dataset's query set (QmDBSetInfo.DBSQL); '' for no alias or row.
QString GetDBSetSQL(const TDataSetQm *DataSet);

// One entry of the server's operation log; nothing before an account set is
// chosen or while offline.
void WriteSysLog(const QString &LogDesc, const QString &LogType = {}, const QString &LogModule = {},
                 const QString &BillNo = {}, const QString &LinkGuid = {});

// The conversions of the option texts (exposed for their tests).
namespace qmoption {
int toInt(const QString &text, int Default);
double toFloat(const QString &text, double Default);
bool toBool(const QString &text, bool Default);
} // namespace qmoption
