// The uncounted goods: appended to the open count bill once each (goods and
// both batches), those without stock left out when asked.

#include "queries/QyPdmxNotFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "documents/BillTables.h"
#include "documents/QmBillDataFx.h"
#include "documents/QmBillEngine.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace {

using X = TQyPdmxNot;

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtn1", "导出至盘点单", kit::into<&X::QmBtn1>, kit::NotDefault},
};

QString text(const db::DataSet &ds, const char *field)
{
    return ds.FieldByName(QLatin1String(field)).asString();
}

// The columns of an uncounted stock row that go to the count's lines.
struct UncountedRow
{
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Scpc{"Scpc"};
    fields::Text Scpc2{"Scpc2"};
    fields::Num S_KCSL{"S_KCSL"};

    // Called once before the loop; the bound fields then give the values of whichever row the
    // dataset stands on.
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Ckbh, Hpbh, Scpc, Scpc2, S_KCSL)); }
};

}  // namespace

TQyPdmxNot::TQyPdmxNot(QWidget *owner) : TQmQuery(owner) {}

void TQyPdmxNot::SetupUi()
{
    TQmQuery::SetupUi();
    auto *bottom = qobject_cast<QHBoxLayout *>(QMPanel2->layout());
    kit::Buttons(*this, kButtons, {QMPanel2, bottom, 1});
    DBCheckBoxQm1 = ui::CreateNamed<QCheckBox>(QMPanel2, "DBCheckBoxQm1", QStringLiteral("不导出零库存记录"));
    bottom->insertWidget(1, DBCheckBoxQm1);
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
}

void TQyPdmxNot::FormCreate(QObject *Sender)
{
    TQmQuery::FormCreate(Sender);
    // Rows with zero stock are skipped unless the user clears the box.
    DBCheckBoxQm1->setChecked(true);
}

// Checks the target bill step by step, asks for confirmation, then copies matching rows as detail
// lines. An exception cancels the edit of the whole bill, not just the line being added.
void TQyPdmxNot::QmBtn1Click(QObject *)
{
    // 1.-3. an open count bill, new and with its warehouse
    auto *bill = qobject_cast<TQmBillData *>(FindAppForm(nullptr, QStringLiteral("BillPDBILL")));
    // The cast also gives null when the form found is not a bill data form, so both cases end
    // here.
    if (!bill) {
        MsgBox(QStringLiteral("请选打开盘点单!"), ui::MB_ICONERROR);
        return;
    }
    if (!bill->EditPageActive()) {
        MsgBox(QStringLiteral("请先新增盘点单,而且不要录入单据内容！"), ui::MB_ICONERROR);
        return;
    }
    TDataSetQm &M = *bill->SqlMaster;
    const QString ckbh = text(M, "ckbh");
    if (ckbh.isEmpty()) {
        MsgBox(QStringLiteral("请先选定盘点仓库!"), ui::MB_ICONERROR);
        return;
    }
    // 4.
    if (MsgBox(QStringLiteral("导出未盘点记录至盘点单,仓库:") + text(M, "ckmc"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    TDataSetQm &Q = *SqlQmQuery;
    TDataSetQm &D = *bill->SqlDetail;
    try {
        // 5.-6.
        const db::ControlsDisabler quietRows(Q);
        // Both disablers live inside the try block, so they are released before the catch block or
        // the closing steps run.
        const db::ControlsDisabler quietLines(D);
        // Turned off while lines are added in bulk; both ways out set it again from the
        // application option, where 1 means off.
        bill->QmSelectBoxDetail->IsMultiAsk = false;
        const bool skipZero = DBCheckBoxQm1->isChecked();
        UncountedRow row;
        row.Bind(Q);
        billtables::PDBillMx line;
        line.Bind(D);
        for (Q.First(); !Q.Eof(); Q.Next()) {
            // The query may hold several warehouses; only rows of the bill's own warehouse are
            // taken.
            if (row.Ckbh.text().compare(ckbh, Qt::CaseInsensitive) != 0)
                continue;
            // Only an exact zero is skipped, so goods with negative stock are still exported.
            if (skipZero && row.S_KCSL.num() == 0)
                continue;
            // Lines posted earlier in this loop are found as well as those already on the bill. A
            // second row with the same goods and batches is therefore passed over.
            if (D.Locate(QStringLiteral("hpbh;scpc;scpc2"), {row.Hpbh.value(), row.Scpc.value(), row.Scpc2.value()}))
                continue;
            D.Append();
            bill->Engine().CurrentGoods->Close();
            bill->QmSelectBoxDetailSetHpbh(*line.Hpbh, row.Hpbh.text(), QString());
            // Setting the goods can leave the dataset out of edit mode, and the batches below can
            // only be written in it.
            if (D.State() == db::DataSetState::Browse)
                D.Edit();
            line.Scpc.setValue(row.Scpc.value());
            line.Scpc2.setValue(row.Scpc2.value());
            D.Post();
        }
    } catch (const std::exception &e) {
        // 8. nothing half-exported stays on the bill
        bill->QmSelectBoxDetail->IsMultiAsk = Session().App.PiQmBillMultiHpbhWarn != 1;
        bill->QmBtnCancelClick(bill);
        // The label shows the exception's own text, the message box a general one.
        QmLabelHint->setText(QString::fromUtf8(e.what()));
        MsgBox(GetLangText(QStringLiteral("QyPdmxNot1")), ui::MB_ICONERROR);
        return;
    }
    // 7.
    bill->QmSelectBoxDetail->IsMultiAsk = Session().App.PiQmBillMultiHpbhWarn != 1;
    Q.First();
    D.First();
    bill->raise();
    bill->activateWindow();
}
