/*
 * Builds the point-of-sale settings window and saves what is entered there. Most editors come from
 * a table that names columns of the PosPC row "ALLMACHINESET" and are bound to that row through
 * one data source. FormShow opens the data after SetupUi has built the widgets: this computer's
 * printers, the defaults row, the payment methods and the receipt layouts, which come from a
 * shared data set filtered to one paper type at a time. QmBtnOkClick applies the changes; the
 * button for all registers saves first and then copies the defaults into the other PosPC rows.
 */
#include "retail/PosOptionSetFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"
#include "platform/io/IniFile.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

using fields::trimmed;

namespace {

// SetupUi has a branch for each kind; a new one without a branch would reach addRow with a null
// editor.
enum class Kind { Check, Edit, Combo };

// One setting of the default register: its page, column, caption and, for a
// choice, its texts and stored keys (";"-separated; no keys: the index).
struct Setting {
    // Index into kPages and into the forms of SetupUi. It is not a tab index: the printers' tab,
    // inserted at 4 later on, moves the last two of these pages one tab to the right.
    int page;
    const char *field;
    const char *caption;
    Kind kind;
    const char *items = nullptr;
    const char *keys = nullptr;
    const char *name = nullptr;  // a component the window handles itself
    const char *after = nullptr;  // the text after the editor ("每过" n "天下载数据")
    const char *group = nullptr;  // the box of the page that holds it
};

// The numbering jumps from 2 to 4 because SetupUi inserts the printers' tab, number 3, between
// them.
const char *const kPages[] = {"全局选项1", "全局选项2", "&1.基础设置", "&2.打印设置", "&4.POS设备设置", "双屏显示"};

// The order here is the order on the page. Where keys are given they must match the items in
// number and order: the second paper type stores "582". Without keys the position is stored, so
// the second choice of CheckOutButton stores "1", and inserting a choice in the middle would
// change the meaning of values already saved.
const Setting kSettings[] = {
    {0, "PrintCount", "小票打印次数", Kind::Edit},
    {0, "PrintNeed", "小票必须打印", Kind::Check},
    {0, "FkLosType", "抹零方式", Kind::Combo, "手工抹零;四舍五入到元;四舍五入到角;抹去角分到元;角分按一元收"},
    {0, "fkMaxSing", "现金最大面值", Kind::Edit},
    // A second box on the same column: the window has no column of its own
    // for the first two digits of member cards.
    {0, "fkMaxSing", "VIP卡前2位", Kind::Edit, nullptr, nullptr, "DBEditVIPLeft2"},
    {0, "IsNotJhUnXs", "未进货货品不允许前台销售", Kind::Check},
    {0, "ThIsAllow", "暂停前台退货", Kind::Check},
    {0, "ThIsAutoLos", "前台换货时旧货多于新货的金额自动折让(不退)", Kind::Check},
    {0, "ThIsDetail", "默认退货时需要小票", Kind::Check},
    {0, "IsDnsjMsg", "低于最低销价时提示", Kind::Check},
    {0, "IsPrintRagDetail", "打印详细的颜色尺码数量", Kind::Check},
    {0, "IsNeedSales", "必须选定业务员", Kind::Check},
    {0, "IsMinusStockHint", "库存不足时提示", Kind::Check},
    {0, "IsCheckPassword", "收款时重新验证密码", Kind::Check},
    {0, "CheckOutButton", "收银打印", Kind::Combo, "存盘打印;存盘不打印"},
    {0, "DePosFkfs", "收款方式", Kind::Combo, nullptr, nullptr, "DBComboBoxDePosFkfs"},
    {0, "FkfsNeed", "前台必须使用付款方式", Kind::Check},
    {0, "IsShopDisFirst", "优惠券:先优惠再计算折扣", Kind::Check},
    {0, "IsVipCardNeedRegi", "会员卡发放后才能使用", Kind::Check},
    {0, "StopJf1", "促销不参与积分", Kind::Check},
    {1, "offlineDownDay", "每过", Kind::Edit, nullptr, nullptr, nullptr, "天下载数据", "离线数据策略"},
    {1, "offlineIsNeedDown", "必须下载数据", Kind::Check, nullptr, nullptr, nullptr, nullptr, "离线数据策略"},
    {1, "offlineIsStarDown", "每次启动软件时下载", Kind::Check, nullptr, nullptr, nullptr, nullptr, "离线数据策略"},
    {1, "offlineUpdateConnMax", "离线数据同时更新的最多客户端数:", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "离线数据策略"},
    {1, "IsUseBalance", "启用电子秤", Kind::Check},
    {1, "BalanceLeft2", "条码标识", Kind::Edit, nullptr, nullptr, nullptr, "开头"},
    {1, "BalanceBarcodeLength", "货号长度", Kind::Edit},
    {1, "BalanceFType", "条码中标识", Kind::Combo, "重量;金额"},
    {2, "PsMainTitle", "POS窗口标题", Kind::Edit},
    {2, "IsBlackMon", "使用黑白界面适应黑白显示器", Kind::Check},
    {3, "PrintType", "打印方式", Kind::Combo, "WINDOWS打印;硬字库(速度快)"},
    {3, "BillPageType", "小票纸张类型", Kind::Combo, "58MM(毫米),双行;58MM(毫米),三行;75MM(毫米),单行;75MM(毫米),双行", "58;582;75;752",
     "DBComboBoxBillPageType", nullptr, "硬字库打印参数"},
    {3, "IsPrintNow", "启用边输边打", Kind::Check, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "isknife", "使用打印机切刀", Kind::Check, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "PrintBlankBrow", "票尾空行数", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillTitle1", "小票头1", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillTitle2", "小票头2", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillTitle3", "小票头3", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillFoot1", "小票尾1", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillFoot2", "小票尾2", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillFoot3", "小票尾3", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "BillFoot4", "小票尾4", Kind::Edit, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "IsZoomTitle", "放大标题", Kind::Check, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {3, "PrintPort", "打印机端口", Kind::Combo, "LPT1;LPT2;LPT3;LPT4;COM1;COM2;COM3;COM4;COM5",
     "LPT1;LPT2;LPT3;LPT4;COM1;COM2;COM3;COM4;COM5", nullptr, nullptr, "硬字库打印参数"},
    {3, "IsPrintTitleFirst", "不使用节约纸张功能", Kind::Check, nullptr, nullptr, nullptr, nullptr, "硬字库打印参数"},
    {4, "ClientDispType", "显示屏类型", Kind::Combo,
     "<无，不使用顾客显示屏>;DIY-POS PD-VFD8C/DIY-POS PD-LED8;DIY-POS PD-LED12;GOY LED8;GOY LED11;CD-5220"},
    {4, "ClientDispPort", "显示屏连接端口", Kind::Combo, ";COM1;COM2;COM3;COM4;COM5;COM6;COM7;COM8;COM9"},
    {4, "CashBoxType", "钱箱类型", Kind::Combo, "<无，不使用钱箱>;票据打印机;钱箱卡;顾客显示屏", nullptr, "DbComboCashboxType"},
    {4, "CashBoxCommand", "钱箱指令", Kind::Combo, "", nullptr, "DBComboBoxCashBoxCommand"},
    {5, "ScreenExt", "启用双屏显示", Kind::Check},
    {5, "PicturePath", "播放图片路径(*.jpg;*.png)", Kind::Edit},
    {5, "PictureShowTime", "每张图片显示时长(秒):", Kind::Edit},
    {5, "PicturePay", "结帐时显示的图片", Kind::Edit},
};

// The layout editors of "小票纸张设置".
const std::pair<const char *, const char *> kLayout[] = {
    {"PageHeader1", "标题行1"}, {"PageHeader2", "标题行2"}, {"PageHeader3", "标题行3"}, {"DataBand1", "数据第1行"},
    {"DataBand2", "数据第2行"}, {"DataBand3", "数据第3行"}, {"DataSum1", "小票合计1"},  {"DataSum2", "小票合计2"},
    {"DataSum3", "小票合计3"},
};

// Columns a register keeps whatever the defaults say.
bool neverCopied(const QString &field)
{
    // Compared without regard to case. Copying PSNAME, for instance, would name each register
    // "ALLMACHINESET", and the query of QmBtnSetAllClick would no longer find them.
    for (const char *f : {"IDENGUID", "IDENCOL", "PSNAME", "PSMACHNAME", "CKBH"})
        if (field.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList split(const char *text)
{
    // A null text gives an empty list, but an empty text gives a list with one empty entry. A
    // leading ";" likewise gives an empty first choice, so in the list of display ports COM1 has
    // index 1.
    return text ? QString::fromUtf8(text).split(u';') : QStringList();
}

}  // namespace

// The order of the lines in an exported layout file. Export and import both follow it, so changing
// it would put the lines of older files into the wrong fields.
const char *const TPosOptionSet::kLayoutLines[8] = {"PageHeader1", "PageHeader2", "PageHeader3", "DataBand1",
                                                    "DataBand2",   "DataSum1",    "DataSum2",    "DataSum3"};

TPosOptionSet::TPosOptionSet(QWidget *owner)
    : TQmDialogForm(owner),
      SqlPC(new TDataSetQm(this, QStringLiteral("SqlPC"))),
      SQLPrinter(new TDataSetQm(this, QStringLiteral("SQLPrinter"))),
      SqlFkfs(new TDataSetQm(this, QStringLiteral("SqlFkfs"))),
      DataSourcePC(std::make_unique<TDataSourceQm>()),
      DataSourcePages(std::make_unique<TDataSourceQm>()),
      DataSourcePrinter(std::make_unique<TDataSourceQm>())
{
    setObjectName(QStringLiteral("PosOptionSet"));
    setWindowTitle(QStringLiteral("POS设置"));
    // Wide enough for every page's tab and the longest caption of the first.
    resize(720, 720);
    SqlPC->setQmAlias(QStringLiteral("PosPc"));
    SQLPrinter->setQmAlias(QStringLiteral("QmPrinter"));
    DataSourcePC->setDataSet(SqlPC);
    DataSourcePrinter->setDataSet(SQLPrinter);
    // Set before FormShow opens the printers, so that first opening already brings the rows in
    // line with the installed printers.
    SQLPrinter->AfterOpen = [this](db::DataSet &ds) { SQLPrinterAfterOpen(ds); };
}

// The unique_ptr members delete their TDataSourceQm objects here, where that type must be
// complete.
TPosOptionSet::~TPosOptionSet() = default;

TDataSetQm *TPosOptionSet::pages() const
{
    // The data set belongs to the shared lists, not to this window. The callers treat the result
    // as possibly null, and a filter set on it holds for its other users too.
    return TSharedLists().ReceiptPages();
}

void TPosOptionSet::SetupUi()
{
    TQmDialogForm::SetupUi();
    // The inherited layout is used when there is one, with the pages inserted above what it
    // already holds.
    auto *column = qobject_cast<QBoxLayout *>(layout());
    if (!column)
        column = new QVBoxLayout(this);
    PageControl1 = ui::CreateNamed<QTabWidget>(this, "PageControl1");
    column->insertWidget(0, PageControl1);
    std::vector<QFormLayout *> forms;
    for (int i = 0; i < int(std::size(kPages)); ++i) {
        auto *page = ui::CreateNamed<QWidget>(PageControl1, QStringLiteral("TabSheet%1").arg(i + 1).toLatin1().constData());
        forms.push_back(new QFormLayout(page));
        PageControl1->addTab(page, QString::fromUtf8(kPages[i]));
    }
    forms[0]->addRow(new QLabel(QStringLiteral("此页所有选项只能在后台设置,前台操作员不能设置")));
    forms[3]->addRow(new QLabel(QStringLiteral("WINDOWS方式的小票格式在POS前台修改！")));
    // A setting's rows go on its page, or into the page's box of its group.
    QHash<QString, QFormLayout *> groups;
    // The box of a group is created at the group's first setting and takes its place on the page
    // there; later settings of the group join it even if others stand between them. Groups are
    // found by caption alone, so one caption used on two pages would put all its settings on the
    // first page.
    auto formOf = [&](const Setting &s) {
        if (!s.group)
            return forms[size_t(s.page)];
        const QString caption = QString::fromUtf8(s.group);
        // The lookup already adds the entry, so groups.size() below counts the new group and the
        // first box is GroupBox1.
        QFormLayout *&form = groups[caption];
        if (!form) {
            auto *box = ui::CreateNamed<QGroupBox>(this, QStringLiteral("GroupBox%1").arg(groups.size()).toLatin1().constData());
            box->setTitle(caption);
            form = new QFormLayout(box);
            forms[size_t(s.page)]->addRow(box);
        }
        return form;
    };
    for (const Setting &s : kSettings) {
        // Two settings on one column need a name of their own, as the second on fkMaxSing has, or
        // their components would be called the same and findChild could not tell them apart.
        const QString name = s.name ? QString::fromLatin1(s.name) : QStringLiteral("DBEdit") + QString::fromLatin1(s.field);
        QWidget *editor = nullptr;
        switch (s.kind) {
        // A check box carries its caption itself and takes the whole row, so it goes straight on
        // to the next setting instead of the labelled row below.
        case Kind::Check: {
            auto *box = ui::CreateNamed<TDBCheckBoxQm>(this, name.toLatin1().constData(), QString::fromUtf8(s.caption));
            box->setDataSource(DataSourcePC.get());
            box->setDataField(QLatin1String(s.field));
            formOf(s)->addRow(box);
            continue;
        }
        case Kind::Edit: {
            auto *edit = ui::CreateNamed<TDBEditQm>(this, name.toLatin1().constData());
            edit->setDataSource(DataSourcePC.get());
            edit->setDataField(QLatin1String(s.field));
            editor = edit;
            break;
        }
        case Kind::Combo: {
            auto *combo = ui::CreateNamed<TDBComboBoxQm>(this, name.toLatin1().constData());
            combo->addItems(split(s.items));
            // Numbered keys are made from the items present now. DBComboBoxDePosFkfs has none yet
            // and gets its items and keys in FormShow.
            QStringList keys = split(s.keys);
            if (keys.isEmpty())
                for (int i = 0; i < combo->count(); ++i)
                    keys << QString::number(i);
            combo->KeyItems = keys;
            combo->setDataSource(DataSourcePC.get());
            combo->setDataField(QLatin1String(s.field));
            editor = combo;
            break;
        }
        }
        // The editor and the text after it share a small row widget, since a form row takes one
        // field.
        if (s.after) {
            auto *row = new QWidget;
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(editor);
            line->addWidget(new QLabel(QString::fromUtf8(s.after)));
            line->addStretch();
            formOf(s)->addRow(QString::fromUtf8(s.caption), row);
            continue;
        }
        formOf(s)->addRow(QString::fromUtf8(s.caption), editor);
    }
    DBComboBoxBillPageType = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxBillPageType"));
    DbComboCashboxType = findChild<TDBComboBoxQm *>(QStringLiteral("DbComboCashboxType"));
    DBComboBoxCashBoxCommand = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxCashBoxCommand"));
    // Looked up by the name given in kSettings; renaming that entry would leave this pointer null.
    DBComboBoxCashBoxCommand->setEditable(true);
    // The loop above gave this box a numbered key. It goes, because the box holds commands as free
    // text and its list changes with the cash box type.
    DBComboBoxCashBoxCommand->KeyItems.clear();
    // The ports above are the register's; on this machine the printer is
    // named in its own settings.
    ComboReceiptPrinter = ui::CreateNamed<QComboBox>(this, "ComboReceiptPrinter");
    // Editable, so that a printer not in the list or a file path can be typed as well.
    ComboReceiptPrinter->setEditable(true);
    ComboReceiptPrinter->lineEdit()->setPlaceholderText(QStringLiteral("空：系统默认打印机；file:路径：打印到文件"));
    forms[3]->addRow(QStringLiteral("本机小票打印机"), ComboReceiptPrinter);
    // The printers of this computer.
    TabSheetPrinter = ui::CreateNamed<QWidget>(PageControl1, "TabSheetPrinter");
    auto *printers = new QVBoxLayout(TabSheetPrinter);
    DBGridPrinter = ui::CreateNamed<TDBGridQm>(TabSheetPrinter, "DBGridPrinter");
    DBGridPrinter->setDataSource(DataSourcePrinter.get());
    printers->addWidget(DBGridPrinter);
    // Inserted after the loop that filled the pages: at index 4 it stands behind the print
    // settings and pushes the device and second screen tabs back by one.
    PageControl1->insertTab(4, TabSheetPrinter, QStringLiteral("&3.打印机设置"));
    // The receipt layouts under their ruler.
    auto *layoutPage = ui::CreateNamed<QWidget>(PageControl1, "TabSheetPages");
    auto *layoutForm = new QFormLayout(layoutPage);
    DBComboBoxQm6 = ui::CreateNamed<QComboBox>(layoutPage, "DBComboBoxQm6");
    // The items are the bare paper keys and not captions, because DBComboBoxQm6Change puts the
    // current text into the filter as it stands.
    DBComboBoxQm6->addItems(split("58;582;75;752"));
    layoutForm->addRow(QStringLiteral("小票纸张类型"), DBComboBoxQm6);
    DBNUmberEditQm3 = ui::CreateNamed<TDBEditQm>(layoutPage, "DBNUmberEditQm3");
    DBNUmberEditQm3->setDataSource(DataSourcePages.get());
    DBNUmberEditQm3->setDataField(QStringLiteral("LineCharNum"));
    layoutForm->addRow(QStringLiteral("单行字符数"), DBNUmberEditQm3);
    QmLabelRuler = ui::CreateNamed<QLabel>(layoutPage, "QmLabelRuler");
    layoutForm->addRow(QString(), QmLabelRuler);
    for (const auto &[field, caption] : kLayout) {
        auto *edit = ui::CreateNamed<TDBEditQm>(layoutPage, (QStringLiteral("DBEdit") + QLatin1String(field)).toLatin1().constData());
        edit->setFont(QFont(QStringLiteral("宋体")));
        edit->setDataSource(DataSourcePages.get());
        edit->setDataField(QLatin1String(field));
        // The ruler takes its font from the first of these editors, so the list must not be empty
        // when DBNUmberEditQm3Change gets that far.
        LayoutEdits.push_back(edit);
        layoutForm->addRow(QString::fromUtf8(caption), edit);
    }
    QmBtn3 = ui::CreateNamed<TQmBtn>(layoutPage, "QmBtn3", QStringLiteral("导出..."));
    QmBtn5 = ui::CreateNamed<TQmBtn>(layoutPage, "QmBtn5", QStringLiteral("导入..."));
    layoutForm->addRow(QmBtn3, QmBtn5);
    PageControl1->addTab(layoutPage, QStringLiteral("小票纸张设置"));
    QmBtnSetAll = ui::CreateNamed<TQmBtn>(this, "QmBtnSetAll", QStringLiteral("&E将设置应用到所有收银机"));
    column->insertWidget(1, QmBtnSetAll, 0, Qt::AlignLeft);
    // The room under the pages is the OK and Cancel buttons'.
    column->setContentsMargins(12, 12, 12, 52);

    RouteOkTo([this] { QmBtnOkClick(QmBtnOk); });
    connect(QmBtnCancel, &QPushButton::clicked, this, [this] { QmBtnCancelClick(QmBtnCancel); });
    QmBtnSetAll->OnClick = [this](QObject *s) { QmBtnSetAllClick(s); };
    QmBtn3->OnClick = [this](QObject *s) { QmBtn3Click(s); };
    QmBtn5->OnClick = [this](QObject *s) { QmBtn5Click(s); };
    connect(DBComboBoxQm6, qOverload<int>(&QComboBox::activated), this, [this](int) { DBComboBoxQm6Change(DBComboBoxQm6); });
    connect(DbComboCashboxType, qOverload<int>(&QComboBox::activated), this, [this](int) { DbComboCashboxTypeChange(DbComboCashboxType); });
    connect(DBComboBoxBillPageType, qOverload<int>(&QComboBox::activated), this, [this](int) {
        // The flag is up only during this call. DBComboBoxBillPageTypeChange does nothing without
        // it, so a call from elsewhere cannot put the defaults row into edit state.
        m_userPaperChange = true;
        DBComboBoxBillPageTypeChange(DBComboBoxBillPageType);
        m_userPaperChange = false;
    });
    // A layout record scrolled in or a width typed both change this text, and the ruler is drawn
    // again from the field.
    connect(DBNUmberEditQm3, &QLineEdit::textChanged, this, [this] { DBNUmberEditQm3Change(DBNUmberEditQm3); });
}

void TPosOptionSet::FormCreate(QObject *Sender)
{
    TQmDialogForm::FormCreate(Sender);
    QmBtnOk->setText(GetLangText(QStringLiteral("QmBtnSave")));
}

void TPosOptionSet::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // 2. the printers, where the account set keeps them
    const bool printers = GetSQLValue(QStringLiteral("SELECT dbo.ObjectExists('QmPrinter', 'U')"), {}, QString()).toBool();
    // An account set without the QmPrinter table hides the tab and leaves SQLPrinter closed, which
    // QmBtnOkClick allows for.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetPrinter), printers);
    if (printers)
        OpenSQL(QStringLiteral("Select * FROM QmPrinter Where HostName=:HostName"), {Session().Locale.ComputerName}, SQLPrinter);
    // 3.
    OpenSQL(QStringLiteral("Select * FROM PosPC Where PSName=:PSName"), {QStringLiteral("ALLMACHINESET")}, SqlPC);
    // 4. the methods, with an empty one so that none may be chosen
    OpenSQL(QStringLiteral("select * From Item_Fkfs"), {}, SqlFkfs);
    // The list is built again at each showing. Text and key are the same here, so the method's
    // name is what gets stored, and the empty first entry stores no method.
    if (auto *methods = findChild<TDBComboBoxQm *>(QStringLiteral("DBComboBoxDePosFkfs"))) {
        methods->clear();
        methods->KeyItems.clear();
        methods->addItem(QString());
        methods->KeyItems << QString();
        for (SqlFkfs->First(); !SqlFkfs->Eof(); SqlFkfs->Next()) {
            methods->addItem(trimmed(SqlFkfs, "ItemName"));
            methods->KeyItems << trimmed(SqlFkfs, "ItemName");
        }
    }
    // 5.
    const bool defaults = !SqlPC->IsEmpty();
    // Without the defaults row there is nothing to edit or copy: the two global pages and the
    // button for all registers are hidden and saving is disabled. Indexes 0 and 1 are still those
    // pages, as the later tabs were added behind them.
    for (int i = 0; i < 2; ++i)
        PageControl1->setTabVisible(i, defaults);
    QmBtnSetAll->setVisible(defaults);
    QmBtnOk->setEnabled(defaults);
    PageControl1->setCurrentIndex(0);
    // 6.
    DBComboBoxQm6->setCurrentIndex(0);
    // Called by hand because activated is sent only for a choice made by the user, not by
    // setCurrentIndex.
    DBComboBoxQm6Change(DBComboBoxQm6);
    ComboReceiptPrinter->clear();
    ComboReceiptPrinter->addItem(QString());
    ComboReceiptPrinter->addItems(InstalledPrinters ? InstalledPrinters() : report::printerNames());
    // Set last, as filling the list changes the edit text. A saved printer that is no longer
    // installed still shows, since the text need not be in the list.
    ComboReceiptPrinter->setEditText(LocalIni ? LocalIni->readString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter")) : QString());
}

void TPosOptionSet::DBComboBoxQm6Change(QObject *)
{
    TDataSetQm *p = pages();
    if (!p)
        return;
    // Opened at first need and left open; the shared data set may already be open from elsewhere.
    if (!p->Active())
        p->Open();
    DataSourcePages->setDataSet(p);
    // For the second paper type this reads "BillPageType=582". The filter narrows what the layout
    // editors, the export and the import see to that type.
    p->setFilter(QStringLiteral("BillPageType=") + DBComboBoxQm6->currentText());
    p->setFiltered(true);
    p->First();
    DBNUmberEditQm3Change(DBNUmberEditQm3);
}

// A ruler of the line's width, its last digit per column, above the layout.
void TPosOptionSet::DBNUmberEditQm3Change(QObject *)
{
    TDataSetQm *p = pages();
    fields::Int chars{"LineCharNum"};
    if (p)
        chars.bind(*p);
    // With no layout for the paper, or no width entered, the ruler keeps its last state.
    if (!p || !p->Active() || p->IsEmpty() || chars.isNull())
        return;
    const int width = chars.integer();
    QString ruler;
    // Starts at 0 and includes the width itself: a width of 32 gives 33 digits, from 0 up to a
    // final 2.
    for (int i = 0; i <= width; ++i)
        ruler += QChar(u'0' + i % 10);
    // The ruler uses the editors' own font, so its digits keep the same spacing as text of that
    // font in the lines below.
    QFont font = LayoutEdits.front()->font();
    font.setUnderline(true);
    QmLabelRuler->setFont(font);
    QmLabelRuler->setText(ruler);
    // The 8 pixels are room beyond the text; all layout editors get this one width, so their ends
    // line up with the ruler.
    const int pixels = QFontMetrics(font).horizontalAdvance(ruler) + 8;
    for (TDBEditQm *e : LayoutEdits)
        e->setFixedWidth(pixels);
}

void TPosOptionSet::DBComboBoxBillPageTypeChange(QObject *)
{
    if (!m_userPaperChange)
        return;
    // Only a row being browsed is put into edit state; one already being edited is left as it is.
    if (SqlPC->State() == db::DataSetState::Browse)
        SqlPC->Edit();
    TDataSetQm *p = pages();
    fields::Int chars{"LineCharNum"};
    if (p)
        chars.bind(*p);
    // Only a width of 0 is filled in, so a width someone entered is kept. The first paper type
    // gets 32 characters, the other three get 40.
    if (p && p->Active() && !p->IsEmpty() && chars.integer() == 0) {
        p->Edit();
        chars.set(DBComboBoxBillPageType->currentIndex() == 0 ? 32 : 40);
        p->Post();
    }
}

QStringList TPosOptionSet::CashBoxCommands(int type)
{
    // The type is the position in the CashBoxType list of kSettings, so the cases must move with
    // that list. Position 0, no cash box, and -1, nothing chosen, offer no commands.
    switch (type) {
    case 1: return {QStringLiteral("27-112-0-50-250"), QStringLiteral("27-112-0-60-255"), QStringLiteral("27-112-07")};
    case 2: return {QStringLiteral("Open.com"), QStringLiteral("Open.exe")};
    case 3: return {QStringLiteral("2-77")};
    default: return {};
    }
}

void TPosOptionSet::DbComboCashboxTypeChange(QObject *)
{
    // Kept because clearing and refilling the box replaces its text. The old command is put back
    // even if it is not among those of the new type, so it stays until the user picks another.
    const QString typed = DBComboBoxCashBoxCommand->currentText();
    DBComboBoxCashBoxCommand->clear();
    DBComboBoxCashBoxCommand->addItems(CashBoxCommands(DbComboCashboxType->currentIndex()));
    DBComboBoxCashBoxCommand->setEditText(typed);
}

QStringList TPosOptionSet::PrinterEntries(const QStringList &installed)
{
    QStringList out;
    for (int i = 0; i < installed.size(); ++i) {
        const QString &name = installed[i];
        // The XPS writer must match exactly, while a name containing "fax" in upper or lower case
        // is dropped.
        if (name == QLatin1String("Microsoft XPS Document Writer") || name.contains(QLatin1String("Fax"), Qt::CaseInsensitive))
            continue;
        out << name;
    }
    // Asks for the unfiltered list: a computer with only "Fax" still gets "Default", one with no
    // printer at all gets nothing.
    if (!installed.isEmpty())
        out.prepend(QStringLiteral("Default"));
    return out;
}

void TPosOptionSet::SQLPrinterAfterOpen(db::DataSet &)
{
    // Bound first, since the steps below read and write the rows through these fields.
    Printers.Bind(*SQLPrinter);
    // 1.
    GridEx().InitGridColumns(DBGridPrinter);
    // 2.-4.
    const QStringList entries = PrinterEntries(InstalledPrinters ? InstalledPrinters() : report::printerNames());
    SQLPrinter->First();
    // Drops the rows of printers no longer installed. Deleting already brings up the following
    // row, so a Next after it would skip one.
    while (!SQLPrinter->Eof()) {
        if (!entries.contains(trimmed(Printers.PrinterName)))
            SQLPrinter->Delete();
        else
            SQLPrinter->Next();
    }
    grid::GridColumn *c = DBGridPrinter->FindColumnByField(QString(Printers.PrinterName.name()));
    for (const QString &entry : entries) {
        // The column may be missing from the grid; the missing rows are still added then.
        if (c) {
            c->pickList << entry;
            c->keyList << entry;
        }
        // A printer that already has its row keeps the settings stored there.
        if (SQLPrinter->Locate(QString(Printers.PrinterName.name()), db::Variant(entry)))
            continue;
        SQLPrinter->Append();
        Printers.HostName.set(Session().Locale.ComputerName);
        Printers.PrinterName.set(entry);
        // Only the "Default" entry starts with one copy; for the other new printers no count is
        // set here.
        if (entry == QLatin1String("Default"))
            Printers.PrintCount.set(1);
        SQLPrinter->Post();
    }
    // 5.
    SQLPrinter->First();
}

void TPosOptionSet::QmBtnOkClick(QObject *)
{
    // The receipt printer belongs to this machine, so it goes to the local settings file and not
    // into the defaults row that all registers share.
    if (LocalIni)
        LocalIni->writeString(QStringLiteral("Local"), QStringLiteral("ReceiptPrinter"), ComboReceiptPrinter->currentText().trimmed());
    // Open only if FormShow found the QmPrinter table.
    if (SQLPrinter->Active())
        SQLPrinter->ApplyUpdatesEx();
    SqlPC->ApplyUpdatesEx();
    if (TDataSetQm *p = pages(); p && p->Active()) {
        // The filter comes off first, so that layouts edited under another paper type are in view
        // when the changes are applied. After the refresh, DBComboBoxQm6Change sets it again for
        // the type on screen.
        p->setFiltered(false);
        p->ApplyUpdatesEx();
        p->Refresh();
        DBComboBoxQm6Change(DBComboBoxQm6);
    }
    // The receipts printed from now on read the defaults as saved.
    if (TDataSetQm *defaults = TSharedLists().RegisterOptions())
        defaults->Close();
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {windowTitle()}, ui::MB_ICONINFORMATION);
}

void TPosOptionSet::QmBtnCancelClick(QObject *)
{
    // Takes the filter off the shared data set, so its other users see the layouts of all paper
    // types again.
    if (TDataSetQm *p = pages(); p && p->Active())
        p->setFiltered(false);
}

// Every register takes the defaults, bar its own name, machine, warehouse and keys.
void TPosOptionSet::QmBtnSetAllClick(QObject *Sender)
{
    // Saves the window first, so the registers receive the same values that are stored as
    // defaults.
    QmBtnOkClick(Sender);
    TDataSetQm registers(nullptr, QStringLiteral("Registers"));
    registers.setQmAlias(QStringLiteral("PosPc"));
    // The defaults row itself is left out, as it is the source of the copy.
    OpenSQL(QStringLiteral("Select * From POSPc Where PSName<>'ALLMACHINESET'"), {}, &registers);
    for (registers.First(); !registers.Eof(); registers.Next()) {
        registers.Edit();
        for (int i = 0; i < SqlPC->FieldCount(); ++i) {
            // Fields are paired by name, so the two data sets may differ in columns: one the
            // registers lack, or one that is read-only there, is passed over.
            const db::Field &from = SqlPC->fieldAt(i);
            db::Field *to = registers.FindField(from.fieldName());
            if (!to || to->readOnly() || neverCopied(from.fieldName()))
                continue;
            to->setValue(from.value());
        }
        registers.Post();
    }
    // Applied once after the loop, so the changed registers go out together and not row by row.
    registers.ApplyUpdatesEx();
}

void TPosOptionSet::QmBtn3Click(QObject *)
{
    QString file = LayoutFileDialog ? LayoutFileDialog(true)
                                    : QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Text Files (*.txt)"));
    if (file.isEmpty())
        return;
    // The test ignores case: "layout.TXT" stays as it is, "layout" becomes "layout.txt".
    if (!file.endsWith(QLatin1String(".Txt"), Qt::CaseInsensitive))
        file += QStringLiteral(".txt");
    TDataSetQm *p = pages();
    QFile out(file);
    if (!p || !out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream text(&out);
    // One field per line, without names, so a file is understood by its line order alone. The rows
    // come from the layout of the paper type selected at the moment.
    for (const char *line : kLayoutLines)
        text << p->FieldByName(QLatin1String(line)).asString() << '\n';
}

void TPosOptionSet::QmBtn5Click(QObject *)
{
    const QString file = LayoutFileDialog ? LayoutFileDialog(false)
                                          : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Text Files (*.txt)"));
    QFile in(file);
    TDataSetQm *p = pages();
    // Everything is checked before the record is edited, so a cancelled dialog or an unreadable
    // file changes nothing.
    if (file.isEmpty() || !p || !p->Active() || p->IsEmpty() || !in.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QStringList lines = QString::fromUtf8(in.readAll()).split(u'\n');
    p->Edit();
    // A short file leaves the remaining fields untouched and surplus lines are ignored. An
    // exported file ends with a line break, so its eight lines split into nine parts, and the
    // empty ninth is not used.
    for (int i = 0; i < int(std::size(kLayoutLines)) && i < lines.size(); ++i)
        p->FieldByName(QLatin1String(kLayoutLines[i])).setValue(QString(lines[i]).remove(u'\r'));
    // Posts into the data set only; the imported layout reaches the server when the window is
    // saved.
    p->Post();
}
