#pragma once

#include "core/QmFormFx.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "发送/接收数据": the goods and their units travel between account sets
// that share no server as one archive in a folder the operator chooses;
// receiving merges the archive's rows by IdenGuid. What stays local to a
// shop (its supplier, maker, purchase and cost prices, stock figures and
// category) is neither sent nor overwritten.
class TDistriSend : public TQmForm
{
    Q_OBJECT
public:
    explicit TDistriSend(QWidget *owner = nullptr);

    QLineEdit *DBEditDataPath = nullptr;
    QPushButton *DBEditDataPathButton = nullptr;
    QCheckBox *DBCheckBoxHpdanSend1 = nullptr;
    QCheckBox *DBCheckBoxBarcode = nullptr;
    QPushButton *ButtonUpBill = nullptr;
    QPushButton *ButtonSync = nullptr;

    void FormCreate(QObject *Sender) override;
    void ButtonUpBillClick();
    void ButtonSyncClick();
    void DBEditDataPathButtonClick();

protected:
    void SetupUi() override;

private:
    QString storeFolder();
};

// The statement that reads a table for sending: its columns but the local
// ones, goods of the base calculation only, stopped goods when asked.
QString DistriSendSQL(const QString &table, const QStringList &columns, bool sendStopped);
// The table an archive entry fills, empty for an entry this exchange does
// not carry (another table, a folder, a path).
QString DistriSendTableOfEntry(const QString &entryName);
// The columns that stay local to a shop, for the tables of goods.
const QStringList &DistriSendLocalColumns();
