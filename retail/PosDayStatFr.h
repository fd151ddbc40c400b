#pragma once

#include "core/QmFormFx.h"

class QLabel;
class QPushButton;

// "POS日结": the day closing. It only records that a closing ran; the server
// totals every posted receipt not yet closed into day-closing bills, one per
// day and warehouse with a line per settlement account.
class TPosDayStat : public TQmForm
{
    Q_OBJECT
public:
    explicit TPosDayStat(QWidget *owner = nullptr);

    QLabel *QmLabelNote = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

    void FormClose(QObject *Sender, TCloseAction &Action) override;
    virtual void Button1Click(QObject *Sender);

protected:
    void SetupUi() override;
};
