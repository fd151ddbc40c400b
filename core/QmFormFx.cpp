#include "core/QmFormFx.h"

#include "core/QmApplicationFx.h"
#include "core/QmDataSetFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "core/QmVCLUtils.h"
#include "core/SysDataFx.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>

QString PendingFormName;
QString PendingFormCaption;

namespace {

// A caption's text in simplified Chinese, the language every translation
// starts from. It is remembered at the first translation and whenever the
// program has put a text of its own since, so that a switch from English back
// to Chinese (or on to traditional) never leaves an earlier language behind.
QString captionSource(QObject *c, const char *sourceKey, const char *setKey, const QString &current, int textLang)
{
    const QVariant source = c->property(sourceKey);
    if (source.isValid() && c->property(setKey).toString() == current)
        return source.toString();
    const QString text = textLang == TraditionalLangID ? ToSimplified(current) : current;
    c->setProperty(sourceKey, text);
    return text;
}

// The caption in Lang: the traditional mapping of the source, or the
// translated row (Translated, empty when none) and else the source.
QString captionIn(int lang, const QString &source, const QString &translated)
{
    if (lang == TraditionalLangID)
        return ToTraditional(source);
    if (lang == 2052 || translated.isEmpty())
        return source;
    return translated;
}

TMDITabsLink g_tabs;
TDataSetBinder g_binder;
TQmBtnFactory g_btnFactory;
std::unique_ptr<db::ClientDataSet> g_formDataCache;
bool g_formDataCacheLoaded = false;

QMdiArea *mainMdiArea()
{
    QWidget *main = ApplicationMainForm();
    return main ? main->findChild<QMdiArea *>() : nullptr;
}

// The caption texts of one form class in one language, by component name.
struct TCaptionRows
{
    bool loaded = false;
    QHash<QString, QString> captions;
    QString formCaption;
    QString formCaption2052;
};

QString rowText(const db::DataSet &ds, const db::Bookmark &bm, int field)
{
    if (field < 0)
        return {};
    const db::Variant &v = ds.valueAt(bm, field);
    return v.isNull() ? QString() : v.toString();
}

// A language without a caption column of its own (3076, 4100) reads the
// simplified one rather than failing on a missing field.
TCaptionRows captionRows(const db::ClientDataSet &ds, const QString &formClass, int langId)
{
    TCaptionRows r;
    r.loaded = true;
    if (!ds.Active())
        return r;
    auto indexOf = [&ds](const QString &name) {
        const db::Field *f = ds.FindField(name);
        return f ? f->index() : -1;
    };
    const int classField = indexOf(QStringLiteral("FormClass"));
    const int nameField = indexOf(QStringLiteral("ObjName"));
    const int simpField = indexOf(QStringLiteral("ObjC2052"));
    int langField = indexOf(QStringLiteral("ObjC") + QString::number(langId));
    if (langField < 0)
        langField = simpField;
    if (classField < 0 || nameField < 0)
        return r;
    for (int pos = 0; pos < ds.RecordCount(); ++pos) {
        const db::Bookmark bm = ds.BookmarkAt(pos);
        if (rowText(ds, bm, classField).compare(formClass, Qt::CaseInsensitive) != 0)
            continue;
        const QString name = rowText(ds, bm, nameField).toUpper();
        if (r.captions.contains(name))
            continue;
        r.captions.insert(name, rowText(ds, bm, langField));
        if (name == QLatin1String("CAPTION")) {
            r.formCaption = rowText(ds, bm, langField);
            r.formCaption2052 = rowText(ds, bm, simpField);
        }
    }
    return r;
}

bool isVisualComponent(const QObject *c)
{
    return c->isWidgetType() || qobject_cast<const QAction *>(c) || qobject_cast<const QMenu *>(c);
}

// A component's own font follows the form's family and is never smaller.
void alignFont(QWidget *w, const QFont &formFont)
{
    if (!w->testAttribute(Qt::WA_SetFont))
        return;
    QFont f = w->font();
    const double size = f.pointSizeF();
    if (size > 0 && size < 14)
        f.setFamily(formFont.family());
    if (size > 0 && formFont.pointSizeF() > 0 && size < formFont.pointSizeF())
        f.setPointSizeF(formFont.pointSizeF());
    w->setFont(f);
}

bool visualStyleActive()
{
    const QStyle *style = QApplication::style();
    return style && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

// The per-class touches of the pass: grid edits, labels and buttons.
bool hasAccelerator(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i)
        if (caption.at(i) == QLatin1Char('&')) {
            if (caption.at(i + 1) != QLatin1Char('&'))
                return true;
            ++i;
        }
    return false;
}

// The first widget of a layout item, depth first.
QWidget *firstWidget(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    if (QWidget *w = item->widget())
        return w;
    if (QLayout *l = item->layout())
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = firstWidget(l->itemAt(i)))
                return w;
    return nullptr;
}

// The control after a label in the layout that holds it (searched from
// `layout` down); nullptr when none follows.
QWidget *followingControl(QLayout *layout, QWidget *label)
{
    if (!layout)
        return nullptr;
    if (const int at = layout->indexOf(label); at >= 0) {
        for (int i = at + 1; i < layout->count(); ++i)
            if (QWidget *w = firstWidget(layout->itemAt(i)); w && !qobject_cast<QLabel *>(w))
                return w;
        return nullptr;
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *w = followingControl(layout->itemAt(i)->layout(), label))
            return w;
    return nullptr;
}

// A caption with an accelerator ("客户&G") names the control beside it:
// the label takes it as its buddy, so the accelerator shows underlined and
// moves the focus there. A label with nothing to follow shows its caption
// without the "&".
void bindLabelAccelerator(QLabel *label)
{
    if (label->buddy())
        return;
    const QString caption = ui::Caption(label);
    if (!hasAccelerator(caption))
        return;
    if (QWidget *parent = label->parentWidget())
        if (QWidget *next = followingControl(parent->layout(), label))
            label->setBuddy(next);
    ui::SetCaption(label, caption);
}

void adjustComponent(QObject *c)
{
    auto *w = qobject_cast<QWidget *>(c);
    if (!w)
        return;
    if (ui::InheritsFromName(c, QStringLiteral("TCustomDBEditEh"))) {
        const QVariant readOnly = c->property("ReadOnly");
        if (readOnly.isValid())
            w->setFocusPolicy(readOnly.toBool() ? Qt::NoFocus : Qt::StrongFocus);
        if (w->parentWidget() && ui::ClassNameOf(w->parentWidget()).compare(QLatin1String("TQMPanelBill"), Qt::CaseInsensitive) == 0)
            c->setProperty("BorderStyleEx", QStringLiteral("bsLine"));
    }
    if (ui::InheritsFromName(c, QStringLiteral("TQmLabel")))
        QMetaObject::invokeMethod(c, "AdjustFocusControl", Qt::DirectConnection);
    if (auto *label = qobject_cast<QLabel *>(w))
        bindLabelAccelerator(label);
    if (ui::ClassNameOf(c) == QLatin1String("TQmBtn")) {
        if (w->height() < 27)
            w->resize(w->width(), 27);
        else if (w->height() == 30 && visualStyleActive())
            w->resize(w->width(), 32);
    }
}

// While a window comes up or goes away as a whole, two kinds of notices are
// not passed on. The windows a modal one blocks or sets free hear it
// themselves; their controls, which only hand it down, do not (a till holds
// hundreds, for every receipt). And a header that hides with its window
// lays its view out for a size nobody sees, then again as it shows with the
// room it already has; one whose view took its room away meanwhile (it was
// hidden on its own) is told as it shows.
class TWholeWindowTurn : public QObject
{
    // The headers hidden with their window, until it shows them again. A
    // header freed meanwhile is not taken for another at its address.
    static QHash<const QObject *, QPointer<QHeaderView>> &hiddenWithWindow()
    {
        static QHash<const QObject *, QPointer<QHeaderView>> headers;
        return headers;
    }

public:
    explicit TWholeWindowTurn(QWidget *window) : m_window(window) { qApp->installEventFilter(this); }
    ~TWholeWindowTurn() override { qApp->removeEventFilter(this); }
    TWholeWindowTurn(const TWholeWindowTurn &) = delete;
    TWholeWindowTurn &operator=(const TWholeWindowTurn &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::WindowBlocked:
        case QEvent::WindowUnblocked:
            return watched->isWidgetType() && !static_cast<QWidget *>(watched)->isWindow();
        case QEvent::Hide:
        case QEvent::Show: {
            auto *header = qobject_cast<QHeaderView *>(watched->parent());
            if (!header || header->viewport() != watched || !m_window->isAncestorOf(header))
                return false;
            auto &hidden = hiddenWithWindow();
            if (event->type() == QEvent::Hide) {
                // The windows freed while hidden leave their headers' places.
                if (hidden.size() >= 64)
                    hidden.removeIf([](const auto &entry) { return entry.value().isNull(); });
                hidden.insert(header, header);
                return true;
            }
            const auto was = hidden.constFind(header);
            if (was == hidden.cend())
                return false;
            const bool same = was.value() == header;
            hidden.erase(was);
            return same && !header->size().isEmpty();
        }
        default:
            return false;
        }
    }

private:
    QWidget *m_window;
};

}  // namespace

void SetMDITabsLink(TMDITabsLink link)
{
    g_tabs = std::move(link);
}

const TMDITabsLink &MDITabsLink()
{
    return g_tabs;
}

void SetFormDataSetBinder(TDataSetBinder binder)
{
    g_binder = std::move(binder);
}

db::ClientDataSet &FormDataCache()
{
    if (!g_formDataCache)
        g_formDataCache = std::make_unique<db::ClientDataSet>();
    if (!g_formDataCacheLoaded) {
        g_formDataCacheLoaded = true;
        // A missing file is the caller's error: it reaches the code that creates the form.
        g_formDataCache->LoadFromFile(MyLocale.AppPath + QStringLiteral("Resource/QmFormData.cds"));
    }
    return *g_formDataCache;
}

void ResetFormDataCache()
{
    g_formDataCache.reset();
    g_formDataCacheLoaded = false;
}

bool HasParentNamed(const QWidget *control, const QString &parentName)
{
    for (const QWidget *p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p->objectName().compare(parentName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void SetQmBtnFactory(TQmBtnFactory factory)
{
    g_btnFactory = std::move(factory);
}

QPushButton *NewQmBtn(QWidget *parent, const QString &name, const QString &caption, int modalResult)
{
    QPushButton *button = g_btnFactory ? g_btnFactory(parent, modalResult) : nullptr;
    if (!button) {
        button = new QPushButton(parent);
        if (modalResult != 0)
            QObject::connect(button, &QPushButton::clicked, button, [button, modalResult] {
                if (auto *dialog = qobject_cast<QDialog *>(button->window()))
                    dialog->done(modalResult);
            });
    }
    button->setObjectName(name);
    ui::SetCaption(button, caption);
    return button;
}

// ---- TQmForm ----

TQmForm::TQmForm(QWidget *owner) : QDialog(owner), QmEvent(new TQmFormEvent(this))
{
    QmEvent->setObjectName(QStringLiteral("QmEvent"));
    resize(587, 334);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(9);
    setFont(f);
}

TQmForm::~TQmForm()
{
    m_inDestructor = true;
    fireDestroy();
}

const TQmSession &TQmForm::Session() const
{
    return QmApplication ? *QmApplication->Session() : *EmptySession();
}

TQmServices &TQmForm::Services() const
{
    if (const std::shared_ptr<TQmServices> &services = Session().Services)
        return *services;
    // Before the first snapshot the application's own; without an
    // application (tools, tests of a lone window) nothing is installed.
    static TQmServices none;
    return QmApplication ? QmApplication->Services() : none;
}

QString TQmForm::ClassName() const
{
    return ui::ClassNameOf(this);
}

bool TQmForm::InheritsFrom(const QString &className) const
{
    return ui::InheritsFromName(this, className);
}

QMdiSubWindow *TQmForm::MdiSubWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

void TQmForm::SetCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TQmForm::SetModalResult(int result)
{
    if (isVisible() && result != 0)
        done(result);
    else
        setResult(result);
}

int TQmForm::ShowModal()
{
    setResult(0);
    return exec();
}

int TQmForm::exec()
{
    // A form freed during its run (the rules of a parent, a lost session)
    // is not touched again.
    const QPointer<TQmForm> guard(this);
    struct Run
    {
        const QPointer<TQmForm> &form;
        bool outer;
        ~Run()
        {
            if (form)
                form->m_modalRun = outer;
        }
    } run{guard, m_modalRun};
    m_modalRun = true;
    m_closed = false;
    m_freeAfterRun = false;
    const int r = QDialog::exec();
    if (guard && m_freeAfterRun) {
        m_freeAfterRun = false;
        // Freed only now, so that its FormDestroy never runs under the
        // run's own loop and the caller still reads the result.
        Free();
    }
    return r;
}

bool TQmForm::closeRun(int result)
{
    const int before = this->result();
    setResult(result);
    TCloseAction action = caHide;
    try {
        const QScopedValueRollback inRules(m_inCloseRules, true);
        FormClose(this, action);
    } catch (...) {
        setResult(before);
        throw;
    }
    switch (action) {
    case caNone:
        setResult(before);
        return false;
    case caMinimize:
        setResult(before);
        showMinimized();
        return false;
    case caFree:
        m_freeAfterRun = true;
        break;
    case caHide:
        break;
    }
    // A modal run's rules are not asked again until the form shows again;
    // a window of its own is asked at each close, as it always was.
    m_closed = m_modalRun;
    return true;
}

// Escape and the window's close box end a modal run with Cancel, as the
// buttons do, not with QDialog's 0.
void TQmForm::reject()
{
    done(ui::mrCancel);
}

void TQmForm::Initialize()
{
    if (m_created)
        return;
    m_created = true;
    if (IsMDIChild() && !MdiSubWindow())
        if (QMdiArea *area = mainMdiArea()) {
            QMdiSubWindow *sub = area->addSubWindow(this);
            // Each window's close item answers Ctrl+F4; answered in every
            // window at once, the key was ambiguous and closed none as soon
            // as two were open. Only the window that has the keyboard takes it.
            for (QAction *a : sub->actions())
                a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Hidden until the opener shows it maximized.
            sub->hide();
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
                if (w && w == MdiSubWindow())
                    FormActivate(this);
            });
        }
    switch (BorderStyle) {
    case bsDialog:
    case bsSingle:
    case bsToolWindow:
        setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
        break;
    default:
        break;
    }
    if (FormStyle == fsStayOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    SetupUi();
    DoCreate();
}

void TQmForm::DoCreate()
{
    struct ClearPending
    {
        ~ClearPending()
        {
            PendingFormName.clear();
            PendingFormCaption.clear();
        }
    } clearPending;

    if (!PendingFormName.isEmpty()) {
        setObjectName(PendingFormName);
        PendingFormName.clear();
    }

    QWidget *main = ApplicationMainForm();
    if (main && main != this) {
        if (BorderStyle == bsDialog && Position == poDefaultPosOnly)
            move(main->geometry().center() - rect().center());
        else if (IsMDIChild()) {
            QMdiArea *area = mainMdiArea();
            const int clientHeight = area ? area->viewport()->height() : main->height();
            if (height() + 100 < clientHeight)
                resize(width(), height() + 100);
        }
    }

    if (font().pointSizeF() > 0 && font().pointSizeF() < 12)
        setFont(QFont());
    FormLangID = 2052;
    try {
        SetControlFont(this);
    } catch (...) {
        FormLangID = quint16(MyLocale.LangID);
        throw;
    }
    FormLangID = quint16(MyLocale.LangID);

    if (!PendingFormCaption.isEmpty())
        SetCaption(PendingFormCaption);

    FormCreate(this);

    if (IsMDIChild() && g_tabs)
        g_tabs.MDIChildCreated(this);
}

void TQmForm::SetControlFont(QWidget *Sender)
{
    if (!Sender)
        return;
    const int lang = MyLocale.LangID;
    const QString className = ui::ClassNameOf(Sender);
    std::unique_ptr<db::ClientDataSet> fetched;
    TCaptionRows rows;

    // The form's own caption.
    if (!(lang == 2052 && FormLangID == 2052)) {
        const QString title = captionSource(Sender, "qmTitleSource", "qmTitleSet", Sender->windowTitle(), FormLangID);
        QString translated;
        if (lang != TraditionalLangID && lang != 2052) {
            const bool fromServer = MyLocale.LoginUserID.compare(QLatin1String("console"), Qt::CaseInsensitive) != 0
                                    && SysData && SysData->RODataSnapConnection.Channel() && DefaultRemoteServer
                                    // Connected to a server but not yet logged in to an
                                    // account set, there is no caption table to ask.
                                    && !MyLocale.AccountDataBase.isEmpty();
            if (fromServer) {
                fetched = std::make_unique<TDataSetQm>();
                OpenSQL(QStringLiteral("SELECT * From QmFormData Where FormClass=:P1"), {className}, fetched.get());
                rows = captionRows(*fetched, className, lang);
            } else {
                rows = captionRows(FormDataCache(), className, lang);
            }
            if (Sender->objectName().compare(QLatin1String("InfoMain"), Qt::CaseInsensitive) != 0
                && rows.captions.contains(QStringLiteral("CAPTION")))
                translated = rows.formCaption.isEmpty() ? rows.formCaption2052 : rows.formCaption;
        }
        const QString text = captionIn(lang, title, translated);
        if (!text.isEmpty())
            Sender->setWindowTitle(text);
        Sender->setProperty("qmTitleSet", Sender->windowTitle());
    }

    const QFont formFont = font();
    const bool translate = lang != 2052 || FormLangID != 2052;
    const QList<QObject *> components = Sender->findChildren<QObject *>();
    for (QObject *c : components) {
        const QString name = c->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        if (g_binder && g_binder(c))
            continue;
        if (!isVisualComponent(c))
            continue;
        if (auto *w = qobject_cast<QWidget *>(c))
            alignFont(w, formFont);
        if (translate && ui::HasCaption(c) && !(c->isWidgetType() && static_cast<QWidget *>(c)->isWindow())) {
            const QString source = captionSource(c, "qmCaptionSource", "qmCaptionSet", ui::Caption(c), FormLangID);
            QString translated = MessageList.Value(QLatin1Char('#') + name);
            if (translated.isEmpty())
                translated = rows.captions.value(name.toUpper());
            const QString text = captionIn(lang, source, translated);
            if (!text.isEmpty())
                ui::SetCaption(c, text);
            c->setProperty("qmCaptionSet", ui::Caption(c));
        }
        adjustComponent(c);
    }

    FormLangID = quint16(lang);
    if (QmEvent->QmSetFormFaceAfter)
        QmEvent->QmSetFormFaceAfter(this);
}

void TQmForm::FormCreate(QObject *)
{
    if (IsMDIChild() || BorderStyle != bsSizeable)
        return;
    const QSize saved = LoadFormSize(this);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1024, 768);
    if (saved.width() > 100 && saved.width() < screenSize.width() + 12)
        resize(saved.width(), height());
    else if (width() > screenSize.width())
        resize(screenSize.width(), height());
    if (saved.height() >= 1 && saved.height() < screenSize.height())
        resize(width(), saved.height());
    else if (height() > screenSize.height())
        resize(width(), screenSize.height());
}

void TQmForm::FormShow(QObject *) {}

void TQmForm::FormActivate(QObject *)
{
    if (!IsMDIChild() || !g_tabs.MDIChildActivated)
        return;
    QMdiSubWindow *sub = MdiSubWindow();
    if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub)
        g_tabs.MDIChildActivated();
}

void TQmForm::FormClose(QObject *, TCloseAction &Action)
{
    if (!IsMDIChild())
        return;
    Action = objectName().compare(QLatin1String("SYSPATH"), Qt::CaseInsensitive) == 0 ? caMinimize : caFree;
}

void TQmForm::FormDestroy(QObject *)
{
    if (IsMDIChild() && g_tabs.MDIChildDestroyed)
        g_tabs.MDIChildDestroyed(this);
}

void TQmForm::fireDestroy()
{
    if (m_destroyFired || !m_created)
        return;
    m_destroyFired = true;
    // Inside the destructor only the base handler is left to run.
    if (m_inDestructor)
        TQmForm::FormDestroy(this);
    else
        FormDestroy(this);
}

void TQmForm::Free()
{
    fireDestroy();
    if (QMdiSubWindow *sub = MdiSubWindow())
        sub->deleteLater();
    else
        deleteLater();
}

void TQmForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_closed = false;
    {
        const QScopedValueRollback showing(m_showing, true);
        FormShow(this);
    }
    // Centred at the size the show handler gave it: a dialog that grows there
    // must not hang over the screen's edge.
    if (isWindow()) {
        const QWidget *main = ApplicationMainForm();
        const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if ((Position == poMainFormCenter || Position == poOwnerFormCenter) && main && main != this)
            move(main->geometry().center() - rect().center());
        else if ((Position == poScreenCenter || Position == poDesktopCenter) && screen)
            move(screen->availableGeometry().center() - rect().center());
    }
    if (m_closeAfterShow) {
        m_closeAfterShow = false;
        // Queued, so that a modal run has entered its loop when it ends.
        QTimer::singleShot(0, this, [this, r = result()] {
            if (isVisible())
                done(r);
        });
    }
}

void TQmForm::setVisible(bool visible)
{
    if (!isWindow() || visible == isVisible() || !qApp) {
        QDialog::setVisible(visible);
        return;
    }
    const TWholeWindowTurn turn(this);
    QDialog::setVisible(visible);
}

void TQmForm::done(int result)
{
    if (m_showing) {
        setResult(result);
        m_closeAfterShow = true;
        return;
    }
    // A window of its own ends as closing it would, through its close rules,
    // shown or not; one inside the main window's MDI area is not ended this
    // way.
    if (m_modalRun ? isVisible() : isWindow()) {
        // Asked for by the rules themselves: the form ends with what they
        // decide, carrying this result.
        if (m_inCloseRules) {
            setResult(result);
            return;
        }
        if (!m_closed && !m_letGo && !closeRun(result))
            return;
        result = this->result();
    }
    // A modal run ends by hiding, as dialogs always did: closing gives up
    // the native window, built again (and left with one more focus link)
    // each time a window like the till's settlement is shown again.
    if (m_modalRun && isVisible() && !testAttribute(Qt::WA_DeleteOnClose)) {
        const QPointer<TQmForm> guard(this);
        setResult(result);
        hide();
        if (!guard)
            return;
        if (result == QDialog::Accepted)
            emit accepted();
        else if (result == QDialog::Rejected)
            emit rejected();
        if (guard)
            emit finished(result);
        return;
    }
    const QPointer<TQmForm> guard(this);
    QDialog::done(result);
    if (guard && m_freeAfterRun && !m_modalRun) {
        m_freeAfterRun = false;
        Free();
    }
}

void TQmForm::closeEvent(QCloseEvent *event)
{
    // Within a modal run a close ends the run with Cancel, whose rules run
    // there; a form the rules have let go closes without asking them again.
    // Rules that fail keep the form, as a refusal does.
    event->ignore();
    if (m_modalRun || (m_closed && !isVisible())) {
        if (isVisible())
            reject();
        event->setAccepted(!isVisible());
        return;
    }
    TCloseAction action = IsMDIChild() ? caMinimize : caHide;
    {
        const QScopedValueRollback inRules(m_inCloseRules, true);
        FormClose(this, action);
    }
    event->accept();
    // The dialog's own close below ends it without asking them again.
    const QScopedValueRollback letGo(m_letGo, action == caHide || action == caFree);
    switch (action) {
    case caNone:
        event->ignore();
        return;
    case caMinimize:
        event->ignore();
        if (QMdiSubWindow *sub = MdiSubWindow())
            sub->showMinimized();
        else
            showMinimized();
        return;
    case caHide:
        QDialog::closeEvent(event);
        return;
    case caFree:
        QDialog::closeEvent(event);
        if (event->isAccepted())
            Free();
        return;
    }
}

// Escape ends a dialog, never an MDI child.
void TQmForm::keyPressEvent(QKeyEvent *event)
{
    if (IsMDIChild() && MdiSubWindow() && event->key() == Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TQmForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        FormActivate(this);
}
