#include "editor/project/ProjectWriter.h"

#include "editor/project/ProjectError.h"
#include "common/fs/WriterTemporaries.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectMemory.h"
#include "editor/project/ProjectReaderWriter_Worker.h"
#include "editor/project/ZipEntry.h"
#include "image/project/ProjectImage.h"
#include "image/project/ZipArchive.h"
#include "common/fs/AtomicFile.h"
#include "common/fs/AtomicWrite.h"

#include <QDataStream>
#include <QJsonDocument>
#include "editor/project/WorkerThreadStop.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <zip.h>

namespace {

constexpr qint32 StreamMagic = 0x444D5800;
constexpr qint32 StreamVersion = 1;

} // namespace

ProjectWriter::ProjectWriter(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ProjectWriter*>("ProjectWriter*");
}

ProjectWriter::~ProjectWriter()
{
    if (m_thread) {
        stopThread(m_thread, m_worker);
    }
}

void ProjectWriter::setOption(qint64 bits, bool on)
{
    if (on)
        m_options |= bits;
    else
        m_options &= ~bits;
}

void ProjectWriter::addJson(const QString& name, const QVariantMap& map)
{
    const QJsonObject object = JsonConverter::toJsonObject(map, this);
    const auto format = (m_options & CompactJson) ? QJsonDocument::Compact : QJsonDocument::Indented;
    addData(name, QJsonDocument(object).toJson(format));
}

void ProjectWriter::addData(const QString& name, const QByteArray& bytes)
{
    // A later entry of the same name wins, as it did when pictures were encoded at once.
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        if (m_pending.at(i).name == name)
            m_pending.removeAt(i);
    }
    m_entries.insert(name, bytes);
}

void ProjectWriter::addImage(const QString& name, const QImage& image, const QSize& dotsPerMeter)
{
    m_entries.remove(name);
    // A later picture of the same name wins, as with the other entries.
    for (int i = m_pending.size() - 1; i >= 0; --i) {
        if (m_pending.at(i).name == name)
            m_pending.removeAt(i);
    }
    m_pending.append({name, image, (m_options & RawImages) != 0, dotsPerMeter});
}

QImage ProjectWriter::withDotsPerMeter(const PendingImage& pending)
{
    const QSize dpm = pending.dotsPerMeter;
    if (!dpm.isValid() || dpm.isEmpty()
        || (pending.image.dotsPerMeterX() == dpm.width() && pending.image.dotsPerMeterY() == dpm.height()))
        return pending.image;
    QImage image = pending.image;
    image.setDotsPerMeterX(dpm.width());
    image.setDotsPerMeterY(dpm.height());
    return image;
}

const QHash<QString, QByteArray>& ProjectWriter::entries() const
{
    encodePending(0);
    return m_entries;
}

void ProjectWriter::reportProgress(int percent) const
{
    if (percent == m_progress)
        return;
    m_progress = percent;
    emit const_cast<ProjectWriter*>(this)->progressChanged(percent);
}

void ProjectWriter::encodePending(int until) const
{
    qint64 total = 0;
    for (const PendingImage& p : qAsConst(m_pending))
        total += qint64(p.image.width()) * p.image.height();
    qint64 done = 0;
    while (!m_pending.isEmpty()) {
        const PendingImage p = m_pending.takeFirst();
        m_entries.insert(p.name, IMG::imageToBytes(withDotsPerMeter(p), p.raw));
        done += qint64(p.image.width()) * p.image.height();
        if (until > 0 && total > 0)
            reportProgress(int(done * until / total));
    }
}

bool ProjectWriter::writeResource(const QVariant& value, QString& tag, QVariant& reference)
{
    if (value.userType() == QMetaType::QImage) {
        const bool raw = (m_options & RawImages) != 0;
        const QString name = QStringLiteral("embed%1.%2").arg(m_resourceCounter++)
                                 .arg(raw ? QStringLiteral("bin") : QStringLiteral("png"));
        m_pending.append({name, value.value<QImage>(), raw, QSize()});
        tag = QStringLiteral("image");
        reference = name;
        return true;
    }
    if (value.userType() == QMetaType::QByteArray) {
        const QString name = QStringLiteral("embed%1.bin").arg(m_resourceCounter++);
        addData(name, value.toByteArray());
        tag = QStringLiteral("bytearray");
        reference = name;
        return true;
    }
    return false;
}

bool ProjectWriter::readResource(const QVariant&, const QString&, QVariant&)
{
    return false;
}

bool ProjectWriter::writeFile(const QString& path, QString* error)
{
    m_filePath = path;
    return writeEntries(path, error);
}

namespace {

const char PartMarker[] = ".dmxpart-";

// A part beside a target, "<file name>.dmxpart-<pid>-<random>", listed in the program's data
// folder for as long as it may exist, so that a start after a kill finds it; making it first
// removes the parts that writers killed on the way left in its folder.
class PartFile {
public:
    explicit PartFile(const QFileInfo& target)
    {
        // The real folder: the list refuses paths with ".." or links to follow on the way.
        const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            m_path = WriterTemporaries::create(folder, target.fileName() + QLatin1String(PartMarker));
    }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;
    ~PartFile()
    {
        if (m_path.isEmpty())
            return;
        if (!m_renamed)
            QFile::remove(m_path);
        WriterTemporaries::forget({m_path});
    }

    bool isMade() const { return !m_path.isEmpty(); }
    const QString& path() const { return m_path; }
    // The part now is the target: it is only dropped from the list.
    void renamed() { m_renamed = true; }

private:
    QString m_path;
    bool m_renamed = false;
};

} // namespace

namespace {

struct ZipProgress {
    int from;
    std::function<void(int)> report;
};

void onZipProgress(zip_t*, double fraction, void* state)
{
    auto* p = static_cast<ZipProgress*>(state);
    p->report(p->from + int(fraction * (100 - p->from)));
}

// Bytes of the pictures encoded and taken in by the archive, of twice their bound in all.
struct PictureProgress {
    qint64 total = 0;
    qint64 done = 0;
    std::function<void(int)> report;
    void add(qint64 bytes)
    {
        done += bytes;
        if (total > 0)
            report(int(qMin<qint64>(99, done * 100 / total)));
    }
};

// A file that counts what the encoder writes into it.
class CountingFile : public QFile {
public:
    CountingFile(const QString& path, PictureProgress* progress)
        : QFile(path)
        , m_progress(progress)
    {
    }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        const qint64 n = QFile::writeData(data, length);
        if (n > 0)
            m_progress->add(n);
        return n;
    }

private:
    PictureProgress* m_progress;
};

} // namespace

// One picture member: encoded when the archive opens it, into a file of its own beside the
// target, checked whole, read by the archive, and removed when the archive closes it.
struct ProjectWriter::PictureSource {
    PendingImage picture;
    QFileInfo target;
    PictureProgress* progress = nullptr;
    QString* failure = nullptr;
    std::unique_ptr<PartFile> part;
    std::unique_ptr<CountingFile> file;
    qint64 size = -1;
    zip_error_t error;

    PictureSource() { zip_error_init(&error); }
    ~PictureSource() { zip_error_fini(&error); }

    zip_int64_t fail(const QString& reason, int zipError, int systemError)
    {
        if (failure && failure->isEmpty()) {
            *failure = ProjectReader::tr("project/picturenotwritten")
                           .arg(picture.name, QString::number(picture.image.width()),
                                QString::number(picture.image.height()), reason);
        }
        zip_error_set(&error, zipError, systemError);
        drop();
        return -1;
    }
    void drop()
    {
        file.reset();
        part.reset();
        size = -1;
    }

    zip_int64_t open()
    {
        // No picture is an empty member, as it always was.
        if (picture.image.isNull()) {
            size = 0;
            return 0;
        }
        part = std::make_unique<PartFile>(target);
        if (!part->isMade())
            return fail(ProjectReader::tr("project/nomemberfile"), ZIP_ER_TMPOPEN, errno);
        file = std::make_unique<CountingFile>(part->path(), progress);
        if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
            return fail(file->errorString(), ZIP_ER_TMPOPEN, errno);
        QString reason;
        const QImage image = withDotsPerMeter(picture);
        if (!IMG::writeImageBytes(image, picture.raw, file.get(), &reason) || !file->flush())
            return fail(reason.isEmpty() ? file->errorString() : reason, ZIP_ER_WRITE, EIO);
        size = file->size();
        // Whole, as the open reads it: its first bytes state its size and it holds all its rows.
        QByteArray head;
        if (!file->seek(0) || (head = file->read(IMG::EntryHeadBytes)).size() != IMG::EntryHeadBytes)
            return fail(file->errorString(), ZIP_ER_READ, EIO);
        if (IMG::statedPictureSize(head) != image.size() || size < IMG::statedRowBytes(head)
            || size > ZipEntry::MaxEntrySize || size > IMG::entryByteBound(head))
            return fail(ProjectReader::tr("project/encodedshort").arg(ProjectReader::megabytes(size)), ZIP_ER_WRITE, 0);
        if (!file->seek(0))
            return fail(file->errorString(), ZIP_ER_SEEK, EIO);
        return 0;
    }

    zip_int64_t read(void* data, zip_uint64_t length)
    {
        if (!file)
            return size == 0 ? 0 : fail(ProjectReader::tr("project/nomemberfile"), ZIP_ER_INTERNAL, 0);
        const qint64 n = file->read(static_cast<char*>(data), qint64(qMin<zip_uint64_t>(length, 1 << 30)));
        if (n < 0)
            return fail(file->errorString(), ZIP_ER_READ, EIO);
        progress->add(n);
        return n;
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<PictureSource*>(state);
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_OPEN:
            return self->open();
        case ZIP_SOURCE_READ:
            return self->read(data, length);
        case ZIP_SOURCE_CLOSE:
            self->drop();
            return 0;
        case ZIP_SOURCE_STAT: {
            // The size is known only once encoded; the archive then writes the sizes after.
            if (length < sizeof(zip_stat_t))
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            if (self->size >= 0) {
                st->size = zip_uint64_t(self->size);
                st->valid |= ZIP_STAT_SIZE;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        default:
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

QString ProjectWriter::refusalBeforeWrite() const
{
    // Counted as the open counts the members (ProjectReader::checkMembers), from the pictures
    // themselves: the check after the write then only confirms it.
    qint64 pixels = 0;
    qint64 decoded = 0;
    qint64 plain = 0;
    qint64 largest = 0;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        const QByteArray head = it.value().left(IMG::EntryHeadBytes);
        const QSize stated = IMG::statedPictureSize(head);
        if (stated.isValid()) {
            pixels += qint64(stated.width()) * stated.height();
            decoded += IMG::statedDecodedBytes(head);
            largest = qMax<qint64>(largest, it.value().size());
        } else {
            plain += it.value().size();
        }
    }
    for (const PendingImage& p : qAsConst(m_pending)) {
        const qint64 bytes = IMG::imageBytesBound(p.image, p.raw);
        if (bytes > ZipEntry::MaxEntrySize)
            return ProjectReader::tr("project/picturepastmember")
                .arg(p.name, QString::number(p.image.width()), QString::number(p.image.height()),
                     QString::number(p.image.depth() == 64 || p.image.format() == QImage::Format_Grayscale16 ? 16 : 8), ProjectReader::megabytes(bytes),
                     ProjectReader::megabytes(ZipEntry::MaxEntrySize));
        pixels += qint64(p.image.width()) * p.image.height();
        decoded += IMG::imageDecodedBytes(p.image, p.raw);
        largest = qMax(largest, bytes);
    }
    if (!m_verifyReopens)
        return QString();
    if (pixels > ProjectLimits::MaxProjectPixels)
        return ProjectReader::tr("project/pixelstoomany")
            .arg(ProjectReader::millions(pixels), ProjectReader::millions(ProjectLimits::MaxProjectPixels));
    const qint64 memory = decoded + plain + largest;
    const qint64 figure = ProjectMemory::figure();
    if (memory > figure)
        return ProjectReader::tr("project/memory").arg(ProjectReader::megabytes(memory), ProjectReader::megabytes(figure));
    return QString();
}

bool ProjectWriter::writeEntries(const QString& path, QString* error)
{
    if (error)
        error->clear();
    m_progress = -1;
    reportProgress(0);
    // What the open would refuse is refused here, in its words, before a byte is written.
    const QString refusal = refusalBeforeWrite();
    if (!refusal.isEmpty()) {
        if (error)
            *error = ProjectReader::tr("project/wouldnotreopen").arg(refusal) + QLatin1Char(' ')
                     + projectErrorText(16, EFBIG, ZIP_ER_INCONS);
        return false;
    }
    // A link stays a link: the archive replaces the file it names, and a link to nothing is
    // refused with nothing made.
    QString why;
    const QString written = FS::AtomicFile::writtenFileOf(path, &why);
    if (written.isEmpty()) {
        if (error)
            *error = why + QLatin1Char(' ') + projectErrorText(11, ENOENT, ZIP_ER_OPEN);
        return false;
    }
    const QFileInfo target(written);
    // The archive is made under a name of its own beside the target and renamed over it once
    // whole: a writer killed on the way leaves the old file as it was and a part that the next
    // write in the folder, or the next start of the program, removes.
    PartFile part(target);
    if (!part.isMade()) {
        if (error)
            *error = projectErrorText(11, 0, ZIP_ER_OPEN);
        return false;
    }
    FS::giveTargetMode(part.path(), written);
    int openError = 0;
    zip_t* archive = openZipArchive(part.path(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        if (error)
            *error = projectErrorText(11, 0, openError);
        return false;
    }
    QString failure; // a picture that could not be stored whole, in words
    auto fail = [&](int step) {
        zip_error_t* e = zip_get_error(archive);
        if (error) {
            *error = projectErrorText(step, zip_error_code_system(e), zip_error_code_zip(e));
            // The archive's own write failed (a full disk, an I/O error): said in the words of
            // every other save.
            if (step == 14 && failure.isEmpty() && zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e))
                *error = FS::AtomicFile::writeFailure(zip_error_code_system(e)) + QLatin1Char(' ') + *error;
            if (!failure.isEmpty())
                *error = ProjectReader::tr("project/notsaved").arg(failure) + QLatin1Char(' ') + *error;
        }
        // Nothing reaches the disk before the close: discarding leaves an old file whole.
        zip_discard(archive);
        return false;
    };
    auto compress = [&](zip_int64_t index) {
        // Deflate still, at its fastest level: the library's default level is the slowest and
        // spends many seconds on the uncompressed PNG of one camera photo for a fifth less size.
        return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, ProjectDeflateLevel) == 0;
    };
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        zip_source_t* source = zip_source_buffer(archive, it.value().constData(),
                                                 zip_uint64_t(it.value().size()), 0);
        if (!source)
            return fail(12);
        const QByteArray name = it.key().toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(13);
        }
        if (!compress(index))
            return fail(13);
    }
    // Each picture is encoded as the archive reaches it and its file let go before the next.
    PictureProgress pictureProgress;
    pictureProgress.report = [this](int percent) { reportProgress(percent); };
    QHash<QString, QSize> pictures;
    for (const PendingImage& p : qAsConst(m_pending)) {
        pictureProgress.total += 2 * IMG::imageBytesBound(p.image, p.raw);
        auto* state = new PictureSource;
        state->picture = p;
        state->target = target;
        state->progress = &pictureProgress;
        state->failure = &failure;
        zip_source_t* source = zip_source_function(archive, &PictureSource::callback, state);
        if (!source) {
            delete state;
            return fail(12);
        }
        const QByteArray name = p.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return fail(13);
        }
        if (!compress(index))
            return fail(13);
        if (!p.image.isNull())
            pictures.insert(p.name, p.image.size());
    }
    ZipProgress progress{0, [this](int percent) { reportProgress(percent); }};
    if (m_pending.isEmpty())
        zip_register_progress_callback_with_state(archive, 0.01, onZipProgress, nullptr, &progress);
    if (zip_close(archive) != 0)
        return fail(14);
    // A save checks the written part as the open will, before it replaces anything: what the
    // open would refuse is not written over the old file, nor a picture missing any row.
    QString reason;
    if (m_verifyReopens && !ProjectReader::checkFile(part.path(), &reason, pictures)) {
        if (error)
            *error = ProjectReader::tr("project/wouldnotreopen").arg(reason) + QLatin1Char(' ')
                     + projectErrorText(16, EFBIG, ZIP_ER_INCONS);
        return false;
    }
    // The one road that replaces files: the finished part reaches the disk (libzip's own file
    // renamed over it is the part now), is renamed over the old file, and the folder is synced.
    FS::AtomicFile replaced(path, QStringLiteral("project"));
    if (!replaced.adopt(part.path(), false, &why) || !replaced.commit(&why)) {
        const FS::AtomicFile::Step step = replaced.failedStep();
        if (step == FS::AtomicFile::FolderSyncStep)
            part.renamed();
        if (error)
            *error = why + QLatin1Char(' ')
                     + projectErrorText(step == FS::AtomicFile::SyncStep ? 17 : step == FS::AtomicFile::FolderSyncStep ? 18 : 15,
                                        replaced.failedError(), step == FS::AtomicFile::RenameStep ? ZIP_ER_RENAME : ZIP_ER_WRITE);
        return false;
    }
    part.renamed();
    reportProgress(100);
    return true;
}

void ProjectWriter::writeAsync(const QString& path)
{
    emit started();
    auto* worker = replaceWorkerThread<ProjectReaderWriter_Worker>(m_thread, m_worker);
    connect(this, &ProjectWriter::requested, worker, &ProjectReaderWriter_Worker::processWrite);
    connect(worker, &ProjectReaderWriter_Worker::finished, this, &ProjectWriter::finished);
    m_thread->start(QThread::InheritPriority);
    emit requested(this, path);
}

QByteArray ProjectWriter::toData() const
{
    encodePending(0);
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_12);
    stream << StreamMagic << StreamVersion << qint32(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        stream << it.key() << it.value();
    return out;
}
