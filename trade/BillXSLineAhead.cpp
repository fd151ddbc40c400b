// A barcode typed into a delivery line reads the goods, their stock, the
// stock the line holds, its promotion, the customer's price and the stock
// panel; the server answers all of them in one call, and each read of the
// line takes its answer from there.

#include "trade/BillXSFr.h"

#include "core/QmAnswersAhead.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "documents/PromotionPrice.h"
#include "documents/QmBillEngine.h"
#include "platform/db/FieldHandle.h"

#include <tuple>

namespace {

// The one row of the server's answer: the goods and unit the code found,
// the held stock it wrote, and the answer of every read of the line as a
// packet of its own.
struct LineAnswer
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text UnitName{"UnitName"};
    fields::Num HeldQty{"HeldQty"};
    fields::Handle Units{"Units"};
    fields::Handle Stock{"Stock"};
    fields::Handle Batch{"Batch"};
    fields::Handle Special{"Special"};
    fields::Handle Price{"Price"};
    fields::Handle Panel{"Panel"};

    auto all() { return std::tie(Hpbh, UnitName, HeldQty, Units, Stock, Batch, Special, Price, Panel); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

}  // namespace

void TBillXS::QmBillLineAhead(const QString &Code, const QString &Ckbh)
{
    if (!SqlMaster->Active() || !SqlDetail->Active())
        return;
    TDataSetQm &D = *SqlDetail;
    // The held stock is written ahead only for a line still blank, whose
    // row the server does not have yet: a lookup that stops leaves nothing
    // behind that was there before it.
    const QString line = bill::str(D.FindField(QStringLiteral("IdenGuid")));
    const db::Field *text = D.FindField(QStringLiteral("S_SLText"));
    const bool holds = BillEvent->QmCalcInvenCur && D.State() == db::DataSetState::Insert && !line.isEmpty()
                       && D.FindField(QStringLiteral("S_SL")) && bill::str(D.FindField(QStringLiteral("Hpbh"))).isEmpty()
                       && !Session().App.PiQmBillSlIsZero && (!text || text->asString().isEmpty());
    const double firstQty = holds ? (D.NumberValidChars ? -1.0 : 1.0) : 0.0;
    const int range = fields::flag(Head.StopProm) ? -1 : int(promotion::Range::Sales);
    const QString partner = TrimAll(fields::text(Head.ItemBh));
    const QString panel = StockPanelWarehouse(Ckbh);
    const QString client = QmClientID(), kind = SqlMaster->QmAlias();

    TDataSetQm answer(nullptr, QStringLiteral("LineAhead"));
    OpenSQL(QStringLiteral("Execute GetBillLineAhead :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11"),
            {Ckbh, Code, QString(), range, panel, QStringLiteral("Price_Kh"), partner, client, kind, line, firstQty}, &answer);
    if (answer.IsEmpty())
        return;
    LineAnswer a;
    a.Bind(answer);
    auto packet = [](const fields::Handle &h) { return h.value().toBytes(); };
    TQmAnswersAhead::Add(QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3"), {Ckbh, Code, QString()}, packet(a.Units));
    const QString hpbh = a.Hpbh.text();
    const QString unit = a.UnitName.text();
    if (hpbh.isEmpty())
        return;
    TQmAnswersAhead::Add(QStringLiteral("Execute GetHpdanInven :P1, :P2"), {Ckbh, hpbh}, packet(a.Stock));
    if (const db::Field *held = a.HeldQty.field(); held && !held->isNull())
        TQmAnswersAhead::AddWrite(line, HeldStockCommand(),
                                  {client, kind, Ckbh, hpbh, QString(), QString(), held->asFloat(), line},
                                  [client, kind, Ckbh, hpbh, line] {
                                      ExecSQL(HeldStockCommand(), {client, kind, Ckbh, hpbh, QString(), QString(), 0.0, line});
                                  });
    TQmAnswersAhead::Add(QStringLiteral("Execute GetInvenScpc :P1,:P2, :P3"), {Ckbh, hpbh, QString()}, packet(a.Batch));
    if (range >= 0)
        TQmAnswersAhead::Add(promotion::ActiveSpecialCommand(promotion::Range::Sales), {Ckbh, hpbh, unit}, packet(a.Special));
    TQmAnswersAhead::Add(QStringLiteral("SELECT Price_Kh.* FROM Price_Kh WHERE ItemBh=:P1 and Hpbh=:P2 and HpUnitName=:P3"),
                         {partner, hpbh, unit}, packet(a.Price));
    TQmAnswersAhead::Add(QStringLiteral("GetBillInven"), {panel, hpbh}, packet(a.Panel));
}
