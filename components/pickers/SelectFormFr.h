#pragma once

#include "core/QmFormFx.h"

#include <QString>

class QLabel;
class TQmLabelSearch;
class QSplitter;
class QTreeWidgetItem;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;
class TQmQueryExp;
class TQmSelectBox;
class TQmTreeView;
struct TFormClass;

// Cancel, and OK after "&A加入" took the rows over: the opener adds nothing.
inline constexpr int mrClose = 8;

// The general selection dialog: the rows of a dictionary data set (the
// alias, which is also the dialog's name) in a read-only grid, a category
// tree on the left and a quick search. One hidden instance per alias serves
// the whole session.
class TSelectForm : public TQmForm
{
    Q_OBJECT
public:
    explicit TSelectForm(QWidget *owner = nullptr);

    TQmLabelSearch *QmLabelSearch = nullptr;
    TDBEditQm *DBEditSearch = nullptr;
    TQmBtn *QmBtnAdd = nullptr;
    TQmBtn *QmBtnAppend = nullptr;
    TQmBtn *QmBtnOk = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    QWidget *QmPanelClient = nullptr;
    QWidget *QmPanelLeft = nullptr;
    QSplitter *SplitterQm1 = nullptr;
    QWidget *QmPanel2 = nullptr;
    QWidget *QmPanelBottom = nullptr;
    TQmTreeView *QmTreeType = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDataSetQm *SqlItem = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TQmQueryExp *QmQueryExp = nullptr;
    TDataSetQm *SQLType = nullptr;
    TDataSourceQm *DataSourceType = nullptr;

    QString STypeFieldName;
    QObject *QmFocusControl = nullptr;
    QString SWhereEx;
    QString SItembh;
    QString SCkbh;
    TQmSelectBox *SelectBox = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void QmBtnOkClick(QObject *Sender);
    virtual void QmBtnCancelClick(QObject *Sender);
    virtual void QmBtnAddClick(QObject *Sender);
    virtual void QmBtnAppendClick(QObject *Sender);
    virtual void DBGridQm1DblClick(QObject *Sender);
    virtual void SqlItemAfterOpen(TDataSetQm &DataSet);
    virtual void SqlItemAfterRefresh(TDataSetQm &DataSet);
    virtual void SqlItemBeforeGetRecords();
    virtual QString QmQueryExpGetWhereEx(QObject *Sender);
    virtual void QmTreeTypeChange();
    virtual void QmTreeTypeDblClick();
    virtual void QmEventQmSaveFace(QObject *Sender);
    void DBEditLbTypeEditButtons0Click(QObject *) {}

    // The quick search: the search text into the quick condition rows, then
    // the query expression runs on SqlItem.
    void QuickSearch();
    // Marks the current row when nothing is marked (OK and "&A加入").
    void MarkCurrentWhenNoneMarked();
    // FieldName of the marked rows (the current row when none is marked), in
    // the order they were marked; nothing unless the dialog ended with OK.
    QStringList MarkedValues(const QString &FieldName);
    // The master-list class that "&N新增" opens for the alias, or nullptr.
    static const TFormClass *MasterListClass(const QString &alias);

protected:
    void SetupUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Every run of the quick search ends here (refresh or first open).
    void refreshDone();
};

// Opens (creating on first use) the selection dialog of Alias modally and
// returns it after it closed; the opener reads its marked rows.
TSelectForm *SelectFormExecute(QObject *FocusControl, const QString &Alias, const QString &SearchText, bool Multi,
                               const QString &WhereEx, const QString &P6 = {}, const QString &P7 = {},
                               const TFormClass *DialogClass = nullptr, TQmSelectBox *SelectBox = nullptr);
// The dialog of Alias, created (hidden) when there is none yet.
TSelectForm *SelectFormOf(const QString &Alias, const TFormClass *DialogClass = nullptr);
