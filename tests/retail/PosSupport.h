#pragma once
// The point of sale against a real larksrv with the demo firm: the bill
// window's session with every form registered, receipts printed to a file,
// and the settlement window driven as the cashier drives it.

#include "trade/SalesTestSupport.h"

#include "app/AppForms.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmPrint.h"
#include "core/QmPubUtilsNum.h"
#include "documents/BillCheckoutFr.h"
#include "documents/BillSettlement.h"
#include "documents/PromotionPrice.h"
#include "platform/io/Gbk.h"
#include "retail/BillPOSBillFr.h"
#include "shell/InfoMainCommands.h"
#include "support/WhenShown.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace postest {

// Opens the main window's command Item as the user does and runs Step on the
// window of class W it shows (modal or not), then closes the window; false
// when no such window showed.
template<class W>
bool WithCommandWindow(const char *item, std::function<void(W &)> step)
{
    const TMainCommand *command = FindMainCommand(QLatin1String(item));
    if (!command)
        return false;
    bool ran = false;
    // Not before its showing is over: the window's queries there wait for
    // the server in nested loops, and on a busy machine the step would find
    // its data not yet open.
    larktest::whenShown<W>(
        [&](W &w) {
            step(w);
            ran = true;
            w.close();
        },
        [](W &w) { return !w.Showing(); });
    OpenMainCommand(*command);
    QElapsedTimer waited;
    waited.start();
    while (!ran && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ran;
}

// The sales session (every form registered, the shared lists open, the
// settlement window driven from outside), with the till's printer a file.
class PosTill : public salestest::SalesServer
{
protected:
    void SetUp() override
    {
        salestest::SalesServer::SetUp();
        RawReceiptPrinter.Target = QStringLiteral("file:") + dir.filePath(QStringLiteral("receipt.prn"));
    }

    void TearDown() override
    {
        delete till;
        till = nullptr;
        RawReceiptPrinter.Target.clear();
        salestest::SalesServer::TearDown();
    }

    // The receipt as the main window's command opens it.
    TBillPosBill *open()
    {
        const TMainCommand *command = FindMainCommand(QStringLiteral("NBillPosBill"));
        EXPECT_NE(command, nullptr);
        if (!command)
            return nullptr;
        EXPECT_TRUE(OpenMainCommand(*command));
        till = qobject_cast<TBillPosBill *>(QmApplication->GetForm(nullptr, QStringLiteral("BillPOSPS")));
        return till;
    }

    // Pays Amount on the account in the settlement window and presses OK;
    // what the window showed as due.
    static void pay(const QString &account, double amount, double *due = nullptr)
    {
        onCheckout([=](TBillCheckout &w) {
            if (due)
                *due = w.AmountDue();
            if (w.SQLAcc->IsEmpty())
                w.SQLAcc->Append();
            else if (w.SQLAcc->State() == db::DataSetState::Browse)
                w.SQLAcc->Edit();
            w.SQLAcc->FieldByName(QStringLiteral("AccName")).setValue(account);
            w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(amount);
            // A refusal aborts the click, as the application's handler would.
            try {
                w.QmBtnOK->click();
            } catch (const ui::EAbort &) {
            } catch (const ui::Exception &) {
            }
            // A refused save leaves the window up: it is cancelled.
            if (w.isVisible())
                w.QmBtnCancel->click();
        });
    }

    QString enter(const QString &text) { return billtest::EnterInBar(*till, text); }

    // Types Text into the member box as the cashier does; the refusal shown.
    QString typeCard(const QString &text)
    {
        try {
            salestest::typeInto(till->DBEditVipCard, text);
        } catch (const ui::Exception &e) {
            till->DBEditVipCard->setText(till->SqlMaster->FieldByName(QStringLiteral("ItemBh")).asString());
            return e.message();
        }
        return {};
    }

    double header(const char *field) const { return till->SqlMaster->FieldByName(QLatin1String(field)).asFloat(); }

    QTemporaryDir dir;
    TBillPosBill *till = nullptr;
};

}  // namespace postest
