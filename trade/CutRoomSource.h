#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/FieldHandle.h"

#include <QDate>
#include <QString>

// The cutting-room database the purchase order takes cutting bills from. It
// lies outside the account set: a settings file in the program folder
// ("DF.UDL") names its driver and database, and its rows are read through
// Qt's SQL drivers (SQLite, PostgreSQL or ODBC, as installed), never through
// the application server.
//
//   [Connection]
//   Driver=QSQLITE         the Qt driver
//   Database=cut.db        a file name is taken from the program folder
//   HostName= Port= UserName= Password=
//   Query=SELECT ...       the cutting bills' rows (a default reads CutBill)
namespace cutroom {

// A cutting bill's row as Rows gives it.
struct Row
{
    fields::Text fCutBillNo{"fCutBillNo"};
    fields::Text fItemNo{"fItemNo"};
    fields::Text fColor{"fColor"};
    fields::Text fSize{"fSize"};
    fields::Num fQty{"fQty"};
    fields::Text fBedNo{"fBedNo"};
    fields::Date fMDate{"fMDate"};

    auto all() { return std::tie(fCutBillNo, fItemNo, fColor, fSize, fQty, fBedNo, fMDate); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The settings file of the program folder.
QString SettingsFile(const QString &appPath);
// The query of the cutting bills the settings file names.
QString Query(const QString &settingsFile);

// The cutting-bill rows (fCutBillNo, fItemNo, fColor, fSize, fQty, fBedNo,
// fMDate) of Sql whose date lies in [From, To] and, when BedNo is not empty,
// of that lay. A database that cannot be opened or read raises the error
// with the connection's name; nothing is read then.
db::DataPacket Rows(const QString &settingsFile, const QString &sql, const QDate &from, const QDate &to,
                    const QString &bedNo);

}  // namespace cutroom
