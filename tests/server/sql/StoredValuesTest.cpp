#include "SqlFixture.h"

#include "server/sql/SqlValues.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <random>

namespace {

// The values of one column of a query, as the encoded packet carries them.
std::vector<db::Variant> encodedColumn(sql::AccountSet &account, const QString &query)
{
    int count = 0;
    const db::DataPacket p = db::decodePacket(account.getRecordsEncoded(query, {}, -1, {}, &count));
    std::vector<db::Variant> values;
    for (const auto &row : p.rows)
        values.push_back(row.at(0));
    return values;
}

}  // namespace

// A date in its stored form ("yyyy-MM-dd HH:mm:ss[.zzz]") reads as the same
// instant written in any other form the reader takes, and as the instant it
// names; a text of the stored form's width that names no instant stays an
// error. The table has no rowid, so no trigger brings its texts to one form.
TEST_F(SqlFixture, StoredDateTextsReadAsTheInstantTheyName)
{
    account->execNative(
        QStringLiteral("CREATE TABLE DateForms (k int PRIMARY KEY, stored datetime, other datetime) WITHOUT ROWID"));
    std::vector<QDateTime> instants;
    for (const auto &[date, time] : std::initializer_list<std::pair<QDate, QTime>>{
             {{1899, 12, 30}, {0, 0}},
             {{1899, 12, 29}, {6, 0}},
             {{1899, 12, 29}, {23, 59, 59, 999}},
             {{1, 1, 1}, {0, 0}},
             {{1753, 1, 1}, {0, 0, 0, 1}},
             {{1900, 2, 28}, {12, 0}},
             {{1900, 3, 1}, {0, 0}},
             {{2000, 2, 29}, {23, 59, 59}},
             {{2024, 5, 6}, {10, 11, 12, 500}},
             {{9999, 12, 31}, {23, 59, 59, 999}},
         })
        instants.emplace_back(date, time, Qt::UTC);
    std::mt19937 random(29);
    std::uniform_int_distribution<qint64> day(QDate(1, 1, 1).toJulianDay(), QDate(9999, 12, 31).toJulianDay());
    std::uniform_int_distribution<int> msOfDay(0, 86399999);
    for (int i = 0; i < 2000; ++i)
        instants.emplace_back(QDate::fromJulianDay(day(random)),
                              QTime::fromMSecsSinceStartOfDay(i % 3 ? msOfDay(random) / 1000 * 1000 : msOfDay(random)), Qt::UTC);
    // Forms the reader takes apart from the stored one.
    const QString otherForms[] = {QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"), QStringLiteral("yyyyMMdd HH:mm:ss.zzz0"),
                                  QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")};
    for (size_t i = 0; i < instants.size(); ++i) {
        const QDateTime &t = instants[i];
        const QString stored = t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                           : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        account->execNative(QStringLiteral("INSERT INTO DateForms VALUES (?, ?, ?)"),
                            {int(i), stored, t.toString(otherForms[i % 3])});
    }
    const std::vector<db::Variant> stored = encodedColumn(*account, QStringLiteral("SELECT stored FROM DateForms ORDER BY k"));
    const std::vector<db::Variant> other = encodedColumn(*account, QStringLiteral("SELECT other FROM DateForms ORDER BY k"));
    ASSERT_EQ(stored.size(), instants.size());
    ASSERT_EQ(other.size(), instants.size());
    for (size_t i = 0; i < instants.size(); ++i) {
        SCOPED_TRACE(instants[i].toString(Qt::ISODateWithMs).toStdString());
        ASSERT_EQ(stored[i].type(), db::VarType::DateTime);
        EXPECT_EQ(stored[i].toDateTime().days, other[i].toDateTime().days);
        EXPECT_EQ(stored[i].toDateTime().days, db::dateTimeToDays(instants[i]));
    }

    // Texts of the stored form's width: read as the other forms are read, or
    // refused as they are.
    const struct {
        const char *text;
        const char *sameAs;  // nullptr: no date
    } odd[] = {
        {"2024-02-30 00:00:00", "2024/02/30 00:00:00"},  // the day is only checked against 31
        {"2024-04-31 08:00:00.250", "2024/04/31 08:00:00.25"},
        {"2024-13-01 00:00:00", nullptr},
        {"2024-00-10 00:00:00", nullptr},
        {"2024-01-00 00:00:00", nullptr},
        {"2024-01-32 00:00:00", nullptr},
        {"2024-01-01 24:00:00", nullptr},
        {"2024-01-01 00:60:00", nullptr},
        {"2024-01-01 00:00:60", nullptr},
        {"2024-01-0a 00:00:00", nullptr},
        {"+024-01-01 00:00:00", nullptr},
        {"2024-01-01 00:00:00.12a", nullptr},
        {"2024-01-01 00:00:00,123", nullptr},
        {"2024-01-01x00:00:00.123", nullptr},
        {"2024-01-01 00:00:00 ", nullptr},
    };
    account->execNative(QStringLiteral("DELETE FROM DateForms"));
    for (size_t i = 0; i < std::size(odd); ++i)
        account->execNative(QStringLiteral("INSERT INTO DateForms VALUES (?, ?, ?)"),
                            {int(i), QString::fromLatin1(odd[i].text),
                             odd[i].sameAs ? db::Variant(QString::fromLatin1(odd[i].sameAs)) : db::Variant()});
    for (size_t i = 0; i < std::size(odd); ++i) {
        SCOPED_TRACE(odd[i].text);
        const QString where = QStringLiteral(" FROM DateForms WHERE k = %1").arg(i);
        if (!odd[i].sameAs) {
            EXPECT_THROW(encodedColumn(*account, QStringLiteral("SELECT stored") + where), sql::SqlError);
            continue;
        }
        const std::vector<db::Variant> a = encodedColumn(*account, QStringLiteral("SELECT stored") + where);
        const std::vector<db::Variant> b = encodedColumn(*account, QStringLiteral("SELECT other") + where);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(a[0].toDateTime().days, b[0].toDateTime().days);
    }
}

// Money is the stored amount in ten-thousandths rounded half away from zero,
// as std::llround rounds it, whatever the amount: halves, their neighbours,
// negatives, amounts at and past the range where doubles hold every integer.
TEST_F(SqlFixture, MoneyRoundsAsLlroundDoes)
{
    std::vector<double> amounts;
    for (double half : {0.5, 1.5, 2.5, 12345.5, 1e9 + 0.5, 0x1p51 + 0.5, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1, 0x1p53,
                        0x1p62, 0x1p63, 1e19, 1e300}) {
        const double amount = half / 10000.0;
        for (double a : {amount, std::nextafter(amount, 0.0), std::nextafter(amount, 1e308)})
            amounts.insert(amounts.end(), {a, -a});
    }
    for (double a : {0.00005, 0.00015, 0.00025, 1.00005, 2.50005, 12345.67895, 0.1, 0.3, 1.0 / 3, 9.2e14, 9.3e14})
        amounts.insert(amounts.end(), {a, -a});
    amounts.insert(amounts.end(), {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min()});

    account->execNative(QStringLiteral("CREATE TABLE Amounts (k int PRIMARY KEY, m money)"));
    for (size_t i = 0; i < amounts.size(); ++i)
        account->execNative(QStringLiteral("INSERT INTO Amounts VALUES (?, ?)"), {int(i), amounts[i]});
    const std::vector<db::Variant> read = encodedColumn(*account, QStringLiteral("SELECT m FROM Amounts ORDER BY k"));
    ASSERT_EQ(read.size(), amounts.size());
    for (size_t i = 0; i < amounts.size(); ++i) {
        SCOPED_TRACE(amounts[i]);
        ASSERT_EQ(read[i].type(), db::VarType::Currency);
        EXPECT_EQ(read[i].toCurrency().scaled, std::llround(amounts[i] * 10000.0));
    }

    // Amounts of every size and sign, straight through the rounding.
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-20, 60);
    for (int i = 0; i < 1000000; ++i) {
        const double amount = std::ldexp(mantissa(random), exponent(random));
        // Every fourth an exact half of a ten-thousandth, or close to one.
        const double a = i % 4 ? amount : (std::trunc(amount * 10000.0) + 0.5) / 10000.0;
        ASSERT_EQ(sql::scaledMoney(a), std::llround(a * 10000.0)) << a;
    }
}

// A text bound to a statement is stored as it was, byte for byte: blank, a
// NUL inside, ASCII at and past the length bound at once, Chinese, each
// compared by its stored bytes and length.
TEST_F(SqlFixture, BoundTextsAreStoredAsTheyWere)
{
    const QString nul = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    const QString texts[] = {QStringLiteral(""), QStringLiteral("HP0001"), nul, QString(127, u'x'), QString(128, u'y'),
                             QString(129, u'z'), QStringLiteral("导入货品1号"), QString(200, u'货')};
    account->execNative(QStringLiteral("CREATE TABLE Texts (k int PRIMARY KEY, t nvarchar(300))"));
    for (size_t i = 0; i < std::size(texts); ++i)
        account->execNative(QStringLiteral("INSERT INTO Texts VALUES (?, ?)"), {int(i), texts[i]});
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        const QString &expected = texts[i];
        const db::DataPacket p = account->selectNative(
            QStringLiteral("SELECT typeof(t), hex(CAST(t AS blob)), length(CAST(t AS blob)) FROM Texts WHERE k = ?"), {int(i)});
        ASSERT_EQ(p.rows.size(), 1u);
        EXPECT_EQ(p.rows[0][0].toString(), QStringLiteral("text"));
        EXPECT_EQ(p.rows[0][1].toString(), QString::fromLatin1(expected.toUtf8().toHex().toUpper()));
        EXPECT_EQ(p.rows[0][2].toInt(), int(expected.toUtf8().size()));
    }
}
