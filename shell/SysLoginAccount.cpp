// The account page of the login wizard: account sets, users and the login
// with its checks.

#include "shell/SysLoginFr.h"

#include "core/QmAccountOption.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsDate.h"
#include "core/QmPubUtilsSys.h"
#include "core/QmPubUtilsText.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "core/SysPublicFx.h"
#include "platform/io/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "shell/SysLoginData.h"
#include "shell/SysLoginManager.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>

namespace {

const QString kLocal = QStringLiteral("Local");

QString appPath()
{
    // The configured path wins; the folder of the executable stands in while none is set.
    return MyLocale.AppPath.isEmpty() ? QCoreApplication::applicationDirPath() : MyLocale.AppPath;
}

} // namespace

// A hash of the machine id, so nothing of the machine is sent in clear.
QString LoginHostID()
{
    // The result is 32 upper-case hex digits and stays the same until the machine id or the host
    // name changes. Where Qt finds no machine id, it depends on the host name alone.
    return QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineUniqueId() + QSysInfo::machineHostName().toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex()
            .toUpper());
}

namespace {

// The account set's version: a text without "-" is a date serial (2 when it
// is not a number), else a date in the program's format.
QDate accountVersionOf(const QString &option)
{
    // Day 0 of the serial count. Serial 2 is therefore 1900-01-01 and 45000 is 2023-03-15; a
    // fraction, the time of day, is cut off. An empty text is not a number and also gives 2.
    const QDate base(1899, 12, 30);
    if (!option.contains(u'-')) {
        bool ok = false;
        const double serial = option.trimmed().toDouble(&ok);
        return base.addDays(ok ? qint64(serial) : 2);
    }
    // Only the first ten characters are read, so "2023-03-15 08:30" passes as 2023-03-15. A text
    // with "-" that does not parse throws instead of falling back to a default date.
    const QDate d = QDate::fromString(option.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        throw ui::EConvertError(QStringLiteral("'%1' is not a valid date").arg(option));
    return d;
}

bool boolOf(const QVariant &v)
{
    // Text goes through IsTrueText because QVariant::toBool takes any string but an empty one, "0"
    // and "false" as true, so "N" would count as true.
    return v.typeId() == QMetaType::QString ? IsTrueText(v.toString().trimmed()) : v.toBool();
}

bool boolOf(const db::Variant &v)
{
    // The same rule for values read straight from a dataset; the overload above serves values that
    // come out of PacketValue.
    return v.type() == db::VarType::String ? IsTrueText(v.toString().trimmed()) : v.toBool();
}

} // namespace

int TSysLogin::AccountRow(const QString &dataName) const
{
    // The first match wins and case is ignored. Callers must test for -1 before they cast the
    // result to size_t.
    for (size_t r = 0; r < SQLAccount.rows.size(); ++r)
        if (PacketValue(SQLAccount, r, QStringLiteral("DataName")).toString().compare(dataName, Qt::CaseInsensitive) == 0)
            return int(r);
    return -1;
}

QString TSysLogin::AccountDisplayText() const
{
    const int row = AccountRow(DBLookupAccount->currentData().toString());
    // Falls back to the text in the box when the selected account set is not in the loaded list.
    return row < 0 ? DBLookupAccount->currentText()
                   : PacketValue(SQLAccount, size_t(row), QStringLiteral("AcName")).toString();
}

void TSysLogin::LoadAccountList(const QString &preferred)
{
    // Without the block, clear, addItem and setCurrentIndex would each run DBLookupAccountChange
    // and ask the server for users. The handler is called by hand at the end instead, once and
    // only for a real choice.
    const QSignalBlocker block(DBLookupAccount);
    DBLookupAccount->clear();
    SQLAccount = {};
    // Reset before the first return. The flag separates "no answer" (false) from "an answer
    // without rows" (true with an empty list), and QmBtnConnectClick handles the two differently.
    SQLAccountActive = false;
    if (!LoginSrvProxy)
        return;
    const QByteArray data = LoginSrvProxy->GetAccountInfo(VerName, MyLocale.Company);
    if (data.isEmpty())
        return;
    db::DataPacket all = DecodeLoginPacket(data);
    SQLAccount.fields = all.fields;
    for (size_t r = 0; r < all.rows.size(); ++r) {
        // A row is kept when its Acremark is empty, or when its DataName is exactly HideAccName.
        // The second test is case-sensitive, unlike AccountRow.
        const bool listed = PacketValue(all, r, QStringLiteral("Acremark")).toString().isEmpty();
        const bool hidden = !HideAccName.isEmpty()
                            && PacketValue(all, r, QStringLiteral("DataName")).toString() == HideAccName;
        if (listed || hidden)
            SQLAccount.rows.push_back(all.rows[r]);
    }
    SQLAccountActive = true;
    for (size_t r = 0; r < SQLAccount.rows.size(); ++r)
        DBLookupAccount->addItem(PacketValue(SQLAccount, r, QStringLiteral("AcName")).toString() + QStringLiteral("  ")
                                     + PacketValue(SQLAccount, r, QStringLiteral("DataName")).toString(),
                                 PacketValue(SQLAccount, r, QStringLiteral("DataName")).toString());
    // Qt selects the first item added to an empty box, so the selection is cleared before the
    // choice below.
    DBLookupAccount->setCurrentIndex(-1);

    int chosen = -1;
    // Integers are compared as numbers, everything else as text. A null cell converts to 0, so it
    // is excluded from the number match.
    const auto find = [this](const QString &column, const QVariant &value) {
        for (size_t r = 0; r < SQLAccount.rows.size(); ++r) {
            const QVariant v = PacketValue(SQLAccount, r, column);
            if (value.typeId() == QMetaType::Int ? (v.toInt() == value.toInt() && !v.isNull()) : v.toString() == value.toString())
                return int(r);
        }
        return -1;
    };
    // Each later rule runs only while nothing is chosen: the preferred name, then LarkData, then
    // the first row with UserCheck 1, then a list of just one row. With two rows and no match the
    // box stays empty and the user has to pick.
    if (!preferred.isEmpty())
        chosen = find(QStringLiteral("DataName"), preferred);
    if (chosen < 0)
        chosen = find(QStringLiteral("DataName"), QStringLiteral("LarkData"));
    if (chosen < 0)
        chosen = find(QStringLiteral("UserCheck"), 1);
    if (chosen < 0 && SQLAccount.rows.size() == 1)
        chosen = 0;
    DBLookupAccount->setCurrentIndex(chosen);
    if (chosen >= 0)
        DBLookupAccountChange(DBLookupAccount);
}

void TSysLogin::DBLookupAccountChange(QObject *)
{
    const QString dataName = DBLookupAccount->currentData().toString();
    // The data is empty when no item is selected (index -1), so there is no account set to ask
    // about.
    if (dataName.isEmpty() || !LoginSrvProxy)
        return;
    SqlUserInfo = DecodeLoginPacket(LoginSrvProxy->GetUserinfo(dataName));
    // The column is optional: an answer without IsStop lists every user.
    const bool hasStop = PacketHasField(SqlUserInfo, QStringLiteral("IsStop"));
    DBLookupUserID->clear();
    for (size_t r = 0; r < SqlUserInfo.rows.size(); ++r) {
        if (hasStop && PacketValue(SqlUserInfo, r, QStringLiteral("IsStop")).toInt() != 0)
            continue;
        const QString id = PacketValue(SqlUserInfo, r, QStringLiteral("UserID")).toString();
        // The item shows id and name, while its data holds the bare id. QmBtnLoginClick depends on
        // this to get the id back.
        DBLookupUserID->addItem(id + QStringLiteral("  ") + PacketValue(SqlUserInfo, r, QStringLiteral("UserName")).toString(), id);
    }
    // The developer's marker file fills in the developer user; its password
    // comes from the local settings, never from the program.
    if (QFileInfo::exists(QDir(appPath()).filePath(QStringLiteral("LarkNB.cfg")))) {
        DBLookupUserID->setEditText(QStringLiteral("SYSDEV"));
        DBEditKey->setText(LocalIni ? LocalIni->readString(kLocal, QStringLiteral("DevPassword")) : QString());
    } else {
        // Offers the user last stored for this account set under "<DataName>.LoginUser", which
        // QmBtnLoginClick writes, or SYSTEM. Only the edit text changes, so the name need not be
        // in the list.
        DBLookupUserID->setEditText(LocalIni ? LocalIni->readString(kLocal, dataName + QStringLiteral(".LoginUser"),
                                                                    QStringLiteral("SYSTEM"))
                                             : QStringLiteral("SYSTEM"));
    }
}

void TSysLogin::QmBtnLinkClick(QObject *)
{
    ShowPage(TabSheet1);
}

void TSysLogin::QmBtnClose2Click(QObject *)
{
    close();
    ui::Terminate();
}

// Runs the login in numbered steps. With a sender other than QmBtnLogin and no guest flag it stops
// after step 10, having only filled the session record. Errors leave by exception, and the early
// returns leave the wizard open; the dialog is accepted only at the very end.
void TSysLogin::QmBtnLoginClick(QObject *Sender)
{
    const bool fullLogin = Sender == QmBtnLogin;
    // 1. The account set.
    const QString account = DBLookupAccount->currentData().toString();
    if (account.isEmpty()) {
        DBLookupAccount->setFocus();
        return;
    }
    // The box shows "id  name" for a picked row; the typed text is the id.
    QString userText = DBLookupUserID->currentText();
    {
        // The current index can stay on an item after its text was typed over, so the item's id
        // counts only while its text is still shown. Picking "A1  Ann" gives A1; typing B2 over it
        // gives B2.
        const int i = DBLookupUserID->currentIndex();
        if (i >= 0 && DBLookupUserID->itemText(i) == userText)
            userText = DBLookupUserID->itemData(i).toString();
    }
    userText = userText.trimmed();
    // 2.
    DBEditKey->setText(DBEditKey->text().trimmed());
    const QString password = DBEditKey->text();

    // 3. The login call; the password goes only into it.
    if (MyLocale.isOnline) {
        // Set before the call because Login sends it. A guest login differs here only in the
        // suffix.
        MyLocale.ComputerName = GetComputerNameStr();
        if (m_guestLogin)
            MyLocale.ComputerName += QStringLiteral(".Guest");
        try {
            LoginSrvProxy->Login(account, userText, password, MyLocale.Company, VerName, MyLocale.ComputerName,
                                 LoginHostID());
            // The options are opened again for the account set just logged in to, before
            // SysBaseCkbh and SysVersion are read below. Being inside the try, a failure here
            // counts as a failed login too.
            ReloadSysDataSet(QStringLiteral("SqlAccountOption"));
        } catch (...) {
            ++LoginErrorCount;
            DBEditKey->setFocus();
            // The first and second failure pass the error on and leave the form open. The third
            // shows a message, closes the form and ends the program; the EAbort then keeps the
            // remaining steps from running.
            if (LoginErrorCount < 3)
                throw;
            MsgBox(QStringLiteral("SysLogin_ValidPassword2"), ui::MB_OK | ui::MB_ICONERROR);
            // The program ends here: the wizard takes no further try.
            close();
            ui::Terminate();
            throw ui::EAbort();
        }
        // Makes the server read date texts as year, month, day for this connection, whatever the
        // login's language setting is.
        ExecSQL(QStringLiteral("SET DATEFORMAT ymd"));
    }

    // 4.
    const int accRow = AccountRow(account);
    // False unless the row was found, the column exists and its value is true.
    QmApplication->SyncMyShop = accRow >= 0 && PacketHasField(SQLAccount, QStringLiteral("SyncMyShop"))
                                && boolOf(PacketValue(SQLAccount, size_t(accRow), QStringLiteral("SyncMyShop")));

    // 5. The user row.
    TDataSetQm user;
    // Exactly one row is accepted. The focus is set before the message is raised because nothing
    // after RaiseMsg runs.
    if (OpenSQL(QStringLiteral("SELECT * FROM UserInfo Where UserID=:P1"), {userText}, &user) != 1) {
        DBLookupUserID->setFocus();
        RaiseMsg(QStringLiteral("#Syslogin_ValidUser"));
    }
    const auto col = [&user](const char *name) { return user.GetFieldValue(QString::fromLatin1(name)); };
    // Lets the code below test for an optional column before it reads the value through col.
    const auto has = [&user](const char *name) { return user.FindField(QString::fromLatin1(name)) != nullptr; };

    // 6-9. The session record.
    MyLocale.AccountDataBase = account;
    // This is still the id as typed; step 13 replaces it with the spelling stored in UserInfo.
    MyLocale.LoginUserID = userText;
    MyLocale.LoginUserName = col("UserName").toString();
    MyLocale.LoginPassword = password;
    MyLocale.AccountName = accRow >= 0 ? PacketValue(SQLAccount, size_t(accRow), QStringLiteral("AcName")).toString() : QString();
    QmApplication->SysBaseCkbh = TrimAll(GetOptionStr(QStringLiteral("SysBaseCkbh")));
    QDate accountVersion = accountVersionOf(GetOptionStr(QStringLiteral("SysVersion")));
    MyLocale.AccountVersion = DateToStrStd(accountVersion);

    // 10. A partial login only authenticates the operator.
    if (!fullLogin && !m_guestLogin)
        return;

    // 11. The account set's cache folders.
    MyLocale.AccountCachePath = QDir(MyLocale.TempPath).filePath(account) + u'/';
    // mkpath creates missing parents as well, so this also creates the account set's own cache
    // folder. Folders that already exist are no error.
    QDir().mkpath(MyLocale.AccountCachePath + QStringLiteral("ReportStyle"));
    QDir().mkpath(QDir(MyLocale.TempPath).filePath(QStringLiteral("AccMaster")));

    // 12. Checks that only a connected session makes.
    if (MyLocale.isOnline) {
        // The user is remembered for the next start, except for the account set named in
        // HideAccName.
        if (HideAccName.compare(account, Qt::CaseInsensitive) != 0 && LocalIni)
            LocalIni->writeString(kLocal, account + QStringLiteral(".LoginUser"), MyLocale.LoginUserID);
        const QVariantList dates{DateToStrStd(ProgramVersionDate), DateToStrStd(accountVersion)};
        // Only equal dates go on. An account set newer than the program raises an error. An older
        // one shows a message, opens the account manager if this is the server, and returns
        // without accepting the dialog.
        if (accountVersion > ProgramVersionDate)
            RaiseMsgFmt(QStringLiteral("Syslogin_ValidVer01"), dates);
        if (accountVersion < ProgramVersionDate) {
            MsgBoxFmt(QStringLiteral("Syslogin_ValidVer02"), dates, ui::MB_OK | ui::MB_ICONERROR);
            if (IsServer)
                AccountManagerOf(this)->QmBtnManagerClick(QmBtnLogin);
            return;
        }
        accountVersion = accountVersionOf(GetOptionStr(QStringLiteral("SysVersion")));
        MyLocale.AccountVersion = DateToStrStd(accountVersion);
        // Any value but 0 stops the login here as well, after opening the manager on the server.
        if (GetOptionInt(QStringLiteral("QmDatabaseUpdateState")) != 0) {
            if (IsServer)
                AccountManagerOf(this)->QmBtnManagerClick(QmBtnLogin);
            MsgBox(QStringLiteral("SysLogin04"), ui::MB_OK | ui::MB_ICONINFORMATION);
            return;
        }
        // Looks for disabled triggers in the account database; a single one is enough to refuse
        // the login.
        if (OpenSQL(QStringLiteral("SELECT ")
                    + QStringLiteral("Name  From SysObjects Where Type = 'TR' and ObjectProperty(ID, 'ExecIsTriggerDisabled')=1"))
            > 0)
            throw ui::Exception(QStringLiteral("业务逻辑异常，请先检查升级帐套，如果不能解决问题，请与软件供应商联系！"));
    }

    // 13.
    MyLocale.LoginUserID = col("UserID").toString();

    // 14-15. The user's restrictions.
    TQmApplication &app = *QmApplication;
    // The column stands for the whole group: without it the block is skipped and the application
    // object keeps the values it had.
    if (has("RgCkbh1")) {
        // Columns read through this must exist once RgCkbh1 does, or the login fails. optBool and
        // optInt use their default for a missing column instead.
        const auto required = [&](const char *name) {
            if (!has(name))
                throw ui::Exception(QStringLiteral("Field '%1' not found").arg(QString::fromLatin1(name)));
            return col(name);
        };
        const auto optBool = [&](const char *name, bool def) { return has(name) ? boolOf(col(name)) : def; };
        const auto optInt = [&](const char *name, int def) { return has(name) ? col(name).toInt() : def; };
        app.RgJ_fkLos = required("J_FkLos").toDouble();
        app.RgCkbh1 = required("RgCkbh1").toString();
        app.RgCkbh2 = required("RgCkbh2").toString();
        app.RgViewAllInven = optBool("RgViewAllInven", true);
        app.RgViewAllXSOrder = optBool("RgViewAllXSOrder", true);
        app.RgViewAllKhdan = optBool("RgViewAllKhdan", false);
        app.RgViewAllKhVIP = optBool("RgViewAllKHVIP", false);
        app.RgUseAllKhVIP = optBool("RgUseAllKHVIP", false);
        app.RgAreaType_Kh = required("RgAreaType_Kh").toString();
        app.RgAreaType_Gys = required("RgAreaType_Gys").toString();
        app.RgLbType_Kh = required("RgLbtype_Kh").toString();
        if (has("RgLbType_KhLimit"))
            app.RgLbType_KhLimit = col("RgLbType_KhLimit").toString();
        app.RgTaxType = optInt("RgTaxType", 0);
        app.RgDistTheLevel = optBool("RgDistTheLevel", false);
        app.RgViewOtherBill = optBool("RgViewOtherBill", false);
        app.RgViewBillDays = optInt("RgViewBillDays", 0);
        app.RgBillPrintQty = optInt("RgBillPrintQty", 0);
        // The column may be a flag or a number: a flag becomes 0 or 1, a number is taken as it is,
        // and a missing column gives 0.
        app.RgViewBillAuditing = has("RgViewBillAuditing")
                                     ? (col("RgViewBillAuditing").type() == db::VarType::Bool
                                            ? int(col("RgViewBillAuditing").toBool())
                                            : col("RgViewBillAuditing").toInt())
                                     : 0;
        app.RgEditPayBillXs = optBool("RgEditPayBillXs", false);
        app.RgViewPayBillXs = optBool("RgViewPayBillXs", false);
        app.RgAccName = has("RgAccName") ? col("RgAccName").toString() : QString();
        app.RgLbtype_Gys = required("RgLbtype_Gys").toString();
        // Stored from 1 but used from 0: a stored 3 becomes 2. A missing column gives -1, which a
        // stored 0 gives too.
        app.RgHpCalcType = has("RgHpCalcType") ? col("RgHpCalcType").toInt() - 1 : -1;
        app.RgLbtype_HpEdit = has("RgHpCalcType") && has("RgLbtype_HpEdit") ? col("RgLbtype_HpEdit").toString().trimmed()
                                                                            : QString();
        // A second entry equal to the first adds nothing and is emptied.
        if (app.RgCkbh1 == app.RgCkbh2)
            app.RgCkbh2.clear();
    }
    if (has("RgDiscountMin"))
        app.RgDiscountMin = col("RgDiscountMin").toInt();

    // 16-17. The organisation of the user's first warehouse.
    ReloadSysDataSet(QStringLiteral("SqlCkType"));
    // Reset first, so that a user without a warehouse does not inherit the types of the user
    // before.
    app.RgCkType = 0;
    app.RgCkParentType = 0;
    if (!app.RgCkbh1.isEmpty()) {
        // The field can hold several keys separated by semicolons; "01;02" gives "01".
        const QString first = app.RgCkbh1.section(u';', 0, 0);
        TDataSetQm ck;
        if (OpenSQL(QStringLiteral("Select * From CkType Where Key_=:P1"), {first}, &ck) > 0) {
            app.RgCkType = ck.GetFieldValue(QStringLiteral("Cktype")).toInt();
            app.RgCkBillNoType = ck.GetFieldValue(QStringLiteral("BillNoType")).toInt();
            LoginRgTexts.RgCkParent = ck.GetFieldValue(QStringLiteral("Parent")).toString();
            // toInt gives 0 for a key that is not a number, so the text is kept in LoginRgTexts
            // and used for the lookup below.
            app.RgCkParent = LoginRgTexts.RgCkParent.toInt();
            if (LoginRgTexts.RgCkParent != QStringLiteral("O_"))
                app.RgCkParentType = GetSQLValue(QStringLiteral("SELECT CkType FROM CkType Where Key_=:P1"),
                                                 {LoginRgTexts.RgCkParent}, QStringLiteral("CkType"))
                                         .toInt();
        }
    }

    // 18-19. The shared lists and the account options.
    MyLocale.LoginDate = QDate::currentDate().startOfDay();
    // Must come before the next two calls, which use the SysPublic pointer.
    CreateSysPublic();
    SysPublic->QmOpenDefaultData();
    SysPublic->QmGetItemDefaultOption();

    // 20. A change of user shows the new organisation in the main caption.
    if (QWidget *main = ApplicationMainForm()) {
        const QString title = ApplicationTitle();
        if (app.SysAccountType == 1)
            main->setWindowTitle(title + GetLangText(QStringLiteral("DeAccountype1")));
        // Starts again from the plain title, so when the caption query succeeds this replaces the
        // title set just above.
        if (app.SysAccountType == 5 || !app.RgCkbh1.isEmpty()) {
            const QString column = MyLocale.LangID == 1028   ? QStringLiteral("ObjC1028")
                                   : MyLocale.LangID == 1033 ? QStringLiteral("ObjC1033")
                                                             : QStringLiteral("ObjC2052");
            TDataSetQm names;
            if (OpenSQL(QStringLiteral("Select ") + column + QStringLiteral(" as ObjCaption  From QmMessages  Where ObjId=:P1"),
                        {QStringLiteral("ItemTypeCk_Type")}, &names)
                == 1) {
                const QStringList captions = names.GetFieldValue(QStringLiteral("ObjCaption")).toString().split(u';');
                const QStringList codes = QStringLiteral("0;11;13;20;21;22;30;31;32").split(u';');
                // Codes and captions are matched by position: type 20 is at index 3, so it shows
                // captions[3]. A code not in the list, or a caption list that is too short, shows
                // the bare number.
                const int pos = codes.indexOf(QString::number(app.RgCkType));
                const QString typeName = pos >= 0 && pos < captions.size() ? captions[pos] : QString::number(app.RgCkType);
                const QString ckText = GetSQLValue(QStringLiteral("Select text From Cktype where Key_=:P1"),
                                                   {app.RgCkbh1}, QStringLiteral("Text"))
                                           .toString();
                main->setWindowTitle(title + QStringLiteral(" [") + typeName + u':' + ckText + u']');
            }
        }
    }

    // 21.
    SetModalResult(QDialog::Accepted);
}
