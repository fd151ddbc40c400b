// Opening a query window by its data set's name, and the query window
// classes a data set's definition may name.
#include "queries/QmQueryFx.h"

#include "components/edits/DBEditQm.h"
#include "components/grid/DBGridEx.h"
#include "components/grid/DBGridQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmLabelSearch.h"
#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmFormClasses.h"
#include "core/QmPubUtils.h"
#include "core/QmQueryExp.h"
#include "core/QmMessages.h"
#include "core/QmVCLUtils.h"
#include "core/SysPublicFx.h"
#include "queries/SysDBQueryFr.h"
#include "platform/db/FieldHandle.h"
#include "core/QmSession.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

namespace {

// Without the main window's area an MDI child is a window of its own.
bool isMdiVisible(const TQmForm *form)
{
    return form->IsMDIChild() && form->isVisible();
}

// Does nothing for a window that has no MDI area or is already the active one, so callers need not
// test for either.
void bringToFront(TQmForm *form)
{
    if (QMdiSubWindow *sub = form->MdiSubWindow(); sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
        sub->mdiArea()->setActiveSubWindow(sub);
}

// The columns of a query's definition row that are always there.
struct TDefinitionRow
{
    fields::Text DBCaption{"DBCaption"};
    fields::Text DBFormClass{"DBFormClass"};
    fields::Text DBSql{"DBSql"};
    fields::Flag UserNotCanChang{"UserNotCanChang"};
    fields::Text LinkRpt{"LinkRpt"};
    fields::Text LinkRptKeys{"LinkRptKeys"};

    // bindAll gets only the fields tied here; a field added to the struct must join this list too,
    // or it stays unbound.
    auto all() { return std::tie(DBCaption, DBFormClass, DBSql, UserNotCanChang, LinkRpt, LinkRptKeys); }
    void Bind(const db::DataSet &ds) { fields::bindAll(ds, all()); }
};

// Holds the values themselves, because the data set readDefinition takes them from is gone once it
// returns.
struct TQueryDefinition
{
    QString caption;
    QString formClass;
    QString sql;
    bool userNotCanChang = false;
    QString linkRpt;
    QString linkRptKeys;
};

std::optional<TQueryDefinition> readDefinition(const QString &DBName, const TSessionLocale &locale)
{
    QString sql = QStringLiteral("SELECT DBName,DBFormClass,DBSql,DBCaption,");
    // A session that is not Chinese has its own caption column, named by its language number:
    // LangID 3 gives dbCaption3. The column is selected only for such sessions, so the read below
    // must stay behind the same test.
    const QString own = QStringLiteral("dbCaption") + QString::number(locale.LangID);
    if (!locale.Chinese)
        sql += own + u',';
    sql += QStringLiteral("UserNotCanChang,LinkRagObject,LinkRpt,LinkRptKeys FROM QmDBSetInfo Where DBName=:P1");
    TDataSetQm rows(nullptr, QStringLiteral("QmDBSetInfo"));
    if (rows.SQLGet(sql, {db::Variant(DBName)}) == 0)
        return std::nullopt;
    TDefinitionRow row;
    row.Bind(rows);
    TQueryDefinition d;
    if (!locale.Chinese)
        d.caption = rows.GetFieldValue(own).toString();
    if (d.caption.isEmpty())
        d.caption = row.DBCaption.text();
    // Only the text after the first dot is kept, at most 100 characters of it: "12.Sales" becomes
    // "Sales" and "A.B.C" becomes "B.C".
    if (const qsizetype dot = d.caption.indexOf(u'.'); dot >= 0)
        d.caption = d.caption.mid(dot + 1, 100);
    if (locale.ChineseTrad)
        d.caption = ToTraditional(d.caption);
    d.formClass = row.DBFormClass.trimmed();
    d.sql = row.DBSql.text();
    d.userNotCanChang = row.UserNotCanChang.flag();
    d.linkRpt = row.LinkRpt.text();
    d.linkRptKeys = row.LinkRptKeys.text();
    return d;
}

QStringList delimited(const QString &text)
{
    QStringList out;
    // Blank parts are dropped and the others trimmed: " a; ;b " gives "a" and "b".
    for (const QString &s : text.split(u';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty())
            out << s.trimmed();
    return out;
}

// The first run of a window: a caller's conditions, the quick search, the
// run at once, or the condition dialog.
void firstRun(TQmQuery *q, TQmQueryExp *QueryExp, const QString &SearchText)
{
    if (QueryExp) {
        TDataSetQm *rows = q->SqlQmQuery;
        SysDBQueryFillLinkValues(rows->StruFilter(), QueryExp);
        rows->DisableControls();
        // The run must see the condition rows unfiltered. The guard puts back the state found
        // here, not a fixed one, and does so before the controls are enabled again, even when
        // DoExecute throws.
        const bool filtered = rows->StruFilter()->Filtered();
        rows->StruFilter()->setFiltered(false);
        const auto restore = qScopeGuard([rows, filtered] {
            rows->StruFilter()->setFiltered(filtered);
            rows->EnableControls();
        });
        q->QmQueryExp->DoExecute(nullptr);
        if (q->IsMDIChild())
            bringToFront(q);
    } else if (!SearchText.isEmpty()) {
        q->QmLabelSearch->DoExecute(q->QmLabelSearch);
    } else if (q->QueryByDefault || !q->IsMDIChild()) {
        // A window that is not an MDI child runs without asking; an MDI child does so only with
        // QueryByDefault. A hidden MDI child without it is left unrun.
        q->QmQueryExp->DoExecute(nullptr);
    } else if (isMdiVisible(q)) {
        q->QmBtnSearch->click();
    }
}

}  // namespace

// Reuses the window already open under this name, or builds one from its definition row, then
// hands it to firstRun. Null comes back when there is no definition row.
TQmForm *OpenQueryByName(const QString &DBName, TQmQueryExp *QueryExp, int PowerType, const QString &SearchText,
                         const QString &WhereEx)
{
    TQmQuery *q = nullptr;
    for (QWidget *w : ScreenForms())
        if (auto *open = qobject_cast<TQmQuery *>(w);
            open && !open->Destroying() && open->Name().compare(DBName, Qt::CaseInsensitive) == 0) {
            q = open;
            break;
        }
    if (q) {
        // With no conditions from the caller a visible MDI window is only raised: its search text,
        // extra condition and rows stay as they are.
        if (isMdiVisible(q) && !QueryExp) {
            bringToFront(q);
            return q;
        }
        // The same look-up asked again only refreshes. If the search text or the extra condition
        // differs, or the caller brings conditions, control falls through to a new first run in
        // the same window.
        if (!q->IsMDIChild() && q->SqlQmQuery->Active() && !QueryExp
            && q->DBEditSearch->text().compare(SearchText, Qt::CaseInsensitive) == 0
            && q->QueryWhereEx.compare(WhereEx, Qt::CaseInsensitive) == 0) {
            q->QmBtnRefresh->click();
            return q;
        }
    } else {
        const TQmSession &session = AppSession();
        const std::optional<TQueryDefinition> d = readDefinition(DBName, session.Locale);
        if (!d)
            return nullptr;
        QString className = d->formClass;
        // This class name is opened as a plain TQmQuery, just like an empty one.
        if (className.compare(QLatin1String("TQmQueryrRag"), Qt::CaseInsensitive) == 0)
            className.clear();
        // The caption has to be in place before OpenAppForm creates the window; the guard clears
        // it on each way out, so that it cannot reach the next window opened.
        PendingFormCaption = d->caption;
        const auto captionTaken = qScopeGuard([] { PendingFormCaption.clear(); });
        TQmForm *form = className.isEmpty()
                            ? OpenAppForm(FormClassOf<TQmQuery>(), DBName, PowerType, false)
                            : OpenAppForm(className, DBName, PowerType, false);
        // A definition may name a form that is no query window. Such a form, or null, is returned
        // as it is, without search text or conditions.
        q = qobject_cast<TQmQuery *>(form);
        if (!q)
            return form;
        // The definition is applied only to a new window, and before firstRun, which may execute
        // the command at once.
        q->QmQueryExp->QmUserNotCanChang = d->userNotCanChang;
        q->QmQueryExp->QmLinkRpts = delimited(d->linkRpt);
        q->QmQueryExp->QmLinkRptKeys = delimited(d->linkRptKeys);
        q->SqlQmQuery->setCommandSQL(d->sql);
        if (TDBGridEx *gridEx = AppGridEx())
            gridEx->InitGridColumns(q->DBGridQm1);
    }
    // Both values are stored before the run, and the next call compares its own arguments with
    // them to choose between a refresh and a new run.
    q->QueryWhereEx = WhereEx;
    q->DBEditSearch->setText(SearchText);
    firstRun(q, QueryExp, SearchText);
    return q;
}

void InstallQueryOpener()
{
    // The hook takes the extra condition before the search text, OpenQueryByName the other way
    // round. Both are strings, so a mix-up would still compile. An object that is no TQmQueryExp
    // turns into null and counts as no conditions.
    QmQueryOpener = [](const QString &name, QObject *exp, int power, const QString &where, const QString &search) {
        return OpenQueryByName(name, dynamic_cast<TQmQueryExp *>(exp), power, search, where);
    };
}
