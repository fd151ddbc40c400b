#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTimer;
class TDataSetQm;
class TQmBtn;
class TQmSPay;
class TQmSession;

// The scan-to-pay of one account line, shared by the settlement window and
// the mobile-payment dialog: the amount, the status line, the code box and
// the two buttons, with the journal of attempts (QmPayment) and the polling.
// A row is journalled before the service is asked, and the state the
// service accepted is written at once, so a payment is found again if the
// program stops before its answer is confirmed.
class TScanPayPanel : public QWidget
{
    Q_OBJECT
public:
    enum class Tone { Normal, Waiting, Failed };

    explicit TScanPayPanel(QWidget *parent = nullptr);

    QLabel *QmLabel3 = nullptr;
    QLabel *QmLabelPayState = nullptr;
    QLineEdit *DBEditJ_Fee = nullptr;
    QLineEdit *DBEditPaycode = nullptr;
    TQmBtn *QmBtnSPayment = nullptr;
    TQmBtn *QmBtnSPayCancel = nullptr;
    QTimer *SPayTimer = nullptr;
    TDataSetQm *SQLPayment = nullptr;

    TQmSPay *Client;
    QString SPayTradeNo;
    int SPayQueryCount = 0;
    // The first wait before a query, in ms; 0 takes the service's own
    // (1 s for the card gateway, 5 s for the others).
    int FirstInterval = 0;

    // Who and where: the document's maker and warehouse.
    QString Zdrbh;
    QString Ckbh;
    // The service confirmed the payment: the caller books the amount.
    std::function<void(double Amount)> OnPaid;
    // Esc in an editable code box.
    std::function<void()> OnEscape;

    // The journal of the line; a waiting attempt is resumed (true), else a
    // new one starts for Amount.
    bool Open(const QString &LinkGuid, double Amount);
    double Amount() const;
    // A payment is under way: the pop-up may not close.
    bool Busy() const;
    Tone StatusTone() const { return m_tone; }

    void DBEditPaycodeKeyPress(int Key);
    void QmBtnSPaymentClick(bool FromTimer);
    void QmBtnSPayCancelClick();

    static bool Paid(const QString &code);
    bool Waiting() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool pollable() const;
    const TQmSession &session() const;
    void status(const QString &text, Tone tone);
    void applyRow();
    void writeReply(bool withType);
    QString trace() const;
    void openCodeBox();
    void showButtons(bool enabled);

    QString m_link;
    Tone m_tone = Tone::Normal;
};

// The merchant data of the warehouse's payment account, into the client:
// kept while the same warehouse pays again.
void LoadSPayAccount(TQmSPay &Client, const QString &Ckbh, const TQmSession &session);

// After a restart: every accepted payment of the user that no saved
// settlement line or top-up holds is refunded (paid) or cancelled (still
// waiting), each once. Answers the number of payments settled.
int SettleOpenPayments(TQmSPay &Client, const QString &Zdrbh, const TQmSession &session);
// Runs SettleOpenPayments once per program run, for the session's user.
void SettleOpenPaymentsOnce(const TQmSession &session);
