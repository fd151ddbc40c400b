#include "retail/BillPOSBillFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "core/QmAnswersAhead.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPrint.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmSession.h"
#include "core/SysDataSets.h"
#include "core/SharedLists.h"
#include "components/edits/DBComboBoxQm.h"
#include "documents/BillCheckoutFr.h"
#include "documents/BillSettlement.h"
#include "documents/PromotionPrice.h"
#include "documents/WindowKit.h"
#include "platform/db/FieldValues.h"
#include "platform/grid/GridColumn.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormBuilder.h"
#include "retail/RetailTables.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

#include <utility>

using fields::num;
using fields::trimmed;

namespace {

using X = TBillPosBill;
using kit::into;
using kit::plain;

// The member is typed by his card number: a receipt without one is a sale
// to whoever walks in, so the bill's partner editor stands unused.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelVipCard", "会员&G", plain<QLabel>, "DBEditVipCard", into<&X::DBEditVipCard>, "ItemBh", 1, 110},
    // Whose card it is, for the cashier to greet.
    {nullptr, nullptr, nullptr, "DBEditVipName", plain<TDBEditQm>, "Itemmc", 1, 80, kit::Display},
    {"QmLabelPriceType", "价格", plain<QLabel>, "DBComboBoxPriceType", plain<TDBComboBoxQm>, nullptr, 1, 90},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "notecode", 1, 120},
    {"QmLabelzk", "折扣", plain<QLabel>, "DBNUmberEditQmzk", into<&X::DBNUmberEditQmzk>, "zk", 1, 60},
};

const kit::FieldRow<X> kFooter[] = {
    {"QmLabelJEHSSUM", "应收", plain<QLabel>, "DBEditJEHSSUM", into<&X::DBEditJEHSSUM>, "j_jeHSSUM", 0, 100,
     kit::Display | kit::Bold},
    {"QmLabelJEZKESUM", "折扣", plain<QLabel>, "DBEditJEZKESUM", into<&X::DBEditJEZKESUM>, "J_JezkeSum", 0, 90, kit::Display},
    {"QmLabelJELosSUM", "抹零", plain<QLabel>, "DBEditJELosSUM", into<&X::DBEditJELosSUM>, "j_jeLOSSUM", 0, 80, kit::Display},
    {"QmLabelCash", "现金", plain<QLabel>, "DBEditCash", into<&X::DBEditCash>, "j_Cash", 0, 90, kit::Display},
    {"QmLabelCard", "会员卡", plain<QLabel>, "DBEditCard", into<&X::DBEditCard>, "j_Card", 0, 90, kit::Display},
    {"QmLabelBankCard", "银行卡", plain<QLabel>, "DBEditBankCard", into<&X::DBEditBankCard>, "j_Card", 0, 90, kit::Display},
    {"QmLabelJEFK", "已收", plain<QLabel>, "DBEditJEFK", into<&X::DBEditJEFK>, "j_jefk", 0, 100, kit::Display | kit::Bold},
    {"QmLabelFreightSum", "运费", plain<QLabel>, "DBEditFreightSum", into<&X::DBEditFreightSum>, "J_FreightSum", 0, 80,
     kit::Display},
    {"QmLabelFeeSum", "运费", plain<QLabel>, "DBEditFeeSum", into<&X::DBEditFeeSum>, "J_FeeSum", 0, 80, kit::Display},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnCash", "&K收款", into<&X::QmBtnCash>},
};

// The till's scan answer: the goods and unit the code found, and the
// packets of the look-ups a scanned line makes next.
struct ScanAnswer
{
    fields::Text Hpbh{"Hpbh"};
    fields::Text UnitName{"UnitName"};
    fields::Handle Units{"Units"};
    fields::Handle Stock{"Stock"};
    fields::Handle Special{"Special"};
    fields::Handle Panel{"Panel"};

    void Bind(const db::DataSet &ds) { fields::bindAll(ds, std::tie(Hpbh, UnitName, Units, Stock, Special, Panel)); }
};

}  // namespace

TBillPosBill::TBillPosBill(QWidget *owner) : TQmBillStock(owner)
{
    setObjectName(QStringLiteral("BillPOSPS"));
    setWindowTitle(QStringLiteral("POS小票"));
    UseBillTables(QStringLiteral("POSPS"), Partner::Customer, false);
    SqlDetail->setQmAlias(QStringLiteral("POSPSMX"));
    // No colour/size rows.
    SqlRag->setQmAlias(QString());
    Settlement = std::make_unique<TBillSettlement>(*this);
}

TBillPosBill::~TBillPosBill() = default;

void TBillPosBill::SetupUi()
{
    TQmBillStock::SetupUi();
    QmLabelCkmc->setText(QStringLiteral("仓库&R"));
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons});
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelItembh, DBEditItembh, DBEditItemmc, QmLabelTaxRate, DBEditTaxRate,
                                                       DBComboBoxTaxType})
        if (w)
            w->hide();
    DBEditItembh->setDataField(QString());
    DBEditItemmc->setDataField(QString());
    if (auto *row = qobject_cast<QBoxLayout *>(DBNUmberEditQmzk->parentWidget()->layout()); row && row->indexOf(DBNUmberEditQmzk) >= 0)
        row->insertWidget(row->indexOf(DBNUmberEditQmzk) + 1, ui::CreateNamed<QLabel>(DBNUmberEditQmzk->parentWidget(), "QmLabelzkPercent", QStringLiteral("%")));
    QmLabelPayOk = AddTitleLabel("QmLabelPayOk", QStringLiteral("收款完毕"));
    QmBtnCash->OnClick = [this](QObject *sender) { QmBtnCashClick(sender); };
}

TBillPosBill::Register TBillPosBill::ThisRegister(const TQmSession &session)
{
    Register r;
    const QString computer = session.Locale.ComputerName;
    TDataSetQm row(nullptr, QStringLiteral("Register"));
    OpenSQL(QStringLiteral("Select * FROM PosPC Where PSName=:P1 or PSName='ALLMACHINESET' ORDER BY PSName"), {computer}, &row);
    if (row.IsEmpty())
        return r;
    retailtables::Till till;
    till.Bind(row);
    // The register's own row before the defaults of every register.
    if (!row.Locate(QString(till.PSName.name()), db::Variant(computer)))
        row.First();
    else
        r.name = computer;
    r.ckbh = fields::trimmed(till.Ckbh);
    r.paperType = fields::trimmed(till.BillPageType);
    r.printCount = qMax(1, int(fields::num(till.PrintCount)));
    r.printOnSave = fields::num(till.CheckOutButton) == 0;
    r.payMethod = fields::trimmed(till.DePosFkfs);
    r.issuedCardsOnly = fields::flag(till.IsVipCardNeedRegi);
    return r;
}

void TBillPosBill::FormCreate(QObject *Sender)
{
    m_register = ThisRegister(Session());
    Settlement->OpenMethods();
    TQmBillStock::FormCreate(Sender);
}

void TBillPosBill::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    // The remark is named after the table, not the dictionary's alias.
    DBEditQmBz->setDataField(Head.BZ_PS ? QString(Head.BZ_PS.name()) : QString());
    MemberCardBind();
}

void TBillPosBill::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    LineSellerName.bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
}

void TBillPosBill::SqlMasterNewRecord(db::DataSet &DataSet)
{
    MemberCardReset();
    const QScopedValueRollback<bool> noCard(m_memberApplying, true);
    TQmBillStock::SqlMasterNewRecord(DataSet);
    if (!m_register.ckbh.isEmpty())
        Head.Ckbh.set(m_register.ckbh);
    Head.PSName.set(m_register.name.isEmpty() ? Session().Locale.ComputerName : m_register.name);
    // The register's payment method, else the first one: the settlement
    // window starts its first line with its account.
    QString method = m_register.payMethod;
    if (method.isEmpty() && Settlement->SqlFkfs->Active() && !Settlement->SqlFkfs->IsEmpty()) {
        Settlement->SqlFkfs->First();
        method = trimmed(Settlement->SqlFkfs, "ItemName");
    }
    Head.Fkfs.set(method);
}

void TBillPosBill::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    if (!m_memberApplying && Head.ItemBh.is(Sender))
        MemberCardApply();
}

void TBillPosBill::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    TakeHeaderDiscount();
    const QString seller = Head.Ywbh.trimmed();
    Lines.Ywbh.set(seller);
    if (db::Field *name = LineSellerName.field()) {
        TDataSetQm *staff = TSharedLists().Staff();
        retailtables::Staff person;
        if (staff)
            person.Bind(*staff);
        const bool found =
            !seller.isEmpty() && staff && staff->Active() && staff->Locate(QString(person.Rybh.name()), db::Variant(seller));
        name->setValue(found ? ValueOrZero(person.Rymc) : db::Variant());
    }
}

// The salesperson's column offers the staff by code and name.
void TBillPosBill::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    grid::GridColumn *c = LineColumn(QStringLiteral("ywmc"));
    TDataSetQm *staff = TSharedLists().Staff();
    if (!c || !staff || !staff->Active())
        return;
    retailtables::Staff person;
    person.Bind(*staff);
    c->pickList.clear();
    for (const db::Variant &v : staff->GetFieldValues(QString(person.Rybh.name())))
        if (staff->Locate(QString(person.Rybh.name()), v))
            c->pickList << v.toString().trimmed() + u' ' + ValueOrZero(person.Rymc).toString().trimmed();
}

// The promotion of the hour first; a promoted or special line keeps its price.
void TBillPosBill::BillEventBillGetPrice(QObject *Sender)
{
    promotion::TakeActiveSpecial(*this, promotion::DiscountRule::Always, promotion::Range::Till);
    if (fields::flag(Lines.IsSpecial) || fields::flag(Lines.IsPromote))
        return;
    TQmBillStock::BillEventBillGetPrice(Sender);
    MemberLinePrice();
}

// Paid at once: what the settlement took is received, its write-off the
// receipt's rounding, and nothing else settles a receipt later.
void TBillPosBill::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    TDataSetQm *M = SqlMaster;
    if (!M->Active() || M->IsEmpty())
        return;
    const auto &H = Head;
    const double received = RoundDec(num(H.J_FkJEPay) + num(H.J_FkVIP), 2);
    const double written = RoundDec(num(H.J_FkLos), 2);
    const double open = RoundDec(num(H.J_JEHSSUM) - written - received, 2);
    auto write = [M](const fields::Num &f, double v) {
        if (!f.isNull() && f.num() == v)
            return;
        if (M->State() == db::DataSetState::Browse)
            M->Edit();
        f.set(v);
    };
    write(H.J_JEFK, received);
    write(H.J_JELosSUM, written);
    write(H.J_JEWF, open);
}

// 1 when the receipt is due from the customer, -1 when money goes back to
// him (goods taken back): what is unpaid or written off is read that way.
double TBillPosBill::DueWay() const
{
    return num(Head.J_JEHSSUM) < 0 ? -1 : 1;
}

void TBillPosBill::QmBtnSaveClick(QObject *Sender)
{
    // The pending line and header are posted as part of the save.
    const SaveInFlight saving(*this);
    PostPendingEdits();
    // More paid or written off than is due is refused.
    const double way = DueWay();
    if (way * num(Head.J_JEWF) < 0 || way * num(Head.J_FkLos) < 0)
        QmMsgAbort(QStringLiteral("BillPosBill1"));
    TQmBillStock::QmBtnSaveClick(Sender);
}

// A receipt not yet paid is paid before it is saved; cancelling the window
// cancels the save.
void TBillPosBill::BillEventBillSaveBefore(QObject *Sender)
{
    TQmBillStock::BillEventBillSaveBefore(Sender);
    if (Settlement->WindowSaves(Sender))
        return;
    m_windowSaved = false;
    if ((num(Head.J_JEWF) != 0 && HeaderIsNewRow()) || Sender == QmBtnCash) {
        if (!Settlement->Settle())
            throw ui::EAbort();
        m_windowSaved = true;
    }
}

// The settlement window applies the receipt from its OK or print button; the
// save that opened it applies what is left afterwards. The receipt prints
// once, as it is first saved (or from the window's print button).
void TBillPosBill::BillEventBillSaveAfter(QObject *Sender)
{
    if (Settlement->WindowSaves(Sender))
        return;
    TDataSetQm *M = SqlMaster;
    auto pending = [this, M] {
        return M->State() != db::DataSetState::Browse || QmBillCheckChang()
               || (Settlement->SQLAcc->Active() && Settlement->SQLAcc->ChangeCount() > 0);
    };
    // What the window saved is the receipt as it stands, its amounts by kind
    // of account taken from the same lines: with nothing left to send there
    // is nothing to apply or to read back, and the window's save has shown
    // the receipt's state already.
    if (std::exchange(m_windowSaved, false) && !pending())
        return;
    const bool fresh = HeaderIsNewRow();
    // A receipt rung up here leaves the till paid in full.
    if (fresh && DueWay() * num(Head.J_JEWF) > 0)
        QmMsgAbort(QStringLiteral("BillPosBill1"));
    double cash = 0, other = 0;
    Settlement->PaidByKind(cash, other);
    if (num(Head.j_Cash) != RoundDec(cash, 2) || num(Head.j_Card) != RoundDec(other, 2)) {
        if (M->State() == db::DataSetState::Browse)
            M->Edit();
        Head.j_Cash.set(RoundDec(cash, 2));
        Head.j_Card.set(RoundDec(other, 2));
    }
    TQmBillStock::BillEventBillSaveAfter(Sender);
    const bool printButton = Settlement->Window && Sender == Settlement->Window->QmBtnPrint;
    if (printButton || (fresh && m_register.printOnSave))
        PrintReceipt();
}

// The goods, their stock in the till's warehouse, their promotion of the
// hour and the stock panel come in one call: a till scans all day.
void TBillPosBill::QmBillScanAhead(const QString &Code, const QString &UnitName)
{
    if (!SqlMaster->Active())
        return;
    const QString ckbh = trimmed(Head.Ckbh);
    TDataSetQm answer(nullptr, QStringLiteral("TillScan"));
    OpenSQL(QStringLiteral("Execute GetTillScan :P1, :P2, :P3, :P4, :P5"),
            {ckbh, Code, UnitName, int(promotion::Range::Till), StockPanelWarehouse(ckbh)}, &answer);
    if (answer.IsEmpty())
        return;
    ScanAnswer row;
    row.Bind(answer);
    auto packet = [](const fields::Handle &h) { return h.value().toBytes(); };
    const QString hpbh = row.Hpbh.text();
    const QString unit = row.UnitName.text();
    TQmAnswersAhead::Add(QStringLiteral("Execute GetHpdanUnit :P1, :P2, :P3"), {QString(), Code, UnitName}, packet(row.Units));
    if (hpbh.isEmpty())
        return;
    TQmAnswersAhead::Add(QStringLiteral("Execute GetHpdanInven :P1, :P2"), {ckbh, hpbh}, packet(row.Stock));
    TQmAnswersAhead::Add(promotion::ActiveSpecialCommand(promotion::Range::Till), {ckbh, hpbh, unit}, packet(row.Special));
    TQmAnswersAhead::Add(QStringLiteral("GetBillInven"), {StockPanelWarehouse(ckbh), hpbh}, packet(row.Panel));
}

// A member's points and stored value, read with the header, move as the
// receipt posts; a walk-in sale shows nothing the save could change.
bool TBillPosBill::QmBillSaveReadsBack()
{
    return !trimmed(Head.ItemBh).isEmpty();
}

void TBillPosBill::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    const bool paid = SqlMaster->Active() && !SqlMaster->IsEmpty() && num(Head.J_JEHSSUM) != 0 && num(Head.J_JEWF) == 0;
    QmLabelPayOk->setVisible(paid);
}

void TBillPosBill::QmBtnCashClick(QObject *Sender)
{
    if (HeaderIsNewRow() || QmBillCheckChang()) {
        QmBtnSaveClick(Sender);
        return;
    }
    if (!QmBtnSave->isEnabled())
        return;
    if (!Settlement->Settle())
        return;
    QmEvent->UpdateState(QmBtnCash);
}

void TBillPosBill::PrintReceipt()
{
    for (int copy = 0; copy < m_register.printCount; ++copy)
        QmBillDirectPrint(m_register.paperType);
}
