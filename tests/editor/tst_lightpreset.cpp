/*
 * Tests how lens flare preset files are read, laid out and composited onto photos, with Qt Test.
 * The usual path writes a small JSON preset and a grey bitmap into a shared temporary folder,
 * reads it back, renders it through a picture cache and checks single pixels against hand-worked
 * values. Other tests go below that path and drive the parsing helpers, the object state, the
 * element painter or the cache directly. The last group runs the lens flare and film workers and
 * the presets generated by the build, skipping those when they are absent. Tests share the
 * temporary folder and some process-wide settings, so one that changes such a setting has to be
 * written with its successors in mind.
 */
#include "TestSupport.h"
#include "KernelTestSupport.h"

#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterWorkerController.h"

#include "editor/render/LightControls.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightPresetList.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "editor/render/LightRenderCache.h"
#include "editor/render/LightSceneRenderer.h"
#include "imageworker/ThreadUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// Text that does not parse, or whose top level is not an object, comes back as an empty map
// without an error, so a typing slip in a test's JSON shows up later as missing keys.
QVariantMap jsonMap(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object().toVariantMap();
}

// True when the file opened and the write took the full byte count. The file closes as the
// function returns, so a reader called afterwards finds the bytes on disk.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The fill writes the raw pixel value into a premultiplied image, so a translucent colour must be
// handed over already premultiplied: no channel above its alpha, as in 0xc0402010. Opaque colours
// need no such care.
QImage solidImage(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A render request with the light point h and the axis centre c.
QVariantMap request(const QPointF& h, const QPointF& c, int seed = 7)
{
    // Both points are fractions of the photo's size, not pixels, and may lie outside 0 to 1. Tests
    // that need another edgeglare, a brightness, a path or a tint insert it into the returned map.
    return {{"seed", seed},
            {"scale", 100},
            {"aspectratio", 100},
            {"edgeglare", 100},
            {"pointparameters", QVariantMap{{"headerpos", h}, {"centerpos", c}}}};
}

// Reads the axis against a default preset, so the result depends on the photo size and the two
// points of the request alone, with no preset anchor angle set.
LightAxis axisFor(const QSize& size, const QVariantMap& parameters)
{
    LightAxis axis;
    axis.read(size, LightPreset(), parameters);
    return axis;
}

// Reads the red channel for the grey level, which is enough as long as photo and bitmap are
// neutral grey.
int grey(const QImage& image, int x, int y)
{
    return qRed(image.pixel(x, y));
}

} // namespace

// Qt Test runs the private slots one by one in the order they are declared, and a slot with a
// partner ending in _data runs once for each row of that table. The same object serves them all,
// so files written by one test are still there for the next; preset names should differ unless
// overwriting is wanted.
class TestLightPreset : public QObject {
    Q_OBJECT

private:
    // Holds the presets and images for the whole run; the folder is deleted with the test object.
    QTemporaryDir m_dir;

    // A preset in the temporary folder with a 21 x 21 solid bitmap "dot.png" of the grey level.
    QString writePreset(const QString& name, const QByteArray& json, int level = 100)
    {
        // The preset lands in a folder of its own name, as "place" gives place/place.len beside
        // place/dot.png. Using a name twice overwrites both files, but leaves anything else in
        // that folder, such as links, where it was.
        const QString folder = m_dir.filePath(name);
        QDir().mkpath(folder);
        solidImage(21, 21, qRgb(level, level, level)).save(folder + "/dot.png");
        const QString path = folder + "/" + name + ".len";
        writeFile(path, json);
        return path;
    }

    // Reads the preset file afresh on each call and looks for bitmaps in the folder the file lies
    // in. Without a cache argument a local one is used, so nothing carries over between two calls;
    // pass one to test reuse.
    QImage render(const QString& path, const QImage& photo, const QVariantMap& parameters,
                  LightRenderCache* cache = nullptr)
    {
        LightRenderCache own;
        return renderLightPreset(cache ? cache : &own, photo, QFileInfo(path).absolutePath(), readLightPreset(path),
                                 parameters);
    }

private slots:
    // Qt Test calls this slot before the others, and a failure here stops the run, so no test
    // works with a folder that could not be made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The kind selects how the next function builds the bad file, and is also part of its name, so
    // the rows do not meet on one path.
    void badFilesGiveAnEmptyPreset_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("top-level array") << "array";
        QTest::newRow("invalid JSON") << "invalid";
        QTest::newRow("nesting past the parser's limit") << "deep";
        QTest::newRow("100 MB file") << "huge";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing file") << "missing";
    }
    void badFilesGiveAnEmptyPreset()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath("bad-" + kind + ".len");
        // A preset that would read well by itself. Several rows wrap, cut or pad it, so that the
        // damage under test is the reason for the empty result and not a lack of objects.
        const QByteArray valid = "{\"objects\": [{\"file\": \"dot.png\"}]}";
        if (kind == "array") {
            QVERIFY(writeFile(path, "[" + valid + "]"));
        } else if (kind == "invalid") {
            QVERIFY(writeFile(path, "{\"objects\": [{\"file\": \"dot.png\"}"));
        } else if (kind == "deep") {
            // The brackets are balanced and the outer value is an object, so the nesting depth of
            // 5000 is what has to be refused.
            QVERIFY(writeFile(path, "{\"objects\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + "}"));
        } else if (kind == "huge") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file opens with a complete preset, then resize stretches it to 100 << 20 =
            // 104857600 bytes without the test having to write them. A reader that looked at the
            // start alone would find an object.
            file.write(valid + QByteArray(64, ' '));
            QVERIFY(file.resize(qint64(100) << 20));
            file.close();
        } else if (kind == "fifo") {
            // Opening a FIFO for reading normally waits until somebody opens it for writing, and
            // nobody does here. A reader that fails to turn it away before opening would show as a
            // hanging test rather than a failed one.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        // The "missing" kind matches no branch above, so for that row nothing exists at the path
        // when it is read.
        const LightPreset preset = readLightPreset(path);
        QVERIFY(preset.isEmpty());
        QVERIFY(readLightPresetControls(path).isEmpty());
        // Rendering it leaves the photo as it was.
        const QImage photo = solidImage(32, 32, qRgb(40, 50, 60));
        LightRenderCache cache;
        QCOMPARE(renderLightPreset(&cache, photo, m_dir.path(), preset, request({0.5, 0.5}, {0.5, 0.5})), photo);
    }

    // The stray 3 in the object list still counts, giving two objects: the list is kept as written
    // and entries that are no maps are dealt with when rendering, where they still use up a seed
    // slot.
    void validFileReadsItsSections()
    {
        const QString path = m_dir.filePath("good.len");
        QVERIFY(writeFile(path, "{\"objects\": [{\"file\": \"a.png\"}, 3], \"defines\": {\"d\": 1},"
            " \"controls\": [{\"name\": \"size\", \"control\": \"sliderbox\"}], \"anchorAngle\": 30, \"anchor-pos\": \"0.25,0.75\"}"));
        const LightPreset preset = readLightPreset(path);
        QCOMPARE(preset.objects.size(), 2);
        QCOMPARE(preset.controls.size(), 1);
        QVERIFY(preset.hasAnchorAngle);
        QCOMPARE(preset.anchorAngle, 30.0);
        // The anchor is asked for by thumbnail path: good-t.png leads to good.len. The thumbnail's
        // content is a single letter, so it need not be a readable image. With neither file
        // present the answer is (-1, -1), a point outside the photo that callers can tell from a
        // real anchor.
        QVERIFY(writeFile(m_dir.filePath("good-t.png"), "x"));
        QCOMPARE(readLightAnchorPos(m_dir.filePath("good-t.png")), QPointF(0.25, 0.75));
        QCOMPARE(readLightAnchorPos(m_dir.filePath("none-t.png")), QPointF(-1, -1));
    }

    // One centre written three ways. Text and a define give (0.5, 0.25), while a list written
    // directly in the object ends as (0, 0).
    void centreForms_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QPointF>("centre");
        QTest::newRow("text 0.5,0.25") << QByteArray("{\"center\": \"0.5,0.25\"}") << QPointF(0.5, 0.25);
        QTest::newRow("define holding a list") << QByteArray("{\"center\": \"#c\"}") << QPointF(0.5, 0.25);
        QTest::newRow("JSON list becomes two empty maps") << QByteArray("{\"center\": [0.5, 0.25]}") << QPointF(0, 0);
    }
    void centreForms()
    {
        QFETCH(QByteArray, object);
        QFETCH(QPointF, centre);
        const QVariantMap defines = jsonMap("{\"c\": [0.5, 0.25]}");
        // The object has to pass through the control step, even with no controls, because that
        // step is where a nested JSON list turns into empty maps. The defines do not pass through
        // it, so the list behind "#c" keeps its numbers.
        const QVariantMap prepared = applyLightControls(QJsonDocument::fromJson(object).object().toVariantMap(), {}, {});
        LightObjectState state;
        QVERIFY(state.read(prepared, defines, LightAxis()));
        QCOMPARE(state.centre, centre);
    }

    // The outcome hangs on the sorted key order of the map: angle, group, scale. When "group" is
    // reached its entries overwrite what came earlier, so angle goes from 5 to 9; scale comes
    // later and puts its own 2 over the group's 7. The unknown group name "missing" is passed
    // over, and the "group" key itself does not survive.
    void groupEntriesReplaceKeysSortedBeforeGroup()
    {
        const QVariantMap groups = jsonMap("{\"g\": {\"angle\": 9, \"scale\": 7}}");
        const QVariantMap out = expandGroups(jsonMap("{\"group\": \"g, missing\", \"angle\": 5, \"scale\": 2}"), groups);
        QCOMPARE(out.value("angle").toDouble(), 9.0);
        QCOMPARE(out.value("scale").toDouble(), 2.0);
        QVERIFY(!out.contains("group"));
    }

    // A reference is a percent sign, a control name and an optional plus or minus number. With
    // size at 3.0, "%size-1" gives 2.0 and "%size+1" gives 4.0. The last two rows expect an
    // invalid variant: one name is not declared, the other is declared with a kind that has no
    // type.
    void controlReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("size minus 1") << "%size-1" << QVariant(2.0);
        QTest::newRow("size plus 1") << "%size+1" << QVariant(4.0);
        QTest::newRow("bare size") << "%size" << QVariant(3.0);
        QTest::newRow("integer slider minus 2") << "%count-2" << QVariant(3);
        QTest::newRow("check box") << "%on" << QVariant(true);
        QTest::newRow("colour button value") << "%tone" << QVariant(QColor(255, 128, 0));
        QTest::newRow("undeclared name") << "%nosuch" << QVariant();
        QTest::newRow("kind value gives no type") << "%plain" << QVariant();
    }
    void controlReferences()
    {
        QFETCH(QString, reference);
        QFETCH(QVariant, expected);
        // The control's declaration decides the type of the result: "size" asks for real values,
        // while "count" names no value type and its result is expected as an integer, 5 - 2 = 3.
        // "plain" has a default and a current value, yet its reference resolves to nothing.
        const QVariantList controls = QJsonDocument::fromJson("["
            " {\"name\": \"size\", \"control\": \"sliderbox\", \"valuetype\": \"real\"},"
            " {\"name\": \"count\", \"control\": \"sliderbox\"},"
            " {\"name\": \"on\", \"control\": \"checkbox\"},"
            " {\"name\": \"tone\", \"control\": \"color\"},"
            " {\"name\": \"plain\", \"control\": \"value\", \"default\": 4}]").array().toVariantList();
        // The colour is stored as a packed ARGB number: 0xffff8000 is opaque with red 255, green
        // 128 and blue 0, the colour the row expects.
        const QVariantMap values{{"size", 3.0}, {"count", 5}, {"on", true}, {"tone", 0xffff8000u}, {"plain", 4}};
        const QVariantMap out = applyLightControls({{"attr", reference}, {"other", 1}}, controls, values);
        QCOMPARE(out.value("attr"), expected);
        QCOMPARE(out.value("other").toInt(), 1);
        // An object whose "view" is an untyped reference is hidden.
        if (!expected.isValid()) {
            // The invalid variant matters beyond its own attribute: used as "view" it makes read()
            // return false, which is how an object reports that it is not to be drawn.
            LightObjectState state;
            QVERIFY(!state.read(applyLightControls({{"view", reference}}, controls, values), {}, LightAxis()));
        }
    }

    // A reversed slider counts from the other end, so position 30 on a 0 to 100 scale means 70.
    // The path helper swaps .png for .ies, and a name that does not end in .png, such as "a.pn",
    // yields an empty string.
    void controlWidgetValues()
    {
        QCOMPARE(lightSliderValue(0, 100, 30, true), 70.0);
        QCOMPARE(lightSliderValue(0, 100, 30, false), 30.0);
        QCOMPARE(lightShapeIesPath("shapes/beam.png"), QString("shapes/beam.ies"));
        QCOMPARE(lightShapeIesPath("a.pn"), QString());
    }

    // Each value is read once as a number and once as text. Numbers become text with six decimals,
    // so 4 reads "4.000000", while a define that is already text keeps its form, "2.5". A list
    // gives its first entry, 7, as a number but "0.000000" as text.
    void defineReaders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("real");
        QTest::addColumn<QString>("text");
        QTest::newRow("define d holds text 2.5") << "#d" << 2.5 << "2.5";
        QTest::newRow("missing define") << "#missing" << 0.0 << "0.000000";
        QTest::newRow("define holds a number") << "#n" << 4.0 << "4.000000";
        QTest::newRow("define holds a list") << "#l" << 7.0 << "0.000000";
        QTest::newRow("plain text number") << " 1.5 " << 1.5 << " 1.5 ";
        QTest::newRow("text that is no number") << "abc" << 0.0 << "abc";
    }
    void defineReaders()
    {
        QFETCH(QString, value);
        QFETCH(double, real);
        QFETCH(QString, text);
        const QVariantMap defines = jsonMap("{\"d\": \"2.5\", \"n\": 4, \"l\": [7, 8]}");
        const QVariantMap map{{"k", value}};
        // The fallback 9 does not show up for "#missing", which reads as 0: a key that is present
        // but points nowhere is not the same as an absent key. Only the absent key further down
        // gets the 9.
        QCOMPARE(lightDefReal(map, defines, "k", 9), real);
        QCOMPARE(lightDefText(map, defines, "k", "x"), text);
        QCOMPARE(lightDefReal(map, defines, "absent", 9), 9.0);
        QVERIFY(lightDefList(map, defines, "absent").isEmpty());
        // The list reader treats an unresolved reference differently from the number reader: it
        // hands back the reference itself as a one-entry list. An absent key gives an empty list.
        QCOMPARE(lightDefList({{"k", "#missing"}}, defines, "k"), QVariantList{"#missing"});
        // A colour needs three numbers; blanks around them do no harm. With two numbers the reader
        // gives up and returns the fallback white.
        QCOMPARE(lightDefColor({{"k", "#c"}}, {{"c", "10, 20,30"}}, "k", Qt::white), QColor(10, 20, 30));
        QCOMPARE(lightDefColor({{"k", "10,20"}}, {}, "k", Qt::white), QColor(Qt::white));
    }

    // The copy count is cut towards zero, so 2.9 gives 2, and held between 0 and MaxLightCopies.
    // The upper bound keeps a preset that asks for 1e12 copies from claiming memory for them.
    void copies_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<int>("copies");
        QTest::newRow("2.9 gives two") << QVariant(2.9) << 2;
        QTest::newRow("0 gives none") << QVariant(0) << 0;
        QTest::newRow("negative gives none") << QVariant(-3) << 0;
        QTest::newRow("text 4") << QVariant("4") << 4;
        QTest::newRow("a huge number is bounded") << QVariant(1e12) << MaxLightCopies;
    }
    void copies()
    {
        QFETCH(QVariant, number);
        QFETCH(int, copies);
        LightObjectState state;
        QVERIFY(state.read({{"number", number}}, {}, LightAxis()));
        QCOMPARE(state.number, copies);
        // Seeding makes one table entry per copy. The table is tested as a pointer first, because
        // with no copies there may be no table, which counts as size 0.
        state.seedCopies(1, 0);
        QCOMPARE(state.randomTable ? state.randomTable->size() : 0, copies);
    }

    // In pixels the light point is (800, 200) and the centre (500, 250), so the axis runs (300,
    // -50) from the centre. A pos factor scales that vector: 0.5 gives (500 + 150, 250 - 25) =
    // (650, 225), and -1 gives (200, 300). Separate factors of 0 for x and 1 for y give (500,
    // 200).
    void positionOnTheAxis_data()
    {
        QTest::addColumn<QVariant>("pos");
        QTest::addColumn<QVariant>("fixedpos");
        QTest::addColumn<QPointF>("expected");
        // Photo 1000 x 500, light point (0.8, 0.4), axis centre (0.5, 0.5).
        QTest::newRow("default sits on the light point") << QVariant() << QVariant() << QPointF(800, 200);
        QTest::newRow("pos 0 sits on the axis centre") << QVariant("0") << QVariant() << QPointF(500, 250);
        QTest::newRow("pos -1 mirrors through the centre") << QVariant("-1") << QVariant() << QPointF(200, 300);
        QTest::newRow("pos 0.5 halfway") << QVariant(0.5) << QVariant() << QPointF(650, 225);
        QTest::newRow("x factor 0 keeps y") << QVariant("1,0,1") << QVariant() << QPointF(500, 200);
        QTest::newRow("fixedpos 0,0 on the centre") << QVariant() << QVariant("0,0") << QPointF(500, 250);
        // A fixedpos is measured from the centre and ignores the light point. Here 0.2 of the half
        // width, 100 pixels, goes to the left and 0.4 of the half height, also 100 pixels, goes
        // up: (500 - 100, 250 - 100) = (400, 150).
        QTest::newRow("fixedpos 0.2,0.4") << QVariant() << QVariant("0.2,0.4") << QPointF(400, 150);
    }
    void positionOnTheAxis()
    {
        QFETCH(QVariant, pos);
        QFETCH(QVariant, fixedpos);
        QFETCH(QPointF, expected);
        const QSize size(1000, 500);
        const QVariantMap parameters = request({0.8, 0.4}, {0.5, 0.5});
        QVariantMap map{{"file", "dot.png"}};
        // An invalid variant leaves the key out of the map altogether, so the first row tests the
        // default for a missing pos rather than the reading of an empty one.
        if (pos.isValid())
            map.insert("pos", pos);
        if (fixedpos.isValid())
            map.insert("fixedpos", fixedpos);
        LightObjectState state;
        QVERIFY(state.read(map, {}, axisFor(size, parameters)));
        const QPointF p = state.position(size, parameters, "fix");
        // Compared with a small tolerance, as the fractions 0.8 and 0.4 have no exact binary form.
        // The message carries the computed point, which a bare QVERIFY would hide.
        QVERIFY2(qAbs(p.x() - expected.x()) < 1e-9 && qAbs(p.y() - expected.y()) < 1e-9,
                 qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    }

    void axisLengthAndEdgeDistance()
    {
        const QSize size(1000, 500);
        // Half a diagonal away: ratio 1.
        LightAxis axis = axisFor(size, request({1.0, 1.0}, {0.5, 0.5}));
        // From (0.5, 0.5) to (1, 1) is (500, 250) pixels, exactly half the photo's diagonal, hence
        // 1. The light point lies in the corner, so its distance to the edge is 0.
        QCOMPARE(axis.axisLengthRatio, 1.0);
        QCOMPARE(axis.edgeDistance, 0.0);
        axis = axisFor(size, request({0.5, 0.5}, {0.5, 0.5}));
        QCOMPARE(axis.axisLengthRatio, 0.0);
        axis = axisFor(size, request({-0.1, 0.5}, {0.5, 0.5}));
        // The edge distance is signed: a light point at x = -0.1 is 0.1 outside the photo and
        // reads -0.1. Inside, the nearest edge counts: at (0.5, 0.8) that is the bottom, 1 - 0.8 =
        // 0.2.
        QVERIFY(qAbs(axis.edgeDistance + 0.1) < 1e-12);
        axis = axisFor(size, request({0.5, 0.8}, {0.5, 0.5}));
        QVERIFY(qAbs(axis.edgeDistance - 0.2) < 1e-12);
    }

    // The curve text "0,1,1,0" falls in a straight line from 1 at the centre to 0 at a distance of
    // 1, so 0.25 gives 0.75. Past its end it holds the last value, 0, instead of running into the
    // negative.
    void aniCurves_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        QTest::newRow("at the centre") << 0.0 << 1.0;
        QTest::newRow("a quarter") << 0.25 << 0.75;
        QTest::newRow("half a diagonal") << 1.0 << 0.0;
        QTest::newRow("beyond") << 2.0 << 0.0;
        QTest::newRow("negative read at its absolute value") << -0.25 << 0.75;
    }
    void aniCurves()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        QCOMPARE(lightAniValue({{"opacity-ani", "0,1,1,0"}}, {}, "opacity-ani", x, 5), expected);
        // A text with too few numbers to form a curve is not an error; the fallback, 5 here, is
        // returned whatever x is.
        QCOMPARE(lightAniValue({{"opacity-ani", "0"}}, {}, "opacity-ani", x, 5), 5.0);
    }

    // Five steps from 2 to 6 lie (6 - 2) / (5 - 1) = 1 apart, so both ends can be drawn and
    // nothing between the steps can. With 400 draws a missing value would be most unlikely, and
    // the fixed seed makes the outcome the same on each run.
    void rangeWithFiveSteps()
    {
        LightRange range;
        readLightRange({{"r", "2,6,left,0,5"}}, {}, "r", &range);
        QVERIFY(range.enabled);
        QCOMPARE(range.steps, 5);
        LightRandom random;
        random.seed(3);
        QSet<double> seen;
        // The second argument is what a disabled range would return. Choosing -1, which is not one
        // of the steps, makes a fallback stand out in the set.
        for (int i = 0; i < 400; ++i)
            seen.insert(range.sample(0.5, -1, &random));
        QCOMPARE(seen, (QSet<double>{2, 3, 4, 5, 6}));
    }

    // A single number is not a range, so sample() returns the value it was given. It must also
    // leave the generator alone: a draw made here would shift the random numbers of whatever is
    // sampled next, and presets would look different under the same seed.
    void shortRangeIsDisabledAndDrawsNothing()
    {
        LightRange range;
        readLightRange({{"r", "5"}}, {}, "r", &range);
        QVERIFY(!range.enabled);
        LightRandom a, b;
        a.seed(11), b.seed(11);
        QCOMPARE(range.sample(0.5, 42, &a), 42.0);
        // Both generators started from seed 11 and only the first went through sample(), so equal
        // next values prove that nothing was drawn.
        QCOMPARE(a.next(), b.next());
    }

    // With a feather of 0.2 the fade covers the outer fifth of the radius, 40 to 50 pixels from
    // the middle. (80, 50) is 30 away and stays opaque, (95, 50) is 45 away and halfway down at
    // about 127, and (2, 2) is some 68 away and fully cut.
    void featherFadesTheOuterFifth_data()
    {
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<int>("alpha");
        // Layer 100 x 100, clip 1 x 1: the ellipse is the circle of radius 50 about (50, 50).
        QTest::newRow("centre untouched") << QPoint(50, 50) << 255;
        QTest::newRow("inside the inner four fifths") << QPoint(80, 50) << 255;
        QTest::newRow("halfway through the fade") << QPoint(95, 50) << 127;
        QTest::newRow("corner outside the ellipse") << QPoint(2, 2) << 0;
    }
    void featherFadesTheOuterFifth()
    {
        QFETCH(QPoint, pixel);
        QFETCH(int, alpha);
        LightObjectState state;
        QVERIFY(state.read({{"clip", "1,1,0.2,rect"}}, {}, LightAxis()));
        // A clip with a feather is not hard: it is applied by lowering alpha in the layer rather
        // than by a clip region.
        QVERIFY(!state.hardClip());
        QCOMPARE(state.featherValue(), 0.2);
        // The layer is in a format that is not premultiplied, so the red channel can stay at 200
        // while alpha falls. In a premultiplied image the fade would have to darken the colours
        // too.
        QImage layer(100, 100, QImage::Format_ARGB32);
        layer.fill(qRgba(200, 200, 200, 255));
        state.featherLayer(&layer);
        QVERIFY(qAbs(qAlpha(layer.pixel(pixel)) - alpha) <= 1);
        QCOMPARE(qRed(layer.pixel(pixel)), 200);
    }

    // Two numbers and no feather make a hard clip, centred in the layer. On 100 x 60, half of each
    // side is 50 x 30, leaving (100 - 50) / 2 = 25 at the left and (60 - 30) / 2 = 15 at the top.
    void hardClipRegion()
    {
        LightObjectState state;
        QVERIFY(state.read({{"clip", "0.5,0.5"}}, {}, LightAxis()));
        QVERIFY(state.hardClip());
        QCOMPARE(state.clipRegion(QSize(100, 60)), QRegion(25, 15, 50, 30));
    }

    // Expected sides follow from base times size, with size held between 0.1 and 3. A glow starts
    // from 960: 960 x 3 = 2880 and 960 x 0.1 = 96. A sparkle adds its factor 1.2, so at size 3 it
    // takes 960 x 1.2 x 3 = 3456. With scaletype "scale" the photo sets the base: 1920 x 3000
    // gives 1920, its shorter side.
    void elementSizes_data()
    {
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("canvas");
        QTest::newRow("size 5 is treated as 3") << QByteArray("{\"type\": \"glow\", \"size\": 5}") << QSize(2000, 2000)
                                                << QSize(2880, 2880);
        QTest::newRow("size 0 is treated as 0.1") << QByteArray("{\"type\": \"glow\", \"size\": 0}") << QSize(500, 500)
                                                  << QSize(96, 96);
        QTest::newRow("sparkle canvas 1.2 times its base") << QByteArray("{\"type\": \"sparkle\"}") << QSize(500, 500)
                                                           << QSize(1152, 1152);
        QTest::newRow("singlepoly base 320") << QByteArray("{\"type\": \"singlepoly\"}") << QSize(500, 500)
                                             << QSize(320, 320);
        QTest::newRow("scaled by the photo") << QByteArray("{\"type\": \"glow\", \"scaletype\": \"scale\"}")
                                             << QSize(1920, 3000) << QSize(1920, 1920);
        QTest::newRow("a small photo does not bound the canvas")
            << QByteArray("{\"type\": \"sparkle\", \"length\": 1000}") << QSize(100, 100) << QSize(16384, 16384);
        QTest::newRow("size 3 on 800 x 600 at its full size")
            << QByteArray("{\"type\": \"sparkle\", \"size\": 3}") << QSize(800, 600) << QSize(3456, 3456);
        // Taken literally this would be 30000 x 3 = 90000 pixels a side; the limit holds it at
        // 16384, as it does for the long sparkle on the small photo.
        QTest::newRow("never past 16384") << QByteArray("{\"type\": \"glow\", \"scaletype\": \"scale\", \"size\": 3}")
                                          << QSize(30000, 30000) << QSize(16384, 16384);
    }
    void elementSizes()
    {
        QFETCH(QByteArray, element);
        QFETCH(QSize, photo);
        QFETCH(QSize, canvas);
        const QVariantMap map = QJsonDocument::fromJson(element).object().toVariantMap();
        // Three steps feed each other: the base size comes from the element and the photo, the
        // side limit from the photo, and the canvas size from both together with the element's own
        // map.
        QCOMPARE(lightElementCanvasSize(map, lightElementBaseSize(map, photo), lightCanvasSideLimit(photo)), canvas);
    }

    // An unknown type still gets a canvas of its proper size, 960 x 0.1 = 96, filled with opaque
    // black, which adds nothing to a photo. As it has no lit pixel, opaqueBounds() falls back to
    // the whole picture instead of an empty rectangle.
    void elementWithoutPainterIsBlack()
    {
        const QImage picture = renderLightElement({{"type", "nosuch"}, {"size", 0.1}}, QSize(100, 100));
        QCOMPARE(picture.size(), QSize(96, 96));
        QCOMPARE(picture.pixel(48, 48), 0xff000000u);
        QCOMPARE(opaqueBounds(picture), picture.rect());
    }

    // The bounds scans (eight pixels a step) against a plain scan: widths about the step, lit
    // pixels at either end of a row or at one column, transparent and opaque black grounds.
    void boundsFindTheLitPixels()
    {
        // The slow reference: it unites a one-pixel rectangle for each pixel that is not empty, so
        // a picture without any gives a null rectangle.
        const auto plain = [](const QImage& image, const std::function<bool(QRgb)>& empty) {
            QRect r;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (!empty(image.pixel(x, y)))
                        r |= QRect(x, y, 1, 1);
            return r;
        };
        // The widths lie below, on and just past multiples of eight, so both the eight-pixel steps
        // and the leftover pixels at a row's end get their turn, even with no full step at all.
        for (int width : {1, 7, 8, 9, 16, 17, 40})
            for (int pattern = 0; pattern < 5; ++pattern) {
                QImage image(width, 6, QImage::Format_ARGB32_Premultiplied);
                // Odd patterns start transparent and even ones opaque black. Both count as unlit
                // for opaqueBounds(), whereas boundsUnlike() takes one exact value as ground,
                // which is why pattern 1 puts a black pixel on the transparent ground: the two
                // scans must disagree about it.
                image.fill(pattern % 2 ? 0u : 0xff000000u);
                if (pattern == 1) // the other ground beside the first
                    image.setPixel(width / 2, 1, 0xff000000u);
                if (pattern >= 1)
                    image.setPixel(width - 1, 2, 0x80402010u);
                if (pattern >= 2)
                    image.setPixel(0, 4, 0xff010000u);
                // A nearly transparent pixel in each row of one column: alpha 1 is still lit, and
                // the bounds must reach the first and the last row.
                if (pattern == 4)
                    for (int y = 0; y < 6; ++y)
                        image.setPixel(width * 2 / 3, y, 0x01010101u);
                const QRect lit = plain(image, [](QRgb p) { return qAlpha(p) == 0 || p == 0xff000000u; });
                const QString name = QString("width %1, pattern %2").arg(width).arg(pattern);
                QVERIFY2(opaqueBounds(image) == (lit.isEmpty() ? image.rect() : lit), qPrintable(name));
                // The ground is read back from the image, since it is not always the fill colour:
                // at width 1 the column of pattern 4 also covers (0, 0). The image is then uniform
                // in that colour and both scans must find nothing.
                const QRgb ground = image.pixel(0, 0);
                QVERIFY2(boundsUnlike(image, ground) == plain(image, [ground](QRgb p) { return p == ground; }),
                         qPrintable(name));
            }
    }

    // In pixels the light point is (720, 240), the centre (480, 480) and the mirrored point (240,
    // 720). Where a copy lies the grey is 20 + 100 = 120. A bitmap of 21 pixels reaches 10 to each
    // side, so (740, 240) is already clear of the first copy, and (600, 360) lies between two of
    // them.
    void copiesLandOnTheirPositions()
    {
        // Photo 960 x 960: bitmaps keep their size. Light point (0.75, 0.25), centre (0.5, 0.5).
        const QString path = writePreset("place", "{\"objects\": ["
            " {\"file\": \"dot.png\"}, {\"file\": \"dot.png\", \"pos\": \"0\"}, {\"file\": \"dot.png\", \"pos\": \"-1\"}]}");
        const QImage out = render(path, solidImage(960, 960, qRgb(20, 20, 20)), request({0.75, 0.25}, {0.5, 0.5}));
        QCOMPARE(grey(out, 720, 240), 120);
        QCOMPARE(grey(out, 480, 480), 120);
        QCOMPARE(grey(out, 240, 720), 120);
        QCOMPARE(grey(out, 600, 360), 20);
        QCOMPARE(grey(out, 740, 240), 20);
    }

    // The copies are composited over the photo in row strips on several threads: clipped,
    // blended, scaled and rotated copies land on the pixels one painter gives them.
    void stripsCompositeAsOnePainter_data()
    {
        // The rows are meant to cross strip borders: large scales make copies that span many rows,
        // and clips, feathers, rotation and blend modes each have their own way of going wrong
        // where one strip ends and the next begins.
        QTest::addColumn<QByteArray>("objects");
        QTest::newRow("copies along the axis")
            << QByteArray("{\"file\": \"dot.png\", \"number\": 5, \"scale\": 9.3, \"pos-range\": \"-1,1\", \"opacity\": 0.6}");
        QTest::newRow("ellipse clip") << QByteArray("{\"file\": \"dot.png\", \"pos\": \"0.3\", \"scale\": 20, \"clip\": \"0.6,0.5,0.3,ellipse\"}");
        QTest::newRow("rectangle clip, screen")
            << QByteArray("{\"file\": \"dot.png\", \"pos\": \"-0.4\", \"scale\": 14, \"clip\": \"0.7,0.4\", \"blend\": \"screen\"}");
        QTest::newRow("rotated, multiply")
            << QByteArray("{\"file\": \"dot.png\", \"pos\": \"0.8\", \"scale\": 11, \"rotate\": 30, \"blend\": \"multiply\"}");
        QTest::newRow("all at once")
            << QByteArray("{\"file\": \"dot.png\", \"number\": 3, \"scale\": 7, \"pos-range\": \"-1,1\"},"
                          " {\"file\": \"dot.png\", \"pos\": \"0.3\", \"scale\": 20, \"clip\": \"0.6,0.5,0.3,ellipse\"},"
                          " {\"file\": \"dot.png\", \"pos\": \"0.2\", \"scale\": 16, \"clip\": \"0.8,0.8,0.25,rect\"}");
    }
    void stripsCompositeAsOnePainter()
    {
        QFETCH(QByteArray, objects);
        // The row's name becomes part of the folder name, so blanks and commas are taken out and
        // each row keeps its own preset.
        const QString path = writePreset(QString("strips%1").arg(QTest::currentDataTag()).remove(' ').remove(','),
                                         "{\"objects\": [" + objects + "]}", 150);
        QImage photo = solidImage(900, 700, qRgb(30, 60, 90));
        // Every seventh column gets a colour that changes with x and y. On a plain photo a strip
        // shifted by some rows could pass unnoticed; here it changes pixels.
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); x += 7)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, 200));
        const QVariantMap parameters = request({0.7, 0.3}, {0.45, 0.55});
        ThreadUtil::setImageWorkerThreadCount(1);
        const QImage one = render(path, photo, parameters);
        ThreadUtil::setImageWorkerThreadCount(6);
        const QImage many = render(path, photo, parameters);
        // The thread count is process-wide. It goes back to 0 before the checks, since a failing
        // check leaves the function at once and would keep six threads set for the tests that
        // follow.
        ThreadUtil::setImageWorkerThreadCount(0);
        // Without this, two renders that both drew nothing would compare equal and the test would
        // prove nothing.
        QVERIFY(one != photo);
        QCOMPARE(many, one);
    }

    // The bitmap's level is 100. Adding gives 60 + 100 = 160, three copies 10 + 300, held at 255,
    // and 2.9 copies count as two, 10 + 200 = 210. Multiply gives 102 x 100 / 255 = 40.
    void blendModes_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<int>("edgeglare");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("photo");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty blend adds") << QByteArray("{\"file\": \"dot.png\"}") << 100 << 0 << 60 << 160;
        QTest::newRow("three copies add three times") << QByteArray("{\"file\": \"dot.png\", \"number\": 3}") << 100 << 0
                                                      << 10 << 255;
        QTest::newRow("two point nine copies add twice") << QByteArray("{\"file\": \"dot.png\", \"number\": 2.9}") << 100
                                                         << 0 << 10 << 210;
        QTest::newRow("blend multiply") << QByteArray("{\"file\": \"dot.png\", \"blend\": \"multiply\"}") << 100 << 0 << 102
                                        << 40;
        QTest::newRow("reflect with edgeglare 50 halves")
            << QByteArray("{\"file\": \"dot.png\", \"coordinate\": \"reflect\", \"edgeglare\": true}") << 50 << 0 << 0 << 50;
        QTest::newRow("reflect with edgeglare 100 is unchanged")
            << QByteArray("{\"file\": \"dot.png\", \"coordinate\": \"reflect\", \"edgeglare\": true}") << 100 << 0 << 0 << 100;
        QTest::newRow("no reflect ignores edgeglare") << QByteArray("{\"file\": \"dot.png\", \"edgeglare\": true}") << 50
                                                      << 0 << 0 << 100;
        // The request's 20 percent and the object's 0.1 are added: 1 + 0.2 + 0.1 = 1.3, so 100
        // becomes 130. Multiplying 1.2 by 1.1 would give 132, which the tolerance of 1 rejects.
        QTest::newRow("brightness 20 and 0.1 scale by 1.3")
            << QByteArray("{\"file\": \"dot.png\", \"brightness\": 0.1}") << 100 << 20 << 0 << 130;
        QTest::newRow("reflect is not brightened")
            << QByteArray("{\"file\": \"dot.png\", \"brightness\": 0.1, \"coordinate\": \"reflect\"}") << 100 << 20 << 0 << 100;
        QTest::newRow("opacity 0.5") << QByteArray("{\"file\": \"dot.png\", \"opacity\": 0.5}") << 100 << 0 << 0 << 50;
    }
    void blendModes()
    {
        QFETCH(QByteArray, object);
        QFETCH(int, edgeglare);
        QFETCH(int, brightness);
        QFETCH(int, photo);
        QFETCH(int, expected);
        const QString path = writePreset(QString("blend%1").arg(QTest::currentDataTag()).remove(' '),
                                         "{\"objects\": [" + object + "]}");
        QVariantMap parameters = request({0.5, 0.5}, {0.5, 0.5});
        // Replaces the 100 that request() put in, so each row sets its own edgeglare; brightness
        // is not in the request and is new here.
        parameters.insert("edgeglare", edgeglare);
        parameters.insert("brightness", brightness);
        const QImage out = render(path, solidImage(960, 960, qRgb(photo, photo, photo)), parameters);
        // One level of tolerance covers rounding in the blend. The second pixel, far from the copy
        // at (480, 480), must match exactly, so a blend mode that touches the photo outside the
        // copy is caught.
        QVERIFY2(qAbs(grey(out, 480, 480) - expected) <= 1, qPrintable(QString::number(grey(out, 480, 480))));
        QCOMPARE(grey(out, 100, 100), photo);
    }

    // Random positions depend on the object's seed slot. A hidden object takes none, so the spread
    // copy stays where it is without it; an entry that is no map takes one, and the copy moves.
    // Changing either rule would alter how existing presets look under a given seed.
    void hiddenAndNonMapObjectsAndSeedSlots()
    {
        // A spread object: where its copy lands depends on the seed slot it gets.
        const QByteArray spread = "{\"file\": \"dot.png\", \"posx-range\": \"-1,1\", \"posy-range\": \"-1,1\"}";
        const QImage photo = solidImage(960, 960, qRgb(0, 0, 0));
        const QVariantMap parameters = request({0.75, 0.75}, {0.5, 0.5}, 1234);
        // Photo and request are the same for the three presets, so a difference between the
        // pictures can come only from the entry placed in front of the spread object.
        const QImage plain = render(writePreset("seedA", "{\"objects\": [" + spread + "]}"), photo, parameters);
        const QImage hidden = render(writePreset("seedB", "{\"objects\": [{\"view\": false}, " + spread + "]}"), photo,
                                     parameters);
        const QImage slot = render(writePreset("seedC", "{\"objects\": [5, " + spread + "]}"), photo, parameters);
        QVERIFY(plain != photo);
        QCOMPARE(hidden, plain);
        QVERIFY(slot != plain);
        // One seed, two caches: equal pixels; another seed moves the copy.
        LightRenderCache other;
        // The preset is written again under the same name with the same content; only the cache is
        // different. Random placement must come from the seed and not from what a cache has seen
        // before.
        QCOMPARE(render(writePreset("seedA", "{\"objects\": [" + spread + "]}"), photo, parameters, &other), plain);
        QVERIFY(render(writePreset("seedA", "{\"objects\": [" + spread + "]}"), photo,
                       request({0.75, 0.75}, {0.5, 0.5}, 99)) != plain);
    }

    // A preset may name bitmaps in its own folder. A name that leads out of it gives a null image,
    // and the object is then skipped, so this preset leaves the photo untouched.
    void bitmapsStayInsideThePresetFolder()
    {
        const QString path = writePreset("inside", "{\"objects\": [{\"file\": \"../place/dot.png\"},"
            " {\"file\": \"/etc/passwd\"}]}");
        // Written before the render so that ../place/dot.png really exists. The null result then
        // comes from where the file lies and not from its absence.
        writePreset("place", "{}");
        const QImage photo = solidImage(64, 64, qRgb(10, 10, 10));
        QCOMPARE(render(path, photo, request({0.5, 0.5}, {0.5, 0.5})), photo);
        QVERIFY(loadLightBitmap("dot.png", m_dir.filePath("place")).size() == QSize(21, 21));
        QVERIFY(loadLightBitmap("../place/dot.png", m_dir.filePath("inside")).isNull());
        // A full path is turned down even when it points into the preset's own folder; names have
        // to be relative unless a resource folder has been chosen.
        QVERIFY(loadLightBitmap(m_dir.filePath("place/dot.png"), m_dir.filePath("place")).isNull());
        // A link inside the folder is followed only as far as the folder goes.
        QVERIFY(QFile::link(m_dir.filePath("place/dot.png"), m_dir.filePath("inside/out.png")));
        QVERIFY(QFile::link(m_dir.filePath("inside/out.png"), m_dir.filePath("inside/out-again.png")));
        QVERIFY(QFile::link(m_dir.filePath("place/dot.png"), m_dir.filePath("place/same.png")));
        QVERIFY(loadLightBitmap("out.png", m_dir.filePath("inside")).isNull());
        QVERIFY(loadLightBitmap("out-again.png", m_dir.filePath("inside")).isNull());
        // Links as such are allowed: this one ends in the same folder and loads.
        QCOMPARE(loadLightBitmap("same.png", m_dir.filePath("place")).size(), QSize(21, 21));
        // A resource folder chosen in place of the bundle lends its files by their full paths,
        // and only those.
        setExternalResourcePath(m_dir.filePath("place"));
        QCOMPARE(loadLightBitmap(m_dir.filePath("place/dot.png"), m_dir.filePath("inside")).size(), QSize(21, 21));
        // The text of this path starts with the chosen folder, but the ".." in it leads out again,
        // so comparing the beginning of the string would not be enough.
        QVERIFY(loadLightBitmap(m_dir.filePath("place/../inside/out.png"), m_dir.filePath("inside")).isNull());
        QVERIFY(loadLightBitmap("/etc/passwd", m_dir.filePath("inside")).isNull());
        // Taking the setting back also closes the way for full paths, as the line after it shows,
        // and keeps later tests from running with the folder still chosen.
        setExternalResourcePath(QString());
        QVERIFY(loadLightBitmap(m_dir.filePath("place/dot.png"), m_dir.filePath("place")).isNull());
    }

    // Finished copies are stored under a text key in hexadecimal: the picture number 26 is 1a, and
    // a hue of -10 is written as its unsigned 32-bit form, 2^32 - 10 = fffffff6. The remaining
    // shifts are 0. A change in this format makes stored copies impossible to find by the expected
    // key.
    void copyKeyOfANegativeShift()
    {
        LightRenderCache cache;
        LightObjectState state;
        QVERIFY(state.read({{"hue", -10}}, {}, LightAxis()));
        // Set by hand because no render has numbered the picture here; the number keeps copies of
        // different pictures apart when their shifts are equal.
        state.pictureNumber = 26;
        const QImage picture = solidImage(4, 4, qRgb(200, 50, 50));
        const QImage first = state.finishImage(picture, 0, false, 0, &cache, false);
        QCOMPARE(cache.processedCount(), 1);
        QImage stored;
        QVERIFY(cache.lookupProcessed("1a:fffffff6-0-0-0", &stored));
        QCOMPARE(stored, first);
        // Red turned by -10 degrees leans to magenta: blue grows.
        QVERIFY(qBlue(first.pixel(0, 0)) > 50);
        // Tinted copies carry the tint colour in their key.
        state.finishImage(picture, 0, true, 0xff00ff00u, &cache, false);
        // The tint colour is appended as a further part, so the tinted copy does not take the
        // place of the untinted one with the same shifts.
        QVERIFY(cache.lookupProcessed("1a:fffffff6-0-0-0-ff00ff00", &stored));
    }

    // With no shift and no tint there is nothing to compute, so the picture itself is returned.
    // Equal cache keys show that the two images share their pixels, and a cache entry would only
    // use up room.
    void plainCopiesAreNeverCached()
    {
        LightRenderCache cache;
        LightObjectState state;
        QVERIFY(state.read({}, {}, LightAxis()));
        const QImage picture = solidImage(4, 4, qRgb(200, 50, 50));
        const QImage out = state.finishImage(picture, 0, false, 0, &cache, false);
        QCOMPARE(out.cacheKey(), picture.cacheKey());
        QCOMPARE(cache.processedCount(), 0);
    }

    // The limit counts entries, here one-pixel images so that the byte limit stays out of play.
    // One entry past 10000 pushes out the first one stored.
    void storeEvictsTheOldestPastTenThousand()
    {
        LightRenderCache cache;
        const QImage tiny = solidImage(1, 1, qRgb(1, 2, 3));
        for (int i = 0; i < LightRenderCache::MaxProcessedCopies; ++i)
            cache.storeProcessed(QString::number(i), tiny);
        QCOMPARE(cache.processedCount(), 10000);
        QImage image;
        // This lookup comes just before the eviction, and "0" is still the one to go: age is
        // counted from storing, and being read does not make a copy younger.
        QVERIFY(cache.lookupProcessed("0", &image));
        cache.storeProcessed("new", tiny);
        QCOMPARE(cache.processedCount(), 10000);
        QVERIFY(!cache.lookupProcessed("0", &image));
        QVERIFY(cache.lookupProcessed("1", &image));
        QVERIFY(cache.lookupProcessed("new", &image));
    }

    // The first limit is for element pictures and the second for finished copies, in bytes. A 100
    // x 100 image takes 40000, so three copies fit in 120000: of ten stored, 7, 8 and 9 remain and
    // 6 is gone.
    void cachesAreBoundedInBytes()
    {
        LightRenderCache cache;
        cache.setByteLimits(4 * 100 * 100 * 2, 4 * 100 * 100 * 3);
        const QImage big = solidImage(100, 100, qRgb(1, 2, 3));
        for (int i = 0; i < 10; ++i)
            cache.storeProcessed(QString::number(i), big);
        QCOMPARE(cache.processedCount(), 3);
        QImage image;
        QVERIFY(cache.lookupProcessed("9", &image));
        QVERIFY(!cache.lookupProcessed("6", &image));
        // Element pictures: the oldest go first.
        bool fresh = false;
        // Size 0.1 makes a 96 x 96 picture of 36864 bytes, so two fit in the 80000 allowed. Each
        // round uses another name, since the same name would replace its picture instead of adding
        // one.
        for (int i = 0; i < 4; ++i)
            cache.elementPicture(QString("$e%1").arg(i), {{"type", "x"}, {"size", 0.1}}, QSize(100, 100), {}, &fresh);
        QVERIFY(cache.elementPictureCount() <= 2 * 100 * 100 / (96 * 96));
        QVERIFY(cache.elementPictureCount() >= 1);
    }

    // A copy dropped and stored again, or stored again over itself, is the newest: the byte
    // limit takes the oldest first, and the queue holds one key a stored copy.
    void storedAgainIsTheNewest()
    {
        LightRenderCache cache;
        const QImage big = solidImage(100, 100, qRgb(1, 2, 3));
        // Room for exactly three copies, measured with the image's own byte count, so that each
        // store beyond three must push one out.
        cache.setByteLimits(big.sizeInBytes() * 2, big.sizeInBytes() * 3);
        for (const char* key : {"1:a", "2:b", "3:c"})
            cache.storeProcessed(key, big);
        // Drops the copies of picture number 2, matched by the part of the key before the colon.
        // The queue has to lose its entry as well, or a copy stored again later would still be
        // judged by its old place.
        cache.dropProcessedCopies("$none", 2);
        QCOMPARE(cache.processedCount(), 2);
        QCOMPARE(cache.processedQueueLength(), 2);
        // The queue is a, c and now b again; storing d pushes out a. Had b kept its old place it
        // would look older than c in the steps that follow.
        cache.storeProcessed("2:b", big);
        cache.storeProcessed("4:d", big);
        QImage image;
        QVERIFY(!cache.lookupProcessed("1:a", &image));
        for (const char* key : {"2:b", "3:c", "4:d"})
            QVERIFY2(cache.lookupProcessed(key, &image), key);
        QCOMPARE(cache.processedQueueLength(), cache.processedCount());
        // Storing c over itself moves it behind b and d, so the queue reads b, d, c and the next
        // store pushes out b. Without the move, c would have been the oldest and gone first.
        cache.storeProcessed("3:c", big);
        cache.storeProcessed("5:e", big);
        QVERIFY(!cache.lookupProcessed("2:b", &image));
        for (const char* key : {"3:c", "4:d", "5:e"})
            QVERIFY2(cache.lookupProcessed(key, &image), key);
        QCOMPARE(cache.processedCount(), 3);
        QCOMPARE(cache.processedQueueLength(), 3);

        // An element picture made again for other attributes keeps one place too.
        LightRenderCache pictures;
        bool fresh = false;
        pictures.elementPicture("$e", {{"type", "x"}, {"size", 0.1}}, QSize(20, 20), {}, &fresh);
        // Same name, other attributes: the picture is rendered again and takes the place of the
        // first, so there is one picture and one queue entry. A second entry would let the queue
        // grow with each edit.
        pictures.elementPicture("$e", {{"type", "x"}, {"size", 0.2}}, QSize(20, 20), {}, &fresh);
        QVERIFY(fresh);
        QCOMPARE(pictures.elementPictureCount(), 1);
        QCOMPARE(pictures.elementPictureQueueLength(), 1);
    }

    // Two levels are at stake: element pictures, and the copies finished from them. Path, size and
    // seed clear both; a tint affects the finished copies alone, so the costlier pictures stay.
    void invalidation_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("picturesKept");
        QTest::addColumn<bool>("copiesKept");
        QTest::newRow("nothing") << "none" << true << true;
        QTest::newRow("path") << "path" << false << false;
        QTest::newRow("size") << "size" << false << false;
        QTest::newRow("seed") << "seed" << false << false;
        QTest::newRow("tint switch") << "tint" << true << false;
        QTest::newRow("tint colour") << "tintcolor" << true << false;
    }
    void invalidation()
    {
        QFETCH(QString, change);
        QFETCH(bool, picturesKept);
        QFETCH(bool, copiesKept);
        LightRenderCache cache;
        // The first update returns true because the path is new to the cache, which tells the
        // caller to read the preset file.
        QVERIFY(cache.update("a.len", QSize(10, 10), 1, false, 0xffffffffu));
        bool fresh = false;
        cache.elementPicture("$e", {{"type", "x"}, {"size", 0.1}}, QSize(10, 10), {}, &fresh);
        QVERIFY(fresh);
        cache.storeProcessed("1:0-0-0-1", solidImage(2, 2, 0));
        // Exactly one argument differs from the first call, chosen by the row. Only a new path
        // asks for the file to be read again, though a new size or seed empties the cache all the
        // same.
        const bool reread = cache.update(change == "path" ? "b.len" : "a.len",
                                         change == "size" ? QSize(11, 10) : QSize(10, 10), change == "seed" ? 2 : 1,
                                         change == "tint", change == "tintcolor" ? 0xff00ff00u : 0xffffffffu);
        QCOMPARE(reread, change == "path");
        QCOMPARE(cache.elementPictureCount() == 1, picturesKept);
        QCOMPARE(cache.processedCount() == 1, copiesKept);
    }

    // Three objects use two pictures, the flare and the bitmap shared by the other two, so two
    // renders are counted. Only the bitmap with a hue shift makes a stored copy. Moving the light
    // changes positions alone, so both counts must stay as they are.
    void movingTheLightPointRendersNoPictureAgain()
    {
        const QString folder = m_dir.filePath("move");
        QDir().mkpath(folder);
        solidImage(21, 21, qRgb(90, 60, 30)).save(folder + "/dot.png");
        const QString path = folder + "/move.len";
        QVERIFY(writeFile(path, "{\"resources\": {\"flare\": {\"type\": \"glow\", \"size\": 0.2}},"
            " \"objects\": [{\"file\": \"$flare\"}, {\"file\": \"dot.png\", \"hue\": 20}, {\"file\": \"dot.png\", \"pos\": \"0\"}]}"));
        const LightPreset preset = readLightPreset(path);
        const QImage photo = solidImage(960, 960, qRgb(0, 0, 0));
        LightRenderCache cache;
        QVERIFY(cache.update(path, photo.size(), 7, false, 0));
        const QImage first = renderLightPreset(&cache, photo, folder, preset, request({0.25, 0.25}, {0.5, 0.5}));
        QCOMPARE(cache.renderCount(), 2);
        QCOMPARE(cache.processedCount(), 1);
        QVERIFY(!cache.update(path, photo.size(), 7, false, 0));
        const QImage moved = renderLightPreset(&cache, photo, folder, preset, request({0.75, 0.75}, {0.5, 0.5}));
        QCOMPARE(cache.renderCount(), 2);
        QCOMPARE(cache.processedCount(), 1);
        // On 960 pixels the light point goes from (240, 240) to (720, 720). The flare's canvas is
        // 960 x 0.2 = 192 pixels wide and does not reach the other point, so black there shows
        // that the old copy is gone.
        QVERIFY(grey(first, 240, 240) > 0);
        QCOMPARE(grey(first, 720, 720), 0);
        QVERIFY(grey(moved, 720, 720) > 0);
        QCOMPARE(grey(moved, 240, 240), 0);
        // A changed element map renders its picture again.
        LightPreset changed = preset;
        // The name "flare" stays while its size goes from 0.2 to 0.3. The cache must compare the
        // attributes and not just the name, or it would hand out the old picture.
        QVariantMap resources = changed.resources;
        resources.insert("flare", QVariantMap{{"type", "glow"}, {"size", 0.3}});
        changed.resources = resources;
        renderLightPreset(&cache, photo, folder, changed, request({0.75, 0.75}, {0.5, 0.5}));
        QCOMPARE(cache.renderCount(), 3);
    }

    // The softening blur of the lit part alone gives the pixels of the whole picture blurred:
    // lit parts inside, at the edges, none at all, on a black, transparent or coloured ground,
    // and a picture lit nearly everywhere (blurred whole).
    void softeningBlursOnlyTheLitPart()
    {
        struct Case {
            // The name serves as the failure message. The lit rectangle gives position and size in
            // the picture, and the ground is a premultiplied pixel value.
            const char* name;
            QSize size;
            QRect lit;
            QRgb ground;
            double radius;
        };
        const Case cases[] = {
            {"inside", {97, 61}, {30, 20, 17, 9}, 0xff000000u, 2.5},
            {"inside, small radius", {97, 61}, {30, 20, 17, 9}, 0xff000000u, 0.4},
            {"inside, wide radius", {97, 61}, {40, 25, 3, 4}, 0xff000000u, 7.2},
            {"right and bottom edges", {80, 50}, {60, 35, 20, 15}, 0xff000000u, 3},
            {"top edge, one pixel", {80, 50}, {41, 0, 1, 1}, 0xff000000u, 1},
            {"nothing lit", {40, 30}, {}, 0xff000000u, 2},
            {"transparent ground", {70, 40}, {20, 10, 30, 20}, 0u, 2.5},
            {"coloured ground", {70, 40}, {20, 10, 30, 20}, 0xc0402010u, 1.5},
            {"lit nearly everywhere", {60, 40}, {1, 1, 58, 38}, 0xff000000u, 2},
            {"past the direct taps", {120, 90}, {50, 40, 9, 7}, 0xff000000u, 18.5},
        };
        FilterWorkerController controller(3);
        FilterLensFlareWorker worker;
        worker.setController(&controller);
        for (const Case& c : cases) {
            QImage picture = solidImage(c.size.width(), c.size.height(), c.ground);
            // For the case with nothing lit the rectangle is empty, its bottom lies above its top,
            // and the loop does not run.
            for (int y = c.lit.top(); y <= c.lit.bottom(); ++y)
                for (int x = c.lit.left(); x <= c.lit.right(); ++x) {
                    // Alpha runs from 128 to 255, and each channel is taken modulo alpha + 1, so
                    // none exceeds alpha and the pixel is valid premultiplied data. At (30, 20)
                    // alpha is 128 + 1330 % 128 = 178 and red is 1590 % 179 = 158.
                    const int a = 128 + (x * 37 + y * 11) % 128;
                    reinterpret_cast<QRgb*>(picture.scanLine(y))[x] =
                        qRgba((x * 53) % (a + 1), (y * 29) % (a + 1), (x * y) % (a + 1), a);
                }
            const QImage whole = worker.blurElement(picture, c.radius);
            const QImage part = worker.softenElement(picture, c.radius);
            // Makes sure the blur did something, for otherwise equality of the two results would
            // mean little. A uniform picture is excused, since blurring it may change nothing.
            QVERIFY2(whole != picture || c.lit.isEmpty(), c.name);
            QVERIFY2(part == whole, c.name);
        }
        worker.setController(nullptr);
    }

    // A polygon's softness blurs its picture by the radius it gives, which the kernel rounds:
    // on a 320-pixel picture softness 6 is a radius of 1.5, blurred as 2; 10 is 2.5, blurred as 3.
    void polygonSoftnessRadiusIsRounded_data()
    {
        // Both radii are exact halves, which are the values where rounding rules part: 2.5 must go
        // up to 3, while rounding halves to the even number would give 2.
        QTest::addColumn<double>("softness");
        QTest::addColumn<int>("radius");
        QTest::newRow("1.5 blurs as 2") << 6.0 << 2;
        QTest::newRow("2.5 blurs as 3") << 10.0 << 3;
    }
    void polygonSoftnessRadiusIsRounded()
    {
        QFETCH(double, softness);
        QFETCH(int, radius);
        FilterLensFlareWorker worker;
        const QSize photo(640, 640);
        const QVariantMap element{{"type", "singlepoly"}, {"softness", softness}, {"blurscale", 0}};
        // The painter alone returns the polygon without its softening, which makes this the input
        // for the blur computed separately below.
        const QImage painted = renderLightElement(element, photo);
        QCOMPARE(painted.width(), 320);
        bool fresh = false;
        // The worker's cache asked for the element as a render asks: painted, then finished.
        auto& cache = const_cast<LightRenderCache&>(worker.cache());
        const QImage finished = cache.elementPicture("$e", element, photo, QString(), &fresh);
        QVERIFY(fresh);
        // The expected picture comes from running the blur kernel directly with the whole-number
        // radius, so the test fails if the worker's rounding or its choice of kernel changes.
        const QImage expected = runKernel(1, "LensBlur", painted, {{"radius", radius}});
        QVERIFY(!expected.isNull());
        QVERIFY(expected != painted);
        // Images in different formats do not compare equal even when they show the same, so both
        // are brought to one format first.
        QCOMPARE(finished.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // Two pictures, the glow and the bitmap, and one stored copy, the hue-shifted one, are the
    // counts to follow. The second worker has its own cache and must arrive at the same pixels.
    void workerRendersThroughItsCaches()
    {
        const QString path = writePreset("worker", "{\"resources\": {\"e\": {\"type\": \"glow\", \"size\": 0.1}},"
            " \"objects\": [{\"file\": \"$e\"}, {\"file\": \"dot.png\", \"hue\": 30, \"posx-range\": \"-1,1\"}]}",
                                         120);
        FilterWorkerController controller(3);
        FilterLensFlareWorker a, b;
        a.setController(&controller);
        b.setController(&controller);
        const QImage photo = solidImage(960, 960, qRgb(0, 0, 0));
        QVariantMap parameters = request({0.5, 0.5}, {0.5, 0.5}, 321);
        parameters.insert("path", path);
        // No path: the photo as it came.
        QCOMPARE(a.process(photo, {{"seed", 1}}, 0, 100), photo);
        const QImage first = a.process(photo, parameters, 0, 100);
        QVERIFY(first != photo);
        QCOMPARE(b.process(photo, parameters, 0, 100), first);
        QCOMPARE(a.cache().renderCount(), 2);
        QCOMPARE(a.cache().processedCount(), 1);
        // Moving the light point renders no picture again.
        parameters.insert("pointparameters", QVariantMap{{"headerpos", QPointF(0.2, 0.3)}, {"centerpos", QPointF(0.5, 0.5)}});
        a.process(photo, parameters, 0, 100);
        QCOMPARE(a.cache().renderCount(), 2);
        // A tint change keeps the pictures and drops the copies; a new seed drops both.
        parameters.insert("tint", true);
        parameters.insert("tintcolor", 0xff3060ffu);
        a.process(photo, parameters, 0, 100);
        QCOMPARE(a.cache().renderCount(), 2);
        // A new seed empties the pictures as well, so both are rendered again and the count goes
        // from 2 to 4. The counter adds up over the life of the cache and is not set back.
        parameters.insert("seed", 322);
        a.process(photo, parameters, 0, 100);
        QCOMPARE(a.cache().renderCount(), 4);
        a.dropTintCaches();
        QCOMPARE(a.cache().processedCount(), 0);
        a.resetCache(QVariant());
        QCOMPARE(a.cache().elementPictureCount(), 0);
        // One worker starts from an emptied cache, the other still holds what it kept from its
        // first request with another seed, tint and light point. Equal output shows that no
        // outdated entry gets through.
        QCOMPARE(a.process(photo, parameters, 0, 100), b.process(photo, parameters, 0, 100));
    }

    // The film worker, given the Lensflare mode, must place the same preset as the lens flare
    // worker does: (0.25, 0.75) of 960 is (240, 720), where 10 + 100 = 110. The point with x and y
    // exchanged keeps the photo's 10, so swapped axes are caught.
    void filmWorkerRendersLensflareLayers()
    {
        const QString path = writePreset("film", "{\"objects\": [{\"file\": \"dot.png\"}]}", 100);
        FilterWorkerController controller(3);
        FilterFilmWorker worker;
        worker.setController(&controller);
        QVariantMap parameters = request({0.25, 0.75}, {0.5, 0.5});
        parameters.insert("mode", "Lensflare");
        parameters.insert("path", path);
        const QImage out = worker.process(solidImage(960, 960, qRgb(10, 10, 10)), parameters, 0, 100);
        QCOMPARE(grey(out, 240, 720), 110);
        QCOMPARE(grey(out, 720, 240), 10);
    }

    void listsPresetsByCategory()
    {
        const QString folder = m_dir.filePath("list");
        QDir().mkpath(folder + "/free");
        QDir().mkpath(folder + "/zud");
        // Presets are sorted into categories by the beginning of their names, and one category may
        // list several beginnings.
        QVERIFY(writeFile(folder + "/category.ini", "[s]\ntitle = S\nprefix = streak\n[g]\nprefix = glow,a\n"));
        // The names cover the cases in turn: two folders feeding one category, a capital letter
        // that the list turns into lower case, a name no prefix matches and which must not be
        // listed, and a name with a thumbnail in two formats.
        for (const char* name : {"free/streak-blue", "free/Glow", "zud/streak-azure-red", "free/c-hidden", "free/a-1"}) {
            QVERIFY(writeFile(folder + "/" + name + ".len", "{}"));
            QVERIFY(writeFile(folder + "/" + name + "-t.png", "x"));
        }
        // This preset now has a PNG and a JPEG thumbnail; the list is expected to pick the JPEG.
        QVERIFY(writeFile(folder + "/free/a-1-t.jpg", "x"));
        const QList<CoImageListCategory> list = loadLightPresetList(folder, false);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).items.size(), 2);
        const CoImageListItem& blue = list.at(0).items.at(1);
        QCOMPARE(blue.name, QString("streak-blue"));
        // The title is the part after the last dash, as "streak-azure-red" becomes "red"; a name
        // without a dash serves as its own title.
        QCOMPARE(blue.title, QString("blue"));
        QCOMPARE(blue.filePath, folder + "/free/streak-blue-t.png");
        QCOMPARE(blue.data.toMap().value("lenpath").toString(), folder + "/free/streak-blue.len");
        QCOMPARE(blue.color, QColor(0xA5, 0xAC, 0xB2));
        QCOMPARE(list.at(0).items.at(0).title, QString("red"));
        QVERIFY(list.at(0).name.isEmpty());
        QCOMPARE(list.at(1).items.size(), 2);
        // "glow" comes before "a-1", which follows the order of the prefixes in category.ini and
        // not the alphabet.
        QCOMPARE(list.at(1).items.at(0).name, QString("glow"));
        QCOMPARE(list.at(1).items.at(0).title, QString("glow"));
        QCOMPARE(list.at(1).items.at(1).filePath, folder + "/free/a-1-t.jpg");
        // With the second argument true the category is still there but has no items, so a caller
        // can count on its place in the list.
        QVERIFY(loadLightPresetList(folder, true).at(0).items.isEmpty());
        // The mapping swaps the ending -t.png for .len in the same folder. Names too short to
        // carry the ending give an empty string instead of a cut-off path.
        QCOMPARE(lightPresetOfThumbnail(folder + "/free/streak-blue-t.png"), folder + "/free/streak-blue.len");
        QCOMPARE(lightThumbnailOfPreset("a.le"), QString());
        QCOMPARE(lightPresetOfThumbnail("-t.pn"), QString());
    }

    // The presets come from a build step, so the test skips itself when their index file is
    // absent. Otherwise it demands at least three categories and six presets, as an empty list
    // would pass the loop unchecked.
    void shippedPresetsRenderAtTheLightPoint()
    {
        const QString folder = TestSupport::buildDir() + "/resources/generated-lensflare";
        if (!QFileInfo(folder + "/category.ini").isFile())
            QSKIP("the lens flare presets are not generated in this build");
        const QList<CoImageListCategory> list = loadLightPresetList(folder, false);
        QVERIFY(list.size() >= 3);
        int presets = 0;
        const QImage photo = solidImage(960, 640, qRgb(30, 30, 40));
        for (const CoImageListCategory& category : list) {
            for (const CoImageListItem& item : category.items) {
                ++presets;
                QVERIFY(QFileInfo(item.filePath).isFile());
                const QString path = item.data.toMap().value("lenpath").toString();
                QVERIFY2(!readLightPreset(path).objects.isEmpty(), qPrintable(path));
                const QImage out = render(path, photo, request({0.7, 0.3}, {0.5, 0.5}));
                // On 960 x 640 the light point (0.7, 0.3) is the pixel (672, 192). The photo's
                // green is 30 there, so a value above 60 means that the preset added at least that
                // much light again.
                QVERIFY2(qGreen(out.pixel(672, 192)) > 60, qPrintable(path));
            }
        }
        QVERIFY(presets >= 6);
        QCOMPARE(loadLightPresetList(folder, true).size(), list.size());
    }

    // The light-leak presets the film page lists: each draws the tint its tile shows, and each
    // reads as a word of the language table, not as its file name's lower-case key.
    void shippedLightLeaksMatchTheirTiles()
    {
        const QString folder = TestSupport::buildDir() + "/resources/generated-lightpresets/lightleak";
        if (!QFileInfo(folder + "/category.ini").isFile())
            QSKIP("the light presets are not generated in this build");
        // The language table must be in place before the list is loaded, as the titles checked at
        // the end are words from it.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        const QList<CoImageListCategory> list = loadLightPresetList(folder, false);
        QStringList titles;
        const QImage photo = solidImage(480, 320, qRgb(20, 20, 20));
        for (const CoImageListCategory& category : list) {
            for (const CoImageListItem& item : category.items) {
                titles << item.title;
                // Lit from its anchor, as the film page first places it: the quarter of the
                // photo nearest the light takes the tile's tint, and enough of it to be seen.
                const QString path = item.data.toMap().value("lenpath").toString();
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                // A preset without an anchor counts as "2,2", which after the division below is
                // the middle of the photo.
                const QStringList anchor =
                    QJsonDocument::fromJson(file.readAll()).object().value("anchor-pos").toString("2,2").split(',');
                QCOMPARE(anchor.size(), 2);
                // The anchor counts in quarters of the photo, so "1,3" would be the light point
                // (0.25, 0.75).
                const QPointF header(anchor.at(0).toDouble() / 4, anchor.at(1).toDouble() / 4);
                const QImage out = render(path, photo, request(header, {0.5, 0.5})).convertToFormat(QImage::Format_ARGB32);
                // Half of 480 x 320 is 240 x 160, and the light point picks the half on each axis.
                // Exactly 0.5 falls to the right or lower one.
                const QRect quarter(header.x() < 0.5 ? 0 : 240, header.y() < 0.5 ? 0 : 160, 240, 160);
                double added[3] = {0, 0, 0};
                for (int y = quarter.top(); y <= quarter.bottom(); ++y)
                    for (int x = quarter.left(); x <= quarter.right(); ++x) {
                        const QRgb c = out.pixel(x, y);
                        // The photo's own level of 20 is taken off, so the sums hold the light
                        // that was added and not the ground.
                        added[0] += qRed(c) - 20;
                        added[1] += qGreen(c) - 20;
                        added[2] += qBlue(c) - 20;
                    }
                const QImage tile = QImage(item.filePath).convertToFormat(QImage::Format_ARGB32);
                double tint[3] = {0, 0, 0};
                for (int y = 0; y < tile.height(); ++y)
                    for (int x = 0; x < tile.width(); ++x) {
                        const QRgb c = tile.pixel(x, y);
                        // Each channel has its own ground level taken off, and pixels below it
                        // count as 0, so dark parts of the tile cannot cancel its tint.
                        tint[0] += qMax(0, qRed(c) - 20);
                        tint[1] += qMax(0, qGreen(c) - 23);
                        tint[2] += qMax(0, qBlue(c) - 36);
                    }
                const double meanRed = added[0] / (240.0 * 160.0);
                // Asks for at least 30 levels of red on average over the quarter's 38400 pixels.
                // It also has to come before the ratios below, which divide by the red sum.
                QVERIFY2(meanRed >= 30, qPrintable(QStringLiteral("%1: red %2 added near the light").arg(item.name).arg(meanRed)));
                for (int c = 1; c < 3; ++c) {
                    // Green and blue are compared as shares of red, which leaves out brightness
                    // and area: 40 red with 20 green is 0.5 whether it comes from a large photo or
                    // a small tile.
                    const double drawn = added[c] / added[0];
                    const double shown = tint[c] / tint[0];
                    QVERIFY2(qAbs(drawn - shown) < 0.2,
                             qPrintable(QStringLiteral("%1: channel %2 at %3 of red, the tile %4")
                                            .arg(item.name).arg(c).arg(drawn).arg(shown)));
                }
            }
        }
        // Sorted first, so the check is about which titles exist and not about the order of the
        // categories.
        titles.sort();
        QCOMPARE(titles, QStringList({"Double", "Painted", "Rose", "Warm"}));
    }
};

// Runs with a QCoreApplication, so no display is needed; images can still be painted in memory.
// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestLightPreset)
#include "tst_lightpreset.moc"
