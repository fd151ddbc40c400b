/*
 * Builds the shared data module: the channels to the server, the event receiver and a set of
 * lookup datasets made from one table of names and SQL texts. The constructor sets up the
 * channels, binds their error and login handlers and then creates the datasets as its own
 * children, which is how DataSetByName finds them. A channel error passes through
 * TranslateServerError, and the handler may then ask the user whether to retry or to end the
 * program. A request for login is answered with the arguments from hooks.LoginArgs. The global
 * SysData, the three service proxies and the default connection are shared state, which the
 * destructor clears.
 */
#include "core/SysDataFx.h"
#include "platform/ui/Application.h"

#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>
#include <QRegularExpression>

TSysData *SysData = nullptr;
std::shared_ptr<IQmLoginSrv> LoginSrvProxy;
std::shared_ptr<IQmDBSrv> DBSrvProxy;
std::shared_ptr<IQmChatSrv> ChatSrvProxy;

// The columns are name, SQL text, data source name, alias, case-insensitive filter and automatic
// apply. A null SQL text leaves the dataset without a command, so the user of that set has to
// supply one; a null data source name means that none is created.
const TSysDataSetDef SysDataSetDefs[] = {
    {"SqlAccountOption", "select * From  QmAccountOption ", nullptr, nullptr, false, false},
    {"SqlHpBrand", "Select * From Item_HpBrand", "DatHpBrand", nullptr, false, false},
    {"SqlSelect", nullptr, nullptr, nullptr, false, false},
    {"SqlMemo", "Select * from Item_memo", nullptr, "Item_Memo", false, false},
    {"SqlPosBillPages", "Select * From PosBillPages", "DatPosBillPages", nullptr, false, false},
    {"SqlCkType", "Select * From CkType", "DatCkType", nullptr, false, false},
    {"SqlSales", "Select * from RydanMx Where StopUse=0 and abs(issales) =1 ", "DatSqlsales", nullptr, false, false},
    {"SqlSize", "Select * from Item_Size", nullptr, nullptr, false, false},
    {"SqlHpSex", "select * From  item_HpSex ", nullptr, nullptr, false, false},
    {"SqlHpRange", "select * From  item_HpRange", nullptr, nullptr, false, false},
    {"SQLXSType", "select * From Item_XSType Where StopUse =0", nullptr, nullptr, false, false},
    {"SqlPosOptionAll", "select * from PosPC Where PsName='ALLMACHINESET'", nullptr, nullptr, false, false},
    {"SqlTelType", "Select * From Item_TelType", nullptr, nullptr, false, false},
    {"SqlColorGroupMx", "select * From vitem_ColorGroupMx", nullptr, nullptr, false, false},
    {"SqlSizeGroupMx", "Select * From vitem_SizeGroupMx", nullptr, nullptr, false, false},
    {"SqlUserInfo", nullptr, "DataSQLUserInfo", nullptr, false, false},
    {"SqlColor", "Select * from Item_Color", nullptr, nullptr, false, false},
    {"SQLDept", "SELECT Key_, Text  FROM Item_Dept", nullptr, nullptr, true, false},
    {"SQLBarcode", nullptr, nullptr, "HpdanBarcode", true, false},
    {"SQLHP", nullptr, nullptr, "SelectHpdanEx", true, false},
    {"SQLModule", nullptr, nullptr, "HPModule", true, false},
    {"SQLSMS", "SELECT *  FROM  QmSMSTmp", nullptr, "QmSMSTmp", true, true},
    {"SqlBillID", "select * from No_Billid  Where NoState=0 and BillNoCkbh  ='' ", nullptr, nullptr, true, false},
    {"SqlAccount", nullptr, nullptr, nullptr, true, false},
    {"SqlFkFs", "select * from item_fkfs", nullptr, nullptr, true, false},
};
// Other units see the array without its size, so the count is taken here, where the full table is
// known.
const int SysDataSetDefCount = int(std::size(SysDataSetDefs));

void TRODataSnapConnection::Disconnect()
{
    // Without a channel there is nothing to close. The channel stays assigned afterwards, so the
    // connection can be used again.
    if (m_channel)
        m_channel->disconnectChannel();
}

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The super-TCP channels' settings of the form description.
void setUpSuperTcp(remote::ClientChannel *channel, int requestTimeout, int probeFrequency)
{
    channel->setMaxPackageSize(20971520);
    channel->setRequestTimeout(requestTimeout);
    channel->setProbeFrequency(probeFrequency);
    channel->setAutoReconnect(true);
    channel->setTarget(QStringLiteral("localhost"), 0);
}

// "Code: 2" names the error number 2 (no connection), not every number that begins with 2.
bool containsCode2(const QString &text)
{
    const QString marker = QStringLiteral("Code: 2");
    // The search goes on after a rejected hit. "Code: 2627" fails because a 6 follows the marker,
    // while "Code: 2 " and a text that ends in "Code: 2" are accepted.
    for (qsizetype i = text.indexOf(marker); i >= 0; i = text.indexOf(marker, i + 1)) {
        const qsizetype after = i + marker.size();
        if (after >= text.size() || !text.at(after).isDigit())
            return true;
    }
    return false;
}

// The channel puts "SQL Error Code: n " ahead of every SQL error of the server;
// the optimistic-check text is recognised with or without it.
QString withoutSqlCode(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("^SQL Error Code: \\d+ "));
    // Works on a copy, as remove() changes the string it is called on. "SQL Error Code: 16 abc"
    // becomes "abc"; a code further inside the text stays, because the pattern is tied to the
    // start.
    return QString(text).remove(code);
}

} // namespace

TSysData::TSysData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("SysData"));
    ROSuperTCPChannel = new remote::TcpChannel(QStringLiteral("ROSuperTCPChannel"), this);
    setUpSuperTcp(ROSuperTCPChannel, 600000, 60000);
    ROSynaSuperTCPChannel = new remote::TcpChannel(QStringLiteral("ROSynaSuperTCPChannel"), this);
    setUpSuperTcp(ROSynaSuperTCPChannel, 600000000, 600000000);
    ROIndyTCPChannel = new remote::TcpChannel(QStringLiteral("ROIndyTCPChannel"), this);
    ROIndyTCPChannel->setTarget(QStringLiteral("127.0.0.1"), 8020);
    ROIndyHTTPChannel = new remote::HttpChannel(QStringLiteral("ROIndyHTTPChannel"), this);
    ROIndyHTTPChannel->setTarget(QStringLiteral("127.0.0.1"), 8099);
    // Only the two super-TCP channels get the handlers here; the two Indy channels have none until
    // BindChannelHandlers is called for them.
    BindChannelHandlers(ROSuperTCPChannel);
    BindChannelHandlers(ROSynaSuperTCPChannel);

    RODataSnapConnection.Message = &ROMessage;
    ROEventReceiver = new remote::EventReceiver(this);
    ROEventReceiver->serviceName = QStringLiteral("QmLoginSrv");
    ROEventReceiver->setInterval(1000);

    // A default that the program can replace after construction.
    hooks.Terminate = ui::Terminate;
    // The first module becomes the global one; a second instance does not push it aside.
    if (!SysData)
        SysData = this;
    DataModuleCreate();
}

TSysData::~TSysData()
{
    // Event polling stops before anything else is taken down.
    ROEventReceiver->setActive(false);
    // The datasets are children and die in the QObject destructor, after this body. The global
    // pointers are therefore cleared now, but only where they point to a dataset of this module
    // and not to one set by somebody else.
    if (GlobalSQLHP && GlobalSQLHP->parent() == this)
        GlobalSQLHP = nullptr;
    if (GlobalSqlSelect && GlobalSqlSelect->parent() == this)
        GlobalSqlSelect = nullptr;
    // The default points to a member of this object and would dangle once the object is gone.
    if (DefaultRemoteServer == &RODataSnapConnection)
        DefaultRemoteServer = nullptr;
    // Only the global module drops the proxies, and it does so while its channels and its message
    // still exist. Destroying a second instance leaves them alone.
    if (SysData == this) {
        SysData = nullptr;
        LoginSrvProxy.reset();
        DBSrvProxy.reset();
        ChatSrvProxy.reset();
    }
}

TDataSetQm *TSysData::DataSetByName(const QString &name) const
{
    // Searches direct children only and ignores case, so "sqlhp" finds "SQLHP".
    for (QObject *o : children())
        if (auto *ds = dynamic_cast<TDataSetQm *>(o); ds && ds->Name().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

remote::ClientChannel *TSysData::ChannelByName(const QString &name) const
{
    for (remote::ClientChannel *ch : {static_cast<remote::ClientChannel *>(ROSuperTCPChannel),
                                      static_cast<remote::ClientChannel *>(ROSynaSuperTCPChannel),
                                      static_cast<remote::ClientChannel *>(ROIndyTCPChannel),
                                      static_cast<remote::ClientChannel *>(ROIndyHTTPChannel)})
        if (ch->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return ch;
    return nullptr;
}

void TSysData::BindChannelHandlers(remote::ClientChannel *channel)
{
    // The handlers capture this module, so a channel bound here must not call them after the
    // module has been destroyed.
    channel->onException = [this](remote::ClientChannel &c, remote::Error &e, bool &retry) {
        ROSuperTCPChannelException(c, e, retry);
    };
    channel->onLoginNeeded = [this](remote::ClientChannel &c, remote::Error &e, bool &retry) {
        ROSuperTCPChannelLoginNeeded(c, e, retry);
    };
}

void TSysData::DataModuleCreate()
{
    RODataSnapConnection.ServerName = QStringLiteral("QmDBSrv");
    DefaultRemoteServer = &RODataSnapConnection;
    DefaultProviderName = QStringLiteral("DSPDBSrv");
    // A second call renews the defaults above but creates no second set of datasets. SqlSelect
    // stands for the whole table here, so its row must stay in SysDataSetDefs.
    if (findChild<TDataSetQm *>(QStringLiteral("SqlSelect"), Qt::FindDirectChildrenOnly))
        return;
    for (const TSysDataSetDef &def : SysDataSetDefs) {
        auto *ds = new TDataSetQm(this, QString::fromUtf8(def.name));
        ds->RemoteServer = &RODataSnapConnection;
        ds->ProviderName = DefaultProviderName;
        if (def.commandText)
            ds->SetCommandText(QString::fromUtf8(def.commandText));
        if (def.alias)
            ds->setQmAlias(QString::fromUtf8(def.alias));
        ds->QmAutoApplyUpdates = def.autoApplyUpdates;
        if (def.dataSource) {
            auto *source = new TDataSourceQm(this);
            source->setObjectName(QString::fromUtf8(def.dataSource));
            source->setDataSet(ds);
        }
    }
    // These shortcuts need the loop above to have run, since they are looked up among the new
    // children.
    GlobalSQLHP = DataSetByName(QStringLiteral("SQLHP"));
    GlobalSqlSelect = DataSetByName(QStringLiteral("SqlSelect"));
}

TServerErrorText TSysData::TranslateServerError(const QString &message, const QString &hostName,
                                                const QString &loginUserId,
                                                const std::function<QString(const QString &)> &langText)
{
    // The steps depend on their order: first the wrappings around the message are cut off, then
    // the bare text is recognised and replaced, and last the retry question is decided on the
    // result. Nothing is shown here and no member is read, so the caller passes in the host, the
    // user and the text lookup.
    TServerErrorText r;
    QString text = message;
    static const QString prefix = QStringLiteral("An exception was raised on the server:");
    // The extra character is the blank after the colon: "An exception was raised on the server:
    // abc" becomes "abc".
    if (text.startsWith(prefix, Qt::CaseInsensitive))
        text = text.mid(prefix.size() + 1);
    for (const QString &trigger : {QStringLiteral("事务在触发器中结束。批处理已中止。") + kCrLf,
                                   QStringLiteral("The transaction ended in the trigger. The batch has been aborted.") + kCrLf})
        text.remove(trigger, Qt::CaseInsensitive);
    static const QString sqlServer = QStringLiteral("[SQL Server]");
    // Drops the driver names ahead of the marker: "[ODBC][SQL Server]abc" becomes "abc". A text
    // that begins with the marker is left as it is.
    if (const qsizetype at = text.indexOf(sqlServer); at >= 1)
        text = text.mid(at + sqlServer.size());

    static const QString raised = QStringLiteral("SQL Error Code: 50000");
    if (const qsizetype at = text.indexOf(raised); at >= 0) {
        // SQL Server gives number 50000 to messages raised with a text of their own, so that text
        // is meant for the user and is shown as it stands. "SQL Error Code: 50000 abc" with a line
        // end after it becomes "abc".
        text = text.mid(at + raised.size() + 1);
        while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
            text.chop(1);
    } else if (text.contains(QStringLiteral("PRIMARY KEY")) || text.contains(QStringLiteral("SQL Error Code: 2627"))) {
        // 2627 is SQL Server's number for a violated primary key or unique constraint.
        text = langText(QStringLiteral("SysData_PrimaryKey"));
    } else if (withoutSqlCode(text).compare(QStringLiteral("Record not found or changed by another user"),
                                            Qt::CaseInsensitive) == 0) {
        text = langText(QStringLiteral("DBConsts.SRecordChanged"));
    } else if (text.compare(QStringLiteral("Wrong user or password"), Qt::CaseInsensitive) == 0) {
        text = langText(QStringLiteral("SysLogin_ValidPassword"));
    }

    const bool hasHost = !hostName.isEmpty();
    // A text with "#50100" offers the retry only when a user id is known, since a login without
    // one could not succeed.
    const bool relogged = text.contains(QStringLiteral("#50100")) && !loginUserId.isEmpty();
    if (text.compare(QStringLiteral("No connection available"), Qt::CaseInsensitive) == 0
        || text.contains(QStringLiteral("Timeout"))
        || text.compare(QStringLiteral("Connection Closed Gracefully."), Qt::CaseInsensitive) == 0
        || text.contains(QStringLiteral("Socket Error")) || containsCode2(text)) {
        // The original text stays below the headline. Without a host name the headline still
        // appears, but no retry is offered.
        text = langText(QStringLiteral("SysData_ConnecFail01")) + kCrLf + text;
        r.offerRetry = hasHost;
    } else if (text.contains(QStringLiteral("DBNETLIB"))) {
        r.offerRetry = hasHost || relogged;
    } else {
        r.offerRetry = relogged;
    }
    r.text = text;
    return r;
}

void TSysData::ROSuperTCPChannelException(remote::ClientChannel &, remote::Error &anException, bool &aRetry)
{
    aRetry = false;
    // Taken before setMessage() below, so the detail keeps the server's own wording and not the
    // translation.
    const QString detail = anException.className() + kCrLf + anException.message();
    const TServerErrorText t =
        TranslateServerError(anException.message(), MyLocale.HostName, MyLocale.LoginUserID, GetLangText);
    // Set on every path, so an error that is passed on already carries the translated text.
    anException.setMessage(t.text);
    // The detail goes with the question asked here; an error passed on
    // carries its own, and one that is caught must not lend it to the next box.
    if (!t.offerRetry)
        return;
    MsgBoxDetailText = detail;
    if (MsgBox(QStringLiteral("@") + t.text + kCrLf + kCrLf + GetLangText(QStringLiteral("SysData_ConnecFail02")),
               ui::MB_YESNO | ui::MB_ICONERROR)
        == ui::IDYES) {
        aRetry = true;
        return;
    }
    // The user gave up: the socket is closed before the program is told to end. aRetry is still
    // false, so the request is not repeated, and an empty Terminate hook is simply skipped.
    RODataSnapConnection.Disconnect();
    if (hooks.Terminate)
        hooks.Terminate();
}

void TSysData::ROSuperTCPChannelLoginNeeded(remote::ClientChannel &, remote::Error &, bool &aRetry)
{
    aRetry = true;
    // Without a login service no login can be sent. The wording is one that TranslateServerError
    // recognises as a lost connection.
    if (!LoginSrvProxy)
        throw remote::Error(remote::ErrorKind::Connection, QStringLiteral("No connection available"));
    // The default hook returns empty strings, so the program must install its own before a session
    // can be renewed silently.
    const TLoginArgs a = hooks.LoginArgs();
    LoginSrvProxy->Login(a.AccountDataBase, a.LoginUserID, a.LoginPassword, a.Company, a.VerName, a.ComputerName, a.HostID);
}

void TSysData::ROSuperTCPChannelLoginNeeded()
{
    // The handler uses neither the channel nor the error, so these are mere fillers, and the retry
    // answer is dropped. An exception from the login reaches the caller.
    remote::Error none(remote::ErrorKind::SessionNotFound, QString());
    bool retry = false;
    ROSuperTCPChannelLoginNeeded(*ROSynaSuperTCPChannel, none, retry);
}

void TSysData::GetBillNoPrefixes(QStringList &Names, QStringList &Keys) const
{
    QList<QVariantMap> rows;
    if (const TDataSetQm *ids = DataSetByName(QStringLiteral("SqlBillID")); ids && ids->Active()) {
        auto *cursor = const_cast<TDataSetQm *>(ids);
        // The dataset is shared, so its cursor is put back after the walk; a user of the same set
        // would otherwise find it at the end.
        const db::Bookmark at = cursor->GetBookmark();
        for (cursor->First(); !cursor->Eof(); cursor->Next()) {
            QVariantMap row;
            for (int i = 0; i < cursor->FieldCount(); ++i)
                row.insert(cursor->fieldAt(i).fieldName(), cursor->fieldAt(i).asString());
            rows << row;
        }
        cursor->GotoBookmark(at);
    }
    GetBillNoPrefixes(rows, MyLocale.LangID, ToTraditional, Names, Keys);
}

void TSysData::GetBillNoPrefixes(const QList<QVariantMap> &billIdRows, int languageId,
                                 const std::function<QString(const QString &)> &toTraditional,
                                 QStringList &Names, QStringList &Keys)
{
    const bool chinese = languageId == 2052 || languageId == 1028 || languageId == 3076 || languageId == 4100;
    // The Chinese language ids share the plain column; another language has its own, so 1033 reads
    // BZTXT1033.
    const QString column = chinese ? QStringLiteral("BZTXT") : QStringLiteral("BZTXT") + QString::number(languageId);
    for (const QVariantMap &row : billIdRows) {
        QString text;
        // The map compares keys with case, while the column name may arrive in any case, so the
        // row is searched key by key.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                text = it.value().toString();
        // A row without text is left out of both lists, which keeps Names and Keys matched by
        // index.
        if (text.isEmpty())
            continue;
        Names.append(text);
        QString key;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (it.key().compare(QStringLiteral("BillNaID"), Qt::CaseInsensitive) == 0)
                key = it.value().toString();
        // Appended even when the row has no BillNaID, as a missing entry would shift the keys
        // after it.
        Keys.append(key);
    }
    // Runs over the whole list, so names that the caller had already put in are converted too.
    if (languageId == 1028 || languageId == 3076 || languageId == 4100)
        for (QString &name : Names)
            name = toTraditional(name);
}
