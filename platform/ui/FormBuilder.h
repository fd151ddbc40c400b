#pragma once
// Builds a form's widgets in code, one line per component: the widget is made
// under its parent with its component name (the objectName that captions,
// rights and command forwarding look up) and its caption, placed in the
// parent's grid, and returned for the form's member.

#include "platform/ui/FormUtils.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

namespace ui {

// A widget of class T under Parent, named Name, showing Caption (when not
// null) the way SetCaption shows captions.
template<class T> T *CreateNamed(QWidget *parent, const char *name, const QString &caption = {})
{
    auto *w = new T(parent);
    if (name)
        w->setObjectName(QString::fromLatin1(name));
    if (!caption.isNull())
        SetCaption(w, caption);
    return w;
}

// A titled page of a wizard's stack, named, added at the end.
inline QWidget *AddPage(QStackedWidget *stack, const char *name, const QString &title)
{
    auto *page = CreateNamed<QWidget>(stack, name);
    page->setWindowTitle(title);
    stack->addWidget(page);
    return page;
}

// Where a widget goes in a grid; spans default to one cell.
struct Cell
{
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment = {};
};

// The grid of one parent widget (a form, a page, a panel).
class GridBuilder
{
public:
    explicit GridBuilder(QWidget *parent) : m_parent(parent), m_grid(new QGridLayout(parent)) {}

    QWidget *parent() const { return m_parent; }
    QGridLayout *grid() const { return m_grid; }

    template<class T> T *add(const char *name, const QString &caption, Cell cell)
    {
        return place(CreateNamed<T>(m_parent, name, caption), cell);
    }
    template<class T> T *add(const char *name, Cell cell) { return add<T>(name, QString(), cell); }

    // A widget made elsewhere (a factory's button), placed here.
    template<class T> T *place(T *widget, Cell cell)
    {
        m_grid->addWidget(widget, cell.row, cell.column, cell.rowSpan, cell.columnSpan, cell.alignment);
        return widget;
    }

    // A text without a component name of its own.
    QLabel *label(const QString &caption, Cell cell) { return add<QLabel>(nullptr, caption, cell); }

    // A label and its editor in one row: the label in the cell's column, the
    // editor right of it over the cell's column span; the label is the
    // editor's buddy.
    template<class T> T *labelled(const QString &caption, const char *name, Cell cell)
    {
        QLabel *text = label(caption, {cell.row, cell.column});
        T *editor = add<T>(name, {cell.row, cell.column + 1, cell.rowSpan, cell.columnSpan});
        text->setBuddy(editor);
        return editor;
    }

private:
    QWidget *m_parent;
    QGridLayout *m_grid;
};

} // namespace ui
