/*
 * Asks for a number range and the common data of a batch of member cards, then has them generated
 * in one go. ShowKhVIPGen opens the dialog, FormShow sets the starting values, and QmBtnOkClick
 * gathers the boxes into a TCardRun. That run passes CheckCardRun and a confirmation before
 * GenerateMemberCards writes through SQLCards. The caller gets true only after the generation has
 * returned.
 */
#include "retail/Item_KhVIPGenFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "documents/WindowKit.h"
#include "platform/db/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/MemberCardRules.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

using Form = TItem_KhVIPGen;
using kit::plain;
// Fixes the form type once, so the rows below need only name the member.
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// No row names a data field: the boxes are bound to nothing and QmBtnOkClick reads them directly.
const kit::FieldRow<Form> kFields[] = {
    {"LabelID1", "开始VIP卡号", plain<QLabel>, "DBEditID1", into<&Form::DBEditID1>, nullptr, 0, 0, 0, 0},
    {"LabelID2", "结束VIP卡号", plain<QLabel>, "DBEditID2", into<&Form::DBEditID2>, nullptr, 0, 0, 0, 1},
    {"LabelID0", "前导字符", plain<QLabel>, "DBEditID0", into<&Form::DBEditID0>, nullptr, 1, 0, 0, 0},
    {"LabelCardType", "VIP卡优惠类型", plain<QLabel>, "DBComboBoxCardType", into<&Form::DBComboBoxCardType>, nullptr, 1, 0, 0, 1},
    {"LabelBegin", "生效日期", plain<QLabel>, "DBDATETimeEditBegin", into<&Form::DBDATETimeEditBegin>, nullptr, 2, 0, 0, 0},
    {"LabelEnd", "失效日期", plain<QLabel>, "DBDATETimeEditEnd", into<&Form::DBDATETimeEditEnd>, nullptr, 2, 0, 0, 1},
    {"LabelOpening", "发卡储值金额", plain<QLabel>, "DBNUmberEditQm1", into<&Form::DBNUmberEditQm1>, nullptr, 3, 0, 0, 0},
    {"LabelCardKeys", "默认支付密码", plain<QLabel>, "DBEditCardKeys", into<&Form::DBEditCardKeys>, nullptr, 3, 0, 0, 1},
};

}  // namespace

TItem_KhVIPGen::TItem_KhVIPGen(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("批量生成VIP卡"));
    resize(560, 300);
}

void TItem_KhVIPGen::SetupUi()
{
    TQmDialogForm::SetupUi();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 52);
    kit::Fields(*this, kFields, kit::Cells{this, grid}, nullptr);
    DBEditID0->setMaxLength(5);
    DBEditCardKeys->setMaxLength(5);
    DBEditCardKeys->setEchoMode(QLineEdit::Password);
    // The skip rules take grid row 4, right below the input rows 0 to 3; a new input row has to
    // move them down.
    SkipBoxes.Build(this, grid, 4);
    SQLCards = new TDataSetQm(this, QStringLiteral("SQLCards"));
    SQLCards->setQmAlias(QStringLiteral("KHDAN"));
    RouteOkTo([this] { ShownIfRefused([this] { QmBtnOkClick(); }); });
}

void TItem_KhVIPGen::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // The types are loaded once per dialog, so showing it again does not list them twice.
    if (DBComboBoxCardType->count() == 0)
        DBComboBoxCardType->addItems(MemberCardTypes());
    DBComboBoxCardType->setCurrentIndex(0);
    const QDate today = Session().Locale.LoginDate.date();
    DBDATETimeEditBegin->setDate(today);
    // 240 months make the cards valid for twenty years from the login day unless changed.
    DBDATETimeEditEnd->setDate(today.addMonths(240));
}

void TItem_KhVIPGen::QmBtnOkClick()
{
    // The trimmed text is put back into the boxes, so the user sees exactly the numbers that are
    // used.
    for (QLineEdit *e : {DBEditID1, DBEditID2, DBEditID0})
        e->setText(e->text().trimmed());
    TCardRun run;
    run.First = DBEditID1->text();
    run.Last = DBEditID2->text();
    run.Prefix = DBEditID0->text();
    run.Rules = SkipBoxes.Rules();
    run.Begin = DaysOf(DBDATETimeEditBegin);
    run.End = DaysOf(DBDATETimeEditEnd);
    run.CardType = DBComboBoxCardType->currentText();
    // An empty or unreadable amount becomes 0, that is, cards without stored value.
    run.Opening = DBNUmberEditQm1->text().toDouble();
    run.Password = DBEditCardKeys->text();
    // Its result is not tested, so a run it refuses has to leave by an exception, before any
    // question is asked or card written.
    CheckCardRun(run);
    // The question shows the expiry date, and No is the default button, so a stray Enter creates
    // nothing.
    if (MsgBoxFmt(QStringLiteral("Item_KhVipCardsGen3"), {DBDATETimeEditEnd->date().toString(QStringLiteral("yyyy-MM-dd"))},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    SQLCards->SQLGet(QStringLiteral(
        "SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, PriceTrace FROM Khdan"));
    // The callback puts the two numbers it receives to the user and returns true only on Yes. The
    // returned count is kept in Written.
    Written = GenerateMemberCards(*SQLCards, run, [](qint64 n, qint64 left) {
        return MsgBoxFmt(QStringLiteral("Item_KhVipCardsGen4"), {QString::number(n), QString::number(left)},
                         ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               == ui::IDYES;
    });
    SetModalResult(ui::IDOK);
    close();
}

bool ShowKhVIPGen(QWidget *owner)
{
    auto *dialog = CreateForm(new TItem_KhVIPGen(owner));
    // The guard frees the dialog on every way out, after the modal result has been read.
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    return dialog->ShowModal() == ui::IDOK;
}
