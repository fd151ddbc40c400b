/*
 * Turns rows of other documents and recipes into lines of a material bill, and sets up the lookups
 * and colour/size lists such bills share. Rows picked in a dialog travel as a data set plus
 * bookmarks; each is visited in turn, and a new line gets its links, its article, then price and
 * quantity. The helpers work on the current row of SqlDetail, so a line must be appended or
 * located before it is written. Reading a column the source lacks gives blank or zero, whereas
 * SetLine and SetRag need the column to exist.
 */
#include "production/MaterialBillFx.h"
#include "production/ProductBillFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "components/pickers/SelectDataFr.h"
#include "components/pickers/SelectFormFr.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmVCLUtils.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillEngine.h"
#include "documents/RagCross.h"
#include "documents/BillTables.h"
#include "documents/WindowKit.h"

#include <utility>

namespace {

// The columns every material bill's lines and colour/size rows have alike.
struct CommonRow
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text LinkBillNo{"LinkBillNo"};
    fields::Guid LinkGuid{"LinkGuid"};

    // A handle added to this struct must be listed here too, or Bind leaves it unbound.
    auto all() { return std::tie(Hpbh, LinkBillNo, LinkGuid); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// The handles stand for the fields of the data set itself, so setting one through the returned row
// writes to the data set's current row, as LinkRagToLine does.
CommonRow bound(const db::DataSet &ds)
{
    CommonRow row;
    row.Bind(ds);
    return row;
}

}  // namespace

TMaterialBill::TMaterialBill(QWidget *owner) : TQmBillStock(owner)
{
    // Both lists are created with the bill as owner and hold no rows until RagListsOfSource fills
    // them.
    SourceSizes = new TDataSetQm(this, QStringLiteral("SourceSizes"));
    SourceColours = new TDataSetQm(this, QStringLiteral("SourceColours"));
    SqlRag->BeforePost = [this](db::DataSet &ds) { SqlRagBeforePost(ds); };
    SqlRagCross->QmRagEditGetColorSize = [this](const QString &color, const QString &size) {
        SqlRagCrossQmRagEditGetColorSize(color, size);
    };
}

// Empty here, though the constructor hooks it to the colour/size rows' BeforePost; by itself it
// changes nothing in the row being posted.
void TMaterialBill::SqlRagBeforePost(db::DataSet &) {}

void TMaterialBill::SqlRagCrossQmRagEditGetColorSize(const QString &, const QString &) {}

// Fills the two lists with just the sizes and colours found under one source line, whose key is
// matched against BillMxGuid. The table name goes into the SQL as an identifier, while the key and
// the colour group are quoted as values.
void TMaterialBill::RagListsOfSource(const QString &table, const QString &key, const QString &colorGroup)
{
    // When QmRagGetAllSize is set the size query is skipped and SourceSizes keeps what it had.
    if (!Session().App.QmRagGetAllSize)
        OpenSQL(QStringLiteral("Select distinct %1.Sizebh,Item_Size.SizeName  From %1  Inner join item_Size  on %1.Sizebh=Item_Size.Sizebh where BillMxGuid=")
                        .arg(table)
                    + SQLQuote(key),
                SourceSizes);
    // The inner join drops colours that are not in the given colour group; the rest come in the
    // group's own order.
    OpenSQL(QStringLiteral("Select distinct HPColorGroupEx.Colorbh, HPColorGroupEx.ColorName, '' AS Colorbh2, HPColorGroupEx.ColID From %1")
                    .arg(table)
                + QStringLiteral("\r\n") + QStringLiteral("Inner join HPColorGroupEx on HPColorGroupEx.ColorGroupName=") + SQLQuote(colorGroup)
                + QStringLiteral(" and HPColorGroupEx.Colorbh=%1.Colorbh").arg(table) + QStringLiteral("\r\n")
                + QStringLiteral("Where %1.BillMxGuid=").arg(table) + SQLQuote(key) + QStringLiteral(" Order by HPColorGroupEx.ColId"),
            SourceColours);
}

void TMaterialBill::SetRag(const char *field, const db::Variant &value)
{
    db::Field &f = SqlRag->FieldByName(QLatin1String(field));
    // An equal value is not written again, so it raises no needless change on the row.
    if (f.value() != value)
        f.setValue(value);
}

// A column the rows do not have counts as blank, just like a NULL or an empty text.
bool TMaterialBill::Blank(const db::DataSet &rows, const char *field)
{
    const db::Field *f = rows.FindField(QLatin1String(field));
    return !f || f->isNull() || f->asString().isEmpty();
}

void TMaterialBill::ChooseRows(QObject *button, const QString &alias, const QString &condition, const Take &take)
{
    TSelectForm *dialog = SelectDataChosen(button, alias, condition, true);
    if (!dialog || dialog->SqlItem->IsEmpty())
        return;
    // A user who marked nothing means the row the cursor is on, so Take gets at least that one.
    dialog->MarkCurrentWhenNoneMarked();
    take(*dialog->SqlItem, dialog->DBGridQm1->marks());
}

void TMaterialBill::EachChosen(db::DataSet &rows, const Chosen &chosen, const std::function<void(db::DataSet &row)> &row)
{
    for (const db::Bookmark &mark : chosen) {
        // A bookmark whose row is gone is skipped. Each pass jumps to its own bookmark, so the
        // callback may move the cursor without upsetting the walk.
        if (!rows.BookmarkValid(mark))
            continue;
        rows.GotoBookmark(mark);
        row(rows);
    }
}

// Lets a whole data set go through the functions that expect chosen rows. The cursor is left at
// the end, and an empty set gives an empty list.
TMaterialBill::Chosen TMaterialBill::AllRows(db::DataSet &rows)
{
    Chosen all;
    for (rows.First(); !rows.Eof(); rows.Next())
        all.push_back(rows.GetBookmark());
    return all;
}

// A hit also makes the line current, which TakeBom relies on to write to it. A blank value finds
// nothing, so lines with an empty column are not taken for a match.
bool TMaterialBill::FindLine(const char *field, const QString &value)
{
    if (!SqlDetail->Active() || value.isEmpty())
        return false;
    return SqlDetail->Locate(QLatin1String(field), db::Variant(value), {.caseInsensitive = true});
}

// Only answers whether some line has the value, ignoring case; use FindLine when the line is to be
// changed. A blank value or a missing column is no match.
bool TMaterialBill::HasLine(const char *field, const QString &value) const
{
    if (value.isEmpty())
        return false;
    return AnyLine([&](const db::DataSet &line) {
        const db::Field *f = line.FindField(QLatin1String(field));
        return f && f->asString().compare(value, Qt::CaseInsensitive) == 0;
    });
}

// Each pair names the line's column first and the source's second. A pair is skipped if either
// side lacks its column, so one list can serve sources with different columns.
void TMaterialBill::CopyFromRow(const db::DataSet &row, FieldPairs pairs, bool onlyWhenDifferent)
{
    for (const auto &[to, from] : pairs) {
        const db::Field *source = row.FindField(QLatin1String(from));
        db::Field *target = SqlDetail->FindField(QLatin1String(to));
        if (!source || !target)
            continue;
        if (onlyWhenDifferent && target->asString() == source->asString())
            continue;
        target->setValue(source->value());
    }
}

void TMaterialBill::SetArticle(const QString &hpbh, const QString &unit)
{
    // The goods row of the previous article is closed first, so that it cannot stand in for the
    // new one.
    Engine().CurrentGoods->Close();
    QmSelectBoxDetailSetHpbh(*bound(*SqlDetail).Hpbh, hpbh, unit);
}

void TMaterialBill::SetArticleFrom(const db::DataSet &row)
{
    SetArticle(RowText(row, "Hpbh"), RowText(row, "HpUnitName"));
}

void TMaterialBill::CopyPlanLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // Rows are passed over when a line already has their IdenGuid as LinkGuid, when MXRUNEND
        // is 1, or when S_JHSL equals S_SLUnit and leaves nothing to take.
        if (HasLine("LinkGuid", RowText(row, "IdenGuid")) || Row(row, "MXRUNEND") == 1 || Row(row, "S_JHSL") == Row(row, "S_SLUnit"))
            return;
        SqlDetail->Append();
        CopyFromRow(row, {{"LinkProjectNo", "BillNo"}, {"LinkProjectUseNo", "UseNo"}, {"LinkOrderNo", "LinkBillNo"},
                          {"LinkOrderUseNo", "LinkUseNo"}, {"KhOrderBillNo", "KhOrderBillNo"}});
        SetArticleFrom(row);
        // The price is copied after the article is set, so that the plan's price has the last word
        // over one that came with the article.
        CopyFromRow(row, {{"D_DJ", "D_DJ"}});
        // The line takes what is left of the plan: 100 less 30 in S_MachNotSL and 50 in S_JHSL
        // gives 20. A source without one of these columns subtracts 0 for it.
        SetLine("S_SLUnit", Row(row, "S_SLUnit") - Row(row, "S_MachNotSL") - Row(row, "S_JHSL"));
    });
}

void TMaterialBill::PostCurrentLine()
{
    if (!SqlDetail->Active() || SqlDetail->IsEmpty())
        return;
    // A line at rest is put in edit first, so that Post has a row to post even when nothing was
    // typed.
    if (SqlDetail->State() == db::DataSetState::Browse)
        SqlDetail->Edit();
    SqlDetail->Post();
}

void TMaterialBill::LockWhileLines(std::initializer_list<QWidget *> edits)
{
    // The same call locks and unlocks: once the last line is gone, or the lines are not open, the
    // edits can be changed again. Widgets of another type are ignored.
    const bool lines = SqlDetail->Active() && !SqlDetail->IsEmpty();
    for (QWidget *w : edits)
        if (auto *edit = dynamic_cast<TDBEditQm *>(w))
            edit->setReadOnlyDe(lines);
}

QString TMaterialBill::Quoted(const db::Variant &value)
{
    return SQLQuote(value.toString());
}

double TMaterialBill::Line(const char *field) const
{
    return SqlDetail->GetFieldValue(QLatin1String(field)).toDouble();
}

// A missing column reads as 0, so a misspelt name gives no error, only a zero in the calculation.
double TMaterialBill::Row(const db::DataSet &row, const char *field)
{
    const db::Field *f = row.FindField(QLatin1String(field));
    return f ? f->asFloat() : 0;
}

QString TMaterialBill::RowText(const db::DataSet &row, const char *field)
{
    const db::Field *f = row.FindField(QLatin1String(field));
    return f ? f->asString() : QString();
}

void TMaterialBill::SetLine(const char *field, const db::Variant &value)
{
    // The column must exist and the line must already be in edit or insert.
    SqlDetail->FieldByName(QLatin1String(field)).setValue(value);
}

void TMaterialBill::ImportBom(QObject *Sender)
{
    TSelectForm *dialog = SelectDataChosen(Sender, QStringLiteral("HpListStru"), QString(), false);
    if (!dialog || dialog->SqlItem->IsEmpty())
        return;
    billtables::HpListStru chosen;
    chosen.Bind(*dialog->SqlItem);
    const QString bom = chosen.IdenGuid.text();
    // The box suggests 1; text that is not a number converts to 0, and the lines then get a
    // quantity of 0.
    TakeBom(bom, InputBoxEx(QStringLiteral("导入BOM"), QStringLiteral("数量"), QStringLiteral("1")).toDouble());
}

// Each recipe row sets the quantity of one article: 5 sets at 0.4 each give 2. An article already
// on the bill keeps its line, and its quantity is replaced, not added to.
void TMaterialBill::TakeBom(const QString &bom, double qty)
{
    TDataSetQm rows(nullptr, QStringLiteral("SqlBomLines"));
    OpenSQL(QStringLiteral("SELECT Hpbh,HpUnitName,S_SLSing FROM HpListStruMx Where BillGuid=:P1"), TVarArray{bom}, &rows);
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString hpbh = RowText(rows, "Hpbh");
        if (!FindLine("Hpbh", hpbh)) {
            SqlDetail->Append();
            SetArticleFrom(rows);
        }
        // Only a line that became the article takes its quantity.
        if (bound(*SqlDetail).Hpbh.text().compare(hpbh, Qt::CaseInsensitive) != 0)
            continue;
        // A located line is at rest and needs Edit, while one just appended is already in insert.
        if (SqlDetail->State() == db::DataSetState::Browse)
            SqlDetail->Edit();
        SetLine("S_SL", SqlDetail->RoundField(QStringLiteral("S_SL"), qty * Row(rows, "S_SLSing")));
        // Each line is posted before the next search, so FindLine does not move away from a line
        // with unsaved values.
        SqlDetail->Post();
    }
    QmEventUpdateState(this);
}

void TMaterialBill::UseWorkGroupLookup(TQmSelectBox *lookup, TDBEditQm *edit)
{
    lookup->setFocusControl(edit);
    lookup->OnSetTextAfter = [this, lookup, edit](db::Field *, const QString &text) {
        TDataSetQm *row = lookup->SQLDataSet;
        // The name is taken only when a code was entered and the lookup has a row for it;
        // otherwise it is cleared, so the former group's name does not stay beside a new code.
        const bool found = !text.isEmpty() && row && row->Active() && !row->IsEmpty();
        EditRow(*SqlMaster);
        // The production receipt keeps the code alone.
        if (db::Field *name = SqlMaster->FindField(QStringLiteral("WorkGroupName"))) {
            // The group's name in the work groups' row.
            fields::Text groupName{"ItemName"};
            // The handle is bound only when there is a row; its text is read below under the same
            // condition.
            if (found)
                groupName.bind(*row);
            name->setValue(db::Variant(found ? groupName.text() : QString()));
        }
        // The lock is set again after each choice, so the group can be changed only while the bill
        // has no lines.
        LockWhileLines({edit});
    };
}

void TMaterialBill::UseProcessLookups(bool allowEmpty)
{
    static const kit::LookupRow<TMaterialBill> rows[] = {
        {"QmSelectWorkCenter", &TMaterialBill::QmSelectWorkCenter, "Item_WorkCenter", "Itembh", "ItemName", "Item_WorkCenter", "WorkCenterBh"},
        {"QmSelectWorkProc", &TMaterialBill::QmSelectWorkProc, "Item_WorkProc", "Itembh", "ItemName", "Item_WorkProc", "WorkProcBh",
         nullptr, kit::MultiSelect},
    };
    // This must run first, since the lines below use the lookup boxes it sets up.
    kit::Lookups<TMaterialBill>(*this, rows);
    QmSelectWorkProc->IsValidEmptyValue = allowEmpty;
    // For both boxes the name column follows the chosen code, while allowEmpty above applies to
    // the process box alone.
    for (auto [box, name] : {std::pair{QmSelectWorkProc, "WorkProcName"}, std::pair{QmSelectWorkCenter, "WorkCenterName"}}) {
        box->setFocusControl(DBGridQm1);
        LinkNameOnChoice(*box, box->SourceDb, QLatin1String(name));
    }
}

void TMaterialBill::LinkRagToLine()
{
    const CommonRow rag = bound(*SqlRag);
    // The colour/size row takes the line's source bill number, but its LinkGuid is set to NULL,
    // which clears any link it had. The row must be open for writing when this is called.
    rag.LinkBillNo.set(bound(*SqlDetail).LinkBillNo.text());
    rag.LinkGuid.setValue(db::Variant());
}

void TMaterialBill::EditRow(TDataSetQm &rows)
{
    // A row already in edit or insert is left alone, so this can be called before any write
    // without disturbing unsaved values.
    if (rows.State() == db::DataSetState::Browse)
        rows.Edit();
}
