#include "platform/db/ValueBlock.h"
#include "platform/db/Variant.h"

#include <QArrayData>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace db {

namespace {

using Chars = QTypedArrayData<char16_t>;

// Blocks of this many characters; a longer text gets a block of its own.
// They stay small: a string that detaches from a block (an append to a copy)
// allocates as much as its offset in the block, as Qt grows shared data.
constexpr qsizetype kBlockChars = 32 * 1024;
// Each block starts with a pointer to its arena.
constexpr qsizetype kHeaderChars = sizeof(void *) / sizeof(char16_t);
constexpr qsizetype kOwnBlockChars = kBlockChars / 4;
// The boxes are the arena's own: they grow from the first count to the last,
// doubling, so that a large result set gets large pages for them.
constexpr size_t kFirstBoxes = 2048;
constexpr size_t kLastBoxes = 256 * 1024;
// The least a packet of known size starts with.
constexpr size_t kFewBoxes = 16;
constexpr qsizetype kFewChars = 256;

// Well-formed UTF-8 into UTF-16; -1 at the first byte that is not (or at a
// leading byte-order mark), so that the caller hands such a text to
// QString::fromUtf8 and its own rules.
qsizetype utf8ToUtf16(const uchar *p, qsizetype n, char16_t *out)
{
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return -1;  // Qt drops a leading byte-order mark
    const uchar *end = p + n;
    char16_t *o = out;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = c;
            ++p;
            continue;
        }
        const qsizetype left = end - p;
        if (c >= 0xC2 && c <= 0xDF) {
            if (left < 2 || (p[1] & 0xC0) != 0x80)
                return -1;
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
                return -1;
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
                return -1;  // overlong, or a surrogate
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
                return -1;
            if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
                return -1;  // overlong, or beyond U+10FFFF
            const char32_t u = ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return -1;
        }
    }
    return o - out;
}

}  // namespace

namespace detail {

// The character blocks are Qt's own string data, so a QString copied out of
// a variant shares its block like any other QString: the arena holds one
// reference to each block, and the strings it made hold none of their own
// (they are never destroyed one by one). A variant finds the arena from its
// string's block (arenaOwner).
struct ArenaBlocks : Shared {
    // A text takes one box and mostly more than four bytes of a packet, and
    // no more characters than bytes. A small packet (a save's answer) gets
    // small first blocks: fresh memory is touched page by page.
    explicit ArenaBlocks(qsizetype expectedBytes)
        : Shared(ArenaTexts),
          nextBoxes(expectedBytes > 0 ? std::clamp(size_t(expectedBytes / 4), kFewBoxes, kLastBoxes) : kFirstBoxes),
          nextBlockChars(expectedBytes > 0 ? std::clamp(expectedBytes + 16, kFewChars, kBlockChars) : kBlockChars)
    {
    }
    ~ArenaBlocks()
    {
        for (Chars *d : chars)
            if (!d->deref())
                Chars::deallocate(d);
        for (const auto &[b, n] : boxes)
            freeLarge(b, n * sizeof(QString));
    }

    QString *newBox()
    {
        if (boxAt == boxEnd) {
            boxAt = static_cast<QString *>(allocateLarge(nextBoxes * sizeof(QString)));
            boxes.emplace_back(boxAt, nextBoxes);
            boxEnd = boxAt + nextBoxes;
            nextBoxes = std::min(nextBoxes * 2, kLastBoxes);
        }
        return boxAt++;
    }

    char16_t *newBlock(qsizetype n, Chars **block)
    {
        auto [d, p] = Chars::allocate(kHeaderChars + n);
        *reinterpret_cast<Shared **>(p) = this;
        chars.push_back(d);
        *block = d;
        return p + kHeaderChars;
    }

    // Room for n characters in a block.
    char16_t *room(qsizetype n, Chars **block)
    {
        if (n > kOwnBlockChars)
            return newBlock(n, block);
        if (charEnd - charAt < n) {
            const qsizetype size = std::max(nextBlockChars, n);
            charAt = newBlock(size, &current);
            charEnd = charAt + size;
            nextBlockChars = kBlockChars;
        }
        *block = current;
        char16_t *at = charAt;
        charAt += n;
        return at;
    }

    size_t nextBoxes;
    qsizetype nextBlockChars;
    std::vector<Chars *> chars;
    std::vector<std::pair<QString *, size_t>> boxes;
    Chars *current = nullptr;
    char16_t *charAt = nullptr;
    char16_t *charEnd = nullptr;
    QString *boxAt = nullptr;
    QString *boxEnd = nullptr;
};

void destroyArena(Shared *arena)
{
    delete static_cast<ArenaBlocks *>(arena);
}

}  // namespace detail

TextArena::TextArena(qsizetype expectedBytes) : m_blocks(new detail::ArenaBlocks(expectedBytes)) {}

TextArena::~TextArena()
{
    if (!m_blocks->count.deref())
        delete m_blocks;
}

Variant TextArena::text(const char *utf8, qsizetype size)
{
    detail::ArenaBlocks &b = *m_blocks;
    QString *box = b.newBox();
    // UTF-16 never takes more units than UTF-8 takes bytes; one more for
    // the terminating zero that QString's data carries.
    Chars *block = nullptr;
    char16_t *at = b.room(size + 1, &block);
    qsizetype length = utf8ToUtf16(reinterpret_cast<const uchar *>(utf8), size, at);
    if (length < 0) {
        const QString s = QString::fromUtf8(utf8, size);
        length = s.size();
        std::memcpy(at, s.utf16(), size_t(length) * sizeof(char16_t));
    }
    at[length] = 0;
    if (block == b.current)
        b.charAt = at + length + 1;  // give back what the text did not use
    new (box) QString(QString::DataPointer(block, at, length));
    b.count.ref();
    return Variant(box);
}

}  // namespace db
