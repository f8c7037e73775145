#include "editor/project/ProjectReader.h"

#include "editor/project/ProjectError.h"
#include "common/graphics/SvgGuard.h"
#include "image/DecodeBudget.h"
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

// Bytes a picture of this size holds decoded; 0 for an invalid size.
qint64 decodedBytes(const QSize& size)
{
    return size.isValid() ? qint64(IMG::DecodeBudget::pictureBytes(size)) : 0;
}

// Whether the bytes can hold a picture: JSON and text entries are not probed by every reader.
bool mayBePicture(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (c == '{' || c == '[')
            return false;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return true;
    }
    return false;
}

// Whether the bytes are a drawing (SVG text, possibly compressed): an object's vector content.
bool isDrawing(const QByteArray& bytes)
{
    if (bytes.size() >= 2 && uchar(bytes.at(0)) == 0x1F && uchar(bytes.at(1)) == 0x8B)
        return true;
    for (const char c : bytes) {
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return c == '<';
    }
    return false;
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
    m_ahead.clear();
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
    // bytes allow, before any member is read whole: a forged archive costs no memory. Every
    // member, listed or not, costs its inflated size, and a picture its decoded size, all taken
    // from one budget; a container over it is refused whole, not opened without pictures.
    bool refused = false;
    qint64 total = 0;
    IMG::DecodeBudget budget(quint64(qMax<qint64>(0, m_memoryCap)));
    qint64 pixels = 0;
    QHash<QString, QSize> stated; // of the member each name reads from: the last
    for (zip_int64_t i = 0; i < count && !refused; ++i) {
        QString name;
        qint64 size = 0;
        qint64 stored = 0;
        QByteArray head;
        if (!ZipEntry::statEntry(archive, i, name, size, &stored) || !ZipEntry::isAcceptable(archive, i, name)
            || size > ZipEntry::MaxEntrySize || size > ZipEntry::MaxTotalSize - total
            || !readZipHead(archive, i, IMG::EntryHeadBytes, head) || size > IMG::entryByteBound(head)) {
            refused = true;
        } else if (inflatesPastRatio(size, stored)) {
            qDebug() << "project member inflating past its ratio at" << name;
            zip_error_set(zip_get_error(archive), ZIP_ER_COMPRESSED_DATA, 0);
            refused = true;
        } else {
            total += size;
            const QSize picture = IMG::statedPictureSize(head);
            stated.insert(name, picture);
            pixels += picture.isValid() ? qint64(picture.width()) * picture.height() : 0;
            refused = pixels > m_pixelCap || !budget.tryTake(quint64(size))
                || !budget.tryTake(quint64(IMG::statedDecodedBytes(head)));
            if (refused)
                qDebug() << "project members past the memory or pixel cap at" << name;
        }
    }
    bool ok = !refused;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        QString name;
        QByteArray bytes;
        if (readZipEntry(archive, i, name, bytes))
            m_entries.insert(name, bytes);
        else
            ok = false;
    }
    // Pictures whose first bytes tell no size (another format) are counted from their headers
    // now, still before any is decoded.
    if (ok) {
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd() && !refused; ++it) {
            if (stated.value(it.key()).isValid())
                continue;
            refused = !otherPicturesFit(it.value(), budget, pixels);
        }
        ok = !refused;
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
    m_ahead.clear();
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
    // The same budget as a container's, from the bytes held and the pictures' headers.
    IMG::DecodeBudget budget(quint64(qMax<qint64>(0, m_memoryCap)));
    qint64 pixels = 0;
    bool fits = true;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd() && fits; ++it)
        fits = budget.tryTake(quint64(it.value().size())) && otherPicturesFit(it.value(), budget, pixels);
    if (!fits) {
        qDebug() << "project stream past the memory or pixel cap";
        m_entries.clear();
        m_pastCap = true;
    }
}

bool ProjectReader::otherPicturesFit(const QByteArray& bytes, IMG::DecodeBudget& budget, qint64& pixels) const
{
    if (!mayBePicture(bytes))
        return true;
    if (isDrawing(bytes)) {
        // A drawing's size query would decode its pictures: they are counted from their headers,
        // and the object that shows it reads them later, off the window's thread.
        const qint64 rasters = SvgGuard::embeddedPictureBytes(SvgGuard::inflated(bytes), true);
        return budget.tryTake(quint64(qMax<qint64>(0, rasters)));
    }
    const QSize size = IMG::imageSizeFromBytes(bytes);
    if (!size.isValid())
        return true;
    pixels += qint64(size.width()) * size.height();
    const qint64 stated = IMG::statedDecodedBytes(bytes.left(IMG::EntryHeadBytes));
    return pixels <= m_pixelCap && budget.tryTake(quint64(stated > 0 ? stated : decodedBytes(size)));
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
    // A size that cannot be told before decoding cannot be held to the cap.
    const QSize stated = IMG::imageSizeFromBytes(it.value());
    if (!stated.isValid() || !fits(stated)) {
        qDebug() << "project picture of no stated size or past the pixel cap at" << name;
        image = QImage();
        m_pastCap = true;
        return false;
    }
    const auto ahead = m_ahead.constFind(name);
    image = ahead != m_ahead.constEnd() ? ahead.value() : IMG::imageFromBytes(it.value());
    // A picture that does not decode is not read, whatever its header said.
    if (image.isNull())
        return false;
    if (!fits(image.size())) {
        image = QImage();
        m_pastCap = true;
        return false;
    }
    m_decodedPixels += qint64(image.width()) * image.height();
    m_decoded.insert(name, image);
    return true;
}

void ProjectReader::decodePictures()
{
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        if (!mayBePicture(it.value()) || isDrawing(it.value()))
            continue;
        // What readImage would refuse before decoding is not decoded here either.
        const QSize stated = IMG::imageSizeFromBytes(it.value());
        if (stated.isValid() && qint64(stated.width()) * stated.height() <= m_pixelCap)
            m_ahead.insert(it.key(), IMG::imageFromBytes(it.value()));
    }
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
