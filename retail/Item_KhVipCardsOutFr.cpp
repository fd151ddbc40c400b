/*
 * Serves the member desk with one form in three modes: member data, topping up stored value, and
 * changing points. The openers at the end check the user's rights, and SetMode then deletes the
 * controls a mode does not use, so their pointers are null and get tested before use. A card or
 * mobile number typed in DBEditCardNo leads through findMember to the member row in SQLEdit.
 * Top-ups and points changes append a row to SQLSave through appendSave and applySave, after which
 * the member is read again to get the new balances.
 */
#include "retail/Item_KhVipCardsOutFr.h"

#include "documents/QmItemDataFx.h"
#include "components/buttons/QmBtn.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsNum.h"
#include "core/QmPubUtilsText.h"
#include "core/QmSMSApi.h"
#include "core/QmSession.h"
#include "core/QmUserPowers.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "core/SysPublicReport.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "retail/MemberCardRules.h"
#include "retail/QmUniPayFr.h"
#include "retail/RetailTables.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>

#include <cmath>

namespace {

using Form = TItem_KhVipCardsOut;
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// The module name under which this window's rights are looked up, in FormCreate as well as in the
// openers at the end.
const char *const kModule = "Item_KhVipCardsOut";

// The member's own record, three pairs to a row, bound to SQLEdit.
const kit::FieldRow<Form> kMember[] = {
    {"LabelCardNo", "会员卡号", into<&Form::LabelCardNo>, "DBEditCardNo", into<&Form::DBEditCardNo>, nullptr, 0, 0, 0, 0},
    {"LabelVIPType", "会员类型", into<&Form::LabelVIPType>, "DBComboBoxVIPType", into<&Form::DBComboBoxVIPType>, "VIPType", 0, 0, 0, 1},
    {"LabelDiscountType", "优惠方式", into<&Form::LabelDiscountType>, "DBComboBoxDiscountType", into<&Form::DBComboBoxDiscountType>,
     "DiscountType", 0, 0, kit::Display, 2},
    {"LabelItemmc", "会员姓名", into<&Form::LabelItemmc>, "DBEditItemmc", into<&Form::DBEditItemmc>, "Itemmc", 1, 0, 0, 0},
    {"LabelSJ", "手机", into<&Form::LabelSJ>, "DBEditSJ", into<&Form::DBEditSJ>, "SJ", 1, 0, 0, 1},
    {"LabelDisCount", "折扣%", into<&Form::LabelDisCount>, "DBEditDisCount", into<&Form::DBEditDisCount>, "DisCount", 1, 0, kit::Display, 2},
    {"LabelGender", "性别", into<&Form::LabelGender>, "DBComboBoxGender", into<&Form::DBComboBoxGender>, "Gender", 2, 0, 0, 0},
    {"LabelBirthday", "生日", into<&Form::LabelBirthday>, "DBEditBirthday", into<&Form::DBEditBirthday>, "birthday", 2, 0, 0, 1},
    {"LabelVIPEnd", "失效日期", into<&Form::LabelVIPEnd>, "DBEditVIPEnd", into<&Form::DBEditVIPEnd>, "VIPEnd", 2, 0, kit::Display, 2},
    {"LabelHeight", "身高", into<&Form::LabelHeight>, "DBEditHeight", into<&Form::DBEditHeight>, "Height", 3, 0, 0, 0},
    {"LabelWeight", "体重", into<&Form::LabelWeight>, "DBEditWeight", into<&Form::DBEditWeight>, "Weight", 3, 0, 0, 1},
    {"LabelVIPBegin", "生效日期", into<&Form::LabelVIPBegin>, "DBEditVIPBegin", into<&Form::DBEditVIPBegin>, "VIPBegin", 3, 0,
     kit::Display, 2},
    {"LabelJob", "职业", into<&Form::LabelJob>, "DBEditJob", into<&Form::DBEditJob>, "job", 4, 0, 0, 0},
    {"LabelIdenCard", "身份证号", into<&Form::LabelIdenCard>, "DBEditIdenCard", into<&Form::DBEditIdenCard>, "IdenCard", 4, 0, 0, 1},
    {"LabelVIPOut", "发放日期", into<&Form::LabelVIPOut>, "DBEditVIPOut", into<&Form::DBEditVIPOut>, "VIPOut", 4, 0, kit::Display, 2},
    {"LabelTel", "电话", into<&Form::LabelTel>, "DBEditTel", into<&Form::DBEditTel>, "tel", 5, 0, 0, 0},
    {"LabelChatID", "社交帐号", into<&Form::LabelChatID>, "DBEditChatID", into<&Form::DBEditChatID>, "ChatID", 5, 0, 0, 1},
    {"LabelCkmc", "发卡分店", into<&Form::LabelCkmc>, "DBEditCkmc", into<&Form::DBEditCkmc>, "Ckmc", 5, 0, 0, 2},
    {"LabelAddress", "地址", into<&Form::LabelAddress>, "DBEditAddress", into<&Form::DBEditAddress>, "Address", 6, 0, 0, 0},
    {"LabelLoves", "爱好", into<&Form::LabelLoves>, "DBEditLoves", into<&Form::DBEditLoves>, "Loves", 6, 0, 0, 1},
    {"LabelLoveStyle", "着装风格", into<&Form::LabelLoveStyle>, "DBEditLoveStyle", into<&Form::DBEditLoveStyle>, "LoveStyle", 6, 0, 0, 2},
    {"LabelLoveColor", "爱好颜色", into<&Form::LabelLoveColor>, "DBEditLoveColor", into<&Form::DBEditLoveColor>, "LoveColor", 7, 0, 0, 0},
    {"LabelLoveSize", "着装尺码", into<&Form::LabelLoveSize>, "DBEditLoveSize", into<&Form::DBEditLoveSize>, "LoveSize", 7, 0, 0, 1},
    {"LabelBZ", "客户备注", into<&Form::LabelBZ>, "DBEditBZ", into<&Form::DBEditBZ>, "BZ_Khdan", 7, 0, 0, 2},
    {"LabelJ_VIPJE", "储值余额", into<&Form::LabelJ_VIPJE>, "DBEditJ_VIPJE", into<&Form::DBEditJ_VIPJE>, "J_VIPJE", 8, 0,
     kit::Display | kit::Bold | kit::AlignRight, 0},
    {"LabelJFSUM", "剩余积分", into<&Form::LabelJFSUM>, "DBEditJFSUM", into<&Form::DBEditJFSUM>, "JFSUM", 8, 0,
     kit::Display | kit::Bold | kit::AlignRight, 1},
};

// The transaction being entered: bound to nothing.
const kit::FieldRow<Form> kEntry[] = {
    {"LabelJ_JESave", "充值金额", into<&Form::LabelJ_JESave>, "DBEditJ_JESave", into<&Form::DBEditJ_JESave>, nullptr, 9, 0,
     kit::AlignRight, 0},
    {"LabelJ_Gift", "赠送金额", into<&Form::LabelJ_Gift>, "DBEditJ_Gift", into<&Form::DBEditJ_Gift>, nullptr, 9, 0,
     kit::Display | kit::AlignRight, 1},
    {"LabelAccName", "收款帐户", into<&Form::LabelAccName>, "DBLookupAccName", into<&Form::DBLookupAccName>, nullptr, 9, 0, 0, 2},
    {"LabelJFAdj", "积分加减", into<&Form::LabelJFAdj>, "DBEditJFAdj", into<&Form::DBEditJFAdj>, nullptr, 10, 0, kit::AlignRight, 0},
    {"LabelRemark", "备注说明", into<&Form::LabelRemark>, "DBEditRemark", into<&Form::DBEditRemark>, nullptr, 10, 0, 0, 1},
};

// A button bar of five, from which SetMode and FormCreate later remove what the mode or the user's
// rights do not allow.
const kit::ButtonRow<Form> kButtons[] = {
    {"QmBtnKey", "&K修改密码", into<&Form::QmBtnKey>, kit::NotDefault},
    {"QmBtnSPay", "F9扫码充值", into<&Form::QmBtnSPay>, kit::NotDefault},
    {"QmBtnRefill", "&A充值", into<&Form::QmBtnRefill>, kit::NotDefault},
    {"QmBtnJFAdj", "积分加减", into<&Form::QmBtnJFAdj>, kit::NotDefault},
    {"QmBtnPrintSave", "&P打印充值记录", into<&Form::QmBtnPrintSave>, kit::NotDefault},
};

// Takes the first code of a list separated by semicolons: "A01; A02" gives A01, while ";A02" or an
// empty list gives an empty text.
QString firstItem(const QString &list)
{
    return list.section(u';', 0, 0).trimmed();
}

// Empty or unreadable text counts as 0, so callers that must tell an empty box from a zero check
// the text first.
double number(const QLineEdit *edit)
{
    return edit->text().trimmed().toDouble();
}

// Days are counted as a number whose fraction is the time of day. Callers that want a plain date
// round down first, so 100.75 becomes day 100 at midnight.
db::Variant dayValue(double days)
{
    return db::Variant::fromDateTime(db::daysToDateTime(days));
}

// Each rate of the card type onto the member's, in their order; a rate the
// member's data set leaves out is skipped.
template<class To, class From> void copyRates(To to, From from, bool none)
{
    // Both tuples are walked in step, so they need the same number of rates in the same order.
    // With none set, the member's rates are written as null rather than left at their old values.
    std::apply([&](auto &...t) {
        std::apply([&](auto &...f) { ((t ? t.setValue(none ? db::Variant() : f.value()) : void()), ...); }, from);
    }, to);
}

// Deletes the widget and nulls the form's pointer, which is what the later null tests depend on. A
// pointer that is already null is harmless here, so a control may be dropped twice.
void removeWidget(QWidget *&w)
{
    delete w;
    w = nullptr;
}

}  // namespace

TItem_KhVipCardsOut::TItem_KhVipCardsOut(QWidget *owner) : TQmItemEdit(owner)
{
    setWindowTitle(QStringLiteral("会员资料"));
    resize(900, 520);
}

void TItem_KhVipCardsOut::SetupUi()
{
    TQmItemEdit::SetupUi();
    auto *grid = new QGridLayout(QmPanelClient);
    // The member's fields write into the row of DataSourceItem. The entry boxes below get no
    // source, so an amount being typed never touches the member's record.
    kit::Fields(*this, kMember, kit::Cells{QmPanelClient, grid}, DataSourceItem);
    kit::Fields(*this, kEntry, kit::Cells{QmPanelClient, grid}, nullptr);
    auto *bottom = qobject_cast<QHBoxLayout *>(QMPanelBottom->layout());
    kit::Buttons(*this, kButtons, {QMPanelBottom, bottom, 1});
    QmBtnOk->setText(QStringLiteral("&O保存(F8)"));
    // The two lists match by position: the custom discount is key 0 and the member price key 1.
    SetComboPickList(DBComboBoxDiscountType, QStringLiteral("自定义折扣;会员价消费"), QStringLiteral("0;1"));
    DBComboBoxGender->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    DBEditCkmc->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *s) { DBEditCkmcButtonClick(s); });
    DBEditJ_Gift->setText(QStringLiteral("0"));
    // The gift is worked out from the amount in DBEditJ_JESaveExit, so the box takes no focus and
    // cannot be typed over.
    DBEditJ_Gift->setFocusPolicy(Qt::NoFocus);
    DBEditJ_JESave->setText(QStringLiteral("0"));
    DBEditJFAdj->setText(QStringLiteral("0"));
    // Leaving these two boxes has consequences, the lookup of a member and the gift, which
    // eventFilter starts.
    DBEditCardNo->installEventFilter(this);
    DBEditJ_JESave->installEventFilter(this);

    SQLAccount = new TDataSetQm(this, QStringLiteral("SQLAccount"));
    SQLAccount->SetCommandText(QStringLiteral("SELECT *  FROM Item_Account Where AccType<10"));
    DataSourceAccount = new TDataSourceQm(this);
    DataSourceAccount->setObjectName(QStringLiteral("DataSourceAccount"));
    DataSourceAccount->setDataSet(SQLAccount);
    DBLookupAccName->KeyField = QStringLiteral("ItemName");
    DBLookupAccName->ListField = QStringLiteral("ItemName");
    DBLookupAccName->setListSource(DataSourceAccount);
    SQLSave = new TDataSetQm(this, QStringLiteral("SQLSave"));
    // The condition is never true: the set opens empty and serves only to append new transactions.
    SQLSave->SetCommandText(QStringLiteral("SELECT * FROM KHVIPSave Where 1=2"));

    // Kept without a condition; openMember adds one for each lookup. The left join keeps members
    // that have no shop.
    m_memberSQL = QStringLiteral("SELECT KHVIPEx.*,CkType.Text as Ckmc From KHVIPEx LEFT JOIN CkType ON KHVipEx.Ckbh= CkType.Key_");
    // Members are read from KHVIPEx, while the alias names Khdan, the table the uniqueness and
    // existence checks query too.
    SQLEdit->setQmAlias(QStringLiteral("Khdan"));
    SQLEdit->OnNewRecord = [this](db::DataSet &) { SQLEditNewRecord(*SQLEdit); };
    SQLEdit->AfterOpenEx = [this](TDataSetQm &ds) { SQLEditAfterOpen(ds); };
    SQLEdit->BeforePost = [](db::DataSet &ds) { StampUserTime(&ds, QmServerTime()); };

    // Topping up by account and by scan share one handler, which tells them apart by the sender.
    QmBtnRefill->OnClick = [this](QObject *s) { QmBtnRefillClick(s); };
    QmBtnSPay->OnClick = [this](QObject *s) { QmBtnRefillClick(s); };
    QmBtnJFAdj->OnClick = [this](QObject *s) { QmBtnJFAdjClick(s); };
    QmBtnPrintSave->OnClick = [this](QObject *s) { QmBtnPrintSaveClick(s); };
    QmBtnKey->OnClick = [this](QObject *s) { QmBtnKeyClick(s); };
    // The activated signal comes only from a choice by the user, so refilling the list in FormShow
    // does not change the member's type. Setting the field then runs validateVIPType, which brings
    // in the rates.
    connect(DBComboBoxVIPType, &QComboBox::activated, this, [this] {
        if (SQLEdit->Active() && !DBComboBoxVIPType->currentText().isEmpty()) {
            SQLEdit->Edit();
            Member.VIPType.set(DBComboBoxVIPType->currentText());
        }
    });
}

void TItem_KhVipCardsOut::FormCreate(QObject *Sender)
{
    // 1
    SQLAccount->Open();
    // Each right is read once here and kept in a flag, so a right changed meanwhile counts only
    // when the window is opened again.
    const auto right = [](const char *power) {
        return UserHasPower(QLatin1String(kModule), QLatin1String(power));
    };
    acVIPAdd = right("acVIPAdd");
    acVIPOut = right("acVIPOut");
    acVIPKey = right("acVIPKey");
    acVIPReset = right("acVIPReset");
    acVIPJFAdd = right("acVIPJFAdd");
    acVIPJFDec = right("acVIPJFDec");
    // Without the right the button is deleted and its pointer becomes null.
    if (!acVIPKey)
        removeWidget(reinterpret_cast<QWidget *&>(QmBtnKey));
    // Hiding is more than cosmetic: findMember asks whether this button is visible before it
    // offers to create a member. Creating needs both the right to add and the right to issue.
    if (!acVIPAdd || !acVIPOut)
        QmBtnAddnew->hide();
    DBComboBoxVIPType->setEnabled(acVIPAdd);
    setTabOrder(QmBtnOk, QmBtnCancel);
    QmBtnPrior->hide();
    QmBtnNext->hide();
    TQmItemEdit::FormCreate(Sender);
}

// Cuts the full form down to one task and has to run before the form is shown. Refill keeps the
// amounts, the account and the points box; Points keeps only the points box and its button;
// MemberData keeps none of these. The remark box stays in all three.
void TItem_KhVipCardsOut::SetMode(TMode mode)
{
    Mode = mode;
    auto drop = [](auto *&w) { removeWidget(reinterpret_cast<QWidget *&>(w)); };
    if (mode != Refill) {
        drop(QmBtnSPay);
        drop(QmBtnRefill);
        drop(QmBtnPrintSave);
    }
    if (mode == MemberData) {
        for (QLabel **l : {&LabelJ_JESave, &LabelJ_Gift, &LabelAccName, &LabelJFAdj})
            drop(*l);
        drop(DBEditJ_JESave);
        drop(DBEditJ_Gift);
        drop(DBLookupAccName);
        drop(DBEditJFAdj);
    }
    if (mode == Points) {
        for (QLabel **l : {&LabelJ_JESave, &LabelJ_Gift, &LabelAccName})
            drop(*l);
        drop(DBEditJ_JESave);
        drop(DBEditJ_Gift);
        drop(DBLookupAccName);
    }
    // Together with the next test this leaves the points button in Points mode only. In Refill the
    // points typed go along with the top-up.
    if (mode != Points && mode != Refill)
        drop(QmBtnJFAdj);
    if (mode == Refill)
        drop(QmBtnJFAdj);
}

void TItem_KhVipCardsOut::FormShow(QObject *Sender)
{
    TQmItemEdit::FormShow(Sender);
    // 2
    DBComboBoxVIPType->clear();
    DBComboBoxVIPType->addItems(MemberCardTypes());
    // Null unless the form is in Refill mode, since SetMode has removed it.
    if (DBLookupAccName) {
        DBLookupAccName->loadList();
        const QString cash = AccountNameOfType(0);
        // The cash account is proposed. When no account of that type is listed the selection is
        // empty, and a normal top-up then asks for one.
        DBLookupAccName->setCurrentIndex(DBLookupAccName->findText(cash));
    }
    DBEditCardNo->setFocus();
}

void TItem_KhVipCardsOut::openMember(const QString &where, const QString &value)
{
    const QString sql = m_memberSQL + QStringLiteral(" Where ") + where;
    // A null string means the condition has no parameter, as with "1=2". An empty but not null
    // string would still be passed as a value.
    if (value.isNull())
        SQLEdit->SQLGet(sql);
    else
        SQLEdit->SQLGet(sql, {value});
}

void TItem_KhVipCardsOut::SQLEditAfterOpen(TDataSetQm &DataSet)
{
    // Every lookup opens the set anew, so the bindings and validators are renewed each time.
    Member.Bind(DataSet);
    Ckmc.bind(DataSet);
    if (db::Field *sj = Member.SJ.field())
        sj->OnValidate = [this](db::Field &f) { validateSJ(f); };
    if (db::Field *type = Member.VIPType.field())
        type->OnValidate = [this](db::Field &f) { validateVIPType(f); };
}

// Looks up what was typed in the card box. A read-only or blank box is left alone, which keeps the
// member already loaded.
void TItem_KhVipCardsOut::DBEditCardNoExit()
{
    const QString typed = DBEditCardNo->text().trimmed();
    if (DBEditCardNo->isReadOnly() || typed.isEmpty())
        return;
    try {
        findMember(typed);
    } catch (...) {
        // After a refused lookup no member may stay loaded behind a number that was not accepted.
        // The error goes on to eventFilter, which shows it.
        SQLEdit->Close();
        DBEditCardNo->setFocus();
        throw;
    }
}

// Loads a member by card number or, failing that, by mobile, and prepares the row for the mode at
// hand. A stopped card is refused. An unknown number can become a new member if the user agrees.
void TItem_KhVipCardsOut::findMember(const QString &text)
{
    // 3
    openMember(QStringLiteral("KHVIPEx.ItemBh=:P1"), text);
    // The card number has priority, so a text that is one member's card and another's mobile finds
    // the card.
    if (SQLEdit->IsEmpty())
        openMember(QStringLiteral("KHVipEx.SJ=:P1"), text);
    if (!SQLEdit->IsEmpty()) {
        if (Member.StopUse.flag() || Member.StopUseAll.flag())
            RaiseMsg(QStringLiteral("#Item_KhVipCardsOut02"));
    } else {
        // Only a text of 11 characters, the length of a mobile number in China, can start a new
        // member; anything else is reported as unknown.
        if (!QmBtnAddnew->isVisible() || text.size() != 11)
            RaiseMsg(QStringLiteral("#Item_KhVipCardsOut01"));
        if (MsgBox(QStringLiteral("Item_KhVipCardsOut03"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES) {
            QmBtnAddnewClick(QmBtnAddnew);
            // Setting the mobile runs validateSJ, which for a new row also makes it the card
            // number and fills the card box that adding had cleared.
            Member.SJ.set(text);
            DBEditItemmc->setFocus();
        }
        // If no new row has come about, for instance after answering No, the empty set is closed
        // and the clerk is back at the card box. Otherwise the new row stays open for the name and
        // the other data.
        if (SQLEdit->State() != db::DataSetState::Insert) {
            SQLEdit->Close();
            DBEditCardNo->setFocus();
        }
        return;
    }
    // Shows the stored card number even when the member was found by mobile. This matters because
    // cardExists, appendSave and rereadMember take the number from this box.
    DBEditCardNo->setText(fields::trimmed(Member.ItemBh));
    // A card from stock is issued at its first lookup: the operator and the login day are entered.
    // The row is only put into edit state here, not posted.
    if (IsNotIssued(Member.VIPOut->asDateTime())) {
        SQLEdit->Edit();
        Member.UserInsert.set(Session().Locale.LoginUserID);
        Member.VIPOut.setValue(dayValue(std::floor(db::dateTimeToDays(Session().Locale.LoginDate))));
    }
    DBEditVIPOut->setEnabled(false);
    // A member without a shop gets the operator's first one. An operator without a list of shops
    // leaves it empty.
    if (fields::trimmed(Member.Ckbh).isEmpty() && !firstItem(Session().App.RgCkbh1).isEmpty()) {
        SQLEdit->Edit();
        Member.Ckbh.set(firstItem(Session().App.RgCkbh1));
    }
    // Comes after the issue date and the shop are filled in, because the lock on the fields is
    // decided from both.
    QmEventUpdateState(this);
    // The amount box exists only in Refill mode, so this branch does not run in the others.
    if (DBEditJ_JESave && DBEditJ_JESave->isEnabled()) {
        DBEditJ_JESave->setFocus();
        DBEditJ_JESave->selectAll();  // the amount is typed over the 0 it shows
    } else if (Mode == Points && DBEditJFAdj && DBEditJFAdj->isEnabled()) {
        // The points are what the clerk came to change: Enter went on to the
        // card type and dropped its list, and the points typed went there.
        DBEditJFAdj->setFocus();
        DBEditJFAdj->selectAll();
    }
}

void TItem_KhVipCardsOut::QmBtnAddnewClick(QObject *)
{
    // 4
    if (!QmBtnAddnew->isVisible() && !QmBtnAddnew->isEnabled())
        return;
    // Opens an empty set with the member's columns; Append then calls SQLEditNewRecord for the
    // defaults.
    openMember(QStringLiteral("1=2"), QString());
    SQLEdit->Append();
    DBEditCardNo->clear();
    QmEventUpdateState(this);
    DBEditItemmc->setFocus();
}

void TItem_KhVipCardsOut::SQLEditNewRecord(TDataSetQm &)
{
    // Without a default card type a member would have no rates, so the new row is refused
    // outright.
    const QString type = DefaultMemberCardType();
    if (type.isEmpty())
        RaiseMsg(QStringLiteral("@没有默认的会员类型！"));
    const double now = QmServerTime();
    const double today = std::floor(now);
    Member.ItemType.set(8);
    Member.UserInsert.set(Session().Locale.LoginUserID);
    Member.TimeInsert.setValue(dayValue(now));
    Member.VIPBegin.setValue(dayValue(today));
    Member.VIPOut.setValue(dayValue(today));
    // 1200 months set the expiry a hundred years ahead, and minus 240 months starts the birthday
    // twenty years back as a value to type over.
    Member.VIPEnd.setValue(dayValue(AddMonthsToDays(today, 1200)));
    Member.birthday.setValue(dayValue(AddMonthsToDays(today, -240)));
    {
        // The type's validator is silenced, as it would check the type and copy the rates as well.
        // The copying is done once, by the call at the end.
        db::FieldEventSuspend quiet(*Member.VIPType);
        Member.VIPType.set(type);
    }
    copyCardType();
}

void TItem_KhVipCardsOut::copyCardType()
{
    // A temporary set without an owner, gone at the end of the method. A type that is stopped or
    // unknown yields no row, and the member's rates are then cleared.
    TDataSetQm types(nullptr, QStringLiteral("SQLCardType"));
    OpenSQL(QStringLiteral("Select *  From KhVipCardType Where StopUse=0 and ItemBh=:P1"), {Member.VIPType.text()}, &types);
    retailtables::CardType type;
    type.Bind(types);
    // The member's rates are the type's, or none for a type not in use.
    copyRates(Member.rates(), type.rates(), types.IsEmpty());
}

void TItem_KhVipCardsOut::validateSJ(db::Field &field)
{
    // 5
    const QString mobile = field.asString().trimmed();
    if (mobile.isEmpty())
        return;
    // The member's own record is left out by its key, so saving an unchanged mobile is no
    // conflict. An empty mobile passes here and is caught in QmBtnOkClick.
    if (OpenSQL(QStringLiteral("SELECT 1 FROM Khdan Where IdenGuid<>:P1 and SJ like :P2"),
                {Member.IdenGuid.text(), mobile})
        > 0)
        RaiseMsg(QStringLiteral("@已经有会员使用此手机号！"));
    const db::Field &card = *Member.ItemBh;
    const bool isNew = SQLEdit->State() == db::DataSetState::Insert;
    // Compares the values from before the edit, since the mobile itself is just being changed.
    const bool cardIsMobile = !isNew && !card.oldValue().isNull()
                              && card.oldValue().toString() == field.oldValue().toString();
    // The card number follows the mobile for new members and for those whose card was their
    // mobile. A member with card V001 and a different mobile keeps V001.
    if (isNew || cardIsMobile) {
        Member.ItemBh.set(mobile);
        DBEditCardNo->setText(mobile);
    }
}

void TItem_KhVipCardsOut::validateVIPType(db::Field &field)
{
    // The comparison ignores case. Only after the type has passed are its rates copied, so a
    // refused type leaves the rates untouched.
    if (!MemberCardTypes().contains(field.asString().trimmed(), Qt::CaseInsensitive))
        RaiseMsg(QStringLiteral("@会员类型不存在！"));
    copyCardType();
}

void TItem_KhVipCardsOut::QmBtnOkClick(QObject *Sender)
{
    // 6
    UpdateActiveControlData(this);
    if (SQLEdit->Active()) {
        if (fields::trimmed(Member.Itemmc).isEmpty())
            RaiseMsgFmt(QStringLiteral("#QmApp_ValidEmpty"), {QStringLiteral("会员姓名")});
        if (fields::trimmed(Member.SJ).isEmpty())
            RaiseMsgFmt(QStringLiteral("#QmApp_ValidEmpty"), {QStringLiteral("手机")});
    }
    // Both required fields are checked before the base handler, which carries on with the OK.
    TQmItemEdit::QmBtnOkClick(Sender);
}

void TItem_KhVipCardsOut::DBEditJ_JESaveExit()
{
    // 7
    if (!DBEditJ_JESave || !DBEditJ_Gift)
        return;
    // The gift is recalculated from scratch each time, so lowering the amount also lowers the
    // gift.
    DBEditJ_Gift->setText(FloatToStr(TopUpGift(number(DBEditJ_JESave))));
}

bool TItem_KhVipCardsOut::cardExists()
{
    // Only the card number counts here, not the mobile, and exactly one match is required.
    return OpenSQL(QStringLiteral("SELECT Idencol From Khdan Where ItemBh =:ItemBh"), {DBEditCardNo->text().trimmed()}) == 1;
}

// Adding and deducting are separate rights. A change of 0 needs neither, so a top-up without
// points passes.
void TItem_KhVipCardsOut::checkPointsRight(double change)
{
    if (change > 0 && !acVIPJFAdd)
        RaiseMsg(QStringLiteral("@没有积分增加权限！"));
    if (change < 0 && !acVIPJFDec)
        RaiseMsg(QStringLiteral("@没有积分减少权限！"));
}

// Starts one transaction row with everything but the amounts, which applySave adds. The split
// leaves room for the mobile payment between the two.
void TItem_KhVipCardsOut::appendSave(const QString &accName)
{
    // Closing and opening again drops whatever the set held before, such as the record loaded for
    // printing.
    SQLSave->Close();
    SQLSave->Open();
    SQLSave->Append();
    Save.Bind(*SQLSave);
    // The row's key is known before it is saved: a mobile payment journals
    // against it, so a payment whose row never arrived is found again.
    Save.IdenGuid.set(NewGuid());
    Save.CardNo.set(DBEditCardNo->text().trimmed());
    Save.NDate.setValue(dayValue(QmServerTime()));
    Save.AccName.set(accName);
    // The operator's own shop: the first of his branches, as a points change
    // and a card's issue take it; the column holds one shop, not the list.
    Save.Ckbh.set(firstItem(Session().App.RgCkbh1));
    Save.zdrbh.set(Session().Locale.LoginUserID);
    Save.BZ_KHVIPSave.set(DBEditRemark->text());
}

void TItem_KhVipCardsOut::applySave(double amount, double gift, double points)
{
    // The amounts are entered last and sent in one go, so a cancelled payment leaves no row with
    // money in it.
    Save.J_JESave.set(amount);
    Save.J_Gift.set(gift);
    Save.JFAdj.set(points);
    SQLSave->ApplyUpdatesEx(true, true);
}

// A receipt to the member's mobile; the transaction stands whatever the
// gateway answers.
void TItem_KhVipCardsOut::sendReceipt(const QString &text)
{
    // Without a message client or a user name for it no receipt is sent and the transaction simply
    // goes on.
    if (!QmSMSClient || QmSMSClient->UserName.isEmpty())
        return;
    try {
        QmSMSClient->SendSMS(fields::trimmed(Member.SJ), text);
    } catch (...) {
    }
}

// Fetches the member again after a transaction, so the stored value and the points include the row
// just written. Receipts must be worded after this call.
void TItem_KhVipCardsOut::rereadMember()
{
    openMember(QStringLiteral("KHVIPEx.ItemBh=:P1"), DBEditCardNo->text().trimmed());
}

// Carries out a top-up in a fixed order: checks, confirmation, transaction row, payment, saving,
// then receipt and printing. A raised message or a No before the saving leaves nothing written.
void TItem_KhVipCardsOut::QmBtnRefillClick(QObject *Sender)
{
    // 8.1 - 8.5
    if (!cardExists())
        RaiseMsgFmt(QStringLiteral("#QmApp_InputFirst"), {QStringLiteral("会员卡号")});
    // Scan payment is exempt because it selects its own account further down.
    if (DBLookupAccName && DBLookupAccName->currentText().trimmed().isEmpty() && Sender != QmBtnSPay)
        RaiseMsgFmt(QStringLiteral("#QmApp_SelectFirst"), {QStringLiteral("收款帐户")});
    if (DBEditJ_JESave->text().trimmed().isEmpty()) {
        DBEditJ_JESave->setFocus();
        RaiseMsgFmt(QStringLiteral("#QmApp_InputFirst"), {QStringLiteral("充值金额")});
    }
    // F9 starts the payment without moving the focus, so the amount box may not have been left
    // yet. Calculating here keeps the gift in line with the amount.
    DBEditJ_JESaveExit();
    const double amount = number(DBEditJ_JESave);
    const double limit = Session().OptionFloat(QStringLiteral("VipSaveMax"));
    // Tested before any row is created; on refusal the focus returns to the amount.
    if (TopUpOverLimit(amount, limit)) {
        DBEditJ_JESave->setFocus();
        RaiseMsgFmt(QStringLiteral("@单次充值金额不能大于%s!"), {FloatToStr(limit)});
    }
    // Points typed beside the amount are booked in the same row, under the same rights as a
    // separate change.
    const double points = DBEditJFAdj ? number(DBEditJFAdj) : 0;
    checkPointsRight(points);
    const double gift = number(DBEditJ_Gift);
    // 8.6
    if (Sender == QmBtnRefill
        && MsgBoxFmt(QStringLiteral("QmApp_AskContinue"),
                     {QStringLiteral("本次充值%1元, 赠送金额%2元，").arg(FloatToStr(amount), FloatToStr(gift))},
                     ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    // 8.7
    const bool scanPay = Sender == QmBtnSPay;
    // Replaces whatever account was selected with the one of type 8, so the row appended next
    // carries the account of the scan payment.
    if (scanPay && DBLookupAccName)
        DBLookupAccName->setCurrentIndex(DBLookupAccName->findText(AccountNameOfType(8)));
    appendSave(DBLookupAccName ? DBLookupAccName->currentText().trimmed() : QString());
    // 8.8 The mobile payment takes the money first; without it nothing is written.
    if (scanPay && !ShowUniPay(SQLSave, SQLSave, amount)) {
        // The row already exists, since the payment journals against its key; a payment not made
        // takes it away again.
        SQLSave->CancelUpdatesEx(true);
        return;
    }
    // 8.9
    applySave(amount, gift, points);
    // The receipt below quotes the balance after the top-up, so the member has to be read again
    // first.
    rereadMember();
    // 8.10
    sendReceipt(QStringLiteral("%1感谢您的充值, 本次充值%2元, 充值后金额%3元!")
                    .arg(fields::trimmed(Member.ItemBh), FloatToStr(amount),
                         FloatToStr(Member.J_VIPJE.num())));
    // 8.11
    ShowToolTips(QString(), QStringLiteral("充值成功:") + FloatToStr(amount), 4000);
    // The entry boxes return to 0, so the same amount is not booked again by a second click.
    DBEditJ_JESave->setText(QStringLiteral("0"));
    DBEditJ_Gift->setText(QStringLiteral("0"));
    if (DBEditJFAdj)
        DBEditJFAdj->setText(QStringLiteral("0"));
    DBEditCardNo->setFocus();
    // 8.12
    if (QmBtnPrintSave
        && MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnPrintSave->text().remove(u'&')}, ui::MB_YESNO | ui::MB_ICONQUESTION)
               == ui::IDYES)
        QmBtnPrintSaveClick(QmBtnPrintSave);
}

// Books a points change without money. The button and its box survive only in Points mode, so the
// box is used here without a null test.
void TItem_KhVipCardsOut::QmBtnJFAdjClick(QObject *)
{
    // 10
    if (!cardExists())
        RaiseMsgFmt(QStringLiteral("#QmApp_InputFirst"), {QStringLiteral("会员卡号")});
    const double change = number(DBEditJFAdj);
    // Zero also covers an empty or unreadable box; no row is written for it.
    if (change == 0) {
        DBEditJFAdj->setFocus();
        RaiseMsgFmt(QStringLiteral("#QmApp_InputFirst"), {QStringLiteral("积分加减")});
    }
    checkPointsRight(change);
    if (MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QStringLiteral("本次积分增减 %1 ，").arg(FloatToStr(change))},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    // The account is empty and both amounts are 0, as no money moves. With a change of -50 the row
    // holds just that -50 in JFAdj.
    appendSave(QString());
    applySave(0, 0, change);
    rereadMember();
    sendReceipt(QStringLiteral("%1 本次积分增减%2, 积分余额%3！")
                    .arg(fields::trimmed(Member.ItemBh), FloatToStr(change),
                         FloatToStr(Member.JFSUM.num())));
    ShowToolTips(QString(), QStringLiteral("积分增减:") + FloatToStr(change), 4000);
    DBEditJFAdj->setText(QStringLiteral("0"));
    DBEditCardNo->setFocus();
}

// Prints the latest transaction of the card in the box, read back from the table, so it also works
// for a top-up made earlier.
void TItem_KhVipCardsOut::QmBtnPrintSaveClick(QObject *)
{
    // 11
    if (!SQLEdit->Active())
        return;
    OpenSQL(QStringLiteral("SELECT Top 1 * FROM KHVipSave Where CardNo =:P1 Order By NDate Desc"),
            {DBEditCardNo->text().trimmed()}, SQLSave);
    Services().CreateReport(SysPublic)->PrintRowsOfWindow(SQLSave, QStringLiteral("SQLVipCards"), nullptr, QmBtnPrintSave,
                                                        false, false, {});
}

void TItem_KhVipCardsOut::QmBtnKeyClick(QObject *)
{
    // 12
    const QString card = DBEditCardNo->text().trimmed();
    // The password dialog is reached through a hook that may not be set; without it, or without a
    // card number, the button does nothing.
    if (card.isEmpty() || !ChangeVipPasswordHook)
        return;
    // The last argument is true for a user who lacks the acVIPReset right.
    ChangeVipPasswordHook(card, fields::trimmed(Member.Itemmc), !acVIPReset);
}

void TItem_KhVipCardsOut::DBEditCkmcButtonClick(QObject *)
{
    // 13
    if (DBEditCkmc->isReadOnly() || !SQLEdit->Active())
        return;
    if (!PopSelectItemTypeExecute(DBEditCkmc, QStringLiteral("ckType"), fields::trimmed(Member.Ckbh)))
        return;
    SQLEdit->Edit();
    // Code and name are set as a pair, so the shop shown is the one stored. The post follows at
    // once and takes other pending changes of the row with it.
    Member.Ckbh.set(PopSelectItemTypeGetKey(QStringLiteral("ckType")));
    Ckmc.set(PopSelectItemTypeGetText(QStringLiteral("ckType")));
    SQLEdit->Post();
}

// Decides through MemberDataLocked whether the personal data can be edited, from the issuing
// right, the issue date, the member's shop, the operator's first shop and the mode. It must run
// again whenever one of these changes, as findMember and QmBtnAddnewClick see to.
void TItem_KhVipCardsOut::QmEventUpdateState(QObject *)
{
    // 9
    const QString branch = firstItem(Session().App.RgCkbh1);
    const QString shop = fields::trimmed(Member.Ckbh);
    // With no member open, the card counts as not issued.
    const bool issued = SQLEdit->Active() && !IsNotIssued(Member.VIPOut->asDateTime());
    const bool locked = MemberDataLocked(acVIPOut, issued, shop, branch, Mode != MemberData);
    for (TDBEditQm *e : {DBEditItemmc, DBEditJob, DBEditTel, DBEditSJ, DBEditChatID, DBEditAddress, DBEditIdenCard,
                         DBEditLoves, DBEditLoveStyle, DBEditLoveColor, DBEditLoveSize, DBEditHeight, DBEditWeight, DBEditCkmc})
        e->setReadOnlyDe(locked);
    DBEditBirthday->setReadOnlyDe(locked);
    DBComboBoxGender->setEnabled(!locked);
}

// Treats losing the focus and pressing Enter alike as leaving a box. The event itself is always
// passed on to the base class.
bool TItem_KhVipCardsOut::eventFilter(QObject *watched, QEvent *event)
{
    const bool leaving = event->type() == QEvent::FocusOut
                         || (event->type() == QEvent::KeyPress
                             && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                                 || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter));
    if (leaving && watched == DBEditCardNo && DBEditCardNo->isModified()) {
        // The flag is cleared before the lookup. Enter is followed by a loss of focus, and the
        // lookup may open a message box that takes the focus; either would start a second lookup
        // for the same text.
        DBEditCardNo->setModified(false);
        try {
            DBEditCardNoExit();
        } catch (...) {
            // Exceptions must not pass through Qt's event handling, so the refusal is shown here
            // instead.
            ui::Application::instance()->handleException(std::current_exception());
        }
    } else if (leaving && DBEditJ_JESave && watched == DBEditJ_JESave) {
        DBEditJ_JESaveExit();
    }
    return TQmItemEdit::eventFilter(watched, event);
}

void TItem_KhVipCardsOut::keyReleaseEvent(QKeyEvent *event)
{
    // The button exists in Refill mode only, so F9 has no effect of its own in the other modes.
    if (event->key() == Qt::Key_F9 && QmBtnSPay)
        QmBtnSPay->click();
    TQmItemEdit::keyReleaseEvent(event);
}

namespace {

// Opens the form, reduces it to the mode and runs it modally. The guard frees it on every way out,
// and SetMode comes before showing, so the removed controls are never seen.
void showMode(TItem_KhVipCardsOut::TMode mode)
{
    auto *form = OpenAppForm<TItem_KhVipCardsOut>(QString(), 6, false);
    if (!form)
        return;
    const auto free = qScopeGuard([form] { form->Free(); });
    form->SetMode(mode);
    form->ShowModal();
}

}  // namespace

void ShowKhVipCardsOut()
{
    showMode(TItem_KhVipCardsOut::MemberData);
}

void ShowKhVipRefill()
{
    // The right is checked before the form is created, so a user without it does not see the
    // window.
    if (!UserHasPower(QLatin1String(kModule), QStringLiteral("acVIPRefill"), true))
        return;
    showMode(TItem_KhVipCardsOut::Refill);
}

void ShowKhVipJFAdj()
{
    // Either right opens the window. Which direction is allowed is settled later by
    // checkPointsRight, from the sign of the change.
    if (!UserHasPower(QLatin1String(kModule), QStringLiteral("acVIPJFAdd"))
        && !UserHasPower(QLatin1String(kModule), QStringLiteral("acVIPJFDec"), true))
        return;
    showMode(TItem_KhVipCardsOut::Points);
}
