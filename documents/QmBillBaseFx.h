#pragma once

#include "core/QmFormFx.h"
#include "documents/QmBillEngine.h"
#include "documents/QmBillEvent.h"

#include <memory>

class TDataSetQm;
class TDataSourceQm;
class TQmModulePower;

// The base form of every business document: the datasets of one bill, the
// event component through which derived bills hook in, the form's rights and
// the price-type choice. The rules live in the engine; the published handlers
// below are the seams derived forms override (calling the inherited one first).
class TQmBillBase : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmBillBase(QWidget *owner = nullptr);
    ~TQmBillBase() override;

    TDataSetQm *SqlMaster;
    TDataSetQm *SqlDetail;
    TDataSetQm *SqlRag;
    TDataSetQm *SqlSil;
    TDataSetQm *SQLInv;
    TDataSetQm *SclDetail;
    std::unique_ptr<TDataSourceQm> DataSourceQm1, DataSourceQm2, DataSourceQm3, DataSourceRag, DataSourceSil,
        DataSourceInv;
    TQmBillEvent *BillEvent;
    TQmModulePower *FPower;

    // Number of the bill kind in No_BillID.
    qint16 BillNaID = 0;
    bool QmBillSaveRefresh = false;

    TQmBillEngine &Engine() { return *m_engine; }
    BillFeatures &Features() { return m_engine->Features; }

    // ---- virtual operations ----
    virtual void QmBillLoadPower();
    virtual void QmBillDeleLine();
    virtual void QmBillDeleAll();

    // ---- published handlers ----
    void FormCreate(QObject *Sender) override;
    virtual void SqlMasterAfterOpen(db::DataSet &DataSet);
    virtual void SqlMasterBeforePost(db::DataSet &DataSet);
    virtual void SqlMasterNewRecord(db::DataSet &DataSet);
    virtual void SqlMasterFieldChange(db::Field &Sender);
    virtual void SqlDetailAfterOpen(db::DataSet &DataSet);
    virtual void SqlDetailAfterOpenEx(TDataSetQm &DataSet);
    virtual void SqlDetailAfterPost(db::DataSet &DataSet);
    virtual void SqlDetailBeforeClose(db::DataSet &DataSet);
    virtual void SqlDetailBeforeDelete(db::DataSet &DataSet);
    virtual void SqlDetailBeforeScroll(db::DataSet &DataSet);
    virtual void SqlDetailNewRecord(db::DataSet &DataSet);
    virtual void SqlDetailHpUnitNameSetText(db::Field &Sender, const QString &Text);
    virtual void SqlDetailFieldChange(db::Field &Sender);
    virtual void SqlDetailFieldValidate(db::Field &Sender);
    virtual void SqlDetailFieldGetText(db::Field &Sender, QString &Text, bool DisplayText);
    virtual void BillEventBillGoto(const QString &vBillNo);
    virtual void BillEventBillMasterSum(QObject *Sender);
    virtual void BillEventBillGetPrice(QObject *Sender);

    bool QmBillCheckChang();
    void QmBillQtyCalc(TDataSetQm &DataSet, const QString &vFieldName);
    void QmBillQtyInit(TDataSetQm &DataSet);
    void QmBillDeleZero();
    void QmBillSetPrice();

protected:
    int PiBillJeSUMLosType() const { return m_engine->Options.PiBillJeSUMLosType; }

    int FCalcScpcType = 0;
    int FReturnType = 0;
    QString SCurrentRootGuid;
    QString SCurrentLastGuid;
    int FCurrentLastIden = 0;
    double FCurrentQty = 0;
    int PiBillIsOkLevel = 0;
    QString QmDeltailPickField;
    QString SLastHpbh, SLastColorbh, SLastSizeBh;

private:
    void bindDataSetEvents();
    std::unique_ptr<TQmBillEngine> m_engine;
};
