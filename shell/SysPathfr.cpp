/*
 * Builds a navigation form with page buttons on the left, a stack of command-button pages in the
 * middle and a report list on the right. SetupUi creates the widgets from two static tables, and
 * InitImageBtn then wires the buttons, so it has to run after SetupUi. Neither the command buttons
 * nor the report list open anything themselves: they look up a QAction by object name in the main
 * form and trigger it. The report list is filtered from the rows given to SetModuleRows by the key
 * chosen in the combo box, and a page click may change that choice. The rows on display are kept
 * in m_shown, parallel to the list, so that a click can be traced back to its module.
 */
#include "shell/SysPathfr.h"

#include "components/buttons/ImageBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "shell/InfoMainRows.h"
#include "shell/LarkPictures.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QListWidget>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One entry makes both a left-hand button "ImgBtn" + Name and a page "TabSheet" + Name. PageOf
// relies on the two sharing this suffix.
struct TPage
{
    const char *Name;     // the page's name without "TabSheet"
    const char *Caption;
};

// The order here is the order of the buttons from top to bottom. The names are also matched as
// literals further down ("Base" for the panel layout, "Inv" and "PDMach" for the report key), so a
// renamed entry has to be changed there too.
const TPage kPages[] = {
    {"Main", "业务管理"}, {"Inv", "库存管理"}, {"PDMach", "生产管理"}, {"Base", "基本资料"}, {"Set", "系统维护"},
};

// Page, caption and the main-window command of each picture button.
struct TCommandButton
{
    // Must be a Name from kPages, because SetupUi finds the parent page by it.
    const char *Page;
    const char *Caption;
    // Object name of the QAction in the main form that the button triggers; its tooltip and
    // visibility come from that action as well.
    const char *Alias;
    int Panel = 0;  // the basic-data page's panel (1 to 3)
};

// Order matters: buttons fill their page or panel row by row in table order, and the object names
// "ImageBtn1", "ImageBtn2" and so on are counted over the whole table, so an inserted row renames
// the buttons after it. Rows for "Base" need a Panel from 1 to 3, since that page itself has a box
// layout and not the grid SetupUi casts to. An alias may appear on several pages, as NBillZC does.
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
    {"Base", "供应商类别", "NGysType", 1}, {"Base", "供应商资料  ", "NItem_Gysdan", 2}, {"Base", "客户资料  ", "NItem_Khdan", 2},
    {"Base", "客户类别", "NKhType", 1}, {"Base", "货品类别", "NHPType", 1}, {"Base", "货品资料  ", "NITEM_HPDAN", 2},
    {"Base", "资料导入", "NSysImportData", 2}, {"Base", "人员资料  ", "NItem_Rydan", 2}, {"Base", "期初应付", "NItem_GysdanQc", 3},
    {"Base", "期初应收", "NItem_KhdanQc", 3}, {"Base", "期初库存", "NVInventoryQc", 3}, {"Base", "优惠券", "NQmCoupon", 3},
    {"Base", "设置仓库", "NCktype", 1}, {"Base", "货品名称", "NItem_Hpmc", 1}, {"Base", "区域资料  ", "NAreatype", 1},
    {"Base", "品牌资料", "NItem_HpBrand", 1},
    {"Set", "帐套选项", "NAccountOption"}, {"Set", "数据高级管理", "NDataAdv"}, {"Set", "权限管理", "NsysUserManger"},
    {"Set", "系统日志", "NITEM_SysLog"},
};

// Each page draws its glyphs in a colour of its own.
QColor pageColor(const char *page)
{
    // Built once, on the first call. An unknown page name gets the same colour as "Main".
    static const QHash<QString, QColor> colors{{QStringLiteral("Main"), QColor(0x1c, 0x5d, 0xa8)},
                                               {QStringLiteral("Inv"), QColor(0x2e, 0x7d, 0x32)},
                                               {QStringLiteral("PDMach"), QColor(0xb2, 0x5d, 0x12)},
                                               {QStringLiteral("Base"), QColor(0x6a, 0x3d, 0x9a)},
                                               {QStringLiteral("Set"), QColor(0x45, 0x5a, 0x64)}};
    return colors.value(QString::fromLatin1(page), QColor(0x1c, 0x5d, 0xa8));
}

// The arrow between two panels of the basic-data page.
QPixmap arrowPicture()
{
    QPixmap pixmap(48, 32);
    // A new QPixmap holds undefined pixels, so it is cleared before painting; transparent lets the
    // page show around the arrow.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(pageColor("Base"));
    // A shaft from x 2 to 30 and a head with its tip at (46, 16), mirrored about y = 16, the
    // middle of the 32-pixel height.
    const QPointF shape[] = {{2, 11}, {30, 11}, {30, 2}, {46, 16}, {30, 30}, {30, 21}, {2, 21}};
    p.drawPolygon(shape, 7);
    return pixmap;
}

using infomain::text;

} // namespace

// Sets only the form's properties; the child widgets do not exist until SetupUi has run.
TSysPath::TSysPath(QWidget *owner)
    : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    setObjectName(QStringLiteral("SysPath"));
    setWindowTitle(QStringLiteral("  导航  "));
}

// The steps depend on each other: pages first, then the basic-data panels inside their page, then
// the command buttons, which look up their page or panel by object name. The result of that lookup
// is used unchecked, so the names in the tables and in buildBasePanels must agree.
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
        if (QLatin1String(p.Name) == QLatin1String("Base"))
            new QHBoxLayout(page);
        else
            new QGridLayout(page);
        PageControl1->addWidget(page);
    }
    left->addStretch();
    // Has to come before the button loop, which places the "Base" buttons into the panels made
    // here.
    buildBasePanels();
    // Number of buttons already placed per grid, keyed by page name or, for the panels, "Base1" to
    // "Base3". A missing key starts at 0.
    QHash<QString, int> placed;
    int n = 0;
    for (const TCommandButton &b : kButtons) {
        // The basic-data page puts its buttons in its three panels, in the
        // order of the work: categories, then the lists, then the opening balances.
        QWidget *holder = b.Panel ? ui::FindChildByName<QWidget>(PageControl1, QStringLiteral("QmPanelBase") + QString::number(b.Panel))
                                  : ui::FindChildByName<QWidget>(PageControl1, QStringLiteral("TabSheet") + QString::fromLatin1(b.Page));
        auto *button = new TImageBtn(holder);
        button->setObjectName(QStringLiteral("ImageBtn") + QString::number(++n));
        button->SetCaption(QString::fromUtf8(b.Caption));
        button->QmAlias = QString::fromLatin1(b.Alias);
        button->SetGlyph(DesktopGlyph(DesktopGlyphOf(button->QmAlias), pageColor(b.Page)));
        button->SetLayout(blGlyphTop);
        // A fixed size: buttons never overlap, whatever the window's size.
        button->setFixedSize(104, 72);
        const QString key = b.Panel ? QStringLiteral("Base") + QString::number(b.Panel) : QString::fromLatin1(b.Page);
        // Takes the next free cell. With 4 columns the sixth button of a page has at = 5 and lands
        // in row 1, column 1; in a 2-column panel it lands in row 2, column 1.
        const int at = placed[key]++;
        const int columns = b.Panel ? 2 : 4;
        static_cast<QGridLayout *>(holder->layout())->addWidget(button, at / columns, at % columns);
    }
    // The command buttons stay together at the top left of their page.
    for (int i = 0; i < PageControl1->count(); ++i) {
        // The cast yields null for the basic-data page, whose box layout gets its own stretch in
        // buildBasePanels.
        if (auto *grid = qobject_cast<QGridLayout *>(PageControl1->widget(i)->layout())) {
            // rowCount() and columnCount() are one past the last used index, so the stretch goes
            // to an empty row and column that soak up the spare room.
            grid->setRowStretch(grid->rowCount(), 1);
            grid->setColumnStretch(grid->columnCount(), 1);
        }
    }
    QmPanelRight = ui::CreateNamed<QWidget>(this, "QmPanelRight");
    QmPanelRight->setFixedWidth(280);
    auto *right = new QVBoxLayout(QmPanelRight);
    DBComboBoxReport = ui::CreateNamed<QComboBox>(QmPanelRight, "DBComboBoxReport");
    DBComboBoxReport->setMaxVisibleItems(14);
    DBGridRpt = ui::CreateNamed<QListWidget>(QmPanelRight, "DBGridRpt");
    right->addWidget(DBComboBoxReport);
    right->addWidget(DBGridRpt, 1);
    // A window smaller than its page scrolls the page: the buttons keep
    // their size and place and never run into each other.
    auto *pages = ui::CreateNamed<QScrollArea>(this, "ScrollBoxPages");
    pages->setFrameShape(QFrame::NoFrame);
    pages->setWidgetResizable(true);
    // The scroll area takes over the stack as its child. Being resizable, it lets the stack grow
    // with the window and shows scroll bars once the stack's minimum size no longer fits.
    pages->setWidget(PageControl1);
    // The pages scroll by the size of the page shown, not of the largest one.
    const auto fitToCurrent = [this] {
        for (int i = 0; i < PageControl1->count(); ++i) {
            // A page with the Ignored policy adds nothing to the stack's size hint, so the shown
            // page alone decides it.
            const auto policy = i == PageControl1->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            PageControl1->widget(i)->setSizePolicy(policy, policy);
        }
        PageControl1->updateGeometry();
    };
    // Run once by hand, because currentChanged reports later switches only and the first page is
    // already current.
    fitToCurrent();
    connect(PageControl1, &QStackedWidget::currentChanged, this, fitToCurrent);
    layout->addWidget(QmPanelLeft);
    layout->addWidget(pages, 1);
    layout->addWidget(QmPanelRight);
    connect(DBGridRpt, &QListWidget::itemClicked, this, &TSysPath::DBGridRptCellClick);
    // The clerk who reached the list by Tab and the arrows opens the report
    // with Enter, as a click would.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *open = new QShortcut(QKeySequence(key), DBGridRpt);
        // Limits the shortcut to the time the list itself has the focus, so Enter in the combo box
        // or on a button is not caught. Key_Return is the main key and Key_Enter the one on the
        // keypad.
        open->setContext(Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            if (QListWidgetItem *item = DBGridRpt->currentItem())
                DBGridRptCellClick(item);
        });
    }
}

// Lays out panel, arrow, panel, arrow, panel from left to right and leaves the panels empty for
// SetupUi to fill. The page must already exist with its QHBoxLayout, as the cast is not checked.
void TSysPath::buildBasePanels()
{
    QWidget *page = ui::FindChildByName<QWidget>(PageControl1, QStringLiteral("TabSheetBase"));
    auto *row = static_cast<QHBoxLayout *>(page->layout());
    for (int i = 1; i <= 3; ++i) {
        auto *panel = new QWidget(page);
        panel->setObjectName(QStringLiteral("QmPanelBase") + QString::number(i));
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        row->addWidget(panel, 0, Qt::AlignTop);
        if (i < 3) {
            auto *arrow = new QLabel(page);
            arrow->setObjectName(QStringLiteral("ImageArrow") + QString::number(i));
            arrow->setPixmap(arrowPicture());
            row->addWidget(arrow, 0, Qt::AlignTop);
        }
    }
    // Takes up the spare width on the right, so the panels stay packed at the left margin.
    row->addStretch(1);
    TabSheetBaseResize();
}

void TSysPath::TabSheetBaseResize()
{
    QWidget *page = ui::FindChildByName<QWidget>(PageControl1, QStringLiteral("TabSheetBase"));
    auto *row = page ? qobject_cast<QHBoxLayout *>(page->layout()) : nullptr;
    if (!row)
        return;
    // The panels stand halfway down the room the first one leaves (at most
    // 72 pixels), centred across a wide page with gaps of 24 pixels; the
    // arrows sit 100 pixels below their top.
    row->setSpacing(page->width() > 884 ? 24 : 4);
    // A page 800 pixels wide gets a left margin of (800 - 720) / 2 = 40; from 848 pixels on it
    // stays at 64.
    const int left = page->width() < 721 ? 4 : std::min(64, (page->width() - 720) / 2);
    const QWidget *first = ui::FindChildByName<QWidget>(page, QStringLiteral("QmPanelBase1"));
    // The height left below the first panel. A page 600 high with a panel hint of 500 leaves 100,
    // giving a top margin of 50; with 8 or less, or a negative value on a low page, the margin is
    // 4.
    const int room = first ? page->height() - first->sizeHint().height() : 0;
    row->setContentsMargins(left, room > 8 ? std::min(72, room / 2) : 4, 4, 4);
    for (int i = 1; i <= 2; ++i)
        if (auto *arrow = ui::FindChildByName<QWidget>(page, QStringLiteral("ImageArrow") + QString::number(i)))
            arrow->setContentsMargins(0, 100, 0, 0);
}

void TSysPath::resizeEvent(QResizeEvent *event)
{
    TQmForm::resizeEvent(event);
    // The margins and gaps are computed from the page's current size, so they have to be worked
    // out again after a resize.
    TabSheetBaseResize();
}

// Can be called before SetupUi has made the combo box, hence the null check after the base call.
// It rewrites the combo texts in place and then refills the list, so both follow a change of
// language.
void TSysPath::SetControlFont(QWidget *Sender)
{
    TQmForm::SetControlFont(Sender);
    // The report panel's texts are the module table's, in the session's language.
    if (!DBComboBoxReport)
        return;
    // Keeps the box silent while its entries are renamed; the list is refreshed once, by the
    // direct call at the end.
    const QSignalBlocker block(DBComboBoxReport);
    for (int i = 0; i < DBComboBoxReport->count(); ++i) {
        const QString key = DBComboBoxReport->itemData(i).toString();
        // The entry with an empty key stands for the favourites and has no module row to take its
        // text from.
        if (key.isEmpty()) {
            DBComboBoxReport->setItemText(i, GetLangText(QStringLiteral("InfoMain_ReportFav")));
            continue;
        }
        // Keeps what stands before the first dot and replaces the rest: "3.Old" becomes "3.New".
        // An entry whose key matches no row keeps its text.
        for (const QVariantMap &row : m_rows)
            if (text(row, QStringLiteral("Key_")) == key)
                DBComboBoxReport->setItemText(i, DBComboBoxReport->itemText(i).section(u'.', 0, 0) + u'.'
                                                     + infomain::moduleText(row));
    }
    DBComboBoxReportChange();
}

// InitImageBtn looks for the buttons SetupUi made, so they must exist by now.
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
    // The flag keeps a second show from connecting again, which would refill the list twice per
    // change. The connection is made before the page click below, so a change of report choice
    // caused by that click already reaches the list.
    if (!m_changeAttached) {
        m_changeAttached = true;
        connect(DBComboBoxReport, &QComboBox::currentIndexChanged, this, &TSysPath::DBComboBoxReportChange);
    }
    // Null when InitImageBtn has deleted the page buttons; then no page is selected here.
    auto *business = ui::FindChildByName<TImageBtn>(this, QStringLiteral("ImgBtnMain"));
    if (business && !business->isHidden())
        ImgBtnMainClick(business);
}

void TSysPath::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    // Set after the base call so that it overrides whatever action was chosen there: a close
    // request leaves the form as it is.
    Action = caNone;
}

// May run more than once: the "bound" property marks buttons already connected, since a second
// connection would make one click act twice. For command buttons the mark also means that tooltip
// and visibility are read from the action once, at the first binding.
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
    // The button it pointed to may just have been deleted, and ImgBtnMainClick would otherwise
    // touch its font.
    ActiveImgBtn = nullptr;
    QWidget *main = ApplicationMainForm();
    for (TImageBtn *b : PageControl1->findChildren<TImageBtn *>()) {
        if (b->QmAlias.isEmpty() || b->property("bound").toBool())
            continue;
        b->HotTrack = true;
        b->setProperty("bound", true);
        // Without a main form or a matching action the button stays visible with no tooltip from
        // here, and ImageBtnClick does nothing unless the action can be found by then.
        if (auto *item = main ? ui::FindChildByName<QAction>(main, b->QmAlias) : nullptr) {
            b->setToolTip(item->text());
            b->setVisible(item->isVisible());
        }
        if (MyLocale.LangID == 1033 && b->width() < 110)
            b->setMinimumWidth(110);
        connect(b, &QAbstractButton::clicked, this, [this, b] { ImageBtnClick(b); });
    }
}

// Maps a button to its page by name, for example "ImgBtnInv" to "TabSheetInv". The caller has to
// expect null.
QWidget *TSysPath::PageOf(const TImageBtn *button) const
{
    QString name = button->objectName();
    name.replace(QStringLiteral("ImgBtn"), QStringLiteral("TabSheet"), Qt::CaseInsensitive);
    return ui::FindChildByName<QWidget>(PageControl1, name);
}

// Moves the bold mark to the clicked button, presets the report choice and shows the page.
// Clicking the active button again is harmless: its bold is removed and set again.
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
        // The inventory and production pages preselect their own report group; others that show
        // the panel ask for the empty key, the favourites.
        const QString key = name == QLatin1String("TabSheetInv")      ? QStringLiteral("005NReport-031NInven-")
                            : name == QLatin1String("TabSheetPDMach") ? QStringLiteral("005NReport-048MMachRpt-")
                                                                       : QString();
        const int index = DBComboBoxReport->findData(key);
        // Falls back to the first entry when the key is not in the box. If the index does not
        // change, no signal is sent and the list stays as it is.
        DBComboBoxReport->setCurrentIndex(index < 0 ? 0 : index);
    }
    // The report panel stays with the pages it moved to: the basic-data and
    // system pages show without it.
    QmPanelRight->setVisible(name != QLatin1String("TabSheetSet") && name != QLatin1String("TabSheetBase"));
    PageControl1->setCurrentWidget(page);
}

void TSysPath::ImageBtnClick(TImageBtn *button)
{
    QWidget *main = ApplicationMainForm();
    if (auto *item = main ? ui::FindChildByName<QAction>(main, button->QmAlias) : nullptr)
        item->trigger();
}

// Replaces the module rows and refills the list at once, because the displayed rows and m_shown
// must come from the same set. The combo box and list must already exist.
void TSysPath::SetModuleRows(QList<QVariantMap> rows)
{
    m_rows = std::move(rows);
    DBComboBoxReportChange();
}

// Rebuilds the list and m_shown together, one entry in each per accepted row; DBGridRptCellClick
// uses the list index directly in m_shown.
void TSysPath::DBComboBoxReportChange()
{
    const QString key = DBComboBoxReport->currentData().toString();
    m_shown.clear();
    DBGridRpt->clear();
    for (const QVariantMap &row : m_rows) {
        // With the empty key, rows flagged IsNaviRptShow are taken. Otherwise the row's key must
        // begin with the chosen one, and rows whose Parent is "005NReport-" are left out even if
        // it does.
        const bool in = key.isEmpty() ? IsTrueText(text(row, QStringLiteral("IsNaviRptShow")))
                                      : text(row, QStringLiteral("Key_")).startsWith(key)
                                            && text(row, QStringLiteral("Parent")) != QLatin1String("005NReport-");
        if (!in)
            continue;
        m_shown << row;
        const QString caption = infomain::moduleText(row);
        // A separator row, with the text "-", still adds an empty item; skipping it would shift
        // the indexes against m_shown.
        DBGridRpt->addItem(text(row, QStringLiteral("Text")) == QLatin1String("-") ? QString() : caption);
    }
}

// Opens the module behind a list entry, for mouse clicks and the Enter shortcuts alike. Separators
// and rows without a key are ignored silently, while a key that leads to no action shows a status
// text.
void TSysPath::DBGridRptCellClick(QListWidgetItem *item)
{
    const int row = DBGridRpt->row(item);
    if (row < 0 || row >= m_shown.size())
        return;
    const QString key = text(m_shown.at(row), QStringLiteral("Key_"));
    if (text(m_shown.at(row), QStringLiteral("Text")) == QLatin1String("-") || key.isEmpty())
        return;
    const QStringList parts = key.split(u'-');
    // Keys end in "-", so the last part is empty and the one before it names the module; mid(3)
    // drops its three leading characters. "005NReport-031NInven-" splits into "005NReport",
    // "031NInven" and "", which gives "NInven". A key without any "-" gives an empty name.
    const QString name = parts.size() < 2 ? QString() : parts.at(parts.size() - 2).mid(3);
    QWidget *main = ApplicationMainForm();
    if (auto *action = main && !name.isEmpty() ? ui::FindChildByName<QAction>(main, name) : nullptr)
        action->trigger();
    else
        ShowStatusText(QStringLiteral("没有找到关系的模块！"));
}
