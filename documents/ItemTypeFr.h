#pragma once

#include "core/QmFormFx.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidgetItem;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;
class TQmTreeView;

namespace db {
class DataSet;
}

// The editor of one category table (the form Name is the table): the tree
// with a grid of the selected node's children on the list page, the node's
// code, name, remark and stop flag on the edit page. Every save and delete
// is applied at once through the tree; a changed code moves the whole
// subtree. Descendants add the columns of their own table to the edit page.
class TItemType : public TQmForm
{
    Q_OBJECT
public:
    explicit TItemType(QWidget *owner = nullptr);

    TDataSetQm *SQLType = nullptr;
    TDataSourceQm *DataSourceQm1 = nullptr;
    TQmTreeView *QmTree = nullptr;
    TDataSetQm *SQLBrow = nullptr;
    TDataSourceQm *DataSourceQm2 = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDBEditQm *DBEditQm1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    // The edit page's rows; descendants append theirs.
    QFormLayout *EditLayout = nullptr;
    QLabel *QmLabel1 = nullptr;
    TDBEditQm *DBEditQm2 = nullptr;
    QLabel *QmLabel2 = nullptr;
    TDBEditQm *DBEditKey1 = nullptr;
    TDBEditQm *DBEditKey2 = nullptr;
    QLabel *QmLabel3 = nullptr;
    TDBEditQm *DBEditText = nullptr;
    QLabel *QmLabel4 = nullptr;
    TDBEditQm *DBEditBz = nullptr;
    QLabel *QmLabel5 = nullptr;
    QCheckBox *DBCheckBoxQmStopUse = nullptr;
    TQmBtn *QmBtn2 = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn3 = nullptr;
    TQmBtn *QmBtnDelete = nullptr;
    TQmBtn *QmBtnRefresh = nullptr;
    QLabel *Label1 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    virtual void QmTreeChange();
    virtual void QmTreeDblClick();
    virtual void QmTreeQmonDoedit(db::DataSet &DataSet);
    // Fills the edit page from the selected node.
    virtual void PageControl1Change(QObject *Sender);
    // False refuses leaving the page.
    virtual bool PageControl1Changing(QObject *Sender);
    virtual void QmBtn1Click(QObject *Sender);
    virtual void QmBtn3Click(QObject *Sender);
    virtual void QmBtn2Click(QObject *Sender);
    virtual void QmBtnDeleteClick(QObject *Sender);
    virtual void QmBtnRefreshClick(QObject *Sender);
    virtual void SQLTypeAfterScroll(db::DataSet &DataSet);
    virtual void SQLBrowAfterOpen(TDataSetQm &DataSet);
    virtual void SQLBrowAfterPost(db::DataSet &DataSet);

    // The selected node's key, its parent's, and whether it is stored yet.
    QString NodeKey() const;
    QString NodeParent() const;
    bool NodeIsStored() const;
    // The key the edit page spells: key1 + "-" (+ key2 + "-").
    QString EditedKey() const;
    // A field of the tree dataset's current record, '' when absent.
    QString TypeValue(const QString &field) const;

protected:
    void SetupUi() override;
    void addNode(bool child);
    void showEditPage();

private:
    int m_page = 0;
};
