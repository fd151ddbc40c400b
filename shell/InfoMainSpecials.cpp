// The main window's commands that open no window of the command table's
// kinds: one row per item name, beside the command table.
#include "shell/InfoMainFr.h"

#include "core/QmApplicationFx.h"
#include "core/QmFormClasses.h"
#include "core/QmMessages.h"
#include "core/QmPopupFormFx.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysChangOpDateFr.h"
#include "components/views/SysPublicPictures.h"
#include "core/SysPublicFx.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"
#include "shell/InfoMainCommands.h"
#include "shell/InfoMainRows.h"
#include "shell/SysAboutBoxFr.h"
#include "shell/SysPathfr.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QUrl>

using infomain::openRows;

// One row pairs an item name with its handler. As the struct and the table belong to TInfoMain,
// the handlers can call the window's private members.
struct TInfoMain::TSpecialCommand
{
    const char *Name;
    // A plain function pointer, so a handler can capture nothing: the window and the item name
    // come in as arguments. The name lets one handler body serve several rows.
    void (*Run)(TInfoMain &main, const QString &name);
};

namespace {

// Runs the opener while a placeholder with the item's caption is in force. The placeholder is a
// named local so that it lasts until open() returns; an item that is not found gives an empty
// caption.
void openPlaceholder(TInfoMain &main, const QString &formClass, const QString &item, const std::function<void()> &open)
{
    const QAction *a = main.Item(item);
    const TPlaceholderCaption placeholder(formClass, a ? a->text() : QString());
    open();
}

// The class is passed on by name, so this code needs no header of the form it opens.
void openForm(TInfoMain &main, const QString &item, const char *formClass, int rightType)
{
    openPlaceholder(main, QString::fromLatin1(formClass), item,
                    [&] { MainOpeners().OpenForm(QString::fromLatin1(formClass), QString(), rightType); });
}

// The member card window in one of its modes, once the retail library is in.
void openMemberCards(TInfoMain &main, const QString &item, int mode)
{
    // Only the hook receives the mode. While it is not set, the window is opened by class name
    // like any other form.
    if (ShowKhVipCardsOutHook)
        ShowKhVipCardsOutHook(mode);
    else
        openForm(main, item, "TItem_KhVipCardsOut", 6);
}

void showQQHelp()
{
    // The explanation is shown in a Chinese session only; the chat link below is opened in every
    // language.
    if (MyLocale.Chinese)
        MsgBox(QStringLiteral("@") + GetLangTextFmt(QStringLiteral("QQHelp1"), {MyLocale.AppTitle}) + QStringLiteral("\n\n")
                   + GetLangText(QStringLiteral("QQHelp2")) + u'\n' + GetLangText(QStringLiteral("QQHelp3")) + QStringLiteral("\n\n")
                   + GetLangText(QStringLiteral("QQHelp4")) + QStringLiteral("\n\n") + GetLangText(QStringLiteral("QQHelp5")) + u'\n'
                   + GetLangText(QStringLiteral("QQHelp6")) + QStringLiteral("\n\n") + GetLangText(QStringLiteral("QQHelp7")) + u'\n',
               ui::MB_OK | ui::MB_ICONINFORMATION);
    QUrl url(QStringLiteral("tencent://message/"));
    // Both values go in through one arg() call, so a "%2" inside the first value would not be
    // taken for a placeholder.
    url.setQuery(QStringLiteral("uin=%1&Site=%2&Menu=yes").arg(MyLocale.CorpQQ, MyLocale.CorpHttp));
    QDesktopServices::openUrl(url);
}

void openWebSite(TInfoMain &, const QString &)
{
    // fromUserInput adds a scheme to an address stored without one. With no address set the
    // command does nothing.
    if (!MyLocale.CorpHttp.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(MyLocale.CorpHttp));
}

} // namespace

// Gives a pointer into a static table, valid as long as the program runs, or null for a name
// without a handler. The three site names share one function, and the edit rows pass on their name
// without "NEdit", so "NEditCopy" becomes "Copy".
const TInfoMain::TSpecialCommand *TInfoMain::findSpecial(const QString &name)
{
    using M = TInfoMain;
    static const TSpecialCommand table[] = {
        {"NQmChangeUser", [](M &m, const QString &) { m.NQmChangeUserClick(); }},
        {"Exit1", [](M &m, const QString &) { m.close(); }},
        {"NCloseAppMain", [](M &m, const QString &) { m.close(); }},
        {"NCascade", [](M &m, const QString &) { m.ArrangeWindows(TWindowArrangement::Cascade); }},
        {"NTile", [](M &m, const QString &) { m.ArrangeWindows(TWindowArrangement::TileHorizontal); }},
        {"NTileHorizontal", [](M &m, const QString &) { m.ArrangeWindows(TWindowArrangement::TileHorizontal); }},
        {"NTileVertical", [](M &m, const QString &) { m.ArrangeWindows(TWindowArrangement::TileVertical); }},
        {"NArrange", [](M &m, const QString &) { m.ArrangeWindows(TWindowArrangement::ArrangeIcons); }},
        {"NEditUndo", [](M &m, const QString &n) { m.EditFocused(n.mid(5)); }},
        {"NEditCut", [](M &m, const QString &n) { m.EditFocused(n.mid(5)); }},
        {"NEditCopy", [](M &m, const QString &n) { m.EditFocused(n.mid(5)); }},
        {"NEditPaste", [](M &m, const QString &n) { m.EditFocused(n.mid(5)); }},
        {"NEditSelectAll", [](M &m, const QString &n) { m.EditFocused(n.mid(5)); }},
        {"NCloseWindow",
         [](M &m, const QString &) {
             // Escape that reaches the main window before a pop-up it opened
             // took the activation (a calendar dropped as its date is
             // entered) closes the pop-up: the window under it waits in the
             // pop-up's loop and must outlive it.
             for (QWidget *w : QApplication::topLevelWidgets())
                 if (w->isVisible() && qobject_cast<TQmPopupForm *>(w)) {
                     // Only the first visible pop-up found is hidden. The return keeps the same
                     // command from going on to close the child window beneath it.
                     w->hide();
                     return;
                 }
             // The desktop can be the active child too, but this command leaves it open.
             if (TQmForm *child = m.ActiveChild(); child && child != m.SysPath.data())
                 child->close();
         }},
        // The desktop shows when the program's window steps aside.
        {"NShowDesktop", [](M &m, const QString &) { m.showMinimized(); }},
        {"NAbout", [](M &m, const QString &) { TSysAboutBox::Execute(&m); }},
        // A branded build has no chat line: the about box instead.
        {"NQQHelp",
         [](M &m, const QString &) {
             // The file's presence alone decides, and it is looked for at each click.
             if (QFileInfo::exists(QDir(MyLocale.AppPath).filePath(QStringLiteral("LarkOem.ini"))))
                 TSysAboutBox::Execute(&m);
             else
                 showQQHelp();
         }},
        {"NContents",
         [](M &m, const QString &) {
             m.openDocument(QStringLiteral("LarkHelp.chm"));
             m.openDocument(QStringLiteral("UserManual.doc"));
         }},
        {"NChangList", [](M &m, const QString &) { m.openDocument(QStringLiteral("Changes.txt")); }},
        {"NWebSite", openWebSite},
        {"NBBS", openWebSite},
        {"NIPSite", openWebSite},
        {"NCalc",
         [](M &, const QString &) {
             // startDetached returns false when a program cannot be started, so the names are
             // tried in turn and the first that starts ends the loop.
             for (const char *calc : {"gnome-calculator", "kcalc", "galculator", "xcalc"})
                 if (QProcess::startDetached(QString::fromLatin1(calc)))
                     break;
         }},
        {"NFontSet",
         [](M &m, const QString &) {
             bool ok = false;
             const QFont font = QFontDialog::getFont(&ok, m.font(), &m);
             // Cancelling gives back the initial font with ok set to false, so nothing is applied
             // then.
             if (ok)
                 m.ApplyFont(font);
         }},
        {"NRefreshCache",
         [](M &, const QString &) {
             // The refresh runs inside this handler, so the waiting text has to be set before it
             // and is replaced after it.
             ShowStatusText(QStringLiteral("Refresh Cache Data,Please wait..."));
             infomain::RefreshSharedData();
             ShowStatusText(GetLangText(QStringLiteral("InfoMain_RefreshCache")));
             // The selection and query windows are dropped once the data is new. deleteLater puts
             // the deletion off until control is back in the event loop, so a window whose handler
             // is still running is not destroyed under it.
             for (QWidget *w : QApplication::topLevelWidgets())
                 if (ui::InheritsFromName(w, QStringLiteral("TSelectItem")) || ui::InheritsFromName(w, QStringLiteral("TQmQueryModal")))
                     w->deleteLater();
         }},
        // Goods need a default unit; without one the unit list opens instead.
        {"NItem_Hpdan",
         [](M &m, const QString &n) {
             // Without a server openRows is empty as well, which would look like a missing default
             // unit. The server test comes first so that the goods window opens in that case.
             if (!DefaultRemoteServer || !openRows(QStringLiteral("Select IdenCol From Item_bzdw Where DefaId=1")).isEmpty()) {
                 openForm(m, n, "TItem_Hpdan", 6);
             } else {
                 MsgBox(QStringLiteral("InfoMain2"), ui::MB_OK | ui::MB_ICONINFORMATION);
                 MainOpeners().QmItemByName(QStringLiteral("ITEM_BZDW"), 12);
             }
         }},
        {"NNaviFocus", [](M &m, const QString &) { m.NNaviFocusClick(); }},
        {"NNaviBarcode", [](M &m, const QString &) { m.NNaviBarcodeClick(); }},
        {"NItem_TelAngel",
         [](M &m, const QString &n) {
             // A window already open is brought to the front. Failing that the hook is used if
             // set, and the plain opener comes last.
             if (TQmForm *form = QmApplication->GetForm(FindFormClass(QStringLiteral("TItem_TelAngel")), QString())) {
                 form->show();
                 form->raise();
             } else if (ShowCallerHook) {
                 ShowCallerHook(&m, QString());
             } else {
                 openForm(m, n, "TItem_TelAngel", 0);
             }
         }},
        {"NChangOpDate",
         [](M &m, const QString &) {
             // The main window is the parent, but the unique_ptr deletes the dialog when the
             // handler ends. Otherwise each use would leave one behind until the main window goes.
             const std::unique_ptr<TSysChangOpDate> dialog(CreateForm(new TSysChangOpDate(&m)));
             QDateTimeEdit *picker = dialog->DBDateTimeEditEh1;
             picker->setDisplayFormat(MyLocale.FormatSettings.ShortDateFormat);
             picker->setDateTime(MyLocale.LoginDate);
             // The picker raises an earlier date to this minimum: with a login date of 3 March and
             // a limit of 10 March it shows 10 March. An invalid limit sets no bound.
             if (AccountDateMax.isValid())
                 picker->setMinimumDateTime(AccountDateMax);
             dialog->ShowModal();
         }},
        {"NSysChangePassword",
         [](M &m, const QString &n) {
             // The right is checked before the dialog is looked up, so the check covers both ways
             // of opening it.
             if (!QmApplication->CheckUserPower(QStringLiteral("SysChangePassword"), QStringLiteral("acOpen")))
                 RaiseMsg(QStringLiteral("#QmApp_Hint01"));
             // Opened by class, the dialog asks for the own password, modally.
             const TFormClass *dialog = FindFormClass(QStringLiteral("TSysChangePassword"));
             // Without a registered class, or one with no Meta, the dialog cannot be created here
             // and goes through the general opener instead.
             if (!dialog || !dialog->Meta) {
                 openForm(m, n, "TSysChangePassword", 0);
                 return;
             }
             TQmForm *form = CreateFormOfClass(*dialog, &m);
             // The guard frees the dialog on every way out of the handler, also when ShowModal
             // throws.
             const auto free = qScopeGuard([form] { form->Free(); });
             form->ShowModal();
         }},
        {"NQmSysResExp",
         [](M &, const QString &) { ShowStatusText(infomain::ExportResources()); }},
        {"NViewPicture", [](M &, const QString &) { GetProductPicture(nullptr); }},
        {"NHpInventory",
         [](M &m, const QString &n) {
             openPlaceholder(m, QStringLiteral("TQmQuery"), n,
                             [] { MainOpeners().QmQueryByName(QStringLiteral("vInventoryMx"), 6); });
         }},
        // The member-card window serves the three modes.
        {"NITEM_KhVipCardsOut", [](M &m, const QString &n) { openMemberCards(m, n, 0); }},
        {"NITEM_KHVIPRefill", [](M &m, const QString &n) { openMemberCards(m, n, 1); }},
        {"NKHVipJFAdd", [](M &m, const QString &n) { openMemberCards(m, n, 2); }},
    };
    // The comparison is exact, including case. Should a name be entered twice, the first row wins.
    for (const TSpecialCommand &c : table)
        if (name == QLatin1String(c.Name))
            return &c;
    return nullptr;
}

void TInfoMain::runSpecial(const QString &name)
{
    if (const TSpecialCommand *special = findSpecial(name)) {
        special->Run(*this, name);
        return;
    }
    // A special command of the table without a handler yet tells its caption.
    const TMainCommand *command = FindMainCommand(name);
    // The caption is stored as UTF-8. A name the command table does not know either is shown as it
    // is.
    ShowStatusText(command ? QString::fromUtf8(command->Caption) : name);
}
