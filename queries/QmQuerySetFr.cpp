/*
 * Lets a user edit the condition rows of a query data set in a grid: reorder them, delete them and
 * save them with OK. ShowQuerySet is the way in: it checks the user's right, lifts the filter from
 * the rows, attaches them to the dialog's grid and runs it modally. The dialog does not own the
 * rows; its buttons reach them through the grid's data source, which must therefore be set before
 * the dialog is shown. When it ends, the rows are filtered again.
 */
#include "queries/QmQuerySetFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmUserPowers.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/FormUtils.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "documents/WindowKit.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

namespace {

using X = TQmQuerySet;
using kit::into;

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnIndex", "&I调整顺序", into<&X::QmBtnIndex>, kit::NotDefault},
    {"QmBtnDelete", "&D删除", into<&X::QmBtnDelete>, kit::NotDefault},
};

}  // namespace

TQmQuerySet::TQmQuerySet(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("QmQuerySet"));
    setWindowTitle(QStringLiteral("查询设置"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(520, 420);
}

void TQmQuerySet::SetupUi()
{
    TQmDialogForm::SetupUi();
    // OK applies first and closes only when the server took the changes.
    delete QmBtnOk;
    // The new button takes over the QmBtnOk member, so code that places or reads that member goes
    // on working, while the handlers tied to the deleted button are gone.
    QmBtnOk = NewQmBtn(this, QStringLiteral("QmBtnOk"), QStringLiteral("&O确定"), 0);
    QmBtnOk->resize(90, 30);
    QmBtnOk->setDefault(true);
    connect(QmBtnOk, &QPushButton::clicked, this, [this] { QmBtnOkClick(); });
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQm1");
    DataSourceQm1 = new TDataSourceQm(this);
    DBGridQm1->setDataSource(DataSourceQm1);
    DBGridQm1->setAllowAppend(false);
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *) { DBGridQm1QmSetColumnEvent(); };
    // Placed by the window's resize, as its OK button.
    kit::Buttons(*this, kButtons, {this, nullptr});
    for (TQmBtn *b : {QmBtnIndex, QmBtnDelete})
        b->resize(90, 30);
    QmBtnIndex->OnClick = [this](QObject *) { QmBtnIndexClick(); };
    QmBtnDelete->OnClick = [this](QObject *) { QmBtnDeleteClick(); };
}

void TQmQuerySet::resizeEvent(QResizeEvent *event)
{
    TQmDialogForm::resizeEvent(event);
    // A resize can arrive before SetupUi has built the grid and the buttons.
    if (!DBGridQm1)
        return;
    // Read after the inherited resize, since the grid and the two left buttons line up with the OK
    // button. The second button starts at 8 + 98 = 106: the margin, then a width of 90 and a gap
    // of 8.
    const int buttons = QmBtnOk->y();
    DBGridQm1->setGeometry(0, 0, width(), buttons - 8);
    QmBtnIndex->move(8, buttons);
    QmBtnDelete->move(8 + 98, buttons);
}

void TQmQuerySet::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && screen->geometry().height() > 480)
        resize(width(), 600);
}

TDataSetQm *TQmQuerySet::rows() const
{
    // Null when no data set is attached or it is of another type; each handler tests for that.
    return dynamic_cast<TDataSetQm *>(DataSourceQm1->dataSet());
}

void TQmQuerySet::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    DBGridQm1->PopupMenu = nullptr;
}

void TQmQuerySet::DBGridQm1QmSetColumnEvent()
{
    DBGridQm1->HideColumn(QStringLiteral("Col_Text"));
    // The quick settings leave out the query type and visibility columns, the full settings leave
    // out the quick search flag.
    if (IsQuick) {
        DBGridQm1->HideColumn(QStringLiteral("Col_QryType"));
        DBGridQm1->HideColumn(QStringLiteral("Col_Visible"));
    } else {
        DBGridQm1->HideColumn(QStringLiteral("Col_Quick"));
    }
    if (grid::GridColumn *caption = DBGridQm1->FindColumnByField(QStringLiteral("Col_Caption"))) {
        caption->width = 110;
        // The width was written straight into the column, so the grid has to be told of it.
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("Col_Caption")));
    }
}

void TQmQuerySet::QmBtnIndexClick()
{
    TDataSetQm *stru = rows();
    if (!stru)
        return;
    // The order travels as a list of IdenGuid keys, so both calls must name the same key field;
    // the caption is only passed to the first, and Col_Index receives the result.
    const QStringList order = ExecuteStruOrderKeys(stru, QStringLiteral("Col_Caption"), QStringLiteral("IdenGuid"));
    SetStruOrderIndex(stru, order, QStringLiteral("IdenGuid"), QStringLiteral("Col_Index"));
}

void TQmQuerySet::QmBtnDeleteClick()
{
    // Deletes in the row set only; the changes are sent by ApplyUpdatesEx when OK is clicked.
    if (TDataSetQm *stru = rows(); stru && stru->Active() && !stru->IsEmpty())
        stru->Delete();
}

void TQmQuerySet::QmBtnOkClick()
{
    if (TDataSetQm *stru = rows())
        stru->ApplyUpdatesEx();
    SetModalResult(ui::mrOk);
}

void ShowQuerySet(TDataSetQm *StruFilter, bool IsQuick)
{
    if (!StruFilter)
        return;
    // The settings change the conditions of every user of the account set.
    if (!AppRunning() || !UserHasPower(QStringLiteral("SysSetface"), QStringLiteral("acOpen"), true))
        return;
    // 1.
    auto *dialog = CreateForm(new TQmQuerySet(nullptr));
    // Must be set before the grid's columns are set up, because the column event chooses by it
    // which ones to hide.
    dialog->IsQuick = IsQuick;
    // 5.
    const auto release = qScopeGuard([dialog, StruFilter] {
        // The dialog goes first, so its grid no longer hangs on the rows while their field rows
        // are released and the filter returns. The filter is switched on whatever its state was
        // before the call.
        delete dialog;
        StruFilter->setStruField(nullptr);
        StruFilter->setFiltered(true);
    });
    // 2.
    StruFilter->setFiltered(false);
    StruFilter->setQmAlias(QStringLiteral("QmDBSetQuery"));
    // 3. rows read through the dictionary procedure are read again from the table
    if (StruFilter->CommandText.startsWith(QLatin1String("Execute "), Qt::CaseInsensitive)) {
        // The table is read for the alias of the query data set that owns these rows. The new text
        // takes effect only through the close and open that follow.
        const auto *owner = dynamic_cast<const TDataSetQm *>(StruFilter->parent());
        StruFilter->CommandText = BuildStruFilterSQL(owner ? owner->QmAlias() : QString(), 3);
        StruFilter->Close();
        StruFilter->Open();
    }
    // 4.
    dialog->DataSourceQm1->setDataSet(StruFilter);
    // Comes after the rows are attached and before the dialog is shown, so the user meets finished
    // columns.
    GridEx().InitGridColumns(dialog->DBGridQm1);
    dialog->ShowModal();
}
