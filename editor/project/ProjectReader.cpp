#include "editor/project/ProjectReader.h"

#include "editor/project/ProjectError.h"
#include "common/graphics/SvgGuard.h"
#include "image/DecodeBudget.h"
#include "image/project/ProjectImage.h"
#include "editor/project/ProjectLimits.h"
#include "editor/project/ProjectMemory.h"
#include "editor/project/ProjectReaderWriter_Worker.h"
#include "image/project/ZipArchive.h"
#include "editor/project/ZipEntry.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QJsonObject>
#include <QStringList>
#include <QJsonDocument>
#include <QtEndian>
#include "editor/project/WorkerThreadStop.h"

#include <QThread>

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
    , m_memoryCap(ProjectMemory::figure())
{
    qRegisterMetaType<ProjectReader*>("ProjectReader*");
}

ProjectReader::~ProjectReader()
{
    if (m_thread) {
        stopThread(m_thread, m_worker);
    }
}

QString ProjectReader::megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', bytes < 10000000 ? 1 : 0);
}

QString ProjectReader::millions(qint64 pixels)
{
    return QString::number(double(pixels) / 1e6, 'f', pixels < 10000000 ? 1 : 0);
}

bool ProjectReader::checkMembers(zip_t* archive, qint64 count, bool keepsPictureBytes, qint64 pixelCap,
                                 qint64 memoryCap, const QHash<QString, QSize>* expected,
                                 QHash<QString, QSize>* statedSizes, qint64* tally, QString* reason)
{
    // Declared sizes are checked for every member, against the limits and against what its
    // first bytes allow, before any member is read whole: a forged archive costs no memory.
    // Every member, listed or not, costs its inflated size (a picture's only while it decodes,
    // unless the reader keeps the stored bytes), and a picture its decoded size.
    qint64 total = 0;
    qint64 pixels = 0;
    qint64 unbacked = 0;
    qint64 decoded = 0;
    qint64 plain = 0; // held whole: the members that are no picture, and kept pictures' bytes
    qint64 documents = 0; // the members that are no picture
    qint64 largestPicture = 0;
    int found = 0; // expected pictures met
    auto refuse = [&](const QString& text) {
        if (reason)
            *reason = text;
        return false;
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        QString name;
        qint64 size = 0;
        qint64 stored = 0;
        QByteArray head;
        if (!ZipEntry::statEntry(archive, i, name, size, &stored) || !ZipEntry::isAcceptable(archive, i, name))
            return refuse(tr("project/badmember"));
        if (size > ZipEntry::MaxEntrySize)
            return refuse(tr("project/membertoolarge").arg(name, megabytes(size), megabytes(ZipEntry::MaxEntrySize)));
        if (size > ZipEntry::MaxTotalSize - total)
            return refuse(tr("project/totaltoolarge").arg(megabytes(total + size), megabytes(ZipEntry::MaxTotalSize)));
        if (!readZipHead(archive, i, IMG::EntryHeadBytes, head))
            return refuse(tr("project/badmember"));
        if (size > IMG::entryByteBound(head))
            return refuse(tr("project/memberpastkind").arg(name, megabytes(size), megabytes(IMG::entryByteBound(head))));
        if (inflatesPastRatio(size, stored)) {
            zip_error_set(zip_get_error(archive), ZIP_ER_COMPRESSED_DATA, 0);
            return refuse(tr("project/memberratio")
                              .arg(name, QString::number(stored > 0 ? size / stored : size), QString::number(MaxInflationRatio)));
        }
        total += size;
        const QSize picture = IMG::statedPictureSize(head);
        // A picture the writer stored counts as written only with its size and all its rows.
        if (expected && expected->contains(name)) {
            const QSize want = expected->value(name);
            if (picture != want || size < IMG::statedRowBytes(head))
                return refuse(tr("project/memberincomplete")
                                  .arg(name, QString::number(want.width()), QString::number(want.height())));
            ++found;
        }
        if (statedSizes)
            statedSizes->insert(name, picture);
        if (!picture.isValid()) {
            documents += size;
            if (documents > ProjectLimits::MaxPlainBytes)
                return refuse(tr("project/documentstoolarge").arg(megabytes(documents), megabytes(ProjectLimits::MaxPlainBytes)));
            plain += size;
            if (decoded + plain + largestPicture > memoryCap)
                return refuse(tr("project/memory").arg(megabytes(decoded + plain + largestPicture), megabytes(memoryCap)));
            continue;
        }
        const qint64 area = qint64(picture.width()) * picture.height();
        if (IMG::exceedsDecodeLimit(picture.width(), picture.height()))
            return refuse(tr("project/picturetoolarge")
                              .arg(name, QString::number(picture.width()), QString::number(picture.height()),
                                   millions(ProjectLimits::MaxPicturePixels)));
        pixels += area;
        if (pixels > pixelCap)
            return refuse(tr("project/pixelstoomany").arg(millions(pixels), millions(pixelCap)));
        if (size < IMG::statedRowBytes(head)) {
            unbacked += area;
            if (unbacked > ProjectLimits::MaxUnbackedPixels)
                return refuse(tr("project/unbacked").arg(millions(unbacked), millions(ProjectLimits::MaxUnbackedPixels)));
        }
        decoded += IMG::statedDecodedBytes(head);
        if (keepsPictureBytes)
            plain += size;
        else
            largestPicture = qMax(largestPicture, size);
        const qint64 memory = decoded + plain + largestPicture;
        if (memory > memoryCap)
            return refuse(tr("project/memory").arg(megabytes(memory), megabytes(memoryCap)));
    }
    if (expected && found < expected->size())
        return refuse(tr("project/membermissing"));
    if (tally) {
        tally[0] = pixels;
        tally[1] = decoded + plain + largestPicture;
    }
    return true;
}

namespace {

// What the container's own failure means to a user, before its code; empty for codes that say
// nothing a user can act on.
QString containerReason(int zipError)
{
    const char* key = nullptr;
    switch (zipError) {
    case ZIP_ER_NOZIP:
        key = "project/notanarchive";
        break;
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        key = "project/unreadable";
        break;
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
        key = "project/damaged";
        break;
    default:
        return QString();
    }
    return QCoreApplication::translate("ProjectReader", key) + QLatin1Char(' ');
}

} // namespace

bool ProjectReader::checkFile(const QString& path, QString* reason, const QHash<QString, QSize>& pictures)
{
    if (reason)
        reason->clear();
    int openError = 0;
    zip_t* archive = openZipArchive(path, ZIP_RDONLY, &openError);
    if (!archive) {
        if (reason)
            *reason = containerReason(openError).trimmed();
        return false;
    }
    // The figure the open takes on this machine, not the cap alone.
    ProjectReader reader;
    const bool ok = checkMembers(archive, zip_get_num_entries(archive, 0), false, reader.m_pixelCap,
                                 reader.m_memoryCap, &pictures, nullptr, nullptr, reason);
    zip_discard(archive);
    return ok;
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
            *error = containerReason(openError) + projectErrorText(1, 0, openError);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    QHash<QString, QSize> stated; // of the member each name reads from: the last
    QString reason;
    qint64 tally[2] = {0, 0}; // pixels stated, memory counted
    bool refused =
        !checkMembers(archive, count, m_keepPictureBytes, m_pixelCap, m_memoryCap, nullptr, &stated, tally, &reason);
    bool ok = !refused;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        QString name;
        QByteArray bytes;
        if (!readZipEntry(archive, i, name, bytes)) {
            ok = false;
            break;
        }
        m_ahead.remove(name);
        // Read to open: a picture is decoded as it arrives and its stored bytes let go, so the
        // open holds the pictures and one member's bytes, not every member's beside them.
        if (!m_keepPictureBytes && stated.value(name).isValid()) {
            const QImage image = IMG::imageFromBytes(bytes);
            if (!image.isNull()) {
                m_ahead.insert(name, image);
                bytes = QByteArray();
            }
        }
        m_entries.insert(name, bytes);
    }
    // Pictures whose first bytes tell no size (another format) are counted from their headers
    // now, still before any is decoded.
    if (ok) {
        IMG::DecodeBudget budget(quint64(qMax<qint64>(0, m_memoryCap)));
        budget.tryTake(quint64(tally[1]));
        qint64 pixels = tally[0];
        for (auto it = m_entries.constBegin(); it != m_entries.constEnd() && !refused; ++it) {
            if (stated.value(it.key()).isValid())
                continue;
            refused = !otherPicturesFit(it.value(), budget, pixels);
            if (refused)
                reason = tr("project/otherpictures").arg(it.key());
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
        if (reason.isEmpty())
            reason = containerReason(code).trimmed();
        if (error)
            *error = reason.isEmpty() ? projectErrorText(2, system, code)
                                      : reason + QLatin1Char(' ') + projectErrorText(2, system, code);
        zip_discard(archive);
        m_entries.clear();
        m_ahead.clear();
        return false;
    }
    zip_discard(archive);
    return true;
}

bool ProjectReader::openFile(const QString& path, QString* error)
{
    setKeepPictureBytes(false);
    const bool ok = readFile(path, error);
    if (ok)
        decodePictures();
    return ok;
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
    qint64 unbacked = 0;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd() && fits; ++it) {
        fits = budget.tryTake(quint64(it.value().size())) && otherPicturesFit(it.value(), budget, pixels);
        // The writer's pictures hold their rows, as in a container.
        const QByteArray head = it.value().left(IMG::EntryHeadBytes);
        const QSize stated = IMG::statedPictureSize(head);
        if (stated.isValid() && it.value().size() < IMG::statedRowBytes(head))
            unbacked += qint64(stated.width()) * stated.height();
        fits = fits && unbacked <= ProjectLimits::MaxUnbackedPixels;
    }
    if (!fits) {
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
    const auto ahead = m_ahead.constFind(name);
    // A size that cannot be told before decoding cannot be held to the cap.
    const QSize stated = ahead != m_ahead.constEnd() ? ahead.value().size() : IMG::imageSizeFromBytes(it.value());
    if (!stated.isValid() || !fits(stated)) {
        image = QImage();
        m_pastCap = true;
        return false;
    }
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
        if (m_ahead.contains(it.key()) || !mayBePicture(it.value()) || isDrawing(it.value()))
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
