#include "editor/project/ProjectReader.h"

#include "editor/project/ProjectError.h"
#include "image/project/ProjectImage.h"
#include "editor/project/ProjectLimits.h"
#include "editor/project/ProjectReaderWriter_Worker.h"
#include "image/project/ZipArchive.h"
#include "editor/project/ZipEntry.h"

#include <QDataStream>
#include <QJsonObject>
#include <QStringList>
#include <QJsonDocument>
#include <QtEndian>
#include "editor/project/WorkerThreadStop.h"

#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <zip.h>

namespace {

constexpr qint32 StreamMagic = 0x444D5800;
constexpr qint32 StreamVersion = 1;

// Where a length-prefixed string or byte block starting at offset ends, or -1 when the data
// cannot hold it: the stream would make room for the whole announced length before finding the
// data short.
qint64 blockEnd(const QByteArray& bytes, qint64 offset)
{
    if (offset < 0 || bytes.size() - offset < 4)
        return -1;
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + offset);
    if (length == 0xffffffffu)
        return offset + 4;
    return qint64(length) <= bytes.size() - offset - 4 ? offset + 4 + qint64(length) : -1;
}

// The pictures "dmxproject.json" lists, each name once, stated in their headers, within the
// pixel cap; true for an archive without that entry. Pictures whose headers state no size are
// held to the cap when they are decoded.
bool listedPicturesFit(zip_t* archive, const QHash<QString, qint64>& indexes, const QHash<QString, QByteArray>& heads)
{
    const auto project = indexes.constFind(QStringLiteral("dmxproject.json"));
    if (project == indexes.constEnd())
        return true;
    QString name;
    QByteArray json;
    if (!readZipEntry(archive, project.value(), name, json))
        return false;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const QVariant listed = JsonConverter::fromJson(object.value(QStringLiteral("imageList")).toObject(), nullptr);
    QStringList names = listed.toStringList();
    names.removeDuplicates();
    qint64 pixels = 0;
    for (const QString& picture : qAsConst(names)) {
        const QSize size = IMG::statedPictureSize(heads.value(picture));
        if (!size.isValid())
            continue;
        pixels += qint64(size.width()) * size.height();
        if (pixels > ProjectLimits::MaxProjectPixels) {
            qDebug() << "project pictures past the pixel cap at" << picture;
            return false;
        }
    }
    return true;
}

} // namespace

ProjectReader::ProjectReader(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<ProjectReader*>("ProjectReader*");
}

ProjectReader::~ProjectReader()
{
    if (m_thread) {
        stopThread(m_thread, m_worker);
    }
}

bool ProjectReader::readFile(const QString& path, QString* error)
{
    if (error)
        error->clear();
    m_filePath = path;
    m_entries.clear();
    m_decoded.clear();
    m_decodedPixels = 0;
    m_pastCap = false;
    int openError = 0;
    zip_t* archive = openZipArchive(path, ZIP_RDONLY, &openError);
    if (!archive) {
        if (error)
            *error = projectErrorText(1, 0, openError);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    // Declared sizes are checked for every member, against the caps and against what its first
    // bytes allow, and the pictures the project lists against the pixel cap, before any member
    // is read whole: a forged archive costs no memory.
    bool refused = false;
    qint64 total = 0;
    QHash<QString, qint64> indexes; // of the member each name reads from: the last
    QHash<QString, QByteArray> heads;
    for (zip_int64_t i = 0; i < count && !refused; ++i) {
        QString name;
        qint64 size = 0;
        QByteArray head;
        if (!ZipEntry::statEntry(archive, i, name, size) || !ZipEntry::isAcceptable(archive, i, name)
            || size > ZipEntry::MaxEntrySize || size > ZipEntry::MaxTotalSize - total
            || !readZipHead(archive, i, IMG::EntryHeadBytes, head) || size > IMG::entryByteBound(head)) {
            refused = true;
        } else {
            total += size;
            indexes.insert(name, i);
            heads.insert(name, head);
        }
    }
    if (!refused && !listedPicturesFit(archive, indexes, heads))
        refused = true;
    bool ok = !refused;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        QString name;
        QByteArray bytes;
        if (readZipEntry(archive, i, name, bytes))
            m_entries.insert(name, bytes);
        else
            ok = false;
    }
    if (!ok) {
        zip_error_t* e = zip_get_error(archive);
        int system = zip_error_code_system(e);
        int code = zip_error_code_zip(e);
        if (refused && code == ZIP_ER_OK) {
            system = EFBIG;
            code = ZIP_ER_INCONS;
        }
        if (error)
            *error = projectErrorText(2, system, code);
        zip_discard(archive);
        m_entries.clear();
        return false;
    }
    zip_discard(archive);
    return true;
}

void ProjectReader::readAsync(const QString& path)
{
    emit started();
    auto* worker = replaceWorkerThread<ProjectReaderWriter_Worker>(m_thread, m_worker);
    connect(this, &ProjectReader::requested, worker, &ProjectReaderWriter_Worker::processRead);
    connect(worker, &ProjectReaderWriter_Worker::finished, this, &ProjectReader::finished);
    m_thread->start(QThread::InheritPriority);
    emit requested(this, path);
}

void ProjectReader::readFromData(const QByteArray& bytes)
{
    m_entries.clear();
    m_decoded.clear();
    m_decodedPixels = 0;
    m_pastCap = false;
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_12);
    qint32 magic = 0;
    stream >> magic;
    if (stream.status() != QDataStream::Ok || magic != StreamMagic)
        return;
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok || version != StreamVersion)
        return;
    qint32 count = 0;
    stream >> count;
    // A count larger than the data holds ends at the end of the data.
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok && !stream.atEnd(); ++i) {
        // An entry the data cannot hold would fail the read below anyway.
        if (blockEnd(bytes, blockEnd(bytes, stream.device()->pos())) < 0)
            break;
        QString name;
        QByteArray data;
        stream >> name >> data;
        if (stream.status() != QDataStream::Ok)
            break;
        m_entries.insert(name, data);
    }
}

bool ProjectReader::readJson(const QString& name, QVariantMap& map)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(it.value(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return false;
    map = JsonConverter::fromJsonObject(document.object(), this);
    return true;
}

bool ProjectReader::readData(const QString& name, QByteArray& bytes) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return false;
    bytes = it.value();
    return true;
}

bool ProjectReader::readImage(const QString& name, QImage& image) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        return false;
    const auto done = m_decoded.constFind(name);
    if (done != m_decoded.constEnd()) {
        image = done.value();
        return true;
    }
    auto fits = [this](const QSize& size) {
        return qint64(size.width()) * size.height() <= m_pixelCap - m_decodedPixels;
    };
    const QSize stated = IMG::imageSizeFromBytes(it.value());
    if (stated.isValid() && !fits(stated)) {
        qDebug() << "project pictures past the pixel cap at" << name;
        image = QImage();
        m_pastCap = true;
        return false;
    }
    image = IMG::imageFromBytes(it.value());
    if (!fits(image.size())) {
        image = QImage();
        m_pastCap = true;
        return false;
    }
    m_decodedPixels += qint64(image.width()) * image.height();
    m_decoded.insert(name, image);
    return true;
}

bool ProjectReader::writeResource(const QVariant&, QString&, QVariant&)
{
    return false;
}

bool ProjectReader::readResource(const QVariant& reference, const QString& tag, QVariant& value)
{
    const auto it = m_entries.constFind(reference.toString());
    if (it == m_entries.constEnd())
        return false;
    if (tag == QLatin1String("image")) {
        QImage image;
        if (!readImage(reference.toString(), image))
            return false;
        value = image;
        return true;
    }
    if (tag == QLatin1String("bytearray")) {
        value = it.value();
        return true;
    }
    return false;
}
