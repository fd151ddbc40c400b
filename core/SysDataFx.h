#pragma once

#include "core/LarkSrvLibrary_Invk.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class TDataSetQm;

// The DataSnap-style connection: the data service over the chosen channel.
class TRODataSnapConnection
{
public:
    remote::BinMessage *Message = nullptr;
    QString ServerName = QStringLiteral("QmDBSrv");

    remote::ClientChannel *Channel() const { return m_channel; }
    // The data service on this connection's message and channel, as the
    // client datasets and the remote apply use it.
    std::shared_ptr<IQmDBSrv> AppServer() const { return CoQmDBSrv::Create(Message, m_channel); }
    void SetChannel(remote::ClientChannel *channel) { m_channel = channel; }
    // Closes the socket; the next request connects again.
    void Disconnect();

private:
    remote::ClientChannel *m_channel = nullptr;
};

// One shared lookup dataset of the data module: its name and SQL, ready for
// the client dataset class to open.
struct TSysDataSetDef
{
    const char *name;
    const char *commandText;
    const char *dataSource;
    const char *alias;
    bool caseInsensitiveFilter;
    bool autoApplyUpdates;
};

extern const TSysDataSetDef SysDataSetDefs[];
extern const int SysDataSetDefCount;

// The result of translating a server error for the user.
struct TServerErrorText
{
    QString text;
    bool offerRetry = false;
};

// The arguments of a login, as kept by the session record.
struct TLoginArgs
{
    QString AccountDataBase;
    QString LoginUserID;
    QString LoginPassword;
    QString Company;
    QString VerName;
    QString ComputerName;
    QString HostID;
};

// The one data module: the server connection with its four channels, the
// message, the event receiver, the shared lookup datasets, the translation of
// server errors and the silent re-login.
class TSysData : public QObject
{
public:
    explicit TSysData(QObject *parent = nullptr);
    ~TSysData() override;

    TRODataSnapConnection RODataSnapConnection;
    remote::TcpChannel *ROSuperTCPChannel;
    remote::TcpChannel *ROSynaSuperTCPChannel;
    remote::TcpChannel *ROIndyTCPChannel;
    remote::HttpChannel *ROIndyHTTPChannel;
    remote::BinMessage ROMessage;
    remote::BinMessage ROEventMessage;
    remote::EventReceiver *ROEventReceiver;

    // The shared lookup dataset of that name (SqlSelect, SQLHP, SqlBillID ...), or null.
    TDataSetQm *DataSetByName(const QString &name) const;
    // The channel component of that name (the second line of a server file), or null.
    remote::ClientChannel *ChannelByName(const QString &name) const;
    // Binds the error translation and the re-login to a channel (done at connect time).
    void BindChannelHandlers(remote::ClientChannel *channel);

    void DataModuleCreate();
    void ROSuperTCPChannelException(remote::ClientChannel &sender, remote::Error &anException, bool &aRetry);
    void ROSuperTCPChannelLoginNeeded(remote::ClientChannel &sender, remote::Error &anException, bool &aRetry);
    // The same login, called directly (main window, account-option editor).
    void ROSuperTCPChannelLoginNeeded();
    void SQLSMSAfterOpen() {}
    // Appends the bill-number prefixes of the open `SqlBillID` rows.
    void GetBillNoPrefixes(QStringList &Names, QStringList &Keys) const;
    static void GetBillNoPrefixes(const QList<QVariantMap> &billIdRows, int languageId,
                                  const std::function<QString(const QString &)> &toTraditional,
                                  QStringList &Names, QStringList &Keys);

    // Steps 3 to 7 of the translation, without the question.
    static TServerErrorText TranslateServerError(const QString &message, const QString &hostName,
                                                 const QString &loginUserId,
                                                 const std::function<QString(const QString &)> &langText);

    // What the data module needs from the program above it: how the program
    // ends when the user gives up a lost connection (quit by default), and
    // the arguments of the silent re-login (the login wizard's session).
    struct Hooks
    {
        std::function<void()> Terminate;
        std::function<TLoginArgs()> LoginArgs = [] { return TLoginArgs{}; };
    } hooks;
};

extern TSysData *SysData;
extern std::shared_ptr<IQmLoginSrv> LoginSrvProxy;
extern std::shared_ptr<IQmDBSrv> DBSrvProxy;
extern std::shared_ptr<IQmChatSrv> ChatSrvProxy;
