#include "platform/db/ValueBlock.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace db {

namespace {

constexpr size_t kLargePage = size_t(2) << 20;
// Below this a block is an ordinary allocation: a large page would mostly
// stay empty.
constexpr size_t kLargeBlock = size_t(4) << 20;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

}  // namespace

void adviseLargePages(void *p, size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const size_t from = roundUp(reinterpret_cast<size_t>(p), kLargePage);
    const size_t to = (reinterpret_cast<size_t>(p) + bytes) / kLargePage * kLargePage;
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(p)
    Q_UNUSED(bytes)
#endif
}

void *allocateLarge(size_t bytes)
{
    if (bytes < kLargeBlock) {
        if (void *p = std::malloc(bytes ? bytes : 1))
            return p;
        throw std::bad_alloc();
    }
    // Mapped one large page more than needed, so that the block can start on
    // a large page's boundary; the ends are given back.
    const size_t size = roundUp(bytes, kLargePage);
    void *mapped = ::mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char *const raw = static_cast<char *>(mapped);
    char *const start = reinterpret_cast<char *>(roundUp(reinterpret_cast<size_t>(raw), kLargePage));
    if (start > raw)
        ::munmap(raw, size_t(start - raw));
    if (const size_t tail = size_t(raw + size + kLargePage - (start + size)))
        ::munmap(start + size, tail);
    // The tail short of a whole large page stays in small pages: only what
    // the block uses is touched.
    adviseLargePages(start, bytes);
    return start;
}

void freeLarge(void *p, size_t bytes)
{
    if (!p)
        return;
    if (bytes < kLargeBlock)
        std::free(p);
    else
        ::munmap(p, roundUp(bytes, kLargePage));
}

ValueBlock::ValueBlock(size_t count)
    : m_data(static_cast<Variant *>(allocateLarge(count * sizeof(Variant)))), m_count(count)
{
    for (size_t i = 0; i < count; ++i)
        new (m_data + i) Variant();
}

ValueBlock::ValueBlock(size_t count, UnconstructedTag)
    : m_data(static_cast<Variant *>(allocateLarge(count * sizeof(Variant)))), m_count(count)
{
}

void ValueBlock::release()
{
    for (size_t i = 0; i < m_count; ++i)
        m_data[i].~Variant();
    freeLarge(m_data, m_count * sizeof(Variant));
    m_data = nullptr;
    m_count = 0;
}

}  // namespace db
