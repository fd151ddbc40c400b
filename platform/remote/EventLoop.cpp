/*
 * Sets the variable while constructor arguments are evaluated, before the application object
 * exists.
 */
#include "platform/remote/EventLoop.h"

#include <QByteArray>

namespace remote {

int &withQtEventLoop(int &argc)
{
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", QByteArrayLiteral("1"));
    return argc;
}

}  // namespace remote
