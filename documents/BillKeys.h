#pragma once

class QWidget;

// The Alt keys of the controls the bills, lists and query windows share,
// from one table, so that a control has the same key in every window, no two
// controls of a window share one, and none takes a key of the main menu's
// (系统 F, 编辑 M, 基本资料 I, 进销存 J, 财务 U, 报表 R, 窗口 W, 帮助 H), which
// a window would shadow.
namespace billkeys {

// Gives every label and button of the window that the table names its key.
void Apply(QWidget &window);
// The rows lists and query windows share with the bills (quick search,
// refresh), there: the bills' other component names mean other controls in them.
void ApplyShared(QWidget &window);
// The same for one control made later.
void ApplyTo(QWidget *control);

}  // namespace billkeys
