/*
 * Turns Qt widgets into editors of a dataset field by joining three bases: the widget,
 * grid::FieldEditor with the calls to show, clear and commit a value, and TDBEditControlQm with
 * the binding and the focus moves. initBinding hands the control to the binding both as a widget
 * and as an editor. The modified flag links the two directions: user input sets it, showing a
 * value clears it. setReadOnlyDe is not virtual and differs between the classes, so it has to be
 * called on the concrete type.
 */
#pragma once

#include "platform/grid/FieldEditor.h"
#include "platform/grid/FilteredLineEdit.h"

#include <QCheckBox>

#include <functional>
#include <vector>

namespace db {
class DataSource;
class Field;
}
namespace grid {
class FieldBinding;
}
class QAction;

// Two styles change behaviour: a first button of ebsDropDownEh opens on keyboard entry, and with
// it or ebsEllipsisEh Enter in an empty edit clicks the button.
enum class TEditButtonStyle { ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

struct TEditButtonQm {
    TEditButtonStyle Style = TEditButtonStyle::ebsEllipsisEh;
    // 0 means the default, which buttonsWidth counts as 16.
    int Width = 0;
    // May be empty; the first button then falls back to the edit's OnButtonClick. Sender is the
    // action below.
    std::function<void(QObject *Sender)> OnClick;
    QAction *action = nullptr;
};

// The common part of the data-aware edits: the binding to a field, the
// move to the next or previous control, and "entered from the keyboard".
class TDBEditControlQm {
public:
    virtual ~TDBEditControlQm() = default;
    db::DataSource *DataSource() const;
    void setDataSource(db::DataSource *source);
    QString DataField() const;
    void setDataField(const QString &field);
    db::Field *Field() const;
    // Writes a modified value into the field; a refused value throws.
    bool UpdateData();
    bool ReadOnlyDe() const { return FReadOnlyDe; }

protected:
    void initBinding(QWidget *self, grid::FieldEditor *editor);
    static void selectNext(QWidget *from, bool forward);
    // Focus came without the mouse: no left button held, no click.
    static bool enteredFromKeyboard(Qt::FocusReason reason);
    // The field's dataset is open and in edit or insert.
    bool fieldEditing() const;

    // Null until initBinding has run; the accessors rely on it being set.
    grid::FieldBinding *m_binding = nullptr;
    // The last value given to setReadOnlyDe, not the actual state: a number or date edit can be
    // read-only while this is false.
    bool FReadOnlyDe = false;
};

class TDBEditQm : public grid::FilteredLineEdit, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBEditQm(QWidget *parent = nullptr);

    // Add through addEditButton only, and do not remove or reorder: each action finds its button
    // by the index it had when added.
    std::vector<TEditButtonQm> EditButtons;
    TEditButtonQm &addEditButton(TEditButtonStyle style, std::function<void(QObject *)> onClick = {});
    std::function<void(QObject *Sender)> OnButtonClick;
    // When set, a double click runs this and no button.
    std::function<void(QObject *Sender)> OnDblClick;
    // When set, Ctrl+Enter neither writes the value nor moves the focus.
    bool WantReturns = false;
    // When set, Left, Up and plain Down no longer leave the edit.
    bool WordWrap = false;

    // Both True and False pass through to ReadOnly.
    void setReadOnlyDe(bool v);
    TTextLayout Layout() const { return FLayout; }
    void setLayout(TTextLayout layout);
    const grid::CharSet &ValidChars() const { return ownValidChars(); }
    void setValidChars(const grid::CharSet &chars) { setOwnValidChars(chars); }

    // The text area's top offset and right inset for the layout.
    static int layoutTop(TTextLayout layout, int height, int fontHeight, bool border, bool ctl3d);
    int buttonsWidth() const;

    // FieldEditor
    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    // The flag is QLineEdit's own, which typing sets, so the class keeps no second one.
    bool modified() const override { return isModified(); }
    void setModified(bool m) override { QLineEdit::setModified(m); }
    // Does nothing in an edit without buttons.
    void dropDown() override { clickButton(0); }
    const db::Field *filterField() const override { return Field(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clickButton(int i);
    void enterPressed(QKeyEvent *event);
    void applyLayout();

    TTextLayout FLayout = TTextLayout::tlTop;
};

// Has no picker, so keyboard entry opens nothing, and it writes a modified number on any loss of
// focus, popups included.
class TDBNumberEditQm : public grid::FilteredLineEdit, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBNumberEditQm(QWidget *parent = nullptr);
    void setReadOnlyDe(bool v);
    double Increment = 0;
    const grid::CharSet &ValidChars() const { return ownValidChars(); }
    void setValidChars(const grid::CharSet &chars) { setOwnValidChars(chars); }

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return isModified(); }
    void setModified(bool m) override { QLineEdit::setModified(m); }
    const db::Field *filterField() const override { return Field(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};

class TDBDateTimeEditQm : public grid::FilteredLineEdit, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBDateTimeEditQm(QWidget *parent = nullptr);
    void setReadOnlyDe(bool v);
    // Runs instead of the calendar when set (Sender = the edit button, top button false).
    std::function<void(QObject *Sender, bool TopButton)> OnButtonDown;
    // Governs only the opening on keyboard entry; dropDown shows the calendar whatever it says.
    bool DropDownButton = true;
    // True only while the row is being edited and the text differs from the field's.
    bool Changing() const;

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return isModified(); }
    void setModified(bool m) override { QLineEdit::setModified(m); }
    void dropDown() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class TDBCheckBoxQm : public QCheckBox, public grid::FieldEditor, public TDBEditControlQm {
    Q_OBJECT
public:
    explicit TDBCheckBoxQm(QWidget *parent = nullptr);
    void setReadOnlyDe(bool v);
    // Setting it directly is enough to hold the value, since a toggle is then undone; the mouse
    // and focus settings follow at the next setReadOnlyDe.
    bool ReadOnly = false;
    bool Changing() const;

    QWidget *widget() override { return this; }
    void display(const db::Field &field) override;
    void displayNothing() override;
    void commit(db::Field &field) override;
    bool modified() const override { return m_modified; }
    void setModified(bool m) override { m_modified = m; }

private:
    // QCheckBox has no modified flag, so the class keeps its own.
    bool m_modified = false;
    // True while code sets the box, so that the toggled handler ignores the change.
    bool m_showing = false;
};
