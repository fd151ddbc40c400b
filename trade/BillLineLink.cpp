/*
 * Turns rows picked in a selection dialog into new bill lines, driven by the table in a Link.
 * ChooseRows yields the dialog, Chosen the bookmarks of its marked rows, and AppendLines walks
 * those bookmarks, moving the rows' cursor while it appends to the bill's SqlDetail. Within a line
 * the order matters: keys, goods, values, measures, price, quantity, then the link's own finish.
 * Colour and size rows are linked in two steps: NewRagRow leaves LinkGuid null, and FindRagSource
 * fills it from the source.
 */
#include "trade/BillLineLink.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectDataFr.h"
#include "core/QmSession.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsData.h"
#include "documents/QmBillBaseFx.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QTimer>

#include <QCheckBox>

namespace billlink {

namespace {

const db::Field *rowField(const db::DataSet &row, const char *name)
{
    return row.FindField(QLatin1String(name));
}

// A column missing on either side, or a read-only target, is passed over without an error, so one
// table can serve selections with differing columns.
void copy(const db::DataSet &row, db::DataSet &line, const Copy &c)
{
    const db::Field *from = rowField(row, c.from);
    db::Field *to = line.FindField(QLatin1String(c.to ? c.to : c.from));
    if (!from || !to || to->readOnly())
        return;
    // An unchanged value would run the line's change rules for nothing
    // (the tax rate re-prices the line).
    if (to->value() == from->value())
        return;
    to->setValue(from->value());
}

}  // namespace

bool AnyLineHolds(db::DataSet &clone, const char *field, const QString &value)
{
    // An empty value never counts as held, nor does anything in a closed clone. Testing for the
    // field here also keeps FieldByName below from being asked for an absent column.
    if (value.isEmpty() || !clone.Active() || !clone.FindField(QLatin1String(field)))
        return false;
    for (clone.First(); !clone.Eof(); clone.Next())
        if (clone.FieldByName(QLatin1String(field)).asString().compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TakeHeader(db::DataSet &header, const db::DataSet &row, bool noLines, std::initializer_list<const char *> always,
                std::initializer_list<const char *> contact)
{
    if (row.IsEmpty())
        return;
    if (header.State() == db::DataSetState::Browse)
        header.Edit();
    // Only an empty header field takes a value, and only a non-empty one, so earlier input is
    // kept: a field holding A stays A when the row offers B.
    auto fill = [&](const char *field) {
        db::Field *f = header.FindField(QLatin1String(field));
        const db::Field *r = row.FindField(QLatin1String(field));
        if (f && r && f->asString().isEmpty() && !r->asString().isEmpty())
            f->setValue(r->value());
    };
    for (const char *f : always)
        fill(f);
    if (noLines)
        for (const char *f : contact)
            fill(f);
}

std::vector<db::Bookmark> Chosen(TSelectForm &dialog)
{
    // Marking comes before the marks are read, or a dialog with only a current row would give an
    // empty list.
    dialog.MarkCurrentWhenNoneMarked();
    return dialog.DBGridQm1->marks();
}

TSelectForm *ChooseRows(QObject *button, const Link &link, const QString &condition)
{
    TSelectForm *dialog = SelectDataChosen(button, QLatin1String(link.dataSet), condition, true);
    // The cursor goes back to the lines the rows become, not to whichever
    // control of the bill comes first.
    if (auto *w = qobject_cast<QWidget *>(button))
        if (QWidget *form = w->window())
            if (auto *lines = form->findChild<QWidget *>(QStringLiteral("DBGridQm1")); lines && lines->isVisible()) {
                lines->setFocus(Qt::OtherFocusReason);
                // Again once the bill is active again: its activation gives
                // the focus back to the control it had before the dialog.
                QTimer::singleShot(0, lines, [lines] { lines->setFocus(Qt::OtherFocusReason); });
            }
    // Still nullptr after a cancel, so a caller has to check it; the focus code above runs either
    // way.
    return dialog;
}

int AppendLines(TQmBillBase &bill, db::DataSet &rows, const std::vector<db::Bookmark> &chosen, const Link &link,
                bool noQuantity)
{
    TDataSetQm &lines = *bill.SqlDetail;
    TDataSetQm &header = *bill.SqlMaster;
    const bool useNoFromLine = bill.Session().OptionBool(QStringLiteral("QmBillAllowSameUseno"));
    const bool returnFlag = link.returnFlagOption && bill.Session().OptionBool(QLatin1String(link.returnFlagOption));
    // The columns every linked family's lines, sources and headers have.
    fields::Text sourceGoods{"Hpbh"}, sourceUnit{"HpUnitName"}, lineGoods{"Hpbh"}, headerUseNo{"UseNo"};
    fields::Int taxType{"TaxType"};
    fields::bindAll(rows, std::tie(sourceGoods, sourceUnit));
    lineGoods.bind(lines);
    fields::bindAll(header, std::tie(headerUseNo, taxType));
    int appended = 0;
    for (const db::Bookmark &mark : chosen) {
        if (!rows.BookmarkValid(mark))
            continue;
        rows.GotoBookmark(mark);
        // Tested before Append, so a skipped row leaves no empty line behind and is not counted.
        if (link.skip && link.skip(rows))
            continue;
        lines.Append();
        for (const Copy &c : link.keys)
            copy(rows, lines, c);
        // The goods row is read anew, so the line gets the goods' defaults.
        bill.Engine().CurrentGoods->Close();
        {
            const db::ControlsDisabler quiet(lines);
            bill.QmSelectBoxDetailSetHpbh(*lineGoods, sourceGoods.text(), sourceUnit.text());
        }
        for (const Copy &c : link.values) {
            if (noQuantity && qstrcmp(c.from, "S_SLText") == 0)
                continue;
            copy(rows, lines, c);
        }
        if (link.measures) {
            const TQmAppSettings &s = bill.Session().App;
            CopyLineMeasures(rows, lines, s.PiBillAreaType, s.PIBillVolumeType, s.PiBillWeightType);
        }
        if (link.secondUnit && bill.Features().FCalcUnitEx)
            copy(rows, lines, {"S_SLEx"});
        // A bill that counts tax outside the price takes the tax-included price.
        const bool taxOutside = taxType.integer() == 3;
        // TaxType 3 copies the row's D_DJTax to the line's D_DJTax; another value, such as 1,
        // copies D_DJ to D_DJ.
        if (link.takesPrice)
            copy(rows, lines, {taxOutside ? "D_DJTax" : "D_DJ"});
        copy(rows, lines, {"ZK"});
        CopyNumberedFields(rows, QLatin1String(link.memoFrom), lines, QLatin1String(link.memoTo));
        if (returnFlag)
            if (db::Field *f = lines.FindField(QStringLiteral("IsReOrder")))
                f->setValue(1);
        // Goods kept in colours and sizes take their quantities through
        // their colour/size rows, serial goods through their serials.
        const db::Field *serial = bill.Engine().CurrentGoods->FindField(QStringLiteral("ISSil"));
        const db::Field *kind = lines.FindField(QStringLiteral("BarcodeType"));
        // A line of BarcodeType 9 whose row has 6 open gets 6 here, while one of BarcodeType 1, or
        // with ISSil set, is left alone.
        if (!noQuantity && !(serial && serial->asBoolean()) && kind && kind->asInteger() == 9)
            lines.FieldByName(QLatin1String(link.quantityField)).setValue(link.openQuantity(rows));
        if (link.finish)
            link.finish(rows, lines, noQuantity);
        if (useNoFromLine && link.useNoField) {
            // Read from the line after finish, so a number written there counts too. The first
            // non-empty one wins: lines with A1 and then B2 leave A1 in the header, and a UseNo
            // already there stays.
            const QString useNo = lines.GetFieldValue(QLatin1String(link.useNoField)).toString();
            if (!useNo.isEmpty() && headerUseNo.isEmpty()) {
                if (header.State() == db::DataSetState::Browse)
                    header.Edit();
                headerUseNo.set(useNo);
            }
        }
        ++appended;
    }
    return appended;
}

}  // namespace billlink

namespace billlink {

// LinkOrderMxID is filled only when the key is JHOrderID; with another key it is left as it is.
// The null LinkGuid marks the row as not yet matched, which is the state FindRagSource looks for.
void NewRagRow(TQmBillBase &bill, const char *noField, const char *keyField)
{
    TDataSetQm &rag = *bill.SqlRag;
    if (db::Field *f = rag.FindField(QStringLiteral("LinkBillNo")))
        f->setValue(bill.SqlDetail->GetFieldValue(QLatin1String(noField)));
    if (db::Field *f = rag.FindField(QStringLiteral("LinkOrderMxID")); f && qstrcmp(keyField, "JHOrderID") == 0)
        f->setValue(bill.SqlDetail->GetFieldValue(QLatin1String(keyField)));
    if (db::Field *f = rag.FindField(QStringLiteral("LinkGuid")))
        f->setValue(db::Variant());
}

void FindRagSource(TQmBillBase &bill, const char *sql, const char *keyField)
{
    TDataSetQm &rag = *bill.SqlRag;
    db::Field *link = rag.FindField(QStringLiteral("LinkGuid"));
    const db::Field *no = rag.FindField(QStringLiteral("LinkBillNo"));
    // A row that already has its LinkGuid is not searched again, and one that names no source bill
    // has nothing to search by.
    if (!link || !no || !link->isNull() || no->asString().isEmpty() || !bill.RagRowOfLine())
        return;
    TDataSetQm source(nullptr, QStringLiteral("RagSource"));
    // Without a match LinkGuid stays null, so a later call searches again.
    if (bill.FindOneRag(QLatin1String(sql), bill.SqlDetail->GetFieldValue(QLatin1String(keyField)), source)) {
        fields::Guid found{"IdenGuid"};
        found.bind(source);
        link->setValue(found.value());
    }
}

}  // namespace billlink
