#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <variant>

namespace db {

enum class VarType : quint8 { Null, Bool, Int, Int64, Double, Currency, String, DateTime, Bytes };

// Currency is a fixed-point value scaled by 10^4, as money columns store it.
struct Currency {
    qint64 scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// A date-time as days since 1899-12-30 with the time of day as the fraction, so
// that date arithmetic (d + 1, d1 - d2) and the empty date 1900-01-01 (= 2.0)
// keep the meaning the business rules give them.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

// The value of one field or parameter. Null is a value of its own, distinct from
// '' and 0: NULL-safe readers decide what it stands for, never the Variant.
class Variant {
public:
    Variant() = default;
    Variant(bool v) : m_v(v) {}
    Variant(int v) : m_v(qint32(v)) {}
    Variant(qint64 v) : m_v(v) {}
    Variant(double v) : m_v(v) {}
    Variant(Currency v) : m_v(v) {}
    Variant(DateTime v) : m_v(v) {}
    Variant(const QString &v) : m_v(v) {}
    Variant(QString &&v) : m_v(std::move(v)) {}
    Variant(const char *utf8) : m_v(QString::fromUtf8(utf8)) {}
    Variant(const QByteArray &v) : m_v(v) {}

    static Variant null() { return {}; }
    static Variant fromCurrency(double v);
    static Variant fromDate(QDate d);
    static Variant fromDateTime(const QDateTime &dt);

    VarType type() const { return static_cast<VarType>(m_v.index()); }
    bool isNull() const { return m_v.index() == 0; }
    bool isNumeric() const;
    bool isString() const { return type() == VarType::String; }

    // Conversions follow the usual variant rules: numbers and texts convert both
    // ways, a date converts to its day number. `ok` is false when the value
    // cannot be read as the asked type (the result is then 0/''/false).
    bool toBool(bool *ok = nullptr) const;
    int toInt(bool *ok = nullptr) const;
    qint64 toInt64(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    Currency toCurrency(bool *ok = nullptr) const;
    DateTime toDateTime(bool *ok = nullptr) const;
    QDateTime toQDateTime() const;
    QDate toQDate() const;
    // Dates print as "yyyy-MM-dd" (with " HH:mm:ss" when there is a time of
    // day), numbers in their shortest form; NULL prints as ''.
    QString toString() const;
    QByteArray toBytes() const;

    const QString *stringPtr() const { return std::get_if<QString>(&m_v); }

    // Exact equality of type and value (NULL equals NULL).
    friend bool operator==(const Variant &a, const Variant &b) { return a.m_v == b.m_v; }

    // Ordering for sorting and comparisons: NULL sorts first; numbers compare
    // as numbers across types; texts compare case-insensitively when asked.
    static int compare(const Variant &a, const Variant &b, bool caseInsensitive = false);

private:
    std::variant<std::monostate, bool, qint32, qint64, double, Currency, QString, DateTime, QByteArray> m_v;
};

// Day-number conversions shared by everything that stores dates as doubles.
double dateToDays(QDate d);
double dateTimeToDays(const QDateTime &dt);
QDateTime daysToDateTime(double days);
constexpr double kEmptyDate = 2.0;  // 1900-01-01

// Numbers printed the way users and SQL texts expect: up to 15 significant
// digits, no exponent for everyday magnitudes, no trailing zeros.
QString formatNumber(double v);

}  // namespace db
