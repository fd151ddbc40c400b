// The distribution summary against a real larksrv with the demo firm: its
// articles go as lines into the open distribution requisition order, once.

#include "SalesTestSupport.h"

#include "components/buttons/QmBtn.h"
#include "core/QmQueryExp.h"
#include "queries/QYPOSPSSUMHPFr.h"
#include "trade/BillPSRequisitionFr.h"

using namespace salestest;

namespace {

// Runs the distribution summary with its condition dialog replaced, then exports its rows into a
// requisition order through the summary's own button. The dialog is a static hook shared by the
// whole program, so SetUp keeps the old one in saved and TearDown puts it back. TearDown also
// deletes the query and requisition windows before the base class ends the session. The test needs
// the order to be in editing before the export is accepted.
class SummaryExport : public SalesServer
{
protected:
    void SetUp() override
    {
        SalesServer::SetUp();
        saved = TQmQueryExp::ConditionDialog;
        // The condition dialog is answered at once with the rows as they stand.
        TQmQueryExp::ConditionDialog = [](TDataSetQm *, TQmQueryExp *exp) {
            exp->DoExecute(nullptr);
            return true;
        };
    }
    void TearDown() override
    {
        // The windows are gathered first and deleted afterwards through QPointer, so one that goes
        // along with another becomes null and its delete does nothing.
        QList<QPointer<TQmForm>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TQmForm *>(w); f && (f->InheritsFrom(QStringLiteral("TQmQuery"))
                                                           || f->InheritsFrom(QStringLiteral("TBillPSRequisition"))))
                forms << f;
        for (const QPointer<TQmForm> &f : forms)
            delete f.data();
        TQmQueryExp::ConditionDialog = saved;
        SalesServer::TearDown();
    }
    std::function<bool(TDataSetQm *, TQmQueryExp *)> saved;
};

}  // namespace

TEST_F(SummaryExport, TheSummaryGoesIntoTheOpenRequisitionOnce)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    auto *q = qobject_cast<TQYPOSPSSUMHP *>(QmQueryByName(QStringLiteral("QYPOSPSSUMHP"), nullptr, 6));
    ASSERT_TRUE(q);
    TDataSetQm *rows = q->SqlQmQuery->StruFilter();
    // The filter holds its conditions as rows keyed by Col_Field; the date row must be current
    // before it can be edited.
    ASSERT_TRUE(rows->Locate(QStringLiteral("Col_Field"), db::Variant(QStringLiteral("XSALL.NDate"))));
    rows->Edit();
    // The range is written as first and last day joined by an equals sign.
    rows->SetFieldValue(QStringLiteral("Col_Text"), QStringLiteral("2026-11-01=2026-12-31"));
    rows->Post();
    q->QmQueryExp->DoExecute(nullptr);
    // Without rows the count comparison and the loop below would pass without testing anything.
    ASSERT_GT(q->SqlQmQuery->RecordCount(), 0);

    auto *order = qobject_cast<TBillPSRequisition *>(QmApplication->OpenForm(QStringLiteral("TBillPSRequisition"), QString(), 6, true));
    ASSERT_TRUE(order);
    // A window that is no bill being edited takes nothing.
    if (order->QmBtnSave->isEnabled())
        order->QmBtnNewBill->click();
    // The refusal is tried when Save is disabled, which marks a bill not in editing. Raised
    // returns the message text, or an empty string when nothing was raised.
    if (!order->QmBtnSave->isEnabled()) {
        EXPECT_EQ(billtest::Raised([&] { q->QmBtn1Click(q->QmBtn1); }), QStringLiteral("请将销售出货单切换到单据编辑！"));
        order->QmBtnAddNew->click();
    }
    ASSERT_TRUE(order->QmBtnSave->isEnabled());
    EXPECT_EQ(billtest::Raised([&] { q->QmBtn1Click(q->QmBtn1); }), QString());
    const int lines = order->SqlDetail->RecordCount();
    EXPECT_EQ(lines, q->SqlQmQuery->RecordCount());
    for (q->SqlQmQuery->First(); !q->SqlQmQuery->Eof(); q->SqlQmQuery->Next()) {
        const QString hpbh = q->SqlQmQuery->GetFieldValue(QStringLiteral("Hpbh")).toString();
        // Locate also moves the order to the article's line, and the quantity check below reads
        // from that line.
        ASSERT_TRUE(order->SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(hpbh))) << hpbh.toStdString();
        EXPECT_NEAR(order->SqlDetail->GetFieldValue(QStringLiteral("S_SLUnit")).toDouble(),
                    q->SqlQmQuery->GetFieldValue(QStringLiteral("S_SL")).toDouble(), 1e-6);
    }
    // The second export must pass without a message too; 12 lines, for example, stay 12 and do not
    // become 24.
    EXPECT_EQ(billtest::Raised([&] { q->QmBtn1Click(q->QmBtn1); }), QString());
    EXPECT_EQ(order->SqlDetail->RecordCount(), lines) << "a second export adds no line";
    // Master and lines are both cancelled, so no unsaved order is left when TearDown deletes the
    // window.
    order->SqlMaster->CancelUpdatesEx(true);
    order->SqlDetail->CancelUpdatesEx(true);
}
