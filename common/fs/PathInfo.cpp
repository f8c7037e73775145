/*
 * Holds a location as level ids with matching names, and converts it to and from paths, whole id
 * lists and serialised bytes. The level count, the ids and the names must stay in step: the list
 * constructor trims or pads to achieve this, while code that fills the members directly sets the
 * count itself. Comparisons and most lookups first join the levels into one list with idList().
 * Rename, directory creation and removal act on the file system and leave this value unchanged, so
 * a caller applies a new id through setLastId(). Reading bytes goes through readHeader and
 * readEntry, which check counts and lengths before the data is used.
 */
#include "common/fs/PathInfo.h"

#include "common/fs/PathIdIterator.h"
#include "common/fs/ShowError.h"
#include "common/platform/FileRename.h"
#include "common/platform/ShellFolder.h"
#include "common/platform/ShellNamespace.h"
#include "common/platform/Trash.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace FS {

namespace {

constexpr qint32 kMagic = 0xABCDEF;
constexpr qint32 kVersion = 0;

QString unknownName()
{
    return QStringLiteral("<unknown>");
}

// QFileInfo::exists() follows links and is false for a dangling one; the isSymLink() test makes
// such a link count as present, so it can still be renamed or removed.
bool existsAt(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Reads the header; count gets the number of entries, checked against the bytes left (every entry
// takes at least its 4-byte length).
bool readHeader(QDataStream& in, qint32 minCount, qint32* count, QString* error)
{
    qint32 magic = 0, version = -1;
    in >> magic >> version >> *count;
    if (in.status() != QDataStream::Ok) {
        *error = QStringLiteral("truncated header");
        return false;
    }
    if (magic != kMagic) {
        *error = QStringLiteral("bad magic number");
        return false;
    }
    if (version != kVersion) {
        *error = QStringLiteral("unknown version %1").arg(version);
        return false;
    }
    if (*count < minCount) {
        *error = *count < 0 ? QStringLiteral("negative entry count") : QStringLiteral("no entries");
        return false;
    }
    // Widened to 64 bits before multiplying: a count of 0x40000000 times 4 would overflow a 32-bit
    // int. The check also keeps a bogus count from driving a long read loop.
    if (qint64(*count) * 4 > in.device()->bytesAvailable()) {
        *error = QStringLiteral("entry count %1 larger than the data").arg(*count);
        return false;
    }
    return true;
}

// One QByteArray entry, its length checked against the bytes left before anything is read.
bool readEntry(QDataStream& in, QByteArray* entry, QString* error)
{
    entry->clear();
    quint32 length = 0;
    in >> length;
    if (in.status() != QDataStream::Ok) {
        *error = QStringLiteral("truncated entry");
        return false;
    }
    if (length == 0xFFFFFFFFu) // a null byte array
        return true;
    if (qint64(length) > in.device()->bytesAvailable()) {
        *error = QStringLiteral("entry length %1 larger than the data").arg(length);
        return false;
    }
    // The length is at most the bytes available by now, so the resize cannot be made larger than
    // the input itself.
    entry->resize(int(length));
    if (in.readRawData(entry->data(), int(length)) != int(length)) {
        *error = QStringLiteral("truncated entry");
        entry->clear();
        return false;
    }
    return true;
}

bool hasForbiddenNameCharacter(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0));
}

} // namespace

PathInfo::PathInfo()
    : m_separator(QDir::separator())
{
}

PathInfo::PathInfo(const PathInfo& other) = default;

PathInfo::PathInfo(const QList<PathId>& ids, const QStringList& names)
    : m_ids(ids), m_names(names), m_separator(QDir::separator())
{
    // Only empty ids at the end are removed; one in the middle stays and still counts as a level.
    while (!m_ids.isEmpty() && m_ids.last().isEmpty())
        m_ids.removeLast();
    m_count = m_ids.size();
    while (m_names.size() > m_count)
        m_names.removeLast();
    while (m_names.size() < m_count)
        m_names.append(unknownName());
}

PathInfo::~PathInfo() = default;

PathInfo& PathInfo::operator=(const PathInfo& other) = default;

PathInfo PathInfo::fromIdList(const PathId& list)
{
    // The constructor pads the missing names with "<unknown>", and refreshNames() then replaces
    // them with names taken from the ids.
    PathInfo info(splitPathId(list), QStringList());
    info.refreshNames();
    return info;
}

// Built from the components directly: the same levels and names as fromIdList(pathIdFromPath()),
// without making the whole id and splitting it again.
PathInfo PathInfo::fromPath(const QString& path)
{
    QList<QByteArray> items;
    if (!pathItemsFromPath(path, &items))
        return PathInfo();
    PathInfo info;
    info.m_ids.reserve(items.size() + 1);
    info.m_names.reserve(items.size() + 1);
    info.m_ids.append(rootPathId());
    info.m_names.append(QStringLiteral("/"));
    for (const QByteArray& item : qAsConst(items)) {
        info.m_ids.append(levelIdOf(item));
        info.m_names.append(displayNameOfItem(item));
    }
    // The default constructor left the count at 0, and the lists were filled without going through
    // the other constructor.
    info.m_count = info.m_ids.size();
    return info;
}

PathId PathInfo::idList() const
{
    PathId list;
    // Each append drops the previous terminator, so the root's 00 00 followed by 03 00 41 00 00
    // gives 03 00 41 00 00. With no levels the result is the empty id, not the root.
    for (int i = 0; i < m_count; ++i)
        appendPathId(&list, m_ids.at(i));
    return list;
}

QString PathInfo::displayPath() const
{
    QString text;
    for (int i = 0; i < m_names.size(); ++i) {
        const QString& name = m_names.at(i);
        // No separator is added next to an existing one: the names "/", "home" and "ab" give
        // "/home/ab", not "//home/ab".
        if (i > 0 && !text.endsWith(m_separator) && !name.startsWith(m_separator))
            text += m_separator;
        text += name;
    }
    return text;
}

QString PathInfo::filePath() const
{
    if (m_count == 0)
        return QString();
    return filePathOf(idList());
}

QString PathInfo::fileName() const
{
    const QString path = filePath();
    if (path.isEmpty())
        return QString();
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return path;
    // A path ending in '/' gives an empty name, as "/" does.
    return path.mid(slash + 1);
}

QString PathInfo::realPath() const
{
    // Only a direct child of the libraries folder is mapped to its save folder; deeper levels use
    // the plain file path.
    if (m_count > 0 && isLibrariesPathId(parent().idList()))
        return librarySaveFolder(idList());
    return filePath();
}

QPixmap PathInfo::icon() const
{
    return iconOf(idList());
}

PathInfo PathInfo::parent() const
{
    // The root's parent is a value with no levels, not the root again.
    if (m_count <= 1)
        return PathInfo();
    return PathInfo(m_ids.mid(0, m_count - 1), m_names.mid(0, m_count - 1));
}

PathInfo PathInfo::upToLevel(int level) const
{
    // The level is zero-based and clamped. With 4 levels, level 1 keeps 2, level 9 keeps all 4 and
    // level -1 keeps none.
    const int n = qMax(0, qMin(level, m_count - 1) + 1);
    return PathInfo(m_ids.mid(0, n), m_names.mid(0, n));
}

bool PathInfo::isChildOf(const PathInfo& folder, bool recursive) const
{
    if (m_count == 0 || folder.m_count == 0 || m_count < folder.m_count)
        return false;
    PathId mine, theirs;
    // Joins only as many of this item's levels as the folder has, so the comparison asks whether
    // the folder is a prefix of this location.
    for (int i = 0; i < folder.m_count; ++i) {
        mine = joinPathIds(mine, m_ids.at(i));
        theirs = joinPathIds(theirs, folder.m_ids.at(i));
    }
    if (isDifferentPathId(mine, theirs))
        return false;
    // The strict comparison keeps a folder from being its own child.
    if (recursive)
        return m_count > folder.m_count;
    return m_count == folder.m_count + 1;
}

bool PathInfo::operator==(const PathInfo& other) const
{
    if (m_count != other.m_count)
        return false;
    return isSamePathId(idList(), other.idList());
}

bool PathInfo::operator!=(const PathInfo& other) const
{
    if (!rootFolder())
        return true;
    return !(*this == other);
}

void PathInfo::refreshNames()
{
    // A level's name is the last item of the list down to it, which is the last item of the
    // nearest level (this one or above) that holds any: taken from that level alone, a deep path
    // is named in linear time.
    m_names.clear();
    QString name = QStringLiteral("/"); // the root's, until a level holds an item
    QList<QByteArray> items;
    for (int i = 0; i < m_count; ++i) {
        if (pathIdItems(m_ids.at(i), &items) && !items.isEmpty())
            name = displayNameOfItem(items.last());
        m_names.append(name);
    }
}

void PathInfo::setLastId(const PathId& id)
{
    if (m_count == 0)
        return;
    m_ids[m_count - 1] = id;
    // The name is looked up from the whole list after the id is replaced, so these two lines must
    // keep their order.
    m_names[m_count - 1] = displayNameOf(idList());
}

bool PathInfo::rename(const QString& newName, PathId* newId) const
{
    if (m_count == 0 || newName.isEmpty() || newName == QLatin1String(".")
        || newName == QLatin1String("..") || hasForbiddenNameCharacter(newName))
        return false;
    const PathId level = levelIdOf(newName.toUtf8());
    if (level.isEmpty())
        return false;
    QList<QByteArray> items;
    // The last level must hold exactly one item, because its data is used below as the old file
    // name; the root holds none.
    if (!pathIdItems(m_ids.last(), &items) || items.size() != 1
        || !Platform::isValidItemData(items.first()))
        return false; // the root, or a malformed id
    ShellFolder* folder = bindFolder(parent().idList());
    if (!folder)
        return false;
    // Copied out before the folder is released, as its path must not be read afterwards.
    const QString base = folder->path.endsWith(QLatin1Char('/')) ? folder->path : folder->path + QLatin1Char('/');
    releaseFolder(folder);
    const QString oldName = QString::fromUtf8(items.first());
    // An unchanged name needs no rename and succeeds only if the item is still there. The
    // no-replace rename is kept for a name that differs.
    if (oldName == newName) {
        if (!existsAt(base + oldName))
            return false;
    } else if (!Platform::renameNoReplace(base + oldName, base + newName)) {
        return false;
    }
    if (newId)
        *newId = level;
    return true;
}

bool PathInfo::makeDir(const QString& name, PathId* newChildId) const
{
    if (m_count == 0 || hasForbiddenNameCharacter(name))
        return false;
    QString base = filePath();
    // A library has no directory of its own to create in, so its save folder is used when there is
    // one; otherwise the file path stands.
    if (isLibrariesPathId(parent().idList())) {
        const QString saveFolder = librarySaveFolder(idList());
        if (!saveFolder.isEmpty())
            base = saveFolder;
    }
    if (base.isEmpty())
        return false;
    if (!QDir(base).mkdir(name)) {
        showError(QCoreApplication::translate("FS", "error/mkdir"));
        return false;
    }
    // No change notice is sent: the folder watchers see the new folder through inotify.
    const PathInfo created = fromPath(base + QLatin1Char('/') + name);
    const QString createdPath = created.filePath();
    // The walk only looks up the child's id. A folder such as ".cache" is hidden from it, so the
    // call still returns true but newChildId is not written.
    PathIdIterator it(idList(), ItemInfo::Folder);
    while (it.next()) {
        if (filePathOf(it.pathId()) == createdPath) {
            if (newChildId)
                *newChildId = it.childId();
            break;
        }
    }
    return true;
}

bool PathInfo::remove() const
{
    if (m_count == 0)
        return false;
    const QString path = filePath();
    if (!existsAt(path)) {
        showError(QCoreApplication::translate("FS", "error/nofile"));
        return false;
    }
    const bool moved = Platform::moveToTrash(path);
    // Success needs both a positive answer from the trash and a path that is really empty
    // afterwards.
    return moved && !existsAt(path);
}

QByteArray PathInfo::toByteArray() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // This is the list format with a count of 1, so listFromByteArray() can read it too. For the
    // root alone it takes 12 header bytes, a 4-byte length and 2 id bytes, 18 in all.
    out << kMagic << kVersion << qint32(1) << idList();
    return bytes;
}

void PathInfo::fromByteArray(const QByteArray& bytes, QString* error)
{
    QString reason;
    // Cleared before parsing, so failed input leaves no levels instead of the previous location.
    m_ids.clear();
    m_names.clear();
    m_count = 0;
    QDataStream in(bytes);
    qint32 count = 0;
    QByteArray entry;
    // At least one entry is required; when the bytes hold a longer list, the first entry is taken
    // and the rest is ignored.
    if (readHeader(in, 1, &count, &reason) && readEntry(in, &entry, &reason)) {
        m_ids = splitPathId(storedPathId(entry));
        m_count = m_ids.size();
        refreshNames();
    }
    if (error)
        *error = reason;
}

QByteArray PathInfo::listToByteArray(const QList<PathInfo>& list)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << kVersion << qint32(list.size());
    for (const PathInfo& info : list)
        out << info.idList();
    // A value without levels is written as an empty id and read back as one, so the number of
    // entries survives the round trip.
    return bytes;
}

QList<PathInfo> PathInfo::listFromByteArray(const QByteArray& bytes, QString* error)
{
    QString reason;
    QList<PathInfo> result;
    QDataStream in(bytes);
    qint32 count = 0;
    // A minimum of 0 lets an empty list be read back without an error.
    if (readHeader(in, 0, &count, &reason)) {
        for (qint32 i = 0; i < count; ++i) {
            QByteArray entry;
            if (!readEntry(in, &entry, &reason)) {
                // One unreadable entry discards those already read, so the caller gets the whole
                // list or nothing.
                result.clear();
                break;
            }
            result.append(fromIdList(storedPathId(entry)));
        }
    }
    // Written on success as well, where the empty reason replaces any text left from an earlier
    // call.
    if (error)
        *error = reason;
    return result;
}

} // namespace FS
