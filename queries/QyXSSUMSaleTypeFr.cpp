/*
 * Builds a sales SELECT with a quantity and an amount column per sale type, and names those
 * columns after the types. saleTypeKeys fixes their order for all steps: the SELECT is generated
 * from it, the captions follow it once the query is open, and a drill from a selected column finds
 * its type by the same position. The list must therefore stay unchanged between building the
 * SELECT and using its columns.
 */
#include "queries/QyXSSUMSaleTypeFr.h"

#include "components/grid/DBGridQm.h"
#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "core/SysPublicFx.h"
#include "platform/db/Field.h"
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"

#include <QComboBox>

void TQyXsSumSaleType::SetupUi()
{
    TQmQuery::SetupUi();
    QmQueryExp->OnGetLinkValue = [this](TDataSetQm *filter) { return QmQueryExpGetLinkValue(filter); };
}

QStringList TQyXsSumSaleType::saleTypeKeys() const
{
    if (!SysPublic)
        return {};
    // The shared list is loaded on first need. Of twelve types only the first ten get columns; a
    // shorter list is returned whole.
    if (SysPublic->XSTypeKeyItems.isEmpty())
        SysPublic->InitDBComboBoxXSType();
    return SysPublic->XSTypeKeyItems.mid(0, 10);
}

void TQyXsSumSaleType::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    const QString text = SalesByTypeSelect(SaleTypeColumns(saleTypeKeys()));
    SqlQmQuery->Close();
    // Field definitions and generated grid columns of the previous run are discarded, as the list
    // of types may have changed since.
    SqlQmQuery->FieldDefs.clear();
    SqlQmQuery->setCommandSQL(text);
    SqlQmQuery->CommandText = text;
    DropGeneratedColumns(*this, {QStringLiteral("S_SL"), QStringLiteral("J_JE")});
}

void TQyXsSumSaleType::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    ReportVariables.clear();
    const QStringList keys = saleTypeKeys();
    for (int i = 0; i < keys.size(); ++i) {
        // The caption is taken from the combo box by position, so its items must run parallel to
        // XSTypeKeyItems. Without the combo box the key itself serves, and a blank name becomes
        // "其他".
        const QString text = SysPublic && SysPublic->DBComboBoxXSType ? SysPublic->DBComboBoxXSType->itemText(i) : keys.at(i);
        const QString name = text.isEmpty() ? QStringLiteral("其他") : text;
        const QString quantity = QStringLiteral("S_SL%1").arg(i + 1), amount = QStringLiteral("J_JE%1").arg(i + 1);
        if (db::Field *f = DataSet.FindField(quantity))
            f->setDisplayLabel(name + QStringLiteral("|数量"));
        if (db::Field *f = DataSet.FindField(amount))
            f->setDisplayLabel(name + QStringLiteral("|金额"));
        // Fields count from 1 but report variables from 0: the first type has S_SL1 and J_JE1, yet
        // FS_sl0.
        ReportVariables.add(QStringLiteral("FS_sl%1").arg(i), name);
        ShowGeneratedColumn(*this, quantity, name + QStringLiteral("|数量"), 70);
        ShowGeneratedColumn(*this, amount, name + QStringLiteral("|金额"), 70);
    }
}

QString TQyXsSumSaleType::QmQueryExpGetLinkValue(TDataSetQm *StruFilter)
{
    if (!queryfields::Condition(*StruFilter).Col_Field.text().toUpper().contains(QLatin1String(".SALETYPE")))
        return {};
    const db::Field *field = DBGridQm1->selectedField();
    const int i = field ? SaleTypeColumnNumber(field->fieldName()) : 0;
    const QStringList keys = saleTypeKeys();
    // Column 3 stands for the key at index 2. Columns belonging to no type, and a missing
    // selection, give an empty link value.
    return i >= 1 && i <= keys.size() ? keys.at(i - 1) : QString();
}
