#include "trade/BillAccAdjFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "documents/QmBillTotals.h"
#include "documents/WindowKit.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"

#include <QLabel>

namespace {

using X = TBillAccAdjFx;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelDueSum", "已欠款", plain<QLabel>, "DBEditDueSum", into<&X::DBEditDueSum>, "j_duesum", 1, 100, kit::Display},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelJESUM", "调帐金额", plain<QLabel>, "DBEditJESUM", into<&X::DBEditJESUM>, "J_JESUM", 0, 90, kit::Display | kit::Bold},
    {"QmLabelJEFK", "结算金额", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "J_JEFK", 0, 90, kit::Display},
    {"QmLabelJELosSUM", "优惠金额", plain<QLabel>, "DBEditJELosSUM", into<&X::DBEditJELosSUM>, "J_JELosSUM", 0, 90,
     kit::Display},
    {"QmLabelJEWF", "未结金额", plain<QLabel>, "DBEditJEWF", into<&X::DBEditJEWF>, "J_JEWF", 0, 90, kit::Display},
};


}  // namespace

TBillAccAdjFx::TBillAccAdjFx(QWidget *owner) : TQmBillStock(owner), SqlAdjType(new TDataSetQm(this, QStringLiteral("SqlAdjType")))
{
    // Its totals handler keeps none of the base's: the header does not follow a typed line.
    setProperty("HeaderKeepsNoLineTotals", true);
    // A line given up drops back out of the total it joined as it was typed.
    connect(DataSourceQm2.get(), &db::DataSource::stateChanged, this, [this] {
        const db::DataSetState header = SqlMaster->State();
        if (SqlDetail->State() == db::DataSetState::Browse
            && (header == db::DataSetState::Edit || header == db::DataSetState::Insert))
            BillEventBillMasterSum(nullptr);
    });
}

void TBillAccAdjFx::SetupUi()
{
    TQmBillStock::SetupUi();
    const TAdjSide &side = Side();
    UseBillTables(QLatin1String(side.alias), side.partner, false);
    SqlRag->setQmAlias(QString());
    QmDeltailPickField = QStringLiteral("ItemName");
    if (side.partnerCaption)
        QmLabelItembh->setText(QString::fromUtf8(side.partnerCaption));
    if (QmLabelCkmc)
        QmLabelCkmc->setText(QStringLiteral("分支仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter});
    QmLabelStateEx = AddTitleLabel("QmLabelStateEx", QStringLiteral("已结算"));
}

void TBillAccAdjFx::FormCreate(QObject *Sender)
{
    SqlAdjType->SetCommandText(QStringLiteral("Select * From item_accadjType where itemType in (%1)")
                                   .arg(QLatin1String(Side().kinds)));
    TQmBillStock::FormCreate(Sender);
}

void TBillAccAdjFx::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    grid::GridColumn *c = LineColumn(QStringLiteral("ItemName"));
    if (!c)
        return;
    if (SqlAdjType->Active())
        SqlAdjType->Close();
    SqlAdjType->Open();
    QStringList names;
    // An adjustment type's name.
    fields::Text typeName{"ItemName"};
    typeName.bind(*SqlAdjType);
    for (SqlAdjType->First(); !SqlAdjType->Eof(); SqlAdjType->Next())
        names << typeName.text();
    c->pickList = names;
    c->keyList = names;
    c->dropDownRows = 14;
    DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("ItemName")));
}

// An adjustment lowers what is owed as readily as it raises it.
void TBillAccAdjFx::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
}

void TBillAccAdjFx::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    LineAmount.bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    AcceptMinusSign(*SqlDetail, {"J_JE"});
}

// The amount is what the user types: no line calculation runs. The total
// under the lines follows it as it is typed, not once the line is left.
void TBillAccAdjFx::SqlDetailFieldChange(db::Field &Sender)
{
    if (LineAmount.is(Sender))
        BillEventBillMasterSum(nullptr);
}

// The adjusted total and what of it is still open; the base's totals do not run.
void TBillAccAdjFx::BillEventBillMasterSum(QObject *)
{
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // The line being typed counts with the amount it shows.
    const double total = billtotals::LineTotal(Engine(), LineAmount.name());
    Head.J_JESUM.set(total);
    Head.J_JEWF.set(SqlMaster->RoundField(Head.J_JEWF.name(), total - fields::num(Head.J_JELosSUM) - fields::num(Head.J_JEFK)));
}

// "已结算": a positive adjustment with nothing left open.
void TBillAccAdjFx::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    if (QmLabelStateEx && SqlMaster->Active())
        QmLabelStateEx->setVisible(!SqlMaster->IsEmpty() && fields::num(*SqlMaster, "J_JESUM") > 0
                                   && qAbs(fields::num(*SqlMaster, "J_JEWF")) < 0.005);
}
