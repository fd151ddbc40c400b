/*
 * Gives the card tests a shared server, tills to write through and a way to read the results.
 * Writes travel as a client's would: till logs a channel in, and topUp and spend pass their SQL
 * through run to the server's AS_Execute. Reads skip the channel and open the account set in the
 * server's data folder, so a check sees what was stored, not what a client was told. Both ways
 * need the server that SetUpTestSuite starts.
 */
#pragma once
// Member cards against the real larksrv: tills that log in and run SQL as a
// client does, and the card's figures read back from the account set.
#include "platform/db/DataPacket.h"
#include "platform/remote/Channel.h"
#include "platform/remote/RemoteTestSupport.h"
#include "server/sql/Procedures.h"
#include "server/store/AccountSet.h"
#include "support/ServerCalls.h"
#include "support/ServerSuite.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

namespace membertest {

using namespace remote;

inline const QString kDB = QStringLiteral("QmDBSrv");
inline const QString kLogin = QStringLiteral("QmLoginSrv");

inline Value text(const QString &s)
{
    return Value::variant(Value::string(s));
}

inline Value num(double v)
{
    return Value::variant(Value::real(v));
}

// Values bind by position: the first in the list is :P1, the second :P2.
inline ParamList sqlParams(const QString &sql, const QList<Value> &params)
{
    return {{QStringLiteral("ProviderName"), Value::string(QStringLiteral("DSPDBSrv"))},
            {QStringLiteral("CommandText"), Value::string(sql)},
            {QStringLiteral("Params"), Value::variant(Value::array(QStringLiteral("Variant"), params))}};
}

// The figures are doubles, so equality allows a difference below 0.001: rounding noise passes,
// while a cent's difference, 135.10 against 135.11, does not.
struct Card
{
    double balance = 0, points = 0, opening = 0, added = 0, gifts = 0, spent = 0;
    bool operator==(const Card &o) const
    {
        auto same = [](double a, double b) { return std::fabs(a - b) < 0.001; };
        return same(balance, o.balance) && same(points, o.points) && same(opening, o.opening) && same(added, o.added)
               && same(gifts, o.gifts) && same(spent, o.spent);
    }
};

class MemberCards : public larktest::ServerSuite
{
protected:
    // Runs once for the whole suite, so the tests share one server.
    static void SetUpTestSuite()
    {
        remotetest::ensureApp();
        startSuiteServer();
    }

    // Each call makes a separate connection with its own client id and login, so threads acting as
    // two tills each call it for themselves. The caller owns the channel.
    static std::unique_ptr<TcpChannel> till()
    {
        auto ch = std::make_unique<TcpChannel>(QStringLiteral("tcp"));
        ch->setTarget(QStringLiteral("127.0.0.1"), port);
        ch->setClientId(QUuid::createUuid());
        larktest::callWithDefaults(*ch, kLogin, QStringLiteral("Login"), larktest::loginParams(QStringLiteral("SYSTEM")));
        return ch;
    }

    // The refusal of a command, empty when it ran.
    static QString run(ClientChannel &ch, const QString &sql, const QList<Value> &params = {})
    {
        const Error e = larktest::failureOf(ch, kDB, QStringLiteral("AS_Execute"), sqlParams(sql, params));
        return e.kind() == ErrorKind::None ? QString() : e.message();
    }

    // Opens the account set anew on each call. Arguments here bind to ? marks, unlike the :P1
    // names used in run.
    static db::DataPacket read(const QString &sql, const std::vector<db::Variant> &args = {})
    {
        auto acc = sql::AccountSet::open(server->dataDir(), QStringLiteral("LarkData"), sql::standardProcedures());
        return acc->selectNative(sql, args);
    }

    static Card card(const QString &no)
    {
        // The columns must stay in the order of Card's fields, since the result is filled by
        // position. An unknown card number gives all zeros, the same as a card with nothing on it.
        const db::DataPacket p = read(QStringLiteral("SELECT J_VIPJE, JFSum, J_VIPQC, J_VIPAdd, J_VIPGift, J_VIPDec FROM Khdan "
                                                     "WHERE ItemBh = ?"),
                                      {db::Variant(no)});
        if (p.rows.empty())
            return {};
        const auto &r = p.rows[0];
        return {r[0].toDouble(), r[1].toDouble(), r[2].toDouble(), r[3].toDouble(), r[4].toDouble(), r[5].toDouble()};
    }

    static int transactions(const QString &no)
    {
        return read(QStringLiteral("SELECT count(*) FROM KHVIPSave WHERE CardNo = ?"), {db::Variant(no)}).rows[0][0].toInt();
    }

    // Only inserts the transaction row; the card's balance is left to the server. On a card
    // holding 20, an amount of 100.10 with a gift of 15 should give 135.10. Zero amounts with
    // points change the points alone.
    static QString topUp(ClientChannel &ch, const QString &no, double amount, double gift, double points)
    {
        return run(ch,
                   QStringLiteral("INSERT INTO KHVIPSave (CardNo, AccName, zdrbh, J_JESave, J_Gift, JFAdj) "
                                  "VALUES (:P1, '现金', 'SYSTEM', :P2, :P3, :P4)"),
                   {text(no), num(amount), num(gift), num(points)});
    }

    // The sale is saved with ISOK = 1, as one with 0 takes nothing from the card. Paying 80.05
    // from 135.10 should leave 55.05.
    static QString spend(ClientChannel &ch, const QString &bill, const QString &no, double amount, double points)
    {
        return run(ch,
                   QStringLiteral("INSERT INTO XS (BillNo, NDate, ItemBh, Ckbh, ISOK, zdrbh, J_FkVIP, JFAdd) "
                                  "VALUES (:P1, GetDate(), :P2, 'CK01', 1, 'SYSTEM', :P3, :P4)"),
                   {text(bill), text(no), num(amount), num(points)});
    }
};

}  // namespace membertest
