#pragma once

#include "documents/QmItemDataFx.h"
#include "retail/RetailTables.h"

#include <functional>

class TDBComboBoxQm;
class TDBEditQm;
class QLineEdit;
class QComboBox;

// "电子秤货品": the goods units sold by weight, numbered for the label scales
// (PLU numbers), priced with the shop's promotions of the day, and written
// into the PLU files of the Dahua and Ishida scales; the Dahua loader and
// settings programs are started from the "Resource" folder when they are
// there.
class TQmScalePlu : public TQmItemData
{
    Q_OBJECT
public:
    explicit TQmScalePlu(QWidget *owner = nullptr);

    QLineEdit *DBEditDeptbh = nullptr;
    QLineEdit *DBEditHF1F2 = nullptr;
    QComboBox *DBComboBoxPriceType = nullptr;
    TDBEditQm *DBEditCkbh = nullptr;
    TQmBtn *QmBtnCXPrice = nullptr;
    TQmBtn *QmBtnDHExp = nullptr;
    TQmBtn *QmBtnDHSend = nullptr;
    TQmBtn *QmBtnDHSet = nullptr;
    TQmBtn *QmBtnSDExp = nullptr;
    TQmBtn *QmBtnPIDG = nullptr;
    TQmBtn *QmBtnPIDC = nullptr;
    QString SCurrenCkbh;
    retailtables::ScaleGoods Goods;

    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void SqlItemAfterOpen(TDataSetQm &DataSet) override;
    QString QmQueryExpGetWhereEx(QObject *Sender) override;
    virtual void DBEditCkbhEditButtons0Click(QObject *Sender);
    virtual void QmBtnCXPriceClick(QObject *Sender);
    virtual void QmBtnDHExpClick(QObject *Sender);
    virtual void QmBtnDHSendClick(QObject *Sender);
    virtual void QmBtnDHSetClick(QObject *Sender);
    virtual void QmBtnSDExpClick(QObject *Sender);
    virtual void QmBtnPIDGClick(QObject *Sender);
    virtual void QmBtnPIDCClick(QObject *Sender);

    // Where an export started by its button goes: the file the user chose
    // in a save dialog of Filter proposing Name ('' cancelled).
    static inline std::function<QString(const QString &filter, const QString &name)> SaveFileDialog;
    // Starts a program of the scales by its file ("open" through the shell).
    static inline std::function<bool(const QString &program)> OpenProgram;

protected:
    void SetupUi() override;

private:
    void showShop();
    void exportFile(bool dahua, QObject *Sender, QPushButton *ownButton);
    void openScaleProgram(const char *file);
    QString m_priceField = QStringLiteral("D_SJ0");
};
