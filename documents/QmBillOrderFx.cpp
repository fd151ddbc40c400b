/*
 * Adds to the stock bill what orders need: open quantities per line, a finished flag on the
 * header, and its display in title, grid and browse filter. Field names come in as parameters, so
 * each kind of order can supply its own ordered and done columns. ComputeRunEnd derives RunEnd
 * from the lines through AnyLineOpen; ShowRunState, the browse grid colours and RunStateCondition
 * then work from the stored flag, so it has to be recomputed after done quantities change. SetupUi
 * must run before ShowRunState, which uses the label created there.
 */
#include "documents/QmBillOrderFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillEvent.h"
#include "platform/db/FieldHandle.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/MessageBox.h"

#include <QBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// An order's run state on its header.
struct OrderState
{
    fields::Flag RunEnd{"RunEnd"};
    fields::Flag runcancel{"runcancel"};

    // The methods build a fresh object each time they look at the header, so no handle is kept
    // across a reopening of the dataset.
    explicit OrderState(const db::DataSet &header) { fields::bindAll(header, std::tie(RunEnd, runcancel)); }
};

}  // namespace

TQmBillOrder::TQmBillOrder(QWidget *owner) : TQmBillStock(owner)
{
}

void TQmBillOrder::SetupUi()
{
    TQmBillStock::SetupUi();
    // The text is only a start value; ShowRunState sets text, colour and visibility together.
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("执行完毕"));
}

// Copies header values into the current line, skipping a pair when either side lacks the field. It
// does not call Edit, so the line must already be in insert or edit state.
void TQmBillOrder::TakeOrderDefaults()
{
    for (auto [line, header] : {std::pair{"EndDate", "EndDate"}, std::pair{"MxRunCancel", "runcancel"}})
        if (db::Field *f = SqlDetail->FindField(QLatin1String(line)); f && SqlMaster->FindField(QLatin1String(header)))
            f->setValue(SqlMaster->GetFieldValue(QLatin1String(header)));
    TakeHeaderDiscount();
}

// Stores ordered minus done as the open quantity, and does nothing if one of the three fields is
// missing.
void TQmBillOrder::KeepOpen(db::DataSet &data, const char *open, const char *ordered, const char *done)
{
    db::Field *o = data.FindField(QLatin1String(open));
    const db::Field *q = data.FindField(QLatin1String(ordered));
    const db::Field *d = data.FindField(QLatin1String(done));
    if (!o || !q || !d)
        return;
    // Ordered 10 and done 3.5 leave 6.5; done 12 leaves 0, because over-delivery never makes the
    // open quantity negative. Rounding to 4 places removes floating-point residue.
    const double v = std::max(0.0, RoundDec(q->asFloat() - d->asFloat(), 4));
    // An unchanged value is not written, so the record is not touched without need.
    if (o->asFloat() != v)
        o->setValue(v);
}

// Applies only to lines whose BarcodeType is 9, and keeps the base quantity and the unit quantity
// in step.
void TQmBillOrder::KeepLineOpen(const char *open, const char *done)
{
    const db::Field *kind = SqlDetail->FindField(QStringLiteral("BarcodeType"));
    if (!kind || kind->asInteger() != 9)
        return;
    KeepOpen(*SqlDetail, open, "S_SL", done);
    // The joined names need named variables: constData points into them and must stay valid during
    // the call.
    const QByteArray openUnit = QByteArray(open) + "Unit", doneUnit = QByteArray(done) + "Unit";
    KeepOpen(*SqlDetail, openUnit.constData(), "S_SLUnit", doneUnit.constData());
}

// A line marked MxRunEnd counts as closed even if goods are outstanding. Without that column the
// quantities alone decide, so 10 ordered and 10 done is closed.
bool TQmBillOrder::AnyLineOpen(const char *qty, const char *done) const
{
    return AnyLine([qty, done](const db::DataSet &l) {
        const db::Field *closed = l.FindField(QStringLiteral("MxRunEnd"));
        return !(closed && closed->asBoolean())
               && l.FieldByName(QLatin1String(qty)).asFloat() > l.FieldByName(QLatin1String(done)).asFloat();
    });
}

void TQmBillOrder::ComputeRunEnd(const char *qty, const char *done)
{
    const bool runEnd = !AnyLineOpen(qty, done);
    const OrderState state(*SqlMaster);
    if (state.RunEnd.value().toBool() != runEnd) {
        // The header may already be in edit with other changes, so Edit is called only from browse
        // state.
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        state.RunEnd.set(runEnd);
    }
    // This also posts header changes that were pending before the call, even when RunEnd itself
    // stays the same.
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
}

void TQmBillOrder::ShowRunState(bool editPageOnly)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty()) {
        QmLabelStateEx->hide();
        return;
    }
    const OrderState state(*SqlMaster);
    const bool paused = state.runcancel.value().toBool();
    const bool done = state.RunEnd.value().toBool();
    // A paused order shows as paused even if it is also finished; the grid colours below decide
    // the other way round.
    QmLabelStateEx->setText(GetLangText(paused ? QStringLiteral("QmBillData_RunCancel") : QStringLiteral("QmBillData_Runend")));
    QmLabelStateEx->setStyleSheet(paused ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    QmLabelStateEx->setVisible((paused || done) && (!editPageOnly || EditPageActive()));
}

void TQmBillOrder::UseOrderStates()
{
    // Texts and values pair up by position, so both lists must change together. RunStateCondition
    // handles 21 and 22 and must know the same numbers.
    SetComboPickList(DBComboBoxAuditing, QStringLiteral("<全部>;未审核单据;未复审单据;已审核单据;已作废单据;未完成订单;已完成订单"),
                     QStringLiteral("-1;0;2;1;5;21;22"));
}

QString TQmBillOrder::RunStateCondition(QObject *Sender, const QString &where, const char *table) const
{
    if (!BrowseNarrowed(Sender))
        return where;
    const QString t = QLatin1String(table);
    switch (DBComboBoxAuditing->Value().toInt()) {
    // Paused orders are left out of the unfinished list, while the finished list does not look at
    // RunCancel. For a table T this adds (T.RunEnd=0 and T.RunCancel=0) to the condition.
    case 21:
        return AddWithSep(where, QStringLiteral("(%1.RunEnd=0 and %1.RunCancel=0)").arg(t), QStringLiteral(" and "));
    case 22:
        return AddWithSep(where, t + QStringLiteral(".RunEnd=1"), QStringLiteral(" and "));
    default:
        return where;
    }
}

void TQmBillOrder::LockExecutedPartner(const char *done)
{
    const bool executed = AnyLine([done](const db::DataSet &l) { return l.FieldByName(QLatin1String(done)).asFloat() != 0; });
    const QString hint = executed ? GetLangText(QStringLiteral("BillJHOrder_jhsl")) : QString();
    // The lock follows the hint, so the language text has to be non-empty to take effect. A
    // read-only bill stays locked either way, and the field opens again once no line has a done
    // quantity.
    DBEditItembh->setReadOnly(!hint.isEmpty() || QmEvent->QmReadOnly);
    DBEditItembh->setToolTip(hint);
}

void TQmBillOrder::MarkSalesLine(grid::CellParams &params, const char *costField, bool costByUnit, const char *doneUnit)
{
    // While controls are disabled a bulk pass is moving the cursor, and the values read would
    // belong to some other line.
    if (!SqlDetail->Active() || SqlDetail->ControlsDisabled() || SqlDetail->IsEmpty())
        return;
    // Colours the framework gave a cell stay.
    if (params.background.isValid() && params.background != QColor(Qt::white))
        return;
    auto num = [this](const char *f) { return SqlDetail->GetFieldValue(QLatin1String(f)).toDouble(); };
    const double price = num("D_DJ");
    double cost = SqlDetail->FindField(QLatin1String(costField)) ? num(costField) : 0;
    // Brings a cost per base unit to the line's unit: cost 5 at a rate of 12 gives 60, so a price
    // of 50 is marked. A cost of zero gives no warning.
    if (costByUnit)
        cost *= num("HpUnitRate");
    if (m_priceWarnCost && cost > 0 && price < cost)
        params.background = Qt::yellow;
    else if (m_priceWarn && num("D_SJDN") > 0 && price < num("D_SJDN"))
        params.background = Qt::yellow;
    // A new line has zero in both quantities and would turn green at once, hence the insert check.
    if (SqlDetail->State() != db::DataSetState::Insert && num("S_SLUnit") <= num(doneUnit))
        params.fontColor = Qt::darkGreen;
}

void TQmBillOrder::DBGridQm2GetCellParams(int Column, db::Field *Field, grid::CellParams &Params)
{
    // The base goes first so that the run state has the last word on the font colour.
    TQmBillStock::DBGridQm2GetCellParams(Column, Field, Params);
    const OrderState state(*SqlMaster);
    if (state.RunEnd.value().toBool())
        Params.fontColor = Qt::darkGreen;
    else if (state.runcancel.value().toBool())
        Params.fontColor = Qt::red;
}

void TQmBillOrder::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    if (grid::GridColumn *c = LineColumn(QStringLiteral("D_DJGGXH")))
        c->alignment = Qt::AlignRight | Qt::AlignVCenter;
}

void TQmBillOrder::ApplyDiscountToLines(double zk, bool ask)
{
    // Happens before the question, so a pending line edit is saved even if the user then declines.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    if (ask && LineColumn(QStringLiteral("ZK"))
        && MsgBoxFmt(QStringLiteral("本单所有折扣为：%s，是否继续？"), {FloatToStr(zk)}, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
        return;
    {
        // The inner block ends before the sum event, so the controls are live again when totals
        // refresh. The event fires once for the whole pass, and the cursor ends on the first line.
        const db::ControlsDisabler quiet(*SqlDetail);
        fields::Num discount{"ZK"};
        discount.bind(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
            // Lines with StopZK set keep the discount they have.
            if (const db::Field *stop = SqlDetail->FindField(QStringLiteral("StopZK")); stop && stop->asBoolean())
                continue;
            SqlDetail->Edit();
            discount.set(zk);
            SqlDetail->Post();
        }
    }
    TQmBillEvent::Fire(BillEvent->OnBillMasterSum, nullptr);
    SqlDetail->First();
}

void TQmBillOrder::ApplyToLines(const char *field, const db::Variant &value)
{
    // A closed detail set or a missing field makes this a silent no-op, so callers need not check
    // the bill's layout.
    if (SqlDetail->Active() && SqlDetail->FindField(QLatin1String(field)))
        FieldReplValue(*SqlDetail, QLatin1String(field), value, false);
}
