#pragma once

#include <QStringList>

class QWidget;

// A list of check boxes dropped down under a host control: the items that
// Text names (";"-separated) start checked. True with the checked items, in
// list order, when the user confirms.
bool PopupCheckListExecute(QWidget *host, const QStringList &items, const QString &text, QStringList &checked);
