/*
 * Lets the clerk start the day closing after a confirmation. The window shows fixed notes and two
 * buttons; starting inserts one row with the server's time and the user into QmTriDaySum and adds
 * up nothing itself. Each confirmed click inserts another row.
 */
#include "retail/PosDayStatFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char *const kNotes =
    "日结将所有收银小票按日期汇总成日结单。\n"
    "日结前所有收银机必须停止收银，并已上传离线小票。\n"
    "一天可以多次日结，每次日结生成新的日结单。\n"
    "日结不删除小票。";

}  // namespace

TPosDayStat::TPosDayStat(QWidget *owner) : TQmForm(owner)
{
    setObjectName(QStringLiteral("PosDayStat"));
    setWindowTitle(QStringLiteral("POS日结"));
}

void TPosDayStat::SetupUi()
{
    auto *column = new QVBoxLayout(this);
    QmLabelNote = ui::CreateNamed<QLabel>(this, "QmLabelNote", QString::fromUtf8(kNotes));
    column->addWidget(QmLabelNote);
    auto *row = new QHBoxLayout;
    row->addStretch();
    Button1 = ui::CreateNamed<QPushButton>(this, "Button1", QStringLiteral("开始日结"));
    Button2 = ui::CreateNamed<QPushButton>(this, "Button2", QStringLiteral("取消"));
    row->addWidget(Button1);
    row->addWidget(Button2);
    column->addLayout(row);
    column->addStretch();
    // The notes and the two buttons, no empty pane under them.
    resize(sizeHint());
    // Goes through the virtual method, so a derived window can replace the step.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
}

void TPosDayStat::Button1Click(QObject *)
{
    // The second button, No, is the default, so a stray Enter does not start a closing.
    if (MsgBox(QStringLiteral("PosDayStat01"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // Getdate() takes the database server's clock, so a wrong clock on this computer does not
    // matter.
    ExecSQL(QStringLiteral("Insert into QmTriDaySum(DaySumDate,zdrbh) Values(Getdate(), :P1)"), {Session().Locale.LoginUserID});
    MsgBox(QStringLiteral("PosDayStat02"), ui::MB_ICONINFORMATION);
}

void TPosDayStat::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmForm::FormClose(Sender, Action);
    // Set after the inherited handler so that it wins: the window is freed on closing, and
    // pointers to it must not be used afterwards.
    Action = caFree;
}
