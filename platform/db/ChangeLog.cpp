/*
 * Reads out, accepts or undoes the changes not yet applied, and moves whole sets of rows in and
 * out. A changed row carries its status and, unless it was inserted, its values from before the
 * first change; Delta, EncodeDelta and ForEachChange read these, MergeChangeLog makes the current
 * values the accepted ones, and restoreTo walks the journal backwards for cancels and save points.
 * Incoming data becomes PacketRows, which setRows leaves in m_pendingRows for Open to pick up.
 * Several cursors may share the store, so code that changes the values they show goes on to tell
 * each of them.
 */
#include "platform/db/ClientDataSet.h"

#include "platform/db/ClientDataSetStore.h"
#include "platform/db/DeltaRecords.h"

#include <QFile>
#include <QSaveFile>

#include <QThread>

#include <algorithm>
#include <future>

namespace db {

namespace {

// A packet's rows moved into a block, as a dataset keeps them.
PacketRows rowsOf(DataPacket &&packet)
{
    // Taken before the fields are moved out on the next line. Each row fills exactly width slots
    // of the flat block: with 3 fields, row 2 starts at slot 6. A shorter row leaves its last
    // slots as the block made them.
    const size_t width = size_t(packet.fields.size());
    PacketRows rows{std::move(packet.fields), packet.rows.size(), ValueBlock(packet.rows.size() * width)};
    Variant *at = rows.values.data();
    for (std::vector<Variant> &row : packet.rows) {
        std::move(row.begin(), row.begin() + qsizetype(std::min(row.size(), width)), at);
        at += width;
        // Frees each row as soon as it is moved, so a large packet is not held twice until the
        // end.
        row = {};
    }
    return rows;
}

}  // namespace

// ---- change log ----------------------------------------------------------

db::UpdateStatus ClientDataSet::UpdateStatus() const
{
    // A row being inserted has no number in the store yet, so its status comes from the state
    // alone.
    if (State() == DataSetState::Insert)
        return db::UpdateStatus::Inserted;
    const int id = currentRow();
    return id < 0 ? db::UpdateStatus::Unmodified : m_store->rows[size_t(id)].status;
}

int ClientDataSet::ChangeCount() const
{
    return m_store ? m_store->changed : 0;
}

DataDelta ClientDataSet::Delta() const
{
    return Delta({});
}

// Builds the change log as records with old and new values, in the order of loggedInOrder. The
// position of a record in this list is what AppliedValue::record refers to later, so the log must
// not change between this call and the merge. An empty keep takes every field; a keep shorter than
// the field list drops the fields beyond its end.
DataDelta ClientDataSet::Delta(const std::vector<bool> &keep) const
{
    DataDelta d;
    if (!m_store)
        return d;
    const Store &s = *m_store;
    std::vector<size_t> kept;
    for (qsizetype f = 0; f < s.defs.size(); ++f)
        if (keep.empty() || (size_t(f) < keep.size() && keep[size_t(f)])) {
            kept.push_back(size_t(f));
            d.fields.append(s.defs[f]);
        }
    const auto values = [&](const RowValues &row) {
        if (keep.empty())
            return row.toVector();
        std::vector<Variant> out;
        out.reserve(kept.size());
        for (size_t f : kept)
            out.push_back(f < row.size() ? row[f] : Variant());
        return out;
    };
    const std::vector<int> ids = s.loggedInOrder();
    d.records.reserve(ids.size());
    for (int id : ids) {
        const Row &r = s.rows[size_t(id)];
        DeltaRecord rec;
        rec.status = r.status;
        // An inserted row has no original to read and a deleted one no longer has values, so each
        // side is filled only where it exists.
        if (r.status != db::UpdateStatus::Inserted)
            rec.oldValues = values(*r.original);
        if (r.status != db::UpdateStatus::Deleted)
            rec.newValues = values(r.values);
        if (r.status == db::UpdateStatus::Modified) {
            const size_t n = keep.empty() ? r.values.size() : kept.size();
            rec.changed.resize(n);
            for (size_t i = 0; i < n; ++i) {
                // The flags follow the kept fields, not the store's: with fields 0 and 3 kept,
                // changed[1] tells about field 3.
                const size_t f = keep.empty() ? i : kept[i];
                rec.changed[i] = f < r.values.size() && !(r.values[f] == (*r.original)[f]);
            }
        }
        d.records.push_back(std::move(rec));
    }
    return d;
}

// Writes straight to bytes what Delta gives as records, with the same choice of fields and the
// same order, but without building a vector for each row.
QByteArray ClientDataSet::EncodeDelta(const std::vector<bool> &keep) const
{
    QList<FieldDef> fields;
    std::vector<size_t> kept;
    std::vector<int> ids;
    if (m_store) {
        for (qsizetype f = 0; f < m_store->defs.size(); ++f)
            if (keep.empty() || (size_t(f) < keep.size() && keep[size_t(f)])) {
                kept.push_back(size_t(f));
                fields.append(m_store->defs[f]);
            }
        ids = m_store->loggedInOrder();
    }
    DeltaWriter whole(fields, ids.size());
    static const Variant null;
    // A row over another is read beside that row's values, its own fields
    // and the kept ones both ascending.
    const auto values = [&](auto &out, const RowValues &row) {
        const RowValues::Overlay *over = row.overlay();
        quint32 k = 0;
        for (size_t f : kept) {
            if (f >= row.size()) {
                out.value(null);
            } else if (!over) {
                out.value(row[f]);
            } else {
                const quint16 *own = over->fields();
                // k only moves forward, since kept and own both ascend: the row is walked once,
                // however many fields it has. With own fields 2 and 5 and kept fields 1, 2 and 4,
                // field 1 comes from the base, 2 from the row and 4 from the base again.
                while (k < over->count && own[k] < f)
                    ++k;
                out.value(k < over->count && own[k] == f ? over->values[k] : over->base[f]);
            }
        }
    };
    const auto write = [&](auto &out, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const Row &r = m_store->rows[size_t(ids[i])];
            out.status(r.status);
            if (r.status != db::UpdateStatus::Inserted)
                values(out, *r.original);
            if (r.status != db::UpdateStatus::Deleted)
                values(out, r.values);
            if (r.status == db::UpdateStatus::Modified)
                for (size_t f : kept)
                    out.changed(f < r.values.size() && !(r.values[f] == (*r.original)[f]));
        }
    };
    // A large change log (an import) is written in runs side by side, the
    // rows only read meanwhile, and the runs joined in order.
    constexpr size_t kRunRows = 16384;
    // Up to 8 runs, and no more than the machine has threads for. 100000 changes give 6 runs at
    // most, while fewer than 32768 give one or none and are written here in one go.
    const size_t runs = std::min<size_t>(ids.size() / kRunRows, size_t(std::max(1, std::min(QThread::idealThreadCount(), 8))));
    if (runs < 2) {
        write(whole, 0, ids.size());
        return whole.finish();
    }
    std::vector<DeltaRecords> parts;
    for (size_t k = 0; k < runs; ++k)
        parts.emplace_back(qsizetype(ids.size() / runs) * qsizetype(kept.size() + 1) * 8);
    // The bounds come from one formula, so runs meet without a gap or an overlap: 100000 changes
    // in 6 runs put run 1 at 16666 up to 33333, where run 2 begins.
    const auto run = [&](size_t k) { write(parts[k], ids.size() * k / runs, ids.size() * (k + 1) / runs); };
    std::vector<std::future<void>> others;
    for (size_t k = 1; k < runs; ++k)
        others.push_back(std::async(std::launch::async, run, k));
    // The calling thread does the first run itself. Each get below waits for its run and passes on
    // an exception thrown there.
    run(0);
    for (auto &f : others)
        f.get();
    std::vector<QByteArray> written;
    qsizetype size = 0;
    for (DeltaRecords &part : parts)
        size += written.emplace_back(part.take()).size();
    // In this branch nothing was written through whole, so finish gives only what precedes the
    // records, and the parts follow in run order.
    QByteArray out = whole.finish();
    out.reserve(out.size() + size);
    for (const QByteArray &w : written)
        out += w;
    return out;
}

// Visits the changed rows by row number, not in the order of the log as Delta does. A deleted row
// is shown with its original values. The span points into storage that the next row may overwrite,
// so visit must copy what it wants to keep.
void ClientDataSet::ForEachChange(const std::function<void(db::UpdateStatus, std::span<const Variant>)> &visit) const
{
    if (!m_store)
        return;
    // A row over another is shown as a copy of that row with its own values
    // in place, put back afterwards: the copy is made once for all such rows.
    std::vector<Variant> scratch;
    const Variant *copied = nullptr;
    for (const Row &r : m_store->rows) {
        if (!r.logged())
            continue;
        const RowValues &values = r.status == db::UpdateStatus::Deleted ? *r.original : r.values;
        const RowValues::Overlay *over = values.overlay();
        if (!over) {
            visit(r.status, values.span(scratch));
            continue;
        }
        if (copied != over->base || scratch.size() != values.size()) {
            scratch.assign(over->base, over->base + values.size());
            copied = over->base;
        }
        const quint16 *fields = over->fields();
        for (quint32 k = 0; k < over->count; ++k)
            scratch[fields[k]] = over->values[k];
        visit(r.status, std::span<const Variant>(scratch.data(), values.size()));
        for (quint32 k = 0; k < over->count; ++k)
            scratch[fields[k]] = over->base[fields[k]];
    }
}

// Accepts all changes as they stand. Deleted rows are only marked dead and not taken out of rows,
// because views and bookmarks refer to rows by their number there. With the journal cleared, no
// cancel or save point can go back past this call.
void ClientDataSet::MergeChangeLog()
{
    if (!m_store)
        return;
    CheckBrowseMode();
    Store &s = *m_store;
    for (Row &r : s.rows) {
        if (r.status == db::UpdateStatus::Deleted)
            r.alive = false;
        r.status = db::UpdateStatus::Unmodified;
        r.original.reset();
        r.seq = 0;
    }
    s.clearJournal();
    s.changed = 0;
}

// First puts in values that came back from applying the change log, then accepts the log. The
// record numbers count in loggedInOrder, so the ids are taken while the rows still have their
// status, and the plain merge comes last.
void ClientDataSet::MergeChangeLog(const std::vector<AppliedValue> &applied)
{
    if (!m_store || applied.empty()) {
        MergeChangeLog();
        return;
    }
    CheckBrowseMode();
    Store &s = *m_store;
    const std::vector<int> ids = s.loggedInOrder();
    // A record's values go in together and its cursors hear of it once: every
    // notice repaints what shows the record. A value the row holds already
    // changes nothing.
    std::vector<const AppliedValue *> order;
    order.reserve(applied.size());
    for (const AppliedValue &v : applied)
        order.push_back(&v);
    // A stable sort keeps the values of one record in the order given, so the last of several for
    // the same field wins.
    std::stable_sort(order.begin(), order.end(), [](const AppliedValue *a, const AppliedValue *b) { return a->record < b->record; });
    QString lastName;
    const Field *lastField = nullptr;
    // The values a row over another held, for its cursors: its base copied
    // once for every such row over the same one, each row's own put in place
    // and taken back out.
    std::vector<Variant> scratch, whole;
    const Variant *copied = nullptr;
    std::vector<std::pair<int, Variant>> changes;
    std::vector<int> changed;
    for (size_t i = 0; i < order.size();) {
        const int record = order[i]->record;
        size_t end = i;
        while (end < order.size() && order[end]->record == record)
            ++end;
        // A record number outside the log is skipped with all its values.
        if (record < 0 || size_t(record) >= ids.size()) {
            i = end;
            continue;
        }
        const int id = ids[size_t(record)];
        Row &row = s.rows[size_t(id)];
        changes.clear();
        changed.clear();
        for (; i < end; ++i) {
            const AppliedValue &v = *order[i];
            // Every new row brings the same identity field: found once.
            if (!lastField || v.field != lastName) {
                lastName = v.field;
                lastField = FindField(v.field);
                if (!lastField) {
                    lastName.clear();
                    continue;
                }
            }
            const int f = lastField->index();
            // As the field holds its values, so that a search or sort on it finds them.
            Variant value = v.value;
            switch (s.defs[f].type) {
            case FieldType::Smallint:
            case FieldType::Integer:
            case FieldType::AutoInc: value = Variant(int(v.value.toInt64())); break;
            default: break;
            }
            const auto given = std::find_if(changes.begin(), changes.end(), [f](const auto &c) { return c.first == f; });
            // Compared with the value already lined up for this field, if there is one, and
            // otherwise with the row. A row holding 5 that is given 7 and then 7 again gets one
            // change.
            const Variant &held = given != changes.end() ? given->second : row.values[size_t(f)];
            if (held == value)
                continue;
            if (given != changes.end())
                given->second = std::move(value);
            else
                changes.emplace_back(f, std::move(value));
            changed.push_back(f);
        }
        if (changes.empty())
            continue;
        // The old values must outlive the notices below: before points into them or into scratch.
        const RowValues old = std::exchange(row.values, s.changedValues(row.values, changes));
        const RowValues::Overlay *over = old.overlay();
        std::span<const Variant> before;
        if (over) {
            if (copied != over->base || scratch.size() != old.size()) {
                scratch.assign(over->base, over->base + old.size());
                copied = over->base;
            }
            for (quint32 k = 0; k < over->count; ++k)
                scratch[over->fields()[k]] = over->values[k];
            before = std::span<const Variant>(scratch.data(), old.size());
        } else {
            before = old.span(whole);
        }
        // Walks a copy of the list, since a handler may open or close a cursor and so change the
        // original. No cursor counts as the one that made the change, so each handles its own
        // position and notices.
        for (ClientDataSet *c : std::vector<ClientDataSet *>(s.cursors))
            c->rowChanged(id, before, row.visible(), false, -1, ChangedFields(changed));
        if (over)
            for (quint32 k = 0; k < over->count; ++k)
                scratch[over->fields()[k]] = over->base[over->fields()[k]];
    }
    MergeChangeLog();
}

// Takes the journal back to its first journalSize entries, the newest undone first, as each entry
// holds its row as it was just before that one change. Open edits are cancelled beforehand because
// they rest on rows about to be replaced.
void ClientDataSet::restoreTo(size_t journalSize)
{
    Store &s = *m_store;
    for (ClientDataSet *c : s.cursors)
        if (c->State() == DataSetState::Edit || c->State() == DataSetState::Insert)
            c->Cancel();
    while (s.journal.size() > journalSize) {
        Store::Undo u = std::move(s.journal.back());
        s.journal.pop_back();
        Row &r = s.rows[size_t(u.id)];
        // Such an entry was kept without the row's values: they are the ones in the original,
        // which has to be read before r is overwritten.
        if (u.valuesInOriginal)
            u.before.values = *r.original;
        // Keeps the count in step without a recount: undoing the first edit of a row goes from
        // logged to not logged and takes 1 off, while undoing a second edit changes nothing.
        s.changed += int(u.before.logged()) - int(r.logged());
        r = std::move(u.before);
    }
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(c->currentRow());
}

void ClientDataSet::CancelUpdates()
{
    if (!m_store)
        return;
    restoreTo(0);
}

// Undoes all changes of the current row in one step and leaves other rows alone. An inserted row
// goes away, any other gets its original values back. Returns false when there is no row or
// nothing to undo.
bool ClientDataSet::RevertRecord()
{
    checkActive();
    if (State() == DataSetState::Insert || State() == DataSetState::Edit)
        Cancel();
    const int id = currentRow();
    if (id < 0)
        return false;
    Store &s = *m_store;
    const Row &cur = s.rows[size_t(id)];
    if (cur.status == db::UpdateStatus::Unmodified)
        return false;
    Row next;
    if (cur.status == db::UpdateStatus::Inserted)
        next.alive = false;
    else
        next.values = *cur.original;
    s.update(id, std::move(next), this, -1);
    setCurrentPos(currentPos());
    notifyChanged();
    return true;
}

// A save point counts journal entries from a base. With a base of 5 and 3 entries it is 8; going
// back to 6 keeps the first entry and undoes two. A number below the base or beyond the end is
// refused.
int ClientDataSet::SavePoint() const
{
    return m_store ? int(m_store->journalBase + qint64(m_store->journal.size())) : 0;
}

void ClientDataSet::setSavePoint(int savePoint)
{
    checkActive();
    const qint64 at = qint64(savePoint) - m_store->journalBase;
    if (at < 0 || size_t(at) > m_store->journal.size())
        throw DataSetError(QStringLiteral("%1: Invalid save point %2").arg(Name()).arg(savePoint));
    restoreTo(size_t(at));
}

// ---- data in and out -----------------------------------------------------

void ClientDataSet::CreateDataSet()
{
    DataPacket p;
    p.fields = FieldDefs;
    SetData(std::move(p));
}

void ClientDataSet::SetData(const DataPacket &packet)
{
    SetData(DataPacket(packet));
}

// The lengths are checked before anything is closed, so a bad packet leaves the open data as it
// was.
void ClientDataSet::SetData(DataPacket &&packet)
{
    for (const auto &row : packet.rows)
        if (row.size() > size_t(packet.fields.size()))
            throw DataSetError(QStringLiteral("%1: A row has more values than the packet has fields").arg(Name()));
    setRows(rowsOf(std::move(packet)));
}

void ClientDataSet::setRows(PacketRows &&rows)
{
    Close();
    if (FieldDefs.isEmpty() || FieldDefs != rows.fields)
        FieldDefs = rows.fields;
    // FieldDefs must have been compared and copied before this move empties rows. Open then takes
    // the pending rows ahead of a pending store or the provider.
    m_pendingRows = std::move(rows);
    Open();
}

PacketRows ClientDataSet::fetchRows(const QString &commandText)
{
    if (std::optional<QByteArray> bytes = m_provider->getRecordsEncoded(commandText, Params))
        return decodePacketRows(*bytes);
    return rowsOf(m_provider->getRecords(commandText, Params));
}

// Gives the visible rows in natural order, whatever filter or index this cursor has. Only current
// values go in: deleted rows and the change log are left out, so data saved from here comes back
// as unmodified rows.
DataPacket ClientDataSet::Data() const
{
    DataPacket p;
    if (!m_store)
        return p;
    p.fields = m_store->defs;
    p.rows.reserve(m_store->natural.size());
    for (int id : m_store->natural)
        if (m_store->rows[size_t(id)].visible())
            p.rows.push_back(m_store->rows[size_t(id)].values.toVector());
    return p;
}

namespace {

// Either form of a packet is read, as a file may hold either.
PacketRows decodeAny(QByteArrayView bytes)
{
    // The byte order mark and the blanks around the text are dropped only to recognise XML. The
    // binary decoder gets the bytes untouched, since there they could be part of the data.
    QByteArrayView b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b = b.sliced(3);
    b = b.trimmed();
    if (b.startsWith("<?xml") || b.startsWith("<DATAPACKET"))
        return rowsOf(decodePacketXml(b));
    return decodePacketRows(bytes);
}

}  // namespace

void ClientDataSet::LoadFromBytes(QByteArrayView bytes)
{
    setRows(decodeAny(bytes));
}

QByteArray ClientDataSet::SaveToBytes() const
{
    checkActive();
    return encodePacket(Data());
}

void ClientDataSet::LoadFromFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    PacketRows rows;
    try {
        // Decoded before setRows closes the dataset, so an unreadable file leaves the current data
        // open.
        rows = decodeAny(bytes);
    } catch (const PacketError &e) {
        throw PacketError(QStringLiteral("File \"%1\": %2").arg(path, QString::fromUtf8(e.what())).toStdString());
    }
    setRows(std::move(rows));
}

void ClientDataSet::SaveToFile(const QString &path) const
{
    checkActive();
    const QByteArray bytes = path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ? encodePacketXml(Data()) : SaveToBytes();
    // QSaveFile writes beside the target and replaces it only on commit, so a failed write leaves
    // the old file whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw DataSetError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, f.errorString()));
}

void ClientDataSet::EmptyDataSet()
{
    checkActive();
    CheckBrowseMode();
    Store &s = *m_store;
    s.rows.clear();
    s.natural.clear();
    s.clearJournal();
    s.blocks.clear();
    s.forgetPosted();
    s.changed = 0;
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(-1);
}

void ClientDataSet::Refresh()
{
    checkActive();
    CheckBrowseMode();
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(Name()));
    if (ChangeCount() > 0)
        throw DataSetError(QStringLiteral("%1: Must apply updates before refreshing data").arg(Name()));
    // A read still running gives way to the new one rather than feeding it.
    stopRead();
    DoBeforeGetRecords();
    const int recNo = RecNo();
    Store fresh;
    std::unique_ptr<RowStream> stream = fetchInto(fresh);
    if (fresh.defs != m_store->defs) {
        Close();
        m_pendingStore = std::make_shared<Store>(std::move(fresh));
        Open();
        if (stream)
            startRead(std::move(stream));
        return;
    }
    // The new rows go into the existing store object, so clones that share it see them too. When
    // the fields differ, the branch above opens a new store for this dataset alone, and the clones
    // keep the old one.
    m_store->defs = std::move(fresh.defs);
    m_store->rows = std::move(fresh.rows);
    m_store->natural = std::move(fresh.natural);
    m_store->blocks = std::move(fresh.blocks);
    m_store->forgetPosted();
    m_store->clearJournal();
    m_store->changed = 0;
    m_store->seq = 0;
    const std::vector<ClientDataSet *> cs = m_store->cursors;
    for (ClientDataSet *c : cs)
        c->refreshView(-1);
    // The same position, not the same record: row numbers from before the read mean nothing in the
    // new rows.
    setCurrentPos(recNo - 1);
    notifyChanged();
    if (stream)
        startRead(std::move(stream));
}

// Reads one row again with the command that the row request event supplies. Only an unmodified row
// is accepted, since fresh values would otherwise overwrite changes still to be applied.
void ClientDataSet::RefreshRecord()
{
    checkActive();
    CheckBrowseMode();
    const int id = currentRow();
    if (id < 0)
        return;
    if (!m_provider)
        throw DataSetError(QStringLiteral("%1: Missing data provider").arg(Name()));
    if (m_store->rows[size_t(id)].status != db::UpdateStatus::Unmodified)
        throw DataSetError(QStringLiteral("%1: Must apply updates before refreshing data").arg(Name()));
    QString command;
    DoBeforeRowRequest(command);
    if (command.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("%1: No command to read the row again").arg(Name()));
    const DataPacket p = m_provider->getRecords(command, Params);
    if (p.rows.empty())
        throw DataSetError(QStringLiteral("%1: Record not found or changed by another user").arg(Name()));
    Store &s = *m_store;
    std::vector<Variant> values = s.rows[size_t(id)].values.toVector();
    const std::vector<Variant> &fresh = p.rows.front();
    // Matched by name, so the command may return its fields in another order or only some of them.
    // Fields it leaves out keep the values held, and names unknown here are ignored.
    for (qsizetype i = 0; i < p.fields.size() && size_t(i) < fresh.size(); ++i) {
        const int f = fieldIndexOf(p.fields[i].name);
        if (f >= 0)
            values[size_t(f)] = fresh[size_t(i)];
    }
    // What the server holds now is the row as read, for the change log too:
    // undoing earlier changes of the row (a cancel, a save point) comes back
    // to these values, not to the ones read before.
    const OriginalValues asRead{RowValues(std::vector<Variant>(values))};
    for (Store::Undo &u : s.journal) {
        if (u.id != id)
            continue;
        // An edit that was later reverted leaves two entries: the first without values of its own,
        // the second with an original. Replacing that original serves both, since restoreTo fills
        // the first entry from the original that undoing the second brings back.
        if (u.before.original)
            u.before.original = asRead;
        else if (!u.valuesInOriginal && u.before.status == db::UpdateStatus::Unmodified)
            u.before.values = RowValues(std::vector<Variant>(values));
    }
    const RowValues old = std::exchange(s.rows[size_t(id)].values, RowValues(std::move(values)));
    std::vector<Variant> scratch;
    const std::span<const Variant> before = old.span(scratch);
    const std::vector<ClientDataSet *> cs = s.cursors;
    for (ClientDataSet *c : cs)
        c->rowChanged(id, before, true, c == this, -1);
    resync(id);
}

// The pointer leads into Params and holds only until that list changes. Case does not matter, the
// first match wins, and an unknown name gives null.
Param *ClientDataSet::FindParam(const QString &name)
{
    for (Param &p : Params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

}  // namespace db
