#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace remote {

// The frame size cap of the super-TCP channel; larger frames close the connection.
inline constexpr qint64 kDefaultMaxFrame = 20971520;
// A message larger than a part travels as several frames: every frame but the
// last carries this bit in its length prefix. The cap then bounds each frame,
// so it refuses garbage but never an honest large answer.
inline constexpr quint32 kMoreFrames = 0x80000000u;
inline constexpr qsizetype kFramePart = 4 * 1024 * 1024;
// What a server takes on a connection none of whose clients has logged in.
inline constexpr qint64 kDefaultMaxAnonymousFrame = 16 * 1024;

// A TCP frame is a 4-byte big-endian payload length and the payload; an empty
// payload is a keep-alive probe, answered by an empty frame.
QByteArray makeFrame(const QByteArray &payload);
// The 4-byte length prefix alone, for writing it and the payload side by side
// (writev) without joining them.
void frameHeader(qsizetype payloadSize, char out[4], bool more = false);
// The parts a payload travels in, each as a QByteArray sharing its bytes:
// the payload itself when it fits one part.
QList<QByteArray> frameParts(QByteArray payload, qsizetype part = kFramePart);

// Over HTTP a large answer keeps the same rule: a client that accepts it
// ("Accept: application/cbor-seq") gets the answer as a CBOR sequence of byte
// strings of a part each, whose contents joined are the answer. The client's
// cap bounds each part, not the answer.
inline constexpr char kBlocksType[] = "application/cbor-seq";
// The pieces to write for a payload sent in parts: each part's byte-string
// head, then the part itself, shared with the payload.
QList<QByteArray> blockSequence(const QByteArray &payload, qsizetype part = kFramePart);
// Reads such a sequence as it arrives and joins the parts.
class BlockJoiner
{
public:
    explicit BlockJoiner(qint64 maxBlock) : m_maxBlock(maxBlock) {}
    // Takes the next bytes of the body. Raises Error(Protocol) for anything
    // but a byte string, or for one over the cap.
    void feed(QByteArrayView bytes);
    // The joined answer; raises Error(Protocol) when the body stopped inside a part.
    QByteArray take();

private:
    qint64 m_maxBlock;
    QByteArray m_head;     // a part's head while it is incomplete
    qint64 m_left = 0;     // bytes of the current part still to come
    QByteArray m_message;
};

struct FrameBuffer
{
    QByteArray data;
    qint64 maxFrame = kDefaultMaxFrame;
    // Whether messages of several frames are taken (the client's side, for
    // answers); otherwise the bit of a continued frame reads as a length
    // over the cap.
    bool acceptParts = false;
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
    // The next whole message: a single frame's payload shared from the
    // buffer (as payload(nextView())), or the frames of a continued message
    // joined as they arrive.
    std::optional<QByteArray> nextMessage();
    // Whether bytes of a frame not yet complete are waiting.
    bool partial() const { return data.size() > m_consumed || !m_parts.isEmpty() || m_direct > 0; }
    // Forgets everything read, a message half joined included: the bytes of
    // a new connection start afresh.
    void reset();

private:
    void compact();
    qint64 announced() const;
    bool startDirect();
    QByteArray m_parts;
    qsizetype m_consumed = 0;
    qsizetype m_roomAt = -1;
    // A frame of a message in several is read straight onto the end of the
    // frames before it, not into `data` first: a large answer is then
    // written once, into memory touched once.
    qsizetype m_direct = 0;  // bytes of its body still to come
    bool m_directMore = false;
    bool m_joined = false;   // m_parts holds a whole message
    qsizetype m_partsRoomAt = -1;
};

} // namespace remote
