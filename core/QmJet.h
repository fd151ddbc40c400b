#pragma once

#include "platform/db/ClientDataSet.h"

#include <QString>

#include <functional>
#include <memory>

class TDataSetQm;
struct sqlite3;
namespace io {
class TableSource;
}

// Workbooks, delimited text and Access files as tables. The connection string
// keeps the form the import code has always built ("Provider=...;Data
// Source=...;Extended Properties=\"Excel 8.0;IMEX=1;HDR=YES\"..."); our
// readers of platform/io stand behind the provider name.
// Where a file name comes from: the program's dialogs, unless the one who
// asks was given answers (a test, a script). Empty: the choice was cancelled.
struct TQmFileChoice
{
    std::function<QString(const QString &filter)> open;
    std::function<QString(const QString &proposed)> save;

    QString Open(const QString &filter) const;
    QString Save(const QString &proposed, const QString &filter) const;
};

class TQmFileConnection
{
public:
    TQmFileConnection();
    ~TQmFileConnection();
    QString ConnectionString;
    bool LoginPrompt = true;
    // Asked for the file when the caller names none.
    TQmFileChoice FileChoice;

    // The file (workbook, Access file) or folder (text) of the connection string.
    QString DataSource() const;
    bool IsText() const;
    bool HasHeader() const;
    // Sheets of a workbook, tables of an Access file, text files of a folder.
    QStringList GetTableNames();
    // Runs the SELECT subset of the readers on the source; throws io::TableError.
    db::DataPacket Query(const QString &sql);
    void Close();

private:
    io::TableSource &source(const QString &table);
    std::unique_ptr<io::TableSource> m_source;
    QString m_sourceKey;
};

// The rows a SELECT of a file connection returns.
class TQmFileDataSet : public db::ClientDataSet
{
public:
    TQmFileConnection *Connection = nullptr;
    // Reads the rows of CommandText through the connection and opens them.
    void OpenSource();
};

extern const QString QmExcelTextFilter;

QString GetJetProvider();
void SetJetExcelImportMode();
QString OpenExcelOrTextFile(TQmFileConnection &Connection, TQmFileDataSet *DataSet, const QString &FileName,
                            bool HasHeader);
// A new, empty database file. No library writes Access files here: the file
// is an SQLite database, which TQmJet opens and runs commands on.
void CreateJetDatabase(const QString &FileName);
QString BuildCreateTableSQL(db::DataSet &DataSet, const QString &TableName, bool ForAccess, const QString &Collation);
// The same statement without touching the clipboard, for the program's own tables.
QString CreateTableText(db::DataSet &DataSet, const QString &TableName, bool ForAccess, const QString &Collation);

// A connection to a database file made by CreateJetDatabase (SQLite), or an
// Access file, which is read only.
class TQmJet
{
public:
    explicit TQmJet(const QString &vFileName);
    ~TQmJet();
    TQmJet(const TQmJet &) = delete;
    TQmJet &operator=(const TQmJet &) = delete;

    void Execute(const QString &vCommandText);
    // Appends every row of Rows to the table, column by field name; all or none.
    void Append(const QString &vTableName, db::DataSet &Rows);
    db::DataPacket Open(const QString &vCommandText);

private:
    QString m_fileName;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<io::TableSource> m_access;
};
