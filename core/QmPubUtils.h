#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace io {
class IniFile;
}

// The program's own date, time and number formats, fixed whatever the user's
// regional settings say.
struct TFormatSettings
{
    QChar DateSeparator = u'-';
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    QChar TimeSeparator = u':';
    QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
};

// The language, login and formats of the running session: what a session
// snapshot keeps of the locale.
struct TLocaleBase
{
    int LangID = 2052;
    int PriLangID = 4;
    int SubLangID = 2;
    bool isOnline = true;
    QString AccountDataBase;
    QString AccountVersion;
    QString ComputerName;
    QString LoginUserID;
    QString LoginUserName;
    QDateTime LoginDate;
    TFormatSettings FormatSettings;
    // The script the texts are shown in: rules pick the simplified or the
    // traditional wording by these, as the login chose.
    bool Chinese = true;
    bool ChineseTrad = false;
    // Where the program and this account set's cached files live.
    QString AppPath;
    QString AccountName;
    QString AccountCachePath;
    // Whether the first note field is in use in this account set.
    bool UseMemo1 = false;
};

// What every unit may read about the running session.
struct TMyLocale : TLocaleBase
{
    bool FarEast = false;
    bool MiddleEast = false;
    bool ChineseSimp = true;
    QString AppTitle;
    QString TempPath;
    QString CorpName;
    QString CorpEng;
    QString CorpTel;
    QString CorpFax;
    QString CorpHttp;
    QString CorpMail;
    QString CorpQQ;
    QString AccountCorpName;
    QString AccountGuid;
    QString Company;
    QString HostName;
    QString HostAlias;
    QString LoginPassword;
    QString LoginRuns;
    bool UseMemo2 = false;
};

// Message texts of the document framework, refilled after each language change.
struct TMyMsg
{
    QString QmBillData_AuditBill;
    QString QmBillData_AuditAgain;
    QString QmBillData_StateNewBill;
    QString QmBillData_StateDraft;
    QString QmBillData_StateDone;
    QString QmBillData_StateInvalid;
    QString QmBillData_Audit01;
    QString QmBillData_Audit02;
    QString QmBillData_Audit03;
    QString QmBillData_zk;
    QString QmBillData_Hint06;
    QString QmBillData23;
    QString QmBillData24;
    QString LogBillNew;
    QString LogBillEdit;
    QString Log_Qty;
    QString Log_Amount;
};

extern TMyLocale MyLocale;
extern TMyMsg MyMsg;
extern std::unique_ptr<io::IniFile> LocalIni;
extern QString VerName;
extern QString RptVerName;
extern QDateTime AccountDateMin;
extern QDateTime AccountDateMax;
extern bool IsReportPrinting;

inline const QString LocalSection = QStringLiteral("Local");
inline constexpr int DefaultLangID = 2052;
inline constexpr int TraditionalLangID = 1028;

// The empty date of the session record and the date functions.
QDateTime EmptyDate();

void InitFormatSettings();

// The program folder for a program file, with a trailing "/".
QString DecideAppPath(const QString &programFile);

// The temporary folder under AppPath (or the documents folder when that
// cannot be created), with a trailing "/".
QString DecideTempPath(const QString &appPath);

// The per-user folder for the ini file when the program folder is read-only.
QString UserSettingsPath();

// Opens LocalIni once; a second call keeps the first file.
void OpenLocalIni(const QString &name);

// Fills MyMsg from the message table in the current language.
void LoadMyMsg();

// Start and end of the unit: session record, formats, language, ini file,
// cached message table and temporary folder, in that order.
void QmPubUtilsInitialize(const QString &programFile);
void QmPubUtilsFinalize();
