#pragma once

#include "core/QmHttpPost.h"

#include <QStringList>

class TDataSetQm;
namespace db {
class DataSet;
}

// The SMS gateway reached by form posts in GB2312. The base carries the
// transport, the retries and the rule-driven sending; TQmSMSJM the gateway's
// own pages and pairs. The login fills the account from the options
// "SMSUserName" (name@enterprise), "SMSPassword" and "SMSUserSign", and the
// gateway's address from "SMSURL".
class TQmSMS
{
public:
    TQmSMS();
    virtual ~TQmSMS() = default;

    THttpPost FHttp;
    QString URL;
    QString CorpID;
    QString UserName;
    QString Password;
    QString UserSign;
    QString Response;
    QString ExecURL;
    QStringList ExecParams;  // name=value

    virtual void PostForm(const QString &Address, QStringList &Params);
    virtual void SendSMS(const QString &vMobile, const QString &vContent);
    void SendSMS(const QString &vMobile, const QString &vContent, db::DataSet *SQLLink);
    // Every rule of SQLSMS whose ActionType matches, expanded on SQLLink's
    // current record; a rule's failure does not stop the next.
    void SendSMS(db::DataSet *SQLLink, db::DataSet *SQLSMS, const QString &ActionType);
    virtual int RemainCount();

    static const QString DefaultURL;
};

class TQmSMSJM : public TQmSMS
{
public:
    void PostForm(const QString &Address, QStringList &Params) override;
    void SendSMS(const QString &vMobile, const QString &vContent) override;
    using TQmSMS::SendSMS;
    int RemainCount() override;
};

extern TQmSMS *QmSMSClient;

// The mobile numbers in a text, joined by ",".
QString ExtractMobiles(const QString &Text);
// The text with each "[label]" replaced by the value of the field of that
// display label in the current record.
QString ExpandSMSTemplate(const db::DataSet *DataSet, const QString &Text);
QString GetSMSFieldValue(const db::DataSet *DataSet, const QString &DisplayLabel);
