#include "project/ProjectWriter.h"

#include "project/ProjectError.h"
#include "project/ProjectReaderWriter_Worker.h"
#include "project/ProjectImage.h"
#include "project/ZipArchive.h"

#include <QDataStream>
#include <QJsonDocument>
#include "project/WorkerThreadStop.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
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

// "<file name>.dmxpart-<pid>-<random>", and libzip's own "<that>.<random>" beside it.
const QRegularExpression& partPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^.+\\.dmxpart-(\\d+)-[^/]+$"));
    return pattern;
}

// Removes the parts that writers killed on the way left in folder. Parts of a writer still
// running (this process included) are left to it.
void removeDeadParts(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("*") + QLatin1String(PartMarker) + QStringLiteral("*")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = partPattern().match(name);
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid())
            continue;
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(folder + QLatin1Char('/') + name);
    }
}

// The mode a newly made file gets from the process's umask.
QFileDevice::Permissions defaultPermissions()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions permissions;
    if (mode & S_IRUSR)
        permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        permissions |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        permissions |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        permissions |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        permissions |= QFileDevice::WriteOther;
    return permissions;
}

} // namespace

bool ProjectWriter::writeEntries(const QString& path, QString* error) const
{
    if (error)
        error->clear();
    const QFileInfo target(path);
    removeDeadParts(target.absolutePath());
    // The archive is made under a name of its own beside the target and renamed over it once
    // whole: a writer killed on the way leaves the old file as it was and a part that the next
    // write in the folder removes.
    QTemporaryFile part(target.absoluteFilePath() + QLatin1String(PartMarker)
                        + QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!part.open()) {
        if (error)
            *error = projectErrorText(11, 0, ZIP_ER_OPEN);
        return false;
    }
    part.close();
    part.setPermissions(target.exists() ? QFile::permissions(path) : defaultPermissions());
    int openError = 0;
    zip_t* archive = openZipArchive(part.fileName(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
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
    if (::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = projectErrorText(15, errno, ZIP_ER_RENAME);
        return false;
    }
    part.setAutoRemove(false);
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
