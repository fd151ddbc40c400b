/*
 * Checks that remote calls survive the trip to bytes and back, and that bad bytes are refused with
 * an Error instead of being read as something else. One group of tests encodes values, requests
 * and responses and decodes them again, or feeds the decoder CBOR written by hand. Another drives
 * FrameBuffer as a socket reader would: ask for room, copy bytes in, commit the number copied,
 * then drain what is complete before asking again. The rest looks up operations and events in the
 * interface table and checks parameter lists against them. The tests share no state beyond the
 * sampleDelta helper, so they can run in any order.
 */
#include "platform/remote/Frame.h"
#include "platform/remote/Interface.h"
#include "platform/remote/LarkSrvTypes.h"
#include "platform/remote/Message.h"

#include <QCborStreamWriter>
#include <QIODevice>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

using namespace remote;

namespace {

// n sets the size of the packet, 8 * n bytes, so deltas built with different n differ in DataDelta
// and a mix-up of order in an array shows up in a comparison.
DeltaToApply sampleDelta(int n)
{
    DeltaToApply d;
    d.ProviderName = QStringLiteral("DSPDBSrv");
    // The length 8 is given explicitly because the literal starts with a zero byte; without it the
    // array would be built as a C string and come out empty.
    d.DataDelta = QByteArray("\x00\x01packet", 8).repeated(n);
    d.DataName = QStringLiteral("SqlDetail");
    d.DataAlias = QStringLiteral("BillXSMx");
    d.CommandText = QStringLiteral("Select * From BillXSMx Where BillGuid=:BillGuid");
    d.KeyField = QStringLiteral("IdenGuid,");
    d.UpdateField = QStringLiteral("S_SL,J_JE,");
    return d;
}

} // namespace

TEST(RemoteCodec, EveryValueTypeRoundTrips)
{
    // Edges sit next to plain values: both ends of the integer ranges, an empty string and an
    // empty binary, a variant holding null, an array without items, and a struct with an array
    // inside. The 70000-byte binary is longer than 65535, so its CBOR length no longer fits in two
    // bytes.
    const QList<Value> cases{
        Value::null(),
        Value::boolean(true),
        Value::boolean(false),
        Value::integer(std::numeric_limits<std::int32_t>::min()),
        Value::integer(42),
        Value::int64(std::numeric_limits<std::int64_t>::max()),
        Value::int64(-5),
        Value::real(-1234.5678),
        Value::real(0.1),
        Value::currency(123456789),
        Value::dateTime(45000.75),
        Value::string(QString()),
        Value::string(QStringLiteral("中文 text \"quoted\"")),
        Value::binary(QByteArray()),
        Value::binary(QByteArray(70000, '\xff')),
        Value::enumeration(QStringLiteral("EnumParams"), QStringLiteral("NewValue")),
        Value::variant(Value::integer(7)),
        Value::variant(Value::null()),
        Value::structure(QStringLiteral("S"), {{QStringLiteral("a"), Value::integer(1)},
                                               {QStringLiteral("b"), Value::array(QStringLiteral("string"), {Value::string(QStringLiteral("x"))})}}),
        Value::array(QStringLiteral("variant"), {}),
        sampleDelta(3).toValue(),
    };
    for (const Value &v : cases) {
        const Value back = decodeValue(encodeValue(v));
        EXPECT_EQ(back, v) << typeName(v.type()).toStdString();
        // The type is compared on its own as well, so the test does not depend on equality of
        // values taking the type into account.
        EXPECT_EQ(back.type(), v.type());
    }
    // Integer and 64-bit stay apart on the wire even with equal numbers.
    EXPECT_EQ(decodeValue(encodeValue(Value::int64(5))).type(), Type::Int64);
}

TEST(RemoteCodec, RequestAndResponseRoundTrip)
{
    Request q;
    // The id needs more than 32 bits, so a decoder that narrowed it would fail the comparison
    // below.
    q.id = 123456789012345ull;
    q.clientId = QUuid::createUuid();
    q.service = QStringLiteral("QmDBSrv");
    q.operation = QStringLiteral("ApplyUpdates");
    DeltaArray deltas;
    deltas.Add(sampleDelta(1));
    deltas.Add(sampleDelta(2));
    q.params = {{QStringLiteral("vDeltaArray"), deltas.toValue()}, {QStringLiteral("vBillName"), Value::string(QStringLiteral("XS"))}};
    const Request back = decodeRequest(encodeRequest(q));
    EXPECT_EQ(back.id, q.id);
    EXPECT_EQ(back.clientId, q.clientId);
    // The library was never set on q, so this pins the default that a new Request carries and that
    // it travels with the message.
    EXPECT_EQ(back.library, QStringLiteral("LarkSrvLibrary"));
    EXPECT_EQ(back.service, q.service);
    EXPECT_EQ(back.operation, q.operation);
    EXPECT_EQ(back.params, q.params);
    // The parameter was sent as vDeltaArray and is asked for in lower case: lookup by name must
    // ignore case. Comparing the rebuilt array with the source also covers the order of the two
    // deltas, as their packets are 8 and 16 bytes long.
    EXPECT_EQ(DeltaArray::fromValue(requireParam(back.params, QStringLiteral("vdeltaarray"))), deltas);

    Response ok;
    ok.id = 9;
    ok.params = {{QStringLiteral("Result"), Value::dateTime(46000.5)}, {QStringLiteral("vFileBinary"), Value::binary("abc")}};
    const Response okBack = decodeResponse(encodeResponse(ok));
    EXPECT_EQ(okBack.error, ErrorKind::None);
    EXPECT_EQ(okBack.params, ok.params);

    // A failure has to carry its kind, its SQL code and its text across separately, since the
    // caller gets only the decoded response and no exception from the other side.
    const Response fail = Response::failure(10, Error(ErrorKind::Sql, QStringLiteral("触发器消息"), 50000));
    const Response failBack = decodeResponse(encodeResponse(fail));
    EXPECT_EQ(failBack.id, 10u);
    EXPECT_EQ(failBack.error, ErrorKind::Sql);
    EXPECT_EQ(failBack.sqlCode, 50000);
    EXPECT_EQ(failBack.errorText, QStringLiteral("触发器消息"));
}

TEST(RemoteCodec, StructFieldErrorsNameTheField)
{
    // Both broken lists start as copies of this complete one, so each has exactly one fault and
    // the error can name only that field. The original stays intact for the null check at the end.
    ParamList fields = sampleDelta(1).toValue().toStruct().fields;
    ParamList missing = fields;
    missing.removeIf([](const Param &p) { return p.name == QLatin1String("KeyField"); });
    ParamList mistyped = fields;
    setParam(mistyped, QStringLiteral("DataAlias"), Value::integer(3));
    // The whole message is compared, exception name and quotes included, so a change of wording in
    // the reader breaks this test.
    const struct { ParamList fields; QString text; } cases[] = {
        {missing, QStringLiteral("Exception \"EProtocolError\" with message \"Field not found\" happens during reading field \"KeyField\".")},
        {mistyped, QStringLiteral("Exception \"EProtocolError\" with message \"Expected string, got integer\" happens during reading field \"DataAlias\".")},
    };
    for (const auto &c : cases) {
        try {
            DeltaToApply::fromValue(Value::structure(QStringLiteral("DeltaToApply"), c.fields));
            // Reached only when fromValue returned normally; without it a reader that accepted the
            // broken struct would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.message(), c.text);
        }
    }
    // A null binary reads as an empty stream.
    setParam(fields, QStringLiteral("DataDelta"), Value::null());
    EXPECT_TRUE(DeltaToApply::fromValue(Value::structure(QStringLiteral("DeltaToApply"), fields)).DataDelta.isEmpty());
}

TEST(RemoteCodec, DeltaArrayBounds)
{
    DeltaArray a;
    // Add() without an argument hands back the new element itself, so the name set here must be
    // seen through Items(0) below.
    a.Add().DataName = QStringLiteral("one");
    a.Add(sampleDelta(1));
    EXPECT_EQ(a.Count(), 2);
    EXPECT_EQ(a.Items(0).DataName, QStringLiteral("one"));
    // With two elements the valid indexes are 0 and 1, so 2 is the first one past the end.
    // Negative indexes must throw too.
    EXPECT_THROW(a.Items(2), Error);
    EXPECT_THROW(a.Items(-1), Error);
    a.Delete(0);
    // Deleting the first element moves the second down: index 0 now gives the sample delta, whose
    // DataName is SqlDetail.
    EXPECT_EQ(a.Items(0).DataName, QStringLiteral("SqlDetail"));
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
}

TEST(RemoteCodec, MalformedInputIsAProtocolError)
{
    Request q;
    q.id = 1;
    q.clientId = QUuid::createUuid();
    q.service = QStringLiteral("QmLoginSrv");
    q.operation = QStringLiteral("TestDelay");
    q.params = {{QStringLiteral("vMsg"), Value::string(QStringLiteral("hello"))}};
    const QByteArray good = encodeRequest(q);
    QByteArray badVersion = good;
    badVersion[4] = 9; // the version number right after the key "v"
    // Among the inputs are nothing at all, a message cut three bytes short, stray CBOR break
    // bytes, a complete message with one byte left over, a response where a request is due, and
    // 200 bytes of 0x9f, each opening another nested array that is never closed. The leftover byte
    // shows that a decoder must use up its whole input, and the nesting that depth must end in an
    // error.
    const QList<QByteArray> cases{
        QByteArray(), good.left(good.size() - 3), QByteArray("\xff\xff\xff\xff", 4), good + QByteArray("\x01", 1),
        badVersion, encodeResponse(Response{}), QByteArray(200, '\x9f'),
    };
    for (const QByteArray &bytes : cases) {
        try {
            decodeRequest(bytes);
            ADD_FAILURE() << "accepted " << bytes.toHex().toStdString();
        } catch (const Error &e) {
            // The kind matters as much as the throw: each of these inputs must be reported as a
            // protocol fault, not as a server or SQL error.
            EXPECT_EQ(e.kind(), ErrorKind::Protocol);
        }
    }
}

// Another CBOR writer may choose forms ours never writes: indefinite lengths,
// strings in chunks, shorter floats, tags and unknown keys to skip. A value
// reads the same in any of them; text that is no UTF-8 is refused.
TEST(RemoteCodec, OtherCborFormsReadTheSame)
{
    // Builds a response by hand around one parameter named Result, whose value the callback
    // writes. startMap and startArray without a count produce the indefinite-length forms.
    const auto message = [](const std::function<void(QCborStreamWriter &)> &value, bool extraKey = false) {
        QByteArray out;
        QCborStreamWriter w(&out);
        w.startMap();
        // The unknown key comes first and holds a tagged map with an array inside, so the reader
        // has to skip a whole nested value, not just one item, before it reaches the version.
        if (extraKey) {
            w.append(QLatin1String("later"));
            w.append(QCborTag(1));
            w.startMap();
            w.append(QLatin1String("x"));
            w.startArray();
            w.appendByteString("ab", 2);
            w.append(-3);
            w.endArray();
            w.endMap();
        }
        w.append(QLatin1String("v"));
        w.append(1);
        w.append(QLatin1String("k"));
        w.append(2);
        w.append(QLatin1String("id"));
        w.append(quint64(7));
        w.append(QLatin1String("params"));
        w.startArray();
        // A parameter is a pair of known length, in any writer.
        w.device()->write("\x82", 1);
        // The byte 0x82 above opens an array of two and goes straight to the device, so the writer
        // does not know of it and needs no endArray for it. The name and the value that follow
        // fill the pair; to the writer they are items of the open params array, which has no count
        // to upset.
        w.append(QLatin1String("Result"));
        value(w);
        w.endArray();
        w.endMap();
        return out;
    };
    const auto result = [](const QByteArray &bytes) { return requireParam(decodeResponse(bytes).params, QStringLiteral("Result")); };
    // Wraps a payload as a wire value: an array that starts with the type number. Both arguments
    // are captured by copy because the returned function runs later, after this call and its
    // temporaries are gone.
    const auto typed = [](Type t, const std::function<void(QCborStreamWriter &)> &payload) {
        return [t, payload](QCborStreamWriter &w) {
            w.startArray();
            w.append(quint64(t));
            payload(w);
            w.endArray();
        };
    };
    struct Case {
        const char *what;
        std::function<void(QCborStreamWriter &)> write;
        Value expected;
    };
    const QList<Case> cases{
        {"half float", typed(Type::Double, [](QCborStreamWriter &w) { w.append(qfloat16(-2.5f)); }), Value::real(-2.5)},
        {"single float", typed(Type::DateTime, [](QCborStreamWriter &w) { w.append(45000.5f); }), Value::dateTime(45000.5)},
        {"text in chunks", typed(Type::String, [](QCborStreamWriter &w) {
             // The text is 11 bytes in UTF-8, cut after the first 3, which is the end of the first
             // character, since CBOR wants each chunk to be valid text by itself. 0x7F opens the
             // chunked string, 0x63 and 0x68 announce 3 and 8 bytes, and 0xFF closes it.
             const QByteArray all = QStringLiteral("中文 text").toUtf8();
             QByteArray b;
             b.append(char(0x7F));
             b.append(char(0x60 + 3)).append(all.left(3));
             b.append(char(0x60 + all.size() - 3)).append(all.mid(3));
             b.append(char(0xFF));
             w.device()->write(b);
         }),
         Value::string(QStringLiteral("中文 text"))},
        {"bytes in chunks", typed(Type::Binary, [](QCborStreamWriter &w) {
             // The literal is split because a hex escape takes in the hex digits that follow it:
             // \x42 directly before "ab" would be read as one longer escape. The pieces make 7
             // bytes: open, two bytes "ab", one byte "c", close.
             w.device()->write(QByteArray("\x5F\x42" "ab" "\x41" "c" "\xFF", 7));
         }),
         Value::binary(QByteArray("abc"))},
        {"struct of indefinite length",
         typed(Type::Struct, [](QCborStreamWriter &w) {
             w.append(QLatin1String("S"));
             w.startArray();
             // Each field stays a pair of known length; only the list of fields and the value
             // inside the pair are indefinite.
             w.startArray(2);
             w.append(QLatin1String("a"));
             w.startArray();
             w.append(quint64(Type::Integer));
             w.append(-70000);
             w.endArray();
             w.endArray();
             w.endArray();
         }),
         Value::structure(QStringLiteral("S"), {{QStringLiteral("a"), Value::integer(-70000)}})},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(result(message(c.write)), c.expected) << c.what;
        EXPECT_EQ(result(message(c.write, true)), c.expected) << c.what << ", after a key to skip";
    }
    // In order: an overlong form of "/", a surrogate half, a code point above U+10FFFF, and a
    // three-byte character missing its last byte.
    for (const char *bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8"}) {
        const QByteArray text(bad);
        const auto write = typed(Type::String, [&text](QCborStreamWriter &w) {
            // Adding the size to 0x60 gives a valid one-byte text header only up to 23 bytes; the
            // samples have 2 to 4.
            w.device()->write(QByteArray(1, char(0x60 + text.size())) + text);
        });
        try {
            result(message(write));
            ADD_FAILURE() << "accepted " << text.toHex().toStdString();
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Protocol);
        }
    }
}

TEST(RemoteCodec, FramesAreCappedAndSplit)
{
    FrameBuffer buf;
    buf.maxFrame = 100;
    // The last frame is cut to 3 bytes, less than its 4-byte header, so not even its length is
    // known.
    buf.data = makeFrame("abc") + makeFrame({}) + makeFrame("de").left(3);
    EXPECT_EQ(buf.next().value(), QByteArray("abc"));
    // An empty frame still yields a value, an empty array. Only the lack of a complete frame
    // yields no value, which is what the next line checks.
    EXPECT_EQ(buf.next().value(), QByteArray());
    EXPECT_FALSE(buf.next().has_value());
    buf.data = makeFrame(QByteArray(101, 'x'));
    EXPECT_THROW(buf.next(), Error);
}

// Reads of any size, as a socket hands them out, give back the frames whole;
// a frame whose length has arrived gets room for all of its body at once.
TEST(RemoteCodec, FramesReadInPlaceInAnyPieces)
{
    const QByteArray big(300000, 'b');
    const QByteArray stream = makeFrame("abc") + makeFrame({}) + makeFrame(big) + makeFrame("z");
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(70000), stream.size()}) {
        SCOPED_TRACE(piece);
        FrameBuffer buf;
        QList<QByteArray> got;
        qsizetype pos = 0;
        bool sawWholeBody = false;
        while (pos < stream.size()) {
            qsizetype room = 0;
            char *at = buf.room(&room, 16);
            // Room for nearly the whole body must be offered at some point although only 16 is
            // asked for. The allowance of 100 covers body bytes that arrived in the same read as
            // the header.
            sawWholeBody = sawWholeBody || room >= big.size() - 100;
            // A read is limited by the room offered, by the piece size under test and by what is
            // left of the stream; copying more than the room would write past the buffer.
            const qsizetype n = std::min({room, piece, stream.size() - pos});
            memcpy(at, stream.constData() + pos, size_t(n));
            buf.commit(n);
            pos += n;
            // One commit can complete several frames, so drain until none is left. The view does
            // not own its bytes, so they are copied out before the next read.
            while (auto view = buf.nextView())
                got.append(view->toByteArray());
        }
        EXPECT_EQ(got, (QList<QByteArray>{"abc", {}, big, "z"}));
        EXPECT_TRUE(sawWholeBody || piece == stream.size());
    }
    FrameBuffer capped;
    capped.maxFrame = 100;
    qsizetype room = 0;
    // Only the 4 header bytes are handed over: the length 101 alone must be enough to refuse the
    // frame, before its body is read. After that, room refuses as well, so reading cannot go on.
    memcpy(capped.room(&room), makeFrame(QByteArray(101, 'x')).constData(), 4);
    capped.commit(4);
    EXPECT_THROW(capped.nextView(), Error);
    EXPECT_THROW(capped.room(&room), Error);
}

// A message larger than a part travels as frames of a part each, every one
// under the cap; the side that takes parts joins them as they come, a probe
// between them still a probe. The side that does not (the server's) reads
// the bit of a continued frame as a length over its cap and refuses it.
TEST(RemoteCodec, LargeMessagesTravelInPartsUnderTheCap)
{
    QByteArray message(1000, Qt::Uninitialized);
    // With a repeat of 26 letters, parts of 300 bytes start at different letters (a, o, c, q), so
    // swapped or lost parts change the joined message.
    for (int i = 0; i < message.size(); ++i)
        message[i] = char('a' + i % 26);
    const QList<QByteArray> parts = frameParts(message, 300);
    // 1000 bytes in parts of 300 give 300, 300, 300 and 100. A message of exactly the part size,
    // as two lines below, stays in one piece.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.join(), message);
    EXPECT_EQ(frameParts(message, 1000), QList<QByteArray>{message});
    QByteArray stream;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        char header[4];
        // The last argument marks a frame as continued. It is true for the first three parts and
        // false for the fourth, which ends the message.
        frameHeader(parts[i].size(), header, i + 1 < parts.size());
        stream += QByteArray(header, 4) + parts[i];
        if (i == 1)
            stream += makeFrame({});
    }
    stream += makeFrame("next");
    for (const qsizetype piece : {qsizetype(1), qsizetype(301), stream.size()}) {
        SCOPED_TRACE(piece);
        FrameBuffer buf;
        buf.maxFrame = 300;
        buf.acceptParts = true;
        QList<QByteArray> got;
        for (qsizetype pos = 0; pos < stream.size();) {
            qsizetype room = 0;
            char *at = buf.room(&room, 16);
            const qsizetype n = std::min({room, piece, stream.size() - pos});
            memcpy(at, stream.constData() + pos, size_t(n));
            buf.commit(n);
            pos += n;
            while (auto m = buf.nextMessage())
                got.append(*m);
        }
        // The empty probe was sent between the second and third part, so it comes out before the
        // message it interrupted.
        EXPECT_EQ(got, (QList<QByteArray>{{}, message, "next"}));
        EXPECT_FALSE(buf.partial());
    }
    // The bodies of the frames are read where the joined message ends up,
    // not into the frame buffer and copied on; a reset forgets a message half
    // read, as a new connection must.
    const QByteArray twice = stream + stream;
    for (const qsizetype piece : {qsizetype(5), qsizetype(150), qsizetype(299)}) {
        SCOPED_TRACE(piece);
        FrameBuffer buf;
        buf.maxFrame = 300;
        buf.acceptParts = true;
        QList<QByteArray> got;
        std::vector<const char *> rooms;
        const auto feed = [&](const QByteArray &bytes) {
            for (qsizetype pos = 0; pos < bytes.size();) {
                qsizetype room = 0;
                char *at = buf.room(&room, 16);
                // The address of each read is noted to find out later whether the bytes landed in
                // the finished message.
                rooms.push_back(at);
                const qsizetype n = std::min({room, piece, bytes.size() - pos});
                memcpy(at, bytes.constData() + pos, size_t(n));
                buf.commit(n);
                pos += n;
                while (auto m = buf.nextMessage())
                    got.append(*m);
            }
        };
        feed(twice);
        // This must stop the test on a mismatch, because the loop below indexes the entries 1 and
        // 4, the two joined messages.
        ASSERT_EQ(got, (QList<QByteArray>{{}, message, "next", {}, message, "next"}));
        for (const int which : {1, 4}) {
            const char *from = got[which].constData(), *to = from + got[which].size();
            // Counts the reads that were placed inside the memory of the finished message. At
            // least half of the reads its size calls for must be there: 100 for pieces of 5, 3 for
            // 150 and 1 for 299. This works because QByteArray shares its data when copied, so the
            // entry in got still points at the memory that was read into.
            EXPECT_GE(std::count_if(rooms.begin(), rooms.end(), [&](const char *at) { return at >= from && at < to; }),
                      qsizetype(message.size() / piece) / 2);
        }
        got.clear();
        // 500 bytes hold the first frame of 304, the next header and 192 bytes of the second part.
        // That is before the probe, so nothing may come out yet.
        feed(stream.first(500));
        EXPECT_TRUE(got.isEmpty());
        EXPECT_TRUE(buf.partial());
        buf.reset();
        EXPECT_FALSE(buf.partial());
        // Without the reset, these bytes would be taken as more of the second part.
        feed(makeFrame("fresh"));
        EXPECT_EQ(got, QList<QByteArray>{"fresh"});
    }
    FrameBuffer server;
    // Here acceptParts keeps its default, and the very first header of the stream is already
    // marked as continued, so the first call must throw.
    server.data = stream;
    EXPECT_THROW(server.nextView(), Error);
}

TEST(RemoteInterface, TableDeclaresTheOperations)
{
    const OperationInfo *op = findOperation(QStringLiteral("QmDBSrv"), QStringLiteral("GetBillNo"));
    // findOperation returns a pointer that is null for an unknown name, so the test has to stop
    // here before using it.
    ASSERT_TRUE(op);
    ASSERT_EQ(op->params.size(), 6u);
    EXPECT_STREQ(op->params[2].name, "NDate");
    EXPECT_EQ(op->params[2].wire, Type::DateTime);
    EXPECT_EQ(op->params[5].wire, Type::Integer);
    EXPECT_EQ(op->result, Type::String);
    // Inherited operations resolve through the parent service.
    EXPECT_TRUE(findOperation(QStringLiteral("QmChatSrv"), QStringLiteral("Hello")));
    EXPECT_TRUE(findOperation(QStringLiteral("QmDBSrv"), QStringLiteral("AS_GetRecords")));
    EXPECT_FALSE(findOperation(QStringLiteral("QmDBSrv"), QStringLiteral("Hello")));
    EXPECT_FALSE(findOperation(QStringLiteral("AppServer"), QStringLiteral("AS_GetRecords")));
    const OperationInfo *q = findOperation(QStringLiteral("QmDBSrv"), QStringLiteral("QueryStruField"));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->params[3].direction, Direction::Var);
    EXPECT_THROW(checkParams(q->params, {{QStringLiteral("vAlias"), Value::string({})}}, false), Error);
    // A parameter added later is optional: a caller from before it is whole
    // without it, it is never part of the answer, and any other one missing
    // is still a fault.
    const OperationInfo *save = findOperation(QStringLiteral("QmDBSrv"), QStringLiteral("ApplyUpdatesEx"));
    ASSERT_TRUE(save);
    EXPECT_EQ(save->params.back().direction, Direction::Opt);
    ParamList old;
    // Builds what an older caller sends: each parameter except the optional ones. A parameter that
    // is not a string is filled with an empty delta array, so a required one of another type added
    // to this operation needs its own value here.
    for (const ParamInfo &p : save->params)
        if (p.direction != Direction::Opt)
            old.append({QString::fromLatin1(p.name), p.wire == Type::String ? Value::string({}) : DeltaArray().toValue()});
    EXPECT_NO_THROW(checkParams(save->params, old, false));
    EXPECT_NO_THROW(checkResult(*save, {{QStringLiteral("Result"), Value::binary({})}}));
    // Leaving an optional parameter out is fine, but this integer vRecheck must still be refused.
    old.append({QStringLiteral("vRecheck"), Value::integer(1)});
    EXPECT_THROW(checkParams(save->params, old, false), Error);
    // The refused parameter goes first, so that the missing required one is the only fault left
    // for the last check.
    old.removeLast();
    old.removeFirst();
    EXPECT_THROW(checkParams(save->params, old, false), Error);
    const EventInfo *e = findEvent(QStringLiteral("AppEvent"), QStringLiteral("ServerMessage"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->params.size(), 3u);
}

TEST(RemoteCodec, TheValuesOfAMessageAreBounded)
{
    // An array of empty values costs two bytes each on the wire.
    auto arrayOf = [](int n) {
        QByteArray b;
        b.append(char(0x83));  // [type, element type, items]
        b.append(char(0x0A));  // Array
        b.append(char(0x60));  // ""
        b.append(char(0x9A));  // array of a 4-byte count
        // The count goes out with its highest byte first, as CBOR requires: 300000 becomes 00 04
        // 93 E0. The items that follow are each 81 00, an array holding only the type number 0.
        b.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        for (int i = 0; i < n; ++i)
            b.append(char(0x81)).append(char(0x00));
        return b;
    };
    // 100000 values must pass and 300000 must fail, though the second input is only about 600 KB.
    // The limit lies somewhere between; this test does not pin its exact place.
    EXPECT_EQ(decodeValue(arrayOf(100000)).toArray().items.size(), 100000);
    try {
        decodeValue(arrayOf(300000));
        ADD_FAILURE() << "accepted 300,000 values";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Protocol);
    }
}
