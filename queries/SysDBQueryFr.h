#pragma once

#include "core/QmFormFx.h"
#include "platform/db/DataSet.h"

#include <QStringList>

class QAction;
class QListWidget;
class QMenu;
class TDBGridQm;
class TDataSetQm;
class TDataSourceQm;
class TQmBtn;
class TQmQueryExp;

namespace db {
class Field;
}
namespace grid {
struct CellParams;
}

// "查询条件 - ": the conditions of a query, filled before it runs. Date ranges
// and multiple-choice lists get their own controls above the grid; every
// other condition is a grid row whose value is typed, picked from a list or
// chosen in a selection dialog. One instance serves the program.
class TSysDBQuery : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysDBQuery(QWidget *owner = nullptr);
    ~TSysDBQuery() override;

    QWidget *QmPanelExp = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QWidget *QMPanel1 = nullptr;
    TQmBtn *QmBtnQuerySet = nullptr;
    TQmBtn *QmBtnClear = nullptr;
    TQmBtn *QmBtnNext = nullptr;
    TQmBtn *QmBtnExit = nullptr;
    TDataSourceQm *DataQuery = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *NQuerySet = nullptr;
    QAction *NQuerySetIndex = nullptr;
    QAction *NQuerySave = nullptr;
    QAction *NQueryHideSearch = nullptr;

    TDataSetQm *StruFilter = nullptr;
    // The IdenGuid of each row with a control above the grid, in the order
    // the controls were made: position i owns the controls named "...Item" + i.
    QStringList QueryItem;
    TDataSetQm *QmQueryData = nullptr;
    TQmQueryExp *QmQueryExp = nullptr;

    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    // Lets go of the dataset: its handlers are unhooked and the fields cleared.
    void Unbind();

    // Builds the controls of the date-range and multiple-choice rows.
    void QmPanelExpBuild();
    // Writes the controls above the grid back into their rows.
    void QmPanelExpWriteBack();
    // The row entered: its operator's read-only state and its choice list.
    void DataQueryScroll();
    // The choice list of the current row ('' entries included as given).
    QStringList RowChoices();
    // The current row's Col_Text was typed or chosen.
    void ColTextUpdate();
    // The picker of the current row; without Run only whether it has one.
    bool RowPicker(bool Run);
    void DBGridQm1DblClick();
    void DBGridQm1GetCellParams(int column, db::Field *field, grid::CellParams &params);

    void QmBtnNextClick();
    void QmBtnClearClick();
    void NQuerySetClick();
    void NQuerySetIndexClick();
    void NQuerySaveClick();
    void NQueryHideSearchClick();

    // The filter of the grid's rows: every visible condition without a
    // control of its own, or (Filled) only those with a value or a fixed
    // operator.
    QString GridFilter(bool Filled) const;

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hookStruFilter();
    void unhookStruFilter();
    void setColumnsOnce();
    void columnEvent();
    void setGridFilter(const QString &filter);
    // Runs Step with the rows unfiltered and the controls disabled; the
    // filter and the controls come back also when Step throws.
    template<class Fn> void unfiltered(Fn step);
    QListWidget *checkListOf(int item) const;

    // The choice list shown now and the row it belongs to.
    QStringList m_choices;
    QString m_choicesRow;
    db::DataSet::Notify m_oldAfterScroll;
    db::DataSet::Notify m_oldBeforePost;
    bool m_hooked = false;
    // Set while the dialog writes Col_Text itself: no update handler then.
    bool m_writing = false;
    bool m_controlsDisabled = false;
    bool m_showingFilled = false;
};

// The shared condition dialog for DataSet's conditions and its query
// expression. True at once when the dataset has no alias; otherwise the
// dialog runs modally (OK ran the query) and True is returned.
bool SysDBQueryExecute(TDataSetQm *DataSet, TQmQueryExp *QueryExp, QObject *Unused = nullptr);
// Copies the conditions of Source's query into the condition rows Dest.
void SysDBQueryFillLinkValues(TDataSetQm *Dest, TQmQueryExp *Source);
// The one dialog, once made (tests look at it).
TSysDBQuery *SysDBQuery();
