#include "editor/project/ProjectWriter.h"

#include "editor/project/ProjectError.h"
#include "common/fs/WriterTemporaries.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectReaderWriter_Worker.h"
#include "image/project/ProjectImage.h"
#include "image/project/ZipArchive.h"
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

void ProjectWriter::addImage(const QString& name, const QImage& image)
{
    m_entries.remove(name);
    m_pending.append({name, image, (m_options & RawImages) != 0});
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
        m_entries.insert(p.name, IMG::imageToBytes(p.image, p.raw));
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
        m_pending.append({name, value.value<QImage>(), raw});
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

} // namespace

bool ProjectWriter::writeEntries(const QString& path, QString* error)
{
    if (error)
        error->clear();
    m_progress = -1;
    reportProgress(0);
    // Encoding the pictures and compressing the archive take about the same time.
    const int encoded = m_pending.isEmpty() ? 0 : 50;
    encodePending(encoded);
    const QFileInfo target(path);
    // The archive is made under a name of its own beside the target and renamed over it once
    // whole: a writer killed on the way leaves the old file as it was and a part that the next
    // write in the folder, or the next start of the program, removes.
    PartFile part(target);
    if (!part.isMade()) {
        if (error)
            *error = projectErrorText(11, 0, ZIP_ER_OPEN);
        return false;
    }
    FS::giveTargetMode(part.path(), path);
    int openError = 0;
    zip_t* archive = openZipArchive(part.path(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        if (error)
            *error = projectErrorText(11, 0, openError);
        return false;
    }
    auto fail = [&](int step) {
        zip_error_t* e = zip_get_error(archive);
        if (error)
            *error = projectErrorText(step, zip_error_code_system(e), zip_error_code_zip(e));
        // Nothing reaches the disk before the close: discarding leaves an old file whole.
        zip_discard(archive);
        return false;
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
        // Deflate still, at its fastest level: the library's default level is the slowest and
        // spends many seconds on the uncompressed PNG of one camera photo for a fifth less size.
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, ProjectDeflateLevel) != 0)
            return fail(13);
    }
    ZipProgress progress{encoded, [this](int percent) { reportProgress(percent); }};
    zip_register_progress_callback_with_state(archive, 0.01, onZipProgress, nullptr, &progress);
    if (zip_close(archive) != 0)
        return fail(14);
    // A save checks the written part as the open will, before it replaces anything: what the
    // open would refuse is not written over the old file.
    QString reason;
    if (m_verifyReopens && !ProjectReader::checkFile(part.path(), &reason)) {
        if (error)
            *error = ProjectReader::tr("project/wouldnotreopen").arg(reason) + QLatin1Char(' ')
                     + projectErrorText(16, EFBIG, ZIP_ER_INCONS);
        return false;
    }
    if (::rename(QFile::encodeName(part.path()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = projectErrorText(15, errno, ZIP_ER_RENAME);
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
