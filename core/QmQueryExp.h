#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSetQm;

// Turns the query-condition rows of a dataset (its StruFilter companion, rows
// of QmDBSetQuery) into WHERE and HAVING text and runs the dataset's query.
// Every list, query, bill-browse and selection window has one bound to its
// main dataset. Typed values reach the SQL only quoted or as numbers; an
// "exp" row's SQL comes only from its dictionary key list.
class TQmQueryExp : public QObject
{
public:
    explicit TQmQueryExp(QObject *AOwner = nullptr);

    // Published.
    TDataSetQm *DataSet = nullptr;
    QStringList QmLinkRpts;
    QStringList QmLinkRptKeys;
    std::function<QString(QObject *Sender)> OnGetWhereEx;
    std::function<QString(QObject *Sender)> OnGetHaving;
    std::function<void(QObject *Sender)> OnExecuteCustom;
    std::function<void(TDataSetQm *DataSet, TDataSetQm *StruFilter)> OnGetCommandText;
    // The window's own condition for the current row: "1=1" handles the row
    // without a condition, '' leaves it to the standard condition.
    std::function<QString(TDataSetQm *StruFilter, const QString &vExp)> OnGetRowExp;
    std::function<QString(TDataSetQm *StruFilter)> OnGetLinkValue;
    std::function<void(QObject *Sender)> AfterExecute;

    // Public.
    QString WhereEx;
    QString SQLHaving;
    TDataSetQm *StruFilter = nullptr;
    QString ExpressionText;
    QString ExpressionNDate;
    bool FIsLinkRpt = false;
    bool FInitHideQueryDialog = false;
    bool QmUserNotCanChang = false;

    void DoExecute(QObject *Sender);
    void ExecuteBySQL(TDataSetQm *SQLDataSet);
    void ExecuteByCustom(TDataSetQm *SQLDataSet);
    // The bracketed condition of StruFilter's current row ('' for none).
    QString GetQueryRowExp(bool RowDesc);
    QString GetQueryRowDesc();
    // The user's restriction for the current row; may adjust the row.
    QString GetQueryRowPower();

    // A date row not yet touched whose control names a period ("NItemDate7")
    // gets that period as its text, which comes back ('' for any other row).
    static QString FillDefaultDateRange(TDataSetQm *StruFilter);

    // Each "--&" line followed by one aggregate line per size column.
    static QString ExpandSizeColumns(const QString &sql, int sizeCount);

    // The shared condition dialog over a dataset's conditions and its query
    // expression; the query library installs it (unset: not there yet).
    static inline std::function<bool(TDataSetQm *DataSet, TQmQueryExp *QueryExp)> ConditionDialog;

private:
    QString buildValueCondition(const QString &field, const QString &fieldType, const QString &value);
    QString rowText(const QString &column) const;
    bool rowRequiredMissing() const;
    bool rowCounts() const;
    void addDescription(const QString &desc);
};

// The operator display names ("Like" -> "包含" ...), from the message
// "QmQueryExp_QryType"; loaded on first use, reloaded after a language change.
const QStringList &QueryTypeList();
void ResetQueryTypeList();

// The grouping words of the condition dialog ("分类汇总"): such a row chooses
// a summary, it does not filter.
bool IsGroupingWord(const QString &text);

QString GetKhRowPowerWhere(const QString &alias);
QString GetGysRowPowerWhere(const QString &alias);
