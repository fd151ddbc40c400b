#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTimer;
class TQmDASrv_AsyncProxy;

namespace remote {
class BinMessage;
class ClientChannel;
class EventReceiver;
}

// The long job of the account-set manager (upgrade, backup, restore): one at
// a time, started through the database-administration service's
// asynchronous proxy, polled by TimerAsync every 3000 ms, its progress
// arriving as "AsyncEvent" through the session's event receiver. The login
// form's manager pages drive it and show its outcome.
class TSysAccountJob : public QObject
{
public:
    enum TKind { jkNone, jkUpgrade, jkBackup, jkRestore };

    TSysAccountJob(remote::BinMessage *message, remote::ClientChannel *channel, remote::EventReceiver *receiver,
                   QObject *parent = nullptr);
    ~TSysAccountJob() override;

    QTimer *TimerAsync;

    // Each server message of the job while it runs.
    std::function<void(const QString &vMsg)> OnProgress;
    // The job's end: Ok and, when it failed, the reason. Backup and restore
    // answer an empty text on success; a failed fetch counts as a failure.
    std::function<void(TKind kind, bool ok, const QString &error)> OnFinished;

    bool Running() const { return FKind != jkNone; }
    TKind Kind() const { return FKind; }

    void StartUpgrade(const QString &vDBName, const QString &vVerName, bool vBackUp, bool vReIndex);
    void StartBackup(const QString &vDBName, const QString &vFileName, bool vBackupSys);
    void StartRestore(const QString &vDBName, const QString &vFileName);

    // One poll: nothing until the answer is there, then the job ends.
    void CheckAnswer();

private:
    void start(TKind kind, const std::function<void()> &invoke);
    void finish(bool ok, const QString &error);

    remote::BinMessage *m_message;
    remote::ClientChannel *m_channel;
    remote::EventReceiver *m_receiver;
    std::shared_ptr<TQmDASrv_AsyncProxy> FAsync;
    TKind FKind = jkNone;
    bool m_receiverWasActive = false;
};

// The backup file proposed for an account set: the folder with a trailing
// separator, the display text, "(", the database name, ")", the date in the
// program's format and ".dat", with the first "[" and "]" made round.
QString ProposedBackupFileName(const QString &folder, const QString &displayText, const QString &dataBase,
                               const QDate &date);
