#pragma once

// Helpers shared by the two files of the shared services form.

#include "core/QmDataSetFx.h"
#include "core/SysDataSets.h"

namespace syspublic {

inline QString str(const char *s)
{
    return QString::fromLatin1(s);
}

inline TDataSetQm &shared(const char *name)
{
    TDataSetQm *ds = SysDataSet(str(name));
    if (!ds)
        throw db::DataSetError(QStringLiteral("No shared dataset %1").arg(str(name)));
    return *ds;
}

inline TDataSetQm &reopen(const char *name)
{
    TDataSetQm &ds = shared(name);
    ds.Close();
    ds.Open();
    return ds;
}

// Appends the empty choice of a lookup list; it lives in the local rows only.
inline void appendEmptyRow(TDataSetQm &ds, const char *keyField, const QString &ckbh = {})
{
    ds.Append();
    ds.SetFieldValue(str(keyField), QString());
    if (!ckbh.isNull() && ds.FindField(QStringLiteral("Ckbh")))
        ds.SetFieldValue(QStringLiteral("Ckbh"), ckbh);
    ds.Post();
}

inline void sortBy(TDataSetQm &ds, const char *field)
{
    if (ds.FindField(str(field)))
        ds.setIndexFieldNames(str(field));
}

} // namespace syspublic
