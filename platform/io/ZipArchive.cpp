/*
 * Builds and reads whole zip archives in memory through libzip, turning library failures into
 * ZipError. Writing runs in three stages: entries are added to an archive over a memory buffer,
 * closing it produces the bytes, and these are read back and saved to the target path. Reading
 * opens the file itself and checks each entry's declared size before allocating for it. Both
 * directions hold all entry contents in memory at once.
 */
#include "platform/io/ZipArchive.h"

#include <QFile>
#include <QSaveFile>

#include <zip.h>

#include <memory>

namespace io {

namespace {

QString zipErrorText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

std::string message(const QString &text)
{
    return text.toStdString();
}

// Drops an archive that was not closed, so a throw halfway through leaves no handle behind.
struct ZipDiscard
{
    void operator()(zip_t *z) const { zip_discard(z); }
};

}  // namespace

void writeZipArchive(const QString &path, const std::vector<ZipEntry> &entries)
{
    // The archive is built in memory so that a failure leaves the old file as it was.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw ZipError(message(QStringLiteral("Cannot create the archive %1: %2").arg(path, zipErrorText(&error))));
    // The archive takes over one reference to the buffer and gives it up when closed. This second
    // one, owned by freeBuffer, keeps the finished bytes readable afterwards.
    zip_source_keep(buffer);
    const auto freeBuffer = std::unique_ptr<zip_source_t, void (*)(zip_source_t *)>(buffer, zip_source_free);
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open_from_source(buffer, ZIP_TRUNCATE, &error));
    if (!zip)
        throw ZipError(message(QStringLiteral("Cannot create the archive %1: %2").arg(path, zipErrorText(&error))));
    for (const ZipEntry &e : entries) {
        // The last argument 0 leaves the bytes with the caller: libzip does not copy them and
        // reads them only in zip_close, so entries must stay unchanged until then.
        zip_source_t *src = zip_source_buffer(zip.get(), e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const QByteArray name = e.name.toUtf8();
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry: "a", "b", "a" gives
        // two entries, "a" with the last data.
        const zip_int64_t index = src ? zip_file_add(zip.get(), name.constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only once the add has succeeded; until then it is freed
            // here.
            if (src)
                zip_source_free(src);
            throw ZipError(message(QStringLiteral("Cannot add %1 to the archive %2: %3")
                                       .arg(e.name, path, QString::fromLocal8Bit(zip_strerror(zip.get())))));
        }
        zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(zip.get()) != 0)
        throw ZipError(message(QStringLiteral("Cannot write the archive %1: %2").arg(path, QString::fromLocal8Bit(zip_strerror(zip.get())))));
    // A successful zip_close has already freed the handle, so the deleter must not run on it.
    // After a failed close the handle still exists and the deleter discards it.
    zip.release();

    zip_stat_t st;
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        throw ZipError(message(QStringLiteral("Cannot write the archive %1").arg(path)));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_source_read(buffer, bytes.data(), st.size);
    zip_source_close(buffer);
    if (got != zip_int64_t(st.size))
        throw ZipError(message(QStringLiteral("Cannot write the archive %1").arg(path)));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw ZipError(message(QStringLiteral("Cannot write the archive %1: %2").arg(path, out.errorString())));
}

std::vector<ZipEntry> readZipArchive(const QString &path, qint64 maxEntrySize)
{
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> zip(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw ZipError(message(QStringLiteral("The archive %1 cannot be read: %2").arg(path, text)));
    }
    std::vector<ZipEntry> out;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            continue;
        const QString name = QString::fromUtf8(st.name);
        // A zip folder is an entry whose name ends in a slash.
        if (name.endsWith(u'/'))
            continue;
        if (!(st.valid & ZIP_STAT_SIZE) || zip_int64_t(st.size) > maxEntrySize)
            throw ZipError(message(QStringLiteral("The entry %1 of the archive %2 is too large").arg(name, path)));
        zip_file_t *f = zip_fopen_index(zip.get(), zip_uint64_t(i), 0);
        if (!f)
            throw ZipError(message(QStringLiteral("The entry %1 of the archive %2 cannot be read: %3")
                                       .arg(name, path, QString::fromLocal8Bit(zip_strerror(zip.get())))));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        // Fewer bytes than declared would leave the tail of the uninitialized array undefined, so
        // a short read fails the whole archive.
        if (got != zip_int64_t(st.size))
            throw ZipError(message(QStringLiteral("The entry %1 of the archive %2 is damaged").arg(name, path)));
        out.push_back({name, std::move(data)});
    }
    return out;
}

}  // namespace io
