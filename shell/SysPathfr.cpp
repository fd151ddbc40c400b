#include "shell/SysPathfr.h"

#include "components/ImageBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

struct TPage
{
    const char *Name;     // the page's name without "TabSheet"
    const char *Caption;
};

const TPage kPages[] = {
    {"Main", "业务管理"}, {"Inv", "库存管理"}, {"PDMach", "生产管理"}, {"Base", "基本资料"}, {"Set", "系统维护"},
};

// Page, caption and the main-window command of each picture button.
struct TCommandButton
{
    const char *Page;
    const char *Caption;
    const char *Alias;
};

const TCommandButton kButtons[] = {
    {"Main", "采购进货单", "NBillJH"}, {"Main", "采购退货单", "NBillJHTH"}, {"Main", "销售出货单", "NBillXS"},
    {"Main", "销售退货单", "NBillXSTH"}, {"Main", "采购订单", "NBillJHOrder"}, {"Main", "销售订单", "NBillXSOrder"},
    {"Main", "采购付款单", "NBillJHPay"}, {"Main", "销售收款单", "NBillXSPay"}, {"Main", "其它支出", "NBillPayOther"},
    {"Main", "其它收入", "NBillEarnOther"}, {"Main", "供应商", "NItem_Gysdan"}, {"Main", "现有库存", "NQyInventoryMx"},
    {"Main", "条码打印", "NBillJHPrint"}, {"Main", "仓库调拨单", "NBillZC"}, {"Main", "员工", "NItem_Rydan"},
    {"Main", "货品资料", "NItem_Hpdan"}, {"Main", "客户", "NItem_Khdan"}, {"Main", "文件管理", "NQmFileEx"},
    {"Inv", "退料单", "NBillDrawReHp"}, {"Inv", "领料单", "NBillDrawHp"}, {"Inv", "盘点单", "NBillPdBill"},
    {"Inv", "组装单", "NBillZZ"}, {"Inv", "拆分单", "NBillCF"}, {"Inv", "仓库调拨单", "NBillZC"},
    {"Inv", "报损单", "NBillDiscard"}, {"Inv", "条码打印", "NBillJHPrint"}, {"Inv", "盘点控制台", "NPDBillCon"},
    {"PDMach", "委外验收单", "NBillCsMachStock"}, {"PDMach", "验收入库单", "NBillPdMachStock"},
    {"PDMach", "领料单", "NBillDrawHp"}, {"PDMach", "委外加工单", "NBillCsMachining"},
    {"PDMach", "物料清单", "NBillHpListStru"}, {"PDMach", "生产计划单", "NBillCsMachProject"},
    {"PDMach", "生产任务单", "NBillPdMachining"},
    {"Base", "供应商类别", "NGysType"}, {"Base", "供应商资料  ", "NItem_Gysdan"}, {"Base", "客户资料  ", "NItem_Khdan"},
    {"Base", "客户类别", "NKhType"}, {"Base", "货品类别", "NHPType"}, {"Base", "货品资料  ", "NITEM_HPDAN"},
    {"Base", "资料导入", "NSysImportData"}, {"Base", "人员资料  ", "NItem_Rydan"}, {"Base", "期初应付", "NItem_GysdanQc"},
    {"Base", "期初应收", "NItem_KhdanQc"}, {"Base", "期初库存", "NVInventoryQc"}, {"Base", "优惠券", "NQmCoupon"},
    {"Base", "设置仓库", "NCktype"}, {"Base", "货品名称", "NItem_Hpmc"}, {"Base", "区域资料  ", "NAreatype"},
    {"Base", "品牌资料", "NItem_HpBrand"},
    {"Set", "帐套选项", "NAccountOption"}, {"Set", "数据高级管理", "NDataAdv"}, {"Set", "权限管理", "NsysUserManger"},
    {"Set", "系统日志", "NITEM_SysLog"},
};

QString text(const QVariantMap &row, const QString &column)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    return {};
}

} // namespace

TSysPath::TSysPath(QWidget *owner)
    : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    setObjectName(QStringLiteral("SysPath"));
    setWindowTitle(QStringLiteral("  导航  "));
}

void TSysPath::SetupUi()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QmPanelLeft = ui::CreateNamed<QWidget>(this, "QmPanelLeft");
    QmPanelLeft->setFixedWidth(130);
    auto *left = new QVBoxLayout(QmPanelLeft);
    PageControl1 = ui::CreateNamed<QStackedWidget>(this, "PageControl1");
    for (const TPage &p : kPages) {
        auto *button = new TImageBtn(QmPanelLeft);
        button->setObjectName(QStringLiteral("ImgBtn") + QString::fromLatin1(p.Name));
        button->SetCaption(QString::fromUtf8(p.Caption));
        // Page buttons keep their height when the selected one turns bold.
        button->setFixedHeight(30);
        left->addWidget(button);
        auto *page = new QWidget(PageControl1);
        page->setObjectName(QStringLiteral("TabSheet") + QString::fromLatin1(p.Name));
        page->setWindowTitle(QString::fromUtf8(p.Caption));
        new QGridLayout(page);
        PageControl1->addWidget(page);
    }
    left->addStretch();
    QHash<QString, int> placed;
    int n = 0;
    for (const TCommandButton &b : kButtons) {
        auto *page = ui::FindChildByName<QWidget>(PageControl1, QStringLiteral("TabSheet") + QString::fromLatin1(b.Page));
        auto *button = new TImageBtn(page);
        button->setObjectName(QStringLiteral("ImageBtn") + QString::number(++n));
        button->SetCaption(QString::fromUtf8(b.Caption));
        button->QmAlias = QString::fromLatin1(b.Alias);
        const int at = placed[QString::fromLatin1(b.Page)]++;
        static_cast<QGridLayout *>(page->layout())->addWidget(button, at / 4, at % 4);
    }
    // The command buttons stay together at the top of their page.
    for (int i = 0; i < PageControl1->count(); ++i) {
        auto *grid = static_cast<QGridLayout *>(PageControl1->widget(i)->layout());
        grid->setRowStretch(grid->rowCount(), 1);
    }
    QmPanelRight = ui::CreateNamed<QWidget>(this, "QmPanelRight");
    QmPanelRight->setFixedWidth(280);
    auto *right = new QVBoxLayout(QmPanelRight);
    DBComboBoxReport = ui::CreateNamed<QComboBox>(QmPanelRight, "DBComboBoxReport");
    DBComboBoxReport->setMaxVisibleItems(14);
    DBGridRpt = ui::CreateNamed<QListWidget>(QmPanelRight, "DBGridRpt");
    right->addWidget(DBComboBoxReport);
    right->addWidget(DBGridRpt, 1);
    layout->addWidget(QmPanelLeft);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(QmPanelRight);
    connect(DBGridRpt, &QListWidget::itemClicked, this, &TSysPath::DBGridRptCellClick);
}

void TSysPath::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    // The report box reacts only once the desktop is shown.
    m_changeAttached = false;
    InitImageBtn();
}

void TSysPath::FormShow(QObject *Sender)
{
    TQmForm::FormShow(Sender);
    if (!m_changeAttached) {
        m_changeAttached = true;
        connect(DBComboBoxReport, &QComboBox::currentIndexChanged, this, &TSysPath::DBComboBoxReportChange);
    }
    auto *business = ui::FindChildByName<TImageBtn>(this, QStringLiteral("ImgBtnMain"));
    if (business && !business->isHidden())
        ImgBtnMainClick(business);
}

void TSysPath::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    Action = caNone;
}

void TSysPath::InitImageBtn()
{
    // A user restricted to an organisation gets no pages.
    if (QmApplication && QmApplication->RgCkType > 0)
        for (TImageBtn *b : QmPanelLeft->findChildren<TImageBtn *>())
            delete b;
    for (TImageBtn *b : QmPanelLeft->findChildren<TImageBtn *>()) {
        if (!b->property("bound").toBool()) {
            b->setProperty("bound", true);
            connect(b, &QAbstractButton::clicked, this, [this, b] { ImgBtnMainClick(b); });
        }
    }
    ActiveImgBtn = nullptr;
    QWidget *main = ApplicationMainForm();
    for (TImageBtn *b : PageControl1->findChildren<TImageBtn *>()) {
        if (b->QmAlias.isEmpty() || b->property("bound").toBool())
            continue;
        b->HotTrack = true;
        b->setProperty("bound", true);
        if (auto *item = main ? ui::FindChildByName<QAction>(main, b->QmAlias) : nullptr) {
            b->setToolTip(item->text());
            b->setVisible(item->isVisible());
        }
        if (MyLocale.LangID == 1033 && b->width() < 110)
            b->setMinimumWidth(110);
        connect(b, &QAbstractButton::clicked, this, [this, b] { ImageBtnClick(b); });
    }
}

QWidget *TSysPath::PageOf(const TImageBtn *button) const
{
    QString name = button->objectName();
    name.replace(QStringLiteral("ImgBtn"), QStringLiteral("TabSheet"), Qt::CaseInsensitive);
    return ui::FindChildByName<QWidget>(PageControl1, name);
}

void TSysPath::ImgBtnMainClick(TImageBtn *button)
{
    if (ActiveImgBtn) {
        QFont f = ActiveImgBtn->font();
        f.setBold(false);
        ActiveImgBtn->setFont(f);
    }
    ActiveImgBtn = button;
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    QWidget *page = PageOf(button);
    if (!page)
        return;
    const QString name = page->objectName();
    if (name != QLatin1String("TabSheetSet") && name != QLatin1String("TabSheetBase")) {
        const QString key = name == QLatin1String("TabSheetInv")      ? QStringLiteral("005NReport-031NInven-")
                            : name == QLatin1String("TabSheetPDMach") ? QStringLiteral("005NReport-048MMachRpt-")
                                                                       : QString();
        const int index = DBComboBoxReport->findData(key);
        DBComboBoxReport->setCurrentIndex(index < 0 ? 0 : index);
    }
    PageControl1->setCurrentWidget(page);
}

void TSysPath::ImageBtnClick(TImageBtn *button)
{
    QWidget *main = ApplicationMainForm();
    if (auto *item = main ? ui::FindChildByName<QAction>(main, button->QmAlias) : nullptr)
        item->trigger();
}

void TSysPath::SetModuleRows(QList<QVariantMap> rows)
{
    m_rows = std::move(rows);
    DBComboBoxReportChange();
}

void TSysPath::DBComboBoxReportChange()
{
    const QString key = DBComboBoxReport->currentData().toString();
    m_shown.clear();
    DBGridRpt->clear();
    for (const QVariantMap &row : m_rows) {
        const bool in = key.isEmpty() ? IsTrueText(text(row, QStringLiteral("IsNaviRptShow")))
                                      : text(row, QStringLiteral("Key_")).startsWith(key)
                                            && text(row, QStringLiteral("Parent")) != QLatin1String("005NReport-");
        if (!in)
            continue;
        m_shown << row;
        const QString caption = text(row, QStringLiteral("Text"));
        DBGridRpt->addItem(caption == QLatin1String("-") ? QString() : caption);
    }
}

void TSysPath::DBGridRptCellClick(QListWidgetItem *item)
{
    const int row = DBGridRpt->row(item);
    if (row < 0 || row >= m_shown.size())
        return;
    const QString key = text(m_shown.at(row), QStringLiteral("Key_"));
    if (text(m_shown.at(row), QStringLiteral("Text")) == QLatin1String("-") || key.isEmpty())
        return;
    const QStringList parts = key.split(u'-');
    const QString name = parts.size() < 2 ? QString() : parts.at(parts.size() - 2).mid(3);
    QWidget *main = ApplicationMainForm();
    if (auto *action = main && !name.isEmpty() ? ui::FindChildByName<QAction>(main, name) : nullptr)
        action->trigger();
    else
        ShowStatusText(QStringLiteral("没有找到关系的模块！"));
}
