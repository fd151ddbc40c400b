/*
 * Holds the session's shared globals and the code that sets them up and resets them.
 * QmPubUtilsInitialize works out the program folder from the executable's path and stores it in
 * MyLocale.AppPath, and the later steps build on that: the local ini file, the message cache and
 * the temporary folder. QmPubUtilsFinalize closes the ini file and puts the session record and
 * texts back to their defaults. The order of the startup steps matters, because OpenLocalIni reads
 * MyLocale.AppPath and the key setting is read through LocalIni.
 */
#include "core/QmPubUtils.h"

#include "core/QmEncryUtils.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsSys.h"
#include "platform/io/IniFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

TMyLocale MyLocale;
TMyMsg MyMsg;
std::unique_ptr<io::IniFile> LocalIni;
QString VerName;
QString RptVerName;
QDateTime AccountDateMin;
QDateTime AccountDateMax;
bool IsReportPrinting = false;

// A valid QDateTime, so isValid() does not reveal it; compare with this value to test for "no
// date".
QDateTime EmptyDate()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

void InitFormatSettings()
{
    MyLocale.FormatSettings = TFormatSettings{};
}

// Under httpd.exe the data folder is found from two levels up: D:/Lark/web/bin/httpd.exe gives
// D:/Lark/LarkSrv/. For another program it is the program's own folder.
QString DecideAppPath(const QString &programFile)
{
    const QFileInfo fi(programFile);
    QString path = QDir::cleanPath(fi.absolutePath()) + u'/';
    if (fi.fileName().compare(QStringLiteral("httpd.exe"), Qt::CaseInsensitive) == 0) {
        QString up = QDir::cleanPath(fi.absolutePath() + QStringLiteral("/../.."));
        // cleanPath leaves a trailing slash only on a root folder, which must not get a second
        // one.
        if (!up.endsWith(u'/'))
            up += u'/';
        return up + QStringLiteral("LarkSrv/");
    }
    // A build tree keeps the program in a configuration folder; its data lives above it.
    path.remove(QStringLiteral("Win32/Debug/"));
    // Matches only because the "/" was appended above: D:/Lark/Win32/Release/ becomes D:/Lark/.
    // The comparison is case-sensitive.
    path.remove(QStringLiteral("Win32/Release/"));
    return path;
}

namespace {

// Success is judged by what is on disk afterwards, so a folder that already exists counts.
bool makeFolder(const QString &path)
{
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

bool folderWritable(const QString &folder)
{
    const QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}

} // namespace

// The result is never empty: if the fallback folder cannot be created either, its path is still
// returned and only a warning is logged.
QString DecideTempPath(const QString &appPath)
{
    QString temp = withSlash(appPath) + QStringLiteral("LarkTmp/");
    if (QFileInfo(temp).isDir() || makeFolder(temp))
        return temp;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    temp = withSlash(docs) + QStringLiteral("LarkTmp/");
    if (!makeFolder(temp))
        qWarning().noquote() << "Cannot create the temporary folder" << temp;
    return temp;
}

QString UserSettingsPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return withSlash(base) + QStringLiteral("lark/");
}

// Takes the first usable file of three: the program's own ini if it exists and is writable, then
// LarkLocal.Ini beside the program, then LarkLocal.Ini in the user's folder. MyLocale.AppPath must
// be set before the call.
void OpenLocalIni(const QString &name)
{
    if (LocalIni)
        return;
    const QString candidate = MyLocale.AppPath + name + QStringLiteral(".Ini");
    QString file = candidate;
    if (!QFileInfo::exists(candidate) || !IsFileWritable(candidate)) {
        file = MyLocale.AppPath + QStringLiteral("LarkLocal.Ini");
        // An existing file is tested itself; a missing one would have to be created, so its folder
        // is tested instead.
        const bool usable =
            QFileInfo::exists(file) ? IsFileWritable(file) : folderWritable(MyLocale.AppPath);
        // A program installed read-only keeps its settings per user instead.
        if (!usable) {
            const QString userFolder = UserSettingsPath();
            QDir().mkpath(userFolder);
            file = userFolder + QStringLiteral("LarkLocal.Ini");
        }
    }
    LocalIni = std::make_unique<io::IniFile>(file);
}

// The members are copies, so they stay in the old language until this runs again.
void LoadMyMsg()
{
    MyMsg.QmBillData_AuditBill = GetLangText(QStringLiteral("QmBillData_AuditBill"));
    MyMsg.QmBillData_AuditAgain = GetLangText(QStringLiteral("QmBillData_AuditAgain"));
    MyMsg.QmBillData_StateNewBill = GetLangText(QStringLiteral("QmBillData_StateNewBill"));
    MyMsg.QmBillData_StateDraft = GetLangText(QStringLiteral("QmBillData_StateDraft"));
    MyMsg.QmBillData_StateDone = GetLangText(QStringLiteral("QmBillData_StateDone"));
    MyMsg.QmBillData_StateInvalid = GetLangText(QStringLiteral("QmBillData_StateInvalid"));
    MyMsg.QmBillData_Audit01 = GetLangText(QStringLiteral("QmBillData_Audit01"));
    MyMsg.QmBillData_Audit02 = GetLangText(QStringLiteral("QmBillData_Audit02"));
    MyMsg.QmBillData_Audit03 = GetLangText(QStringLiteral("QmBillData_Audit03"));
    MyMsg.QmBillData_zk = GetLangText(QStringLiteral("QmBillData_zk"));
    MyMsg.QmBillData_Hint06 = GetLangText(QStringLiteral("QmBillData_Hint06"));
    MyMsg.QmBillData23 = GetLangText(QStringLiteral("QmBillData23"));
    MyMsg.QmBillData24 = GetLangText(QStringLiteral("QmBillData24"));
    // From here on the key differs from the member name.
    MyMsg.LogBillNew = GetLangText(QStringLiteral("QmBillData_Log_New"));
    MyMsg.LogBillEdit = GetLangText(QStringLiteral("QmBillData_Log_Edit"));
    MyMsg.Log_Qty = GetLangText(QStringLiteral("QmBillData_Log_Qty"));
    MyMsg.Log_Amount = GetLangText(QStringLiteral("QmBillData_Log_Amount"));
}

void QmPubUtilsInitialize(const QString &programFile)
{
    InitFormatSettings();
    SetLanguageID(GetUILanguage());
    MyLocale.LoginUserID.clear();
    MyLocale.LoginPassword.clear();
    MyLocale.isOnline = true;
    MyLocale.ComputerName = GetComputerNameStr();
    AccountDateMin = EmptyDate();
    AccountDateMax = EmptyDate();

    MessageList.Clear();
    MessageDataSet.Close();

    // completeBaseName cuts only the last suffix, so Lark.Pos.exe looks for Lark.Pos.Ini.
    MyLocale.AppPath = DecideAppPath(programFile);
    OpenLocalIni(QFileInfo(programFile).completeBaseName());
    // The scrambler key is shared with the server; a site that changed it
    // there sets the same one here.
    SetEncryDefaultKey(LocalIni->readString(LocalSection, QStringLiteral("EncryKey")));

    const QString cache = MyLocale.AppPath + QStringLiteral("Resource/QmMessages.cds");
    // A missing cache is passed over silently; one that fails to load is logged, and startup goes
    // on in both cases.
    if (QFileInfo::exists(cache)) {
        QString error;
        if (LoadMessageCache(cache, &error))
            LoadMessageList();
        else
            qWarning().noquote() << "Message cache not loaded, messages show their keys:" << error;
    }
    LoadMyMsg();

    MyLocale.TempPath = DecideTempPath(MyLocale.AppPath);
}

void QmPubUtilsFinalize()
{
    SetEncryDefaultKey(QString());
    // OpenLocalIni returns early while LocalIni is set, so this reset is what lets a later start
    // open a file again.
    LocalIni.reset();
    MessageList.Clear();
    MessageDataSet.Close();
    MyLocale = TMyLocale{};
    MyMsg = TMyMsg{};
    VerName.clear();
    RptVerName.clear();
    MsgBoxDetailText.clear();
}
