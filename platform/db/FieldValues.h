#pragma once
// The field readers every rule file uses: a value read by field name from a
// dataset (or through a field found already), where an absent field, an
// absent dataset and NULL read 0, '' and False, and the text comparisons that
// ignore case as field and alias names do.

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QLatin1String>
#include <QString>

namespace fields {

inline const db::Field *find(const db::DataSet &ds, const QString &name)
{
    return ds.FindField(name);
}
inline const db::Field *find(const db::DataSet &ds, const char *name)
{
    return ds.FindField(QLatin1String(name));
}
inline const db::Field *find(const db::DataSet *ds, const QString &name)
{
    return ds ? ds->FindField(name) : nullptr;
}
inline const db::Field *find(const db::DataSet *ds, const char *name)
{
    return ds ? ds->FindField(QLatin1String(name)) : nullptr;
}

inline double num(const db::Field *f)
{
    return f ? f->asFloat() : 0.0;
}
inline QString text(const db::Field *f)
{
    return f ? f->asString() : QString();
}
// The text without the blanks around it (codes and bill numbers).
inline QString trimmed(const db::Field *f)
{
    return text(f).trimmed();
}
inline bool flag(const db::Field *f)
{
    return f && f->asBoolean();
}

template<class DataSet, class Name> double num(const DataSet &ds, const Name &name)
{
    return num(find(ds, name));
}
template<class DataSet, class Name> QString text(const DataSet &ds, const Name &name)
{
    return text(find(ds, name));
}
template<class DataSet, class Name> QString trimmed(const DataSet &ds, const Name &name)
{
    return trimmed(find(ds, name));
}
template<class DataSet, class Name> bool flag(const DataSet &ds, const Name &name)
{
    return flag(find(ds, name));
}

// A bit kept as text in a settings row: '', '0' and 'False' are off;
// Absent answers for a row without the field.
template<class DataSet, class Name> bool textFlag(const DataSet &ds, const Name &name, bool absent = false)
{
    const db::Field *f = find(ds, name);
    if (!f)
        return absent;
    const QString t = f->asString().trimmed();
    return !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
}

// The value the row had when it was read (its current one when unchanged).
template<class DataSet, class Name> QString oldText(const DataSet &ds, const Name &name)
{
    const db::Field *f = find(ds, name);
    if (!f)
        return {};
    const db::Variant v = f->oldValue();
    return v.isNull() ? f->asString() : v.toString();
}
template<class DataSet, class Name> bool oldFlag(const DataSet &ds, const Name &name)
{
    const db::Field *f = find(ds, name);
    if (!f)
        return false;
    const db::Variant v = f->oldValue();
    return v.isNull() ? f->asBoolean() : v.toBool();
}

inline bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
inline bool same(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
inline bool startsWith(const QString &a, const char *prefix)
{
    return a.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

}  // namespace fields
