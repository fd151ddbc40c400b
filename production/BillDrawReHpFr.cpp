// The material return: drawn lines of tasks and outsourcing orders, plan
// lines, a bill of materials; the automatic batch of a typed article.

#include "production/BillDrawReHpFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "production/GoodsRows.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>

namespace {

using X = TBillDrawReHp;
using kit::into;
using kit::plain;

// A row with into<> puts its widget into the named member, which later code relies on. The group
// name is display only and needs no member.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit16", "退料班组&M", plain<QLabel>, "DBEditQmWorkGroupBh", into<&X::DBEditQmWorkGroupBh>, "WorkGroupBh", 1, 90},
    {"QmLabelWorkGroupName", nullptr, nullptr, "DBEditWorkGroupName", plain<TDBEditQm>, "WorkGroupName", 1, 120, kit::Display},
};

// QmBtnlinkBill is hidden but still needed: the menu action N1 works by clicking it. QmBtn2 is the
// visible way to the same handler.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnlinkBill", "调领料单", into<&X::QmBtnlinkBill>, kit::Hidden},
    {"QmBtn2", "调入生产任务单", into<&X::QmBtn2>},
    {"QmBtnLinkBOM", "导入BOM", into<&X::QmBtnLinkBOM>},
};

const kit::MenuRow<X> kOperations[] = {
    {"N1", "调入生产任务单", &X::N1},
    {"N2", "调入委外加工单", &X::N2},
    {"objectLabelEditQryProjectBillNoTLabelEdit1", "从生产计划单复制", &X::objectLabelEditQryProjectBillNoTLabelEdit1},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
};

}  // namespace

// SQLScpc is created once and owned by the window. It stays closed except while PickBatch runs,
// and its open state doubles as the mark that a pick is under way.
TBillDrawReHp::TBillDrawReHp(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillDrawReHp"));
    setWindowTitle(QStringLiteral("退料单"));
    UseBillTables(QStringLiteral("DrawReHp"), Partner::Supplier, false);
    SQLScpc = new TDataSetQm(this, QStringLiteral("SQLScpc"));
}

void TBillDrawReHp::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("退料仓库&O"));
    QmLabelYwbh->setText(QStringLiteral("退料人&Y"));
    // The tax controls are hidden, not deleted, so the inherited pointers to them stay valid.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                                     .menu = &X::PopupMenuBillOperation, .menuItems = kOperations, .lookups = kLookups});
    UseWorkGroupLookup(QmSelectWorkGroup, DBEditQmWorkGroupBh);
    // Handlers are attached only after kit::Build, because the button and action pointers are null
    // until then.
    QmBtnlinkBill->OnClick = [this](QObject *s) { QmBtnlinkBillClick(s); };
    QmBtn2->OnClick = [this](QObject *s) { QmBtnlinkBillClick(s); };
    QmBtnLinkBOM->OnClick = [this](QObject *s) { ImportBom(s); };
    connect(N1, &QAction::triggered, this, [this] { QmBtnlinkBill->click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(N2); });
    connect(objectLabelEditQryProjectBillNoTLabelEdit1, &QAction::triggered, this,
            [this] { objectLabelEditQryProjectBillNoTLabelEdit1Click(objectLabelEditQryProjectBillNoTLabelEdit1); });
}

void TBillDrawReHp::FormCreate(QObject *Sender)
{
    // Read before the base FormCreate, so the option is already in force for whatever that call
    // sets off.
    PiUseScpcAutoSelect = Session().OptionBool(QStringLiteral("UseScpcAutoSelect"), QString(), false);
    TMaterialBill::FormCreate(Sender);
}

// The group and partner are locked while the bill has lines, since the lines were chosen under
// them. The same lock follows each master sum, because lines come and go between state updates.
void TBillDrawReHp::QmEventUpdateState(QObject *Sender)
{
    TMaterialBill::QmEventUpdateState(Sender);
    LockWhileLines({DBEditQmWorkGroupBh, DBEditItembh});
}

void TBillDrawReHp::BillEventBillMasterSum(QObject *Sender)
{
    TMaterialBill::BillEventBillMasterSum(Sender);
    LockWhileLines({DBEditQmWorkGroupBh, DBEditItembh});
}

// A return is priced at the line's own cost price. The base rule is deliberately not called, so it
// cannot put another price over this one.
void TBillDrawReHp::BillEventBillGetPrice(QObject *)
{
    Lines.D_DJ.setValue(Lines.Cost_Price.value());
}

void TBillDrawReHp::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // The handles are bound before the base handler, so code it sets off can already read Head.
    // SqlDetailAfterOpen keeps the same order for Lines.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillDrawReHp::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
}

// Whether the customer order number may be typed depends on the line, so it is set anew on each
// scroll: read only with a linked order, free without one. The column may be absent from the grid,
// hence the test.
void TBillDrawReHp::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    if (SqlDetail->Active() && LineColumn(Lines.KhOrderBillNo.name()))
        SetLineColumnReadOnly(Lines.KhOrderBillNo.name(), !Lines.LinkOrderGuid.isEmpty());
}

// Offers the task lines of the bill's work group that still have something to return: 10 drawn and
// 4 returned is offered, 10 drawn and 10 returned is not. The group is required because the
// condition is built from it.
void TBillDrawReHp::QmBtnlinkBillClick(QObject *Sender)
{
    const QString group = Head.WorkGroupBh.text();
    if (group.isEmpty())
        RaiseMsg(QStringLiteral("@请先选定退料班组！"));
    ChooseRows(Sender, QStringLiteral("DrawHpSelectPdMachining"),
               QStringLiteral("S_SlDrawRe<S_SlDraw and PDMachining.WorkGroupbh=") + Quoted(group),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeDrawnTaskLines(rows, chosen); });
}

void TBillDrawReHp::TakeDrawnTaskLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // LinkHpGuid holds the key of the source line. A row already on the bill is skipped, so
        // choosing it again leaves the quantity typed there alone.
        if (HasLine("LinkHpGuid", RowText(row, "IdenGuid")))
            return;
        SqlDetail->Append();
        // Each pair names the bill's field first and the source row's field second, so the row's
        // LinkBillNo lands in LinkProjectNo.
        CopyFromRow(row, {{"LinkBillNo", "BillNo"}, {"LinkUseNo", "UseNo"}, {"LinkOrderNo", "LinkOrderNo"},
                          {"LinkOrderUseNo", "LinkOrderUseNo"}, {"LinkProjectNo", "LinkBillNo"}, {"LinkProjectUseNo", "LinkUseNo"},
                          {"KhOrderBillNo", "KhOrderBillNo"}, {"LinkGuid", "BillGuid"}, {"LinkHpGuid", "IdenGuid"}},
                    true);
        // Comes before the quantity, so that anything taking the article may put into S_SL gives
        // way to the 0.
        SetArticleFrom(row);
        // The returned quantity is the user's.
        SetLine("S_SL", 0);
    });
    QmEventUpdateState(this);
}

void TBillDrawReHp::N2Click(QObject *Sender)
{
    if (Head.ItemBh.isEmpty())
        RaiseMsg(QStringLiteral("@请先选定委外领料单位!"));
    ChooseRows(Sender, QStringLiteral("DrawHpSelectCsMachining"), QString(),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeDrawnOutsourcedLines(rows, chosen); });
}

// Unlike the task lines, a row already on the bill is edited in place: its article is filled again
// and its quantity goes back to 0, so a typed quantity has to be entered again.
void TBillDrawReHp::TakeDrawnOutsourcedLines(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        if (FindLine("LinkHpGuid", RowText(row, "IdenGuid")))
            SqlDetail->Edit();
        else
            SqlDetail->Append();
        CopyFromRow(row, {{"LinkBillNo", "BillNo"}, {"LinkGuid", "IdenGuid"}, {"LinkHpGuid", "IdenGuid"}}, true);
        SetArticleFrom(row);
        SetLine("S_SL", 0);
    });
    QmEventUpdateState(this);
}

void TBillDrawReHp::objectLabelEditQryProjectBillNoTLabelEdit1Click(QObject *Sender)
{
    ChooseRows(Sender, QStringLiteral("CsMachiningSelectProject"), QString(),
               [this](TDataSetQm &rows, const Chosen &chosen) {
                   CopyPlanLines(rows, chosen);
                   QmEventUpdateState(this);
               });
}


void TBillDrawReHp::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    TMaterialBill::QmSelectBoxDetailSetTextAfter(Sender, Text);
    // Not while a pick is under way: its own line change comes back here.
    if (PiUseScpcAutoSelect && !SQLScpc->Active())
        PickBatch();
}

// Gives the current line the first stock record, by IdenCol, of its warehouse and article whose
// batch no other line of that article uses. With batches A and B in stock and A on another line,
// the condition gains Scpc <>'A' and the line gets B.
void TBillDrawReHp::PickBatch()
{
    const QString hpbh = Lines.Hpbh.text();
    // The line's own key is kept so that its present batch is not excluded: entering the same
    // article again may pick the same batch.
    const QString self = Lines.IdenGuid.text();
    QString exclude;
    billtables::DrawReHpMx line;
    line.Bind(*SclDetail);
    AnyLine([&](const db::DataSet &) {
        const QString batch = line.Scpc.text();
        if (line.Hpbh.text() == hpbh && !batch.isEmpty() && line.IdenGuid.text() != self)
            exclude = AddWithSep(exclude, QStringLiteral("Scpc <>%1").arg(SQLQuote(batch)), QStringLiteral(" and "));
        return false;
    });
    if (!exclude.isEmpty())
        exclude = QStringLiteral(" and ") + exclude;
    QmSelectBoxDetail->IsMultiAsk = false;
    // Runs on each way out, exceptions included. Closing SQLScpc matters most, since a data set
    // left open would stop later automatic picks. IsMultiAsk is worked out from the option again,
    // not from its earlier value.
    const auto back = qScopeGuard([this] {
        QmSelectBoxDetail->IsMultiAsk = Session().App.PiQmBillMultiHpbhWarn != 1;
        SQLScpc->Close();
    });
    OpenSQL(QStringLiteral("SELECT Top 1 hpbh, scpc, scpc2, scdate, bzdate,s_kcsl, cost_price, j_kcje\r\nFROM Inventory Where s_kcsl <>0 and Ckbh=:Ckbh and Hpbh=:Hpbh")
                + exclude + QStringLiteral(" Order by IdenCol"),
            TVarArray{Lines.Ckbh.value(), hpbh}, SQLScpc);
    // Without a matching stock record the line keeps the batch and quantity it had.
    if (SQLScpc->IsEmpty())
        return;
    EditRow(*SqlDetail);
    const auto batch = goodsrows::bound<goodsrows::Batch>(*SQLScpc);
    Lines.Scpc.set(batch.Scpc.text());
    Lines.Scpc2.set(batch.Scpc2.text());
    // The whole stock of the record is proposed: 25 in stock puts 25 on the line, over any earlier
    // quantity.
    Lines.S_SL.set(batch.S_KCSL.num());
}
