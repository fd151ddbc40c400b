#pragma once

#include <QTabWidget>
#include <functional>

using TqmEvent = std::function<void(QObject *Sender)>;

// A page control without outer frame that reports left-button double clicks
// and releases on its tabs to its owner.
class TPageControlQm : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControlQm(QWidget *owner = nullptr);
    ~TPageControlQm() override;

    TqmEvent OnDbClick;
    TqmEvent OnClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
