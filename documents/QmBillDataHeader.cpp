// The header editors common to all bills: staff and department, remark,
// bill date with its date-and-time toggle, and the panel's layout.

#include "documents/QmBillDataFx.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/SharedLists.h"

#include <QFrame>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>

namespace {

// The staff member's department: RyDept where the staff table has it, else
// its Dept column.
QString staffDeptColumn(const TDataSetQm *staff)
{
    // Dept is returned only for an open staff table that lacks RyDept and has Dept. A null or
    // closed table, or one with neither column, gives RyDept, so a caller that reads the column
    // must first check that it exists.
    if (staff && staff->Active() && !staff->FindField(QStringLiteral("RyDept")) && staff->FindField(QStringLiteral("Dept")))
        return QStringLiteral("Dept");
    return QStringLiteral("RyDept");
}

}  // namespace

// The two filters are alternatives. A bill with department 03 gives RyDept= (or Dept=) followed by
// the quoted 03; the sales and stop-use test applies only while the bill has no department.
QString TQmBillData::QmSelectBoxYwbhGetWhereEx(QObject *)
{
    if (db::Field *dept = SqlMaster->FindField(QStringLiteral("DeptBh")); dept && !dept->asString().isEmpty())
        return staffDeptColumn(TSharedLists().Staff()) + u'=' + SQLQuote(dept->asString());
    return QStringLiteral(" IsSales=1 and StopUse=0");
}

void TQmBillData::QmSelectBoxYwbhSetTextAfter(QObject *Sender)
{
    // The department follows the staff member chosen.
    db::Field *dept = SqlMaster->FindField(QStringLiteral("DeptBh"));
    TDataSetQm *staff = TSharedLists().Staff();
    db::Field *ywbh = SqlMaster->FindField(QStringLiteral("Ywbh"));
    if (dept && ywbh && staff && staff->Active() && staff->FindField(staffDeptColumn(staff))) {
        const db::Variant chosen = staff->Lookup(QStringLiteral("Rybh"), ywbh->value(), staffDeptColumn(staff));
        // An unknown staff member or an unchanged department leaves the header alone, so choosing
        // the same person again does not put it into edit for the department's sake.
        if (!chosen.isNull() && chosen.toString() != dept->asString()) {
            if (SqlMaster->State() == db::DataSetState::Browse)
                SqlMaster->Edit();
            dept->setValue(chosen);
        }
    }
    // A null Sender sets the department but does not copy the staff member down to the lines.
    if (Sender)
        QmLabelYwbhClick(QmLabelYwbh);
}

void TQmBillData::QmLabelYwbhClick(QObject *)
{
    db::Field *ywbh = SqlMaster->FindField(QStringLiteral("Ywbh"));
    if (DBEditYwbh->isReadOnly() || !ywbh || ywbh->isNull() || !SqlDetail->Active() || !DetailCols().Ywbh)
        return;
    // A line still being typed is posted before the walk moves off it and before its key is read
    // for the return.
    if (SqlDetail->State() != db::DataSetState::Browse)
        SqlDetail->Post();
    const QString current = SqlDetail->IsEmpty() ? QString() : DetailCols().IdenGuid.text();
    {
        // With the controls off, SqlDetailAfterScroll skips its read-only rules for the lines
        // passed. The block ends before the Locate below, so the controls are back on when the
        // user's line is found again.
        db::ControlsDisabler quiet(*SqlDetail);
        for (SqlDetail->First(); !SqlDetail->Eof(); SqlDetail->Next())
            if (DetailCols().Ywbh.text() != ywbh->asString()) {
                SqlDetail->Edit();
                DetailCols().Ywbh.setValue(ywbh->value());
                SqlDetail->Post();
            }
    }
    if (!current.isEmpty())
        SqlDetail->Locate(QStringLiteral("IdenGuid"), db::Variant(current));
}

void TQmBillData::QmSelectBoxDeptSetTextAfter(QObject *)
{
    db::Field *name = SqlMaster->FindField(QStringLiteral("DeptName"));
    db::Field *code = SqlMaster->FindField(QStringLiteral("DeptBh"));
    TDataSetQm *depts = TSharedLists().Departments();
    if (!name || !code || !depts || !depts->Active())
        return;
    if (SqlMaster->State() == db::DataSetState::Browse)
        SqlMaster->Edit();
    // The name is found by matching the bill's DeptBh against Key_ in the department list and
    // taking that row's Text.
    name->setValue(depts->Lookup(QStringLiteral("Key_"), code->value(), QStringLiteral("Text")));
}

QString TQmBillData::QmSelectBoxDetailCkbhGetWhereEx(QObject *Sender)
{
    // Warehouses below the bill's warehouse, else within the user's branch.
    auto like = [](const QString &prefix) {
        QStringList parts;
        for (const QString &p : prefix.split(u';', Qt::SkipEmptyParts))
            parts << QStringLiteral("CkType.Key_ Like ") + SQLQuote(p + u'%');
        // Prefixes 01;02 give two Like tests joined by or, in brackets so that the group holds
        // together beside other conditions. One prefix needs no brackets, and an empty list gives
        // an empty filter.
        return parts.size() > 1 ? u'(' + parts.join(QStringLiteral(" or ")) + u')' : parts.join(QString());
    };
    if (Sender == DBGridQm1 || Sender == nullptr)
        return like(fields::text(MasterCols().Ckbh));
    if (!Session().App.RgCkbh1.isEmpty())
        return like(Session().App.RgCkbh1);
    return {};
}

QString TQmBillData::QmSelectBoxMasterGetWhereEx(QObject *Sender)
{
    return TQmBillBase::QmSelectBoxMasterGetWhereEx(Sender);
}

void TQmBillData::QmLabelBzClick(QObject *)
{
    PickHeaderMemo();
}

void TQmBillData::DBDateTimeEditNDateButtonDown(QObject *)
{
    PickHeaderDate();
}

void TQmBillData::QmPanelNDateDblClick(QObject *)
{
    // The display format itself holds the toggle's state: HH in it means the time is shown now and
    // is to be taken away.
    const bool withTime = DBDateTimeEditNDate->property("DisplayFormat").toString().contains(QLatin1String("HH"));
    DBDateTimeEditNDate->setProperty("DisplayFormat", withTime ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm"));
    // The panel grows and shrinks by the same 52 pixels, so a minimum of 100 becomes 152 and then
    // 100 again; the width is held at zero or above.
    QmPanelNDate->setMinimumWidth(std::max(0, QmPanelNDate->minimumWidth() + (withTime ? -52 : 52)));
    if (SqlMaster->Active())
        DBDateTimeEditNDate->display(*MasterCols().NDate);
}

void TQmBillData::QmPanel13Resize(QObject *)
{
    // On wide screens the remark stretches to the date; else to the system number.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const bool wide = screen && screen->geometry().width() > 1920;
    // A screen exactly 1920 wide counts as narrow. There a panel of 900 limits the remark to 300,
    // and one of 300 gives 120, because a third of it would be less than the minimum.
    DBEditQmBz->setMaximumWidth(wide ? QWIDGETSIZE_MAX : std::max(120, QmPanel13->width() / 3));
}
