/*
 * Merges rows in three steps: pair the writable columns of both datasets, index the rows of Dest
 * by key, then walk Source and edit or append. Each Source row is looked up in the index instead
 * of being searched for in Dest. The walk moves the cursors of both datasets.
 */
#include "core/QmDataSetCopy.h"

#include "platform/db/DataSet.h"

#include "platform/db/Field.h"

#include <QHash>

namespace {

// Keys match without regard to case or outer blanks: " ab1" and "AB1" are the same row.
QString keyText(const db::Variant &v)
{
    return v.toString().trimmed().toUpper();
}

}  // namespace

int CopyDataSetRecords(db::DataSet &Source, db::DataSet &Dest, const QString &KeyField, const QStringList &KeepOnExisting)
{
    const db::Field *sourceKey = Source.FindField(KeyField);
    const db::Field *destKey = Dest.FindField(KeyField);
    if (!sourceKey || !destKey)
        throw db::DataSetError(QStringLiteral("%1 is not a column of both data sets").arg(KeyField));
    // Pairs of (source field, dest field) and whether an existing row keeps it.
    struct Column
    {
        int source;
        int dest;
        bool keep;
    };
    std::vector<Column> columns;
    for (int i = 0; i < Dest.FieldCount(); ++i) {
        const db::Field &f = Dest.fieldAt(i);
        if (f.readOnly() || f.dataType() == db::FieldType::AutoInc
            || f.fieldName().compare(QLatin1String("IdenCol"), Qt::CaseInsensitive) == 0)
            continue;
        const db::Field *s = Source.FindField(f.fieldName());
        if (!s)
            continue;
        int sourceIndex = 0;
        // Finds the position by address; the loop has no bound of its own and ends because s is a
        // field of Source.
        while (&Source.fieldAt(sourceIndex) != s)
            ++sourceIndex;
        columns.push_back({sourceIndex, i, KeepOnExisting.contains(f.fieldName(), Qt::CaseInsensitive)});
    }

    const int destKeyIndex = [&] {
        int i = 0;
        while (&Dest.fieldAt(i) != destKey)
            ++i;
        return i;
    }();
    QHash<QString, db::Bookmark> existing;
    for (int pos = 0; pos < Dest.RecordCount(); ++pos) {
        const db::Bookmark bm = Dest.BookmarkAt(pos);
        // When Dest holds a key twice, the later row replaces the earlier one here and is the one
        // updated.
        existing.insert(keyText(Dest.valueAt(bm, destKeyIndex)), bm);
    }

    db::ControlsDisabler quietSource(Source);
    db::ControlsDisabler quietDest(Dest);
    int touched = 0;
    for (Source.First(); !Source.Eof(); Source.Next()) {
        const QString key = keyText(sourceKey->value());
        // A Source row with a blank key is skipped, neither matched nor appended.
        if (key.isEmpty())
            continue;
        const auto found = existing.constFind(key);
        if (found != existing.constEnd()) {
            bool editing = false;
            for (const Column &c : columns) {
                if (c.keep)
                    continue;
                const db::Variant &value = Source.fieldAt(c.source).value();
                if (Dest.valueAt(*found, c.dest) == value)
                    continue;
                // Edit starts at the first difference, so an equal row is not posted or counted.
                if (!editing) {
                    Dest.GotoBookmark(*found);
                    Dest.Edit();
                    editing = true;
                }
                Dest.fieldAt(c.dest).setValue(value);
            }
            if (editing) {
                Dest.Post();
                ++touched;
            }
            continue;
        }
        Dest.Append();
        for (const Column &c : columns)
            Dest.fieldAt(c.dest).setValue(Source.fieldAt(c.source).value());
        Dest.Post();
        // A later Source row with this key then updates the new row, under the KeepOnExisting
        // rule, instead of appending a second one.
        existing.insert(key, Dest.GetBookmark());
        ++touched;
    }
    return touched;
}
