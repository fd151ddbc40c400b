#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

// Hands an edit's key presses to a form's handlers before the edit sees
// them; the handler returns true to swallow the key. No error may leave an
// event filter: one goes to the program's error handler (or its plain error
// box), a silent abort ends the key quietly.
class TEditKeyFilter : public QObject
{
public:
    using Handler = std::function<bool(QObject *watched, QKeyEvent &key)>;
    TEditKeyFilter(Handler handler, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Handler m_handler;
};
