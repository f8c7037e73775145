#include "project/ProjectWriter.h"

#include "project/ProjectError.h"
#include "project/ProjectReaderWriter_Worker.h"
#include "project/ProjectImage.h"
#include "project/ZipArchive.h"

#include <QDataStream>
#include <QJsonDocument>
#include "project/WorkerThreadStop.h"

#include <QThread>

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

bool ProjectWriter::writeEntries(const QString& path, QString* error) const
{
    if (error)
        error->clear();
    int openError = 0;
    zip_t* archive = openZipArchive(path, ZIP_CREATE | ZIP_TRUNCATE, &openError);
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
