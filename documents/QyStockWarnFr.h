#pragma once

#include "core/QmDialogFormFx.h"

#include <QColor>
#include <memory>

class QComboBox;
class QLabel;
class QSplitter;
class QTabBar;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

namespace db {
class DataSet;
}

// The colours of one cell of the stock warning rows: the order column in
// green when the order is filled by the bill, the limits in red where the
// stock after the bill breaks them. Invalid colours: the grid's own.
struct TStockWarnCell
{
    QColor fontColor;
    QColor background;
};
TStockWarnCell StockWarnCellColours(const QString &fieldName, const db::DataSet &row);

// The stock warning window "库存报警": the shortages a bill being saved or
// audited would leave, with a filter per kind of shortage. Created on first
// use and kept for the session.
class TQyStockWarn : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TQyStockWarn(QWidget *owner = nullptr);
    ~TQyStockWarn() override;

    // The one window of the session.
    static TQyStockWarn *Instance();

    static const QString kNegativeKey;

    TDataSetQm *SqlDataSet1 = nullptr;
    TDataSetQm *SqlDataSet2 = nullptr;
    TDBGridQm *DBGridQm1 = nullptr;
    TDBGridQm *DBGridQm2 = nullptr;
    QTabBar *TabControl1 = nullptr;
    QComboBox *DBComboBoxWar = nullptr;
    QLabel *LabelEdit10 = nullptr;
    QSplitter *Splitter1 = nullptr;
    // 1: OK needs a supervisor's approval first.
    int OkTag = 0;

    // Shows the rows of one filter key ('' all rows).
    void SetFilterKey(const QString &key);
    QString FilterKey() const;
    void ShowSecondGrid(bool visible);
    // OK usable as it is, or only after a supervisor approved.
    void PrepareOk(bool enabled);

    void FormShow(QObject *Sender) override;
    void done(int r) override;

protected:
    void SetupUi() override;

private:
    void applyFilter();
    void setUpColumns(TDBGridQm *grid, TDataSetQm *data);
    std::unique_ptr<TDataSourceQm> m_source1, m_source2;
};
