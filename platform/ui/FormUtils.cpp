/*
 * Lets form code reach widgets by name, class name and caption without knowing their C++ types.
 * HasCaption(), Caption() and SetCaption() go through the same order: a registered adapter, a
 * writable "Caption" property, the known Qt classes, tab pages and at last windows. Change the
 * three together, or a caption could be reported that cannot be set. The adapters sit in one list
 * without locking, which lasts as long as the process. Two helpers at the end hold back repainting
 * and turn a left press into a call.
 */
#include "platform/ui/FormUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <vector>

namespace ui {

namespace {

// Where a label's caption is kept as given: a label without a buddy shows it
// without the mnemonic, and the translation pass must read back what it wrote.
constexpr char kCaptionProperty[] = "qmCaption";

std::vector<CaptionAdapter> &adapters()
{
    // A local static is built on first use, so adapters can be registered even while other static
    // objects are being constructed.
    static std::vector<CaptionAdapter> list;
    return list;
}

const CaptionAdapter *adapterFor(const QObject *object)
{
    // The pointer returned leads into the vector and holds only until the next registration, so
    // callers use it at once.
    for (const CaptionAdapter &a : adapters())
        if (a.Has && a.Has(object))
            return &a;
    return nullptr;
}

// A page of a tab widget lives in the widget's stack.
QTabWidget *tabWidgetOf(const QObject *page)
{
    auto *stack = qobject_cast<QStackedWidget *>(page->parent());
    return stack ? qobject_cast<QTabWidget *>(stack->parent()) : nullptr;
}

int captionPropertyIndex(const QObject *object)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfProperty("Caption");
    // A read-only property counts as no caption, and the later kinds are tried instead.
    return index >= 0 && meta->property(index).isWritable() ? index : -1;
}

}  // namespace

QObject *FindChildByName(const QObject *root, const QString &name)
{
    if (!root || name.isEmpty())
        return nullptr;
    QList<const QObject *> level{root};
    // Each round checks one whole level while collecting the next, which is what puts a shallow
    // match before a deeper one.
    while (!level.isEmpty()) {
        QList<const QObject *> next;
        for (const QObject *parent : level)
            for (QObject *child : parent->children()) {
                if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
                    return child;
                next.append(child);
            }
        level = std::move(next);
    }
    return nullptr;
}

QString ClassNameOf(const QObject *object)
{
    if (!object)
        return {};
    const QVariant standIn = object->property("qmClassName");
    if (standIn.isValid() && !standIn.toString().isEmpty())
        return standIn.toString();
    return QString::fromLatin1(object->metaObject()->className());
}

bool InheritsFromName(const QObject *object, const QString &className)
{
    if (!object || className.isEmpty())
        return false;
    if (ClassNameOf(object).compare(className, Qt::CaseInsensitive) == 0)
        return true;
    if (object->property("qmAncestors").toStringList().contains(className, Qt::CaseInsensitive))
        return true;
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass())
        if (QString::fromLatin1(meta->className()).compare(className, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString StripMnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "Save && &Exit" gives "Save & Exit": a pair yields one "&" and is skipped whole, while a
        // single one is dropped and the next character is copied as usual. An "&" at the very end
        // marks nothing and stays.
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                text += QLatin1Char('&');
            else if (i + 1 < caption.size())
                continue;
            else
                text += QLatin1Char('&');
            ++i;
            continue;
        }
        text += caption.at(i);
    }
    return text;
}

bool HasCaption(const QObject *object)
{
    if (!object)
        return false;
    if (adapterFor(object) || captionPropertyIndex(object) >= 0)
        return true;
    if (qobject_cast<const QLabel *>(object) || qobject_cast<const QAbstractButton *>(object)
        || qobject_cast<const QGroupBox *>(object) || qobject_cast<const QAction *>(object)
        || qobject_cast<const QMenu *>(object))
        return true;
    if (tabWidgetOf(object))
        return true;
    auto *widget = qobject_cast<const QWidget *>(object);
    return widget && widget->isWindow();
}

QString Caption(const QObject *object)
{
    if (!object)
        return {};
    if (const CaptionAdapter *a = adapterFor(object))
        return a->Get(object);
    if (const int index = captionPropertyIndex(object); index >= 0)
        return object->metaObject()->property(index).read(object).toString();
    if (auto *label = qobject_cast<const QLabel *>(object)) {
        // The stored caption counts only while the label still shows it, whole or stripped. After
        // SetCaption("&Name") on a label without a buddy the text is "Name" and this returns
        // "&Name"; after a direct setText("Other") it returns "Other".
        const QString given = label->property(kCaptionProperty).toString();
        if (!given.isEmpty() && (label->text() == given || label->text() == StripMnemonic(given)))
            return given;
        return label->text();
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(object))
        return box->title();
    if (auto *action = qobject_cast<const QAction *>(object))
        return action->text();
    if (auto *menu = qobject_cast<const QMenu *>(object))
        return menu->title();
    if (QTabWidget *tabs = tabWidgetOf(object))
        return tabs->tabText(tabs->indexOf(const_cast<QWidget *>(static_cast<const QWidget *>(object))));
    if (auto *widget = qobject_cast<const QWidget *>(object))
        return widget->windowTitle();
    return {};
}

bool SetCaption(QObject *object, const QString &caption)
{
    if (!object)
        return false;
    if (const CaptionAdapter *a = adapterFor(object)) {
        a->Set(object, caption);
        return true;
    }
    // The answer comes from write(), so it is false when the property cannot take the string.
    if (const int index = captionPropertyIndex(object); index >= 0)
        return object->metaObject()->property(index).write(object, caption);
    if (auto *label = qobject_cast<QLabel *>(object)) {
        label->setProperty(kCaptionProperty, caption);
        // The buddy counts as it is at this call; one set later shows the mnemonic only after the
        // next SetCaption().
        label->setText(label->buddy() ? caption : StripMnemonic(caption));
        return true;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        button->setText(caption);
        return true;
    }
    if (auto *box = qobject_cast<QGroupBox *>(object)) {
        box->setTitle(caption);
        return true;
    }
    if (auto *action = qobject_cast<QAction *>(object)) {
        action->setText(caption);
        return true;
    }
    if (auto *menu = qobject_cast<QMenu *>(object)) {
        menu->setTitle(caption);
        return true;
    }
    if (QTabWidget *tabs = tabWidgetOf(object)) {
        tabs->setTabText(tabs->indexOf(static_cast<QWidget *>(object)), caption);
        return true;
    }
    // Caption() reads the title of any widget, but setting it is refused unless the widget is a
    // window.
    if (auto *widget = qobject_cast<QWidget *>(object); widget && widget->isWindow()) {
        widget->setWindowTitle(caption);
        return true;
    }
    return false;
}

void RegisterCaptionAdapter(CaptionAdapter adapter)
{
    adapters().push_back(std::move(adapter));
}

PaintingSuspended::PaintingSuspended(QWidget *widget) : m_widget(widget)
{
    // Only a plain pointer is kept, so the widget must outlive the guard; with null the guard does
    // nothing.
    if (m_widget)
        m_widget->setUpdatesEnabled(false);
}

PaintingSuspended::~PaintingSuspended()
{
    if (!m_widget)
        return;
    // Updates must be on before update(), which does nothing while they are off.
    m_widget->setUpdatesEnabled(true);
    m_widget->update();
    if (auto *area = qobject_cast<QMdiArea *>(m_widget))
        for (QMdiSubWindow *sub : area->subWindowList())
            sub->update();
}

}  // namespace ui

namespace ui {

namespace {

class LeftClick : public QObject
{
public:
    LeftClick(QWidget *widget, std::function<void()> act) : QObject(widget), m_act(std::move(act)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The second press of a double click arrives as MouseButtonDblClick, so a double click
        // runs the action once.
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        m_act();
        // Returning true keeps the press from the widget itself.
        return true;
    }

private:
    std::function<void()> m_act;
};

}  // namespace

void OnLeftClick(QWidget *widget, std::function<void()> act)
{
    // Qt asks the filter installed last first, so after a second call on the same widget only the
    // newer action runs.
    if (widget)
        widget->installEventFilter(new LeftClick(widget, std::move(act)));
}

}  // namespace ui
