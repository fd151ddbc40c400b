/*
 * Runs the bill that settles a partner's open items, as a receipt or as a payment; Side() supplies
 * the captions, tables, conditions and message keys in which the two differ. Lines come from the
 * automatic load or the link dialog, both through appendLine, which records the item's figures in
 * m_loaded for validating lines not yet saved. Line amounts flow upwards: sumLines totals them
 * into the header, PaymentRule derives the amount to pay, and SqlMasterFieldChange keeps the
 * header totals in step. Saving posts, sums and checks before the base stores the bill.
 */
#include "trade/BillPayFx.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/SysDataSets.h"
#include "documents/BillKeys.h"
#include "documents/WindowKit.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/SelectDataFr.h"
#include "platform/db/Field.h"
#include "trade/ReceiptRules.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSet>

namespace {

using X = TBillPayFx;
using kit::into;
using kit::plain;

// The captions carry the receipt's wording, which SetupUi rewrites for the other side. The
// category edit names no column here because SqlMasterAfterOpen attaches one only when the account
// uses categories.
const kit::FieldRow<X> kHeader[] = {
    {"QmLabelNoType", "收款类型", plain<QLabel>, "DBComboBoxNoType", into<&X::DBComboBoxNoType>, "NoType", 1, 110},
    {"QmLabelFkfs", "收款方式", into<&X::QmLabelFkfs>, "DBLookupComboboxFkfs", into<&X::DBLookupComboboxFkfs>, "Fkfs", 1, 110},
    {"QmLabelAccName", "收款帐户", into<&X::QmLabelAccName>, "DBLookupComboboxAccName", into<&X::DBLookupComboboxAccName>, "AccName", 1, 130},
    {"QmLabelNoteCode", "票号", plain<QLabel>, "DBEditNoteCode", into<&X::DBEditNoteCode>, "notecode", 1, 110},
    {"QmLabelHPType", "货品类别", into<&X::QmLabelHPType>, "DBEditHPType", into<&X::DBEditHPType>, nullptr, 1, 110, kit::ReadOnly},
    {"QmLabelAdvance", "未冲预收款", plain<QLabel>, "DBEditAdvance", into<&X::DBEditAdvance>, "J_Advance", 2, 90, kit::Display},
    {"QmLabelDueSUM", "已欠款", plain<QLabel>, "DBEditDueSUM", into<&X::DBEditDueSUM>, "J_DueSUM", 2, 90, kit::Display},
    {"QmLabelFkJEPay", "本次收款金额", into<&X::QmLabelFkJEPay>, "DBEditFkJEPay", into<&X::DBEditFkJEPay>, "J_FkJEPay", 2, 90},
    {"QmLabelFkAdvance", "本次预收款", into<&X::QmLabelFkAdvance>, "DBEditFkAdvance", into<&X::DBEditFkAdvance>, "J_FkAdvance", 2, 90},
    {"QmLabelFkJEPaySum", "合计收款", into<&X::QmLabelFkJEPaySum>, "DBEditFkJEPaySum", into<&X::DBEditFkJEPaySum>, "J_FkJEPaySum", 2, 90},
};

// The two Display rows hold figures the code computes: the lines' discounts from sumLines and the
// settlement total from SqlMasterFieldChange.
const kit::FieldRow<X> kFooter[] = {
    {"QmLabelFkAdvanceDec", "本次冲减预收款", into<&X::QmLabelFkAdvanceDec>, "DBEditFkAdvanceDec", into<&X::DBEditFkAdvanceDec>,
     "J_FkAdvanceDec", 0, 90},
    {"QmLabelFkLosSum", "整单优惠", into<&X::QmLabelFkLosSum>, "DBEditFkLosSum", into<&X::DBEditFkLosSum>, "J_FkLosSum", 0, 90,
     kit::Display},
    {"QmLabelFkJEPaySum2", "合计结算", into<&X::QmLabelFkJEPaySum2>, "DBEditFkJEPaySum2", into<&X::DBEditFkJEPaySum2>, "J_FkJEPaySum2", 0,
     90, kit::Display | kit::Bold},
};

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtnLinkBill", "关联单据", into<&X::QmBtnLinkBill>},
    {"QmBtnAutoLoad", "自动调入", into<&X::QmBtnAutoLoad>},
    {"QmBtnAutoCheck", "&U自动收款", into<&X::QmBtnAutoCheck>},
};

// A column that is absent or null reads as zero, so sums work on datasets that lack some of the
// columns.
double num(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.FindField(QLatin1String(field));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

// Reads the value from before the pending edit, which is what lets validation take a line's own
// earlier share out of the item's totals.
double stored(const db::DataSet &ds, const char *field)
{
    const db::Field *f = ds.FindField(QLatin1String(field));
    return f && !f->oldValue().isNull() ? f->oldValue().toDouble() : 0.0;
}

}  // namespace

TBillPayFx::TBillPayFx(QWidget *owner)
    : TQmBillStock(owner), Lists(this)
{
    SqlDetail->setQmMasterKeyField(QStringLiteral("BillGuid"));
    QmDeltailPickField = QStringLiteral("JHNO");
    QmSelectBoxMaster->KeyField = QStringLiteral("ItemBh");
}

TBillPayFx::~TBillPayFx() = default;

void TBillPayFx::SetupUi()
{
    TQmBillStock::SetupUi();
    const TPaySide &side = Side();
    QmSelectBoxMaster->SourceDb = QLatin1String(side.partnerSource);
    QmSelectBoxMaster->QmAlias = QLatin1String(side.partnerAlias);
    // A side without a caption of its own keeps the base's text.
    if (side.partnerCaption)
        QmLabelItembh->setText(QString::fromUtf8(side.partnerCaption));
    if (side.warehouseCaption)
        QmLabelCkmc->setText(QString::fromUtf8(side.warehouseCaption));
    // Build creates the widgets and fills the member pointers, so the relabelling, the pick list
    // and the handlers below have to come after it.
    const kit::Built built = kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = kFooter, .buttons = kButtons});
    // The captions are the receipt's; the payment pays where the receipt receives.
    const QString received = QStringLiteral("收"), verb = QString::fromUtf8(side.verb);
    // Every occurrence of the receipt's character is replaced: with 付 as the verb, 收款方式 becomes
    // 付款方式. Anything in the pair that is not a QLabel is passed over.
    auto relabel = [&](QWidget *w) {
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(label->text().replace(received, verb));
    };
    for (const std::vector<kit::Pair> *pairs : {&built.header, &built.footer})
        for (const kit::Pair &p : *pairs)
            relabel(p.label);
    // Of the three buttons only this one has the receipt's character in its caption.
    QmBtnAutoCheck->setText(QmBtnAutoCheck->text().replace(received, verb));
    SetComboPickList(DBComboBoxNoType, QString::fromUtf8(side.types), QLatin1String(side.typeKeys));
    Lists.Bind(DBLookupComboboxFkfs, DBLookupComboboxAccName);
    QmBtnLinkBill->OnClick = [this](QObject *s) { QmBtnLinkBillClick(s); };
    QmBtnAutoLoad->OnClick = [this](QObject *s) { QmBtnAutoLoadClick(s); };
    // activated fires only when the user picks an entry, so filling the combo from the record
    // doesn't start a change of type.
    QObject::connect(DBComboBoxNoType, &QComboBox::activated, this, [this] { DBComboBoxNoTypeChange(DBComboBoxNoType); });
    QmBtnAutoCheck->OnClick = [this](QObject *s) { QmBtnAutoCheckClick(s); };
    QmLabelFkJEPay->OnClick = [this](QObject *s) { QmLabelFkJEPayClick(s); };
    QmLabelFkAdvanceDec->OnClick = [this](QObject *) {
        if (editable())
            AdvanceOffset();
    };
    DBEditHPType->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditHPTypeEditButtons0Click(s); });
    QObject::connect(DBGridQm1, &grid::DataGrid::columnEntered, this, [this](int column) { DBGridQm1ColEnter(column); });
}

void TBillPayFx::FormCreate(QObject *Sender)
{
    // Opened before the base's FormCreate, so that a record created from there on can already look
    // up its account.
    Lists.Open();
    SqlDetail->NumberValidChars = true;
    // inKeepField is a list separated by semicolons, and one is added only where it is missing: an
    // empty list becomes J_Sub;J_Advance;J_DueSUM.
    for (const char *keep : {"J_Sub", "J_Advance", "J_DueSUM"}) {
        if (!SqlMaster->inKeepField.isEmpty() && !SqlMaster->inKeepField.endsWith(u';'))
            SqlMaster->inKeepField += u';';
        SqlMaster->inKeepField += QLatin1String(keep);
    }
    TQmBillStock::FormCreate(Sender);
}

// A missing column counts as type 0, the type a new bill starts with.
int TBillPayFx::noType() const
{
    const db::Field *f = SqlMaster->FindField(QStringLiteral("NoType"));
    return f ? f->asInteger() : 0;
}

double TBillPayFx::header(const char *field) const
{
    return num(*SqlMaster, field);
}

// Differences below 0.001 are not written, so recomputing unchanged totals neither puts the bill
// into edit state nor raises change events. A null is always replaced, even by zero. The column
// must exist, as FieldByName is used here and not FindField.
void TBillPayFx::setHeader(const char *field, double value)
{
    db::Field &f = SqlMaster->FieldByName(QLatin1String(field));
    if (!f.isNull() && qAbs(f.asFloat() - value) < 0.001)
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    f.setAsFloat(value);
}

// The header's figures keep each other; the lines' settlement is checked as it is typed.
void TBillPayFx::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TQmBillStock::SqlMasterAfterOpen(DataSet);
    for (const char *f : {"Fkfs", "NoType", "J_FkAdvance", "J_FkJEPaySum", "J_FkJEPay", "J_FkAdvanceDec", "J_FkSubDec"})
        SqlMaster->SetFieldDefaultEvent(QString::fromLatin1(f), false);
    AcceptMinusSign(*SqlMaster, {"J_FkJEPay", "J_FkAdvanceDec", "J_FkSubDec"});
    // The category a bill is limited to shows only where the account limits
    // receipts (payments) to one.
    const bool category = Session().OptionBool(QLatin1String(Side().categoryOption)) && SqlMaster->FindField(QStringLiteral("BillHPTypeText"));
    // An empty name detaches the edit from the data, so it is never bound to a column the bill
    // lacks.
    DBEditHPType->setDataField(category ? QStringLiteral("BillHPTypeText") : QString());
    QmLabelHPType->setVisible(category);
    DBEditHPType->setVisible(category);
}

void TBillPayFx::QmSelectBoxMasterSetTextAfter(db::Field *Sender, const QString &Text)
{
    TQmBillStock::QmSelectBoxMasterSetTextAfter(Sender, Text);
    const TDataSetQm *partner = QmSelectBoxMaster->SQLDataSet;
    // Without a selected partner row there is nothing to copy, and the header keeps its figures.
    if (!Sender || !partner || !partner->Active() || partner->IsEmpty())
        return;
    // The header keeps them as its own columns: they are not the partner's
    // by origin, so the base's copy passes them by.
    for (const char *name : {"J_Sub", "J_Advance", "J_DueSUM"}) {
        const db::Field *from = partner->FindField(QLatin1String(name));
        db::Field *to = SqlMaster->FindField(QLatin1String(name));
        if (!from || !to)
            continue;
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        // A null is written as zero, so that no figure of the previous partner stays behind.
        to->setAsFloat(from->isNull() ? 0.0 : from->asFloat());
    }
}

bool TBillPayFx::editable() const
{
    return SqlMaster->Active() && !SqlMaster->IsEmpty() && !QmEvent->QmReadOnly;
}

void TBillPayFx::QmLabelFkJEPayClick(QObject *)
{
    if (!editable())
        return;
    // The line being typed is posted first; otherwise its amount could be missing from the sums.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    BillEventBillMasterSum(this);
}

void TBillPayFx::DBEditHPTypeEditButtons0Click(QObject *)
{
    if (!editable() || !SqlMaster->FindField(QStringLiteral("BillHPTypeText")))
        return;
    const QString alias = QStringLiteral("HPTYPE");
    // When the selection is cancelled, key and text both stay. They are otherwise replaced
    // together, since the text is what shows and the key is what categoryCondition filters by.
    if (!PopSelectItemTypeExecute(DBEditHPType, alias, Head.BillHPType.text()))
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    Head.BillHPType.set(PopSelectItemTypeGetKey(alias));
    Head.BillHPTypeText.set(PopSelectItemTypeGetText(alias));
}

void TBillPayFx::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TQmBillStock::SqlDetailAfterOpen(DataSet);
    for (const char *f : {"J_FKJE", "J_FkLos"})
        SqlDetail->SetFieldDefaultEvent(QString::fromLatin1(f), true);
    // A discount may be taken back; what a line settles is negative only on
    // an item the partner is owed (see the scroll).
    AcceptMinusSign(*SqlDetail, {"J_FkLos"});
}

void TBillPayFx::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailAfterScroll(DataSet);
    // Set again on each move to another line, because the sign depends on the item: a total of -50
    // allows a minus, a total of 50 or an empty bill does not.
    if (SqlDetail->Active())
        AcceptMinusSign(*SqlDetail, {"J_FKJE"}, !SqlDetail->IsEmpty() && num(*SqlDetail, "J_JEHSSUM") < 0);
}

// In "本次结算" a typed amount takes the sign of the line's item; in the
// other columns it keeps the sign typed.
void TBillPayFx::DBGridQm1ColEnter(int column)
{
    // An index outside the columns counts as one of the other columns.
    SqlDetail->NumberValidChars = column >= 0 && column < DBGridQm1->columnCountEx()
                                  && DBGridQm1->column(column).fieldName.compare(QLatin1String("J_FKJE"), Qt::CaseInsensitive) == 0;
}

void TBillPayFx::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterNewRecord(DataSet);
    Head.NoType.set(0);
    Head.Fkfs.set(Session().OptionText(QLatin1String(Side().methodOption)));
    // The account depends on the method of payment, so Fkfs has to be set before this.
    Head.AccName.set(Lists.AccountOf(Head.Fkfs.text(), Session().App.RgAccName));
}

void TBillPayFx::SqlMasterFieldChange(db::Field &Sender)
{
    TQmBillStock::SqlMasterFieldChange(Sender);
    // setHeader raises this same event for the columns written below. The flag stops J_FkJEPaySum
    // and J_FkAdvance from recomputing each other without end. Nested changes are therefore not
    // handled, and the outer call has to bring every dependent total up to date itself.
    if (m_changing)
        return;
    m_changing = true;
    // The flag is cleared on leaving by an exception too; left set, it would switch off the
    // recalculation for good.
    const auto done = qScopeGuard([this] { m_changing = false; });
    const QString name = Sender.fieldName();
    auto is = [&](const char *f) { return name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0; };
    if (is("Fkfs"))
        Head.AccName.set(Lists.AccountOf(Sender.asString(), Session().App.RgAccName));
    // A typed part changes the sum, a typed sum changes the advance: 100 to pay and 20 in advance
    // give 120, and typing 150 as the sum then makes the advance 50.
    if (is("J_FkJEPay") || is("J_FkAdvance"))
        setHeader("J_FkJEPaySum", header("J_FkJEPay") + header("J_FkAdvance"));
    else if (is("J_FkJEPaySum"))
        setHeader("J_FkAdvance", header("J_FkJEPaySum") - header("J_FkJEPay"));
    // For example 80 paid, 20 taken from the advance and 5 discount settle 105. An advance type
    // settles nothing, so its total is zero; that is why NoType is among the triggers.
    if (is("J_FkJEPay") || is("J_FkAdvance") || is("J_FkJEPaySum") || is("J_FkAdvanceDec") || is("J_FkSubDec")
        || is("J_FkLosSum") || is("NoType"))
        setHeader("J_FkJEPaySum2", IsAdvanceType(noType()) ? 0.0
                                                        : header("J_FkJEPay") + header("J_FkAdvanceDec")
                                                              + header("J_FkSubDec") + header("J_FkLosSum"));
}

void TBillPayFx::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TQmBillStock::SqlDetailNewRecord(DataSet);
    Lines.NoType.set(noType());
}

// A line settles no more than its item has open; what it settles and writes
// off stands on the item's figures as they were without this line.
void TBillPayFx::SqlDetailFieldValidate(db::Field &Sender)
{
    const QString name = Sender.fieldName();
    if (name.compare(QLatin1String("J_FKJE"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("J_FkLos"), Qt::CaseInsensitive) != 0)
        return;
    TDataSetQm &D = *SqlDetail;
    db::Field &settle = *Lines.J_FKJE;
    // Clearing the amount counts as settling nothing, and the line then holds zero, not null.
    if (settle.isNull())
        settle.setAsFloat(0);
    pay::LineSettlement line{.total = num(D, "J_JEHSSUM"), .returned = num(D, "J_JETH"), .advanceDec = num(D, "J_FkAdvanceDec"),
                             .settle = num(D, "J_FKJE"), .discount = num(D, "J_FkLos"), .advanceTerm = Side().advanceTerm};
    // An inserted line has no stored values to go back to, so the item's earlier figures come from
    // m_loaded, where appendLine put them. An item that isn't there starts from zero.
    if (D.UpdateStatus() == db::UpdateStatus::Inserted) {
        const Loaded base = m_loaded.value(Lines.JHNOID.text());
        line.settledBefore = base.settled;
        line.discountBefore = base.discounts;
    } else {
        // The stored totals include this line's stored share, which is taken out again: 300
        // settled, of which 100 by this line, leaves 200 before it.
        line.settledBefore = stored(D, "J_JEFK") - stored(D, "J_FKJE");
        line.discountBefore = stored(D, "J_JELosSUM") - stored(D, "J_FkLos");
    }
    const std::optional<pay::LineFigures> f = pay::settleLine(line);
    // No result means the line would settle more than is open. RaiseMsg must not return here,
    // because f is dereferenced right after.
    if (!f)
        RaiseMsg(QLatin1String(Side().overSettledKey));
    // Figures that already agree to within 0.001 are left alone, which avoids needless writes from
    // inside a validation.
    for (auto [field, value] : {std::pair{"J_JEFK", f->settled}, std::pair{"J_JELosSUM", f->discounts},
                                std::pair{"J_JEWF", f->open}})
        if (qAbs(num(D, field) - value) >= 0.001)
            D.FieldByName(QLatin1String(field)).setAsFloat(value);
}

void TBillPayFx::sumLines()
{
    double settled = 0, discounts = 0;
    TDataSetQm &D = *SqlDetail;
    if (D.Active() && !D.IsEmpty()) {
        // The cursor returns to the line the user was on, and the controls are off meanwhile so
        // that the grid doesn't follow the walk.
        const db::Bookmark at = D.GetBookmark();
        D.DisableControls();
        for (D.First(); !D.Eof(); D.Next()) {
            settled += num(D, "J_FKJE");
            discounts += num(D, "J_FkLos");
        }
        D.GotoBookmark(at);
        D.EnableControls();
    }
    // A bill without lines reaches this point with zeros, which clears totals left from deleted
    // lines.
    setHeader("J_FkJESUM", settled);
    setHeader("J_FkLosSum", discounts);
}

void TBillPayFx::BillEventBillMasterSum(QObject *Sender)
{
    TQmBillStock::BillEventBillMasterSum(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    // The order matters: PaymentRule works from the line total that sumLines has just written, and
    // the sum below needs the amount PaymentRule sets.
    sumLines();
    PaymentRule();
    // Written here as well as in the change handler, because setHeader raises no change when
    // J_FkJEPay already has its value.
    setHeader("J_FkJEPaySum", header("J_FkJEPay") + header("J_FkAdvance"));
}

void TBillPayFx::PaymentRule()
{
    // An advance without lines has nothing to derive the amount from, so what the user typed
    // stays.
    if (IsAdvanceType(noType()) && SqlDetail->IsEmpty())
        return;
    setHeader("J_FkJEPay", pay::cashPart(header("J_FkJESUM"), header("J_FkAdvanceDec"), header("J_FkSubDec")));
}

void TBillPayFx::QmBtnAutoLoadClick(QObject *)
{
    if (IsAdvanceType(noType()))
        return;
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    const QString partner = Head.ItemBh.trimmed();
    if (partner.isEmpty()) {
        if (DBEditItembh)
            DBEditItembh->setFocus();
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    }
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    // Taken before lines are added: it is the amount to spread over the open items, and zero later
    // means that no amount was given.
    const double total = header("J_FkJEPaySum2");
    double already = 0;
    QSet<QString> present;
    // Collects what the present lines settle, which the allocation takes into account, and their
    // item keys, so that no item is loaded twice.
    for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
        already += num(*SqlDetail, "J_FKJE");
        present.insert(Lines.JHNOID.text());
    }
    const TPaySide &side = Side();
    TDataSetQm open(nullptr, QStringLiteral("QyPayNotFkEnd"));
    // Items of type 0 are taken whatever their date, others only from the first date of the
    // accounts on. The sort by date gives the allocation its oldest-first order.
    OpenSQL(QStringLiteral("SELECT BillType, ItemBh, BillNo, BillNo as JHNO, NDate, UseNo, zdrbh, Ywbh, J_JESUM, J_SESUM, "
                           "J_JEHSSUM, J_JEFK, J_JETH, J_FkAdvanceDec, J_JEWF, J_JELosSUM, %1, IdenGuid "
                           "FROM %2 Where ItemBh=:P1 and (BillType=0 or NDate>=:P2) and BillType not in (%3) "
                           "and J_JEWF<>0%4 Order by NDate")
                .arg(QLatin1String(side.itemMemo), QLatin1String(side.items), QLatin1String(side.excludedKinds),
                     categoryCondition()),
            {partner, AccountDateMin.isValid() ? AccountDateMin.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("1900-01-01")},
            &open);
    std::vector<pay::OpenItem> items;
    std::vector<int> rows;
    int row = 0;
    TPayItemRow item;
    item.Bind(open);
    for (open.First(); !open.Eof(); open.Next(), ++row) {
        const QString guid = item.IdenGuid.text();
        if (present.contains(guid))
            continue;
        items.push_back({guid, int(num(open, "BillType")), num(open, "J_JEHSSUM"), num(open, "J_JEWF")});
        // Skipped items make the two counts drift apart, so each item remembers its row: if the
        // second of three rows is already on the bill, rows holds 0 and 2, and the second item is
        // reached by moving 2 rows from the first.
        rows.push_back(row);
    }
    const std::vector<pay::Allocation> lines = pay::allocateOldestFirst(items, total, already);
    {
        // settleMore writes the item's figures itself, so the validation that would work them out
        // is suspended for this block only.
        const db::SlotSuspend<db::FieldNotify> validate(SqlDetail->OnFieldValidate);
        for (const pay::Allocation &a : lines) {
            open.First();
            open.MoveBy(rows[a.item]);
            appendLine(open, false);
            settleMore(a.amount);
            SqlDetail->Post();
        }
    }
    SqlDetail->First();
    // The header needs the new line totals before an advance is set against them; that happens
    // only if no amount was given to begin with.
    sumLines();
    if (total == 0)
        AdvanceOffset();
    BillEventBillMasterSum(this);
}

void TBillPayFx::QmBtnAutoCheckClick(QObject *)
{
    if (SqlDetail->IsEmpty())
        return;
    const db::Bookmark at = SqlDetail->GetBookmark();
    for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next()) {
        const double open = num(*SqlDetail, "J_JEWF");
        if (open == 0)
            continue;
        SqlDetail->Edit();
        // The line takes what is still open on top of what it already settles: 30 settled and 70
        // open become 100. Validation is active here and brings the open amount up to date.
        Lines.J_FKJE.set(Lines.J_FKJE.num() + open);
        SqlDetail->Post();
    }
    SqlDetail->GotoBookmark(at);
    sumLines();
    AdvanceOffset();
    BillEventBillMasterSum(this);
}

void TBillPayFx::QmBtnSaveClick(QObject *Sender)
{
    // Three stages of typing have to reach the datasets first: the editor in use, then the header
    // and the current line.
    PostActiveEditor();
    for (TDataSetQm *ds : {SqlMaster, SqlDetail})
        if (ds->Active() && ds->State() != db::DataSetState::Browse)
            ds->Post();
    // Delete brings the next line under the cursor, so Next is called only when the line stays;
    // otherwise a line would be skipped.
    for (SqlDetail->First(); !SqlDetail->Eof();)
        if (Lines.JHNO.trimmed().isEmpty())
            SqlDetail->Delete();
        else
            SqlDetail->Next();
    const int type = noType();
    if (type == 2)
        RaiseMsg(QString::fromUtf8(Side().typeTwoRefusal) + DBComboBoxNoType->currentText());
    // Sums again because lines may just have gone, so that SaveChecks sees the final totals.
    BillEventBillMasterSum(this);
    SaveChecks(type);
    TQmBillStock::QmBtnSaveClick(Sender);
    // Saved lines are validated against their stored values, so the remembered figures are no
    // longer needed.
    m_loaded.clear();
}

QString TBillPayFx::categoryCondition() const
{
    // The filter needs both a category on the bill and the account option. The category works as a
    // prefix: 01 also finds items under 0102.
    const QString category = SqlMaster->Active() && Head.BillHPType ? Head.BillHPType.trimmed() : QString();
    if (category.isEmpty() || !Session().OptionBool(QLatin1String(Side().categoryOption)))
        return {};
    return QStringLiteral(" and ") + QLatin1String(Side().items) + QStringLiteral(".BillHpType like ")
           + SQLQuote(category + u'%');
}

// Appends a line for an open item, or for an order when order is true, and leaves it unposted: the
// caller may still settle an amount on it and has to post it.
void TBillPayFx::appendLine(const db::DataSet &row, bool order)
{
    const TPaySide &side = Side();
    TDataSetQm &D = *SqlDetail;
    // Returns null both for a missing column and for an empty value, so the copying below passes
    // over whatever the source doesn't deliver.
    auto from = [&row](const char *f) -> const db::Field * {
        const db::Field *field = row.FindField(QLatin1String(f));
        return field && !field->isNull() ? field : nullptr;
    };
    TPayItemRow item;
    item.Bind(row);
    const QString billNo = item.BillNo.text();
    const QString guid = item.IdenGuid.text();
    D.Append();
    const bool opening = !order && from("BillType") && from("BillType")->asInteger() == 0;
    // An item of type 0 is marked by an asterisk before its number: 1001 becomes *1001.
    Lines.JHNO.set(opening ? u'*' + billNo : billNo);
    Lines.JHNOID.set(guid);
    Lines.LinkNDate.setValue(item.NDate.value());
    for (const char *f : {"J_JESUM", "J_JEHSSUM", "J_SESUM", "J_JEFK", "J_JETH", "J_FkAdvanceDec", "J_JELosSUM", "J_JEWF"})
        if (db::Field *line = D.FindField(QLatin1String(f)); line && from(f))
            line->setAsFloat(from(f)->asFloat());
    // What is open on an order is worked out here: a total of 500 with 200 paid leaves 300. Other
    // items bring their open amount with them.
    if (order)
        Lines.J_JEWF.set(num(row, "J_JEHSSUM") - num(row, "J_JEFK"));
    else if (billNo.startsWith(QLatin1String(side.returnPrefix), Qt::CaseInsensitive))
        Lines.J_JETH.set(0);
    if (!side.advanceTerm && Lines.J_FkAdvanceDec)
        Lines.J_FkAdvanceDec.set(0);
    if (const db::Field *memo = from(order ? side.orderMemo : side.itemMemo))
        D.FieldByName(QLatin1String(side.lineMemo)).setValue(memo->value());
    // Keeps the source row's own figures, before this line settles anything;
    // SqlDetailFieldValidate uses them as its base until the line is saved. Orders start with no
    // discount.
    m_loaded.insert(guid, {num(row, "J_JEFK"), order ? 0.0 : num(row, "J_JELosSUM")});
}

void TBillPayFx::settleMore(double amount)
{
    // The item's figures as the line took them: the amount's own change
    // events may already have moved them.
    TDataSetQm &D = *SqlDetail;
    // Both are read before J_FKJE is written. With 200 settled and 300 open, an amount of 100
    // leaves 300 settled and 200 open, whether or not an event has already changed the columns.
    const double settled = num(D, "J_JEFK"), open = num(D, "J_JEWF");
    Lines.J_FKJE.set(num(D, "J_FKJE") + amount);
    Lines.J_JEFK.set(settled + amount);
    Lines.J_JEWF.set(open - amount);
}

QString TBillPayFx::LinkAlias() const
{
    return QLatin1String(IsAdvanceType(noType()) ? Side().ordersAlias : Side().itemsAlias);
}

QString TBillPayFx::LinkCondition() const
{
    const bool orders = IsAdvanceType(noType());
    // Without a first date for the accounts, a date early enough to let everything through takes
    // its place.
    const QString firstPeriod = AccountDateMin.isValid() ? AccountDateMin.toString(QStringLiteral("yyyy-MM-dd"))
                                                         : QStringLiteral("1900-01-01");
    const QString condition = QString::fromUtf8(orders ? Side().ordersCondition : Side().itemsCondition)
                                  .arg(SQLQuote(firstPeriod), SQLQuote(Head.ItemBh.text()));
    // The category limit names the table of open items, so it isn't added for orders.
    return orders ? condition : condition + categoryCondition();
}

void TBillPayFx::QmBtnLinkBillClick(QObject *Sender)
{
    PostActiveEditor();
    if (Head.ItemBh.trimmed().isEmpty())
        RaiseMsg(QStringLiteral("#QmBillData_ValidItembh"));
    TSelectForm *dialog = SelectDataChosen(Sender ? Sender : QmBtnLinkBill, LinkAlias(), LinkCondition(), true);
    if (!dialog || dialog->SqlItem->IsEmpty())
        return;
    // Lets the user choose a single row by just standing on it, without marking it.
    dialog->MarkCurrentWhenNoneMarked();
    LinkRows(*dialog->SqlItem, dialog->DBGridQm1->marks());
    if (!dialog->isVisible())
        dialog->deleteLater();
}

// Adds a line for each chosen row that isn't on the bill yet and returns how many were added.
// Header and current line are posted first, so that the type and the lines are settled before the
// search for duplicates.
int TBillPayFx::LinkRows(db::DataSet &rows, const std::vector<db::Bookmark> &chosen)
{
    if (SqlMaster->State() != db::DataSetState::Browse)
        SqlMaster->Post();
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    const bool orders = IsAdvanceType(noType());
    int added = 0;
    TPayItemRow item;
    item.Bind(rows);
    {
        const db::SlotSuspend<db::FieldNotify> validate(SqlDetail->OnFieldValidate);
        for (const db::Bookmark &mark : chosen) {
            if (!rows.BookmarkValid(mark))
                continue;
            rows.GotoBookmark(mark);
            const QString guid = item.IdenGuid.text();
            // Each item may have one line only, as two would each be checked against the same open
            // amount. Lines added earlier in this loop are found too.
            if (SqlDetail->Locate(Lines.JHNOID.name(), db::Variant(guid), {.caseInsensitive = true}))
                continue;
            appendLine(rows, orders);
            // What the partner is owed back is settled whole at once.
            if (!orders && num(rows, "J_JEHSSUM") < 0)
                settleMore(num(rows, "J_JEWF"));
            SqlDetail->Post();
            ++added;
        }
    }
    SqlDetail->First();
    // Called once after the loop, when validation is active again, and not for each line.
    BillEventBillMasterSum(this);
    QmEvent->UpdateState(this);
    return added;
}

void TBillPayFx::showType(int type)
{
    const TPaySide &side = Side();
    const bool receivable = type == 0, noAccount = type == 2 || type == 6 || type == 9, advance = IsAdvanceType(type);
    // The tables above build no QmLabelFkSubDec, so a label may be null here.
    for (TQmLabel *l : {QmLabelFkJEPaySum, QmLabelFkAdvance, QmLabelFkAdvanceDec, QmLabelFkSubDec, QmLabelFkLosSum,
                        QmLabelFkJEPaySum2})
        if (l)
            l->setEnabled(receivable);
    for (QWidget *w : std::initializer_list<QWidget *>{QmLabelFkfs, QmLabelAccName, DBLookupComboboxFkfs, DBLookupComboboxAccName})
        w->setEnabled(!noAccount);
    QmBtnLinkBill->setText(GetLangText(QLatin1String(side.linkCaptions[advance ? 0 : 1])));
    // The caption follows the receipt's type; its key stays the bills' link key.
    billkeys::ApplyTo(QmBtnLinkBill);
    // Only remembered here; QmEventUpdateState applies it to the button, so a change of type has
    // to call showType before UpdateState.
    m_linkOff = type == 9;
    if (SqlDetail->Active())
        GridEx().InitGridColumns(DBGridQm1);
}

void TBillPayFx::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmBillStock::DBGridQm1QmSetColumnEvent(Sender);
    const bool advance = IsAdvanceType(noType());
    if (grid::GridColumn *c = LineColumn(QStringLiteral("JHNO"))) {
        c->title = GetLangText(QLatin1String(Side().numberTitles[advance ? 0 : 1]));
        // The grid has to be told of the new title, which was written straight into the column.
        DBGridQm1->columnChanged(DBGridQm1->columnOfField(QStringLiteral("JHNO")));
    }
    if (advance)
        for (const QString &f : QString::fromLatin1(Side().advanceHidden).split(u';'))
            SetLineColumnVisible(f, false);
}

void TBillPayFx::SqlMasterAfterScroll(db::DataSet &DataSet)
{
    TQmBillStock::SqlMasterAfterScroll(DataSet);
    if (SqlMaster->Active() && !SqlMaster->IsEmpty())
        showType(noType());
}

void TBillPayFx::DBComboBoxNoTypeChange(QObject *Sender)
{
    const QString value = DBComboBoxNoType->Value();
    if (value.isEmpty() || !SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    const int before = noType(), type = value.toInt();
    // Choosing the same type again, or a call from another sender, changes no data and only
    // refreshes the display below.
    if (Sender == DBComboBoxNoType && type != before) {
        if (SqlMaster->State() == db::DataSetState::Browse)
            SqlMaster->Edit();
        // Set before the amounts are reset, because each reset can recompute the settlement total,
        // which depends on the type.
        Head.NoType.set(type);
        // The same types for which showType disables method and account, so no hidden choice is
        // left on the bill.
        if (type == 2 || type == 6 || type == 9) {
            Head.Fkfs.set(QString());
            Head.AccName.set(QString());
        }
        if (type != 0)
            for (const QString &f : QString::fromLatin1(Side().typeResets).split(u';'))
                setHeader(f.toLatin1().constData(), 0);
        // Lines of open items stay open items under a type that settles them; any
        // other change of kind leaves them meaningless.
        static const QSet<int> settling{0, 2, 6};
        TDataSetQm &D = *SqlDetail;
        if (D.Active() && !D.IsEmpty()) {
            if (SqlDetail->State() != db::DataSetState::Browse)
                SqlDetail->Post();
            // From 0 to 6 the lines stay and only take the new type; from 0 to an advance type
            // they are deleted, and the remembered item figures go with them.
            if (settling.contains(before) && settling.contains(type)) {
                for (D.First(); !D.Eof(); D.Next()) {
                    D.Edit();
                    Lines.NoType.set(type);
                    D.Post();
                }
                D.First();
            } else {
                m_loaded.clear();
                for (D.Last(); !D.IsEmpty();)
                    D.Delete();
            }
        }
        // Runs after the lines are converted or deleted, so the header totals match what is left.
        BillEventBillMasterSum(this);
    }
    showType(type);
    QmEvent->UpdateState(this);
}

void TBillPayFx::QmEventUpdateState(QObject *Sender)
{
    TQmBillStock::QmEventUpdateState(Sender);
    if (!SqlMaster->Active() || SqlMaster->IsEmpty())
        return;
    const bool readOnly = QmEvent->QmReadOnly;
    const bool lines = SqlDetail->Active() && !SqlDetail->IsEmpty();
    QmBtnLinkBill->setEnabled(!readOnly && !m_linkOff);
    if (Side().buttonsFollowReadOnly) {
        QmBtnAutoLoad->setEnabled(!readOnly);
        QmBtnAutoCheck->setEnabled(!readOnly);
    }
    // While there are lines, the partner can't be changed, because the lines settle that partner's
    // items. The tooltip gives the reason and is cleared once the bill is empty.
    if (DBEditItembh) {
        DBEditItembh->setToolTip(lines ? GetLangText(QLatin1String(Side().partnerHint)) : QString());
        DBEditItembh->setReadOnly(readOnly || lines);
    }
}

void TBillPayFx::DBGridQm1DblClick(QObject *Sender)
{
    TQmBillStock::DBGridQm1DblClick(Sender);
    TDataSetQm &D = *SqlDetail;
    const db::Field *column = DBGridQm1->selectedField();
    if (!column || DBGridQm1->readOnly() || !D.Active() || D.IsEmpty()
        || Lines.JHNOID.isEmpty())
        return;
    const bool settle = column->fieldName().compare(QLatin1String("J_FKJE"), Qt::CaseInsensitive) == 0;
    const bool writeOff = column->fieldName().compare(QLatin1String("J_FkLos"), Qt::CaseInsensitive) == 0;
    if (!settle && !writeOff)
        return;
    // A discount can be filled in only on a line that already settles something.
    if (writeOff && num(D, "J_FKJE") == 0)
        return;
    if (D.State() == db::DataSetState::Browse)
        D.Edit();
    if (settle) {
        // Adds the open rest to what the line has: 70 open and 30 settled give 100. Rounding to
        // two places keeps binary remainders out of the amount.
        Lines.J_FKJE.set(RoundDec(num(D, "J_JEWF") + num(D, "J_FKJE"), 2));
    } else {
        // What the line already wrote off stays written off, typed or stored,
        // so the item is left with nothing open.
        Lines.J_FkLos.set(RoundDec(num(D, "J_JEWF") + num(D, "J_FkLos"), 2));
        Lines.J_JEWF.set(0);
    }
    D.Post();
}
