// The period-end closing dialog on a real larksrv with the demo firm: the
// proposal, the month-end rule, a closing that refuses later saves into the
// closed month, and its reversal.

#include "SalesTestSupport.h"

#include "trade/QmAccountClosingFr.h"

#include <QDateEdit>
#include <QScopeGuard>
#include <QTest>
#include <QPushButton>

using namespace salestest;

TEST(AccountClosing, ProposesTheMonthEndOfThePeriod)
{
    struct Case { QDate start, today, proposed; };
    const Case cases[] = {
        {QDate(2026, 4, 1), QDate(2026, 12, 15), QDate(2026, 4, 30)},
        {QDate(1900, 1, 1), QDate(2026, 12, 15), QDate(2026, 11, 30)},
        {QDate(1900, 1, 1), QDate(2026, 3, 31), QDate(2026, 2, 28)},
        {QDate(2024, 2, 1), QDate(2026, 1, 1), QDate(2024, 2, 29)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TQmAccountClosing::ProposedClosing(c.start, c.today), c.proposed) << c.start.toString().toStdString();
    EXPECT_TRUE(TQmAccountClosing::IsMonthEnd(QDate(2024, 2, 29)));
    EXPECT_FALSE(TQmAccountClosing::IsMonthEnd(QDate(2024, 2, 28)));
    EXPECT_FALSE(TQmAccountClosing::IsMonthEnd(QDate(2026, 4, 29)));
    EXPECT_TRUE(TQmAccountClosing::IsMonthEnd(QDate(2026, 4, 30)));
}

TEST_F(SalesServer, ClosingAMonthAndReversingIt)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const TFormClass *cls = FindFormClass(QStringLiteral("TQmAccountClosing"));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TQmForm> form(CreateFormOfClass(*cls, nullptr));
    auto *dialog = qobject_cast<TQmAccountClosing *>(form.get());
    ASSERT_NE(dialog, nullptr);
    // The account set starts on 1 November: the row of its start stays.
    ExecSQL(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-11-01 00:00:00',NewID())"));
    const auto cleanUp = qScopeGuard([] { ExecSQL(QStringLiteral("DELETE FROM QmBalance")); });
    dialog->FormShow(dialog);
    EXPECT_EQ(dialog->DateTimePicker1->date(), QDate(2026, 11, 30));
    const QString count = QStringLiteral("SELECT count(*) AS V FROM QmBalance");
    const double before = value(count);

    // A count of November still running holds the closing back; the demo
    // shop's running count of December does not, nor is a draft asked about.
    ExecSQL(QStringLiteral("INSERT INTO PD (Ckbh, NDate, zdrbh, IdenGuid) VALUES ('CK01', '2026-11-20 08:00:00', 'SYSTEM', NewID())"));
    dialog->DateTimePicker1->setDate(QDate(2026, 11, 30));
    dialog->QmBtnOk->click();
    EXPECT_EQ(value(count), before);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), GetLangText(QStringLiteral("DataAdv9")));
    ExecSQL(QStringLiteral("DELETE FROM PD WHERE NDate = '2026-11-20 08:00:00'"));
    boxes.texts.clear();

    // Not a month end: nothing closes.
    dialog->DateTimePicker1->setDate(QDate(2026, 11, 29));
    dialog->QmBtnOk->click();
    EXPECT_EQ(value(count), before);

    // November closed: the period starts on 1 December.
    dialog->DateTimePicker1->setDate(QDate(2026, 11, 30));
    dialog->QmBtnOk->click();
    EXPECT_EQ(value(count), before + 1);
    for (const QString &text : boxes.texts)
        EXPECT_FALSE(text.contains(QStringLiteral("草稿"))) << text.toStdString();
    EXPECT_TRUE(dialog->QmLabelBegin->text().endsWith(QStringLiteral("2026-12-01"))) << dialog->QmLabelBegin->text().toStdString();
    EXPECT_EQ(dialog->DateTimePicker1->minimumDate(), QDate(2026, 12, 1));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmBalance WHERE date(NDate) = '2026-12-01'")), 1);
    // A bill of November no longer takes changes.
    QString refused;
    try {
        ExecSQL(QStringLiteral("UPDATE XS SET BZ_XS = 'late' WHERE BillNo = 'XS202611200001'"));
    } catch (const std::exception &e) {
        refused = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refused.contains(QStringLiteral("已经结帐"))) << refused.toStdString();

    // Reversed: November is open again.
    dialog->QmBtnRever->click();
    EXPECT_EQ(value(count), before);
    EXPECT_NO_THROW(ExecSQL(QStringLiteral("UPDATE XS SET BZ_XS = BZ_XS WHERE BillNo = 'XS202611200001'")));
    // The start of the account set is never reversed.
    dialog->QmBtnRever->click();
    EXPECT_EQ(value(count), before);
}

// The clerk closes November and reverses it with the keyboard alone: the date
// typed into the picker, Alt+O, the questions answered; the closing is told
// in words, and the reversal reopens the month on the server.
TEST_F(SalesServer, TheClerkClosesAndReversesAMonthByKeyboard)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    const TFormClass *cls = FindFormClass(QStringLiteral("TQmAccountClosing"));
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TQmForm> form(CreateFormOfClass(*cls, nullptr));
    auto *dialog = qobject_cast<TQmAccountClosing *>(form.get());
    ASSERT_NE(dialog, nullptr);
    ExecSQL(QStringLiteral("Insert Into QmBalance(NDate, IdenGuid) Values('2026-11-01 00:00:00',NewID())"));
    const auto cleanUp = qScopeGuard([] { ExecSQL(QStringLiteral("DELETE FROM QmBalance")); });
    const QString closed = QStringLiteral("SELECT count(*) AS V FROM QmBalance WHERE date(NDate) = '2026-12-01'");
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    QDateEdit *picker = dialog->DateTimePicker1;
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(picker, QStringLiteral("2026-11-30"));
    EXPECT_EQ(picker->date(), QDate(2026, 11, 30));
    QTest::keyClick(dialog, Qt::Key_O, Qt::AltModifier);
    QTest::qWaitFor([&] { return value(closed) == 1.0; }, 10000);
    ASSERT_EQ(value(closed), 1.0);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("结帐完成！"));
    for (const QString &text : boxes.texts)
        EXPECT_FALSE(text.contains(u'#')) << text.toStdString();
    EXPECT_TRUE(dialog->QmLabelBegin->text().endsWith(QStringLiteral("2026-12-01"))) << dialog->QmLabelBegin->text().toStdString();

    // 反结帐: the button reached by Tab and pressed with the space bar.
    boxes.texts.clear();
    dialog->QmBtnRever->setFocus(Qt::TabFocusReason);
    QTest::keyClick(dialog->QmBtnRever, Qt::Key_Space);
    QTest::qWaitFor([&] { return value(closed) == 0.0; }, 10000);
    ASSERT_EQ(value(closed), 0.0);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("反结帐"))) << boxes.texts.first().toStdString();
    EXPECT_TRUE(dialog->QmLabelBegin->text().endsWith(QStringLiteral("2026-11-01"))) << dialog->QmLabelBegin->text().toStdString();
    EXPECT_NO_THROW(ExecSQL(QStringLiteral("UPDATE XS SET BZ_XS = BZ_XS WHERE BillNo = 'XS202611200001'")));

    // Only the start is left: nothing to reverse, and the clerk is told so.
    boxes.texts.clear();
    QTest::keyClick(dialog->QmBtnRever, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("没有结帐记录！"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM QmBalance")), 1);
}
