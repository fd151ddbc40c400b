#include "documents/QmBillAssemblyFx.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/PopSelectScpcFr.h"
#include "components/pickers/PopSelectUnitFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/SysPublicFx.h"
#include "documents/QmBillEngine.h"
#include "documents/RagCross.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScopeGuard>

double LineQuantityOf(double perUnit, double base)
{
    return perUnit * base;
}

double PerUnitOf(double lineQuantity, double base)
{
    return lineQuantity / (base == 0 ? 1 : base);
}

TQmBillAssembly::TQmBillAssembly(QWidget *owner) : TQmBillStock(owner)
{
    // The matrix shows what a cell takes per header unit.
    SqlRagCross->QmRagList = {QStringLiteral("S_SLSing")};
}

void TQmBillAssembly::SetupUi()
{
    TQmBillStock::SetupUi();
    UseRagMatrix();
    UseGoodsLookup();
}

double TQmBillAssembly::PerUnitBase() const
{
    return SqlMaster->FieldByName(QStringLiteral("S_SLUnit")).asFloat();
}

void TQmBillAssembly::SetupProduct(const QString &productCaption, const QString &warehouseCaption, const QString &warehouseTree)
{
    m_warehouseTree = warehouseTree;
    QmLabelItembh->setText(productCaption);
    DBEditItembh->setDataField(QStringLiteral("Hpbh"));
    DBEditItemmc->setDataField(QStringLiteral("Hpmc"));
    QmSelectBoxMaster->SourceDb = QStringLiteral("HpdanMx");
    QmSelectBoxMaster->SourceKeys = QStringLiteral("hpbh");
    QmSelectBoxMaster->SourceKeys2 = QStringLiteral("hpmc");
    QmSelectBoxMaster->KeyField = QStringLiteral("Hpbh");
    QmSelectBoxMaster->QmAlias = QStringLiteral("HpdanInven");
    QmSelectBoxMaster->OnGetParamValue = [this](const QString &param) { return QmSelectBoxMasterGetParamValue(param); };
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBEditTaxRate})
        w->hide();
    QmLabelCkbhTo = ui::CreateNamed<QLabel>(QmPanel13, "QmLabelCkbhTo", warehouseCaption);
    DBEditCkbhTo = ui::CreateNamed<TDBEditQm>(QmPanel13, "DBEditCkbhTo");
    DBEditCkbhTo->setMaximumWidth(160);
    DBEditCkbhTo->setReadOnly(true);
    DBEditCkbhTo->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkbhToEditButtons0Click(s); });
    DBEditCkbhTo->setDataSource(DataSourceQm1.get());
    DBEditCkbhTo->setDataField(QStringLiteral("Ckmcto"));
    if (HeaderRow1) {
        const int at = HeaderRow1->indexOf(DBEditCkbh) + 1;
        HeaderRow1->insertWidget(at, QmLabelCkbhTo);
        HeaderRow1->insertWidget(at + 1, DBEditCkbhTo, 1);
    }
}

void TQmBillAssembly::FormCreate(QObject *Sender)
{
    PiDeZZUseSing = Session().OptionBool(QStringLiteral("DeZZUseSing"), QString(), false);
    // The batch label takes its editor with it.
    const bool batches = Session().OptionBool(QStringLiteral("UseScpc"), QString(), false);
    for (const char *name : {"QmLabelScpc", "DBEditQmScpc", "DBEditScpc"})
        if (auto *w = findChild<QWidget *>(QLatin1String(name)))
            w->setVisible(batches);
    TQmBillStock::FormCreate(Sender);
}

void TQmBillAssembly::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    DataSet.FieldByName(QStringLiteral("Ckbhto")).setValue(DataSet.FieldByName(QStringLiteral("Ckbh")).value());
}

void TQmBillAssembly::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    const db::FieldEventSuspend quietQty(DataSet.FieldByName(QStringLiteral("S_SLUnit")));
    const db::FieldEventSuspend quietBase(DataSet.FieldByName(QStringLiteral("S_SL")));
    DataSet.FieldByName(QStringLiteral("Ckbhto")).setValue(SqlMaster->GetFieldValue(QStringLiteral("Ckbhto")));
    DataSet.FieldByName(QStringLiteral("S_SLUnit")).setValue(0);
    DataSet.FieldByName(QStringLiteral("S_SL")).setValue(0);
}

void TQmBillAssembly::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    if (db::Field *to = DataSet.FindField(QStringLiteral("Ckbhto")))
        to->setValue(SqlDetail->GetFieldValue(QStringLiteral("Ckbhto")));
}

void TQmBillAssembly::SqlRagAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagAfterOpen(DataSet);
    if (db::Field *f = SqlRag->FindField(QStringLiteral("S_SLSing")))
        f->OnChange = [this](db::Field &field) { SqlRagFieldChange(field); };
}

void TQmBillAssembly::SqlRagFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlRagFieldChange(Sender);
    if (Sender.fieldName().compare(QLatin1String("S_SLSing"), Qt::CaseInsensitive) == 0)
        SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(LineQuantityOf(Sender.asFloat(), PerUnitBase()));
}

void TQmBillAssembly::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (LineColumn(QStringLiteral("Ckbhto")))
        SetLineColumnVisible(QStringLiteral("Ckbhto"), false);
    if (PiDeZZUseSing)
        return;
    if (LineColumn(QStringLiteral("S_SLUnit")))
        SetLineColumnReadOnly(QStringLiteral("S_SLUnit"), false);
    if (LineColumn(QStringLiteral("S_SLSing")))
        SetLineColumnVisible(QStringLiteral("S_SLSing"), false);
}

void TQmBillAssembly::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const TDataSetQm *goods = Engine().CurrentGoods;
    const bool found = !Text.isEmpty() && goods && goods->Active() && !goods->IsEmpty();
    // The article's name is a column of the bill itself, which the linked
    // goods columns leave alone: it follows the code here.
    if (db::Field *name = SqlMaster->FindField(QStringLiteral("Hpmc"))) {
        const QString shown = found && goods->FindField(QStringLiteral("Hpmc")) ? goods->GetFieldValue(QStringLiteral("Hpmc")).toString() : QString();
        if (name->asString() != shown) {
            if (SqlMaster->State() == db::DataSetState::Browse)
                SqlMaster->Edit();
            name->setValue(shown);
        }
    }
    if (!found)
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    for (const char *f : {"UnitName", "UnitRate"})
        if (const db::Field *from = goods->FindField(QLatin1String(f)))
            SqlMaster->FieldByName(QLatin1String(qstrcmp(f, "UnitName") == 0 ? "HpUnitName" : f)).setValue(from->value());
}

db::Variant TQmBillAssembly::QmSelectBoxMasterGetParamValue(const QString &Param)
{
    if (Param.compare(QLatin1String("Ckbh"), Qt::CaseInsensitive) == 0)
        return SqlMaster->GetFieldValue(QStringLiteral("Ckbhto"));
    return db::Variant(QString());
}

void TQmBillAssembly::DBEditCkbhToEditButtons0Click(QObject *)
{
    if (!QmBtnSave->isEnabled() || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (!PopSelectItemTypeExecute(DBEditCkbhTo, m_warehouseTree, SqlMaster->GetFieldValue(QStringLiteral("Ckbhto")).toString()))
        return;
    SetProductWarehouse(PopSelectItemTypeGetKey(m_warehouseTree));
}

void TQmBillAssembly::SetProductWarehouse(const QString &key)
{
    SetHeaderAndLines(QStringLiteral("Ckbhto"), key);
}

void TQmBillAssembly::PickProductBatch(QWidget *Host, bool SecondOnly)
{
    TDataSetQm &M = *SqlMaster;
    auto text = [&M](const char *f) { return M.FindField(QLatin1String(f)) ? M.GetFieldValue(QLatin1String(f)).toString() : QString(); };
    if (text("Hpbh").isEmpty()) {
        // The second batch only says so; the batch refuses.
        if (SecondOnly) {
            MsgBox(QStringLiteral("QmBillData_ValidHpbh3"), ui::MB_OK | ui::MB_ICONERROR);
            return;
        }
        RaiseMsg(QStringLiteral("QmBillData_ValidHpbh3"));
    }
    if (!PopSelectScpcExecute(Host, text("Ckbh"), text("Hpbh"), text("Scpc"), text("Scpc2")))
        return;
    TDataSetQm *rows = PopSelectScpcForm()->SqlScpc;
    if (!rows->Active() || rows->IsEmpty())
        return;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    auto picked = [rows](const char *f) { return rows->FindField(QLatin1String(f)) ? rows->GetFieldValue(QLatin1String(f)) : db::Variant(); };
    if (db::Field *scpc2 = M.FindField(QStringLiteral("Scpc2")); scpc2 && !picked("Scpc2").toString().isEmpty())
        scpc2->setValue(picked("Scpc2"));
    if (!SecondOnly) {
        if (M.GetFieldValue(QStringLiteral("Scpc")).toString() != picked("Scpc").toString())
            M.FieldByName(QStringLiteral("Scpc")).setValue(picked("Scpc"));
        if (db::Field *bz = M.FindField(QStringLiteral("BZDate")); bz && rows->FindField(QStringLiteral("BZDate"))
                                                                  && bz->value().toString() != picked("BZDate").toString())
            bz->setValue(picked("BZDate"));
        if (db::Field *sc = M.FindField(QStringLiteral("SCDate")); sc && rows->FindField(QStringLiteral("SCDate")))
            sc->setValue(picked("SCDate"));
    }
    M.Post();
}

void TQmBillAssembly::PickProductUnit(QWidget *Host, bool WithRate)
{
    TDataSetQm &M = *SqlMaster;
    const QString product = M.GetFieldValue(QStringLiteral("Hpbh")).toString();
    if (product.isEmpty() || M.FieldByName(QStringLiteral("HpUnitName")).readOnly())
        return;
    if (!PopSelectUnitExecute(Host, M.QmAlias(), product, QString()))
        return;
    TPopSelectUnit *picker = PopSelectUnitForm();
    TDataSetQm *unit = picker->SQLUnit;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    M.FieldByName(QStringLiteral("HpUnitName")).setValue(unit->GetFieldValue(QStringLiteral("UnitName")));
    if (WithRate)
        M.FieldByName(QStringLiteral("UnitRate")).setValue(unit->GetFieldValue(QStringLiteral("UnitRate")));
    FieldLinkValue(M, QStringLiteral("Hpbh"), QString(), unit, QString());
    if (picker->QmSelectPrice != 0)
        M.FieldByName(QStringLiteral("D_DJ")).setValue(picker->QmSelectPrice);
}

bool TQmBillAssembly::FollowPerUnit(const db::Field &Sender)
{
    const double base = PerUnitBase();
    const QString name = Sender.fieldName();
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (!is("S_SLSing") && !is("S_SLUnit") && !is("S_SL"))
        return false;
    db::Field &perUnit = SqlDetail->FieldByName(QStringLiteral("S_SLSing"));
    const db::FieldEventSuspend quiet(perUnit);
    if (is("S_SLSing"))
        SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(LineQuantityOf(perUnit.asFloat(), base));
    else
        perUnit.setValue(SqlDetail->RoundField(QStringLiteral("S_SLSing"),
                                               PerUnitOf(SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).asFloat(), base)));
    return true;
}

void TQmBillAssembly::RescaleLines()
{
    const double base = PerUnitBase();
    // Each cell again at the header units; its line takes the cells' totals,
    // with or without the option, so that a line and its rows still agree.
    struct Totals
    {
        double qty = 0, perUnit = 0;
    };
    QHash<QString, Totals> lineTotals;
    if (SqlRag->Active() && SqlRag->FindField(QStringLiteral("S_SLSing"))) {
        if (SqlRag->State() != db::DataSetState::Browse)
            SqlRag->Post();
        const bool filtered = SqlRag->Filtered();
        SqlRag->setFiltered(false);
        {
            const db::ControlsDisabler quiet(*SqlRag);
            for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
                const double perUnit = SqlRag->FieldByName(QStringLiteral("S_SLSing")).asFloat();
                const double qty = LineQuantityOf(perUnit, base);
                if (SqlRag->FieldByName(QStringLiteral("S_SL")).asFloat() != qty) {
                    SqlRag->Edit();
                    SqlRag->FieldByName(QStringLiteral("S_SL")).setValue(qty);
                    SqlRag->Post();
                }
                Totals &t = lineTotals[SqlRag->FieldByName(QStringLiteral("BillMxGuid")).asString()];
                t.qty += qty;
                t.perUnit += perUnit;
            }
        }
        SqlRag->setFiltered(filtered);
    }
    EachLine([&] {
        const auto rows = lineTotals.constFind(SqlDetail->FieldByName(QStringLiteral("IdenGuid")).asString());
        if (rows != lineTotals.cend()) {
            SqlDetail->FieldByName(QStringLiteral("S_SL")).setValue(rows->qty);
            SqlDetail->FieldByName(QStringLiteral("S_SLSing")).setValue(rows->perUnit);
        } else if (PiDeZZUseSing) {
            SqlDetail->FieldByName(QStringLiteral("S_SLUnit")).setValue(LineQuantityOf(SqlDetail->FieldByName(QStringLiteral("S_SLSing")).asFloat(), base));
        }
    });
    BillEventBillMasterSum(nullptr);
}

void TQmBillAssembly::LoadBomLines(const db::Variant &bom, const std::function<void(const db::DataSet &bomLine, bool appended)> &each)
{
    TDataSetQm rows(nullptr, QStringLiteral("BomLines"));
    OpenSQL(QStringLiteral("SELECT * FROM HpListStruMx  Where BillGuid=:P1"), {bom}, &rows);
    const bool ask = QmSelectBoxDetail->IsMultiAsk;
    QmSelectBoxDetail->IsMultiAsk = false;
    const auto restore = qScopeGuard([this, ask] { QmSelectBoxDetail->IsMultiAsk = ask; });
    if (!SqlDetail->Active())
        SqlDetail->Open();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString hpbh = rows.FieldByName(QStringLiteral("Hpbh")).asString();
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Post();
        const bool present = SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(hpbh), db::LocateOptions{.caseInsensitive = true});
        if (!present) {
            SqlDetail->Append();
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(SqlDetail->FieldByName(QStringLiteral("Hpbh")), hpbh, rows.FieldByName(QStringLiteral("HpUnitName")).asString());
        } else {
            SqlDetail->Edit();
        }
        each(rows, !present);
    }
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    BillEventBillMasterSum(nullptr);
}
