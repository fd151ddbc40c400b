/*
 * Ties the rules of a bill to whichever columns its datasets have. BindLineEvents looks up the
 * line fields and then hooks handlers onto those that drive the calculation, so it must run again
 * when the field objects change. BindBillLineTextHandlers needs no engine: it takes a line dataset
 * and sets how its fields show and accept text. A column the bill lacks is a null pointer, tested
 * before use.
 */
#include "documents/QmBillEngine.h"

#include "core/QmFieldSetup.h"

#include "components/grid/DBGridEx.h"
#include "core/QmDataSetFx.h"
#include "core/QmEventFx.h"

void BillLineFields::Bind(const db::DataSet &lines)
{
// The # operator turns the member name into the column name, so HpLen gets FindField("HpLen") and
// one list entry both declares and binds.
#define LARK_BIND_FIELD(name) name = lines.FindField(QStringLiteral(#name));
    LARK_BILL_LINE_FIELDS(LARK_BIND_FIELD)
#undef LARK_BIND_FIELD
    Rate = HpUnitRate ? HpUnitRate : UnitRate;
}

TQmBillEngine::TQmBillEngine(TDataSetQm &master, TDataSetQm &detail) : Master(master), Detail(detail) {}

void TQmBillEngine::BindLineEvents()
{
    m_line.Bind(Detail);
    Detail.SetFieldDefaultEvent(QStringLiteral("Ckbh"), true);
    // Hooked by its own name because Rate may be HpUnitRate or UnitRate; it is known only after
    // the Bind above.
    if (m_line.Rate)
        Detail.SetFieldDefaultEvent(m_line.Rate->fieldName(), false);
    for (const char *name : {"S_SLUnit", "S_SL", "S_SLEx", "S_Pie", "S_CheckQty", "HpLen", "HpWidth", "HpArea",
                             "HpVolume", "HpWeight", "R_SLArea", "R_SLVolume", "R_SLWeight", "HpModule", "R_SLModule",
                             "D_DJ", "D_DJZK", "D_DJTax", "D_COST_PRICE", "TaxRate", "J_JE", "J_JEZK", "ZK",
                             "J_JEFee01", "J_JEFee02", "SCDate", "Scpc"})
        Detail.SetFieldDefaultEvent(QLatin1String(name), false);
    Detail.SetFieldDefaultEvent(QStringLiteral("Gifts"), true);
}

int TQmBillEngine::TaxType() const
{
    if (!Features.FCalcTax)
        return 0;
    const db::Field *f = Master.FindField(QStringLiteral("TaxType"));
    return f ? f->asInteger() : 0;
}

namespace {

// The bare name of a stored path ("Files/{guid}/offer.pdf" -> "offer.pdf").
QString bareFileName(const QString &path)
{
    // The later of the two separators wins: "a/b\c.txt" gives 1 and 3, so the name is "c.txt".
    // Without either, both are -1 and the path is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return cut < 0 ? path : path.mid(cut + 1);
}

// The cell of a line grid that the user works in shows (and edits) the
// whole stored path.
bool inFocusedGridCell(const TQmEvent &events, const db::Field &field)
{
    return ActiveDBGrid() && events.EditStateOf(field, TFieldEditTest::PriceOrKey) == TFieldEditState::Editing;
}

TQmEvent &lineEvents(TQmEvent *events)
{
    // Static because the handlers keep its address after the binding call returns.
    static TQmEvent fallback;
    return events ? *events : fallback;
}

}  // namespace

void BindBillLineTextHandlers(db::DataSet &lines, bool acceptMinus, bool packQty, TQmEvent *events)
{
    // The lambdas capture this pointer, so a component passed in must outlive the handlers.
    TQmEvent *ev = &lineEvents(events);
    auto field = [&lines](const char *name) { return lines.FindField(QLatin1String(name)); };
    if (acceptMinus)
        AcceptMinusSign(lines, {"S_SLUnit", "S_SL", "S_SLEx"});
    if (packQty)
        if (db::Field *f = field("S_SLUnit"))
            f->OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextPackSlField(s, t, d); };
    for (const char *name : {"S_SLText", "HpLen", "HpWidth"})
        if (db::Field *f = field(name))
            f->OnSetText = [ev](db::Field &s, const QString &t) { ev->SetTextNumericField(s, t); };
    if (db::Field *f = field("J_JEML"))
        f->OnGetText = [ev](db::Field &s, QString &t, bool d) { ev->GetTextJ_JEMLField(s, t, d); };
    if (db::Field *f = field("Scpc"))
        f->OnGetText = [](db::Field &s, QString &t, bool d) { t = s.isNull() ? QString() : FieldPlainText(s, d); };
    if (db::Field *f = field("LinkFileName"))
        f->OnGetText = [ev](db::Field &s, QString &t, bool d) {
            const QString path = FieldPlainText(s, d);
            // No set-text handler is installed here, so the editor must hold the full path; a bare
            // name shown there could be stored over it.
            t = inFocusedGridCell(*ev, s) ? path : bareFileName(path);
        };
}
