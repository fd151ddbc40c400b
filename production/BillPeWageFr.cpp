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

const kit::ButtonRow<X> kButtons[] = {
    {"QmBtn1", "生成基本工资", into<&X::QmBtn1>},
    {"QmBtn2", "引入奖罚", into<&X::QmBtn2>},
    {"QmBtn3", "引入计件计时工资", into<&X::QmBtn3>},
};

bool is(const QString &name, const char *other)
{
    return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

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
    return dateOf(SqlMaster->FieldByName(QStringLiteral("NDate"))).year();
}

int TBillPeWage::month() const
{
    return dateOf(SqlMaster->FieldByName(QStringLiteral("NDate"))).month();
}

// The message's places take texts: a number there would leave them bare.
void TBillPeWage::TellMonthTaken() const
{
    MsgBoxFmt(QStringLiteral("BillPeWage_ASK2"), {QString::number(year()), QString::number(month()), QStringLiteral("\n")},
              ui::MB_ICONERROR);
}

void TBillPeWage::SqlMasterNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlMasterNewRecord(DataSet);
    SqlMaster->FieldByName(QStringLiteral("FOnDuty")).setValue(wage::DaysInMonth(year(), month()));
}

void TBillPeWage::SqlMasterFieldChange(db::Field &Sender)
{
    TStaffBill::SqlMasterFieldChange(Sender);
    if (is(Sender.fieldName(), "NDate") && !Sender.isNull())
        SqlMaster->FieldByName(QStringLiteral("FOnDuty")).setValue(wage::DaysInMonth(year(), month()));
}

void TBillPeWage::DBEditHpTypeEditButtons0Click(QObject *)
{
    const QString current = SqlMaster->GetFieldValue(QStringLiteral("Deptbh")).toString();
    if (PopSelectItemTypeExecute(DBEditDeptbh, QStringLiteral("Item_Dept"), current))
        ChooseDepartment(PopSelectItemTypeGetKey(QStringLiteral("Item_Dept")));
}

void TBillPeWage::ChooseDepartment(const QString &key)
{
    editRow(*SqlMaster);
    SqlMaster->FieldByName(QStringLiteral("Deptbh")).setValue(key);
    TDataSetQm dept(nullptr, QStringLiteral("WageDept"));
    OpenSQL(QStringLiteral("SELECT Key_, Text FROM Item_Dept WHERE Key_=:P1"), {key}, &dept);
    SqlMaster->FieldByName(QStringLiteral("DeptText")).setValue(dept.IsEmpty() ? QString() : dept.GetFieldValue(QStringLiteral("Text")).toString());
}

void TBillPeWage::SqlDetailNewRecord(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailNewRecord(DataSet);
    const db::ControlsDisabler frozen(*SqlDetail);
    SqlDetail->FieldByName(QStringLiteral("OnDuty")).setValue(SqlMaster->GetFieldValue(QStringLiteral("FOnDuty")));
    SqlDetail->FieldByName(QStringLiteral("FSubsidy")).setValue(SqlMaster->GetFieldValue(QStringLiteral("FSubsidy")));
}

void TBillPeWage::SqlDetailAfterOpen(db::DataSet &DataSet)
{
    TStaffBill::SqlDetailAfterOpen(DataSet);
    for (int i = 0; i < SqlDetail->FieldCount(); ++i) {
        const QString name = SqlDetail->fieldAt(i).fieldName();
        if (paidOrDeducted(name) || is(name, "Basicwage") || is(name, "OnDuty") || is(name, "fSubsidy"))
            SqlDetail->SetFieldDefaultEvent(name, false);
    }
    QmSelectBoxDetail->setFocusControl(DBGridQm1);
}

void TBillPeWage::SqlDetailFieldChange(db::Field &Sender)
{
    // The sheet's own rules; the framework's line calculation does not run.
    TDataSetQm &D = *SqlDetail;
    const QString name = Sender.fieldName();
    if (is(name, "Basicwage") || is(name, "OnDuty") || is(name, "fSubsidy")) {
        if (!D.ControlsDisabled() && (is(name, "OnDuty") || is(name, "Basicwage"))) {
            db::Field &paid = D.FieldByName(QStringLiteral("AddBasicWage"));
            paid.setValue(wage::ProRatedBasicWage(D.FieldByName(QStringLiteral("BasicWage")).asFloat(),
                                                  SqlMaster->FieldByName(QStringLiteral("fOnDuty")).asFloat(),
                                                  D.FieldByName(QStringLiteral("OnDuty")).asFloat(), paid.size() > 0 ? paid.size() : 2));
        }
        const db::Field &subsidy = D.FieldByName(QStringLiteral("fSubsidy"));
        const db::Field &days = D.FieldByName(QStringLiteral("OnDuty"));
        if (!subsidy.isNull() && !days.isNull())
            D.FieldByName(QStringLiteral("addSubsidy")).setValue(wage::Pay(subsidy.asFloat(), days.asFloat(), 2));
        return;
    }
    std::vector<std::pair<QString, double>> values;
    for (int i = 0; i < D.FieldCount(); ++i) {
        const db::Field &f = D.fieldAt(i);
        if (paidOrDeducted(f.fieldName()) && !f.isNull())
            values.emplace_back(f.fieldName(), f.asFloat());
    }
    const wage::WageSums sums = wage::SumWageLine(values);
    D.FieldByName(QStringLiteral("YfPaySum")).setValue(sums.gross);
    D.FieldByName(QStringLiteral("DeductSum")).setValue(sums.deductions);
    D.FieldByName(QStringLiteral("SfPaySum")).setValue(sums.net);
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
    if (Text.isEmpty() || !is(Sender.fieldName(), "Rybh"))
        return;
    TDataSetQm *row = QmSelectBoxDetail->SQLDataSet;
    if (!row || !row->Active() || row->IsEmpty())
        return;
    for (const char *f : {"Rymc", "RyDept", "RyDeptText", "BasicWage"})
        if (row->FindField(QLatin1String(f)))
            SqlDetail->FieldByName(QLatin1String(f)).setValue(row->GetFieldValue(QLatin1String(f)));
}

bool TBillPeWage::monthTaken(bool any) const
{
    const QString dept = SqlMaster->GetFieldValue(QStringLiteral("Deptbh")).toString();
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
    if (!SqlDetail->Locate(QStringLiteral("Rybh"), db::Variant(rybh)))
        return false;
    editRow(*SqlDetail);
    return true;
}

void TBillPeWage::QmBtn1Click(QObject *)
{
    TDataSetQm &M = *SqlMaster;
    // a
    if (M.State() == db::DataSetState::Edit || M.State() == db::DataSetState::Insert)
        M.Post();
    const QString dept = M.GetFieldValue(QStringLiteral("Deptbh")).toString();
    // b
    if (dept.isEmpty() && MsgBox(QStringLiteral("BillPeWage_ASK3"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES) {
        DBEditDeptbh->setFocus();
        return;
    }
    // c
    if (M.FieldByName(QStringLiteral("FSubsidy")).asFloat() == 0
        && MsgBox(QStringLiteral("你没有录入餐补标准(元/天),是否继续？"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // d
    if (MsgBox(QStringLiteral("BillPeWage_ASK1"), ui::MB_YESNO | ui::MB_DEFBUTTON2) != ui::IDYES)
        return;
    // e A month is generated once, for a department or for all.
    if (M.GetFieldValue(QStringLiteral("BillNo")).toString() == QLatin1String("NEW") && monthTaken(true)) {
        TellMonthTaken();
        return;
    }
    // f The bonus goes in as the text of its field, as the sheet shows it.
    QString sql = QStringLiteral("select Rybh,Rymc,RyDept,RyDeptText,BasicWage,BasicWage as addBasicWage,addAllDayBonus=")
                  + M.FieldByName(QStringLiteral("FAllDayBonus")).asString() + QStringLiteral("  FROM RydanMx Where StopUse= 0 ");
    if (!dept.isEmpty())
        sql += QStringLiteral(" And RyDept=") + SQLQuote(dept);
    TDataSetQm staff(nullptr, QStringLiteral("WageStaff"));
    OpenSQL(sql, &staff);
    // g
    TDataSetQm &D = *SqlDetail;
    for (staff.First(); !staff.Eof(); staff.Next()) {
        const QString rybh = staff.GetFieldValue(QStringLiteral("Rybh")).toString();
        if (!editLineOf(rybh)) {
            D.Append();
            D.FieldByName(QStringLiteral("Rybh")).setValue(rybh);
        }
        for (const char *f : {"Rymc", "RyDept", "RyDeptText", "BasicWage", "addBasicWage", "addAllDayBonus"})
            if (D.FindField(QLatin1String(f)))
                D.FieldByName(QLatin1String(f)).setValue(staff.GetFieldValue(QLatin1String(f)));
        D.Post();
    }
    D.First();
}

void TBillPeWage::TakeMonthRows(const char *procedure, const std::function<void(db::DataSet &row)> &take)
{
    TDataSetQm rows(nullptr, QStringLiteral("WageMonthRows"));
    OpenSQL(QStringLiteral("execute  ") + QLatin1String(procedure) + u' ' + QString::number(year()) + QStringLiteral(" ,")
                + QString::number(month()),
            &rows);
    // Employees without a line on the sheet are left out.
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (!editLineOf(rows.GetFieldValue(QStringLiteral("Rybh")).toString()))
            continue;
        take(rows);
        SqlDetail->Post();
    }
    SqlDetail->First();
}

void TBillPeWage::QmBtn2Click(QObject *)
{
    TakeMonthRows("QmGetPeReward", [this](db::DataSet &row) {
        const QString type = row.FieldByName(QStringLiteral("rewardtype")).asString();
        if (db::Field *item = SqlDetail->FindField(type))
            item->setValue(row.FieldByName(QStringLiteral("J_JE")).value());
        // An absence costs the full-attendance bonus.
        if (is(type, "DecAbsence"))
            SqlDetail->FieldByName(QStringLiteral("addAllDayBonus")).setValue(0);
    });
}

void TBillPeWage::QmBtn3Click(QObject *)
{
    TakeMonthRows("QmGetPePieceRate", [this](db::DataSet &row) {
        for (const char *f : {"ADDS_SL", "ADDPieceRate", "AddS_SLTime", "AddJ_JETime"})
            SqlDetail->FieldByName(QLatin1String(f)).setValue(row.FieldByName(QLatin1String(f)).value());
    });
}

void TBillPeWage::QmBtnSaveClick(QObject *Sender)
{
    PostPendingEdits();
    const bool isNew = SqlMaster->GetFieldValue(QStringLiteral("BillNo")).toString() == QLatin1String("NEW");
    if (isNew && !SqlMaster->GetFieldValue(QStringLiteral("Deptbh")).toString().isEmpty() && monthTaken(false)) {
        TellMonthTaken();
        throw ui::EAbort();
    }
    TStaffBill::QmBtnSaveClick(Sender);
}
