// The material requisition: lines from the open material lines of tasks and
// outsourcing orders, or one bill of materials times a quantity; the work
// group and partner fixed while lines stand; a supplementary requisition
// marks every line.

#include "production/BillDrawHpFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/QmBillEvent.h"
#include "documents/WindowKit.h"

#include <QLabel>

namespace {

using X = TBillDrawHp;
using kit::into;
using kit::plain;

// The work group's name is a display field beside its number, and the addition mark carries its
// caption on the check box itself, so neither row has a label. The two controls kept as members
// are used later: the group edit is locked while lines stand, and the check box picks the filter
// of the link buttons.
const kit::FieldRow<X> kHeader[] = {
    {"LabelEdit16", "领料班组&M", plain<QLabel>, "DBEditQmWorkGroupBh", into<&X::DBEditQmWorkGroupBh>, "WorkGroupBh", 1, 90},
    {"QmLabelWorkGroupName", nullptr, nullptr, "DBEditWorkGroupName", plain<TDBEditQm>, "WorkGroupName", 1, 120, kit::Display},
    {nullptr, "补料", nullptr, "DBCheckBoxIsAddition", into<&X::DBCheckBoxIsAddition>, "IsAddition", 1},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkPDMach", "关联生产任务单", into<&X::QmBtnLinkPDMach>},
    {"QmBtnLinkCSMach", "关联委外加工单", into<&X::QmBtnLinkCSMach>},
    {"QmBtnLinkXSOrder", "关联订单BOM", into<&X::QmBtnLinkXSOrder>},
    {"QmBtnLinkBOM", "导入BOM", into<&X::QmBtnLinkBOM>},
};

// Two copies the operation menu names and has never carried out: the
// requisition takes task and outsourcing lines by its link buttons.
const kit::MenuRow<X> kOperations[] = {
    {"N3", "从生产计划单复制"},
    {"N5", "从委外入仓单复制"},
};

const kit::LookupRow<X> kLookups[] = {
    {"QmSelectWorkGroup", &X::QmSelectWorkGroup, "Item_WorkGroup", "Itembh", "ItemName", "Item_WorkGroup", "WorkGroupBh"},
};

}  // namespace

TBillDrawHp::TBillDrawHp(QWidget *owner) : TMaterialBill(owner)
{
    setObjectName(QStringLiteral("BillDrawHp"));
    setWindowTitle(QStringLiteral("领料单"));
    UseBillTables(QStringLiteral("DrawHp"), Partner::Supplier, false);
}

void TBillDrawHp::SetupUi()
{
    TMaterialBill::SetupUi();
    QmLabelItembh->setText(QStringLiteral("领料单位&G"));
    QmLabelCkmc->setText(QStringLiteral("发料仓库&O"));
    QmLabelDept->setText(QStringLiteral("领料部门"));
    // The tax controls are hidden and not deleted, so the members inherited from the base still
    // point to live widgets.
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelTaxRate, DBEditTaxRate, DBComboBoxTaxType})
        w->hide();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = "PopupMenuBillOperation",
                                     .menu = &X::PopupMenuBillOperation, .menuItems = kOperations, .lookups = kLookups});
    // This and the handlers below need the members that kit::Build has just filled; moved above
    // it, they would work on controls that do not exist yet.
    UseWorkGroupLookup(QmSelectWorkGroup, DBEditQmWorkGroupBh);
    QmBtnLinkPDMach->OnClick = [this](QObject *s) { QmBtnLinkPDMachClick(s); };
    QmBtnLinkCSMach->OnClick = [this](QObject *s) { QmBtnLinkCSMachClick(s); };
    QmBtnLinkXSOrder->OnClick = [this](QObject *s) { QmBtnLinkXSOrderClick(s); };
    QmBtnLinkBOM->OnClick = [this](QObject *s) { QmBtnLinkBOMClick(s); };
    BillEvent->OnBillCheckRag = [this](QObject *s) { BillEventBillCheckRag(s); };
}

void TBillDrawHp::FormCreate(QObject *Sender)
{
    // The stock a requisition takes is checked when it is saved.
    Engine().Features.FCalcKcWar = true;
    PiUseScpcAutoSelect = Session().OptionBool(QStringLiteral("UseScpcAutoSelect"), QString(), false);
    TMaterialBill::FormCreate(Sender);
}

void TBillDrawHp::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    // The columns are bound before the base handler runs, so whatever it sets off can already read
    // them through Head.
    Head.Bind(*SqlMaster);
    TMaterialBill::SqlMasterAfterOpen(DataSet);
}

void TBillDrawHp::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TMaterialBill::SqlDetailAfterOpen(DataSet);
}

void TBillDrawHp::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TMaterialBill::SqlDetailAfterScroll(DataSet);
    // A line that carries a LinkOrderGuid shows that column read-only, while a line without one
    // leaves it open to typing. The state belongs to the column and not to the row, so it is set
    // again on each scroll.
    if (SqlDetail->Active() && LineColumn(Lines.LinkOrderGuid.name()))
        SetLineColumnReadOnly(Lines.LinkOrderGuid.name(), !Lines.LinkOrderGuid.isEmpty());
}

void TBillDrawHp::QmEventUpdateState(QObject *Sender)
{
    TMaterialBill::QmEventUpdateState(Sender);
    // The link buttons choose source lines by this work group and this partner; changing either
    // afterwards would leave lines that were drawn for somebody else.
    LockWhileLines({DBEditQmWorkGroupBh, DBEditItembh});
}

void TBillDrawHp::BillEventBillMasterSum(QObject *Sender)
{
    TMaterialBill::BillEventBillMasterSum(Sender);
    // The state is refreshed after the sums so that the locks on work group and partner follow the
    // lines as they now stand.
    QmEventUpdateState(this);
}

void TBillDrawHp::BillEventBillCheckDetail(QObject *Sender)
{
    TMaterialBill::BillEventBillCheckDetail(Sender);
    // When the sender is not a dataset the cast gives null, and the bill's own detail lines are
    // marked instead.
    auto *lines = dynamic_cast<TDataSetQm *>(Sender);
    markAddition(lines ? *lines : *SqlDetail);
}

void TBillDrawHp::BillEventBillCheckRag(QObject *)
{
    markAddition(*SqlRag);
}

// Every line and colour/size row of a supplementary requisition is one.
void TBillDrawHp::markAddition(TDataSetQm &rows)
{
    // Works on the current row only and in both directions: a row marked earlier loses its mark
    // when the header's is cleared.
    const bool mark = Head.IsAddition.flag();
    // The addition mark the lines and colour/size rows carry as the header does.
    fields::Flag addition{"IsAddition"};
    if (rows.Active())
        addition.bind(rows);
    // The order of the tests matters: the mark is bound only for an open dataset, so it is read
    // last. A row that already agrees with the header is left without being put into edit.
    if (!rows.Active() || rows.IsEmpty() || addition.flag() == mark)
        return;
    EditRow(rows);
    addition.set(mark);
}

void TBillDrawHp::BillEventBillGetPrice(QObject *)
{
    // Materials leave at their cost; no price list applies.
    Lines.D_DJ.setValue(Lines.Cost_Price.value());
}

// The requisition is saved without the batches the save asks of other
// bills; a missing one is only pointed out.
void TBillDrawHp::QmBtnSaveClick(QObject *Sender)
{
    // The base save comes first, so the hint about a batch cannot hold it back.
    TMaterialBill::QmBtnSaveClick(Sender);
    WarnMissingBatch();
}

void TBillDrawHp::QmBtnLinkPDMachClick(QObject *Sender)
{
    // Pending header edits are posted before the group is read from Head; a header already in
    // browse state has nothing to post.
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    const QString group = Head.WorkGroupBh.text();
    if (group.isEmpty())
        RaiseMsg(QStringLiteral("@请先选定退料班组！"));
    // An ordinary requisition offers lines still short of their plan, a supplementary one those
    // already drawn in full. With 100 planned, a line with 60 drawn shows only without the mark,
    // one with 100 or 110 drawn only with it.
    const QString drawn = DBCheckBoxIsAddition->isChecked() ? QStringLiteral("PdMachiningMx.s_slDraw>=PdMachiningMx.s_sl")
                                                            : QStringLiteral("PdMachiningMx.s_slDraw<PdMachiningMx.s_sl");
    const QString where = AddWithSep(AddWithSep(QStringLiteral("PdMachining.IsEndDraw=0 and Runcancel=0"), drawn, QStringLiteral(" and ")),
                                     QStringLiteral("PdMachining.WorkGroupbh=") + Quoted(group), QStringLiteral(" and "));
    ChooseRows(Sender, QStringLiteral("DrawHpSelectPdMachining"), where,
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeTaskLines(rows, chosen); });
}

void TBillDrawHp::QmBtnLinkCSMachClick(QObject *Sender)
{
    const QString partner = Head.ItemBh.text();
    if (partner.isEmpty())
        RaiseMsg(QStringLiteral("@请先选定委外领料单位!"));
    // The same split as for tasks, here on the outsourcing order's planned materials and limited
    // to the chosen partner.
    const QString drawn = DBCheckBoxIsAddition->isChecked() ? QStringLiteral(" CsMachiningMx2.S_SLDraw>=CsMachiningMx2.S_SL")
                                                            : QStringLiteral(" CsMachiningMx2.S_SLDraw<CsMachiningMx2.S_SL");
    ChooseRows(Sender, QStringLiteral("DrawHpSelectCsMachining"),
               AddWithSep(QStringLiteral("CSMachining.Itembh=") + Quoted(partner), drawn, QStringLiteral(" and ")),
               [this](TDataSetQm &rows, const Chosen &chosen) { TakeOutsourcedLines(rows, chosen); });
}

void TBillDrawHp::TakeTaskLines(TDataSetQm &rows, const Chosen &chosen)
{
    // A task material links back through its BillGuid, whereas an outsourced one uses BillMxGuid;
    // the order number comes from a different column as well.
    takeMaterialLines(rows, chosen, "LinkOrderNo", "BillGuid");
}

// An outsourced material belongs to the product line it is planned for.
void TBillDrawHp::TakeOutsourcedLines(TDataSetQm &rows, const Chosen &chosen)
{
    takeMaterialLines(rows, chosen, "LinkOrderBillNo", "BillMxGuid");
}

void TBillDrawHp::takeMaterialLines(TDataSetQm &rows, const Chosen &chosen, const char *order, const char *source)
{
    EditRow(*SqlMaster);
    const bool addition = Head.IsAddition.flag();
    {
        // The grid's controls stay quiet for this block only; they are released before the state
        // update that follows it.
        const db::ControlsDisabler quiet(*SqlDetail);
        EachChosen(rows, chosen, [&](db::DataSet &row) {
            // With 100 planned and 60 drawn, 40 is open. A line drawn to 110 gives -10 and is
            // skipped, unless the requisition is supplementary.
            const double open = Row(row, "S_SL") - Row(row, "S_SLDraw");
            if (!addition && open <= 0)
                return;
            // The same source line taken again is the line already there.
            if (FindLine("LinkHpGuid", RowText(row, "IdenGuid")))
                SqlDetail->Edit();
            else
                SqlDetail->Append();
            // The source's own links move one level on: its BillNo becomes LinkBillNo, and its
            // former LinkBillNo becomes LinkProjectNo. LinkHpGuid must receive IdenGuid, since the
            // search above finds a line taken earlier by that key.
            CopyFromRow(row, {{"LinkBillNo", "BillNo"}, {"LinkUseNo", "UseNo"}, {"LinkOrderNo", order},
                              {"LinkOrderUseNo", "LinkOrderUseNo"}, {"LinkProjectNo", "LinkBillNo"},
                              {"LinkProjectUseNo", "LinkUseNo"}, {"KhOrderBillNo", "KhOrderBillNo"},
                              {"LinkGuid", source}, {"LinkHpGuid", "IdenGuid"}},
                        true);
            SetArticleFrom(row);
            // The quantity is replaced, not added to, so taking a source line twice does not
            // double it. On a supplementary requisition it stays at zero for the user to fill in,
            // and taking the line again clears what was typed.
            SetLine("S_SL", 0);
            if (!addition)
                SetLine("S_SL", open);
            SqlDetail->Post();
        });
    }
    QmEventUpdateState(this);
}

void TBillDrawHp::QmBtnLinkXSOrderClick(QObject *Sender)
{
    // Offers lines of orders neither cancelled nor ended, where S_JHSL is still below S_SL.
    ChooseRows(Sender, QStringLiteral("XSSelectOrder"),
               QStringLiteral("XSOrder.RunCancel=0 and XSOrder.Runend=0 and XSOrderMx.MxRunEnd=0 and XSOrderMx.S_JHSL<XSOrderMx.S_SL"),
               [this](TDataSetQm &rows, const Chosen &chosen) {
                   EditRow(*SqlMaster);
                   TakeOrderBoms(rows, chosen);
               });
}

void TBillDrawHp::TakeOrderBoms(TDataSetQm &rows, const Chosen &chosen)
{
    EachChosen(rows, chosen, [&](db::DataSet &row) {
        // The line conditions of the query are tested again on the row itself; the return leaves
        // out this row only, and the remaining chosen rows still run.
        if (Row(row, "MXRUNEND") == 1 || Row(row, "S_JHSL") >= Row(row, "S_SL"))
            return;
        // Every bill marked default counts, should an article have several.
        TDataSetQm bom(nullptr, QStringLiteral("SqlOrderBom"));
        // One row comes back per component of the product's default bills. A product without a
        // default bill gives no rows and so adds no lines.
        OpenSQL(QStringLiteral("SELECT HpListStruMx.* FROM HpListStru INNER JOIN HpListStruMx ON HpListStru.IdenGuid=HpListStruMx.BillGuid \r\nWhere HpListStru.Hpbh=:P1 and HpListStru.DefaID=1"),
                TVarArray{RowText(row, "Hpbh")}, &bom);
        for (bom.First(); !bom.Eof(); bom.Next()) {
            SqlDetail->Append();
            // The ordered product is kept in the line's note columns, because the article set next
            // is the component and not the product.
            CopyFromRow(row, {{"LinkOrderNo", "BillNo"}, {"LinkOrderUseNo", "UseNo"}, {"KhOrderBillNo", "KhOrderBillNO"},
                              {"BZ_DrawHpMx2", "Itemmc"}, {"BZ_DrawHpMx3", "Hpbh"}, {"BZ_DrawHpMx4", "Hpmc"}, {"BZ_DrawHpMx5", "Ggxh"}});
            SetArticleFrom(bom);
            // The order line's S_JHNotSL times the component's S_SLSing, rounded as the S_SL
            // column requires: 50 times 2.5 gives 125.
            SetLine("S_SL", SqlDetail->RoundField(QStringLiteral("S_SL"), Row(row, "S_JHNotSL") * Row(bom, "S_SLSing")));
            SqlDetail->Post();
        }
    });
    QmEventUpdateState(this);
}

void TBillDrawHp::QmBtnLinkBOMClick(QObject *Sender)
{
    ImportBom(Sender);
}
