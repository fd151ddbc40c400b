#pragma once

// The session of the sales benches: a SYSTEM login on a larksrv of the
// bench's own as the program makes it (data layer, forms, the shared lookups
// a delivery reads), every box answered yes, and customer K001 without a
// credit limit, so that no authorisation box is what is timed. The caller
// keeps the data layer and closes the session with CloseClientSession.

#include "app/AppForms.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmPubUtils.h"
#include "core/SysDataSets.h"
#include "documents/BillCheckoutFr.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientSession.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include <functional>

inline TSysData *LoginSalesClerk(quint16 port, remote::ClientChannel *channel = nullptr)
{
    ui::setMessageBoxHandler([](const ui::MessageBoxRequest &) { return ui::IDYES; });
    QmApplicationInitialize();
    TSysData *session = larktest::LoginAsSystem(port, channel);
    InstallQmApplyUpdates();
    RegisterAllForms();
    MyLocale.LoginDate = QDateTime(QDate::currentDate(), QTime(0, 0));
    QmApplication->QmDeCkbh = QStringLiteral("CK01");
    for (const char *name : {"SqlCkType", "SqlSales", "SqlBillID", "SqlFkFs", "SqlAccountOption"})
        if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
            ds->Open();
    ExecSQL(QStringLiteral("UPDATE Khdan SET J_XYED = 0 WHERE ItemBh = 'K001'"));
    // The windows read the working date and the default warehouse from the
    // session, as after a login.
    QmApplication->RenewSession();
    return session;
}

// The barcodes of ordinary goods (no colour/size, serial, batch or weight)
// sold by their base unit that the warehouse holds at least MinStock of, the
// best stocked first.
inline QStringList SaleableBarcodes(const QString &ckbh, int minStock)
{
    TDataSetQm codes;
    OpenSQL(QStringLiteral("SELECT Barcode FROM (SELECT b.Barcode, (SELECT sum(S_KCSL) FROM Inventory i WHERE i.Ckbh=:P1 "
                           "AND i.Hpbh=b.Hpbh) AS Stock FROM HpdanBarcode b JOIN Hpdan h ON h.Hpbh=b.Hpbh JOIN HpdanUnit u "
                           "ON u.HPIdenGuid=b.HPIdenGuid AND u.UnitName=b.HpUnitName WHERE h.HpCalcTypeBase<>3 and h.BarcodeType=9 "
                           "and h.IsSil=0 and h.IsScpc=0 and h.StopUse=0 and b.Barcode<>'' and u.UnitRate=1) s "
                           "WHERE Stock >= :P2 ORDER BY Stock DESC, Barcode"),
            {ckbh, minStock}, &codes);
    QStringList barcodes;
    for (codes.First(); !codes.Eof(); codes.Next())
        barcodes << codes.FieldByName(QStringLiteral("Barcode")).asString();
    return barcodes;
}

// Pays in cash in the settlement window the amount Amount gives and presses
// OK, as soon as the window is ready: it is watched for as it is shown, so
// that no poll's interval is timed with the save. The window's own server
// calls run local event loops before it is ready: until then the press is
// put off to the next turn of the loop.
inline void PressOkWhenReady(QPointer<TBillCheckout> c, std::function<double(TBillCheckout &)> amount)
{
    QMetaObject::invokeMethod(
        qApp,
        [c, amount] {
            if (!c)
                return;
            if (!c->Ready()) {
                PressOkWhenReady(c, amount);
                return;
            }
            if (c->SQLAcc->State() == db::DataSetState::Browse)
                c->SQLAcc->Edit();
            c->SQLAcc->FieldByName(QStringLiteral("J_Gat")).setValue(amount(*c));
            c->QmBtnOK->click();
        },
        Qt::QueuedConnection);
}

inline void PayInCashWhenShown(std::function<double(TBillCheckout &)> amount)
{
    class Watch : public QObject
    {
    public:
        explicit Watch(std::function<double(TBillCheckout &)> amount) : m_amount(std::move(amount)) {}
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                if (auto *c = qobject_cast<TBillCheckout *>(watched)) {
                    qApp->removeEventFilter(this);
                    PressOkWhenReady(c, m_amount);
                    deleteLater();
                }
            return false;
        }

    private:
        std::function<double(TBillCheckout &)> m_amount;
    };
    qApp->installEventFilter(new Watch(std::move(amount)));
}
