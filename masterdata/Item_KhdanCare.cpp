// The follow-up visits page of the customer master.
#include "masterdata/Item_KhdanFr.h"

#include "components/buttons/QmBtn.h"
#include "components/edits/DBEditQm.h"
#include "components/edits/QmLabel.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsText.h"
#include "documents/WindowKit.h"
#include "masterdata/Item_KhdanRules.h"
#include "documents/MasterDataWidgets.h"
#include "platform/db/FieldValues.h"
#include "platform/ui/MessageBox.h"
#include "platform/db/FieldHandle.h"
#include "core/QmSession.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds the page with the search conditions beside the grid, which takes the spare width, and
// connects the handlers. Only the structure is made here; the query that ties the visits to a
// customer is set in createCare.
void TItem_Khdan::setupCare()
{
    TabSheetCare = AddTabPage(PageControl1, "TabSheetCare", QStringLiteral("客户回访"));
    auto *page = new QHBoxLayout(TabSheetCare);
    page->setContentsMargins(0, 0, 0, 0);
    QmPanel3 = new QWidget(TabSheetCare);
    QmPanel3->setObjectName(QStringLiteral("QmPanel3"));
    auto *side = new QVBoxLayout(QmPanel3);
    side->setContentsMargins(2, 2, 2, 2);
    static const kit::FieldRow<TItem_Khdan> conditions[] = {
        {"QmLabel1", "开始日期", kit::into<&TItem_Khdan::QmLabel1>, "DBDateTimeCareBegin",
         kit::into<&TItem_Khdan::DBDateTimeCareBegin>, nullptr},
        {"QmLabel3", "标题查找", kit::into<&TItem_Khdan::QmLabel3>, "DBComboBoxSearch1",
         kit::into<&TItem_Khdan::DBComboBoxSearch1>, nullptr},
        {"QmLabel2", "内容查找", kit::into<&TItem_Khdan::QmLabel2>, "DBComboBoxSearch2",
         kit::into<&TItem_Khdan::DBComboBoxSearch2>, nullptr},
    };
    kit::Fields(*this, conditions, kit::Place{QmPanel3, side}, nullptr);
    static const kit::ButtonRow<TItem_Khdan> buttons[] = {
        {"QmBtnCareDel", "回访删除", kit::into<&TItem_Khdan::QmBtnCareDel>, kit::NotDefault},
    };
    kit::Buttons(*this, buttons, {QmPanel3, side});
    side->addStretch(1);
    page->addWidget(QmPanel3);
    DBGridCare = new TDBGridQm(TabSheetCare);
    DBGridCare->setObjectName(QStringLiteral("DBGridCare"));
    page->addWidget(DBGridCare, 1);
    SQLCare = pageDataSet("SQLCare", "KhdanCare", DBGridCare);
    // The search boxes must be editable: the filter follows editTextChanged, so it reacts to each
    // typed character and not just to a choice from the list.
    for (QComboBox *box : {DBComboBoxSearch1, DBComboBoxSearch2})
        box->setEditable(true);

    QmLabel1->installEventFilter(this);
    connect(DBDateTimeCareBegin, &QLineEdit::textChanged, this, [this] { DBComboBoxSearch2Change(DBDateTimeCareBegin); });
    connect(DBComboBoxSearch1, &QComboBox::editTextChanged, this, [this] { DBComboBoxSearch2Change(DBComboBoxSearch1); });
    connect(DBComboBoxSearch2, &QComboBox::editTextChanged, this, [this] { DBComboBoxSearch2Change(DBComboBoxSearch2); });
    QmBtnCareDel->OnClick = [this](QObject *s) { QmBtnCareDelClick(s); };
    SQLCare->AfterOpenEx = [this](TDataSetQm &ds) { SQLCareAfterOpen(ds); };
    SQLCare->OnNewRecord = [this](db::DataSet &) { SQLCareNewRecord(*SQLCare); };
    SQLCare->BeforePost = [this](db::DataSet &) { SQLCareBeforePost(*SQLCare); };
    SQLCare->OnFilterRecord = [this](const db::ClientDataSet &ds, const std::vector<db::Variant> &row) {
        return SQLCareFilterRecord(ds, row);
    };
    DBGridCare->OnGetCellParams = [this](TDBGridQm &, int c, db::Field *f, grid::CellParams &p) {
        DBGridCareGetCellParams(c, f, p);
    };
}

// Makes the visits a detail of the customer record: the :IdenGuid parameter limits the query to
// the current customer, and ParentGuid is the key that links a visit to it. A configured sort is
// applied here, before SQLCareAfterOpen looks for one.
void TItem_Khdan::createCare()
{
    SQLCare->setCommandSQL(GetDBSetSQL(SQLCare) + QStringLiteral(" WHERE ") + QStringLiteral("KhdanCare.ParentGuid=:IdenGuid"));
    SQLCare->SetCommandText(SQLCare->CommandSQL());
    SQLCare->setQmMasterKeyField(QStringLiteral("ParentGuid"));
    SQLCare->setQmParentDataSet(SqlItem);
    if (const QString sort = GetDataSetSortOption(SQLCare); !sort.isEmpty())
        SQLCare->setSort(sort);
}

void TItem_Khdan::SQLCareAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridCare);
    // Only a fallback: a sort set in createCare is kept, otherwise visits are grouped by state and
    // ordered by time within each.
    if (SQLCare->Sort().isEmpty())
        SQLCare->setSort(QStringLiteral("CareState,CareTime"));
}

void TItem_Khdan::SQLCareNewRecord(TDataSetQm &)
{
    // Offline the clock of this machine stands in for the server's.
    const double now = Session().Locale.isOnline ? QmServerTime() : db::dateTimeToDays(QDateTime::currentDateTime());
    // The new visit is dated now, as a starting value in the CareTime field.
    fields::Date careTime{"CareTime"};
    careTime.bind(*SQLCare);
    careTime->setAsDateTime(now);
}

void TItem_Khdan::SQLCareBeforePost(TDataSetQm &DataSet)
{
    StampUserTime(&DataSet, QmServerTime());
}

// Decides for one record whether it passes the conditions. The values come from the row handed in,
// found by field index, and not from the current record, because the filter runs over rows the
// cursor is not on. A column missing from the data set or the row counts as null.
bool TItem_Khdan::SQLCareFilterRecord(const db::ClientDataSet &DataSet, const std::vector<db::Variant> &Row)
{
    auto value = [&](const char *name) {
        const db::Field *f = DataSet.FindField(QLatin1String(name));
        return f && size_t(f->index()) < Row.size() ? Row[size_t(f->index())] : db::Variant();
    };
    TKhdanCareRow row;
    const db::Variant time = value("CareTime");
    // A visit without a time leaves the row's CareTime at its default, so null is not converted
    // into a real date.
    if (!time.isNull())
        row.CareTime = db::daysToDateTime(time.toDouble());
    row.CareTitle = value("CareTitle").toString();
    const char *contents[] = {"CareMemo", "BZ_Care", "BZ_Care02", "BZ_Care03", "BZ_Care04", "BZ_Care05"};
    // The bound must equal the number of names listed above, and Contents needs room for as many;
    // a further text column changes all three.
    for (int i = 0; i < 6; ++i)
        row.Contents[i] = value(contents[i]).toString();
    // Unfinished date input such as "2024-05" gives an invalid QDate, which is passed on as it is.
    return KhdanCareShown(row, QDate::fromString(DBDateTimeCareBegin->text().trimmed(), QStringLiteral("yyyy-MM-dd")),
                          DBComboBoxSearch1->currentText(), DBComboBoxSearch2->currentText());
}

// Serves all three conditions. An open edit is completed before the visible rows change, and the
// controls are held still so the grid does not redraw between the two switches.
void TItem_Khdan::DBComboBoxSearch2Change(QObject *)
{
    if (!SQLCare->Active())
        return;
    SQLCare->CheckBrowseMode();
    db::ControlsDisabler quiet(*SQLCare);
    // The filter is switched off first because it may already be on: setting it to true again need
    // not re-test the rows against the new conditions. It comes back only if a condition is
    // usable, so "2024-05-0" alone leaves all visits visible, while "2024-05-01" filters.
    SQLCare->setFiltered(false);
    const bool dated = QDate::fromString(DBDateTimeCareBegin->text().trimmed(), QStringLiteral("yyyy-MM-dd")).isValid();
    SQLCare->setFiltered(dated || !DBComboBoxSearch1->currentText().trimmed().isEmpty()
                         || !DBComboBoxSearch2->currentText().trimmed().isEmpty());
}

void TItem_Khdan::QmLabel1Click(QObject *)
{
    DBDateTimeCareBegin->clear();
    // Clearing a filled date already refreshes through textChanged, but clearing an empty one
    // sends no signal; the direct call covers that case.
    DBComboBoxSearch2Change(DBDateTimeCareBegin);
}

void TItem_Khdan::QmBtnCareDelClick(QObject *)
{
    if (!SQLCare->Active() || SQLCare->IsEmpty())
        return;
    // The second button, No, is the default, so pressing Enter by reflex keeps the visit.
    if (MsgBox(QStringLiteral("QmBillData_Ask_Delete"), ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) == ui::IDYES)
        SQLCare->Delete();
}

// Neither the column nor the field is looked at, so a visit whose CareState is 1 turns dark green
// across the whole row.
void TItem_Khdan::DBGridCareGetCellParams(int, db::Field *, grid::CellParams &Params)
{
    if (SQLCare->Active() && fields::num(*SQLCare, "CareState") == 1)
        Params.fontColor = Qt::darkGreen;
}
