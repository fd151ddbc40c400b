// Posting rounds its stock values in memory; the statements of the same
// rules round in SQL. Both must store the very same doubles, so the rounding
// in memory is checked against SQLite's own round() on the same values.
#include "server/rules/stock/PostingBooks.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

namespace {

class SqliteRound {
public:
    SqliteRound()
    {
        sqlite3_open(":memory:", &m_db);
        sqlite3_prepare_v2(m_db, "SELECT round(?1, ?2)", -1, &m_round, nullptr);
    }
    ~SqliteRound()
    {
        sqlite3_finalize(m_round);
        sqlite3_close(m_db);
    }
    double operator()(double v, int digits)
    {
        sqlite3_bind_double(m_round, 1, v);
        sqlite3_bind_int(m_round, 2, digits);
        sqlite3_step(m_round);
        const double r = sqlite3_column_double(m_round, 0);
        sqlite3_reset(m_round);
        return r;
    }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_round = nullptr;
};

// The same double, bit for bit (zero's sign aside: SQLite stores both alike).
bool same(double a, double b)
{
    return std::bit_cast<quint64>(a + 0.0) == std::bit_cast<quint64>(b + 0.0);
}

TEST(PostingRound, HalvesGoAwayFromZeroAsSqliteRoundsThem)
{
    struct Case {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {2.675, 2, 2.68},      {-2.675, 2, -2.68},   {1.005, 2, 1.01},     {-1.005, 2, -1.01},
        {0.125, 2, 0.13},      {-0.125, 2, -0.13},   {0.285, 2, 0.29},     {1.0049, 2, 1.0},
        {0.5, 0, 1.0},         {-0.5, 0, -1.0},      {1.5, 0, 2.0},        {-2.5, 0, -3.0},
        {12.34565, 4, 12.3457}, {-12.34565, 4, -12.3457}, {0.00005, 4, 0.0001}, {-0.00005, 4, -0.0001},
        {0.00004999, 4, 0.0},  {1234567.895, 2, 1234567.9}, {-99999999.995, 2, -100000000.0},
        {0.1 + 0.2, 2, 0.3},   {100.0, 2, 100.0},    {0.0, 2, 0.0},        {7.0 / 3.0, 4, 2.3333},
        {-7.0 / 3.0, 4, -2.3333}, {1e16, 2, 1e16},   {-4503599627370497.0, 3, -4503599627370497.0},
    };
    SqliteRound sqlite;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_EQ(sql::sqlRound(c.value, c.digits), c.expected);
        EXPECT_TRUE(same(sql::sqlRound(c.value, c.digits), sqlite(c.value, c.digits)));
    }
}

// Money and quantities as posting meets them: sums and quotients of cents,
// values near every half cent, both signs, and numbers of every size.
TEST(PostingRound, EveryValueGivesSqlitesDouble)
{
    SqliteRound sqlite;
    std::mt19937_64 random(20261216);
    std::vector<double> values;
    std::uniform_int_distribution<qint64> cents(-100000000000LL, 100000000000LL);
    std::uniform_int_distribution<int> small(1, 9999);
    for (int i = 0; i < 30000; ++i) {
        const double c = double(cents(random)) / 100.0;
        values.push_back(c);
        values.push_back(c + 0.005);
        values.push_back(c - 0.005);
        values.push_back(c + 0.00005);
        values.push_back(c / small(random));
        values.push_back(c * 0.3 + double(small(random)) / 7.0);
        values.push_back(std::nextafter(c + 0.005, 1e300));
        values.push_back(std::nextafter(c + 0.005, -1e300));
    }
    std::uniform_real_distribution<double> exponent(-12, 17);
    for (int i = 0; i < 30000; ++i) {
        const double v = std::pow(10.0, exponent(random));
        values.push_back(i % 2 ? v : -v);
    }
    int checked = 0;
    for (const double v : values)
        for (const int digits : {0, 1, 2, 3, 4, 6}) {
            const double mine = sql::sqlRound(v, digits), theirs = sqlite(v, digits);
            ASSERT_TRUE(same(mine, theirs)) << std::hexfloat << v << " to " << digits << ": " << mine << " against "
                                            << theirs;
            ++checked;
        }
    EXPECT_GT(checked, 1500000);
}

}  // namespace
