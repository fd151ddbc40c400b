#pragma once
// Clients of the real larksrv released together at a barrier, each on a
// connection of its own, so that their calls overlap at the server; what
// each was told, to read back against the same calls made one after
// another.

#include "BillClient.h"
#include "SavingClerks.h"

#include <algorithm>
#include <barrier>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace larktest::atonce {

using Clients = std::vector<std::unique_ptr<BillClient>>;

inline Clients clients(quint16 port, int n, const QString &user = QStringLiteral("SYSTEM"))
{
    Clients out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::make_unique<BillClient>(port, user));
    return out;
}

// Runs work(client, i) on every client at once; answers each call's
// refusal (empty where it was done).
inline QStringList atOnce(Clients &clients, const std::function<void(BillClient &, int)> &work)
{
    std::barrier start(std::ptrdiff_t(clients.size()));
    std::vector<QString> refusals(clients.size());
    {
        const larktest::Watchdog watchdog("clients calling at once");
        std::vector<std::thread> threads;
        for (size_t i = 0; i < clients.size(); ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                refusals[i] = larktest::failureMessage([&] { work(*clients[i], int(i)); });
            });
        for (std::thread &t : threads)
            t.join();
    }
    return QStringList(refusals.begin(), refusals.end());
}

inline int done(const QStringList &refusals)
{
    return int(std::count(refusals.begin(), refusals.end(), QString()));
}

// Every refusal says `words`.
inline void expectRefusedWith(const QStringList &refusals, const QString &words)
{
    for (const QString &r : refusals) {
        if (!r.isEmpty()) {
            EXPECT_TRUE(r.contains(words)) << r.toStdString();
        }
    }
}

}  // namespace larktest::atonce
