// The wage sheet: one sheet per month (per department, or one for all),
// lines generated from the staff in service, the month's pay imported from
// the process reports and the reward bills, gross, deductions and net
// worked in cents.

#include "production/BillPeWageFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/PopSelectItemTypeFr.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "production/HandleValues.h"
#include "production/WageRules.h"

#include <QDate>
#include <QLabel>

namespace {

using X = TBillPeWage;
using kit::into;
using kit::plain;

const kit::FieldRow<X> kHeader[] = {
    {"QmLabelDept", "部门", plain<QLabel>, "DBEditDeptbh", into<&X::DBEditDeptbh>, "DeptText", 1, 140, kit::ReadOnly},
    {"QmLabelOnDuty", "本月应出勤天数", plain<QLabel>, "DBEditOnDuty", into<&X::DBEditOnDuty>, "FOnDuty", 1, 60},
    {"QmLabelAllDayBonus", "本月标准全勤奖金", plain<QLabel>, "DBEditAllDayBonus", into<&X::DBEditAllDayBonus>, "FAllDayBonus", 1, 80},
    {"QmLabelSubsidy", "餐补标准(元/天)", plain<QLabel>, "DBEditSubsidy", into<&X::DBEditSubsidy>, "FSubsidy", 1, 60},
};

// The sheet's own steps take Alt keys as the bill's other buttons do, ahead
// of their text, with letters none of the window's controls answers:
// G 工资, J 奖罚, W the work reported.
const kit::ButtonRow<X> kButtons[] = {
    {"QmBtn1", "&G生成基本工资", into<&X::QmBtn1>},
    {"QmBtn2", "&J引入奖罚", into<&X::QmBtn2>},
    {"QmBtn3", "&W引入计件计时工资", into<&X::QmBtn3>},
};

bool paidOrDeducted(const QString &name)
{
    return name.startsWith(QLatin1String("ADD"), Qt::CaseInsensitive) || name.startsWith(QLatin1String("DEC"), Qt::CaseInsensitive);
}

QDate dateOf(const db::Field &f)
{
    return QDate(1899, 12, 30).addDays(qint64(f.asDateTime()));
}

void editRow(db::DataSet &ds)
{
    if (ds.State() == db::DataSetState::Browse)
        ds.Edit();
}

}  // namespace

TBillPeWage::TBillPeWage(QWidget *owner) : TStaffBill(owner)
{
    setObjectName(QStringLiteral("BillPeWage"));
    setWindowTitle(QStringLiteral("工资数据录入单"));
    UseBillTables(QStringLiteral("PeWage"), Partner::Supplier, false);
    SqlRag->setQmAlias(QString());
}

void TBillPeWage::SetupUi()
{
    TStaffBill::SetupUi();
    kit::Build(*this, BillPlaces(), {.header = kHeader, .footer = {}, .buttons = kButtons, .menuName = nullptr, .menu = nullptr,
                                     .menuItems = {}, .lookups = {}});
    DBEditDeptbh->addEditButton(TEditButtonStyle::ebsEllipsisEh, [this](QObject *) { DBEditHpTypeEditButtons0Click(DBEditDeptbh); });
    // The sheet's own entries were made after the window's buttons, so Tab
    // would reach them only past the bottom bar: they go where they stand,
    // after the title bar and before the remark, and the sheet's buttons
    // after the line button beside them.
    QWidget *const header[] = {QmBtnNext, DBEditDeptbh, DBEditOnDuty, DBEditAllDayBonus, DBEditSubsidy};
    for (size_t i = 1; i < std::size(header); ++i)
        QWidget::setTabOrder(header[i - 1], header[i]);
    QWidget *const bottom[] = {QmBtnDelete, QmBtn1, QmBtn2, QmBtn3};
    for (size_t i = 1; i < std::size(bottom); ++i)
        QWidget::setTabOrder(bottom[i - 1], bottom[i]);
    QmBtn1->OnClick = [this](QObject *s) { QmBtn1Click(s); };
    QmBtn2->OnClick = [this](QObject *s) { QmBtn2Click(s); };
    QmBtn3->OnClick = [this](QObject *s) { QmBtn3Click(s); };
    UseStaffLookup("RydanMx", "Rybh");
}

void TBillPeWage::FormCreate(QObject *Sender)
{
    QmDeltailPickField = QStringLiteral("Rybh");
    TStaffBill::FormCreate(Sender);
}

int TBillPeWage::year() const
{
    return dateOf(*Head.NDate).year();
}

int TBillPeWage::month() const
{
    return dateOf(*Head.NDate).month();
}

// The message's places take texts: a number there would leave them bare.
void TBillPeWage::TellMonthTaken() const
{
    MsgBoxFmt(QStringLiteral("BillPeWage_ASK2"), {QString::number(year()), QString::number(month()), QStringLiteral("\n")},
              ui::MB_ICONERROR);
}

void TBillPeWage::SqlMasterAfterOpen(db::DataSet &DataSet)
{
    Head.Bind(*SqlMaster);
    TStaffBill::SqlMasterAfterOpen(DataSet);
}

void TBillPeWage::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlMasterNewRecord(DataSet);
    Head.FOnDuty->setValue(wage::DaysInMonth(year(), month()));
}

void TBillPeWage::SqlMasterFieldChange(db::Field &Sender)
{
    TStaffBill::SqlMasterFieldChange(Sender);
    if (Head.NDate.is(Sender) && !Sender.isNull())
        Head.FOnDuty->setValue(wage::DaysInMonth(year(), month()));
}

void TBillPeWage::DBEditHpTypeEditButtons0Click(QObject *)
{
    const QString current = Head.DeptBh.text();
    if (PopSelectItemTypeExecute(DBEditDeptbh, QStringLiteral("Item_Dept"), current))
        ChooseDepartment(PopSelectItemTypeGetKey(QStringLiteral("Item_Dept")));
}

void TBillPeWage::ChooseDepartment(const QString &key)
{
    editRow(*SqlMaster);
    Head.DeptBh.set(key);
    TDataSetQm dept(nullptr, QStringLiteral("WageDept"));
    OpenSQL(QStringLiteral("SELECT Key_, Text FROM Item_Dept WHERE Key_=:P1"), {key}, &dept);
    fields::Text deptName{"Text"};
    deptName.bind(dept);
    Head.DeptText.set(dept.IsEmpty() ? QString() : deptName.text());
}

void TBillPeWage::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailNewRecord(DataSet);
    const db::ControlsDisabler frozen(*SqlDetail);
    Lines.OnDuty.set(Head.FOnDuty.num());
    Lines.fSubsidy.set(Head.FSubsidy.num());
}

void TBillPeWage::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    Lines.Bind(*SqlDetail);
    TStaffBill::SqlDetailAfterOpen(DataSet);
    const auto &L = Lines;
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        const db::Field &f = SqlDetail->fieldAt(i);
        if (paidOrDeducted(f.fieldName()) || fields::isAny(f, {&L.BasicWage, &L.OnDuty, &L.fSubsidy}))
            SqlDetail->SetFieldDefaultEvent(f.fieldName(), false);
    }
    QmSelectBoxDetail->setFocusControl(DBGridQm1);
}

void TBillPeWage::SqlDetailFieldChange(db::Field &Sender)
{
    // The sheet's own rules; the framework's line calculation does not run.
    TDataSetQm &D = *SqlDetail;
    const auto &L = Lines;
    if (fields::isAny(Sender, {&L.BasicWage, &L.OnDuty, &L.fSubsidy})) {
        if (!D.ControlsDisabled() && fields::isAny(Sender, {&L.OnDuty, &L.BasicWage})) {
            db::Field &paid = *L.addBasicWage;
            paid.setValue(wage::ProRatedBasicWage(L.BasicWage.num(), Head.FOnDuty.num(), L.OnDuty.num(), paid.size() > 0 ? paid.size() : 2));
        }
        if (!L.fSubsidy.isNull() && !L.OnDuty.isNull())
            L.addSubsidy->setValue(wage::Pay(L.fSubsidy.num(), L.OnDuty.num(), 2));
        return;
    }
    std::vector<std::pair<QString, double>> values;
    for (int i = 0; i < D.FieldCount(); ++i) {
        const db::Field &f = D.fieldAt(i);
        if (paidOrDeducted(f.fieldName()) && !f.isNull())
            values.emplace_back(f.fieldName(), f.asFloat());
    }
    const wage::WageSums sums = wage::SumWageLine(values);
    L.YfPaySum->setValue(sums.gross);
    L.DeductSum->setValue(sums.deductions);
    L.SfPaySum->setValue(sums.net);
}

void TBillPeWage::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TStaffBill::DBGridQm1QmSetColumnEvent(Sender);
    // The free items stand under "应发" and "应扣".
    for (int c = 0; c < DBGridQm1->columnCountEx(); ++c) {
        grid::GridColumn &col = DBGridQm1->column(c);
        if (col.title.contains(u'|'))
            continue;
        if (col.fieldName.startsWith(QLatin1String("addField"), Qt::CaseInsensitive))
            col.title = QStringLiteral("应发|") + col.title;
        else if (col.fieldName.startsWith(QLatin1String("DecField"), Qt::CaseInsensitive))
            col.title = QStringLiteral("应扣|") + col.title;
        else
            continue;
        DBGridQm1->columnChanged(c);
    }
}

QString TBillPeWage::QmSelectBoxDetailGetWhereEx(QObject *Sender)
{
    return InService(TStaffBill::QmSelectBoxDetailGetWhereEx(Sender));
}

void TBillPeWage::QmSelectBoxDetailSetTextAfter(db::Field &Sender, const QString &Text)
{
    if (Text.isEmpty() || !Lines.Rybh.is(Sender))
        return;
    TDataSetQm *row = QmSelectBoxDetail->SQLDataSet;
    if (!row || !row->Active() || row->IsEmpty())
        return;
    // The employee's row brings the line's columns of the same names.
    billtables::PeWageMx staff;
    staff.Bind(*row);
    const auto &L = Lines;
    for (const auto &[to, from] : {std::pair{&L.Rymc, &staff.Rymc}, std::pair{&L.RyDept, &staff.RyDept}, std::pair{&L.RyDeptText, &staff.RyDeptText}})
        if (*from)
            to->setValue(orZero(*from));
    if (staff.BasicWage)
        L.BasicWage.setValue(orZero(staff.BasicWage));
}

bool TBillPeWage::monthTaken(bool any) const
{
    const QString dept = Head.DeptBh.text();
    QString sql = QStringLiteral("Select Ndate From PeWage where Year(Ndate)= ") + QString::number(year()) + QStringLiteral(" and Month(Ndate)=")
                  + QString::number(month());
    if (any && !dept.isEmpty())
        sql += QStringLiteral(" and (Deptbh=") + QStringLiteral("''") + QStringLiteral(" Or Deptbh=") + SQLQuote(dept) + QStringLiteral(")");
    else if (!any)
        sql += QStringLiteral(" and Deptbh=") + SQLQuote(dept);
    TDataSetQm found(nullptr, QStringLiteral("WageMonth"));
    return OpenSQL(sql, &found) > 0;
}

bool TBillPeWage::editLineOf(const QString &rybh)
{
    if (!SqlDetail->Locate(Lines.Rybh.name(), db::Variant(rybh)))
        return false;
    editRow(*SqlDetail);
    return true;
}

void TBillPeWage::QmBtn1Click(QObject *)
{
    TDataSetQm &M = *SqlMaster;
    // a What is still being typed counts (the button's Alt key leaves the
    // cursor where it was: the allowance typed a moment ago was not taken).
    PostActiveEditor();
    if (M.State() == db::DataSetState::Edit || M.State() == db::DataSetState::Insert)
        M.Post();
    const auto &H = Head;
    const QString dept = H.DeptBh.text();
    // b
    if (dept.isEmpty() && MsgBox(QStringLiteral("BillPeWage_ASK3"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES) {
        DBEditDeptbh->setFocus();
        return;
    }
    // c
    if (H.FSubsidy.num() == 0
        && MsgBox(QStringLiteral("你没有录入餐补标准(元/天),是否继续？"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // d
    if (MsgBox(QStringLiteral("BillPeWage_ASK1"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // e A month is generated once, for a department or for all.
    if (H.BillNo.text() == QLatin1String("NEW") && monthTaken(true)) {
        TellMonthTaken();
        return;
    }
    // f The bonus goes in as the text of its field, as the sheet shows it.
    QString sql = QStringLiteral("select Rybh,Rymc,RyDept,RyDeptText,BasicWage,BasicWage as addBasicWage,addAllDayBonus=")
                  + H.FAllDayBonus->asString() + QStringLiteral("  FROM RydanMx Where StopUse= 0 ");
    if (!dept.isEmpty())
        sql += QStringLiteral(" And RyDept=") + SQLQuote(dept);
    TDataSetQm staff(nullptr, QStringLiteral("WageStaff"));
    OpenSQL(sql, &staff);
    // g
    TDataSetQm &D = *SqlDetail;
    // The staff rows bring the line's columns under the line's names.
    billtables::PeWageMx S;
    S.Bind(staff);
    const auto &L = Lines;
    const std::pair<const fields::Handle *, const fields::Handle *> copied[] = {
        {&L.Rymc, &S.Rymc}, {&L.RyDept, &S.RyDept}, {&L.RyDeptText, &S.RyDeptText},
        {&L.BasicWage, &S.BasicWage}, {&L.addBasicWage, &S.addBasicWage}, {&L.addAllDayBonus, &S.addAllDayBonus}};
    for (staff.First(); !staff.Eof(); staff.Next()) {
        const QString rybh = S.Rybh.text();
        if (!editLineOf(rybh)) {
            D.Append();
            L.Rybh.set(rybh);
        }
        for (const auto &[to, from] : copied)
            if (*to)
                to->setValue(orZero(*from));
        D.Post();
    }
    D.First();
}

void TBillPeWage::TakeMonthRows(const char *procedure, const std::function<void(db::DataSet &row)> &take)
{
    // A date still being typed names the month.
    PostActiveEditor();
    TDataSetQm rows(nullptr, QStringLiteral("WageMonthRows"));
    OpenSQL(QStringLiteral("execute  ") + QLatin1String(procedure) + u' ' + QString::number(year()) + QStringLiteral(" ,")
                + QString::number(month()),
            &rows);
    // Employees without a line on the sheet are left out.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        fields::Text employee{"Rybh"};
        employee.bind(rows);
        if (!editLineOf(employee.text()))
            continue;
        take(rows);
        SqlDetail->Post();
    }
    SqlDetail->First();
}

void TBillPeWage::QmBtn2Click(QObject *)
{
    TakeMonthRows("QmGetPeReward", [this](db::DataSet &row) {
        billtables::PeRewardMx reward;
        reward.Bind(row);
        // The reward type names the wage item the amount goes to.
        const QString type = reward.RewardType.text();
        if (db::Field *item = SqlDetail->FindField(type))
            item->setValue(reward.J_JE.value());
        // An absence costs the full-attendance bonus.
        if (type.compare(Lines.DecAbsence.name(), Qt::CaseInsensitive) == 0)
            Lines.addAllDayBonus->setValue(0);
    });
}

void TBillPeWage::QmBtn3Click(QObject *)
{
    TakeMonthRows("QmGetPePieceRate", [this](db::DataSet &row) {
        // The month's pay comes under the line's own names.
        billtables::PeWageMx pay;
        pay.Bind(row);
        const auto &L = Lines;
        for (const auto &[to, from] : {std::pair{&L.ADDS_SL, &pay.ADDS_SL}, std::pair{&L.ADDPieceRate, &pay.ADDPieceRate},
                                       std::pair{&L.AddS_SLTime, &pay.AddS_SLTime}, std::pair{&L.AddJ_JETime, &pay.AddJ_JETime}})
            to->setValue(from->value());
    });
}

void TBillPeWage::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    const bool isNew = Head.BillNo.text() == QLatin1String("NEW");
    if (isNew && !Head.DeptBh.isEmpty() && monthTaken(false)) {
        TellMonthTaken();
        throw ui::EAbort();
    }
    TStaffBill::QmBtnSaveClick(Sender);
}
