/*
 * Lets an administrator edit the operators, their rights per program module and the restrictions
 * on their user row. SetupUi makes the widgets and closed data sets, FormCreate gives them server,
 * statements and events, and FormShow opens them, so the three must run in that order. Moving to
 * another user or another tree node ends in FilterUserPower, which narrows the one rights data set
 * to that pair. The bulk buttons work on the same set: two swap its filter for a while and put it
 * back. Ticks and bulk changes reach the server through applyRights, while restriction values go
 * into the user row through setUserValue.
 */
#include "admin/SysUserMangerFr.h"

#include "admin/SysChangePasswordFr.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/SelectFormFr.h"
#include "components/views/QmTreeView.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "documents/EditKeyFilter.h"
#include "documents/SysDataSetStruOrderFr.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using U = TSysUserManger;

// Compares without regard to case and trims the stored id first, so " system" still counts as
// SYSTEM. The protections of the built-in operators rest on this test.
bool isUser(const QString &id, const char *name)
{
    return id.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The restrictions of the first advanced page: branch, partners, goods, accounts.
const kit::FieldRow<U> kRestrictions1[] = {
    {"QmLabelRgCkbh1", "所属分支机构", kit::plain<QLabel>, "DBEditRgCkbh1", kit::into<&U::DBEditRgCkbh1>, "RgCkbh1", 0},
    {"QmLabelRgCkbh2", "允许相关仓库", kit::plain<QLabel>, "DBEditRgCkbh2", kit::into<&U::DBEditRgCkbh2>, "RgCkbh2", 1},
    {"QmLabelRgLbtype_Kh", "允许客户类别", kit::plain<QLabel>, "DBEditRgLbtype_Kh", kit::into<&U::DBEditRgLbtype_Kh>, "RgLbtype_Kh", 2},
    {"QmLabelRgAreaType_Kh", "允许客户区域", kit::plain<QLabel>, "DBEditRgAreaType_Kh", kit::into<&U::DBEditRgAreaType_Kh>, "RgAreaType_Kh", 3},
    {"QmLabelRgLbtype_Gys", "允许供应商类别", kit::plain<QLabel>, "DBEditRgLbtype_Gys", kit::into<&U::DBEditRgLbtype_Gys>, "RgLbtype_Gys", 4},
    {"QmLabelRgAreaType_Gys", "允许供应商区域", kit::plain<QLabel>, "DBEditRgAreaType_Gys", kit::into<&U::DBEditRgAreaType_Gys>, "RgAreaType_Gys", 5},
    {"QmLabelRgLbType_HpEdit", "允许货品类别", kit::plain<QLabel>, "DBEditRgLbType_HpEdit", kit::into<&U::DBEditRgLbType_HpEdit>, "RgLbType_HpEdit", 6},
    {"QmLabelRgHpcalctype", "允许货品范围", kit::plain<QLabel>, "DBComboBoxRgHpcalctype", kit::into<&U::DBComboBoxRgHpcalctype>, "RgHpcalctype", 7},
    {"QmLabelRgLbType_KhLimit", "限制客户类别", kit::plain<QLabel>, "DBEditRgLbType_KhLimit", kit::into<&U::DBEditRgLbType_KhLimit>, "RgLbType_KhLimit", 8},
    {"QmLabelRgAccName", "指定结算帐户", kit::plain<QLabel>, "DBEditRgAccName", kit::into<&U::DBEditRgAccName>, "RgAccName", 9},
    {nullptr, "使用所有客户资料", nullptr, "DBCheckBoxRgViewAllKhdan", kit::into<&U::DBCheckBoxRgViewAllKhdan>, "RgViewAllKhdan", 10},
    {nullptr, "查看所有会员资料", nullptr, "DBCheckBoxRgViewAllKHVIP", kit::into<&U::DBCheckBoxRgViewAllKHVIP>, "RgViewAllKHVIP", 11},
    {nullptr, "使用所有会员资料", nullptr, "DBCheckBoxRgUseAllKHVIP", kit::into<&U::DBCheckBoxRgUseAllKHVIP>, "RgUseAllKHVIP", 12},
    {nullptr, "查看所有仓库销售订单", nullptr, "DBCheckBoxRgViewAllXSOrder", kit::into<&U::DBCheckBoxRgViewAllXSOrder>, "RgViewAllXSOrder", 13},
    {nullptr, "查看所有仓库库存", nullptr, "DBCheckBoxRgViewAllInven", kit::into<&U::DBCheckBoxRgViewAllInven>, "RgViewAllInven", 14},
    {nullptr, "允许配货给同级分支机构", nullptr, "DBCheckBoxRgDistTheLevel", kit::into<&U::DBCheckBoxRgDistTheLevel>, "RgDistTheLevel", 15},
};

// The second advanced page: printing, days, tax type, bill range, receipts.
const kit::FieldRow<U> kRestrictions2[] = {
    {"QmLabelRgBillPrintQty", "每张单据打印次数", kit::plain<QLabel>, "DBEditRgBillPrintQty", kit::into<&U::DBEditRgBillPrintQty>, "RgBillPrintQty", 0},
    {"QmLabelRgViewBillDays", "允许查看几天单据", kit::plain<QLabel>, "DBEditRgViewBillDays", kit::into<&U::DBEditRgViewBillDays>, "RgViewBillDays", 1},
    {"QmLabelRgTaxType", "允许查看计税方式", kit::plain<QLabel>, "DBComboBoxRgTaxType", kit::into<&U::DBComboBoxRgTaxType>, "RgTaxType", 2},
    {"QmLabelRgViewBillAuditing", "允许查看单据范围", kit::plain<QLabel>, "DBComboBoxRgViewBillAuditing", kit::into<&U::DBComboBoxRgViewBillAuditing>, "RgViewBillAuditing", 3},
    {"QmLabelBillXSPayEditDays", "修改几天收款金额", kit::plain<QLabel>, "DBEditBillXSPayEditDays", kit::into<&U::DBEditBillXSPayEditDays>, "BillXSPayEditDays", 4},
    {nullptr, "不允许查看已经收款销售单", nullptr, "DBCheckBoxRgViewPayBillXs", kit::into<&U::DBCheckBoxRgViewPayBillXs>, "RgViewPayBillXs", 5},
    {nullptr, "不允许查看他人单据", nullptr, "DBCheckBoxRgViewOtherBill", kit::into<&U::DBCheckBoxRgViewOtherBill>, "RgViewOtherBill", 6},
    {nullptr, "不允许修改已经收款销售单", nullptr, "DBCheckBoxRgEditPayBillXs", kit::into<&U::DBCheckBoxRgEditPayBillXs>, "RgEditPayBillXs", 7},
    {nullptr, "只允许反审自己审核的单据", nullptr, "DBCheckBoxRgAuditReSelf", kit::into<&U::DBCheckBoxRgAuditReSelf>, "RgAuditReSelf", 8},
};

// The category pop-ups of the restriction edits.
struct CategoryEdit
{
    // A pointer to member, so the table can be constant while each window finds its own edit
    // through it. It is resolved in FormCreate, when SetupUi has already made the edits.
    TDBEditQm *U::*edit;
    // The userinfo column that pickCategory reads the present value from and writes the chosen key
    // to.
    const char *field;
    // The category table the pop-up shows. Two columns may share one: KHTYPE serves both the
    // allowed and the limited customer categories.
    const char *alias;
};
// RgCkbh2 and RgAccName are not listed, because they take several marked rows and have button
// handlers of their own.
const CategoryEdit kCategoryEdits[] = {
    {&U::DBEditRgCkbh1, "RgCkbh1", "CKTYPE"},
    {&U::DBEditRgLbtype_Kh, "RgLbtype_Kh", "KHTYPE"},
    {&U::DBEditRgLbType_KhLimit, "RgLbType_KhLimit", "KHTYPE"},
    {&U::DBEditRgAreaType_Kh, "RgAreaType_Kh", "AREATYPE"},
    {&U::DBEditRgAreaType_Gys, "RgAreaType_Gys", "AREATYPE"},
    {&U::DBEditRgLbtype_Gys, "RgLbtype_Gys", "GYSTYPE"},
    {&U::DBEditRgLbType_HpEdit, "RgLbType_HpEdit", "HPTYPE"},
};

}  // namespace

// Sets no more than style and title; the widget and data set members are filled in SetupUi and
// must not be used before it.
TSysUserManger::TSysUserManger(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    setWindowTitle(QStringLiteral("操作员权限管理"));
}

// Builds everything under Qt parents, which also delete it. No data set is opened here, since the
// server connection and the statements follow in FormCreate.
void TSysUserManger::SetupUi()
{
    auto *outer = new QHBoxLayout(this);
    auto *split = ui::CreateNamed<QSplitter>(this, "Splitter1");
    outer->addWidget(split);

    auto *users = new QWidget(split);
    auto *left = new QVBoxLayout(users);
    QMPanel1 = ui::CreateNamed<QLabel>(users, "QMPanel1", QStringLiteral("操作员列表"));
    DBGridQm1 = ui::CreateNamed<TDBGridQm>(users, "DBGridQm1");
    // New operators come in through QmBtnAddClick, which also stores the password hash and fetches
    // the new rights; a row typed into the grid would miss those steps.
    DBGridQm1->setAllowAppend(false);
    left->addWidget(QMPanel1);
    left->addWidget(DBGridQm1, 1);
    auto *userButtons = new QHBoxLayout;
    QmBtnAdd = ui::CreateNamed<QPushButton>(users, "QmBtnAdd", QStringLiteral("新增用户"));
    QmBtnDele = ui::CreateNamed<QPushButton>(users, "QmBtnDele", QStringLiteral("删除用户"));
    QmBtn1 = ui::CreateNamed<QPushButton>(users, "QmBtn1", QStringLiteral("修改密码"));
    for (QPushButton *b : {QmBtnAdd, QmBtnDele, QmBtn1})
        userButtons->addWidget(b);
    left->addLayout(userButtons);

    PageControl1 = ui::CreateNamed<QTabWidget>(split, "PageControl1");
    auto *rights = ui::CreateNamed<QWidget>(PageControl1, "TabSheet1");
    auto *page1 = ui::CreateNamed<QWidget>(PageControl1, "TabSheet2");
    auto *page2 = ui::CreateNamed<QWidget>(PageControl1, "TabSheet3");
    PageControl1->addTab(rights, QStringLiteral("功能权限设置"));
    PageControl1->addTab(page1, QStringLiteral("高级权限1"));
    PageControl1->addTab(page2, QStringLiteral("高级权限2"));

    auto *rightsLayout = new QVBoxLayout(rights);
    auto *tree = ui::CreateNamed<QSplitter>(rights, "Splitter2");
    QmTreeView1 = ui::CreateNamed<TQmTreeView>(tree, "QmTreeView1");
    // These match the columns of SQLQmModule's statement. Its caption column is aliased to Text in
    // each language, so the tree needs no language variant.
    QmTreeView1->QmKeyField = QStringLiteral("key_");
    QmTreeView1->QmParentField = QStringLiteral("parent");
    QmTreeView1->QmDisplayFields = {QStringLiteral("text")};
    DBGridQm3 = ui::CreateNamed<TDBGridQm>(tree, "DBGridQm3");
    DBGridQm3->setAllowAppend(false);
    rightsLayout->addWidget(tree, 1);
    auto *grantButtons = new QHBoxLayout;
    // The button numbers do not follow the layout: QmBtn4 grants across all modules, QmBtn5
    // withdraws across all modules, and QmBtn3 grants within the module selected in the tree.
    QmBtn4 = ui::CreateNamed<QPushButton>(rights, "QmBtn4", QStringLiteral("全部授权"));
    QmBtn5 = ui::CreateNamed<QPushButton>(rights, "QmBtn5", QStringLiteral("取消全部授权"));
    QmBtn3 = ui::CreateNamed<QPushButton>(rights, "QmBtn3", QStringLiteral("&A本项全部授权"));
    for (QPushButton *b : {QmBtn4, QmBtn5, QmBtn3})
        grantButtons->addWidget(b);
    grantButtons->addStretch();
    rightsLayout->addLayout(grantButtons);

    SQLUserInfo = new TDataSetQm(this, QStringLiteral("SQLUserInfo"));
    SQLUserPower = new TDataSetQm(this, QStringLiteral("SQLUserPower"));
    SQLQmModule = new TDataSetQm(this, QStringLiteral("SQLQmModule"));
    // A second reading of userinfo for the copy list. Walking SQLUserInfo itself would move the
    // current operator and refilter the rights at each step through AfterScroll.
    SQLUserInfoCopy = new TDataSetQm(this, QStringLiteral("SQLUserInfoCopy"));
    SQLAccount = new TDataSetQm(this, QStringLiteral("SQLAccount"));
    for (TDataSetQm *ds : {SQLUserInfo, SQLUserPower, SQLQmModule, SQLUserInfoCopy, SQLAccount})
        ds->ProviderName = QStringLiteral("DSPDBSrv");
    DataSourceUser = new TDataSourceQm(this);
    DataSourceUser->setDataSet(SQLUserInfo);
    DataSourcePower = new TDataSourceQm(this);
    DataSourcePower->setDataSet(SQLUserPower);
    DataSourceModule = new TDataSourceQm(this);
    DataSourceModule->setDataSet(SQLQmModule);

    // Has to follow the creation of DataSourceUser, which the restriction fields are bound to.
    buildRestrictions(page1, page2);
}

// Lays out both advanced pages from their tables, then adds by hand what the tables do not hold:
// the copy-rights controls and the choices of the combo boxes.
void TSysUserManger::buildRestrictions(QWidget *page1, QWidget *page2)
{
    kit::Fields(*this, kRestrictions1, kit::Cells{page1, new QGridLayout(page1)}, DataSourceUser);
    auto *grid2 = new QGridLayout(page2);
    kit::Fields(*this, kRestrictions2, kit::Cells{page2, grid2}, DataSourceUser);
    DBLookupBoxUserInfo = ui::CreateNamed<QComboBox>(page2, "DBLookupBoxUserInfo");
    QmBtn2 = ui::CreateNamed<QPushButton>(page2, "QmBtn2", QStringLiteral("复制权限到当前用户"));
    // The second table numbers its rows 0 to 8, so the copy controls start at 9. A further
    // restriction on that page means moving these rows and the stretch row down.
    grid2->addWidget(new QLabel(QStringLiteral("从其他用户复制权限"), page2), 9, 0);
    grid2->addWidget(DBLookupBoxUserInfo, 9, 1);
    grid2->addWidget(QmBtn2, 10, 1);
    grid2->setRowStretch(11, 1);

    const QString any = MyLocale.LangID == 2052 ? QStringLiteral("任意类型") : QStringLiteral("All");
    DBComboBoxRgHpcalctype->addItems({any});
    // Keys and items pair up by position, so both lists need the same length and order. In the tax
    // box below, the fourth item goes with key "3".
    DBComboBoxRgHpcalctype->KeyItems = {QStringLiteral("0")};
    DBComboBoxRgTaxType->addItems({QStringLiteral("0.所有类型"), QStringLiteral("1.收据"), QStringLiteral("2.普通发票"),
                                   QStringLiteral("3.价外计税"), QStringLiteral("4.价内计税")});
    DBComboBoxRgTaxType->KeyItems = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                     QStringLiteral("4")};
    DBComboBoxRgViewBillAuditing->addItems({QStringLiteral("所有的单据"), QStringLiteral("未审的单据"), QStringLiteral("审核的单据")});
    // Here the texts carry no number, so the order alone ties them to the keys: the third text,
    // the audited bills, has key "2".
    DBComboBoxRgViewBillAuditing->KeyItems = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
}

// Sets statements, links and events while the user, rights and module sets are still closed.
// Handlers such as AfterOpen must be in place before FormShow opens the data, or the first opening
// would pass without them.
void TSysUserManger::FormCreate(QObject *Sender)
{
    if (SysData)
        for (TDataSetQm *ds : {SQLUserInfo, SQLUserPower, SQLQmModule, SQLUserInfoCopy, SQLAccount})
            ds->RemoteServer = &SysData->RODataSnapConnection;
    // An empty account stands first, so that no account can be chosen.
    SQLAccount->SetCommandText(QStringLiteral("Select * from Item_Account"));
    // Opened here, ahead of the other sets, because the blank row can be appended to an open set
    // only. The set then serves the account picker of DBEditRgAccNameButtonClick.
    SQLAccount->Open();
    SQLAccount->Append();
    SQLAccount->SetFieldValue(QStringLiteral("ItemName"), QString());
    SQLAccount->Post();
    TQmForm::FormCreate(Sender);
    SQLUserInfo->SetCommandText(QStringLiteral("select * from userinfo "));
    SQLUserInfo->setQmAlias(QStringLiteral("userinfo"));
    // Lets posted changes and deletions of operators go to the server without an explicit apply;
    // QmBtnDeleClick and pickCategory rely on it.
    SQLUserInfo->QmAutoApplyUpdates = true;
    SQLUserPower->setQmAlias(QStringLiteral("UserPower"));
    SQLUserPower->QmAutoApplyUpdates = true;
    // Ties the rights to the current operator: UserID is the link field and also the :UserID
    // parameter of the statement that FormShow sets.
    SQLUserPower->setQmMasterKeyField(QStringLiteral("UserID"));
    SQLUserPower->setQmParentDataSet(SQLUserInfo);
    // Text is the caption column for language 2052, and other languages have a column with their
    // number: 1033 gives "Text1033 as Text". Modules with StopUse other than 0 stay out of the
    // tree.
    const QString text = MyLocale.LangID == 2052 ? QStringLiteral("Text") : QStringLiteral("Text%1").arg(MyLocale.LangID);
    SQLQmModule->SetCommandText(QStringLiteral("SELECT Key_, Parent, %1 as Text FROM QmModule WHERE StopUse=0 Order By Key_").arg(text));
    SQLUserInfoCopy->SetCommandText(QStringLiteral("select * from dbo.userinfo "));

    // Hangs the time stamp on every post of both sets, so the methods that change rows need not
    // set TimeUpdate themselves.
    for (TDataSetQm *ds : {SQLUserInfo, SQLUserPower})
        ds->BeforePost = [this](db::DataSet &d) { stampTime(d); };
    // The grid needs no handler of its own for a change of operator; any move of the current row,
    // by hand or by code, brings the matching rights.
    SQLUserInfo->AfterScroll = [this](db::DataSet &) { FilterUserPower(); };
    SQLUserPower->AfterOpen = [this](db::DataSet &) {
        GridEx().InitGridColumns(DBGridQm3);
        // Its order stays UserID, ModuleKey_, PowerIndex.
        DBGridQm3->autoSortMarking = false;
        DBGridQm3->multiSortMarking = false;
    };
    // The columns are set up after each opening, when the fields of the data set are known.
    SQLUserInfo->AfterOpen = [this](db::DataSet &) { GridEx().InitGridColumns(DBGridQm1); };
    DBGridQm1->setDataSource(DataSourceUser);
    DBGridQm3->setDataSource(DataSourcePower);
    QmTreeView1->QmDataSource = DataSourceModule;

    connect(QmTreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        // Tree selection changes made while QmIsUpdate is set are passed over. FormShow calls
        // FilterUserPower itself once all is loaded, so the first view is still right.
        if (!QmTreeView1->QmIsUpdate)
            FilterUserPower();
    });
    connect(DBGridQm3, &QAbstractItemView::doubleClicked, this, [this] { DBGridQm3DblClick(); });
    // A tick goes to the server at once.
    connect(DBGridQm3, &QAbstractItemView::clicked, this, [this] {
        // Ends the edit the click may have begun, so that the tick counts when ModifiEx looks for
        // changes. A click that changed nothing sends nothing.
        SQLUserPower->CheckBrowseMode();
        if (SQLUserPower->ModifiEx())
            applyRights();
    });
    // And so does one given by Space: the rights are the user row's
    // children, which apply only as that row is left, so a tick by keys
    // stayed in the window and was lost when it closed.
    DBGridQm3->installEventFilter(new TEditKeyFilter(
        [this](QObject *, QKeyEvent &key) {
            const db::Field *field = DBGridQm3->selectedField();
            // Only a plain Space on the IsChecked column of an existing row is taken; other keys
            // return false and go on to the grid. The read-only test is needed because the lines
            // below write to the data set directly, past the grid's own lock.
            if (key.key() != Qt::Key_Space || key.modifiers() != Qt::NoModifier || DBGridQm3->readOnly() || !field
                || field->fieldName().compare(QLatin1String("IsChecked"), Qt::CaseInsensitive) != 0 || !SQLUserPower->Active()
                || SQLUserPower->IsEmpty())
                return false;
            SQLUserPower->Edit();
            SQLUserPower->SetFieldValue(QStringLiteral("IsChecked"), !SQLUserPower->GetFieldValue(QStringLiteral("IsChecked")).toBool());
            SQLUserPower->Post();
            applyRights();
            // Reports the key as handled; if the grid got the same Space as well, it could act on
            // the tick a second time.
            return true;
        },
        DBGridQm3));
    connect(QmBtnAdd, &QPushButton::clicked, this, [this] { QmBtnAddClick(); });
    connect(QmBtnDele, &QPushButton::clicked, this, [this] { QmBtnDeleClick(); });
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
    connect(QmBtn2, &QPushButton::clicked, this, [this] { QmBtn2Click(); });
    connect(QmBtn3, &QPushButton::clicked, this, [this] { QmBtn3Click(); });
    connect(QmBtn4, &QPushButton::clicked, this, [this] { QmBtn4Click(); });
    connect(QmBtn5, &QPushButton::clicked, this, [this] { QmBtn5Click(); });
    DBEditRgCkbh2->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { DBEditRgCkbh2ButtonClick(); });
    DBEditRgAccName->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { DBEditRgAccNameButtonClick(); });
    for (const CategoryEdit &c : kCategoryEdits) {
        TDBEditQm *edit = this->*(c.edit);
        const QString field = QString::fromLatin1(c.field);
        const QString alias = QString::fromLatin1(c.alias);
        // The lambda copies edit, field and alias, since the button is pressed long after these
        // loop variables are gone.
        edit->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this, edit, field, alias](QObject *) {
            pickCategory(edit, field, alias);
        });
    }
    if (MyLocale.LangID != 2052)
        QMPanel1->setText(GetLangText(QStringLiteral("SysUserManger8")));
}

// Opens the data in the order the parts depend on each other: modules and tree first, then the
// operators. The rights set has no Open call in this window because it hangs on SQLUserInfo as its
// child, so its statement must be set before that set opens.
void TSysUserManger::FormShow(QObject *Sender)
{
    // The same scheme as the module captions: language 1033 reads PowerName1033, and the alias
    // turns it back into PowerName so that the grid meets one field name.
    const QString name = MyLocale.LangID == 2052 ? QStringLiteral("PowerName")
                                                 : QStringLiteral("PowerName%1").arg(MyLocale.LangID);
    // The LEFT JOIN keeps rights whose PowerID has no row in QmPower. They get index 99, so
    // indexes 2, none and 1 show as 1, 2, 99 within a module.
    SQLUserPower->SetCommandText(
        QStringLiteral("SELECT UserPower.UserID, UserPower.ModuleKey_, UserPower.PowerID, UserPower.") + name
        + QStringLiteral(" as [PowerName], UserPower.IsChecked, UserPower.IsNaviShow1,UserPower.PowerReadOnlyMx,\r\n"
                         "IsNull(QmPower.PowerIndex,99) as PowerIndex,UserPower.TimeUpdate,UserPower.IdenGuid \r\n"
                         "From UserPower LEFT JOIN QmPower ON UserPower.PowerID=QmPower.PowerID")
        + QStringLiteral(" WHERE ") + QStringLiteral(" UserID=:UserID"));
    // PowerIndex exists only as the computed column of the statement above, so renaming it there
    // breaks this sort.
    SQLUserPower->setSort(QStringLiteral("UserID,ModuleKey_,PowerIndex"));
    SQLQmModule->Open();
    QmTreeView1->RefreshTreeNode(false);
    SQLUserInfo->Open();
    SQLUserInfoCopy->Open();
    // Emptied first, so that showing the window again does not list the operators twice.
    DBLookupBoxUserInfo->clear();
    // Each entry shows the id and the name but carries the bare id as its data; QmBtn2Click reads
    // that data and need not take the text apart.
    for (SQLUserInfoCopy->First(); !SQLUserInfoCopy->Eof(); SQLUserInfoCopy->Next())
        DBLookupBoxUserInfo->addItem(SQLUserInfoCopy->GetFieldValue(QStringLiteral("UserID")).toString() + u' '
                                         + SQLUserInfoCopy->GetFieldValue(QStringLiteral("UserName")).toString(),
                                     SQLUserInfoCopy->GetFieldValue(QStringLiteral("UserID")).toString());
    PageControl1->setCurrentIndex(0);
    TQmForm::FormShow(Sender);
    FilterUserPower();
}

// Gives an empty string when the set is closed or has no rows, which the button handlers take as
// "no operator".
QString TSysUserManger::currentUser() const
{
    return SQLUserInfo->Active() && !SQLUserInfo->IsEmpty() ? SQLUserInfo->GetFieldValue(QStringLiteral("UserID")).toString()
                                                             : QString();
}

// Takes the time from the server, so stamps from workstations with different clocks stay
// comparable. A set without a TimeUpdate field passes unchanged.
void TSysUserManger::stampTime(db::DataSet &DataSet)
{
    if (db::Field *f = DataSet.FindField(QStringLiteral("TimeUpdate")))
        f->setValue(db::Variant::fromDateTime(QmApplication->GetServerTime()));
}

// Sends the pending rights rows. The tick handlers and the three bulk buttons call it after their
// last post, without waiting for the operator row to be left.
void TSysUserManger::applyRights()
{
    SQLUserPower->ApplyUpdatesEx(true);
}

// Shows the rights of one operator in one module, with a filter such as ModuleKey_='001NEdit-*'
// and UserID='SYSTEM'. It also sets the grid locks, which depend on the same pair, so it must run
// after any change of operator, module or rights data.
void TSysUserManger::FilterUserPower()
{
    // Scroll and tree events can arrive while one of the sets is still closed; there is nothing to
    // filter then.
    if (!SQLUserInfo->Active() || !SQLUserPower->Active())
        return;
    const QString key = TQmTreeView::NodeData(QmTreeView1->currentItem()).Key;
    const QString user = currentUser();
    SQLUserPower->FilterEnable(QStringLiteral("ModuleKey_=") + SQLQuote(key) + QStringLiteral(" and ")
                               + QStringLiteral("UserID=") + SQLQuote(user));
    // SYSTEM's rights in modules whose key contains USERMANGER cannot be ticked off in the grid.
    // QmBtn5Click writes past this lock and therefore refuses SYSTEM altogether.
    DBGridQm3->setReadOnlyDe(isUser(user, "SYSTEM") && key.toUpper().contains(QLatin1String("USERMANGER")));
    // The protections recognise SYSTEM by its id, so a renamed row would lose them.
    DBGridQm1->ColumnReadOnly(QStringLiteral("UserID"), isUser(user, "SYSTEM"));
}

// Decides what granting a whole module gives: false for three sensitive powers in any module and
// for everything in two cash-desk modules. QmBtn4Click holds the same names in its filters, and
// 001NEdit-* besides, so a change here concerns that method too.
bool TSysUserManger::GrantedByItemAll(const QString &ModuleKey, const QString &PowerID)
{
    for (const char *m : {"015NPOSCASH-007MPOSTHNeedMx-", "015NPOSCASH-031MPOSEDITFKFS-"})
        if (ModuleKey.compare(QLatin1String(m), Qt::CaseInsensitive) == 0)
            return false;
    for (const char *p : {"acBillViewOther", "acPriceEdit", "acPriceHide"})
        if (PowerID.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

// Works on the rows the present filter lets through, that is one operator and one module, and asks
// no question first.
void TSysUserManger::QmBtn3Click()
{
    {
        SQLUserPower->DisableControls();
        // Ends with the inner block, even on an exception. The controls are live again before the
        // final First, so the grid follows that move.
        const auto enable = qScopeGuard([this] { SQLUserPower->EnableControls(); });
        // IsChecked is part of neither the filter nor the sort, so posting it does not shift rows
        // under the walk.
        for (SQLUserPower->First(); !SQLUserPower->Eof(); SQLUserPower->Next()) {
            SQLUserPower->Edit();
            // Writes the answer either way: an acPriceEdit row that was ticked before loses its
            // tick here, while an ordinary one gains it.
            SQLUserPower->SetFieldValue(QStringLiteral("IsChecked"),
                                        GrantedByItemAll(SQLUserPower->GetFieldValue(QStringLiteral("ModuleKey_")).toString(),
                                                         SQLUserPower->GetFieldValue(QStringLiteral("PowerID")).toString()));
            SQLUserPower->Post();
        }
        applyRights();
    }
    SQLUserPower->First();
}

void TSysUserManger::QmBtn4Click()
{
    if (!SQLUserInfo->Active() || SQLUserInfo->IsEmpty())
        return;
    if (MsgBox(QStringLiteral("SysUserManger3"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDNO)
        return;
    const QString kept = SQLUserPower->Filter();
    // Puts the module view back however the method ends, so an error halfway does not leave the
    // grid showing the rows of a replacement filter.
    const auto restore = qScopeGuard([this, kept] {
        SQLUserPower->FilterEnable(kept);
        SQLUserPower->First();
    });
    SQLUserPower->FilterDisable();
    const QString user = QStringLiteral("UserID=") + SQLQuote(currentUser());
    // Narrows the set to the given filter and writes one value into IsChecked of the rows left.
    // Each call replaces the filter of the one before, so every filter must name the operator
    // again.
    const auto replace = [this](const QString &filter, bool checked) {
        SQLUserPower->FilterEnable(filter);
        FieldReplValue(*SQLUserPower, QStringLiteral("IsChecked"), db::Variant(checked ? 1 : 0), false);
    };
    // Grants everything first and then takes the exceptions back. An acPriceEdit row goes to 1
    // here and to 0 in the next call; in the reverse order it would end up granted.
    replace(user, true);
    replace(user + QStringLiteral(" and ")
                + QStringLiteral("(PowerID ='acBillViewOther' or PowerID='acPriceEdit' or PowerID='acPriceHide')"),
            false);
    replace(user + QStringLiteral(" and ModuleKey_ = ") + SQLQuote(QStringLiteral("001NEdit-*")), false);
    replace(user + QStringLiteral(" and ModuleKey_=") + SQLQuote(QStringLiteral("015NPOSCASH-007MPOSTHNeedMx-")), false);
    replace(user + QStringLiteral(" and ModuleKey_=") + SQLQuote(QStringLiteral("015NPOSCASH-031MPOSEDITFKFS-")), false);
    // Comes after the last withdrawal, so this call does not send a withheld right as granted.
    applyRights();
}

void TSysUserManger::QmBtn5Click()
{
    // The code below counts on RaiseMsg not returning; the test stands before the question so that
    // SYSTEM is refused without being asked.
    if (isUser(currentUser(), "SYSTEM"))
        RaiseMsg(QStringLiteral("SysUserManger11"));
    if (MsgBox(QStringLiteral("SysUserManger4"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    const QString kept = SQLUserPower->Filter();
    const auto restore = qScopeGuard([this, kept] { SQLUserPower->FilterEnable(kept); });
    // Names no module, so the withdrawal covers all modules of the operator and not just the one
    // on view.
    SQLUserPower->FilterEnable(QStringLiteral("UserID=") + SQLQuote(currentUser()));
    FieldReplValue(*SQLUserPower, QStringLiteral("IsChecked"), db::Variant(0), false);
    applyRights();
}

// Takes id, name and password from the dialog, stores the operator and then shows his rights.
// Leaving the dialog by anything but OK adds no row.
void TSysUserManger::QmBtnAddClick()
{
    TSysChangePassword *dialog = CreateForm(new TSysChangePassword(ApplicationMainForm()));
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    dialog->NewOperator = true;
    if (dialog->ShowModal() != ui::mrOk)
        return;
    SQLUserInfo->Append();
    SQLUserInfo->SetFieldValue(QStringLiteral("UserID"), dialog->DBEditUserBh->text());
    SQLUserInfo->SetFieldValue(QStringLiteral("UserName"), dialog->DBEditUserName->text());
    // The row gets the hash of the trimmed text, so blanks around the typed password do not count.
    SQLUserInfo->SetFieldValue(QStringLiteral("PassWord"), PasswordHash(dialog->DBEditQmNew1->text().trimmed()));
    // Where a base branch is set, the new operator starts out bound to it; otherwise RgCkbh1 is
    // left for the advanced page.
    if (!QmApplication->SysBaseCkbh.isEmpty())
        SQLUserInfo->SetFieldValue(QStringLiteral("RgCkbh1"), QmApplication->SysBaseCkbh);
    SQLUserInfo->Post();
    // Applied at once rather than left to the automatic apply, because the refresh below needs the
    // row on the server.
    SQLUserInfo->ApplyUpdatesEx();
    // The rights rows the database made for the new operator: they exist
    // only once his row is stored, after the rights were read for him.
    SQLUserPower->RefreshEx(true);
    FilterUserPower();
}

void TSysUserManger::QmBtnDeleClick()
{
    const QString user = currentUser();
    if (user.isEmpty())
        return;
    // SYSTEM and POSCash cannot be deleted, in whatever case their ids are written.
    if (isUser(user, "SYSTEM") || isUser(user, "POSCash"))
        RaiseMsg(QStringLiteral("SysUserManger5"));
    if (MsgBox(QStringLiteral("SysUserManger6"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    SQLUserInfo->Delete();
}

void TSysUserManger::QmBtn1Click()
{
    // Without an operator the second condition is not evaluated, so no password dialog opens. The
    // row is read again only after a change that succeeded.
    const QString user = currentUser();
    if (!user.isEmpty()
        && ChangeUserPassword(user, SQLUserInfo->GetFieldValue(QStringLiteral("UserName")).toString(), false))
        SQLUserInfo->RefreshEx(false);
}

// Makes the ticks of the current operator equal to those of the one chosen in the list. It runs as
// one statement on the server, not through the data set.
void TSysUserManger::QmBtn2Click()
{
    if (!SQLUserInfo->Active() || SQLUserInfo->IsEmpty() || DBLookupBoxUserInfo->currentIndex() < 0)
        return;
    const QString source = DBLookupBoxUserInfo->currentData().toString();
    const QString target = currentUser();
    if (source.compare(target, Qt::CaseInsensitive) == 0)
        RaiseMsg(QStringLiteral("#SysUserManger1"));
    if (MsgBoxFmt(QStringLiteral("SysUserManger2"), {source, target}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // P1 is the receiving operator and P2 the source. Rows pair up by module and power, so a right
    // that only the source has is not added, and one that only the target has keeps its tick. A
    // pair 0 and 1 becomes 1 and 1; equal pairs are not touched. IsChecked is the sole column
    // copied.
    ExecSQL(QStringLiteral("UPDATE UserPower SET IsChecked =b.IsChecked From UserPower INNER JOIN UserPower b \r\n"
                           "ON b.ModuleKey_= UserPower.ModuleKey_ AND b.PowerID=UserPower.PowerID \r\n"
                           "Where UserPower.UserID=:P1 AND b.UserID=:P2 AND UserPower.IsChecked<>b.IsChecked "),
            TVarArray{target, source});
    // The statement bypassed the rows held here, so they are fetched anew before the filter is set
    // again.
    SQLUserPower->QmRequeryDataSet();
    FilterUserPower();
}

// Serves all edits of kCategoryEdits. The pop-up starts from the stored key, and leaving it
// without a choice changes nothing.
void TSysUserManger::pickCategory(TDBEditQm *edit, const QString &field, const QString &alias)
{
    if (edit->isReadOnly())
        return;
    if (!PopSelectItemTypeExecute(edit, alias, SQLUserInfo->GetFieldValue(field).toString()))
        return;
    // setUserValue brings the row into edit state first, which the Post after it needs.
    setUserValue(field, PopSelectItemTypeGetKey(alias));
    SQLUserInfo->Post();
}

// Keeps list and tick in step on the current rights row: columns A and B give "A;B" with a tick,
// no columns give an empty list without one. The caller must have made sure that there is a
// current row.
void TSysUserManger::SetReadOnlyMx(const QStringList &Columns)
{
    const QString columns = Columns.join(u';');
    SQLUserPower->Edit();
    SQLUserPower->SetFieldValue(QStringLiteral("PowerReadOnlyMx"), columns);
    SQLUserPower->SetFieldValue(QStringLiteral("IsChecked"), !columns.isEmpty());
    SQLUserPower->Post();
}

void TSysUserManger::DBGridQm3DblClick()
{
    // Compares the end of PowerID, so ids with something before acReadOnlyMx qualify too; a double
    // click on any other right does nothing.
    if (!SQLUserPower->Active() || SQLUserPower->IsEmpty()
        || !SQLUserPower->GetFieldValue(QStringLiteral("PowerID")).toString().endsWith(QLatin1String("acReadOnlyMx"), Qt::CaseInsensitive))
        return;
    // The visible columns of the sales-order lines, marked in the dictionary's
    // own selection dialog.
    TSelectForm *dialog = SelectFormExecute(nullptr, QStringLiteral("QmDBSetStruSelectField"), QString(), true,
                                            QStringLiteral("DBName='XSOrderMx' AND Col_Caption<>'' and Col_VisibleSys=1"));
    if (!dialog || dialog->ModalResult() != ui::mrOk)
        return;
    // OK with nothing marked is a valid answer: the empty list clears the columns and takes the
    // tick away.
    SetReadOnlyMx(dialog->MarkedValues(QStringLiteral("Col_Name")));
}

void TSysUserManger::DBEditRgCkbh2ButtonClick()
{
    if (DBEditRgCkbh2->isReadOnly() || currentUser().isEmpty())
        return;
    // Without a focus control OK hands the marked rows back here.
    TSelectForm *dialog = SelectFormExecute(nullptr, QStringLiteral("ckType"), QString(), true, QString());
    if (!dialog || dialog->ModalResult() != ui::mrOk)
        return;
    // The marked keys replace the former value as a whole, joined as in "01;02"; they are not
    // added to it.
    setUserValue(QStringLiteral("RgCkbh2"), dialog->MarkedValues(QStringLiteral("Key_")).join(u';'));
}

void TSysUserManger::DBEditRgAccNameButtonClick()
{
    if (DBEditRgAccName->isReadOnly() || currentUser().isEmpty())
        return;
    QString names;
    // The names come back through the last argument and are stored only when the picker reports
    // success, so cancelling keeps the old accounts.
    if (SelectStruOrder(SQLAccount, QStringLiteral("ItemName"), names))
        setUserValue(QStringLiteral("RgAccName"), names);
}

// Calls Edit only when the row is not being edited or inserted already, so unposted values in
// other fields stay. It does not post; a caller that wants the value stored at once does that
// itself.
void TSysUserManger::setUserValue(const QString &field, const QString &value)
{
    if (SQLUserInfo->State() != db::DataSetState::Edit && SQLUserInfo->State() != db::DataSetState::Insert)
        SQLUserInfo->Edit();
    SQLUserInfo->SetFieldValue(field, value);
}
