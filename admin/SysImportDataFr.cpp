/*
 * A four-page wizard that reads an Excel, Access or text table into staging datasets and applies
 * them after a check. SDataType, set by the combo on the first page, selects the option page, the
 * row filter, the staging and the final import. QmBtnNextClick drives the pages: it checks the
 * input and lists the sheets, opens the chosen sheet and prepares the fields, stages the rows
 * through the matched links, and finally applies them. Matching moves entries out of two lists
 * into ListBoxDestLog and LinkFieldList, which must stay in step by index because stage() pairs
 * them.
 */
#include "admin/SysImportDataFr.h"

#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmGridExport.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSQLParser.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldValues.h"
#include "platform/io/TableSource.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Serves both as the label of the combo and as the message when no kind is chosen, so the two read
// the same.
const char *const kChooseKind = "选择您要导入的资料类型";
const char *const kSourceColumns = "来源表字段：";

// The option page of a kind (the empty page for the others).
int optionPageOf(const QString &kind)
{
    // The order must follow the pages SetupUi adds to PageControlOption, where the empty page
    // holds index 0. "gysdan" sits at 2 here and so returns 3, the page TabSheetGys. A new entry
    // also needs the loop bound raised.
    static const char *const pages[] = {"InventoryQc", "Hpdan", "gysdan", "khdan"};
    for (int i = 0; i < 4; ++i)
        if (SameText(kind, QLatin1String(pages[i])))
            return i + 1;
    return 0;
}

// A category table as a combo: "" first, then each row's text with its key.
void fillCodes(QComboBox *box, const QString &sql)
{
    // FormShow fills the boxes on each show, so old entries are cleared or they would double.
    box->clear();
    box->addItem(QString(), QString());
    TDataSetQm rows;
    rows.SQLGet(sql);
    for (rows.First(); !rows.Eof(); rows.Next())
        box->addItem(fields::text(rows, QStringLiteral("Text")), fields::text(rows, QStringLiteral("Key_")));
}

QString keyOf(const QComboBox *box)
{
    // Gives an empty string both for the blank first entry and when nothing is selected, so
    // callers need a single test.
    return box->currentData().toString();
}

}  // namespace

TSysImportData::TSysImportData(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsNormal;
    BorderStyle = bsDialog;
    Position = poMainFormCenter;
    setWindowTitle(QStringLiteral("数据导入"));
}

void TSysImportData::SetupUi()
{
    auto *layout = new QVBoxLayout(this);
    // Pages are addressed by number in showPage and QmBtnNextClick, so TabSheet1 to TabSheet4 must
    // be added in this order to become 0 to 3.
    PageControl1 = ui::CreateNamed<QStackedWidget>(this, "PageControl1");
    layout->addWidget(PageControl1, 1);
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet1", QStringLiteral("选择资料类型和文件")));
        DBComboBoxDataType = g.labelled<QComboBox>(QString::fromUtf8(kChooseKind), "DBComboBoxDataType", {0, 0});
        DBEditFileName = g.labelled<QLineEdit>(QStringLiteral("选择文件:"), "DBEditFileName", {1, 0});
        QmBtnFileName = g.add<QPushButton>("QmBtnFileName", QStringLiteral("..."), {1, 2});
        DBCheckBoxUpdate = g.add<QCheckBox>("DBCheckBoxUpdate", QStringLiteral("更新已经存在资料"), {2, 1});
        PageControlOption = g.add<QStackedWidget>("PageControlOption", {3, 0, 1, 3});
        // Comes first so that index 0, the answer of optionPageOf for kinds without options, shows
        // an empty page.
        ui::AddPage(PageControlOption, "TabSheetNone", QString());
        {
            ui::GridBuilder o(ui::AddPage(PageControlOption, "TabSheetQc", QStringLiteral("期初库存参数")));
            DBComboBoxCkbh = o.labelled<QComboBox>(QStringLiteral("选择期初库存的仓库："), "DBComboBoxCkbh", {0, 0});
            o.label(QStringLiteral("一次只能导入一个仓库的库存！"), {1, 1});
        }
        {
            ui::GridBuilder o(ui::AddPage(PageControlOption, "TabSheetHp", QStringLiteral("货品资料类型")));
            DBComboBoxQmHpCalcType = o.labelled<QComboBox>(QStringLiteral("核算类型:"), "DBComboBoxQmHpCalcType", {0, 0});
            DBComboBoxQmHpCostType = o.labelled<QComboBox>(QStringLiteral("成本算法:"), "DBComboBoxQmHpCostType", {1, 0});
            DBComboBoxLbType_Hp = o.labelled<QComboBox>(QStringLiteral("默认货品类别:"), "DBComboBoxLbType_Hp", {2, 0});
            DBEditBarcode = o.labelled<QLineEdit>(QStringLiteral("开始生成条码:"), "DBEditBarcode", {3, 0});
            DBCheckBoxBarcode1 = o.add<QCheckBox>("DBCheckBoxBarcode1", QStringLiteral("允许条码重复"), {4, 1});
        }
        {
            ui::GridBuilder o(ui::AddPage(PageControlOption, "TabSheetGys", QStringLiteral("供应商资料类型")));
            DBComboBoxLbType_Gys = o.labelled<QComboBox>(QStringLiteral("默认供应商类别:"), "DBComboBoxLbType_Gys", {0, 0});
        }
        {
            ui::GridBuilder o(ui::AddPage(PageControlOption, "TabSheetKh", QStringLiteral("客户资料类型")));
            DBComboBoxLbType_Kh = o.labelled<QComboBox>(QStringLiteral("默认客户类别:"), "DBComboBoxLbType_Kh", {0, 0});
        }
    }
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet2", QStringLiteral("选择工作表")));
        g.label(QStringLiteral("工作表："), {0, 0});
        ListBoxSourceSheet = g.add<QListWidget>("ListBoxSourceSheet", {1, 0});
        QmBtnPre = g.add<QPushButton>("QmBtnPre", QStringLiteral("预览数据"), {2, 0});
    }
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet3", QStringLiteral("匹配字段")));
        g.label(QStringLiteral("数据库字段："), {0, 0});
        g.label(QString::fromUtf8(kSourceColumns), {0, 1});
        ListBoxDataField = g.add<QListWidget>("ListBoxDataField", {1, 0});
        ListBoxSourceField = g.add<QListWidget>("ListBoxSourceField", {1, 1});
        ListBoxDestLog = g.add<QListWidget>("ListBoxDestLog", {1, 2});
        auto *bar = new QHBoxLayout;
        QmBtnMatching = ui::CreateNamed<QPushButton>(g.parent(), "QmBtnMatching", QStringLiteral("匹配"));
        QmBtnMatchingAuto = ui::CreateNamed<QPushButton>(g.parent(), "QmBtnMatchingAuto", QStringLiteral("自动匹配"));
        bar->addWidget(QmBtnMatching);
        bar->addWidget(QmBtnMatchingAuto);
        bar->addStretch();
        g.grid()->addLayout(bar, 2, 0, 1, 3);
    }
    {
        ui::GridBuilder g(ui::AddPage(PageControl1, "TabSheet4", QStringLiteral("检查数据")));
        DBGridQm1 = g.add<TDBGridQm>("DBGridQm1", {0, 0});
        // The rows here come from Staging->Stage, so the grid does not append its own.
        DBGridQm1->setAllowAppend(false);
        MemoLog = g.add<QPlainTextEdit>("MemoLog", {1, 0});
        MemoLog->setReadOnly(true);
    }

    auto *buttons = new QHBoxLayout;
    QmBtn1 = ui::CreateNamed<QPushButton>(this, "QmBtn1", QStringLiteral("生成Excel模板"));
    QmBtnReload = ui::CreateNamed<QPushButton>(this, "QmBtnReload", QStringLiteral("重取数据"));
    buttons->addWidget(QmBtn1);
    buttons->addWidget(QmBtnReload);
    buttons->addStretch();
    QmBtnBack = ui::CreateNamed<QPushButton>(this, "QmBtnBack", QStringLiteral("&B上一步"));
    QmBtnNext = ui::CreateNamed<QPushButton>(this, "QmBtnNext", QStringLiteral("&N下一步"));
    QmBtnExit = ui::CreateNamed<QPushButton>(this, "QmBtnExit", QStringLiteral("&X返回"));
    for (QPushButton *b : {QmBtnBack, QmBtnNext, QmBtnExit}) {
        // Qt lets an auto-default button in a dialog answer the Enter key; these three would then
        // leave the page while the user is typing.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // Both datasets go to PrepareImport and later to ApplyImport; the grid shows SQLUP alone,
    // through DataSourceUP.
    SQLUP = new TDataSetQm(this, QStringLiteral("SQLUP"));
    SQLUP2 = new TDataSetQm(this, QStringLiteral("SQLUP2"));
    DataSourceUP = new TDataSourceQm(this);
    DataSourceUP->setDataSet(SQLUP);

    connect(QmBtnBack, &QPushButton::clicked, this, [this] { QmBtnBackClick(); });
    connect(QmBtnNext, &QPushButton::clicked, this, [this] { QmBtnNextClick(); });
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { SetModalResult(ui::mrCancel); });
    connect(QmBtnMatching, &QPushButton::clicked, this, [this] { QmBtnMatchingClick(); });
    connect(QmBtnMatchingAuto, &QPushButton::clicked, this, [this] { QmBtnMatchingAutoClick(); });
    connect(QmBtnReload, &QPushButton::clicked, this, [this] { QmBtnReloadClick(); });
    connect(QmBtnPre, &QPushButton::clicked, this, [this] { QmBtnPreClick(); });
    connect(QmBtn1, &QPushButton::clicked, this, [this] { QmBtn1Click(); });
    connect(QmBtnFileName, &QPushButton::clicked, this, [this] {
        const QString f = ADOConnectionLocal.FileChoice.Open(
            QStringLiteral("Microsoft Excel,Access Files|*.xls;*.xlsx;*.mdb;*.accdb;*.txt;*.csv"));
        if (!f.isEmpty())
            DBEditFileName->setText(f);
    });
    // Also fires when FormCreate adds the blank first item, moving the index from -1 to 0;
    // SDataType then stays empty and the empty option page is shown.
    connect(DBComboBoxDataType, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxDataTypeChange(); });
    connect(ListBoxDestLog, &QListWidget::itemDoubleClicked, this,
            [this] { MsgBox(QStringLiteral("@") + LinkFieldList.join(u'\n'), ui::MB_ICONINFORMATION); });
}

void TSysImportData::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // The blank entry carries no key, so the user has to choose a kind before QmBtnNextClick lets
    // the first page go.
    DBComboBoxDataType->addItem(QString());
    for (const TImportKind &k : ImportKinds())
        DBComboBoxDataType->addItem(QString::fromUtf8(k.caption), QString::fromLatin1(k.key));
    // settings() reads the attached number, not the row: the second entry is at index 1 but passes
    // 5.
    DBComboBoxQmHpCostType->addItem(QStringLiteral("加权平均"), 0);
    DBComboBoxQmHpCostType->addItem(QStringLiteral("先进先出"), 5);
    // With the option off the box is unchecked and hidden, so settings() reports barcodeRepeat as
    // false and the user cannot change it here.
    const bool repeat = GetOptionBool(QStringLiteral("DeBarcodeRepeat"), {}, false);
    DBCheckBoxBarcode1->setChecked(repeat);
    DBCheckBoxBarcode1->setVisible(repeat);
    if (GetOptionBool(QStringLiteral("DeBarcodeAutoGenMax"), {}, false)) {
        // SQL Server's ISNUMERIC accepts a lone "." although the CAST to Numeric fails on it,
        // hence the separate condition for that value.
        const QString max = GetSQLValue(QStringLiteral("Select Max(CAST(UnitBarcode AS Numeric(30))) as UnitBarcode From Hpdan ")
                                            + QStringLiteral(" WHERE ") + QStringLiteral("UnitBarcode<> '.' and ISNUMERIC(UnitBarcode)=1"))
                                .toString();
        // Accepts whole numbers of three or more digits without a leading zero: "690" passes,
        // while "99", "0123", "12.5" and the empty text of a null result do not. The field
        // receives the maximum itself, not the number after it.
        static const QRegularExpression whole(QStringLiteral("^[1-9]\\d{2,}$"));
        if (whole.match(max).hasMatch())
            DBEditBarcode->setText(max);
    }
}

void TSysImportData::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    vHint1 = GetLangText(QStringLiteral("SysImportData1"));
    DBComboBoxDataType->setToolTip(vHint1);
    TDataSetQm types;
    types.SQLGet(QStringLiteral("SELECT ") + QStringLiteral(" * From HpCalcType order by typebase"));
    DBComboBoxQmHpCalcType->clear();
    for (types.First(); !types.Eof(); types.Next())
        DBComboBoxQmHpCalcType->addItem(fields::text(types, QStringLiteral("TypeName")),
                                        types.FieldByName(QStringLiteral("TypeBase")).asInteger());
    DBComboBoxQmHpCalcType->setCurrentIndex(0);
    DBComboBoxQmHpCostType->setCurrentIndex(0);
    fillCodes(DBComboBoxLbType_Hp, QStringLiteral("SELECT Key_, Text FROM HpType"));
    fillCodes(DBComboBoxLbType_Gys, QStringLiteral("SELECT Key_, Text FROM GysType"));
    fillCodes(DBComboBoxLbType_Kh, QStringLiteral("SELECT Key_, Text FROM KhType"));
    // Warehouses with StopUse set are not offered; QmBtnNextClick tests the same condition again,
    // as the table may change while the window is open.
    fillCodes(DBComboBoxCkbh, QStringLiteral("SELECT Key_, Text FROM CkType WHERE StopUse=0"));
    showPage(0);
}

// SDataType must name a known kind, since the pointer is used unchecked. QmBtnNextClick and
// QmBtn1Click test it with FindImportKind before they reach prepareKind, which calls this.
const TImportKind &TSysImportData::kind() const
{
    return *FindImportKind(SDataType);
}

void TSysImportData::DBComboBoxDataTypeChange()
{
    // The blank entry has no data and turns into an empty string, which optionPageOf maps to page
    // 0.
    SDataType = DBComboBoxDataType->currentData().toString();
    PageControlOption->setCurrentIndex(optionPageOf(SDataType));
}

// Page changes go through here so that the buttons fit the page: no step back from the first, and
// the reload button just on the matching page, index 2.
void TSysImportData::showPage(int index)
{
    PageControl1->setCurrentIndex(index);
    QmBtnBack->setEnabled(index > 0);
    QmBtnNext->setEnabled(true);
    QmBtnReload->setVisible(index == 2);
}

// Builds the connection string from the file's extension and drops the previous connection first,
// so a changed file name takes effect. No rows are read here; openSource does that.
void TSysImportData::buildConnection()
{
    ADOConnectionLocal.Close();
    const QString file = DBEditFileName->text().trimmed();
    const QFileInfo info(file);
    const QString ext = u'.' + info.suffix();
    QString text = QStringLiteral("Provider=") + GetJetProvider() + QStringLiteral(";Data Source=");
    // The prefix test covers .xlsx as well as .xls. HDR takes the first row as column names, and
    // IMEX=1 selects the driver's import mode, meant for columns that mix numbers and text.
    if (ext.startsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        text += file + QStringLiteral(";Extended Properties=\"Excel 8.0;HDR=1;IMEX=1;\"");
    else if (ext.startsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive) || ext.startsWith(QStringLiteral(".accdb"), Qt::CaseInsensitive))
        text += file;
    else
        text += info.absolutePath() + QStringLiteral(";Extended Properties=\"Text;HDR=YES\"");
    SetJetExcelImportMode();
    ADOConnectionLocal.ConnectionString = text + QStringLiteral(";Persist Security Info=False");
}

void TSysImportData::openSource()
{
    // A sheet must be selected, as currentItem() is used unchecked. The brackets let names with
    // blanks or signs through: "Sheet1$" becomes [Sheet1$].
    QString sql = QStringLiteral("Select * From [") + ListBoxSourceSheet->currentItem()->text() + u']';
    // The point sheets hold every request and record; only the approved count.
    if (SameText(SDataType, QStringLiteral("RyFDNote1")))
        sql += QStringLiteral(" WHERE ") + QStringLiteral("审批结果='同意'");
    else if (SameText(SDataType, QStringLiteral("RyFDNote2")))
        sql += QStringLiteral(" WHERE ") + QStringLiteral("积分状态='终审通过' ");
    SqlFrom = ADOConnectionLocal.Query(sql);
}

TImportSettings TSysImportData::settings() const
{
    TImportSettings s;
    s.kind = SDataType;
    // No sheet is selected yet when QmBtn1Click makes a template from the first page, so the name
    // may be empty.
    s.sheet = ListBoxSourceSheet->currentItem() ? ListBoxSourceSheet->currentItem()->text() : QString();
    s.updateMode = DBCheckBoxUpdate->isChecked();
    s.barcodeRepeat = DBCheckBoxBarcode1->isChecked();
    // This and the default categories are the values QmBtnNextClick stored on leaving the first
    // page, not the present state of the combos.
    s.warehouse = DefaultCkbh;
    s.defaultCategory = SameText(SDataType, QStringLiteral("Hpdan"))    ? DefaultLbtype_Hp
                        : SameText(SDataType, QStringLiteral("gysdan")) ? DefaultLbtype_Gys
                        : SameText(SDataType, QStringLiteral("khdan"))  ? DefaultLbtype_Kh
                                                                         : QString();
    s.calcTypeText = DBComboBoxQmHpCalcType->currentText();
    s.calcTypeKey = DBComboBoxQmHpCalcType->currentData().toInt();
    s.costType = DBComboBoxQmHpCostType->currentData().toInt();
    s.startBarcode = DBEditBarcode->text().trimmed();
    return s;
}

// Sets up the staging for the current settings, rebuilds the list of fields to match and binds the
// grid. It runs when a sheet is accepted and before a template is written, and refills
// ListBoxDataField in full each time.
void TSysImportData::prepareKind()
{
    const TImportKind &k = kind();
    Staging = PrepareImport(settings(), *SQLUP, *SQLUP2);
    // The fields offered: captioned, available, in the staging dataset.
    ListBoxDataField->clear();
    TDataSetQm *stru = SQLUP->StruField();
    // Language 2052 uses the plain column name; another appends its number, so 1028 reads
    // Col_Caption1028.
    const QString captionColumn = MyLocale.LangID == 2052 ? QStringLiteral("Col_Caption")
                                                          : QStringLiteral("Col_Caption") + QString::number(MyLocale.LangID);
    for (stru->First(); !stru->Eof(); stru->Next()) {
        const QString name = fields::text(*stru, QStringLiteral("Col_Name"));
        // The user's own caption wins over the one of the language. A field with neither is not
        // offered, since the caption is what the user and the automatic matching go by.
        QString caption = fields::text(*stru, QStringLiteral("Col_CaptionUser"));
        if (caption.isEmpty() && stru->FindField(captionColumn))
            caption = fields::text(*stru, captionColumn);
        // Where the structure has no Col_VisibleSys column, the field counts as visible.
        if (caption.isEmpty() || !SQLUP->FindField(name) || ImportFieldNeverOffered(k, name)
            || (stru->FindField(QStringLiteral("Col_VisibleSys")) && !stru->FieldByName(QStringLiteral("Col_VisibleSys")).asBoolean()))
            continue;
        // The first character is a mark: "*" for a required field, a blank otherwise. stage()
        // looks for the star to find required fields left unmatched, so the mark must stay in
        // front of the caption.
        auto *item = new QListWidgetItem((ImportFieldRequired(SDataType, name) ? QStringLiteral("*") : QStringLiteral(" ")) + caption);
        // Stored in upper case because QmBtnMatchingClick and matchPointColumns compare it,
        // case-sensitively, with names such as "HPBH" and "USENO".
        item->setData(Qt::UserRole, name.toUpper());
        ListBoxDataField->addItem(item);
    }
    // The opening balance is a column of the staging only, not of the dictionary.
    if (SQLUP->FindField(QStringLiteral("J_Qcyfje"))) {
        // Customers get the receivable caption; the other kinds whose staging has this column get
        // the payable one.
        auto *item = new QListWidgetItem(SameText(SDataType, QStringLiteral("khdan")) ? QStringLiteral(" 期初应收款")
                                                                                     : QStringLiteral(" 期初应付款"));
        item->setData(Qt::UserRole, QStringLiteral("J_QCYFJE"));
        ListBoxDataField->addItem(item);
    }
    DBGridQm1->setDataSource(DataSourceUP);
    GridEx().InitGridColumns(DBGridQm1);
}

// Does the work of the current page and then turns to the next. The checks set the focus before
// raising their message, because the raise must end the method: the page then stays and the user
// sees the field at fault.
void TSysImportData::QmBtnNextClick()
{
    switch (PageControl1->currentIndex()) {
    case 0: {
        const QString file = DBEditFileName->text().trimmed();
        if (!QFileInfo::exists(file)) {
            DBEditFileName->setFocus();
            RaiseMsg(QStringLiteral("SysImportData14"));
        }
        if (SDataType.isEmpty() || !FindImportKind(SDataType)) {
            DBComboBoxDataType->setFocus();
            RaiseMsg(QStringLiteral("@") + QString::fromUtf8(kChooseKind));
        }
        // An opening stock belongs to one warehouse, so this kind needs a key that CkType still
        // holds and has not stopped.
        if (SameText(SDataType, QStringLiteral("InventoryQc"))) {
            DefaultCkbh = keyOf(DBComboBoxCkbh);
            if (DefaultCkbh.isEmpty()
                || GetSQLValue(QStringLiteral("Select * From CkType Where StopUse=0 and Key_=:P1"), {db::Variant(DefaultCkbh)},
                               QStringLiteral("Key_"))
                       .isNull()) {
                DBComboBoxCkbh->setFocus();
                RaiseMsgFmt(QStringLiteral("SysImportData13"), {DefaultCkbh});
            }
        }
        // Must happen before prepareKind, since settings() takes the categories from these
        // members.
        DefaultLbtype_Hp = keyOf(DBComboBoxLbType_Hp);
        DefaultLbtype_Gys = keyOf(DBComboBoxLbType_Gys);
        DefaultLbtype_Kh = keyOf(DBComboBoxLbType_Kh);
        buildConnection();
        QStringList names = ADOConnectionLocal.GetTableNames();
        // The data source of a text file is its whole folder, so the list is narrowed to the
        // chosen file; its neighbours would otherwise be open to selection.
        if (ADOConnectionLocal.IsText())
            names = QStringList{QFileInfo(file).fileName()};
        ListBoxSourceSheet->clear();
        ListBoxSourceSheet->addItems(names);
        // With no tables found nothing is selected, and the next step then stops at its own check.
        if (!names.isEmpty())
            ListBoxSourceSheet->setCurrentRow(0);
        showPage(1);
        break;
    }
    case 1: {
        if (!ListBoxSourceSheet->currentItem())
            RaiseMsg(QStringLiteral("SysImportData4"));
        openSource();
        ListBoxSourceField->clear();
        for (const db::FieldDef &f : SqlFrom.fields)
            ListBoxSourceField->addItem(f.name);
        // Links from an earlier pass may name other columns or fields, so matching starts afresh
        // whenever this page is accepted, also after a step back.
        ListBoxDestLog->clear();
        LinkFieldList.clear();
        SDataKeyField.clear();
        SSourceKeyField.clear();
        prepareKind();
        // Needs both lists filled, so it follows the source columns and prepareKind. When it
        // raises for a missing column, the page is not turned.
        matchPointColumns();
        showPage(2);
        break;
    }
    case 2:
        // An exception from stage() skips showPage, so the user stays on the matching page and can
        // correct the links.
        stage();
        showPage(3);
        break;
    default:
        apply();
        break;
    }
}

void TSysImportData::QmBtnBackClick()
{
    const int page = PageControl1->currentIndex() - 1;
    if (page < 0)
        return;
    // Going back to the file or the sheet page renews the connection. From the check page to the
    // matching page that is not needed, as stage() rebuilds it itself.
    if (page <= 1)
        buildConnection();
    showPage(page);
}

// Turns the selected field and column into one link and takes both out of their lists, so neither
// is matched twice. The automatic ways of matching select the entries and then call this, which
// keeps the bookkeeping in one place.
void TSysImportData::QmBtnMatchingClick()
{
    QListWidgetItem *field = ListBoxDataField->currentItem();
    if (!field) {
        ListBoxDataField->setFocus();
        RaiseMsg(QStringLiteral("SysImportData2"));
    }
    QListWidgetItem *column = ListBoxSourceField->currentItem();
    if (!column) {
        ListBoxSourceField->setFocus();
        RaiseMsg(QStringLiteral("SysImportData3"));
    }
    const QString name = field->data(Qt::UserRole).toString();
    // The field's text is copied with its mark, since stage() reads from the leading "*" whether
    // the link is a required one.
    auto *line = new QListWidgetItem(field->text() + QStringLiteral(" = ") + column->text());
    line->setData(Qt::UserRole, name);
    ListBoxDestLog->addItem(line);
    DBGridQm1->ColumnVisible(name, true);
    // Appended together with the ListBoxDestLog line so that both have the same index. Matching
    // HPBH to a column "Code" stores "HPBH=Code".
    LinkFieldList << name + u'=' + column->text();
    static const QStringList keys{QStringLiteral("HPBH"), QStringLiteral("RYBH"), QStringLiteral("ITEMBH"), QStringLiteral("CARDNO")};
    // When several of these fields are matched, the last one matched stays as the key pair.
    if (keys.contains(name)) {
        SDataKeyField = name;
        SSourceKeyField = column->text();
    }
    // takeItem gives up ownership, so the item has to be deleted here. Both texts were read
    // beforehand, as the pointers are dead from now on.
    delete ListBoxDataField->takeItem(ListBoxDataField->row(field));
    delete ListBoxSourceField->takeItem(ListBoxSourceField->row(column));
    // Qt moves the selection to a neighbour after a removal; clearing it makes a second click ask
    // for a choice instead of linking the next entries.
    ListBoxDataField->setCurrentItem(nullptr);
    ListBoxSourceField->setCurrentItem(nullptr);
}

// The point sheets come in one layout: their columns are matched at once.
void TSysImportData::matchPointColumns()
{
    static const std::vector<std::pair<const char *, const char *>> requests{
        {"USENO", "编号"}, {"NDATE", "创建日期"}, {"YWMC", "申请人"}};
    static const std::vector<std::pair<const char *, const char *>> records{
        {"NDATE", "奖扣时间"}, {"YWMC", "经办人"}, {"ASSESSORMC", "审核人"}};
    // Kinds other than the two point sheets get an empty list, so the loop does nothing. The mixed
    // operands make the result a copy, which the reference keeps alive to the end of the method.
    const auto &pairs = SameText(SDataType, QStringLiteral("RyFDNote1"))   ? requests
                        : SameText(SDataType, QStringLiteral("RyFDNote2")) ? records
                                                                            : std::vector<std::pair<const char *, const char *>>{};
    for (const auto &[field, column] : pairs) {
        const auto columns = ListBoxSourceField->findItems(QString::fromUtf8(column), Qt::MatchExactly);
        if (columns.isEmpty())
            RaiseMsg(QStringLiteral("@来源表字段：") + QStringLiteral("%1,缺少字段!").arg(QString::fromUtf8(column)));
        // A field that is not in the list is passed over silently, unlike a missing source column,
        // which raises.
        for (int i = 0; i < ListBoxDataField->count(); ++i)
            if (ListBoxDataField->item(i)->data(Qt::UserRole).toString() == QLatin1String(field)) {
                ListBoxDataField->setCurrentRow(i);
                ListBoxSourceField->setCurrentItem(columns.first());
                QmBtnMatchingClick();
                // The call above has removed entry i, so the search must not go on over the
                // shortened list.
                break;
            }
    }
}

void TSysImportData::QmBtnMatchingAutoClick()
{
    int i = 0;
    while (i < ListBoxDataField->count()) {
        // Strips the mark and any square brackets before comparing: "*[A]B" is looked up as "AB".
        // The source name must then be equal, including upper and lower case.
        QString caption = ListBoxDataField->item(i)->text().trimmed();
        caption.remove(u'*').remove(u'[').remove(u']');
        bool matched = false;
        // Runs from the end, so of several columns with the same name the last is taken. The
        // matched flag ends the loop once the entry at c has been removed.
        for (int c = ListBoxSourceField->count() - 1; c >= 0 && !matched; --c)
            if (ListBoxSourceField->item(c)->text() == caption) {
                ListBoxDataField->setCurrentRow(i);
                ListBoxSourceField->setCurrentRow(c);
                QmBtnMatchingClick();
                matched = true;
            }
        // A match takes the entry out: the next one moves up to this place.
        if (!matched)
            ++i;
    }
}

void TSysImportData::QmBtnReloadClick()
{
    // Renews SqlFrom alone; the field lists and the links made so far are kept.
    openSource();
}

void TSysImportData::QmBtnPreClick()
{
    if (!ListBoxSourceSheet->currentItem())
        RaiseMsg(QStringLiteral("SysImportData4"));
    // The preview goes through the same query as the import, so for the point sheets it shows just
    // the rows that pass the approval filter.
    openSource();
    TDataSetQm rows;
    rows.SetData(SqlFrom);
    ShowImportErrorRows(rows, ListBoxSourceSheet->currentItem()->text());
}

void TSysImportData::QmBtn1Click()
{
    if (SDataType.isEmpty() || !FindImportKind(SDataType)) {
        MsgBox(QStringLiteral("@") + QString::fromUtf8(kChooseKind), ui::MB_ICONINFORMATION);
        DBComboBoxDataType->setFocus();
        return;
    }
    // Our writer makes the new workbook format, and the readers go by the
    // extension: the template is an .xlsx.
    QString file = ADOConnectionLocal.FileChoice.Save(DBComboBoxDataType->currentText() + QStringLiteral(".xlsx"),
                                                      QStringLiteral("Microsoft Excel Workbook (*.xlsx)|*.xlsx"));
    if (file.isEmpty())
        return;
    if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        file += QStringLiteral(".xlsx");
    // The workbook is written from the grid, so its columns must first be set up for the chosen
    // kind. No source file is needed for this.
    prepareKind();
    ExportGridToWorkbook(*DBGridQm1, file);
    MsgBoxFmt(QStringLiteral("SysImportData12"), {file}, ui::MB_ICONINFORMATION);
}

void TSysImportData::stage()
{
    if (LinkFieldList.isEmpty())
        RaiseMsg(QStringLiteral("SysImportData5"));
    // A star still in this list means a required field without a column. The first one found is
    // named in the message, with mid(1) dropping the mark.
    for (int i = 0; i < ListBoxDataField->count(); ++i)
        if (ListBoxDataField->item(i)->text().startsWith(u'*'))
            RaiseMsgFmt(QStringLiteral("SysImportData6"), {ListBoxDataField->item(i)->text().mid(1)});
    std::vector<TImportLink> links;
    for (int i = 0; i < ListBoxDestLog->count(); ++i) {
        const QString field = ListBoxDestLog->item(i)->data(Qt::UserRole).toString();
        // Cut at the first "=", so a column name may contain one itself: "HPBH=a=b" gives "a=b".
        const QString pair = LinkFieldList.value(i);
        links.push_back({field, pair.mid(pair.indexOf(u'=') + 1), ListBoxDestLog->item(i)->text(),
                         ListBoxDestLog->item(i)->text().startsWith(u'*')});
    }
    // An earlier run of this method closed the connection, so it is rebuilt, and the rows are read
    // anew to pick up changes made to the file meanwhile.
    buildConnection();
    openSource();
    MemoLog->clear();
    try {
        Staging->Stage(SqlFrom, links);
    } catch (const TImportStop &stop) {
        ADOConnectionLocal.Close();
        RaiseMsgFmt(stop.key, stop.args);
    }
    ADOConnectionLocal.Close();
    // The log is shown beside the staged rows on the check page, before anything is applied.
    MemoLog->setPlainText(Staging->Log.join(u'\n'));
}

void TSysImportData::apply()
{
    // MB_DEFBUTTON2 puts the default on "No", so a hasty Enter does not start the import.
    if (MsgBoxFmt(QStringLiteral("SysImportData8"), {}, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // Works from the staging datasets, not from the source file, whose connection stage() has
    // already closed. The window stays on this page afterwards.
    ApplyImport(SDataType, *SQLUP, SQLUP2);
    MsgBoxFmt(QStringLiteral("SysImportData9"), {}, ui::MB_ICONINFORMATION);
}
