#pragma once

#include "queries/QmQueryFx.h"

// "客户回访计划": the care visits planned and made; a double click on the
// state marks a visit done (or planned again), "发送短信" writes to the
// customers listed.
class TQyKhdanCareMx : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQyKhdanCareMx(QWidget *owner = nullptr);

    TQmBtn *QmBtnSMS = nullptr;

    void DBGridQm1DblClick(QObject *Sender) override;
    void DBGridQm1GetCellParams(TDBGridQm &Grid, int Column, db::Field *Field, grid::CellParams &Params) override;
    virtual void QmBtnSMSClick(QObject *Sender);

protected:
    void SetupUi() override;
};
