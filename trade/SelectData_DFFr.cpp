/*
 * Lets a clerk search cutting-room rows and tick those to take. SetupUi creates the controls,
 * Search reads the rows into m_rows and shows them, and Chosen returns the ticked ones. SetupUi
 * has to run before Search or Chosen, since the control pointers are null until then, and
 * SettingsFile must be set before Search. Grid row r always stands for row r of m_rows, which is
 * how a tick finds its data, so sorting or removing rows in the grid alone would pick the wrong
 * ones.
 */
#include "trade/SelectData_DFFr.h"

#include "core/QmPubUtils.h"
#include "core/QmSession.h"
#include "platform/ui/FormBuilder.h"
#include "trade/CutRoomSource.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The columns shown, in the order the rows carry them.
const char *const kColumns[][2] = {{"fCutBillNo", "裁床单号"}, {"fItemNo", "货品编号"}, {"fColor", "颜色"}, {"fSize", "尺码"},
                                   {"fQty", "数量"},         {"fBedNo", "床次"},       {"fMDate", "日期"}};

}  // namespace

TSelectData_DF::TSelectData_DF(QWidget *owner) : TQmDialogForm(owner)
{
    setObjectName(QStringLiteral("QyDFCutBill"));
    setWindowTitle(QStringLiteral("SelectData_DF"));
    resize(760, 460);
}

void TSelectData_DF::SetupUi()
{
    // The base dialog sets itself up first, before the layout and controls are added here.
    TQmDialogForm::SetupUi();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 44);
    auto *bar = new QHBoxLayout;
    // The session's login date is the working date; today's date stands in when that one is not
    // valid.
    const QDate from = Session().Locale.LoginDate.isValid() ? Session().Locale.LoginDate.date() : QDate::currentDate();
    DBDATETimeEditBegin = ui::CreateNamed<QDateEdit>(this, "DBDATETimeEditBegin");
    DBDATETimeEditEnd = ui::CreateNamed<QDateEdit>(this, "DBDATETimeEditEnd");
    DBDATETimeEditBegin->setDate(from);
    // A working date of 2024-03-15 gives an end of 2025-03-15.
    DBDATETimeEditEnd->setDate(from.addMonths(12));
    for (QDateEdit *e : {DBDATETimeEditBegin, DBDATETimeEditEnd}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    DBEditBedNo = ui::CreateNamed<QLineEdit>(this, "DBEditBedNo");
    auto *bedLabel = new QLabel(QStringLiteral("床次(&B)"), this);
    // The buddy makes Alt+B in the label move the focus to the edit.
    bedLabel->setBuddy(DBEditBedNo);
    QmBtnSearch = ui::CreateNamed<QPushButton>(this, "QmBtnSearch", QStringLiteral("&F查询"));
    bar->addWidget(new QLabel(QStringLiteral("日期"), this));
    bar->addWidget(DBDATETimeEditBegin);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DBDATETimeEditEnd);
    bar->addWidget(bedLabel);
    bar->addWidget(DBEditBedNo);
    bar->addWidget(QmBtnSearch);
    bar->addStretch(1);
    column->addLayout(bar);
    DBGridQm1 = ui::CreateNamed<QTableWidget>(this, "DBGridQm1");
    DBGridQm1->setColumnCount(int(std::size(kColumns)));
    QStringList titles;
    for (const auto &c : kColumns)
        titles << QString::fromUtf8(c[1]);
    DBGridQm1->setHorizontalHeaderLabels(titles);
    DBGridQm1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stops typing into cells; the check boxes still work, because they depend on the item flags
    // set in Search.
    DBGridQm1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridQm1->verticalHeader()->hide();
    column->addWidget(DBGridQm1, 1);
    connect(QmBtnSearch, &QPushButton::clicked, this, [this] { Search(); });
}

void TSelectData_DF::Search()
{
    // Replaces the earlier rows, so what was found and ticked before is gone. The lay text loses
    // its outer blanks, so an entry of blanks alone counts as empty.
    m_rows = cutroom::Rows(SettingsFile, cutroom::Query(SettingsFile), DBDATETimeEditBegin->date(), DBDATETimeEditEnd->date(),
                           DBEditBedNo->text().trimmed());
    DBGridQm1->setRowCount(int(m_rows.rows.size()));
    for (int r = 0; r < int(m_rows.rows.size()); ++r)
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            // Columns are found by field name, so the query may return them in any order; a field
            // it does not return shows as an empty cell.
            const int at = m_rows.fieldIndex(QLatin1String(kColumns[c][0]));
            auto *item = new QTableWidgetItem(at >= 0 ? m_rows.rows[size_t(r)][size_t(at)].toString() : QString());
            // The first cell carries the row's check: Space ticks it.
            if (c == 0) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                // A state must be set for the box to appear at all, and it makes each search start
                // with nothing ticked.
                item->setCheckState(Qt::Unchecked);
            }
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // searches do not leak.
            DBGridQm1->setItem(r, c, item);
        }
    DBGridQm1->resizeColumnsToContents();
    // With no rows the focus stays where it is, ready for another search; otherwise the first row
    // is ready for the keyboard.
    if (DBGridQm1->rowCount() > 0) {
        DBGridQm1->setCurrentCell(0, 0);
        DBGridQm1->setFocus();
    }
}

db::DataPacket TSelectData_DF::Chosen() const
{
    db::DataPacket chosen;
    // The fields are copied even when nothing is ticked, so the caller gets a packet with columns
    // and no rows.
    chosen.fields = m_rows.fields;
    for (int r = 0; r < DBGridQm1->rowCount() && r < int(m_rows.rows.size()); ++r)
        if (DBGridQm1->item(r, 0) && DBGridQm1->item(r, 0)->checkState() == Qt::Checked)
            chosen.rows.push_back(m_rows.rows[size_t(r)]);
    // Rows are copies in the order shown, and the dialog keeps its own.
    return chosen;
}
