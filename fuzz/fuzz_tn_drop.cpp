// Drops onto the file strip: the payload another program or a view of this one offers, read
// by the strip's model as a drop is (accept test, insertion at a row), then dragged out of the
// strip and dropped into a second one, moved, duplicated and removed.
// Input: a mode byte (folders accepted, duplicates allowed, name filter set), a row byte, then
// records of a format byte, a 16-bit little-endian length and the bytes. "%F" in a URI list
// stands for a folder of real files (pictures, other files, a sub-folder, links) the target
// makes, so inputs can name files that exist wherever they run; a format of names (one a line)
// is written as the program's own path list of files in that folder. Drops that name anything
// outside that folder are left out.
#include "FuzzSupport.h"

#include "browser/copy/FileMimeData.h"
#include "browser/strip/TnListModel.h"
#include "common/fs/PathInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegExp>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr size_t MaxInputBytes = 4 * 1024;

// The folder of files the inputs name, made once.
QString stripFolder()
{
    static const QString folder = [] {
        const QString root = QDir(Fuzz::folder()).filePath(QStringLiteral("strip"));
        QDir().mkpath(root + QStringLiteral("/sub"));
        for (const char* name : {"a.jpg", "b.png", "c.txt", "with space.jpg", "\xc3\xbcn\xc3\xaf.png",
                                 "sub/d1.jpg", "sub/d2.gif", "sub/.hidden.jpg"}) {
            QFile file(root + QLatin1Char('/') + QString::fromUtf8(name));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        QFile::link(root + QStringLiteral("/a.jpg"), root + QStringLiteral("/link.jpg"));
        QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/linkdir"));
        return root;
    }();
    return folder;
}

const QStringList& filterSet(int which)
{
    static const QStringList sets[3] = {
        {},
        {QStringLiteral("*.jpg"), QStringLiteral("*.png")},
        {QStringLiteral("*.GIF"), QStringLiteral("d*")},
    };
    return sets[which % 3];
}

// The strip models, made once: each holds a thumbnail thread and the thumbnail cache.
TnListModel& model(int which)
{
    static TnListModel* models[2] = {new TnListModel, new TnListModel};
    return *models[which];
}

void configure(TnListModel& strip, uint8_t mode)
{
    strip.clear();
    strip.setAcceptFolders(mode & 1);
    strip.setAllowDuplicates(mode & 2);
    strip.setNameFilters(filterSet((mode >> 2) & 3));
}

// Every row is a plain file (no link) whose name passes the filters.
void checkRows(const TnListModel& strip, const QStringList& filters)
{
    QList<QRegExp> patterns;
    for (const QString& f : filters)
        patterns.append(QRegExp(f, Qt::CaseInsensitive, QRegExp::Wildcard));
    for (const QString& path : strip.filePaths()) {
        const QFileInfo info(path);
        if (!info.isAbsolute() || info.isSymLink() || !info.isFile())
            abort();
        if (!patterns.isEmpty()
            && std::none_of(patterns.begin(), patterns.end(),
                            [&info](const QRegExp& re) { return re.exactMatch(info.fileName()); }))
            abort();
    }
}

// The result of an insertion agrees with the rows the model gained.
void checkInsert(int added, int first, int last, int before, int after)
{
    if (added < 0 || after != before + added)
        abort();
    if (added == 0 ? (first != -1 || last != -1) : (first < 0 || last - first + 1 != added || last >= after))
        abort();
}

QByteArray pathListOf(const QByteArray& names)
{
    QList<FS::PathInfo> paths;
    for (const QByteArray& name : names.split('\n'))
        paths.append(FS::PathInfo::fromPath(stripFolder() + QLatin1Char('/') + QString::fromUtf8(name)));
    return FS::PathInfo::listToByteArray(paths);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MaxInputBytes)
        return 0;
    const uint8_t mode = Fuzz::takeByte(data, size);
    const int8_t rowByte = int8_t(Fuzz::takeByte(data, size));
    const QByteArray folder = QFile::encodeName(stripFolder());

    QMimeData mime;
    size_t at = 0;
    while (at + 3 <= size) {
        const int format = data[at] % 4;
        const size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        const size_t take = qMin(length, size - at);
        QByteArray bytes(reinterpret_cast<const char*>(data + at), int(take));
        at += take;
        switch (format) {
        case 0:
            mime.setData(QStringLiteral("text/uri-list"), bytes.replace("%F", folder));
            break;
        case 1:
            mime.setData(FileMimeData::pathListFormat(), bytes);
            break;
        case 2:
            mime.setData(FileMimeData::pathListFormat(), pathListOf(bytes));
            break;
        default:
            mime.setData(QStringLiteral("text/plain"), bytes);
            break;
        }
    }

    // Only drops of the target's own files are taken: elsewhere files come and go between two
    // reads (other processes' temporary files) and a system folder can hold thousands.
    for (const FS::PathInfo& info : FileMimeData::pathInfosFromMimeData(&mime)) {
        if (!QDir::cleanPath(info.filePath()).startsWith(stripFolder() + QLatin1Char('/')))
            return 0;
    }

    TnListModel& strip = model(0);
    configure(strip, mode);
    const bool accepted = strip.acceptsMimeData(&mime);
    int first = 0, last = 0;
    const int added = strip.insertMimeData(&mime, rowByte, &first, &last);
    checkInsert(added, first, last, 0, strip.rowCount());
    if (added > 0 && !accepted)
        abort();
    checkRows(strip, filterSet((mode >> 2) & 3));

    // The same drop again adds nothing: every file it names is in the strip or filtered out.
    const int rows = strip.rowCount();
    if (strip.insertMimeData(&mime, rowByte, &first, &last) != 0 || strip.rowCount() != rows)
        abort();
    if (rows == 0)
        return 0;

    // What is dragged out of the strip drops into another strip as the same files, in order.
    QModelIndexList all;
    for (int r = 0; r < rows; ++r)
        all.append(strip.index(r));
    QMimeData* dragged = strip.mimeData(all);
    TnListModel& other = model(1);
    configure(other, mode);
    const int again = other.insertMimeData(dragged, -1, &first, &last);
    delete dragged;
    checkInsert(again, first, last, 0, other.rowCount());
    if (other.filePaths() != strip.filePaths())
        abort();

    // Moves keep the files; duplicates and removals change the count by what they report.
    QStringList before = strip.filePaths();
    const int from = int(uint8_t(rowByte)) % rows;
    const int to = int(mode >> 4) % (rows + 1);
    strip.moveRows(from, std::min(rows - 1, from + int(mode & 3)), to);
    QStringList moved = strip.filePaths();
    std::sort(before.begin(), before.end());
    std::sort(moved.begin(), moved.end());
    if (moved != before)
        abort();
    // A strip that refuses duplicates leaves the range untouched.
    first = last = -1;
    const int copies = strip.duplicateItems({strip.index(from), strip.index(to)}, &first, &last);
    checkInsert(copies, first, last, rows, strip.rowCount());
    if (!(mode & 2) && copies != 0)
        abort();
    for (int r = 0; r < strip.rowCount(); ++r)
        (void)strip.data(strip.index(r), Qt::UserRole + 3);
    const int count = strip.rowCount();
    if (!strip.removeRows(to % count, 1 + from) || strip.rowCount() != count - std::min(1 + from, count - to % count))
        abort();
    checkRows(strip, filterSet((mode >> 2) & 3));
    return 0;
}
