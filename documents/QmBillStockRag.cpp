// The colour/size matrix of a stock bill's current line, shown under the
// lines while that line holds goods kept in colours and sizes; and the
// goods list behind the lines' goods code.

#include "documents/QmBillStockFr.h"

#include "components/grid/DBGridQm.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"
#include "core/SysPublicFx.h"
#include "documents/RagCross.h"
#include "platform/db/FieldHandle.h"
#include "platform/ui/FormBuilder.h"

#include <QBoxLayout>

namespace {

// The line's key and goods, in whichever bill's lines.
fields::Guid lineKey(const db::DataSet &lines)
{
    fields::Guid key{"IdenGuid"};
    key.bind(lines);
    return key;
}

QString lineGoods(const db::DataSet &lines)
{
    fields::Text goods{"Hpbh"};
    goods.bind(lines);
    return goods.text();
}

}  // namespace

void TQmBillStock::UseRagMatrix()
{
    if (DBGridRag)
        return;
    m_ragSource = std::make_unique<TDataSourceQm>();
    m_ragSource->setDataSet(SqlRagCross);
    DBGridRag = ui::CreateNamed<TDBGridQm>(QmPanelBillEdit, "DBGridRag");
    DBGridRag->setDataSource(m_ragSource.get());
    DBGridRag->setMinimumHeight(120);
    DBGridRag->hide();
    if (auto *lines = qobject_cast<QBoxLayout *>(QmPanelBillEdit->layout()))
        lines->addWidget(DBGridRag);
    SqlRagCross->DBGrid = DBGridRag;
}

void TQmBillStock::SqlDetailAfterScroll(db::DataSet &DataSet)
{
    TQmBillData::SqlDetailAfterScroll(DataSet);
    ShowRagMatrix();
}

// A line gets its article by a scan or a lookup while it is new: the matrix
// shows once the line is posted, without the user leaving it and coming back.
void TQmBillStock::SqlDetailAfterPost(db::DataSet &DataSet)
{
    TQmBillData::SqlDetailAfterPost(DataSet);
    // A cell typed into the matrix posts its line: the matrix stands already.
    if (!DBGridRag || (DBGridRag->isVisible() && m_matrixLine == lineKey(*SqlDetail).text()))
        return;
    ShowRagMatrix();
}

void TQmBillStock::ShowRagMatrix()
{
    // Walks over the lines (save, totals) move with the controls off: the
    // matrix follows the line the user lands on, not every line passed.
    if (!DBGridRag || SqlDetail->ControlsDisabled() || !SqlRag->Active() || !SqlDetail->Active() || SqlDetail->IsEmpty()
        || SqlDetail->State() != db::DataSetState::Browse)
        return;
    const db::Field *kind = SqlDetail->FindField(QStringLiteral("BarcodeType"));
    const bool matrix = kind && !kind->isNull() && kind->asInteger() != 9
                        && !lineGoods(*SqlDetail).isEmpty();
    DBGridRag->setVisible(matrix);
    m_matrixLine = matrix ? lineKey(*SqlDetail).text() : QString();
    if (!matrix)
        return;
    // A grid without columns of its own holds one placeholder without a field.
    bool columns = false;
    for (int c = 0; c < DBGridRag->columnCountEx() && !columns; ++c)
        columns = !DBGridRag->column(c).fieldName.isEmpty();
    SqlRagCross->QmGenCross(false, false);
    if (columns)
        return;
    std::vector<grid::GridColumn> cols;
    for (int i = 0; i < SqlRagCross->FieldCount(); ++i) {
        const db::Field &f = SqlRagCross->fieldAt(i);
        const QString name = f.fieldName();
        if (name != QStringLiteral("ColName") && !name.startsWith(QLatin1String("C_Col")) && name != QStringLiteral("S_ColSUM")
            && name != QStringLiteral("S_Qty"))
            continue;
        grid::GridColumn c;
        c.fieldName = name;
        c.title = name == QStringLiteral("ColName") ? MyMsgRag.msg3 : name == QStringLiteral("S_Qty") ? QStringLiteral("快速录入") : name;
        c.width = name.startsWith(QLatin1String("C_Col")) ? 56 : 80;
        c.readOnly = name == QStringLiteral("ColName") || name == QStringLiteral("S_ColSUM");
        cols.push_back(std::move(c));
    }
    DBGridRag->setColumns(std::move(cols));
    // The titles of the size columns come with the matrix.
    SqlRagCross->QmGenCross(false, false);
}

void TQmBillStock::UseGoodsLookup()
{
    QmSelectBoxDefaults(*QmSelectBoxDetail, QStringLiteral("Hpbh"));
    QmSelectBoxDetail->IsMultiSelect = true;
    QmSelectBoxDetail->setFocusControl(DBGridQm1);
}
