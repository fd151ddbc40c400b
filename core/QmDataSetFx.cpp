/*
 * Drives a dataset through its life within a master/detail tree: creation, opening, scrolling, new
 * rows, closing and cascading deletes. Parents know their children by name and find them among the
 * objects of the same owner. Opening caches the current row's GUIDs, collects DataSetTree and
 * requeries the children; a later scroll first applies pending changes of a top-level dataset,
 * then refreshes the row and the children. The Tag of the top dataset, inDeleteing and the QmAuto
 * switches steer these steps, so code that changes them must put them back on failure too.
 */
#include "core/QmDataSetFx.h"

#include "core/QmDataSetRemote.h"
#include "core/QmDataSetSupport.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

using db::FieldType;
using db::Variant;

namespace {

// Marks a cached GUID whose column the dataset lacks; an empty string means the column exists but
// has no value.
const QString kNot = QStringLiteral(" not ");
const QString kIndexCustom = QStringLiteral("IndexCustom");
// Set as the top dataset's Tag while it requeries its children; it tells details at lower levels
// to fetch again and not just filter.
constexpr qint64 kRequeryTag = 1000;

// Fields are found by their case-folded names: names given folded already
// cost no conversion, and every scroll of every dataset asks for these.
const QString kIdenGuid = QStringLiteral("idenguid");
const QString kRootGuid = QStringLiteral("rootguid");
const QString kLastGuid = QStringLiteral("lastguid");
const QString kHpCalcTypeBase = QStringLiteral("hpcalctypebase");

} // namespace

// ---- creation -----------------------------------------------------------

TDataSetQm::TDataSetQm(QObject *AOwner, const QString &name) : QObject(AOwner)
{
    SetName(name);
    db::FilterOptions fo = filterOptions();
    fo.caseInsensitive = true;
    fo.noPartialCompare = false;
    setFilterOptions(fo);
    setProvider(std::make_shared<TQmRemoteProvider>(*this));
}

TDataSetQm::~TDataSetQm()
{
    m_parent = nullptr;
}

void TDataSetQm::SetName(const QString &name)
{
    setName(name);
    setObjectName(name);
}

void TDataSetQm::SetCommandText(const QString &text)
{
    CommandText = text;
    // Setting a text discards earlier parameter values; the new ones start out null, so values
    // must be assigned after the text.
    Params.clear();
    for (const QString &name : qmdata::ParamMarkers(text))
        Params.push_back(db::Param{name, Variant()});
}

// ---- master/detail ------------------------------------------------------

void TDataSetQm::setQmParentDataSet(TDataSetQm *parent)
{
    if (parent == m_parent)
        return;
    // The parent lists its children by name and SetName does not update that list, so a dataset
    // needs its final name before it is linked.
    const QString name = Name().trimmed();
    if (m_parent) {
        const qsizetype at = m_parent->DataSetChild.indexOf(name);
        if (at >= 0)
            m_parent->DataSetChild.removeAt(at);
    }
    m_parent = parent;
    if (m_parent && !m_parent->DataSetChild.contains(name))
        m_parent->DataSetChild.append(name);
}

TDataSetQm *TDataSetQm::FindChildDataSet(const QString &name) const
{
    // Children are looked up among the objects of the same owner; a dataset without an owner finds
    // none.
    const QObject *owner = parent();
    if (!owner)
        return nullptr;
    for (QObject *o : owner->children())
        if (auto *ds = dynamic_cast<TDataSetQm *>(o); ds && SameText(ds->Name(), name))
            return ds;
    return nullptr;
}

void TDataSetQm::walkTree(TDataSetQm *ds, TDataSetQm *start)
{
    // Depth first, with a parent entered before its children; restoreSavePoints depends on this
    // order when it goes backwards. A dataset already listed is not added again, so a reopening
    // keeps the earlier entries.
    if (std::find(DataSetTree.begin(), DataSetTree.end(), ds) == DataSetTree.end())
        DataSetTree.push_back(ds);
    if (!ds->parent())
        return;
    for (const QString &name : ds->DataSetChild)
        if (TDataSetQm *child = start->FindChildDataSet(name); child && child != ds)
            walkTree(child, start);
}

void TDataSetQm::GetDataSetTree()
{
    walkTree(this, this);
}

TDataSetQm *TDataSetQm::GetMasterData()
{
    TDataSetQm *ds = this;
    while (ds->m_parent)
        ds = ds->m_parent;
    return ds;
}

void TDataSetQm::requeryChildren()
{
    const qint64 savedTag = Tag;
    // Just the top level marks its Tag. A requery begun by a scroll in a middle level leaves it
    // alone, and open details there are filtered without a new fetch.
    if (isTopLevel())
        Tag = kRequeryTag;
    try {
        // Walks a copy of the list, so a child that is linked or unlinked during its requery does
        // not disturb the loop.
        for (const QString &name : QStringList(DataSetChild))
            if (TDataSetQm *child = FindChildDataSet(name))
                child->QmRequeryDataSet(true);
    } catch (...) {
        Tag = savedTag;
        throw;
    }
    Tag = savedTag;
}

void TDataSetQm::QmRequeryDataSet(bool)
{
    TDataSetQm *root = GetMasterData();
    // A detail whose changes are still pending keeps its rows: fetching
    // again would throw them away, so it is only filtered.
    if (!Active())
        Open();
    else if (!Params.empty() && root->Tag == kRequeryTag && ChangeCount() == 0)
        RefreshEx(true);
    // A direct child of the top dataset whose two key fields differ is not filtered by parent: it
    // keeps its filter and cursor as they are.
    if (m_parent == root && !SameText(m_parentKeyField, m_masterKeyField))
        return;
    if (!m_parentKeyField.isEmpty()) {
        // Stays in the filter when the parent has no IdenGuid, so the filter of an earlier parent
        // row does not remain in force.
        QString value = QStringLiteral(" null ");
        if (m_parent) {
            const db::Field *f = m_parent->FindField(kIdenGuid);
            if (f && !f->isNull())
                value = SQLQuote(f->asString());
        }
        setFilter(m_parentKeyField + QLatin1Char('=') + value);
    }
    setFiltered(true);
    if (Active())
        First();
}

// ---- open, scroll and refresh ---------------------------------------------

void TDataSetQm::DoBeforeOpen()
{
    // A form's dataset that will fetch rows and has no provider yet is served
    // by the data layer's server, as the translation pass would bind it.
    if (ProviderName.isEmpty() && !CommandText.trimmed().isEmpty() && DefaultRemoteServer) {
        RemoteServer = DefaultRemoteServer;
        ProviderName = DefaultProviderName;
    }
    // Must come before the base step, so that the parameters hold the header's values when rows
    // are fetched.
    DoBeforeGetRecords();
    ClientDataSet::DoBeforeOpen();
}

void TDataSetQm::internalOpen()
{
    ClientDataSet::internalOpen();
    // Only the first open records the statement; one set through setCommandSQL before is kept.
    if (!m_alias.isEmpty() && m_commandSQL.isEmpty())
        setCommandSQL(CommandText);
}

void TDataSetQm::DoAfterOpen()
{
    auto guidOf = [this](const char *name) {
        const db::Field *f = FindField(QLatin1String(name));
        if (!f)
            return kNot;
        return IsEmpty() ? QString() : f->asString();
    };
    IdenGuid = guidOf("IdenGuid");
    RootGuid = guidOf("RootGuid");
    LastGuid = guidOf("LastGuid");
    GetDataSetTree();

    // While this is set, DoAfterScroll updates the GUIDs but neither refreshes the row nor
    // requeries the children, which the block below does itself.
    m_afterOpening = true;
    const auto opened = qScopeGuard([this] { m_afterOpening = false; });
    {
        // The platform's own after-scroll runs with the handler detached: the
        // current-row fields are set, and AfterScroll fires once, below.
        const db::SlotSuspend<Notify> detached(AfterScroll);
        if (DataSetFieldInitEvent && !m_alias.isEmpty() && !SameText(Name(), QStringLiteral("StruField"))
            && !SameText(Name(), QStringLiteral("StruFilter")))
            DataSetFieldInitEvent(*this);
        if (AfterOpenEx)
            AfterOpenEx(*this);
        // A sort given while the dataset was closed becomes an index here, when its fields can be
        // found.
        if (!m_sort.isEmpty() && IndexName().isEmpty()) {
            setSort(m_sort);
            First();
        }
        if (QmAutoRefreshChild && !DataSetChild.isEmpty())
            requeryChildren();
        ClientDataSet::DoAfterOpen();
    }
    // An empty dataset gets no scroll event on opening.
    if (!IsEmpty())
        DoAfterScroll();
}

void TDataSetQm::updateCurrentGuids()
{
    // A negative RecNo counts as the place after the last row: with 4 records it gives 5.
    QmEditRecno = RecNo() < 0 ? RecordCount() + 1 : RecNo();
    if (IdenGuid != kNot)
        IdenGuid = fields::text(*this, kIdenGuid);
    if (RootGuid != kNot) {
        RootGuid = fields::text(*this, kRootGuid);
        // A row without a RootGuid is its own root: IdenGuid A with an empty RootGuid gives
        // RootGuid A.
        if (RootGuid.isEmpty())
            RootGuid = IdenGuid;
        LastGuid = fields::text(*this, kLastGuid);
        // Rows read without the goods' kind (a plain SELECT of lines) are no packages.
        const db::Field *kind = FindField(kHpCalcTypeBase);
        // A row of kind 3 also points to itself, whatever its LastGuid column holds.
        if (LastGuid.isEmpty() || (kind && kind->asInteger() == 3))
            LastGuid = IdenGuid;
    }
}

void TDataSetQm::DoAfterScroll()
{
    // Comes first because the request for a single row is built from the cached IdenGuid.
    updateCurrentGuids();
    if (!m_afterOpening) {
        // The row is read again only while it has no unsaved changes; otherwise the server's
        // values would replace them.
        if (QmAutoRefreshRecord && !ReadOnly() && isTopLevel() && State() != db::DataSetState::Insert
            && UpdateStatus() == db::UpdateStatus::Unmodified && !Eof())
            RefreshRecord();
        if (QmAutoRefreshChild && !DataSetChild.isEmpty())
            requeryChildren();
    }
    ClientDataSet::DoAfterScroll();
}

void TDataSetQm::DoBeforeScroll()
{
    if (inDeleteing || State() == db::DataSetState::Insert)
        return;
    ClientDataSet::DoBeforeScroll();
    // With both arguments false a failed apply throws and keeps the changes pending.
    if (isTopLevel() && QmAutoApplyUpdates)
        ApplyUpdatesEx(false, false);
}

void TDataSetQm::RefreshEx(bool goFirst)
{
    const bool savedChild = QmAutoRefreshChild;
    const QScopedValueRollback<bool> restoreChild(QmAutoRefreshChild);
    const QScopedValueRollback<bool> restoreRecord(QmAutoRefreshRecord);
    // With goFirst the children are left alone during Refresh and requeried by the First that
    // follows. Reading the single row again is switched off for that First, since the rows have
    // just been fetched. The rollbacks restore both switches, also after an exception.
    if (goFirst)
        QmAutoRefreshChild = false;
    Refresh();
    if (goFirst) {
        QmAutoRefreshChild = savedChild;
        QmAutoRefreshRecord = false;
        First();
    }
}

void TDataSetQm::DoBeforeClose()
{
    ClientDataSet::DoBeforeClose();
    // Counts down because each deletion shortens the list.
    for (int i = AggregateCount() - 1; i >= 0; --i)
        DeleteAggregate(aggregateAt(i).name());
    const bool defined = std::any_of(IndexDefs().begin(), IndexDefs().end(),
                                     [](const db::IndexDef &d) { return SameText(d.name, kIndexCustom); });
    // The sort text survives in m_sort, so the next opening can build the index again.
    if (defined && Active())
        DeleteIndex(kIndexCustom);
}

// ---- new rows and posting -------------------------------------------------

void TDataSetQm::DoOnNewRecord()
{
    if (Active() && !m_masterKeyField.trimmed().isEmpty() && m_parent && m_parent->Active()) {
        // A new detail row takes two keys: the header's IdenGuid from the top of the chain and, if
        // a parent key is named, the direct parent's. On the third level these are different rows.
        // They are set before FillNullFields, which touches only fields that are still null.
        FieldByName(m_masterKeyField).setValue(GetMasterData()->FieldByName(QStringLiteral("IdenGuid")).value());
        if (!m_parentKeyField.isEmpty())
            FieldByName(m_parentKeyField).setValue(m_parent->FieldByName(QStringLiteral("IdenGuid")).value());
    }
    FillNullFields();
    ClientDataSet::DoOnNewRecord();
}

void TDataSetQm::DoBeforePost()
{
    ClientDataSet::DoBeforePost();
    // Repeated after the base step, so a field left or made null since the row was created is
    // filled before it is posted.
    FillNullFields();
}

void TDataSetQm::FillNullFields()
{
    if (!hasPendingEdit())
        return;
    for (int i = 0; i < FieldCount(); ++i) {
        db::Field &f = fieldAt(i);
        if (!f.isNull())
            continue;
        // The length test is a cheap way to pass over most names before the comparison that
        // ignores case.
        if (f.fieldName().size() == 7 && SameText(f.fieldName(), QStringLiteral("IdenCol"))) {
            // The server numbers identity columns itself and never writes
            // this value; it only orders unsaved rows after the saved ones.
            if (f.readOnly() && !f.isAutoIncrement())
                continue;
            const bool ro = f.readOnly();
            // The column may be read-only, so the lock is lifted for this one write and put back
            // on both ways out.
            f.setReadOnly(false);
            try {
                f.setValue(++m_idenCol);
            } catch (...) {
                f.setReadOnly(ro);
                throw;
            }
            f.setReadOnly(ro);
            continue;
        }
        if (f.readOnly())
            continue;
        Variant v;
        switch (f.dataType()) {
        case FieldType::DateTime: v = db::DateTime{db::kEmptyDate}; break;
        case FieldType::Guid:
            // Only the row's own IdenGuid gets a new GUID; another empty GUID column stays NULL,
            // since an invented value would point to no row.
            if (SameText(f.fieldName(), QStringLiteral("IdenGuid")))
                v = NewGuid();
            break;
        default: v = qmdata::ZeroOfType(f.dataType()); break;
        }
        if (v.isNull())
            continue;
        if (!f.OnChange && !f.OnValidate) {
            f.setValue(v);
            continue;
        }
        // Filling a default is no user input, so the field's change and validate handlers stay
        // silent.
        db::FieldEventSuspend quiet(f);
        f.setValue(v);
    }
}

// ---- delete -------------------------------------------------------------------

std::vector<std::pair<TDataSetQm *, int>> TDataSetQm::treeSavePoints()
{
    std::vector<std::pair<TDataSetQm *, int>> points;
    for (TDataSetQm *ds : DataSetTree)
        if (ds->Active())
            points.emplace_back(ds, ds->SavePoint());
    return points;
}

void TDataSetQm::restoreSavePoints(const std::vector<std::pair<TDataSetQm *, int>> &points)
{
    // Goes backwards through the tree, details before their parents. Cancel first drops an open
    // edit, which would otherwise stand between the dataset and its save point.
    for (auto it = points.rbegin(); it != points.rend(); ++it) {
        TDataSetQm *ds = it->first;
        if (!ds->Active())
            continue;
        ds->Cancel();
        ds->setSavePoint(it->second);
    }
}

// A detail below this dataset that was fetched for another header (it kept
// its rows because changes were pending) holds none of this row's lines: the
// cascade would delete nothing and leave them on the server. Such a detail is
// fetched again for the current header first; with its changes still pending
// the delete is refused.
void TDataSetQm::fetchDetailsOfCurrentRow()
{
    TDataSetQm *root = GetMasterData();
    const QString rootGuid = fields::text(*root, kIdenGuid);
    std::vector<TDataSetQm *> stale;
    for (TDataSetQm *ds : DataSetTree) {
        if (ds == this || !ds->Active())
            continue;
        TDataSetQm *up = ds->m_parent;
        // Climbs the parent chain; ending at null means that ds does not lie below this dataset
        // and is left out.
        while (up && up != this)
            up = up->m_parent;
        // The IdenGuid parameter still holds the header the rows were last fetched for, so a
        // difference from the current one marks them as stale.
        const db::Param *p = ds->FindParam(QStringLiteral("IdenGuid"));
        if (up && p && !SameText(p->value.toString(), rootGuid))
            stale.push_back(ds);
    }
    // Every stale detail is checked before the first is fetched, so a refusal leaves them all as
    // they were.
    for (TDataSetQm *ds : stale)
        if (ds->ChangeCount() > 0)
            throw db::DataSetError(GetLangTextFmt(QStringLiteral("QmDataSet_DeleteDetailPending"), {ds->Name()}));
    for (TDataSetQm *ds : stale)
        ds->RefreshEx(false);
}

void TDataSetQm::internalDelete(int pos)
{
    // Pending edits of the tree are posted first (moving a detail's cursor
    // would post them anyway), so a failed cascade can go back to exactly
    // this state instead of throwing every unsaved change away.
    for (TDataSetQm *ds : DataSetTree)
        if (ds != this && ds->Active())
            ds->CheckBrowseMode();
    // Comes before the save points are taken, as they must describe the rows that the cascade will
    // work on.
    fetchDetailsOfCurrentRow();
    const auto points = treeSavePoints();
    try {
        for (const QString &name : QStringList(DataSetChild)) {
            TDataSetQm *child = FindChildDataSet(name);
            if (!child || !child->Active() || !child->FindParam(QStringLiteral("IdenGuid")))
                continue;
            // A direct child of a top-level dataset is matched by its master key; at deeper levels
            // the parent key decides.
            const QString keyField = child->GetMasterData() == this && child->m_parent == this
                                         ? child->m_masterKeyField
                                         : child->m_parentKeyField;
            const QString parentGuid = fields::text(*this, kIdenGuid);
            db::Field &key = child->FieldByName(keyField);
            child->First();
            while (!child->Eof()) {
                // No Next after Delete, because the following row moves into the deleted one's
                // place. The child's Delete runs this same method, so its own details go with it.
                if (SameText(key.asString(), parentGuid))
                    child->Delete();
                else
                    child->Next();
            }
        }
        // The row itself goes last, after its details have been deleted without an exception.
        ClientDataSet::internalDelete(pos);
    } catch (...) {
        // Undoes what DoBeforeDelete set up, the delete flag and the disabled controls, because
        // DoAfterDelete does not run for a delete that failed.
        inDeleteing = false;
        restoreSavePoints(points);
        for (TDataSetQm *ds : DataSetTree) {
            ds->inDeleteing = false;
            if (ds->m_deleteDisabledControls) {
                ds->m_deleteDisabledControls = false;
                ds->EnableControls();
            }
        }
        throw;
    }
}
