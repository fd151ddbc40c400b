#pragma once

#include "platform/ui/Application.h"

// One application object for the GUI cases of the test program.
inline ui::Application *ensureTestApp()
{
    static int argc = 1;
    static char name[] = "test_core";
    static char *argv[] = {name, nullptr};
    static ui::Application *app = new ui::Application(argc, argv);
    return app;
}
