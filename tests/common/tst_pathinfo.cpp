/*
 * Checks paths stored as lists of ids, the PathInfo value built on them, its saved byte form, and
 * the item facts, folder iterator, comparator and root object that work with the same ids. The
 * helpers ids(), terminator() and blob() put the raw bytes together by hand, so results are
 * compared with a fixed layout and broken input can be made at will. initTestCase() creates a/b/c
 * and a/b/photo.jpg below m_base for the tests that need real items. Tests that count or delete
 * items work in folders of their own.
 */
#include "common/fs/ItemInfo.h"
#include "common/fs/PathId.h"
#include "common/fs/PathIdComparator.h"
#include "common/fs/PathIdIterator.h"
#include "common/fs/PathInfo.h"
#include "common/fs/RootDir.h"
#include "common/platform/ShellNamespace.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using FS::PathId;
using FS::PathInfo;

namespace {

// Builds an id list from item texts; terminated unless told otherwise.
QByteArray ids(const QList<QByteArray>& items, bool terminated = true)
{
    QByteArray list;
    for (const QByteArray& item : items) {
        // The length counts its own two bytes and is stored low byte first: "a" has length 3 and
        // becomes 03 00 61. With the terminator, ids({"a"}) is the five bytes 03 00 61 00 00.
        const int cb = item.size() + 2;
        list.append(char(cb & 0xFF));
        list.append(char(cb >> 8));
        list.append(item);
    }
    // Two zero bytes end a list. Leaving them out gives the malformed lists that the readers must
    // refuse.
    if (terminated)
        list.append(2, '\0');
    return list;
}

// A list without items is the root folder. It is not the same as an empty byte array, which names
// nothing.
QByteArray terminator()
{
    return QByteArray(2, '\0');
}

QByteArray blob(qint32 magic, qint32 version, qint32 count, const QList<QByteArray>& entries)
{
    QByteArray bytes;
    // QDataStream writes numbers with the high byte first, and a byte array as a 32-bit length
    // followed by its bytes. The count is a separate argument, so it can disagree with the entries
    // that follow.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version << count;
    for (const QByteArray& e : entries)
        out << e;
    return bytes;
}

void touch(const QString& path)
{
    QFile f(path);
    // On failure this leaves only touch() itself. The test is marked as failed, but the calling
    // function goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestPathInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void joinIds_data();
    void joinIds();
    void storedIds_data();
    void storedIds();
    void splitIds_data();
    void splitIds();
    void copyFromList();

    void normalisingConstructor_data();
    void normalisingConstructor();
    void refreshedNames();
    void emptyValue();
    void rootValue();
    void fromPathLevels();
    void fromPathMissingOrRelative_data();
    void fromPathMissingOrRelative();
    void parentAndUpToLevel();
    void isChildOf();
    void equality();
    void setLastId();
    void unsafeStoredItemsHaveNoPath_data();
    void unsafeStoredItemsHaveNoPath();

    void singleFormRoundTrip();
    void listFormRoundTrip();
    void singleFormLayout();
    void badSingleBlobs_data();
    void badSingleBlobs();
    void badListBlobs_data();
    void badListBlobs();

    void itemFacts();
    void iteratorFilters_data();
    void iteratorFilters();
    void iteratorLinkKinds();
    void iteratorStaleFolder();
    void iteratorPathIds();
    void comparator();
    void rootDir();
    void metaType();

private:
    QTemporaryDir m_dir;
    QString m_base;
};

void TestPathInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The temporary folder may be reached through a link. The resolved path is used, so that
    // realPath() and the paths read back can be compared with it directly.
    m_base = QDir(m_dir.path()).canonicalPath();
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("a/b/c")));
    touch(m_base + QStringLiteral("/a/b/photo.jpg"));
}

void TestPathInfo::joinIds_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty onto root") << QByteArray() << terminator() << terminator();
    // Fewer than two bytes cannot even hold a terminator, so the first part counts as empty.
    QTest::newRow("one byte is cleared") << QByteArray(1, 'x') << ids({"a"}) << ids({"a"});
    QTest::newRow("root then item") << terminator() << ids({"a"}) << ids({"a"});
    // The terminator of the first list has to go before the second is added; otherwise reading
    // would end after bb.
    QTest::newRow("two lists") << ids({"a", "bb"}) << ids({"ccc"}) << ids({"a", "bb", "ccc"});
    // Bytes behind the terminator of the second list are not carried over.
    QTest::newRow("second cut at its terminator")
        << ids({"a"}) << ids({"b"}) + "junk" << ids({"a", "b"});
    QTest::newRow("empty second keeps the list terminated") << ids({"a"}) << QByteArray() << ids({"a"});
    // A second list without an end is ignored as a whole, and the first comes back unchanged.
    QTest::newRow("unterminated second") << ids({"a"}) << ids({"b"}, false) << ids({"a"});
}

void TestPathInfo::joinIds()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, expected);
    QCOMPARE(FS::joinPathIds(first, second), expected);
}

// An empty result means that the data was refused, while a lone terminator is accepted as the
// root.
void TestPathInfo::storedIds_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one byte") << QByteArray(1, '\0') << QByteArray();
    QTest::newRow("terminator only") << terminator() << terminator();
    QTest::newRow("whole list") << ids({"home", "me"}) << ids({"home", "me"});
    QTest::newRow("trailing bytes dropped") << ids({"home"}) + "\x05\x00zz" << ids({"home"});
    QTest::newRow("missing terminator") << ids({"home", "me"}, false) << QByteArray();
    // The item claims 64 bytes where four exist in all. The literal is split because "\x00ab"
    // would be read as one long hex number, and the size is given because of the zero byte inside.
    QTest::newRow("item longer than the data") << QByteArray("\x40\x00" "ab", 4) << QByteArray();
    // A length below 2 cannot cover its own two bytes, so stepping on by it would land inside the
    // length field.
    QTest::newRow("item length 1") << QByteArray("\x01\x00\x00\x00", 4) << QByteArray();
    // One zero byte is only half an end mark, so the list counts as cut off.
    QTest::newRow("half a terminator") << ids({"a"}, false) + QByteArray(1, '\0') << QByteArray();
}

void TestPathInfo::storedIds()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, expected);
    QCOMPARE(FS::storedPathId(stored), expected);
}

void TestPathInfo::splitIds_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QList<QByteArray>>("levels");

    QTest::newRow("empty") << QByteArray() << QList<QByteArray>();
    QTest::newRow("root") << terminator() << QList<QByteArray>{terminator()};
    // Each level is a complete list with its own terminator, and the root comes first: two items
    // give three levels.
    QTest::newRow("two items") << ids({"home", "me"})
                               << QList<QByteArray>{terminator(), ids({"home"}), ids({"me"})};
    QTest::newRow("malformed") << ids({"home"}, false) << QList<QByteArray>();
}

void TestPathInfo::splitIds()
{
    QFETCH(QByteArray, list);
    QFETCH(QList<QByteArray>, levels);
    QCOMPARE(FS::splitPathId(list), levels);
}

void TestPathInfo::copyFromList()
{
    QCOMPARE(FS::copyPathId(nullptr), QByteArray());
    // copyPathId() gets a bare pointer and must find the end by walking the items. Here it takes 3
    // + 4 + 2 = 9 bytes and leaves "after" alone.
    const QByteArray list = ids({"x", "yz"}) + "after";
    QCOMPARE(FS::copyPathId(list.constData()), ids({"x", "yz"}));
}

void TestPathInfo::normalisingConstructor_data()
{
    QTest::addColumn<QList<QByteArray>>("idsIn");
    QTest::addColumn<QStringList>("namesIn");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("namesOut");

    const QByteArray r = terminator();
    const QByteArray a = ids({"a"});
    // The two empty ids at the end are dropped, leaving two levels. The names are then cut to the
    // same number, so x and y go too.
    QTest::newRow("trailing empties dropped, extra names cut")
        << QList<QByteArray>{r, a, QByteArray(), QByteArray()} << QStringList{"/", "a", "x", "y"} << 2
        << QStringList{"/", "a"};
    // The number of ids decides. A missing name is filled in, so that ids and names stay the same
    // length.
    QTest::newRow("missing names padded")
        << QList<QByteArray>{r, a} << QStringList{"/"} << 2 << QStringList{"/", "<unknown>"};
    QTest::newRow("all empty") << QList<QByteArray>{QByteArray(), QByteArray()} << QStringList{"x"} << 0
                               << QStringList();
    // Only empty ids at the end are dropped. One in the middle keeps its place, as removing it
    // would shift the levels below.
    QTest::newRow("inner empty kept") << QList<QByteArray>{r, QByteArray(), a} << QStringList() << 3
                                      << QStringList{"<unknown>", "<unknown>", "<unknown>"};
}

void TestPathInfo::normalisingConstructor()
{
    QFETCH(QList<QByteArray>, idsIn);
    QFETCH(QStringList, namesIn);
    QFETCH(int, count);
    QFETCH(QStringList, namesOut);
    const PathInfo info(idsIn, namesIn);
    QCOMPARE(info.levelCount(), count);
    QCOMPARE(info.ids().size(), count);
    QCOMPARE(info.names(), namesOut);
    // The separator is that of the platform.
    QCOMPARE(info.separator(), QDir::separator());
}

// Each level is named after the last item of the list down to it: a level without a usable item
// repeats the name above it, and a level of several items takes its last.
void TestPathInfo::refreshedNames()
{
    // The third level has an impossible length and the fourth holds only a terminator, so both
    // repeat "a". The level with b and c is named c, and ".." is no usable file name and shows as
    // unknown.
    const QByteArray r = terminator();
    PathInfo info({r, ids({"a"}), QByteArray("\x01\x00", 2), r, ids({"b", "c"}), ids({".."}),
                   ids({"d"})},
                  QStringList());
    info.refreshNames();
    QCOMPARE(info.names(), (QStringList{"/", "a", "a", "a", "c", "<unknown>", "d"}));
    // Levels without a usable item add nothing to the joined list, but ".." stays in it. Only its
    // name is withheld.
    QCOMPARE(info.idList(), ids({"a", "b", "c", "..", "d"}));

    // ids({}, false) gives an empty byte array. It is not at the end, so the level is kept and
    // gets the name of the root.
    PathInfo rootOnly({ids({}, false), r}, QStringList());
    rootOnly.refreshNames();
    QCOMPARE(rootOnly.names(), (QStringList{"/", "/"}));

    // A deep path, as a link loop can give: every level named, the list whole.
    QList<QByteArray> deep{r};
    // Collects the plain items next to the levels, so the joined list can be compared with one
    // that ids() builds in a single step.
    QList<QByteArray> items;
    for (int i = 0; i < 3000; ++i) {
        items.append(QByteArray::number(i));
        deep.append(ids({items.last()}));
    }
    PathInfo deepInfo(deep, QStringList());
    deepInfo.refreshNames();
    QCOMPARE(deepInfo.names().size(), 3001);
    // Level 0 is the root, so level 2999 holds the item numbered 2998.
    QCOMPARE(deepInfo.names().at(2999), QStringLiteral("2998"));
    QCOMPARE(deepInfo.idList(), ids(items));
}

void TestPathInfo::emptyValue()
{
    const PathInfo none;
    QCOMPARE(none.levelCount(), 0);
    QVERIFY(none.idList().isEmpty());
    QVERIFY(none.filePath().isEmpty());
    QVERIFY(none.fileName().isEmpty());
    QVERIFY(none.displayPath().isEmpty());
    QCOMPARE(none.parent().levelCount(), 0);
    const PathInfo folder = PathInfo::fromPath(m_base);
    // The empty value is neither a child nor a parent of anything. It must not be mistaken for the
    // root, which lies above every folder.
    QVERIFY(!none.isChildOf(folder, true));
    QVERIFY(!folder.isChildOf(none, true));
    QVERIFY(none == PathInfo());
    QVERIFY(none != folder);
    // An empty id has no name and no valid facts, unlike the terminator, which names the root.
    QCOMPARE(FS::displayNameOf(QByteArray()), QStringLiteral("<unknown>"));
    QCOMPARE(FS::itemInfo(QByteArray()).valid, false);
}

void TestPathInfo::rootValue()
{
    const PathInfo root = PathInfo::fromPath(QStringLiteral("/"));
    QCOMPARE(root.levelCount(), 1);
    QCOMPARE(root.idList(), terminator());
    QCOMPARE(root.names(), QStringList{"/"});
    QCOMPARE(root.filePath(), QStringLiteral("/"));
    // The root has a path and a level name but no file name, and its parent is the empty value.
    // Code that climbs with parent() therefore ends at zero levels.
    QCOMPARE(root.fileName(), QString());
    QCOMPARE(root.displayPath(), QStringLiteral("/"));
    QCOMPARE(root.parent().levelCount(), 0);
    QCOMPARE(root, PathInfo::fromIdList(FS::rootPathId()));
}

void TestPathInfo::fromPathLevels()
{
    const QString file = m_base + QStringLiteral("/a/b/photo.jpg");
    const PathInfo info = PathInfo::fromPath(file);
    const QStringList parts = file.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // One level more than the path has parts, because the root counts: /x/a/b has three parts and
    // four levels.
    QCOMPARE(info.levelCount(), parts.size() + 1);
    QCOMPARE(info.names(), QStringList{"/"} + parts);
    QCOMPARE(info.filePath(), file);
    QCOMPARE(info.realPath(), file);
    QCOMPARE(info.fileName(), QStringLiteral("photo.jpg"));
    QCOMPARE(info.displayPath(), file);
    // A level holds only its own item, not the path down to it. idList() joins the levels when the
    // whole list is needed.
    QCOMPARE(info.ids().last(), ids({"photo.jpg"}));
    // Either form of the same path, and the id list, name the same item.
    QCOMPARE(PathInfo::fromPath(m_base + QStringLiteral("//a/./b/../b/photo.jpg/")), info);
    // The joined list is enough to build the same value again, which the saved form relies on.
    QCOMPARE(PathInfo::fromIdList(info.idList()), info);
    const PathInfo viaId = PathInfo::fromIdList(FS::pathIdFromPath(file));
    QCOMPARE(viaId.ids(), info.ids());
    QCOMPARE(viaId.names(), info.names());
    QCOMPARE(info.icon().isNull(), false);
}

// A path that is empty, relative or missing on disk gives the empty value. Tests must therefore
// create a folder before they call fromPath() on it.
void TestPathInfo::fromPathMissingOrRelative_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("a/b");
    QTest::newRow("missing") << QStringLiteral("/no/such/folder/here");
}

void TestPathInfo::fromPathMissingOrRelative()
{
    QFETCH(QString, path);
    QCOMPARE(PathInfo::fromPath(path).levelCount(), 0);
}

void TestPathInfo::parentAndUpToLevel()
{
    const PathInfo c = PathInfo::fromPath(m_base + QStringLiteral("/a/b/c"));
    const PathInfo b = PathInfo::fromPath(m_base + QStringLiteral("/a/b"));
    QCOMPARE(c.parent(), b);
    QCOMPARE(c.parent().names(), b.names());
    // The argument is the index of the last level to keep, not a count. The last index returns the
    // whole value, and a larger one is cut down to it.
    QCOMPARE(c.upToLevel(c.levelCount() - 1), c);
    QCOMPARE(c.upToLevel(c.levelCount() + 5), c);
    QCOMPARE(c.upToLevel(c.levelCount() - 2), b);
    // Index 0 keeps the root, so the result still has one level. Only an empty value stays empty.
    const PathInfo top = c.upToLevel(0);
    QCOMPARE(top.levelCount(), 1);
    QCOMPARE(top.filePath(), QStringLiteral("/"));
    QCOMPARE(PathInfo().upToLevel(3).levelCount(), 0);
}

void TestPathInfo::isChildOf()
{
    const PathInfo a = PathInfo::fromPath(m_base + QStringLiteral("/a"));
    const PathInfo b = PathInfo::fromPath(m_base + QStringLiteral("/a/b"));
    const PathInfo c = PathInfo::fromPath(m_base + QStringLiteral("/a/b/c"));
    const PathInfo other = PathInfo::fromPath(m_base);
    // With false only the direct parent counts; with true any folder further up does as well. An
    // item is never its own child.
    QVERIFY(b.isChildOf(a, false));
    QVERIFY(b.isChildOf(a, true));
    QVERIFY(!c.isChildOf(a, false));
    QVERIFY(c.isChildOf(a, true));
    QVERIFY(!a.isChildOf(a, false));
    QVERIFY(!a.isChildOf(a, true));
    QVERIFY(!a.isChildOf(b, true));
    QVERIFY(a.isChildOf(other, false));
    // Same depth under a different folder.
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("z/b")));
    const PathInfo zb = PathInfo::fromPath(m_base + QStringLiteral("/z/b"));
    // z/b has the same depth and the same last item as a/b. The answer can only be right if the
    // levels above the last one are compared too.
    QVERIFY(!zb.isChildOf(a, false));
}

void TestPathInfo::equality()
{
    const PathInfo b1 = PathInfo::fromPath(m_base + QStringLiteral("/a/b"));
    const PathInfo b2 = PathInfo::fromPath(m_base + QStringLiteral("/a/b/"));
    const PathInfo c = PathInfo::fromPath(m_base + QStringLiteral("/a/b/c"));
    QVERIFY(b1 == b2);
    QVERIFY(!(b1 != b2));
    QVERIFY(b1 != c);
    // Case matters on Linux.
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("a/B")));
    const PathInfo upper = PathInfo::fromPath(m_base + QStringLiteral("/a/B"));
    // Both have the same number of levels, so the difference must come from the letter case of the
    // last item.
    QCOMPARE(upper.levelCount(), b1.levelCount());
    QVERIFY(upper != b1);
}

void TestPathInfo::setLastId()
{
    PathInfo info = PathInfo::fromPath(m_base + QStringLiteral("/a/b"));
    // Replaces the last id and its name together. The new path is made from the ids alone; nothing
    // called "renamed" exists on disk.
    info.setLastId(ids({"renamed"}));
    QCOMPARE(info.names().last(), QStringLiteral("renamed"));
    QCOMPARE(info.filePath(), m_base + QStringLiteral("/a/renamed"));
    PathInfo none;
    // The empty value has no last level to replace, so it stays as it is.
    none.setLastId(ids({"x"}));
    QCOMPARE(none.levelCount(), 0);
}

void TestPathInfo::unsafeStoredItemsHaveNoPath_data()
{
    QTest::addColumn<QByteArray>("list");
    // As text this would be /tmp/.., which leads back out of tmp. An id must name one entry in the
    // folder above it and nothing else.
    QTest::newRow("dot-dot") << ids({"tmp", ".."});
    QTest::newRow("dot") << ids({"tmp", "."});
    // One item holding slashes would stand for several steps at once, again leading out of the
    // folder.
    QTest::newRow("slash inside") << ids({"tmp", "a/../../etc"});
    // The size is passed because the text would otherwise end at the zero byte.
    QTest::newRow("NUL inside") << ids({"tmp", QByteArray("a\0b", 3)});
    // An item of length 2 has a valid length but no text. Its name would be empty and the path
    // would point to the folder itself.
    QTest::newRow("empty item") << ids({"tmp", ""});
    // These two bytes cannot occur in UTF-8, so they give no name that could be turned back into
    // the same bytes.
    QTest::newRow("bad UTF-8") << ids({"tmp", "\xff\xfe"});
}

void TestPathInfo::unsafeStoredItemsHaveNoPath()
{
    QFETCH(QByteArray, list);
    const PathInfo info = PathInfo::fromIdList(list);
    // The lists are well formed, so the levels are still there: root, tmp and the bad item. Only
    // the path, the name and the facts are withheld.
    QCOMPARE(info.levelCount(), 3);
    QVERIFY(info.filePath().isEmpty());
    QCOMPARE(info.names().last(), QStringLiteral("<unknown>"));
    QCOMPARE(FS::itemInfo(list).kind, 0);
    PathId newId;
    // Without a path there is nothing to rename, so the call must report failure.
    QVERIFY(!info.rename(QStringLiteral("x"), &newId));
}

void TestPathInfo::singleFormRoundTrip()
{
    const PathInfo info = PathInfo::fromPath(m_base + QStringLiteral("/a/b/photo.jpg"));
    PathInfo back;
    // Starts with a text, so the check shows that a good blob clears the error and does not merely
    // leave it alone.
    QString error = QStringLiteral("unset");
    back.fromByteArray(info.toByteArray(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back, info);
    QCOMPARE(back.names(), info.names());

    // Reading replaces what the value held, also with a bad blob.
    back.fromByteArray(QByteArray("junk"), &error);
    // Nothing of the old value may survive a failed read, or a caller could go on working with the
    // wrong item.
    QCOMPARE(back.levelCount(), 0);
    QVERIFY(back.names().isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestPathInfo::listFormRoundTrip()
{
    // The root stands in the middle because its list is just a terminator. Reading must not take
    // that for the end of the entries.
    const QList<PathInfo> list{PathInfo::fromPath(m_base + QStringLiteral("/a/b/c")),
                               PathInfo::fromPath(QStringLiteral("/")),
                               PathInfo::fromPath(m_base + QStringLiteral("/a"))};
    QString error;
    const QList<PathInfo> back = PathInfo::listFromByteArray(PathInfo::listToByteArray(list), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back.size(), list.size());
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(back.at(i), list.at(i));
        QCOMPARE(back.at(i).filePath(), list.at(i).filePath());
    }
    // An empty list makes the round trip as well and comes back empty.
    QVERIFY(PathInfo::listFromByteArray(PathInfo::listToByteArray({})).isEmpty());
}

void TestPathInfo::singleFormLayout()
{
    const PathInfo info = PathInfo::fromPath(m_base + QStringLiteral("/a"));
    // The saved form is the magic number, version 0 and the count, followed by the joined id list.
    // Names are not saved; they are found again when reading. A change here would make stored
    // values unreadable.
    QCOMPARE(info.toByteArray(), blob(0xABCDEF, 0, 1, {info.idList()}));
    // Entries after the first are ignored.
    PathInfo back;
    back.fromByteArray(blob(0xABCDEF, 0, 2, {info.idList(), ids({"zzz"})}));
    QCOMPARE(back, info);
}

// Each row breaks one rule of the layout and leaves the rest intact, so a failure points to the
// missing check.
void TestPathInfo::badSingleBlobs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = ids({"tmp"});
    QTest::newRow("empty") << QByteArray();
    // The header has three numbers of 4 bytes each. Nine bytes end inside the count.
    QTest::newRow("short header") << blob(0xABCDEF, 0, 1, {}).left(9);
    QTest::newRow("wrong magic") << blob(0xABCDEE, 0, 1, {good});
    QTest::newRow("version 1") << blob(0xABCDEF, 1, 1, {good});
    QTest::newRow("count 0") << blob(0xABCDEF, 0, 0, {good});
    QTest::newRow("negative count") << blob(0xABCDEF, 0, -1, {good});
    // The count is checked even by the reader that needs only the first entry: one entry cannot
    // fill a million.
    QTest::newRow("count larger than the data") << blob(0xABCDEF, 0, 1000000, {good});
    QTest::newRow("no entry") << blob(0xABCDEF, 0, 1, {});
    // The entry announces 7 bytes, 5 for the item and 2 for the terminator, but only 5 follow.
    QTest::newRow("truncated entry") << blob(0xABCDEF, 0, 1, {good}).chopped(2);
    QByteArray absurd = blob(0xABCDEF, 0, 1, {});
    // The length claims almost 2 GB while 7 bytes follow, so it must not be taken at its word.
    absurd += QByteArray::fromHex("7ffffff0") + good;
    QTest::newRow("absurd length") << absurd;
    QByteArray nullEntry = blob(0xABCDEF, 0, 1, {});
    // This is how QDataStream writes a null byte array. It reads without a stream error, so the
    // entry itself has to be checked as well.
    nullEntry += QByteArray::fromHex("ffffffff");
    QTest::newRow("null entry") << nullEntry;
    QTest::newRow("unterminated list") << blob(0xABCDEF, 0, 1, {ids({"tmp"}, false)});
}

void TestPathInfo::badSingleBlobs()
{
    QFETCH(QByteArray, bytes);
    // Starts from a filled value, to show that a bad blob empties it.
    PathInfo info = PathInfo::fromPath(m_base);
    info.fromByteArray(bytes);
    QCOMPARE(info.levelCount(), 0);
    QVERIFY(info.ids().isEmpty());
    QVERIFY(info.names().isEmpty());
}

void TestPathInfo::badListBlobs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = ids({"tmp"});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong magic") << blob(0x00ABCDEF + 1, 0, 1, {good});
    QTest::newRow("version 1") << blob(0xABCDEF, 1, 1, {good});
    // A list is refused as a whole. The two readable entries are not returned, since a caller
    // could take them for the complete list.
    QTest::newRow("count larger than the data") << blob(0xABCDEF, 0, 3, {good, good});
    // No data of this size could hold so many entries, so the count must be held against the bytes
    // that are really there.
    QTest::newRow("huge count") << blob(0xABCDEF, 0, 0x7fffffff, {good});
    QTest::newRow("negative count") << blob(0xABCDEF, 0, -5, {good});
    QTest::newRow("truncated last entry") << blob(0xABCDEF, 0, 2, {good, good}).chopped(1);
    QByteArray absurd = blob(0xABCDEF, 0, 2, {good});
    // The first entry is good and the second has an impossible length. The good one must not be
    // returned on its own.
    absurd += QByteArray::fromHex("fffffff0") + good;
    QTest::newRow("absurd length") << absurd;
}

void TestPathInfo::badListBlobs()
{
    QFETCH(QByteArray, bytes);
    QString error;
    QVERIFY(PathInfo::listFromByteArray(bytes, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

void TestPathInfo::itemFacts()
{
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(base).mkdir(QStringLiteral("sub")));
    touch(base + QStringLiteral("/f.txt"));
    QVERIFY(QFile::link(base + QStringLiteral("/f.txt"), base + QStringLiteral("/link")));

    // Kind 1 is a folder, 2 a file and 4 a link; 0 means that nothing is known about the item.
    const FS::ItemInfo folder = FS::itemInfo(FS::pathIdFromPath(base + QStringLiteral("/sub")));
    QVERIFY(folder.valid);
    QCOMPARE(folder.kind, 1);
    QVERIFY(folder.deletable && folder.renamable && folder.movable);
    QVERIFY(!folder.reserved);
    const FS::ItemInfo file = FS::itemInfo(FS::pathIdFromPath(base + QStringLiteral("/f.txt")));
    QCOMPARE(file.kind, 2);
    QCOMPARE(FS::itemInfo(FS::pathIdFromPath(base + QStringLiteral("/link"))).kind, 4);

    // An id whose item went away: facts taken, no attributes.
    const PathId gone = FS::pathIdFromPath(base + QStringLiteral("/f.txt"));
    QVERIFY(QFile::remove(base + QStringLiteral("/f.txt")));
    const FS::ItemInfo missing = FS::itemInfo(gone);
    // The id is well formed, so the result is valid even though the item is gone. Callers must
    // look at the kind to learn whether there is anything there.
    QVERIFY(missing.valid);
    QCOMPARE(missing.kind, 0);
    QVERIFY(!missing.deletable);

    const FS::ItemInfo root = FS::itemInfo(FS::rootPathId());
    QCOMPARE(root.kind, 1);
    // The root is a normal folder by kind, but it can be neither deleted nor renamed.
    QVERIFY(!root.deletable && !root.renamable);

    // The attribute mapping itself.
    QCOMPARE(FS::ItemInfo::fromAttributes(0x10000000).kind, 1);
    // The two values differ only in 0x00010000. With that bit the item is a link, without it a
    // file.
    QCOMPARE(FS::ItemInfo::fromAttributes(0x40010000).kind, 4);
    QCOMPARE(FS::ItemInfo::fromAttributes(0x40000000).kind, 2);
    const FS::ItemInfo virtualItem = FS::ItemInfo::fromAttributes(0x02040030);
    // None of the bits that give a folder, file or link is set, so the kind is 0. The other flags
    // are still read.
    QCOMPARE(virtualItem.kind, 0);
    QVERIFY(virtualItem.removable && virtualItem.readOnly);
    QVERIFY(!virtualItem.deletable && !virtualItem.renamable && !virtualItem.movable);
}

void TestPathInfo::iteratorFilters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("kinds");

    // Sorted by name.
    QTest::newRow("folders") << 1 << QStringList{"dir"} << QList<int>{1};
    // The filter adds up 1 for folders, 2 for files and 4 for links. Kinds add up in the same way:
    // tofile is 4 + 2 = 6 and passes the file filter. A link to a folder has kind 5 but is not
    // listed under folders alone, as the row above shows.
    QTest::newRow("files") << 2 << QStringList{"file.jpg", "tofile"} << QList<int>{2, 6};
    QTest::newRow("links") << 4 << QStringList{"dangling", "todir", "tofile"} << QList<int>{4, 5, 6};
    QTest::newRow("files and links") << 6 << QStringList{"dangling", "file.jpg", "todir", "tofile"}
                                     << QList<int>{4, 2, 5, 6};
    // Even with all three bits set, the two entries whose names start with a dot are left out.
    QTest::newRow("everything") << 7 << QStringList{"dangling", "dir", "file.jpg", "todir", "tofile"}
                                << QList<int>{4, 1, 2, 5, 6};
    QTest::newRow("nothing") << 0 << QStringList() << QList<int>();
}

void TestPathInfo::iteratorFilters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, kinds);

    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(base).mkdir(QStringLiteral("dir")));
    QVERIFY(QDir(base).mkdir(QStringLiteral(".hiddendir")));
    touch(base + QStringLiteral("/file.jpg"));
    touch(base + QStringLiteral("/.hidden.jpg"));
    QVERIFY(QFile::link(base + QStringLiteral("/dir"), base + QStringLiteral("/todir")));
    QVERIFY(QFile::link(base + QStringLiteral("/file.jpg"), base + QStringLiteral("/tofile")));
    // The target does not exist, so the link has kind 4 without the bit for a folder or a file.
    QVERIFY(QFile::link(base + QStringLiteral("/nothing"), base + QStringLiteral("/dangling")));

    // The map sorts by name, so the test does not depend on the order in which the folder is
    // walked.
    QMap<QString, int> found;
    FS::PathIdIterator it(FS::pathIdFromPath(base), filter);
    while (it.next()) {
        QVERIFY(it.itemInfo().valid);
        found.insert(it.name(), it.itemInfo().kind);
    }
    // Asking again after the end must keep giving false and not start over.
    QVERIFY(!it.next());
    QCOMPARE(found.keys(), names);
    QCOMPARE(found.values(), kinds);
}

void TestPathInfo::iteratorLinkKinds()
{
    // A link to a folder is not a file.
    QTemporaryDir dir;
    const QString base = QDir(dir.path()).canonicalPath();
    QVERIFY(QDir(base).mkdir(QStringLiteral("dir")));
    QVERIFY(QFile::link(base + QStringLiteral("/dir"), base + QStringLiteral("/todir")));
    FS::PathIdIterator it(FS::pathIdFromPath(base), 2);
    QVERIFY(!it.next());
}

void TestPathInfo::iteratorStaleFolder()
{
    QTemporaryDir dir;
    const QString gone = QDir(dir.path()).canonicalPath() + QStringLiteral("/gone");
    QVERIFY(QDir().mkdir(gone));
    touch(gone + QStringLiteral("/x.jpg"));
    // The id must be taken before the folder is removed. The iterator then meets an id that is
    // well formed but leads nowhere, and has to end at once.
    const PathId id = FS::pathIdFromPath(gone);
    QVERIFY(QDir(gone).removeRecursively());
    FS::PathIdIterator stale(id, 7);
    QVERIFY(!stale.next());
    // A file is not a folder to walk.
    FS::PathIdIterator onFile(FS::pathIdFromPath(m_base + QStringLiteral("/a/b/photo.jpg")), 7);
    QVERIFY(!onFile.next());
    // A list without its terminator must not be cut down to a folder that happens to exist.
    FS::PathIdIterator malformed(ids({"tmp"}, false), 7);
    QVERIFY(!malformed.next());
}

void TestPathInfo::iteratorPathIds()
{
    const PathInfo folder = PathInfo::fromPath(m_base + QStringLiteral("/a/b"));
    FS::PathIdIterator it(folder.idList(), 2);
    QVERIFY(it.next());
    QCOMPARE(it.name(), QStringLiteral("photo.jpg"));
    // childId() holds just the item within its folder, while pathId() is the whole list from the
    // root, the same that pathIdFromPath() gives.
    QCOMPARE(it.childId(), ids({"photo.jpg"}));
    QCOMPARE(it.pathId(), FS::pathIdFromPath(m_base + QStringLiteral("/a/b/photo.jpg")));
    QVERIFY(!it.icon().isNull());
    QVERIFY(!it.next());

    // Walking the root lists top folders with whole ids of one item.
    const QString top = m_base.section(QLatin1Char('/'), 1, 1);
    FS::PathIdIterator root(FS::rootPathId(), 1);
    bool sawTmp = false;
    while (root.next()) {
        // Joining a child to the root must give one item and one slash, not an empty item in
        // front.
        QCOMPARE(FS::filePathOf(root.pathId()), QStringLiteral("/") + root.name());
        sawTmp = sawTmp || root.name() == top;
    }
    QVERIFY(sawTmp);
}

void TestPathInfo::comparator()
{
    // The comparator is tied to a folder and compares child ids, which hold just one item each.
    const FS::PathIdComparator cmp(FS::pathIdFromPath(m_base));
    QVERIFY(cmp.isSame(ids({"a"}), ids({"a"})));
    QVERIFY(!cmp.isSame(ids({"a"}), ids({"A"})));
    // The second id lacks its terminator. A malformed id equals nothing, even if its item reads
    // the same.
    QVERIFY(!cmp.isSame(ids({"a"}), ids({"a"}, false)));
    const FS::PathIdComparator unbound(FS::pathIdFromPath(m_base + QStringLiteral("/a/b/photo.jpg")));
    // The comparator was given a file, which has no children, so even two equal ids are not the
    // same item.
    QVERIFY(!unbound.isSame(ids({"a"}), ids({"a"})));
    // An empty id stands for the root here. The braces are needed, as round brackets would make
    // this line declare a function.
    const FS::PathIdComparator root{QByteArray()};
    QVERIFY(root.isSame(ids({"tmp"}), ids({"tmp"})));
}

void TestPathInfo::rootDir()
{
    FS::RootDir* root = FS::RootDir::instance();
    QVERIFY(root);
    QCOMPARE(FS::RootDir::instance(), root);
    // The one instance is owned by the application object and goes away with it, so it must not be
    // deleted by hand.
    QCOMPARE(root->parent(), QCoreApplication::instance());
    QVERIFY(!root->hasCustomRoots());
    QCOMPARE(FS::RootDir::addCustomRootPath(), QStringLiteral("/ADD-CUSTOM-ROOT"));
    QCOMPARE(root->rootOf(m_base).filePath(), QStringLiteral("/"));
    // Without custom roots the list has a single entry, the file system root.
    const QList<FS::RootItem> items = root->rootItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().id, FS::rootPathId());
    QCOMPARE(items.first().info.kind, 1);
    QCOMPARE(FS::displayNameOf(items.first().id), QStringLiteral("/"));
}

// Exists to send a PathInfo through a real signal. It needs the moc file included at the end,
// since the class is declared in this source file.
class PathInfoSender : public QObject {
    Q_OBJECT
signals:
    void sent(const FS::PathInfo& info);
};

void TestPathInfo::metaType()
{
    FS::RootDir::instance();
    // A queued connection copies its argument through the meta type system, so the type has to be
    // known there under its full name with the namespace.
    QVERIFY(QMetaType::type("FS::PathInfo") != QMetaType::UnknownType);
    PathInfoSender sender;
    PathInfo received;
    // Queued, so the call runs later from the event loop with a copy of the value, as it would
    // between threads.
    QObject::connect(&sender, &PathInfoSender::sent, this, [&](const FS::PathInfo& info) { received = info; },
                     Qt::QueuedConnection);
    const PathInfo info = PathInfo::fromPath(m_base + QStringLiteral("/a"));
    emit sender.sent(info);
    // The value has not arrived yet when emit returns. This runs the event loop until it does, or
    // until the time limit is reached.
    QTRY_COMPARE(received, info);
}

// Some tests ask for icons, so a full application object is created.
QTEST_MAIN(TestPathInfo)
#include "tst_pathinfo.moc"
