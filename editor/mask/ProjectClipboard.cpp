/*
 * Carries project containers over the clipboard, either as one buffer or as a temporary file of
 * length-prefixed stream forms that a small reference names. A copy through a file runs open(),
 * append() for each stream, finish() for the reference and then commit(); without commit() the
 * destructor deletes the file. Reader tells the two forms apart by the leading magic, checks the
 * file a reference names and hands out the streams one by one. The temporary folder and the path
 * of the last committed file are static, so all copies of the process share them.
 */
#include "editor/mask/ProjectClipboard.h"

#include "editor/project/ProjectWriter.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

const char ReferenceMagic[] = "DUSKMEADOW-CLIPFILE\n";
const char FileMagic[] = "DUSKMEADOW-CLIPSTREAMS\n";
constexpr qint32 FormatVersion = 1;
const char FolderPrefix[] = "duskmeadowx-clipboard-";

QString text(const char* key)
{
    return QCoreApplication::translate("ProjectClipboard", key);
}

bool refuse(QString* why, const QString& words)
{
    if (why)
        *why = words;
    return false;
}

// The stream form's size, as the writer's stream writes it: its head, then each entry's name
// (UTF-16 with a length) and bytes (with a length).
qint64 streamBytes(const QHash<QString, QByteArray>& entries)
{
    // The head is three 4-byte fields. One entry with a 5-character name and 100 bytes adds 4 + 10
    // + 4 + 100 = 118, which makes 130 in all.
    qint64 bytes = 3 * 4;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it)
        bytes += 4 + 2 * qint64(it.key().size()) + 4 + it.value().size();
    return bytes;
}

// The folder of this run's clipboard files (mode 0700), removed with its files at exit.
QTemporaryDir* folder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    // Made on first use, and tried again on the next call if it could not be created. The static
    // keeps ownership of the folder.
    if (!dir || !dir->isValid())
        dir.reset(new QTemporaryDir(QDir(QDir::tempPath()).filePath(QLatin1String(FolderPrefix) + "XXXXXX")));
    return dir->isValid() ? dir.get() : nullptr;
}

// The file of the last copy through a file; the next one replaces it.
QString& lastFile()
{
    static QString path;
    return path;
}

// QDataStream writes a qint64 as 8 bytes, the highest first; readLength() counts on that width.
QByteArray lengthBytes(qint64 value)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << value;
    return out;
}

bool readLength(QFile& file, qint64* value)
{
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return false;
    QDataStream stream(bytes);
    stream >> *value;
    return stream.status() == QDataStream::Ok;
}

// The file a reference names, when it is one of the program's clipboard files of that size.
// Clipboard data comes from other programs too: nothing else is read.
QString referredFile(const QByteArray& data)
{
    if (data.size() > 64 * 1024)
        return QString();
    // sizeof counts the closing null of the literal, so one less skips exactly the magic.
    QDataStream stream(data.mid(int(sizeof(ReferenceMagic)) - 1));
    stream.setVersion(QDataStream::Qt_5_12);
    qint32 version = 0;
    QString path;
    qint64 size = -1;
    stream >> version >> path >> size;
    if (stream.status() != QDataStream::Ok || version != FormatVersion)
        return QString();
    const QFileInfo info(path);
    const QFileInfo parent(info.absolutePath());
    // The file's folder must lie directly in the temp folder. Canonical paths let two spellings of
    // that folder, one of them through a symbolic link, compare equal.
    const bool inTemp = QFileInfo(parent.absolutePath()).canonicalFilePath()
                        == QFileInfo(QDir::tempPath()).canonicalFilePath();
    const bool ours = inTemp && parent.fileName().startsWith(QLatin1String(FolderPrefix)) && !parent.isSymLink()
                      && parent.isDir();
    // The size noted at copy time must match exactly, so a file that was cut short or has grown
    // since is refused.
    if (!ours || info.isSymLink() || !info.isFile() || info.size() != size)
        return QString();
    return info.absoluteFilePath();
}

} // namespace

namespace ProjectClipboard {

QByteArray wholeStream(ProjectWriter& writer, QString* why)
{
    if (why)
        why->clear();
    // Working the size out before encoding refuses an oversized copy without building its buffer;
    // the limit of 3 << 29 is 1610612736 bytes, or 1.5 GiB. streamBytes() has to follow the
    // writer's layout to the byte, or the comparison below refuses good copies as well.
    const qint64 expected = streamBytes(writer.entries());
    if (expected > MaxStreamBytes) {
        refuse(why, text("clipboard/copyincomplete"));
        return QByteArray();
    }
    QByteArray bytes = writer.toData();
    // A buffer that could not grow ends short: such bytes are no copy.
    if (qint64(bytes.size()) != expected) {
        refuse(why, text("clipboard/copyincomplete"));
        return QByteArray();
    }
    return bytes;
}

FileWriter::~FileWriter()
{
    // open() clears the name when the file cannot be opened, so an empty name means there is
    // nothing to delete.
    if (!m_committed && !m_file.fileName().isEmpty()) {
        m_file.close();
        m_file.remove();
    }
}

bool FileWriter::open(QString* why)
{
    QTemporaryDir* dir = folder();
    if (!dir)
        return refuse(why, text("clipboard/copyincomplete"));
    // The rising number gives each copy a name of its own, so a new copy does not overwrite the
    // file that the clipboard may still refer to.
    static int serial = 0;
    m_file.setFileName(dir->filePath(QStringLiteral("copy-%1.bin").arg(++serial)));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_file.setFileName(QString());
        return refuse(why, text("clipboard/copyincomplete"));
    }
    QByteArray head(FileMagic);
    // The version goes through lengthBytes() and takes 8 bytes here, while the reference stores it
    // as a 4-byte qint32.
    head += lengthBytes(FormatVersion);
    if (m_file.write(head) != head.size())
        return refuse(why, text("clipboard/copyincomplete"));
    return true;
}

bool FileWriter::append(const QByteArray& stream, QString* why)
{
    // A stream of 1000 bytes takes 1008 in the file, its length first. Reader::next() steps
    // through the file by these lengths.
    const QByteArray length = lengthBytes(stream.size());
    if (!m_file.isOpen() || m_file.write(length) != length.size() || m_file.write(stream) != stream.size())
        return refuse(why, text("clipboard/copyincomplete"));
    ++m_count;
    return true;
}

QByteArray FileWriter::finish(QString* why)
{
    // The flush brings out failures of writes that were still buffered; the error check after
    // close() covers the closing itself.
    if (!m_file.isOpen() || !m_file.flush()) {
        refuse(why, text("clipboard/copyincomplete"));
        return QByteArray();
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError) {
        refuse(why, text("clipboard/copyincomplete"));
        return QByteArray();
    }
    QByteArray out(ReferenceMagic);
    // Append keeps the magic already in the array. Version, path and size follow in the order in
    // which referredFile() reads them.
    QDataStream stream(&out, QIODevice::WriteOnly | QIODevice::Append);
    stream.setVersion(QDataStream::Qt_5_12);
    stream << FormatVersion << QFileInfo(m_file).absoluteFilePath() << QFileInfo(m_file).size();
    return out;
}

// Call this only once the clipboard holds the new reference, since the old one stops working here.
// Comparing the paths keeps a repeated call from deleting its own file.
void FileWriter::commit()
{
    m_committed = true;
    const QString path = QFileInfo(m_file).absoluteFilePath();
    if (!lastFile().isEmpty() && lastFile() != path)
        QFile::remove(lastFile());
    lastFile() = path;
}

bool Reader::open(const QByteArray& data, QString* why)
{
    m_fromFile = data.startsWith(ReferenceMagic);
    m_failed = false;
    if (!m_fromFile) {
        m_data = data;
        return true;
    }
    const QString path = referredFile(data);
    m_file.setFileName(path);
    const QByteArray magic(FileMagic);
    qint64 version = 0;
    // The tests stop at the first failure, so a file is opened only under a path that
    // referredFile() accepted. When all pass, the read position stands at the first length.
    if (path.isEmpty() || !m_file.open(QIODevice::ReadOnly) || m_file.read(magic.size()) != magic
        || !readLength(m_file, &version) || version != FormatVersion) {
        m_failed = true;
        return refuse(why, text("clipboard/copygone"));
    }
    m_left = m_file.size() - m_file.pos();
    return true;
}

bool Reader::next(QByteArray& stream)
{
    stream.clear();
    // Data held in memory is handed out once: the first call empties m_data, so the next one
    // returns false with failed() still false.
    if (!m_fromFile) {
        stream = m_data;
        m_data.clear();
        return !stream.isEmpty();
    }
    if (m_failed || m_left <= 0)
        return false;
    qint64 length = 0;
    // A length counts only if it fits into what is left after its own 8 bytes: with 100 bytes
    // left, 92 passes and 93 fails. Testing before the read keeps a damaged length from asking for
    // a huge buffer.
    if (!readLength(m_file, &length) || length < 0 || length > MaxStreamBytes || length > m_left - 8) {
        m_failed = true;
        return false;
    }
    stream = m_file.read(length);
    if (qint64(stream.size()) != length) {
        stream.clear();
        m_failed = true;
        return false;
    }
    m_left -= 8 + length;
    return true;
}

} // namespace ProjectClipboard
