/*
 * Turns the colour/size rows of one detail line into an in-memory matrix, a row per colour and a
 * column per size, and writes edits back. QmGenCross builds it from SqlDetail, SqlRag and the
 * shared colour and size lists. An edited cell passes through ragCellSetText to ragCellChange,
 * which updates the SqlRag row, the row sum and the line's quantity; ragQtyChange fills a row's
 * cells and so takes the same path. FCol, filled by the build, ties a column to its size code, so
 * a build must come before editing. m_cellChanging keeps a write-back from starting a plain
 * rebuild.
 */
#include "documents/RagCross.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/SharedLists.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/QmBillBaseFx.h"
#include "documents/QmBillEvent.h"
#include "platform/db/FieldValues.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUuid>

#include <cmath>
#include <vector>

using fields::text;

namespace {

// Size columns per block. The cell fields, the sums and FCol all stop at this count.
constexpr int kSizeColumns = 20;

// A missing field, a null and text that is no number all count as 0, so cells can be added up
// without checks.
double number(const db::Field *f)
{
    if (!f || f->isNull())
        return 0;
    bool ok = false;
    const double v = f->asString().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

db::FieldDef def(const QString &name, db::FieldType type, int size = 0)
{
    db::FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    if (type == db::FieldType::BCD) {
        d.precision = 13;
        d.scale = 2;
    }
    return d;
}

// A group's members in their order: located by the group's name, or by its
// code where the goods name the code.
QList<int> groupRows(TDataSetQm &list, const QString &nameField, const QString &group)
{
    QList<int> rows;
    if (!list.Active())
        list.Open();
    // The list is shared, so its position is put back after the walk. The result holds record
    // numbers, which stay usable while the list keeps its order and filter.
    const db::Bookmark here = list.GetBookmark();
    for (list.First(); !list.Eof(); list.Next())
        if (text(list, nameField.toLatin1().constData()) == group || text(list, "GroupBh") == group)
            rows << list.RecNo();
    if (list.BookmarkValid(here))
        list.GotoBookmark(here);
    return rows;
}

// Record numbers start at 1: number 3 is the first record moved on by 2.
void toRecord(TDataSetQm &list, int recNo)
{
    list.First();
    list.MoveBy(recNo - 1);
}

}  // namespace

TRagCross::TRagCross(QObject *owner, const QString &name) : TDataSetQm(owner, name)
{
    QmRagList = {QStringLiteral("S_SL")};
}

TRagCross::~TRagCross() = default;

// Block 0, k 0 gives C_Col01; block 1, k 11 gives D_Col12. The two-digit padding matters, as
// ragCellChange reads the column back from the last two characters.
QString TRagCross::CellName(int block, int k)
{
    return QChar(char16_t(67 + block)) + QStringLiteral("_Col") + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
}

// Block 0 breaks the letter pattern with S_ColSUM; block 1 gives D_ColSUM.
QString TRagCross::SumName(int block)
{
    return block == 0 ? QStringLiteral("S_ColSUM") : QChar(char16_t(67 + block)) + QStringLiteral("_ColSUM");
}

// The matrix keeps its rows in memory: its columns are those of the
// dictionary layout, made here when no dictionary opened it.
void TRagCross::ensureStructure()
{
    // An open matrix keeps its fields, so QmRagList has to be set before the first build: the
    // blocks are made from its size here.
    if (Active())
        return;
    using T = db::FieldType;
    FieldDefs = {def(QStringLiteral("RowType"), T::Integer), def(QStringLiteral("BillMxGuid"), T::String, 100),
                 def(QStringLiteral("BillGuid"), T::String, 100), def(QStringLiteral("ColID"), T::String, 10),
                 def(QStringLiteral("ColId2"), T::String, 10), def(QStringLiteral("ColName"), T::String, 50),
                 def(QStringLiteral("RowIndex"), T::Integer)};
    for (int b = 0; b < QmRagList.size(); ++b) {
        // Cells are text because the title row keeps size names in the same fields that hold
        // quantities on the colour rows.
        for (int k = 0; k < kSizeColumns; ++k)
            FieldDefs.append(def(CellName(b, k), T::String, 20));
        FieldDefs.append(def(SumName(b), T::BCD));
    }
    FieldDefs.append(def(QStringLiteral("S_Qty"), T::BCD));
    CreateDataSet();
}

void TRagCross::DoAfterOpen()
{
    // Bound before the inherited step, so that handlers it may run find m_row ready.
    m_row.Bind(*this);
    TDataSetQm::DoAfterOpen();
    if (db::Field *qty = FindField(QStringLiteral("S_Qty"))) {
        qty->setDisplayFormat(QStringLiteral("######"));
        qty->OnChange = [this](db::Field &f) { ragQtyChange(f); };
    }
    // Just block 0 gets the edit handlers; the further blocks display figures and are made
    // read-only by QmGenCross.
    for (int k = 0; k < kSizeColumns; ++k)
        if (db::Field *cell = FindField(CellName(0, k))) {
            cell->OnSetText = [this](db::Field &f, const QString &t) { ragCellSetText(f, t); };
            cell->OnChange = [this](db::Field &f) { ragCellChange(f); };
        }
    if (db::Field *sum = FindField(SumName(0)))
        sum->OnGetText = [this](db::Field &f, QString &t, bool) {
            // The title row shows a fixed text instead of its stored 0; on colour rows a zero or
            // null sum shows as blank.
            if (m_row.RowType.integer() == 1)
                t = MyMsgRag.msg1;
            else
                t = f.isNull() || f.asFloat() == 0 ? QString() : f.asString();
        };
}

// A new row takes the keys of the current detail line, so it passes the matrix filter on
// BillMxGuid. QmGenCross sets both keys again with its own values.
void TRagCross::DoOnNewRecord()
{
    TDataSetQm::DoOnNewRecord();
    if (!SqlDetail || !SqlDetail->Active())
        return;
    LineKeys line;
    line.Bind(*SqlDetail);
    m_row.BillMxGuid.setValue(line.IdenGuid.value());
    if (line.BillGuid)
        m_row.BillGuid.setValue(line.BillGuid.value());
}

void TRagCross::DoAfterScroll()
{
    // Only colour rows (RowType 2) accept input, so the grid's state follows the cursor. A grid
    // that is read-only by ReadOnlyDe is left alone, as it would otherwise be opened for editing
    // here.
    if (!IsReportPrinting && DBGrid && m_row.RowType && !DBGrid->ReadOnlyDe())
        DBGrid->setReadOnly(m_row.RowType.integer() != 2);
    TDataSetQm::DoAfterScroll();
}

void TRagCross::QmGenCross(bool Rebuild, bool FShowSize)
{
    // ragCellChange posts the detail line while m_cellChanging is set. A plain build requested
    // during that time is dropped, since it would move the matrix away from the row being edited;
    // an explicit Rebuild still runs.
    if (!SqlDetail || !SqlRag || (m_cellChanging && !Rebuild))
        return;
    ensureStructure();
    // 1.
    QString key = text(*SqlDetail, "IdenGuid");
    // A line without a key gets a fresh one for this build, so the filter cannot pick up rows of
    // another line.
    if (key.isEmpty())
        key = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    const QString baseFilter = QLatin1Char('(') + QStringLiteral("BillMxGuid=") + SQLQuote(key) + QLatin1Char(')');
    DisableControls();
    SqlRag->DisableControls();
    // The build needs the title row as well as the colour rows, so it works under the line's
    // filter alone. The narrower filter follows at the end.
    setFilter(baseFilter);
    setFiltered(true);
    // Declared before the first return below, so each way out restores the controls and sets the
    // final filter.
    const auto finish = qScopeGuard([&] {
        // 8. also after a failed build
        QString filter = baseFilter;
        if (!IsReportPrinting) {
            filter += QStringLiteral(" and ") + QStringLiteral("RowType=2");
        } else {
            QString conds;
            // The title row's sum is 0, so a condition on the sums alone would drop it; RowType=1
            // is added by "or" to keep it. Without empty rows but with sizes, the filter reads:
            // the line's key and ((S_ColSUM<>0) or (RowType=1)). With no condition at all, both
            // row types pass.
            if (!RptRagPrintEmpty)
                conds = AddWithSep(conds, QStringLiteral("(S_ColSUM<>0)"), QStringLiteral(" or "));
            if (QmRagList.size() > 1 && parent() && parent()->objectName().compare(QLatin1String("QYXSORDERMX"), Qt::CaseInsensitive) == 0)
                conds = AddWithSep(conds, QStringLiteral("(G_ColSUM<>0)"), QStringLiteral(" or "));
            if ((RptRowPrintSize || FShowSize) && !conds.isEmpty())
                conds = AddWithSep(conds, QStringLiteral("(RowType=1)"), QStringLiteral(" or "));
            if (!conds.isEmpty())
                filter += QStringLiteral(" and ") + QLatin1Char('(') + conds + QLatin1Char(')');
        }
        setFilter(filter);
        SqlRag->EnableControls();
        First();
        EnableControls();
    });
    // 2.
    const QString hpbh = text(*SqlDetail, "Hpbh");
    // For printing, a matrix already built for this line is used as it is.
    if (IsReportPrinting && !IsEmpty())
        return;
    if (hpbh.isEmpty() || text(*SqlDetail, "BarcodeType") == QStringLiteral("9"))
        return;
    // 3. the line's groups, from the line or else from its goods
    const int rowsBefore = RecordCount();
    QString colorGroup = text(*SqlDetail, "ColorGroup");
    QString sizeGroup = text(*SqlDetail, "SizeGroup");
    // The goods are queried when the line lacks one of the two fields, not when a field is empty.
    // A record found replaces both groups.
    if (!SqlDetail->FindField(QStringLiteral("ColorGroup")) || !SqlDetail->FindField(QStringLiteral("SizeGroup"))) {
        TDataSetQm goods;
        OpenSQL(QStringLiteral("SELECT ColorGroup, SizeGroup FROM Hpdan WHERE Hpbh=:P1"), TVarArray{hpbh}, &goods);
        if (!goods.IsEmpty()) {
            colorGroup = text(goods, "ColorGroup");
            sizeGroup = text(goods, "SizeGroup");
        }
    }
    // Kept for ragQtyChange, which must look up its ratios in the group that FCol was built from.
    m_sizeGroup = sizeGroup;
    LineKeys lineKeys;
    lineKeys.Bind(*SqlDetail);
    const db::Variant billGuid = lineKeys.BillGuid ? lineKeys.BillGuid.value() : db::Variant(key);
    // Leaves the new row in insert state; the caller fills in the rest and posts.
    auto appendRow = [&](int rowType) {
        Append();
        m_row.RowType.set(rowType);
        m_row.BillMxGuid.set(key);
        m_row.BillGuid.setValue(billGuid);
    };
    // 4. the title row
    if (!Locate(QStringLiteral("RowType;BillMxGuid"), {db::Variant(1), db::Variant(key)})) {
        appendRow(1);
        m_row.ColID.set(MyMsgRag.msg2);
        m_row.ColName.set(sizeGroup);
        FieldByName(SumName(0)).setValue(0.0);
        Post();
    }
    // 5. a row per colour
    if (!IsReportPrinting && QmDBComboBoxHpColor)
        QmDBComboBoxHpColor->clear();
    TDataSetQm *colors = TSharedLists().ColorGroups();
    if (rowsBefore == 0 && colors) {
        for (int recNo : groupRows(*colors, QStringLiteral("ColorGroupName"), colorGroup)) {
            toRecord(*colors, recNo);
            const QString color = text(*colors, "ColorBh");
            // A colour listed twice in the group still gets one row.
            if (!Locate(QStringLiteral("RowType;BillMxGuid;ColID"), {db::Variant(2), db::Variant(key), db::Variant(color)})) {
                appendRow(2);
                m_row.ColID.set(color);
                m_row.ColId2.set(text(*colors, "ColorBh2"));
                m_row.ColName.set(text(*colors, "ColorName"));
                if (const db::Field *order = colors->FindField(QStringLiteral("ColID")))
                    m_row.RowIndex.setValue(order->value());
                Post();
            }
            if (QmDBComboBoxHpColor)
                QmDBComboBoxHpColor->addItem(text(*colors, "ColorName"));
        }
    } else if (QmDBComboBoxHpColor) {
        // The matrix has its rows already, so the colour names are collected from them instead of
        // the shared list.
        for (First(); !Eof(); Next())
            if (const QString name = text(*this, "ColName"); !name.isEmpty() && m_row.RowType.integer() == 2)
                QmDBComboBoxHpColor->addItem(name);
    }
    // 6. the size columns, titled on the title row
    FCol.clear();
    TDataSetQm *sizes = TSharedLists().SizeGroups();
    const QList<int> sizeRows = sizes ? groupRows(*sizes, QStringLiteral("SizeGroupName"), sizeGroup) : QList<int>();
    Locate(QStringLiteral("RowType;BillMxGuid"), {db::Variant(1), db::Variant(key)});
    Edit();
    for (int b = 0; b < QmRagList.size(); ++b) {
        for (int k = 0; k < kSizeColumns; ++k) {
            const QString cell = CellName(b, k);
            QString title;
            // With 5 sizes, columns 01 to 05 get titles and are shown, while 06 to 20 get an empty
            // title and are hidden. FCol is filled in the first block only, otherwise sizes would
            // repeat.
            if (k < sizeRows.size()) {
                toRecord(*sizes, sizeRows[k]);
                title = text(*sizes, "SizeName");
                if (BillRowSizeDesc && !text(*sizes, "BZ_Size").isEmpty())
                    title += QStringLiteral("\r\n") + text(*sizes, "BZ_Size");
                if (b == 0)
                    FCol << text(*sizes, "SizeBh");
            }
            {
                // The title row's texts are no quantities.
                db::FieldEventSuspend quiet(FieldByName(cell));
                FieldByName(cell).setValue(title);
            }
            if (!IsReportPrinting && DBGrid) {
                const int c = DBGrid->columnOfField(cell);
                if (c >= 0) {
                    grid::GridColumn &col = DBGrid->column(c);
                    col.visible = k < sizeRows.size();
                    col.readOnly = b > 0;
                    col.title = QmRagList.size() > 1 ? FieldByName(cell).displayLabel() + u'|' + title : title;
                    DBGrid->columnChanged(c);
                }
            }
        }
        if (!IsReportPrinting && DBGrid)
            if (const int c = DBGrid->columnOfField(SumName(b)); c >= 0) {
                DBGrid->column(c).title = QmRagList.size() > 1 ? QmRagList[b] + u'|' + MyMsgRag.msg4 : MyMsgRag.msg4;
                DBGrid->columnChanged(c);
            }
    }
    Post();
    // 7. the cells from the colour/size rows
    if (rowsBefore == 0 || Rebuild) {
        const bool filtered = SqlRag->Filtered();
        for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next()) {
            // SqlRag can hold rows of other lines, so the key is checked here rather than left to
            // a filter.
            if (text(*SqlRag, "BillMxGuid") != key)
                continue;
            // A row whose size is not among the columns, or whose colour has no row, is left out
            // of the matrix.
            const int k = int(FCol.indexOf(text(*SqlRag, "SizeBh")));
            if (k < 0 || !Locate(QStringLiteral("RowType;BillMxGuid;ColID"), {db::Variant(2), db::Variant(key), db::Variant(text(*SqlRag, "ColorBh"))}))
                continue;
            Edit();
            for (int b = 0; b < QmRagList.size(); ++b) {
                // A figure that SqlRag lacks counts as 0, and zero is stored as null so the cell
                // stays blank. Events are suspended because loading a cell must not write it back.
                const double v = SqlRag->FindField(QmRagList[b]) ? SqlRag->FieldByName(QmRagList[b]).asFloat() : 0;
                db::FieldEventSuspend quiet(FieldByName(CellName(b, k)));
                FieldByName(CellName(b, k)).setValue(v == 0 ? db::Variant() : db::Variant(FloatToStr(v)));
            }
            Post();
        }
        Q_UNUSED(filtered);
        calcRowSums();
    }
    // 9.
    if (!IsReportPrinting) {
        // This runs before the closing guard: the handler sees the title row too, and the controls
        // are still disabled.
        if (QmAfterGenCross)
            QmAfterGenCross(*this);
    }
}

// Adds up each block of each colour row; cells of 3, blank and 5 give 8, and a total of 0 is
// stored as null. It walks the rows under the current filter and leaves the cursor at the end, so
// the caller must reposition.
void TRagCross::calcRowSums()
{
    for (First(); !Eof(); Next()) {
        if (m_row.RowType.integer() != 2)
            continue;
        Edit();
        for (int b = 0; b < QmRagList.size(); ++b) {
            double sum = 0;
            for (int k = 0; k < kSizeColumns; ++k)
                sum += number(FindField(CellName(b, k)));
            FieldByName(SumName(b)).setValue(sum == 0 ? db::Variant() : db::Variant(sum));
        }
        Post();
    }
}

void TRagCross::ragCellSetText(db::Field &Sender, const QString &Text)
{
    bool ok = false;
    double v = Text.trimmed().toDouble(&ok);
    // Zero and text that is no number clear the cell, which ragCellChange then handles as 0.
    if (!ok || v == 0) {
        Sender.setValue(db::Variant());
        return;
    }
    // The sign follows the line's quantity field, not the typed text: where its valid characters
    // include a minus, 5 becomes -5; otherwise -5 becomes 5.
    if (NumberValidChars && SqlDetail && !QmRagList.isEmpty())
        if (const db::Field *qty = SqlDetail->FindField(QmRagList.first()))
            v = qty->validChars().contains(QLatin1Char('-')) ? -std::fabs(v) : std::fabs(v);
    Sender.setValue(FloatToStr(v));
}

void TRagCross::ragCellChange(db::Field &Sender)
{
    // Disabled controls mean that a build or another bulk change is running, and the title row
    // holds no quantities; neither may reach SqlRag.
    if (ControlsDisabled() || m_row.RowType.integer() != 2 || !SqlDetail || !SqlRag)
        return;
    const QScopedValueRollback changing(m_cellChanging, true);
    // 1.
    const double value = number(&Sender);
    // C_Col03 gives 3 - 1 = 2, so the size is FCol[2]. A column beyond the group's sizes is
    // ignored.
    const int k = Sender.fieldName().right(2).toInt() - 1;
    if (k < 0 || k >= FCol.size())
        return;
    const QString size = FCol[k];
    const QString color = text(*this, "ColID");
    const QString qtyField = QmRagList.first();
    const QString line = text(*SqlDetail, "IdenGuid");
    LineKeys lineKeys;
    lineKeys.Bind(*SqlDetail);
    RagRow rag;
    rag.Bind(*SqlRag);
    const bool stockCount = SqlRag->QmAlias().compare(QLatin1String("PDBillRag"), Qt::CaseInsensitive) == 0;
    // 2. the colour/size row of the cell
    const bool wasFiltered = SqlRag->Filtered();
    if (SqlRag->Locate(QStringLiteral("BillMxGuid;SizeBh;ColorBh"), {db::Variant(line), db::Variant(size), db::Variant(color)})) {
        if (SqlRag->State() == db::DataSetState::Browse)
            SqlRag->Edit();
        SqlRag->FieldByName(qtyField).setValue(value);
        // Read before Post, which ends the insert state. QmCalcInvenCur also comes before Post,
        // because it works out the change from the row's state and old value.
        const bool unsaved = SqlRag->State() == db::DataSetState::Insert || SqlRag->UpdateStatus() == db::UpdateStatus::Inserted;
        QmCalcInvenCur();
        SqlRag->Post();
        // A zero row is deleted, except in a stock count, or when QmKeepZero is set and the row is
        // not a new one.
        if (value == 0 && (!QmKeepZero || unsaved) && !stockCount)
            SqlRag->Delete();
    } else if (value != 0 || stockCount) {
        // The line is posted before a row that refers to it is added.
        if (SqlDetail->State() != db::DataSetState::Browse)
            SqlDetail->Post();
        SqlRag->Append();
        rag.Hpbh.setValue(lineKeys.Hpbh.value());
        if (lineKeys.Ckbh && rag.Ckbh)
            rag.Ckbh.setValue(lineKeys.Ckbh.value());
        rag.BillMxGuid.set(line);
        rag.BillGuid.setValue(lineKeys.BillGuid ? lineKeys.BillGuid.value() : db::Variant(line));
        rag.SizeBh.set(size);
        rag.ColorBh.set(color);
        SqlRag->FieldByName(qtyField).setValue(value);
        SqlRag->Post();
        QmCalcInvenCur();
    }
    if (SqlRag->State() != db::DataSetState::Browse)
        SqlRag->Post();
    Q_UNUSED(wasFiltered);
    // 3. the row sum
    double sum = 0;
    // The sum covers block 0, the edited one. Its handlers are suspended for the write below.
    for (int c = 0; c < kSizeColumns; ++c)
        sum += c == k ? value : number(FindField(CellName(0, c)));
    if (db::Field *s = FindField(SumName(0))) {
        db::FieldEventSuspend quiet(*s);
        s->setValue(sum == 0 ? db::Variant() : db::Variant(sum));
    }
    // 4. the line's quantity is the total of its rows. Cells that show another
    // figure of a row (a quantity per batch) total that one into the line as
    // well, the quantity last: the save holds the line to its rows' quantity.
    QStringList totalled{qtyField};
    const QString quantity = QStringLiteral("S_SL");
    if (qtyField.compare(quantity, Qt::CaseInsensitive) != 0 && SqlRag->FindField(quantity))
        totalled << quantity;
    std::vector<double> totals(totalled.size(), 0.0);
    {
        // The walk must not lose the current row, so the position is kept and restored if it is
        // still valid.
        const db::Bookmark here = SqlRag->GetBookmark();
        db::ControlsDisabler off(*SqlRag);
        for (SqlRag->First(); !SqlRag->Eof(); SqlRag->Next())
            if (text(*SqlRag, "BillMxGuid") == line)
                for (qsizetype i = 0; i < totalled.size(); ++i)
                    totals[size_t(i)] += SqlRag->FieldByName(totalled[i]).asFloat();
        if (SqlRag->BookmarkValid(here))
            SqlRag->GotoBookmark(here);
    }
    // Renamed after the totals are taken: the figure is read from SqlRag under its own name and
    // written to S_KCQC on the line.
    if (SqlRag->QmAlias().compare(QLatin1String("InventoryQcRag"), Qt::CaseInsensitive) == 0)
        totalled[0] = QStringLiteral("S_KCQC");
    bool changed = false;
    // The line is edited and posted only if a total differs, so retyping the same quantity leaves
    // it untouched.
    for (qsizetype i = 0; i < totalled.size(); ++i)
        if (db::Field *f = SqlDetail->FindField(totalled[i]); f && f->asFloat() != totals[size_t(i)]) {
            if (SqlDetail->State() == db::DataSetState::Browse)
                SqlDetail->Edit();
            f->setValue(totals[size_t(i)]);
            changed = true;
        }
    if (changed)
        SqlDetail->Post();
}

// Spreads one quantity over the sizes by their ratios: 2 with ratios 1, 2 and 1 fills 2, 4 and 2.
// Setting each cell fires ragCellChange, which carries the figure on to SqlRag and the line.
void TRagCross::ragQtyChange(db::Field &Sender)
{
    if (!SqlRag)
        return;
    const double qty = Sender.asFloat();
    TDataSetQm *sizes = TSharedLists().SizeGroups();
    QList<int> rows = sizes ? groupRows(*sizes, QStringLiteral("SizeGroupName"), m_sizeGroup) : QList<int>();
    if (State() == db::DataSetState::Browse)
        Edit();
    for (int k = 0; k < FCol.size(); ++k) {
        // A missing, zero or negative ratio counts as 1, so the size gets the plain quantity.
        double ratio = 1;
        for (int recNo : rows) {
            toRecord(*sizes, recNo);
            if (text(*sizes, "SizeBh") == FCol[k]) {
                const db::Field *r = sizes->FindField(QStringLiteral("S_Qty"));
                if (r && r->asFloat() > 0)
                    ratio = r->asFloat();
                break;
            }
        }
        FieldByName(CellName(0, k)).setValue(FloatToStr(qty * ratio));
    }
    if (SqlRag->State() != db::DataSetState::Browse)
        SqlRag->Post();
}

// Reports the change of the current SqlRag row to the server as a difference. It does nothing
// unless the form has a bill event object with QmCalcInvenCur set and the line has a Ckbh field.
void TRagCross::QmCalcInvenCur()
{
    QObject *form = parent();
    auto *event = form ? form->findChild<TQmBillEvent *>() : nullptr;
    if (!event || !event->QmCalcInvenCur || !SqlDetail || !SqlDetail->FindField(QStringLiteral("Ckbh")) || !SqlRag)
        return;
    RagRow rag;
    rag.Bind(*SqlRag);
    const db::Field &sl = *rag.S_SL;
    // A new row of 8 sends 8, a row changed from 5 to 8 sends 3, and an unchanged row sends 0,
    // since old starts as the current quantity. The insert test comes first, as a new row has no
    // earlier quantity to subtract.
    double old = sl.asFloat();
    if (SqlRag->State() == db::DataSetState::Insert || SqlRag->UpdateStatus() == db::UpdateStatus::Inserted)
        old = 0;
    else if (SqlRag->State() == db::DataSetState::Edit || SqlRag->UpdateStatus() == db::UpdateStatus::Modified)
        old = sl.oldValue().toDouble();
    // The procedure gets the detail alias without its last two characters.
    QString alias = SqlDetail->QmAlias();
    alias.chop(2);
    auto lit = [this](const char *name) { return SQLQuote(text(*SqlRag, name)); };
    // The arguments are positional. Text values are quoted by SQLQuote, while the difference goes
    // in as a bare number.
    ExecSQL(QStringLiteral("Execute ") + QStringLiteral("QmUpdateKcCurRag ") + SQLQuote(TQmBillBase::QmClientID()) + u','
            + SQLQuote(alias) + u',' + lit("BillMxGuid") + u',' + lit("Ckbh") + u',' + lit("Hpbh") + u',' + lit("ColorBh") + u','
            + lit("SizeBh") + u',' + FloatToStr(sl.asFloat() - old) + u',' + lit("IdenGuid") + QStringLiteral(",0"));
}
