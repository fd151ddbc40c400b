#include "retail/Item_KhVIPGenFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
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

template<class W> W *named(QWidget *parent, QGridLayout *grid, int row, int column, const char *name, const char *caption)
{
    auto *label = new QLabel(QString::fromUtf8(caption), parent);
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    grid->addWidget(label, row, column * 2);
    grid->addWidget(w, row, column * 2 + 1);
    return w;
}

double daysOf(const QDateTimeEdit *edit)
{
    return db::dateTimeToDays(edit->dateTime());
}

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
    DBEditID1 = named<QLineEdit>(this, grid, 0, 0, "DBEditID1", "开始VIP卡号");
    DBEditID2 = named<QLineEdit>(this, grid, 0, 1, "DBEditID2", "结束VIP卡号");
    DBEditID0 = named<QLineEdit>(this, grid, 1, 0, "DBEditID0", "前导字符");
    DBEditID0->setMaxLength(5);
    DBComboBoxCardType = named<QComboBox>(this, grid, 1, 1, "DBComboBoxCardType", "VIP卡优惠类型");
    DBDATETimeEditBegin = named<QDateTimeEdit>(this, grid, 2, 0, "DBDATETimeEditBegin", "生效日期");
    DBDATETimeEditEnd = named<QDateTimeEdit>(this, grid, 2, 1, "DBDATETimeEditEnd", "失效日期");
    DBNUmberEditQm1 = named<QLineEdit>(this, grid, 3, 0, "DBNUmberEditQm1", "发卡储值金额");
    DBEditCardKeys = named<QLineEdit>(this, grid, 3, 1, "DBEditCardKeys", "默认支付密码");
    DBEditCardKeys->setMaxLength(5);
    DBEditCardKeys->setEchoMode(QLineEdit::Password);
    SkipBoxes.Build(this, grid, 4);
    SQLCards = new TDataSetQm(this, QStringLiteral("SQLCards"));
    SQLCards->setQmAlias(QStringLiteral("KHDAN"));
    RouteOkTo([this] {
        try {
            QmBtnOkClick();
        } catch (...) {
            ui::Application::instance()->handleException(std::current_exception());
        }
    });
}

void TItem_KhVIPGen::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    if (DBComboBoxCardType->count() == 0)
        DBComboBoxCardType->addItems(MemberCardTypes());
    DBComboBoxCardType->setCurrentIndex(0);
    const QDate today = MyLocale.LoginDate.date();
    DBDATETimeEditBegin->setDate(today);
    DBDATETimeEditEnd->setDate(today.addMonths(240));
}

void TItem_KhVIPGen::QmBtnOkClick()
{
    for (QLineEdit *e : {DBEditID1, DBEditID2, DBEditID0})
        e->setText(e->text().trimmed());
    TCardRun run;
    run.First = DBEditID1->text();
    run.Last = DBEditID2->text();
    run.Prefix = DBEditID0->text();
    run.Rules = SkipBoxes.Rules();
    run.Begin = daysOf(DBDATETimeEditBegin);
    run.End = daysOf(DBDATETimeEditEnd);
    run.CardType = DBComboBoxCardType->currentText();
    run.Opening = DBNUmberEditQm1->text().toDouble();
    run.Password = DBEditCardKeys->text();
    CheckCardRun(run);
    if (MsgBoxFmt(QStringLiteral("Item_KhVipCardsGen3"), {DBDATETimeEditEnd->date().toString(QStringLiteral("yyyy-MM-dd"))},
                  ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
        != ui::IDYES)
        return;
    SQLCards->SQLGet(QStringLiteral(
        "SELECT ItemBh, ItemType, VIPBegin, VIPEnd, VIPType, J_VIPQC, J_VIPJE, VIPKeys, PriceTypeJH, PriceTrace FROM Khdan"));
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
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    return dialog->ShowModal() == ui::IDOK;
}
