/*
 * Holds the parts of the kit that do not depend on the form's type, called by the templates in the
 * header. Each widget made there passes through finish and is then placed by one of the insert
 * functions; closeRows comes after the header's rows are filled. Menu items and lookups are built
 * here from plain strings and flags, and the templates store the results in the form's members.
 */
#include "documents/WindowKit.h"

#include "components/edits/DBEditQm.h"
#include "components/buttons/QmBtn.h"
#include "components/pickers/QmSelectBox.h"
#include "core/QmDataSetFx.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace kit::detail {

void finish(QWidget *widget, const Plan &plan)
{
    if (plan.field)
        if (auto *bound = dynamic_cast<TDBEditControlQm *>(widget)) {
            bound->setDataSource(plan.source);
            bound->setDataField(QString::fromUtf8(plan.field));
        }
    if (plan.width > 0) {
        widget->setMaximumWidth(plan.width);
        // A choice whose list is empty or short would shrink to its arrow;
        // room for a few characters, the row's other editors keep theirs.
        if (qobject_cast<QComboBox *>(widget))
            widget->setMinimumWidth(std::min(plan.width, 64));
    }
    if (plan.flags & Bold) {
        QFont font = widget->font();
        font.setBold(true);
        widget->setFont(font);
    }
    if (plan.flags & AlignRight)
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->setAlignment(Qt::AlignRight);
    if (plan.flags & NotDefault)
        if (auto *button = qobject_cast<QPushButton *>(widget))
            button->setAutoDefault(false);
    if (plan.flags & Hidden)
        widget->hide();
}

void insert(Place &place, QWidget *widget, int stretch)
{
    // Without a layout the widget keeps its parent and is left for the window to position.
    QBoxLayout *layout = place.layout;
    if (!layout)
        return;
    // The index advances in the caller's Place, so widgets keep the table's order: from 3 on they
    // land at 3, 4, 5.
    if (place.at >= 0) {
        layout->insertWidget(place.at++, widget, stretch);
        return;
    }
    const int last = layout->count() - 1;
    // In a layout of A and a closing stretch, last is 1, so B goes in at 1 and the stretch stays
    // at the end.
    if (place.at == BeforeStretch && last >= 0 && layout->itemAt(last)->spacerItem())
        layout->insertWidget(last, widget, stretch);
    else
        layout->addWidget(widget, stretch);
}

void insert(const Cells &cells, QWidget *widget, int row, int column)
{
    if (cells.grid)
        cells.grid->addWidget(widget, row, column);
}

void closeRows(std::vector<Place> &rows)
{
    for (Place &row : rows) {
        QBoxLayout *layout = row.layout;
        const int last = layout ? layout->count() - 1 : -1;
        // An empty layout gives last = -1 and gets a stretch as well; one that already ends in a
        // spacer is left alone, so a second stretch cannot split the free room.
        if (layout && (last < 0 || !layout->itemAt(last)->spacerItem()))
            layout->addStretch(1);
    }
}

QMenu *menu(QWidget *form, const char *name)
{
    auto *m = new QMenu(form);
    m->setObjectName(QLatin1String(name));
    return m;
}

QAction *menuItem(QMenu *menu, const char *name, const char *caption, unsigned flags)
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QLatin1String(name));
    if (flags & Separator)
        a->setSeparator(true);
    if (flags & Checkable)
        a->setCheckable(true);
    if (flags & Hidden)
        a->setVisible(false);
    return a;
}

TQmSelectBox *lookup(QObject *form, const char *name, const char *source, const char *keys, const char *keys2,
                     const char *alias, const char *keyField, const char *where, unsigned flags)
{
    auto *box = new TQmSelectBox(form);
    // Names, keys and alias are read as Latin-1; only the condition is UTF-8, so non-ASCII text
    // belongs there.
    box->setObjectName(QLatin1String(name));
    box->SourceDb = QLatin1String(source);
    box->SourceKeys = QLatin1String(keys);
    box->SourceKeys2 = QLatin1String(keys2);
    box->QmAlias = QLatin1String(alias);
    box->KeyField = QLatin1String(keyField);
    if (where) {
        const QString condition = QString::fromUtf8(where);
        // The lambda keeps its own copy of the condition and returns it whatever it is passed.
        box->OnGetWhereEx = [condition](QObject *, db::Field *) { return condition; };
    }
    box->IsMultiSelect = (flags & MultiSelect) != 0;
    return box;
}

}  // namespace kit::detail
