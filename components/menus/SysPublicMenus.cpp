/*
 * Builds the popup menus that many windows share and carries out their items. The menus are
 * children of SysPublic, built together on the first request and found later by object name,
 * through SharedMenu or through the provider registered at program start. One menu serves many
 * controls, so the handlers work out their target when clicked: the active grid, the form holding
 * the focus, or PopupDateButton. Object names decide what an item does, selecting queries,
 * conditions and the matching item of a bill window, and the number in an action's data selects a
 * period, a month or a warning setting. Renaming an item therefore changes its behaviour.
 */
#include "components/menus/SysPublicMenus.h"

#include "components/MenuProvider.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmSPBtnDate.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmFormFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// The menu owns the action. The tag goes into data(), where dateItemClick, monthItemClick and
// fastItemClick read it; 0 stands for no number.
QAction *addItem(QMenu *menu, const char *name, const QString &caption, int tag = 0)
{
    auto *a = new QAction(caption, menu);
    a->setObjectName(QLatin1String(name));
    a->setData(tag);
    menu->addAction(a);
    return a;
}

// A name is given when the separator has to be found again, as gridMenuPopup does with N11.
void addSeparator(QMenu *menu, const char *name = nullptr)
{
    QAction *s = menu->addSeparator();
    if (name)
        s->setObjectName(QLatin1String(name));
}

QMenu *newMenu(QWidget *owner, const char *name)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QLatin1String(name));
    return menu;
}

// Derived from the widget with the focus, not from the control that opened the menu, so the answer
// can differ between two clicks on one item.
QWidget *activeForm()
{
    return GetParentForm(QApplication::focusWidget());
}

bool activeIs(const char *className)
{
    QWidget *form = activeForm();
    return form && InheritsFromName(form, QLatin1String(className));
}

// Looks through the form's children at any depth; a missing form or dataset gives null, which
// callers have to test.
TDataSetQm *formDataSet(QWidget *form, const char *name)
{
    return form ? form->findChild<TDataSetQm *>(QLatin1String(name)) : nullptr;
}

// Without an application object there is nobody to ask and the check passes.
bool checkSetFaceRight()
{
    return !QmApplication || QmApplication->CheckUserPower(QStringLiteral("SysSetface"), QStringLiteral("acOpen"), true);
}

// Opens a query window with its condition; says so when the query is not there yet.
void openQuery(const QString &dataSet, const QString &where, const QString &search)
{
    if (!QmQueryByNameModal(dataSet, where, search))
        ShowNotBuilt(dataSet);
}

// ---- the grid menu ------------------------------------------------------------------------

void gridMenuPopup(QMenu *menu)
{
    TDBGridQm *grid = ActiveDBGrid();
    if (!grid)
        return;
    db::DataSet *ds = grid->dataSet();
    // Having goods means the grid's dataset has the field Hpbh; without it the whole history block
    // stays hidden.
    const bool goods = ds && ds->FindField(QStringLiteral("Hpbh"));
    bool customer = false;
    bool supplier = false;
    QWidget *form = activeForm();
    if (form && InheritsFromName(form, QStringLiteral("TQmBillStock")))
        if (TDataSetQm *master = formDataSet(form, "SqlMaster"); master && master->FindField(QStringLiteral("ItemBh"))
                                                                    && master->FindField(QStringLiteral("Itemmc"))) {
            // The origin of Itemmc tells what kind of partner the stock bill has. An origin like
            // Khdan.Mc becomes KHDAN.MC and means a customer; GYSDAN means a supplier, and an
            // origin naming both counts as a customer.
            const QString origin = master->FieldByName(QStringLiteral("Itemmc")).origin().toUpper();
            customer = origin.contains(QLatin1String("KHDAN"));
            supplier = !customer && origin.contains(QLatin1String("GYSDAN"));
        }
    // Hides N11 and whatever follows it in the menu, so the order of insertion matters: an action
    // added behind N11 is hidden at every popup over a grid unless it is shown again below.
    bool after = false;
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("N11"))
            after = true;
        if (after)
            a->setVisible(false);
    }
    const bool xs = QmApplication && QmApplication->PrLinkViewXS;
    const bool jh = QmApplication && QmApplication->PrLinkViewJh;
    // Hands the condition back so that the caller can gather whether the block has anything to
    // show.
    auto show = [menu](const char *name, bool on) {
        if (QAction *a = menu->findChild<QAction *>(QLatin1String(name)))
            a->setVisible(on);
        return on;
    };
    // The |= form evaluates every call; a chain of || would stop at the first true one and leave
    // the later items hidden. On a customer's stock bill with goods and PrLinkViewXS alone, the
    // three sales items and the inventory item appear.
    bool any = false;
    any |= show("NViewHistoryXS", xs && goods && customer);
    any |= show("NViewHistoryXS2", xs && goods);
    any |= show("NViewHistoryXSQuote", xs && goods);
    any |= show("NViewHistoryJH", jh && goods && supplier);
    any |= show("NViewHistoryJH2", jh && goods);
    any |= show("NViewInventoryMx", goods);
    // The separator follows the block, so the menu does not end in a lone line.
    show("N11", any);
}

// Turns the item's name and the current row into a query call. The goods number must be a column
// of the grid, not merely a field of its dataset.
void viewHistory(QAction *item)
{
    TDBGridQm *grid = ActiveDBGrid();
    if (!grid || grid->columnOfField(QStringLiteral("Hpbh")) < 0)
        return;
    db::DataSet *ds = grid->dataSet();
    const QString goods = ds->FieldByName(QStringLiteral("Hpbh")).asString();
    QString partner;
    QWidget *form = activeForm();
    // On a bill the partner comes from the header if that has ItemBh, even when it is empty there;
    // otherwise the grid's own row is asked.
    TDataSetQm *master = form && InheritsFromName(form, QStringLiteral("TQmBillBase")) ? formDataSet(form, "SqlMaster") : nullptr;
    if (master && master->FindField(QStringLiteral("ItemBh")))
        partner = master->FieldByName(QStringLiteral("ItemBh")).asString();
    else if (ds->FindField(QStringLiteral("ItemBh")))
        partner = ds->FieldByName(QStringLiteral("ItemBh")).asString();
    const QString name = item->objectName();
    // These two items filter by partner as well as goods, so an empty partner ends in a message
    // naming the item. The others need the goods number alone.
    if ((name == QLatin1String("NViewHistoryXS") || name == QLatin1String("NViewHistoryJH")) && partner.isEmpty())
        RaiseMsgFmt(QStringLiteral("SysPublic_NXs1Click1"), {item->text()});
    auto eq = [](const char *field, const QString &v) { return BuildLikeFilter(QLatin1String(field), v, QStringLiteral("=")); };
    QString where;
    // Five items fill where with a condition. The inventory item falls through to the last branch
    // and passes the goods number as search text instead.
    QString search;
    if (name == QLatin1String("NViewHistoryXS"))
        where = eq("XSAll.Itembh", partner) + QStringLiteral(" and ") + eq("XSAllMx.Hpbh", goods);
    else if (name == QLatin1String("NViewHistoryXS2"))
        where = eq("XSAllMx.Hpbh", goods);
    else if (name == QLatin1String("NViewHistoryXSQuote"))
        where = eq("XSQuoteMx.Hpbh", goods);
    else if (name == QLatin1String("NViewHistoryJH"))
        where = eq("JHAll.Itembh", partner) + QStringLiteral(" and ") + eq("JHAllMx.Hpbh", goods);
    else if (name == QLatin1String("NViewHistoryJH2"))
        where = eq("JHAllMx.Hpbh", goods);
    else
        search = goods;
    // Dropping the leading N gives the query's name: NViewHistoryXS opens ViewHistoryXS. With
    // neither condition nor search text nothing is opened.
    if (!where.isEmpty() || !search.isEmpty())
        openQuery(name.mid(1), where, search);
}

// Stores the active grid's present sort as an option. It needs a grid with sort marking, the right
// to set the face and a confirmation whose default button is No.
void saveSort(QAction *item)
{
    TDBGridQm *grid = ActiveDBGrid();
    if (!grid || !grid->autoSortMarking || !checkSetFaceRight())
        return;
    auto *ds = dynamic_cast<TDataSetQm *>(grid->dataSet());
    if (!ds)
        return;
    if (MsgBox(QStringLiteral("SysPublic_SaveDatasetSort1"), ui::MB_YESNO | ui::MB_DEFBUTTON2 | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    // Up to 50 characters are stored; 51 or more are refused with a message.
    if (ds->Sort().length() >= 51) {
        MsgBox(QStringLiteral("SysPublic_SaveDatasetSort3"), ui::MB_ICONERROR);
        return;
    }
    // The key joins owner, dataset and a suffix: an owner QmBill with a dataset SqlMaster gives
    // QmBill.SqlMaster.Sort. Without an owner the key starts with the dot. A renamed window or
    // dataset no longer finds its saved sort under the new key.
    const QString owner = ds->parent() ? ds->parent()->objectName() : QString();
    SetOption(owner + QLatin1Char('.') + ds->Name() + QStringLiteral(".Sort"), ds->Sort());
    ShowStatusText(GetLangTextFmt(QStringLiteral("QmApp_SaveOk"), {item->text().remove(u'&')}));
}

// Asks for no right, since nothing is stored. The sort is set before the marks, which have to show
// the new order.
void restoreSort()
{
    TDBGridQm *grid = ActiveDBGrid();
    if (!grid || !grid->autoSortMarking)
        return;
    if (auto *ds = dynamic_cast<TDataSetQm *>(grid->dataSet())) {
        ds->setSort(GetDataSetSortOption(ds));
        GridEx().InitGridSortMark(grid);
    }
}

void buildGridMenu(TSysPublic *pub)
{
    QMenu *m = newMenu(pub, "PopupMenuGridRight");
    // The item triggers the shared action and so runs the same code as its other uses. The caption
    // is copied when the menu is built, so a later change of the action's text does not reach it.
    // Without a target the item is made but does nothing.
    auto forward = [m](const char *name, QAction *target, const QString &caption) {
        QAction *a = addItem(m, name, caption);
        if (target)
            QObject::connect(a, &QAction::triggered, target, &QAction::trigger);
        return a;
    };
    forward("NEditUndo", pub->EditUndo1, pub->EditUndo1 ? pub->EditUndo1->text() : QStringLiteral("撤消(&U)"));
    forward("NEditCut", pub->EditCut1, pub->EditCut1 ? pub->EditCut1->text() : QStringLiteral("剪切(&T)"));
    forward("NEditCopy", pub->EditCopy1, pub->EditCopy1 ? pub->EditCopy1->text() : QStringLiteral("复制(&C)"));
    forward("NEditPaste", pub->EditPaste1, pub->EditPaste1 ? pub->EditPaste1->text() : QStringLiteral("粘贴(&P)"));
    QAction *search = addItem(m, "NDBGridSearch", QStringLiteral("表格内容查找..."));
    search->setToolTip(QStringLiteral("按CTRL+F开始表格内容查找"));
    // The grid is looked up at the click and not captured, because the menu outlasts any single
    // grid.
    QObject::connect(search, &QAction::triggered, m, [] {
        if (TDBGridQm *g = ActiveDBGrid())
            g->QmSearchBegin();
    });
    QObject::connect(addItem(m, "NDBGridHighlight", QStringLiteral("相同内容高亮")), &QAction::triggered, m, [] {
        if (TDBGridQm *g = ActiveDBGrid())
            g->HighlightCurrentValue();
    });
    forward("NDBGridOrderCancel", pub->CleaGridSsortMark, QStringLiteral("取消表格排序"));
    QObject::connect(addItem(m, "NDBGridOrderRest", QStringLiteral("恢复到保存的排序")), &QAction::triggered, m, [] { restoreSort(); });
    QObject::connect(addItem(m, "NFormSave", QStringLiteral("保存界面")), &QAction::triggered, m, [pub] {
        if (checkSetFaceRight() && pub->USESAVEGRIDFACE)
            pub->USESAVEGRIDFACE->trigger();
    });
    // The action is kept in a variable because saveSort needs its text for the status line.
    QAction *orderSave = addItem(m, "NDBGridOrderSave", QStringLiteral("保存表格排序"));
    QObject::connect(orderSave, &QAction::triggered, m, [orderSave] { saveSort(orderSave); });
    QObject::connect(addItem(m, "NDBGridSet", QStringLiteral("表格列设置(&P)")), &QAction::triggered, m, [pub] {
        if (checkSetFaceRight() && pub->USESETGRIDFACE)
            pub->USESETGRIDFACE->trigger();
    });
    QObject::connect(addItem(m, "NDBGridLock", QStringLiteral("表格列固定")), &QAction::triggered, m,
                     [] { GridEx().SetGridFrozenCols(nullptr); });
    QAction *lang = forward("NLangForm", pub->UseEditLang, QStringLiteral("窗体语言"));
    // Gives the item an answer where there is no shared action to forward to.
    if (!pub->UseEditLang)
        QObject::connect(lang, &QAction::triggered, m, [lang] { ShowNotBuilt(lang->text()); });
    // Start of the block that gridMenuPopup hides and shows; items meant to be permanent belong
    // above it.
    addSeparator(m, "N11");
    static const char *const history[][2] = {
        {"NViewHistoryXS", "客户最近销售"}, {"NViewHistoryXS2", "货品最近销售"}, {"NViewHistoryXSQuote", "货品最近报价"},
        {"NViewHistoryJH", "供方最近进货"}, {"NViewHistoryJH2", "货品最近进货"}, {"NViewInventoryMx", "货品现有库存"},
    };
    for (const auto &h : history) {
        QAction *a = addItem(m, h[0], QString::fromUtf8(h[1]));
        // Hidden from the start, because gridMenuPopup returns without touching the block when
        // there is no active grid.
        a->setVisible(false);
        QObject::connect(a, &QAction::triggered, m, [a] { viewHistory(a); });
    }
    QObject::connect(m, &QMenu::aboutToShow, m, [m] {
        gridMenuPopup(m);
        // The search works on the plain grid only.
        TDBGridQm *g = ActiveDBGrid();
        // Compares the exact class: a grid of a derived class with its own meta-object gets the
        // item disabled, where a cast would have let it through.
        if (QAction *s = m->findChild<QAction *>(QStringLiteral("NDBGridSearch")))
            s->setEnabled(g && g->metaObject() == &TDBGridQm::staticMetaObject);
    });
}

// ---- period and month menus -------------------------------------------------------------

void dateItemClick(QAction *item)
{
    TQmSPBtnDate *button = PopupDateButton;
    if (!button)
        return;
    QDateTime begin;
    QDateTime end;
    // The item's number selects the period, and whether the end editor shows a time shapes the
    // range.
    GetDateRange(item->data().toInt(), begin, end, TQmSPBtnDate::ShowsTime(button->QmDateEnd));
    TQmSPBtnDate::SetEditValue(button->QmDateBegin, begin);
    TQmSPBtnDate::SetEditValue(button->QmDateEnd, end);
    // Runs after both editors are filled, so a query started here reads the new period and not
    // half of the old one.
    if (button->OnExecute)
        button->OnExecute(item);
    // The button is forgotten once served; until another is set, a click on a period item does
    // nothing.
    PopupDateButton = nullptr;
}

void dateClearClick(QAction *item)
{
    TQmSPBtnDate *button = PopupDateButton;
    if (!button)
        return;
    // Invalid date-times stand for no date and are put into both ends.
    TQmSPBtnDate::SetEditValue(button->QmDateBegin, QDateTime());
    TQmSPBtnDate::SetEditValue(button->QmDateEnd, QDateTime());
    if (button->OnExecute)
        button->OnExecute(item);
}

void buildDateMenu(TSysPublic *pub)
{
    QMenu *m = newMenu(pub, "PopupMenuSelectDate");
    struct D {
        const char *name;
        const char *caption;
        int kind;
    };
    // The number in each name equals the period kind passed to GetDateRange, and a row without a
    // name becomes a separator. The last such row divides the periods from the clearing item added
    // after the loop.
    static const D items[] = {{"NItemDate1", "今天", 1},   {"NItemDate2", "昨天", 2},     {"NItemDate5", "最近二天", 5},
                              {"NItemDate6", "最近三天", 6}, {nullptr, nullptr, 0},       {"NItemDate3", "本周", 3},
                              {"NItemDate4", "上周", 4},   {"NItemDate12", "下周", 12},  {nullptr, nullptr, 0},
                              {"NItemDate7", "本月", 7},   {"NItemDate8", "上月", 8},    {"NItemDate13", "下月", 13},
                              {nullptr, nullptr, 0},       {"NItemDate9", "本年", 9},    {"NItemDate11", "上年", 11},
                              {"NItemDate10", "本期", 10}, {nullptr, nullptr, 0}};
    for (const D &d : items) {
        if (!d.name) {
            addSeparator(m);
            continue;
        }
        QAction *a = addItem(m, d.name, QString::fromUtf8(d.caption), d.kind);
        QObject::connect(a, &QAction::triggered, m, [a] { dateItemClick(a); });
    }
    QAction *clear = addItem(m, "NItemDateClea", QStringLiteral("清除"));
    QObject::connect(clear, &QAction::triggered, m, [clear] { dateClearClick(clear); });
}

// Works on the date editor with the focus and does nothing when the focus is elsewhere. The
// outcome is the last day of a month at midnight.
void monthItemClick(QAction *item)
{
    auto *edit = dynamic_cast<TDBDateTimeEditQm *>(QApplication::focusWidget());
    if (!edit)
        return;
    const QDateTime current = TQmSPBtnDate::EditValue(edit);
    // An empty editor counts from today.
    const QDate base = current.isValid() ? current.date() : QDate::currentDate();
    // A tag of 1 to 12 picks that month in the year of the base date: with 15 March of a leap year
    // in the editor, item 2 gives 29 February of the same year.
    int month = item->data().toInt();
    QDate target;
    if (month >= 1)
        target = MonthItemDate(base, month);
    else  // the previous and the next month: the last day of that month
        target = MonthItemDate(base.addMonths(item->objectName() == QLatin1String("N2") ? -1 : 1), 0);
    TQmSPBtnDate::SetEditValue(edit, QDateTime(target, QTime(0, 0)));
}

void buildMonthMenu(TSysPublic *pub)
{
    QMenu *m = newMenu(pub, "PopupMenuSelectMonth");
    QList<QAction *> items;
    // These two carry the tag 0, which sends monthItemClick to its relative branch.
    items << addItem(m, "N2", QStringLiteral("上一月")) << addItem(m, "N9", QStringLiteral("下一月"));
    addSeparator(m);
    for (int month = 1; month <= 12; ++month) {
        // The digits 1 to 9 serve as access keys. From 10 on there is none, since the first digit
        // would clash with the key of January.
        const QString caption = month <= 9 ? QStringLiteral("&%1月份").arg(month) : QStringLiteral("%1月份").arg(month);
        // The month is padded to two digits, so March is named MenuItemMonth03.
        const QByteArray name = QStringLiteral("MenuItemMonth%1").arg(month, 2, 10, QLatin1Char('0')).toLatin1();
        items << addItem(m, name.constData(), caption, month);
    }
    for (QAction *a : items)
        QObject::connect(a, &QAction::triggered, m, [a] { monthItemClick(a); });
}

// ---- quick warnings ----------------------------------------------------------------------

struct TFastItem {
    const char *name;
    const char *caption;
    int tag;
};
// Rows without a name are separators, so whoever walks the table must test the name first, as
// buildFastMenu and QuickWarnDataSet do. Three of the birthday items have the tag 0; the birthday
// conditions take their period from the name and ignore the days.
const TFastItem kFastItems[] = {
    {"NNQYXSMX", "今日销售明细", 5001},     {"NNQyjhAllmx", "今日采购明细", 5002},    {nullptr, nullptr, 0},
    {"NNQYXSORDERMX", "超期销售订单", 5003}, {"NNQyJHOrderMx", "超期采购订单", 5004}, {"NNQYXSYSKMX", "超期应收款", 5005},
    {"NNQYJHFKMX", "超期应付款", 5006},      {nullptr, nullptr, 0},                   {"N1VInventoryMx", "负库存报警", 5007},
    {"N2VInventoryMx", "库存下限报警", 5008}, {"N3VInventoryMx", "库存上限报警", 5009}, {"N4VInventoryMx", "分仓下限报警", 5010},
    {"N5VInventoryMx", "分仓上限报警", 5011}, {nullptr, nullptr, 0},                   {"NNKhVIPInfo1", "今天会员生日", 5013},
    {"NNKhVIPInfo21", "明天会员生日", 0},     {"NNKhVIPInfo3", "本周会员生日", 0},      {"NNKhVIPInfo12", "下周会员生日", 0},
    {nullptr, nullptr, 0},                   {"NNQYRYDANMX", "今天员工生日", 5012},    {nullptr, nullptr, 0},
    {"NNQyKhdanCareMx", "客户回访计划", 6001},
};

// Opens the query behind a warning item with its conditions filled in: the name gives the dataset,
// QmWarnSet the days of notice, and QuickWarnConditions the lines to set.
void fastItemClick(QAction *item)
{
    const QString dataSet = QuickWarnDataSet(item->objectName());
    if (dataSet.isEmpty())
        return;
    int days = 0;
    TDataSetQm set;
    // The days are taken when exactly one setting row is found. Otherwise they stay 0 and a due
    // range ends on the work date itself.
    if (set.SQLGet(QStringLiteral("Select * From QmWarnSet Where DBType=:P1"), TVarArray{item->data().toInt()}) == 1)
        days = set.GetFieldValue(QStringLiteral("Days")).toInt();
    TQmQueryExp exp;
    // Made with exp as its owner, so it is not deleted here.
    auto *filter = new TDataSetQm(&exp, QStringLiteral("StruFilter"));
    // The filter dataset reads through the same provider and server as the shared query list, and
    // needs them before OpenStruFilter runs.
    if (TDataSetQm *shared = TSharedLists().Queries()) {
        filter->ProviderName = shared->ProviderName;
        filter->RemoteServer = shared->RemoteServer;
    }
    filter->setQmAlias(QStringLiteral("QmDBSetQuery"));
    exp.StruFilter = filter;
    OpenStruFilter(filter, dataSet);
    // Warnings count from the login date, so someone working in another period sees what was due
    // then; the clock is used when there is no login date.
    const QDateTime work = MyLocale.LoginDate.isValid() ? MyLocale.LoginDate : QDateTime::currentDateTime();
    // The conditions are written into lines that OpenStruFilter has just loaded, so this cannot
    // move above it.
    for (const TWarnCondition &c : QuickWarnConditions(item->objectName(), work, days, AccountDateMax))
        filter->UpdateStruFilter(c.field, c.text, c.value, c.qryType, false, 0);
    if (!QmQueryByName(dataSet, &exp, 6))
        ShowNotBuilt(item->text());
}

// Brings up the single warning list. The argument tells the rights check whether a user's click
// asked for it.
void warningHintClick(bool clicked)
{
    if (QmApplication && !QmApplication->CheckUserPower(QStringLiteral("QmWarningHint"), QStringLiteral("acOpen"), clicked))
        return;
    // An open list is refreshed through its own button and raised, so no second one is made.
    if (QWidget *hint = FindOpenForm(nullptr, QStringLiteral("QmWarningHint"))) {
        if (auto *refresh = hint->findChild<QAbstractButton *>(QStringLiteral("QmBtnRefresh")))
            refresh->click();
        hint->show();
        hint->raise();
        return;
    }
    // Tested before OpenForm, so a program without that form class gives a message.
    if (!FindFormClass(QStringLiteral("TQmWarningHint"))) {
        ShowNotBuilt(QStringLiteral("数据报警清单"));
        return;
    }
    // Made without being run: the list stands beside the work, and is shown here.
    if (TQmForm *hint = QmApplication ? QmApplication->OpenForm(QStringLiteral("TQmWarningHint"), QStringLiteral("QmWarningHint"), 0, false)
                                      : nullptr) {
        hint->show();
        hint->raise();
    }
}

void buildFastMenu(TSysPublic *pub)
{
    QMenu *m = newMenu(pub, "PopupMenuFast");
    QAction *hint = addItem(m, "NQmWarningHint", QStringLiteral("数据报警清单..."));
    QObject::connect(hint, &QAction::triggered, m, [] { warningHintClick(true); });
    for (const TFastItem &f : kFastItems) {
        if (!f.name) {
            addSeparator(m);
            continue;
        }
        QAction *a = addItem(m, f.name, QString::fromUtf8(f.caption), f.tag);
        QObject::connect(a, &QAction::triggered, m, [a] { fastItemClick(a); });
    }
}

// ---- bill operations ---------------------------------------------------------------------

struct TOperation {
    const char *name;
    const char *caption;
};
// The names have to equal those in the bill windows' own PopupOperation menus, because
// operationClick finds the real item by name. NItemDelete, NBillSMS and the two file items are
// dealt with by operationClick itself.
const TOperation kOperations[] = {
    {"NItemDelete", "删除明细"},       {"NItemDeleteAll", "删除明细全部"}, {"NItemDeleteZero", "删除数量为零的明细"},
    {"NBillCopy", "复制单据"},         {nullptr, nullptr},                 {"NBillAuditAll", "审核全部单据"},
    {"NBillAudit2All", "复核全部单据"}, {"NBillAuditRe", "反审单据"},       {"NBillVoid", "作废单据"},
    {"NBillDraft", "取消入帐"},        {nullptr, nullptr},                 {"NBillImport", "导入单据..."},
    {"NBillImport2", "导入单据（从默认文件）"}, {"NBillImportSil", "导入序列号"}, {"NBillImport3", "导入盘点机"},
    {"NBillImportBat", "批量导入单据"}, {nullptr, nullptr},                 {"NBillExport", "导出单据"},
    {"NBillExportBarcode", "导出条码（按数量）"}, {"NBillCalcSl", "计算体积"}, {"NBillCheckBarcode", "条码核对数量"},
    {nullptr, nullptr},                {"NFilesManager", "文件管理"},       {"NFilesOpenMaster", "打开文件..."},
    {"NBillSMS", "短信发送"},          {nullptr, nullptr},                 {"NBillListExp", "单据列表导出"},
    {"NBillLog", "单据操作日志"},      {nullptr, nullptr},
};

// "文件管理" shows the files of the bill; "打开文件..." opens its first one.
// The file manager lives in the administration library: it is reached by
// its class name.
void billFilesClick(QWidget *bill, bool openFirst)
{
    // Needs a registered class with a meta-object, since the calls below go by name, and an open
    // header with a row to take IdenGuid from. Failing that, the click does nothing.
    const TFormClass *cls = FindFormClass(QStringLiteral("TSysFilesMan"));
    auto *header = bill->findChild<TDataSetQm *>(QStringLiteral("SqlMaster"));
    if (!cls || cls->Meta == nullptr || !header || !header->Active() || header->IsEmpty())
        return;
    TQmForm *files = CreateFormOfClass(*cls, bill);
    const auto free = qScopeGuard([files] { files->Free(); });
    // The method is found by name at run time: a different name or argument type still compiles
    // and then fails on the click. The files are loaded before either branch uses the form.
    QMetaObject::invokeMethod(files, "OpenFilesOf", Q_ARG(QString, header->FieldByName(QStringLiteral("IdenGuid")).asString()));
    if (openFirst)
        QMetaObject::invokeMethod(files, "QmBtnOpenClick");
    else
        files->ShowModal();
}

// "短信发送": the message dialog over the bill's header with the message
// rules of this bill window; on the edit page the dialog sends at once.
void billSMSClick(QWidget *bill)
{
    // Sending goes through a hook, so this does nothing while the hook, the header or the rule set
    // is missing.
    auto *header = bill->findChild<TDataSetQm *>(QStringLiteral("SqlMaster"));
    TDataSetQm *rules = TSharedLists().MessageRules();
    if (!ShowSMSSendHook || !header || !rules)
        return;
    // Closed and opened to read the rules afresh, then narrowed to those whose FormName is this
    // window's object name.
    rules->Close();
    rules->Open();
    rules->setFilter(QStringLiteral("FormName=") + SQLQuote(bill->objectName()));
    rules->setFiltered(true);
    // The rule set is shared: a filter left on would show its next user the rules of this one
    // window. The guard lifts it also when the hook throws.
    const auto unfilter = qScopeGuard([rules] {
        rules->setFiltered(false);
        rules->setFilter(QString());
    });
    auto *pages = bill->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    // Any page but the first counts as the edit page; a window without PageControl1 passes false.
    ShowSMSSendHook(header, rules, pages && pages->currentIndex() != 0);
}

// A shared item runs the item of the same name of the active bill window.
void operationClick(QAction *item)
{
    // The window is determined at the click, so the one menu acts on whichever bill has the focus;
    // other forms are ignored.
    QWidget *form = activeForm();
    if (!form || !InheritsFromName(form, QStringLiteral("TQmBillData")))
        return;
    if (item->objectName() == QLatin1String("NFilesManager") || item->objectName() == QLatin1String("NFilesOpenMaster")) {
        billFilesClick(form, item->objectName() == QLatin1String("NFilesOpenMaster"));
        return;
    }
    if (item->objectName() == QLatin1String("NBillSMS")) {
        billSMSClick(form);
        return;
    }
    if (item->objectName() == QLatin1String("NItemDelete")) {
        // Pressing the window's own button keeps to its rules: a disabled button ignores click(),
        // and so does this item.
        if (auto *del = form->findChild<QAbstractButton *>(QStringLiteral("QmBtnDelete")))
            del->click();
        return;
    }
    // The search stays inside the form and thus cannot find the shared menu of the same name under
    // SysPublic, which would lead back here. The first match is triggered and ends the search.
    for (QMenu *own : form->findChildren<QMenu *>(QStringLiteral("PopupOperation")))
        if (QAction *a = own->findChild<QAction *>(item->objectName())) {
            a->trigger();
            return;
        }
    ShowNotBuilt(item->text());
}

void buildOperationMenu(TSysPublic *pub)
{
    QMenu *m = newMenu(pub, "PopupOperation");
    for (const TOperation &o : kOperations) {
        if (!o.name) {
            addSeparator(m);
            continue;
        }
        QAction *a = addItem(m, o.name, QString::fromUtf8(o.caption));
        // Comparing with a QLatin1String compares the characters; two plain char pointers would
        // compare addresses.
        if (o.name == QLatin1String("NItemDelete"))
            a->setShortcut(QKeySequence(Qt::Key_F4));
        if (o.name == QLatin1String("NBillDraft"))
            a->setToolTip(QStringLiteral("取消入帐后将变成草稿单据"));
        QObject::connect(a, &QAction::triggered, m, [a] { operationClick(a); });
    }
    QMenu *addons = newMenu(pub, "PopupAddons");
    for (const char *caption : {"货品最近销价", "供方最近进价", "货品最近进价"})
        addons->addAction(QString::fromUtf8(caption));
    addons->addSeparator();
    addons->addAction(QStringLiteral("货品现有库存"));
    for (QAction *a : addons->actions())
        if (!a->isSeparator())
            QObject::connect(a, &QAction::triggered, addons, [a] { ShowNotBuilt(a->text()); });
}

}  // namespace

// ---- public --------------------------------------------------------------------------------

QDate MonthItemDate(const QDate &current, int month)
{
    // Any number below 1 means the last day of the current date's own month, which monthItemClick
    // uses after it has moved the month.
    if (month < 1)
        return QDate(current.year(), current.month(), current.daysInMonth());
    const QDate first(current.year(), month, 1);
    // The day before the first of the next month, so month lengths and leap years take care of
    // themselves. December goes to 1 January and back to 31 December of the same year.
    return first.addMonths(1).addDays(-1);
}

QString QuickWarnDataSet(const QString &itemName)
{
    // The birthday items differ only in their period and share one query, so the prefix is enough.
    if (itemName.startsWith(QLatin1String("NNKhVIPInfo")))
        return QStringLiteral("KhVIPInfo");
    for (const TFastItem &f : kFastItems)
        if (f.name && itemName == QLatin1String(f.name))
            return itemName.mid(2);
    return QString();
}

// Translates an item into the filter lines of its query, in the order field, text, value and
// comparison. It reads no global state, so work date, days and account limit must come from the
// caller. An unknown name gives no conditions.
std::vector<TWarnCondition> QuickWarnConditions(const QString &itemName, const QDateTime &workDate, int days,
                                                const QDateTime &accountDateMax)
{
    // A range is written as two date-times joined by an equals sign. For today's items both ends
    // are midnight of the work date.
    auto range = [](const QDateTime &a, const QDateTime &b) { return DateTimeToStrStd(a) + u'=' + DateTimeToStrStd(b); };
    const QString today = range(QDateTime(workDate.date(), QTime(0, 0)), QDateTime(workDate.date(), QTime(0, 0)));
    // Reaches from the account limit to the work date plus the days of notice: with 3 days on the
    // 10th it ends on the 13th, at the time of day workDate carries.
    const QString due = range(accountDateMax, workDate.addDays(days));
    const QString set = QuickWarnDataSet(itemName);
    if (itemName == QLatin1String("NNQYXSMX"))
        return {{QStringLiteral("XSALL.NDate"), today, {}, {}}};
    if (itemName == QLatin1String("NNQyjhAllmx"))
        return {{QStringLiteral("JHAll.NDate"), today, {}, {}}};
    // Sales and purchase orders share one set of lines covering the fields of both. The comparison
    // ignores case because the item names are not written alike.
    if (set.compare(QLatin1String("QYXSORDERMX"), Qt::CaseInsensitive) == 0
        || set.compare(QLatin1String("QyJHOrderMx"), Qt::CaseInsensitive) == 0)
        return {{QStringLiteral("XSOrder.NDate"), QString(), {}, {}},
                {QStringLiteral("JHOrder.NDate"), QString(), {}, {}},
                {QStringLiteral("XSOrderMx.enddate"), due, {}, {}},
                {QStringLiteral("JHOrderMx.enddate"), due, {}, {}},
                {QStringLiteral("OrderState"), QStringLiteral("3"), {}, {}}};
    // The second line carries <> as its comparison, so entries whose j_jewf is 0 are left out.
    if (itemName == QLatin1String("NNQYXSYSKMX"))
        return {{QStringLiteral("khysmx.fkday"), due, {}, {}}, {QStringLiteral("KhYsMx.j_jewf"), QStringLiteral("0"), {}, QStringLiteral("<>")}};
    if (itemName == QLatin1String("NNQYJHFKMX"))
        return {{QStringLiteral("GysYfMx.fkday"), due, {}, {}}, {QStringLiteral("GysYfMx.j_jewf"), QStringLiteral("0"), {}, QStringLiteral("<>")}};
    // The five stock items open the same query and differ in the InventoryState they ask for.
    static const char *const stock[][2] = {{"N1VInventoryMx", "1"}, {"N2VInventoryMx", "5"}, {"N3VInventoryMx", "6"},
                                           {"N4VInventoryMx", "7"}, {"N5VInventoryMx", "8"}};
    for (const auto &s : stock)
        if (itemName == QLatin1String(s[0]))
            return {{QStringLiteral("InventoryState"), QLatin1String(s[1]), {}, {}}};
    if (set == QLatin1String("KhVIPInfo")) {
        // The digits after the prefix are the period kind: NNKhVIPInfo12 gives 12, the number the
        // date menu uses for next week.
        const int kind = itemName.mid(QStringLiteral("NNKhVIPInfo").length()).toInt();
        return {{QStringLiteral("Khdan.Birthday"), GetDateRangeText(kind, true), {}, {}}};
    }
    if (itemName == QLatin1String("NNQYRYDANMX"))
        return {{QStringLiteral("Exp01"), QStringLiteral("0"), {}, {}}};
    if (itemName == QLatin1String("NNQyKhdanCareMx"))
        return {{QStringLiteral("KhdanCare.CareTime"), due, {}, {}}, {QStringLiteral("CareState"), QStringLiteral("0"), QStringLiteral("0"), {}}};
    return {};
}

void ShowNotBuilt(const QString &caption)
{
    // Captions come straight from actions, so the access key marker is removed before the text is
    // shown.
    const QString what = QString(caption).remove(u'&').trimmed();
    MsgBox(LangStr(QStringLiteral("「%1」尚未完成。").arg(what), QStringLiteral("\"%1\" is not built yet.").arg(what)),
           ui::MB_ICONINFORMATION);
}

namespace {

// One menu serves as the mark for all, since they are built in one go. Nothing happens while
// SysPublic is missing, and a later call tries again. The menus belong to SysPublic, so a new
// instance gets a new set.
void buildSharedMenus()
{
    TSysPublic *pub = SysPublic;
    if (!pub || pub->findChild<QMenu *>(QStringLiteral("PopupMenuSelectDate")))
        return;
    buildGridMenu(pub);
    buildDateMenu(pub);
    buildMonthMenu(pub);
    buildFastMenu(pub);
    buildOperationMenu(pub);
}

class TSharedMenus : public IMenuProvider
{
public:
    QMenu *Menu(const QString &name) override
    {
        // Building waits for the first request, because the provider is registered during static
        // initialisation, when there is no QApplication yet and widgets cannot be made.
        buildSharedMenus();
        return SysPublic ? SysPublic->findChild<QMenu *>(name) : nullptr;
    }
};

// Has static lifetime, as its address is given away for the rest of the run. It stands before the
// registering constant because objects in one source file are initialised in order.
TSharedMenus sharedMenus;
// A program that links the shared menus gives them to its controls.
[[maybe_unused]] const bool sharedMenusProvided = (SetMenuProvider(&sharedMenus), true);

}  // namespace

void InstallSharedMenus()
{
    buildSharedMenus();
}

// Builds the menus if need be; an unknown name, or no SysPublic, gives null.
QMenu *SharedMenu(const QString &name)
{
    InstallSharedMenus();
    return sharedMenus.Menu(name);
}

// Gives the menu's direct actions a fallback that keeps silent once QmBound is set. The property
// is read at the click, so a real handler may be attached after this call. Calling it twice on a
// menu connects the fallback twice and shows the message twice.
void BindOperationPlaceholders(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->objectName() == QLatin1String("NBillImport3")) {
            // The fallback of this item does fetch the terminal's data before it reports, and adds
            // the path of the received file to the message.
            QObject::connect(a, &QAction::triggered, a, [a] {
                if (a->property("QmBound").toBool())
                    return;
                const QString file = StockTerminalReceive(QCoreApplication::applicationDirPath());
                ShowNotBuilt(a->text() + QStringLiteral(": ") + QDir::toNativeSeparators(file));
            });
            continue;
        }
        QObject::connect(a, &QAction::triggered, a, [a] {
            if (!a->property("QmBound").toBool())
                ShowNotBuilt(a->text());
        });
    }
}

// Runs the receiver program from the program folder and returns the path of the file it leaves
// there. Failures and a cancelled wait leave by exception, so a returned path named an existing
// file.
QString StockTerminalReceive(const QString &programFolder)
{
    const QDir dir(programFolder);
    const QString receiver = dir.filePath(QStringLiteral("casiodt900recv.exe"));
    if (!QFile::exists(receiver))
        RaiseMsg(QStringLiteral("盘点机组件不存在!"));
    // The name is settled before the receiver starts: Database.txt if one is there already, RK.txt
    // otherwise.
    QString data = dir.filePath(QStringLiteral("Database.txt"));
    if (!QFile::exists(data))
        data = dir.filePath(QStringLiteral("RK.txt"));
    // An old file left in place would pass the existence test at the end as new data.
    if (QFile::exists(data))
        QFile::remove(data);
    // The receiver talks to the terminal on its own; the clerk may give up waiting.
    QProcess process;
    // The receiver is started in the folder where its file is looked for afterwards.
    process.setWorkingDirectory(programFolder);
    process.start(receiver, QStringList());
    if (!process.waitForStarted(5000))
        RaiseMsg(QStringLiteral("获取数据失败,"));
    // Minimum and maximum of 0 make a busy bar without a percentage, as the amount of data is not
    // known.
    QProgressDialog wait(LangStr(QStringLiteral("正在从盘点机接收数据..."), QStringLiteral("Receiving from the stock-taking terminal...")),
                         LangStr(QStringLiteral("取消"), QStringLiteral("Cancel")), 0, 0);
    wait.setObjectName(QStringLiteral("StockTerminalWait"));
    wait.setWindowModality(Qt::ApplicationModal);
    wait.setMinimumDuration(500);
    // Waits in slices of 50 ms and handles events in between; one long wait would freeze the
    // window and its Cancel button.
    while (!process.waitForFinished(50)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (wait.wasCanceled()) {
            process.kill();
            // Gives the killed process up to two seconds to end before the QProcess object is
            // destroyed.
            process.waitForFinished(2000);
            throw ui::EAbort();
        }
    }
    // Success is judged by the file alone; the receiver's exit code is not consulted.
    if (!QFile::exists(data))
        RaiseMsg(QStringLiteral("没有获取的数据!"));
    return data;
}
