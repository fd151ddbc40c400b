/*
 * Lets the user record one follow-up visit for a bill. ShowKhdanCare hands the bill's dataset to a
 * modal dialog, which on showing queries the visit linked to that bill and, if there is none,
 * appends one filled from the bill and the customer's row. The Bill and Visit field sets are bound
 * to the two datasets before they are read or written. Edits stay in the dialog's dataset until
 * the OK handler posts and applies them.
 */
#include "retail/Item_KhdanCareFr.h"

#include "components/edits/DBComboBoxQm.h"
#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridQm.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmSession.h"
#include "documents/WindowKit.h"
#include "platform/db/Variant.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "retail/NumberRun.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

namespace {

using Form = TItem_KhdanCare;
using kit::plain;
template<auto M> constexpr kit::Make<Form> into = kit::into<M, Form>;

// The table drives kit::Fields in SetupUi; the member pointer in a row names the form field that
// receives its editor.
const kit::FieldRow<Form> kFields[] = {
    {"LabelItemmc", "客户", plain<QLabel>, "DBEditItemmc", into<&Form::DBEditItemmc>, "Itemmc", 0, 0, kit::Display, 0},
    {"LabelCareTime", "回访日期", plain<QLabel>, "DBDateTimeCare", into<&Form::DBDateTimeCare>, "CareTime", 0, 0, 0, 1},
    {"LabelCareTitle", "主题", plain<QLabel>, "DBEditCareTitle", into<&Form::DBEditCareTitle>, "CareTitle", 1, 0, 0, 0},
    {"LabelCareState", "状态", plain<QLabel>, "DBComboBoxCareState", into<&Form::DBComboBoxCareState>, "CareState", 1, 0, 0, 1},
};

}  // namespace

// Splices text into the dictionary's SELECT: the join goes before the CkType join, or at the end
// if there is none, and the customer columns go before the first KhdanCare.CareType. So "SELECT
// KhdanCare.CareType FROM KhdanCare" gains the two KhdanEx columns and a trailing join. The WHERE
// is appended last, so the dictionary text must not end in a WHERE or ORDER BY of its own.
QString KhdanCareOfBillSql(const QString &DictionarySql, const QString &BillGuid)
{
    QString sql = DictionarySql;
    const QString join = QStringLiteral("INNER JOIN KhdanEx ON KhdanCare.ParentGuid = KhdanEx.IdenGuid\r\n");
    const qsizetype at = sql.indexOf(QLatin1String("LEFT JOIN CkType"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        sql.insert(at, join);
    else
        sql += u' ' + join;
    const qsizetype type = sql.indexOf(QLatin1String("KhdanCare.CareType"), 0, Qt::CaseInsensitive);
    if (type >= 0)
        sql.insert(type, QStringLiteral("KhdanEx.ItemBh, KhdanEx.Itemmc, "));
    return sql + QStringLiteral("\r\n WHERE KhdanCare.CareType=0 and LinkGuid=") + SQLQuote(BillGuid);
}

TItem_KhdanCare::TItem_KhdanCare(QWidget *owner) : TQmDialogForm(owner)
{
    setWindowTitle(QStringLiteral("客户回访"));
    resize(520, 360);
}

void TItem_KhdanCare::SetupUi()
{
    TQmDialogForm::SetupUi();
    SQLCare = new TDataSetQm(this, QStringLiteral("SQLCare"));
    SQLCare->ProviderName = QStringLiteral("DSPDBSrv");
    SQLCare->setQmAlias(QStringLiteral("KhdanCare"));
    SQLCare->OnNewRecord = [this](db::DataSet &) { SQLCareNewRecord(*SQLCare); };
    SQLCare->AfterOpen = [this](db::DataSet &ds) { Visit.Bind(ds); };
    DataSourceCare = new TDataSourceQm(this);
    DataSourceCare->setObjectName(QStringLiteral("DataSourceCare"));
    DataSourceCare->setDataSet(SQLCare);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 52);
    kit::Fields(*this, kFields, kit::Cells{this, grid}, DataSourceCare);
    // The two lists pair by position: 回访计划 is stored as 0, the value a new visit starts with, and
    // 回访完成 as 1.
    SetComboPickList(DBComboBoxCareState, QStringLiteral("回访计划;回访完成"), QStringLiteral("0;1"));
    grid->addWidget(new QLabel(QStringLiteral("内容"), this), 2, 0, Qt::AlignTop);
    // The memo is not bound to DataSourceCare, so FormShow loads its text and QmBtnOkClick copies
    // it back.
    DBMemoCare = new QPlainTextEdit(this);
    DBMemoCare->setObjectName(QStringLiteral("DBMemoCare"));
    grid->addWidget(DBMemoCare, 2, 1, 1, 3);
    grid->setRowStretch(2, 1);
    RouteOkTo([this] { ShownIfRefused([this] { QmBtnOkClick(); }); });
}


void TItem_KhdanCare::FormShow(QObject *Sender)
{
    TQmDialogForm::FormShow(Sender);
    if (!SQLParent)
        return;
    Bill.Bind(*SQLParent);
    const QString bill = ValueOrZero(Bill.IdenGuid).toString();
    SQLCare->SQLGet(KhdanCareOfBillSql(GetDBSetSQL(SQLCare), bill));
    if (SQLCare->IsEmpty()) {
        SQLCare->Append();
        // Only posts the row; ApplyUpdatesEx is left to the OK handler.
        SQLCare->Post();
    }
    DBMemoCare->setPlainText(ValueOrZero(Visit.CareMemo).toString());
}

void TItem_KhdanCare::SQLCareNewRecord(TDataSetQm &DataSet)
{
    if (!SQLParent)
        return;
    Bill.Bind(*SQLParent);
    auto &V = Visit;
    V.Bind(DataSet);
    const QString customer = ValueOrZero(Bill.ItemBh).toString();
    V.ItemBh.set(customer);
    V.Itemmc.setValue(ValueOrZero(Bill.Itemmc));
    V.CareTime.set(ServerTime(Session()));
    // CareType 0 and the bill's IdenGuid in LinkGuid are what KhdanCareOfBillSql filters on, so
    // the applied row is found when the bill is next opened.
    V.CareType.set(0);
    V.CareState.set(0);
    V.ParentGuid.setValue(GetSQLValue(QStringLiteral("Select IdenGuid From KhdanEx Where ItemBh=:P1"), {customer}, QString()));
    V.LinkGuid.setValue(ValueOrZero(Bill.IdenGuid));
    V.IdenGuid.set(NewGuid());
}

void TItem_KhdanCare::QmBtnOkClick()
{
    UpdateActiveControlData(this);
    // FormShow may leave the dataset browsing, and the memo field can be set only in an edit
    // state.
    if (SQLCare->State() == db::DataSetState::Browse)
        SQLCare->Edit();
    Visit.CareMemo.set(DBMemoCare->toPlainText());
    SQLCare->Post();
    SQLCare->ApplyUpdatesEx();
    SetModalResult(ui::IDOK);
    close();
}

void ShowKhdanCare(QWidget *Owner, TDataSetQm *BillHeader)
{
    auto *dialog = CreateForm(new TItem_KhdanCare(Owner));
    const auto free = qScopeGuard([dialog] { dialog->Free(); });
    // Must be set before ShowModal, since FormShow reads it to find the bill.
    dialog->SQLParent = BillHeader;
    dialog->ShowModal();
}
