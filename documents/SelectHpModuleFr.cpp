/*
 * Lets the user set the quantities of a package's members in a modal window on the shared
 * ChosenPackage data set. SelectHpModuleExecute loads the members and shows the window if there is
 * something to choose; FormShow hooks the window to the data set and FormClose takes the hooks
 * off. The bar and the buttons write through setCurrentQty, other changes arrive through
 * QmDataSetFieldChange, and both ways end in BalanceModuleGroup, which lowers the other members of
 * the group. OK tests the totals before it lets the window close, and m_busy keeps the window's
 * own writes from being handled as the user's.
 */
#include "documents/SelectHpModuleFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/grid/GridMoveKeys.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "documents/QmBillEngine.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldValues.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

#include <map>

using fields::num;
using fields::text;

namespace {

// Becomes null by itself when the window is destroyed, for instance along with its owner, and
// Instance then builds a new one.
QPointer<TSelectHpModule> g_instance;

// A handler's error goes to the program's error display, as a click's would.
template<class F> void guarded(F &&f)
{
    try {
        f();
    } catch (...) {
        if (ui::Application *app = ui::Application::instance())
            app->handleException(std::current_exception());
    }
}

// The quantity of a member taken into the package.
fields::Num moduleQty(const db::DataSet &members)
{
    fields::Num qty{"S_Module"};
    qty.bind(members);
    return qty;
}

// The colour of the group cells of the current row's group (BGR 15780518).
const QColor kGroupColour(0xA6, 0xCA, 0xF0);

// The row the cursor stood on, found again on every way out.
class RowKept
{
public:
    explicit RowKept(TDataSetQm &ds) : m_ds(ds)
    {
        fields::Guid key{"IdenGuid"};
        key.bind(ds);
        // Without an IdenGuid column nothing is remembered and the cursor stays where the work
        // leaves it.
        if (key)
            m_here = key.value();
    }
    ~RowKept()
    {
        // This can run while a message raised by QmBtnOkClick is on its way out. A second
        // exception leaving the destructor would end the program.
        try {
            if (!m_here.isNull())
                m_ds.Locate(QStringLiteral("IdenGuid"), m_here);
        } catch (...) {
        }
    }
    // A copy would move the cursor a second time when it goes.
    RowKept(const RowKept &) = delete;
    RowKept &operator=(const RowKept &) = delete;

private:
    TDataSetQm &m_ds;
    db::Variant m_here;
};

}  // namespace

TSelectHpModule::TSelectHpModule(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("SelectHpModule"));
    setWindowTitle(QStringLiteral("套餐内容"));
    BorderStyle = bsSizeable;
    resize(560, 360);
    // Made here because SetupUi hands it to the grid.
    DataSourceModule = std::make_unique<TDataSourceQm>();
}

TSelectHpModule::~TSelectHpModule() = default;

TDataSetQm *TSelectHpModule::Module() const
{
    // Asked for at each use and not kept, so the window follows the list's present data set. It
    // can be null.
    return TSharedLists().ChosenPackage();
}

TSelectHpModule *TSelectHpModule::Instance()
{
    if (!g_instance)
        g_instance = CreateForm(new TSelectHpModule(ApplicationMainForm()));
    return g_instance;
}

void TSelectHpModule::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 46);
    auto *bar = new QHBoxLayout;
    EditBar = new TDBNumberEditQm(this);
    EditBar->setObjectName(QStringLiteral("EditBar"));
    EditBar->installEventFilter(this);
    QmBtnAdd = new QPushButton(QStringLiteral("+"), this);
    QmBtnAdd->setObjectName(QStringLiteral("QmBtnAdd"));
    // Qt makes push buttons in a dialog answer Return by default; here that would change a
    // quantity unasked.
    QmBtnAdd->setAutoDefault(false);
    QmBtnDec = new QPushButton(QStringLiteral("-"), this);
    QmBtnDec->setObjectName(QStringLiteral("QmBtnDec"));
    QmBtnDec->setAutoDefault(false);
    bar->addWidget(EditBar, 1);
    bar->addWidget(QmBtnAdd);
    bar->addWidget(QmBtnDec);
    box->addLayout(bar);
    DBGridQm1 = new TDBGridQm(this);
    DBGridQm1->setObjectName(QStringLiteral("DBGridQm1"));
    DBGridQm1->setDataSource(DataSourceModule.get());
    box->addWidget(DBGridQm1, 1);
    connect(QmBtnAdd, &QPushButton::clicked, this, [this] { guarded([this] { QmBtnAddClick(QmBtnAdd); }); });
    connect(QmBtnDec, &QPushButton::clicked, this, [this] { guarded([this] { QmBtnDecClick(QmBtnDec); }); });
    DBGridQm1->OnQmSetColumnEvent = [this](QObject *sender) { DBGridQm1QmSetColumnEvent(sender); };
    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *field, grid::CellParams &params) {
        TDataSetQm *ds = Module();
        // Without a current group nothing is coloured, so rows that have no group are not marked
        // as belonging together.
        if (!field || !ds || CurrentModuGroup.isEmpty())
            return;
        const QString name = field->fieldName();
        if ((name.compare(QLatin1String("HpModuGroup"), Qt::CaseInsensitive) == 0
             || name.compare(QLatin1String("HpModuQty"), Qt::CaseInsensitive) == 0)
            && text(*ds, "HpModuGroup").compare(CurrentModuGroup, Qt::CaseInsensitive) == 0)
            params.background = kGroupColour;
    };
}

void TSelectHpModule::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    DataSourceModule->setDataSet(Module());
}

void TSelectHpModule::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // The one window is shown again and again, so a mark from an earlier showing must not let OK
    // pass unchecked.
    m_okChecked = false;
    EditBar->setFocus();
    TDataSetQm *ds = Module();
    if (!ds)
        return;
    // Set again at each showing, as the list may hold another data set by now and FormClose has
    // taken the handlers off.
    DataSourceModule->setDataSet(ds);
    ds->AfterScroll = [this](db::DataSet &) { QmDataSetAfterScroll(); };
    if (db::Field *qty = ds->FindField(QStringLiteral("S_Module")))
        qty->OnChange = [this](db::Field &f) { QmDataSetFieldChange(f); };
    // Called by hand, since the row that is already current causes no scroll.
    QmDataSetAfterScroll();
    // The columns are set up at the first showing and kept for the later ones.
    if (DBGridQm1->columnCountEx() <= 1)
        GridEx().InitGridColumns(DBGridQm1);
}

void TSelectHpModule::FormClose(QObject *Sender, TCloseAction &Action)
{
    unbind();
    TQmDialogForm::FormClose(Sender, Action);
}

// The shared dataset calls the window only while it is shown.
void TSelectHpModule::unbind()
{
    if (TDataSetQm *ds = Module()) {
        ds->AfterScroll = nullptr;
        if (db::Field *qty = ds->FindField(QStringLiteral("S_Module")))
            qty->OnChange = nullptr;
    }
}

void TSelectHpModule::DBGridQm1QmSetColumnEvent(QObject *)
{
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c) {
        grid::GridColumn &column = DBGridQm1->column(c);
        for (const char *hidden : {"D_JH", "J_JH", "D_SJ0", "J_SJ0", "HpModuRate"})
            if (column.fieldName.compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
                column.visible = false;
        // Apart from Selected the cells can't be typed in; quantities go through the bar and the
        // buttons, where the group's limit is tested.
        column.readOnly = column.fieldName.compare(QLatin1String("Selected"), Qt::CaseInsensitive) != 0;
        DBGridQm1->columnChanged(c);
    }
}

void TSelectHpModule::QmDataSetAfterScroll()
{
    TDataSetQm *ds = Module();
    CurrentModuGroup = ds && ds->Active() && !ds->IsEmpty() ? text(*ds, "HpModuGroup") : QString();
    // The whole grid is painted again, because a new group changes the colour of rows other than
    // the current one.
    DBGridQm1->viewport()->update();
}

bool TSelectHpModule::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditBar && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys that move through the grid work while the focus stays in the bar, so the user can
        // pick a row and type its quantity without leaving it.
        if (ForwardGridMoveKey(key, DBGridQm1))
            return true;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            // A variable is needed, as EditBarKeyPress takes the key by reference and clears it
            // once handled.
            QChar enter(u'\r');
            guarded([this, &enter] { EditBarKeyPress(enter); });
            return true;
        }
        default:
            break;
        }
    }
    return TQmDialogForm::eventFilter(watched, event);
}

void TSelectHpModule::EditBarKeyPress(QChar &Key)
{
    if (Key != u'\r')
        return;
    Key = QChar();
    const QString typed = EditBar->text().trimmed();
    if (typed.isEmpty()) {
        // Return in an empty bar means that the user is finished. It moves the focus to OK, and a
        // further Return presses it.
        QmBtnOk->setFocus();
        return;
    }
    // Emptied before the tests, so a refused number does not stay in front of the next one.
    EditBar->clear();
    bool isNumber = false;
    const double n = typed.toDouble(&isNumber);
    TDataSetQm *ds = Module();
    if (!isNumber || !ds || !ds->Active() || ds->IsEmpty())
        return;
    const double groupQty = num(*ds, "HpModuQty");
    // With a group quantity of 3, typing 3 is taken and 4 is refused. A group quantity of 0 sets
    // no limit.
    if (groupQty > 0 && n > groupQty)
        RaiseMsgFmt(QStringLiteral("@数量不能大于分组数量%s!"), {FloatToStr(groupQty)});
    setCurrentQty(n);
}

void TSelectHpModule::QmBtnAddClick(QObject *)
{
    TDataSetQm *ds = Module();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const double groupQty = num(*ds, "HpModuQty");
    const double qty = num(*ds, "S_Module");
    // Tested before adding: at 3 of 3 a further step is refused, at 2 of 3 it is taken.
    if (groupQty > 0 && qty >= groupQty)
        RaiseMsgFmt(QStringLiteral("@数量不能大于分组数量%s!"), {FloatToStr(groupQty)});
    setCurrentQty(qty + 1);
}

void TSelectHpModule::QmBtnDecClick(QObject *)
{
    TDataSetQm *ds = Module();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const double qty = num(*ds, "S_Module");
    // Stops at zero.
    setCurrentQty(qty > 0 ? qty - 1 : qty);
}

void TSelectHpModule::setCurrentQty(double qty)
{
    TDataSetQm *ds = Module();
    {
        // Setting the field calls QmDataSetFieldChange, which would queue a second balancing. The
        // mark is taken back at the end of the block, also when Post throws.
        const QScopedValueRollback<bool> busy(m_busy, true);
        // A row already being edited is not opened again; its other pending changes are posted
        // along with the quantity.
        if (ds->State() == db::DataSetState::Browse)
            ds->Edit();
        moduleQty(*ds).set(qty);
        ds->Post();
    }
    BalanceModuleGroup();
}

void TSelectHpModule::QmDataSetFieldChange(db::Field &Sender)
{
    // A quantity changed elsewhere than through the bar and buttons is
    // balanced once its row is posted.
    if (m_busy || Sender.fieldName().compare(QLatin1String("S_Module"), Qt::CaseInsensitive) != 0)
        return;
    // Put off until the field's change is over, because balancing posts the row and moves the
    // cursor, which can't be done in the middle of that change.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Looked up again, as the data set may have been closed or replaced before the queued
            // call runs.
            TDataSetQm *ds = Module();
            if (!ds || !ds->Active())
                return;
            guarded([this, ds] {
                if (ds->State() != db::DataSetState::Browse)
                    ds->Post();
                BalanceModuleGroup();
            });
        },
        Qt::QueuedConnection);
}

// Rows without a group, or in a group without a quantity, are left alone:
// there is nothing they must add up to.
void TSelectHpModule::BalanceModuleGroup()
{
    TDataSetQm *ds = Module();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    // The current row's values are copied first, since the loop moves the cursor away from it.
    const double q = num(*ds, "S_Module");
    const QString group = text(*ds, "HpModuGroup");
    const QString self = text(*ds, "IdenGuid");
    if (group.isEmpty())
        return;
    const QScopedValueRollback<bool> busy(m_busy, true);
    db::ControlsDisabler off(*ds);
    // Declared last and so destroyed first: the cursor is back on its row before the controls are
    // switched on again.
    RowKept kept(*ds);
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (text(*ds, "IdenGuid") == self || text(*ds, "HpModuGroup").compare(group, Qt::CaseInsensitive) != 0)
            continue;
        const double groupQty = num(*ds, "HpModuQty");
        // Each row is weighed against the current one alone. With a group quantity of 3 and 2 on
        // the current row, a member at 2 makes 4 and is set to 1, while a member at 0 makes 2 and
        // is left. The group's whole sum is tested in QmBtnOkClick.
        if (groupQty <= 0 || num(*ds, "S_Module") + q < groupQty)
            continue;
        ds->Edit();
        moduleQty(*ds).set(std::max(0.0, groupQty - q));
        ds->Post();
    }
}

void TSelectHpModule::QmBtnOkClick(QObject *)
{
    TDataSetQm *ds = Module();
    if (ds && ds->Active()) {
        // A pending quantity has to be posted first, or the totals would be taken while the row is
        // still open.
        if (ds->State() != db::DataSetState::Browse)
            ds->Post();
        db::ControlsDisabler off(*ds);
        RowKept kept(*ds);
        // Groups in the order they first appear, each with its first row's quantity.
        std::map<QString, double> sums;
        // The map sorts by name, so this list keeps the order of the rows; the first group
        // reported is then the first one in the grid.
        std::vector<std::pair<QString, double>> groups;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString group = text(*ds, "HpModuGroup");
            if (!sums.count(group))
                groups.emplace_back(group, num(*ds, "HpModuQty"));
            sums[group] += num(*ds, "S_Module");
            // Members with HpModuType 1 are compulsory, whatever their group's total says.
            if (num(*ds, "S_Module") == 0 && num(*ds, "HpModuType") == 1)
                RaiseMsg(QStringLiteral("@必点项目数量不能为零！"));
        }
        // The sum must match exactly: for 3, members at 2 and 1 pass and a single 2 is refused.
        // Groups without a quantity are not tested.
        for (const auto &[group, qty] : groups)
            if (qty > 0 && sums[group] != qty)
                RaiseMsgFmt(QStringLiteral("@%s 已点数量不等于分组数量 %s !"), {group, FloatToStr(qty)});
    }
    // Reached when no test has raised a message; it lets the done call below through.
    m_okChecked = true;
    done(ui::mrOk);
}

// OK closes only through its checks.
void TSelectHpModule::done(int r)
{
    // An OK that comes from elsewhere is sent through the tests first. QmBtnOkClick calls done
    // again with the mark set, and if a test fails the window stays open.
    if (r == ui::mrOk && !m_okChecked) {
        guarded([this] { QmBtnOkClick(QmBtnOk); });
        return;
    }
    m_okChecked = false;
    TQmDialogForm::done(r);
}

// Answers true when there is nothing to choose as well: no list, no members, or no member of
// HpModuType 2. False means that the window was closed in another way than by OK.
bool SelectHpModuleExecute(const QString &HPGuid)
{
    TDataSetQm *ds = TSharedLists().ChosenPackage();
    if (!ds)
        return true;
    // 1.
    if (ds->CommandText.trimmed().isEmpty())
        ds->SetCommandText(GetDBSetSQL(ds) + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                           + QStringLiteral("HPModule.ParentGuid=:IdenGuid"));
    if (db::Param *p = ds->FindParam(QStringLiteral("IdenGuid")))
        p->value = HPGuid;
    if (ds->Active()) {
        // Quantities left from the choice before are dropped, so that Refresh starts from the
        // stored members of the new package.
        ds->CancelUpdates();
        ds->Refresh();
    } else {
        ds->Open();
    }
    // 2.
    if (ds->IsEmpty() || !ds->Locate(QStringLiteral("HpModuType"), db::Variant(2)))
        return true;
    // The search above has moved the cursor; the window opens on the first member.
    ds->First();
    // 3.
    return TSelectHpModule::Instance()->ShowModal() == ui::mrOk;
}
