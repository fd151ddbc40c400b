/*
 * Runs one account-set job on the server and reports its end. start creates the asynchronous
 * proxy, hooks the progress event and sends the call; the timer then drives CheckAnswer until an
 * answer arrives. CheckAnswer fetches the result and passes it to finish, which clears the state
 * and calls OnFinished. FKind marks the job as running from start to finish.
 */
#include "shell/SysAccountJob.h"

#include "core/LarkSrvLibrary_Intf.h"
#include "core/QmMessages.h"
#include "platform/remote/RemoteClient.h"
#include "platform/ui/Exceptions.h"

#include <QDir>
#include <QTimer>

namespace {
const QString kAsyncEvent = QStringLiteral("AsyncEvent");
}

// The three pointers are only borrowed and must stay valid as long as this object uses them. The
// receiver may be null; the job then runs without progress messages.
TSysAccountJob::TSysAccountJob(remote::BinMessage *message, remote::ClientChannel *channel,
                               remote::EventReceiver *receiver, QObject *parent)
    : QObject(parent), TimerAsync(new QTimer(this)), m_message(message), m_channel(channel), m_receiver(receiver)
{
    TimerAsync->setObjectName(QStringLiteral("TimerAsync"));
    TimerAsync->setInterval(3000);
    connect(TimerAsync, &QTimer::timeout, this, &TSysAccountJob::CheckAnswer);
}

// The registered handler captures this, so it must be gone before the object is.
TSysAccountJob::~TSysAccountJob()
{
    if (m_receiver)
        m_receiver->unregisterHandler(kAsyncEvent, this);
}

void TSysAccountJob::start(TKind kind, const std::function<void()> &invoke)
{
    if (Running())
        throw ui::Exception(LangStr(QStringLiteral("已有一个帐套作业正在进行。"), QStringLiteral("An account-set job is already running.")));
    FAsync = CoQmDASrv_Async::Create(m_message, m_channel);
    FKind = kind;
    if (m_receiver) {
        // Remembered so that finish switches the receiver off only if this job switched it on.
        m_receiverWasActive = m_receiver->isActive();
        m_receiver->setChannel(m_channel);
        m_receiver->registerHandler(kAsyncEvent, this, [this](const QString &, const remote::ParamList &params) {
            const remote::Value *msg = remote::findParam(params, QStringLiteral("vMsg"));
            if (OnProgress && msg)
                OnProgress(msg->toString());
        });
        m_receiver->setActive(true);
    }
    // If the call cannot be sent, finish undoes the setup and calls OnFinished with an empty
    // error, and then the exception goes on to the caller. The timer has not been started by then.
    try {
        invoke();
    } catch (...) {
        finish(false, QString());
        throw;
    }
    TimerAsync->start();
}

void TSysAccountJob::StartUpgrade(const QString &vDBName, const QString &vVerName, bool vBackUp, bool vReIndex)
{
    // Capturing by reference works because start runs the lambda before it returns and does not
    // store it.
    start(jkUpgrade, [&] { FAsync->Invoke_AccountUpdate(vDBName, vVerName, vBackUp, vReIndex); });
}

void TSysAccountJob::StartBackup(const QString &vDBName, const QString &vFileName, bool vBackupSys)
{
    start(jkBackup, [&] { FAsync->Invoke_DatabaseBackup(vDBName, vFileName, vBackupSys); });
}

void TSysAccountJob::StartRestore(const QString &vDBName, const QString &vFileName)
{
    start(jkRestore, [&] { FAsync->Invoke_DatabaseRestore(vDBName, vFileName, QString()); });
}

void TSysAccountJob::CheckAnswer()
{
    if (!FAsync || !FAsync->AnswerReceived())
        return;
    // Stopped before the fetch, so that no second poll can try to retrieve the same answer.
    TimerAsync->stop();
    bool ok = false;
    QString error;
    try {
        switch (FKind) {
        case jkUpgrade:
            // An upgrade answers only true or false, so a refusal without an exception reaches
            // OnFinished with an empty error text.
            ok = FAsync->Retrieve_AccountUpdate();
            break;
        case jkBackup:
            error = FAsync->Retrieve_DatabaseBackup();
            ok = error.isEmpty();
            break;
        case jkRestore:
            error = FAsync->Retrieve_DatabaseRestore();
            ok = error.isEmpty();
            break;
        case jkNone:
            break;
        }
    } catch (const std::exception &e) {
        ok = false;
        error = QString::fromUtf8(e.what());
    }
    finish(ok, error);
}

void TSysAccountJob::finish(bool ok, const QString &error)
{
    // Kept because FKind is cleared before OnFinished runs. Running() is then already false, so
    // the callback may start the next job.
    const TKind kind = FKind;
    FAsync.reset();
    FKind = jkNone;
    TimerAsync->stop();
    if (m_receiver) {
        m_receiver->unregisterHandler(kAsyncEvent, this);
        if (!m_receiverWasActive)
            m_receiver->setActive(false);
    }
    if (kind != jkNone && OnFinished)
        OnFinished(kind, ok, error);
}

QString ProposedBackupFileName(const QString &folder, const QString &displayText, const QString &dataBase,
                               const QDate &date)
{
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += QDir::separator();
    QString name = dir + displayText + u'(' + dataBase + u')' + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".dat");
    // Display text "[01]Demo" with database "Db1" gives "(01)Demo(Db1)", followed by the date and
    // ".dat".
    if (const int open = name.indexOf(u'['); open >= 0)
        name[open] = u'(';
    if (const int close = name.indexOf(u']'); close >= 0)
        name[close] = u')';
    return name;
}
