/*
 * Cuts payloads into length-prefixed frames or CBOR byte strings for sending, and puts them
 * together again on arrival. On the receiving side a FrameBuffer is filled by pairs of room() and
 * commit(), then emptied by next(), nextView() or nextMessage(). m_consumed marks how much of the
 * front of `data` has been handed out but not yet dropped, so views into it stay in place until
 * compact() runs. Frames of a continued message gather in m_parts, copied out of `data` or read
 * straight into it. BlockJoiner does the same joining for the CBOR form.
 */
#include "platform/remote/Frame.h"

#include "platform/remote/RemoteValue.h"
#include "platform/db/ValueBlock.h"

#include <QtEndian>

#include <algorithm>

namespace remote {

namespace {

// A buffer that held a frame this large is given back once the frame is read,
// so an idle connection does not keep the memory of its largest answer.
constexpr qsizetype kKeptCapacity = 1024 * 1024;

} // namespace

QByteArray makeFrame(const QByteArray &payload)
{
    QByteArray frame(4 + payload.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    memcpy(frame.data() + 4, payload.constData(), size_t(payload.size()));
    return frame;
}

void frameHeader(qsizetype payloadSize, char out[4], bool more)
{
    // The top bit is the continuation flag, so a payload must stay below 2^31 bytes. A 4 MiB part
    // with more to come is written as 0x00400000 | 0x80000000 = 0x80400000.
    qToBigEndian<quint32>(quint32(payloadSize) | (more ? kMoreFrames : 0u), out);
}

// A 10 MiB payload with 4 MiB parts gives views of 4, 4 and 2 MiB into one allocation. `part` must
// be positive, or the loop would not advance.
QList<QByteArray> frameParts(QByteArray payload, qsizetype part)
{
    if (payload.size() <= part)
        return {payload};
    QList<QByteArray> parts;
    QByteArray::DataPointer &whole = payload.data_ptr();
    for (qsizetype at = 0; at < payload.size(); at += part) {
        const qsizetype n = qMin(part, payload.size() - at);
        if (whole.d) {
            // Building a QByteArray from a DataPointer takes over a reference without adding one.
            // Without this ref() the allocation would be freed while other parts still point into
            // it.
            whole.d->ref();
            parts.append(QByteArray(QByteArray::DataPointer(whole.d, const_cast<char *>(payload.constData()) + at, n)));
        } else {
            // Without a header there is no reference count to share (the array wraps memory it
            // does not own), so the part is copied.
            parts.append(payload.mid(at, n));
        }
    }
    return parts;
}

// An empty payload still yields one piece: the head 5a 00 00 00 00 followed by an empty byte
// array.
QList<QByteArray> blockSequence(const QByteArray &payload, qsizetype part)
{
    QList<QByteArray> out;
    for (const QByteArray &piece : frameParts(payload, part)) {
        // A byte string of major type 2 with a four-byte length.
        QByteArray head(5, Qt::Uninitialized);
        head[0] = char(0x5a);
        qToBigEndian<quint32>(quint32(piece.size()), head.data() + 1);
        out << head << piece;
    }
    return out;
}

// The head is collected byte by byte and the contents are taken in bulk. m_head and m_left carry
// over between calls, so the input may be split anywhere, even inside a length.
void BlockJoiner::feed(QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        if (m_left > 0) {
            const qsizetype n = qsizetype(qMin<qint64>(m_left, bytes.size()));
            m_message.append(bytes.first(n));
            m_left -= n;
            bytes = bytes.sliced(n);
            continue;
        }
        m_head.append(bytes.front());
        bytes = bytes.sliced(1);
        const quint8 initial = quint8(m_head.front());
        // The upper three bits are the major type, the lower five tell how the length is given.
        // Values above 27 are reserved or mean an indefinite length, which is refused too.
        if (initial >> 5 != 2 || (initial & 0x1f) > 27)
            throw Error(ErrorKind::Protocol, QStringLiteral("The answer's parts are no byte strings"));
        // 24, 25, 26 and 27 announce 1, 2, 4 and 8 length bytes: for 0x5a the low bits are 26, so
        // 1 << 2 = 4. Below 24 the bits are the length itself.
        const int extra = (initial & 0x1f) < 24 ? 0 : 1 << ((initial & 0x1f) - 24);
        if (m_head.size() < 1 + extra)
            continue;
        quint64 length = extra == 0 ? (initial & 0x1f) : 0;
        for (int i = 1; i <= extra; ++i)
            length = (length << 8) | quint8(m_head[i]);
        m_head.clear();
        // Compared unsigned and before the cast, so an eight-byte length with its top bit set
        // cannot pass as a negative number.
        if (length > quint64(m_maxBlock))
            throw Error(ErrorKind::Protocol, QStringLiteral("Frame of %1 bytes exceeds the limit of %2").arg(length).arg(m_maxBlock));
        m_left = qint64(length);
    }
}

QByteArray BlockJoiner::take()
{
    if (m_left > 0 || !m_head.isEmpty())
        throw Error(ErrorKind::Protocol, QStringLiteral("The answer ends inside a part"));
    return std::exchange(m_message, QByteArray());
}

// Drops the handed-out front of `data` and so ends the life of views into it. If a payload still
// shares the allocation, QByteArray detaches here and the payload keeps the old bytes.
void FrameBuffer::compact()
{
    if (m_consumed == 0)
        return;
    if (m_consumed >= data.size()) {
        if (data.capacity() > kKeptCapacity)
            data = QByteArray();
        else
            data.resize(0);
    } else {
        data.remove(0, m_consumed);
    }
    m_consumed = 0;
}

// The payload length of the frame at the front, -1 while its prefix is incomplete.
qint64 FrameBuffer::announced() const
{
    if (data.size() - m_consumed < 4)
        return -1;
    quint32 length = qFromBigEndian<quint32>(data.constData() + m_consumed);
    if (acceptParts)
        length &= ~kMoreFrames;
    // The prefix alone is enough to refuse a frame, before room is made for its body.
    if (qint64(length) > maxFrame)
        throw Error(ErrorKind::Protocol, QStringLiteral("Frame of %1 bytes exceeds the limit of %2").arg(length).arg(maxFrame));
    return length;
}

// Hands out a single frame's payload and does not report the continuation bit; joining is left to
// nextMessage().
std::optional<QByteArray> FrameBuffer::next()
{
    compact();
    const qint64 length = announced();
    if (length < 0 || data.size() < qsizetype(4 + length))
        return std::nullopt;
    if (data.size() == qsizetype(4 + length)) {
        // The usual case: the buffer holds exactly one frame.
        QByteArray payload = std::move(data);
        data = QByteArray();
        payload.remove(0, 4);
        return payload;
    }
    QByteArray payload = data.mid(4, qsizetype(length));
    data.remove(0, qsizetype(4 + length));
    return payload;
}

// maxFrame and acceptParts are settings rather than received state, so they survive.
void FrameBuffer::reset()
{
    data = QByteArray();
    m_parts = QByteArray();
    m_consumed = 0;
    m_roomAt = -1;
    m_direct = 0;
    m_directMore = false;
    m_joined = false;
    m_partsRoomAt = -1;
}

// Whether the frame at the front belongs to a message in several frames and
// its body has yet to come; if so, the part of its body already here moves on
// and the rest is read in place.
bool FrameBuffer::startDirect()
{
    // While a joined message waits to be taken, m_parts must not grow, or the next message would
    // run into it.
    if (!acceptParts || m_joined)
        return false;
    const qint64 length = announced();
    if (length < 0)
        return false;
    const bool more = qFromBigEndian<quint32>(data.constData() + m_consumed) & kMoreFrames;
    const qsizetype present = data.size() - m_consumed - 4;
    // A frame already here in full is left to nextView(). This also keeps out empty frames, so
    // m_direct is above zero whenever this method succeeds.
    if ((!more && m_parts.isEmpty()) || present >= qsizetype(length))
        return false;
    const qsizetype need = m_parts.size() + qsizetype(length);
    if (m_parts.capacity() < need) {
        // The first frame's size times four is a guess at the whole message; later growth at least
        // doubles, which keeps the copying of earlier parts rare.
        m_parts.reserve(m_parts.isEmpty() ? need * 4 : std::max(need, m_parts.capacity() * 2));
        // Not touched yet: a large answer lands in large pages.
        db::adviseLargePages(m_parts.data() + m_parts.size(), size_t(m_parts.capacity() - m_parts.size()));
    }
    // The body is incomplete, so everything after the prefix belongs to this frame and `data` is
    // used up.
    m_parts.append(data.constData() + m_consumed + 4, present);
    m_consumed = data.size();
    m_direct = qsizetype(length) - present;
    m_directMore = more;
    compact();
    return true;
}

// Must be followed by commit(): the array already counts the offered bytes as content, though
// nothing has been read into them.
char *FrameBuffer::room(qsizetype *size, qsizetype chunk)
{
    if (m_direct > 0 || startDirect()) {
        m_partsRoomAt = m_parts.size();
        // Exactly the rest of this body is offered, so bytes of a following frame cannot land in
        // m_parts.
        m_parts.resize(m_partsRoomAt + m_direct);
        *size = m_direct;
        return m_parts.data() + m_partsRoomAt;
    }
    compact();
    const qint64 length = announced();
    qsizetype want = chunk;
    if (length >= 0) {
        // With 100 bytes here of a frame of 1000000, 1000004 - 100 = 999904 are missing and asked
        // for at once. If a whole frame is already waiting this is zero or negative, and `chunk`
        // wins.
        const qsizetype missing = qsizetype(4 + length) - data.size();
        want = qMax(missing, want);
        if (data.capacity() < data.size() + want) {
            data.reserve(data.size() + want);
            // Not touched yet: a large answer lands in large pages.
            db::adviseLargePages(data.data() + data.size(), size_t(want));
        }
    }
    m_roomAt = data.size();
    data.resize(m_roomAt + want);
    *size = want;
    return data.data() + m_roomAt;
}

void FrameBuffer::commit(qsizetype n)
{
    if (m_partsRoomAt >= 0) {
        // A failed read, passed as a negative count, keeps nothing and just takes back the offered
        // space.
        const qsizetype got = qMax<qsizetype>(n, 0);
        m_parts.resize(m_partsRoomAt + got);
        m_partsRoomAt = -1;
        m_direct -= got;
        // If the continuation bit was set, the message stays open and the next prefix arrives
        // through `data` again.
        if (m_direct == 0 && !m_directMore)
            m_joined = true;
        return;
    }
    if (m_roomAt < 0)
        return;
    data.resize(m_roomAt + qMax<qsizetype>(n, 0));
    m_roomAt = -1;
}

// The view must point into the current `data`, as the result takes a reference on that allocation.
QByteArray FrameBuffer::payload(QByteArrayView view)
{
    QByteArray::DataPointer &whole = data.data_ptr();
    if (!whole.d)
        return QByteArray(view.data(), view.size());
    whole.d->ref();
    return QByteArray(QByteArray::DataPointer(whole.d, const_cast<char *>(view.data()), view.size()));
}

std::optional<QByteArray> FrameBuffer::nextMessage()
{
    if (m_joined) {
        m_joined = false;
        return std::exchange(m_parts, QByteArray());
    }
    if (m_direct > 0)
        return std::nullopt;
    for (;;) {
        // Remembered because nextView() moves m_consumed past the frame. If nextView() compacts
        // first, the buffer is empty and no view comes back, so a stale offset is not used.
        const qsizetype at = m_consumed;
        const std::optional<QByteArrayView> view = nextView();
        if (!view)
            return std::nullopt;
        const bool more = acceptParts && (qFromBigEndian<quint32>(data.constData() + at) & kMoreFrames);
        if (!more && m_parts.isEmpty())
            return payload(*view);
        // An empty frame is a keep-alive probe even between parts.
        if (view->isEmpty())
            return QByteArray();
        if (m_parts.isEmpty())
            m_parts.reserve(qsizetype(view->size()) * 4);
        m_parts.append(view->data(), view->size());
        if (!more)
            return std::exchange(m_parts, QByteArray());
    }
}

std::optional<QByteArrayView> FrameBuffer::nextView()
{
    // Everything read is handled: a large buffer goes back at once rather
    // than at the connection's next read.
    if (m_consumed > 0 && m_consumed >= data.size())
        compact();
    const qint64 length = announced();
    if (length < 0 || data.size() - m_consumed < qsizetype(4 + length))
        return std::nullopt;
    const QByteArrayView view(data.constData() + m_consumed + 4, qsizetype(length));
    // The bytes are counted as handled but not removed, which keeps the view valid until a later
    // call compacts.
    m_consumed += qsizetype(4 + length);
    return view;
}

} // namespace remote
