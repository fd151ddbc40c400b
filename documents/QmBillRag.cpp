// The colour/size rows of a bill: what a new row takes from its line and
// the names that follow its colour and size codes.
#include "core/QmDataSetFx.h"
#include "core/SharedLists.h"
#include "documents/QmBillBaseFx.h"
#include "platform/db/FieldHandle.h"

namespace {

// The colour/size row's columns these rules name, and the header's and the
// line's they take from.
struct RagColumns
{
    fields::Flag ISOK{"ISOK"};
    fields::Guid BillMxGuid{"BillMxGuid"};
    fields::Guid IdenGuid{"IdenGuid"};
    fields::Text ColorBh{"ColorBh"};
    fields::Text SizeBh{"SizeBh"};

    explicit RagColumns(const db::DataSet &ds) { fields::bindAll(ds, std::tie(ISOK, BillMxGuid, IdenGuid, ColorBh, SizeBh)); }
};

}  // namespace

void TQmBillBase::SqlRagNewRecord(db::DataSet &)
{
    // The line is posted first, so that the new row belongs to a line that already stands in the
    // bill.
    if (SqlDetail->State() == db::DataSetState::Insert)
        SqlDetail->Post();
    // The flag is copied only when the row and the header both have an ISOK column.
    if (m_engine->Features.FCalcIsOk)
        if (const RagColumns row(*SqlRag), header(*SqlMaster); row.ISOK && header.ISOK)
            row.ISOK.set(header.ISOK.flag());
    // Copied where both sides have the column, since forms differ in what their lines and
    // colour/size rows carry.
    for (const char *name : {"Hpbh", "Ckbh"})
        if (db::Field *f = SqlRag->FindField(QLatin1String(name)); f && SqlDetail->FindField(QLatin1String(name)))
            f->setValue(SqlDetail->GetFieldValue(QLatin1String(name)));
}

// Hooks the change handler to the two code fields; a dataset without one of them is simply not
// hooked for it.
void TQmBillBase::SqlRagAfterOpen(db::DataSet &)
{
    for (const char *name : {"ColorBh", "SizeBh"})
        if (db::Field *f = SqlRag->FindField(QLatin1String(name)))
            f->OnChange = [this](db::Field &field) { SqlRagFieldChange(field); };
}

void TQmBillBase::SqlRagFieldChange(db::Field &Sender)
{
    const bool color = Sender.fieldName().compare(QLatin1String("ColorBh"), Qt::CaseInsensitive) == 0;
    // Forms bind other fields of the row here too (a quantity per batch).
    if (!color && Sender.fieldName().compare(QLatin1String("SizeBh"), Qt::CaseInsensitive) != 0)
        return;
    TDataSetQm *list = color ? TSharedLists().ColorGroups() : TSharedLists().SizeGroups();
    if (!list || !list->Active())
        return;
    // The group comes from the line, not from the colour/size row; a line without the group column
    // searches with an empty group.
    const QString group = SqlDetail->FindField(color ? QStringLiteral("ColorGroup") : QStringLiteral("SizeGroup"))
                              ? SqlDetail->GetFieldValue(color ? QStringLiteral("ColorGroup") : QStringLiteral("SizeGroup")).toString()
                              : QString();
    const QString groupField = color ? QStringLiteral("ColorGroupName") : QStringLiteral("SizeGroupName");
    // Group and code are matched together, so a code that occurs in several groups takes its names
    // from the line's own group. If nothing matches, nothing is copied.
    if (list->Locate(groupField + u';' + Sender.fieldName(), {db::Variant(group), Sender.value()}))
        bill::copyLinkedFields(*SqlRag,
                               color ? QStringLiteral("Item_ColorGroupMx.*;vItem_ColorGroupMx.*;HPColorGroupEx.*")
                                     : QStringLiteral("Item_SizeGroupMx.*;vItem_SizeGroupMx.*;HPSizeGroupEx.*"),
                               *list);
}

void TQmBillBase::SqlRagAfterPost(db::DataSet &) {}

void TQmBillBase::SqlRagCrossAfterScroll(db::DataSet &) {}

// A row belongs to the current line when its BillMxGuid equals the line's IdenGuid; case is
// ignored, as the same GUID may be written either way.
bool TQmBillBase::RagRowOfLine() const
{
    return RagColumns(*SqlRag).BillMxGuid.value().toString().compare(RagColumns(*SqlDetail).IdenGuid.value().toString(),
                                                                      Qt::CaseInsensitive)
           == 0;
}

// Sql must take its parameters in this order: the key, the colour code, the size code. Without
// Rows the codes come from the current row of SqlRag. True means exactly one match; with none or
// several, Found still holds the result, so callers must test the answer before reading it.
bool TQmBillBase::FindOneRag(const QString &Sql, const db::Variant &Key, TDataSetQm &Found, const db::DataSet *Rows) const
{
    const db::DataSet &row = Rows ? *Rows : *SqlRag;
    const RagColumns columns(row);
    OpenSQL(Sql, {Key.toString(), columns.ColorBh.text(), columns.SizeBh.text()}, &Found);
    return Found.RecordCount() == 1;
}
