/*
 * Shows who is calling and records the call. Enter in the number box reduces the number to digits
 * and looks it up among the customers, then among the suppliers; the row found fills the bound
 * partner fields and sets the caller type. That type and the partner code then decide what the
 * other buttons open: the price list of a customer or supplier, or a year of recent dealings. The
 * call is saved through SQLTel, which keeps one record for as long as the window lives.
 */
#include "retail/Item_TelAngelFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmQueryExp.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "core/SysDataSets.h"
#include "core/SysPublicFx.h"
#include "core/SharedLists.h"
#include "documents/WindowKit.h"
#include "platform/db/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/NumberRun.h"
#include "retail/RetailTables.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

namespace {

using Form = TItem_TelAngel;
using kit::plain;
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// These have no data field and get no data source; the form's own code fills and reads them.
const kit::FieldRow<Form> kCaller[] = {
    {"LabelCallID", "来电号码", plain<QLabel>, "DBComboBoxCallID", into<&Form::DBComboBoxCallID>, nullptr, 0, 0, 0, 0},
    {"LabelTime", "来电时间", plain<QLabel>, "DBEditTime", into<&Form::DBEditTime>, nullptr, 0, 0, kit::ReadOnly, 1},
    {"LabelItemType", "单位类型", plain<QLabel>, "DBComboBoxItemType", into<&Form::DBComboBoxItemType>, nullptr, 1, 0, 0, 0},
    {"LabelFType", "来电类型", plain<QLabel>, "DBComboBoxFType", into<&Form::DBComboBoxFType>, nullptr, 1, 0, 0, 1},
};

// Bound to SQLItem through DataSourceItem. Customer and supplier rows share these fields, so both
// tables need the column names given here.
const kit::FieldRow<Form> kPartner[] = {
    {"LabelItembh", "单位编号", plain<QLabel>, "DBEditItembh", into<&Form::DBEditItembh>, "Itembh", 2, 0, 0, 0},
    {"LabelItemMc", "单位名称", plain<QLabel>, "DBEditItemMc", into<&Form::DBEditItemMc>, "itemmc", 2, 0, kit::Display, 1},
    {"LabelAddr", "单位地址", plain<QLabel>, "DBEditAddr", into<&Form::DBEditAddr>, "address", 3, 0, kit::Display, 0},
    {"LabelLxr", "联系人", plain<QLabel>, "DBEditLxr", into<&Form::DBEditLxr>, "lxr", 3, 0, kit::Display, 1},
    {"LabelTel", "电话", plain<QLabel>, "DBEditTel", into<&Form::DBEditTel>, "tel", 4, 0, kit::Display, 0},
    {"LabelFax", "传真", plain<QLabel>, "DBEditFax", into<&Form::DBEditFax>, "fax", 4, 0, kit::Display, 1},
    {"LabelSj", "手机", plain<QLabel>, "DBEditSj", into<&Form::DBEditSj>, "sj", 5, 0, kit::Display, 0},
};

const kit::ButtonRow<Form> kButtons[] = {
    {"QmBtnTel", "登记来电", kit::into<&Form::QmBtnTel>, 0},
    {"QmBtnPrice", "价格跟踪", kit::into<&Form::QmBtnPrice>, kit::NotDefault},
    {"QmBtnMx", "最近往来", kit::into<&Form::QmBtnMx>, kit::NotDefault},
};

// The type is kept as the item data of the combo box, drives the lookups and is saved as ItemType;
// the caption is only shown.
struct CallerKind
{
    int type;
    const char *caption;
};
const CallerKind kKinds[] = {{5, "客户来电"}, {0, "供应商来电"}, {9, "未知来电"}};

}  // namespace

// Returns an empty list when there is no shared dataset. The refresh flag matters only for a
// dataset that is already open, since a closed one is read fresh anyway.
QStringList CallTypeNames(bool refresh)
{
    QStringList names;
    TDataSetQm *types = TSharedLists().PhoneTypes();
    if (!types)
        return names;
    if (!types->Active())
        types->Open();
    else if (refresh)
        types->Refresh();
    // The dataset is shared, so its cursor is put back after the loop for whoever else is using
    // it.
    const db::Bookmark at = types->GetBookmark();
    fields::Text code{"Itembh"};
    code.bind(*types);
    for (types->First(); !types->Eof(); types->Next())
        names << ValueOrZero(code).toString();
    if (types->BookmarkValid(at))
        types->GotoBookmark(at);
    return names;
}

// Drops the country prefix 86, written with + or 00, then everything but the digits 0 to 9. "+86
// 555-0100" and "0086 5550100" both give 5550100. Another country's code stays, so "+1 555" gives
// 1555, and a leading 86 without + or 00 is kept as part of the number. Text without digits gives
// an empty string.
QString CallerMatchDigits(const QString &number)
{
    QString t = number.trimmed();
    if (t.startsWith(u'+'))
        t = t.mid(1).trimmed().startsWith(QLatin1String("86")) ? t.mid(1).trimmed().mid(2) : t.mid(1);
    else if (t.startsWith(QLatin1String("0086")))
        t = t.mid(4);
    QString digits;
    for (const QChar c : t)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

TItem_TelAngel::TItem_TelAngel(QWidget *owner) : TQmForm(owner)
{
    setWindowTitle(QStringLiteral("来电精灵"));
    // Its own task-bar button, above the program while the call lasts.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    resize(560, 380);
}

// SQLItem and its data source are made first because the kPartner fields are bound to them. The
// event filter and the handlers come after the widgets they are attached to.
void TItem_TelAngel::SetupUi()
{
    SQLItem = new TDataSetQm(this, QStringLiteral("SQLItem"));
    SQLItem->ProviderName = QStringLiteral("DSPDBSrv");
    DataSourceItem = new TDataSourceQm(this);
    DataSourceItem->setObjectName(QStringLiteral("DataSourceItem"));
    DataSourceItem->setDataSet(SQLItem);
    SQLTel = new TDataSetQm(this, QStringLiteral("SQLTel"));
    SQLTel->ProviderName = QStringLiteral("DSPDBSrv");
    SQLTel->setQmAlias(QStringLiteral("Item_TelIncoming"));

    auto *grid = new QGridLayout(this);
    kit::Fields(*this, kCaller, kit::Cells{this, grid}, nullptr);
    kit::Fields(*this, kPartner, kit::Cells{this, grid}, DataSourceItem);
    auto *memoLabel = new QLabel(QStringLiteral("来电内容"), this);
    MemoMsg = new QPlainTextEdit(this);
    MemoMsg->setObjectName(QStringLiteral("MemoMsg"));
    grid->addWidget(memoLabel, 6, 0, Qt::AlignTop);
    grid->addWidget(MemoMsg, 6, 1, 1, 3);
    grid->setRowStretch(6, 1);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    grid->addLayout(bar, 7, 0, 1, 4);
    kit::Place buttons{this, bar};
    kit::Buttons(*this, kButtons, buttons);

    DBComboBoxCallID->setEditable(true);
    // The box keeps the keyboard for its line edit: its Enter reaches the
    // box, never the edit, and would go on to the window's default button.
    DBComboBoxCallID->installEventFilter(this);
    for (const CallerKind &k : kKinds)
        DBComboBoxItemType->addItem(QString::fromUtf8(k.caption), k.type);
    // Has to follow the loop, because the type is looked up among the items added there.
    setCallerType(9);
    DBEditTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QmBtnTel->OnClick = [this](QObject *) { ShownIfRefused([this] { QmBtnTelClick(); }); };
    QmBtnPrice->OnClick = [this](QObject *) { ShownIfRefused([this] { QmBtnPriceClick(); }); };
    QmBtnMx->OnClick = [this](QObject *) { ShownIfRefused([this] { QmBtnMxClick(); }); };
}

// Places the window and fills the call types, leaving none selected so that the operator must
// choose one.
void TItem_TelAngel::FormCreate(QObject *Sender)
{
    TQmForm::FormCreate(Sender);
    DBComboBoxFType->addItems(CallTypeNames(false));
    DBComboBoxFType->setCurrentIndex(-1);
    // A second call while the first is on the screen opens below and right of it.
    int left = 0, top = 0;
    // Takes the furthest right and the lowest of the other visible call windows under the same
    // parent and adds 20 to each. With windows at 100,80 and 120,100 the new one opens at 140,120.
    if (parentWidget())
        for (const TItem_TelAngel *other : parentWidget()->findChildren<TItem_TelAngel *>())
            if (other != this && other->isVisible()) {
                left = std::max(left, other->x() + 20);
                top = std::max(top, other->y() + 20);
            }
    // Without another call window, or with a result that is not positive in both directions, the
    // window is centred on the primary screen, 40 pixels above the middle.
    if (left > 0 && top > 0) {
        move(left, top);
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.center().y() - height() / 2 - 40);
    }
    // This is the local clock at opening, for display only; the saved record takes the server's
    // time.
    DBEditTime->setDateTime(QDateTime::currentDateTime());
}

bool TItem_TelAngel::eventFilter(QObject *watched, QEvent *event)
{
    if (DBComboBoxCallID && watched == DBComboBoxCallID && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Enter keys start the lookup. Returning true ends the event here, so it goes no
        // further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ShownIfRefused([this] { RefreshCallInfo(DBComboBoxCallID->currentText()); });
            return true;
        }
    }
    return TQmForm::eventFilter(watched, event);
}

// A type that is not in the list clears the selection, and CallerType then reports 9.
void TItem_TelAngel::setCallerType(int type)
{
    DBComboBoxItemType->setCurrentIndex(DBComboBoxItemType->findData(type));
}

int TItem_TelAngel::CallerType() const
{
    const QVariant v = DBComboBoxItemType->currentData();
    return v.isValid() ? v.toInt() : 9;
}

// Looks for the digits anywhere in the joined mobile, telephone and fax numbers, with dashes and
// spaces removed on the stored side too: "138-00" searches for %13800%. A customer found ends the
// search, so a supplier with the same number is not looked for. If both queries find nothing, the
// type stays 9 and the partner fields show the empty supplier result.
void TItem_TelAngel::RefreshCallInfo(const QString &vCallId)
{
    // The number is bound, never written into the statement; an empty one
    // would match every partner.
    const QString digits = CallerMatchDigits(vCallId);
    const QString pattern = u'%' + digits + u'%';
    const QString sql = QStringLiteral("Select * From Khdan Where Replace(Replace(sj+tel+fax, '-',''),' ','') like :P1 "
                                       "and :P2 <> ''");
    // Reset first, so that a failed lookup does not leave the previous caller's type behind.
    setCallerType(9);
    if (SQLItem->SQLGet(sql, {pattern, digits}) > 0) {
        setCallerType(5);
        return;
    }
    QString suppliers = sql;
    // The table name is the only difference between the two statements, so both use the same
    // parameters.
    suppliers.replace(QStringLiteral("Khdan"), QStringLiteral("Gysdan"), Qt::CaseInsensitive);
    if (SQLItem->SQLGet(suppliers, {pattern, digits}) > 0)
        setCallerType(0);
}

// Saves the call, and saves it again at a later press: the first press appends a record, the next
// ones edit that same record. Without a number nothing happens; without a call type a message is
// raised.
void TItem_TelAngel::QmBtnTelClick()
{
    if (DBComboBoxCallID->currentText().trimmed().isEmpty())
        return;
    if (DBComboBoxFType->currentText().trimmed().isEmpty())
        RaiseMsg(QStringLiteral("Item_TelAngel1"));
    // A new guid matches no row, so this only brings in the columns and leaves the dataset empty
    // for the Append below.
    if (!SQLTel->Active())
        SQLTel->SQLGet(QStringLiteral("Select NDate,MsgContext,tel,ItemType, Itembh,fType,  zdrbh,IdenGuid From Item_TelIncoming where IdenGuid=")
                       + SQLQuote(NewGuid()));
    if (SQLTel->IsEmpty()) {
        SQLTel->Append();
        // Set only on the new record, so later saves keep its identity, while the time below is
        // stamped anew at each save.
        SQLTel->SetFieldValue(QStringLiteral("IdenGuid"), NewGuid());
    } else {
        SQLTel->Edit();
    }
    SQLTel->SetFieldValue(QStringLiteral("NDate"), db::Variant::fromDateTime(ServerTime(Session())));
    SQLTel->SetFieldValue(QStringLiteral("MsgContext"), MemoMsg->toPlainText());
    SQLTel->SetFieldValue(QStringLiteral("tel"), DBComboBoxCallID->currentText().trimmed());
    SQLTel->SetFieldValue(QStringLiteral("Itembh"), DBEditItembh->text().trimmed());
    SQLTel->SetFieldValue(QStringLiteral("ItemType"), CallerType());
    SQLTel->SetFieldValue(QStringLiteral("fType"), DBComboBoxFType->currentText());
    SQLTel->SetFieldValue(QStringLiteral("zdrbh"), Session().Locale.LoginUserID);
    SQLTel->Post();
    SQLTel->ApplyUpdatesEx();
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {QmBtnTel->text()}, ui::MB_ICONINFORMATION);
}

// Does nothing without a partner code or for an unknown caller, type 9. ChoosePartner is called by
// its name in text, so the compiler does not check it: the list must offer it as an invokable
// method taking a QString, and renaming it there means changing it here.
void TItem_TelAngel::QmBtnPriceClick()
{
    const QString partner = DBEditItembh->text().trimmed();
    const int type = CallerType();
    if (partner.isEmpty() || (type != 5 && type != 0))
        return;
    TQmForm *list = OpenAppForm(type == 5 ? QStringLiteral("TItem_KhPrice") : QStringLiteral("TItem_GysPrice"),
                                QString(), 6);
    if (!list)
        return;
    // The price lists live above this library: their partner is chosen by name.
    QMetaObject::invokeMethod(list, "ChoosePartner", Q_ARG(QString, partner));
    list->raise();
    list->activateWindow();
}

// Only type 0 opens the supplier set; customers and unknown callers both get QYXSMX.
void TItem_TelAngel::QmBtnMxClick()
{
    const int type = CallerType();
    const QString set = type == 0 ? QStringLiteral("QYJHALLMX") : QStringLiteral("QYXSMX");
    TQmQueryExp expression;
    // Declared after the expression that owns it, so it is destroyed first.
    TDataSetQm filter(&expression, QStringLiteral("TelAngelFilter"));
    expression.StruFilter = &filter;
    OpenSQL(QStringLiteral("SELECT * FROM QmDBSetQuery Where DBName=:P1 and Col_Projectname ='Default'"), {set}, &filter);
    // The range ends at the login date, not at the clock's, and starts 365 days earlier. It is
    // written as the two dates with an equals sign between them.
    const QDate today = Session().Locale.LoginDate.date();
    const QString range = today.addDays(-365).toString(QStringLiteral("yyyy-MM-dd")) + u'='
                          + today.toString(QStringLiteral("yyyy-MM-dd"));
    filter.UpdateStruFilter(QStringLiteral("NDate"), range, range, QStringLiteral("="), false, 0);
    filter.UpdateStruFilter(QStringLiteral("ItemBh"), DBEditItembh->text().trimmed(), DBEditItembh->text().trimmed(),
                            QStringLiteral("="), false, 0);
    QmQueryByName(set, &expression, 6);
}
