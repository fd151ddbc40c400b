/*
 * Shows stock shortage rows in a reused window and decides whether OK may close it. Instance hands
 * out the window and moves its datasets to the current server; opening a dataset then builds its
 * grid's columns through setUpColumns. The tab bar and the hidden combo box hold the same range
 * selection, and a change of either ends in applyFilter, which filters SqlDataSet1 while it is
 * open. PrepareOk belongs before a showing, since OkTag and the dialog result survive from the
 * last one; done reads OkTag on closing.
 */
#include "documents/QyStockWarnFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "core/SysCheckPassFr.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/FieldValues.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabBar>

using fields::num;

namespace {

// The four ways to look at the rows: texts and filter keys.
const char *const kRangeTexts[] = {"显示所有", "仅显示负库存", "仅显示低于库存下限", "仅显示低于分仓下限"};
// Entry i belongs to text i above. The strings go to setFilter as they stand, and SetFilterKey
// compares them exactly, so even the trailing space of the third counts. Entry 1 is also published
// as kNegativeKey.
const char *const kRangeKeys[] = {"", "S_SL<>0 and S_KCSL2<0", "KCXX<>0 and S_KCSL2<KCXX ", "CKXX<>0 and S_KCSL2<CKXX"};

// Columns kept for the colour/size and order detail, not shown.
const char *const kHiddenColumns[] = {"ColorBh", "ColorName", "SizeBh", "SizeName", "S_OrderUnf"};

// Turns null by itself when the window is destroyed, so Instance then builds a new one instead of
// returning a dangling pointer.
QPointer<TQyStockWarn> g_instance;

}  // namespace

const QString TQyStockWarn::kNegativeKey = QString::fromLatin1(kRangeKeys[1]);

// The limits are compared strictly with S_KCSL2: with 4 there, a KCXX of 10 turns red and a KCXX
// of 4 does not, while a KCSX of 3 does. Field names match in any letter case, and other columns
// return invalid colours.
TStockWarnCell StockWarnCellColours(const QString &fieldName, const db::DataSet &row)
{
    TStockWarnCell cell;
    auto is = [&fieldName](const char *n) { return fieldName.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    const double after = num(row, "S_KCSL2");
    if (is("S_OrderUnf")) {
        if (num(row, "S_OrderUnf") == num(row, "S_SLNew"))
            cell.fontColor = Qt::green;
    } else if (is("KCSX") || is("CKSX")) {
        if (num(row, fieldName.toLatin1().constData()) < after)
            cell.background = Qt::red;
    } else if (is("KCXX") || is("CKXX")) {
        if (after < num(row, fieldName.toLatin1().constData()))
            cell.background = Qt::red;
    }
    return cell;
}

TQyStockWarn::TQyStockWarn(QWidget *owner) : TQmDialogForm(owner)
{
    BorderStyle = bsSizeable;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("库存报警"));
    resize(760, 420);
}

TQyStockWarn::~TQyStockWarn() = default;

TQyStockWarn *TQyStockWarn::Instance()
{
    if (!g_instance)
        g_instance = CreateForm(new TQyStockWarn(ApplicationMainForm()));
    // The window outlives a login: its rows come from the server of the session now.
    for (TDataSetQm *ds : {g_instance->SqlDataSet1, g_instance->SqlDataSet2})
        if (ds && ds->RemoteServer != DefaultRemoteServer) {
            // Closed before the switch, so that rows of the former server are not shown as those
            // of the new one.
            ds->Close();
            ds->RemoteServer = DefaultRemoteServer;
            ds->ProviderName = DefaultProviderName;
        }
    return g_instance;
}

void TQyStockWarn::SetupUi()
{
    TQmDialogForm::SetupUi();
    SqlDataSet1 = new TDataSetQm(this, QStringLiteral("SqlDataSet1"));
    SqlDataSet1->setQmAlias(QStringLiteral("QyStockWarn"));
    SqlDataSet1->SetCommandText(QStringLiteral("Execute QmUpdateKcTmp2 "));
    SqlDataSet2 = new TDataSetQm(this, QStringLiteral("SqlDataSet2"));
    SqlDataSet2->setQmAlias(QStringLiteral("QyStockWarn2"));
    m_source1 = std::make_unique<TDataSourceQm>();
    m_source1->setDataSet(SqlDataSet1);
    m_source2 = std::make_unique<TDataSourceQm>();
    m_source2->setDataSet(SqlDataSet2);

    LabelEdit10 = new QLabel(QStringLiteral("显示范围"), this);
    LabelEdit10->setObjectName(QStringLiteral("LabelEdit10"));
    LabelEdit10->hide();
    DBComboBoxWar = new QComboBox(this);
    DBComboBoxWar->setObjectName(QStringLiteral("DBComboBoxWar"));
    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDrawBase(false);
    TabControl1->setGeometry(8, 6, 520, 26);
    for (int i = 0; i < 4; ++i) {
        DBComboBoxWar->addItem(QString::fromUtf8(kRangeTexts[i]), QString::fromLatin1(kRangeKeys[i]));
        TabControl1->addTab(QString::fromUtf8(kRangeTexts[i]));
    }
    DBComboBoxWar->hide();
    // The two handlers set each other's index and stop because setting the current index again
    // emits no signal. Clicking tab 2 sets the combo to 2, which finds the tab there already and
    // filters once. They are connected after the items are added, so filling the lists filters
    // nothing.
    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            DBComboBoxWar->setCurrentIndex(index);
    });
    connect(DBComboBoxWar, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && TabControl1->currentIndex() != index)
            TabControl1->setCurrentIndex(index);
        applyFilter();
    });

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGridQm1 = new TDBGridQm(Splitter1);
    DBGridQm1->setObjectName(QStringLiteral("DBGridQm1"));
    DBGridQm1->setDataSource(m_source1.get());
    DBGridQm1->setReadOnlyDe(true);
    DBGridQm2 = new TDBGridQm(Splitter1);
    DBGridQm2->setObjectName(QStringLiteral("DBGridQm2"));
    DBGridQm2->setDataSource(m_source2.get());
    DBGridQm2->hide();
    // At 760 by 420 this gives 744 by 336 and leaves 48 pixels free at the bottom. FormShow
    // repeats the same sum for the size the window has by then.
    Splitter1->setGeometry(8, 36, width() - 16, height() - 84);

    DBGridQm1->OnGetCellParams = [this](TDBGridQm &, int, db::Field *field, grid::CellParams &params) {
        if (!field)
            return;
        // The colours come from the dataset's current row, not from the row number passed in.
        const TStockWarnCell cell = StockWarnCellColours(field->fieldName(), *SqlDataSet1);
        if (cell.fontColor.isValid())
            params.fontColor = cell.fontColor;
        if (cell.background.isValid())
            params.background = cell.background;
    };
    SqlDataSet1->AfterOpen = [this](db::DataSet &) { setUpColumns(DBGridQm1, SqlDataSet1); };
    SqlDataSet2->AfterOpen = [this](db::DataSet &) { setUpColumns(DBGridQm2, SqlDataSet2); };
}

void TQyStockWarn::setUpColumns(TDBGridQm *grid, TDataSetQm *data)
{
    std::vector<grid::GridColumn> columns;
    // A dictionary that is not open counts as none, and then just the fixed hidden columns are
    // left out.
    TDataSetQm *stru = data->StruFieldIfAny();
    if (stru && !stru->Active())
        stru = nullptr;
    // The columns the dictionary keeps out of grids stay out of this one.
    QSet<QString> keptOut;
    if (stru)
        for (const TStruFieldRow &row : ReadStruFieldRows(*stru))
            if (!row.VisibleInGrid)
                keptOut.insert(row.Name.toCaseFolded());
    for (int i = 0; i < data->FieldCount(); ++i) {
        const db::Field &f = data->fieldAt(i);
        grid::GridColumn c;
        c.fieldName = f.fieldName();
        // The dictionary's captions reach the fields when the dataset opens.
        c.title = f.displayLabel();
        c.readOnly = true;
        for (const char *hidden : kHiddenColumns)
            if (f.fieldName().compare(QLatin1String(hidden), Qt::CaseInsensitive) == 0)
                c.visible = false;
        if (keptOut.contains(c.fieldName.toCaseFolded()))
            c.visible = false;
        columns.push_back(std::move(c));
    }
    grid->setColumns(std::move(columns));
}

void TQyStockWarn::SetFilterKey(const QString &key)
{
    for (int i = 0; i < DBComboBoxWar->count(); ++i)
        if (DBComboBoxWar->itemData(i).toString() == key) {
            // Reselecting the current index emits no signal, so the filter is applied directly.
            // This also serves rows opened after the key was chosen. A key that is not in the list
            // changes nothing.
            if (DBComboBoxWar->currentIndex() == i)
                applyFilter();
            else
                DBComboBoxWar->setCurrentIndex(i);
            return;
        }
}

QString TQyStockWarn::FilterKey() const
{
    return DBComboBoxWar->currentData().toString();
}

void TQyStockWarn::applyFilter()
{
    // Without open rows the choice stays in the combo box and FilterKey still returns it, but
    // nothing is filtered yet.
    if (!SqlDataSet1->Active())
        return;
    db::ControlsDisabler off(*SqlDataSet1);
    const QString key = FilterKey();
    SqlDataSet1->setFilter(key);
    // The empty key of the first range switches filtering off.
    SqlDataSet1->setFiltered(!key.isEmpty());
    SqlDataSet1->First();
}

void TQyStockWarn::ShowSecondGrid(bool visible)
{
    DBGridQm2->setVisible(visible);
}

void TQyStockWarn::PrepareOk(bool enabled)
{
    // The button stays enabled in both cases; a tag of 1 makes done ask for approval. The result
    // is reset because the window is reused and would still carry the last one.
    OkTag = enabled ? 0 : 1;
    QmBtnOk->setEnabled(true);
    setResult(0);
}

void TQyStockWarn::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    Splitter1->setGeometry(8, 36, width() - 16, height() - 84);
    if (Splitter1->count() > 1)
        Splitter1->handle(1)->setVisible(DBGridQm2->isVisible());
    QmBtnOk->setFocus();
}

// Negative stock that the options do not allow goes on only with a
// supervisor's approval; a refused approval keeps the window open.
void TQyStockWarn::done(int r)
{
    // The approval is asked last: cancelling, or OK with a tag of 0, closes without a prompt.
    if (r == ui::mrOk && OkTag == 1
        && !SysCheckPassExecute(GetLangText(QStringLiteral("BillPsReinforce10")), QStringLiteral("QmMinusStock")))
        return;
    TQmDialogForm::done(r);
}
