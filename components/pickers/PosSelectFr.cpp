/*
 * Lets the user pick one row of a data set in a modal window, by moving in the grid or typing a
 * row number. Choose binds and filters the rows, shows the window, then removes the filter while
 * keeping the chosen row current. While the window is open, a hook on the rows' AfterScroll keeps
 * the number edit in step with the grid; FormShow sets the hook and FormClose takes it off.
 */
#include "components/pickers/PosSelectFr.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/GridMoveKeys.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString kChooserName = QStringLiteral("PosSelectHpdanEx");

TPosSelect *chooser()
{
    if (auto *open = FindOpenForm<TPosSelect>(kChooserName))
        return open;
    static const TFormClass cls{QStringLiteral("TPosSelect"), &TPosSelect::staticMetaObject,
                                [](QWidget *owner) -> TQmForm * { return new TPosSelect(owner); }};
    // With an application object the form is opened through it; otherwise it is created here, its
    // name passed in PendingFormName because the constructor takes only an owner.
    if (QmApplication)
        return qobject_cast<TPosSelect *>(QmApplication->OpenForm(cls, kChooserName, 0, false));
    PendingFormName = kChooserName;
    return static_cast<TPosSelect *>(CreateForm<TQmForm>(new TPosSelect(nullptr)));
}

}  // namespace

TPosSelect::TPosSelect(QWidget *owner) : TQmForm(owner)
{
    Position = poMainFormCenter;
    resize(632, 350);
}

void TPosSelect::SetupUi()
{
    SetCaption(QStringLiteral("选择"));
    auto *outer = new QVBoxLayout(this);
    DBGridQm1 = new TDBGridQm(this);
    DBGridQm1->setObjectName(QStringLiteral("DBGridQm1"));
    DBGridQm1->setReadOnly(true);
    DBGridQm1->setRowSelect(true);
    DBGridQm1->setRowHeight(28);
    outer->addWidget(DBGridQm1, 1);
    auto *bottom = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("请输入行号"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEditRow = new QLineEdit(this);
    DBEditRow->setObjectName(QStringLiteral("DBEditRow"));
    QmBtnCancel = new TQmBtn(this);
    QmBtnCancel->setObjectName(QStringLiteral("QmBtnCancel"));
    QmBtnCancel->SetCaption(QStringLiteral("&C取消"));
    QmBtnCancel->setAutoDefault(false);
    bottom->addWidget(Label1);
    bottom->addWidget(DBEditRow);
    bottom->addStretch(1);
    bottom->addWidget(QmBtnCancel);
    outer->addLayout(bottom);
    SqlSelect = new TDataSetQm(this, QStringLiteral("SqlSelect"));
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SqlSelect);
    DBGridQm1->setDataSource(DataSourceQm1);
    SqlSelect->AfterOpenEx = [this](TDataSetQm &) { GridEx().InitGridColumns(DBGridQm1); };

    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
    DBGridQm1->OnDblClick = [this](QObject *) { SetModalResult(ui::mrOk); };
    DBEditRow->installEventFilter(this);
}

void TPosSelect::fitWidth()
{
    // Columns of 280 with the grid at x 9 give 289, raised to 320. A width that would reach the
    // screen's is not applied and the window keeps its size.
    const int w = qMax(320, DBGridQm1->GetVisibleColumnsWidth() + DBGridQm1->x());
    const QScreen *screen = QApplication::primaryScreen();
    if (!screen || w < screen->availableGeometry().width())
        resize(w, height());
}

void TPosSelect::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    GridEx().InitGridColumns(DBGridQm1);
    fitWidth();
    if (DBEditRow->isEnabled())
        DBEditRow->setFocus();
    // Hooking twice would save this handler as its own predecessor, and the next scroll would call
    // itself without end.
    if (m_shown && !m_scrollHooked) {
        m_scrollHooked = true;
        m_otherScroll = m_shown->AfterScroll;
        m_shown->AfterScroll = [this](db::DataSet &ds) {
            if (m_otherScroll)
                m_otherScroll(ds);
            DBEditRow->setText(QString::number(ds.RecNo()));
        };
    }
}

void TPosSelect::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    if (m_shown && m_scrollHooked) {
        // The handler goes back before Choose can point m_shown at other rows, which would then
        // get a handler that is not theirs.
        m_shown->AfterScroll = std::move(m_otherScroll);
        m_otherScroll = nullptr;
        m_scrollHooked = false;
    }
}

void TPosSelect::DBEditRowExit()
{
    db::DataSet *ds = DataSourceQm1->dataSet();
    if (!ds)
        return;
    const QString text = DBEditRow->text().trimmed();
    if (text.isEmpty()) {
        DBEditRow->setText(QString::number(ds->RecNo()));
        return;
    }
    bool ok = false;
    const int row = text.toInt(&ok);
    if (!ok || row > ds->RecordCount())
        RaiseMsg(QStringLiteral("请输入有效的数字！"));
    // Row numbers start at 1; zero or less leaves the current row as it is.
    if (row >= 1)
        ds->setRecNo(row);
}

bool TPosSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEditRow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Move keys go to the grid first. The scroll they cause rewrites the edit's number, so
        // Enter then confirms the row in view and does not jump back to an older number.
        if (ForwardGridMoveKey(key, DBGridQm1))
            return true;
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            DBEditRowExit();
            SetModalResult(ui::mrOk);
            return true;
        default:
            break;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

bool TPosSelect::Choose(TDataSetQm *Rows, const QString &Filter)
{
    // Binding and column set-up are needed only when the rows change; the first call replaces
    // SqlSelect from SetupUi.
    if (DataSourceQm1->dataSet() != Rows) {
        DataSourceQm1->setDataSet(Rows);
        if (DataSetFieldInitEvent)
            DataSetFieldInitEvent(*Rows);
        GridEx().InitGridColumns(DBGridQm1);
        DBGridQm1->onSortMarkingChanged = nullptr;
        for (const char *hidden : {"ColorBh", "ColorName", "SizeBh", "SizeName"})
            DBGridQm1->HideColumn(QLatin1String(hidden));
    }
    m_shown = Rows;
    Rows->FilterEnable(Filter);
    // Covers an exception leaving ShowModal. The normal path removes the filter itself further
    // down, since the chosen row has to be found again afterwards.
    const auto unfilter = qScopeGuard([Rows] { Rows->FilterDisable(); });
    // Enter pressed at once takes the first row.
    DBEditRow->setText(QStringLiteral("1"));
    const bool ok = ShowModal() == ui::mrOk;
    // The chosen row stays current once the filter is gone.
    const db::Bookmark chosen = Rows->IsEmpty() ? db::Bookmark() : Rows->GetBookmark();
    Rows->FilterDisable();
    if (!chosen.isNull() && Rows->BookmarkValid(chosen))
        Rows->GotoBookmark(chosen);
    return ok;
}

bool PosSelectHpdanEx(const QString &Filter)
{
    if (!GlobalSQLHP)
        return false;
    return chooser()->Choose(GlobalSQLHP, Filter);
}

bool PosSelectChoose(TDataSetQm *Rows)
{
    // Rows must have the fields StopUse and UnitStop, which the filter names.
    return chooser()->Choose(Rows, QStringLiteral("StopUse") + QStringLiteral("<>9 and UnitStop=0"));
}
