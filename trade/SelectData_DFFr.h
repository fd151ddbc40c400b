#pragma once

#include "core/QmDialogFormFx.h"
#include "platform/db/DataPacket.h"

class QDateEdit;
class QLineEdit;
class QTableWidget;

// The cutting-room rows a clerk takes into a purchase order: the rows of a
// date range (the working date and twelve months on) and, when given, of one
// lay, read from the cutting-room database; only the rows checked are taken.
class TSelectData_DF : public TQmDialogForm
{
    Q_OBJECT
public:
    explicit TSelectData_DF(QWidget *owner = nullptr);

    QDateEdit *DBDATETimeEditBegin = nullptr;
    QDateEdit *DBDATETimeEditEnd = nullptr;
    QLineEdit *DBEditBedNo = nullptr;
    QPushButton *QmBtnSearch = nullptr;
    QTableWidget *DBGridQm1 = nullptr;

    // Where the rows come from; Search reads them.
    QString SettingsFile;
    void Search();
    // The rows shown, and those of them checked.
    const db::DataPacket &Rows() const { return m_rows; }
    db::DataPacket Chosen() const;

protected:
    void SetupUi() override;

private:
    db::DataPacket m_rows;
};
