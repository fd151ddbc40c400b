// The bill window over the demo firm's purchase receipts on a real larksrv:
// a new bill with a supplier and three lines saved under the server's
// number, found again on the browse page, and the question before leaving
// a changed bill.

#include "BillWindowSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

using namespace billtest;

namespace {

TEST_F(BillWindow, NewBillWithThreeLinesSavesWithTheServersNumberAndIsFoundOnTheBrowsePage)
{
    BoxAnswers boxes(ui::IDYES);
    open();
    // Opened with the right to make bills: the edit page with a new bill.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(header("BillNo"), QStringLiteral("NEW"));
    EXPECT_EQ(form->QmLabelState->property("StateKey").toString(), QStringLiteral("QmBillData_StateNewBill"));

    typeInto("DBEditItembh", QStringLiteral("G001"));
    EXPECT_EQ(header("ItemBh"), QStringLiteral("G001"));
    EXPECT_EQ(header("Itemmc"), QStringLiteral("杭州娃哈哈食品销售有限公司"));
    addLine(QStringLiteral("HP001"), 10);
    addLine(QStringLiteral("HP002"), 5);
    addLine(QStringLiteral("HP008"), 2);
    ASSERT_EQ(form->SqlDetail->RecordCount(), 3);
    // Each line in its goods' unit: the base quantity follows the unit's rate.
    double base = 0;
    for (form->SqlDetail->First(); !form->SqlDetail->Eof(); form->SqlDetail->Next()) {
        const db::DataSet &L = *form->SqlDetail;
        EXPECT_FALSE(L.FieldByName(QStringLiteral("HpUnitName")).asString().isEmpty());
        EXPECT_DOUBLE_EQ(L.FieldByName(QStringLiteral("S_SL")).asFloat(),
                         L.FieldByName(QStringLiteral("S_SLUnit")).asFloat() * L.FieldByName(QStringLiteral("HpUnitRate")).asFloat());
        base += L.FieldByName(QStringLiteral("S_SL")).asFloat();
    }
    EXPECT_DOUBLE_EQ(form->SqlMaster->FieldByName(QStringLiteral("S_SLSUM")).asFloat(), base);

    // Header and lines reach the server in one apply, whatever the checks read before it.
    channel->operations.clear();
    form->QmBtnSave->click();
    EXPECT_EQ(channel->operations.count(QStringLiteral("ApplyUpdatesEx")), 1) << channel->operations.join(u' ').toStdString();
    EXPECT_EQ(channel->operations.count(QStringLiteral("ApplyUpdates")), 0);
    const QString number = header("BillNo");
    EXPECT_TRUE(number.startsWith(QStringLiteral("JH"))) << number.toStdString();
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx WHERE BillGuid=:P1"), {form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value()},
                          QStringLiteral("N"))
                  .toInt(),
              3);
    EXPECT_FALSE(form->QmBillCheckChang());

    // The lines just saved carry the server's keys: changed and deleted at once, they save again.
    form->SqlDetail->First();
    form->SqlDetail->Edit();
    form->SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(12);
    form->SqlDetail->Post();
    form->SqlDetail->Last();
    form->SqlDetail->Delete();
    form->QmBtnSave->click();
    EXPECT_EQ(header("BillNo"), number);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx WHERE BillGuid=:P1"), {form->SqlMaster->FieldByName(QStringLiteral("IdenGuid")).value()},
                          QStringLiteral("N"))
                  .toInt(),
              2);
    EXPECT_FALSE(form->QmBillCheckChang());
    EXPECT_TRUE(form->QmLabelState->text().isEmpty() || form->QmLabelState->property("StateKey").toString() != QStringLiteral("QmBillData_StateNewBill"));

    // The browse page lists it; the quick search finds it by number whatever the range.
    form->QmBtnTabSwitch->click();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet2);
    // The state label names the page, whatever the saved bill's state hid.
    EXPECT_TRUE(form->QmLabelState->text().startsWith(QLatin1Char('[')));
    EXPECT_TRUE(form->QmLabelState->isVisibleTo(form));
    form->QmBtnSearch->click();
    EXPECT_TRUE(form->SqlMaster->Locate(QStringLiteral("BillNo"), db::Variant(number)));
    form->DBDateTimeEditBegin->setText(QStringLiteral("2000-01-01"));
    form->DBDATETimeEditEnd->setText(QStringLiteral("2000-01-02"));
    form->QmBtnSearch->click();
    EXPECT_TRUE(form->SqlMaster->IsEmpty());
    form->DBEditQryBillNo->setText(number);
    form->QmBrowseExecute(form->QmLabelSearch);
    ASSERT_EQ(form->SqlMaster->RecordCount(), 1);
    // Double-click opens it on the edit page with its lines.
    form->DBGridQm2DblClick(form->DBGridQm2);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
    EXPECT_EQ(header("BillNo"), number);
    EXPECT_EQ(form->SqlDetail->RecordCount(), 2);
}

TEST_F(BillWindow, LeavingAChangedBillAsksAndCancelKeepsEverythingTyped)
{
    BoxAnswers boxes(ui::IDCANCEL);
    open();
    form->QmBtnTabSwitch->click();
    form->DBDateTimeEditBegin->setText(QStringLiteral("2026-01-01"));
    form->DBDATETimeEditEnd->setText(QStringLiteral("2026-12-31"));
    form->QmBtnSearch->click();
    ASSERT_GE(form->SqlMaster->RecordCount(), 2);
    form->SqlMaster->First();
    form->QmBtnTabSwitch->click();
    const QString first = header("BillNo");
    form->QmBtnNext->click();
    const QString second = header("BillNo");
    EXPECT_NE(first, second);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();

    addLine(QStringLiteral("HP003"), 4);
    const int lines = form->SqlDetail->RecordCount();
    for (TQmBtn *move : {form->QmBtnPrior, form->QmBtnNext, form->QmBtnTabSwitch, form->QmBtnNewBill, form->QmBtnExit}) {
        boxes.texts.clear();
        move->click();
        ASSERT_EQ(boxes.texts.size(), 1) << move->objectName().toStdString();
        EXPECT_TRUE(boxes.texts.first().contains(second));
        EXPECT_EQ(header("BillNo"), second);
        EXPECT_EQ(form->SqlDetail->RecordCount(), lines);
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet1);
        EXPECT_TRUE(form->isVisible());
    }
    // No drops the change and moves on.
    boxes.answer = ui::IDNO;
    form->QmBtnPrior->click();
    EXPECT_EQ(header("BillNo"), first);
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx m JOIN JH h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1"),
                          {second}, QStringLiteral("N"))
                  .toInt(),
              lines - 1);
}

TEST_F(BillWindow, ClosingWhileASaveTalksToTheServerWaitsForItAndThenCloses)
{
    BoxAnswers boxes(ui::IDCANCEL);
    open();
    typeInto("DBEditItembh", QStringLiteral("G001"));
    addLine(QStringLiteral("HP001"), 4);
    addLine(QStringLiteral("HP002"), 1);
    // Watched from before the save: the held close may go through, and the
    // window be deleted, in any wait for the server after it.
    QPointer<TBillStockPlain> window(form);
    // The close arrives while the save waits for the server's answer.
    bool closed = false, heldOpen = false;
    channel->beforeTransmit = [&](const QString &operation) {
        if (operation != QStringLiteral("ApplyUpdatesEx") || closed)
            return;
        closed = true;
        form->close();
        heldOpen = form->isVisible();
    };
    form->QmBtnSave->click();
    channel->beforeTransmit = nullptr;
    ASSERT_TRUE(closed);
    EXPECT_TRUE(heldOpen);
    ASSERT_TRUE(window);
    const QString number = header("BillNo");
    EXPECT_NE(number, QStringLiteral("NEW"));
    // The window may be gone once the server has been asked again.
    const auto gone = [&] {
        if (!window)
            form = nullptr;
        return !window || !window->isVisible();
    };
    EXPECT_EQ(GetSQLValue(QStringLiteral("SELECT count(*) AS N FROM JHMx m JOIN JH h ON h.IdenGuid=m.BillGuid WHERE h.BillNo=:P1"),
                          {number}, QStringLiteral("N"))
                  .toInt(),
              2);
    // Saved: the close goes through now, with nothing left to ask. The
    // bound only guards against a hang; the loop ends on the close itself.
    QElapsedTimer guard;
    guard.start();
    while (!gone() && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(gone());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gone();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'|').toStdString();
}

}  // namespace
