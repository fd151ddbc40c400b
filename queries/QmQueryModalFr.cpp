/*
 * Shows a query as a pop-up with a date range beside the search box and a single exit button.
 * FormCreate keeps the range just for data sets with an NDate condition; from then on a null
 * QmSPBtnDate means there is no range. The range reaches the query through QmQueryExpGetWhereEx,
 * which writes it into the condition rows, and a change of date starts a new run through runQuery.
 * Closing hides the window.
 */
#include "queries/QmQueryModalFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/buttons/QmSPBtnDate.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "core/QmQueryExp.h"
#include "core/QmVCLUtils.h"
#include "documents/WindowKit.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/MessageBox.h"
#include "queries/QueryFields.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {

// The login date takes precedence over the clock, so the default ranges follow the session's
// working day.
QDateTime workDate(const TQmSession &session)
{
    return session.Locale.LoginDate.isValid() ? session.Locale.LoginDate : QDateTime::currentDateTime();
}

QDateTime firstOfMonth(const QDate &d)
{
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
}

using X = TQmQueryModal;
using kit::into;

// The date range's button captions its first editor.
const kit::FieldRow<X> kDates[] = {
    {"QmSPBtnDate", "日期范围&D", into<&X::QmSPBtnDate>, "DBDATETimeEditBegin", into<&X::DBDATETimeEditBegin>, nullptr},
    {"QMLabel5", "至", into<&X::QMLabel5>, "DBDATETimeEditEnd", into<&X::DBDATETimeEditEnd>, nullptr},
};

const kit::ButtonRow<X> kBar[] = {
    {"QmBtnExit", "返回", into<&X::QmBtnExit>, kit::NotDefault},
};

}  // namespace

TQmQueryModal::TQmQueryModal(QWidget *owner) : TQmQuery(owner)
{
    FormStyle = fsNormal;
    Position = poOwnerFormCenter;
    setWindowTitle(QStringLiteral("库存"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
}

void TQmQueryModal::SetupUi()
{
    TQmQuery::SetupUi();
    QmLabelTitle1->hide();
    QmBtnPrint->hide();
    QmBtnSearch->hide();
    DBCheckBoxAutoRef->hide();
    kit::Fields(*this, kDates, kit::Place{QMPanel1, qobject_cast<QHBoxLayout *>(QMPanel1->layout()), 0}, nullptr);
    QmSPBtnDate->setFlat(true);
    QmSPBtnDate->QmDateBegin = DBDATETimeEditBegin;
    QmSPBtnDate->QmDateEnd = DBDATETimeEditEnd;
    QmSPBtnDate->QmExecMaxDay = 0;
    QmSPBtnDate->OnExecute = [this](QObject *s) { QmSPBtnDateExecute(s); };
    kit::Buttons(*this, kBar, {QMPanel2, qobject_cast<QBoxLayout *>(QMPanel2->layout())});
    // The button and the grid keys handled in eventFilter share this path, since the keys click
    // the same button.
    connect(QmBtnExit, &QPushButton::clicked, this, [this] { QmBtnOkClick(QmBtnExit); });
    for (TDBDateTimeEditQm *edit : {DBDATETimeEditBegin, DBDATETimeEditEnd})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { DBDATETimeEditBeginUpdateData(edit); });
    DBGridQm1->installEventFilter(this);
}

bool TQmQueryModal::isHistory() const
{
    return Name().startsWith(QLatin1String("ViewHistory"), Qt::CaseInsensitive);
}

// Deleting the widgets also ends their signal connections. The pointers must be cleared with them,
// because the later handlers test them to learn whether a range exists.
void TQmQueryModal::dropDateRange()
{
    for (QWidget *w : std::initializer_list<QWidget *>{QmSPBtnDate, DBDATETimeEditBegin, QMLabel5, DBDATETimeEditEnd})
        delete w;
    QmSPBtnDate = nullptr;
    DBDATETimeEditBegin = DBDATETimeEditEnd = nullptr;
    QMLabel5 = nullptr;
}

void TQmQueryModal::FormCreate(QObject *Sender)
{
    if (const QScreen *screen = QApplication::primaryScreen(); screen && screen->size().height() >= 768)
        resize(width(), 720);
    TQmQuery::FormCreate(Sender);
    // A data set without a date condition shows no range.
    TDataSetQm *conditions = SqlQmQuery->StruFilter();
    // A missing or closed condition set counts as undated. One field name containing NDate, in
    // whatever case, is enough and ends the scan.
    bool dated = false;
    if (conditions && conditions->Active()) {
        const queryfields::Condition row(*conditions);
        for (conditions->First(); !conditions->Eof() && !dated; conditions->Next())
            dated = row.Col_Field.text().contains(QLatin1String("NDate"), Qt::CaseInsensitive);
    }
    if (!dated)
        dropDateRange();
    if (QmSPBtnDate) {
        // With a working day of 17 May 2024 the range runs from 1 February 2024 to 17 May 2025.
        const QDate today = workDate(Session()).date();
        TQmSPBtnDate::SetEditValue(DBDATETimeEditBegin, firstOfMonth(today.addMonths(-3)));
        TQmSPBtnDate::SetEditValue(DBDATETimeEditEnd, QDateTime(today.addMonths(12), QTime(0, 0)));
    }
    // A sort already set on the data set is kept; just unsorted history lists get the newest rows
    // first.
    if (SqlQmQuery->Sort().isEmpty() && isHistory())
        SqlQmQuery->setSort(QStringLiteral("NDate Desc"));
}

QString TQmQueryModal::QmQueryExpGetWhereEx(QObject *Sender)
{
    // While the window is still hidden, a history list starts six months back instead of three: 17
    // May 2024 gives 1 November 2023. Once it is visible, the date in the editor is left as the
    // user set it.
    if (!isVisible() && isHistory() && DBDATETimeEditBegin)
        TQmSPBtnDate::SetEditValue(DBDATETimeEditBegin, firstOfMonth(workDate(Session()).date().addMonths(-6)));
    const QString where = TQmQuery::QmQueryExpGetWhereEx(Sender);
    if (QmSPBtnDate) {
        TDataSetQm *conditions = SqlQmQuery->StruFilter();
        db::LocateOptions nocase;
        nocase.caseInsensitive = true;
        QString field = QStringLiteral("NDate");
        // The condition row names its table ("XSAll.NDate"): it is the one updated.
        const queryfields::Condition row(*conditions);
        for (conditions->First(); !conditions->Eof(); conditions->Next()) {
            const QString f = row.Col_Field.text();
            // Comparing the part after the last dot lets both NDate and XSAll.NDate match, while
            // the full name is kept for the update. Without a match the plain NDate is used.
            if (f.section(u'.', -1).compare(QLatin1String("NDate"), Qt::CaseInsensitive) == 0) {
                field = f;
                break;
            }
        }
        SqlQmQuery->UpdateStruFilter(field, QmSPBtnDate->GetValue(), QString(), QString(), false, 0);
    }
    return where;
}

void TQmQueryModal::FormShow(QObject *Sender)
{
    TQmQuery::FormShow(Sender);
    // An empty history moves the start back to 1 January two years earlier, so a working day in
    // 2024 gives 1 January 2022.
    if (QmSPBtnDate && SqlQmQuery->Active() && SqlQmQuery->IsEmpty() && isHistory())
        TQmSPBtnDate::SetEditValue(DBDATETimeEditBegin, QDateTime(QDate(workDate(Session()).date().year() - 2, 1, 1), QTime(0, 0)));
    // The grid needs the focus for eventFilter to see Enter, Escape and F3 as soon as the window
    // appears.
    DBGridQm1->setFocus();
}

// The pop-up stays (hidden) for the next look-up of its name.
void TQmQueryModal::FormClose(QObject *Sender, TCloseAction &Action)
{
    TQmQuery::FormClose(Sender, Action);
    // Set after the inherited call so that hiding wins over whatever action it chose.
    Action = caHide;
}

void TQmQueryModal::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmQuery::DBGridQm1QmSetColumnEvent(Sender);
    // Columns of 900 in a grid at x 10 ask for a width of 950, and narrow grids still get 790. A
    // width that would reach the screen's is not applied, and the window keeps its present size.
    const int wanted = std::max(790, DBGridQm1->GetVisibleColumnsWidth() + DBGridQm1->x() + 40);
    if (const QScreen *screen = QApplication::primaryScreen(); screen && wanted < screen->size().width())
        resize(wanted, height());
}

void TQmQueryModal::QmSPBtnDateExecute(QObject *Sender)
{
    runQuery(Sender);
}

void TQmQueryModal::DBDATETimeEditBeginUpdateData(QObject *)
{
    // Serves both date editors. Finishing an edit also happens on loss of focus, so the query runs
    // only while this window is the active modal one, not when another dialog has taken over.
    if (QApplication::activeModalWidget() == this && QmSPBtnDate)
        QmSPBtnDateExecute(QmSPBtnDate);
}

void TQmQueryModal::QmBtnOkClick(QObject *)
{
    SetModalResult(ui::IDCANCEL);
    close();
}

// Returning true keeps the handled keys from the grid itself; everything else goes on to the
// inherited filter.
bool TQmQueryModal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridQm1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            QmBtnExit->click();
            return true;
        }
        if (key == Qt::Key_F3) {
            DBEditSearch->setFocus();
            return true;
        }
    }
    return TQmQuery::eventFilter(watched, event);
}
