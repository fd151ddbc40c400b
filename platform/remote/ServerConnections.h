#pragma once

#include "platform/remote/Server.h"

class QTcpServer;

namespace remote {

// The listeners of the two transports; their connections feed Server::handle.
QTcpServer *makeFrameListener(Server &server, QObject *parent);
QTcpServer *makeHttpListener(Server &server, QObject *parent);

} // namespace remote
