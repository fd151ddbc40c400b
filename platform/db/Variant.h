#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QArrayData>
#include <QAtomicInt>
#include <QString>

#include <cmath>
#include <utility>

namespace db {

enum class VarType : quint8 { Null, Bool, Int, Int64, Double, Currency, String, DateTime, Bytes };

// Currency is a fixed-point value scaled by 10^4, as money columns store it.
struct Currency {
    qint64 scaled = 0;
    friend bool operator==(Currency, Currency) = default;
};

// std::llround(x) for every x, without its cost where it is hot (a packet's
// money, decimals and times). Below 2^52 the whole part and the fraction of
// x are both exact in doubles; beyond, and for what is no number, llround
// decides.
inline qint64 roundHalfAway(double x)
{
    if (!(std::fabs(x) < 0x1p52))
        return std::llround(x);
    const qint64 whole = qint64(x);
    const double fraction = x - double(whole);
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// A date-time as days since 1899-12-30 with the time of day as the fraction, so
// that date arithmetic (d + 1, d1 - d2) and the empty date 1900-01-01 (= 2.0)
// keep the meaning the business rules give them.
struct DateTime {
    double days = 0;
    friend bool operator==(DateTime, DateTime) = default;
};

class Variant;

namespace detail {
// The owner of texts and bytes that variants share: a count of the variants
// (and other holders) and what to free when it drops to zero.
struct Shared {
    enum Kind : quint8 { OwnText, ArenaTexts, Bytes };
    QAtomicInt count{1};
    Kind kind;
    explicit Shared(Kind k) : kind(k) {}
};
// A text a variant made for itself; the string comes first, so that a
// pointer to it is a pointer to the whole.
struct OwnText {
    QString text;
    Shared shared{Shared::OwnText};
};
struct BytesBox : Shared {
    BytesBox() : Shared(Bytes) {}
    QByteArray bytes;
};
struct ArenaBlocks;
// A text of a TextArena lives in a block of Qt's string data whose first
// word names the arena.
inline Shared *arenaOwner(const QString *text) noexcept
{
    using Chars = QTypedArrayData<char16_t>;
    return *reinterpret_cast<Shared *const *>(Chars::dataStart(text->data_ptr().d, alignof(Chars::AlignmentDummy)));
}
// Frees what a variant held when the count of its owner dropped to zero.
void destroy(const Variant &v);
}  // namespace detail

// The value of one field or parameter. Null is a value of its own, distinct from
// '' and 0: NULL-safe readers decide what it stands for, never the Variant.
//
// Sixteen bytes: a type and one word. Texts and bytes live outside, shared
// by every copy; a large result set keeps its texts in a few blocks
// (TextArena) rather than an allocation each.
class Variant {
public:
    Variant() noexcept { m_u.l = 0; }
    Variant(bool v) : m_type(VarType::Bool) { m_u.l = 0; m_u.b = v; }
    Variant(int v) : m_type(VarType::Int) { m_u.l = 0; m_u.i = qint32(v); }
    Variant(qint64 v) : m_type(VarType::Int64) { m_u.l = v; }
    Variant(double v) : m_type(VarType::Double) { m_u.d = v; }
    Variant(Currency v) : m_type(VarType::Currency) { m_u.l = v.scaled; }
    Variant(DateTime v) : m_type(VarType::DateTime) { m_u.d = v.days; }
    Variant(const QString &v);
    Variant(QString &&v);
    Variant(const char *utf8);
    Variant(const QByteArray &v);

    Variant(const Variant &o) noexcept : m_u(o.m_u), m_type(o.m_type), m_arena(o.m_arena) { retain(); }
    Variant(Variant &&o) noexcept : m_u(o.m_u), m_type(o.m_type), m_arena(o.m_arena) { o.m_type = VarType::Null; }
    Variant &operator=(const Variant &o) noexcept
    {
        Variant copy(o);
        swap(copy);
        return *this;
    }
    Variant &operator=(Variant &&o) noexcept
    {
        Variant moved(std::move(o));
        swap(moved);
        return *this;
    }
    ~Variant()
    {
        if ((m_type == VarType::String || m_type == VarType::Bytes) && !owner()->count.deref())
            detail::destroy(*this);
    }
    void swap(Variant &o) noexcept
    {
        std::swap(m_u, o.m_u);
        std::swap(m_type, o.m_type);
        std::swap(m_arena, o.m_arena);
    }

    static Variant null() { return {}; }
    static Variant fromCurrency(double v);
    static Variant fromDate(QDate d);
    static Variant fromDateTime(const QDateTime &dt);

    VarType type() const { return m_type; }
    bool isNull() const { return m_type == VarType::Null; }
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

    const QString *stringPtr() const { return m_type == VarType::String ? m_u.text : nullptr; }

    // Exact equality of type and value (NULL equals NULL).
    friend bool operator==(const Variant &a, const Variant &b);

    // Ordering for sorting and comparisons: NULL sorts first; numbers compare
    // as numbers across types; texts compare case-insensitively when asked.
    static int compare(const Variant &a, const Variant &b, bool caseInsensitive = false);

private:
    friend class TextArena;
    friend void detail::destroy(const Variant &v);
    // A text of a TextArena.
    explicit Variant(const QString *text) noexcept : m_type(VarType::String), m_arena(true) { m_u.text = text; }
    const QString &str() const { return *m_u.text; }
    const QByteArray &bytes() const { return m_u.box->bytes; }
    detail::Shared *owner() const
    {
        if (m_type == VarType::Bytes)
            return m_u.box;
        return m_arena ? detail::arenaOwner(m_u.text) : &reinterpret_cast<detail::OwnText *>(const_cast<QString *>(m_u.text))->shared;
    }
    void retain() const noexcept
    {
        if (m_type == VarType::String || m_type == VarType::Bytes)
            owner()->count.ref();
    }

    union Payload {
        bool b;
        qint32 i;
        qint64 l;
        double d;
        const QString *text;
        detail::BytesBox *box;
    };
    Payload m_u;
    VarType m_type = VarType::Null;
    bool m_arena = false;  // a text of a TextArena
};

// The texts of one result set, decoded into a few large blocks instead of an
// allocation each: a list of 100,000 rows is then a few hundred allocations,
// not hundreds of thousands. The blocks live as long as any variant (or any
// copy of a QString) taken from them.
class TextArena {
public:
    // expectedBytes: the UTF-8 bytes of the texts to come, when known, so that
    // a large result set gets large blocks from the start.
    explicit TextArena(qsizetype expectedBytes = 0);
    ~TextArena();
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // The same string QString::fromUtf8 makes of these bytes.
    Variant text(const char *utf8, qsizetype size);

private:
    detail::ArenaBlocks *m_blocks;
};

// Day-number conversions shared by everything that stores dates as doubles.
double dateToDays(QDate d);
double dateTimeToDays(const QDateTime &dt);
QDateTime daysToDateTime(double days);
// The calendar day and wall-clock time of a days value, without making a
// local QDateTime (which asks the time zone).
std::pair<QDate, QTime> daysToDateAndTime(double days);
// The days value of a calendar day and wall-clock time, no time zone asked.
double dateAndTimeToDays(QDate d, QTime t);
constexpr double kEmptyDate = 2.0;  // 1900-01-01
// A datetime column counts time in 1/300 s: milliseconds rounded to the
// nearest .000, .003 or .007 (.999 to the next second). What a client stamps
// is rounded so, so that the value it keeps is the one stored.
qint64 datetimeTicksMs(qint64 ms);
// A days value rounded so (before 1899-12-30 the days count down while the
// time counts up: those keep their milliseconds).
double datetimeTicks(double days);

// Numbers printed the way users and SQL texts expect: up to 15 significant
// digits, no exponent for everyday magnitudes, no trailing zeros.
QString formatNumber(double v);

}  // namespace db
