/*
 * Builds a scrolling form of label and editor pairs for the fields of a data set, and handles
 * their layout, focus, keys and frames. RefreshControls is the hub: a rebuild runs through Add,
 * SetFieldName and CreateFieldControl, and the same method then places the pairs. Editors are
 * bound to the panel's own data source, which takes over the data set of the linked one. Labels
 * and editors send their events to the panel's eventFilter, where entering an editor records the
 * focused index that PaintPairs later reads. Some pairs have no editor, so code that walks the
 * list has to check for null.
 */
#include "components/panels/DBPanelEdit.h"

#include "components/edits/DBComboBoxQm.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int kEditHeight = 20;
constexpr int kMemoHeight = 40;
constexpr int kLabelLeft = 10;

// The page of the scroll box: a plain widget that lets the panel frame the pairs.
class TPanelPage : public QWidget
{
public:
    TPanelPage(TDBPanelEdit *panel, QWidget *parent) : QWidget(parent), m_panel(panel) {}

protected:
    // The page covers the area inside the panel, so frames must be painted here; it also makes the
    // coordinates in PaintPairs page coordinates that scroll with the editors.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_panel->PaintPairs(p);
    }

private:
    TDBPanelEdit *m_panel;
};

// A cross-cast from the widget side to the binding side of an editor. It gives nullptr for a null
// widget and for a widget without a binding, so callers test only the result.
TDBEditControlQm *bindingOf(QWidget *w)
{
    return dynamic_cast<TDBEditControlQm *>(w);
}

template<class T> T *newEditor(QWidget *page, db::DataSource *source, const QString &field)
{
    auto *e = new T(page);
    e->setDataSource(source);
    e->setDataField(field);
    return e;
}

}  // namespace

// ---- TDBImage --------------------------------------------------------------------

TDBImage::TDBImage(QWidget *parent) : TImageQm(parent)
{
    initBinding(this, this);
}

void TDBImage::display(const db::Field &field)
{
    QImage image;
    // A null field, or bytes that do not decode, leaves the image null, and setting it replaces
    // the picture of the previous record.
    if (!field.isNull())
        image.loadFromData(field.value().toBytes());
    setPicture(image);
}

// ---- pairs ----------------------------------------------------------------------------

TDBPanelEditControl::~TDBPanelEditControl()
{
    // The page is the Qt parent of both widgets, but a rebuild keeps the page, so the pair must
    // delete them itself. Deleting null does nothing, which covers pairs without an editor.
    delete FLabel.data();
    delete FDBControl.data();
}

// Binds the pair to a field: the old editor goes, the label is made once and reused, and
// CreateFieldControl supplies the new editor.
void TDBPanelEditControl::SetFieldName(const QString &fieldName, TDBPanelEditControlType vControlType)
{
    TDBPanelEdit *panel = FOwner->FDBPanelEdit;
    delete FDBControl.data();
    FieldName = fieldName;
    FControlType = vControlType;
    QWidget *page = panel->ScrollBox->Page();
    if (!FLabel) {
        FLabel = new QLabel(page);
        FLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FLabel->installEventFilter(panel);
    }
    db::DataSet *ds = panel->OwnDataSource()->dataSet();
    db::Field *field = ds ? ds->FindField(fieldName) : nullptr;
    // Without a data set or a matching field the pair stays in the list with no editor, and
    // RefreshControls still reserves a row of kEditHeight for it.
    if (!field)
        return;
    FLabel->setText(field->displayLabel());
    FLabel->move(kLabelLeft, FLabel->y());
    FLabel->setFont(panel->LabelFont());
    FLabel->show();
    panel->CreateFieldControl(field, this, vControlType);
}

// The list owns the pair; the returned pointer must not be used after Clear().
TDBPanelEditControl *TDBPanelEditControls::Add(const QString &FieldName, TDBPanelEditControlType vControlType)
{
    FList.push_back(std::make_unique<TDBPanelEditControl>(this));
    TDBPanelEditControl *c = FList.back().get();
    c->SetFieldName(FieldName, vControlType);
    return c;
}

void TDBPanelEditControls::Clear()
{
    FList.clear();
}

// Compares the names the editors are bound to, ignoring case. Pairs without an editor are passed
// over, the first of several matches wins, and -1 means none.
int TDBPanelEditControls::HsFindIndexByField(const QString &FieldName) const
{
    for (int i = 0; i < Count(); ++i)
        if (TDBEditControlQm *b = bindingOf(FList[size_t(i)]->FDBControl))
            if (b->DataField().compare(FieldName, Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

QWidget *TDBPanelEditControls::HsFindControlByField(const QString &FieldName) const
{
    const int i = HsFindIndexByField(FieldName);
    return i < 0 ? nullptr : FList[size_t(i)]->FDBControl.data();
}

int TDBPanelEditControls::IndexOfControl(const QWidget *control) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)]->FDBControl == control)
            return i;
    return -1;
}

// ---- scroll box -------------------------------------------------------------------

TMyScrollBox::TMyScrollBox(TDBPanelEdit *panel) : QScrollArea(panel)
{
    setObjectName(QStringLiteral("ScrollBox"));
    setFrameShape(QFrame::NoFrame);
    // RefreshControls computes the page size itself; a resizable widget would be resized by the
    // scroll area instead.
    setWidgetResizable(false);
    auto *page = new TPanelPage(panel, this);
    page->setObjectName(QStringLiteral("ScrollBoxPage"));
    setWidget(page);
}

void TMyScrollBox::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    if (dy != 0) {
        FPaintType = 0;
        widget()->update();
    }
}

// ---- panel ---------------------------------------------------------------------------

TDBPanelEdit::TDBPanelEdit(QWidget *parent) : QFrame(parent), Controls(this), FDataSource(new db::DataSource(this))
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ScrollBox = new TMyScrollBox(this);
    ScrollBox->setGeometry(contentsRect());
}

TDBPanelEdit::~TDBPanelEdit()
{
    // Done in the destructor body, while the panel's members and the page still exist, because
    // deleting the pairs deletes widgets that use the panel as event filter.
    Controls.Clear();
}

// Follows another source. The old connection is cut first, so a source no longer linked cannot
// change the panel's data set.
void TDBPanelEdit::setDataSource(db::DataSource *source)
{
    if (FSourceLink == source)
        return;
    if (FLinkConnection)
        disconnect(FLinkConnection);
    FSourceLink = source;
    if (source)
        FLinkConnection = connect(source, &db::DataSource::activeChanged, this, [this] { linkActiveChanged(); });
    // A source that is already active may send no signal for now, so its data set is taken at
    // once.
    linkActiveChanged();
}

// Only the data set is handed on, so the editors keep their binding to FDataSource. This does not
// itself call RefreshControls, so the pairs are not rebuilt for other fields here.
void TDBPanelEdit::linkActiveChanged()
{
    if (FSourceLink && FSourceLink->dataSet())
        FDataSource->setDataSet(FSourceLink->dataSet());
}

void TDBPanelEdit::setControlFont(const QFont &f)
{
    AFont = f;
    RefreshControls(false);
}

void TDBPanelEdit::setLabelFont(const QFont &f)
{
    AFontLabel = f;
    RefreshControls(false);
}

// Works as a trigger, not a state: true lays the pairs out again, false does nothing, and the
// value is not stored.
void TDBPanelEdit::setRefreshed(bool v)
{
    if (v)
        RefreshControls(false);
}

void TDBPanelEdit::setHsAutoBandCount(bool v)
{
    FHsAutoBandCount = v;
    update();
}

void TDBPanelEdit::applyReadOnly(QWidget *editor) const
{
    TDBEditControlQm *b = bindingOf(editor);
    if (!b)
        return;
    // Either flag is enough: an editor marked read-only by itself stays so when the panel becomes
    // writable.
    const bool ro = FReadOnly || b->ReadOnlyDe();
    if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->setReadOnly(ro);
    else if (auto *c = dynamic_cast<TDBCheckBoxQm *>(editor))
        c->ReadOnly = ro;
    else if (auto *l = dynamic_cast<TDBLookupComboboxQm *>(editor))
        l->ReadOnly = ro;
    else if (auto *cb = dynamic_cast<TDBComboBoxQm *>(editor))
        cb->setEnabled(!ro);
    else if (auto *i = dynamic_cast<TDBImage *>(editor))
        i->ReadOnly = ro;
    else
        return;
    // ClickFocus takes a read-only editor out of the Tab chain, so the arrow and Enter keys skip
    // it too, while a mouse click can still enter it.
    editor->setFocusPolicy(ro ? Qt::ClickFocus : Qt::StrongFocus);
}

void TDBPanelEdit::setReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    FLinkReadOnly = readOnly;
    for (int i = 0; i < Controls.Count(); ++i)
        applyReadOnly(Controls[i]->FDBControl);
}

TDBPanelEditControlType TDBPanelEdit::GetFieldControlType(db::Field *Field)
{
    using db::FieldType;
    switch (Field->dataType()) {
    case FieldType::Boolean: return pectBoolean;
    case FieldType::Date:
    case FieldType::DateTime: return pectDate;
    case FieldType::Time: return pectTime;
    case FieldType::Memo:
    case FieldType::WideMemo: return pectMemo;
    case FieldType::Blob: return pectImage;
    default: break;
    }
    return pectEdit;
}

// Width in pixels for a number of digits plus 4. With no display width, a text field of size 60 is
// capped at 40 characters; at 7 pixels a digit that gives 284. Fields that are not text count as
// 10 characters, and a missing field gives 100.
int TDBPanelEdit::FieldWidth(const QWidget *editor, const db::Field *field) const
{
    if (!field)
        return 100;
    const QFontMetrics fm(editor ? editor->font() : font());
    int chars = field->displayWidth();
    if (chars <= 0)
        chars = field->isText() ? std::min(field->size() > 0 ? field->size() : 10, 40) : 10;
    return fm.horizontalAdvance(QLatin1Char('0')) * chars + 4;
}

void TDBPanelEdit::CreateFieldControl(db::Field *Field, TDBPanelEditControl *Control, TDBPanelEditControlType ControlType)
{
    if (ControlType == pectAuto) {
        ControlType = GetFieldControlType(Field);
        // Applies only to automatic choice: a text field of size 99 gets a single line, one of
        // size 100 a wrapping memo. A caller asking for pectEdit keeps it at any size.
        if (ControlType == pectEdit && Field->isText() && Field->size() > 99)
            ControlType = pectMemo;
    }
    Control->FControlType = ControlType;
    QWidget *page = ScrollBox->Page();
    const QString name = Field->fieldName();
    QWidget *editor = nullptr;
    // An editor one line high and as wide as the field's text.
    auto fieldSized = [this, Field](QWidget *e) {
        e->resize(FieldWidth(e, Field), kEditHeight);
        return e;
    };
    switch (ControlType) {
    case pectEdit:
    case pectMemo: {
        auto *e = newEditor<TDBEditQm>(page, FDataSource, name);
        // The editor has no frame or background of its own, because PaintPairs draws the frame on
        // the page and editorEnter turns the fill on for the focused one.
        e->setFrame(false);
        e->setAutoFillBackground(false);
        e->setLayout(TTextLayout::tlCenter);
        e->WordWrap = ControlType == pectMemo;
        e->resize(FieldWidth(e, Field), ControlType == pectMemo ? kMemoHeight : kEditHeight);
        editor = e;
        break;
    }
    case pectBoolean: editor = fieldSized(newEditor<TDBCheckBoxQm>(page, FDataSource, name)); break;
    case pectImage: {
        auto *i = newEditor<TDBImage>(page, FDataSource, name);
        i->resize(100, kEditHeight);
        // The height chosen here becomes the row height: a picture 150 pixels high puts the next
        // pair 153 pixels further down. The width is replaced by RefreshControls.
        if (!i->picture().isNull())
            i->resize(i->picture().size());
        editor = i;
        break;
    }
    case pectLookUp: {
        auto *l = newEditor<TDBLookupComboboxQm>(page, FDataSource, name);
        l->setFrame(false);
        int width = 100;
        // Sized by the list field the user sees, not by the bound field, which may be just a key.
        if (l->ListSource() && l->ListSource()->dataSet())
            width = FieldWidth(l, l->ListSource()->dataSet()->FindField(l->ListField));
        l->resize(width, kEditHeight);
        editor = l;
        break;
    }
    case pectDate: editor = fieldSized(newEditor<TDBDateTimeEditQm>(page, FDataSource, name)); break;
    case pectComboBox: editor = fieldSized(newEditor<TDBComboBoxQm>(page, FDataSource, name)); break;
    case pectAuto:
    case pectTime:
    case pectDateTime: return;  // no editor: the label stands alone
    }
    editor->setObjectName(QStringLiteral("DBPanelEdit_") + name);
    if (AFont)
        editor->setFont(*AFont);
    editor->installEventFilter(this);
    // The label carries the caption.
    if (auto *c = dynamic_cast<TDBCheckBoxQm *>(editor))
        c->setText(QString());
    Control->FDBControl = editor;
    // setReadOnly reaches only editors that exist at that moment, so each new one takes the
    // panel's state here.
    applyReadOnly(editor);
    editor->show();
}

// With true the pairs are made anew, with false only laid out. Layout first finds the widest
// label, then places the pairs, then sizes the page around the editors.
void TDBPanelEdit::RefreshControls(bool vReBuildControl)
{
    const bool active = FDataSource->dataSet() && FDataSource->dataSet()->Active();
    if (!active)
        ScrollBox->show();
    ScrollBox->setGeometry(contentsRect());
    // Each layout scrolls back to the start, including those caused by a resize or a font change.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    FAColumnControlCount = 0;
    ScrollBox->setHorizontalScrollBarPolicy(FHsAutoBandCount ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (vReBuildControl) {
        // The focus record points at an editor that Clear() is about to delete, so it must be
        // reset first.
        HsFocusedIndex = -1;
        HsFocusedField.clear();
        HsFocusedControl = nullptr;
        ScrollBox->hide();
        Controls.Clear();
        // A handler replaces the default loop entirely and has to add every pair it wants.
        if (HsCreateControl) {
            HsCreateControl(this);
        } else if (db::DataSet *ds = FDataSource->dataSet()) {
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (ds->fieldAt(i).visible())
                    Controls.Add(ds->fieldAt(i).fieldName(), pectAuto);
        }
    }
    int L = 0;
    for (int i = 0; i < Controls.Count(); ++i)
        if (QLabel *label = Controls[i]->FLabel) {
            label->setFont(LabelFont());
            L = std::max(L, label->fontMetrics().horizontalAdvance(label->text()) + 4);
        }
    const int clientWidth = ScrollBox->viewport()->width();
    int x = 0;
    int y = 0;
    int right = 0;
    bool firstBand = true;
    for (int i = 0; i < Controls.Count(); ++i) {
        TDBPanelEditControl *c = Controls[i];
        // Starts a new band when fewer than 48 pixels are left. In a panel 200 high with rows of
        // 20 plus 3, the eighth pair would start at 161, leaving 39, so it moves to the next band
        // and FAColumnControlCount becomes 7. A panel lower than 48 starts a band at every pair.
        if (FHsAutoBandCount && height() - y < 48) {
            x += HsColumnWidth + L + 13;
            if (firstBand)
                FAColumnControlCount = i;
            firstBand = false;
            y = 0;
        }
        QWidget *e = c->FDBControl;
        const int h = e ? e->height() : kEditHeight;
        if (c->FLabel)
            c->FLabel->setGeometry(x, y, L, h);
        if (e) {
            if (AFont)
                e->setFont(*AFont);
            int w = HsColumnWidth;
            // Without bands the editors stretch to the view: a client width of 300 and labels of
            // 60 give 228. A column width of exactly 230 is kept in that case.
            if (!FHsAutoBandCount && HsColumnWidth != clientWidth - L - 10)
                w = clientWidth - L - 12;
            e->setGeometry(x + L + 10, y, std::max(w, 20), h);
            right = std::max(right, e->geometry().right() + 4);
        }
        y += h + 3;
    }
    // No band was broken off, so the first column holds all pairs.
    if (firstBand)
        FAColumnControlCount = Controls.Count();
    int bottom = 0;
    for (int i = 0; i < Controls.Count(); ++i)
        if (QWidget *e = Controls[i]->FDBControl)
            bottom = std::max(bottom, e->geometry().bottom() + 4);
    ScrollBox->Page()->resize(std::max(right, FHsAutoBandCount ? 0 : clientWidth), bottom);
    ScrollBox->show();
    ScrollBox->FPaintType = 0;
    ScrollBox->Page()->update();
}

bool TDBPanelEdit::isLastEditor(const QWidget *editor) const
{
    // Searching from the end skips trailing pairs without an editor, which would otherwise hide
    // the real last one.
    for (int i = Controls.Count() - 1; i >= 0; --i)
        if (QWidget *e = Controls[i]->FDBControl)
            return e == editor;
    return false;
}

void TDBPanelEdit::editorEnter(QWidget *editor)
{
    const int index = Controls.IndexOfControl(editor);
    if (index < 0)
        return;
    // The previous highlight is removed here and not in editorExit, so the last editor keeps its
    // white fill and frame while the focus is outside the panel.
    if (HsFocusedControl && HsFocusedControl != editor) {
        HsFocusedControl->setAutoFillBackground(false);
        HsFocusedControl->setPalette(QPalette());
    }
    QPalette white = editor->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Window, Qt::white);
    editor->setPalette(white);
    editor->setAutoFillBackground(true);
    ScrollBox->FPaintType = 2;
    HsFocusedControl = editor;
    HsFocusedIndex = index;
    HsFocusedField = bindingOf(editor) ? bindingOf(editor)->DataField() : QString();
    if (QLabel *label = Controls[index]->FLabel) {
        QFont f = LabelFont();
        f.setUnderline(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(p);
    }
    if (FHsAutoBandCount && Controls[index]->FLabel) {
        const int labelWidth = Controls[index]->FLabel->width();
        const QPoint inView = editor->mapTo(ScrollBox->viewport(), QPoint(0, 0));
        // With bands, the label may be cut off at the left although its editor is visible. An
        // editor at 5 with a label of 60 is moved to 65 by scrolling back 60; the scroll bar stops
        // at its minimum by itself.
        if (inView.x() < labelWidth)
            ScrollBox->horizontalScrollBar()->setValue(ScrollBox->horizontalScrollBar()->value() - labelWidth);
    }
    ScrollBox->FPaintType = 1;
    ScrollBox->Page()->update();
}

void TDBPanelEdit::editorExit(QWidget *editor)
{
    const int index = Controls.IndexOfControl(editor);
    if (index < 0)
        return;
    if (QLabel *label = Controls[index]->FLabel) {
        label->setFont(LabelFont());
        label->setPalette(QPalette());
    }
}

void TDBPanelEdit::moveRecord(bool next)
{
    db::DataSet *ds = FDataSource->dataSet();
    if (!ds || !ds->Active())
        return;
    // UpdateData has to run before the cursor moves, so that it acts on the record being edited.
    // The binding test comes first and also covers the case that no widget has the focus.
    if (auto *b = bindingOf(QApplication::focusWidget()); b && Controls.IndexOfControl(QApplication::focusWidget()) >= 0)
        b->UpdateData();
    if (next)
        ds->Next();
    else
        ds->Prior();
}

// Returning true consumes the key, so the editor does not see it. Down stops at the last editor
// and is still consumed; Up has no such check at the first.
bool TDBPanelEdit::editorKeyDown(QWidget *editor, QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: moveRecord(false); return true;
    case Qt::Key_PageDown: moveRecord(true); return true;
    case Qt::Key_Up: focusNextPrevChild(false); return true;
    case Qt::Key_Down:
        if (!isLastEditor(editor))
            focusNextPrevChild(true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return editorKeyPress(editor, event);
    default: return false;
    }
}

bool TDBPanelEdit::editorKeyPress(QWidget *editor, QKeyEvent *)
{
    // The value is handed over even on the last editor, where the focus then stays.
    if (auto *b = bindingOf(editor))
        b->UpdateData();
    if (!isLastEditor(editor))
        focusNextPrevChild(true);
    return true;
}

bool TDBPanelEdit::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    // Labels are handled apart so that they never reach the editor branch, where a release would
    // call OnClick. Their events are passed on in any case.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        for (int i = 0; i < Controls.Count(); ++i)
            if (Controls[i]->FLabel == label && event->type() == QEvent::MouseButtonPress) {
                auto *me = static_cast<QMouseEvent *>(event);
                // Clicking a label focuses its editor, and this happens before OnMouseDown, so the
                // handler already finds the focus moved.
                if (QWidget *e = Controls[i]->FDBControl; e && e->isEnabled() && e->isVisible()
                                                          && e->focusPolicy() != Qt::NoFocus)
                    e->setFocus(Qt::MouseFocusReason);
                if (OnMouseDown)
                    OnMouseDown(label, me->button(), me->position().toPoint());
            }
        return false;
    }
    switch (event->type()) {
    // Focus events are only observed; the final false lets the editor process them as well.
    case QEvent::FocusIn: editorEnter(w); break;
    case QEvent::FocusOut: editorExit(w); break;
    case QEvent::MouseButtonRelease:
        if (OnClick)
            OnClick(w);
        break;
    case QEvent::KeyPress: return editorKeyDown(w, static_cast<QKeyEvent *>(event));
    default: break;
    }
    return false;
}

void TDBPanelEdit::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Existing editors are kept and only placed again, so a resize does not discard them or their
    // focus.
    RefreshControls(false);
}

void TDBPanelEdit::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
}

void TDBPanelEdit::PaintPairs(QPainter &p) const
{
    const QPalette pal = palette();
    for (int i = 0; i < Controls.Count(); ++i) {
        const TDBPanelEditControl *c = Controls[i];
        QWidget *e = c->FDBControl;
        if (!e || !c->FLabel)
            continue;
        // The frame encloses label and editor: a label at 0 and an editor at 70, 23 of 228 by 20
        // give corners 1, 21 and 299, 44. The margins kept in RefreshControls leave room for it.
        const QRect frame(QPoint(c->FLabel->x() + 1, e->y() - 2), QPoint(e->geometry().right() + 2, e->geometry().bottom() + 2));
        const bool focused = i == HsFocusedIndex;
        p.setPen(focused ? pal.color(QPalette::Dark) : pal.color(QPalette::Mid));
        p.drawRect(frame);
        if (focused) {
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(frame.bottomLeft() + QPoint(1, 0), frame.bottomRight());
            p.drawLine(frame.topRight() + QPoint(0, 1), frame.bottomRight());
        }
        // Two lines just left of the editor form a groove between label and editor; the focused
        // pair swaps their light and grey order.
        p.setPen(focused ? Qt::white : QColor(Qt::lightGray));
        p.drawLine(e->x() - 3, frame.top() + 1, e->x() - 3, frame.bottom() - 1);
        p.setPen(focused ? QColor(Qt::lightGray) : Qt::white);
        p.drawLine(e->x() - 2, frame.top() + 1, e->x() - 2, frame.bottom() - 1);
    }
}
