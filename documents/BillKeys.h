#pragma once

class QKeySequence;
class QWidget;

// The Alt keys of the controls the bills, lists and query windows share,
// from one table, for the controls whose caption has none or has one another
// control of the window answers too, so that no two controls of a window
// share a key. A key of the main menu's (系统 F, 报表 R, ...) stays with the
// control: while its window has the keyboard the control comes first.
namespace billkeys {

// Gives every label and button of the window that the table names and that
// has no key of its own to itself its key.
void Apply(QWidget &window);
// The rows lists and query windows share with the bills (quick search,
// refresh), there: the bills' other component names mean other controls in them.
void ApplyShared(QWidget &window);
// The same for one control made later.
void ApplyTo(QWidget *control);
// The Alt key a control answers while its window shows it: a label's only
// when it moves the keyboard to its buddy; empty for a control with none.
QKeySequence KeyOf(const QWidget *control);

}  // namespace billkeys
