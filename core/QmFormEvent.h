#pragma once

#include <QObject>
#include <functional>

// The event component of every form ("QmEvent"): the framework and the
// form's own code talk through it. Handlers are replaceable slots.
class TQmFormEvent : public QObject
{
    Q_OBJECT
public:
    using TNotify = std::function<void(QObject *Sender)>;
    using TCheckReadOnly = std::function<void(QObject *Sender, bool &vReadOnly)>;

    explicit TQmFormEvent(QObject *owner = nullptr) : QObject(owner) {}

    TNotify OnUpdateState;
    TCheckReadOnly OnCheckReadOnly;
    TNotify OnQmSaveFace;
    // Declared for the form descriptions; the framework does not fire it.
    TNotify QmSetFormFaceBefore;
    // The end of every translation pass.
    TNotify QmSetFormFaceAfter;
    TNotify OnReportLoadAfter;
    TNotify OnReportPrintEvent;
    TNotify OnReportDocEvent;

    // The form is in read-only mode (set by the document framework).
    bool QmReadOnly = false;

    // Forms call it whenever their buttons must be enabled or disabled anew.
    void UpdateState(QObject *Sender)
    {
        if (OnUpdateState)
            OnUpdateState(Sender);
    }
};
