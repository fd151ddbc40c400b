/*
 * Reads cutting records from an outside database, described by a settings file, into a data
 * packet. The caller gets the file's path from SettingsFile and the select text from Query, then
 * passes both to Rows with a date range and an optional bed number. Rows checks file, driver and
 * database, opens a connection of its own, runs the select with the filter around it and converts
 * each value to the column's type. Failures it detects end in refuse, so a packet that is returned
 * is complete.
 */
#include "trade/CutRoomSource.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/io/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace cutroom {

namespace {

// The connection lives as long as one read; its name is unique so that two
// windows never share one.
class Connection
{
public:
    explicit Connection(const QString &driver) : m_name(QStringLiteral("lark_cutroom_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    // Qt wants no QSqlDatabase copy left when a connection is removed, hence the empty assignment
    // before removeDatabase. Queries on it must be gone too: in Rows the query is declared after
    // the Connection and so is destroyed before it.
    ~Connection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The second value is whatever went wrong: a missing path, the driver's name or the database's own
// error text.
[[noreturn]] void refuse(const QString &connection, const QString &error)
{
    RaiseMsgFmt(QStringLiteral("#BillJHOrder_CutDB"), {connection, error});
}

db::FieldType typeOf(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return db::FieldType::Integer;
    case QMetaType::Double:
        return db::FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return db::FieldType::DateTime;
    // Types not listed travel as text, which valueOf matches with toString.
    default:
        return db::FieldType::WideString;
    }
}

db::Variant valueOf(const QVariant &v, db::FieldType type)
{
    // A database null stays an empty variant and does not become 0 or an empty text.
    if (v.isNull())
        return {};
    switch (type) {
    case db::FieldType::Integer:
        return db::Variant(v.toInt());
    case db::FieldType::Float:
        return db::Variant(v.toDouble());
    case db::FieldType::DateTime:
        return db::Variant::fromDateTime(v.toDateTime());
    default:
        return db::Variant(v.toString());
    }
}

}  // namespace

QString SettingsFile(const QString &appPath)
{
    // Joined without a separator, so appPath must end in one.
    return appPath + QStringLiteral("DF.UDL");
}

// A select of the user's own replaces the default. Rows sets it in parentheses as a subquery, so
// it must be able to stand there, without a closing semicolon, and must yield fMDate, and fBedNo
// when a bed is asked for.
QString Query(const QString &settingsFile)
{
    return io::IniFile(settingsFile)
        .readString(QStringLiteral("Connection"), QStringLiteral("Query"),
                    QStringLiteral("SELECT fCutBillNo, fItemNo, fColor, fSize, fQty, fBedNo, fMDate FROM CutBill"));
}

db::DataPacket Rows(const QString &settingsFile, const QString &sql, const QDate &from, const QDate &to,
                    const QString &bedNo)
{
    const io::IniFile ini(settingsFile);
    const QString driver = ini.readString(QStringLiteral("Connection"), QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    QString database = ini.readString(QStringLiteral("Connection"), QStringLiteral("Database"));
    // The name the clerk is told: the driver and the database, never the password.
    const QString shown = driver + u':' + database;
    if (!QFileInfo::exists(settingsFile))
        refuse(shown, settingsFile);
    if (!QSqlDatabase::isDriverAvailable(driver))
        refuse(shown, driver);
    // A relative SQLite path counts from the settings file's folder, not from the program's
    // working directory: "data/cut.db" beside D:/app/DF.UDL is D:/app/data/cut.db.
    if (driver == QLatin1String("QSQLITE") && QFileInfo(database).isRelative())
        database = QFileInfo(settingsFile).absoluteDir().filePath(database);
    // SQLite would make an empty database of a missing file.
    if (driver == QLatin1String("QSQLITE") && !QFileInfo::exists(database))
        refuse(shown, database);
    Connection c(driver);
    QSqlDatabase &db = c.db();
    db.setDatabaseName(database);
    db.setHostName(ini.readString(QStringLiteral("Connection"), QStringLiteral("HostName")));
    // Port 0 or none leaves the driver's own default.
    if (const int port = ini.readInteger(QStringLiteral("Connection"), QStringLiteral("Port"), 0); port > 0)
        db.setPort(port);
    db.setUserName(ini.readString(QStringLiteral("Connection"), QStringLiteral("UserName")));
    db.setPassword(ini.readString(QStringLiteral("Connection"), QStringLiteral("Password")));
    if (!db.open())
        refuse(shown, db.lastError().text());
    // The filter's values travel as parameters, never inside the text.
    QString text = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") q WHERE fMDate >= ? AND fMDate < ?");
    if (!bedNo.isEmpty())
        text += QStringLiteral(" AND fBedNo = ?");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(text))
        refuse(shown, q.lastError().text());
    // The values are bound in the order of the question marks. The end is the day after the last
    // one, exclusive: 1 to 31 May asks for dates from 2024-05-01 and before 2024-06-01, so a
    // record of 31 May 14:00 is included.
    q.addBindValue(from.toString(Qt::ISODate));
    q.addBindValue(to.addDays(1).toString(Qt::ISODate));
    if (!bedNo.isEmpty())
        q.addBindValue(bedNo);
    if (!q.exec())
        refuse(shown, q.lastError().text());
    db::DataPacket p;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        db::FieldDef f;
        f.name = rec.fieldName(i);
        // The quantity and the date get fixed types whatever the driver reports, since a driver
        // may give them as text. Names are compared without regard to case.
        f.type = f.name.compare(QLatin1String("fQty"), Qt::CaseInsensitive) == 0 ? db::FieldType::Float
                 : f.name.compare(QLatin1String("fMDate"), Qt::CaseInsensitive) == 0
                     ? db::FieldType::DateTime
                     : typeOf(QMetaType::Type(rec.field(i).metaType().id()));
        f.size = f.type == db::FieldType::WideString ? 100 : 0;
        p.fields << f;
    }
    while (q.next()) {
        std::vector<db::Variant> row;
        row.reserve(p.fields.size());
        for (int i = 0; i < p.fields.size(); ++i)
            row.push_back(valueOf(q.value(i), p.fields[i].type));
        p.rows.push_back(std::move(row));
    }
    // next() returns false both at the end and on an error, so without this check a read broken
    // off halfway would pass for a full result.
    if (q.lastError().isValid())
        refuse(shown, q.lastError().text());
    return p;
}

}  // namespace cutroom
