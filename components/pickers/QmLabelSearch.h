#pragma once

#include "components/edits/QmLabel.h"

#include <functional>
#include <utility>
#include <vector>

namespace db {
class DataSource;
}
class TDBEditQm;
class TDBGridQm;
class TDataSetQm;
class TQmQueryExp;

// One search field as the WHERE text names it: its table and column.
struct TSearchColumn {
    QString table;
    QString column;
};
// The LIKE condition of the words of Text over the columns whose table the
// command text names (a goods, customer or supplier table may be searched in
// its extended view), in parentheses; '' when nothing applies.
QString QuickSearchWhere(const QString &text, const std::vector<TSearchColumn> &columns, const QString &commandText);
// The goods selection's "/1".."/6" prefix: the one field it chooses ('' for
// none) and the text without it.
std::pair<QString, QString> QuickSearchFieldChoice(const QString &alias, const QString &text);

// The quick-search label of list and selection windows: its focus control is
// the search edit; Enter or the edit's button filters the grid's dataset,
// through a query expression or by rewriting its WHERE with LIKE conditions.
class TQmLabelSearch : public TQmLabel
{
    Q_OBJECT
public:
    explicit TQmLabelSearch(QWidget *parent = nullptr);

    db::DataSource *DataSource = nullptr;
    TDBGridQm *FocusDBGrid = nullptr;
    TQmQueryExp *DataQueryExp = nullptr;
    std::function<void(QObject *Sender)> BeforeExecute;
    std::function<QString(QObject *Sender)> OnGetWhereEx;
    std::function<void(QObject *Sender)> OnExecute;
    QString SelectFields;
    // The texts searched for, latest first.
    QStringList RecentEntries;

    void setFocusControl(QWidget *control) override;
    void DoExecute(QObject *Sender);
    QString GetWhere();

    // What a click on the label opens: the quick-search settings over the
    // dataset's condition rows (the query windows install it).
    static inline std::function<void(TDataSetQm *StruFilter)> ShowQuickSearchSet;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDataSetQm *dataSet() const;
    TDBEditQm *edit() const;
    void computeSelectFields();
    void executeByQuery(QObject *Sender);
    void executeByWhere(QObject *Sender);
    void remember(const QString &text);
    void toggleRowMark();
};
