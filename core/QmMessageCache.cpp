/*
 * Fills MessageDataSet from a cache file or from a packet already in memory; a failure leaves the
 * table closed and puts the reason in error, unless that is null.
 */
#include "core/QmMessages.h"

#include "platform/db/ClientDataSet.h"

bool MessageTableFromPacket(const db::DataPacket &packet, QString *error)
{
    const int id = packet.fieldIndex(QStringLiteral("ObjID"));
    const int c2052 = packet.fieldIndex(QStringLiteral("ObjC2052"));
    const int c1033 = packet.fieldIndex(QStringLiteral("ObjC1033"));
    const int c1036 = packet.fieldIndex(QStringLiteral("ObjC1036"));
    const int c1028 = packet.fieldIndex(QStringLiteral("ObjC1028"));
    // Only the key and the simplified text are required; another missing column gives empty texts.
    if (id < 0 || c2052 < 0) {
        MessageDataSet.Close();
        if (error)
            *error = QStringLiteral("the data has no ObjID and ObjC2052 columns");
        return false;
    }
    auto text = [](const std::vector<db::Variant> &row, int col) {
        return (col >= 0 && static_cast<size_t>(col) < row.size()) ? row[static_cast<size_t>(col)].toString() : QString();
    };
    QList<TMessageRow> rows;
    rows.reserve(static_cast<qsizetype>(packet.rows.size()));
    // The values must stand in the order of the fields of TMessageRow.
    for (const auto &row : packet.rows)
        rows.append({text(row, id), text(row, c2052), text(row, c1033), text(row, c1036), text(row, c1028)});
    // ObjC1028 needs no flag: where it is empty, the lookup converts the simplified text.
    MessageDataSet.Open(std::move(rows), c1033 >= 0, c1036 >= 0);
    return true;
}

bool LoadMessageCache(const QString &fileName, QString *error)
{
    MessageDataSet.Close();
    try {
        // Either packet form (binary or XML) is a valid cache file.
        db::ClientDataSet file;
        file.LoadFromFile(fileName);
        QString why;
        if (MessageTableFromPacket(file.Data(), &why))
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, why);
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}
