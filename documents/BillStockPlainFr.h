#pragma once

#include "documents/QmBillStockFr.h"

#include <QString>

#include <memory>

class TDBGridQm;
class TDataSourceQm;

// A plain stock bill over the purchase receipts (header JH, lines JHMx):
// the bill window as it stands, with no rules of its own, so that the
// framework can be used from the main window before each command has its
// own document form.
class TBillStockPlain : public TQmBillStock
{
    Q_OBJECT
public:
    explicit TBillStockPlain(QWidget *owner = nullptr);

    ~TBillStockPlain() override;

    // The colour/size matrix of the current line, under the lines.
    TDBGridQm *DBGridRag = nullptr;

    void BillEventBillCheckDetail(QObject *Sender) override;
    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    void SqlDetailAfterPost(db::DataSet &DataSet) override;

protected:
    void SetupUi() override;

private:
    void showMatrix();

    std::unique_ptr<TDataSourceQm> m_ragSource;
    // The line whose matrix stands under the lines ('' none).
    QString m_matrixLine;
};
