/*
 * Builds and runs the entry window for a time-limited promotion: one header row, its goods lines
 * and a second child list of warehouses. SetupUi lays out the controls, and the AfterOpen handlers
 * bind Head, Lines and Shops to their data sets, which the remaining methods rely on. A new bill
 * gets its defaults in SqlMasterNewRecord and its warehouses in BillEventBillNewAfter. While lines
 * are typed, SqlDetailFieldChange keeps discount, promotion price and the special flag in step.
 * QmBtnSaveClick checks the dates and warehouses and stamps the lines before the base class saves.
 */
#include "retail/BillPOSPromotionFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmQueryExp.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "documents/QmBillEngine.h"
#include "documents/QmBillEvent.h"
#include "documents/WindowKit.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/FormBuilder.h"

#include <QApplication>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using fields::flag;
using fields::num;
using fields::trimmed;

namespace {

using X = TBillPosPromotion;
using kit::into;
using kit::plain;

// Rows made with into hand the widget to a member that later code uses, while plain ones are
// reached by object name alone. The check boxes have no label row because the caption belongs to
// the box itself.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelDateBegin", "开始日期", plain<QLabel>, "DBDateBegin", into<&X::DBDateBegin>, "NDateBegin", 1, 100},
    {"QmLabelDateEnd", "结束日期", plain<QLabel>, "DBDateEnd", into<&X::DBDateEnd>, "NDateEnd", 1, 100},
    {"QmLabelTimeBegin", "开始时间", plain<QLabel>, "DBTimeBegin", into<&X::DBTimeBegin>, "NTimeBegin", 1, 80},
    {"QmLabelTimeEnd", "结束时间", plain<QLabel>, "DBTimeEnd", into<&X::DBTimeEnd>, "NTimeEnd", 1, 80},
    {nullptr, "促销生效", nullptr, "DBCheckBoxIsActive", into<&X::DBCheckBoxIsActive>, "IsActive", 1},
    {"QmLabelFRange", "促销单据", plain<QLabel>, "DBComboBoxFRange", into<&X::DBComboBoxFRange>, "FRange", 1, 100},
    {nullptr, "每周一", nullptr, "DBCheckBoxWeekDay1", plain<TDBCheckBoxQm>, "WeekDay1", 2},
    {nullptr, "周二", nullptr, "DBCheckBoxWeekDay2", plain<TDBCheckBoxQm>, "WeekDay2", 2},
    {nullptr, "周三", nullptr, "DBCheckBoxWeekDay3", plain<TDBCheckBoxQm>, "WeekDay3", 2},
    {nullptr, "周四", nullptr, "DBCheckBoxWeekDay4", plain<TDBCheckBoxQm>, "WeekDay4", 2},
    {nullptr, "周五", nullptr, "DBCheckBoxWeekDay5", plain<TDBCheckBoxQm>, "WeekDay5", 2},
    {nullptr, "周六", nullptr, "DBCheckBoxWeekDay6", plain<TDBCheckBoxQm>, "WeekDay6", 2},
    {nullptr, "周日", nullptr, "DBCheckBoxWeekDay7", plain<TDBCheckBoxQm>, "WeekDay7", 2},
};

// The empty date that carries a time of day.
db::Variant timeOfDay(int h, int m, int s)
{
    // The promotion's hours are stored as full date-times on one fixed day, so 23:59:59 becomes
    // 1900-01-01 23:59:59 and two hours compare by their time alone.
    return db::Variant::fromDateTime(QDateTime(QDate(1900, 1, 1), QTime(h, m, s)));
}

}  // namespace

TBillPosPromotion::TBillPosPromotion(QWidget *owner)
    : TQmBillStock(owner), SQLCkbh(new TDataSetQm(this, QStringLiteral("SQLCkbh")))
{
    setObjectName(QStringLiteral("BillPsPromotion"));
    setWindowTitle(QStringLiteral("促销－时段促销单"));
    UseBillTables(QStringLiteral("PsPromotion"), Partner::Customer, false);
    // No colour/size rows.
    SqlRag->setQmAlias(QString());
    SQLCkbh->setQmAlias(QStringLiteral("PsPromotionCk"));
    SQLCkbh->setQmMasterKeyField(QStringLiteral("BillGuid"));
    // The warehouse list hangs under the header as a detail set: its BillGuid holds the key of the
    // promotion it belongs to.
    SQLCkbh->setQmParentDataSet(SqlMaster);
    SQLCkbh->AfterOpen = [this](db::DataSet &ds) { SQLCkbhAfterOpen(ds); };
    DataSourceCkbh = std::make_unique<TDataSourceQm>();
    DataSourceCkbh->setDataSet(SQLCkbh);
}

// Defined here and not in the header, which only forward-declares TDataSourceQm: the unique_ptr
// needs the complete type to delete it.
TBillPosPromotion::~TBillPosPromotion() = default;

void TBillPosPromotion::SetupUi()
{
    // The base class goes first because it makes the controls that the following lines hide,
    // rename or place the warehouse panel beside.
    TQmBillStock::SetupUi();
    kit::Build(*this, BillPlaces(), {.header = kHeader});
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate,
                                                       DBComboBoxTaxType})
        if (w)
            w->hide();
    // Besides being hidden, these two edits are detached from their fields, so they neither show
    // nor write header data.
    DBEditItembh->setDataField(QString());
    DBEditItemmc->setDataField(QString());
    // The header's warehouse is where the promotion is kept, not where goods come in.
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    DBComboBoxFRange->addItems({QStringLiteral("零售收银"), QStringLiteral("销售出货"), QStringLiteral("所有销售")});
    // Keys pair with the captions above by position: the first caption stores 0, the second 1 and
    // the third 9. Insert or reorder in both lists together.
    DBComboBoxFRange->KeyItems = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("9")};
    // The promotion's warehouses beside the lines.
    auto *right = ui::CreateNamed<QWidget>(this, "QmPanelRight");
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    DBGridCkbh = ui::CreateNamed<TDBGridQm>(right, "DBGridCkbh");
    DBGridCkbh->setDataSource(DataSourceCkbh.get());
    column->addWidget(DBGridCkbh);
    QmBtnDeleCk = ui::CreateNamed<TQmBtn>(right, "QmBtnDeleCk", QStringLiteral("删除促销仓库"));
    column->addWidget(QmBtnDeleCk);
    right->setMaximumWidth(220);
    // The panel joins the layout that already holds the lines grid, so it sits beside the lines
    // only when that layout is a box layout.
    if (auto *lines = qobject_cast<QBoxLayout *>(DBGridQm1->parentWidget()->layout()))
        lines->addWidget(right);
    QmBtnDeleCk->OnClick = [this](QObject *s) { QmBtnDeleCkClick(s); };
    // Both grids keep Tab and Enter for their own cells, so the warehouses
    // beside the lines have a key of their own, as the commission sheet's
    // rates have: F11 goes from the lines to them and back.
    auto *toWarehouses = new QShortcut(QKeySequence(Qt::Key_F11), this);
    // The key answers only while the focus is inside this window, so a second bill window open at
    // the same time does not compete for F11.
    toWarehouses->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toWarehouses, &QShortcut::activated, this, &TBillPosPromotion::SwitchWarehouseFocus);
    BillEvent->OnBillNewAfter = [this](QObject *s) { BillEventBillNewAfter(s); };
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *rows, const QString &) { return QmQueryExpGetRowExp(rows); };
}

void TBillPosPromotion::FormCreate(QObject *Sender)
{
    // The condition limits the list to one bill: only warehouse rows whose BillGuid equals the
    // IdenGuid parameter are read. It is set before the base FormCreate runs, so nothing opened
    // there sees the unfiltered text.
    SQLCkbh->SetCommandText(GetDBSetSQL(SQLCkbh) + QStringLiteral("\r\n WHERE PsPromotionCk.BillGuid=:IdenGuid"));
    TQmBillStock::FormCreate(Sender);
}

void TBillPosPromotion::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // Bound ahead of the base handler, so code reached from there already finds the header fields
    // through Head.
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    // The hours of the window are edited as hours too: the date they carry
    // is the empty one and means nothing to the clerk.
    for (const fields::Date *hour : {&Head.NTimeBegin, &Head.NTimeEnd})
        if (db::Field *f = hour->field()) {
            // Display and edit format are set together; with only one of them the clerk would see
            // the 1900 date either at rest or while typing.
            f->setDisplayFormat(QStringLiteral("hh:nn:ss"));
            f->setEditFormat(QStringLiteral("hh:nn:ss"));
        }
}

void TBillPosPromotion::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    auto &H = Head;
    // A list such as "A01;A02" makes A01 the header's warehouse. The other codes come in later
    // through BillEventBillNewAfter.
    const QString restriction = Session().App.RgCkbh1;
    // Without a restriction the bill keeps the framework's default warehouse:
    // its lines carry the header's, and a line needs one to be saved.
    if (!restriction.section(u';', 0, 0).trimmed().isEmpty())
        H.Ckbh.set(restriction.section(u';', 0, 0).trimmed());
    H.IsActive.set(true);
    // The login day at midnight, without a time, so begin and end are whole days. A fresh bill
    // therefore runs for that one day, from 00:00:00 to 23:59:59, on all seven weekdays, until the
    // clerk changes it.
    const db::Variant day = db::Variant::fromDateTime(QDateTime(Session().Locale.LoginDate.date(), QTime(0, 0)));
    H.NDateBegin.setValue(day);
    H.NDateEnd.setValue(day);
    H.NTimeBegin.setValue(timeOfDay(0, 0, 0));
    H.NTimeEnd.setValue(timeOfDay(23, 59, 59));
    for (const fields::Flag *weekday : {&H.WeekDay1, &H.WeekDay2, &H.WeekDay3, &H.WeekDay4, &H.WeekDay5, &H.WeekDay6, &H.WeekDay7})
        weekday->set(true);
}

// A user kept to some warehouses promotes in them.
void TBillPosPromotion::BillEventBillNewAfter(QObject *)
{
    const QString restriction = Session().App.RgCkbh1;
    // Only a header that is still a new row is filled, so the warehouses chosen for a saved
    // promotion are not added to. An unrestricted user starts with an empty list.
    if (restriction.isEmpty() || !HeaderIsNewRow())
        return;
    // With "A01; A02;;A01" the list gets A01 and A02: the blank entry and the repeated code are
    // turned away by AddWarehouse.
    for (const QString &code : restriction.split(u';'))
        AddWarehouse(code.trimmed());
}

void TBillPosPromotion::AddWarehouse(const QString &ckbh)
{
    // A closed list is also left alone. The search moves the cursor, so for a code already listed
    // its row becomes the current one.
    if (ckbh.isEmpty() || !SQLCkbh->Active() || SQLCkbh->Locate(QString(Shops.Ckbh.name()), db::Variant(ckbh)))
        return;
    SQLCkbh->Append();
    Shops.Ckbh.set(ckbh);
    // The name is filled in while the row is still being inserted, so code and name are posted
    // together.
    QmSelectBoxDetailCkbhSetTextAfter(*Shops.Ckbh);
    SQLCkbh->Post();
}

void TBillPosPromotion::SwitchWarehouseFocus()
{
    QWidget *focus = QApplication::focusWidget();
    // While a cell is edited the focus sits on an editor inside the grid, not on the grid itself,
    // hence the ancestor test. From anywhere else in the window the key leads to the warehouses.
    if (focus && (focus == DBGridCkbh || DBGridCkbh->isAncestorOf(focus))) {
        DBGridQm1->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    DBGridCkbh->setFocus(Qt::ShortcutFocusReason);
}

// Fills the warehouse name that goes with a code by finding the code in the shared warehouse list.
// It serves both AddWarehouse and typing in the grid, and it moves the shared list's cursor.
void TBillPosPromotion::QmSelectBoxDetailCkbhSetTextAfter(db::Field &Sender)
{
    TDataSetQm *shops = TSharedLists().Warehouses();
    retailtables::Shop shop;
    if (shops)
        shop.Bind(*shops);
    const bool found = shops && shops->Active() && shops->Locate(QString(shop.Key_.name()), Sender.value());
    // An unknown code, or a list that is not open, clears the name, so the name of the previous
    // code does not remain beside the new one.
    if (db::Field *name = Shops.Ckmc.field())
        name->setValue(found ? ValueOrZero(shop.Text) : db::Variant());
}

void TBillPosPromotion::QmBtnDeleCkClick(QObject *)
{
    // Deleting takes the current row of the list; on a closed or empty list the button does
    // nothing.
    if (SQLCkbh->Active() && !SQLCkbh->IsEmpty())
        SQLCkbh->Delete();
}

void TBillPosPromotion::SQLCkbhAfterOpen(db::DataSet &)
{
    Shops.Bind(*SQLCkbh);
    // The name is written by code whenever the warehouse code changes, so its field has to accept
    // writes.
    if (db::Field *f = Shops.Ckmc.field())
        f->setReadOnly(false);
    // Attached on every open, because the handler belongs to the field objects of the set just
    // opened.
    if (db::Field *code = Shops.Ckbh.field())
        code->OnChange = [this](db::Field &f) { QmSelectBoxDetailCkbhSetTextAfter(f); };
    GridEx().InitGridColumns(DBGridCkbh);
    // The warehouses offered by code with their names.
    if (grid::GridColumn *c = DBGridCkbh->FindColumnByField(QString(Shops.Ckbh.name())))
        if (TDataSetQm *shops = TSharedLists().Warehouses(); shops && shops->Active()) {
            // This runs at each opening, so both lists are emptied first; otherwise the offers
            // would pile up.
            c->keyList.clear();
            c->pickList.clear();
            retailtables::Shop shop;
            shop.Bind(*shops);
            for (shops->First(); !shops->Eof(); shops->Next()) {
                // The two lists must stay parallel. Code A01 named Main is offered as "A01 Main"
                // while the cell stores A01.
                c->keyList << trimmed(shop.Key_);
                c->pickList << trimmed(shop.Key_) + u' ' + trimmed(shop.Text);
            }
        }
}

// The list price is the goods unit's retail price; the promotion starts there.
void TBillPosPromotion::BillEventBillGetPrice(QObject *)
{
    // Looks up the price by goods code and unit together, since one article can have a row per
    // unit. The price stays 0 when there is no goods list, no D_SJ0 column or no matching row.
    const TDataSetQm *goods = Engine().CurrentGoods;
    fields::Num retail{"D_SJ0"};
    if (goods)
        retail.bind(*goods);
    double price = 0;
    if (goods && goods->Active() && retail
        && const_cast<TDataSetQm *>(goods)->Locate(QStringLiteral("HPBH;UNITNAME"), {ValueOrZero(Lines.Hpbh), ValueOrZero(Lines.HpUnitName)}))
        price = retail.value().toDouble();
    // The list price goes in before the promotion price, because a changed D_Promote is turned
    // into a discount against D_DJ: 80 on 80 gives 100.
    Lines.D_DJ.set(price);
    Lines.D_Promote.set(price);
}

// A discount gives the promotion price, a promotion price the discount it
// stands for; a special price stands alone. Each write is made with the
// written field's change event detached.
void TBillPosPromotion::SqlDetailFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlDetailFieldChange(Sender);
    TDataSetQm &D = *SqlDetail;
    const auto &L = Lines;
    // Detaching the event for the length of one write stops the derived value from calling this
    // handler again, which would recompute the value just typed from a rounded one.
    auto write = [](const fields::Handle &h, const db::Variant &v) {
        db::Field &f = *h;
        const db::SlotSuspend<db::FieldNotify> quiet(f.OnChange);
        f.setValue(v);
    };
    const double dj = num(L.D_DJ);
    // With a list price of 200, a discount of 85 gives a price of 170 and clears the special flag.
    // A typed price of 150 gives a discount of 75. With a list price of 0 no rate can be worked
    // out, so a typed price marks the line special instead. A typed 0 changes nothing.
    if (L.HpDiscount.is(Sender) && Sender.asFloat() != 0) {
        write(L.D_Promote, D.RoundField(QString(L.D_Promote.name()), dj * Sender.asFloat() / 100));
        write(L.IsSpecial, false);
    } else if (L.D_Promote.is(Sender) && Sender.asFloat() != 0 && !fields::flag(L.IsSpecial)) {
        if (dj != 0)
            write(L.HpDiscount, D.RoundField(QString(L.HpDiscount.name()), Sender.asFloat() / dj * 100));
        else
            write(L.IsSpecial, true);
    } else if (L.IsSpecial.is(Sender) && Sender.asBoolean()) {
        // Turning the special flag on drops the discount but keeps the promotion price. While the
        // flag is set, a new price leaves the discount alone.
        write(L.HpDiscount, 0);
    }
}

void TBillPosPromotion::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    // These are the three fields that SqlDetailFieldChange derives from one another.
    for (const fields::Handle *h : std::initializer_list<const fields::Handle *>{&Lines.HpDiscount, &Lines.D_Promote, &Lines.IsSpecial})
        SqlDetail->SetFieldDefaultEvent(QString(h->name()), false);
}

// The checks run before the base class saves, and a raised message ends the save there. Begin and
// end may be the same day; only a begin after the end is refused.
void TBillPosPromotion::QmBtnSaveClick(QObject *Sender)
{
    // 1.
    if (Head.NDateBegin.value().toDateTime().days > Head.NDateEnd.value().toDateTime().days)
        RaiseMsg(QStringLiteral("促销日期不能大于结束日期！"));
    // 2.
    PostPendingEdits();
    // A warehouse row still being typed is posted first, so that the emptiness check in step 3
    // counts it. An inactive promotion may be saved without warehouses.
    if (SQLCkbh->Active() && SQLCkbh->State() != db::DataSetState::Browse)
        SQLCkbh->Post();
    // 3.
    if (flag(Head.IsActive) && (!SQLCkbh->Active() || SQLCkbh->IsEmpty()))
        RaiseMsg(QStringLiteral("没有指定促销仓库或分店！"));
    // 4. the tills read a line again when it changed
    const db::Variant now = db::Variant::fromDateTime(ServerTime(Session()));
    FieldReplValue(*SqlDetail, QString(Lines.TimeUpdate.name()), now, false);
    // 5.
    TQmBillStock::QmBtnSaveClick(Sender);
}

void TBillPosPromotion::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    // The line's own warehouse only repeats the header's, so it is neither shown nor typed; the
    // warehouses that count are in the list beside the lines.
    if (grid::GridColumn *c = LineColumn(QStringLiteral("Ckbh"))) {
        c->visible = false;
        c->readOnly = true;
    }
}

// Filtering by warehouse finds the promotions that list it among theirs.
QString TBillPosPromotion::QmQueryExpGetRowExp(TDataSetQm *StruFilter)
{
    // Only the warehouse column is rewritten; for other columns the result is empty.
    if (trimmed(StruFilter, "Col_Field").compare(QLatin1String("PsPromotion.ckbh"), Qt::CaseInsensitive) != 0)
        return {};
    QString own = QmQueryExp->GetQueryRowExp(false);
    // A condition on PsPromotion.ckbh becomes one on PsPromotionCk.ckbh inside the Exists. A
    // promotion kept in A01 but listing A02 is thus found under A02.
    own.replace(QStringLiteral("PsPromotion"), QStringLiteral("PsPromotionCk"), Qt::CaseInsensitive);
    return QStringLiteral("Exists(SELECT IdenCol FROM PSPromotionCk Where PSPromotionCk.BillGuid= PSPromotion.IdenGuid  and ") + own
           + u')';
}
