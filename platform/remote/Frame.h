#pragma once

#include <QByteArray>

#include <optional>

namespace remote {

// The frame size cap of the super-TCP channel; larger frames close the connection.
inline constexpr qint64 kDefaultMaxFrame = 20971520;

// A TCP frame is a 4-byte big-endian payload length and the payload; an empty
// payload is a keep-alive probe, answered by an empty frame.
QByteArray makeFrame(const QByteArray &payload);

struct FrameBuffer
{
    QByteArray data;
    qint64 maxFrame = kDefaultMaxFrame;
    // The next complete payload, or nothing while incomplete. Raises
    // Error(Protocol) when the announced length exceeds the cap.
    std::optional<QByteArray> next();
};

} // namespace remote
