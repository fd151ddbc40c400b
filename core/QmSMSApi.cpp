/*
 * Sends text messages through an HTTP gateway and asks it for the remaining count. TQmSMSJM fills
 * ExecParams and ExecURL, then calls the base method, whose virtual PostForm comes back to
 * TQmSMSJM to add the account before the base posts. The answer stays in Response, where
 * RemainCount reads it. The rule-driven overload first expands "[label]" templates and pulls the
 * mobile numbers out of the result. These members are shared by the calls on one client, so a call
 * has to finish before the next begins.
 */
#include "core/QmSMSApi.h"

#include "core/QmMessages.h"
#include "core/QmPubUtilsDate.h"
#include "platform/db/DataSet.h"
#include "platform/io/Gbk.h"
#include "platform/ui/Exceptions.h"

namespace {

TQmSMSJM globalClient;

// Replaces the pair of that name or appends it, so the account pairs stay single when a retry
// passes the same list through PostForm again.
void setPair(QStringList &pairs, const QString &name, const QString &value)
{
    for (QString &p : pairs)
        if (p.section(u'=', 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
            p = name + u'=' + value;
            return;
        }
    pairs << name + u'=' + value;
}

} // namespace

TQmSMS *QmSMSClient = &globalClient;

// Unconfigured until the option "SMSURL" names the gateway.
const QString TQmSMS::DefaultURL = QStringLiteral("http://sms.gateway.invalid:8888/");

TQmSMS::TQmSMS() : URL(DefaultURL)
{
    FHttp.ReadTimeout = 50000;
}

void TQmSMS::PostForm(const QString &Address, QStringList &Params)
{
    // Emptied first, so that a failed post leaves no older answer to be read as the new one.
    Response.clear();
    FHttp.Disconnect();
    const auto pairs = SplitPairs(Params);
    const THttpReply reply =
        FHttp.Post(QUrl(Address + ExecURL), FormEncode(pairs, io::toGbk), "text/html;charset=gb2312");
    // Comes before the check, because the throw below would skip it.
    FHttp.Disconnect();
    if (!reply.Ok)
        throw ui::Exception(reply.Error);
    Response = io::fromGbk(reply.Body);
}

void TQmSMS::SendSMS(const QString &vMobile, const QString &vContent)
{
    // Clears the pairs on every way out, the early return and a throw included, but not between
    // attempts, which still need them.
    struct Clear
    {
        QStringList &list;
        ~Clear() { list.clear(); }
    } clear{ExecParams};
    if (vMobile.isEmpty() || vContent.isEmpty() || UserName.isEmpty())
        return;
    // At most three posts: a transport failure on attempt 1 or 2 loops, one on attempt 3 is
    // rethrown to the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            PostForm(URL, ExecParams);
            return;
        } catch (const ui::Exception &e) {
            // A gateway's own refusal ("-n") is final; a transport failure is tried again.
            if (e.message().startsWith(u'-') || attempt >= 3)
                throw;
        }
    }
}

void TQmSMS::SendSMS(const QString &vMobile, const QString &vContent, db::DataSet *SQLLink)
{
    SendSMS(vMobile, ExpandSMSTemplate(SQLLink, vContent));
}

void TQmSMS::SendSMS(db::DataSet *SQLLink, db::DataSet *SQLSMS, const QString &ActionType)
{
    if (!QmSMSClient || QmSMSClient->UserName.isEmpty() || !SQLSMS || !SQLSMS->Active())
        return;
    for (SQLSMS->First(); !SQLSMS->Eof(); SQLSMS->Next()) {
        if (SQLSMS->FieldByName(QStringLiteral("ActionType")).asString().compare(ActionType, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = ExpandSMSTemplate(SQLLink, SQLSMS->FieldByName(QStringLiteral("MsgText")).asString());
        const QString mobiles = ExtractMobiles(
            ExpandSMSTemplate(SQLLink, SQLSMS->FieldByName(QStringLiteral("ActionMobile")).asString()));
        if (text.isEmpty() || mobiles.isEmpty())
            continue;
        try {
            SendSMS(mobiles, text);
        } catch (const std::exception &) {
            // A save notice that does not go out does not undo the save.
        }
    }
}

int TQmSMS::RemainCount()
{
    struct Clear
    {
        QStringList &list;
        ~Clear() { list.clear(); }
    } clear{ExecParams};
    PostForm(URL, ExecParams);
    return 0;
}

void TQmSMSJM::PostForm(const QString &Address, QStringList &Params)
{
    setPair(Params, QStringLiteral("UserID"), CorpID);
    setPair(Params, QStringLiteral("account"), UserName);
    setPair(Params, QStringLiteral("password"), Password);
    TQmSMS::PostForm(Address, Params);
    if (Response.contains(QLatin1String("<returnstatus>Faild</returnstatus>"), Qt::CaseInsensitive))
        throw ui::Exception(Response);
}

void TQmSMSJM::SendSMS(const QString &vMobile, const QString &vContent)
{
    // The sign is added here, while the base tests vContent alone, so an empty message is not sent
    // with just a sign.
    ExecParams = {QStringLiteral("mobile=") + vMobile, QStringLiteral("content=") + vContent + UserSign,
                  QStringLiteral("sendTime="), QStringLiteral("action=send"), QStringLiteral("extno=")};
    ExecURL = QStringLiteral("smsGBK.aspx");
    TQmSMS::SendSMS(vMobile, vContent);
}

int TQmSMSJM::RemainCount()
{
    ExecParams = {QStringLiteral("action=overage")};
    ExecURL = QStringLiteral("smsGBK.aspx");
    TQmSMS::RemainCount();
    const qsizetype at = Response.indexOf(QLatin1String("<overage>"));
    // A missing tag or a text that is no integer gives 0, the same as a true count of zero; a
    // failed post throws instead.
    if (at < 0)
        return 0;
    // 9 is the length of "<overage>". For "<overage>120</overage>" from is 9, to is 12 and mid(9,
    // 3) gives "120".
    const qsizetype from = at + 9;
    const qsizetype to = Response.indexOf(QLatin1String("</overage>"), from);
    bool ok = false;
    const int n = Response.mid(from, to < 0 ? -1 : to - from).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A number is 11 digits beginning with "1"; hyphens and spaces may stand
// between its digits. Any other character ends a run, and a run of 11 digits
// that is no mobile number is dropped, so a landline written before a mobile
// number does not hide it.
QString ExtractMobiles(const QString &Text)
{
    QString result, run;
    for (const QChar c : Text) {
        if (c >= u'0' && c <= u'9')
            run += c;
        else if (c != u'-' && c != u' ')
            run.clear();
        // "0755-1234567 13800000000" first fills the run with 07551234567, drops it for its
        // leading 0, then keeps 13800000000.
        if (run.size() == 11) {
            if (run.startsWith(u'1'))
                result += (result.isEmpty() ? QString() : QStringLiteral(",")) + run;
            run.clear();
        }
    }
    return result;
}

QString GetSMSFieldValue(const db::DataSet *DataSet, const QString &DisplayLabel)
{
    if (!DataSet || DisplayLabel.isEmpty())
        return {};
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const db::Field &f = DataSet->fieldAt(i);
        if (f.displayLabel().compare(DisplayLabel, Qt::CaseInsensitive) != 0)
            continue;
        // A date-time field yields its date without the time, and a null one an empty text.
        if (f.isDateTime())
            return f.isNull() ? QString() : DateToStrStd(db::daysToDateTime(f.asDateTime()).date());
        return f.asString();
    }
    return {};
}

QString ExpandSMSTemplate(const db::DataSet *DataSet, const QString &Text)
{
    QString out, label;
    bool open = false;
    for (const QChar c : Text) {
        if (c == u']') {
            // A stray "]" passes an empty label and so vanishes. An unknown label also gives
            // nothing, and text after a "[" that is never closed is dropped.
            out += GetSMSFieldValue(DataSet, open ? label : QString());
            open = false;
            label.clear();
        } else if (open) {
            label += c;
        } else if (c == u'[') {
            open = true;
        } else {
            out += c;
        }
    }
    return out;
}
