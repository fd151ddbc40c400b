#pragma once

#include "platform/db/DataSet.h"
#include "platform/db/FieldHandle.h"
#include "queries/QmQueryFx.h"

#include <QDate>

class QLabel;
class TQmSelectBox;

// The columns of an opening stock row (InventoryQc) that the window's rules
// write; bound when the rows open.
struct OpeningStockRow
{
    fields::Text Ckbh{"Ckbh"};
    fields::Text Hpbh{"Hpbh"};
    fields::Text Scpc{"Scpc"};
    fields::Date SCDate{"SCDate"};
    fields::Date BZDate{"BZDate"};
    fields::Num S_KCQC{"S_KCQC"};
    fields::Num D_DJ{"D_DJ"};
    fields::Num J_JE{"J_JE"};

    auto all() { return std::tie(Ckbh, Hpbh, Scpc, SCDate, BZDate, S_KCQC, D_DJ, J_JE); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// "期初库存": the opening stock of each warehouse, goods and batch, edited in
// the grid and written back as each row is left; the server turns it into
// stock rows and clears the empty ones.
class TQyInventoryQc : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQyInventoryQc(QWidget *owner = nullptr);

    QLabel *QmLabelCkmc = nullptr;
    TDBEditQm *DBEditCkmc = nullptr;
    QLabel *LabelEdit1 = nullptr;
    TDBEditQm *DBEditQmHpType = nullptr;
    TQmBtn *QmBtnDel = nullptr;
    TQmBtn *QmBtnGen = nullptr;
    TQmBtn *QmBtnClean = nullptr;
    TQmBtn *QmBtnScpc = nullptr;
    // The batch rows of the current row with their stock figures, edited in
    // the grid below the list and written back as each is left.
    TDataSetQm *SQLScpc = nullptr;
    TDBGridQm *DBGridScpc = nullptr;
    // The goods lookup of the grid's goods code column.
    TQmSelectBox *QmSelectBoxDetail = nullptr;
    // The chosen warehouse and goods category.
    QString SCkbh;
    QString SLbType_Hp;
    OpeningStockRow Row;

    void FormCreate(QObject *Sender) override;
    void SqlQmQueryAfterOpen(TDataSetQm &DataSet) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void SqlQmQueryBeforeInsert(db::DataSet &DataSet);
    virtual void SqlQmQueryNewRecord(db::DataSet &DataSet);
    virtual void SqlQmQueryFieldChange(db::Field &Sender);
    virtual void QmSelectBoxDetailSetText(db::Field &Sender, const QString &Text);
    virtual void DBEditQmCkbhEditButtons0Click(QObject *Sender);
    virtual void DBEditQmHpTypeEditButtons0Click(QObject *Sender);
    virtual void QmBtnGenClick(QObject *Sender);
    virtual void QmBtnCleanClick(QObject *Sender);
    virtual void QmBtnDelClick(QObject *Sender);
    virtual void QmBtnScpcClick(QObject *Sender);
    virtual void SQLScpcBeforePost(db::DataSet &DataSet);
    virtual void SQLScpcNewRecord(db::DataSet &DataSet);
    // The warehouse of new rows (its name shown in the warehouse editor).
    void ChooseWarehouse(const QString &key, const QString &name);

protected:
    void SetupUi() override;
};

// A production date's batch number ("YYYYMMDD") and its expiry date after
// BzDays (none when BzDays is not positive).
struct OpeningDates
{
    QString batch;
    QDate expiry;
};
OpeningDates OpeningDatesOf(const QDate &produced, int bzDays);
