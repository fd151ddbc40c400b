#include "core/QmDataSetFx.h"

// The dataset side of the apply path: posting the tree, collecting the
// datasets with changes, the automatic apply of top-level datasets and the
// return to the former state when an apply fails.

void TDataSetQm::PostAll(db::DataSet *DataSet)
{
    if (DataSet && DataSet->Active()
        && (DataSet->State() == db::DataSetState::Edit || DataSet->State() == db::DataSetState::Insert))
        DataSet->Post();
    for (TDataSetQm *ds : DataSetTree)
        if (ds->Active() && ds->hasPendingEdit() && ds->Modified())
            ds->Post();
}

bool TDataSetQm::ModifiEx()
{
    for (TDataSetQm *ds : DataSetTree) {
        if (!ds->Active())
            continue;
        if (ds->hasPendingEdit() && ds->Modified())
            ds->Post();
        if (ds->ChangeCount() > 0)
            return true;
    }
    return false;
}

void TDataSetQm::ApplyUpdatesEx(bool vCancelUpdates, bool vCancelNew)
{
    std::vector<TDataSetQm *> changed;
    for (TDataSetQm *ds : DataSetTree) {
        if (!ds->Active())
            continue;
        if (ds->hasPendingEdit() && ds->Modified())
            ds->Post();
        if (ds->ChangeCount() > 0)
            changed.push_back(ds);
    }
    if (changed.empty())
        return;
    try {
        // Datasets served by a provider of their own form have no use in this
        // system: a tree without a server cannot be applied, and says so.
        if (!RemoteServer)
            throw db::DataSetError(QStringLiteral("%1: Missing data provider").arg(Name()));
        if (ApplyUpdatesRemoteEvent)
            ApplyUpdatesRemoteEvent(changed, {}, {}, {}, {}, {}, {});
    } catch (...) {
        if (vCancelUpdates)
            CancelUpdatesEx(vCancelNew);
        throw;
    }
}

void TDataSetQm::CancelUpdatesEx(bool vCancelNew)
{
    for (TDataSetQm *ds : DataSetTree) {
        if (ds == this || !ds->Active())
            continue;
        db::ControlsDisabler quiet(*ds);
        ds->Cancel();
        if (ds->ChangeCount() > 0)
            ds->CancelUpdates();
        ds->MergeChangeLog();
        ds->First();
    }
    if (!Active())
        return;
    if (vCancelNew || UpdateStatus() != db::UpdateStatus::Inserted) {
        Cancel();
        if (ChangeCount() > 0)
            CancelUpdates();
    }
}

void TDataSetQm::DoBeforeDelete()
{
    if (isTopLevel() && QmAutoApplyUpdates) {
        inDeleteing = true;
        // Pending edits are posted so that a failed apply can return to
        // exactly this state: the row back, the other changes kept.
        for (TDataSetQm *ds : DataSetTree)
            if (ds != this && ds->Active())
                ds->CheckBrowseMode();
        m_deleteSavePoints = treeSavePoints();
        m_deleteBookmark = GetBookmark();
        if (!ControlsDisabled()) {
            DisableControls();
            m_deleteDisabledControls = true;
        }
    }
    ClientDataSet::DoBeforeDelete();
}

void TDataSetQm::DoAfterDelete()
{
    ClientDataSet::DoAfterDelete();
    if (!isTopLevel())
        return;
    const bool savedRefreshChild = QmAutoRefreshChild;
    auto releaseTree = [this] {
        for (TDataSetQm *ds : DataSetTree) {
            ds->inDeleteing = false;
            if (ds->m_deleteDisabledControls) {
                ds->m_deleteDisabledControls = false;
                ds->EnableControls();
            }
        }
    };
    try {
        if (QmAutoApplyUpdates)
            ApplyUpdatesEx(false, false);
        releaseTree();
    } catch (...) {
        // The deleted row comes back with every change that was pending
        // before the delete; the cursor returns to it without an apply.
        inDeleteing = true;
        QmAutoRefreshChild = false;
        try {
            restoreSavePoints(m_deleteSavePoints);
            for (TDataSetQm *ds : DataSetTree)
                if (ds->m_parent && ds->m_parent != this && ds->m_parent->Active())
                    ds->m_parent->First();
            if (BookmarkValid(m_deleteBookmark))
                GotoBookmark(m_deleteBookmark);
        } catch (...) {
        }
        releaseTree();
        inDeleteing = false;
        QmAutoRefreshChild = savedRefreshChild;
        m_deleteSavePoints.clear();
        throw;
    }
    inDeleteing = false;
    QmAutoRefreshChild = savedRefreshChild;
    m_deleteSavePoints.clear();
}
