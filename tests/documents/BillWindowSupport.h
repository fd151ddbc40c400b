#pragma once

// The bill window against a real larksrv with the demo firm: a logged-in
// session with the account's message table, and the plain stock bill over
// the purchase receipts opened as the program opens it.

#include "BillTestSupport.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/panels/PageControlQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmMessages.h"
#include "core/QmModulePower.h"
#include "core/QmMsgFr.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "documents/BillCheckBarcodeFr.h"
#include "documents/BillStockPlainFr.h"
#include "platform/db/DataPacket.h"
#include "platform/ui/Exceptions.h"
#include "support/ClientServerSuite.h"
#include "support/CountingChannel.h"
#include "support/SessionValues.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace billtest {

// Closes every notice window (the message window of a silent abort) as it
// shows and keeps its text.
struct Notices
{
    QStringList texts;
    QTimer timer;
    Notices()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *w = qobject_cast<TQmMsg *>(QApplication::activeModalWidget())) {
                texts << w->QmLabelMsg->text();
                w->reject();
            }
        });
        timer.start();
    }
};

// One Enter in a bill's entry bar; the text of the error it gave ("abort"
// for a silent stop), '' when it went through.
inline QString EnterInBar(TQmBillBase &bill, const QString &text)
{
    bill.EditBar->setText(text);
    try {
        bill.QmBillEditBarEnter();
    } catch (const ui::Exception &e) {
        return e.message();
    } catch (const ui::EAbort &) {
        return QStringLiteral("abort");
    }
    return {};
}

// The barcode check of a bill as its check command opens it (the lines read
// again first), shown without its modal loop; nullptr when it was refused.
inline TBillCheckBarcode *OpenBarcodeCheck(TQmBillData &bill)
{
    TBillCheckBarcode *window = nullptr;
    auto &dialog = bill.Services().CheckBarcodeDialog;
    const auto previous = std::exchange(dialog, [&window](TQmBillData &b) {
        window = BillCheckBarcodeCreate(b);
        window->show();
        return true;
    });
    const bool opened = bill.QmCheckBarcode(true);
    dialog = previous;
    return opened ? window : nullptr;
}

class BillWindow : public larktest::ClientServerSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE(port, 0) << "the suite's server did not start: " << startError;
        channel = std::make_unique<larktest::CountingChannel>(QStringLiteral("BillChannel"));
        channel->setTarget(QStringLiteral("127.0.0.1"), port);
        channel->setRequestTimeout(60000);
        sysData = loginClient(channel.get(), true);
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginUserName = QStringLiteral("系统管理员"); });
        larktest::ChangeLocale([&](TMyLocale &l) { l.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0)); });
        larktest::ChangeLocale([&](TMyLocale &l) { l.LangID = 2052; });
        larktest::ChangeLocale([&](TMyLocale &l) { l.AccountVersion = QStringLiteral("2019-12-10"); });
        larktest::ChangeSettings([](TQmAppSettings &a) { a.QmDeCkbh = QStringLiteral("CK01"); });
        // The session record and defaults as the login leaves them.
        QmApplication->RenewSession();
        for (const char *name : {"SqlCkType", "SqlSales", "SqlBillID"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
    }

    void TearDown() override
    {
        delete form;
        form = nullptr;
        // The selection dialogs live as long as the session they read through.
        QList<QPointer<TQmForm>> dialogs;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TQmForm *>(w); f && f->InheritsFrom(QStringLiteral("TSelectForm")))
                dialogs << f;
        for (const QPointer<TQmForm> &f : dialogs)
            delete f.data();
        logoutClient(sysData);
        channel.reset();
    }

    TBillStockPlain *open()
    {
        form = CreateForm(new TBillStockPlain);
        form->show();
        return form;
    }

    template<class T> T *child(const char *name) const
    {
        T *w = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // What the user types into a header editor and leaves.
    void typeInto(const char *editName, const QString &text)
    {
        auto *edit = child<TDBEditQm>(editName);
        edit->setText(text);
        edit->setModified(true);
        edit->UpdateData();
    }

    // A line as the user enters it: the goods code, the quantity and the price.
    void addLine(const QString &code, double qty, double price = 2.5)
    {
        TDataSetQm *D = form->SqlDetail;
        D->Append();
        D->FieldByName(QStringLiteral("Hpbh")).setText(code);
        D->FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
        D->FieldByName(QStringLiteral("D_DJ")).setValue(price);
        D->Post();
    }

    // Another user's change of a saved bill, applied as the program applies it.
    static void changeBill(const QString &billNo, const Values &values)
    {
        TDataSetQm bill(nullptr, QStringLiteral("ChangedBill"));
        bill.setQmAlias(QStringLiteral("JH"));
        OpenSQL(QStringLiteral("SELECT * FROM JH WHERE BillNo=:P1"), {billNo}, &bill);
        ASSERT_EQ(bill.RecordCount(), 1) << billNo.toStdString();
        bill.Edit();
        for (const auto &[name, value] : values)
            bill.FieldByName(QLatin1String(name)).setValue(value);
        bill.Post();
        bill.ApplyUpdatesEx();
    }

    QString enter(const QString &text) { return EnterInBar(*form, text); }

    QString header(const char *field) const { return form->SqlMaster->FieldByName(QLatin1String(field)).asString(); }

    // Counts the requests an operation of the window takes.
    std::unique_ptr<larktest::CountingChannel> channel;
    TBillStockPlain *form = nullptr;
};

}  // namespace billtest
