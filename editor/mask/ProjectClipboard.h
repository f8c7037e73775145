#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class ProjectWriter;

// Project containers on the clipboard, as the object and mask clipboards carry them, in their
// stream form. A copy larger than one buffer holds (image objects up to what a project holds of
// them take more) goes as several stream forms, one after another, in a private temporary file,
// and the clipboard holds a small reference to it; the file lives while the program runs, until
// the next such copy replaces it. Nothing is compressed: a copy costs no encoding time.
namespace ProjectClipboard {

// One stream form at most, in bytes (a buffer holds a little under 2 GiB).
constexpr qint64 MaxStreamBytes = qint64(3) << 29;

// The writer's stream form when it is whole; empty, with the words in why, when it would pass
// MaxStreamBytes or the buffer could not hold all of it.
QByteArray wholeStream(ProjectWriter& writer, QString* why);

// A new clipboard file, filled with stream forms and named by the reference finish() gives.
class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    bool open(QString* why);
    bool append(const QByteArray& stream, QString* why);
    // The reference for the clipboard; empty, with the words in why, when the file is not whole.
    QByteArray finish(QString* why);
    // The clipboard took the reference: the file of the copy before goes.
    void commit();

private:
    QFile m_file;
    qint64 m_count = 0;
    bool m_committed = false;
};

// The stream forms of clipboard data: the data itself, or those of the file a reference names.
class Reader {
public:
    // False, with the words in why, for a reference to no readable clipboard file.
    bool open(const QByteArray& data, QString* why);
    // The next stream form; false at the end or on a read error (then failed() is true).
    bool next(QByteArray& stream);
    bool failed() const { return m_failed; }

private:
    QByteArray m_data;
    QFile m_file;
    qint64 m_left = 0;
    bool m_fromFile = false;
    bool m_failed = false;
};

} // namespace ProjectClipboard
