/*
 * Checks how category.ini is turned into a list of resource categories, from line syntax and
 * merging to folder filtering, bad bytes and large input. Most tests write the text into a
 * temporary folder and load it from there, while two parse a literal directly with a made-up base
 * path. Folder items come back joined to the base path, so expected values are built from the
 * folder in use.
 */
#include "common/pickers/ResourceCategory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString writeCategoryFile(const QTemporaryDir& dir, const QByteArray& text)
{
    QFile file(dir.filePath("category.ini"));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(text);
    return dir.path();
}

} // namespace

class TestResourceCategories : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void sameNameSectionsMerge();
    void emptyTitleKeepsTitleButNotProperty();
    void thumbnailScaleStays();
    void unsafeFolderItemsAreDropped_data();
    void unsafeFolderItemsAreDropped();
    void missingFileGivesNothing();
    void largeFileLoadsInLinearTime();
    void notUtf8LoadsWithoutLoss();
};

// Folders are given without their base, because the temporary folder is not known until the row
// runs; reads() puts it in front.
void TestResourceCategories::reads_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("firstFolders");
    QTest::addColumn<QStringList>("firstPrefixes");
    QTest::newRow("comments and blanks only") << QByteArray("# a\n\n; b\n   \n") << QStringList() << QStringList()
                                              << QStringList();
    QTest::newRow("two folders trimmed") << QByteArray("[Animals]\ntitle=Animals\nfolder=cat, dog\n")
                                         << QStringList{"Animals"} << QStringList{"/cat", "/dog"} << QStringList();
    // A missing closing bracket still names the section, and the empty item between the two commas
    // is skipped.
    QTest::newRow("open bracket names the section")
        << QByteArray("[Name\nprefix= a_ ,,b_\n") << QStringList{"Name"} << QStringList() << QStringList{"a_", "b_"};
    // A title alone does not keep a section: it needs a folder or a prefix.
    QTest::newRow("title only is dropped") << QByteArray("[Only]\ntitle=T\n") << QStringList() << QStringList()
                                           << QStringList();
    QTest::newRow("keys before any section ignored")
        << QByteArray("folder=x\n[A]\nfolder=y\n") << QStringList{"A"} << QStringList{"/y"} << QStringList();
    QTest::newRow("empty section name ignored")
        << QByteArray("[]\nfolder=x\n[B]\nprefix=p\n") << QStringList{"B"} << QStringList() << QStringList{"p"};
    // Neither line forms a key with a value, so the section stays empty and is dropped.
    QTest::newRow("line starting with = adds nothing")
        << QByteArray("[A]\n=folder\nfolder\n") << QStringList() << QStringList() << QStringList();
}

void TestResourceCategories::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, firstFolders);
    QFETCH(QStringList, firstPrefixes);
    QTemporaryDir dir;
    const QString base = writeCategoryFile(dir, text);
    const QList<ResourceCategory> list = loadResourceCategories(base);
    QStringList got;
    for (const ResourceCategory& c : list)
        got << c.name;
    QCOMPARE(got, names);
    // Contents are compared for the first category only; the names cover the whole list.
    if (!list.isEmpty()) {
        QStringList expected;
        for (const QString& f : firstFolders)
            expected << base + f;
        QCOMPARE(list.first().folders, expected);
        QCOMPARE(list.first().prefixes, firstPrefixes);
        QCOMPARE(list.first().basePath, base);
    }
}

// Sections of one name become one entry at the place of the first. Folders add up across them, but
// a property keeps its last raw text, hence three folders next to the property "bird". A line is
// split at its first equals sign, so "key = a = b" yields "a = b".
void TestResourceCategories::sameNameSectionsMerge()
{
    QTemporaryDir dir;
    const QString base = writeCategoryFile(
        dir, "[Animals]\ntitle=Animals\nfolder=cat, dog\nicon=paw\n[Plants]\nfolder=tree\n[Animals]\nfolder=bird\n"
             "key = a = b\n");
    const QList<ResourceCategory> list = loadResourceCategories(base);
    QCOMPARE(list.size(), 2);
    const ResourceCategory& a = list.at(0);
    QCOMPARE(a.name, QStringLiteral("Animals"));
    QCOMPARE(a.title, QStringLiteral("Animals"));
    QCOMPARE(a.folders, (QStringList{base + "/cat", base + "/dog", base + "/bird"}));
    QCOMPARE(a.properties.value("folder"), QStringLiteral("bird"));
    QCOMPARE(a.properties.value("icon"), QStringLiteral("paw"));
    QCOMPARE(a.properties.value("key"), QStringLiteral("a = b"));
    QCOMPARE(list.at(1).name, QStringLiteral("Plants"));
}

void TestResourceCategories::emptyTitleKeepsTitleButNotProperty()
{
    const QList<ResourceCategory> list =
        parseResourceCategories("[A]\ntitle=First\nfolder=a\n[A]\ntitle=\nfolder=b\n", "/base");
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).title, QStringLiteral("First"));
    // Needed as well as the next check, since value() gives an empty string for a missing key too.
    QVERIFY(list.at(0).properties.contains("title"));
    QCOMPARE(list.at(0).properties.value("title"), QString());
}

// This section name is kept without any folder or prefix, while the other one, with only a title,
// is dropped.
void TestResourceCategories::thumbnailScaleStays()
{
    const QList<ResourceCategory> list =
        parseResourceCategories("[ThumbnailScale]\nstar=1.5\n[Other]\ntitle=x\n", "/base");
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).name, QStringLiteral("ThumbnailScale"));
    QCOMPARE(list.at(0).properties.value("star"), QStringLiteral("1.5"));
    QVERIFY(list.at(0).folders.isEmpty());
}

void TestResourceCategories::unsafeFolderItemsAreDropped_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::newRow("parent step") << QByteArray("..");
    QTest::newRow("parent step inside") << QByteArray("a/../../etc");
    QTest::newRow("leading slash") << QByteArray("/etc");
    // The length is passed explicitly, because a plain literal would end at the NUL byte.
    QTest::newRow("embedded NUL") << QByteArray("a\0b", 3);
}

// The bad item sits between two good ones, so the test also shows that only this item goes, and
// that a subfolder with an inner slash is allowed.
void TestResourceCategories::unsafeFolderItemsAreDropped()
{
    QFETCH(QByteArray, item);
    QTemporaryDir dir;
    const QString base = writeCategoryFile(dir, "[A]\nfolder=good, " + item + " ,sub/deeper\n");
    const QList<ResourceCategory> list = loadResourceCategories(base);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).folders, (QStringList{base + "/good", base + "/sub/deeper"}));
}

// Covers both an existing folder without the file and a folder that does not exist.
void TestResourceCategories::missingFileGivesNothing()
{
    QTemporaryDir dir;
    QVERIFY(loadResourceCategories(dir.path()).isEmpty());
    QVERIFY(loadResourceCategories(dir.filePath("nope")).isEmpty());
}

void TestResourceCategories::largeFileLoadsInLinearTime()
{
    // 10 MB of distinct sections: a name lookup per section that walks the list would take
    // minutes here.
    QByteArray text;
    // The loop ends only after passing 10 MB, so a little room is kept for the last section.
    text.reserve(10 * 1024 * 1024 + 64);
    int n = 0;
    // With a six-digit number a section takes 25 bytes, which makes over 400,000 of them.
    while (text.size() < 10 * 1024 * 1024) {
        text += "[c" + QByteArray::number(n) + "]\nfolder=f" + QByteArray::number(n) + "\n";
        ++n;
    }
    QTemporaryDir dir;
    const QString base = writeCategoryFile(dir, text);
    QElapsedTimer timer;
    // Started after the file is written, so only loading is timed; the 60 second bound is wide
    // enough for slow machines.
    timer.start();
    const QList<ResourceCategory> list = loadResourceCategories(base);
    QCOMPARE(list.size(), n);
    QCOMPARE(list.last().folders, QStringList{base + "/f" + QString::number(n - 1)});
    QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
}

// The section name and folder hold bytes that are not valid UTF-8, yet the section still counts,
// which puts B second and C third.
void TestResourceCategories::notUtf8LoadsWithoutLoss()
{
    QTemporaryDir dir;
    QByteArray text("[\xff\xfe]\nfolder=\xc3\x28\n[B]\nprefix=\xe9t\xe9\n");
    // A 2 MB line without an equals sign adds nothing, but the section after it must still be
    // read.
    text += QByteArray(2 * 1024 * 1024, '\xff');
    text += "\n[C]\nfolder=c\n";
    const QString base = writeCategoryFile(dir, text);
    const QList<ResourceCategory> list = loadResourceCategories(base);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(1).name, QStringLiteral("B"));
    QCOMPARE(list.at(2).folders, QStringList{base + "/c"});
}

QTEST_MAIN(TestResourceCategories)
#include "tst_resourcecategories.moc"
