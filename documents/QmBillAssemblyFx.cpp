/*
 * Turns the stock bill into one for assembly or split: a single article stands in the header, its
 * parts on the lines, and colour/size cells below the lines. Quantities are converted by
 * LineQuantityOf and PerUnitOf, with PerUnitBase supplying the header's count. A change in one
 * cell or line converts that figure alone, while RescaleLines goes over all of them at the present
 * count. Columns are reached through head(), lines() and rags(), each tied to its own dataset.
 * RescaleLines and LoadBomLines both finish with the bill's totals.
 */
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

namespace {

// A line of a bill of materials.
struct TBomLine
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text HpUnitName{"HpUnitName"};

    void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Hpbh, HpUnitName)); }
};

}  // namespace

double LineQuantityOf(double perUnit, double base)
{
    return perUnit * base;
}

double PerUnitOf(double lineQuantity, double base)
{
    // A base of 0 is replaced by 1 to avoid dividing by zero: 10 at base 4 gives 2.5, and 10 at
    // base 0 stays 10.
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

const TAssemblyHead &TQmBillAssembly::head() const
{
    return m_head.of(*SqlMaster);
}

const TAssemblyQty &TQmBillAssembly::lines() const
{
    return m_lines.of(*SqlDetail);
}

const TAssemblyQty &TQmBillAssembly::rags() const
{
    return m_rags.of(*SqlRag);
}

double TQmBillAssembly::PerUnitBase() const
{
    // The conversions of this class all ask here, so an override moves FollowPerUnit, RescaleLines
    // and the cell handler to another base together.
    return head().S_SLUnit.num();
}

void TQmBillAssembly::SetupProduct(const QString &productCaption, const QString &warehouseCaption, const QString &warehouseTree)
{
    m_warehouseTree = warehouseTree;
    QmLabelItembh->setText(productCaption);
    DBEditItembh->setDataField(QStringLiteral("Hpbh"));
    DBEditItemmc->setDataField(QStringLiteral("Hpmc"));
    // The header lookup is pointed at goods instead of partners. Alias and SourceDb are filled
    // here, so QmSelectBoxDefaults, which the base FormCreate may call later, leaves these two
    // alone.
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
        // The new pair goes directly after the header's warehouse: with that editor at position 3,
        // the label lands at 4 and its editor at 5. If the editor is not in this row, indexOf
        // gives -1 and the pair starts at 0.
        const int at = HeaderRow1->indexOf(DBEditCkbh) + 1;
        HeaderRow1->insertWidget(at, QmLabelCkbhTo);
        HeaderRow1->insertWidget(at + 1, DBEditCkbhTo, 1);
    }
}

void TQmBillAssembly::FormCreate(QObject *Sender)
{
    // Read ahead of the base FormCreate, so that a column setup fired from there already finds the
    // option.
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
    // The base handler has to run first, since it fills the Ckbh that is copied here as the
    // starting value of Ckbhto.
    head().Ckbhto.setValue(head().Ckbh.value());
}

void TQmBillAssembly::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    // Both quantities start at 0 with their events held back, because a change event would start
    // calculations on a line that has no goods yet. The guards release the events when the method
    // ends.
    const db::FieldEventSuspend quietQty(*lines().S_SLUnit);
    const db::FieldEventSuspend quietBase(*lines().S_SL);
    lines().Ckbhto.setValue(ValueOrZero(head().Ckbhto));
    lines().S_SLUnit.setValue(0);
    lines().S_SL.setValue(0);
}

void TQmBillAssembly::SqlRagNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagNewRecord(DataSet);
    // The column may be missing from the row table, so the handle is tested before it is used.
    if (rags().Ckbhto)
        rags().Ckbhto.setValue(ValueOrZero(lines().Ckbhto));
}

void TQmBillAssembly::SqlRagAfterOpen(db::DataSet &DataSet)
{
    TQmBillStock::SqlRagAfterOpen(DataSet);
    if (db::Field *f = rags().S_SLSing.field())
        f->OnChange = [this](db::Field &field) { SqlRagFieldChange(field); };
}

void TQmBillAssembly::SqlRagFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlRagFieldChange(Sender);
    // Only the per-unit figure is converted: with 3 header units, typing 2 into a cell gives an
    // S_SL of 6.
    if (Sender.fieldName().compare(QLatin1String("S_SLSing"), Qt::CaseInsensitive) == 0)
        rags().S_SL.set(LineQuantityOf(Sender.asFloat(), PerUnitBase()));
}

void TQmBillAssembly::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (LineColumn(QStringLiteral("Ckbhto")))
        SetLineColumnVisible(QStringLiteral("Ckbhto"), false);
    // With the option on, both quantity columns stay as the base set them. Without it the line
    // quantity is typed directly, so S_SLUnit is opened for editing and S_SLSing is hidden.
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
    // An emptied code, or a goods dataset that is closed or has no row, counts as not found: the
    // name is then blanked, while unit and rate keep their values.
    const bool found = !Text.isEmpty() && goods && goods->Active() && !goods->IsEmpty();
    // The article's name is a column of the bill itself, which the linked
    // goods columns leave alone: it follows the code here.
    if (db::Field *name = head().Hpmc.field()) {
        // The goods row found by the picker, whose columns are its own.
        const db::Field *goodsName = found ? goods->FindField(QStringLiteral("Hpmc")) : nullptr;
        const QString shown = goodsName ? goodsName->asString() : QString();
        // An equal name is not written again, so that confirming the same article does not put the
        // header into edit state for the name's sake.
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
        return ValueOrZero(head().Ckbhto);
    return db::Variant(QString());
}

void TQmBillAssembly::DBEditCkbhToEditButtons0Click(QObject *)
{
    // A disabled Save button is taken to mean that the bill cannot be changed, so the picker is
    // not opened.
    if (!QmBtnSave->isEnabled() || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (!PopSelectItemTypeExecute(DBEditCkbhTo, m_warehouseTree, head().Ckbhto.text()))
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
    const TAssemblyHead &H = head();
    if (fields::text(H.Hpbh).isEmpty()) {
        // The second batch only says so; the batch refuses.
        if (SecondOnly) {
            MsgBox(QStringLiteral("QmBillData_ValidHpbh3"), ui::MB_OK | ui::MB_ICONERROR);
            return;
        }
        RaiseMsg(QStringLiteral("QmBillData_ValidHpbh3"));
    }
    if (!PopSelectScpcExecute(Host, fields::text(H.Ckbh), fields::text(H.Hpbh), fields::text(H.Scpc), fields::text(H.Scpc2)))
        return;
    TDataSetQm *rows = PopSelectScpcForm()->SqlScpc;
    if (!rows->Active() || rows->IsEmpty())
        return;
    // The header goes into edit only with a picked row in hand; a cancelled picker or an empty
    // list leaves its state alone.
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    const TPickedBatch picked(*rows);
    // ValueOrZero needs a bound field, so an unbound handle gives a null variant here, which reads
    // as empty text.
    auto value = [](const fields::Handle &h) { return h ? ValueOrZero(h) : db::Variant(); };
    // The second batch is written only when the picked row has one, so a row without it does not
    // wipe what the header holds.
    if (H.Scpc2 && !value(picked.Scpc2).toString().isEmpty())
        H.Scpc2.setValue(value(picked.Scpc2));
    if (!SecondOnly) {
        if (ValueOrZero(H.Scpc).toString() != value(picked.Scpc).toString())
            H.Scpc.setValue(value(picked.Scpc));
        if (H.BZDate && picked.BZDate && H.BZDate.value().toString() != value(picked.BZDate).toString())
            H.BZDate.setValue(value(picked.BZDate));
        if (H.SCDate && picked.SCDate)
            H.SCDate.setValue(value(picked.SCDate));
    }
    M.Post();
}

void TQmBillAssembly::PickProductUnit(QWidget *Host, bool WithRate)
{
    TDataSetQm &M = *SqlMaster;
    const TAssemblyHead &H = head();
    const QString product = H.Hpbh.text();
    if (product.isEmpty() || H.HpUnitName->readOnly())
        return;
    if (!PopSelectUnitExecute(Host, M.QmAlias(), product, QString()))
        return;
    TPopSelectUnit *picker = PopSelectUnitForm();
    TDataSetQm *unit = picker->SQLUnit;
    if (M.State() == db::DataSetState::Browse)
        M.Edit();
    const TPickedUnit picked(*unit);
    H.HpUnitName.setValue(ValueOrZero(picked.UnitName));
    if (WithRate)
        H.UnitRate.setValue(ValueOrZero(picked.UnitRate));
    // The linked columns come before the price, so that a price chosen in the picker is written
    // last. A price of 0 leaves D_DJ as it is.
    FieldLinkValue(M, QStringLiteral("Hpbh"), QString(), unit, QString());
    if (picker->QmSelectPrice != 0)
        H.D_DJ.set(picker->QmSelectPrice);
}

bool TQmBillAssembly::FollowPerUnit(const db::Field &Sender)
{
    const double base = PerUnitBase();
    const QString name = Sender.fieldName();
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (!is("S_SLSing") && !is("S_SLUnit") && !is("S_SL"))
        return false;
    db::Field &perUnit = *lines().S_SLSing;
    // Only S_SLSing is silenced: its own event would convert the figure straight back. S_SLUnit
    // keeps its events, so whatever depends on the line quantity still runs.
    const db::FieldEventSuspend quiet(perUnit);
    // With base 4, typing 2.5 per unit sets S_SLUnit to 10. A change of S_SLUnit or S_SL goes the
    // other way, 10 / 4 = 2.5, rounded as the field asks.
    if (is("S_SLSing"))
        lines().S_SLUnit.set(LineQuantityOf(perUnit.asFloat(), base));
    else
        perUnit.setValue(SqlDetail->RoundField(lines().S_SLSing.name(), PerUnitOf(lines().S_SLUnit.num(), base)));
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
    const TAssemblyQty &R = rags();
    const TAssemblyQty &L = lines();
    if (SqlRag->Active() && R.S_SLSing) {
        // A cell still being typed is posted first, so that its figure takes part in the totals.
        if (SqlRag->State() != db::DataSetState::Browse)
            SqlRag->Post();
        const bool filtered = SqlRag->Filtered();
        // A filter could hide the cells of other lines, so it is lifted for the pass and put back
        // afterwards.
        SqlRag->setFiltered(false);
        {
            const db::ControlsDisabler quiet(*SqlRag);
            for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
                const double perUnit = R.S_SLSing.num();
                const double qty = LineQuantityOf(perUnit, base);
                // Cells that already agree are not edited, which spares needless changes to the
                // rows.
                if (R.S_SL.num() != qty) {
                    SqlRag->Edit();
                    R.S_SL.set(qty);
                    SqlRag->Post();
                }
                Totals &t = lineTotals[R.BillMxGuid.text()];
                t.qty += qty;
                t.perUnit += perUnit;
            }
        }
        SqlRag->setFiltered(filtered);
    }
    EachLine([&] {
        // A line is matched by its IdenGuid to the BillMxGuid of its cells. One without cells
        // keeps its quantity unless the option is on.
        const auto rows = lineTotals.constFind(L.IdenGuid.text());
        if (rows != lineTotals.cend()) {
            L.S_SL.set(rows->qty);
            L.S_SLSing.set(rows->perUnit);
        } else if (PiDeZZUseSing) {
            L.S_SLUnit.set(LineQuantityOf(L.S_SLSing.num(), base));
        }
    });
    BillEventBillMasterSum(nullptr);
}

void TQmBillAssembly::LoadBomLines(const db::Variant &bom, const std::function<void(const db::DataSet &bomLine, bool appended)> &each)
{
    TDataSetQm rows(nullptr, QStringLiteral("BomLines"));
    OpenSQL(QStringLiteral("SELECT * FROM HpListStruMx  Where BillGuid=:P1"), {bom}, &rows);
    const bool ask = QmSelectBoxDetail->IsMultiAsk;
    // Loading must not stop to ask about a repeated article. The scope guard restores the setting
    // even when a row throws.
    QmSelectBoxDetail->IsMultiAsk = false;
    const auto restore = qScopeGuard([this, ask] { QmSelectBoxDetail->IsMultiAsk = ask; });
    if (!SqlDetail->Active())
        SqlDetail->Open();
    TBomLine bomLine;
    bomLine.Bind(rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString hpbh = bomLine.Hpbh.text();
        // The line left open for the preceding BOM row, with what the callback wrote into it, is
        // posted before the search moves the cursor. The last one is posted after the loop.
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Post();
        // Goods already on the bill are edited, not added again. With B on the bill, a BOM of A,
        // B, A appends A, edits B, then edits the new A, so the callback gets true, false, false.
        const bool present = SqlDetail->Locate(QStringLiteral("Hpbh"), db::Variant(hpbh), db::LocateOptions{.caseInsensitive = true});
        if (!present) {
            SqlDetail->Append();
            // The goods dataset is closed so that the previous article's row is not at hand when
            // the new code is set.
            Engine().CurrentGoods->Close();
            QmSelectBoxDetailSetHpbh(*lines().Hpbh, hpbh, bomLine.HpUnitName.text());
        } else {
            SqlDetail->Edit();
        }
        each(rows, !present);
    }
    if (SqlDetail->State() == db::DataSetState::Edit || SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    BillEventBillMasterSum(nullptr);
}
