#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace remote {

// The frame size cap of the super-TCP channel; larger frames close the connection.
inline constexpr qint64 kDefaultMaxFrame = 20971520;
// What a server takes on a connection none of whose clients has logged in.
inline constexpr qint64 kDefaultMaxAnonymousFrame = 16 * 1024;

// A TCP frame is a 4-byte big-endian payload length and the payload; an empty
// payload is a keep-alive probe, answered by an empty frame.
QByteArray makeFrame(const QByteArray &payload);
// The 4-byte length prefix alone, for writing it and the payload side by side
// (writev) without joining them.
void frameHeader(qsizetype payloadSize, char out[4]);

struct FrameBuffer
{
    QByteArray data;
    qint64 maxFrame = kDefaultMaxFrame;
    // The next complete payload, or nothing while incomplete. Raises
    // Error(Protocol) when the announced length exceeds the cap.
    std::optional<QByteArray> next();

    // Reading in place: room() gives the space at the end of data for the next
    // read -- the whole rest of a frame whose length has arrived, so a large
    // payload is read once into its final place, else `chunk` bytes -- and
    // commit() keeps the n bytes read there. Raises like next().
    char *room(qsizetype *size, qsizetype chunk = 64 * 1024);
    void commit(qsizetype n);
    // next() without copying: the payload is a view into data, valid until the
    // next call of any member.
    std::optional<QByteArrayView> nextView();
    // A view of nextView() as a QByteArray that shares the buffer rather than
    // copying it; the buffer then leaves this object when its next read needs room.
    QByteArray payload(QByteArrayView view);
    // Whether bytes of a frame not yet complete are waiting.
    bool partial() const { return data.size() > m_consumed; }

private:
    void compact();
    qint64 announced() const;
    qsizetype m_consumed = 0;
    qsizetype m_roomAt = -1;
};

} // namespace remote
