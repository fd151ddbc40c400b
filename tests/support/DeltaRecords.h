#pragma once
// Building blocks of the deltas that client datasets send: a column that
// names its table, and records inserted, modified or deleted.

#include "platform/db/DataPacket.h"

#include <utility>
#include <vector>

namespace larktest {

inline db::FieldDef column(const char *name, db::FieldType type, const char *table, bool autoInc = false)
{
    db::FieldDef f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    f.originTable = QString::fromLatin1(table);
    f.originColumn = f.name;
    f.autoIncrement = autoInc;
    return f;
}

inline db::DeltaRecord inserted(std::vector<db::Variant> values)
{
    db::DeltaRecord r;
    r.status = db::UpdateStatus::Inserted;
    r.changed.assign(values.size(), true);
    r.newValues = std::move(values);
    return r;
}

// Only the values that differ count as changed.
inline db::DeltaRecord modified(std::vector<db::Variant> oldValues, std::vector<db::Variant> newValues)
{
    db::DeltaRecord r;
    r.status = db::UpdateStatus::Modified;
    for (size_t i = 0; i < oldValues.size(); ++i)
        r.changed.push_back(!(oldValues[i] == newValues[i]));
    r.oldValues = std::move(oldValues);
    r.newValues = std::move(newValues);
    return r;
}

inline db::DeltaRecord deleted(std::vector<db::Variant> oldValues)
{
    db::DeltaRecord r;
    r.status = db::UpdateStatus::Deleted;
    r.oldValues = std::move(oldValues);
    return r;
}

} // namespace larktest
