/*
 * Runs a cursor over rows that a derived class stores, with an edit buffer, field lookup by name
 * and notices to the attached links. Moves first settle a pending edit through CheckBrowseMode,
 * then change m_pos between the scroll events. Edit and Insert fill m_buffer, field writes go
 * there, and Post hands it to internalPost to be stored. Notices pass through forLinks, which
 * holds them back while controls are disabled; EnableControls then sends a summary. View positions
 * shift as rows come and go, so the edited row, the insert point and held row changes are kept by
 * row identity.
 */
#include "platform/db/DataSet.h"

#include <algorithm>
#include <atomic>

namespace db {

namespace {

// fieldValue returns a reference, so it needs a NULL that outlives the call when there is no row
// to read.
const Variant kNull;

// In these two states the current values live in m_buffer, which is emptied on leaving them; test
// this before indexing the buffer.
bool isEditing(DataSetState s)
{
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

}  // namespace

DataSet::DataSet() = default;

// One counter serves all data sets, which keeps generations distinct between them; it is atomic so
// that data sets in different threads can draw from it. The first value handed out is 1.
quint64 DataSet::nextFieldsGeneration()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

// The derived part is already destroyed here, so a link must not reach for rows from this notice.
DataSet::~DataSet()
{
    // Moving the list out leaves m_links empty, so a link that calls removeLink from its notice
    // does not disturb the loop.
    const std::vector<DataLink *> links = std::move(m_links);
    for (DataLink *link : links)
        link->linkDataSetDestroyed(*this);
}

void DataSet::checkActive() const
{
    if (!Active())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void DataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly)
        throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(m_name));
}

// While controls are off nothing is delivered, only the fact that something happened. Callers that
// want a finer summary fill m_held themselves before coming here.
template<class Fn>
void DataSet::forLinks(Fn fn)
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    // A link may add or remove links from its notice. The loop walks a copy, and the search in
    // m_links skips one removed by an earlier call, which may no longer exist. A link added
    // meanwhile waits for the next notice.
    const std::vector<DataLink *> links = m_links;
    for (DataLink *link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end())
            fn(link);
}

// The count rises even when the notice is held back, which is how EnableControls and Post learn
// that the row set changed.
void DataSet::notifyChanged()
{
    ++m_rowMoves;
    forLinks([this](DataLink *l) { l->linkDataSetChanged(*this); });
}

void DataSet::notifyScrolled()
{
    forLinks([this](DataLink *l) { l->linkScrolled(*this); });
}

// Merges a notice into the set, keeping each field once in order of arrival: 3, 3, 1 gives the
// list 3, 1 with marks at 1 and 3. The indexes are copied, since the caller's span is valid only
// during the call.
void DataSet::HeldFields::add(ChangedFields changed)
{
    if (any)
        return;
    // One notice without known fields covers every field, so the list is dropped and later notices
    // add nothing.
    if (!changed.known()) {
        any = true;
        fields.clear();
        listed.clear();
        return;
    }
    for (int f : changed.fields()) {
        // A negative index has no slot in the marks, so the list itself is searched for it.
        if (f < 0) {
            if (std::find(fields.begin(), fields.end(), f) == fields.end())
                fields.push_back(f);
            continue;
        }
        if (size_t(f) >= listed.size())
            listed.resize(size_t(f) + 1);
        if (!listed[size_t(f)]) {
            listed[size_t(f)] = true;
            fields.push_back(f);
        }
    }
}

// A null field means the whole record. While held back it is merged as an unknown change, which
// later goes out as a single null notice.
void DataSet::notifyRecordChanged(Field *f)
{
    if (m_disableCount > 0) {
        m_held.record = true;
        const int changed = f ? f->index() : -1;
        m_held.recordFields.add(f ? ChangedFields(std::span<const int>(&changed, 1)) : ChangedFields());
    }
    forLinks([this, f](DataLink *l) { l->linkRecordChanged(*this, f); });
}

void DataSet::notifyState()
{
    forLinks([this](DataLink *l) { l->linkStateChanged(*this); });
}

void DataSet::notifyRowInserted(int pos, bool ownInsert)
{
    ++m_rowMoves;
    // A follower that tracks rows one by one misses this notice while controls are off; the new
    // epoch tells it that its own row list is stale.
    if (m_disableCount > 0)
        ++m_viewEpoch;
    forLinks([this, pos, ownInsert](DataLink *l) { l->linkRowInserted(*this, pos, ownInsert); });
}

void DataSet::notifyRowRemoved(int pos)
{
    ++m_rowMoves;
    if (m_disableCount > 0)
        ++m_viewEpoch;
    forLinks([this, pos](DataLink *l) { l->linkRowRemoved(*this, pos); });
}

void DataSet::notifyRowChanged(int pos, ChangedFields fields)
{
    // The row is noted by identity, because the position may mean another row by the time controls
    // are enabled.
    if (m_disableCount > 0 && pos >= 0 && pos < viewSize()) {
        const int row = rowAt(pos);
        const auto held = std::find_if(m_held.rows.begin(), m_held.rows.end(), [row](const HeldRow &r) { return r.row == row; });
        // Past a screenful a whole notice costs no more than the rows.
        if (held != m_held.rows.end())
            held->changed.add(fields);
        else if (m_held.rows.size() >= 64)
            m_held.tooMany = true;
        else {
            m_held.rows.push_back({row, {}});
            m_held.rows.back().changed.add(fields);
        }
    }
    forLinks([this, pos, fields](DataLink *l) { l->linkRowChanged(*this, pos, fields); });
}

// Tells first those who show the row, then the controls bound to it. An empty view has no row to
// name, so it falls back to the whole notice.
void DataSet::notifyCurrentRowChanged(ChangedFields fields)
{
    if (viewSize() == 0) {
        notifyChanged();
        return;
    }
    notifyRowChanged(m_pos, fields);
    // Held back, the controls of the current row hear at the end of which
    // fields changed; else they read the row again.
    if (m_disableCount > 0 && fields.known()) {
        // The row notice above has already marked a change as held back, so recording the fields
        // is enough for EnableControls to pass them on.
        m_held.record = true;
        m_held.recordFields.add(fields);
        return;
    }
    notifyRecordChanged(nullptr);
}

void DataSet::notifyViewAboutToBeRebuilt()
{
    ++m_rowMoves;
    forLinks([this](DataLink *l) { l->linkViewAboutToBeRebuilt(*this); });
}

void DataSet::notifyViewRebuilt()
{
    ++m_rowMoves;
    ++m_viewEpoch;
    forLinks([this](DataLink *l) { l->linkViewRebuilt(*this); });
}

// m_insertPos holds the identity of the row to insert before, not a position. When it is -1, or
// that row has left the view, the new row stands at the end: with 5 rows the answer is 5.
int DataSet::InsertPosition() const
{
    if (m_state != DataSetState::Insert)
        return -1;
    const int pos = m_insertPos < 0 ? -1 : positionOf(m_insertPos);
    return pos < 0 ? viewSize() : pos;
}

void DataSet::DisableControls()
{
    // Only the outermost call takes the snapshot; a nested one must not overwrite the starting
    // point that EnableControls compares with.
    if (m_disableCount++ == 0)
        m_held = HeldBack{m_rowMoves, m_state, m_pos, false, {}, false, {}};
}

void DataSet::EnableControls()
{
    // An enable without a matching disable is ignored, so the count cannot go below zero.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0 || !m_changedWhileDisabled)
        return;
    m_changedWhileDisabled = false;
    // The held data is taken out before any notice goes out, so a link that disables controls
    // again from its handler starts a fresh record. The local copy also keeps the field lists
    // alive while the notices refer to them.
    HeldBack held = std::exchange(m_held, HeldBack{});
    // A walk over the rows that wrote some of them in place (a save's checks,
    // a print) leaves the row set as it was: what shows it redraws those rows
    // and follows the cursor. A row inserted, removed or moved, a new view or
    // a change of the state starts the followers over.
    const bool inPlace = Active() && !held.tooMany && held.rowMoves == m_rowMoves && held.state == m_state
                         && m_state != DataSetState::Insert;
    // States are compared only at both ends: an edit begun and posted in between ends in Browse
    // again and can still count as in place, while one left open does not.
    if (!inPlace) {
        notifyChanged();
        return;
    }
    std::sort(held.rows.begin(), held.rows.end(), [](const HeldRow &a, const HeldRow &b) { return a.row < b.row; });
    // A row that is no longer found in the view is passed over.
    for (const HeldRow &r : held.rows)
        if (const int pos = positionOf(r.row); pos >= 0)
            notifyRowChanged(pos, r.changed.told());
    // Only the end points count: a walk from position 3 through the view and back to 3 sends no
    // scroll notice.
    if (m_pos != held.pos)
        notifyScrolled();
    if (!held.record && held.rows.empty())
        return;
    // The controls of the current row hear of the fields that changed on
    // it (or while another row was current, which is told of them too): a
    // few by name, more at once.
    HeldFields record = std::move(held.recordFields);
    // Held row changes are matched with the row that is current now, which may not be the one that
    // was current when they were made.
    const int current = viewSize() > 0 ? rowAt(m_pos) : -1;
    for (const HeldRow &r : held.rows)
        if (r.row == current)
            record.add(r.changed.told());
    // Four changed fields give four notices; a fifth turns them into one for the whole record.
    if (record.any || record.fields.size() > 4) {
        notifyRecordChanged(nullptr);
        return;
    }
    std::sort(record.fields.begin(), record.fields.end());
    // The range check keeps indexes that name no field away from fieldAt.
    for (int f : record.fields)
        if (f >= 0 && f < FieldCount())
            notifyRecordChanged(&fieldAt(f));
}

// A link is kept once however often it is added, so it gets each notice once and a single
// removeLink detaches it.
void DataSet::addLink(DataLink *link)
{
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        m_links.push_back(link);
}

void DataSet::removeLink(DataLink *link)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void DataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(*this); }
void DataSet::DoAfterOpen()
{
    if (AfterOpen)
        AfterOpen(*this);
    // The first row becomes current without a move, so its scroll event is fired here.
    if (!IsEmpty())
        DoAfterScroll();
}
void DataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(*this); }
void DataSet::DoAfterClose() { if (AfterClose) AfterClose(*this); }
void DataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(*this); }
void DataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(*this); }
void DataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(*this); }
void DataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(*this); }
void DataSet::DoBeforePost() { if (BeforePost) BeforePost(*this); }
void DataSet::DoAfterPost() { if (AfterPost) AfterPost(*this); }
void DataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(*this); }
void DataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(*this); }
void DataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(*this); }
void DataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(*this); }
void DataSet::DoBeforeScroll() { if (BeforeScroll) BeforeScroll(*this); }
void DataSet::DoAfterScroll() { if (AfterScroll) AfterScroll(*this); }
void DataSet::DoOnNewRecord() { if (OnNewRecord) OnNewRecord(*this); }

// Compares the columns in order by name, ignoring case, and by type. On a match the objects and
// their generation stay, so kept Field pointers remain valid; otherwise all are made anew under a
// new generation.
void DataSet::buildFields()
{
    // Reopening with the same columns keeps the field objects, with their
    // events and settings, so that nobody holding one is left dangling.
    const QList<FieldDef> &now = fieldDefs();
    bool same = qsizetype(m_fields.size()) == now.size();
    for (size_t i = 0; same && i < m_fields.size(); ++i)
        same = m_fields[i]->m_def.name.compare(now[qsizetype(i)].name, Qt::CaseInsensitive) == 0
               && m_fields[i]->m_def.type == now[qsizetype(i)].type;
    if (same) {
        // The definitions are still copied, as the spelling of a name or other settings may differ
        // although name and type match.
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->m_def = now[qsizetype(i)];
        return;
    }
    m_fields.clear();
    // Both maps hold plain pointers into m_fields and must be emptied along with it. The spelling
    // map also remembers names that were not found, which the new columns may now have.
    m_fieldsByName.clear();
    m_fieldsBySpelling.clear();
    m_fieldsGeneration = nextFieldsGeneration();
    const QList<FieldDef> &defs = fieldDefs();
    m_fields.reserve(size_t(defs.size()));
    for (qsizetype i = 0; i < defs.size(); ++i) {
        m_fields.push_back(std::make_unique<Field>(*this, int(i), defs[i]));
        const QString key = defs[i].name.toCaseFolded();
        if (!m_fieldsByName.contains(key))
            m_fieldsByName.insert(key, m_fields.back().get());
    }
}

void DataSet::Open()
{
    if (Active())
        return;
    DoBeforeOpen();
    // internalOpen has to come before buildFields, which reads the definitions it provides. The
    // state changes only after both, so a failure in either leaves the dataset inactive.
    internalOpen();
    buildFields();
    m_state = DataSetState::Browse;
    m_pos = 0;
    m_bof = true;
    m_eof = viewSize() == 0;
    m_modified = false;
    ++m_rowMoves;
    // The links hear of the open before the AfterOpen handler runs, so they already follow the
    // dataset when the handler moves the cursor.
    forLinks([this](DataLink *l) { l->linkActiveChanged(*this); });
    DoAfterOpen();
}

void DataSet::Close()
{
    if (!Active())
        return;
    // Handlers of BeforeClose read the current record again rather than a peeked row.
    m_peekRow = -1;
    DoBeforeClose();
    // A pending edit is dropped, as closing always did.
    m_state = DataSetState::Inactive;
    m_buffer.clear();
    m_modified = false;
    // The field objects are not destroyed here; they wait for the next open, where buildFields
    // decides whether they can stay.
    internalClose();
    m_pos = 0;
    m_bof = m_eof = true;
    ++m_rowMoves;
    forLinks([this](DataLink *l) { l->linkActiveChanged(*this); });
    DoAfterClose();
}

// Looks for the exact spelling first, then for the trimmed, case-folded name, and remembers the
// result under the spelling used. A miss is remembered as null, so repeated questions about an
// absent field stay cheap too.
Field *DataSet::FindField(const QString &name) const
{
    if (const auto it = m_fieldsBySpelling.constFind(name); it != m_fieldsBySpelling.cend())
        return *it;
    Field *f = m_fieldsByName.value(name.trimmed().toCaseFolded());
    if (m_fieldsBySpelling.size() >= 4096)  // names built at run time: keep it small
        m_fieldsBySpelling.clear();
    m_fieldsBySpelling.insert(name, f);
    return f;
}

Field &DataSet::FieldByName(const QString &name) const
{
    if (Field *f = FindField(name))
        return *f;
    throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
}

// Blank parts are skipped and blanks around a name do not matter: "A; ;B" gives A and B. An
// unknown name throws, so the list has no null entries.
std::vector<Field *> DataSet::GetFieldList(const QString &names) const
{
    std::vector<Field *> out;
    for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            out.push_back(&FieldByName(n));
    return out;
}

// Clamps the target to the view and raises Eof or Bof only when it lay outside. With 5 rows and
// the cursor on position 4, a target of 5 stays on 4, sets m_eof and returns 0; that is how Next
// ends a loop on the last row.
int DataSet::moveTo(int pos)
{
    const int n = viewSize();
    m_bof = m_eof = false;
    if (n == 0) {
        m_pos = 0;
        m_bof = m_eof = true;
        return 0;
    }
    if (pos >= n) {
        pos = n - 1;
        m_eof = true;
    }
    if (pos < 0) {
        pos = 0;
        m_bof = true;
    }
    const int moved = pos - m_pos;
    m_pos = pos;
    return moved;
}

// Used when the rows changed rather than the user moved: with position 4 of 5 and one row gone,
// the cursor lands on 3, and Eof stays false unless the view is empty.
void DataSet::setCurrentPos(int pos)
{
    const int n = viewSize();
    m_pos = n == 0 ? 0 : std::clamp(pos, 0, n - 1);
    m_bof = m_eof = n == 0;
}

void DataSet::First()
{
    checkActive();
    CheckBrowseMode();
    DoBeforeScroll();
    moveTo(0);
    // Position 0 is inside the view, so moveTo leaves the flag off and it is set here.
    m_bof = true;
    notifyScrolled();
    DoAfterScroll();
}

void DataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    DoBeforeScroll();
    // For an empty view this passes -1, which moveTo never uses because it returns early with both
    // flags set.
    moveTo(viewSize() - 1);
    m_eof = true;
    notifyScrolled();
    DoAfterScroll();
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    // Settling the edit may post a row and shift the cursor, so the target is computed from m_pos
    // only afterwards.
    CheckBrowseMode();
    DoBeforeScroll();
    const int moved = moveTo(m_pos + distance);
    if (distance == 0)
        m_bof = m_eof = viewSize() == 0;
    // Running against either end fires the scroll events but sends the links nothing, since the
    // same row stays current.
    if (moved != 0)
        notifyScrolled();
    DoAfterScroll();
    return moved;
}

void DataSet::Next()
{
    MoveBy(1);
}

void DataSet::Prior()
{
    MoveBy(-1);
}

int DataSet::RecNo() const
{
    if (!Active() || m_state == DataSetState::Insert)
        return -1;
    return viewSize() == 0 ? 0 : m_pos + 1;
}

void DataSet::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (recNo - 1 == m_pos || viewSize() == 0)
        return;
    DoBeforeScroll();
    moveTo(recNo - 1);
    // A number outside the view lands on the nearest row without raising Eof or Bof: 100 among 5
    // rows gives position 4 with both flags off.
    m_bof = m_eof = false;
    notifyScrolled();
    DoAfterScroll();
}

Bookmark DataSet::GetBookmark() const
{
    if (!Active())
        return {};
    // A row being inserted has no identity until it is posted.
    if (m_state == DataSetState::Insert)
        return {};
    if (m_state == DataSetState::Edit)
        return {m_editRow};
    return viewSize() == 0 ? Bookmark{} : Bookmark{rowAt(m_pos)};
}

// A row that still exists but is filtered out of the view is not valid here, as GotoBookmark could
// not reach it.
bool DataSet::BookmarkValid(const Bookmark &bm) const
{
    return Active() && !bm.isNull() && rowExists(bm.row) && positionOf(bm.row) >= 0;
}

void DataSet::GotoBookmark(const Bookmark &bm)
{
    checkActive();
    CheckBrowseMode();
    // Looked up after the pending edit is settled, since a post can move rows. A missing row
    // throws before any scroll event fires.
    const int pos = bm.isNull() ? -1 : positionOf(bm.row);
    if (pos < 0)
        throw DataSetError(QStringLiteral("%1: Record not found").arg(m_name));
    DoBeforeScroll();
    moveTo(pos);
    notifyScrolled();
    DoAfterScroll();
}

// All keys must match. NULL equals only NULL; a text value is compared with the key as text, so
// partialKey lets "Sm" find "Smith"; other types compare with the key coerced to the field's type,
// and partialKey has no effect on them.
bool DataSet::matches(int row, const std::vector<Field *> &keys, const std::vector<Variant> &values, LocateOptions options) const
{
    for (size_t k = 0; k < keys.size(); ++k) {
        const Variant &a = rowValue(row, keys[k]->index());
        const Variant &b = values[k];
        if (a.isNull() || b.isNull()) {
            if (a.isNull() != b.isNull())
                return false;
            continue;
        }
        const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (const QString *s = a.stringPtr()) {
            const QString key = b.toString();
            if (options.partialKey ? !s->startsWith(key, cs) : s->compare(key, cs) != 0)
                return false;
            continue;
        }
        if (Variant::compare(a, keys[k]->coerce(b), options.caseInsensitive) != 0)
            return false;
    }
    return true;
}

// Scans the view in order and reads stored values, so unposted changes in the edit buffer are not
// seen.
Bookmark DataSet::FindRecord(const QString &keyFields, const std::vector<Variant> &keyValues, LocateOptions options) const
{
    checkActive();
    const std::vector<Field *> keys = GetFieldList(keyFields);
    if (keys.empty() || keys.size() != keyValues.size())
        throw DataSetError(QStringLiteral("%1: %2 key values given for the key fields '%3'")
                               .arg(m_name).arg(keyValues.size()).arg(keyFields));
    const int n = viewSize();
    for (int pos = 0; pos < n; ++pos) {
        const int row = rowAt(pos);
        try {
            if (matches(row, keys, keyValues, options))
                return {row};
        } catch (const DataSetError &) {
            // A key that cannot be read as the field's type matches nothing.
            return {};
        }
    }
    return {};
}

bool DataSet::Locate(const QString &keyFields, const std::vector<Variant> &keyValues, LocateOptions options)
{
    checkActive();
    // Posting first lets the search see the values just edited. When nothing matches the cursor
    // stays and no scroll event fires, but the pending edit has been settled all the same.
    CheckBrowseMode();
    const Bookmark bm = FindRecord(keyFields, keyValues, options);
    if (bm.isNull())
        return false;
    DoBeforeScroll();
    moveTo(positionOf(bm.row));
    notifyScrolled();
    DoAfterScroll();
    return true;
}

Variant DataSet::Lookup(const QString &keyFields, const std::vector<Variant> &keyValues, const QString &resultField)
{
    // Resolved before the search, so an unknown result field throws even when no row would match.
    const Field &result = FieldByName(resultField);
    const Bookmark bm = FindRecord(keyFields, keyValues);
    return bm.isNull() ? Variant() : rowValue(bm.row, result.index());
}

const Variant &DataSet::valueAt(const Bookmark &bm, int field) const
{
    checkActive();
    // The row only has to exist; one hidden by a filter can still be read.
    if (bm.isNull() || !rowExists(bm.row))
        throw DataSetError(QStringLiteral("%1: Record not found").arg(m_name));
    if (m_reads)
        m_reads->note(field);
    return rowValue(bm.row, field);
}

Bookmark DataSet::BookmarkAt(int pos) const
{
    if (!Active() || pos < 0 || pos >= viewSize())
        return {};
    return {rowAt(pos)};
}

// The former peek row is saved so that peeks can nest. A bad bookmark throws before m_peekRow is
// touched, so nothing needs restoring.
DataSet::RowPeek::RowPeek(DataSet &ds, const Bookmark &bm) : m_ds(ds), m_saved(ds.m_peekRow)
{
    if (!ds.Active() || bm.isNull() || !ds.rowExists(bm.row))
        throw DataSetError(QStringLiteral("%1: Record not found").arg(ds.m_name));
    ds.m_peekRow = bm.row;
}

const Variant &DataSet::fieldValue(int field) const
{
    if (m_reads)
        m_reads->note(field);
    // A peeked row comes before the cursor's own. When it is the row being edited the test fails
    // on purpose, and the read goes on to the buffer with the unposted values.
    if (m_peekRow >= 0 && !(m_state == DataSetState::Edit && m_peekRow == m_editRow))
        return rowValue(m_peekRow, field);
    if (isEditing(m_state))
        return m_buffer[size_t(field)];
    if (!Active() || viewSize() == 0)
        return kNull;
    return viewValue(m_pos, field);
}

void DataSet::setFieldValue(Field &f, const Variant &v)
{
    checkActive();
    if (!isEditing(m_state))
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(m_name));
    if (m_peekRow >= 0 && !(m_state == DataSetState::Edit && m_peekRow == m_editRow))
        throw DataSetError(QStringLiteral("%1: Cannot write a field of a row that is not being edited").arg(m_name));
    if (f.readOnly())
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.fieldName()));
    const size_t i = size_t(f.index());
    // The value is coerced before the exchange, so one that does not fit throws and leaves the
    // buffer as it was. The new value is already in place when OnValidate looks at the field.
    Variant old = std::exchange(m_buffer[i], f.coerce(v));
    if (f.OnValidate) {
        try {
            f.OnValidate(f);
        } catch (...) {
            // The handler may have posted or cancelled before it threw; the buffer is then empty
            // and there is no slot to restore.
            if (isEditing(m_state))
                m_buffer[i] = std::move(old);
            throw;
        }
    }
    m_modified = true;
    if (f.OnChange)
        f.OnChange(f);
    notifyRecordChanged(&f);
}

// An edit or insert without changes is cancelled, not stored. If Post throws, for a required field
// say, the error reaches the caller and its move does not take place.
void DataSet::CheckBrowseMode()
{
    checkActive();
    if (isEditing(m_state)) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::beginInsert(bool append)
{
    checkCanModify();
    CheckBrowseMode();
    DoBeforeInsert();
    DoBeforeScroll();
    m_buffer.assign(m_fields.size(), Variant());
    m_editRow = -1;
    // Kept by row identity, so the insert point holds when other rows shift; -1 stands for the
    // end.
    m_insertPos = (append || viewSize() == 0) ? -1 : rowAt(m_pos);
    // The state changes before OnNewRecord so that its handler can assign default values to the
    // fields.
    m_state = DataSetState::Insert;
    m_bof = m_eof = false;
    try {
        DoOnNewRecord();
    } catch (...) {
        m_state = DataSetState::Browse;
        m_buffer.clear();
        setCurrentPos(m_pos);
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes: a new row left untouched is dropped by
    // the next CheckBrowseMode.
    m_modified = false;
    notifyState();
    DoAfterInsert();
    DoAfterScroll();
}

void DataSet::Append()
{
    beginInsert(true);
}

void DataSet::Insert()
{
    beginInsert(false);
}

void DataSet::Edit()
{
    checkActive();
    if (isEditing(m_state))
        return;
    checkCanModify();
    if (viewSize() == 0) {
        Insert();
        return;
    }
    // The row is copied after the event, so the buffer includes whatever the handler changed in
    // storage.
    DoBeforeEdit();
    const int row = rowAt(m_pos);
    m_buffer.resize(m_fields.size());
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_buffer[i] = rowValue(row, int(i));
    m_editRow = row;
    m_state = DataSetState::Edit;
    m_modified = false;
    notifyState();
    DoAfterEdit();
}

void DataSet::Post()
{
    checkActive();
    if (!isEditing(m_state))
        return;
    DoBeforePost();
    // The BeforePost handler may itself have posted or cancelled, which leaves nothing to store.
    if (!isEditing(m_state))
        return;
    // Read-only and auto-increment fields are exempt. A missing value throws while the state is
    // still Edit or Insert, so the user can fill it in and post again.
    for (const auto &f : m_fields)
        if (f->required() && !f->readOnly() && !f->isAutoIncrement() && m_buffer[size_t(f->index())].isNull())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    // An edit posted where its row stands changes that one row for whoever
    // shows the view; an insert, or a post that moves or hides the row, is a
    // change of the row set.
    const bool editing = m_state == DataSetState::Edit;
    const quint64 moves = m_rowMoves;
    // The fields the edit changed, for what shows only some of them; a text
    // that loses its trailing blanks on the way in counts as changed.
    std::vector<int> changed;
    // This must run before internalPost, which takes the buffer and replaces the stored values it
    // is compared with.
    if (editing && m_modified && rowExists(m_editRow))
        for (size_t i = 0; i < m_buffer.size() && i < m_fields.size(); ++i)
            if (!(m_buffer[i] == rowValue(m_editRow, int(i))))
                changed.push_back(int(i));
    // An insert is stored even if no field was set, while an edit without changes skips storage.
    if (m_state == DataSetState::Insert || m_modified) {
        const int pos = internalPost(std::move(m_buffer), m_state == DataSetState::Edit ? m_editRow : -1, m_insertPos);
        m_state = DataSetState::Browse;
        setCurrentPos(pos);
    } else {
        m_state = DataSetState::Browse;
        setCurrentPos(m_pos);
    }
    m_buffer.clear();
    m_modified = false;
    m_bof = m_eof = viewSize() == 0;
    notifyState();
    // An equal count means that storing the row sent no notice of rows added, removed or rebuilt,
    // so one row notice is enough.
    if (editing && m_rowMoves == moves)
        notifyCurrentRowChanged(ChangedFields(changed));
    else
        notifyChanged();
    DoAfterPost();
}

void DataSet::Cancel()
{
    checkActive();
    if (!isEditing(m_state))
        return;
    const bool inserting = m_state == DataSetState::Insert;
    DoBeforeCancel();
    // Cancelling an insert makes the row at m_pos current again, so it counts as a scroll;
    // cancelling an edit does not.
    if (inserting)
        DoBeforeScroll();
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    setCurrentPos(m_pos);
    notifyState();
    // A cancelled edit shows its row's stored values again; a cancelled
    // insert takes its row out of the view.
    if (inserting)
        notifyChanged();
    else
        notifyCurrentRowChanged();
    DoAfterCancel();
    if (inserting)
        DoAfterScroll();
}

void DataSet::Delete()
{
    checkActive();
    // The new row is not stored yet, so cancelling it is all that deleting it takes.
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (viewSize() == 0)
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(m_name));
    checkCanModify();
    DoBeforeDelete();
    DoBeforeScroll();
    // A pending edit of the row goes with it.
    m_state = DataSetState::Browse;
    // The buffer goes before the row does, so if internalDelete throws the pending edit is already
    // lost.
    m_buffer.clear();
    m_modified = false;
    internalDelete(m_pos);
    // The position stays, so the following row becomes current, or the new last one when the last
    // row was deleted.
    setCurrentPos(m_pos);
    notifyState();
    notifyChanged();
    DoAfterDelete();
    DoAfterScroll();
}

void DataSet::resync(int keepRow)
{
    if (!Active())
        return;
    const int n = viewSize();
    // The test at m_pos saves a search when the row has not moved. A negative keepRow means there
    // is no row to keep.
    const int p = keepRow < 0 ? -1 : (m_pos < n && rowAt(m_pos) == keepRow) ? m_pos : positionOf(keepRow);
    if (p >= 0) {
        // The same row stays current: a loop walking to Eof is not restarted.
        m_pos = p;
        // Eof survives only on the last row: with the cursor on position 4 of 5 and Eof set, a row
        // added behind it clears the flag, and the loop can go on to the new row. Bof follows the
        // same rule at position 0.
        if (n > 0 && !(m_eof && p == n - 1))
            m_eof = false;
        if (n > 0 && !(m_bof && p == 0))
            m_bof = false;
    } else {
        // The row is gone, so the cursor takes whatever now stands at its old position, or the
        // last row.
        setCurrentPos(m_pos);
    }
    notifyChanged();
}

}  // namespace db
