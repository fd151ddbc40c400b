// The sales delivery's smaller commands: the bill copied into a new purchase
// receipt, quantities cut to the stock on hand, the terminal and sheet
// imports, carton numbers, the remark phrases of a line and the report's
// receivable summary and goods text.

#include "trade/BillXSFr.h"

#include "components/buttons/QmBtn.h"
#include "components/grid/DBGridQm.h"
#include "components/menus/SysPublicMenus.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/QmBillImportUser01Fr.h"
#include "platform/ui/MessageBox.h"
#include "trade/BillJHFr.h"
#include "trade/PayLastVariables.h"
#include "trade/SalesTerms.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMenu>

void TBillXS::setUpCommands()
{
    QmBtnExpJH = ui::CreateNamed<TQmBtn>(QmPanel7, "QmBtnExpJH", QStringLiteral("导出至进货单"));
    if (auto *row = QmPanel7->findChild<QHBoxLayout *>(QStringLiteral("BrowseRow3")))
        row->insertWidget(0, QmBtnExpJH);
    QmBtnIMPUser1 = ui::CreateNamed<TQmBtn>(QmPanel11, "QmBtnIMPUser1", QStringLiteral("导入数据"));
    if (auto *row = qobject_cast<QBoxLayout *>(QmPanel11->layout()); row && row->indexOf(QmBtnCheckPad) >= 0)
        row->insertWidget(row->indexOf(QmBtnCheckPad) + 1, QmBtnIMPUser1);
    QmBtnIMPUser1->setVisible(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/LarkDev.inc")));
    QmBtnExpJH->OnClick = [this](QObject *s) { QmBtnExpJHClick(s); };
    QmBtnImportInven->OnClick = [this](QObject *s) { QmBtnImportInvenClick(s); };
    QmBtnCheckPad->OnClick = [this](QObject *s) { QmBtnCheckPadClick(s); };
    QmBtnIMPUser1->OnClick = [this](QObject *s) { QmBtnIMPUser1Click(s); };
    QmBtnCare->OnClick = [this](QObject *s) { QmBtnCareClick(s); };
}

void TBillXS::QmBtnExpJHClick(QObject *)
{
    // 1.
    auto *jh = qobject_cast<TBillJH *>(QmApplication ? QmApplication->OpenForm(QStringLiteral("TBillJH"), QString(), 6) : nullptr);
    if (!jh)
        RaiseMsg(QStringLiteral("@请选打开采购进货单!"));
    // 2.
    if (!jh->EditPageActive() || !jh->SqlDetail->Active() || !jh->SqlDetail->IsEmpty())
        RaiseMsg(QStringLiteral("@请先新增采购进货单,而且不要录入单据内容！"));
    if (jh->SqlMaster->GetFieldValue(QStringLiteral("ItemBh")).toString().isEmpty())
        RaiseMsg(QStringLiteral("QmBillData_ValidItembh"));
    try {
        // 3.
        RereadBill();
        // 4.
        TDataSetQm &H = *jh->SqlMaster;
        if (H.State() == db::DataSetState::Browse)
            H.Edit();
        H.FieldByName(QStringLiteral("Ywbh")).setValue(SqlMaster->GetFieldValue(QStringLiteral("ywbh")));
        if (db::Field *f = H.FindField(QStringLiteral("BZ_JH")))
            f->setValue(SqlMaster->GetFieldValue(QStringLiteral("BZ_XS")));
        // 5.
        TDataSetQm &L = *jh->SqlDetail;
        SqlDetail->DisableControls();
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            L.Append();
            L.FieldByName(QStringLiteral("Ckbh")).setValue(H.GetFieldValue(QStringLiteral("Ckbh")));
            if (db::Field *f = L.FindField(QStringLiteral("BZ_JHMX")))
                f->setValue(SqlDetail->GetFieldValue(QStringLiteral("BZ_XSMX")));
            const QString code = SqlDetail->GetFieldValue(QStringLiteral("Hpbh")).toString();
            L.FieldByName(QStringLiteral("Hpbh")).setText(code);
            if (L.GetFieldValue(QStringLiteral("Hpbh")).toString() == code)
                for (const char *name : {"ZK", "D_DJ"})
                    L.FieldByName(QLatin1String(name)).setValue(SqlDetail->GetFieldValue(QLatin1String(name)));
            L.Post();
            L.Edit();
            L.FieldByName(QStringLiteral("S_SLUnit")).setValue(SqlDetail->GetFieldValue(QStringLiteral("S_SLUnit")));
            L.Post();
        }
        SqlDetail->EnableControls();
        // 6.
        SqlDetail->First();
        L.First();
        jh->BillEventBillMasterSum(jh->BillEvent);
        jh->show();
        jh->activateWindow();
    } catch (...) {
        // 7.
        while (SqlDetail->ControlsDisabled())
            SqlDetail->EnableControls();
        jh->SqlDetail->First();
        jh->QmBtnCancel->click();
        throw;
    }
}

void TBillXS::QmBtnImportInvenClick(QObject *)
{
    const QString warehouse = SqlMaster->GetFieldValue(QStringLiteral("Ckbh")).toString();
    if (warehouse.isEmpty()
        || MsgBox(QStringLiteral("@所有货品数量超出库存数量时会修改成库存数量，是否继续？"), ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    TDataSetQm &D = *SqlDetail;
    D.First();
    while (!D.Eof()) {
        const bool plain = D.GetFieldValue(QStringLiteral("BarcodeType")).toInt() == 9;
        TDataSetQm stock(nullptr, QStringLiteral("Stock"));
        OpenSQL(plain ? QStringLiteral("SELECT * FROM Inventory Where Ckbh=:P1 and Hpbh=:P2 and S_KCSL>0")
                      : QStringLiteral("SELECT * FROM InventoryRag Where Ckbh=:P1 and Hpbh=:P2 and S_KCSL>0"),
                {D.GetFieldValue(QStringLiteral("Ckbh")).toString(), D.GetFieldValue(QStringLiteral("Hpbh")).toString()}, &stock);
        double onHand = stock.IsEmpty() ? 0 : stock.GetFieldValue(QStringLiteral("S_KCSL")).toDouble();
        // A stored line's own quantity is out of the stock already.
        if (D.UpdateStatus() != db::UpdateStatus::Inserted)
            if (const db::Field *f = D.FindField(QStringLiteral("S_SL")); f && !f->oldValue().isNull())
                onHand += f->oldValue().toDouble();
        if (D.GetFieldValue(QStringLiteral("S_SL")).toDouble() > onHand) {
            D.Edit();
            D.FieldByName(QStringLiteral("S_SL")).setValue(onHand);
            D.Post();
        }
        if (D.GetFieldValue(QStringLiteral("S_SL")).toDouble() == 0)
            D.Delete();
        else
            D.Next();
    }
    D.First();
}

void TBillXS::QmBtnCheckPadClick(QObject *)
{
    if (QAction *a = PopupOperation ? PopupOperation->findChild<QAction *>(QStringLiteral("NBillImport3")) : nullptr)
        a->trigger();
}

void TBillXS::QmBtnIMPUser1Click(QObject *)
{
    ShowBillImportUser01(this);
}

void TBillXS::QmBtnCareClick(QObject *)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty() || HeaderIsNewRow()
        || SqlMaster->GetFieldValue(QStringLiteral("BillNo")).toString() == QLatin1String("NEW"))
        RaiseMsg(QStringLiteral("QmBillData15"));
    if (ShowKhdanCareHook)
        ShowKhdanCareHook(this, SqlMaster);
    else
        ShowNotBuilt(QStringLiteral("客户回访"));
}

void TBillXS::DBGridQm1DblClick(QObject *Sender)
{
    TQmBillStock::DBGridQm1DblClick(Sender);
    const db::Field *column = DBGridQm1->selectedField();
    TDataSetQm &D = *SqlDetail;
    if (!column || column->fieldName().compare(QLatin1String("BZ_XSMX5"), Qt::CaseInsensitive) != 0 || D.IsEmpty())
        return;
    if (D.State() != db::DataSetState::Browse)
        D.Post();
    const QString first = D.GetFieldValue(QStringLiteral("BZ_XSMX5")).toString();
    const int start = D.RecNo();
    const bool fromFirst = start <= 1;
    std::vector<bool> counts;
    for (D.DisableControls(); !D.Eof(); D.Next())
        counts.push_back(salesterms::CartonCounts(D.GetFieldValue(QStringLiteral("LbType_Hp")).toString(),
                                                  D.GetFieldValue(QStringLiteral("BZ_XSMX")).toString()));
    const std::vector<QString> numbers = salesterms::CartonNumbers(counts, first, fromFirst);
    D.setRecNo(start);
    if (!numbers.empty() && fromFirst) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        SqlMaster->FieldByName(QStringLiteral("UseNo")).setValue(first);
    }
    for (const QString &n : numbers) {
        D.Edit();
        D.FieldByName(QStringLiteral("BZ_XSMX5")).setValue(n);
        D.Post();
        D.Next();
    }
    D.setRecNo(start);
    D.EnableControls();
}

void TBillXS::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    LockLinkedLineColumns();
    grid::GridColumn *c = LineColumn(QStringLiteral("BZ_XSMX2"));
    if (!c || !SqlDetail->FindField(QStringLiteral("BZ_Hpdan")) || SqlDetail->GetFieldValue(QStringLiteral("Hpbh")).toString().isEmpty())
        return;
    const QString phrases = SqlDetail->GetFieldValue(QStringLiteral("BZ_Hpdan")).toString();
    SetColumnPickList(c, phrases, phrases);
}

void TBillXS::QmEventReportLoadAfter(QObject *Sender)
{
    TQmBillStock::QmEventReportLoadAfter(Sender);
    TDataSetQm &M = *SqlMaster;
    auto num = [&M](const char *name) { return M.GetFieldValue(QLatin1String(name)).toDouble(); };
    const double jewf = RoundDec(num("J_JEHSSUM") - num("J_FkLos") - num("J_FkJEPay") + num("J_FkAdvance"), 2);
    TSysPublicReport *rpt = Services().Report();
    const std::optional<double> dueLast = SetPayLastVariables(rpt, "GetXSPayLast", M, jewf);
    if (!rpt)
        return;
    report::ReportTemplate &r = rpt->RMReportQm1.report;
    // The advance received with this bill is no debt.
    if (dueLast)
        r.setVariable(QString(), QStringLiteral("J_DueSUM"), FloatToStr(RoundDec(*dueLast + jewf - num("J_FkAdvance"), 2)));
    if (!r.findObject(QStringLiteral("MemoBillDetail")))
        return;
    std::vector<salesterms::GoodsLine> lines;
    TDataSetQm &D = *SqlDetail;
    D.DisableControls();
    for (D.First(); !D.Eof(); D.Next()) {
        salesterms::GoodsLine l;
        l.hpbh = D.GetFieldValue(QStringLiteral("Hpbh")).toString();
        l.qtyUnit = D.GetFieldValue(QStringLiteral("S_SLUnit")).toDouble();
        l.qty = D.GetFieldValue(QStringLiteral("S_SL")).toDouble();
        if (SqlRag->Active())
            for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next())
                l.cells.push_back({SqlRag->GetFieldValue(QStringLiteral("ColorName")).toString(),
                                   SqlRag->GetFieldValue(QStringLiteral("SizeName")).toString(),
                                   SqlRag->GetFieldValue(QStringLiteral("s_sl")).toDouble()});
        lines.push_back(std::move(l));
    }
    D.First();
    D.EnableControls();
    r.setVariable(QString(), QStringLiteral("MemoBillDetail"), salesterms::MemoBillDetail(lines));
}
