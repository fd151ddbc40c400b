/*
 * Gives the windows of the program their common services: finding open forms, status and
 * notification texts, a small input box, remembered sizes, text measuring and starting other
 * programs. Most lookups rest on one notion of a form, a top-level window or the content of an MDI
 * child window. The main form, the notification window's factory and the size store are kept here
 * for the whole run. The main form and the factory should be set at start-up: until then status
 * texts without a control go nowhere and notifications are not shown.
 */
#include "core/QmVCLUtils.h"

#include "core/QmMessages.h"
#include "core/QmPubUtils.h"
#include "platform/io/IniFile.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaProperty>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QtDebug>
#include <utility>

namespace {

// Clears itself when the form is destroyed, so ApplicationMainForm then gives nullptr rather than
// a dangling pointer.
QPointer<QWidget> g_mainForm;

TQmToolTipsFactory g_toolTipsFactory;
// Tells whether the notification window still stands. The plain host pointer below does not notice
// its destruction and may be used only while this one is set.
QPointer<QWidget> g_toolTipsWidget;
TQmToolTipsHost *g_toolTips = nullptr;


QHash<QString, QString> &memorySizes()
{
    static QHash<QString, QString> values;
    return values;
}

// The local ini file once it is open, memory before (ini sections and keys
// are compared without regard to case either way).
TFormSizeStore memoryStore()
{
    // LocalIni is tested at each call, so the same store passes from memory to the file once the
    // ini is open. Sizes kept in memory before that are not copied over.
    return {[](const QString &section, const QString &key) {
                if (LocalIni)
                    return LocalIni->readString(section, key);
                // The line break keeps section and key apart; without it, "A" with "BC" and "AB"
                // with "C" would share one entry.
                return memorySizes().value(section.toUpper() + QLatin1Char('\n') + key.toUpper());
            },
            [](const QString &section, const QString &key, const QString &value) {
                if (!LocalIni) {
                    memorySizes().insert(section.toUpper() + QLatin1Char('\n') + key.toUpper(), value);
                    return;
                }
                // A size that cannot be saved is not worth an error box on closing a form.
                try {
                    LocalIni->writeString(section, key, value);
                } catch (const io::IniError &e) {
                    qWarning() << e.what();
                }
            }};
}

TFormSizeStore &formSizeStore()
{
    static TFormSizeStore store = memoryStore();
    return store;
}

// Popups, tool tips and splash screens are top-level widgets to Qt as well, but must not turn up
// as forms.
bool isFormWindow(const QWidget *w)
{
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// The open forms front to back, hidden ones included: dialogs that are kept
// hidden between uses are found again through this list.
QList<QWidget *> openForms()
{
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && isFormWindow(w))
            windows.append(w);
    // The active window moves to the front and the others keep the order Qt lists them in. An
    // active popup was filtered out above, so removeOne fails and it is not added.
    if (QWidget *active = QApplication::activeWindow(); active && windows.removeOne(active))
        windows.prepend(active);

    QList<QWidget *> forms;
    for (QWidget *window : windows) {
        forms.append(window);
        for (QMdiArea *area : window->findChildren<QMdiArea *>()) {
            // Qt lists the subwindows from the bottom up, so the list is walked backwards to put
            // the front one first. The content widget is added rather than its frame, as IsForm
            // expects.
            const QList<QMdiSubWindow *> subs = area->subWindowList(QMdiArea::StackingOrder);
            for (auto it = subs.crbegin(); it != subs.crend(); ++it)
                if (QWidget *form = (*it)->widget())
                    forms.append(form);
        }
    }
    return forms;
}

// The status bar is a component of the main window itself; the windows
// inside its MDI area have their own components and are not searched.
QWidget *findOwnComponent(QWidget *form, const QString &name)
{
    for (QObject *child : form->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // Skipping a subwindow cuts off its whole subtree, so a component of the same name in a
        // document window cannot be taken for the main window's.
        if (!w || qobject_cast<QMdiSubWindow *>(w))
            continue;
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
        if (QWidget *found = findOwnComponent(w, name))
            return found;
    }
    return nullptr;
}

QString langText(const QString &key, const char *fallback)
{
    const QString text = MessageList.Value(key);
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

// The number in the text, 0 when it is none.
int sizeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The form section and key under which Control's size is kept; false when
// the control is on no form.
bool sizeKey(QWidget *control, QString &formName, QString &key)
{
    if (!control)
        return false;
    // A form is kept under "FormSize"; a control Grid1 on it goes under "Grid1.Size" in the same
    // section. Both parts are object names, so renaming a form or control loses its stored size.
    if (IsForm(control)) {
        formName = control->objectName();
        key = QStringLiteral("FormSize");
        return true;
    }
    QWidget *form = GetParentForm(control);
    if (!form)
        return false;
    formName = form->objectName();
    key = control->objectName() + QStringLiteral(".Size");
    return true;
}

}  // namespace

QWidget *ApplicationMainForm()
{
    return g_mainForm;
}

void SetApplicationMainForm(QWidget *form)
{
    g_mainForm = form;
}

bool IsForm(const QWidget *widget)
{
    if (!widget)
        return false;
    // The content of an MDI subwindow has a parent and is no window to Qt, so it is recognised by
    // its frame.
    return widget->isWindow() || qobject_cast<const QMdiSubWindow *>(widget->parentWidget()) != nullptr;
}

QWidget *GetParentForm(QWidget *control)
{
    // Starts at the control itself, so a form is its own parent form.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (IsForm(w))
            return w;
    return nullptr;
}

QList<QWidget *> ScreenForms()
{
    return openForms();
}

// A null class or an empty name leaves that test out, and derived classes match too. The form
// found may be hidden, so the caller has to show it.
QWidget *FindOpenForm(const QMetaObject *formClass, const QString &formName)
{
    for (QWidget *form : openForms()) {
        if (formClass && !form->metaObject()->inherits(formClass))
            continue;
        if (!formName.isEmpty() && form->objectName().compare(formName, Qt::CaseInsensitive) != 0)
            continue;
        return form;
    }
    return nullptr;
}

void ShowStatusText(const QString &text, QWidget *control)
{
    if (control) {
        if (auto *label = qobject_cast<QLabel *>(control)) {
            label->setText(text);
        } else {
            const QMetaObject *meta = control->metaObject();
            const int index = meta->indexOfProperty("Caption");
            // The property must be declared: setProperty with an unknown name would quietly attach
            // a dynamic property that nothing displays.
            if (index >= 0 && meta->property(index).isWritable())
                control->setProperty("Caption", text);
        }
        // Paints at once instead of waiting for the event loop, so the text also appears during
        // long work.
        control->repaint();
        return;
    }
    QWidget *main = ApplicationMainForm();
    if (!main)
        return;
    QWidget *bar = findOwnComponent(main, QStringLiteral("QmStatusBar"));
    if (!bar)
        return;
    // Called by name, so the bar may be of any class with such an invokable method. When there is
    // none the call returns false and a plain QStatusBar shows the text instead.
    if (!QMetaObject::invokeMethod(bar, "setPanelText", Qt::DirectConnection, Q_ARG(int, 1), Q_ARG(QString, text))) {
        if (auto *statusBar = qobject_cast<QStatusBar *>(bar))
            statusBar->showMessage(text);
    }
    bar->repaint();
}

void SetQmToolTipsFactory(TQmToolTipsFactory factory)
{
    g_toolTipsFactory = std::move(factory);
}

TQmToolTipsHost *QmToolTipsWindow()
{
    return g_toolTipsWidget ? g_toolTips : nullptr;
}

// The window is made at the first message, with the main form of that moment, and reused until it
// is destroyed; the next message then makes a new one.
void ShowToolTips(const QString &title, const QString &text, int interval, TNotifyEvent linkEvent)
{
    if (!g_toolTipsWidget) {
        g_toolTips = nullptr;
        if (!g_toolTipsFactory) {
            // Said once: a till without the window would say it after every receipt.
            static bool said = false;
            if (!std::exchange(said, true))
                qWarning("ShowToolTips: no notification window installed");
            return;
        }
        g_toolTips = g_toolTipsFactory(ApplicationMainForm());
        g_toolTipsWidget = g_toolTips->Window();
    }
    QTimer *timer = g_toolTips->Timer();
    // Stopped before the text changes, so that the countdown of the previous message cannot run
    // out on the new one.
    timer->stop();
    g_toolTips->SetTips(title, text, std::move(linkEvent));
    QWidget *window = g_toolTips->Window();
    if (!window->isVisible()) {
        // Must be set before show, or the notification would take the keyboard focus from the
        // window being worked in.
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->show();
        g_toolTips->LayOut();
    }
    // Zero or less keeps the interval the timer already has.
    if (interval > 0)
        timer->setInterval(interval);
    timer->start();
}

bool SelectDirectoryEx(const QString &caption, const QString &root, QString &directory, int, QWidget *parent)
{
    // The present directory is the starting point and root only stands in when it is empty; root
    // does not confine the choice. On cancel the directory stays unchanged.
    const QString start = directory.isEmpty() ? root : directory;
    const QString chosen = QFileDialog::getExistingDirectory(parent, caption, start);
    if (chosen.isEmpty())
        return false;
    directory = chosen;
    return true;
}

QSize GetAveCharSize(const QFont &font)
{
    const QFontMetrics metrics(font);
    QString letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters += QLatin1Char(c);
    for (char c = 'a'; c <= 'z'; ++c)
        letters += QLatin1Char(c);
    // The mean over the 52 letters, rounded down: a total advance of 390 gives 7.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

// Lays the box out from top to bottom, each part placed under the one before, and runs it modally.
// Value is changed only when the user accepts.
bool InputQueryEx(const QString &caption, const QString &prompt, QString &value, int fontSize, bool numbersOnly)
{
    QDialog form(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                              | Qt::WindowCloseButtonHint);
    form.setObjectName(QStringLiteral("InputQueryEx"));
    // The dialog units come from the font before it is enlarged, so the
    // layout stays the size of the standard input box.
    const QSize unit = GetAveCharSize(form.font());
    form.setWindowTitle(caption);
    QFont font = form.font();
    font.setPointSize(fontSize == 0 ? 12 : fontSize);
    form.setFont(font);
    // Lengths are in dialog units, a quarter of the average width and an eighth of the height of a
    // character. Multiplying first keeps the fraction: with a unit of 7 by 16 the box is 180 * 7 /
    // 4 = 315 wide.
    const int clientWidth = 180 * unit.width() / 4;

    auto *label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("LabelPrompt"));
    label->setWordWrap(true);
    label->setToolTip(prompt);
    const int left = 8 * unit.width() / 4;
    const int labelWidth = clientWidth - 2 * left;
    // The wrapped prompt sets the label's height, so a long prompt pushes the edit and the buttons
    // down.
    label->setGeometry(left, 8 * unit.height() / 8, labelWidth, label->heightForWidth(labelWidth));

    auto *edit = new QLineEdit(value, &form);
    edit->setObjectName(QStringLiteral("EditValue"));
    edit->setMaxLength(255);
    // The pattern also matches an empty text, so a caller asking for numbers must still expect
    // one.
    if (numbersOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    // QRect's bottom is the last row inside the rectangle, hence the 1 before the gap of 5.
    const int editTop = label->geometry().bottom() + 1 + 5;
    edit->setGeometry(left, editTop, 164 * unit.width() / 4, edit->sizeHint().height());
    edit->selectAll();

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    const int buttonWidth = 60 * unit.width() / 4;
    const int buttonHeight = 20 * unit.height() / 8;
    auto *ok = new QPushButton(langText(QStringLiteral("#QmBtnOk"), "确定"), &form);
    ok->setObjectName(QStringLiteral("QmBtnOk"));
    ok->setDefault(true);
    ok->setFont(QApplication::font());
    ok->setGeometry(38 * unit.width() / 4, buttonTop, buttonWidth, buttonHeight);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto *cancel = new QPushButton(langText(QStringLiteral("#QmBtnCancel"), "取消"), &form);
    cancel->setObjectName(QStringLiteral("QmBtnCancel"));
    // Keeps Cancel from becoming the default button when it gets the focus, so Enter still means
    // OK.
    cancel->setAutoDefault(false);
    cancel->setFont(QApplication::font());
    cancel->setGeometry(102 * unit.width() / 4, buttonTop, buttonWidth, buttonHeight);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(clientWidth, buttonTop + buttonHeight + 13);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->geometry().center() - form.rect().center());
    edit->setFocus();

    if (form.exec() != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}

// Cancel returns the default value, the same as accepting it unchanged; use InputQueryEx where the
// difference matters.
QString InputBoxEx(const QString &caption, const QString &prompt, const QString &defaultValue, bool numbersOnly)
{
    QString value = defaultValue;
    InputQueryEx(caption, prompt, value, 12, numbersOnly);
    return value;
}

void SetFormSizeStore(TFormSizeStore store)
{
    // A store lacking either function counts as none and brings back the built-in one, so the
    // calls below need no test.
    formSizeStore() = store.Read && store.Write ? std::move(store) : memoryStore();
}

QSize ReadFormSize(const QString &formName, const QString &key)
{
    const QString text = formSizeStore().Read(QStringLiteral("Form.") + formName, key);
    // A text without a comma has no width, and its first characters are read
    // as the height: the stored form has always been "w,h".
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    const int width = comma < 0 ? 0 : sizeNumber(text.left(comma));
    // For "640,480" the comma is at 3 and the height is read from position 4, at most five
    // characters. A missing entry gives 0 by 0.
    const int height = sizeNumber(text.mid(comma + 1, 5));
    return QSize(width, height);
}

// Only reports the size and does not resize the control; 0 by 0 also stands for a control on no
// form.
QSize LoadFormSize(QWidget *control)
{
    QString formName, key;
    if (!sizeKey(control, formName, key))
        return QSize(0, 0);
    return ReadFormSize(formName, key);
}

void SaveFormSize(QWidget *control)
{
    QString formName, key;
    if (!sizeKey(control, formName, key))
        return;
    formSizeStore().Write(QStringLiteral("Form.") + formName, key,
                          QString::number(control->width()) + QLatin1Char(',') + QString::number(control->height()));
}

int GetTextWidth(QPainter *painter, const QFont &font, const QString &text)
{
    // The same font has different widths on a printer and on the screen, so the painter's device
    // decides when there is one.
    if (painter && painter->device())
        return QFontMetrics(font, painter->device()).horizontalAdvance(text);
    return QFontMetrics(font).horizontalAdvance(text);
}

// Zero means that the program was started, not that it succeeded: its exit code is not passed on,
// even after waiting.
int RunProcess(const QString &program, const QStringList &arguments, int, bool wait)
{
    if (program.isEmpty())
        return -1;
    if (!wait)
        return QProcess::startDetached(program, arguments) ? 0 : -1;

    QProcess process;
    // The child writes straight to this program's own output, so nothing piles up here unread.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return -1;
    // A short program may have ended already; its finished signal would then never reach the loop,
    // which would wait for good.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process] {
            // Some errors leave the process running; the wait goes on for those and ends only when
            // it has stopped.
            if (process.state() == QProcess::NotRunning)
                loop.quit();
        });
        if (process.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return 0;
}
