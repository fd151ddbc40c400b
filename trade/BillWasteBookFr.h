#pragma once

#include "trade/BillWasteBookFx.h"

#include <functional>

class TQmBtn;

// "客户流水帐": the running account kept with a customer. A line that has
// a purchase quantity keeps its unit.
class TBillWasteBook : public TBillWasteBookFx
{
    Q_OBJECT
public:
    explicit TBillWasteBook(QWidget *owner = nullptr);

    TQmBtn *QmBtn1 = nullptr;
    TQmBtn *QmBtn2 = nullptr;
    // The picture file the user picks for a line (a file dialog; empty: none).
    std::function<QString()> ChoosePicture;

    void SqlDetailAfterScroll(db::DataSet &DataSet) override;
    // "指定图片": the current line names a picture file of this computer.
    void QmBtn1Click(QObject *Sender);
    // "查看图片": the current line's picture, when its file is there.
    void QmBtn2Click(QObject *Sender);

protected:
    void SetupUi() override;
};
