/*
 * Binds line edits for text, numbers and dates, and a check box, to one field each of a dataset. A
 * constructor first calls initBinding, because the shared accessors go straight through the
 * binding it makes. Values come in through display or displayNothing, which clear the modified
 * flag, and go out through commit, with UpdateData asking the binding for the write. The line
 * edits ask for it when they lose the focus modified, the check box at each toggle by the user.
 * Enter and some arrow keys move the focus with selectNext, and the reason it passes lets the next
 * control open its picker.
 */
#include "components/edits/DBEditQm.h"

#include "components/edits/EditPanelStyle.h"
#include "core/QmMessages.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/FieldBinding.h"

#include <QAction>
#include <QHash>
#include <QIcon>
#include <QApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter; both count
// here.
bool isEnter(const QKeyEvent *e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

// ---- common ------------------------------------------------------------------

void TDBEditControlQm::initBinding(QWidget *self, grid::FieldEditor *editor)
{
    // Runs in each control's constructor, before any accessor, since those use m_binding without
    // testing it for null.
    m_binding = new grid::FieldBinding(self, editor);
    // Only line edits draw the panel that the shared style caches, so a check box or a memo keeps
    // the style it has.
    if (qobject_cast<QLineEdit *>(self))
        UseCachedEditPanel(self);
}

db::DataSource *TDBEditControlQm::DataSource() const
{
    return m_binding->dataSource();
}

void TDBEditControlQm::setDataSource(db::DataSource *source)
{
    m_binding->setDataSource(source);
}

QString TDBEditControlQm::DataField() const
{
    return m_binding->fieldName();
}

void TDBEditControlQm::setDataField(const QString &field)
{
    m_binding->setFieldName(field);
}

db::Field *TDBEditControlQm::Field() const
{
    return m_binding->field();
}

bool TDBEditControlQm::UpdateData()
{
    return m_binding->updateData();
}

bool TDBEditControlQm::fieldEditing() const
{
    return m_binding->editing();
}

void TDBEditControlQm::selectNext(QWidget *from, bool forward)
{
    // The form's own tab order, from this control, tab stops respected.
    QWidget *w = from;
    // The focus chain is a ring that also holds widgets unable to take the focus. The walk ends at
    // the first usable one, on coming back to the start, or after 1000 steps; in the last two
    // cases the focus stays where it was.
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        // The focus policy is tested by its tab bit, so a check box made read-only by
        // setReadOnlyDe, which has NoFocus, is stepped over.
        if (w->window() == from->window() && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            // The tab reasons count as keyboard entry in enteredFromKeyboard, so a drop-down or
            // date edit reached by Enter or an arrow key opens its picker just as it does after
            // Tab.
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

bool TDBEditControlQm::enteredFromKeyboard(Qt::FocusReason reason)
{
    // Works by exclusion: Tab, Backtab, a shortcut and a plain setFocus() pass. Popup is left out
    // because a closing popup gives the focus back with that reason, and the picker would open
    // again. The button test covers focus set by code during a press: OtherFocusReason with the
    // left button held gives false.
    return reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
           && !(QApplication::mouseButtons() & Qt::LeftButton);
}

// ---- TDBEditQm ------------------------------------------------------------------

TDBEditQm::TDBEditQm(QWidget *parent) : grid::FilteredLineEdit(parent, Flavour::Text)
{
    initBinding(this, this);
    setFrame(true);
}

void TDBEditQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    if (isReadOnly() != v)
        setReadOnly(v);
}

namespace {

// A style reads its icons from image files each time it is asked: a bill
// window has dozens of lookup edits, so each look's two icons are read once.
QIcon buttonIcon(const QStyle &style, QStyle::StandardPixmap which)
{
    // Shared by all edits and kept until the program ends. The style's name is part of the key, so
    // after a change of style new edit buttons get that style's icons, with no need to clear the
    // old ones.
    static QHash<QString, QIcon> icons;
    const QString key = style.name() + QLatin1Char('/') + QString::number(int(which));
    auto it = icons.find(key);
    if (it == icons.end())
        it = icons.insert(key, style.standardIcon(which));
    return *it;
}

}  // namespace

// Returns a reference into the EditButtons vector: use it before the next call, since adding
// another button can move the elements.
TEditButtonQm &TDBEditQm::addEditButton(TEditButtonStyle style, std::function<void(QObject *)> onClick)
{
    TEditButtonQm b;
    b.Style = style;
    b.OnClick = std::move(onClick);
    // Only the drop-down style has an icon of its own; every other style shares the second one.
    const QStyle::StandardPixmap icon =
        style == TEditButtonStyle::ebsDropDownEh ? QStyle::SP_ArrowDown : QStyle::SP_FileDialogContentsView;
    // The call needs this-> because the parameter named style hides the method.
    b.action = addAction(buttonIcon(*this->style(), icon), QLineEdit::TrailingPosition);
    b.action->setObjectName(QStringLiteral("EditButton%1").arg(EditButtons.size()));
    const size_t index = EditButtons.size();
    // Captures the index and not the element's address, which would dangle once the vector grows.
    // It also means that buttons must keep their order: the first is named EditButton0 and calls
    // clickButton(0).
    connect(b.action, &QAction::triggered, this, [this, index] { clickButton(int(index)); });
    EditButtons.push_back(std::move(b));
    applyLayout();
    return EditButtons.back();
}

// An index out of range is ignored, which lets dropDown and the double click ask for button 0
// freely. A button's own OnClick comes first and gets the action as Sender; only button 0 falls
// back to OnButtonClick, which gets the edit itself.
void TDBEditQm::clickButton(int i)
{
    if (i < 0 || size_t(i) >= EditButtons.size())
        return;
    TEditButtonQm &b = EditButtons[size_t(i)];
    if (b.OnClick)
        b.OnClick(b.action);
    else if (i == 0 && OnButtonClick)
        OnButtonClick(this);
}

void TDBEditQm::display(const db::Field &field)
{
    grid::showLineText(this, field.text());
    // A value taken from the field is no change by the user; with the flag left set, focusOutEvent
    // would write it back.
    QLineEdit::setModified(false);
}

void TDBEditQm::displayNothing()
{
    grid::showLineText(this, QString());
    QLineEdit::setModified(false);
}

void TDBEditQm::commit(db::Field &field)
{
    field.setText(text());
}

// A width of 0 stands for the default of 16, so two buttons with widths 0 and 20 take 36.
int TDBEditQm::buttonsWidth() const
{
    int w = 0;
    for (const TEditButtonQm &b : EditButtons)
        w += b.Width == 0 ? 16 : b.Width;
    return w;
}

// With height 30, font height 14 and a 3D border the frame takes 8: centre gives (30 - 14 - 8) / 2
// = 4, bottom gives 8 and top 0. A low edit can give a negative result, as height 20 with font
// height 16 gives -2 for centre; applyLayout raises that to 0.
int TDBEditQm::layoutTop(TTextLayout layout, int height, int fontHeight, bool border, bool ctl3d)
{
    const int frame = !border ? 0 : ctl3d ? 8 : 6;
    switch (layout) {
    case TTextLayout::tlCenter:
        return (height - fontHeight - frame) / 2;
    case TTextLayout::tlBottom:
        return height - fontHeight - frame;
    default:
        return 0;
    }
}

void TDBEditQm::setLayout(TTextLayout layout)
{
    FLayout = layout;
    applyLayout();
}

void TDBEditQm::applyLayout()
{
    const int top = std::max(0, layoutTop(FLayout, height(), fontMetrics().height(), hasFrame(), true));
    setTextMargins(0, FLayout == TTextLayout::tlTop ? 0 : top, 0, 0);
    setAlignment(Qt::AlignLeft | (FLayout == TTextLayout::tlTop ? Qt::AlignTop : Qt::AlignVCenter));
}

void TDBEditQm::resizeEvent(QResizeEvent *event)
{
    grid::FilteredLineEdit::resizeEvent(event);
    // The centre and bottom offsets depend on the height and must be worked out again; the top
    // layout has no offset to change.
    if (FLayout != TTextLayout::tlTop)
        applyLayout();
}

void TDBEditQm::focusInEvent(QFocusEvent *event)
{
    // Of the buttons only the first is looked at, and only a drop-down one opens on entry; an
    // ellipsis button waits for a click or a key.
    grid::FilteredLineEdit::focusInEvent(event);
    // A picker opens by itself when the edit is reached from the keyboard.
    if (enteredFromKeyboard(event->reason()) && !EditButtons.empty() && EditButtons.front().Style == TEditButtonStyle::ebsDropDownEh
        && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        clickButton(0);
}

void TDBEditQm::focusOutEvent(QFocusEvent *event)
{
    grid::FilteredLineEdit::focusOutEvent(event);
    // A popup that takes the focus, such as a menu or a picker, does not end the editing, so the
    // value is not written yet.
    if (event->reason() != Qt::PopupFocusReason && isModified() && Field())
        UpdateData();
}

void TDBEditQm::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class runs first, so the usual selection by double click is in place when a handler
    // starts. OnDblClick replaces the button click; without it the first button is clicked
    // whatever its style, except in an edit named DBEditSearch, in any letter case.
    grid::FilteredLineEdit::mouseDoubleClickEvent(event);
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    if (!EditButtons.empty() && objectName().compare(QLatin1String("DBEditSearch"), Qt::CaseInsensitive) != 0)
        clickButton(0);
}

void TDBEditQm::enterPressed(QKeyEvent *event)
{
    if (WantReturns && (event->modifiers() & Qt::ControlModifier))
        return;
    // Enter in an empty edit opens the picker in place of moving on.
    if (text().isEmpty() && !EditButtons.empty()
        && (EditButtons.front().Style == TEditButtonStyle::ebsDropDownEh
            || EditButtons.front().Style == TEditButtonStyle::ebsEllipsisEh)) {
        clickButton(0);
        // Moves on only if the handler left a text that is not marked modified, as display does.
        // With nothing picked, or a text still to be written, the focus stays here.
        if (!isModified() && !text().isEmpty())
            selectNext(this, true);
        return;
    }
    if (!hasFocus())
        return;
    event->accept();
    // Read before UpdateData, because the write can change the flag and the test below needs the
    // state at the key press. A modified edit with a field is written and keeps the focus; an
    // unmodified one, or one without a field, passes it on.
    const bool modified = isModified();
    if (modified && Field())
        UpdateData();
    if (!Field() || !modified)
        selectNext(this, true);
}

void TDBEditQm::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (isEnter(event)) {
        if (WantReturns && ctrl)
            return;  // a line break in an edit that wants returns; nothing else
        enterPressed(event);
        return;
    }
    // Pause, or Alt+Down as on a drop-down list, opens what the edit's
    // button opens (a picker), so it is reached without the mouse.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier) && !EditButtons.empty();
    // Stands before the plain Down test, which ignores modifiers and would take Alt+Down as a move
    // to the next control. It does so when there are no buttons, while Pause is consumed either
    // way.
    if (event->key() == Qt::Key_Pause || altDown) {
        if (!EditButtons.empty())
            clickButton(0);
        event->accept();
        return;
    }
    const int caret = cursorPosition();
    // Going back needs the caret at the very start and no selection, so at position 3 Left still
    // moves within the text. Down, tested next, leaves from any position. WordWrap turns off both
    // moves.
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) && caret == 0 && !WordWrap
        && !hasSelectedText()) {
        selectNext(this, false);
        return;
    }
    if (event->key() == Qt::Key_Down && !WordWrap) {
        event->accept();
        selectNext(this, true);
        return;
    }
    grid::FilteredLineEdit::keyPressEvent(event);
}

// ---- TDBNumberEditQm ---------------------------------------------------------------

TDBNumberEditQm::TDBNumberEditQm(QWidget *parent) : grid::FilteredLineEdit(parent, Flavour::Number)
{
    initBinding(this, this);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Works one way, unlike the text edit's: true locks the edit, while false is only recorded and
// leaves the read-only state as it was.
void TDBNumberEditQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    if (v)
        setReadOnly(true);
}

void TDBNumberEditQm::display(const db::Field &field)
{
    grid::showLineText(this, grid::numberDisplayText(field));
    QLineEdit::setModified(false);
}

void TDBNumberEditQm::displayNothing()
{
    grid::showLineText(this, QString());
    QLineEdit::setModified(false);
}

void TDBNumberEditQm::commit(db::Field &field)
{
    grid::commitNumberText(field, text());
}

void TDBNumberEditQm::wheelEvent(QWheelEvent *event)
{
    // Accepting the event without using it keeps the wheel from changing the number and from
    // reaching a parent that would scroll.
    event->accept();
}

void TDBNumberEditQm::focusOutEvent(QFocusEvent *event)
{
    grid::FilteredLineEdit::focusOutEvent(event);
    if (isModified() && Field())
        UpdateData();
}

void TDBNumberEditQm::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        event->accept();
        // Nothing is written here: the move takes the focus away, and focusOutEvent then writes a
        // modified number.
        selectNext(this, true);
        return;
    }
    if (event->key() == Qt::Key_Left && cursorPosition() == 0 && !hasSelectedText()) {
        selectNext(this, false);
        return;
    }
    // Right moves on from any caret position, while Left must be at the start with nothing
    // selected.
    if (event->key() == Qt::Key_Right) {
        selectNext(this, true);
        return;
    }
    grid::FilteredLineEdit::keyPressEvent(event);
}

// ---- TDBDateTimeEditQm --------------------------------------------------------------

namespace {

// A date with its time shows whole ("2026-12-15 01:14:10"), never cut at
// its start: the editor is at least as wide as that text in its font,
// whatever the layout around it would give.
class DateTimeWidth : public QObject
{
public:
    // A child of the edit, so it is deleted with it and the constructor that makes it need not
    // keep the pointer.
    explicit DateTimeWidth(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        apply();
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            apply();
        // Only watches: false lets the edit handle the event itself.
        return false;
    }

private:
    void apply()
    {
        QStyleOptionFrame option;
        option.initFrom(m_edit);
        option.lineWidth = m_edit->hasFrame() ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_edit) : 0;
        const QMargins margins = m_edit->textMargins();
        const QFontMetrics metrics = m_edit->fontMetrics();
        // The line edit keeps 2 pixels each side of its text, and the cursor.
        const QSize text(metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + margins.left() + margins.right() + 6,
                         metrics.height());
        // The style adds its frame to the text size, which already holds the margins and 6 pixels:
        // 2 on each side and 2 for the cursor. As a minimum it still lets a layout make the edit
        // wider.
        m_edit->setMinimumWidth(m_edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, m_edit).width());
    }
    QLineEdit *m_edit;
};

}  // namespace

TDBDateTimeEditQm::TDBDateTimeEditQm(QWidget *parent) : grid::FilteredLineEdit(parent, Flavour::Text)
{
    initBinding(this, this);
    new DateTimeWidth(this);
    setOwnValidChars(grid::CharSet::of(u"0123456789-: "));
}

void TDBDateTimeEditQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    if (v)
        setReadOnly(true);
}

void TDBDateTimeEditQm::display(const db::Field &field)
{
    // No date (NULL) shows as nothing.
    grid::showLineText(this, field.isNull() ? QString() : field.text());
    QLineEdit::setModified(false);
}

void TDBDateTimeEditQm::displayNothing()
{
    grid::showLineText(this, QString());
    QLineEdit::setModified(false);
}

void TDBDateTimeEditQm::commit(db::Field &field)
{
    const QString typed = grid::dateTextOf(field, text());
    // Empty text is accepted without parsing; anything else must convert to a date and time before
    // it goes to the field.
    bool ok = typed.isEmpty();
    if (!ok)
        db::Variant(typed).toDateTime(&ok);
    // The field's text is put back before the message is raised, since raising leaves the method.
    // display also clears the modified flag, so leaving the edit does not offer the refused text
    // again.
    if (!ok) {
        // What the edit shows is what the field holds: the refused text goes.
        display(field);
        RaiseMsgFmt(QStringLiteral("QmDateEdit_Invalid"), {typed});
    }
    grid::commitDateText(field, typed);
}

void TDBDateTimeEditQm::dropDown()
{
    grid::showCalendarPopup(this);
}

// Compares the texts and does not use the modified flag, so typing a value and then restoring it
// is no change. Over a NULL field, blanks alone are no change either, because the text is trimmed
// first.
bool TDBDateTimeEditQm::Changing() const
{
    db::Field *f = Field();
    if (!f || !fieldEditing())
        return false;
    const QString shown = text().trimmed();
    return f->isNull() ? !shown.isEmpty() : shown != f->text();
}

void TDBDateTimeEditQm::focusInEvent(QFocusEvent *event)
{
    grid::FilteredLineEdit::focusInEvent(event);
    if (!enteredFromKeyboard(event->reason()) || event->reason() == Qt::PopupFocusReason
        || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // The handler takes the calendar's place, and the focus moves on as soon as it returns,
    // whether or not it set a date.
    if (OnButtonDown) {
        setCursorPosition(0);
        OnButtonDown(this, false);
        selectNext(this, true);
    } else if (DropDownButton) {
        dropDown();
    }
}

void TDBDateTimeEditQm::focusOutEvent(QFocusEvent *event)
{
    grid::FilteredLineEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && isModified() && Field())
        UpdateData();
}

void TDBDateTimeEditQm::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        event->accept();
        selectNext(this, true);
        return;
    }
    grid::FilteredLineEdit::keyPressEvent(event);
}

// ---- TDBCheckBoxQm -----------------------------------------------------------------

TDBCheckBoxQm::TDBCheckBoxQm(QWidget *parent) : QCheckBox(parent)
{
    initBinding(this, this);
    // toggled is emitted for changes made by code too; m_showing tells those apart from the
    // user's.
    connect(this, &QCheckBox::toggled, this, [this](bool checked) {
        if (m_showing)
            return;
        // A read-only box keeps its value whichever way it was pressed: a key
        // reaches it once it has the focus, and the window's state sets
        // ReadOnly without touching its mouse or focus settings.
        if (ReadOnly) {
            // Setting the box back emits toggled again from inside this handler, and the flag
            // makes that inner call return at once.
            m_showing = true;
            setChecked(!checked);
            m_showing = false;
            return;
        }
        // Set before UpdateData, which writes a modified value.
        m_modified = true;
        if (Field())
            UpdateData();
    });
}

void TDBCheckBoxQm::setReadOnlyDe(bool v)
{
    FReadOnlyDe = v;
    if (v)
        ReadOnly = true;
    // Mouse and focus follow ReadOnly and not v: a call with false on a box whose ReadOnly is
    // still true leaves it closed to both.
    setAttribute(Qt::WA_TransparentForMouseEvents, ReadOnly);
    setFocusPolicy(ReadOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void TDBCheckBoxQm::display(const db::Field &field)
{
    // Without the flag, showing another row's value would count as a press and be written to the
    // field.
    m_showing = true;
    setChecked(field.asBoolean());
    m_showing = false;
    m_modified = false;
}

void TDBCheckBoxQm::displayNothing()
{
    m_showing = true;
    setChecked(false);
    m_showing = false;
    m_modified = false;
}

void TDBCheckBoxQm::commit(db::Field &field)
{
    field.setAsBoolean(isChecked());
}

bool TDBCheckBoxQm::Changing() const
{
    db::Field *f = Field();
    return f && fieldEditing() && isChecked() != f->asBoolean();
}
