#pragma once

#include "platform/db/Field.h"

#include <QHash>

#include <memory>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace db {

enum class DataSetState : quint8 { Inactive, Browse, Edit, Insert };

// A row's identity, valid as long as the row exists (filters and indexes
// do not change it).
struct Bookmark {
    int row = -1;
    bool isNull() const { return row < 0; }
    friend bool operator==(Bookmark, Bookmark) = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // a text key matches the start of the field
};

class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit DataSetError(const QString &msg) : std::runtime_error(msg.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class DataSet;

// The fields, by index, whose values a row notice is about; default made, a
// notice that cannot tell, which concerns every field. Valid during the call
// that hands it over.
class ChangedFields {
public:
    ChangedFields() = default;
    explicit ChangedFields(std::span<const int> fields) : m_fields(fields), m_known(true) {}
    bool known() const { return m_known; }
    std::span<const int> fields() const { return m_fields; }

private:
    std::span<const int> m_fields;
    bool m_known = false;
};

// A set of fields by index: those a view read to show its rows, say.
class FieldSet {
public:
    void add(int field)
    {
        const size_t word = size_t(field) / 64;
        if (word >= m_words.size())
            m_words.resize(word + 1, 0);
        m_words[word] |= quint64(1) << (field % 64);
    }
    bool contains(int field) const
    {
        const size_t word = size_t(field) / 64;
        return field >= 0 && word < m_words.size() && (m_words[word] >> (field % 64) & 1) != 0;
    }
    // Always true for a notice that cannot tell its fields.
    bool intersects(ChangedFields changed) const
    {
        if (!changed.known())
            return true;
        for (int f : changed.fields())
            if (contains(f))
                return true;
        return false;
    }
    void clear() { m_words.clear(); }

private:
    std::vector<quint64> m_words;
};

// Something that follows a dataset: a data source, a master/detail link.
// Notifications are held back while the dataset's controls are disabled;
// enabling them again sends what they amount to (see EnableControls).
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void linkActiveChanged(DataSet &) {}
    virtual void linkDataSetChanged(DataSet &) {}
    virtual void linkScrolled(DataSet &) {}
    virtual void linkRecordChanged(DataSet &, Field *) {}
    virtual void linkStateChanged(DataSet &) {}
    virtual void linkDataSetDestroyed(DataSet &) {}
    // Row-level changes of the view, so that an item model can follow it
    // without starting over: a row came into the view at a position (ownInsert:
    // the row this cursor was inserting, now posted), or left it. A view built
    // anew (filter, index, master scroll) is bracketed by the two rebuild calls.
    virtual void linkRowInserted(DataSet &, int /*pos*/, bool /*ownInsert*/) {}
    virtual void linkRowRemoved(DataSet &, int /*pos*/) {}
    // The values of the row at a position changed where it stands (this or
    // another cursor posted it, an edit of it was cancelled, an apply gave it
    // its keys): only what shows it, and shows one of the fields named,
    // redraws. The cursor's own post or cancel follows it with
    // linkRecordChanged(nullptr) for the controls bound to the current row.
    virtual void linkRowChanged(DataSet &, int /*pos*/, ChangedFields) {}
    virtual void linkViewAboutToBeRebuilt(DataSet &) {}
    virtual void linkViewRebuilt(DataSet &) {}
};

// A cursor over rows with the states browse, edit and insert, the field
// objects of its columns and the before/after events. The rows themselves
// are kept by a derived class.
class DataSet {
public:
    using Notify = std::function<void(DataSet &)>;

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    const QString &Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    qint64 Tag = 0;

    void Open();
    void Close();
    bool Active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? Open() : Close(); }
    DataSetState State() const { return m_state; }

    int FieldCount() const { return int(m_fields.size()); }
    Field &fieldAt(int i) const { return *m_fields.at(size_t(i)); }
    Field *FindField(const QString &name) const;  // case-insensitive
    // Changes whenever the field objects are made anew (an open with other
    // columns), and is never the same for two data sets: a Field * kept
    // together with it is valid while it is unchanged.
    quint64 fieldsGeneration() const { return m_fieldsGeneration; }
    Field &FieldByName(const QString &name) const;  // throws when absent
    // The fields of a ';'-separated list, in list order.
    std::vector<Field *> GetFieldList(const QString &names) const;

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return viewSize() == 0 && m_state != DataSetState::Insert; }
    // 1-based position in the current view; -1 on a row being inserted.
    int RecNo() const;
    void setRecNo(int recNo);
    int RecordCount() const { return Active() ? viewSize() : 0; }

    Bookmark GetBookmark() const;
    void GotoBookmark(const Bookmark &bm);
    bool BookmarkValid(const Bookmark &bm) const;

    // Moves to the first row of the view whose key fields match.
    virtual bool Locate(const QString &keyFields, const std::vector<Variant> &keyValues, LocateOptions options = {});
    bool Locate(const QString &keyFields, const Variant &keyValue, LocateOptions options = {})
    {
        return Locate(keyFields, std::vector<Variant>{keyValue}, options);
    }
    // The first matching row, without moving; a null bookmark when none.
    Bookmark FindRecord(const QString &keyFields, const std::vector<Variant> &keyValues, LocateOptions options = {}) const;
    // The value of one field of the first matching row, without moving; NULL when none.
    virtual Variant Lookup(const QString &keyFields, const std::vector<Variant> &keyValues, const QString &resultField);
    Variant Lookup(const QString &keyFields, const Variant &keyValue, const QString &resultField)
    {
        return Lookup(keyFields, std::vector<Variant>{keyValue}, resultField);
    }
    // A field's stored value in the row of a bookmark.
    const Variant &valueAt(const Bookmark &bm, int field) const;
    // The row at a 0-based position of the view, without moving; null past the end.
    Bookmark BookmarkAt(int pos) const;
    // The 0-based position of a row in the view; -1 when it is not there.
    int PositionOf(const Bookmark &bm) const { return Active() && !bm.isNull() ? positionOf(bm.row) : -1; }

    // For its lifetime, fields read another row (its stored values, or the edit
    // buffer when it is the row being edited) without moving the cursor or
    // firing events: what a grid needs to paint its rows.
    class RowPeek {
    public:
        RowPeek(DataSet &ds, const Bookmark &bm);
        ~RowPeek() { m_ds.m_peekRow = m_saved; }
        RowPeek(const RowPeek &) = delete;
        RowPeek &operator=(const RowPeek &) = delete;

    private:
        DataSet &m_ds;
        int m_saved;
    };

    // For its lifetime, the fields whose values or old values are read (of
    // any row: the current one, a peeked one, a bookmark's) go into a set:
    // what a view read to show the rows is what a change must touch to
    // concern it. Traces nest; the enclosing ones see the reads too.
    class ReadTrace {
    public:
        ReadTrace(const DataSet &ds, FieldSet &into) : m_ds(ds), m_into(into), m_outer(std::exchange(ds.m_reads, this)) {}
        ~ReadTrace() { m_ds.m_reads = m_outer; }
        ReadTrace(const ReadTrace &) = delete;
        ReadTrace &operator=(const ReadTrace &) = delete;

    private:
        friend class DataSet;
        void note(int field) const
        {
            for (const ReadTrace *t = this; t; t = t->m_outer)
                t->m_into.add(field);
        }
        const DataSet &m_ds;
        FieldSet &m_into;
        const ReadTrace *m_outer;
    };

    virtual void Append();
    virtual void Insert();
    virtual void Edit();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    void CheckBrowseMode();  // posts a pending edit
    bool Modified() const { return m_modified; }
    // A read-only dataset refuses edits, inserts and deletes.
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Nested: controls follow the dataset again only at the outermost enable,
    // which tells them what changed meanwhile: the rows whose values changed
    // where they stand and the cursor's move, or, when rows came, went or
    // moved, that the whole set changed.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Counts the views built anew and the row-level notifications held back
    // while controls were disabled: a follower that saw a different count
    // must start over.
    quint64 ViewEpoch() const { return m_viewEpoch; }
    // The view position where the row being inserted stands; -1 when none.
    int InsertPosition() const;

    void addLink(DataLink *link);
    void removeLink(DataLink *link);

    Notify BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    Notify BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    Notify BeforePost, AfterPost, BeforeCancel, AfterCancel;
    Notify BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    Notify OnNewRecord;

protected:
    // Each fires its slot; overrides call the base where the step belongs.
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();  // AfterOpen, then DoAfterScroll when not empty
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoOnNewRecord();

    // Storage, kept by the derived class. Positions index the current view.
    virtual void internalOpen() = 0;  // provides fieldDefs() and the view
    virtual void internalClose() = 0;
    virtual const QList<FieldDef> &fieldDefs() const = 0;
    virtual int viewSize() const = 0;
    virtual const Variant &viewValue(int pos, int field) const = 0;
    virtual int rowAt(int pos) const = 0;
    virtual int positionOf(int row) const = 0;  // -1 when not in the view
    virtual const Variant &rowValue(int row, int field) const = 0;
    virtual bool rowExists(int row) const = 0;
    // Stores the edit buffer (a new row when inserting, before the row at
    // insertPos, at the end for -1) and returns its position, or the position
    // the cursor should take when the row left the view.
    virtual int internalPost(std::vector<Variant> &&values, int editRow, int insertPos) = 0;
    virtual void internalDelete(int pos) = 0;
    virtual Variant internalOldValue(int field) const = 0;

    // For derived classes: the row set changed under the cursor (a filter, an
    // index, a clone's post): keep the current row when it is still there.
    void resync(int keepRow);
    void notifyChanged();
    void notifyScrolled();
    void notifyRecordChanged(Field *f);
    void notifyState();
    void notifyRowInserted(int pos, bool ownInsert);
    void notifyRowRemoved(int pos);
    void notifyRowChanged(int pos, ChangedFields fields = {});
    // After a post or cancel that moved no row of the view: one row notice
    // for the current row, rather than a notice that the whole set changed.
    void notifyCurrentRowChanged(ChangedFields fields = {});
    void notifyViewAboutToBeRebuilt();
    void notifyViewRebuilt();
    int currentPos() const { return m_pos; }
    void setCurrentPos(int pos);
    void checkActive() const;
    void checkCanModify() const;
    void buildFields();

private:
    friend class Field;
    const Variant &fieldValue(int field) const;
    void setFieldValue(Field &f, const Variant &v);
    Variant fieldOldValue(int field) const
    {
        if (m_reads)
            m_reads->note(field);
        return internalOldValue(field);
    }
    void beginInsert(bool append);
    int moveTo(int pos);  // raw move, no events
    bool matches(int row, const std::vector<Field *> &keys, const std::vector<Variant> &values, LocateOptions options) const;
    template<class Fn>
    void forLinks(Fn fn);

    QString m_name;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    quint64 m_fieldsGeneration = nextFieldsGeneration();
    static quint64 nextFieldsGeneration();
    // The fields by their case-folded names (the first of equal names), for
    // the lookups by name every scroll and every rule makes.
    QHash<QString, Field *> m_fieldsByName;
    // The names as callers spell them, found without folding them again: a
    // rule asks for the same few names on every row it stages.
    mutable QHash<QString, Field *> m_fieldsBySpelling;
    std::vector<Variant> m_buffer;
    int m_pos = 0;
    int m_editRow = -1;
    int m_insertPos = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    bool m_readOnly = false;
    int m_peekRow = -1;
    mutable const ReadTrace *m_reads = nullptr;
    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    // What the notices held back while controls were off amount to.
    // The fields of a row that changed, all of them once one notice could not tell.
    struct HeldFields {
        bool any = false;
        std::vector<int> fields;
        // Which fields are in the list: a walk that fills every field of
        // thousands of rows asks once per value.
        std::vector<bool> listed;
        void add(ChangedFields changed);
        ChangedFields told() const { return any ? ChangedFields() : ChangedFields(fields); }
    };
    struct HeldRow {
        int row;  // by identity
        HeldFields changed;
    };
    struct HeldBack {
        quint64 rowMoves = 0;  // m_rowMoves at the outermost disable
        DataSetState state = DataSetState::Inactive;
        int pos = 0;
        bool record = false;    // a field of the current row changed
        HeldFields recordFields;
        bool tooMany = false;   // more rows changed than are worth naming
        std::vector<HeldRow> rows;  // rows changed in place
    };
    HeldBack m_held;
    quint64 m_viewEpoch = 0;
    // Counts the notices (sent or held back) that added, removed or moved rows
    // of the view or replaced it, an open and a close among them: a post that
    // saw none left the rows in place.
    quint64 m_rowMoves = 0;
    std::vector<DataLink *> m_links;
};

// Disables a dataset's controls for the guard's lifetime.
class ControlsDisabler {
public:
    explicit ControlsDisabler(DataSet &ds) : m_ds(ds) { m_ds.DisableControls(); }
    ~ControlsDisabler() { m_ds.EnableControls(); }
    ControlsDisabler(const ControlsDisabler &) = delete;
    ControlsDisabler &operator=(const ControlsDisabler &) = delete;

private:
    DataSet &m_ds;
};

}  // namespace db
