// What the till shows once a receipt is saved on a real larksrv: every value
// the save changes reaches its widget, and nothing else on the window moves.

#include "PosSupport.h"

#include "components/edits/DBEditQm.h"

#include <QLabel>

namespace {

using postest::PosTill;

// The title bar's buttons where they stand: a label shown beside them must
// not push them aside.
QList<QRect> titleButtons(TBillPosBill &till)
{
    QList<QRect> at;
    for (TQmBtn *b : {till.QmBtnAuditing, till.QmBtnOperation, till.QmBtnTabSwitch, till.QmBtnPrint, till.QmBtnPrior, till.QmBtnNext})
        at << b->geometry();
    return at;
}

TEST_F(PosTill, ASavedReceiptShowsItsNumberStateAmountsAndPaidLabel)
{
    ASSERT_NE(open(), nullptr);
    till->show();
    for (int receipt = 0; receipt < 2; ++receipt) {
        SCOPED_TRACE(receipt);
        EXPECT_EQ(enter(QStringLiteral("6923456000032")), QString());
        EXPECT_EQ(enter(QStringLiteral("6923456000018")), QString());
        QCoreApplication::processEvents();
        const double total = header("J_JEHSSUM");
        ASSERT_GT(total, 0);
        // Being rung up: a new receipt, nothing received yet.
        EXPECT_EQ(till->DBEditQmBillNo->text(), QStringLiteral("NEW"));
        EXPECT_EQ(till->QmLabelState->text(), GetLangText(QStringLiteral("QmBillData_StateNewBill")));
        EXPECT_TRUE(till->QmLabelState->isVisible());
        const QRect statePlace = till->QmLabelState->parentWidget()->geometry();
        EXPECT_GE(statePlace.width(), till->QmLabelState->sizeHint().width());
        EXPECT_FALSE(till->QmLabelPayOk->isVisible());
        EXPECT_EQ(till->DBEditJEHSSUM->text().toDouble(), total);
        EXPECT_EQ(till->DBEditJEFK->text().toDouble(), 0);
        const QList<QRect> buttons = titleButtons(*till);

        pay(QStringLiteral("现金"), 100);
        till->QmBtnCash->click();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        const QString billNo = till->SqlMaster->FieldByName(QStringLiteral("BillNo")).asString();
        ASSERT_TRUE(billNo.startsWith(QStringLiteral("PS"))) << billNo.toStdString();
        EXPECT_EQ(till->DBEditQmBillNo->text(), billNo);
        // A receipt keeps no drafts: saved, it reads no state.
        EXPECT_EQ(till->QmLabelState->text(), QString());
        EXPECT_FALSE(till->QmLabelState->isVisible());
        EXPECT_EQ(till->QmLabelState->parentWidget()->geometry(), statePlace);
        EXPECT_TRUE(till->QmLabelPayOk->isVisible());
        EXPECT_EQ(till->QmLabelPayOk->text(), QStringLiteral("收款完毕"));
        EXPECT_EQ(till->DBEditJEHSSUM->text().toDouble(), total);
        EXPECT_EQ(till->DBEditJEFK->text().toDouble(), total);
        EXPECT_EQ(till->DBEditCash->text().toDouble(), total);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT J_Back AS V FROM BillAcc WHERE BillGuid=:P1"),
                               {till->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).asString()}),
                         RoundDec(100 - total, 2));
        for (QWidget *w : std::initializer_list<QWidget *>{till->QmBtnSave, till->QmBtnNewBill, till->QmBtnPrint, till->QmBtnCash,
                                                          till->QmBtnAuditing})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(titleButtons(*till), buttons);

        // The next receipt starts as the first did.
        till->QmBtnNewBillClick(till->QmBtnNewBill);
        QCoreApplication::processEvents();
        EXPECT_FALSE(till->QmLabelPayOk->isVisible());
        EXPECT_EQ(till->DBEditQmBillNo->text(), QStringLiteral("NEW"));
        EXPECT_TRUE(till->QmLabelState->isVisible());
        EXPECT_EQ(till->QmLabelState->text(), GetLangText(QStringLiteral("QmBillData_StateNewBill")));
        EXPECT_EQ(till->QmLabelState->parentWidget()->geometry(), statePlace);
        EXPECT_EQ(titleButtons(*till), buttons);
    }
}

}  // namespace
