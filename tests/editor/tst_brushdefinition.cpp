// Brush files of the stamping brushes: the key=value reader, every key's value and range, and
// the brush list built from a brush folder's categories and sub-folders.
#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "editor/brush/BrushDefinition.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Creates the missing parent folders first, because tests write nested paths such as
// a/deeper/star-deep.ini and opening a file does not create folders. True means every byte was
// accepted, so empty text also succeeds (0 == 0). The QFile closes on return, so the content is on
// disk before a reader opens it.
bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Goes through a real file so that the reader and fromMap are tested together. The temporary
// folder is deleted on return, so the result must not depend on the file. A failed read gives a
// default-constructed definition.
BrushDefinition parse(const QByteArray& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    writeText(path, text);
    QVariantMap keys;
    if (!readBrushDefinition(path, keys))
        return BrushDefinition();
    return BrushDefinition::fromMap(keys);
}

// Keeps the order of the items, so comparing the result checks sorting as well as membership.
QStringList names(const CoImageListCategory& c)
{
    QStringList out;
    for (const CoImageListItem& item : c.items)
        out << item.name;
    return out;
}

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows of the slot
// with the same stem.
class TestBrushDefinition : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void unreadableLeavesTheMap();
    void keys_data();
    void keys();
    void jitterKeysPassThrough();
    void listEntry();
    void listOrder();
    void testFolderOnlyInTestingMode();
};

void TestBrushDefinition::lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("blanks trimmed") << QByteArray("  spacing   =   12  \n") << QVariantMap{{"spacing", "12"}};
    QTest::newRow("later wins") << QByteArray("mode=color\nmode=internal\n") << QVariantMap{{"mode", "internal"}};
    // Nothing stands before the "=", so there is no key and the line is dropped instead of being
    // stored under an empty key.
    QTest::newRow("starts with =") << QByteArray("=5\nspacing=3\n") << QVariantMap{{"spacing", "3"}};
    QTest::newRow("section header") << QByteArray("[brush]\nmode=color\n") << QVariantMap{{"mode", "color"}};
    // The third line shows that blanks before the comment sign do not turn a comment into a key.
    QTest::newRow("comments") << QByteArray("# spacing=1\n; mode=color\n  # x=y\nbrush-size=9\n")
                              << QVariantMap{{"brush-size", "9"}};
    QTest::newRow("no =") << QByteArray("spacing 12\n\n\n") << QVariantMap();
    // Only the first "=" separates, so the value keeps the later one: "a=b".
    QTest::newRow("value with =") << QByteArray("internal-name=a=b\n") << QVariantMap{{"internal-name", "a=b"}};
    // The key stays in the map with an empty value, and the carriage return of a Windows line end
    // does not become part of it.
    QTest::newRow("empty value") << QByteArray("mode=\r\n") << QVariantMap{{"mode", ""}};
    QTest::newRow("utf-8") << QByteArray("internal-name=\xc3\xa9t\xc3\xa9\n")
                           << QVariantMap{{"internal-name", QString::fromUtf8("\xc3\xa9t\xc3\xa9")}};
}

void TestBrushDefinition::lines()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariantMap, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.ini"));
    QVERIFY(writeText(path, text));
    QVariantMap keys;
    // Success means that the file could be read, not that it held keys: the "no =" row returns
    // true with an empty map.
    QVERIFY(readBrushDefinition(path, keys));
    QCOMPARE(keys, expected);
}

void TestBrushDefinition::unreadableLeavesTheMap()
{
    // Filled beforehand, so that a failed read that cleared or changed the map would show.
    QVariantMap keys{{"kept", "1"}};
    QVERIFY(!readBrushDefinition(QStringLiteral("/nonexistent/brush.ini"), keys));
    QVERIFY(!readBrushDefinition(QString(), keys));
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(keys, (QVariantMap{{"kept", "1"}}));
    // The defaults of an unreadable brush: an image brush with the user colour.
    const BrushDefinition d = BrushDefinition::fromMap(QVariantMap());
    QCOMPARE(d.mode, 1);
    QVERIFY(!d.hasSpacing);
    QVERIFY(!d.hasBrushSize);
    QCOMPARE(d.strengthMin, 1);
    QCOMPARE(d.strengthMax, 100);
    QCOMPARE(d.spaceMin, 0.01);
    QCOMPARE(d.spaceMax, 2.0);
    QCOMPARE(d.previewScale, 1.0);
    QCOMPARE(d.maskType, 0);
    QVERIFY(d.jitterParams.isEmpty());
}

void TestBrushDefinition::keys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // Spacing is held within 1 to 100: 0 rises to 1, 250 falls to 100, and text that is no number
    // ends at 1.
    QTest::newRow("spacing 0") << QByteArray("spacing=0") << "spacing" << QVariant(1);
    QTest::newRow("spacing 250") << QByteArray("spacing=250") << "spacing" << QVariant(100);
    QTest::newRow("spacing text") << QByteArray("spacing=wide") << "spacing" << QVariant(1);
    // The flag records that the key is present, whatever becomes of its value.
    QTest::newRow("spacing given") << QByteArray("spacing=0") << "hasSpacing" << QVariant(true);
    // Size is held within 0 to 60, so unlike spacing it may be 0.
    QTest::newRow("size -5") << QByteArray("brush-size=-5") << "brushSize" << QVariant(0);
    QTest::newRow("size 99") << QByteArray("brush-size=99") << "brushSize" << QVariant(60);
    QTest::newRow("size 20") << QByteArray("brush-size=20") << "brushSize" << QVariant(20);
    // One number is not a range, so both defaults stay instead of 40 replacing one end.
    QTest::newRow("strength single") << QByteArray("strength-range=40") << "strength" << QVariant("1,100");
    QTest::newRow("strength pair") << QByteArray("strength-range=20, 70") << "strength" << QVariant("20,70");
    QTest::newRow("strength no blank") << QByteArray("strength-range=20,70") << "strength" << QVariant("20,70");
    // Empty parts are skipped before the numbers are counted: ",,5,,9" leaves 5 and 9, a valid
    // pair.
    QTest::newRow("strength empties") << QByteArray("strength-range=,,5,,9") << "strength" << QVariant("5,9");
    // An unreadable number in a pair becomes 0, not the default 1, and is not raised to it.
    QTest::newRow("strength bad") << QByteArray("strength-range=x,70") << "strength" << QVariant("0,70");
    QTest::newRow("space pair") << QByteArray("space-range=0.5, 1.5") << "space" << QVariant("0.5,1.5");
    QTest::newRow("space single") << QByteArray("space-range=0.5") << "space" << QVariant("0.01,2");
    QTest::newRow("preview scale") << QByteArray("preview-scale=0.5") << "previewScale" << QVariant(0.5);
    QTest::newRow("mask pattern") << QByteArray("mask-type=pattern") << "maskType" << QVariant(1);
    QTest::newRow("mask fixed") << QByteArray("mask-type=fixed") << "maskType" << QVariant(2);
    QTest::newRow("mask other") << QByteArray("mask-type=tiled") << "maskType" << QVariant(0);
    QTest::newRow("mode color") << QByteArray("mode=color") << "mode" << QVariant(2);
    QTest::newRow("mode other") << QByteArray("mode=image") << "mode" << QVariant(1);
    QTest::newRow("mode internal") << QByteArray("mode=internal\ninternal-name=sprinkle2\ninternal-radius=1.5")
                                   << "internal" << QVariant("0 sprinkle2 1.5");
    // Without mode=internal the name is not taken over. The mode is then 1, the name empty and the
    // radius 0, hence the two blanks in "1  0".
    QTest::newRow("internal ignored") << QByteArray("internal-name=sprinkle2") << "internal" << QVariant("1  0");
}

void TestBrushDefinition::keys()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    const BrushDefinition d = parse(text + "\n");
    // Stays invalid for an unknown field name, or for a brush size whose flag is unset. Its text
    // is then empty, which no row expects, so a misspelled field fails.
    QVariant got;
    if (field == "spacing")
        got = d.spacing;
    else if (field == "hasSpacing")
        got = d.hasSpacing;
    else if (field == "brushSize")
        got = d.hasBrushSize ? QVariant(d.brushSize) : QVariant();
    else if (field == "strength")
        got = QStringLiteral("%1,%2").arg(d.strengthMin).arg(d.strengthMax);
    else if (field == "space")
        got = QStringLiteral("%1,%2").arg(d.spaceMin).arg(d.spaceMax);
    else if (field == "previewScale")
        got = d.previewScale;
    else if (field == "maskType")
        got = d.maskType;
    else if (field == "mode")
        got = d.mode;
    else if (field == "internal")
        got = QStringLiteral("%1 %2 %3")
                  .arg(d.mode)
                  .arg(d.internalParam.value("name").toString())
                  .arg(d.internalParam.value("radius").toDouble());
    // Compared as text, so one column can serve int, double, bool and string fields.
    QCOMPARE(got.toString(), value.toString());
}

void TestBrushDefinition::jitterKeysPassThrough()
{
    // "unknown" and "jitterish" must both be missing from the result: starting with "jitter" is
    // not enough without the hyphen.
    const BrushDefinition d =
        parse("jitter-angle=-30, 30\njitter-scale=-30,30\njitter-userhue=1\njitter-hue=-45, 10\n"
              "jitter-colortype=absolute\nunknown=1\njitterish=2\n");
    // Copied as text: the engine splits the stops at ", " itself.
    QCOMPARE(d.jitterParams,
             (QVariantMap{{"jitter-angle", "-30, 30"}, {"jitter-scale", "-30,30"}, {"jitter-userhue", "1"},
                          {"jitter-hue", "-45, 10"}, {"jitter-colortype", "absolute"}}));
    QVERIFY(d.usesUserHue());
    // The first stop of "-45, 10" comes back without its sign. With no jitter-hue key the result
    // is 0, as checked below.
    QCOMPARE(d.firstHue(), 45);
    QVERIFY(d.absoluteColour());
    // The key is present here, so its value decides, not its presence.
    const BrushDefinition plain = parse("jitter-userhue=0\n");
    QVERIFY(!plain.usesUserHue());
    QCOMPARE(plain.firstHue(), 0);
    QVERIFY(!plain.absoluteColour());
}

void TestBrushDefinition::listEntry()
{
    // The test creates no such file, so the entry needs only the path. Name and title change the
    // case, while filePath and defpath keep it because they must still lead to the file; defpath
    // only loses the ".ini".
    const CoImageListItem item = brushListItem(QStringLiteral("/lib/chalk/Chalk-Big-2.ini"));
    QCOMPARE(item.name, QStringLiteral("chalk-big-2"));
    QCOMPARE(item.title, QStringLiteral("Chalk big 2"));
    QCOMPARE(item.filePath, QStringLiteral("/lib/chalk/Chalk-Big-2.ini"));
    QCOMPARE(item.color, QColor(0xA5, 0xAC, 0xB2));
    QCOMPARE(item.data.toMap(), (QVariantMap{{"defpath", "/lib/chalk/Chalk-Big-2"}}));
}

void TestBrushDefinition::listOrder()
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/brushes");
    // The prefixes are separated once with a blank after the comma and once without; both forms
    // must match. "dot" belongs to two categories, and "nothing" matches no file.
    QVERIFY(writeText(root + "/category.ini",
                      "[one]\ntitle=One\nprefix=star, dot\n[two]\ntitle=Two\nprefix=leaf,dot\n[none]\ntitle=None\n"
                      "prefix=nothing\n"));
    for (const char* f : {"a/star-b.ini", "a/star.ini", "a/dot-z.ini", "b/Dot-a.ini", "b/leaf.ini", "b/rock.ini",
                          "a/star-a.ini", "test/star-test.ini", "a/deeper/star-deep.ini"})
        QVERIFY(writeText(root + "/" + f, "mode=color\n"));
    // Has a matching prefix but the wrong extension, so it must not be listed.
    QVERIFY(writeText(root + "/a/star-c.txt", ""));
    QVERIFY(writeText(root + "/star-top.ini", ""));

    const QList<CoImageListCategory> list = brushListCategories(root, false);
    // The category without brushes is kept with an empty item list, so its position still follows
    // category.ini.
    QCOMPARE(list.size(), 3);
    for (const CoImageListCategory& c : list)
        QVERIFY(c.name.isEmpty());
    // Prefix group after prefix group, each by name; a prefix of two categories lists in both;
    // "rock" has no prefix, nested and top-level files are not scanned.
    QCOMPARE(names(list.at(0)), (QStringList{"star", "star-a", "star-b", "dot-a", "dot-z"}));
    // Sorting runs across sub-folders: dot-a comes from b and dot-z from a.
    QCOMPARE(names(list.at(1)), (QStringList{"leaf", "dot-a", "dot-z"}));
    QVERIFY(list.at(2).items.isEmpty());
    // The name is lowercase for matching and sorting, but the path keeps the spelling on disk.
    QCOMPARE(list.at(1).items.at(1).filePath, root + "/b/Dot-a.ini");

    QVERIFY(brushListCategories(dir.path() + "/missing", false).isEmpty());
}

void TestBrushDefinition::testFolderOnlyInTestingMode()
{
    QTemporaryDir dir;
    // Repeats the resource path below the temporary folder, so that ":/res/brushes/draw" resolves
    // to these files.
    QVERIFY(writeText(dir.path() + "/res/brushes/draw/category.ini", "[a]\nprefix=star\n"));
    QVERIFY(writeText(dir.path() + "/res/brushes/draw/basic/star.ini", ""));
    QVERIFY(writeText(dir.path() + "/res/brushes/draw/test/star-test.ini", ""));
    // The library folder resolves through the external resource folder.
    setExternalResourcePath(dir.path());
    const QList<CoImageListCategory> normal = brushListCategories(QStringLiteral(":/res/brushes/draw"), false);
    const QList<CoImageListCategory> testing = brushListCategories(QStringLiteral(":/res/brushes/draw"), true);
    // The path is shared by the whole process. It is reset before the checks because a failing
    // QCOMPARE leaves the function at once and would skip a later reset.
    setExternalResourcePath(QString());
    QCOMPARE(normal.size(), 1);
    QCOMPARE(names(normal.at(0)), QStringList{"star"});
    QCOMPARE(names(testing.at(0)), (QStringList{"star", "star-test"}));
    // The entry carries the resolved path on disk, not the ":/" form that was passed in.
    QCOMPARE(testing.at(0).items.at(1).filePath, dir.path() + "/res/brushes/draw/test/star-test.ini");
}

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestBrushDefinition)
#include "tst_brushdefinition.moc"
