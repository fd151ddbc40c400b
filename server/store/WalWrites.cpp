/*
 * Puts a SQLite file layer over the default one that gathers the small writes to a write-ahead log
 * in memory and passes them on as one block. Each open file is a wrapper with the real file's
 * object right behind it, and calls go through the wrapper to the real methods. Only a write-ahead
 * log gets a buffer; writes to other files pass straight on. SQLite makes the index calls on the
 * database file while the bytes wait in the log's wrapper, so the two point at each other; vfsOpen
 * and fileClose keep that pair of links.
 */
#include "server/store/WalWrites.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace sql {

namespace {

// The log's own layout: its header, then per frame a header and the page.
constexpr int kLogHeader = 32;
constexpr int kFrameHeader = 24;
// A larger run of frames (a transaction spilling pages) goes out in parts.
constexpr size_t kMaxPending = size_t(1) << 20;

sqlite3_vfs *g_base = nullptr;

// SQLite allocates this as raw bytes and vfsOpen zeroes it, so no constructor runs: the buffer is
// a pointer, made and deleted by hand. `base` must stay first, because self() casts the
// sqlite3_file pointer to the whole struct.
struct File {
    sqlite3_file base;
    sqlite3_file *real;
    // A database file's open log, and a log's database file: the log's
    // frames must be out before the database's index publishes them.
    File *log;
    File *database;
    // A log's frames not written yet, contiguous from pendingAt.
    std::vector<char> *pending;
    sqlite3_int64 pendingAt;
    // The last write was a commit frame's header: its page ends the commit.
    bool commitNext;
};

// Rounded up to a multiple of 8 so that the real file's object, placed at this offset, is aligned:
// a size of 57 to 64 gives 64.
constexpr int kFileSize = int((sizeof(File) + 7) & ~size_t(7));

File *self(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f);
}

const sqlite3_io_methods *realOf(File *f)
{
    return f->real->pMethods;
}

int flush(File *log)
{
    // A null log, a file without a buffer and an empty buffer count as success, so callers can
    // flush whatever file they have.
    if (!log || !log->pending || log->pending->empty())
        return SQLITE_OK;
    // The file layer below writes at most this much in one call.
    constexpr size_t kMaxWrite = 31 * 4096;
    const std::vector<char> &p = *log->pending;
    int rc = SQLITE_OK;
    // A full buffer of 1048576 bytes goes out as eight writes of 126976 and a last one of 32768,
    // each at pendingAt plus what went before. The first error ends the loop.
    for (size_t done = 0; done < p.size() && rc == SQLITE_OK; done += kMaxWrite) {
        const size_t n = std::min(kMaxWrite, p.size() - done);
        rc = realOf(log)->xWrite(log->real, p.data() + done, int(n), log->pendingAt + sqlite3_int64(done));
    }
    log->pending->clear();
    return rc;
}

// The log's frames before the index tells anyone of them. The commit's own
// write already sent them, so this only finds frames when that write never
// came; a frame lost here would be read as a page, so the process stops
// rather than publish it (the index then reads the log again at start).
void flushBeforeIndex(File *db)
{
    if (flush(db->log) != SQLITE_OK) {
        std::fprintf(stderr, "larksrv: the write-ahead log could not be written\n");
        std::abort();
    }
}

int fileClose(sqlite3_file *file)
{
    File *f = self(file);
    int rc = flush(f);
    // The links are cut on both sides, so neither file keeps a pointer to a closed one. The
    // comparison spares a link that by now belongs to another file.
    if (f->database && f->database->log == f)
        f->database->log = nullptr;
    if (f->log && f->log->database == f)
        f->log->database = nullptr;
    delete f->pending;
    f->pending = nullptr;
    // The real file is closed even when the flush failed; the flush's error is then the one
    // reported.
    const int closed = realOf(f)->xClose(f->real);
    return rc != SQLITE_OK ? rc : closed;
}

int fileRead(sqlite3_file *file, void *out, int amount, sqlite3_int64 offset)
{
    File *f = self(file);
    // For SQLite the buffered frames are already in the file, so a read must find them there.
    if (const int rc = flush(f))
        return rc;
    return realOf(f)->xRead(f->real, out, amount, offset);
}

// With pages of 4096 bytes the first frame's header comes as 24 bytes at offset 32, its page at 56
// and the next header at 4152. Each offset is pendingAt plus the buffered size, so they join one
// block. A write elsewhere, or one that would pass kMaxPending, sends out the old block first and
// starts a new one at its own offset.
int fileWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    File *f = self(file);
    if (!f->pending)
        return realOf(f)->xWrite(f->real, data, amount, offset);
    std::vector<char> &p = *f->pending;
    if (!p.empty() && (offset != f->pendingAt + sqlite3_int64(p.size()) || p.size() + size_t(amount) > kMaxPending))
        if (const int rc = flush(f))
            return rc;
    if (p.empty())
        f->pendingAt = offset;
    const auto *bytes = static_cast<const unsigned char *>(data);
    p.insert(p.end(), bytes, bytes + amount);
    if (f->commitNext) {
        f->commitNext = false;
        // Earlier writes answered SQLITE_OK with their bytes still in memory; here the commit gets
        // the real result of writing them.
        return flush(f);
    }
    // A frame header whose database size is set is the commit's last frame.
    f->commitNext = amount == kFrameHeader && offset >= kLogHeader && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    File *f = self(file);
    // Frames written after the cut would make the file longer again.
    if (const int rc = flush(f))
        return rc;
    return realOf(f)->xTruncate(f->real, size);
}

int fileSync(sqlite3_file *file, int flags)
{
    File *f = self(file);
    // A sync covers only what the real file has been given.
    if (const int rc = flush(f))
        return rc;
    return realOf(f)->xSync(f->real, flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    File *f = self(file);
    // Without the flush the size would lack the buffered bytes.
    if (const int rc = flush(f))
        return rc;
    return realOf(f)->xFileSize(f->real, size);
}

int fileLock(sqlite3_file *file, int level)
{
    return realOf(self(file))->xLock(self(file)->real, level);
}

int fileUnlock(sqlite3_file *file, int level)
{
    return realOf(self(file))->xUnlock(self(file)->real, level);
}

int fileReservedLock(sqlite3_file *file, int *out)
{
    return realOf(self(file))->xCheckReservedLock(self(file)->real, out);
}

int fileControl(sqlite3_file *file, int op, void *arg)
{
    File *f = self(file);
    if (const int rc = flush(f))
        return rc;
    return realOf(f)->xFileControl(f->real, op, arg);
}

int fileSectorSize(sqlite3_file *file)
{
    return realOf(self(file))->xSectorSize(self(file)->real);
}

int fileCharacteristics(sqlite3_file *file)
{
    return realOf(self(file))->xDeviceCharacteristics(self(file)->real);
}

int shmMap(sqlite3_file *file, int page, int size, int extend, void volatile **out)
{
    return realOf(self(file))->xShmMap(self(file)->real, page, size, extend, out);
}

int shmLock(sqlite3_file *file, int offset, int n, int flags)
{
    File *f = self(file);
    // A lock call can let another connection at the log, for instance when the write lock is
    // released, so the frames go out before it.
    if (const int rc = flush(f->log))
        return rc;
    return realOf(f)->xShmLock(f->real, offset, n, flags);
}

void shmBarrier(sqlite3_file *file)
{
    File *f = self(file);
    // SQLite calls the barrier between writing the two copies of the index header, and readers
    // accept the header only when both agree. The frames are thus in the log before they count.
    // The barrier returns nothing, so a failed write could not be reported from here.
    flushBeforeIndex(f);
    realOf(f)->xShmBarrier(f->real);
}

int shmUnmap(sqlite3_file *file, int deleteFlag)
{
    File *f = self(file);
    flushBeforeIndex(f);
    return realOf(f)->xShmUnmap(f->real, deleteFlag);
}

int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    return realOf(self(file))->xFetch(self(file)->real, offset, amount, out);
}

int unfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return realOf(self(file))->xUnfetch(self(file)->real, offset, page);
}

// In the order of sqlite3_io_methods. Version 3 promises the shared-memory calls and
// fetch/unfetch, so vfsOpen demands the same of the real file.
const sqlite3_io_methods kMethods = {
    3,           fileClose, fileRead,         fileWrite, fileTruncate, fileSync,   fileSize,
    fileLock,    fileUnlock, fileReservedLock, fileControl, fileSectorSize, fileCharacteristics,
    shmMap,      shmLock,   shmBarrier,       shmUnmap,  fetch,        unfetch,
};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    File *f = self(file);
    std::memset(f, 0, sizeof(File));
    f->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(f) + kFileSize);
    const int rc = g_base->xOpen(g_base, name, f->real, flags, outFlags);
    // SQLite calls xClose only on a file whose methods are set; null tells it that there is
    // nothing to close.
    if (!f->real->pMethods) {
        f->base.pMethods = nullptr;
        return rc;
    }
    // The layer needs the whole of the file methods it stands on.
    if (f->real->pMethods->iVersion < 3) {
        f->real->pMethods->xClose(f->real);
        f->base.pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    // Set even when rc is an error: the real file still has its methods then, and SQLite's xClose
    // must reach it through fileClose.
    f->base.pMethods = &kMethods;
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_WAL) && name) {
        f->pending = new std::vector<char>;
        // The function needs the very name pointer that SQLite passed to xOpen. The database file
        // was opened through this layer too, so the cast to File holds.
        f->database = self(sqlite3_database_file_object(name));
        if (f->database)
            f->database->log = f;
    }
    return rc;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // The base layer is handed its own sqlite3_vfs, as its methods may look up their own data in
    // that argument.
    return g_base->xDelete(g_base, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_base->xAccess(g_base, name, flags, out);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return g_base->xFullPathname(g_base, name, n, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}

void vfsDlError(sqlite3_vfs *, int n, char *out)
{
    g_base->xDlError(g_base, n, out);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    g_base->xDlClose(g_base, handle);
}

int vfsRandomness(sqlite3_vfs *, int n, char *out)
{
    return g_base->xRandomness(g_base, n, out);
}

int vfsSleep(sqlite3_vfs *, int us)
{
    return g_base->xSleep(g_base, us);
}

int vfsCurrentTime(sqlite3_vfs *, double *out)
{
    return g_base->xCurrentTime(g_base, out);
}

int vfsLastError(sqlite3_vfs *, int n, char *out)
{
    return g_base->xGetLastError ? g_base->xGetLastError(g_base, n, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_base->xCurrentTimeInt64(g_base, out);
}

sqlite3_vfs g_vfs;

}  // namespace

const char *walWritesVfs()
{
    // Whichever thread comes first registers the layer; the others wait until that is done, so the
    // name returned is usable.
    static std::once_flag once;
    std::call_once(once, [] {
        g_base = sqlite3_vfs_find(nullptr);
        g_vfs = sqlite3_vfs{};
        g_vfs.iVersion = 2;
        // SQLite allocates this many bytes per file: the wrapper and, from kFileSize on, what the
        // base layer needs.
        g_vfs.szOsFile = kFileSize + g_base->szOsFile;
        g_vfs.mxPathname = g_base->mxPathname;
        g_vfs.zName = "lark-wal-writes";
        g_vfs.xOpen = vfsOpen;
        g_vfs.xDelete = vfsDelete;
        g_vfs.xAccess = vfsAccess;
        g_vfs.xFullPathname = vfsFullPathname;
        g_vfs.xDlOpen = vfsDlOpen;
        g_vfs.xDlError = vfsDlError;
        g_vfs.xDlSym = vfsDlSym;
        g_vfs.xDlClose = vfsDlClose;
        g_vfs.xRandomness = vfsRandomness;
        g_vfs.xSleep = vfsSleep;
        g_vfs.xCurrentTime = vfsCurrentTime;
        g_vfs.xGetLastError = vfsLastError;
        g_vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        // The 0 leaves the default layer in place, so only connections that ask for this name use
        // it. SQLite keeps the pointer, hence the global g_vfs.
        sqlite3_vfs_register(&g_vfs, 0);
    });
    return g_vfs.zName;
}

}  // namespace sql
