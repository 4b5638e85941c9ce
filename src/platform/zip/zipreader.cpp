/*
 * Reads and builds ZIP archives in memory with libzip. ZipReader copies the bytes into its Impl,
 * so the buffer source reading from them lives as long as the reader, and opens the archive with
 * consistency checks. read() finds a member without regard to case and inflates it chunk by chunk
 * under kMaxMemberBytes. It then checks the byte count against the declared size. buildArchive
 * writes the members into a growable buffer source kept alive past zip_close, then reads the
 * finished archive back out.
 */
#include "platform/zip/zipreader.h"

#include <zip.h>

#include "platform/core/error.h"

namespace vx::zip {

struct ZipReader::Impl {
    QByteArray data;
    zip_t* archive = nullptr;
};

namespace {

QString sourceError(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

}  // namespace

ZipReader::ZipReader(const QByteArray& archive) : d(std::make_unique<Impl>())
{
    // The buffer source below points into d->data, so the copy must be made first and outlives the
    // source.
    d->data = archive;
    if (archive.isEmpty())
        throw vx::Error(QStringLiteral("Arhiva ZIP invalida: nu are niciun octet"));
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 means libzip never frees d->data.
    zip_source_t* src = zip_source_buffer_create(d->data.constData(), zip_uint64_t(d->data.size()), 0, &error);
    if (!src) {
        const QString msg = sourceError(&error);
        zip_error_fini(&error);
        throw vx::Error("Arhiva ZIP invalida: " + msg);
    }
    // On success the archive owns src. On failure src is still the caller's, hence the free below.
    d->archive = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!d->archive) {
        zip_source_free(src);
        const QString msg = sourceError(&error);
        zip_error_fini(&error);
        throw vx::Error("Arhiva ZIP invalida: " + msg);
    }
    zip_error_fini(&error);
}

ZipReader::~ZipReader()
{
    // zip_discard closes without writing and frees the source. d->data is released afterwards,
    // when Impl is destroyed.
    if (d->archive)
        zip_discard(d->archive);
}

int ZipReader::count() const { return int(zip_get_num_entries(d->archive, 0)); }

QString ZipReader::nameAt(int index) const
{
    // ZIP_FL_ENC_GUESS returns names not marked UTF-8 converted by libzip's guess, as UTF-8.
    const char* name = zip_get_name(d->archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

QByteArray ZipReader::read(const QString& name) const
{
    const zip_int64_t index = zip_name_locate(d->archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0)
        throw vx::Error(QStringLiteral("Fisierul %1 nu exista in arhiva ZIP").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    // The size must be known, because the final check compares the inflated length with it.
    if (zip_stat_index(d->archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw vx::Error(QStringLiteral("Arhiva ZIP invalida: %1").arg(QString::fromUtf8(zip_strerror(d->archive))));
    zip_file_t* file = zip_fopen_index(d->archive, zip_uint64_t(index), 0);
    if (!file)
        throw vx::Error(QStringLiteral("Arhiva ZIP invalida: %1").arg(QString::fromUtf8(zip_strerror(d->archive))));
    // The declared size is only a claim of the archive: the buffer grows with
    // the bytes actually inflated, up to the limit.
    const auto tooLarge = [&] {
        return vx::Error(QStringLiteral("Fisierul %1 din arhiva ZIP depaseste %2 MB")
                             .arg(name)
                             .arg(kMaxMemberBytes / (1024 * 1024)));
    };
    // A declared size over the limit is refused before any inflating.
    if (st.size > zip_uint64_t(kMaxMemberBytes)) {
        zip_fclose(file);
        throw tooLarge();
    }
    QByteArray out;
    char chunk[64 * 1024];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) {
        // Checked on every chunk. With a 100 MiB limit, 1600 full 64 KiB chunks reach it exactly,
        // and any further byte throws.
        if (out.size() + n > kMaxMemberBytes) {
            zip_fclose(file);
            throw tooLarge();
        }
        out.append(chunk, qsizetype(n));
    }
    // The message is taken before zip_fclose frees the file handle.
    const QString err = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    // n < 0 is a read error. A length different from the declared size means a truncated or
    // misdescribed member.
    if (n < 0 || zip_uint64_t(out.size()) != st.size)
        throw vx::Error(QStringLiteral("Arhiva ZIP invalida: %1").arg(err));
    return out;
}

QByteArray buildArchive(const QList<QPair<QString, QByteArray>>& members)
{
    zip_error_t error;
    zip_error_init(&error);
    // An empty, growable buffer source that will receive the written archive.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        throw vx::Error("Arhiva ZIP: " + sourceError(&error));
    // zip_source_keep adds a reference so zip_close does not free the buffer. Every path out then
    // frees it exactly once.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        throw vx::Error("Arhiva ZIP: " + sourceError(&error));
    }
    for (const auto& [name, bytes] : members) {
        // zip_source_buffer with freep 0 takes no copy. The members stay alive for the whole call,
        // which covers zip_close. After a successful zip_file_add, the archive owns src.
        zip_source_t* src = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(archive, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            const QString msg = QString::fromUtf8(zip_strerror(archive));
            if (src)
                zip_source_free(src);
            zip_discard(archive);
            zip_source_free(buffer);
            throw vx::Error("Arhiva ZIP: " + msg);
        }
    }
    // Compression and writing happen in zip_close. On failure the archive is still open and is
    // discarded.
    if (zip_close(archive) != 0) {
        const QString msg = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        throw vx::Error("Arhiva ZIP: " + msg);
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    // The source must be opened before reading. If stat or open fails, an empty array is returned.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
        // A read error leaves the result empty.
        out.resize(n < 0 ? 0 : qsizetype(n));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

}  // namespace vx::zip
