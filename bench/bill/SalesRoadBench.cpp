// The sales delivery's road on a real larksrv, as a clerk walks it with the
// keyboard: the form opened through its command's opener, the customer's code
// typed, every line a barcode and Enter through its cells, 收款 by its key, the
// cash typed into the settlement window and OK by its key, the bill saved
// with its settlement in one apply. Each step a clerk waits for is timed.

#include "SalesRoadBench.h"
#include "../SalesClerk.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataLayer.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"
#include "support/CountingChannel.h"
#include "support/LarkServerProcess.h"
#include "documents/BillCheckoutFr.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <exception>
#include <memory>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A key to whatever has the focus, as the keyboard sends it; what the
// program throws from it ends the road with its text.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClick(target, Qt::Key(key), modifiers);
}

void type(const QString &text)
{
    for (const QChar c : text)
        if (QWidget *target = QApplication::focusWidget())
            QTest::keyClicks(target, QString(c));
}

// The settlement window as the clerk meets it: once it is ready the cash is
// typed where it puts the cursor, Enter, and OK by its key. The times are
// read off one clock: when the window became ready, how long the typing
// took, when OK clicked.
class CashierAtTheWindow : public QObject
{
public:
    CashierAtTheWindow(const QElapsedTimer &clock, double cash) : m_clock(clock), m_cash(cash) { qApp->installEventFilter(this); }
    ~CashierAtTheWindow() override { qApp->removeEventFilter(this); }

    double readyAt = 0, typingMs = 0, okAt = 0;
    QString error;
    std::function<void()> onOk;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_window)
            if (auto *c = qobject_cast<TBillCheckout *>(watched)) {
                m_window = c;
                whenReady();
            }
        return false;
    }

private:
    // Its own server calls run local event loops before it is ready: until
    // then the clerk's turn is put off to the next turn of the loop.
    void whenReady()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_window)
                    return;
                if (!m_window->Ready()) {
                    whenReady();
                    return;
                }
                readyAt = ms(m_clock);
                pay();
            },
            Qt::QueuedConnection);
    }

    void pay()
    {
        TBillCheckout &w = *m_window;
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        QElapsedTimer t;
        t.start();
        type(QString::number(m_cash, 'f', 0));
        press(Qt::Key_Return);
        typingMs = ms(t);
        if (QApplication::focusWidget() != w.QmBtnOK) {
            error = QStringLiteral("the cash typed did not bring the cursor to OK");
            w.QmBtnCancel->click();
            return;
        }
        connect(w.QmBtnOK, &QAbstractButton::released, this, [this] {
            okAt = ms(m_clock);
            if (onOk)
                onOk();
        });
        press(Qt::Key_O, Qt::AltModifier);
    }

    const QElapsedTimer &m_clock;
    const double m_cash;
    QPointer<TBillCheckout> m_window;
};

// Each request as it leaves, with its text parameters, when LARK_BENCH_CALLS is set.
class ListingChannel : public larktest::CountingChannel
{
public:
    using CountingChannel::CountingChannel;

protected:
    void transmit(const remote::PendingPtr &call) override
    {
        if (qEnvironmentVariableIsSet("LARK_BENCH_CALLS")) {
            QStringList texts;
            for (const remote::Param &p : call->request.params)
                if (p.value.type() == remote::Type::String)
                    texts << p.value.toString().simplified().left(160);
            std::fprintf(stderr, "   %s %s\n", qPrintable(call->request.operation), qPrintable(texts.join(QStringLiteral(" | "))));
        }
        CountingChannel::transmit(call);
    }
};

// The requests of the session's channel; with LARK_BENCH_CALLS set each
// one is listed as it leaves, under the step it belongs to.
larktest::CountingChannel *g_channel = nullptr;

int callsSince(int &mark, const char *step)
{
    const int n = g_channel->requests - mark;
    if (qEnvironmentVariableIsSet("LARK_BENCH_CALLS"))
        std::fprintf(stderr, "-- %s: %d calls\n", step, n);
    mark = g_channel->requests;
    return n;
}

// One delivery of Lines lines walked through and saved; false with the error when it did not save.
bool walkRoad(const QStringList &barcodes, int Lines, SalesRoadTimes &r)
{
    int mark = g_channel->requests, calls[5] = {};
    QElapsedTimer t;
    t.start();
    auto *form = qobject_cast<TBillXS *>(QmApplication->OpenForm(QStringLiteral("TBillXS"), QString(), 6));
    if (!form) {
        r.error = QStringLiteral("the sales delivery did not open");
        return false;
    }
    form->activateWindow();
    QApplication::setActiveWindow(form->window());
    // What the window does as it first shows belongs to its opening.
    QCoreApplication::processEvents();
    const double open = ms(t);
    calls[0] = callsSince(mark, "open");
    form->BillEvent->QmAllowmultiHpbh = true;
    TDataSetQm *D = form->SqlDetail;
    double customer = 0, lines = 0, slowest = 0, settle = 0, save = 0;
    try {
        t.restart();
        QTest::mouseClick(form->DBEditItembh, Qt::LeftButton);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("K001"));
        press(Qt::Key_Return);
        customer = ms(t);
        calls[1] = callsSince(mark, "customer");
        if (form->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString() != QLatin1String("K001"))
            r.error = QStringLiteral("the customer's code typed was not taken");

        // Into the lines with the mouse, then the keyboard alone: each barcode
        // and Enter, and Enter through the line's other cells to the next.
        TDBGridQm *grid = form->DBGridQm1;
        const int goodsColumn = grid->columnOfField(QStringLiteral("Hpbh"));
        QElapsedTimer line;
        line.start();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        press(Qt::Key_Home);
        lines += ms(line);
        auto onNewLine = [&] {
            return D->State() == db::DataSetState::Insert && grid->selectedField() == D->FindField(QStringLiteral("Hpbh"))
                   && D->FieldByName(QStringLiteral("Hpbh")).asString().isEmpty();
        };
        if (QApplication::focusWidget() != grid && !grid->isAncestorOf(QApplication::focusWidget()))
            r.error = QStringLiteral("the click into the lines left the keyboard on %1")
                          .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
        for (int i = 0; i < Lines && r.error.isEmpty(); ++i) {
            line.restart();
            type(barcodes.at(i % barcodes.size()));
            press(Qt::Key_Return);
            for (int cell = 0; cell < 4 && !onNewLine(); ++cell)
                press(Qt::Key_Return);
            slowest = std::max(slowest, ms(line));
            lines += ms(line);
            if (!onNewLine())
                r.error = QStringLiteral("Enter did not lead from line %1 to a new one").arg(i + 1);
        }
        calls[2] = callsSince(mark, "lines");
        // The new line being typed is not one until it is posted.
        if (r.error.isEmpty() && D->RecordCount() != Lines)
            r.error = QStringLiteral("%1 barcodes typed, %2 lines").arg(Lines).arg(D->RecordCount());

        // 收款 by its key: the button shows its press before it clicks, so
        // the step starts at the click.
        if (r.error.isEmpty()) {
            QElapsedTimer clock;
            clock.start();
            double cashAt = 0, doneAt = 0;
            const double due = form->SqlMaster->FieldByName(QStringLiteral("J_JEWF")).asFloat();
            CashierAtTheWindow cashier(clock, double(qint64(due) + 1));
            cashier.onOk = [&] { calls[3] = callsSince(mark, "settlement"); };
            // Connected after the form's own handler: it runs once the save is over.
            const auto clicked = QObject::connect(form->QmBtnCash, &QAbstractButton::released, [&] {
                cashAt = ms(clock);
                mark = g_channel->requests;
            });
            const auto done = QObject::connect(form->QmBtnCash, &QAbstractButton::clicked, [&] { doneAt = ms(clock); });
            press(Qt::Key_K, Qt::AltModifier);
            (void)QTest::qWaitFor([&] { return doneAt > 0 || !cashier.error.isEmpty(); }, 60000);
            QObject::disconnect(clicked);
            QObject::disconnect(done);
            if (!cashier.error.isEmpty())
                r.error = cashier.error;
            else if (doneAt == 0 || cashier.okAt == 0)
                r.error = QStringLiteral("收款 did not settle the delivery");
            calls[4] = callsSince(mark, "save");
            settle = cashier.readyAt - cashAt + cashier.typingMs;
            save = doneAt - cashier.okAt;
        }
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
    }
    if (r.error.isEmpty() && form->QmBillCheckChang())
        r.error = QStringLiteral("the delivery did not save");
    r.lines = D->RecordCount();
    delete form;
    if (!r.error.isEmpty())
        return false;
    r.openMs.push_back(open);
    r.customerMs.push_back(customer);
    r.linesMs.push_back(lines);
    r.lineMaxMs.push_back(slowest);
    r.settleMs.push_back(settle);
    r.saveMs.push_back(save);
    r.totalMs.push_back(open + customer + lines + settle + save);
    std::copy(std::begin(calls), std::end(calls), std::begin(r.calls));
    return true;
}

}  // namespace

SalesRoadTimes MeasureSalesRoad(int Lines, int Runs)
{
    SalesRoadTimes r;
    larktest::LarkServerProcess server;
    if (const QString error = server.initAndStart(); !error.isEmpty()) {
        r.error = error;
        return r;
    }
    const auto layer = std::make_unique<TQmDataLayer>();
    const auto previous = ui::setMessageBoxHandler(nullptr);
    ListingChannel channel(QStringLiteral("SalesRoadChannel"));
    channel.setRequestTimeout(60000);
    g_channel = &channel;
    TSysData *session = LoginSalesClerk(server.tcpPort(), &channel);
    // The barcodes of ordinary goods in stock.
    QStringList barcodes = SaleableBarcodes(QStringLiteral("CK01"), 20);
    barcodes.sort();
    if (barcodes.isEmpty())
        r.error = QStringLiteral("no goods to sell");
    for (int run = 0; run < Runs && r.error.isEmpty(); ++run)
        walkRoad(barcodes, Lines, r);
    ui::setMessageBoxHandler(previous);
    larktest::CloseClientSession(session);
    g_channel = nullptr;
    server.stop();
    return r;
}

double MedianOf(std::vector<double> ms)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

QString SpreadText(std::vector<double> ms)
{
    if (ms.empty())
        return QStringLiteral("-");
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("%1 / %2 / %3 ms").arg(ms.front(), 0, 'f', 1).arg(ms[ms.size() / 2], 0, 'f', 1).arg(ms.back(), 0, 'f', 1);
}
