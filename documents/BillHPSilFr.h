#pragma once

#include "core/QmFormFx.h"

#include <memory>

class QLabel;
class TDataSetQm;
class TDataSourceQm;
class TDBEditQm;
class TDBGridQm;
class TQmBtn;

// The list of a dataset's serial rows in a dialog of its own: typed or
// imported serials are added, the current one deleted. One instance serves
// the session.
class TBillHPSil : public TQmForm
{
    Q_OBJECT
public:
    explicit TBillHPSil(QWidget *owner = nullptr);
    ~TBillHPSil() override;

    TDBGridQm *DBGridQM1 = nullptr;
    std::unique_ptr<TDataSourceQm> DataSourceQm1;
    QLabel *QmLabelSerial = nullptr;
    TDBEditQm *DBEditSerial = nullptr;
    TQmBtn *QmBtnImport = nullptr;
    TQmBtn *QmBtnDele = nullptr;
    TQmBtn *QmBtnOk = nullptr;

    void FormShow(QObject *Sender) override;
    virtual void DBGridQM1SetColumnEvent(QObject *Sender);
    // Key is the typed character ('\r' for Enter), set to 0 when swallowed.
    virtual void DBEditSerialKeyPress(QObject *Sender, QChar &Key);
    // SSourceFile empty: the file is asked for.
    virtual void QmBtnImportClick(const QString &SSourceFile = {});
    virtual void QmBtnDeleClick(QObject *Sender);
    virtual void QmBtnOkClick(QObject *Sender);

protected:
    void SetupUi() override;

private:
    TDataSetQm *dataSet() const;
};

// Shows the serial rows of DataSet modally (from its first row); ReadOnly
// hides the delete button and the import.
void BillHPSilShow(TDataSetQm *DataSet, bool ReadOnly);
// The session's dialog, once it was shown (else nullptr).
TBillHPSil *BillHPSilInstance();
