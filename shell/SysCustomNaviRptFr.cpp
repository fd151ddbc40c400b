/*
 * Shows the shared module rows of one report group in a grid and sends changed rows back through
 * the dataset. The dataset belongs to SysPublic, not to this dialog, so the filter and the current
 * row set here act on that shared object. SetupUi must have made the widgets before FormCreate
 * opens the dataset, binds it to the grid, fills the group box and applies the first filter. Later
 * choices in the box reach the dataset through DBComboBoxReportChange and ReportFilter.
 */
#include "shell/SysCustomNaviRptFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "components/grid/DBGridQm.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "shell/SysPathfr.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>

#include <exception>

namespace {

const QString kModuleAlias = QStringLiteral("QmModule");
const QString kModuleSQL = QStringLiteral(
    "SELECT a.Key_, a.Parent, a.Text, a.StopUse, a.IsStaple, a.IsNaviRptShow, a.verName, a.IdenGuid FROM QmModule a");

} // namespace

TSysCustomNaviRpt::TSysCustomNaviRpt(QWidget *owner)
    : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("SysCustomNaviRpt"));
    setWindowTitle(QStringLiteral("常用报表设置"));
    // The size has to be set this early because SetupUi derives the grid's size from width() and
    // height().
    resize(460, 420);
}

void TSysCustomNaviRpt::SetupUi()
{
    TQmDialogForm::SetupUi();
    LabelReport = ui::CreateNamed<QLabel>(this, "LabelReport", QStringLiteral("报表类型"));
    LabelReport->setGeometry(8, 12, 64, 22);
    DBComboBoxReport = ui::CreateNamed<QComboBox>(this, "DBComboBoxReport");
    DBComboBoxReport->setMaxVisibleItems(14);
    DBComboBoxReport->setGeometry(76, 10, 220, 24);
    DBGridQM1 = ui::CreateNamed<TDBGridQm>(this, "DBGridQM1");
    // Leaves 8 pixels at the left and right and 46 below: a window of 460 by 420 gives a grid of
    // 444 by 332.
    DBGridQM1->setGeometry(8, 42, width() - 16, height() - 42 - 46);
    DBGridQM1->setRowSelect(true);
    DBGridQM1->setAllowAppend(false);
    // Only the favourite flag is the operator's to change: a tick, no editor.
    DBGridQM1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridQM1->horizontalHeader()->setStretchLastSection(true);
    DatQmModule = new TDataSourceQm(this);
    DatQmModule->setObjectName(QStringLiteral("DatQmModule"));
    GridModel = DBGridQM1->gridModel();
}

TDataSetQm *TSysCustomNaviRpt::moduleDataSet() const
{
    // Looked up at each call instead of being kept, so callers must test for null: there is no
    // dataset while SysPublic does not exist.
    return SysPublic ? SysPublic->SqlQmModule : nullptr;
}

void TSysCustomNaviRpt::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    TDataSetQm *module = moduleDataSet();
    if (module) {
        // Alias and SQL are filled in only where they are empty, and an open dataset is not opened
        // again, so a query set up elsewhere stays as it is.
        if (module->QmAlias().isEmpty())
            module->setQmAlias(kModuleAlias);
        if (!module->Active()) {
            if (module->CommandText.isEmpty())
                module->SetCommandText(kModuleSQL);
            module->Open();
        }
        DatQmModule->setDataSet(module);
    }
    buildColumns();
    // The grid follows the dataset's current row, and leaving a row in the
    // grid leaves it in the dataset: that is when a changed flag goes to the server.
    DBGridQM1->setDataSource(DatQmModule);
    connect(DBGridQM1, &grid::DataGrid::editFailed, this, [this](const QString &message) {
        ui::messageBox({message, windowTitle(), ui::MB_OK | ui::MB_ICONERROR, {}});
    });

    // The box is filled before its signal is connected, so clearing and adding items filters
    // nothing. The direct call below then applies the first filter once.
    copyReportGroups();
    connect(DBComboBoxReport, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxReportChange(); });
    DBComboBoxReportChange();
    DBGridQM1->setFocus();
}

void TSysCustomNaviRpt::copyReportGroups()
{
    DBComboBoxReport->clear();
    QWidget *main = ApplicationMainForm();
    TSysPath *desktop = main ? main->findChild<TSysPath *>() : nullptr;
    if (desktop && desktop->DBComboBoxReport) {
        const QComboBox *from = desktop->DBComboBoxReport;
        for (int i = 0; i < from->count(); ++i)
            DBComboBoxReport->addItem(from->itemText(i), from->itemData(i).toString());
    }
    // The favourites are always the first choice, even without a desktop.
    if (DBComboBoxReport->count() == 0 || !DBComboBoxReport->itemData(0).toString().isEmpty())
        DBComboBoxReport->insertItem(0, GetLangText(QStringLiteral("InfoMain_ReportFav")), QString());
    // Item 0 now has an empty key, copied or inserted, and ReportFilter turns that into the
    // favourites filter.
    DBComboBoxReport->setCurrentIndex(0);
}

void TSysCustomNaviRpt::buildColumns()
{
    const QStringList fields{QStringLiteral("Text"), QStringLiteral("Key_"), QStringLiteral("IsNaviRptShow")};
    QStringList captions;
    TDataSetQm *module = moduleDataSet();
    TDataSetQm *stru = module ? module->StruField() : nullptr;
    // The dictionary is asked only when it is open and has rows. A caption that still comes back
    // empty is replaced by the field name, one column at a time.
    const bool fromDictionary = stru && stru->Active() && !stru->IsEmpty();
    for (const QString &name : fields)
        captions << (fromDictionary ? module->GetStruFieldCaption(name) : QString());
    for (int i = 0; i < captions.size(); ++i)
        if (captions.at(i).isEmpty())
            captions[i] = fields.at(i);
    // Matched to the field list by position: a field added above needs a width here too, or the
    // loop reads past the array.
    const int widths[] = {200, 120, 60};
    std::vector<grid::GridColumn> columns;
    for (int i = 0; i < fields.size(); ++i) {
        grid::GridColumn column;
        column.fieldName = fields.at(i);
        column.title = captions.at(i);
        column.width = widths[i];
        columns.push_back(std::move(column));
    }
    DBGridQM1->setColumns(std::move(columns));
    DBGridQM1->horizontalHeader()->setStretchLastSection(true);
}

QString TSysCustomNaviRpt::ReportFilter(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("IsNaviRptShow =true");
    QString quoted = key;
    // Doubling the quote keeps a key that contains one inside the filter's text literal: A'B
    // becomes A''B.
    quoted.replace(u'\'', QStringLiteral("''"));
    // The key 005N gives Key_ ='005N*' and Parent <>'005NReport-'. The second condition is the
    // same for every group.
    return QStringLiteral("Key_ ='%1*' and Parent <>'005NReport-'").arg(quoted);
}

void TSysCustomNaviRpt::DBComboBoxReportChange()
{
    TDataSetQm *module = moduleDataSet();
    if (!module || !module->Active())
        return;
    try {
        module->FilterEnable(ReportFilter(DBComboBoxReport->currentData().toString()));
    } catch (const std::exception &e) {
        ui::messageBox({QString::fromUtf8(e.what()), windowTitle(), ui::MB_OK | ui::MB_ICONERROR, {}});
    }
}

void TSysCustomNaviRpt::FormClose(QObject *Sender, TCloseAction &Action)
{
    applyPendingRow();
    TQmDialogForm::FormClose(Sender, Action);
}

void TSysCustomNaviRpt::applyPendingRow()
{
    // The row still current was not left: its change goes now, not never.
    if (TDataSetQm *module = moduleDataSet(); module && module->Active()) {
        try {
            // CheckBrowseMode comes first so that ModifiEx is asked only after an open edit has
            // been dealt with.
            module->CheckBrowseMode();
            if (module->ModifiEx())
                module->ApplyUpdatesEx();
        } catch (const std::exception &e) {
            // A failure is only shown. Action is not touched, so the base class still goes on with
            // the close.
            ui::messageBox({QString::fromUtf8(e.what()), windowTitle(), ui::MB_OK | ui::MB_ICONERROR, {}});
        }
    }
}
