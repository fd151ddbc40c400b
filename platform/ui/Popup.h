#pragma once

#include <QRect>

class QWidget;

namespace ui {

// Where a drop-down window of Size opens under a host whose top-left corner
// is HostTopLeft (screen coordinates) and whose height is HostHeight, inside
// WorkArea (the screen without the task bar). A grid's in-place editor sits
// three pixels lower in its cell than a plain edit in its frame. The pop-up
// opens upwards when it would pass the bottom and there is more room above
// the host than below it, and is cut to the work area.
QRect PopupPlacement(QPoint hostTopLeft, int hostHeight, bool hostIsGridEditor, QSize size,
                     const QRect &workArea);

// Places Popup under Host on Host's screen, shows it, gives it the focus and
// waits in a local event loop until it is hidden; Host gets the focus back.
// The caller reads the pop-up's modal result afterwards.
void ExecutePopup(QWidget *popup, QWidget *host);

}  // namespace ui
