#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// Holds a label's place in a layout whether the label shows or not. The label
// comes and goes inside it without the layout around being worked again (a
// state label shown after every save would lay out its whole window), and the
// place takes the label's new size when its text or font changes it.
class TQmLabelPlace : public QWidget
{
public:
    // The label becomes the place's only child.
    TQmLabelPlace(QLabel *label, QWidget *parent);

    // The place keeps the room of the widest text its label has shown: a
    // label whose text changes back and forth (a bill's state, new after
    // saved after new) then has its row laid out only for a text wider than
    // any before, not at every change. For a label with free room after it.
    void setKeepsWidest(bool keeps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QLabel> m_label;
    QSize m_hint;
    bool m_keepsWidest = false;
};
