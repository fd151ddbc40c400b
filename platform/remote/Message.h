#pragma once

#include "platform/remote/RemoteValue.h"

#include <QByteArray>
#include <QUuid>

namespace remote {

// Bumped when a reader of the previous version could misread a message.
inline constexpr int kMessageVersion = 1;
inline constexpr auto kLibraryName = "LarkSrvLibrary";
// The internal operation that the event receiver polls; answered on every service.
inline constexpr auto kPollEventsOperation = "_PollEvents";
// The internal operation that tells whether the client's session is logged
// in ("session not found" when not); it claims the connection for the session.
inline constexpr auto kCheckSessionOperation = "_CheckSession";
// The internal operation that stops a client's own running call (parameter
// "Id"), answered at once, beside the call it stops.
inline constexpr auto kCancelCallOperation = "_CancelCall";

struct Request
{
    quint64 id = 0;
    QUuid clientId;
    QString library = QString::fromLatin1(kLibraryName);
    QString service;
    QString operation;
    ParamList params;
    // The client takes a large Result's bytes in parts as the server makes
    // them (AnswerPart messages before the answer).
    bool parts = false;
    // The size of the request as it came, on the server's side.
    qsizetype wireSize = 0;
};

struct Response
{
    quint64 id = 0;
    ErrorKind error = ErrorKind::None;
    int sqlCode = 0;
    QString errorText;
    // "Result" and the var parameters on success.
    ParamList params;
    // After parts: the bytes they carried, which the Result's binary continues.
    qint64 joined = 0;

    static Response failure(quint64 id, const Error &e)
    {
        Response r;
        r.id = id;
        r.error = e.kind();
        r.sqlCode = e.sqlCode();
        r.errorText = e.message();
        return r;
    }
};

// A piece of a call's Result sent ahead of the answer.
struct AnswerPart
{
    quint64 id = 0;
    QByteArray bytes;
};

// CBOR (RFC 8949). Decoding raises Error(Protocol) on anything malformed,
// truncated, of another version, or of the wrong message kind.
QByteArray encodeRequest(const Request &request);
// The same into *out, reusing its allocation when *out is its only holder.
void encodeRequest(const Request &request, QByteArray *out);
QByteArray encodeResponse(const Response &response);
Request decodeRequest(const QByteArray &bytes);
Response decodeResponse(const QByteArray &bytes);
QByteArray encodePart(quint64 id, QByteArrayView bytes);
// What the server sends: an answer, or a part of one (true; into *part).
bool decodeAnswer(const QByteArray &bytes, Response *answer, AnswerPart *part);

// Values alone, for tests and for the event queue.
QByteArray encodeValue(const Value &value);
Value decodeValue(const QByteArray &bytes);

} // namespace remote
