/*
 * Runs one modal dialog in two modes over a coupon list: generating a numbered run of coupons, or
 * writing one set of values into the rows the list holds. ShowCouponGen builds the dialog, hands
 * it the list, picks the mode and shows it. Both modes read the editors through runOf into a
 * TCouponRun and work from that copy. Generating writes through the dialog's own SQLWork and then
 * filters the list to the new run, while changing edits the list's dataset directly. Type, end
 * date and the print choice are carried from one showing to the next in the local settings.
 */
#include "retail/QmCouponGenFr.h"

#include "components/buttons/QmBtn.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmQueryExp.h"
#include "core/QmSession.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/db/Variant.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/QmCouponFr.h"
#include "retail/RetailTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

using Form = TQmCouponGen;
using kit::plain;
// A label made through this is kept in a member, as with the three that SetGenerate hides; labels
// made with plain are not touched again.
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

const kit::FieldRow<Form> kFields[] = {
    {"LabelPrefix", "前导字符", into<&Form::LabelPrefix>, "DBEditPrefix", into<&Form::DBEditPrefix>, nullptr, 0, 0, 0, 0},
    {"LabelFirst", "开始券号", into<&Form::LabelFirst>, "DBEditFirst", into<&Form::DBEditFirst>, nullptr, 0, 0, 0, 1},
    {"LabelCount", "制券数量", into<&Form::LabelCount>, "DBEditCount", into<&Form::DBEditCount>, nullptr, 0, 0, 0, 2},
    {"LabelType", "优惠券类型", plain<QLabel>, "DBComboBoxType", into<&Form::DBComboBoxType>, nullptr, 1, 0, 0, 0},
    {"LabelAmount", "优惠面值", plain<QLabel>, "DBEditAmount", into<&Form::DBEditAmount>, nullptr, 1, 0, 0, 1},
    {"LabelState", "使用状态", plain<QLabel>, "DBComboBoxState", into<&Form::DBComboBoxState>, nullptr, 1, 0, 0, 2},
    {"LabelBegin", "生效日期", plain<QLabel>, "DBDATETimeEditBegin", into<&Form::DBDATETimeEditBegin>, nullptr, 2, 0, 0, 0},
    {"LabelEnd", "失效日期", plain<QLabel>, "DBDATETimeEditEnd", into<&Form::DBDATETimeEditEnd>, nullptr, 2, 0, 0, 1},
    {"LabelHpbh", "指定货品", plain<QLabel>, "QmSelectBoxHpdan", into<&Form::DBEditHpbh>, nullptr, 3, 0, 0, 0},
    {"LabelUnit", "计量单位", plain<QLabel>, "DBComboBoxUnit", into<&Form::DBComboBoxUnit>, nullptr, 3, 0, 0, 1},
    {"LabelHpmc", "货品名称", plain<QLabel>, "DBEditHpmc", into<&Form::DBEditHpmc>, nullptr, 3, 0, kit::ReadOnly, 2},
};

// The combos show text but carry a string key as item data, and the code compares and stores the
// key. With no selection the data is invalid and the key is an empty string.
QString keyOf(const QComboBox *combo)
{
    return combo->currentData().toString();
}

}  // namespace

TQmCouponGen::TQmCouponGen(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("批量操作"));
    resize(640, 360);
}

void TQmCouponGen::SetupUi()
{
    // The base class has to build first, because the next line already uses its QmBtnOk.
    TQmDialogForm::SetupUi();
    QmBtnOk->hide();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 52);
    kit::Fields(*this, kFields, kit::Cells{this, grid}, nullptr);
    DBEditPrefix->setMaxLength(5);
    DBComboBoxType->addItem(QStringLiteral("通用券"), QStringLiteral("0"));
    DBComboBoxType->addItem(QStringLiteral("单品券"), QStringLiteral("1"));
    for (const auto &[text, key] : {std::pair{"不可用", "0"}, {"可用", "5"}, {"作废", "7"}, {"停用", "9"}})
        DBComboBoxState->addItem(QString::fromUtf8(text), QString::fromLatin1(key));
    // The field table fills grid rows 0 to 3, so the skip boxes start at row 4; the print check
    // box takes row 6 and the buttons row 7.
    SkipBoxes.Build(this, grid, 4);
    DBCheckBoxPrintAuto = new QCheckBox(QStringLiteral("批量生成后打印"), this);
    DBCheckBoxPrintAuto->setObjectName(QStringLiteral("DBCheckBoxPrintAuto"));
    grid->addWidget(DBCheckBoxPrintAuto, 6, 0, 1, 2);
    auto *bar = new QHBoxLayout;
    QmBtnGen = NewQmBtn(this, QStringLiteral("QmBtnGen"), QStringLiteral("&G批量生成"), 0);
    QmBtnBat = NewQmBtn(this, QStringLiteral("QmBtnBat"), QStringLiteral("&G批量修改"), 0);
    QmBtnPrint = NewQmBtn(this, QStringLiteral("QmBtnPrint"), QStringLiteral("&P批量打印"), 0);
    for (QPushButton *b : {QmBtnGen, QmBtnBat, QmBtnPrint})
        bar->addWidget(b);
    bar->addStretch(1);
    grid->addLayout(bar, 7, 0, 1, 6);
    SQLWork = new TDataSetQm(this, QStringLiteral("SQLWork"));
    SQLWork->setQmAlias(QStringLiteral("QmCoupon"));
    // Connected after the items are added, since adding the first item already moves the index
    // from -1 to 0 and would call the handler during setup.
    connect(DBComboBoxType, &QComboBox::currentIndexChanged, this, [this] { DBComboBoxTypeChange(); });
    DBEditHpbh->installEventFilter(this);
    // The click handlers run inside ShownIfRefused because they turn down bad input through
    // RaiseMsg. The print button passes true so that the user is asked first.
    connect(QmBtnGen, &QPushButton::clicked, this, [this] { ShownIfRefused([this] { QmBtnGenClick(); }); });
    connect(QmBtnBat, &QPushButton::clicked, this, [this] { ShownIfRefused([this] { QmBtnBatClick(); }); });
    connect(QmBtnPrint, &QPushButton::clicked, this, [this] { ShownIfRefused([this] { QmBtnPrintClick(true); }); });
}

// Call once, after the widgets exist and before the dialog is shown. In generating mode QmBtnBat
// is deleted and stays null. In changing mode the numbering widgets are only hidden, because runOf
// still reads them.
void TQmCouponGen::SetGenerate(bool generate)
{
    if (generate) {
        delete QmBtnBat;
        QmBtnBat = nullptr;
        return;
    }
    for (QWidget *w : std::initializer_list<QWidget *>{QmBtnGen, QmBtnPrint, DBEditPrefix, DBEditFirst, DBEditCount,
                                                       LabelPrefix, LabelFirst, LabelCount, DBCheckBoxPrintAuto})
        w->hide();
    SkipBoxes.SetVisible(false);
}

// FormShow and FormClose must use the same section, or saved values are not found again. It
// depends on the object name, so renaming the dialog loses them.
QString TQmCouponGen::iniSection() const
{
    return QStringLiteral("Form.") + objectName();
}

void TQmCouponGen::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    // 1
    DBComboBoxState->setCurrentIndex(DBComboBoxState->findData(QStringLiteral("5")));
    const QDate today = Session().Locale.LoginDate.date();
    DBDATETimeEditBegin->setDate(today);
    DBComboBoxType->setCurrentIndex(0);
    const QString section = iniSection();
    const QString type = LocalIni ? LocalIni->readString(section, QStringLiteral("DBComboBoxType.Value"), QStringLiteral("0"))
                                  : QStringLiteral("0");
    // An unknown saved key gives -1 here and leaves the first type selected.
    if (const int at = DBComboBoxType->findData(type); at >= 0)
        DBComboBoxType->setCurrentIndex(at);
    // Called directly because Qt signals only a changed index: if the saved type is "0" the index
    // stays 0 and the goods fields would not be disabled.
    DBComboBoxTypeChange();
    DBCheckBoxPrintAuto->setChecked(LocalIni && LocalIni->readBool(section, QStringLiteral("DBCheckBoxPrintAuto.Checked"), false));
    const QString end = LocalIni ? LocalIni->readString(section, QStringLiteral("DBDATETimeEditEnd.Value")) : QString();
    const QDateTime saved = QDateTime::fromString(end, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Three cases: nothing saved gives today, a readable value gives its date, and text that does
    // not parse gives today plus 12 months.
    DBDATETimeEditEnd->setDate(end.isEmpty() ? today : saved.isValid() ? saved.date() : today.addMonths(12));
    focusFirst();
}

void TQmCouponGen::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (LocalIni) {
        const QString section = iniSection();
        LocalIni->writeString(section, QStringLiteral("DBComboBoxType.Value"), keyOf(DBComboBoxType));
        // The format must match the one FormShow parses, otherwise the next showing takes the
        // 12-month fallback.
        LocalIni->writeString(section, QStringLiteral("DBDATETimeEditEnd.Value"),
                              DBDATETimeEditEnd->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        LocalIni->writeBool(section, QStringLiteral("DBCheckBoxPrintAuto.Checked"), DBCheckBoxPrintAuto->isChecked());
    }
    TQmDialogForm::FormClose(Sender, Action);
}

void TQmCouponGen::focusFirst()
{
    (keyOf(DBComboBoxType) == QLatin1String("1") ? DBEditHpbh : DBEditAmount)->setFocus();
}

// Goods belong only to type "1". For another type the three goods fields are disabled and emptied,
// so runOf cannot pick up goods left from an earlier choice.
void TQmCouponGen::DBComboBoxTypeChange()
{
    // 2
    const bool single = keyOf(DBComboBoxType) == QLatin1String("1");
    for (QWidget *w : std::initializer_list<QWidget *>{DBEditHpbh, DBEditHpmc, DBComboBoxUnit})
        w->setEnabled(single);
    if (!single) {
        DBEditHpbh->clear();
        DBEditHpmc->clear();
        DBComboBoxUnit->clear();
    }
}

// Runs when the goods code loses focus and fills unit, name, amount and first number from it. An
// empty or unknown code returns early and leaves the other fields as they were.
void TQmCouponGen::DBEditHpbhExit()
{
    // 3
    const QString code = DBEditHpbh->text().trimmed();
    if (code.isEmpty())
        return;
    TDataSetQm goods(nullptr, QStringLiteral("SQLCouponGoods"));
    if (OpenSQL(QStringLiteral("SELECT Hpbh, Hpmc, Ggxh, HpUnit, UnitName, D_SJ0 From HpdanEx Where Hpbh=:P1"), {code}, &goods)
        == 0)
        return;
    retailtables::GoodsUnit unit;
    unit.Bind(goods);
    DBComboBoxUnit->clear();
    for (goods.First(); !goods.Eof(); goods.Next())
        DBComboBoxUnit->addItem(unit.UnitName.text());
    // The loop ended past the last row, so the dataset goes back to the first one, whose unit,
    // name and price become the defaults.
    goods.First();
    DBComboBoxUnit->setCurrentText(unit.HpUnit.text());
    DBEditHpmc->setText(unit.Hpmc.text());
    DBEditAmount->setText(unit.D_SJ0->asString());
    bool ok = false;
    const qint64 last = GetSQLValue(QStringLiteral("SELECT Max(CouponNo) as Hpbh From QmCoupon Where Hpbh=:P1"), {code},
                                    QStringLiteral("Hpbh"))
                            .toString()
                            .toLongLong(&ok);
    // Proposes the number after the highest one used for these goods: 1041 gives 1042. If there is
    // no coupon yet, or the number holds other characters, the conversion fails and the field is
    // left empty for the user.
    DBEditFirst->setText(ok ? QString::number(last + 1) : QString());
    // Focus goes to the first value still missing: amount, then first number, then count.
    if (DBEditAmount->text().toDouble() == 0)
        DBEditAmount->setFocus();
    else if (DBEditFirst->text().isEmpty())
        DBEditFirst->setFocus();
    else
        DBEditCount->setFocus();
}

// Takes a snapshot without checking it; text that is no number becomes 0 in Count and Amount, so
// callers must validate. Time is not set here, QmBtnGenClick fills it in.
TCouponRun TQmCouponGen::runOf() const
{
    TCouponRun run;
    run.Prefix = DBEditPrefix->text().trimmed();
    run.First = DBEditFirst->text().trimmed();
    run.Count = DBEditCount->text().trimmed().toInt();
    run.Rules = SkipBoxes.Rules();
    run.CouponType = keyOf(DBComboBoxType).toInt();
    run.Amount = DBEditAmount->text().toDouble();
    run.Begin = DaysOf(DBDATETimeEditBegin);
    run.End = DaysOf(DBDATETimeEditEnd);
    run.Hpbh = DBEditHpbh->text().trimmed();
    run.Unit = DBComboBoxUnit->currentText();
    run.State = keyOf(DBComboBoxState).toInt();
    return run;
}

void TQmCouponGen::QmBtnGenClick()
{
    // 4.1, 4.2
    for (QLineEdit *e : {DBEditPrefix, DBEditFirst, DBEditCount})
        e->setText(e->text().trimmed());
    if (DBComboBoxType->currentIndex() < 0)
        DBComboBoxType->setCurrentIndex(0);
    TCouponRun run = runOf();
    // The run is checked before the database is asked or the user has to confirm.
    CheckCouponRun(run);
    // 4.3
    if (run.CouponType == 1
        && OpenSQL(QStringLiteral("Execute ") + QStringLiteral("GetHpdanUnit '',:P2,:P3"), {run.Hpbh, run.Unit}) == 0)
        RaiseMsg(QStringLiteral("@指定货品或计量单位无效，请重新选择！"));
    // 4.4
    if (!DBCheckBoxPrintAuto->isChecked()
        && MsgBoxFmt(QStringLiteral("QmCouponGen02"), {DBDATETimeEditEnd->date().toString(QStringLiteral("yyyy-MM-dd"))},
                     ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               != ui::IDYES)
        return;
    // 4.5 - 4.7
    run.Time = QmServerTime();
    SQLWork->SQLGet(QStringLiteral("SELECT * FROM QmCoupon"));
    // The callback shows how many are done and left, and returns true only when the user answers
    // yes.
    GenerateCoupons(*SQLWork, run, [](qint64 done, qint64 left) {
        return MsgBoxFmt(QStringLiteral("QmCouponGen03"), {QString::number(done), QString::number(left)},
                         ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2)
               == ui::IDYES;
    });
    // 4.8 The list shows this run alone: every coupon of it carries the
    // run's time, so a print after the run takes only the new coupons.
    if (ParentForm) {
        TDataSetQm *list = ParentForm->SqlItem;
        list->StruFilter()->CancelUpdates();
        const QString at = DateTimeToStrStd(db::daysToDateTime(run.Time));
        // Both ends of the range are the same time, so the filter matches that moment alone.
        const QString range = at + u'=' + at;
        list->UpdateStruFilter(QStringLiteral("TimeInsert"), range, range, QStringLiteral("="), false, 0);
        ParentForm->QmQueryExp->DoExecute(ParentForm->QmQueryExp);
    }
    // 4.9
    if (DBCheckBoxPrintAuto->isChecked())
        QmBtnPrintClick(false);
    focusFirst();
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {QmBtnGen->text().remove(u'&')}, ui::MB_ICONINFORMATION);
}

// Overwrites the rows held by the list, not just a selected one. The checks come before the first
// edit, so refused input changes nothing.
void TQmCouponGen::QmBtnBatClick()
{
    // 5
    const TCouponRun run = runOf();
    // Equal dates are refused too. Without a saved end date both editors start on today, so the
    // end must be moved first.
    if (run.End <= run.Begin)
        RaiseMsg(QStringLiteral("#QmCouponGen04"));
    if (run.Amount == 0) {
        DBEditAmount->setFocus();
        RaiseMsg(QStringLiteral("@请输入优惠面值"));
    }
    if (!ParentForm)
        return;
    TDataSetQm *rows = ParentForm->SqlItem;
    const double now = QmServerTime();
    const bool single = run.CouponType == 1;
    fields::Int state{"StopUse"};
    state.bind(*rows);
    {
        // The inner block limits how long the controls stay disabled: they are released before the
        // list is moved to its first row and refreshed.
        const db::ControlsDisabler off(*rows);
        for (rows->First(); !rows->Eof(); rows->Next()) {
            // Coupons in state 6 are left untouched. The state combo does not offer 6, so this
            // dialog cannot set it either.
            if (state.integer() == 6)
                continue;
            rows->Edit();
            // A column the list's query does not return is passed over silently.
            auto set = [rows](const char *f, const db::Variant &v) {
                if (db::Field *field = rows->FindField(QLatin1String(f)))
                    field->setValue(v);
            };
            set("CouponType", db::Variant(run.CouponType));
            set("NDateBegin", db::Variant::fromDateTime(db::daysToDateTime(run.Begin)));
            set("NDateEnd", db::Variant::fromDateTime(db::daysToDateTime(run.End)));
            set("CouponAmt", db::Variant(run.Amount));
            set("Hpbh", db::Variant(single ? run.Hpbh : QString()));
            set("HpUnitName", db::Variant(single ? run.Unit : QString()));
            set("StopUse", db::Variant(run.State));
            StampUserTime(rows, now);
            rows->Post();
        }
        // Rows are posted one by one but sent to the database together, after the loop.
        if (rows->ModifiEx())
            rows->ApplyUpdatesEx(false, false);
    }
    rows->First();
    ParentForm->QmBtnRefresh->click();
    MsgBoxFmt(QStringLiteral("QmApp_SaveOk"), {Caption()}, ui::MB_ICONINFORMATION);
}

// Prints through the list's own button, so what is printed depends on what the list holds at that
// moment. Does nothing without a ParentForm.
void TQmCouponGen::QmBtnPrintClick(bool ask)
{
    // 6
    if (ask
        && MsgBoxFmt(QStringLiteral("QmApp_AskContinue"), {QmBtnPrint->text().remove(u'&')}, ui::MB_YESNO | ui::MB_ICONQUESTION)
               != ui::IDYES)
        return;
    if (ParentForm)
        ParentForm->QmBtnPrint->click();
}

bool TQmCouponGen::eventFilter(QObject *watched, QEvent *event)
{
    // The lookup runs first, then the event still goes to the base class, so the editor gets its
    // normal focus handling.
    if (watched == DBEditHpbh && event->type() == QEvent::FocusOut)
        ShownIfRefused([this] { DBEditHpbhExit(); });
    return TQmDialogForm::eventFilter(watched, event);
}

void ShowCouponGen(TQmCoupon *List, bool Generate)
{
    auto *dialog = CreateForm(new TQmCouponGen(List));
    // The guard frees the dialog on every way out, including an exception from SetGenerate or
    // ShowModal.
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    // ParentForm must be set before showing, because the handlers reach the list through it and
    // skip that work when it is null.
    dialog->ParentForm = List;
    dialog->SetGenerate(Generate);
    dialog->ShowModal();
}
