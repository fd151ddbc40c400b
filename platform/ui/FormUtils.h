#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace ui {

// Modal results keep the values the callers were written against; they are
// the QDialog result codes of our forms (QDialog::Accepted is mrOk).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// The first object below Root (children before grandchildren, Root excluded)
// whose objectName equals Name without regard to case; nullptr when none.
QObject *FindChildByName(const QObject *root, const QString &name);
template<class T> T *FindChildByName(const QObject *root, const QString &name)
{
    return qobject_cast<T *>(FindChildByName(root, name));
}

// The class name of an object: a form that stands in for a class reports that
// class (dynamic property "qmClassName"), any other object its meta class.
QString ClassNameOf(const QObject *object);

// True when Object's class, or one of its ancestors, is named ClassName
// (without regard to case), so callers can test for classes they don't link.
// A stand-in lists the ancestors of its class in "qmAncestors".
bool InheritsFromName(const QObject *object, const QString &className);

// What "Caption" means for each kind of widget: the text of a label or a
// button, the title of a group box or menu, the text of a menu item, the tab
// of a page, the title of a window; widgets of our own publish a "Caption"
// property. "&" marks the mnemonic as it always did: labels without a buddy
// show it as an underline-free text, everything else hands it to Qt as is.
bool HasCaption(const QObject *object);
QString Caption(const QObject *object);
// False when the object has no caption.
bool SetCaption(QObject *object, const QString &caption);

// The text a label shows for a caption: "&&" becomes "&", a single "&" goes.
QString StripMnemonic(const QString &caption);

// Further kinds (grid columns and the like) register their own adapter; the
// first adapter that answers Has for an object serves it.
struct CaptionAdapter
{
    std::function<bool(const QObject *)> Has;
    std::function<QString(const QObject *)> Get;
    std::function<void(QObject *, const QString &)> Set;
};
void RegisterCaptionAdapter(CaptionAdapter adapter);

// Holds a widget's painting (an MDI area while windows change places) and
// repaints it whole afterwards, with its sub-windows, on every path out.
class PaintingSuspended
{
public:
    explicit PaintingSuspended(QWidget *widget);
    ~PaintingSuspended();
    PaintingSuspended(const PaintingSuspended &) = delete;
    PaintingSuspended &operator=(const PaintingSuspended &) = delete;

private:
    QWidget *m_widget;
};

}  // namespace ui

namespace ui {

// Runs Act when the left mouse button is pressed on Widget (a label that
// acts like a command); the filter lives as long as the widget.
void OnLeftClick(QWidget *widget, std::function<void()> act);

}  // namespace ui
