// The deposit of a sales order taken through the settlement window, by the
// clerk's keys, on a real larksrv with the demo firm: the order is saved
// first, the cash typed in the window is what the server keeps as the
// order's deposit and its settlement rows.

#include "SalesTestSupport.h"

#include "components/grid/DBGridQm.h"
#include "trade/BillXSOrderFr.h"

#include <QScopeGuard>
#include <QTest>

using namespace salestest;

// The demo's clerk and SYSTEM may take a deposit on the order as on the
// delivery; the deposit button saves the new order, the cash typed into the
// window becomes the order's deposit, and what is left stays open.
TEST_F(SalesServer, ADepositTypedIntoTheSettlementWindowIsTheOrdersDeposit)
{
    for (const char *user : {"SYSTEM", "0001"})
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM UserPower WHERE UserID=:P1 AND ModuleKey_ LIKE '%MBillXSOrder-' "
                                       "AND PowerID='acXsCash' AND IsChecked=1"),
                        {QString::fromLatin1(user)}),
                  1)
            << user;
    billtest::BoxAnswers boxes(ui::IDYES);
    const TMainCommand *command = FindMainCommand(QStringLiteral("NBillXSOrder"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(OpenMainCommand(*command));
    QPointer<TBillXSOrder> form = qobject_cast<TBillXSOrder *>(QmApplication->GetForm(nullptr, QStringLiteral("BillXSOrder")));
    ASSERT_NE(form, nullptr);
    const auto close = qScopeGuard([&] { delete form.data(); });
    ASSERT_NE(form->QmBtnCash, nullptr) << "the deposit button is there for a user with the cash right";
    QApplication::setActiveWindow(form->window());
    salestest::typeInto(form->DBEditItembh, QStringLiteral("K001"));
    // Paid in cash: the settlement method brings the cash line into the window.
    if (form->SqlMaster->State() == db::DataSetState::Browse)
        form->SqlMaster->Edit();
    form->SqlMaster->FieldByName(QStringLiteral("Fkfs")).setValue(QStringLiteral("现金"));
    TDataSetQm *D = form->SqlDetail;
    D->Append();
    D->FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("HP004"));
    D->FieldByName(QStringLiteral("S_SLUnit")).setValue(3);
    D->Post();
    const double total = form->SqlMaster->FieldByName(QStringLiteral("J_JEHSSUM")).asFloat();
    ASSERT_GT(total, 50);

    bool shown = false;
    double due = 0;
    QString shownPaid;
    onCheckout([&](TBillCheckout &w) {
        shown = true;
        due = w.AmountDue();
        QApplication::setActiveWindow(&w);
        w.DBGridAcc->setFocus(Qt::OtherFocusReason);
        type(QStringLiteral("50"));
        press(Qt::Key_Return);
        shownPaid = w.SQLAcc->FieldByName(QStringLiteral("J_Gat")).asString() + QLatin1Char('/')
                    + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        press(Qt::Key_O, Qt::AltModifier);
        QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000);
        if (w.isVisible())
            w.QmBtnCancel->click();
    });
    try {
        form->QmBtnCash->click();
    } catch (const ui::EAbort &) {
        ADD_FAILURE() << "the window was left without its OK: " << shownPaid.toStdString() << " "
                      << boxes.texts.join(u'|').toStdString();
    }
    ASSERT_TRUE(shown) << boxes.texts.join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(due, total);

    const QString billNo = form->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
    ASSERT_NE(billNo, QStringLiteral("NEW")) << boxes.texts.join(u'|').toStdString();
    const QString guid = form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEFK AS V FROM XSOrder WHERE IdenGuid=:P1"), {guid}), 50);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_JEWF AS V FROM XSOrder WHERE IdenGuid=:P1"), {guid}), RoundDec(total - 50, 2));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT sum(J_Gat - J_Back) AS V FROM BillAcc WHERE BillGuid=:P1 AND AccName=:P2"),
                           {guid, QStringLiteral("现金")}),
                     50);
    EXPECT_FALSE(form->QmBillCheckChang()) << "nothing left unsaved";
}
