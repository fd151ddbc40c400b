/*
 * Runs the plain bill window over the JH tables: the constructor picks tables and partner, SetupUi
 * adds the matrix, and the line check throws EAbort unless the clerk accepts a negative line.
 */
#include "documents/BillStockPlainFr.h"

#include "documents/LineQuestion.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"

#include "core/QmDataSetFx.h"

TBillStockPlain::TBillStockPlain(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillJH"));
    setWindowTitle(QStringLiteral("采购进货单"));
    UseBillTables(QStringLiteral("JH"), Partner::Supplier);
}

TBillStockPlain::~TBillStockPlain() = default;

void TBillStockPlain::SetupUi()
{
    TQmBillStock::SetupUi();
    UseRagMatrix();
}

// A negative line on a receipt sends goods back: the clerk confirms it.
void TBillStockPlain::BillEventBillCheckDetail(QObject *Sender)
{
    TQmBillStock::BillEventBillCheckDetail(Sender);
    const db::Field *qty = SqlDetail->FindField(QStringLiteral("S_SLUnit"));
    // A data set without S_SLUnit passes unasked, and so does zero: -2 raises the question, 0 and
    // 3 don't.
    if (!qty || qty->asFloat() >= 0)
        return;
    const db::Field *code = SqlDetail->FindField(QmDeltailPickField);
    // MB_DEFBUTTON2 makes No the default, so a bare Enter refuses the line.
    if (AskWithLinesShown(*SqlDetail, QStringLiteral("QmBillData_ValidNumeric3"),
                          {code ? code->asString() : QString(), qty->displayLabel()},
                          ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        throw ui::EAbort();
}
