#include "common/fs/AtomicFile.h"

#include "common/fs/AtomicWrite.h"
#include "common/fs/FileOperations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace FS {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// A QFile that keeps the reason of its first failed write: Qt's image writers go on after a
// failed write, and some report success.
class AtomicFile::WatchedFile : public QFile {
public:
    explicit WatchedFile(const QString& name) : QFile(name) {}
    QString failure;

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, size);
        if (written != size && failure.isEmpty()) {
            const int error = errno;
            failure = error ? systemReason(error) : errorString();
            if (failure.isEmpty())
                failure = QCoreApplication::translate("FS", "error/write");
        }
        return written;
    }
};

AtomicFile::AtomicFile(const QString& target, const QString& kind)
    : m_target(target)
    , m_kind(kind)
{
}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

QString AtomicFile::folderRefusal(const QString& target)
{
    const QFileInfo folder(QFileInfo(target).absolutePath());
    if (!folder.exists())
        return QCoreApplication::translate("FS", "error/nofolder").arg(nativePath(folder.filePath()));
    if (!folder.isDir())
        return QCoreApplication::translate("FS", "error/invaliddestinationpath");
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return QCoreApplication::translate("FS", "error/cannotcreate")
            .arg(nativePath(folder.filePath()), systemReason(errno));
    return QString();
}

bool AtomicFile::open(QString* error)
{
    discard();
    m_committed = false;
    if (m_target.isEmpty() || QFileInfo(m_target).isDir()) {
        if (error)
            *error = QCoreApplication::translate("FS", "error/invaliddestinationpath");
        return false;
    }
    errno = 0;
    m_temporary = tempFileFor(m_target, m_kind);
    if (m_temporary.isEmpty()) {
        const int cause = errno;
        if (error) {
            *error = folderRefusal(m_target);
            if (error->isEmpty())
                *error = QCoreApplication::translate("FS", "error/cannotcreate")
                    .arg(nativePath(QFileInfo(m_target).absolutePath()),
                         cause ? systemReason(cause) : QCoreApplication::translate("FS", "error/write"));
        }
        return false;
    }
    return openTemporary(error);
}

bool AtomicFile::openMade(const QString& temporary, QString* error)
{
    discard();
    m_committed = false;
    m_temporary = temporary;
    if (m_temporary.isEmpty()) {
        if (error)
            *error = folderRefusal(m_target);
        if (error && error->isEmpty())
            *error = QCoreApplication::translate("FS", "error/write");
        return false;
    }
    return openTemporary(error);
}

bool AtomicFile::openTemporary(QString* error)
{
    m_file = new WatchedFile(m_temporary);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = QCoreApplication::translate("FS", "error/cannotcreate")
                .arg(nativePath(QFileInfo(m_target).absolutePath()), m_file->errorString());
        discard();
        return false;
    }
    return true;
}

QIODevice* AtomicFile::device()
{
    return m_file;
}

QString AtomicFile::failedWrite() const
{
    return m_file ? m_file->failure : QString();
}

bool AtomicFile::finish(QString* error)
{
    if (!m_file || !m_file->isOpen()) {
        if (error && error->isEmpty())
            *error = QCoreApplication::translate("FS", "error/write");
        return false;
    }
    QString why = m_file->failure;
    if (why.isEmpty() && !m_file->flush())
        why = m_file->failure.isEmpty() ? m_file->errorString() : m_file->failure;
    if (why.isEmpty() && ::fsync(m_file->handle()) != 0)
        why = systemReason(errno);
    m_file->close();
    if (why.isEmpty() && m_file->error() != QFileDevice::NoError)
        why = m_file->errorString();
    if (why.isEmpty())
        return true;
    if (error)
        *error = QCoreApplication::translate("FS", "error/writereason").arg(why);
    return false;
}

bool AtomicFile::commit(QString* error)
{
    if (m_temporary.isEmpty() || (m_file && m_file->isOpen())) {
        if (error)
            *error = QCoreApplication::translate("FS", "error/write");
        return false;
    }
    // The mode was given when the temporary was made; the target may have appeared since.
    giveTargetMode(m_temporary, m_target);
    errno = 0;
    if (!moveFile(m_temporary, m_target)) {
        if (error)
            *error = QCoreApplication::translate("FS", "error/cannotreplace")
                .arg(nativePath(m_target), systemReason(errno ? errno : EIO));
        return false;
    }
    m_committed = true;
    delete m_file;
    m_file = nullptr;
    m_temporary.clear();
    return true;
}

void AtomicFile::discard()
{
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

} // namespace FS
