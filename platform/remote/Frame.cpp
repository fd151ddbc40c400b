#include "platform/remote/Frame.h"

#include "platform/remote/RemoteValue.h"

#include <QtEndian>

namespace remote {

QByteArray makeFrame(const QByteArray &payload)
{
    QByteArray frame(4 + payload.size(), Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    memcpy(frame.data() + 4, payload.constData(), size_t(payload.size()));
    return frame;
}

std::optional<QByteArray> FrameBuffer::next()
{
    if (data.size() < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(data.constData());
    if (qint64(length) > maxFrame)
        throw Error(ErrorKind::Protocol, QStringLiteral("Frame of %1 bytes exceeds the limit of %2").arg(length).arg(maxFrame));
    if (data.size() < qsizetype(4 + length))
        return std::nullopt;
    QByteArray payload = data.mid(4, qsizetype(length));
    data.remove(0, qsizetype(4 + length));
    return payload;
}

} // namespace remote
