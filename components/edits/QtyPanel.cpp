/*
 * Shows one stored quantity as up to three unit levels in editors laid over the selected cell of a
 * grid, and writes the typed levels back as a single number. Signals of the data source lead to
 * UpdateEdit, which reads unit names and pack sizes from the record, lays out and fills the
 * editors and moves the panel over the cell. Keys and focus loss reach the panel through its event
 * filter, and a modified editor is written to the field before the panel gives way to the grid.
 * The lists run from the largest level, the editors from the smallest, so with n levels list index
 * k belongs to editor n - k.
 */
#include "components/edits/QtyPanel.h"

#include "core/QmApplicationFx.h"
#include "core/QmMessages.h"
#include "core/QmPubUtilsNum.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/FieldEditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cmath>

namespace {

// The product of the pack sizes in Ggxh ("1*10*12") at positions From .. Levels - 1;
// a missing or unreadable number counts as 1.
double packFactor(const QStringList &ggxh, int from, int levels)
{
    // For "1*10*12" and three levels, from = 1 gives 120, from = 2 gives 12 and from = 3 gives 1.
    // Callers pass k + 1, so the entry at position 0 takes no part.
    double f = 1;
    for (int p = from; p < levels; ++p) {
        bool ok = false;
        const double v = p < ggxh.size() ? ggxh.at(p).trimmed().toDouble(&ok) : 0;
        // A zero is skipped like an unreadable entry, which keeps the factor from becoming 0, the
        // divisor in SplitQty.
        if (ok && v != 0)
            f *= v;
    }
    return f;
}

// Rounds by way of text to 15 significant digits. A quotient such as 2.9999999999999996 becomes 3,
// where SplitQty would otherwise cut it down to 2.
double through15Digits(double v)
{
    return QString::number(v, 'g', 15).toDouble();
}

}  // namespace

// ---- TQtyEdit ------------------------------------------------------------------------

TQtyEdit::TQtyEdit(QWidget *parent) : TDBNumberEditQm(parent) {}

// QWidget::event would use Tab and Backtab to move the focus before keyPressEvent is called, so
// both are handed over directly. In the panel's own editors its event filter takes these keys even
// earlier.
bool TQtyEdit::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return TDBNumberEditQm::event(event);
}

void TQtyEdit::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event matters: Qt passes an ignored key on to the parent widget. Backtab is
    // not in this list and goes to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab) {
        event->accept();
        return;
    }
    TDBNumberEditQm::keyPressEvent(event);
}

// ---- TQtyPanel -------------------------------------------------------------------------

TQtyPanel::TQtyPanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FQtyPanel"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    FPanel = new QFrame(this);
    FPanel->setObjectName(QStringLiteral("FPanel"));
    FPanel->setAutoFillBackground(true);
    FPanel->setPalette(p);
    // Number 1 is the smallest level and stands rightmost, number 3 the largest.
    for (int i = 3; i >= 1; --i) {
        auto *label = new QLabel(FPanel);
        label->setObjectName(QStringLiteral("FLabelUnit%1").arg(i));
        QPalette lp = label->palette();
        lp.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(lp);
        label->move(label->x(), 2);
        auto *edit = new TQtyEdit(FPanel);
        edit->setObjectName(QStringLiteral("FEditUnit%1").arg(i));
        edit->setFrame(true);
        edit->setGeometry(0, 2, 64, 16);
        // The panel sees the editor's events before the editor does; editorKeyDown and the write
        // on focus loss depend on it.
        edit->installEventFilter(this);
        (i == 1 ? FLabelUnit1 : i == 2 ? FLabelUnit2 : FLabelUnit3) = label;
        (i == 1 ? FEditUnit1 : i == 2 ? FEditUnit2 : FEditUnit3) = edit;
    }
    // A child hidden explicitly is not shown along with its parent, so the panel stays away until
    // UpdatePos shows it.
    hide();
}

// Callers must keep to 1 .. 3, as any number other than 1 and 2 gives the third editor.
TQtyEdit *TQtyPanel::editor(int i) const
{
    return i == 1 ? FEditUnit1 : i == 2 ? FEditUnit2 : FEditUnit3;
}

QLabel *TQtyPanel::label(int i) const
{
    return i == 1 ? FLabelUnit1 : i == 2 ? FLabelUnit2 : FLabelUnit3;
}

void TQtyPanel::setDataField(const QString &field)
{
    m_dataField = field;
    UpdateEdit();
}

void TQtyPanel::setDataSource(db::DataSource *source)
{
    if (m_source == source)
        return;
    // The old connections are cut first, or a former source would go on refilling the editors.
    for (const auto &c : m_links)
        disconnect(c);
    m_links.clear();
    m_source = source;
    if (source) {
        m_links << connect(source, &db::DataSource::dataChanged, this, [this] { UpdateEdit(); })
                << connect(source, &db::DataSource::scrolled, this, [this] { UpdateEdit(); })
                << connect(source, &db::DataSource::activeChanged, this, [this] { UpdateEdit(); })
                << connect(source, &db::DataSource::recordChanged, this, [this](db::Field *f) {
                       // A typed quantity in the grid shows in the editors.
                       if (!f || f->fieldName().compare(m_dataField, Qt::CaseInsensitive) == 0 || f->fieldName() == QLatin1String("UnitPack")
                           || f->fieldName() == QLatin1String("Ggxh"))
                           UpdateEdit();
                   });
    }
    UpdateEdit();
}

// Null without a source, a dataset or a field name and while the dataset is closed, so callers
// have to test the result.
db::Field *TQtyPanel::Field() const
{
    db::DataSet *ds = m_source ? m_source->dataSet() : nullptr;
    return ds && ds->Active() && !m_dataField.isEmpty() ? ds->FindField(m_dataField) : nullptr;
}

// The flag reaches the editors through UpdateEditValue, which also refills them from the field:
// typing not yet written is lost.
void TQtyPanel::setReadOnly(bool readOnly)
{
    if (FReadOnly == readOnly)
        return;
    FReadOnly = readOnly;
    UpdateEditValue();
}

void TQtyPanel::UpdateEdit()
{
    // While writeValue sets the field, its change signals come back here; refilling then would
    // disturb the editors in the middle of the write.
    if (isUpdateValue || !m_source || !m_source->dataSet())
        return;
    db::DataSet &ds = *m_source->dataSet();
    QString packSizes;
    QString names;
    if (ds.Active()) {
        db::Field *rate = ds.FindField(QStringLiteral("HpUnitRate"));
        if (!rate)
            rate = ds.FindField(QStringLiteral("UnitRate"));
        // Levels are offered only when the line has no rate field or a rate of 1. Otherwise both
        // texts stay empty, which makes UpdatePos hide the panel.
        if (!rate || rate->asFloat() == 1) {
            if (db::Field *g = ds.FindField(QStringLiteral("Ggxh")))
                packSizes = g->isNull() ? QString() : g->asString();
            if (db::Field *u = ds.FindField(QStringLiteral("UnitPack")))
                names = u->isNull() ? QString() : u->asString();
        }
    }
    // The units go first, because UpdatePos sizes, shows or hides the panel by them, and the focus
    // moves only if the panel is visible after that.
    UpdateEditUnit(packSizes, names);
    UpdatePos();
    if (isVisible())
        EditUnitSetFocus();
}

void TQtyPanel::UpdateEditUnit(const QString &vUnitGgxh, const QString &vUnitPack)
{
    FUnitGgxh.clear();
    FUnitPack.clear();
    // Without unit names there are no levels; the lists stay empty and the editors are left as
    // they are.
    if (vUnitPack.isEmpty())
        return;
    FUnitGgxh = vUnitGgxh.split(u'*');
    FUnitPack = vUnitPack.split(u'*');
    // x is the left edge of what has been placed so far. Each level puts its label at x and its
    // editor left of the label, so the row grows from right to left.
    int x = FPanel->width() - 2;
    const int n = int(FUnitPack.size());
    for (int i = 1; i <= 3; ++i) {
        TQtyEdit *e = editor(i);
        QLabel *l = label(i);
        if (n < i) {
            l->hide();
            e->hide();
            // Blocked signals and a cleared modified flag keep this filling from passing as
            // typing, which would be written on focus loss.
            const QSignalBlocker quiet(e);
            e->setText(QStringLiteral("0"));
            e->setModified(false);
            continue;
        }
        l->show();
        e->show();
        e->resize(editorWidth(i), e->height());
        // With the names "box*pack*piece" n is 3: editor 1 takes index 2, "piece", and editor 3
        // takes index 0, "box".
        l->setText(FUnitPack.at(n - i));
        l->adjustSize();
        l->move(x - l->width(), 2);
        e->move(l->x() - 2 - e->width(), 2);
        x = e->x();
    }
    UpdateEditValue();
}

// Room for one digit more than the pack size has. Sizes shorter than three characters, or missing,
// use a default: in "1*10*12" the largest level gets 7 digits and the other two 5 each, while a
// size of "1000" gets 5.
int TQtyPanel::editorWidth(int i) const
{
    const int n = int(FUnitPack.size());
    const int d = FLabelUnit1->fontMetrics().horizontalAdvance(QLatin1Char('9'));
    int s = n - i < FUnitGgxh.size() ? int(FUnitGgxh.at(n - i).length()) : 0;
    if (s < 3)
        s = i == n ? 6 : 4;
    return d * (s + 1);
}

// Must follow the layout of UpdateEditUnit: the gap of 2 between label and editor is counted for
// each level, the 4 covers the margins. Without units the result is 0, so no column is widened.
int TQtyPanel::RequiredWidth() const
{
    const int n = int(std::min<qsizetype>(FUnitPack.size(), 3));
    int width = 4;
    for (int i = 1; i <= n; ++i)
        width += label(i)->fontMetrics().horizontalAdvance(FUnitPack.at(n - i)) + 2 + editorWidth(i);
    return n > 0 ? width : 0;
}

// Takes whole units from the largest level down and leaves any fraction to the last. With
// "1*10*12" and 275: 275 / 120 gives 2, the remaining 35 / 12 gives 2, and 11 stay for the
// smallest. Truncation goes towards zero, so -275 gives -2, -2 and -11.
std::vector<double> TQtyPanel::SplitQty(double qty, const QStringList &ggxh, int levels)
{
    std::vector<double> out;
    double q = qty;
    for (int k = 0; k < levels; ++k) {
        const double f = packFactor(ggxh, k + 1, levels);
        double v = through15Digits(q / f);
        if (k < levels - 1)
            v = std::trunc(v);
        out.push_back(v);
        // Rounding the remainder keeps the error of the subtraction out of the next level's
        // division.
        q = RoundDec(q - f * v, 10);
    }
    return out;
}

// The reverse of SplitQty: 2 * 120 + 2 * 12 + 11 gives 275 again. The number of values sets the
// number of levels, so it has to be the same as in the split.
double TQtyPanel::SumQty(const std::vector<double> &values, const QStringList &ggxh)
{
    const int levels = int(values.size());
    double total = 0;
    for (int k = 0; k < levels; ++k)
        total += values[size_t(k)] * packFactor(ggxh, k + 1, levels);
    return total;
}

void TQtyPanel::UpdateEditValue()
{
    if (m_dataField.isEmpty())
        return;
    db::Field *field = Field();
    const double q = field && !field->isNull() ? field->asFloat() : 0;
    const int n = int(std::min<qsizetype>(FUnitPack.size(), 3));
    const std::vector<double> values = SplitQty(q, FUnitGgxh, n);
    for (int k = 0; k < n; ++k) {
        TQtyEdit *e = editor(n - k);
        const QSignalBlocker quiet(e);
        // A level of 0 is shown empty, and writeValue reads an empty editor as 0 again.
        grid::showLineText(e, values[size_t(k)] == 0 ? QString() : QString::number(values[size_t(k)], 'g', 15));
        e->setModified(false);
        e->setReadOnly(FReadOnly);
        QString chars = field ? field->validChars() : QString();
        if (chars.isEmpty())
            chars = QStringLiteral("0123456789.-");
        // These characters are taken out because writeValue reads the text as one plain number and
        // would refuse an expression.
        chars.remove(u'*').remove(u'+').remove(u'/');
        e->setValidChars(grid::CharSet::of(chars));
    }
}

// Starts at 1, as the conversion does not use the first entry. With three levels "1*x*12" gives
// "x" and "1*10" gives "?". Display is more lenient, since packFactor takes such entries as 1.
QString TQtyPanel::UnusablePackSize(const QStringList &ggxh, int levels)
{
    for (int p = 1; p < levels; ++p) {
        bool ok = false;
        const QString entry = p < ggxh.size() ? ggxh.at(p).trimmed() : QString();
        if (!(entry.toDouble(&ok) > 0) || !ok)
            return entry.isEmpty() ? QStringLiteral("?") : entry;
    }
    return {};
}

// Every check comes before the first change to the dataset, so refused input leaves the record and
// its state untouched.
void TQtyPanel::writeValue()
{
    db::Field *field = Field();
    const int n = int(std::min<qsizetype>(FUnitPack.size(), 3));
    if (!field || n == 0)
        return;
    // Pack sizes that do not say how many of a level make the next
    // converts nothing: the typed quantity is refused, not counted as one.
    if (!UnusablePackSize(FUnitGgxh, n).isEmpty())
        RaiseMsgFmt(QStringLiteral("QtyPanel_BadPack"), {FUnitGgxh.join(u'*'), FUnitPack.join(u'*')});
    std::vector<double> values;
    for (int k = 0; k < n; ++k) {
        // An empty level counts 0; text that is no number is refused.
        const QString typed = editor(n - k)->text().trimmed();
        bool ok = typed.isEmpty();
        const double v = ok ? 0 : typed.toDouble(&ok);
        if (!ok)
            RaiseMsgFmt(QStringLiteral("QtyPanel_NotNumber"), {FUnitPack.value(k), typed});
        values.push_back(v);
    }
    const double total = SumQty(values, FUnitGgxh);
    isUpdateValue = true;
    // The destructor clears the flag even when Edit or setValue throws; a flag left set would stop
    // UpdateEdit from then on.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{isUpdateValue};
    db::DataSet &ds = field->dataSet();
    if (ds.State() != db::DataSetState::Edit && ds.State() != db::DataSetState::Insert)
        ds.Edit();
    field->setValue(total);
    // The focus loss that follows would otherwise write the same levels a second time.
    for (int i = 1; i <= 3; ++i)
        editor(i)->setModified(false);
}

void TQtyPanel::UpdatePos()
{
    auto *grid = qobject_cast<grid::DataGrid *>(parentWidget());
    if (!grid)
        return;
    db::Field *selected = grid->selectedField();
    if (!selected || selected->fieldName().compare(m_dataField, Qt::CaseInsensitive) != 0)
        return;
    // visualRect counts from the viewport, but the panel is a child of the grid itself, hence the
    // offset.
    QRect cell = grid->visualRect(grid->currentIndex()).translated(grid->viewport()->pos());
    // Every level in sight: a cell too narrow for them widens its column, so
    // the cursor never sits in an editor pushed out of view.
    if (const int need = RequiredWidth(); need > cell.width() && cell.isValid()) {
        grid->setColumnWidth(grid->currentIndex().column(), need);
        // Widening the column has changed the cell, so its rectangle is read again.
        cell = grid->visualRect(grid->currentIndex()).translated(grid->viewport()->pos());
    }
    if (cell != geometry()) {
        setGeometry(cell);
        // A hidden widget gets its resize event only when it is about to be shown, so FPanel is
        // sized here; UpdateEditUnit measures from its width.
        FPanel->setGeometry(rect());
        // The levels are laid out from the right edge of the cell.
        if (!FUnitPack.isEmpty())
            UpdateEditUnit(FUnitGgxh.join(u'*'), FUnitPack.join(u'*'));
    }
    if (!FUnitPack.isEmpty()) {
        if (!isVisible())
            show();
    } else if (isVisible()) {
        // The grid takes the focus if nobody holds it or it lies within the grid, the panel's
        // editors included. Focus in some other control stays there.
        QWidget *active = QApplication::focusWidget();
        if (!active || grid == active || grid->isAncestorOf(active))
            grid->setFocus();
        hide();
    }
    if (isVisible())
        raise();
}

// The first non-blank name of HpUnitName and HpUnit decides. With "box*pack*piece" and "pack" the
// match is at k = 1, which is editor 2. Null without units.
TQtyEdit *TQtyPanel::OwnUnitEditor() const
{
    const int n = int(std::min<qsizetype>(FUnitPack.size(), 3));
    if (n == 0)
        return nullptr;
    QString unit;
    if (db::DataSet *ds = m_source ? m_source->dataSet() : nullptr; ds && ds->Active())
        for (const char *name : {"HpUnitName", "HpUnit"})
            if (const db::Field *f = ds->FindField(QLatin1String(name)); f && !f->asString().trimmed().isEmpty()) {
                unit = f->asString().trimmed();
                break;
            }
    for (int k = 0; k < n; ++k)
        if (!unit.isEmpty() && FUnitPack.at(k).trimmed() == unit)
            return editor(n - k);
    // The panel stands over lines held in their smallest unit.
    return FEditUnit1;
}

void TQtyPanel::focusEditor(TQtyEdit *edit)
{
    if (!edit)
        return;
    edit->setFocus();
    // What is typed next replaces the level's figure instead of joining it.
    edit->selectAll();
}

void TQtyPanel::EditUnitSetFocus()
{
    setFocus();
    // A quantity typed on a line goes into the line's own unit; the clerk
    // moves to another level to type packs.
    TQtyEdit *own = OwnUnitEditor();
    if (own && own->isVisible() && own->isEnabled()) {
        focusEditor(own);
        return;
    }
    // If the line's own level cannot take the focus, the largest usable one gets it.
    for (TQtyEdit *e : {FEditUnit3, FEditUnit2, FEditUnit1})
        if (e && e->isVisible() && e->isEnabled()) {
            focusEditor(e);
            return;
        }
}

// False tells leaveToGrid to keep the panel open. The refill also clears the modified flags, so
// the failed text is not written again on the next focus change.
bool TQtyPanel::tryWriteValue(TQtyEdit *edit)
{
    try {
        writeValue();
        return true;
    } catch (...) {
        // The editors show the field's quantity again, the refused one stays typed-over.
        UpdateEditValue();
        edit->setFocus();
        if (QmApplication)
            QmApplication->ApplicationEventsException(std::current_exception());
        return false;
    }
}

void TQtyPanel::leaveToGrid(TQtyEdit *edit, QKeyEvent *event)
{
    FEditUnitLast = edit;
    // Passing through an unmodified editor writes nothing and does not put the record into edit
    // mode.
    if (edit->isModified() && !tryWriteValue(edit))
        return;
    hideToGrid();
    if (QWidget *grid = parentWidget()) {
        // The filter consumes the original key, so the grid gets a copy and makes its own move
        // with it. By now the grid holds the focus and the quantity is written.
        QKeyEvent again(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(grid, &again);
    }
}

void TQtyPanel::hideToGrid()
{
    // The grid takes the focus before the panel goes: a hidden widget that
    // holds the focus passes it on as a Tab, which the grid would take as a
    // step of its own before the key the user pressed.
    if (QWidget *grid = parentWidget())
        grid->setFocus();
    hide();
}

// True consumes the key, false leaves it to the editor. Up and Down leave for the grid from any
// level; the sideways keys leave only at the outer levels in use.
bool TQtyPanel::editorKeyDown(TQtyEdit *edit, QKeyEvent *event)
{
    const int n = int(std::min<qsizetype>(FUnitPack.size(), 3));
    int i = 0;
    for (int k = 1; k <= 3; ++k)
        if (editor(k) == edit)
            i = k;
    const bool leftmost = i == n;
    const bool rightmost = i == 1;
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // The typing is dropped and the cell is left as it was; the key goes no
        // further, so it never reaches the grid as a close of the window.
        UpdateEditValue();
        // Has to follow the refill: handing over the focus makes the event filter write an editor
        // that is still modified, which would save the dropped typing.
        hideToGrid();
        return true;
    }
    const bool forward = key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right;
    if (key == Qt::Key_Up || key == Qt::Key_Down || (key == Qt::Key_Left && leftmost) || (forward && rightmost)) {
        leaveToGrid(edit, event);
        return true;
    }
    // Back to the larger level: Shift+Tab, or Left with the caret at the
    // start or the level's whole figure selected (as it is on entry).
    const bool atStart = edit->hasSelectedText() ? edit->selectionStart() == 0 && edit->selectedText() == edit->text()
                                                 : edit->cursorPosition() == 0;
    if (key == Qt::Key_Backtab && leftmost) {
        leaveToGrid(edit, event);
        return true;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Backtab) {
        if (key == Qt::Key_Backtab || atStart)
            focusEditor(editor(i + 1));
        return true;
    }
    if (forward) {
        // No write is needed here: the move takes the focus from this editor, and the event filter
        // writes it then if it was modified.
        focusEditor(editor(i - 1));
        return true;
    }
    return false;
}

bool TQtyPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<TQtyEdit *>(watched);
    if (edit) {
        if (event->type() == QEvent::KeyPress)
            return editorKeyDown(edit, static_cast<QKeyEvent *>(event));
        // The event still goes on to the editor afterwards. Qt also reports focus loss when the
        // whole window is deactivated, so typing is written then too.
        if (event->type() == QEvent::FocusOut && edit->isModified())
            tryWriteValue(edit);
    }
    return QFrame::eventFilter(watched, event);
}

void TQtyPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    FPanel->setGeometry(rect());
    // Only the height follows the cell, with 10 as the least; the widths belong to UpdateEditUnit.
    for (int i = 1; i <= 3; ++i)
        editor(i)->resize(editor(i)->width(), std::max(10, height() - 4));
}

void TQtyPanel::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    // The labels take the panel's font and trade the blue of the constructor for red. Widths and
    // positions are not worked out again here; the next UpdateEditUnit does that.
    if (event->type() == QEvent::FontChange)
        for (int i = 1; i <= 3; ++i) {
            QPalette p = label(i)->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            label(i)->setFont(font());
            label(i)->setPalette(p);
        }
}
