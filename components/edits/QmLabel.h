#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>

// The caption label of a form field: it keeps the control it labels beside
// itself (right of it, centred on its height), right-aligns its text against
// it and passes its enabled and visible state on.
class TQmLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TQmLabel(QWidget *parent = nullptr);

    QWidget *FocusControl() const { return m_focusControl; }
    virtual void setFocusControl(QWidget *control);
    // Invoked by name too, by the form's pass over its components.
    Q_INVOKABLE void AdjustFocusControl();

    void setVisible(bool visible) override;

    // A caption that acts when clicked (a figure it recomputes, a list it
    // opens); a disabled label does not act.
    std::function<void(QObject *)> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<QWidget> m_focusControl;
};
