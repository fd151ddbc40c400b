#pragma once

#include "components/buttons/QmBtn.h"

// A link-like speed button of the navigation desktop and the login window:
// it carries the alias of what it opens and, with HotTrack, shows itself blue
// and underlined while the mouse is over it.
class TImageBtn : public TQmSpButton
{
    Q_OBJECT
    Q_PROPERTY(QString QmAlias MEMBER QmAlias)
    Q_PROPERTY(bool HotTrack MEMBER HotTrack)

public:
    explicit TImageBtn(QWidget *owner = nullptr);

    QString QmAlias;
    bool HotTrack = false;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
