#pragma once

namespace remote {

// Asks the application object about to be made (pass its argc through this)
// for Qt's own event loop instead of GLib's, unless QT_NO_GLIB says otherwise
// already. Under GLib's loop every posted event writes to the loop's wake-up
// descriptor and every turn of the loop runs through GLib's sources; a window
// shown posts an update for each of its widgets, and a server call waits in
// a loop of its own. Qt's loop is woken once per turn. Nothing of ours needs
// GLib's loop: no GTK dialogs or themes are used.
int &withQtEventLoop(int &argc);

}  // namespace remote
