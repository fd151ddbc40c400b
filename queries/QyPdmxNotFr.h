#pragma once

#include "queries/QmQueryFx.h"

// The goods of a running count's warehouse that no count bill holds yet;
// they can be handed to the count bill the user has open, as lines.
class TQyPdmxNot : public TQmQuery
{
    Q_OBJECT
public:
    explicit TQyPdmxNot(QWidget *owner = nullptr);

    TQmBtn *QmBtn1 = nullptr;
    QCheckBox *DBCheckBoxQm1 = nullptr;

    void FormCreate(QObject *Sender) override;
    virtual void QmBtn1Click(QObject *Sender);

protected:
    void SetupUi() override;
};
