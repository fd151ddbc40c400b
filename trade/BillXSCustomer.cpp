// The sales delivery's customer: overdue customers refused, the customer's
// defaults, the due date from his settlement terms, his delivery addresses,
// the contact pasted from an order text, the delivery time, and the last
// warehouse and salesman that new bills take.

#include "trade/BillXSFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmPopupCalendarTimeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "platform/ui/FormBuilder.h"
#include "trade/BillXSRules.h"
#include "trade/CustomerAddresses.h"
#include "trade/EventWatch.h"
#include "trade/PurchaseRules.h"
#include "trade/SalesTerms.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>

namespace {

// Puts a browsing data set into edit state before a write. A set already in edit or insert state
// is left alone, so its pending values stay.
void editing(db::DataSet &ds)
{
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
}

}  // namespace

// Installs the rules and handlers of the customer part. It is meant to run once per form: a second
// call would wrap the BeforePost rules again and connect the signals twice.
void TBillXS::setUpSalesTerms()
{
    KeepGoodsCategory(Session().App.PIBillXSPayHPType);
    // The consignment bookkeeping after the kept category's rule.
    auto lineRule = SqlDetail->BeforePost;
    // The earlier handler is captured by value and called first. Assigning without that call would
    // drop its rule, and the unsettled figures must be taken from the values it leaves.
    SqlDetail->BeforePost = [this, lineRule](db::DataSet &ds) {
        if (lineRule)
            lineRule(ds);
        keepUnsettled(ds, true);
    };
    // The same chain for the colour and size rows; false limits it to the quantity, without
    // amounts.
    auto ragRule = SqlRag->BeforePost;
    SqlRag->BeforePost = [this, ragRule](db::DataSet &ds) {
        if (ragRule)
            ragRule(ds);
        keepUnsettled(ds, false);
    };
    QmSelectBoxMaster->OnSetTextBefore = [this](db::Field *f, const QString &text) { QmSelectBoxMasterSetTextBefore(f, text); };
    // The address choice stands right of the address.
    DBComboBoxAddrBh = ui::CreateNamed<TDBComboBoxQm>(DBEditAddress->parentWidget(), "DBComboBoxAddrBh");
    DBComboBoxAddrBh->setDataSource(DataSourceQm1.get());
    DBComboBoxAddrBh->setDataField(QStringLiteral("AddrBh"));
    DBComboBoxAddrBh->setMaximumWidth(120);
    // The address editor may sit in a nested row, so each inner layout is searched. If none holds
    // it, the combo box stays outside the rows.
    if (auto *row = qobject_cast<QBoxLayout *>(DBEditAddress->parentWidget()->layout()))
        for (int i = 0; i < row->count(); ++i)
            if (auto *inner = row->itemAt(i)->layout(); inner && inner->indexOf(DBEditAddress) >= 0)
                if (auto *box = qobject_cast<QBoxLayout *>(inner))
                    box->insertWidget(box->indexOf(DBEditAddress) + 1, DBComboBoxAddrBh);
    connect(DBComboBoxAddrBh, &QComboBox::activated, this, [this] { DBComboBoxAddrBhChange(DBComboBoxAddrBh); });
    OnClickOf(QmLabelAddress, [this] { QmLabelAddrClick(QmLabelAddress); });
    DBDateTimeEditDeliverTime->OnButtonDown = [this](QObject *sender, bool) { DBEditDeliverTimeButtonDown(sender); };
    connect(NUseLastCkbh, &QAction::triggered, this, [this] { NUseLastCkbhClick(NUseLastCkbh); });
    connect(NUseLastYwbh, &QAction::triggered, this, [this] { NUseLastYwbhClick(NUseLastYwbh); });
}

// Copies the options into members, so a changed option takes effect when this runs again.
void TBillXS::showSalesTerms()
{
    m_priceByD_SJ1 = Session().OptionBool(QStringLiteral("BillXSPriceByD_SJ1"));
    m_khPriceOnly = Session().OptionBool(QStringLiteral("QmBillXSKHPriceOnly"));
    m_bzAsKhdan = Session().OptionBool(QStringLiteral("QmBillXSBzASKhdan"));
}

// Checks the overdue debt before the customer is taken over; the raised message stops the choice.
// An empty text, or a CheckoutOver of zero or less, means no check.
void TBillXS::QmSelectBoxMasterSetTextBefore(db::Field *, const QString &Text)
{
    if (Text.isEmpty()
        || GetSQLValue(QStringLiteral("SELECT CheckoutOver FROM KhdanEx WHERE ItemBh=:P1"), {Text}, QStringLiteral("CheckoutOver")).toInt() <= 0)
        return;
    TDataSetQm due(nullptr, QStringLiteral("Overdue"));
    // The comparison is strict: with a limit of 30, an entry due 30 days ago is not counted and
    // one due 31 days ago is. The grouping returns no row at all when nothing is late.
    OpenSQL(QStringLiteral("SELECT SUM(J_JEWF) AS J_JEWF, Max(khysmx.FKDay) as FKDay, KhdanEx.CheckoutOver FROM khysmx INNER JOIN "
                           "KhdanEx ON khysmx.ItemBh = KhdanEx.ItemBh Where KhdanEx.ItemBh=:P1 and DATEDIFF(Day, khysmx.FKDay, "
                           "GetDate())>KhdanEx.CheckoutOver Group By khysmx.Itembh, KhdanEx.CheckoutOver"),
            {Text}, &due);
    if (due.IsEmpty())
        return;
    fields::Num openAmount{"J_JEWF"};
    fields::Date lastDue{"FKDay"};
    fields::Int overDays{"CheckoutOver"};
    fields::bindAll(due, std::tie(openAmount, lastDue, overDays));
    const double open = openAmount.num();
    // The sum is net, so negative entries offset late ones, and a balance of zero or below lets
    // the customer through.
    if (open > 0)
        RaiseMsgFmt(QStringLiteral("@%s超期应收款金额%s, 该客户收款后才能继续开单！"),
                    {salesterms::OverdueDate(lastDue.dateTime(), overDays.integer()),
                     FloatToStr(RoundDec(open, 2))});
}

// Fills the header from the chosen customer, in an order that matters: settlement terms, due date,
// carrier and defaults, address, and last a tip about the previous sale. An unknown customer
// leaves the header as the base method left it.
void TBillXS::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxMasterSetTextAfter(Sender, Text);
    if (Text.isEmpty() || !Sender)
        return;
    TDataSetQm customer(nullptr, QStringLiteral("Customer"));
    OpenSQL(QStringLiteral("SELECT CheckOutType, CheckOutDay, CheckoutDate, TransportItemBh, TransportType, StopProm, BZ_Khdan, DefaZk, "
                           "Deywbh, Address, Lxr, Tel, Fax, SJ, LastSaleBillNo FROM KhdanEx WHERE ItemBh=:P1"),
            {Text}, &customer);
    if (customer.IsEmpty())
        return;
    auto from = [&customer](const char *name) { return customer.GetFieldValue(QLatin1String(name)); };
    // Skips columns that the header table does not have, so the same code serves headers with
    // different columns.
    auto set = [this](const char *name, const db::Variant &v) {
        if (db::Field *f = SqlMaster->FindField(QLatin1String(name)))
            f->setValue(v);
    };
    // The terms must be in the header before the due date is worked out, because CalcDueDate reads
    // them from there and not from the customer row.
    editing(*SqlMaster);
    // The settlement terms as the header carries them: the day of the month as a number.
    set("CheckOutType", from("CheckOutType"));
    set("CheckOutDay", from("CheckOutDay"));
    // The value may arrive as a date or as a plain number: a date on the 25th and the number 25
    // both give 25, and null gives 0.
    const db::Variant day = from("CheckoutDate");
    set("CheckOutDate", day.isNull() ? 0 : day.type() == db::VarType::DateTime ? day.toQDate().day() : day.toInt());
    // 1.
    CalcDueDate();
    // 2.
    set("TransportItemBh", from("TransportItemBh"));
    set("TransportType", from("TransportType"));
    // Setting the column from code does not go through the picker, so its follow-up step is called
    // by hand.
    if (!from("TransportItemBh").toString().isEmpty())
        QmSelectBoxTransportItembhSetTextAfter(nullptr, from("TransportItemBh").toString());
    set("StopProm", from("StopProm").toBool());
    if (m_bzAsKhdan)
        set("BZ_XS", from("BZ_Khdan"));
    // A default discount of 0 counts as none, and the header keeps the discount it has.
    if (SqlMaster->FindField(QStringLiteral("ZK")) && from("DefaZk").toDouble() != 0)
        set("ZK", from("DefaZk"));
    // Without a default salesman the one already in the header stays.
    if (const QString ywbh = from("Deywbh").toString(); !ywbh.isEmpty()) {
        set("Ywbh", ywbh);
        QmSelectBoxYwbhSetTextAfter(nullptr);
    }
    // 3.
    {
        // While the flag is set, DBComboBoxAddrBhChange ignores the combo box, which could
        // otherwise replace the address being written. The guard clears the flag and reloads the
        // list even if one of the writes throws.
        m_addressChanging = true;
        const auto reattach = qScopeGuard([this] {
            m_addressChanging = false;
            LoadAddressList();
        });
        set("AddrBh", QString());
        for (const char *name : {"Address", "Lxr", "Tel", "Fax", "SJ"})
            set(name, from(name));
    }
    // 4. the customer's last sale
    TDataSetQm last(nullptr, QStringLiteral("LastSale"));
    OpenSQL(QStringLiteral("Select BillNo,NDate,SaleType,j_jehssum From XS Where BillNo=:P1"), {from("LastSaleBillNo").toString()}, &last);
    // No tip appears when the customer has no last sale or its bill no longer exists.
    if (last.RecordCount() == 1) {
        billtables::XS sale;
        sale.Bind(last);
        ShowToolTips(QStringLiteral("上次开单:") + sale.SaleType.text(),
                     sale.BillNo.text() + u' ' + sale.NDate.dateTime().toString(QStringLiteral("yyyy-MM-dd")) + u'\n'
                         + QStringLiteral("金额:") + FloatToStr(sale.J_JEHSSUM.num()),
                     4000);
    }
}

// Works out the due date from the bill date and the three settlement terms in the header. Terms
// that give no date raise a message, which also ends the customer fill that called this.
void TBillXS::CalcDueDate()
{
    const std::optional<QDateTime> due = jh::DueDate(Head.NDate.dateTime(), Head.CheckOutType.integer(),
                                                     Head.CheckOutDay.integer(), Head.CheckOutDate.integer());
    if (!due)
        RaiseMsg(QStringLiteral("@") + QStringLiteral("无效的日期"));
    // A header without this column passes the check above but gets no due date.
    if (Head.FkDay) {
        editing(*SqlMaster);
        Head.FkDay.set(*due);
    }
}

void TBillXS::LoadAddressList()
{
    customeraddr::Load(DBComboBoxAddrBh, *SqlMaster, Session());
}

void TBillXS::DBComboBoxAddrBhChange(QObject *)
{
    // Only a choice made by the user copies an address into the header, not one that occurs while
    // a customer is being filled in.
    if (!m_addressChanging)
        customeraddr::Take(DBComboBoxAddrBh, *SqlMaster);
}

// Splits the clipboard text into contact fields for the header. A null part was not found and
// leaves its column alone, while an empty but non-null part would clear it.
void TBillXS::QmLabelAddrClick(QObject *)
{
    const salesterms::Contact c = salesterms::ParseContact(QApplication::clipboard()->text());
    editing(*SqlMaster);
    for (const auto &[name, value] : {std::pair{"lxr", c.lxr}, std::pair{"sj", c.sj}, std::pair{"tel", c.tel},
                                      std::pair{"Address", c.address}})
        if (db::Field *f = SqlMaster->FindField(QLatin1String(name)); f && !value.isNull())
            f->setValue(value);
}

void TBillXS::DBEditDeliverTimeButtonDown(QObject *)
{
    db::Field *f = DBDateTimeEditDeliverTime->Field();
    if (!f)
        return;
    // The calendar opens at the stored time, or at the present moment when the editor is blank.
    const QDateTime at = DBDateTimeEditDeliverTime->text().trimmed().isEmpty() ? QDateTime::currentDateTime() : f->value().toQDateTime();
    // Cancelling returns before the header enters edit state, so the bill stays unchanged.
    if (!PopupCalendarTimeExecute(DBDateTimeEditDeliverTime, at))
        return;
    editing(*SqlMaster);
    f->setValue(db::Variant::fromDateTime(PopupCalendarTimeForm()->DateTime()));
    DBDateTimeEditDeliverTime->selectAll();
}

void TBillXS::NUseLastCkbhClick(QObject *)
{
    // A copy: saving the option renews the session the user's id is read from.
    const QString user = Session().Locale.LoginUserID;
    // Ticking the menu entry stores the warehouse now in the header for this user; clearing the
    // tick stores an empty value.
    SetOption(QStringLiteral("QmBillXsLastCkbh"), NUseLastCkbh->isChecked() ? Head.Ckbh.text() : QString(), user);
}

void TBillXS::NUseLastYwbhClick(QObject *)
{
    // A copy for the same reason as in the warehouse command.
    const QString user = Session().Locale.LoginUserID;
    SetOption(QStringLiteral("QmBillXsLastYwbh"), NUseLastYwbh->isChecked() ? Head.Ywbh.text() : QString(), user);
}

// Consignment deliveries and returns keep what is not yet settled.
void TBillXS::keepUnsettled(db::DataSet &rows, bool line)
{
    // Other forms sharing this class leave these columns untouched.
    if (!xs::IsDepute(Name()) && !xs::IsDepure(Name()))
        return;
    // A missing column reads as 0, so a table without returns or settlements still gives a result.
    auto num = [&rows](const char *name) {
        const db::Field *f = rows.FindField(QLatin1String(name));
        return f ? f->asFloat() : 0.0;
    };
    // Writes only a value that differs, so equal figures cause no change events during the post.
    auto write = [&rows](const char *name, double v) {
        if (db::Field *f = rows.FindField(QLatin1String(name)); f && f->asFloat() != v)
            f->setValue(v);
    };
    // 24 delivered, 4 returned and 12 settled leave 8 unsettled.
    const double unsettled = num("S_SL") - num("S_THSL") - num("S_DepuFin");
    write("S_DepuUnf", unsettled);
    if (!line)
        return;
    // The quantities count base units, the price is per unit of the line:
    // a line in boxes is worth its boxes at the price, not its cans.
    const double rate = num("HpUnitRate") > 0 ? num("HpUnitRate") : 1.0;
    // With 12 cans to the box at 60 a box, the 12 settled cans are worth 12 / 12 * 60 = 60.
    write("J_DepuFin", RoundDec(num("S_DepuFin") / rate * num("D_DJTax"), 2));
    // The 8 unsettled cans are worth 8 / 12 * 60 = 40. A missing or zero rate was replaced by 1,
    // which also prevents a division by zero.
    write("J_DepuUnf", RoundDec(unsettled / rate * num("D_DJTax"), 2));
}
