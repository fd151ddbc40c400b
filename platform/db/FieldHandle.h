#pragma once
// A column of a data set named once in code, as a member of a struct of the
// table's columns, and found once when the data set opens: the code reads and
// writes it through the member, so that a misspelt column fails to compile and
// a field change compares pointers instead of names.
//
// Reading or writing a column the data set does not have throws as
// FieldByName does; field() gives nullptr there, for the columns a data set
// may leave out, and the readers of FieldValues.h take a handle as they take a
// field.

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QStringList>
#include <initializer_list>
#include <tuple>

namespace fields {

class Handle
{
public:
    explicit constexpr Handle(const char *name) : m_name(name) {}

    QLatin1String name() const { return QLatin1String(m_name); }
    // nullptr while unbound or where the data set has no such column.
    db::Field *field() const { return m_field; }
    explicit operator bool() const { return m_field != nullptr; }
    db::Field &operator*() const { return need(); }
    db::Field *operator->() const { return &need(); }
    // True for the field itself (a change handler's Sender).
    bool is(const db::Field &f) const { return m_field == &f; }

    void bind(const db::DataSet &ds)
    {
        m_dataSet = &ds;
        m_field = ds.FindField(name());
    }

    // The value as it is, NULL included; the typed readers below give
    // ''/0/False for NULL as the data set's own readers do.
    const db::Variant &value() const { return need().value(); }
    void setValue(const db::Variant &v) const { need().setValue(v); }
    bool isNull() const { return need().isNull(); }

protected:
    db::Field &need() const
    {
        if (m_field)
            return *m_field;
        throw db::DataSetError(QStringLiteral("%1: Field '%2' not found")
                                   .arg(m_dataSet ? m_dataSet->Name() : QString(), name()));
    }

private:
    const char *m_name;
    const db::DataSet *m_dataSet = nullptr;
    db::Field *m_field = nullptr;
};

// A text column (codes, names, bill numbers, guids kept as text).
class Text : public Handle
{
public:
    using Handle::Handle;
    QString text() const { return need().asString(); }
    QString trimmed() const { return text().trimmed(); }
    bool isEmpty() const { return text().isEmpty(); }
    void set(const QString &v) const { need().setValue(db::Variant(v)); }
};

// A quantity, price, amount or rate.
class Num : public Handle
{
public:
    using Handle::Handle;
    double num() const { return need().asFloat(); }
    void set(double v) const { need().setValue(db::Variant(v)); }
};

class Int : public Handle
{
public:
    using Handle::Handle;
    int integer() const { return need().asInteger(); }
    void set(int v) const { need().setValue(db::Variant(v)); }
};

class Flag : public Handle
{
public:
    using Handle::Handle;
    bool flag() const { return need().asBoolean(); }
    void set(bool v) const { need().setValue(db::Variant(v)); }
};

class Date : public Handle
{
public:
    using Handle::Handle;
    QDate date() const { return value().toQDate(); }
    QDateTime dateTime() const { return value().toQDateTime(); }
    void set(const QDate &v) const { need().setValue(db::Variant::fromDate(v)); }
    void set(const QDateTime &v) const { need().setValue(db::Variant::fromDateTime(v)); }
};

// A guid column: a key that links rows, read and written as text.
using Guid = Text;

// The tolerant readers take a handle as a field: an absent column reads
// 0, '' and False.
inline double num(const Handle &h)
{
    return num(h.field());
}
inline QString text(const Handle &h)
{
    return text(h.field());
}
inline QString trimmed(const Handle &h)
{
    return trimmed(h.field());
}
inline bool flag(const Handle &h)
{
    return flag(h.field());
}

// Binds every handle of a tuple of handles (a table's all()) to the data set.
template<class Handles> void bindAll(const db::DataSet &ds, Handles handles)
{
    std::apply([&ds](auto &...h) { (h.bind(ds), ...); }, handles);
}

// The names of the handles of the tuple that found no column.
template<class Handles> QStringList missing(Handles handles)
{
    QStringList out;
    std::apply([&out](const auto &...h) { ((h ? void() : out.append(QString(h.name()))), ...); }, handles);
    return out;
}

// True when the field is one of the handles.
inline bool isAny(const db::Field &f, std::initializer_list<const Handle *> handles)
{
    for (const Handle *h : handles)
        if (h->is(f))
            return true;
    return false;
}

}  // namespace fields
