#pragma once

#include "platform/db/Variant.h"

#include <cstddef>
#include <utility>

namespace db {

// Memory for large result sets. The first touch of a fresh page costs a
// fault, and on the virtual machines the program meets a fault costs tens of
// microseconds: the 50 MB of a large list took longer to touch than to fill.
// A block of several MiB is therefore asked for in large pages (2 MiB, one
// fault each) where the system allows them.
void *allocateLarge(size_t bytes);  // throws std::bad_alloc
void freeLarge(void *p, size_t bytes);
// For memory that someone else allocated and nobody has touched yet: the
// large pages wholly inside [p, p + bytes) are asked for as above.
void adviseLargePages(void *p, size_t bytes);

// The values of many rows in one allocation, row after row: a dataset keeps
// the rows it read in one of these rather than an allocation per row.
class ValueBlock {
public:
    ValueBlock() = default;
    explicit ValueBlock(size_t count);  // count NULLs
    // Room for count values that the caller constructs, every one of them,
    // before the block is released.
    enum UnconstructedTag { Unconstructed };
    ValueBlock(size_t count, UnconstructedTag);
    ~ValueBlock() { release(); }
    ValueBlock(ValueBlock &&o) noexcept
        : m_data(std::exchange(o.m_data, nullptr)), m_count(std::exchange(o.m_count, 0))
    {
    }
    ValueBlock &operator=(ValueBlock &&o) noexcept
    {
        if (this != &o) {
            release();
            m_data = std::exchange(o.m_data, nullptr);
            m_count = std::exchange(o.m_count, 0);
        }
        return *this;
    }
    ValueBlock(const ValueBlock &) = delete;
    ValueBlock &operator=(const ValueBlock &) = delete;

    Variant *data() const { return m_data; }
    size_t size() const { return m_count; }

private:
    void release();
    Variant *m_data = nullptr;
    size_t m_count = 0;
};

}  // namespace db
