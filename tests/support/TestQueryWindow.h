#pragma once

// A query window as the query windows are made, for tests that open queries
// by name: an MDI child (a window of its own would run modally inside its
// opener) whose dataset "SqlQmQuery" runs its data set's dictionary SELECT
// under the query expression "QmQueryExp". The class "TQmQuery" is this one
// while the object lives; the earlier one comes back after. A window that
// still runs modally after half a minute is ended with a failure, so a test
// that opens one by mistake fails instead of hanging.

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmQueryExp.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <optional>

#include <gtest/gtest.h>

namespace larktest {

class TestQueryWindow
{
public:
    TestQueryWindow()
    {
        if (const TFormClass *c = FindFormClass(QStringLiteral("TQmQuery")))
            m_previous = *c;
        RegisterFormClass({QStringLiteral("TQmQuery"), nullptr, [](QWidget *owner) -> TQmForm * {
                               auto *form = new TQmForm(owner);
                               form->FormStyle = fsMDIChild;
                               form->setProperty("qmClassName", QStringLiteral("TQmQuery"));
                               auto *rows = new TDataSetQm(form, QStringLiteral("SqlQmQuery"));
                               // The opener names the window after its data set.
                               rows->setQmAlias(PendingFormName);
                               rows->setCommandSQL(GetDBSetSQL(rows));
                               auto *exp = new TQmQueryExp(form);
                               exp->setObjectName(QStringLiteral("QmQueryExp"));
                               exp->DataSet = rows;
                               return form;
                           }});
        m_watchdog.setInterval(500);
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            m_modalTicks = modal && modal == m_modal ? m_modalTicks + 1 : 0;
            m_modal = modal;
            if (m_modalTicks < 60)
                return;
            ADD_FAILURE() << "a window ran modally for half a minute: " << modal->objectName().toStdString();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_watchdog.start();
    }

    ~TestQueryWindow()
    {
        if (m_previous)
            RegisterFormClass(*m_previous);
        else
            UnregisterFormClass(QStringLiteral("TQmQuery"));
    }

    TestQueryWindow(const TestQueryWindow &) = delete;
    TestQueryWindow &operator=(const TestQueryWindow &) = delete;

    // The rows and the query expression of an opened window.
    static TDataSetQm *Rows(QWidget *form) { return form->findChild<TDataSetQm *>(QStringLiteral("SqlQmQuery")); }
    static TQmQueryExp *Expression(QWidget *form)
    {
        for (QObject *child : form->findChildren<QObject *>(QStringLiteral("QmQueryExp")))
            if (auto *exp = dynamic_cast<TQmQueryExp *>(child))
                return exp;
        return nullptr;
    }

private:
    std::optional<TFormClass> m_previous;
    QTimer m_watchdog;
    QPointer<QWidget> m_modal;
    int m_modalTicks = 0;
};

} // namespace larktest
