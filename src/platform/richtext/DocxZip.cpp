// Packing the parts of a DOCX package into a ZIP archive in memory with libzip.
#include "platform/richtext/DocxZip.h"

#include <zip.h>

namespace fs::richtext {

namespace {

// Reads libzip's text for the error held in e; each caller takes it before zip_error_fini releases
// that error.
QString zipMessage(zip_error_t* e)
{
    return QString::fromUtf8(zip_error_strerror(e));
}

} // namespace

QByteArray zipParts(const std::vector<DocxPart>& parts, QString* error)
{
    // Every failure path returns through here, so the result is an empty array, and error gets the
    // prefixed reason only when the caller passed one.
    auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("cannot build the DOCX package: ") + message;
        return QByteArray();
    };
    zip_error_t ze;
    zip_error_init(&ze);
    // An empty, growable memory source: the finished archive is written into it and read back from
    // it at the end.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        const QString m = zipMessage(&ze);
        zip_error_fini(&ze);
        return fail(m);
    }
    // ZIP_TRUNCATE starts an empty archive. When the open fails, the archive has not taken the
    // buffer, so the buffer is freed here.
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!archive) {
        const QString m = zipMessage(&ze);
        zip_error_fini(&ze);
        zip_source_free(buffer);
        return fail(m);
    }
    zip_error_fini(&ze);
    // From here on, each exit frees buffer itself, after zip_discard or zip_close has let go of
    // it.
    zip_source_keep(buffer); // the archive's bytes are read from it after zip_close
    for (const DocxPart& part : parts) {
        // With freep 0, libzip neither copies nor frees the part's bytes; they must stay valid
        // until zip_close, which is when the data is written.
        zip_source_t* s = zip_source_buffer(archive, part.bytes.constData(), zip_uint64_t(part.bytes.size()), 0);
        // A source that could not be made counts as -1, so it takes the same failure path as a
        // failed add.
        const zip_int64_t index = s ? zip_file_add(archive, part.name.constData(), s, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            const QString m = QString::fromUtf8(zip_strerror(archive));
            // The source is freed here only because a failed zip_file_add has not taken it.
            if (s)
                zip_source_free(s);
            zip_discard(archive);
            zip_source_free(buffer);
            return fail(m);
        }
        zip_set_file_compression(archive, zip_uint64_t(index), part.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    // zip_close is where the entries are compressed and written; when it fails, the archive is
    // still open and is discarded.
    if (zip_close(archive) != 0) {
        const QString m = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        return fail(m);
    }
    QByteArray out;
    zip_stat_t st;
    // Read back: the size comes from the buffer's stat, and the whole archive is read in one call.
    if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t n = zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
        // A short read empties the result, so the check below reports it like a failed stat or
        // open.
        if (n != zip_int64_t(st.size))
            out.clear();
    }
    zip_source_free(buffer);
    if (out.isEmpty())
        return fail(QStringLiteral("the archive could not be read back from memory"));
    return out;
}

} // namespace fs::richtext
