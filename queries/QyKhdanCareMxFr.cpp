/*
 * Shows care visits in a grid and changes their state in place. A double click on the state cell
 * writes the flipped state straight to the table, then refreshes the query and returns to the same
 * row; cell painting reads that state to choose the font colour. The message button passes the
 * query to a hook and shows a notice when none is set.
 */
#include "queries/QyKhdanCareMxFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/menus/SysPublicMenus.h"
#include "core/SysPublicFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"
#include "platform/grid/DataGrid.h"
#include "platform/db/FieldHandle.h"

#include <QBoxLayout>

namespace {

using Form = TQyKhdanCareMx;
const kit::ButtonRow<Form> kButtons[] = {
    {"QmBtnSMS", "发送短信", kit::into<&Form::QmBtnSMS>, kit::NotDefault},
};

}  // namespace

TQyKhdanCareMx::TQyKhdanCareMx(QWidget *owner) : TQmQuery(owner) {}

void TQyKhdanCareMx::SetupUi()
{
    TQmQuery::SetupUi();
    kit::Buttons(*this, kButtons, {QMPanel2, qobject_cast<QBoxLayout *>(QMPanel2->layout()), 1});
    QmBtnSMS->OnClick = [this](QObject *s) { QmBtnSMSClick(s); };
}

void TQyKhdanCareMx::DBGridQm1DblClick(QObject *Sender)
{
    TQmQuery::DBGridQm1DblClick(Sender);
    db::Field *field = DBGridQm1->selectedField();
    // Other columns keep just the base behaviour, and a closed or empty query has no visit to
    // update.
    if (!field || !SameText(field->fieldName(), QStringLiteral("CareState")) || !SqlQmQuery->Active()
        || SqlQmQuery->IsEmpty())
        return;
    fields::Guid visitGuid{"IdenGuid"};
    visitGuid.bind(*SqlQmQuery);
    // Kept in a local because the key is needed again after the refresh, to find the row.
    const db::Variant visit(visitGuid.text());
    // 0 becomes 1 and any other value becomes 0.
    const int next = field->value().toInt() == 0 ? 1 : 0;
    ExecSQL(QStringLiteral("Update KhdanCare Set CareState=:P1 Where IdenGuid=:P2"), TVarArray{db::Variant(next), visit});
    SqlQmQuery->RefreshEx(true);
    SqlQmQuery->Locate(QStringLiteral("IdenGuid"), {visit});
}

void TQyKhdanCareMx::DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params)
{
    TQmQuery::DBGridQm1GetCellParams(Grid, Column, Field, Params);
    if (!SqlQmQuery->Active() || SqlQmQuery->IsEmpty())
        return;
    // Read by name and not from Field, so the colour does not depend on which column is painted.
    fields::Int state{"CareState"};
    state.bind(*SqlQmQuery);
    if (state.integer() == 1)
        Params.fontColor = Qt::darkGreen;
}

void TQyKhdanCareMx::QmBtnSMSClick(QObject *)
{
    if (!ShowSMSSendHook) {
        ShowNotBuilt(QStringLiteral("发送短信"));
        return;
    }
    ShowSMSSendHook(SqlQmQuery, nullptr, true);
}
