#include "platform/remote/DbValue.h"

#include <gtest/gtest.h>

using namespace remote;

// Every dataset type leaves as its own wire type and comes back equal, alone
// and inside a parameter array.
TEST(DbValue, EveryDatasetTypeRoundTrips)
{
    const struct {
        db::Variant value;
        Type wire;
    } cases[] = {
        {db::Variant(), Type::Null},
        {db::Variant(true), Type::Boolean},
        {db::Variant(-7), Type::Integer},
        {db::Variant(qint64(1) << 40), Type::Int64},
        {db::Variant(12.625), Type::Double},
        {db::Variant(db::Currency{123456}), Type::Currency},
        {db::Variant(db::DateTime{45000.5}), Type::DateTime},
        {db::Variant(QStringLiteral("甲乙")), Type::String},
        {db::Variant(QByteArray("\x00\x01", 2)), Type::Binary},
    };
    std::vector<db::Variant> all;
    for (const auto &c : cases) {
        const Value wire = toWire(c.value);
        EXPECT_EQ(wire.type(), c.wire) << typeName(c.wire).toStdString();
        EXPECT_EQ(fromWire(wire), c.value) << typeName(c.wire).toStdString();
        EXPECT_EQ(fromWire(Value::variant(wire)), c.value) << typeName(c.wire).toStdString();
        all.push_back(c.value);
    }
    const Value packed = toWireParams(all);
    ASSERT_EQ(packed.type(), Type::Array);
    EXPECT_EQ(fromWireParams(Value::variant(packed)), all);
}

// What other clients send as parameters: an enum's name, a struct's "Value",
// NULL for none; anything else that cannot be bound is refused by name.
TEST(DbValue, ForeignShapesAreReadOrRefused)
{
    EXPECT_EQ(fromWire(Value::enumeration(QStringLiteral("TKind"), QStringLiteral("kOpen"))),
              db::Variant(QStringLiteral("kOpen")));
    EXPECT_EQ(fromWire(Value::structure(QStringLiteral("TParam"), {{QStringLiteral("value"), Value::integer(3)}})),
              db::Variant(3));
    EXPECT_TRUE(fromWireParams(Value::null()).empty());
    EXPECT_TRUE(fromWireParams(Value::variant(Value::null())).empty());

    try {
        fromWire(Value::array(QStringLiteral("Variant"), {}));
        FAIL() << "an array was bound";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Server);
        EXPECT_TRUE(e.message().contains(QStringLiteral("array")));
    }
    EXPECT_THROW(fromWire(Value::structure(QStringLiteral("TParam"), {})), Error);
    EXPECT_THROW(fromWireParams(Value::string(QStringLiteral("x"))), Error);
}
