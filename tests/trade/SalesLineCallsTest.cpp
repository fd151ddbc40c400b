// A barcode typed into a sales delivery line on a real larksrv: the goods,
// their stock, the stock the line holds, the promotion, the customer's price
// and the stock panel come in one server call, and the line and the panel
// show what the reads one by one would have shown. A line that stops before
// its quantity leaves no held stock behind.

#include "SalesTestSupport.h"

#include "core/QmDataSetFx.h"
#include "platform/db/DataPacket.h"

#include <QScopeGuard>

using namespace salestest;

namespace {

class LineCalls : public SalesServer
{
protected:
    TBillXS *openIntoLines()
    {
        TBillXS *form = openDeliveryForK001();
        if (!form)
            return nullptr;
        QTest::mouseClick(form->DBGridQm1->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        press(Qt::Key_Home);
        return form;
    }

    static bool onNewLine(TBillXS &form)
    {
        TDataSetQm &D = *form.SqlDetail;
        return D.State() == db::DataSetState::Insert && form.DBGridQm1->selectedField() == D.FindField(QStringLiteral("Hpbh"))
               && D.FieldByName(QStringLiteral("Hpbh")).asString().isEmpty();
    }

    // The barcode and Enter, then Enter through the line's cells to the next;
    // the requests it took.
    int typeLine(TBillXS &form, const QString &barcode)
    {
        const int before = channel->requests;
        type(barcode);
        press(Qt::Key_Return);
        for (int cell = 0; cell < 4 && !onNewLine(form); ++cell)
            press(Qt::Key_Return);
        return channel->requests - before;
    }

    static double heldBy(const QString &line)
    {
        return value(QStringLiteral("SELECT coalesce(sum(S_KCSL), 0) AS V FROM InventoryCur WHERE BillMxGuid=:P1"), {line});
    }
};

TEST_F(LineCalls, EachBarcodeLineTakesOneCallAndShowsWhatItsReadsWouldShow)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    TBillXS *form = openIntoLines();
    ASSERT_NE(form, nullptr);
    form->BillEvent->QmAllowmultiHpbh = true;
    TDataSetQm &D = *form->SqlDetail;
    const struct {
        const char *barcode, *hpbh;
    } scans[] = {{"6923456000018", "HP001"}, {"6923456000032", "HP002"}, {"6923456000056", "HP003"}};
    const QString ckbh = form->SqlMaster->FieldByName(QStringLiteral("Ckbh")).asString();
    auto heldOnPanel = [](const db::DataPacket &rows) {
        const int at = rows.fieldIndex(QStringLiteral("S_KCSLCur"));
        double sum = 0;
        for (const auto &row : rows.rows)
            sum += at >= 0 ? row[size_t(at)].toDouble() : 0;
        return sum;
    };
    for (const auto &s : scans) {
        SCOPED_TRACE(s.barcode);
        EXPECT_EQ(typeLine(*form, QLatin1String(s.barcode)), 1) << channel->operations.join(u' ').toStdString();
        ASSERT_TRUE(onNewLine(*form)) << focusedName().toStdString();
        // The stock panel of the line as a read of it gives it now, the line's own hold counted.
        const db::DataPacket panel = db::decodePacket(DBSrvProxy->GetBillInven(form->StockPanelWarehouse(ckbh), QLatin1String(s.hpbh)));
        db::DataPacket shown;
        shown.fields = panel.fields;
        for (form->SQLInv->First(); !form->SQLInv->Eof(); form->SQLInv->Next()) {
            std::vector<db::Variant> row(size_t(panel.fields.size()));
            if (const int at = panel.fieldIndex(QStringLiteral("S_KCSLCur")); at >= 0)
                row[size_t(at)] = form->SQLInv->FieldByName(QStringLiteral("S_KCSLCur")).value();
            shown.rows.push_back(std::move(row));
        }
        EXPECT_EQ(shown.rows.size(), panel.rows.size());
        EXPECT_DOUBLE_EQ(heldOnPanel(shown), heldOnPanel(panel));
        EXPECT_GE(heldOnPanel(shown), 1);
    }
    ASSERT_EQ(D.RecordCount(), 3);
    D.Cancel();
    for (const auto &s : scans) {
        SCOPED_TRACE(s.hpbh);
        ASSERT_TRUE(D.Locate(QStringLiteral("Hpbh"), db::Variant(QLatin1String(s.hpbh))));
        EXPECT_EQ(D.FieldByName(QStringLiteral("S_SLUnit")).asFloat(), 1);
        EXPECT_GT(D.FieldByName(QStringLiteral("D_DJ")).asFloat(), 0);
        // The stock the line holds while the bill is open, as the server keeps it.
        EXPECT_DOUBLE_EQ(heldBy(D.FieldByName(QStringLiteral("IdenGuid")).asString()), D.FieldByName(QStringLiteral("S_SL")).asFloat());
    }
    // The stock the last line read, taken from the answer ahead, is what the
    // read gives now.
    TDataSetQm stock;
    ASSERT_EQ(OpenSQL(QStringLiteral("Execute GetHpdanInven :P1, :P2"), {ckbh, QString::fromLatin1(std::end(scans)[-1].hpbh)}, &stock), 1);
    EXPECT_DOUBLE_EQ(form->Engine().StockData->FieldByName(QStringLiteral("S_KCSL")).asFloat(),
                     stock.FieldByName(QStringLiteral("S_KCSL")).asFloat());
}

// Goods stopped for sale are refused after the lookup wrote the line's hold
// ahead: the refused line holds nothing, and the next barcode still takes one call.
TEST_F(LineCalls, ARefusedBarcodeLeavesNoHeldStock)
{
    billtest::BoxAnswers boxes(ui::IDYES);
    ExecSQL(QStringLiteral("UPDATE Hpdan SET StopUse=6 WHERE Hpbh='HP002'"));
    const auto restore = qScopeGuard([] { ExecSQL(QStringLiteral("UPDATE Hpdan SET StopUse=0 WHERE Hpbh='HP002'")); });
    TBillXS *form = openIntoLines();
    ASSERT_NE(form, nullptr);
    TDataSetQm &D = *form->SqlDetail;
    D.Append();
    const QString line = D.FieldByName(QStringLiteral("IdenGuid")).asString();
    ASSERT_FALSE(line.isEmpty());
    try {
        D.FieldByName(QStringLiteral("Hpbh")).setText(QStringLiteral("6923456000032"));
        ADD_FAILURE() << "goods stopped for sale were taken";
    } catch (const ui::Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("停止销售"))) << e.message().toStdString();
    }
    EXPECT_TRUE(D.FieldByName(QStringLiteral("Hpbh")).asString().isEmpty());
    EXPECT_EQ(heldBy(line), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) AS V FROM InventoryCur WHERE BillMxGuid=:P1"), {line}), 0);
}

}  // namespace
