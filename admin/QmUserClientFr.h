#pragma once

#include "core/QmFormFx.h"

#include "platform/db/DataPacket.h"

class QPushButton;
class QTreeWidget;

// "在线用户": the sessions connected to the application server, and a chat
// message to one of them or to all.
class TQmUserClient : public TQmForm
{
    Q_OBJECT
public:
    explicit TQmUserClient(QWidget *owner = nullptr);

    QTreeWidget *ListView1 = nullptr;
    QPushButton *QmBtnRefresh = nullptr;
    QPushButton *QmBtnMsg = nullptr;
    QPushButton *QmBtnMsgAll = nullptr;
    QPushButton *QmBtnKill = nullptr;
    QPushButton *QmBtnExit = nullptr;
    // The session rows as the server last sent them.
    db::DataPacket Sessions;

    void FormCreate(QObject *Sender) override;
    void QmBtnRefreshClick();
    void QmBtnMsgClick();
    void QmBtnMsgAllClick();
    // Sends Text through the chat service: to the session of ClientID, or to
    // every session when it is empty. An empty text sends nothing.
    void SendMessage(const QString &ClientID, const QString &Text);

protected:
    void SetupUi() override;
};

// The window's caption for a session count: its text up to the first ":",
// then ":" and the sessions, the console's own not counted.
QString UserClientCaption(const QString &caption, int rows, const QString &loginUser);
