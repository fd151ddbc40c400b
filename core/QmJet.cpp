/*
 * Reads workbooks, delimited text and Access files as tables, and makes and fills SQLite database
 * files. For an import, OpenExcelOrTextFile writes the connection string and the SELECT, then
 * TQmFileDataSet::OpenSource runs it through Query, which gets its reader from source().
 * DataSource, IsText and HasHeader parse that string anew at each call, so a change to it takes
 * effect at once. For an export, CreateJetDatabase makes the file, then TQmJet::Execute can run
 * the Access form of CreateTableText and Append adds the rows.
 */
#include "core/QmJet.h"

#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "platform/io/TableSource.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <sqlite3.h>


const QString QmExcelTextFilter = QStringLiteral("Excel&Text File(*.xls;*.xlsx;*.txt;*.csv)|*.xls;*.xlsx;*.txt;*.csv");

namespace {

// "description|pattern|..." as the file dialogs of Qt take it.
QString qtFilter(const QString &filter)
{
    // The parts go in twos, description then patterns, and an odd last part is dropped:
    // "A&B|*.xls;*.txt" becomes "A&&B (*.xls *.txt)".
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString d = parts[i];
        d.replace(u'&', QStringLiteral("&&"));
        out << QStringLiteral("%1 (%2)").arg(d, QString(parts[i + 1]).replace(u';', u' '));
    }
    return out.join(QStringLiteral(";;"));
}

// Finds key at the start or after a semicolon, in any letter case. A value in double quotes may
// hold semicolons, which keeps "Excel 8.0;IMEX=1;HDR=YES" in one piece; the quotes are then cut
// off. A key that is not there gives an empty string.
QString property(const QString &connectionString, const QString &key)
{
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(\"[^\"]*\"|[^;]*)").arg(QRegularExpression::escape(key)),
                                QRegularExpression::CaseInsensitiveOption);
    QString v = re.match(connectionString).captured(1);
    if (v.startsWith(u'"'))
        v = v.mid(1, v.size() - 2);
    return v;
}

bool isWorkbook(const QString &file)
{
    return QFileInfo(file).suffix().startsWith(QStringLiteral("xls"), Qt::CaseInsensitive);
}

// The length is given because the last of the 16 bytes is a zero, which would otherwise end the
// string. A file that is missing, unreadable or shorter gives false.
bool isSqliteFile(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

}  // namespace

QString TQmFileChoice::Open(const QString &filter) const
{
    if (open)
        return open(filter);
    return QFileDialog::getOpenFileName(ApplicationMainForm(), QString(), QString(), qtFilter(filter));
}

QString TQmFileChoice::Save(const QString &proposed, const QString &filter) const
{
    if (save)
        return save(proposed);
    return QFileDialog::getSaveFileName(ApplicationMainForm(), QString(), proposed, qtFilter(filter));
}

// ---- connection ----

TQmFileConnection::TQmFileConnection() = default;
TQmFileConnection::~TQmFileConnection() = default;

// Forgets the reader and its key, so the next query opens the file again and sees what has changed
// in it.
void TQmFileConnection::Close()
{
    m_source.reset();
    m_sourceKey.clear();
}

QString TQmFileConnection::DataSource() const
{
    return property(ConnectionString, QStringLiteral("Data Source"));
}

bool TQmFileConnection::IsText() const
{
    return property(ConnectionString, QStringLiteral("Extended Properties")).startsWith(QStringLiteral("Text"), Qt::CaseInsensitive);
}

// A string without HDR counts as having a header; only HDR=NO turns it off.
bool TQmFileConnection::HasHeader() const
{
    const QString ext = property(ConnectionString, QStringLiteral("Extended Properties"));
    return !ext.contains(QStringLiteral("HDR=NO"), Qt::CaseInsensitive);
}

// Keeps one open reader and reuses it while path and connection string stay the same. In a text
// folder each file is a source of its own, so going to another file replaces the reader. The
// returned reference is good until the next replacement or Close().
io::TableSource &TQmFileConnection::source(const QString &table)
{
    const QString path = IsText() ? QDir(DataSource()).filePath(table) : DataSource();
    const QString key = path + u'|' + ConnectionString;
    if (!m_source || key != m_sourceKey) {
        io::SourceOptions options;
        options.header = HasHeader();
        // Opened before the key is stored: if this throws, the old reader and its old key still
        // belong together.
        m_source = IsText() ? io::openTextTable(path, options) : io::openTableSource(path, options);
        m_sourceKey = key;
    }
    return *m_source;
}

QStringList TQmFileConnection::GetTableNames()
{
    if (IsText()) {
        QStringList names;
        for (const QFileInfo &fi : QDir(DataSource()).entryInfoList({QStringLiteral("*.txt"), QStringLiteral("*.csv")}, QDir::Files))
            names << fi.fileName();
        return names;
    }
    return source(QString()).tableNames();
}

// The name after the first FROM is picked out because a text source needs it to find its file; the
// reader gets the whole statement. Brackets allow spaces in a name: "[My Sheet$]" gives "My
// Sheet$".
db::DataPacket TQmFileConnection::Query(const QString &sql)
{
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\[[^\\]]+\\]|\\S+)"), QRegularExpression::CaseInsensitiveOption);
    QString table = from.match(sql).captured(1);
    if (table.startsWith(u'['))
        table = table.mid(1, table.size() - 2);
    return io::queryTable(source(table), sql);
}

void TQmFileDataSet::OpenSource()
{
    if (!Connection)
        throw db::DataSetError(QStringLiteral("The dataset has no connection"));
    SetData(Connection->Query(CommandText));
}

// ---- Part routines ----

QString GetJetProvider()
{
    // Our readers answer for the newest provider name.
    return QStringLiteral("Microsoft.ACE.OLEDB.12.0");
}

// Sets the mode of the readers themselves, not of one connection, so it stays in force after the
// import that asked for it.
void SetJetExcelImportMode()
{
    io::readerMode().typeGuessRows = 1;
    io::readerMode().mixedAsText = true;
}

// Returns the file used, or an empty string when the choice was cancelled, with Connection and
// DataSet left untouched. DataSet may be null; otherwise it is only prepared, and OpenSource()
// still has to read the rows through Connection, which must live until then.
QString OpenExcelOrTextFile(TQmFileConnection &Connection, TQmFileDataSet *DataSet, const QString &FileName, bool HasHeader)
{
    QString result = FileName;
    if (result.isEmpty()) {
        result = Connection.FileChoice.Open(QmExcelTextFilter).trimmed();
        if (result.isEmpty())
            return {};
    }
    const bool excel = isWorkbook(result);
    const QFileInfo info(result);
    QFile::remove(info.dir().filePath(QStringLiteral("Schema.ini")));
    // HasHeader counts for text only; a workbook is read with a header row in any case.
    const QString hdr = excel || HasHeader ? QStringLiteral("YES") : QStringLiteral("NO");
    Connection.Close();
    Connection.LoginPrompt = false;
    // A workbook is its own source, while text takes the folder as source and the file as table:
    // /data/a.csv gives Data Source=/data and SELECT * FROM [a.csv]. The extended properties stand
    // in quotes because they hold semicolons.
    Connection.ConnectionString = QStringLiteral("Provider=") + GetJetProvider() + QStringLiteral(";Data Source=")
                                  + (excel ? result : info.absolutePath()) + QStringLiteral(";Extended Properties=\"")
                                  + (excel ? QStringLiteral("Excel 8.0") : QStringLiteral("Text")) + QStringLiteral(";IMEX=1;HDR=")
                                  + hdr + QStringLiteral("\";Persist Security Info=False");
    SetJetExcelImportMode();
    if (DataSet) {
        const QString table = excel ? Connection.GetTableNames().value(0) : info.fileName();
        DataSet->Connection = &Connection;
        DataSet->CommandText = QStringLiteral("SELECT * FROM [") + table + u']';
    }
    return result;
}

// An existing file of this name is deleted first, with all it holds. The statement that forces the
// first page matters to TQmJet too: it knows an SQLite file by its first bytes and would take an
// empty one for an Access file.
void CreateJetDatabase(const QString &FileName)
{
    QFile::remove(FileName);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(FileName).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // An empty SQLite file is written only with its first page.
    const int rc2 = rc == SQLITE_OK ? sqlite3_exec(db, "PRAGMA user_version=1", nullptr, nullptr, nullptr) : rc;
    // The text belongs to the handle, so it is copied before the close. A failed open can leave a
    // handle too, and closing null does nothing.
    const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    sqlite3_close(db);
    if (rc2 != SQLITE_OK)
        RaiseMsg(QStringLiteral("The database %1 cannot be created: %2").arg(FileName, error));
}

QString BuildCreateTableSQL(db::DataSet &DataSet, const QString &TableName, bool ForAccess, const QString &Collation)
{
    const QString result = CreateTableText(DataSet, TableName, ForAccess, Collation);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(result);
    return result;
}

// Builds one column line for each field, in field order. TableName goes in as given, so a name
// that needs brackets must bring them. ForAccess picks the Access type names; otherwise NOT NULL
// and the filegroup are added for SQL Server.
QString CreateTableText(db::DataSet &DataSet, const QString &TableName, bool ForAccess, const QString &Collation)
{
    QStringList columns;
    QString type;
    for (int i = 0; i < DataSet.FieldCount(); ++i) {
        const db::Field &f = DataSet.fieldAt(i);
        const bool idenCol = f.fieldName().compare(QStringLiteral("IdenCol"), Qt::CaseInsensitive) == 0;
        const bool text = f.dataType() == db::FieldType::String || f.dataType() == db::FieldType::WideString;
        switch (f.dataType()) {
        case db::FieldType::String:
        case db::FieldType::WideString:
            // For Access, size 100 still gives Char(100), while 101 gives Text.
            type = ForAccess ? (f.size() > 100 ? QStringLiteral("Text") : QStringLiteral("Char(%1)").arg(f.size()))
                             : QStringLiteral("[nvarchar](%1)").arg(f.size());
            break;
        case db::FieldType::Smallint:
            type = QStringLiteral("smallint");
            break;
        case db::FieldType::Integer:
        case db::FieldType::AutoInc:
            // TQmJet::Execute searches for this very wording and puts the SQLite form in its
            // place, so the two must change together.
            type = idenCol ? QStringLiteral("Autoincrement(1,1) Primary Key") : QStringLiteral("Int");
            break;
        case db::FieldType::Largeint:
            type = QStringLiteral("bigint");
            break;
        case db::FieldType::Boolean:
            type = QStringLiteral("bit");
            break;
        case db::FieldType::Float:
            type = QStringLiteral("Float");
            break;
        case db::FieldType::Currency:
            type = ForAccess ? QStringLiteral("CURRENCY") : QStringLiteral("[numeric](%1, %2)").arg(f.precision() > 0 ? f.precision() : 19).arg(2);
            break;
        case db::FieldType::BCD:
        case db::FieldType::FMTBcd:
            // The size holds the decimals here: with two, Access gets CURRENCY, otherwise Float.
            // SQL Server with precision 18 and size 4 gets numeric(18, 4).
            type = ForAccess ? (f.size() == 2 ? QStringLiteral("CURRENCY") : QStringLiteral("Float"))
                             : QStringLiteral("numeric(%1, %2)").arg(f.precision()).arg(f.size());
            break;
        case db::FieldType::Date:
        case db::FieldType::Time:
        case db::FieldType::DateTime:
            type = QStringLiteral("datetime");
            break;
        case db::FieldType::Guid:
            type = QStringLiteral("uniqueidentifier");
            break;
        case db::FieldType::Memo:
        case db::FieldType::WideMemo:
            type = ForAccess ? QStringLiteral("Memo") : QStringLiteral("[nvarchar](max)");
            break;
        case db::FieldType::Blob:
            type = ForAccess ? QStringLiteral("LongBinary") : QStringLiteral("[varbinary](max)");
            break;
        default:
            break;  // keeps the previous column's type
        }
        QString col = QStringLiteral("\t[") + f.fieldName() + QStringLiteral("] ") + type;
        if (text && !Collation.isEmpty())
            col += QStringLiteral(" Collate ") + Collation;
        // Outside Access each column is NOT NULL, except a Guid column with a name other than
        // IdenGuid.
        if (!ForAccess
            && !(f.dataType() == db::FieldType::Guid && f.fieldName().compare(QStringLiteral("IdenGuid"), Qt::CaseInsensitive) != 0))
            col += QStringLiteral("  NOT NULL ");
        columns << col;
    }
    QString result = QStringLiteral("CREATE TABLE ") + TableName + u'(' + columns.join(QStringLiteral(",\r\n")) + u')';
    if (!ForAccess)
        result += QStringLiteral(" ON [PRIMARY]");
    return result;
}

// ---- TQmJet ----

TQmJet::TQmJet(const QString &vFileName) : m_fileName(vFileName)
{
    // The content decides, not the suffix: an SQLite file fills m_db, anything else goes to the
    // Access reader in m_access. The other methods tell the two kinds apart by which one is set.
    if (isSqliteFile(vFileName)) {
        if (sqlite3_open_v2(QFile::encodeName(vFileName).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // The destructor does not run when a constructor throws, so the handle, which SQLite
            // can give even for a failed open, is closed here once its message is copied.
            const QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            RaiseMsg(QStringLiteral("The database %1 cannot be opened: %2").arg(vFileName, error));
        }
        return;
    }
    m_access = io::openMdb(vFileName, {});
}

TQmJet::~TQmJet()
{
    if (m_db)
        sqlite3_close(m_db);
}

void TQmJet::Execute(const QString &vCommandText)
{
    if (!m_db)
        RaiseMsg(QStringLiteral("The Access database %1 can be read only on this system").arg(m_fileName));
    // Access column types that SQLite does not know by these names.
    QString sql = vCommandText;
    // SQLite takes AUTOINCREMENT only after INTEGER PRIMARY KEY, so the wording of CreateTableText
    // is exchanged, in any letter case.
    sql.replace(QRegularExpression(QStringLiteral("Autoincrement\\(1,1\\) Primary Key"), QRegularExpression::CaseInsensitiveOption),
                QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        RaiseMsg(text);
    }
}

// Prepares one INSERT with a mark for each field and runs it row by row. The preparation comes
// before BEGIN, so a wrong table or column name raises with no transaction open. The cursor of
// Rows is moved and not put back.
void TQmJet::Append(const QString &vTableName, db::DataSet &Rows)
{
    if (!m_db)
        RaiseMsg(QStringLiteral("The Access database %1 can be read only on this system").arg(m_fileName));
    QStringList names, marks;
    for (int f = 0; f < Rows.FieldCount(); ++f) {
        names << u'[' + Rows.fieldAt(f).fieldName() + u']';
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)").arg(vTableName, names.join(u','), marks.join(u','));
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        RaiseMsg(QString::fromUtf8(sqlite3_errmsg(m_db)));
    // One transaction: a file that cannot take every row keeps none.
    sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    QString error;
    for (Rows.First(); !Rows.Eof() && error.isEmpty(); Rows.Next()) {
        // A statement that has been stepped takes no new values until it is reset. Each mark is
        // bound again below, nulls included, so nothing is left of the row before.
        sqlite3_reset(st);
        for (int f = 0; f < Rows.FieldCount(); ++f) {
            const db::Field &field = Rows.fieldAt(f);
            const db::Variant v = field.value();
            if (v.isNull()) {
                sqlite3_bind_null(st, f + 1);
                continue;
            }
            switch (field.dataType()) {
            case db::FieldType::Smallint:
            case db::FieldType::Integer:
            case db::FieldType::AutoInc:
            case db::FieldType::Largeint:
            case db::FieldType::Boolean:
                sqlite3_bind_int64(st, f + 1, v.toInt64());
                break;
            case db::FieldType::Float:
            case db::FieldType::Currency:
            case db::FieldType::BCD:
            case db::FieldType::FMTBcd:
                sqlite3_bind_double(st, f + 1, v.toDouble());
                break;
            case db::FieldType::Blob:
            {
                const QByteArray bytes = v.toBytes();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which die with this block, before
                // the step.
                sqlite3_bind_blob(st, f + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                // Types not named above, such as dates and Guids, are stored in their text form.
                sqlite3_bind_text(st, f + 1, field.asString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
    }
    sqlite3_finalize(st);
    sqlite3_exec(m_db, error.isEmpty() ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    if (!error.isEmpty())
        RaiseMsg(error);
}

db::DataPacket TQmJet::Open(const QString &vCommandText)
{
    if (m_access)
        return io::queryTable(*m_access, vCommandText);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, vCommandText.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        RaiseMsg(QString::fromUtf8(sqlite3_errmsg(m_db)));
    db::DataPacket packet;
    const int n = sqlite3_column_count(st);
    // SQLite types each value and not the column, so the field types come from the rows: a column
    // starts as WideString of size 1 and becomes Float at its first number, integers included. A
    // result without rows leaves it at that start.
    for (int c = 0; c < n; ++c) {
        db::FieldDef f;
        f.name = QString::fromUtf8(sqlite3_column_name(st, c));
        f.type = db::FieldType::WideString;
        f.size = 1;
        packet.fields.append(f);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<db::Variant> row;
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                row.emplace_back();
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(st, c));
                packet.fields[c].type = db::FieldType::Float;
                break;
            default:
                row.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                // The size grows to the longest text: "ab" and then "abcde" give 5.
                packet.fields[c].size = std::max(packet.fields[c].size, int(row.back().toString().size()));
            }
        }
        packet.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return packet;
}
