// The quick-warning menu against a real larksrv: an item opens its query
// window with the item's conditions, its due range running from the closing
// date to the working date plus the days the account set keeps for the item;
// and the data-warning list, opened once and refreshed when opened again.
#include "components/TestApp.h"

#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/SysPublicFx.h"
#include "platform/ui/MessageBox.h"
#include "support/ClientServerSuite.h"
#include "support/TestQueryWindow.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>

#include <optional>

#include <gtest/gtest.h>

namespace {

const QString kOrders = QStringLiteral("QYXSORDERMX");

class QuickWarningMenu : public larktest::ClientServerSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ClientServerSuite::SetUp());
        CreateSysPublic();
        savedDate = MyLocale.LoginDate;
        savedClosing = AccountDateMax;
        MyLocale.LoginDate = work;
        AccountDateMax = closing;
        previousBox = ui::setMessageBoxHandler([this](const ui::MessageBoxRequest &r) {
            boxes << r.text.trimmed();
            return ui::IDOK;
        });
        grant(kOrders);
        // The overdue sales order lines as a data set of the dictionary, with
        // an order-date condition whose saved range would hide every line.
        ExecSQL(QStringLiteral("DELETE FROM QmDBSetInfo WHERE DbName=:P1"), {db::Variant(kOrders)});
        ExecSQL(QStringLiteral("DELETE FROM QmDBSetQuery WHERE DBNAME=:P1"), {db::Variant(kOrders)});
        ExecSQL(QStringLiteral("INSERT INTO QmDBSetInfo (DbName, DBCaption, DBSQL) VALUES (:P1, '超期销售订单', "
                               "'Select XSOrder.BillNo, XSOrder.NDate, XSOrderMx.Hpbh, XSOrderMx.Enddate, "
                               "XSOrderMx.IdenGuid From XSOrder Join XSOrderMx On XSOrderMx.BillGuid=XSOrder.IdenGuid')"),
                {db::Variant(kOrders)});
        ExecSQL(QStringLiteral("INSERT INTO QmDBSetQuery (DBNAME, Col_Index, Col_Field, Col_Caption, Col_FieldType, "
                               "Col_Text) VALUES (:P1, 1, 'XSOrder.NDate', '单据日期', 'datetime', '2000-01-01=2000-01-02')"),
                {db::Variant(kOrders)});
        ExecSQL(QStringLiteral("INSERT INTO QmDBSetQuery (DBNAME, Col_Index, Col_Field, Col_Caption, Col_FieldType) "
                               "VALUES (:P1, 2, 'XSOrderMx.Enddate', '交货日期', 'datetime')"),
                {db::Variant(kOrders)});
    }

    void TearDown() override
    {
        if (TQmForm *q = QmApplication->GetForm(nullptr, kOrders))
            q->Free();
        MyLocale.LoginDate = savedDate;
        AccountDateMax = savedClosing;
        ui::setMessageBoxHandler(previousBox);
        ClientServerSuite::TearDown();
    }

    // The right to open the module of that name.
    static void grant(const QString &module)
    {
        const db::Variant key(QStringLiteral("009NOther-900M") + module + u'-');
        ExecSQL(QStringLiteral("DELETE FROM UserPower WHERE UserID='SYSTEM' AND ModuleKey_=:P1 AND PowerID='acOpen'"), {key});
        ExecSQL(QStringLiteral("INSERT INTO UserPower (UserID, ModuleKey_, PowerID, IsChecked) VALUES ('SYSTEM', :P1, 'acOpen', 1)"),
                {key});
    }

    // The query window the item opened; the lines it lists.
    TQmForm *click(const char *item)
    {
        QMenu *menu = SharedMenu(QStringLiteral("PopupMenuFast"));
        QAction *action = menu ? menu->findChild<QAction *>(QLatin1String(item)) : nullptr;
        EXPECT_NE(action, nullptr) << item;
        if (action)
            action->trigger();
        return QmApplication->GetForm(nullptr, kOrders);
    }
    static QStringList listed(TQmForm *q)
    {
        QStringList out;
        TDataSetQm *rows = larktest::TestQueryWindow::Rows(q);
        for (rows->First(); !rows->Eof(); rows->Next())
            out << rows->GetFieldValue(QStringLiteral("IdenGuid")).toString();
        out.sort();
        return out;
    }
    static QString conditionText(TQmForm *q, const QString &field)
    {
        TDataSetQm *conditions = larktest::TestQueryWindow::Rows(q)->StruFilter();
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        return conditions->Locate(QStringLiteral("Col_Field"), db::Variant(field), nocase)
                   ? conditions->GetFieldValue(QStringLiteral("Col_Text")).toString()
                   : QStringLiteral("(no row)");
    }

    const QDateTime work{QDate(2026, 12, 14), QTime(9, 30)};
    const QDateTime closing{QDate(2026, 11, 14), QTime(0, 0)};
    QDateTime savedDate, savedClosing;
    ui::MessageBoxHandler previousBox;
    QStringList boxes;
};

TEST_F(QuickWarningMenu, OverdueOrdersOpenWithTheirDueRangeAndTheWarningDays)
{
    const larktest::TestQueryWindow queryWindow;
    // Three order lines due two days after the working date, ten days after it, and before the closing date.
    TDataSetQm lines;
    OpenSQL(QStringLiteral("SELECT IdenGuid FROM XSOrderMx ORDER BY IdenCol"), &lines);
    ASSERT_GE(lines.RecordCount(), 3);
    QStringList guids;
    for (lines.First(); guids.size() < 3; lines.Next())
        guids << lines.GetFieldValue(QStringLiteral("IdenGuid")).toString();
    ExecSQL(QStringLiteral("UPDATE XSOrderMx SET Enddate=NULL"));
    const QDateTime due[] = {work.addDays(2), work.addDays(10), closing.addDays(-5)};
    for (int i = 0; i < 3; ++i)
        ExecSQL(QStringLiteral("UPDATE XSOrderMx SET Enddate=:P1 WHERE IdenGuid=:P2"),
                {db::Variant(DateTimeToStrStd(QDateTime(due[i].date(), QTime(0, 0)))), db::Variant(guids[i])});

    // No days kept for the item: the range ends at the working date, and no line is due yet.
    TQmForm *q = click("NNQYXSORDERMX");
    ASSERT_NE(q, nullptr) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(conditionText(q, QStringLiteral("XSOrderMx.Enddate")),
              DateTimeToStrStd(closing) + u'=' + DateTimeToStrStd(work));
    EXPECT_EQ(conditionText(q, QStringLiteral("XSOrder.NDate")), QString()) << "the order date is cleared";
    EXPECT_EQ(listed(q), QStringList());

    // Three days kept for overdue sales orders (the item's tag): the line due in two days is listed.
    ExecSQL(QStringLiteral("DELETE FROM QmWarnSet"));
    ExecSQL(QStringLiteral("INSERT INTO QmWarnSet (DBType, Days) VALUES ('5003', 3)"));
    EXPECT_EQ(click("NNQYXSORDERMX"), q) << "the open window runs again";
    EXPECT_EQ(conditionText(q, QStringLiteral("XSOrderMx.Enddate")),
              DateTimeToStrStd(closing) + u'=' + DateTimeToStrStd(work.addDays(3)));
    EXPECT_EQ(listed(q), QStringList{guids[0]});
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

}  // namespace

namespace {

TEST_F(QuickWarningMenu, TheWarningListOpensOnceAndIsRefreshedWhenOpenAgain)
{
    const TFormClass *previous = FindFormClass(QStringLiteral("TQmWarningHint"));
    const std::optional<TFormClass> kept = previous ? std::optional<TFormClass>(*previous) : std::nullopt;
    RegisterFormClass({QStringLiteral("TQmWarningHint"), nullptr, [](QWidget *owner) -> TQmForm * {
                           auto *form = new TQmForm(owner);
                           // A window of its own, as the list is: it must not run modally.
                           form->FormStyle = fsNormal;
                           form->setProperty("qmClassName", QStringLiteral("TQmWarningHint"));
                           auto *refresh = new QPushButton(form);
                           refresh->setObjectName(QStringLiteral("QmBtnRefresh"));
                           return form;
                       }});
    const auto restore = qScopeGuard([&kept] {
        if (TQmForm *hint = QmApplication->GetForm(nullptr, QStringLiteral("QmWarningHint")))
            hint->Free();
        if (kept)
            RegisterFormClass(*kept);
        else
            UnregisterFormClass(QStringLiteral("TQmWarningHint"));
    });
    grant(QStringLiteral("QmWarningHint"));
    QAction *item = SharedMenu(QStringLiteral("PopupMenuFast"))->findChild<QAction *>(QStringLiteral("NQmWarningHint"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    TQmForm *hint = QmApplication->GetForm(nullptr, QStringLiteral("QmWarningHint"));
    ASSERT_NE(hint, nullptr) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(hint->isVisible());
    int refreshed = 0;
    QObject::connect(hint->findChild<QPushButton *>(QStringLiteral("QmBtnRefresh")), &QPushButton::clicked,
                     [&refreshed] { ++refreshed; });
    hint->hide();
    item->trigger();
    EXPECT_EQ(QmApplication->GetForm(nullptr, QStringLiteral("QmWarningHint")), hint);
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

}  // namespace
