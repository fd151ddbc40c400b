#pragma once

#include "core/QmFormFx.h"

#include <QStringList>

class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QTabWidget;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;
class TQmBtn;

namespace db {
class DataSet;
class Field;
}

// The common ground of the two windows that write the data dictionary (the
// catalogue of tables and the data-set designer): a list of definition rows
// (name and caption required) filtered by category and searched by name
// prefix, their detail rows linked by DbSetIdenGuid, one apply of the whole
// tree on "保存" or when the definition row is left, and traditional-Chinese
// captions that follow the simplified ones.
class TSysDictionary : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysDictionary(QWidget *owner = nullptr);

    TDataSetQm *SqlDBInfo = nullptr;
    TDataSourceQm *DataSourceInfo = nullptr;
    TDBGridQm *DBGridInfo = nullptr;
    QComboBox *DBComboBoxDBType = nullptr;
    QLineEdit *DBEditQmQry = nullptr;
    QTabWidget *PageControl1 = nullptr;
    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtnCancel = nullptr;
    TQmBtn *QmBtn6 = nullptr;
    TQmBtn *QmBtnCHT = nullptr;
    TQmBtn *QmBtnCHT2 = nullptr;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormClose(QObject *Sender, TCloseAction &Action) override;

    virtual void QmBtn1Click();
    virtual void QmBtnSaveClick();
    virtual void QmBtnCancelClick();
    virtual void QmBtn6Click();
    // Traditional captions of every detail row of the current definition.
    virtual void QmBtnCHTClick();
    virtual void QmBtnCHT2Click();
    virtual void DBComboBoxDBTypeChange();
    virtual void DBEditQmQryChange();

protected:
    // The window's own: the definition SELECT as designed, the categories of
    // the filter box (the first is the empty entry), and the detail datasets
    // whose DBName follows the definition's.
    virtual QString DesignSQL() const = 0;
    virtual QStringList Categories() const = 0;
    virtual std::vector<TDataSetQm *> Details() const = 0;
    // The caption fields of a detail row whose traditional copy "生成繁体" renews.
    virtual QStringList DetailCaptionFields() const { return {QStringLiteral("Col_Caption")}; }

    void SetupUi() override;
    // A detail dataset of the tree (DbSetIdenGuid = the definition's
    // IdenGuid), shown in Grid when one is given.
    TDataSetQm *AddDetail(const QString &name, const QString &sql, const QString &alias, TDBGridQm *grid);
    // The button bar under the pages, where a window adds its own buttons.
    QHBoxLayout *ButtonBar = nullptr;
    // The save button of the window (its own name and place).
    QAbstractButton *SaveButton = nullptr;

    // The caption or pick list a row's traditional copy (Name + "1028")
    // follows; for the definition row, DBCaption.
    static void FollowTraditional(db::Field &changed);
    // Every row of Detail whose DBName differs takes Name.
    static void RenameRows(TDataSetQm &Detail, const QString &Name);
    // "生成繁体" for the current definition, without a message.
    void RenewTraditional();
};
