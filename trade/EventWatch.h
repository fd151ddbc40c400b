#pragma once

#include <QObject>

#include <functional>

class QEvent;

// Runs a form's handler on an event of a widget that has no signal for it
// (a click on a label, Enter in an edit): Act returns whether it took the
// event. An error in the handler goes to the application's handler, as the
// signals' handlers' do.
class TEventWatch : public QObject
{
public:
    TEventWatch(QObject *watched, std::function<bool(QEvent *)> act);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(QEvent *)> m_act;
};

// The handler on a mouse click (button release) of Watched.
void OnClickOf(QObject *watched, std::function<void()> click);
// The handler on Return or Enter in Watched.
void OnEnterOf(QObject *watched, std::function<void()> enter);
