/*
 * Shows the movements of a serial number in a read-only grid under a search field. SetupUi builds
 * the widgets and ties the search label to the data set, the grid and the query expression;
 * FormCreate then opens the data set without rows, which sets up the grid's columns. A double
 * click or Enter on a bill number ends in DBGridQM1DblClick, which passes the number to SysPublic.
 */
#include "queries/QyHpSerialFr.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFieldSetup.h"
#include "core/QmQueryExp.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "documents/WindowKit.h"
#include "platform/db/Field.h"
#include "platform/ui/FormBuilder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

using X = TQyHpSerial;
using kit::into;

const kit::FieldRow<X> kSearch[] = {
    {"QmLabelSearch1", "序列号:", into<&X::QmLabelSearch1>, "DBEditSearch", into<&X::DBEditSearch>, nullptr, 0, 0, kit::Stretch},
};

// Enter on a bill number opens the bill, as a double click there does; the
// grid is read-only, so Enter would only step to the next cell.
class BillNoEnter : public QObject
{
public:
    // The grid owns the filter and deletes it with itself. The window is only pointed to, and its
    // grid has to exist before the filter is made.
    BillNoEnter(TQyHpSerial *window) : QObject(window->DBGridQM1), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window->DBGridQM1 || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() != Qt::NoModifier)
            return false;
        const db::Field *f = m_window->DBGridQM1->selectedField();
        // On another column or an empty bill number the key is left to the grid; returning true
        // further down uses it up.
        if (!f || f->fieldName().compare(QLatin1String("BillNo"), Qt::CaseInsensitive) != 0 || f->isNull())
            return false;
        m_window->DBGridQM1DblClick(m_window->DBGridQM1);
        return true;
    }

private:
    TQyHpSerial *m_window;
};

}  // namespace

TQyHpSerial::TQyHpSerial(QWidget *owner) : TQmForm(owner)
{
    FormStyle = fsMDIChild;
    resize(820, 520);
    setWindowTitle(QStringLiteral("序列号查询"));
}

void TQyHpSerial::SetupUi()
{
    auto *outer = new QVBoxLayout(this);
    QMPanel1 = ui::CreateNamed<QWidget>(this, "QMPanel1");
    auto *top = new QHBoxLayout(QMPanel1);
    top->setContentsMargins(4, 0, 4, 0);
    // Fills QmLabelSearch1 and DBEditSearch through the table, so it has to come before the lines
    // below that use them.
    kit::Fields(*this, kSearch, kit::Place{QMPanel1, top}, nullptr);
    outer->addWidget(QMPanel1);
    QMPanel2 = ui::CreateNamed<QWidget>(this, "QMPanel2");
    auto *body = new QVBoxLayout(QMPanel2);
    body->setContentsMargins(8, 8, 8, 8);
    DBGridQM1 = ui::CreateNamed<TDBGridQm>(QMPanel2, "DBGridQM1");
    DBGridQM1->setReadOnlyDe(true);
    body->addWidget(DBGridQM1);
    outer->addWidget(QMPanel2, 1);

    SqlQuery = new TDataSetQm(this, QStringLiteral("SqlQuery"));
    SqlQuery->ProviderName = QStringLiteral("DSPDBSrv");
    // FormCreate looks up the query's SQL for this data set, so the alias has to be set before
    // that.
    SqlQuery->setQmAlias(QStringLiteral("StockFlowSil"));
    DataSourceQm1 = new TDataSourceQm(this);
    DataSourceQm1->setObjectName(QStringLiteral("DataSourceQm1"));
    DataSourceQm1->setDataSet(SqlQuery);
    QmQueryExp1 = new TQmQueryExp(this);
    QmQueryExp1->setObjectName(QStringLiteral("QmQueryExp1"));
    QmQueryExp1->DataSet = SqlQuery;
    DBGridQM1->setDataSource(DataSourceQm1);
    QmLabelSearch1->DataSource = DataSourceQm1;
    QmLabelSearch1->FocusDBGrid = DBGridQM1;
    QmLabelSearch1->DataQueryExp = QmQueryExp1;
    QmLabelSearch1->setFocusControl(DBEditSearch);
    // Has to be attached before FormCreate opens the data set, or that first open would leave the
    // grid's columns unprepared.
    SqlQuery->AfterOpenEx = [this](TDataSetQm &ds) { SqlQueryAfterOpen(ds); };
    DBGridQM1->OnDblClick = [this](QObject *s) { DBGridQM1DblClick(s); };
    DBGridQM1->installEventFilter(new BillNoEnter(this));
}

void TQyHpSerial::FormCreate(QObject *Sender)
{
    // The connection is chosen before the data set is opened; without SysData the data set keeps
    // the one it has.
    if (SysData)
        SqlQuery->RemoteServer = &SysData->RODataSnapConnection;
    TQmForm::FormCreate(Sender);
    SqlQuery->setCommandSQL(GetDBSetSQL(SqlQuery));
    // The window starts empty: only a search fills it.
    SqlQuery->SetCommandText(DataSetSQLGen(*SqlQuery, SqlQuery->StruField(), true) + QStringLiteral(" WHERE ")
                             + QStringLiteral("1=2"));
    // The condition 1=2 holds for no row, so this brings the columns alone, and SqlQueryAfterOpen
    // can lay out the grid before the first search.
    SqlQuery->Open();
}

void TQyHpSerial::SqlQueryAfterOpen(TDataSetQm &)
{
    GridEx().InitGridColumns(DBGridQM1);
}

void TQyHpSerial::DBGridQM1DblClick(QObject *)
{
    // Reached from the mouse and from BillNoEnter. No selected field, another column, an empty
    // number or a missing SysPublic makes it do nothing.
    const db::Field *f = DBGridQM1->selectedField();
    if (f && f->fieldName().compare(QLatin1String("BillNo"), Qt::CaseInsensitive) == 0 && !f->isNull() && SysPublic)
        SysPublic->QmBillNo2Class(f->asString());
}
