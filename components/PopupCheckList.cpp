/*
 * Builds a modal pop-up with a check list on the stack, runs it, and reads the ticks back only
 * after OK, so cancelling leaves the caller's list untouched.
 */
#include "components/PopupCheckList.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

bool PopupCheckListExecute(QWidget *host, const QStringList &items, const QString &text, QStringList &checked)
{
    QDialog popup(host, Qt::Popup);
    popup.setObjectName(QStringLiteral("PopupCheckList"));
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *list = new QListWidget(&popup);
    list->setObjectName(QStringLiteral("CheckList"));
    // Names are compared whole and case-sensitively, spaces included: "A; B" checks an item "A"
    // but not an item "B".
    const QStringList current = text.split(QLatin1Char(';'));
    for (const QString &item : items) {
        auto *row = new QListWidgetItem(item, list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(current.contains(item) ? Qt::Checked : Qt::Unchecked);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &popup);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &popup, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &popup, &QDialog::reject);
    layout->addWidget(list);
    layout->addWidget(buttons);
    if (host) {
        // A host 120 pixels wide still gets a pop-up 160 wide; its top left corner goes to the
        // host's bottom left.
        popup.resize(std::max(host->width(), 160), 220);
        popup.move(host->mapToGlobal(QPoint(0, host->height())));
    }
    if (popup.exec() != QDialog::Accepted)
        return false;
    checked.clear();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            checked << list->item(i)->text();
    return true;
}
