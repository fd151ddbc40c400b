/*
 * Extends the category editor to modules and the powers they offer. Selecting a tree node first
 * applies the pending power rows of the module left behind, then reloads SqlQmModulePower through
 * its key parameter; closing the window applies them too. Rows come into that set from the
 * catalogue in SqlQmPower, by double click or by the report-mode button, and stay pending until
 * the next apply. Report group and version go through the edit page: PageControl1Change loads the
 * combos and QmTreeQmonDoedit writes them back. SetupUi must run before FormCreate, which uses the
 * grids and data sets it makes.
 */
#include "admin/ItemTypeModuleFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/views/QmTreeView.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/SysDataFx.h"
#include "documents/WindowKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormBuilder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using M = TItemTypeModule;

// The report groups a module may belong to, as the combo shows and stores them.
struct ReportGroup
{
    const char *caption;
    int value;
};
// The order counts: SetupUi copies captions and values into the combo side by side, and a stored
// value that is not listed falls back to the first entry.
const ReportGroup kReportGroups[] = {
    {"相关报表", 1000},       {"采购订单类报表", 11}, {"进货类报表", 12}, {"销售订货类报表", 21},
    {"销售类报表", 22},       {"库存类报表", 31},     {"财务报表", 35},   {"应付类报表", 41},
    {"应收类报表", 45},       {"决策类报表", 51},     {"其他报表", 61},
};
// An ungrouped module shows in the first group.
constexpr int kNoGroup = 1000;

// The powers a report module offers, as an account set numbers them.
const char *const kReportPowers[] = {"01acOpen", "10acPrint", "11acRptEdit"};

const kit::ButtonRow<M> kPowerButtons[] = {
    {"QmBtnDelePower", "删除权限", kit::into<&M::QmBtnDelePower>, kit::NotDefault},
    {"QmBtnReportMode", "报表模式", kit::into<&M::QmBtnReportMode>, kit::NotDefault},
};

const QString kModuleKey = QStringLiteral("ModuleKey_");
const QString kPowerID = QStringLiteral("PowerID");
const QString kPowerName = QStringLiteral("PowerName");

}  // namespace

TItemTypeModule::TItemTypeModule(QWidget *owner) : TItemType(owner)
{
    setWindowTitle(QStringLiteral("系统模块管理"));
}

void TItemTypeModule::SetupUi()
{
    TItemType::SetupUi();
    QmBtn1->SetCaption(QStringLiteral("增加子模块(&A)"));
    QmBtn3->SetCaption(QStringLiteral(" 增加同级模块(&N)"));

    DBComboBoxQm1 = ui::CreateNamed<TDBComboBoxQm>(TabSheet2, "DBComboBoxQm1");
    for (const ReportGroup &g : kReportGroups) {
        DBComboBoxQm1->addItem(QString::fromUtf8(g.caption));
        // KeyItems must stay in step with the items, as PageControl1Change uses a position in
        // KeyItems as the combo's index.
        DBComboBoxQm1->KeyItems << QString::number(g.value);
    }
    EditLayout->addRow(QStringLiteral("报表分组"), DBComboBoxQm1);
    DBComboBoxVerName = ui::CreateNamed<TDBComboBoxQm>(TabSheet2, "DBComboBoxVerName");
    DBComboBoxVerName->setEditable(true);
    EditLayout->addRow(QStringLiteral("版本名称"), DBComboBoxVerName);

    // The module's powers beside the catalogue they are picked from.
    auto *powers = ui::CreateNamed<QSplitter>(TabSheet1, "SplitterPower");
    auto *own = new QWidget(powers);
    auto *ownLayout = new QVBoxLayout(own);
    ownLayout->setContentsMargins(0, 0, 0, 0);
    DBGridQm3 = ui::CreateNamed<TDBGridQm>(own, "DBGridQm3");
    DBGridQm3->setAllowAppend(false);
    ownLayout->addWidget(DBGridQm3, 1);
    auto *bar = new QHBoxLayout;
    kit::Buttons(*this, kPowerButtons, {own, bar});
    bar->addStretch(1);
    ownLayout->addLayout(bar);
    DBGridQm2 = ui::CreateNamed<TDBGridQm>(powers, "DBGridQm2");
    DBGridQm2->setReadOnly(true);
    DBGridQm2->setMultiSelect(true);
    TabSheet1->layout()->addWidget(powers);

    SqlQmModulePower = new TDataSetQm(this, QStringLiteral("SqlQmModulePower"));
    SqlQmPower = new TDataSetQm(this, QStringLiteral("SqlQmPower"));
    for (TDataSetQm *ds : {SqlQmModulePower, SqlQmPower})
        ds->ProviderName = QStringLiteral("DSPDBSrv");
    DataSourceModulePower = new TDataSourceQm(this);
    DataSourceModulePower->setDataSet(SqlQmModulePower);
    DBGridQm3->setDataSource(DataSourceModulePower);
    DataSourcePower = new TDataSourceQm(this);
    DataSourcePower->setDataSet(SqlQmPower);
    DBGridQm2->setDataSource(DataSourcePower);
}

void TItemTypeModule::FormCreate(QObject *Sender)
{
    if (SysData)
        for (TDataSetQm *ds : {SqlQmModulePower, SqlQmPower})
            ds->RemoteServer = &SysData->RODataSnapConnection;
    SqlQmModulePower->setQmAlias(QStringLiteral("QmModulePower"));
    // QmTreeChange fills the parameter before it opens or refreshes, so the set holds the powers
    // of one module at a time.
    SqlQmModulePower->SetCommandText(
        QStringLiteral("select * from QmModulePower Where Modulekey_ =:Parkey_ order by PowerID"));
    SqlQmPower->setQmAlias(QStringLiteral("QmPower"));
    SqlQmPower->SetCommandText(QStringLiteral("Select * From QmPower"));
    // The change handler is attached to the field at each opening. It keeps PowerName1028 in line
    // with PowerName, also when DBGridQm2DblClick copies a name in.
    SqlQmModulePower->AfterOpen = [this](db::DataSet &ds) {
        GridEx().InitGridColumns(DBGridQm3);
        ds.FieldByName(kPowerName).OnChange = [&ds](db::Field &name) {
            ds.FieldByName(QStringLiteral("PowerName1028")).setAsString(ToTraditional(name.asString()));
        };
    };
    // A new row belongs to the selected module and starts switched on.
    SqlQmModulePower->OnNewRecord = [this](db::DataSet &ds) {
        ds.FieldByName(kModuleKey).setAsString(NodeKey());
        ds.FieldByName(QStringLiteral("PowerIsUse")).setValue(db::Variant(true));
    };
    SqlQmPower->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridQm2); };
    QmBtnDelePower->OnClick = [this](QObject *s) { QmBtnDelePowerClick(s); };
    QmBtnReportMode->OnClick = [this](QObject *s) { QmBtnReportModeClick(s); };
    connect(DBGridQm2, &QAbstractItemView::doubleClicked, this, [this] { DBGridQm2DblClick(); });
    TItemType::FormCreate(Sender);
}

void TItemTypeModule::FormShow(QObject *Sender)
{
    // The catalogue's statement has no module parameter, so one opening serves whichever module is
    // selected later.
    SqlQmPower->Open();
    TItemType::FormShow(Sender);
}

// The last module's pending powers are kept, not dropped with the window; a
// refused apply keeps the window open with them.
void TItemTypeModule::FormClose(QObject *Sender, TCloseAction &Action)
{
    try {
        applyPowers();
    } catch (...) {
        Action = caNone;
        ui::Application::instance()->handleException(std::current_exception());
        return;
    }
    TItemType::FormClose(Sender, Action);
}

void TItemTypeModule::applyPowers()
{
    if (!SqlQmModulePower->Active())
        return;
    // A row still being edited is settled first, so that its values count in the ModifiEx test.
    SqlQmModulePower->CheckBrowseMode();
    if (SqlQmModulePower->ModifiEx())
        SqlQmModulePower->ApplyUpdatesEx();
}

void TItemTypeModule::QmTreeChange()
{
    TItemType::QmTreeChange();
    QTreeWidgetItem *node = QmTree->currentItem();
    if (!node || !TQmTreeView::HasNodeData(node))
        return;
    // Must come before the parameter changes, because the reload below replaces the rows with
    // those of the newly selected module. The pending rows already carry their own module key, so
    // it does not matter to them that NodeKey() now names the new node.
    applyPowers();
    if (db::Param *key = SqlQmModulePower->FindParam(QStringLiteral("parkey_")))
        key->value = db::Variant(NodeKey());
    if (SqlQmModulePower->Active())
        SqlQmModulePower->Refresh();
    else
        SqlQmModulePower->Open();
}

void TItemTypeModule::PageControl1Change(QObject *Sender)
{
    TItemType::PageControl1Change(Sender);
    // Set after the base has run, here and in QmBtn3Click, so this limit replaces whatever the
    // base left on the key.
    DBEditKey1->setMaxLength(32767);
    if (PageControl1->currentWidget() != TabSheet2)
        return;
    const int group = TypeValue(QStringLiteral("ModuleGroup")).toInt();
    // An empty or non-numeric ModuleGroup reads as 0 and becomes 1000, which is index 0; 22 gives
    // index 4. For a number that is not in the table indexOf returns -1, which max raises to 0, so
    // the combo still shows a group.
    DBComboBoxQm1->setCurrentIndex(std::max<int>(0, int(DBComboBoxQm1->KeyItems.indexOf(QString::number(group ? group : kNoGroup)))));
    DBComboBoxVerName->setCurrentText(TypeValue(QStringLiteral("VerName")));
}

void TItemTypeModule::QmTreeQmonDoedit(db::DataSet &ds)
{
    TItemType::QmTreeQmonDoedit(ds);
    if (db::Field *group = ds.FindField(QStringLiteral("ModuleGroup")))
        group->setValue(db::Variant(DBComboBoxQm1->Value().toInt()));
    if (db::Field *version = ds.FindField(QStringLiteral("VerName")))
        version->setAsString(DBComboBoxVerName->currentText());
}

void TItemTypeModule::QmBtn3Click(QObject *Sender)
{
    TItemType::QmBtn3Click(Sender);
    DBEditKey1->setMaxLength(32767);
}

void TItemTypeModule::DBGridQm2DblClick()
{
    const QString key = NodeKey();
    if (key.isEmpty() || !SqlQmModulePower->Active() || !SqlQmPower->Active() || SqlQmPower->IsEmpty())
        return;
    const QString power = SqlQmPower->GetFieldValue(kPowerID).toString();
    // Looks for the pair of module and power, so a power the module already has is not entered
    // twice. With 10acPrint present, its row is edited and switched on again; otherwise a row is
    // appended. Either way Post keeps the change in the data set, and applyPowers sends it on.
    if (SqlQmModulePower->Locate(kModuleKey + u';' + kPowerID, {db::Variant(key), db::Variant(power)}))
        SqlQmModulePower->Edit();
    else
        SqlQmModulePower->Append();
    SqlQmModulePower->SetFieldValue(kModuleKey, key);
    SqlQmModulePower->SetFieldValue(kPowerID, power);
    SqlQmModulePower->SetFieldValue(kPowerName, SqlQmPower->GetFieldValue(kPowerName));
    SqlQmModulePower->SetFieldValue(QStringLiteral("PowerIsUse"), true);
    SqlQmModulePower->Post();
}

void TItemTypeModule::QmBtnDelePowerClick(QObject *)
{
    // The deletion stays pending as well, until another module is selected or the window closes.
    if (SqlQmModulePower->Active() && !SqlQmModulePower->IsEmpty())
        SqlQmModulePower->Delete();
}

void TItemTypeModule::QmBtnReportModeClick(QObject *)
{
    if (!SqlQmPower->Active())
        return;
    // DBGridQm2DblClick takes the catalogue's current row, so Locate must move there first. A
    // power missing from the catalogue is skipped, and a second run adds no duplicates.
    for (const char *power : kReportPowers)
        if (SqlQmPower->Locate(kPowerID, db::Variant(QString::fromLatin1(power))))
            DBGridQm2DblClick();
}
