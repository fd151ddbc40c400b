#pragma once

#include "core/QmFormFx.h"
#include "platform/db/DataPacket.h"

#include <QDate>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "新建帐套向导": the names and the start date of a new account set, which
// the server then creates from its schema and common seed. Three pages: the
// kind, the names and date, the creation.
class TSysAccountCreate : public TQmForm
{
    Q_OBJECT
public:
    explicit TSysAccountCreate(QWidget *owner = nullptr);

    // The server's account sets (AcName, DataName), read when the wizard is made.
    db::DataPacket SQLAccount;
    // The folder of the server's database files.
    QString SQLDataBasePath;

    QStackedWidget *PageControl1 = nullptr;
    QLabel *QmLabelTitle = nullptr;
    QLabel *QmLabelHint = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *DBEditAccName = nullptr;
    QLineEdit *DBEditDBName = nullptr;
    QLineEdit *DBEditCorpName = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QLabel *QmLabelPath = nullptr;
    QLabel *QmLabelState = nullptr;
    QPushButton *QmBtnCreate = nullptr;
    QPushButton *QmBtnBack = nullptr;
    QPushButton *QmBtnNext = nullptr;
    QPushButton *QmBtnCancel = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void QmBtnBackClick();
    virtual void QmBtnNextClick();
    virtual void QmBtnCreateClick();
    virtual void DBEditCorpNameExit();

protected:
    void SetupUi() override;

private:
    void showPage(int index);
    // Step 2's checks, in their order; each refusal focuses its control.
    void checkNames();
    bool accountListed(const char *column, const QString &value) const;
};
