#pragma once

// The production documents against a real larksrv with the demo workshop:
// the desk HP155 (its top BC001 made in turn of board HP158 and varnish
// HP160, with legs HP159 and screws FL001), the shelf HP156, the sales order
// of twenty desks and ten shelves, the shelves' plan and the open task of
// ten desks. Forms open through the main window's commands.

#include "production/BillCsMachiningFr.h"
#include "trade/SalesTestSupport.h"

#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include <ostream>


inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace prodtest {

// The clerk's keys: each goes to whatever has the focus by then.
namespace keys {

inline void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

inline void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        if (c.unicode() < 0x80) {
            QTest::keyClicks(target, QString(c));
            continue;
        }
        // Chinese comes through the input method: composed, then committed.
        QInputMethodEvent preedit(QString(c), {});
        QApplication::sendEvent(target, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QApplication::sendEvent(target, &commit);
    }
}

// The window comes to the front, as when the clerk chose it from the menu.
inline void activate(QWidget *form)
{
    form->activateWindow();
    QApplication::setActiveWindow(form->window());
}

// The cursor put into Edit (as by a click), its text selected, Text typed
// over it and Enter pressed.
inline void typeOver(QLineEdit *edit, const QString &text)
{
    edit->setFocus(Qt::MouseFocusReason);
    edit->selectAll();
    type(text);
    press(Qt::Key_Return);
}

// A button's Alt key; the button clicks a moment later, as it shows the press.
template<class Done> void pressAlt(int key, Done done)
{
    press(key, Qt::AltModifier);
    QTest::qWaitFor(done, 10000);
}

// Button's Alt key; true once the button has done its click.
inline bool pressAltOn(QAbstractButton *button, int key)
{
    bool clicked = false;
    const QMetaObject::Connection done = QObject::connect(button, &QAbstractButton::clicked, [&clicked] { clicked = true; });
    press(key, Qt::AltModifier);
    QTest::qWaitFor([&clicked] { return clicked; }, 10000);
    QObject::disconnect(done);
    return clicked;
}

}  // namespace keys

class ProductionServer : public salestest::SalesServer
{
protected:
    void TearDown() override
    {
        QList<QPointer<TQmForm>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            // A picker keeps the datasets of the server it was first shown for.
            if (auto *f = qobject_cast<TQmForm *>(w); f && (f->InheritsFrom(QStringLiteral("TQmBillStock")) || f->InheritsFrom(QStringLiteral("TQmQuery"))
                                                             || f->InheritsFrom(QStringLiteral("TQmPopupForm"))))
                forms << f;
        for (const QPointer<TQmForm> &f : forms)
            delete f.data();
        salestest::SalesServer::TearDown();
    }

    template<class Form> Form *open(const char *item, const char *formName)
    {
        const TMainCommand *command = FindMainCommand(QLatin1String(item));
        EXPECT_NE(command, nullptr) << item;
        if (!command || !OpenMainCommand(*command))
            return nullptr;
        return qobject_cast<Form *>(QmApplication->GetForm(nullptr, QLatin1String(formName)));
    }

    static double num(TDataSetQm &ds, const char *field)
    {
        return ds.FieldByName(QLatin1String(field)).asFloat();
    }
    static QString text(const TDataSetQm &ds, const char *field)
    {
        return ds.FieldByName(QLatin1String(field)).asString();
    }
    // Field := V on the current row, put into edit first when browsed.
    static void set(TDataSetQm &ds, const char *field, const db::Variant &v)
    {
        if (ds.State() == db::DataSetState::Browse)
            ds.Edit();
        ds.FieldByName(QLatin1String(field)).setValue(v);
    }
    // The same through the column's handle.
    static void set(TDataSetQm &ds, const fields::Handle &field, const db::Variant &v)
    {
        if (ds.State() == db::DataSetState::Browse)
            ds.Edit();
        field.setValue(v);
    }
    // A new outsourcing order of the outside workshop G021 into CK01 with
    // one line of shelves (HP156), its materials loaded from their bill.
    static void startShelfOrder(TBillCsMachining &order)
    {
        set(*order.SqlMaster, "ItemBh", QStringLiteral("G021"));
        set(*order.SqlMaster, "Ckbh", QStringLiteral("CK01"));
        set(*order.SqlMaster, "Ckbhto", QStringLiteral("CK01"));
        order.SqlDetail->Append();
        order.SetArticle(QStringLiteral("HP156"), QString());
        if (order.SqlDetailMx->IsEmpty())
            order.LoadMaterials();
    }

    // The text of the error Act raised, '' when it went through.
    static QString error(const std::function<void()> &act)
    {
        try {
            act();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    // The rows of a selection data set of the dictionary under Condition.
    static void selection(TDataSetQm &rows, const char *dataSet, const QString &condition)
    {
        const QString sql = GetSQLValue(QStringLiteral("Select DBSQL From QmDBSetInfo Where dbname=:P1"), {QString::fromLatin1(dataSet)},
                                        QStringLiteral("DBSQL"))
                                .toString();
        OpenSQL(sql + (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition), &rows);
    }
};

// For tests that change what the next one finds (a running count ended, a
// month's wage sheet saved): each test has a server of its own.
class ServerPerTest : public ProductionServer
{
protected:
    static void SetUpTestSuite() { larktest::EnsureWidgetApplication(); }
    static void TearDownTestSuite() {}

    void SetUp() override
    {
        startSuiteServer();
        ProductionServer::SetUp();
    }

    void TearDown() override
    {
        ProductionServer::TearDown();
        stopSuiteServer();
    }
};

}  // namespace prodtest
