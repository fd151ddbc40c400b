#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The SQL-building pieces of the query windows, free of any window: the
// command-text markers of the commission data sets, the pivot columns of a
// grouped query and the date bounds of its condition lines.

// Ordered name=value pairs: the pivot bookkeeping of a query window.
class TNameValues
{
public:
    void add(const QString &name, const QString &value) { m_items.emplace_back(name, value); }
    void clear() { m_items.clear(); }
    bool isEmpty() const { return m_items.empty(); }
    qsizetype size() const { return qsizetype(m_items.size()); }
    const std::vector<std::pair<QString, QString>> &items() const { return m_items; }
    bool contains(const QString &name) const;
    QString value(const QString &name) const;

private:
    std::vector<std::pair<QString, QString>> m_items;
};

// The 19 branches of a commission CASE: rate A for receipts by the due date,
// rate B for later ones.
QString CommissionTierText(bool onTime);
// The template of a commission data set (by alias) with its markers filled;
// NDateRange is the Col_Text of its "NDate" condition row ('' when it has
// none, which leaves the deduction markers as they stand). Other aliases
// come back unchanged.
QString FillCommissionMarkers(const QString &alias, const QString &sqlTemplate, const QString &nDateRange);

// One category of a pivot: its code (compared) and its name (shown).
struct TGroupCaseCategory
{
    QString code;
    QString name;
};

struct TGroupCaseRequest
{
    std::vector<TGroupCaseCategory> categories;  // in order; only the first 20 are used
    QString groupTitle;                          // the top title of the columns
    QString fieldName;                           // the stem of the column names
    QString fieldWhen;                           // the expression compared with each code
    QString fieldSum;                            // ";"-list of fields, optionally "SUM:" first
    QString where;                               // put before each comparison; '' none
    // The lowest dictionary title of each summed field ('' none) and the
    // table the fields belong to when they name none ('' none).
    QStringList captions;
    QString tablePrefix;
};

// Always 20 groups per summed field: the categories, then "其他" (empty code)
// when there are fewer than 20, then "=0" placeholders. Ext and Title receive
// column name = grid title and column name = type name.
QString GroupCaseText(const TGroupCaseRequest &request, TNameValues &ext, TNameValues &title);
// The summed fields of a "SUM:"-list, without the prefix; Sum tells whether it was there.
QStringList GroupCaseFields(const QString &fieldSum, bool *sum = nullptr);
// "[name],[name]" for every name of Ext that begins with Stem ('' none).
QString GroupCaseField(const TNameValues &ext, const QString &stem);

// The condition of a grouped query's "--#" line for a row on F.NDate: the
// start or the (exclusive) end of the range, '' for any other line.
QString NDateBoundCondition(const QString &colField, const QString &colText, const QString &templateLine);

namespace report {
struct ReportTemplate;
}
// A template loaded for a query window: a format date before 2018-09-08 (or
// none) becomes the build date, and memos that read one-digit size columns
// (_Rs1".. _Rs9", _Col1".._Col9") read the two-digit ones. True when it changed.
bool UpgradeQueryTemplate(report::ReportTemplate &report);
