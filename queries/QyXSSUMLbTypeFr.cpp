/*
 * Runs three category reports through one class, choosing the SELECT by the data set's alias.
 * QmQueryExpGetCommandText writes the statement, while QmQueryExpGetRowExp widens a category
 * condition to the categories below it. Only the goods analysis gets further work after opening:
 * addTopLevelRows inserts missing heading rows and bindRateTexts makes the share and rate columns
 * compute their text when displayed.
 */
#include "queries/QyXSSUMLbTypeFr.h"

#include "core/QmDataSetFx.h"
#include "core/QmQueryExp.h"
#include "core/SysDataFx.h"
#include "core/QmPubUtilsNum.h"
#include "platform/db/Field.h"

#include <QScopeGuard>
#include "queries/QmQueryColumns.h"
#include "queries/QySalesSql.h"
#include "queries/QueryFields.h"

namespace {

// Each name has a companion field with "Rate" appended, such as S_SLRate for S_SL; bindRateTexts
// pairs them by that rule.
const char *const kShares[] = {"S_KCSL", "S_SL", "J_JEHS", "S_SLXS", "J_JEHSXS", "S_SLTH", "J_JEHSTH"};

}  // namespace

void TQyXSSUMLbType::SetupUi()
{
    TQmQuery::SetupUi();
    SQLType = new TDataSetQm(this, QStringLiteral("SQLType"));
    SQLType->ProviderName = QStringLiteral("DSPDBSrv");
    QmQueryExp->OnGetRowExp = [this](TDataSetQm *filter, const QString &exp) { return QmQueryExpGetRowExp(filter, exp); };
}

bool TQyXSSUMLbType::isGoodsAnalysis() const
{
    return SqlQmQuery->QmAlias().compare(QLatin1String("QyXSSumLbtypehp"), Qt::CaseInsensitive) == 0;
}

void TQyXSSUMLbType::QmQueryExpGetCommandText(TDataSetQm *DataSet, TDataSetQm *StruFilter)
{
    TQmQuery::QmQueryExpGetCommandText(DataSet, StruFilter);
    const QString alias = DataSet->QmAlias();
    QString text;
    if (alias.compare(QLatin1String("QyXSSUMLbTypeKh"), Qt::CaseInsensitive) == 0) {
        // The category key stands inside the template's quotes: it stays a text there.
        const QString category = FilterRowValue(StruFilter, QStringLiteral("Khdan.Lbtype_Kh"));
        // Doubling the quotes turns a key such as A'1 into A''1, so that it cannot end the literal
        // early.
        text = ReplaceMarker(DataSet->CommandSQL(), QStringLiteral("@LbType"), QString(category).replace(u'\'', QStringLiteral("''")));
    } else if (isGoodsAnalysis()) {
        if (LocateFilterRow(StruFilter, QStringLiteral("HpType.Level")))
            text = FilterRowValue(StruFilter, QStringLiteral("HpType.Level")) == QLatin1String("2")
                       ? SecondLevelGrouping(DataSet->CommandSQL())
                       : DataSet->CommandSQL();
    } else if (alias.compare(QLatin1String("QyCfPaySumHptype"), Qt::CaseInsensitive) == 0) {
        const QString category = LocateFilterRow(StruFilter, QStringLiteral("HpdanMx.lbtype_Hp"))
                                     ? queryfields::Condition(*StruFilter).Col_Value.text()
                                     : QString();
        text = CfPayByCategory(category);
    }
    DataSet->CommandText = text;
}

// Replaces the condition of the two category rows and returns an empty string for any other row.
// The expression passed in is not used.
QString TQyXSSUMLbType::QmQueryExpGetRowExp(TDataSetQm *StruFilter, const QString &)
{
    const queryfields::Condition row(*StruFilter);
    const QString field = row.Col_Field.text();
    for (const char *category : {"HpdanMx.LbType_Hp", "Khdan.LbType_Kh"}) {
        if (field.compare(QLatin1String(category), Qt::CaseInsensitive) != 0)
            continue;
        QString value = row.Col_Value.text();
        // The key is preferred; the text stands in when the row has no key. With both empty no
        // condition is returned.
        if (value.isEmpty())
            value = row.Col_Text.text();
        return value.isEmpty() ? QString() : BelowCategoryCondition(QLatin1String(category), value);
    }
    return {};
}

void TQyXSSUMLbType::SqlQmQueryAfterOpen(TDataSetQm &DataSet)
{
    TQmQuery::SqlQmQueryAfterOpen(DataSet);
    if (!isGoodsAnalysis())
        return;
    addTopLevelRows();
    bindRateTexts();
}

void TQyXSSUMLbType::DBGridQm1QmSetColumnEvent(QObject *Sender)
{
    TQmQuery::DBGridQm1QmSetColumnEvent(Sender);
    // The shares' and rates' titles are longer than their figures.
    if (Sender)
        WidenColumnsToTheirTitles(DBGridQm1);
}

// Adds a heading row for each category directly under 'O_' that occurs in the result only through
// its descendants. With A01 present and A absent, a row A is added; if A is there already, or no
// key begins with A, nothing happens.
void TQyXSSUMLbType::addTopLevelRows()
{
    if (!SqlQmQuery->FindField(QStringLiteral("LbType_Hp")) || !SqlQmQuery->FindField(QStringLiteral("LbType_HpText")))
        return;
    SqlQmQuery->DisableControls();
    // The guard enables the controls again on every way out, an exception included.
    const auto enable = qScopeGuard([this] { SqlQmQuery->EnableControls(); });
    // The connection is assigned on first use, and only if SysData exists.
    if (SysData && !SQLType->RemoteServer)
        SQLType->RemoteServer = &SysData->RODataSnapConnection;
    SQLType->SQLGet(QStringLiteral("SELECT KEY_, Text FROM HpType Where Parent='O_'"));
    db::LocateOptions exact, partial;
    exact.caseInsensitive = partial.caseInsensitive = true;
    partial.partialKey = true;
    const queryfields::TreeNode kind(*SQLType);
    for (SQLType->First(); !SQLType->Eof(); SQLType->Next()) {
        const QString key = kind.Key_.text();
        // The exact search must come first, because a partial one would also find the category's
        // own row.
        if (SqlQmQuery->Locate(QStringLiteral("LbType_Hp"), db::Variant(key), exact)
            || !SqlQmQuery->Locate(QStringLiteral("LbType_Hp"), db::Variant(key), partial))
            continue;
        // Only key and text are filled; the figures of a heading row are left unset.
        SqlQmQuery->Append();
        SqlQmQuery->SetFieldValue(QStringLiteral("LbType_Hp"), key);
        SqlQmQuery->SetFieldValue(QStringLiteral("LbType_HpText"), kind.Text.text());
        SqlQmQuery->Post();
    }
    // The heading rows stay in the window: nothing of them goes to the server.
    SqlQmQuery->MergeChangeLog();
    // Sorting by key moves each appended row ahead of its descendants, A before A01. First then
    // undoes the cursor moves of the searches and appends.
    SqlQmQuery->setIndexFieldNames(QStringLiteral("LbType_Hp"));
    SqlQmQuery->First();
}

// Installs the text handlers after each opening of the goods analysis, since they hold pointers to
// the fields found here. A report may lack some of these fields; a share or rate is bound only if
// its source fields exist too.
void TQyXSSUMLbType::bindRateTexts()
{
    TDataSetQm *data = SqlQmQuery;
    if (db::Field *value = data->FindField(QStringLiteral("J_KCJE")))
        SDisplayFormat = value->displayFormat();
    for (const char *base : kShares) {
        db::Field *share = data->FindField(QLatin1String(base) + QStringLiteral("Rate"));
        db::Field *of = data->FindField(QLatin1String(base));
        if (!share || !of)
            continue;
        const QString name = QLatin1String(base);
        // The share field's own value is ignored: the text comes from the base field's current row
        // and that column's aggregate over the data set, read at display time.
        share->OnGetText = [data, of, name](db::Field &, QString &text, bool) {
            text = ShareText(of->asFloat(), data->AggValue(name), of->displayFormat());
        };
    }
    // In each pair the returned figure comes first and the sold one second, for quantities and
    // then for amounts.
    const std::pair<const char *, std::pair<const char *, const char *>> rates[] = {
        {"S_XSTHRate", {"S_SLTH", "S_SLXS"}}, {"J_XSTHRate", {"J_JEHSTH", "J_JEHSXS"}}};
    for (const auto &[rate, of] : rates) {
        db::Field *field = data->FindField(QLatin1String(rate));
        db::Field *returned = data->FindField(QLatin1String(of.first));
        db::Field *sold = data->FindField(QLatin1String(of.second));
        if (!field || !returned || !sold)
            continue;
        // Copied into the handler, so a later change of SDisplayFormat does not reach handlers
        // already installed.
        const QString format = SDisplayFormat;
        field->OnGetText = [returned, sold, format](db::Field &, QString &text, bool) {
            const double r = ReturnRate(returned->asFloat(), sold->asFloat());
            text = format.isEmpty() ? FloatToStr(r) : db::formatFloat(format, r);
        };
    }
}
