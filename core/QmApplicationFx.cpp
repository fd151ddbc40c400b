/*
 * Handles the application's windows, user rights, session snapshot and uncaught errors. OpenForm
 * reuses a window already open under the name, or else checks the right, settles the caption,
 * creates the form and brings it forward, with the Pending globals carrying values for that one
 * opening. Rights are read by a query from CheckUserPowerSQL and a key pattern from
 * CheckUserPowerPattern. The state hangs on QmApplication and QmPower, which
 * QmApplicationInitialize creates; changes to it reach the session only through RenewSession.
 */
#include "core/QmApplicationFx.h"

#include "core/QmAccountOption.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmPubUtilsText.h"
#include "core/QmServerClock.h"
#include "core/QmUserPowers.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/db/ClientDataSet.h"
#include "platform/remote/RemoteValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

TQmApplication *QmApplication = nullptr;
TQmPower *QmPower = nullptr;
// The bill a window should go to once it is in front. It is cleared only when BillGoto reports
// success, so a failed attempt leaves it waiting.
QString PendingBillNo;

namespace {

const QString kServerErrorPrefix = QStringLiteral("An exception was raised on the server:");

// A missing column and an empty dataset both give empty text, so optional columns can be read
// without a check.
QString fieldText(const db::ClientDataSet &ds, const QString &name)
{
    const db::Field *f = ds.FindField(name);
    return f && !ds.IsEmpty() ? f->asString() : QString();
}

QMdiArea *mdiArea()
{
    QWidget *main = ApplicationMainForm();
    return main ? main->findChild<QMdiArea *>() : nullptr;
}

// The keyboard goes into the form: to the widget that had it there, else to
// the first that takes it. A window whose own set-up focused nothing (its
// first editor hidden) would leave the keyboard in the window before it,
// whose next key or focus event brings that window back over this one.
void giveKeyboard(TQmForm *form)
{
    // Focus already inside the form is left alone, so a second pass does not move it from the
    // editor the user is in.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == form || form->isAncestorOf(focus)))
        return;
    QWidget *target = form->focusWidget();
    if (!target || !target->isVisible() || !target->isEnabled()) {
        target = nullptr;
        // The focus chain is a ring, so coming back to the form ends the walk. It can pass through
        // widgets outside the form, hence the ancestor test, and widgets that do not take the Tab
        // key are skipped.
        for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
            if (form->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
    }
    (target ? target : form)->setFocus(Qt::OtherFocusReason);
}

// In front, with the keyboard; once more after the events its opening left
// behind, which may still activate the window that stood in front before.
void comeForward(TQmForm *form)
{
    auto forward = [](TQmForm *f) {
        if (QMdiSubWindow *sub = f->MdiSubWindow()) {
            if (QMdiArea *area = sub->mdiArea(); area && area->activeSubWindow() != sub)
                area->setActiveSubWindow(sub);
            sub->raise();
        }
        giveKeyboard(f);
    };
    forward(form);
    QPointer<TQmForm> later(form);
    // With the form as context, the call is dropped if the form is destroyed first; the test
    // inside covers a form that still exists but is closing or hidden by then.
    QTimer::singleShot(0, form, [later, forward] {
        if (later && !later->Destroying() && later->isVisible())
            forward(later);
    });
}

void bringToFront(TQmForm *form)
{
    if (QMdiSubWindow *sub = form->MdiSubWindow()) {
        // Only a minimized window is restored with showNormal; used on a maximized one it would
        // lose its size.
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        form->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        if (form->isMinimized())
            form->showNormal();
        else
            form->show();
        form->raise();
        form->activateWindow();
    }
    comeForward(form);
}

}  // namespace

TQmApplication::TQmApplication() = default;

// Builds a complete new snapshot and only then swaps the pointer, so a holder of the old session
// keeps a consistent set of values. Call it after changing application, locale or option state
// that the session should show.
void TQmApplication::RenewSession()
{
    auto session = std::make_shared<TQmSession>();
    session->App = *this;
    if (QmPower)
        session->Power = *QmPower;
    TSessionLocale &locale = session->Locale;
    // Only the base part is assigned from the live locale; ClientID is filled separately, and just
    // when SysData exists.
    static_cast<TLocaleBase &>(locale) = MyLocale;
    if (SysData)
        locale.ClientID = QLatin1Char('{') + SysData->ROMessage.GetClientID().toString(QUuid::WithoutBraces).toUpper()
                          + QLatin1Char('}');
    CopyAccountOptions(*session);
    session->Services = m_services.services;
    m_session = std::move(session);
}

void TQmApplication::SetSession(TQmSessionRef session)
{
    // A null session is replaced by the empty one, because AppSession dereferences what it gets
    // without a test.
    m_session = session ? std::move(session) : EmptySession();
}

TQmForm *TQmApplication::OpenForm(const QString &FFormClass, const QString &SFormName, int FPowerType, bool FAutoShow)
{
    const TFormClass *cls = FindFormClass(FFormClass);
    if (!cls) {
        // The caption is meant for this opening alone. Left in place, it would suppress the
        // caption lookup of the next window.
        PendingFormCaption.clear();
        throw ui::Exception(LangStr(QStringLiteral("窗口类 %1 不存在。"), QStringLiteral("The window class %1 does not exist."))
                                .arg(FFormClass));
    }
    return OpenForm(*cls, SFormName, FPowerType, FAutoShow);
}

// Returns the window already open under the name, or the new one. Null means that a modal window
// has been shown, closed and freed, not that opening failed.
TQmForm *TQmApplication::OpenForm(const TFormClass &FFormClass, const QString &SFormName, int FPowerType,
                                  bool FAutoShow)
{
    QString formName = SFormName.trimmed();
    // The default name is the class name without its first letter: "TQmSale" becomes "QmSale".
    if (formName.isEmpty())
        formName = FFormClass.ClassName.mid(1, 99);

    // The search goes by name alone, so that a window of another class holding the same name is
    // found and reported instead of a second one being opened under it.
    if (TQmForm *form = GetForm(nullptr, formName)) {
        if (!FormIsOf(form, FFormClass)) {
            PendingFormCaption.clear();
            RaiseMsgFmt(QStringLiteral("Infomain_Single"), {form->Caption()});
        }
        // A caller that does not want the window shown gets it as it stands, neither raised nor
        // moved to the pending bill.
        if (!FAutoShow)
            return form;
        {
            // The inner block lets painting resume once the window is in front, before BillGoto
            // runs.
            const ui::PaintingSuspended suspend(mdiArea());
            bringToFront(form);
        }
        if (!PendingBillNo.isEmpty() && Services().BillGoto)
            if (QObject *billEvent = ui::FindChildByName(form, QStringLiteral("BillEvent"));
                billEvent && Services().BillGoto(billEvent, PendingBillNo))
                PendingBillNo.clear();
        return form;
    }

    // Type 0 skips the right check, the caption lookup and, further down, the log entry. Type 12
    // checks the right SysUserManger whatever the form is called; other types check the form's own
    // name.
    if (FPowerType != 0) {
        const QString powerName = FPowerType == 12 ? QStringLiteral("SysUserManger") : formName;
        if (!CheckUserPower(powerName, QStringLiteral("acOpen"), false, MyLocale.LoginUserID)) {
            PendingFormCaption.clear();
            if (FPowerType == 12)
                RaiseMsg(QStringLiteral("QmApp_Hint02"));
            RaiseMsg(QStringLiteral("QmApp_Hint01"));
        }
        // Design windows share the right of the user manager but keep the
        // caption of their own module.
        if (PendingFormCaption.isEmpty()
            && FFormClass.ClassName.compare(QLatin1Char('T') + formName, Qt::CaseInsensitive) != 0) {
            // In a non-Chinese language the translated column is read next to Text: LangID 3
            // selects "Text,Text3". An empty translation falls back to Text.
            const QString column = MyLocale.Chinese ? QString() : QStringLiteral("Text") + QString::number(MyLocale.LangID);
            TDataSetQm ds(nullptr, QStringLiteral("SQLModuleCaption"));
            OpenSQL(QStringLiteral("SELECT Text ") + (column.isEmpty() ? QString() : QLatin1Char(',') + column)
                        + QStringLiteral(" FROM QmModule Where '-' + Key_ like :P1"),
                    {CheckUserPowerPattern(formName)}, &ds);
            if (!ds.IsEmpty()) {
                ds.First();
                const QString text = fieldText(ds, QStringLiteral("Text"));
                const QString translated = column.isEmpty() ? QString() : fieldText(ds, column);
                if (!translated.isEmpty())
                    PendingFormCaption = translated;
                else
                    PendingFormCaption = MyLocale.ChineseTrad ? ToTraditional(text) : text;
            }
        }
    }

    // Set before the form is created, so the name is available while its constructor runs.
    PendingFormName = formName;
    TQmForm *form = nullptr;
    {
        const ui::PaintingSuspended suspend(mdiArea());
        form = CreateFormOfClass(FFormClass, ApplicationMainForm());
        if (QMdiSubWindow *sub = form->MdiSubWindow()) {
            form->show();
            sub->showMaximized();
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        } else if (form->IsMDIChild()) {
            // Without the main window's MDI area the child is a window of its own.
            form->show();
        }
    }
    if (form->MdiSubWindow())
        comeForward(form);

    // Logged only after creation, since the caption is taken from the form itself.
    if (FPowerType != 0)
        WriteSysLog(GetLangTextFmt(QStringLiteral("QmApp_Log_OpenForm"), {form->Caption()}), QStringLiteral("OpenForm"),
                    form->Caption());

    // A form that is neither an MDI child, nor stay-on-top, nor an MDI main form is run modally
    // when FAutoShow is set. Without FAutoShow the caller receives it unshown.
    const bool plainWindow = !form->IsMDIChild() && form->FormStyle != fsStayOnTop && form->FormStyle != fsMDIForm;
    if (plainWindow && FAutoShow) {
        try {
            form->ShowModal();
        } catch (...) {
            // An exception out of the modal loop must not leave the form behind, so it is freed
            // here too before the error goes on.
            form->Free();
            throw;
        }
        form->Free();
        return nullptr;
    }
    return form;
}

// With a name, the form's object name must match, and its class as well if one is given. With a
// class alone, only a form bearing the default name is found: TQmSale matches "QmSale" but not a
// TQmSale opened under another name.
TQmForm *TQmApplication::GetForm(const TFormClass *FFormClass, const QString &SFormName) const
{
    for (QWidget *w : ScreenForms()) {
        auto *form = qobject_cast<TQmForm *>(w);
        // A window on its way out is passed over, so that OpenForm creates a new one instead of
        // reviving it.
        if (!form || form->Destroying())
            continue;
        if (FFormClass && !FormIsOf(form, *FFormClass))
            continue;
        if (!SFormName.isEmpty()) {
            if (form->objectName().compare(SFormName, Qt::CaseInsensitive) == 0)
                return form;
        } else if (FFormClass
                   && FFormClass->ClassName.compare(QLatin1Char('T') + form->objectName(), Qt::CaseInsensitive) == 0) {
            return form;
        }
    }
    return nullptr;
}

QString CheckUserPowerPattern(const QString &PowerName)
{
    QString literal;
    for (const QChar c : PowerName) {
        // These characters are wildcards in LIKE and PatIndex; in brackets they stand for
        // themselves. "Qm_Sale" gives "%-[0-9][0-9][0-9][A-Z]Qm[_]Sale-", which does not match a
        // key with "QmXSale".
        if (c == u'_' || c == u'%' || c == u'[')
            literal += u'[' + QString(c) + u']';
        else
            literal += c;
    }
    // The whole last level of the key: its order number and kind letter,
    // then the name, so that a module whose name merely ends the same way
    // ("HPTYPE" in "QyCfPaySumHptype") is another module.
    return QStringLiteral("%-[0-9][0-9][0-9][A-Z]") + literal + QLatin1Char('-');
}

// The text expects two parameters in this order: the user as P1 and the pattern from
// CheckUserPowerPattern as P2. An empty PowerType reads all rights of the module, with their
// PowerID, in one query; a given one restricts the rows to that right.
QString CheckUserPowerSQL(const QString &PowerType, const QString &AccountVersion, const QString &AccountDataBase,
                          bool isOnline)
{
    // Versions are compared as text, which gives date order only because they are written year
    // first with leading zeros.
    static const QString kV20180710 = QStringLiteral("2018-07-10");
    static const QString kV20170410 = QStringLiteral("2017-04-10");
    QString select = QStringLiteral("SELECT ");
    // The key is read with a "-" before it so that its first level, too, is
    // a level the pattern can start at.
    QString where = QStringLiteral("UserID=:P1 and PatIndex(:P2, '-' + ModuleKey_)>0");
    if (PowerType.isEmpty()) {
        // Before this version the first two characters of the stored PowerID are cut off, so
        // "xxacOpen" is returned as "acOpen" and callers can look for the same names in either
        // case.
        if (AccountVersion < kV20180710)
            select += QStringLiteral("Substring(PowerID,3,100) as ");
        select += QStringLiteral("PowerID,");
    } else if (AccountVersion > kV20180710) {
        where += QStringLiteral(" and ") + QStringLiteral("PowerID=") + SQLQuote(PowerType);
    } else {
        where += QStringLiteral(" and ") + QStringLiteral("PowerID like ") + SQLQuote(QLatin1Char('%') + PowerType);
    }
    // The column is selected for later versions only, so a reader of the rows must be ready for it
    // to be absent.
    if (AccountVersion > kV20170410)
        select += QStringLiteral("UserPower.PowerReadOnlyMx,");
    // A database name is an identifier, never a way out of the brackets.
    QString database = AccountDataBase;
    // Doubling the closing bracket keeps it inside the identifier: a]b becomes [a]]b].
    database.replace(QLatin1Char(']'), QLatin1String("]]"));
    QString sql = select + QStringLiteral("UserPower.IsChecked FROM [") + database
                  + QStringLiteral("].dbo.UserPower UserPower") + QStringLiteral("\r\n") + QStringLiteral(" WHERE ")
                  + where;
    // The offline query calls the function mid. The replacement ignores case because the text
    // above spells it "Substring".
    if (!isOnline)
        sql.replace(QStringLiteral("SubString"), QStringLiteral("mid"), Qt::CaseInsensitive);
    return sql;
}

// An empty UserID means the user logged in according to the locale passed in. The values follow
// the order of P1 and P2 in the query.
int ReadUserPowers(const TLocaleBase &Locale, const QString &PowerName, const QString &PowerType, db::DataSet &Rows,
                   const QString &UserID)
{
    const QString sql = CheckUserPowerSQL(PowerType, Locale.AccountVersion, Locale.AccountDataBase, Locale.isOnline);
    return OpenSQL(sql, {UserID.isEmpty() ? Locale.LoginUserID : UserID, CheckUserPowerPattern(PowerName)}, &Rows);
}

int ReadUserPowers(const QString &PowerName, const QString &PowerType, db::DataSet &Rows, const QString &UserID)
{
    // This form reads the live locale; the one above lets a caller work from a locale of its own,
    // such as a session's.
    return ReadUserPowers(MyLocale, PowerName, PowerType, Rows, UserID);
}

bool TQmApplication::CheckUserPower(const QString &PowerName, const QString &PowerType, bool AutoShowErr,
                                    const QString &SUserID)
{
    return UserHasPower(PowerName, PowerType, AutoShowErr, SUserID);
}

// No row counts as no right. If several rows come back, the first one decides, and the message
// appears only when AutoShowErr is set.
bool UserHasPower(const QString &PowerName, const QString &PowerType, bool AutoShowErr, const QString &UserID)
{
    TDataSetQm ds(nullptr, QStringLiteral("SQLUserPowers"));
    ReadUserPowers(PowerName, PowerType, ds, UserID);
    bool result = false;
    if (!ds.IsEmpty()) {
        ds.First();
        if (const db::Field *f = ds.FindField(QStringLiteral("IsChecked")))
            result = f->asBoolean();
    }
    if (!result && AutoShowErr)
        MsgBox(QStringLiteral("你没有权限使用此功能，请与系统管理员联系！"), ui::MB_ICONERROR);
    return result;
}

// The live locale, not the session's snapshot: the clock follows a change of
// the online state at once.
QDateTime TQmApplication::GetServerTime(bool vIsTime)
{
    return ServerTime(MyLocale.isOnline, vIsTime);
}

// Reads the scale settings shared by all machines from a single POSPC row. Any count other than
// one leaves the present values untouched. The session does not see the new values until it is
// renewed, as ReloadScaleOption does.
void TQmApplication::GetScaleOption()
{
    TDataSetQm ds(nullptr, QStringLiteral("SQLScaleOption"));
    const int count = OpenSQL(QStringLiteral("SELECT IsUseBalance, BalanceLeft2, BalanceBarcodeLength, BalanceFType FROM "
                                             "POSPC WHERE PSNAME =:P1"),
                              {QStringLiteral("ALLMACHINESET")}, &ds);
    if (count != 1)
        return;
    ds.First();
    PiScaleUse = ds.FieldByName(QStringLiteral("IsUseBalance")).asBoolean();
    PiScaleBarType = ds.FieldByName(QStringLiteral("BalanceFType")).asInteger();
    PiScaleLeft2 = ds.FieldByName(QStringLiteral("BalanceLeft2")).asString();
    PiScaleBarLen = ds.FieldByName(QStringLiteral("BalanceBarcodeLength")).asInteger();
}

// Appends a copy of each item to ToPopup, and triggering the copy triggers the original.
// Visibility and check state are copied once and do not follow later changes, so the copies have
// to be made afresh to reflect them.
void TQmApplication::QmMenuJoinPopupItem(QMenu *FromPopup, QMenu *ToPopup)
{
    if (!FromPopup || !ToPopup)
        return;
    int n = 0;
    const QList<QAction *> items = FromPopup->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction *source = items.at(i);
        // The new actions belong to the target menu's parent when it has one, so they can outlive
        // the menu itself.
        auto *item = new QAction(ToPopup->parent() ? ToPopup->parent() : ToPopup);
        // The object name uses the position among all items, while the visible number skips
        // separators: Copy, a separator and Paste become "&1.Copy", a separator and "&2.Paste",
        // the last one named USER2.
        item->setObjectName(QStringLiteral("USER") + QString::number(i));
        item->setVisible(source->isVisible());
        item->setCheckable(source->isCheckable());
        item->setChecked(source->isChecked());
        if (source->isSeparator() || source->text() == QLatin1String("-")) {
            item->setSeparator(true);
        } else {
            item->setText(QLatin1Char('&') + QString::number(++n) + QLatin1Char('.') + source->text());
            QObject::connect(item, &QAction::triggered, source, &QAction::trigger);
        }
        ToPopup->addAction(item);
    }
    const QList<QAction *> joined = ToPopup->actions();
    // One separator left at the end of the joined menu is removed, even if it came from ToPopup's
    // own items.
    if (!joined.isEmpty() && joined.last()->isSeparator()) {
        QAction *last = joined.last();
        ToPopup->removeAction(last);
        delete last;
    }
}

// Returns the text for the user and, through detail, the class name with the unshortened message.
// The pointer must hold an exception, since rethrowing an empty one is undefined.
QString ApplicationExceptionText(const std::exception_ptr &error, QString *detail)
{
    QString className = QStringLiteral("Exception");
    QString message;
    bool outOfRange = false;
    try {
        // Rethrowing is how the concrete type behind an exception_ptr is reached; the catch
        // clauses then sort it.
        std::rethrow_exception(error);
    } catch (const remote::Error &e) {
        className = e.className();
        message = e.message();
    } catch (const db::DataSetError &e) {
        className = QStringLiteral("EDatabaseError");
        message = e.message();
        outOfRange = message.contains(QLatin1String("valid BCD value"));
    } catch (const ui::Exception &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    // Filled before the text is shortened or replaced, so the detail keeps the original wording.
    if (detail)
        *detail = className + QStringLiteral("\r\n") + message;

    QString text = message;
    if (text.startsWith(kServerErrorPrefix, Qt::CaseInsensitive))
        text = text.mid(kServerErrorPrefix.size() + 1);
    // A number that does not fit its field is reported in the user's language in place of the
    // database wording.
    if (outOfRange)
        text = GetLangText(QStringLiteral("QmApp_NUM_OUT_OF_RANGE")) + QStringLiteral("\r\n");
    return text;
}

void TQmApplication::ApplicationEventsException(const std::exception_ptr &error)
{
    QString detail;
    const QString text = ApplicationExceptionText(error, &detail);
    // Detail text that is already waiting is kept rather than overwritten with the general one.
    if (MsgBoxDetailText.isEmpty())
        MsgBoxDetailText = detail;
    MsgBox(text, ui::MB_ICONERROR);
}

bool AppRunning()
{
    return QmApplication != nullptr;
}

TQmForm *OpenAppForm(const QString &formClass, const QString &formName, int powerType, bool autoShow)
{
    return QmApplication ? QmApplication->OpenForm(formClass, formName, powerType, autoShow) : nullptr;
}

// Before the application object exists, or after it is gone, the plain exception box is used so
// the error is still seen.
void ShowApplicationException(const std::exception_ptr &error)
{
    if (QmApplication)
        QmApplication->ApplicationEventsException(error);
    else
        ui::showExceptionBox(error);
}

TQmForm *OpenAppForm(const TFormClass &formClass, const QString &formName, int powerType, bool autoShow)
{
    return QmApplication ? QmApplication->OpenForm(formClass, formName, powerType, autoShow) : nullptr;
}

TQmForm *FindAppForm(const TFormClass *formClass, const QString &formName)
{
    return QmApplication ? QmApplication->GetForm(formClass, formName) : nullptr;
}

void SetDefaultWarehouse(const QString &ckbh)
{
    if (!QmApplication)
        return;
    // The field alone would not reach the session, which holds a copy; hence the renewal that
    // follows.
    QmApplication->QmDeCkbh = ckbh;
    QmApplication->RenewSession();
}

TQmEvent *AppEvents()
{
    return QmApplication ? QmApplication->Event : nullptr;
}

TDBGridEx *AppGridEx()
{
    return QmApplication ? QmApplication->GridEx : nullptr;
}

// The reference points into the current snapshot, which RenewSession replaces and may thereby
// destroy. Do not keep it across a call that can renew the session.
const TQmSession &AppSession()
{
    return QmApplication ? *QmApplication->Session() : *EmptySession();
}

void ReloadScaleOption()
{
    if (!QmApplication)
        return;
    QmApplication->GetScaleOption();
    QmApplication->RenewSession();
}

void TQmApplication::ApplicationEventsSettingChange()
{
    InitFormatSettings();
}

void TQmApplication::ApplicationEventsActivate()
{
    // With a main form there is nothing to do; without one, as before it is created, the active
    // window is raised instead.
    if (ApplicationMainForm())
        return;
    if (QWidget *active = QApplication::activeWindow())
        active->raise();
}

// May be called repeatedly: each object is created only while its pointer is null. The hooks wait
// for an Application instance, so a call made before there is one leaves them to a later call.
void QmApplicationInitialize()
{
    if (!QmApplication)
        QmApplication = new TQmApplication;
    if (!QmPower)
        QmPower = new TQmPower;
    // Keeps the handlers from being connected twice, also after a Finalize and a new Initialize.
    // Both handlers test QmApplication when they run, so they can stay connected while it is null.
    static bool hooked = false;
    if (ui::Application *app = ui::Application::instance(); app && !hooked) {
        hooked = true;
        app->setExceptionHandler([](const std::exception_ptr &error) {
            ShowApplicationException(error);
        });
        QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && QmApplication)
                QmApplication->ApplicationEventsActivate();
        });
    }
}

// Resetting the pointers matters as much as deleting: the free functions test QmApplication for
// null, and a later Initialize creates new objects only then.
void QmApplicationFinalize()
{
    delete QmApplication;
    QmApplication = nullptr;
    delete QmPower;
    QmPower = nullptr;
}

// Looks up one right in rows already read, so several rights can be tested after one query. The
// rows must include PowerID, the name is matched without regard to case, and a right without a row
// counts as not granted. A hit moves the cursor of Rows.
bool TQmApplication::PowerRowChecked(db::DataSet &Rows, const QString &Power)
{
    db::LocateOptions nocase;
    nocase.caseInsensitive = true;
    if (!Rows.Locate(QStringLiteral("PowerID"), db::Variant(Power), nocase))
        return false;
    const db::Field *f = Rows.FindField(QStringLiteral("IsChecked"));
    // A bit column or the text '1', as the account set's version stores it.
    return f && (f->asString().trimmed() == QLatin1String("1") || f->asBoolean());
}
