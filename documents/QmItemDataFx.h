#pragma once

#include "core/QmFormFx.h"
#include "documents/QmItemDataRules.h"

#include <QPointer>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;
class TQmImageViewFram;
class TQmLabel;
class TQmLabelSearch;
class TQmModulePower;
class TQmQueryExp;
struct TFormClass;

namespace db {
class Field;
}

// The master-data list: one grid over one table of the account set, with a
// search bar, a field panel, memo, picture and attached-files pages and the
// standard buttons. Opened by list name (TSysPublic::QmItemByName) it takes
// everything from the dictionary of that name; the list forms derive from
// it and override its handlers, calling the inherited one first as a rule.
// Rows are applied one at a time by the dataset (QmAutoApplyUpdates) as the
// current row is left or deleted: the list has no Save button.
class TQmItemData : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmItemData(QWidget *owner = nullptr);
    ~TQmItemData() override;

    // Components by their names.
    TDataSetQm *SqlItem = nullptr;
    TDataSourceQm *DATITEM = nullptr;
    TQmModulePower *FPower = nullptr;
    TQmQueryExp *QmQueryExp = nullptr;
    TDataSetQm *SQLFiles = nullptr;
    TDataSourceQm *DataSourceFiles = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    QWidget *QmPanelTop = nullptr;
    QLabel *LabelTitle = nullptr;
    QLabel *LabelTitle2 = nullptr;
    QWidget *QmPanelSearch = nullptr;
    QHBoxLayout *QmPanelSearchLayout = nullptr;
    TQmLabel *QmLabelType = nullptr;
    TDBEditQm *DBEditLbType = nullptr;
    TQmLabelSearch *QmLabelSearch = nullptr;
    TDBEditQm *DBEditSearch = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel3 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *DBPanelEdit1 = nullptr;
    QWidget *TabSheetMemo = nullptr;
    QPlainTextEdit *DBMemoText = nullptr;
    QWidget *TabSheetPicture = nullptr;
    TQmImageViewFram *QmImageFram = nullptr;
    TQmBtn *QmBtnPicImp = nullptr;
    QWidget *TabSheetFiles = nullptr;
    TDBGridQm *DBGridFiles = nullptr;
    TQmBtn *QmBtnAddNew = nullptr;
    TQmBtn *QmBtnCopy = nullptr;
    TQmBtn *QmBtnDelete = nullptr;
    TQmBtn *QmBtnPrint = nullptr;
    TQmBtn *QmBtnSearch = nullptr;
    TQmBtn *QmBtnRefresh = nullptr;
    TQmBtn *QmBtnExit = nullptr;
    TQmBtn *QmBtnBrow = nullptr;
    QCheckBox *DBCheckBoxEditState = nullptr;

    // Set by a descendant before it calls the inherited FormCreate.
    const TFormClass *FItemEditClass = nullptr;
    QPointer<TQmForm> FItemEditForm;
    QString QmIfSendReadOnlyField;
    bool CheckPrimaryFieldEx = false;
    QString STypeFieldName;
    QString STypeValue;
    bool QmItemEditIsModal = false;
    bool QmItemEditInGrid = false;
    // The picture and files pages stay only with a Tag of 0 (the lists that
    // show pictures set it before FormCreate).
    int TabSheetPictureTag = 1;
    // Fields whose editors the field panel leaves out (a descendant's rights).
    QStringList HiddenPanelFields;
    // Set by a descendant whose new rows get their code another way.
    bool SkipAutoCode = false;

    QString GetFileDirectory() const;
    void QmSetItemDbPanelEdit(QWidget *panel);
    const TItemPrimaryFields &PrimaryFields() const { return m_primary; }
    const QString &PrimaryTable() const { return SPrimaryTable; }

    // Published handlers.
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    virtual bool FormCloseQuery(QObject *Sender);
    virtual void SqlItemAfterOpen(TDataSetQm &DataSet);
    virtual void SqlItemNewRecord(TDataSetQm &DataSet);
    virtual void SqlItemFieldChange(db::Field &Sender);
    virtual void SqlItemFieldSetText(db::Field &Sender, const QString &Text);
    virtual void SqlItemBeforePost(TDataSetQm &DataSet);
    virtual void SqlItemAfterPost(TDataSetQm &DataSet);
    virtual void SqlItemBeforeScroll(TDataSetQm &DataSet);
    virtual void SqlItemAfterScroll(TDataSetQm &DataSet);
    virtual void DBGridQm1QmSetColumnEvent(QObject *Sender);
    virtual void DBGridQm1DblClick(QObject *Sender);
    virtual void DBGridQm1ColumnsLbTypeEditButtonClick(QObject *Sender, const QString &FieldName);
    // The category pop-up of a category, area, department or warehouse field,
    // under Host; the chosen key goes into the current row. False when nothing was taken.
    bool PickCategoryInto(QWidget *Host, const QString &FieldName);
    virtual void DBEditLbTypeEditButtons0Click(QObject *Sender, int Button);
    virtual QString QmQueryExpGetWhereEx(QObject *Sender);
    virtual void QmEventCheckReadOnly(QObject *Sender, bool &vReadOnly);
    virtual void QmEventUpdateState(QObject *Sender);
    virtual void QmEventQmSaveFace(QObject *Sender);
    virtual void QmBtnAddNewClick(QObject *Sender);
    virtual void QmBtnCopyClick(QObject *Sender);
    virtual void QmBtnDeleteClick(QObject *Sender);
    virtual void QmBtnPrintClick(QObject *Sender);
    virtual void QmBtnSearchClick(QObject *Sender);
    virtual void QmBtnRefreshClick(QObject *Sender);
    virtual void QmBtnExitClick(QObject *Sender);
    virtual void QmBtnBrowClick(QObject *Sender);
    virtual void QmBtnPicImpClick(QObject *Sender);
    virtual void DBCheckBoxEditStateClick(QObject *Sender);
    virtual void TabSheetPictureShow(QObject *Sender);
    virtual void QmLabelTypeMouseDown(QObject *Sender);
    virtual void SQLFilesAfterOpen(TDataSetQm &DataSet);
    virtual void SQLFilesNewRecord(TDataSetQm &DataSet);
    virtual void SQLFilesBeforePost(TDataSetQm &DataSet);
    virtual void SQLFilesFieldChange(db::Field &Sender);
    virtual void DBGridFilesDblClick(QObject *Sender);
    virtual void DBGridFilesQmSetColumnEvent(QObject *Sender);

protected:
    void SetupUi() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Runs the quick search (the query with the stop rule).
    void runQuickSearch();

private:
    void loadRights();
    void setCaptionFromDictionary();
    void hookFieldEvents();
    void loadPictures();
    void openEditDialog();
    QString fieldCaption(const QString &field);

    TItemPrimaryFields m_primary;
    QString SPrimaryTable;
    bool PiQmItemEditAutobh = false;
    bool PiQmItemEditGenPy = false;
    bool m_aliasSet = false;
    bool m_quickSearch = false;
    bool m_settingCode = false;
    QString m_memoField;
};

// Appends a copy of DataSet's current record (writable fields, without
// IdenGuid, IdenCol and IsSend, and without the dictionary's read-only
// columns when asked); the new-record rules run first.
void CopyCurrentRecord(TDataSetQm *DataSet, bool SkipReadOnly);
