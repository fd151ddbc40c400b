#pragma once

// The sales delivery against a real larksrv with the demo firm: a SYSTEM
// session with the account's messages and shared lists, the form opened
// through the main window's command as the user opens it, and the server's
// figures read back after a save.

#include "documents/BillWindowSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "platform/ui/Exceptions.h"
#include "core/SysDataSets.h"
#include "shell/InfoMainCommands.h"
#include "app/AppForms.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"
#include "documents/BillCheckoutFr.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace salestest {

// The bill window's session (messages, shared lists) with every library's
// forms registered as the program registers them.
class SalesServer : public billtest::BillWindow
{
protected:
    void SetUp() override
    {
        billtest::BillWindow::SetUp();
        RegisterAllForms();
        for (const char *name : {"SqlFkFs", "SqlAccountOption"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
    }

    void TearDown() override
    {
        // A bill takes its settlement window with it; the stock warning
        // window and the selection dialogs live as long as the session they
        // read through.
        QList<QPointer<TQmForm>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TQmForm *>(w); f && (f->InheritsFrom(QStringLiteral("TBillXS"))
                                                           || f->InheritsFrom(QStringLiteral("TBillCheckout"))
                                                           || f->InheritsFrom(QStringLiteral("TQyStockWarn"))
                                                           || f->InheritsFrom(QStringLiteral("TSelectForm"))))
                forms << f;
        for (const QPointer<TQmForm> &f : forms)
            delete f.data();
        billtest::BillWindow::TearDown();
    }

    // The form a main-window command opens, found by its form name.
    TBillXS *openByCommand(const char *item, const char *formName)
    {
        const TMainCommand *command = FindMainCommand(QLatin1String(item));
        EXPECT_NE(command, nullptr) << item;
        if (!command)
            return nullptr;
        EXPECT_TRUE(OpenMainCommand(*command));
        return qobject_cast<TBillXS *>(QmApplication->GetForm(nullptr, QLatin1String(formName)));
    }

    // While the settlement window is shown modally: act runs on it once it is
    // up (server calls before it run local event loops, so the window is
    // waited for, not assumed).
    static void onCheckout(std::function<void(TBillCheckout &)> act)
    {
        auto *timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *c = qobject_cast<TBillCheckout *>(w); c && c->Ready()) {
                    timer->stop();
                    timer->deleteLater();
                    act(*c);
                    return;
                }
        });
        timer->start();
    }

    // The rows the link's selection dialog offers: its dictionary query under
    // the form's condition, marked where Mark says.
    static std::vector<db::Bookmark> offered(TDataSetQm &rows, const char *dataSet, const QString &condition,
                                             const std::function<bool(const db::DataSet &)> &mark)
    {
        const QString sql = GetSQLValue(QStringLiteral("Select DBSQL From QmDBSetInfo Where dbname=:P1"), {QString::fromLatin1(dataSet)},
                                        QStringLiteral("DBSQL"))
                                .toString();
        OpenSQL(sql + QStringLiteral(" and ") + condition, &rows);
        std::vector<db::Bookmark> marks;
        for (rows.First(); !rows.Eof(); rows.Next())
            if (mark(rows))
                marks.push_back(rows.GetBookmark());
        return marks;
    }

    static double value(const QString &sql, const TVarArray &params = {})
    {
        return GetSQLValue(sql, params, QStringLiteral("V")).toDouble();
    }
};

// A line as typed into the goods code column (a code or a barcode) with its quantity.
inline void enterLine(TBillXS &form, const QString &codeOrBarcode, double qty)
{
    TDataSetQm *D = form.SqlDetail;
    D->Append();
    D->FieldByName(QStringLiteral("Hpbh")).setText(codeOrBarcode);
    D->FieldByName(QStringLiteral("S_SLUnit")).setValue(qty);
    D->Post();
}

inline void typeInto(TDBEditQm *edit, const QString &text)
{
    edit->setText(text);
    edit->setModified(true);
    edit->UpdateData();
}

}  // namespace salestest
