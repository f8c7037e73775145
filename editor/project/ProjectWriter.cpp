#include "editor/project/ProjectWriter.h"

#include "editor/project/ProjectError.h"
#include "common/fs/WriterTemporaries.h"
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
    m_entries.insert(name, QJsonDocument(object).toJson(format));
}

void ProjectWriter::addData(const QString& name, const QByteArray& bytes)
{
    m_entries.insert(name, bytes);
}

void ProjectWriter::addImage(const QString& name, const QImage& image)
{
    m_entries.insert(name, IMG::imageToBytes(image, (m_options & RawImages) != 0));
}

bool ProjectWriter::writeResource(const QVariant& value, QString& tag, QVariant& reference)
{
    if (value.userType() == QMetaType::QImage) {
        const bool raw = (m_options & RawImages) != 0;
        const QString name = QStringLiteral("embed%1.%2").arg(m_resourceCounter++)
                                 .arg(raw ? QStringLiteral("bin") : QStringLiteral("png"));
        m_entries.insert(name, IMG::imageToBytes(value.value<QImage>(), raw));
        tag = QStringLiteral("image");
        reference = name;
        return true;
    }
    if (value.userType() == QMetaType::QByteArray) {
        const QString name = QStringLiteral("embed%1.bin").arg(m_resourceCounter++);
        m_entries.insert(name, value.toByteArray());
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

bool ProjectWriter::writeEntries(const QString& path, QString* error) const
{
    if (error)
        error->clear();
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
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return fail(13);
        }
    }
    if (zip_close(archive) != 0)
        return fail(14);
    if (::rename(QFile::encodeName(part.path()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = projectErrorText(15, errno, ZIP_ER_RENAME);
        return false;
    }
    part.renamed();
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
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_12);
    stream << StreamMagic << StreamVersion << qint32(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        stream << it.key() << it.value();
    return out;
}
