#pragma once

#include "core/QmPopupFormFx.h"

class QLabel;
class QPushButton;
class TDataSetQm;
class TDataSourceQm;
class TDBGridQm;

// The units of an article with their prices; a click on a price cell
// chooses that price with its unit. One window serves the run.
class TPopSelectUnit : public TQmPopupForm
{
    Q_OBJECT
public:
    explicit TPopSelectUnit(QWidget *owner = nullptr);

    TDBGridQm *DBGridQM1 = nullptr;
    TDataSetQm *SQLUnit = nullptr;
    TDataSourceQm *DataSourceUnit = nullptr;
    QLabel *QmLabelPrice = nullptr;
    QPushButton *QmBtnOk = nullptr;
    QPushButton *QmBtnCancel = nullptr;
    QString HintPopSelectUnit1;
    double QmSelectPrice = 0;
    QString QmSelectUnitName;

    void FormShow(QObject *Sender) override;
    void DBGridQM1CellClick(int Column);

protected:
    void SetupUi() override;
};

// The unit query of an article for a bill kind (sales kinds begin with
// "XS") and a partner ('' for none).
QString PopSelectUnitSQL(const QString &BillKind, const QString &Hpbh, const QString &PartnerCode);

bool PopSelectUnitExecute(QWidget *HostControl, const QString &BillKind, const QString &Hpbh, const QString &PartnerCode);
TPopSelectUnit *PopSelectUnitForm();
