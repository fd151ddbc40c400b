#pragma once

#include "admin/SysDictionaryFr.h"

class QCheckBox;
class QListWidget;
class TDBEditQm;
class TDBMemoQm;
namespace ui {
class TextReplaceDialog;
}

// "系统架构设计": the data sets of the data dictionary (QmDBSetInfo) with the
// columns of their result (QmDBSetStru) and their query conditions
// (QmDBSetQuery). The query windows, the grids and the condition dialogs
// read what is written here the next time they open.
class TSYSDataSetStru : public TSysDictionary
{
    Q_OBJECT
public:
    explicit TSYSDataSetStru(QWidget *owner = nullptr);

    TDataSetQm *SqlDBSetStru = nullptr;
    TDataSetQm *SqlDBQuery = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    TDBGridQm *DBGridQm3 = nullptr;
    TDBMemoQm *SynMemo1 = nullptr;
    TDBMemoQm *DBMemoRemark = nullptr;
    QListWidget *ListBoxFromDB = nullptr;
    QComboBox *DBComboBoxLinkTable = nullptr;
    QLineEdit *DBEditFieldLocate = nullptr;
    QLineEdit *DBEditRepl = nullptr;
    QCheckBox *DBCheckBoxIndex = nullptr;
    QCheckBox *DBCheckBoxDelInvalid = nullptr;
    TQmBtn *QmBtn4 = nullptr;
    TQmBtn *QmBtn13 = nullptr;
    TQmBtn *QmBtn5 = nullptr;
    TQmBtn *QmBtnField = nullptr;
    TQmBtn *QmBtnFilterAdd = nullptr;
    TQmBtn *QmBtn7 = nullptr;
    TQmBtn *QmBtn10 = nullptr;
    TQmBtn *QmBtn15 = nullptr;
    TQmBtn *QmBtn14 = nullptr;
    TQmBtn *QmBtnReplace = nullptr;
    // The find-and-replace box of the SQL editor, made on first use.
    ui::TextReplaceDialog *ReplaceDialog1 = nullptr;
    // Editors of the field and condition rows (lookup, pick and key lists).
    TDBEditQm *DBEditLookupDataSet = nullptr;
    TDBEditQm *DBEditLookupKeyField = nullptr;
    TDBEditQm *DBEditLookupKeys = nullptr;
    TDBEditQm *DBEditLookupResultField = nullptr;
    TDBEditQm *DBEditPickList = nullptr;
    TDBEditQm *DBEditPickList1033 = nullptr;
    TDBEditQm *DBEditPickList1028 = nullptr;
    TDBEditQm *DBEditKeyList = nullptr;
    TDBEditQm *DBEditLinkField = nullptr;
    TDBEditQm *DBEditUserEvent = nullptr;
    TDBEditQm *DBEditQueryPickList = nullptr;
    TDBEditQm *DBEditQueryKeyList = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    // "生成字段>>": the field rows from the result of the SQL text.
    virtual void QmBtnFieldClick();
    // "对应字段": the field rows' source columns from the selected table.
    virtual void QmBtn5Click();
    virtual void QmBtn13Click();
    virtual void QmBtnFilterAddClick();
    virtual void QmBtn7Click();
    virtual void QmBtn10Click();
    // "SQL优化".
    virtual void QmBtn15Click();
    // "&R替换": find and replace in the SQL editor.
    virtual void QmBtnReplaceClick();
    // "导出": the field grid, every row, into a workbook.
    virtual void QmBtn14Click();
    // The save dialog of "导出": given the proposed name, the chosen file
    // (empty: cancelled).
    std::function<QString(const QString &Proposed)> SaveDialog;
    virtual void DBEditFieldLocateChange();
    virtual void DBEditReplKeyPress();
    // Where "SQL优化" reads its word list.
    static QString SQLFormatFile();

protected:
    QString DesignSQL() const override;
    QStringList Categories() const override;
    std::vector<TDataSetQm *> Details() const override { return {SqlDBSetStru, SqlDBQuery}; }
    void SetupUi() override;

private:
    QWidget *FieldPanel = nullptr;
    QWidget *QueryPanel = nullptr;
    void buildDefinitionPage(QWidget *page);
    void buildFieldPage(QWidget *page);
    void buildQueryPage(QWidget *page);
    // FROMDB into the list, and back.
    void loadSourceTables();
    void storeSourceTables();
    // The col_fromdb pick list: every catalogue column of the listed tables.
    void fillFromDBPickList();
    QStringList sourceTables() const;
};
