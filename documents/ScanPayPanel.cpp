/*
 * Takes a payment by scanned code from the scan to a final answer, journalling it in QmPayment so
 * that an interrupted attempt can be taken up again. Open reads the journal of one line, Return in
 * the code box appends an attempt and sends it through Client, and a timer then has
 * QmBtnSPaymentClick query the service while the payment waits. The next step is chosen from
 * Client->ResultCode, and journal writes go to the row SQLPayment stands on, so both must be right
 * beforehand. SettleOpenPayments works on the same table without the panel.
 */
#include "documents/ScanPayPanel.h"

#include "components/buttons/QmBtn.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEncryUtils.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmFormFx.h"
#include "core/QmSPayApi.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "core/SharedLists.h"
#include "platform/db/FieldHandle.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormBuilder.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// One link can own several rows, such as a failed attempt, its retry and a refund, so whoever
// reads by link must then locate the row it means.
const QString kJournal = QStringLiteral("SELECT * FROM QmPayment Where LinkGuid=:P1");

// A row of the payment journal (QmPayment). Bound after every read of the
// journal, as each read opens its columns anew.
struct PaymentRow
{
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Guid LinkGuid{"LinkGuid"};
    fields::Text BillNo{"BillNo"};
    fields::Date NDate{"NDate"};
    fields::Text zdrbh{"zdrbh"};
    fields::Text Ckbh{"Ckbh"};
    fields::Text PayType{"PayType"};
    fields::Num J_JE{"J_JE"};
    fields::Text Merchant_No{"Merchant_No"};
    fields::Text Terminal_ID{"Terminal_ID"};
    fields::Text out_trade_no{"out_trade_no"};
    fields::Text PayState{"PayState"};
    fields::Text PayMsg{"PayMsg"};
    fields::Flag PayCancel{"PayCancel"};

    // The handles follow the data set's cursor: they read and write the row it stands on at that
    // moment, which lets SettleOpenPayments bind once and walk a whole result.
    explicit PaymentRow(const db::DataSet &ds)
    {
        fields::bindAll(ds, std::tie(IdenGuid, LinkGuid, BillNo, NDate, zdrbh, Ckbh, PayType, J_JE, Merchant_No,
                                     Terminal_ID, out_trade_no, PayState, PayMsg, PayCancel));
    }
    // A new attempt of the link for the amount, journalled before the
    // service hears of it.
    void Start(const QString &link, const QDateTime &at, const QString &maker, const QString &ckbh, const TQmSPay &client,
               double amount) const
    {
        IdenGuid.set(NewGuid());
        LinkGuid.set(link);
        // A placeholder. The server puts its own number in its place when the row is applied, and
        // applyJournal reads that number back for use in the calls to the service.
        BillNo.set(QStringLiteral("NEW"));
        NDate.set(at);
        zdrbh.set(maker);
        Ckbh.set(ckbh);
        PayType.set(client.PayType());
        J_JE.set(amount);
        Merchant_No.set(client.Merchant_No);
        Terminal_ID.set(client.Terminal_ID);
    }
};

bool oneOf(const QString &code, std::initializer_list<const char *> codes)
{
    // An empty code matches none of the lists used here, so an unanswered query can't pass for
    // paid or waiting.
    for (const char *c : codes)
        if (code == QLatin1String(c))
            return true;
    return false;
}

// The journal row applied alone, under its own number, then read again so it
// carries the number the server gave it.
void applyJournal(TDataSetQm *journal, const QString &link)
{
    // A row still being appended or edited must be posted first, or its values would not be part
    // of what is applied.
    if (journal->State() != db::DataSetState::Browse)
        journal->Post();
    const PaymentRow row(*journal);
    // Copied out before the journal is read again, as the handle would then no longer point at
    // this row.
    const QString guid = row.IdenGuid.value().toString();
    ApplyUpdatesRemoteEvent({journal}, QStringLiteral("QmPayment"), guid, QString(), QString(),
                            row.Ckbh.value().toString(), QString());
    journal->SQLGet(kJournal, {link});
    // Reading by link may leave the cursor on another attempt of the same line. The callers go on
    // editing the current row, so it is put back on the one just applied.
    journal->Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
}

// The answer may point at own, so the caller must keep own alive for as long as it uses the
// result. A shared list that is null or not open is replaced by a fresh read.
TDataSetQm *sharedOrOwn(TDataSetQm *ds, const QString &sql, TDataSetQm &own)
{
    if (ds && ds->Active())
        return ds;
    own.SQLGet(sql);
    return &own;
}

} // namespace

TScanPayPanel::TScanPayPanel(QWidget *parent) : QWidget(parent), Client(QmSPayClient)
{
    setObjectName(QStringLiteral("QmPanelSPay"));
    auto *grid = new QGridLayout(this);
    QmLabel3 = ui::CreateNamed<QLabel>(this, "QmLabel3", QStringLiteral("结算金额"));
    DBEditJ_Fee = ui::CreateNamed<QLineEdit>(this, "DBEditJ_Fee");
    DBEditJ_Fee->setAlignment(Qt::AlignRight);
    QmLabel3->setBuddy(DBEditJ_Fee);
    QmLabelPayState = ui::CreateNamed<QLabel>(this, "QmLabelPayState", QStringLiteral("扫码支付"));
    QmLabelPayState->setWordWrap(true);
    DBEditPaycode = ui::CreateNamed<QLineEdit>(this, "DBEditPaycode");
    QmBtnSPayment = ui::CreateNamed<TQmBtn>(this, "QmBtnSPayment", QStringLiteral("确认支付"));
    QmBtnSPayCancel = ui::CreateNamed<TQmBtn>(this, "QmBtnSPayCancel", QStringLiteral("撤销支付"));
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    DBEditJ_Fee->setFont(big);
    DBEditPaycode->setFont(big);
    grid->addWidget(QmLabel3, 0, 0);
    grid->addWidget(DBEditJ_Fee, 0, 1, 1, 2);
    grid->addWidget(QmLabelPayState, 1, 0, 1, 3);
    grid->addWidget(DBEditPaycode, 2, 0, 1, 3);
    grid->addWidget(QmBtnSPayment, 3, 1);
    grid->addWidget(QmBtnSPayCancel, 3, 2);
    SPayTimer = new QTimer(this);
    SPayTimer->setObjectName(QStringLiteral("SPayTimer"));
    // Single shot, because QmBtnSPaymentClick decides after each answer whether another query
    // follows and how long it waits.
    SPayTimer->setSingleShot(true);
    SQLPayment = new TDataSetQm(this, QStringLiteral("SQLPayment"));
    SQLPayment->setQmAlias(QStringLiteral("QmPayment"));

    DBEditPaycode->installEventFilter(this);
    // False marks a query asked for by hand: it runs once and does not start the timer again.
    QmBtnSPayment->OnClick = [this](QObject *) { QmBtnSPaymentClick(false); };
    QmBtnSPayCancel->OnClick = [this](QObject *) { QmBtnSPayCancelClick(); };
    connect(SPayTimer, &QTimer::timeout, this, [this] {
        SPayTimer->stop();
        QmBtnSPaymentClick(true);
    });
}

bool TScanPayPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEditPaycode && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            try {
                // Qt does not support exceptions passing through its event handlers, so an error
                // is caught here and goes to the program's error display.
                DBEditPaycodeKeyPress(key);
            } catch (...) {
                if (ui::Application *app = ui::Application::instance())
                    app->handleException(std::current_exception());
            }
            // Consumed even if the handler did nothing or failed. Passed on, Return could press a
            // dialog's default button and Escape could close the dialog in the middle of a
            // payment.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TScanPayPanel::Paid(const QString &code)
{
    return oneOf(code, {"00", "A6"});
}

// Waiting for the customer: "03", and for the card gateway "04" and "05".
bool TScanPayPanel::Waiting() const
{
    return Client->ResultCode == QLatin1String("03") || (Client->IsGateway() && oneOf(Client->ResultCode, {"04", "05"}));
}

// The card gateway's acceptance ("00", "A6") is confirmed by a query too.
bool TScanPayPanel::pollable() const
{
    // Wider than Waiting by the gateway's "00" and "A6". Those lead to one more query, and if it
    // repeats them Waiting is false and Paid ends the attempt. Without the gateway a "00" is not
    // pollable and is final at once.
    return Client->ResultCode == QLatin1String("03")
           || (Client->IsGateway() && oneOf(Client->ResultCode, {"00", "A6", "04", "05"}));
}

double TScanPayPanel::Amount() const
{
    // Read from the box at each call, with a point as the decimal sign. Above zero the scan
    // collects money; otherwise it takes the refund branch, which passes the amount with its sign
    // turned.
    return DBEditJ_Fee->text().trimmed().toDouble();
}

bool TScanPayPanel::Busy() const
{
    // The second half covers the time when the timer rests but the payment is still open, as after
    // the last automatic query or after Open resumed an attempt. A paid attempt empties the box
    // and so ends it, although the box stays read-only.
    return SPayTimer->isActive() || (DBEditPaycode->isReadOnly() && !DBEditPaycode->text().isEmpty());
}

// The session of the window the panel stands in (a pop-up's owner too); a
// panel of no window has the empty one.
const TQmSession &TScanPayPanel::session() const
{
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (const auto *form = qobject_cast<const TQmForm *>(w))
            return form->Session();
    return *EmptySession();
}

void TScanPayPanel::status(const QString &text, Tone tone)
{
    m_tone = tone;
    QmLabelPayState->setText(text);
    const char *colour = tone == Tone::Waiting ? "color: green;" : tone == Tone::Failed ? "color: red;" : "";
    QmLabelPayState->setStyleSheet(QLatin1String(colour));
}

QString TScanPayPanel::trace() const
{
    // The number the service knows the attempt by. It has to be read after applyRow, since until
    // then the row still carries "NEW".
    return PaymentRow(*SQLPayment).BillNo.value().toString();
}

void TScanPayPanel::applyRow()
{
    applyJournal(SQLPayment, m_link);
}

void TScanPayPanel::writeReply(bool withType)
{
    // These handles serve up to applyRow, which reads the journal anew; a caller that writes again
    // needs a new PaymentRow.
    const PaymentRow row(*SQLPayment);
    SQLPayment->Edit();
    row.PayState.set(Client->ResultCode);
    // The stored text is cut to 200 characters; the status line shows the message in full.
    row.PayMsg.set(Client->ReturnMsg.left(200));
    // An accepted attempt and a query store the client's present pay type. A refusal and a cancel
    // keep the one Start wrote.
    if (withType)
        row.PayType.set(Client->PayType());
    applyRow();
}

void TScanPayPanel::showButtons(bool enabled)
{
    // Both buttons are off while a request and its timed queries run, and come back when the
    // automatic queries are used up.
    for (TQmBtn *b : {QmBtnSPayment, QmBtnSPayCancel}) {
        b->setVisible(true);
        b->setEnabled(enabled);
    }
}

void TScanPayPanel::openCodeBox()
{
    // Emptying and unlocking the box together also makes Busy false once the timer is stopped, so
    // a new code can be scanned.
    DBEditPaycode->clear();
    DBEditPaycode->setReadOnly(false);
    DBEditPaycode->setFocus();
}

bool TScanPayPanel::Open(const QString &LinkGuid, double amount)
{
    m_link = LinkGuid;
    SQLPayment->SQLGet(kJournal, {LinkGuid});
    SPayTradeNo.clear();
    SPayQueryCount = 0;
    showButtons(false);
    // A waiting attempt of this line goes on where it stood.
    bool found = SQLPayment->Locate(QStringLiteral("PayState"), db::Variant(QStringLiteral("01")));
    if (!found)
        found = SQLPayment->Locate(QStringLiteral("PayState"), db::Variant(QStringLiteral("03")));
    // Nothing waits, so the box opens for a scan with the caller's amount. A resumed attempt
    // further down shows the journalled amount instead, because that is what the service was asked
    // for.
    if (!found) {
        DBEditJ_Fee->setText(FloatToStr(amount));
        DBEditPaycode->setReadOnly(false);
        DBEditPaycode->clear();
        status(QStringLiteral("扫码收款"), Tone::Normal);
        return false;
    }
    const PaymentRow row(*SQLPayment);
    SPayTradeNo = row.out_trade_no.value().toString();
    // The client is given back the pay type, state and message from the journal, as if the service
    // had just answered. The buttons, Waiting and pollable judge by these values.
    Client->SetPayType(row.PayType.value().toString());
    Client->ResultCode = row.PayState.value().toString();
    Client->ReturnMsg = row.PayMsg.value().toString();
    status(Client->ReturnMsg, Tone::Normal);
    DBEditJ_Fee->setText(FloatToStr(row.J_JE.value().toDouble()));
    // The trade number in a locked box makes Busy true and keeps a second scan out.
    DBEditPaycode->setText(SPayTradeNo);
    DBEditPaycode->setReadOnly(true);
    const bool waiting = Client->ResultCode == QLatin1String("03");
    QmBtnSPayment->setEnabled(waiting);
    // No timer is started for a resumed attempt: the user queries or cancels it with the buttons.
    QmBtnSPayCancel->setEnabled(waiting);
    return true;
}

void TScanPayPanel::DBEditPaycodeKeyPress(int Key)
{
    if (Key == Qt::Key_Escape) {
        // While the box is locked a payment is under way, and Escape then does nothing.
        if (!DBEditPaycode->isReadOnly() && OnEscape)
            OnEscape();
        return;
    }
    if (DBEditPaycode->isReadOnly())
        return;
    // 2. One payment at a time.
    const QString code = DBEditPaycode->text().trimmed();
    // The timer test keeps a second attempt from starting while the first is still to be queried.
    if (code.isEmpty() || SPayTimer->isActive()) {
        DBEditPaycode->setFocus();
        return;
    }
    // 3.
    if (code.size() < 18) {
        // A code of 17 characters is dropped here, before a journal row exists; one of 18 goes on.
        // The limit holds for trade numbers to refund as well.
        DBEditPaycode->clear();
        status(QStringLiteral("无效条码，请重新扫描！"), Tone::Failed);
        return;
    }
    // 4. The attempt is journalled before the service hears of it.
    const double amount = Amount();
    // The amount was read once above, so the journal and the request carry the same figure even if
    // the box changes in between.
    SQLPayment->Append();
    // Without a maker the row goes to the logged-in user, the one SettleOpenPaymentsOnce later
    // searches by.
    PaymentRow(*SQLPayment).Start(m_link, ServerTime(session()), Zdrbh.isEmpty() ? session().Locale.LoginUserID : Zdrbh, Ckbh,
                                  *Client, amount);
    // Must come before the request: it stores the attempt and fetches the number that trace()
    // hands to the service. If it throws, nothing has been sent.
    applyRow();
    // 5.
    SPayTradeNo.clear();
    SPayQueryCount = 0;
    showButtons(false);
    // 6. Nothing to collect means the code is a trade number to refund.
    if (amount > 0)
        Client->BarcodePay(trace(), code, ServerTime(session()), amount);
    else
        Client->Refund(trace(), ServerTime(session()), code, -amount);
    // 7.
    status(Client->ReturnMsg, Tone::Normal);
    // 8. A refusal, a failure or no answer in time: the attempt failed.
    const bool accepted = Client->ReturnCode == QLatin1String("00")
                          || (Client->IsGateway() && oneOf(Client->ReturnCode, {"03", "A6", "04", "05"}));
    // ReturnCode tells here whether the request was taken; from here on ResultCode tells what
    // became of the payment. A refused row gets no trade number, and so the search in
    // SettleOpenPayments passes it by.
    if (!accepted) {
        writeReply(false);
        status(Client->ReturnMsg, Tone::Failed);
        return;
    }
    // 9. The accepted state goes to the journal with the trade number, so a
    // restart finds the payment even before its first query.
    SPayTradeNo = Client->Resp(QStringLiteral("queryId"));
    if (SPayTradeNo.isEmpty())
        return;
    // writeReply edits and applies this same row, so the trade number and the state reach the
    // server in one update.
    SQLPayment->Edit();
    PaymentRow(*SQLPayment).out_trade_no.set(SPayTradeNo);
    writeReply(true);
    // The box still holds the scanned code, so locking it makes Busy true until the attempt ends.
    DBEditPaycode->setReadOnly(Client->ResultCode != QLatin1String("99"));
    // 10.
    if (pollable()) {
        status(Client->ReturnMsg, Tone::Waiting);
        // This is the first wait; QmBtnSPaymentClick doubles it after each query that still finds
        // the payment waiting.
        SPayTimer->start(FirstInterval > 0 ? FirstInterval : Client->IsGateway() ? 1000 : 5000);
    } else {
        // The state is already final. As pollable() is false the call sends no query and goes
        // straight on to journal it and to the paid or failed branch.
        QmBtnSPaymentClick(true);
    }
}

void TScanPayPanel::QmBtnSPaymentClick(bool FromTimer)
{
    // 1.
    SPayTimer->stop();
    // 2.
    if (pollable()) {
        ++SPayQueryCount;
        status(QmLabelPayState->text(), Tone::Waiting);
        // Kept because the query replaces ResultCode. If the gateway had accepted with "00" and
        // the query gets no answer, the state becomes "03": the payment goes on waiting and is not
        // booked as paid unconfirmed.
        const QString before = Client->ResultCode;
        Client->Query(trace(), ServerTime(session()), SPayTradeNo);
        // A query that got no answer says nothing of the payment: it still waits.
        if (Client->ResultCode.isEmpty() && Client->ReturnCode == QLatin1String("02"))
            Client->ResultCode = before == QLatin1String("03") || Client->IsGateway() ? QStringLiteral("03") : before;
    }
    // 3.
    writeReply(true);
    status(Client->ReturnMsg, Tone::Normal);
    // 4.
    if (Waiting()) {
        status(Client->ReturnMsg + QStringLiteral(",等待查询 ") + QString::number(SPayQueryCount), Tone::Waiting);
        if (FromTimer && SPayQueryCount < 6) {
            // Six queries at most run by themselves. With a first wait of 1 s the waits are 1, 2,
            // 4, 8, 16 and 32 s, 63 s in sum; with 5 s they add up to 315 s. After the sixth the
            // count is 6 and the buttons take over.
            SPayTimer->setInterval(SPayTimer->interval() * 2);
            SPayTimer->start();
        } else {
            // Reached after the last timed query and after a query by hand. The attempt stays open
            // and the box locked, so the user can ask again or cancel.
            showButtons(true);
        }
        return;
    }
    // 5.
    if (Paid(Client->ResultCode)) {
        status(Client->ReturnMsg, Tone::Normal);
        // Emptied but not unlocked: Busy turns false so the window may close, while no further
        // code is taken until Open prepares the next payment.
        DBEditPaycode->clear();
        if (OnPaid)
            OnPaid(Amount());
        return;
    }
    // 6.
    status(Client->ReturnMsg, Tone::Failed);
    // A failed attempt keeps its journal row; the next scan appends a new one under the same link.
    openCodeBox();
}

// The service reports a cancel done as "00" (its "01" arrives as "00").
void TScanPayPanel::QmBtnSPayCancelClick()
{
    // Covers a state that has changed since the button was enabled: a cancel is sent for "03" and
    // for no other state.
    if (Client->ResultCode != QLatin1String("03"))
        return;
    Client->Cancel(trace(), ServerTime(session()), SPayTradeNo);
    status(Client->ReturnMsg, Tone::Normal);
    if (Client->ResultCode == QLatin1String("00")) {
        SQLPayment->Edit();
        // The mark takes the row out of the search in SettleOpenPayments, which looks for
        // PayCancel=0.
        PaymentRow(*SQLPayment).PayCancel.set(true);
        // The "00" reports the success of the cancel, but stored as PayState it would read as a
        // paid attempt. It is replaced before writeReply copies it into the row.
        Client->ResultCode = QStringLiteral("02");
        writeReply(false);
        SPayTradeNo.clear();
        QmBtnSPayment->setEnabled(false);
        QmBtnSPayCancel->setEnabled(false);
        openCodeBox();
    } else {
        // A cancel that failed leaves the payment as it was. Putting "03" back keeps the query and
        // cancel buttons usable.
        Client->ResultCode = QStringLiteral("03");
    }
}

void LoadSPayAccount(TQmSPay &Client, const QString &Ckbh, const TQmSession &session)
{
    // An empty AccName means that no account was found or loaded yet, so the search runs again
    // even for the same warehouse.
    if (!Client.AccName.isEmpty() && Client.Ckbh == Ckbh)
        return;
    // Declared out here because sharedOrOwn may answer with a pointer to them, which is used to
    // the end of the function.
    TDataSetQm ownAccounts(nullptr, QStringLiteral("SPayAccounts"));
    TDataSetQm ownStores(nullptr, QStringLiteral("SPayStores"));
    TDataSetQm *accounts =
        sharedOrOwn(TSharedLists().Accounts(), QStringLiteral("SELECT * FROM Item_Account Where StopUse=0"), ownAccounts);
    TDataSetQm *stores = sharedOrOwn(TSharedLists().Warehouses(), QStringLiteral("Select * From CkType"), ownStores);
    fields::Text defaultAccount{"DefaSPay"};
    defaultAccount.bind(*stores);
    struct
    {
        fields::Text ItemName{"ItemName"};
        fields::Text Merchant_No{"Merchant_No"};
        fields::Text Terminal_ID{"Terminal_ID"};
        fields::Text Access_token{"Access_token"};
        fields::Int AccType{"AccType"};
    } account;
    fields::bindAll(*accounts, std::tie(account.ItemName, account.Merchant_No, account.Terminal_ID, account.Access_token,
                                        account.AccType));
    // 2.
    Client.Ckbh = Ckbh;
    // The warehouse's own default account comes first. If the warehouse is unknown or names none,
    // an account of AccType 8 is taken, and if there is none either the name stays empty.
    Client.AccName = stores->Locate(QStringLiteral("Key_"), db::Variant(Ckbh)) ? defaultAccount.value().toString() : QString();
    if (Client.AccName.isEmpty() && accounts->Locate(QStringLiteral("AccType"), db::Variant(8)))
        Client.AccName = account.ItemName.value().toString();
    // 3.
    if (!Client.AccName.isEmpty() && accounts->Locate(QStringLiteral("ItemName"), db::Variant(Client.AccName))) {
        Client.Merchant_No = account.Merchant_No.value().toString();
        Client.Terminal_ID = account.Terminal_ID.value().toString();
        Client.Access_token = account.Access_token.value().toString();
        Client.SetPayType(QStringLiteral("000"));
        if (account.AccType.value().toInt() == 9) {
            Client.SetPayType(QStringLiteral("987"));
            TDataSetQm registers(nullptr, QStringLiteral("SPayRegister"));
            // The terminal may depend on the computer the user sits at, so it is looked up by the
            // computer's name.
            registers.SQLGet(QStringLiteral("SELECT PSUniPayID FROM POSPC Where PSName Like :P1"), {session.Locale.ComputerName});
            fields::Text terminal{"PSUniPayID"};
            terminal.bind(registers);
            // It replaces the account's terminal if exactly one row matches and its text is a
            // number above zero. With two matching rows, or the text "0", the account's terminal
            // stays.
            if (registers.RecordCount() == 1 && terminal.value().toString().trimmed().toDouble() > 0)
                Client.Terminal_ID = terminal.value().toString().trimmed();
            if (Client.SignURL.isEmpty()) {
                Client.SignURL = session.OptionText(QStringLiteral("acpsdk.SingURL"));
                // The address is stored with a closing slash, whether or not the option has one.
                if (!Client.SignURL.endsWith(u'/'))
                    Client.SignURL += u'/';
            }
        }
    } else {
        // With no account the data of the warehouse served before must not stay in the client, or
        // the next payment would go to its merchant.
        Client.Merchant_No.clear();
        Client.Terminal_ID.clear();
        Client.Access_token.clear();
    }
    // 4. The token is kept scrambled under the merchant number.
    if (!Client.Access_token.isEmpty() && Client.PayType() == QLatin1String("000")) {
        try {
            Client.Access_token = DecryStr(Client.Access_token, Client.Merchant_No);
        } catch (...) {
            // A token that can't be read makes the number and terminal useless too, so the three
            // are emptied together.
            Client.Merchant_No.clear();
            Client.Terminal_ID.clear();
            Client.Access_token.clear();
        }
    }
}

int SettleOpenPayments(TQmSPay &Client, const QString &Zdrbh, const TQmSession &session)
{
    auto serverTime = [&session] { return ServerTime(session); };
    // Accepted, neither cancelled nor refunded, and held by no saved line.
    TDataSetQm open(nullptr, QStringLiteral("SPayOpen"));
    open.SQLGet(QStringLiteral(
                    "SELECT * FROM QmPayment P Where P.zdrbh=:P1 and P.PayCancel=0 and P.J_JE>0 and P.out_trade_no<>'' "
                    "and not exists (SELECT 1 FROM BillAcc A Where A.IdenGuid=P.LinkGuid) "
                    "and not exists (SELECT 1 FROM KHVIPSave S Where S.IdenGuid=P.LinkGuid) "
                    "and not exists (SELECT 1 FROM QmPayment R Where R.LinkGuid=P.LinkGuid and R.J_JE<0 "
                    "and R.out_trade_no=P.out_trade_no and R.PayCancel=0 and R.PayState in ('00','A6')) "
                    "ORDER BY P.IdenCol"),
                {Zdrbh});
    // The keys are collected first, because the work below writes to the table the search has
    // read.
    QStringList links;
    const PaymentRow openRow(open);
    for (open.First(); !open.Eof(); open.Next())
        links << openRow.IdenGuid.value().toString();
    int settled = 0;
    for (const QString &guid : std::as_const(links)) {
        TDataSetQm journal(nullptr, QStringLiteral("SQLPayment"));
        journal.setQmAlias(QStringLiteral("QmPayment"));
        journal.SQLGet(QStringLiteral("SELECT * FROM QmPayment Where IdenGuid=:P1"), {guid});
        if (journal.IsEmpty())
            continue;
        const QString link = PaymentRow(journal).LinkGuid.value().toString();
        // Read again by link, the same selection applyJournal uses, so the refund row can be added
        // next to the payment it belongs to.
        journal.SQLGet(kJournal, {link});
        journal.Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
        const PaymentRow row(journal);
        // Plain copies, since the journal is read anew and its cursor moves before they are last
        // used.
        const QString tradeNo = row.out_trade_no.value().toString();
        const QString billNo = row.BillNo.value().toString();
        const double amount = row.J_JE.value().toDouble();
        LoadSPayAccount(Client, row.Ckbh.value().toString(), session);
        Client.SetPayType(row.PayType.value().toString());
        // Set after LoadSPayAccount, which supplies the token: the service must be asked with the
        // merchant and terminal the attempt was made under, and the account may have others by
        // now.
        Client.Merchant_No = row.Merchant_No.value().toString();
        Client.Terminal_ID = row.Terminal_ID.value().toString();
        Client.Query(billNo, serverTime(), tradeNo);
        if (Client.ResultCode.isEmpty())
            continue;  // no answer: tried again at the next start
        auto close = [&](const QString &message) {
            // After a refund the cursor stands on the refund row, but it is the original payment
            // that is closed.
            journal.Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
            journal.Edit();
            const PaymentRow row(journal);
            row.PayCancel.set(true);
            row.PayState.set(QStringLiteral("02"));
            row.PayMsg.set(message.left(200));
            applyJournal(&journal, link);
            ++settled;
        };
        if (TScanPayPanel::Paid(Client.ResultCode)) {
            // The refund is journalled first, like any attempt.
            journal.Append();
            {
                const PaymentRow refund(journal);
                // A payment of 25 gets a row of -25, while Refund below is passed 25. The inner
                // block ends the handles before applyJournal reads the journal again.
                refund.Start(link, serverTime(), Zdrbh, Client.Ckbh, Client, -amount);
                // Link and trade number together tie the refund to its payment; the search above
                // compares both.
                refund.out_trade_no.set(tradeNo);
            }
            applyJournal(&journal, link);
            const PaymentRow refund(journal);
            const bool accepted = Client.Refund(refund.BillNo.value().toString(), serverTime(), tradeNo, amount);
            journal.Edit();
            // "00" is one of the states by which the search knows a refund as done. If the refund
            // is refused the payment is not closed and comes up again at the next run.
            refund.PayState.set(accepted ? QStringLiteral("00") : Client.ResultCode);
            refund.PayMsg.set(Client.ReturnMsg.left(200));
            applyJournal(&journal, link);
            if (accepted)
                close(Client.ReturnMsg);
        } else if (Client.ResultCode == QLatin1String("03")
                   || (Client.IsGateway() && oneOf(Client.ResultCode, {"04", "05"}))) {
            Client.Cancel(billNo, serverTime(), tradeNo);
            // A cancel that did not succeed leaves the row untouched, to be found by the next run.
            if (Client.ResultCode == QLatin1String("00"))
                close(Client.ReturnMsg);
        } else {
            // The service never took the money: nothing to give back.
            close(Client.ReturnMsg);
        }
    }
    return settled;
}

void SettleOpenPaymentsOnce(const TQmSession &session)
{
    static QString doneFor;
    const QString who = session.Locale.AccountName + u'/' + session.Locale.LoginUserID;
    if (doneFor == who)
        return;
    // Noted before the work, so an error in it does not start it again at the next call. Another
    // account or user gives another key and is settled too.
    doneFor = who;
    SettleOpenPayments(*QmSPayClient, session.Locale.LoginUserID, session);
}
