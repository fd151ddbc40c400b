#pragma once

// The sales delivery against a real larksrv with the demo firm: a SYSTEM
// session with the account's messages and shared lists, the form opened
// through the main window's command as the user opens it, and the server's
// figures read back after a save.

#include "documents/BillWindowSupport.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmApplyUpdatesFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "core/SysDataSets.h"
#include "shell/InfoMainCommands.h"
#include "app/AppForms.h"
#include "support/ClientSession.h"
#include "support/ServerSuite.h"
#include "support/SessionValues.h"
#include "documents/BillCheckoutFr.h"
#include "documents/QyStockWarnFr.h"
#include "trade/BillXSFr.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

#include <gtest/gtest.h>

#include <functional>

namespace salestest {

inline void typeInto(TDBEditQm *edit, const QString &text);

// While it lives, a stock warning is answered with going on.
class GoOnPastStockWarnings
{
public:
    GoOnPastStockWarnings()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *warn = qobject_cast<TQyStockWarn *>(w); warn && warn->isVisible())
                    warn->done(ui::mrOk);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

// The bill window's session (messages, shared lists) with every library's
// forms registered as the program registers them.
class SalesServer : public billtest::BillWindow
{
protected:
    void SetUp() override
    {
        billtest::BillWindow::SetUp();
        m_stockWarnings = std::make_unique<GoOnPastStockWarnings>();
        RegisterAllForms();
        for (const char *name : {"SqlFkFs", "SqlAccountOption"})
            if (TDataSetQm *ds = SysDataSet(QLatin1String(name)); ds && !ds->Active())
                ds->Open();
        // The snapshot again, now with the account's options read.
        QmApplication->RenewSession();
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
        m_stockWarnings.reset();
        billtest::BillWindow::TearDown();
    }

    // The suite's account set runs out of stock over its sales: a stock
    // warning is answered with going on, as a clerk does.
    std::unique_ptr<GoOnPastStockWarnings> m_stockWarnings;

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

    // A delivery opened by its command, in front, with K001 typed as its
    // customer.
    TBillXS *openDeliveryForK001()
    {
        TBillXS *form = openByCommand("NBillXs", "BillXS");
        if (!form)
            return nullptr;
        form->activateWindow();
        QApplication::setActiveWindow(form->window());
        salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
        return form;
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

// The keyboard as the clerk uses it: each key goes where the focus is.
inline QWidget *focused()
{
    return QApplication::focusWidget();
}

inline QString focusedName()
{
    QWidget *w = focused();
    return w ? w->objectName() + QLatin1Char(':') + QLatin1String(w->metaObject()->className()) : QStringLiteral("<none>");
}

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Text typed key by key, each key to whatever has the focus by then; a
// Chinese character comes as the input method commits it.
inline void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = focused();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        if (c.unicode() < 128) {
            QTest::keyClicks(target, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(target, &commit);
        }
    }
}

// The field of the grid's current column.
inline QString currentField(TDBGridQm *grid)
{
    const int c = grid->selectedColumn();
    return c >= 0 ? grid->column(c).fieldName : QString();
}

// Bills and lists a clerk opens from the menus and types into: every window
// the test opened goes when it ends.
class KeyedWindows : public SalesServer
{
protected:
    void TearDown() override
    {
        QList<QPointer<TQmForm>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TQmForm *>(w); f && (f->InheritsFrom(QStringLiteral("TQmBillStock"))
                                                           || f->InheritsFrom(QStringLiteral("TQmItemData"))
                                                           || f->InheritsFrom(QStringLiteral("TSelectForm"))))
                forms << f;
        for (const QPointer<TQmForm> &f : forms)
            delete f.data();
        SalesServer::TearDown();
    }

    // The window a main-window command opens, found by its form name, with
    // the keyboard.
    template<class Form> Form *open(const char *item, const char *formName)
    {
        const TMainCommand *command = FindMainCommand(QLatin1String(item));
        EXPECT_NE(command, nullptr) << item;
        if (!command || !OpenMainCommand(*command))
            return nullptr;
        auto *form = qobject_cast<Form *>(QmApplication->GetForm(nullptr, QLatin1String(formName)));
        if (form) {
            form->activateWindow();
            QApplication::setActiveWindow(form->window());
        }
        return form;
    }

};

}  // namespace salestest
