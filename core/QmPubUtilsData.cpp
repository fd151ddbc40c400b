/*
 * Copies values between datasets by field name, and collects column texts into strings. The record
 * copies share one path: planCopy pairs the fields once, positionDest puts the target row into
 * edit or insert state, copyValues writes the differing values, and the caller posts. The smaller
 * copies, CopyNumberedFields and CopyLineMeasures, only set values and leave the row's state and
 * posting to their caller.
 */
#include "core/QmPubUtilsData.h"

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"

#include <utility>

namespace {

// Items are trimmed and case is ignored, so "Qty; Price" contains "price".
bool inList(const QString &list, const QString &name)
{
    for (const QString &item : list.split(u';'))
        if (item.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The two vectors run in parallel by index. The field pointers are borrowed from the datasets, so
// a plan must not outlive their fields.
struct CopyPlan
{
    std::vector<std::pair<db::Field *, db::Field *>> fields; // source, dest
    std::vector<bool> newOnly;
};

// Source fields drive the pairing, and one without a namesake in dest is dropped silently. The
// read-only flag looked at is the source field's.
CopyPlan planCopy(db::DataSet &source, db::DataSet &dest, const QString &exceptFields, const QString &newOnlyFields)
{
    CopyPlan plan;
    for (int i = 0; i < source.FieldCount(); ++i) {
        db::Field &sf = source.fieldAt(i);
        db::Field *df = dest.FindField(sf.fieldName());
        if (sf.readOnly() || !df || inList(exceptFields, sf.fieldName())
            || sf.fieldName().compare(QStringLiteral("IdenCol"), Qt::CaseInsensitive) == 0)
            continue;
        plan.fields.emplace_back(&sf, df);
        plan.newOnly.push_back(inList(newOnlyFields, sf.fieldName()));
    }
    return plan;
}

// In a ClientDataSet a row whose update status is still Inserted counts as new even when it is now
// being edited; for other datasets only the Insert state counts.
bool destInserted(db::DataSet &dest)
{
    if (dest.State() == db::DataSetState::Insert)
        return true;
    auto *cds = dynamic_cast<db::ClientDataSet *>(&dest);
    return cds && cds->UpdateStatus() == db::UpdateStatus::Inserted;
}

// Puts Dest on the row to write: the one with Source's key (edited) or a new one.
void positionDest(db::DataSet &source, db::DataSet &dest, const QString &keyField)
{
    // Without a key, an edit or insert already under way is kept, so a caller can append a row
    // first and have it filled here.
    if (keyField.isEmpty()) {
        if (dest.State() != db::DataSetState::Edit && dest.State() != db::DataSetState::Insert)
            dest.Edit();
        return;
    }
    if (dest.Locate(keyField, source.FieldByName(keyField).value()))
        dest.Edit();
    else
        dest.Append();
}

void copyValues(const CopyPlan &plan, db::DataSet &dest)
{
    // Must be read after positionDest, which decides whether the row is new.
    const bool inserted = destInserted(dest);
    for (size_t i = 0; i < plan.fields.size(); ++i) {
        if (plan.newOnly[i] && !inserted)
            continue;
        auto [sf, df] = plan.fields[i];
        if (df->value() == sf->value())
            continue;
        // The guard lives for one pass of the loop, so each field's events are held back only
        // during its own assignment.
        db::FieldEventSuspend quiet(*df);
        df->setValue(sf->value());
    }
}

} // namespace

// An empty dataset gives an empty string. Rows A, B and C with "," give "A,B,C".
QString JoinFieldValues(db::Field &field, const QString &sep)
{
    db::DataSet &ds = field.dataSet();
    db::ControlsDisabler guard(ds);
    QStringList texts;
    ds.First();
    while (!ds.Eof()) {
        texts.append(field.asString());
        ds.Next();
    }
    ds.First();
    return texts.join(sep);
}

// Appends to the lists without clearing them. A null list is skipped, as is the second when its
// field name is empty. The dataset is left past its last row.
void DataSetToStrings(db::DataSet &dataSet, QStringList *strings1, const QString &fieldName1, QStringList *strings2,
                      const QString &fieldName2)
{
    db::ControlsDisabler guard(dataSet);
    db::Field *f1 = strings1 ? &dataSet.FieldByName(fieldName1) : nullptr;
    db::Field *f2 = (strings2 && !fieldName2.isEmpty()) ? &dataSet.FieldByName(fieldName2) : nullptr;
    dataSet.First();
    while (!dataSet.Eof()) {
        if (f1)
            strings1->append(f1->asString());
        if (f2)
            strings2->append(f2->asString());
        dataSet.Next();
    }
}

// The order of names sets the priority, not the order of fields in the dataset; nullptr when none
// exists.
db::Field *FindFirstField(const db::DataSet &dataSet, const QStringList &names)
{
    for (const QString &name : names)
        if (db::Field *f = dataSet.FindField(name.trimmed()))
            return f;
    return nullptr;
}

void CopyDataSetRecord(db::DataSet &source, db::DataSet &dest, const QString &keyField, const QString &exceptFields,
                       const QString &newOnlyFields)
{
    // Returns before dest is touched, so an empty source neither edits nor appends a row.
    if (source.IsEmpty())
        return;
    const CopyPlan plan = planCopy(source, dest, exceptFields, newOnlyFields);
    db::ControlsDisabler sourceGuard(source);
    db::ControlsDisabler destGuard(dest);
    positionDest(source, dest, keyField);
    copyValues(plan, dest);
    dest.Post();
}

void CopyDataSetRecords(db::DataSet &source, db::DataSet &dest, const QString &keyField, const QString &exceptFields,
                        const QString &newOnlyFields)
{
    // Stores a row still being typed before the empty test and the walk through the rows.
    if (source.State() == db::DataSetState::Edit || source.State() == db::DataSetState::Insert)
        source.Post();
    if (source.IsEmpty())
        return;
    const CopyPlan plan = planCopy(source, dest, exceptFields, newOnlyFields);
    // Keeps the AfterPost handler from running for each copied row; it is not called once at the
    // end either.
    db::SlotSuspend<db::DataSet::Notify> noAfterPost(dest.AfterPost);
    db::ControlsDisabler sourceGuard(source);
    db::ControlsDisabler destGuard(dest);
    // Rewinds dest even when a copy throws. Declared after the guards, it is destroyed before
    // them, so the move happens while controls are still disabled.
    struct First
    {
        db::DataSet &ds;
        ~First()
        {
            if (ds.Active())
                ds.First();
        }
    } destFirst{dest};
    source.First();
    while (!source.Eof()) {
        // positionDest without a key would edit the current row, so three source rows would
        // overwrite one another; here each gets its own.
        if (keyField.isEmpty())
            dest.Append();
        else
            positionDest(source, dest, keyField);
        copyValues(plan, dest);
        dest.Post();
        source.Next();
    }
}

void CopyNumberedFields(db::DataSet &source, const QString &sourceName, db::DataSet &dest, const QString &destName)
{
    // Number 1 has no suffix, 2 to 9 are tried as "2" and then "02", and 10 only as "10". Each
    // side is looked up separately, so Memo2 can fill Memo02.
    auto find = [](db::DataSet &ds, const QString &base, int i) -> db::Field * {
        const QString suffix = i == 1 ? QString() : QString::number(i);
        db::Field *f = ds.FindField(base + suffix);
        if (!f && i >= 2 && i <= 9)
            f = ds.FindField(base + u'0' + QString::number(i));
        return f;
    };
    for (int i = 1; i <= 10; ++i) {
        db::Field *sf = find(source, sourceName, i);
        db::Field *df = find(dest, destName, i);
        if (sf && df)
            df->setValue(sf->value());
    }
}

void CopyLineMeasures(const db::DataSet &source, db::DataSet &dest, int areaType, int volumeType, int weightType)
{
    auto copy = [&](const char *name) {
        const db::Field *from = source.FindField(QLatin1String(name));
        db::Field *to = dest.FindField(QLatin1String(name));
        // An unchanged value would run the line's change rules for nothing.
        if (from && to && !to->readOnly() && to->value() != from->value())
            to->setValue(from->value());
    };
    for (const char *m : {"HpLen", "HpWidth", "HpHeight", "HpDensity", "HpArea", "HpVolume", "HpWeight"})
        copy(m);
    // With areaType 10 and the other two at different values, only R_SLArea is copied. These come
    // after the plain measures, so a value that a change rule sets meanwhile gives way to the
    // source's.
    for (auto [m, kept] : {std::pair{"R_SLArea", areaType == 10}, std::pair{"R_SLVolume", volumeType == 10},
                           std::pair{"R_SLWeight", weightType == 10}})
        if (kept)
            copy(m);
}

void VarToParams(const std::vector<db::Variant> &values, std::vector<db::Param> &params)
{
    // Checked before the first assignment, so a failure leaves params untouched. Three values for
    // two params report index 2, the first one missing; surplus params keep their values.
    if (params.size() < values.size())
        throw db::DataSetError(QStringLiteral("List index out of bounds (%1)").arg(params.size()));
    for (size_t i = 0; i < values.size(); ++i)
        params[i].value = values[i];
}
