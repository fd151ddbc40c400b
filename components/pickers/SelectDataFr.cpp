/*
 * Adds a date range and bulk marking to the plain selection dialog, and gives callers two ways to
 * open it. The dates never enter the returned where text: QmQueryExpGetWhereEx writes them into
 * SqlItem's condition rows whenever a search asks for its conditions. FormCreate sets the default
 * range before the dialog shows, and FormShow may widen it and search again. SelectDataChosen
 * serves buttons whose command the dialog itself triggers again.
 */
#include "components/pickers/SelectDataFr.h"

#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "platform/grid/GridModel.h"
#include "platform/ui/FormUtils.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// The login date stands for today, so the default range follows the session; the system date is
// used only when the login date is invalid.
QDate workDate()
{
    return MyLocale.LoginDate.isValid() ? MyLocale.LoginDate.date() : QDate::currentDate();
}

QDate monthStart(const QDate &d)
{
    return QDate(d.year(), d.month(), 1);
}

}  // namespace

const TFormClass &SelectDataFormClass()
{
    static const TFormClass cls{QStringLiteral("TSelectData"), &TSelectData::staticMetaObject,
                                [](QWidget *owner) -> TQmForm * { return new TSelectData(owner); }};
    return cls;
}

TSelectData::TSelectData(QWidget *owner) : TSelectForm(owner) {}

void TSelectData::SetupUi()
{
    // Must run first: it creates the vertical layout that takes the date row at index 0, and the
    // buttons changed further down.
    TSelectForm::SetupUi();
    auto *top = new QHBoxLayout;
    DBDATETimeEditBegin = new QDateEdit(this);
    DBDATETimeEditBegin->setObjectName(QStringLiteral("DBDATETimeEditBegin"));
    DBDATETimeEditEnd = new QDateEdit(this);
    DBDATETimeEditEnd->setObjectName(QStringLiteral("DBDATETimeEditEnd"));
    for (QDateEdit *e : {DBDATETimeEditBegin, DBDATETimeEditEnd}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    LabelTo = new QLabel(QStringLiteral("至"), this);
    QmSPBtnDate = new QToolButton(this);
    QmSPBtnDate->setObjectName(QStringLiteral("QmSPBtnDate"));
    QmSPBtnDate->setText(QStringLiteral("日期范围&D"));
    QmSPBtnDate->setAutoRaise(true);
    QmBtnSelectBill = new TQmBtn(this);
    QmBtnSelectBill->setObjectName(QStringLiteral("QmBtnSelectBill"));
    QmBtnSelectBill->SetCaption(QStringLiteral("&S选中整单"));
    QmBtnSelectAll = new TQmBtn(this);
    QmBtnSelectAll->setObjectName(QStringLiteral("QmBtnSelectAll"));
    QmBtnSelectAll->SetCaption(QStringLiteral("&A全选"));
    DBCheckBoxQtyNot = new QCheckBox(QStringLiteral("不导入数量"), this);
    DBCheckBoxQtyNot->setObjectName(QStringLiteral("DBCheckBoxQtyNot"));
    top->addWidget(QmSPBtnDate);
    top->addWidget(DBDATETimeEditBegin);
    top->addWidget(LabelTo);
    top->addWidget(DBDATETimeEditEnd);
    top->addStretch(1);
    top->addWidget(DBCheckBoxQtyNot);
    top->addWidget(QmBtnSelectBill);
    top->addWidget(QmBtnSelectAll);
    static_cast<QVBoxLayout *>(layout())->insertLayout(0, top);
    QmBtnAdd->hide();
    // The base caption uses the A that QmBtnSelectAll takes here, so this button moves to the N
    // left free by the hidden QmBtnAdd.
    QmBtnAppend->SetCaption(QStringLiteral("&N加入"));
    SQLItemMx = new TDataSetQm(this, QStringLiteral("SQLItemMx"));
    SQLItemMx->ProviderName = QStringLiteral("DSPDBSrv");

    auto rerun = [this] {
        // Until the dialog is visible no search starts from here; the first one belongs to
        // FormShow.
        if (isVisible())
            QuickSearch();
    };
    connect(QmSPBtnDate, &QToolButton::clicked, this, rerun);
    connect(DBDATETimeEditBegin, &QDateEdit::editingFinished, this, rerun);
    connect(DBDATETimeEditEnd, &QDateEdit::editingFinished, this, rerun);
    connect(QmBtnSelectBill, &QPushButton::clicked, this, [this] { QmBtnSelectBillClick(); });
    connect(QmBtnSelectAll, &QPushButton::clicked, this, [this] { QmBtnSelectAllClick(); });
}

void TSelectData::FormCreate(QObject *Sender)
{
    const QDate w = workDate();
    // With a login date of 2024-05-20 the range is 2024-02-01 to 2025-05-20; for QyDFCutBill it
    // begins on 2024-05-20 itself.
    DBDATETimeEditEnd->setDate(w.addMonths(12));
    DBDATETimeEditBegin->setDate(Name().compare(QStringLiteral("QyDFCutBill"), Qt::CaseInsensitive) == 0
                                     ? w
                                     : monthStart(w.addMonths(-3)));
    TSelectForm::FormCreate(Sender);
}

void TSelectData::FormShow(QObject *Sender)
{
    TSelectForm::FormShow(Sender);
    // The base call has already searched, so an empty set means the default range found nothing.
    // History lists then go back to 1 January of last year and, if still empty, of the year
    // before: from 2024-05-20 that is 2023-01-01, then 2022-01-01.
    if (SqlItem->Active() && SqlItem->IsEmpty() && Name().startsWith(QStringLiteral("ViewHistory"), Qt::CaseInsensitive)) {
        const QDate w = workDate();
        DBDATETimeEditBegin->setDate(QDate(w.addMonths(-12).year(), 1, 1));
        QuickSearch();
        if (SqlItem->IsEmpty()) {
            DBDATETimeEditBegin->setDate(QDate(w.addMonths(-24).year(), 1, 1));
            QuickSearch();
        }
        SqlItem->setSort(QStringLiteral("NDate Desc"));
    }
}

QString TSelectData::DateRangeText() const
{
    return DateToStrStd(DBDATETimeEditBegin->date()) + u'=' + DateToStrStd(DBDATETimeEditEnd->date());
}

QString TSelectData::QmQueryExpGetWhereEx(QObject *Sender)
{
    const QString where = TSelectForm::QmQueryExpGetWhereEx(Sender);
    TDataSetQm *rows = SqlItem->StruFilter();
    // The range goes into the condition rows, not into the where text, which is returned just as
    // the base built it.
    SqlItem->UpdateStruFilter(QStringLiteral("NDate"), DateRangeText(), QString(), QString(), false, 0);
    if (QmApplication && QmApplication->PiQmBillLinkAuditing)
        SqlItem->UpdateStruFilter(QStringLiteral("IsAuditing"), QStringLiteral("1"), QString(), QStringLiteral("="),
                                  false, 0);
    if (Name().compare(QStringLiteral("QyDFCutBill"), Qt::CaseInsensitive) == 0)
        SqlItem->UpdateStruFilter(QStringLiteral("fMDate"), DateRangeText(), QString(), QString(), false, 0);
    // A condition row still being edited is posted, so that its last change is stored before the
    // search goes on.
    if (rows->State() == db::DataSetState::Edit)
        rows->Post();
    return where;
}

// Works on the rows the grid holds now and adds to the marks already set; none is removed.
void TSelectData::QmBtnSelectAllClick()
{
    if (!SqlItem->Active())
        return;
    for (int row = 0; row < DBGridQm1->gridModel()->rowCount(); ++row)
        DBGridQm1->setMarked(row, true);
}

// Marks the rows sharing the current row's BillNo. The walk runs on to the end of the set, so the
// lines of a bill need not stand together: with A, B, A it marks both A rows and passes over B.
void TSelectData::QmBtnSelectBillClick()
{
    if (!SqlItem->Active() || SqlItem->IsEmpty())
        return;
    const bool hasGuid = SqlItem->FindField(QStringLiteral("IdenGuid")) != nullptr;
    const QString guid = hasGuid ? SqlItem->GetFieldValue(QStringLiteral("IdenGuid")).toString() : QString();
    const db::Bookmark here = SqlItem->GetBookmark();
    const QString billNo = SqlItem->GetFieldValue(QStringLiteral("BillNo")).toString();
    {
        db::ControlsDisabler quiet(*SqlItem);
        if (SqlItem->Locate(QStringLiteral("BillNo"), db::Variant(billNo))) {
            for (; !SqlItem->Eof(); SqlItem->Next())
                if (SqlItem->GetFieldValue(QStringLiteral("BillNo")).toString() == billNo)
                    DBGridQm1->gridModel()->setMarked(SqlItem->GetBookmark(), true);
        }
        // Puts the cursor back on the row the user was on, by its IdenGuid where the set has that
        // field and by bookmark otherwise.
        if (hasGuid)
            SqlItem->Locate(QStringLiteral("IdenGuid"), db::Variant(guid));
        else
            SqlItem->GotoBookmark(here);
    }
}

TSelectForm *SelectDataExecute(QObject *FocusControl, const QString &Alias, const QString &WhereEx, bool Multi,
                               TQmSelectBox *SelectBox)
{
    return SelectFormExecute(FocusControl, Alias, QString(), Multi, WhereEx, QString(), QString(),
                             &SelectDataFormClass(), SelectBox);
}

TSelectForm *SelectDataChosen(QObject *Button, const QString &Alias, const QString &WhereEx, bool Multi)
{
    // The dialog's own OK or "加入" runs the command again while it is up: it
    // is reused as it stands, since opening it anew would drop the marks.
    if (TSelectForm *open = FindOpenForm<TSelectForm>(Alias); open && open->isVisible())
        return open->SqlItem->Active() ? open : nullptr;
    TSelectForm *dialog = SelectDataExecute(Button, Alias, WhereEx, Multi);
    // A dialog opened with Multi for a button runs that button's command on OK and then closes
    // with mrClose. The inner run has taken the rows by then, so this outer call must return null
    // or they would be taken twice.
    if (!dialog || (!dialog->isVisible() && dialog->ModalResult() != ui::mrOk) || !dialog->SqlItem->Active())
        return nullptr;
    return dialog;
}
