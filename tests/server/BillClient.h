#pragma once
// A client of the real larksrv for the posting tests: logged in over
// loopback TCP, it reads through the provider "DSPDBSrv" and saves bills the
// way the bill window does (header, lines, colour/size and serial rows in one
// ApplyUpdatesEx), then audits, un-audits, voids and deletes them with the
// header changes the window sends.

#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/LarkSrvTypes.h"
#include "support/DeltaRecords.h"
#include "support/ServerCalls.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QUuid>

#include <algorithm>
#include <utility>
#include <vector>

namespace larktest {

using Values = std::vector<std::pair<const char *, db::Variant>>;

inline QString newGuid()
{
    return QUuid::createUuid().toString().toUpper();
}

// The rows of one table that a save writes; every row has the same columns.
struct TableRows {
    QString table;
    std::vector<Values> rows;
};

// A bill as the window holds it, and the state its header was last saved in.
struct Bill {
    QString billName;  // the No_BillID row ("BillXS"); empty for plain rows
    QString table;
    QString guid = newGuid();
    Values header;
    std::vector<TableRows> children;  // lines first, then colour/size and serial rows
    bool isOk = true, audited = false, voided = false, saved = false;
    // The checks its window passed without asking, for the server to hold
    // again in the save (vRecheck); empty: sent as by a client without them.
    QString recheck;

    std::vector<Values> &rowsOf(const QString &childTable)
    {
        for (TableRows &t : children)
            if (t.table == childTable)
                return t.rows;
        children.push_back({childTable, {}});
        return children.back().rows;
    }
    // Gives the bill a fixed key (before its lines are added).
    Bill &keyed(const QString &key)
    {
        guid = key;
        header[0].second = key;
        return *this;
    }
    // Adds a line (with its key and the bill's key unless given).
    Bill &line(Values v, const QString &key = newGuid())
    {
        v.insert(v.begin(), {"IdenGuid", key});
        v.insert(v.begin(), {"BillGuid", guid});
        rowsOf(table + QStringLiteral("Mx")).push_back(std::move(v));
        return *this;
    }
    // The key of the last line (its second column).
    QString lastLine() const
    {
        for (const TableRows &t : children)
            if (t.table == table + QStringLiteral("Mx"))
                return t.rows.back()[1].second.toString();
        return {};
    }
    // A colour/size row of the last line.
    Bill &rag(const char *color, const char *size, double qty, Values more = {}, const QString &key = newGuid())
    {
        Values v{{"BillGuid", guid}, {"BillMxGuid", lastLine()}, {"ColorBh", color}, {"SizeBh", size},
                 {"S_SL", qty}, {"IdenGuid", key}};
        for (auto &m : more)
            v.push_back(std::move(m));
        rowsOf(table + QStringLiteral("Rag")).push_back(std::move(v));
        return *this;
    }
    // A serial row of the last line.
    Bill &sil(const char *serial)
    {
        rowsOf(table + QStringLiteral("Sil"))
            .push_back({{"BillGuid", guid}, {"BillMxGuid", lastLine()}, {"Barcode1", serial}, {"S_SL", 1.0},
                        {"IdenGuid", newGuid()}});
        return *this;
    }
};

// A header with the framework columns of a new bill.
inline Bill newBill(const char *billName, const char *table, Values values, bool isOk = true)
{
    Bill b;
    b.billName = QString::fromLatin1(billName);
    b.table = QString::fromLatin1(table);
    b.isOk = isOk;
    b.header = {{"IdenGuid", b.guid}, {"BillNo", "NEW"}, {"NDate", db::Variant::fromDate(QDate(2026, 12, 14))},
                {"zdrbh", "SYSTEM"}, {"ISOK", isOk}};
    for (auto &v : values)
        b.header.push_back(std::move(v));
    return b;
}

// Plain rows of a table that is no bill (opening items): saved by ApplyUpdates.
inline Bill plainRows(const char *table, Values values)
{
    Bill b;
    b.table = QString::fromLatin1(table);
    b.header = {{"IdenGuid", b.guid}};
    for (auto &v : values)
        b.header.push_back(std::move(v));
    return b;
}

class BillClient {
public:
    explicit BillClient(quint16 port, const QString &user = QStringLiteral("SYSTEM"))
        : m_channel(QStringLiteral("tcp"))
    {
        m_channel.setTarget(QStringLiteral("127.0.0.1"), port);
        m_channel.setClientId(QUuid::createUuid());
        callWithDefaults(m_channel, QStringLiteral("QmLoginSrv"), QStringLiteral("Login"), loginParams(user));
    }

    remote::TcpChannel &channel() { return m_channel; }
    // The client's id as the bill window writes it into held-stock rows.
    QString clientId() const
    {
        return QLatin1Char('{') + m_channel.clientId().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('}');
    }

    remote::ParamList call(const QString &service, const QString &operation, const remote::ParamList &given = {})
    {
        return callWithDefaults(m_channel, service, operation, given);
    }

    db::DataPacket select(const QString &sql)
    {
        const remote::ParamList a =
            call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords"),
                 {{QStringLiteral("ProviderName"), remote::Value::string(QStringLiteral("DSPDBSrv"))},
                  {QStringLiteral("Count"), remote::Value::integer(-1)},
                  {QStringLiteral("CommandText"), remote::Value::string(sql)}});
        return db::decodePacket(remote::requireParam(a, QStringLiteral("Result")).inner().toBinary());
    }
    // The first column of the first row, 0 when there is none.
    double number(const QString &sql)
    {
        const db::DataPacket p = select(sql);
        return p.rows.empty() ? 0.0 : p.rows[0][0].toDouble();
    }
    void execute(const QString &sql)
    {
        call(QStringLiteral("QmDBSrv"), QStringLiteral("AS_Execute"),
             {{QStringLiteral("ProviderName"), remote::Value::string(QStringLiteral("DSPDBSrv"))},
              {QStringLiteral("CommandText"), remote::Value::string(sql)}});
    }

    void save(Bill &b)
    {
        std::vector<std::pair<QString, db::DataDelta>> deltas;
        deltas.push_back({b.table, insertedRows({b.header}, b.table)});
        for (const TableRows &t : b.children)
            deltas.push_back({t.table, insertedRows(t.rows, t.table)});
        apply(b, deltas);
        b.saved = true;
    }
    // The header changes of the window's audit, un-audit and void.
    void audit(Bill &b)
    {
        changeHeader(b, {{"ISOK", b.isOk}, {"IsAuditing", false}, {"AssessorBh", ""}},
                     {{"ISOK", true}, {"IsAuditing", true}, {"AssessorBh", "SYSTEM"}});
        b.isOk = b.audited = true;
    }
    void unaudit(Bill &b)
    {
        changeHeader(b, {{"IsAuditing", true}, {"AssessorBh", "SYSTEM"}}, {{"IsAuditing", false}, {"AssessorBh", ""}});
        b.audited = false;
    }
    void voidBill(Bill &b)
    {
        changeHeader(b, {{"UserVoid", ""}}, {{"UserVoid", "SYSTEM"}});
        b.voided = true;
    }
    // An edit of one saved row of the bill (a line, colour/size or serial
    // row found by its key) as the window sends it; the bill keeps the new
    // values.
    void edit(Bill &b, const QString &childTable, const QString &key, const Values &after)
    {
        for (Values &row : b.rowsOf(childTable)) {
            const auto keyOf = std::find_if(row.begin(), row.end(), [](const auto &p) { return qstrcmp(p.first, "IdenGuid") == 0; });
            if (keyOf == row.end() || keyOf->second.toString() != key)
                continue;
            Values before;
            for (const auto &[name, value] : after) {
                auto at = std::find_if(row.begin(), row.end(), [name](const auto &p) { return qstrcmp(p.first, name) == 0; });
                before.push_back({name, at == row.end() ? db::Variant() : at->second});
            }
            changeRow(b, childTable, key, before, after);
            for (const auto &[name, value] : after) {
                auto at = std::find_if(row.begin(), row.end(), [name](const auto &p) { return qstrcmp(p.first, name) == 0; });
                if (at != row.end())
                    at->second = value;
            }
            return;
        }
        ADD_FAILURE() << "no row " << key.toStdString() << " in " << childTable.toStdString();
    }
    // An edit of header columns as the window sends it; the bill keeps the new values.
    void editHeader(Bill &b, const Values &after)
    {
        Values before;
        for (const auto &[name, value] : after) {
            auto at = std::find_if(b.header.begin(), b.header.end(), [name](const auto &p) { return qstrcmp(p.first, name) == 0; });
            before.push_back({name, at == b.header.end() ? db::Variant() : at->second});
        }
        changeHeader(b, before, after);
        for (const auto &[name, value] : after) {
            auto at = std::find_if(b.header.begin(), b.header.end(), [name](const auto &p) { return qstrcmp(p.first, name) == 0; });
            if (at != b.header.end())
                at->second = value;
            else
                b.header.push_back({name, value});
        }
    }
    // Deletes the bill with all its rows.
    void remove(Bill &b)
    {
        std::vector<std::pair<QString, db::DataDelta>> deltas;
        for (auto it = b.children.rbegin(); it != b.children.rend(); ++it)
            deltas.push_back({it->table, deletedRows(it->rows, it->table)});
        deltas.push_back({b.table, deletedRows({b.header}, b.table)});
        apply(b, deltas);
        b.saved = false;
    }

    // Changes of the bill's tables in one call, as the bill window sends them
    // (a bill without a kind goes through the plain apply).
    void apply(const Bill &b, const std::vector<std::pair<QString, db::DataDelta>> &deltas)
    {
        remote::DeltaArray array;
        for (const auto &[table, delta] : deltas) {
            if (delta.records.empty())
                continue;
            remote::DeltaToApply d;
            d.ProviderName = QStringLiteral("DSPDBSrv");
            d.DataAlias = table;
            d.CommandText = QStringLiteral("SELECT * FROM %1").arg(table);
            d.KeyField = QStringLiteral("IdenGuid,");
            d.DataDelta = db::encodeDelta(delta);
            array.Add(d);
        }
        if (b.billName.isEmpty()) {
            call(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdates"), {{QStringLiteral("vDeltaArray"), array.toValue()}});
            return;
        }
        remote::ParamList params{{QStringLiteral("vDeltaArray"), array.toValue()},
                                 {QStringLiteral("vBillName"), remote::Value::string(b.billName)},
                                 {QStringLiteral("vBillGuid"), remote::Value::string(b.guid)},
                                 {QStringLiteral("vBillNo"), remote::Value::string(QStringLiteral("NEW"))},
                                 {QStringLiteral("vCkbh"), remote::Value::string(QStringLiteral("CK01"))},
                                 {QStringLiteral("vBillTitle"), remote::Value::string(b.table)}};
        for (const auto &[name, value] : b.header)
            if (qstrcmp(name, "ItemBh") == 0)
                params.append({QStringLiteral("vItemBh"), remote::Value::string(value.toString())});
        if (!b.recheck.isEmpty())
            params.append({QStringLiteral("vRecheck"), remote::Value::string(b.recheck)});
        call(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"), params);
    }

private:
    static db::FieldDef fieldOf(const char *name, const db::Variant &v, const QString &table)
    {
        const QByteArray t = table.toLatin1();
        switch (v.type()) {
        case db::VarType::Bool: return column(name, db::FieldType::Boolean, t.constData());
        case db::VarType::Int: return column(name, db::FieldType::Integer, t.constData());
        case db::VarType::Double: return column(name, db::FieldType::Float, t.constData());
        case db::VarType::DateTime: return column(name, db::FieldType::DateTime, t.constData());
        default: return column(name, db::FieldType::WideString, t.constData());
        }
    }
    static db::DataDelta insertedRows(const std::vector<Values> &rows, const QString &table)
    {
        db::DataDelta d;
        if (rows.empty())
            return d;
        for (const auto &[name, value] : rows.front())
            d.fields.push_back(fieldOf(name, value, table));
        for (const Values &r : rows) {
            std::vector<db::Variant> v;
            for (const auto &p : r)
                v.push_back(p.second);
            d.records.push_back(inserted(std::move(v)));
        }
        return d;
    }
    // Deletes by key: the key is each row's first column.
    static db::DataDelta deletedRows(const std::vector<Values> &rows, const QString &table)
    {
        db::DataDelta d;
        if (rows.empty())
            return d;
        const char *key = "IdenGuid";
        d.fields.push_back(fieldOf(key, db::Variant(QString()), table));
        for (const Values &r : rows)
            for (const auto &p : r)
                if (qstrcmp(p.first, key) == 0)
                    d.records.push_back(deleted({p.second}));
        return d;
    }
    void changeHeader(Bill &b, const Values &before, const Values &after)
    {
        changeRow(b, b.table, b.guid, before, after);
    }
    void changeRow(const Bill &b, const QString &table, const QString &key, const Values &before, const Values &after)
    {
        db::DataDelta d;
        d.fields.push_back(fieldOf("IdenGuid", db::Variant(key), table));
        std::vector<db::Variant> oldValues{key}, newValues{key};
        for (size_t i = 0; i < before.size(); ++i) {
            d.fields.push_back(fieldOf(before[i].first, after[i].second, table));
            oldValues.push_back(before[i].second);
            newValues.push_back(after[i].second);
        }
        d.records.push_back(modified(oldValues, newValues));
        apply(b, {{table, d}});
    }
    remote::TcpChannel m_channel;
};

// The message of a failed call, empty when it succeeds.
template <typename F>
QString failureMessage(F &&f)
{
    try {
        f();
    } catch (const remote::Error &e) {
        return e.message().isEmpty() ? QStringLiteral("(error without text)") : e.message();
    }
    return {};
}

}  // namespace larktest
