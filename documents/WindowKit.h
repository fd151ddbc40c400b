#pragma once
// The window kit: a window declares its own editors, buttons, menu items and
// lookups as tables, and one call builds them. Each row names the member the
// widget goes to (kit::into<&TForm::Member>), so the widget's class comes from
// the member's type and the window never looks a widget up by name again;
// a widget the window does not keep is made by kit::plain<Class>. Every
// widget keeps its component name as objectName: captions, rights and the
// main window's command forwarding key on it.

#include "platform/ui/FormBuilder.h"

#include <algorithm>
#include <span>
#include <type_traits>
#include <vector>

class QAction;
class QBoxLayout;
class QGridLayout;
class QMenu;
class TDataSourceQm;
class TQmSelectBox;

namespace kit {

enum Flag : unsigned {
    ReadOnly = 1u << 0,   // the editor takes no typing
    Display = 1u << 1,    // ReadOnly for good: the form's edit state does not lift it
    Bold = 1u << 2,
    Hidden = 1u << 3,
    Stretch = 1u << 4,    // takes the room the row has left
    NotDefault = 1u << 5, // a button that Return does not press
    Checkable = 1u << 6,  // a menu item with a check mark
    MultiSelect = 1u << 7, // a lookup that takes several rows
    AlignRight = 1u << 8,  // a figure's text
    Separator = 1u << 9    // a menu item that only divides the menu
};

// What the kit knows of one widget as it makes it.
struct Plan
{
    const char *name = nullptr;
    const char *caption = nullptr;  // UTF-8; nullptr: none
    TDataSourceQm *source = nullptr;
    const char *field = nullptr;    // nullptr: not bound
    unsigned flags = 0;
    int width = 0;                  // the widest it gets; 0: as the layout gives
};

// Makes one widget under Parent for the form and hands it back.
template<class Form> using Make = QWidget *(*)(Form &form, QWidget *parent, const Plan &plan);

namespace detail {

template<auto Member> struct MemberOf;
template<class F, class W, W *F::*Member> struct MemberOf<Member>
{
    using Form = F;
    using Widget = W;
};

// Binding, width, font and visibility, whatever the widget's class.
void finish(QWidget *widget, const Plan &plan);

template<class W> W *make(QWidget *parent, const Plan &plan)
{
    W *w = ui::CreateNamed<W>(parent, plan.name, plan.caption ? QString::fromUtf8(plan.caption) : QString());
    if constexpr (requires { w->setReadOnly(true); })
        if (plan.flags & (ReadOnly | Display))
            w->setReadOnly(true);
    if constexpr (requires { w->setReadOnlyDe(true); })
        if (plan.flags & Display)
            w->setReadOnlyDe(true);
    finish(w, plan);
    return w;
}

}  // namespace detail

// The widget goes to the form's member; its class is the member's.
template<auto Member, class Form> QWidget *into(Form &form, QWidget *parent, const Plan &plan)
{
    using Target = detail::MemberOf<Member>;
    static_assert(std::is_base_of_v<typename Target::Form, Form>, "the member is not the form's");
    auto *w = detail::make<typename Target::Widget>(parent, plan);
    form.*Member = w;
    return w;
}

// A widget of class W the form does not keep (it reaches it through the
// handles the build call returns).
template<class W, class Form> QWidget *plain(Form &, QWidget *parent, const Plan &plan)
{
    return detail::make<W>(parent, plan);
}

// A caption and its editor bound to a field of the window's main dataset:
// the header's editors (Row 1, 2, ... counts the header's rows) and the
// footer's (Row 0).
template<class Form> struct FieldRow
{
    const char *labelName;
    const char *caption;
    Make<Form> label;
    const char *editName;
    Make<Form> edit;
    const char *field;
    int row = 0;
    int width = 0;
    unsigned flags = 0;
    // In a grid of captions and editors: the pair's column (caption at
    // 2 * Column, editor right of it).
    int column = 0;
};

// A button of a bar.
template<class Form> struct ButtonRow
{
    const char *name;
    const char *caption;
    Make<Form> make;
    unsigned flags = 0;
    int width = 0;
};

// An item of a window's menu; Member may be null for an item reached by name
// from the command forwarding only.
template<class Form> struct MenuRow
{
    const char *name;
    const char *caption;
    QAction *Form::*member = nullptr;
    unsigned flags = 0;
};

// One of the window's own lookups: the table it picks from, the keys it
// matches typed text against, the alias of its selection dialog and the
// field it writes, with the condition it adds.
template<class Form> struct LookupRow
{
    const char *name;
    TQmSelectBox *Form::*member;
    const char *source;
    const char *keys;
    const char *keys2;
    const char *alias;
    const char *keyField;
    const char *where = nullptr;  // UTF-8; nullptr: none
    unsigned flags = 0;
};

// Where a table's widgets go: a layout of Parent, from index At on, at its
// end, or at its end before the stretch that closes it.
enum : int { AtEnd = -1, BeforeStretch = -2 };
struct Place
{
    QWidget *parent = nullptr;
    QBoxLayout *layout = nullptr;
    int at = AtEnd;
};

// The caption and the editor of one field row, in the table's order.
struct Pair
{
    QWidget *label = nullptr;
    QWidget *editor = nullptr;
};

// A grid of caption and editor pairs at each row's Row and Column.
struct Cells
{
    QWidget *parent = nullptr;
    QGridLayout *grid = nullptr;
};

// The places of a window: the header's rows (Row 1 is header[0]), the footer
// and the button bar, and the dataset the editors bind to.
struct Places
{
    std::vector<Place> header;
    Place footer;
    Place buttons;
    TDataSourceQm *source = nullptr;
};

template<class Form> struct Tables
{
    std::span<const FieldRow<Form>> header;
    std::span<const FieldRow<Form>> footer;
    std::span<const ButtonRow<Form>> buttons;
    // The window's own menu: its component name, where it goes, its items.
    const char *menuName = nullptr;
    QMenu *Form::*menu = nullptr;
    std::span<const MenuRow<Form>> menuItems;
    std::span<const LookupRow<Form>> lookups;
};

// What a build hands back beyond the members it filled.
struct Built
{
    std::vector<Pair> header;
    std::vector<Pair> footer;
};

namespace detail {

void insert(Place &place, QWidget *widget, int stretch = 0);
// Closes every header row with a stretch, once.
void closeRows(std::vector<Place> &rows);
QMenu *menu(QWidget *form, const char *name);
QAction *menuItem(QMenu *menu, const char *name, const char *caption, unsigned flags);
TQmSelectBox *lookup(QObject *form, const char *name, const char *source, const char *keys, const char *keys2,
                     const char *alias, const char *keyField, const char *where, unsigned flags);

void insert(const Cells &cells, QWidget *widget, int row, int column);

template<class Form> Pair fieldRow(Form &form, Place &place, const FieldRow<Form> &r, TDataSourceQm *source)
{
    Pair p;
    if (r.label)
        insert(place, p.label = r.label(form, place.parent, {r.labelName, r.caption, nullptr, nullptr, r.flags & Hidden, 0}));
    // Without a label of its own the editor shows the caption (a check box).
    p.editor = r.edit(form, place.parent, {r.editName, r.label ? nullptr : r.caption, source, r.field, r.flags, r.width});
    insert(place, p.editor, (r.flags & Stretch) ? 1 : 0);
    return p;
}

}  // namespace detail

// Pairs in a grid (a window of figures).
template<class Form>
std::vector<Pair> Fields(Form &form, std::type_identity_t<std::span<const FieldRow<Form>>> rows, const Cells &cells,
                         TDataSourceQm *source)
{
    std::vector<Pair> built;
    built.reserve(rows.size());
    for (const FieldRow<Form> &r : rows) {
        Pair p;
        if (r.label)
            detail::insert(cells, p.label = r.label(form, cells.parent, {r.labelName, r.caption, nullptr, nullptr, r.flags & Hidden, 0}),
                           r.row, 2 * r.column);
        p.editor = r.edit(form, cells.parent, {r.editName, r.label ? nullptr : r.caption, source, r.field, r.flags, r.width});
        detail::insert(cells, p.editor, r.row, 2 * r.column + 1);
        built.push_back(p);
    }
    return built;
}

// The header's editors, row by row.
template<class Form>
std::vector<Pair> Fields(Form &form, std::type_identity_t<std::span<const FieldRow<Form>>> rows, std::vector<Place> &places, TDataSourceQm *source)
{
    std::vector<Pair> built;
    built.reserve(rows.size());
    for (const FieldRow<Form> &r : rows)
        built.push_back(detail::fieldRow(form, places.at(std::max(r.row, 1) - 1), r, source));
    return built;
}

// A strip of captions and editors in one place (a footer).
template<class Form>
std::vector<Pair> Fields(Form &form, std::type_identity_t<std::span<const FieldRow<Form>>> rows, Place place, TDataSourceQm *source)
{
    std::vector<Pair> built;
    built.reserve(rows.size());
    for (const FieldRow<Form> &r : rows)
        built.push_back(detail::fieldRow(form, place, r, source));
    return built;
}

// The bar's buttons, handed back in the table's order (for a bar placed by
// its window's own geometry).
template<class Form>
std::vector<QWidget *> Buttons(Form &form, std::type_identity_t<std::span<const ButtonRow<Form>>> rows, Place place)
{
    std::vector<QWidget *> built;
    built.reserve(rows.size());
    for (const ButtonRow<Form> &r : rows) {
        built.push_back(r.make(form, place.parent, {r.name, r.caption, nullptr, nullptr, r.flags, r.width}));
        detail::insert(place, built.back());
    }
    return built;
}

// A strip of conditions (a query's top panel): captions and their unbound
// editors, then the strip's buttons, one after the other from the place's
// index on.
template<class Form>
std::vector<Pair> Strip(Form &form, std::type_identity_t<std::span<const FieldRow<Form>>> rows,
                        std::type_identity_t<std::span<const ButtonRow<Form>>> buttons, Place place)
{
    std::vector<Pair> built;
    built.reserve(rows.size());
    for (const FieldRow<Form> &r : rows)
        built.push_back(detail::fieldRow(form, place, r, nullptr));
    for (const ButtonRow<Form> &r : buttons)
        detail::insert(place, r.make(form, place.parent, {r.name, r.caption, nullptr, nullptr, r.flags, r.width}));
    return built;
}

template<class Form> QMenu *Menu(Form &form, const char *name, std::type_identity_t<std::span<const MenuRow<Form>>> rows)
{
    QMenu *m = detail::menu(&form, name);
    for (const MenuRow<Form> &r : rows) {
        QAction *a = detail::menuItem(m, r.name, r.caption, r.flags);
        if (r.member)
            form.*(r.member) = a;
    }
    return m;
}

template<class Form> void Lookups(Form &form, std::type_identity_t<std::span<const LookupRow<Form>>> rows)
{
    for (const LookupRow<Form> &r : rows)
        form.*(r.member) = detail::lookup(&form, r.name, r.source, r.keys, r.keys2, r.alias, r.keyField, r.where, r.flags);
}

// The one call: every table of the window into its places. The form is the
// kit's whole context: what a table row depends on beyond itself (options,
// rights) is read from the form, never from the application's globals.
template<class Form> Built Build(Form &form, Places places, const Tables<Form> &tables)
{
    Built built;
    built.header = Fields(form, tables.header, places.header, places.source);
    detail::closeRows(places.header);
    built.footer = Fields(form, tables.footer, places.footer, places.source);
    Buttons(form, tables.buttons, places.buttons);
    if (tables.menu)
        form.*(tables.menu) = Menu(form, tables.menuName, tables.menuItems);
    Lookups(form, tables.lookups);
    return built;
}

}  // namespace kit
