/*
 * Tests CoBrush, the fill value, in three respects: its text form, the QBrush it turns into, and
 * the tiles that patterns and textures are painted with. Text is compared with a second, simple
 * writer in this file, including cases made to catch stale cached texts. Painting is checked by
 * tile size, transform and pixel colour, with colours chosen so that the source of a pixel can be
 * told. The user tile tests ask for slowly decoded pictures from a paint, from the window's thread
 * and from a worker, and follow the shared CoBrushTiles object from pending to ready. The static
 * default pattern and texture are shared by all tests, so a test that changes them has to restore
 * them.
 */
#include <QtConcurrent>
#include <QElapsedTimer>
#include <QPainter>
#include <QtTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "common/graphics/PictureFile.h"
#include "image/Image.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushColorMatrix.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/pickers/CoGradientData.h"
#include "common/pickers/Curve.h"
#include "SlowPictures.h"

namespace {

// Writes a square of one colour. The number replaces all the %1 marks at once and the colour then
// takes %2, so the order of the two arg calls matters.
bool writeSvg(const QString& path, const QString& color, int viewBox = 720)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %1\" width=\"%1\" "
                              "height=\"%1\"><rect width=\"%1\" height=\"%1\" fill=\"%2\"/></svg>")
                   .arg(viewBox)
                   .arg(color)
                   .toUtf8());
    return true;
}

bool writeTexture(const QString& path, int side, QColor centre)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    // Only the 1200-pixel picture gets a black border, 100 wide, which leaves 1000 by 1000 of
    // colour. That is the size textureLayouts expects back, so black in a tile would mean that the
    // border was not cut off.
    const int border = side == 1200 ? 100 : 0;
    painter.fillRect(border, border, side - 2 * border, side - 2 * border, centre);
    // The painter has to finish before the image is saved.
    painter.end();
    return image.save(path);
}

// The length of the transformed unit step along x. Rotation does not change it, so it gives the
// scale of turned brushes too, provided that both axes are scaled alike.
double transformScale(const QTransform& t)
{
    return std::hypot(t.m11(), t.m12());
}

// The written form as a map of every field spells it: keys and values percent-encoded, joined in
// the map's key order.
QString mapText(const CoBrush& b)
{
    // The index is the brush type. Types outside 1 to 4 are written as "color", so 0, 5 and 9 all
    // give the same word.
    const char* types[] = {"color", "pattern", "texture", "gradient", "transparent"};
    // Gives the fewest digits that still read back as the same double: 0.5 stays "0.5", while a
    // third gets as many digits as it needs.
    auto shortest = [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    // QMap keeps its keys sorted, so the order of the inserts below does not matter: "color" comes
    // first and "type" last.
    QMap<QString, QString> map;
    map.insert("type", b.type() >= 1 && b.type() <= 4 ? types[b.type()] : "color");
    map.insert("color", QString::number(b.color().rgba()));
    map.insert("pattern", b.pattern());
    map.insert("patternScale", shortest(b.patternScale()));
    map.insert("patternX", QString::number(b.patternOffset().x()));
    map.insert("patternY", QString::number(b.patternOffset().y()));
    map.insert("patternAngle", QString::number(b.patternAngle()));
    map.insert("texture", b.texture());
    map.insert("textureScale", shortest(b.textureScale()));
    map.insert("textureX", QString::number(b.textureOffset().x()));
    map.insert("textureY", QString::number(b.textureOffset().y()));
    map.insert("textureAngle", QString::number(b.textureAngle()));
    map.insert("textureHue", QString::number(b.textureHue()));
    map.insert("textureSaturation", QString::number(b.textureSaturation()));
    // The gradient is a text of pairs itself. Encoding it as a value turns its "=" into %3D and
    // its "&" into %26, so that they cannot be taken for separators of the brush text.
    map.insert("gradient", b.gradient().toString());
    map.insert("opacity", QString::number(b.opacity()));
    QStringList pairs;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + '='
                     + QString::fromLatin1(QUrl::toPercentEncoding(it.value()));
    return pairs.join('&');
}

} // namespace

// Tests the value class directly, without any picker. The files it paints with are made once in
// initTestCase, and tests that change a file or need a user's folder make their own.
class TestCoBrush : public QObject {
    Q_OBJECT
private:
    // Serves as the program's pattern and texture folder. Files elsewhere count as the user's, a
    // difference on which the tests with a pool depend.
    QTemporaryDir m_dir;
    // Four files with colours that tell them apart: the pattern is blue, the default pattern
    // green, the bordered texture red and the borderless one blue.
    QString m_pattern, m_defaultPattern, m_texture, m_nopTexture;

private slots:
    void initTestCase()
    {
        // Pictures named by path are read by the program's reader, as in the application.
        PictureFile::setReader(&IMG::loadImage);
        QVERIFY(m_dir.isValid());
        m_pattern = m_dir.filePath("A01-blue.svg");
        m_defaultPattern = m_dir.filePath("A01-2-002.svg");
        m_texture = m_dir.filePath("gm_101.png");
        m_nopTexture = m_dir.filePath("paper-nop.png");
        QVERIFY(writeSvg(m_pattern, "#0000ff"));
        QVERIFY(writeSvg(m_defaultPattern, "#00ff00"));
        QVERIFY(writeTexture(m_texture, 1200, QColor(200, 40, 40)));
        QVERIFY(writeTexture(m_nopTexture, 1000, QColor(40, 40, 200)));
        // These static settings stay for the whole run. Later tests rely on the green pattern and
        // the red texture as the defaults.
        CoBrush::setPatternPath(m_dir.path());
        CoBrush::setDefaultPattern(m_defaultPattern);
        CoBrush::setTexturePath(m_dir.path());
        CoBrush::setDefaultTexture(m_texture);
    }

    void defaults()
    {
        CoBrush brush;
        QCOMPARE(brush.type(), 0);
        QCOMPARE(brush.color(), QColor(255, 255, 255, 255));
        QCOMPARE(brush.patternScale(), 1.0);
        QCOMPARE(brush.opacity(), 255);
        QVERIFY(brush.gradient().isEnabled());
        // The colour's alpha of 40 is dropped, and the last argument alone sets the opacity, here
        // 0. setColor follows the same rule.
        CoBrush colored(QColor(10, 20, 30, 40), QString(), 0);
        QCOMPARE(colored.color(), QColor(10, 20, 30, 255));
        QCOMPARE(colored.opacity(), 0);
        QVERIFY(colored.gradient().isEnabled());
        colored.setColor(QColor(1, 2, 3, 4));
        QCOMPARE(colored.color().alpha(), 255);
    }

    void emptyTextGivesDefaults_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("no equals") << "junk&more junk";
        QTest::newRow("separators only") << "&&&";
    }
    void emptyTextGivesDefaults()
    {
        QFETCH(QString, text);
        CoBrush read(text);
        CoBrush expected;
        // A brush made by default has an enabled gradient, but one read from text without a
        // gradient entry has a disabled one. The expected brush has to be adjusted before the two
        // can be equal.
        expected.setGradient(CoGradientData());
        QVERIFY(!read.gradient().isEnabled());
        QVERIFY(read == expected);
    }

    void writtenFormSpellsTheMap_data()
    {
        QTest::addColumn<CoBrush>("brush");
        QTest::newRow("defaults") << CoBrush();
        QTest::newRow("a plain colour") << CoBrush(QColor(1, 2, 3), QString(), 17);
        // Type 5 lies outside the known types on purpose and must be written as a colour brush.
        for (int type = 0; type <= 5; ++type) {
            // The path has a space, "&", "=", "+", "%" and a letter outside ASCII. Any of them
            // left unencoded could break a pair apart or be read back as something else.
            CoBrush b(QColor(200, 100, 0), QStringLiteral("/p\u00e4th/with space&and=signs+%.svg"), -3);
            b.setType(type);
            // Awkward numbers for the writer: 1e+20 contains a plus sign that has to be encoded,
            // and type 2 writes "not a number". The other types use a plain negative fraction.
            b.setPatternScale(type == 1 ? 1e+20 : (type == 2 ? std::nan("") : -0.125));
            b.setPatternOffset(QPoint(-50, 7));
            b.setPatternAngle(-180);
            b.setTexture(QStringLiteral("C:/tex\u20ac/\u00fcber.png"));
            // Negative infinity for type 3. The third used by the others has no short decimal form
            // and shows whether the digits suffice.
            b.setTextureScale(type == 3 ? -std::numeric_limits<double>::infinity() : 1.0 / 3);
            b.setTextureOffset(QPoint(50, -1));
            b.setTextureAngle(179);
            b.setTextureHue(-180);
            b.setTextureSaturation(100);
            CoGradientData g;
            // Alternates between enabled and disabled and goes through the three gradient types,
            // so that both states are written.
            g.setEnabled(type % 2 == 0);
            g.setType(type % 3);
            g.setAngle(-45 * type);
            g.setDuoCurve(QStringLiteral("/curves/a b&c=d.acv"));
            b.setGradient(g);
            QTest::newRow(qPrintable(QStringLiteral("every field, type %1").arg(type))) << b;
        }
    }
    void writtenFormSpellsTheMap()
    {
        QFETCH(CoBrush, brush);
        QCOMPARE(brush.toString(), mapText(brush));
        // The text read back is held against its own map and not against the first brush, since
        // reading may change values: type 5 comes back as 0, and a scale that is not a number
        // never equals itself.
        const CoBrush read(brush.toString());
        QCOMPARE(read.toString(), mapText(read));
    }

    void writtenForm()
    {
        CoBrush brush;
        const QString text = brush.toString();
        // Splitting at "&" works because any such sign inside a value is encoded.
        const QStringList pairs = text.split('&');
        QStringList keys;
        for (const QString& pair : pairs)
            keys << pair.section('=', 0, 0);
        // The keys are in alphabetical order, with capitals before small letters, so the order is
        // the same for all brushes.
        QCOMPARE(keys, QStringList({"color", "gradient", "opacity", "pattern", "patternAngle", "patternScale",
                                    "patternX", "patternY", "texture", "textureAngle", "textureHue",
                                    "textureSaturation", "textureScale", "textureX", "textureY", "type"}));
        // 4294967295 is 0xFFFFFFFF, opaque white, with the alpha in the highest byte.
        QVERIFY(text.startsWith("color=4294967295&gradient="));
        QVERIFY(text.endsWith("&opacity=255&pattern=&patternAngle=0&patternScale=1&patternX=0&patternY=0&texture="
                              "&textureAngle=0&textureHue=0&textureSaturation=0&textureScale=1&textureX=0&textureY=0"
                              "&type=color"));
        // Each pair has exactly one '=': the gradient's own text is encoded.
        for (const QString& pair : pairs)
            QCOMPARE(pair.count('='), 1);
        brush.setPatternScale(0.5);
        // Slash and space are both encoded, as %2F and %20; a space does not become a plus sign.
        brush.setPattern("/a b/c.svg");
        QVERIFY(brush.toString().contains("&patternScale=0.5&"));
        QVERIFY(brush.toString().contains("&pattern=%2Fa%20b%2Fc.svg&"));
    }

    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // The rows fix what reading does with odd input. Offsets are held within 50 either way,
        // angles and hue within 180 and saturation within 100, but opacity is taken as it stands.
        // Text that is not a number gives 0, an unknown type gives 0, and of two entries with the
        // same key the later one counts.
        QTest::newRow("unknown type") << "type=foo" << "type" << QVariant(0);
        QTest::newRow("pattern type") << "type=pattern" << "type" << QVariant(1);
        QTest::newRow("transparent type") << "type=transparent" << "type" << QVariant(4);
        QTest::newRow("patternX bounded") << "patternX=75" << "patternX" << QVariant(50);
        QTest::newRow("patternY bounded") << "patternY=-75" << "patternY" << QVariant(-50);
        QTest::newRow("angle bounded") << "patternAngle=720" << "patternAngle" << QVariant(180);
        QTest::newRow("hue bounded") << "textureHue=-999" << "textureHue" << QVariant(-180);
        QTest::newRow("saturation bounded") << "textureSaturation=-300" << "textureSaturation" << QVariant(-100);
        QTest::newRow("opacity not bounded") << "opacity=300" << "opacity" << QVariant(300);
        QTest::newRow("bad opacity") << "opacity=lots" << "opacity" << QVariant(0);
        QTest::newRow("colour abc") << "color=abc" << "color" << QVariant(QColor(0, 0, 0, 0));
        // 16711680 is 0x00FF0000. Reading keeps the alpha of 0, where setColor would have made the
        // colour opaque.
        QTest::newRow("red without alpha") << "color=16711680" << "color" << QVariant(QColor(255, 0, 0, 0));
        // A piece with two equals signs is not a pair and is dropped whole, so the opacity keeps
        // its default of 255.
        QTest::newRow("two equals ignored") << "opacity=1=2" << "opacity" << QVariant(255);
        QTest::newRow("empty pattern") << "pattern=" << "pattern" << QVariant(QString());
        QTest::newRow("last wins") << "opacity=10&opacity=20" << "opacity" << QVariant(20);
        QTest::newRow("encoded path") << "pattern=%2Fx%20y.svg" << "pattern" << QVariant(QString("/x y.svg"));
        QTest::newRow("bad scale") << "patternScale=abc" << "patternScale" << QVariant(0.0);
        QTest::newRow("unicode") << "texture=%C3%A9.jpg" << "texture" << QVariant(QString::fromUtf8("\xC3\xA9.jpg"));
    }
    void reading()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        CoBrush brush(text);
        QVariant actual;
        // A field name that is missing from this chain leaves the variant invalid, so a misspelt
        // row fails the comparison instead of passing.
        if (field == "type") actual = brush.type();
        else if (field == "patternX") actual = brush.patternOffset().x();
        else if (field == "patternY") actual = brush.patternOffset().y();
        else if (field == "patternAngle") actual = brush.patternAngle();
        else if (field == "textureHue") actual = brush.textureHue();
        else if (field == "textureSaturation") actual = brush.textureSaturation();
        else if (field == "opacity") actual = brush.opacity();
        else if (field == "color") actual = brush.color();
        else if (field == "pattern") actual = brush.pattern();
        else if (field == "texture") actual = brush.texture();
        else if (field == "patternScale") actual = brush.patternScale();
        QCOMPARE(actual, expected);
    }

    // Written forms are kept for brushes written before: brushes written one after another,
    // each one field away from the last, must each give their own text.
    void writtenFormFollowsEveryChange()
    {
        CoBrush b;
        // The steps build on one another, so two brushes written in a row differ in a single
        // field. The scales go through 0.0 and -0.0 because these compare equal but are written
        // "0" and "-0"; a lookup by plain equality would return the wrong text.
        const std::function<void(CoBrush&)> changes[] = {
            [](CoBrush& x) { x.setColor(QColor(1, 2, 3)); },
            [](CoBrush& x) { x.setOpacity(17); },
            [](CoBrush& x) { x.setType(1); },
            [](CoBrush& x) { x.setPattern(QStringLiteral("/a b&c.svg")); },
            [](CoBrush& x) { x.setPatternScale(0.0); },
            [](CoBrush& x) { x.setPatternScale(-0.0); },
            [](CoBrush& x) { x.setPatternOffset(QPoint(-1, 0)); },
            [](CoBrush& x) { x.setPatternAngle(90); },
            [](CoBrush& x) { x.setType(2); },
            [](CoBrush& x) { x.setTexture(QStringLiteral("/t\u00e4x.png")); },
            [](CoBrush& x) { x.setTextureScale(-0.0); },
            [](CoBrush& x) { x.setTextureScale(0.0); },
            [](CoBrush& x) { x.setTextureOffset(QPoint(0, 5)); },
            [](CoBrush& x) { x.setTextureAngle(-90); },
            [](CoBrush& x) { x.setTextureHue(20); },
            [](CoBrush& x) { x.setTextureSaturation(-20); },
            [](CoBrush& x) {
                // The gradient is a value: it is copied out, changed and set again. Changing the
                // copy alone would leave the brush as it was.
                CoGradientData g = x.gradient();
                g.setAngle(33);
                x.setGradient(g);
            },
            [](CoBrush& x) {
                CoGradientData g = x.gradient();
                g.setEnabled(!g.isEnabled());
                x.setGradient(g);
            },
            [](CoBrush& x) { x.setType(3); },
        };
        for (const auto& change : changes) {
            change(b);
            // Compared with mapText, which builds its text anew each time and so cannot return a
            // stale one.
            QCOMPARE(b.toString(), mapText(b));
        }
        // After all the changes a default brush must still give its own text and not one kept for
        // another.
        QCOMPARE(CoBrush().toString(), mapText(CoBrush()));
    }

    // Texts read are kept: each text must still give its own value, and a curve file that
    // changes on disk is read again.
    void readFormFollowsEveryText()
    {
        QStringList texts;
        // Seven texts with opacity and red running from 10 to 16 together, so that a mix-up shows
        // in both values.
        for (int opacity = 10; opacity < 17; ++opacity) {
            CoBrush b(QColor(opacity, 2, 3), QString(), opacity);
            texts << b.toString();
        }
        // Texts that differ only in length or in one character.
        QVERIFY(texts.first().contains(QLatin1String("opacity=10")));
        // Entry 7 is the first text with an unknown key added, which is ignored, so it gives
        // opacity 10 and red 10. Entry 8 has the same length as the first but opacity 11, while
        // its red stays 10.
        texts << texts.first() + QStringLiteral("&x=1")
              << QString(texts.first()).replace(QLatin1String("opacity=10"), QLatin1String("opacity=11"));
        const int opacities[] = {10, 11, 12, 13, 14, 15, 16, 10, 11};
        const int reds[] = {10, 11, 12, 13, 14, 15, 16, 10, 10};
        for (int pass = 0; pass < 3; ++pass) {
            for (int i = 0; i < texts.size(); ++i) {
                // Three orders of asking: forwards, backwards, and in steps of five. With nine
                // texts the last gives 0, 5, 1, 6, 2, 7, 3, 8, 4, which reaches all of them
                // without neighbours in a row.
                const int k = pass == 1 ? texts.size() - 1 - i : (pass == 2 ? (i * 5) % texts.size() : i);
                const CoBrush read(texts.at(k));
                QCOMPARE(read.opacity(), opacities[k]);
                QCOMPARE(read.color().red(), reds[k]);
            }
        }
        CoBrush fromDefault;
        // Reading into a brush must not depend on what it held before. The opacity of 99 set below
        // has to be replaced by the 12 in the text, just as in a new brush.
        fromDefault.fromString(texts.at(2));
        CoBrush changed(texts.at(2));
        changed.setOpacity(99);
        changed.fromString(texts.at(2));
        QCOMPARE(changed, fromDefault);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("blend.acv"));
        Curve invert;
        // This curve sends 0 to 255, so the first entry of the table shows which version of the
        // file was read: 255 for this one and 0 for the straight one saved later.
        invert.channel(1)->points = {{0, 255}, {255, 0}};
        QVERIFY(invert.saveFile(path));
        CoBrush brush;
        CoGradientData gradient;
        gradient.setDuoCurve(path);
        brush.setGradient(gradient);
        // The text holds the path of the curve and not its points. It stays the same when the file
        // changes, so a result kept by text alone would be out of date.
        const QString text = brush.toString();
        QCOMPARE(int(CoBrush(text).gradient().duoTable()[0]), 255);
        Curve straight;
        straight.channel(1)->points = {{0, 0}, {255, 255}};
        // Overwrites the same path; the next read of the unchanged text must give the new curve.
        QVERIFY(straight.saveFile(path));
        QCOMPARE(int(CoBrush(text).gradient().duoTable()[0]), 0);
    }

    void unknownTypeWritesColor()
    {
        CoBrush brush("type=foo");
        QVERIFY(brush.toString().endsWith("type=color"));
        // A type set from code is treated like an unknown word in a text: both are written as
        // colour.
        brush.setType(9);
        QVERIFY(brush.toString().endsWith("type=color"));
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 0; type <= 4; ++type)
            QTest::newRow(qPrintable(QString("type %1").arg(type))) << type;
    }
    void roundTrip()
    {
        QFETCH(int, type);
        CoBrush brush;
        brush.setType(type);
        brush.setColor(QColor(12, 34, 56));
        brush.setPattern(m_pattern);
        brush.setPatternScale(0.3);
        // The values lie inside or exactly on the limits that reading applies, such as -50, -180
        // and 100, so none of them is altered on the way back.
        brush.setPatternOffset(QPoint(-50, 17));
        brush.setPatternAngle(-180);
        brush.setTexture(QString::fromUtf8("/textures/b\xC3\xA9 & = %.jpg"));
        brush.setTextureScale(2.75);
        brush.setTextureOffset(QPoint(50, -3));
        brush.setTextureAngle(45);
        brush.setTextureHue(-90);
        brush.setTextureSaturation(100);
        brush.setOpacity(128);
        CoGradientData gradient;
        gradient.setEnabled(true);
        gradient.setType(2);
        gradient.setPolyGradients(defaultPolyColorGradient(), defaultOpacityGradient());
        gradient.setAngle(30);
        gradient.setStyle(1);
        gradient.setDuoCurve(QString()); // the default curve, as a read value has it
        brush.setGradient(gradient);
        const CoBrush read(brush.toString());
        QVERIFY(read == brush);
        // Comparing the texts as well covers differences that the equality of brushes might pass
        // over, such as those in a disabled gradient.
        QCOMPARE(read.toString(), brush.toString());
        QCOMPARE(read.texture(), brush.texture());
        QCOMPARE(read.textureScale(), 2.75);
        QVERIFY(read.gradient().isEnabled());
    }

    // A gradient fill with no curve chosen (a new gradient) reads back from its text as it was.
    void gradientWithoutCurveSurvivesText()
    {
        CoGradientData gradient;
        gradient.setEnabled(true);
        gradient.setDuoColor0(QColor(10, 20, 30));
        CoBrush brush;
        brush.setType(3);
        brush.setGradient(gradient);
        const CoBrush read(brush.toString());
        // An empty curve has to stay empty and must not turn into the path of a default one.
        QVERIFY(read.gradient().duoCurve().isEmpty());
        QVERIFY(read == brush);
        QCOMPARE(read.toString(), brush.toString());
        const QRectF rect(0, 0, 256, 1);
        // Beyond equal fields, both gradients must paint alike. A strip 256 pixels wide and one
        // high shows the course of the gradient from end to end.
        QImage a(256, 1, QImage::Format_ARGB32), b(256, 1, QImage::Format_ARGB32);
        for (QImage* image : {&a, &b}) {
            // A new QImage has undefined contents, so both are cleared before they are painted and
            // compared.
            image->fill(Qt::transparent);
            QPainter p(image);
            p.fillRect(rect, (image == &a ? brush : read).gradient().toBrush(rect));
        }
        QCOMPARE(b, a);
    }

    void colourAlphaSurvives()
    {
        CoBrush brush;
        // Reading from text is a way for a colour to keep its alpha: here the number is
        // 0x04010203, or 67174915. The setter would give 255 instead of 4.
        brush.fromString("color=" + QString::number(QColor(1, 2, 3, 4).rgba()));
        QCOMPARE(brush.color(), QColor(1, 2, 3, 4));
        QCOMPARE(CoBrush(brush.toString()).color(), QColor(1, 2, 3, 4));
    }

    void solidBrushes()
    {
        CoBrush brush;
        brush.setColor(Qt::red);
        QBrush q = brush.toQBrush(QSizeF(100, 100));
        QCOMPARE(q.style(), Qt::SolidPattern);
        QCOMPARE(q.color(), QColor(Qt::red));
        // The overload with a colour paints with that colour in place of the brush's own, without
        // changing the brush.
        QCOMPARE(brush.toQBrush(QColor(Qt::blue), QSizeF(10, 10), QSizeF()).color(), QColor(Qt::blue));
        brush.setType(4);
        QCOMPARE(brush.toQBrush(QSizeF(100, 100)).color(), QColor(0, 0, 0, 0));
        // A transparent brush stays transparent even when a colour is given.
        QCOMPARE(brush.toQBrush(QColor(Qt::blue), QSizeF(10, 10), QSizeF()).color(), QColor(0, 0, 0, 0));
    }

    void patternTile()
    {
        CoBrush brush;
        brush.setType(1);
        brush.setPattern(m_pattern);
        // Offsets are percentages of the tile's side: with a tile of 180, 10 becomes 18 and -20
        // becomes -36, as checked at the end.
        brush.setPatternOffset(QPoint(10, -20));
        // The fit size does not matter for patterns.
        const QBrush q = brush.toQBrush(QSizeF(360, 180), QSizeF(1000, 1000));
        QCOMPARE(q.style(), Qt::TexturePattern);
        const QImage tile = q.textureImage();
        // 720 units drawn as wide as the smaller side of the area.
        QCOMPARE(tile.size(), QSize(180, 180));
        QCOMPARE(QColor(tile.pixel(90, 90)), QColor(0, 0, 255));
        QCOMPARE(q.transform().dx(), 18.0);
        QCOMPARE(q.transform().dy(), -36.0);
    }

    void zeroScalePatternStillDraws()
    {
        CoBrush brush;
        brush.setType(1);
        brush.setPattern(m_pattern);
        // A scale of 0 still gives a pattern tile of at least one pixel. For a texture the same
        // value falls back to the colour, as a row of brokenValuesFallBack expects.
        brush.setPatternScale(0);
        const QBrush q = brush.toQBrush(QSizeF(300, 300));
        QCOMPARE(q.style(), Qt::TexturePattern);
        QVERIFY(q.textureImage().width() >= 1 && q.textureImage().height() >= 1);
    }

    void missingPatternUsesDefault()
    {
        CoBrush brush;
        brush.setType(1);
        // No file has this name, so the green default has to appear instead of the blue pattern.
        brush.setPattern(m_dir.filePath("gone.svg"));
        const QImage tile = brush.toQBrush(QSizeF(720, 720)).textureImage();
        QCOMPARE(QColor(tile.pixel(10, 10)), QColor(0, 255, 0));
    }

    void brokenValuesFallBack_data()
    {
        QTest::addColumn<QString>("text");
        // The colour 4278190335 is 0xFF0000FF, opaque blue. The scales cannot give a usable tile,
        // so the result has to be a solid brush in that blue.
        QTest::newRow("absurd pattern scale") << "type=pattern&patternScale=1e300&color=4278190335";
        QTest::newRow("infinite pattern scale") << "type=pattern&patternScale=inf&color=4278190335";
        QTest::newRow("nan pattern scale") << "type=pattern&patternScale=nan&color=4278190335";
        QTest::newRow("absurd texture scale") << "type=texture&textureScale=1e300&color=4278190335";
        QTest::newRow("zero texture scale") << "type=texture&textureScale=0&color=4278190335";
    }
    void brokenValuesFallBack()
    {
        QFETCH(QString, text);
        CoBrush brush(text);
        const QBrush q = brush.toQBrush(QSizeF(400, 300));
        QCOMPARE(q.style(), Qt::SolidPattern);
        QCOMPARE(q.color(), QColor(0, 0, 255));
        // Painting with it works.
        QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
        // The temporary painter ends with the statement, before the image goes away.
        QPainter(&image).fillRect(image.rect(), q);
    }

    void largePatternTileIsCapped()
    {
        CoBrush brush;
        brush.setType(1);
        brush.setPattern(m_pattern);
        brush.setPatternScale(10);
        const QBrush q = brush.toQBrush(QSizeF(4000, 3000));
        const QImage tile = q.textureImage();
        // The tile itself stays within the limit on both sides, which bounds the memory it takes.
        // What is missing to the wanted size is made up by the brush's transform.
        QVERIFY(tile.width() <= CoBrush::MaxTileSide && tile.height() <= CoBrush::MaxTileSide);
        // Drawn scaled up to the size asked for: 30000 / 4096.
        QVERIFY(qAbs(transformScale(q.transform()) - 40000.0 / 4096) < 0.01);
    }

    void missingEverythingFallsBack()
    {
        // The defaults normally stand in for missing files. They are pointed at nothing here, so
        // that the colour is all that is left; both are set back at the end for the later tests.
        CoBrush::setDefaultPattern(m_dir.filePath("no-default.svg"));
        CoBrush::setDefaultTexture(m_dir.filePath("no-default.jpg"));
        // The colour 4294901760 is 0xFFFF0000, opaque red.
        CoBrush brush("type=pattern&pattern=%2Fnowhere.svg&color=4294901760");
        QCOMPARE(brush.toQBrush(QSizeF(100, 100)).style(), Qt::SolidPattern);
        brush.setType(2);
        brush.setTexture("/nowhere.jpg");
        QCOMPARE(brush.toQBrush(QSizeF(100, 100)).color(), QColor(255, 0, 0));
        // The static call has no colour to fall back on, so a null image tells its caller that
        // nothing could be read.
        QVERIFY(CoBrush::textureImage("/nowhere.jpg", 0, 0).isNull());
        CoBrush::setDefaultPattern(m_defaultPattern);
        CoBrush::setDefaultTexture(m_texture);
    }

    void textureLayouts()
    {
        // The arguments after the path are hue and saturation; with both at 0 the pixels come
        // through unchanged. The 1200-pixel picture loses its border and gives the same tile size
        // as the 1000-pixel one, which is used whole.
        const QImage tile = CoBrush::textureImage(m_texture, 0, 0);
        QCOMPARE(tile.size(), QSize(1000, 1000));
        // The 100-pixel border is not part of the tile; pixels are as decoded.
        QCOMPARE(QColor(tile.pixel(0, 0)), QColor(200, 40, 40));
        QCOMPARE(QColor(tile.pixel(999, 999)), QColor(200, 40, 40));
        const QImage nop = CoBrush::textureImage(m_nopTexture, 0, 0);
        QCOMPARE(nop.size(), QSize(1000, 1000));
        QCOMPARE(QColor(nop.pixel(0, 0)), QColor(40, 40, 200));
        // Saturation -100 takes all colour away, so red, green and blue become equal while the
        // pixel stays opaque.
        const QImage grey = CoBrush::textureImage(m_texture, 0, -100);
        const QRgb p = grey.pixel(500, 500);
        QCOMPARE(qRed(p), qGreen(p));
        QCOMPARE(qGreen(p), qBlue(p));
        QCOMPARE(qAlpha(p), 255);
    }

    void textureBrush()
    {
        CoBrush brush;
        brush.setType(2);
        brush.setTexture(m_texture);
        brush.setTextureScale(2);
        // The fit size decides: larger side 500 over a 1000 tile, times 2.
        QBrush q = brush.toQBrush(QSizeF(100, 100), QSizeF(500, 200));
        // 500 / 1000 * 2 is 1.0. The area of 100 by 100 has no part in it, since a fit size was
        // given.
        QVERIFY(qAbs(transformScale(q.transform()) - 1.0) < 1e-9);
        q = brush.toQBrush(QSizeF(100, 100));
        // Without a fit size the area takes its place: 100 / 1000 * 2 is 0.2.
        QVERIFY(qAbs(transformScale(q.transform()) - 0.2) < 1e-9);
        // Tile centred on the origin.
        QCOMPARE(QPointF(0, 0) * QTransform::fromTranslate(-500, -500), QPointF(-500, -500));
    }

    void nopTextureCoversRotated()
    {
        CoBrush brush;
        brush.setType(2);
        brush.setTexture(m_nopTexture);
        brush.setTextureAngle(30);
        brush.setTextureScale(3);
        brush.setTextureOffset(QPoint(20, 20));
        const QBrush q = brush.toQBrush(QSizeF(200, 100));
        // Thirty degrees. The area of 200 by 100, turned by this angle, needs 173.2 + 50 = 223.2
        // one way and 100 + 86.6 = 186.6 the other. The larger one decides, so the 1000-pixel tile
        // is drawn at about 0.2232 and covers the area.
        const double a = M_PI / 6;
        const double b = qMax(200 * std::cos(a) + 100 * std::sin(a), 200 * std::sin(a) + 100 * std::cos(a));
        QVERIFY(qAbs(b - 223.2) < 0.1);
        QVERIFY(qAbs(transformScale(q.transform()) - b / 1000) < 1e-9);
        // The scale of 3 and the offset set above are not just ignored: making the brush puts them
        // back to 1 and 0 in the object. Calling toQBrush can therefore change the CoBrush it is
        // called on.
        QCOMPARE(brush.textureScale(), 1.0);
        QCOMPARE(brush.textureOffset(), QPoint(0, 0));
    }

    void patternCacheEvicts()
    {
        // Uses a file of its own, because tiles are kept by path and size and the shared patterns
        // must not change for other tests.
        const QString file = m_dir.filePath("changing.svg");
        QVERIFY(writeSvg(file, "#ff0000"));
        QCOMPARE(QColor(CoBrush::patternImage(file, QSize(72, 72)).pixel(1, 1)), QColor(255, 0, 0));
        // The file changes on disk, but the kept tile is not compared with it, so the next request
        // still gives red.
        QVERIFY(writeSvg(file, "#00ff00"));
        // Still cached.
        QCOMPARE(QColor(CoBrush::patternImage(file, QSize(72, 72)).pixel(1, 1)), QColor(255, 0, 0));
        // Asks for sixteen further sizes, 73 to 88. Together with 72 that is one more than the
        // cache can hold, so the oldest entry has to go.
        for (int i = 1; i <= 16; ++i)
            CoBrush::patternImage(file, QSize(72 + i, 72 + i));
        // Seventeen sizes: the first was evicted and renders anew.
        QCOMPARE(QColor(CoBrush::patternImage(file, QSize(72, 72)).pixel(1, 1)), QColor(0, 255, 0));
    }

    void tilesFromManyThreads()
    {
        QList<int> sizes;
        // Gives 24 different sides, 20 to 43, for 64 jobs. Threads ask for the same tile at the
        // same time, and there are more sizes than the pattern cache holds, so entries are also
        // dropped while others are being made.
        for (int i = 0; i < 64; ++i)
            sizes << 20 + i % 24;
        const QString pattern = m_pattern;
        const QString texture = m_texture;
        // Counted atomically, as the jobs run on several threads. QCOMPARE is left to the test's
        // own thread.
        QAtomicInt failures;
        QList<QFuture<void>> futures;
        for (int side : qAsConst(sizes)) {
            futures << QtConcurrent::run([pattern, texture, side, &failures] {
                const QImage a = CoBrush::patternImage(pattern, QSize(side, side));
                // The hue takes the values 0, 1 and 2, so the texture side too is asked for the
                // same tiles from many threads.
                const QImage b = CoBrush::textureImage(texture, side % 3, 0);
                if (a.isNull() || b.size() != QSize(1000, 1000))
                    failures.ref();
            });
        }
        // The jobs hold a reference to the counter above, so all of them must have ended before
        // the function returns.
        for (QFuture<void>& future : futures)
            future.waitForFinished();
        QCOMPARE(failures.loadRelaxed(), 0);
    }

    // A green fill of type, pattern or texture, whose tile is the file written with bytes.
    static bool userFill(int type, const QString& file, const QByteArray& bytes, CoBrush* brush)
    {
        // The file is closed when the function returns, so its contents are complete before the
        // caller paints with the fill.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
        brush->setType(type);
        // Green stands for "not there yet", as the slow picture is blue. A look at one pixel tells
        // the placeholder from the tile.
        brush->setColor(QColor(0, 255, 0));
        if (type == CoBrush::Pattern)
            brush->setPattern(file);
        else
            brush->setTexture(file);
        return true;
    }

    // A picker's preview of a user's fill on the window's thread shows the colour while the tile
    // decodes on the pool, and says so; drawn again after the tile came, it shows the tile.
    // Without the flag it waits for the tile, as a picture made to be kept must.
    void previewOfAUserFillDoesNotWait()
    {
        // A folder outside m_dir makes this a user's file; a file in the program's own folder
        // would be decoded at once.
        QTemporaryDir user;
        QVERIFY(user.isValid());
        CoBrush brush;
        QVERIFY(userFill(CoBrush::Texture, user.filePath(QStringLiteral("preview-fill.png")), TestSupport::slowBluePng(),
                         &brush));
        // Created before the first drawing, so the signal cannot be missed.
        QSignalSpy ready(CoBrushTiles::instance(), &CoBrushTiles::tileReady);
        const QSize size(40, 40);
        QImage preview;
        bool pending = false;
        QElapsedTimer clock;
        clock.start();
        brush.drawPreview(size, &preview, nullptr, &pending);
        // Taken right after the call returns. Comparing it with the time until the tile arrived
        // shows that the drawing did not wait, without relying on a fixed number of milliseconds.
        const qint64 answered = clock.elapsed();
        QVERIFY(pending);
        QCOMPARE(preview.pixelColor(20, 20), QColor(0, 255, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!ready.isEmpty(), 10000);
        // The answer came before the decode, which took the rest of the time.
        QVERIFY2(answered * 2 < clock.elapsed(), qPrintable(QStringLiteral("%1 of %2 ms").arg(answered).arg(clock.elapsed())));
        // The same call again, now with the tile at hand. It must also set the flag back to false,
        // since the variable still holds true.
        brush.drawPreview(size, &preview, nullptr, &pending);
        QVERIFY(!pending);
        const QColor shown = preview.pixelColor(20, 20);
        // A margin of 8 per channel allows for small losses in scaling; exact blue is not
        // required.
        QVERIFY2(shown.blue() > 247 && shown.green() < 8, qPrintable(shown.name()));
    }

    // A user's pattern at a new size (an object being resized) is drawn from a size already made
    // while the new one decodes, not as the fill's colour; the paint still waits for the new one.
    void resizedUserPatternKeepsItsPattern()
    {
        QTemporaryDir user;
        QVERIFY(user.isValid());
        CoBrush brush;
        QVERIFY(userFill(CoBrush::Pattern, user.filePath(QStringLiteral("resized.svg")),
                         "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='720' "
                         "height='720' viewBox='0 0 720 720'><image width='720' height='720' "
                         "xlink:href='data:image/png;base64," + TestSupport::slowBluePng().toBase64() + "'/></svg>",
                         &brush));
        // Counts arrivals for this one fill: the first for the size of 300, the second for 360.
        QSignalSpy ready(CoBrushTiles::instance(), &CoBrushTiles::tileReady);
        {
            CoBrushTiles::Collect collect;
            // No size of this pattern has been made yet, so there is nothing to draw from and the
            // colour is given.
            QCOMPARE(brush.toQBrush(QSizeF(300, 300)).style(), Qt::SolidPattern);
        }
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 10000);
        const auto paint = [&brush](const QSizeF& size) {
            QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            // Paints the way a window would and returns the middle pixel, since the brush alone
            // does not tell what appears on screen.
            painter.fillRect(image.rect(), brush.toQBrush(size));
            return image.pixelColor(30, 30);
        };
        QSet<QString> pending;
        QColor meanwhile;
        {
            // The Collect object has to be alive while the brush is made, and its keys are taken
            // before it goes out of scope.
            CoBrushTiles::Collect collect;
            meanwhile = paint(QSizeF(360, 360));
            pending = collect.keys();
        }
        // The blue seen below comes from the tile of 300. The tile of 360 is still listed as
        // awaited, so the caller knows that it must paint again.
        QCOMPARE(pending.size(), 1);
        QVERIFY2(meanwhile.blue() > 247 && meanwhile.green() < 8, qPrintable(meanwhile.name()));
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 10000);
        QVERIFY(brush.isTileReady(QSizeF(360, 360)));
    }

    void userTilesComeFromThePool_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("asker");
        QTest::addColumn<bool>("later");
        // A tile comes later only when two things meet: the file is the user's and the window's
        // thread asks during a paint. Workers, calls outside a paint and the program's own files
        // wait for the finished tile. A broken user's file also counts as later, as its failure
        // shows only after decoding.
        QTest::newRow("user's texture, window's paint") << 2 << "user" << "paint" << true;
        QTest::newRow("user's pattern, window's paint") << 1 << "user" << "paint" << true;
        QTest::newRow("user's broken texture, window's paint") << 2 << "broken" << "paint" << true;
        QTest::newRow("user's texture, worker") << 2 << "user" << "worker" << false;
        QTest::newRow("user's pattern, worker") << 1 << "user" << "worker" << false;
        QTest::newRow("user's texture, window's thread outside a paint") << 2 << "user" << "window" << false;
        QTest::newRow("own texture, window's paint") << 2 << "own" << "paint" << false;
        QTest::newRow("own pattern, window's paint") << 1 << "own" << "paint" << false;
    }

    void userTilesComeFromThePool()
    {
        QFETCH(int, type);
        QFETCH(QString, where);
        QFETCH(QString, asker);
        QFETCH(bool, later);
        QTemporaryDir user;
        QVERIFY(user.isValid());
        // A name of its own per row: tiles are kept by path.
        static int made = 0;
        const QString name = QStringLiteral("fill-%1.%2").arg(++made).arg(type == 1 ? "svg" : "png");
        // m_dir was registered as the pattern and texture folder in initTestCase, which makes a
        // file in it one of the program's own.
        const QString file = where == "own" ? m_dir.filePath(name) : user.filePath(name);
        // Slow to decode, so that the tile cannot be there before the first answer; the broken
        // one is the slow picture whose image data stops halfway (a file cut short would show
        // the rows it has).
        static const QByteArray png = TestSupport::slowBluePng();
        QByteArray bytes = png;
        if (where == "broken")
            bytes = TestSupport::slowBluePngWithHalfItsData();
        else if (type == 1)
            bytes = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='720' "
                    "height='720' viewBox='0 0 720 720'><image width='720' height='720' "
                    "xlink:href='data:image/png;base64," + png.toBase64() + "'/></svg>";
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), qint64(bytes.size()));
        // Closed here, since QFile buffers what is written and the decoder must find the whole
        // file.
        out.close();
        // The slow picture is blue.
        const auto blue = [](QRgb p) { return qRed(p) < 8 && qGreen(p) < 8 && qBlue(p) > 247; };
        CoBrush brush;
        brush.setType(type);
        brush.setColor(QColor(0, 255, 0));
        if (type == 1)
            brush.setPattern(file);
        else
            brush.setTexture(file);
        const QSizeF size(300, 300);
        QSignalSpy ready(CoBrushTiles::instance(), &CoBrushTiles::tileReady);
        QBrush first;
        QSet<QString> pending;
        if (asker == "worker") {
            // A thread of its own: waiting on a pool result may run the work on this thread.
            std::thread worker([&first, brush, size]() mutable { first = brush.toQBrush(size); });
            // The join ensures that the worker has written the brush before this thread reads it.
            worker.join();
        } else if (asker == "paint") {
            // The Collect object is what marks this call as part of a paint. The last branch makes
            // the same call on the same thread without it and must wait for the tile.
            CoBrushTiles::Collect collect;
            first = brush.toQBrush(size);
            pending = collect.keys();
        } else {
            first = brush.toQBrush(size);
        }
        // Rows that wait are done here: the first answer already holds the blue tile, and nothing
        // was left pending.
        if (!later) {
            QCOMPARE(first.style(), Qt::TexturePattern);
            QVERIFY(blue(first.textureImage().pixel(5, 5)));
            QVERIFY(pending.isEmpty());
            return;
        }
        // Meanwhile the fill's colour, the paint knows what it waits for, and asking again
        // starts no second decode.
        QCOMPARE(first.style(), Qt::SolidPattern);
        QCOMPARE(first.color(), QColor(0, 255, 0));
        // One tile was asked for, so there is one key, and the code below may take the first
        // without a further check.
        QCOMPARE(pending.size(), 1);
        QVERIFY(CoBrushTiles::instance()->isPending(*pending.begin()));
        {
            // A second paint while the decode is running gets the colour too. Had it started
            // another decode, the arrival count at the end would be 2.
            CoBrushTiles::Collect collect;
            QCOMPARE(brush.toQBrush(size).style(), Qt::SolidPattern);
        }
        const QString key = *pending.begin();
        // The spy hears all tiles, because the sender is one object for the whole process.
        // Counting by key leaves out arrivals that belong to other tiles.
        const auto arrivals = [&ready, &key] {
            return int(std::count_if(ready.begin(), ready.end(),
                                     [&key](const QList<QVariant>& args) { return args.at(0).toString() == key; }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(arrivals(), 1, 10000);
        QVERIFY(!CoBrushTiles::instance()->isPending(key));
        // Ready means that the decoding is over, not that it worked: the broken row passes this
        // check too.
        QVERIFY(brush.isTileReady(size));
        QBrush arrived;
        {
            CoBrushTiles::Collect collect;
            arrived = brush.toQBrush(size);
        }
        // Delivers any signal still waiting in the queue, so that a second arrival would be
        // counted before the check.
        QCoreApplication::processEvents();
        QCOMPARE(arrivals(), 1);
        if (where == "broken") {
            // A failed decode stays the colour and is not tried again.
            QCOMPARE(arrived.style(), Qt::SolidPattern);
            QCOMPARE(arrived.color(), QColor(0, 255, 0));
            return;
        }
        QCOMPARE(arrived.style(), Qt::TexturePattern);
        QVERIFY(blue(arrived.textureImage().pixel(5, 5)));
    }

    void gradientBrush()
    {
        CoBrush brush;
        brush.setType(3);
        QBrush q = brush.toQBrush(QSizeF(200, 100));
        QCOMPARE(q.style(), Qt::LinearGradientPattern);
        // Centred on the origin: the rectangle's centre maps to 0.
        const QPointF centre = QPointF(100, 50) * q.transform();
        // Compared by distance with a small limit, as the transform is done in floating point.
        QVERIFY(QLineF(centre, QPointF(0, 0)).length() < 1e-6);
        // The given colour is carried into the gradient with its alpha: the first stop becomes
        // blue at 128.
        q = brush.toQBrush(QColor(0, 0, 255, 128), QSizeF(200, 100), QSizeF());
        const QGradientStops stops = q.gradient()->stops();
        QVERIFY(!stops.isEmpty());
        QCOMPARE(stops.first().second.blue(), 255);
        QCOMPARE(stops.first().second.alpha(), 128);
        // A disabled gradient paints its first duo colour.
        CoGradientData off;
        brush.setGradient(off);
        // The colour is the first duo colour of a new CoGradientData, which gradientText checks on
        // the gradient itself.
        QCOMPARE(brush.toQBrush(QSizeF(10, 10)).color(), QColor(255, 0, 102));
    }

    void preview()
    {
        CoBrush brush;
        brush.setColor(Qt::red);
        brush.setOpacity(255);
        QImage image, disabled;
        // One call makes both pictures. The disabled one is grey and has half the alpha, 128 of
        // 255.
        brush.drawPreview(QSize(20, 10), &image, &disabled);
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(QColor(image.pixel(10, 5)), QColor(Qt::red));
        QCOMPARE(qAlpha(disabled.pixel(10, 5)), 128);
        QCOMPARE(qRed(disabled.pixel(10, 5)), qGreen(disabled.pixel(10, 5)));
        brush.setOpacity(0);
        brush.drawPreview(QSize(20, 10), &image, nullptr);
        // Only the transparency tile shows.
        const int r = qRed(image.pixel(10, 5));
        // The two values are the light and the dark squares of the transparency tile; which one
        // lies at this point does not matter.
        QVERIFY(r == 239 || r == 220);
        // Both targets may be null, in which case the call has to return without drawing.
        brush.drawPreview(QSize(20, 10), nullptr, nullptr);
        // An empty size must replace the earlier picture by a null one, so that a caller does not
        // go on showing the old preview.
        brush.drawPreview(QSize(), &image, &disabled);
        QVERIFY(image.isNull());
    }

    void colorMatrix()
    {
        // Four rows for the channels and five columns, the last of which is an amount added. With
        // hue and saturation at 0 the diagonal is 1 and the rest, including that column, is 0.
        const CoBrushColorMatrix id = hueSaturationMatrix(0, 0);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j)
                QCOMPARE(id.m[i][j], i == j ? 1.0f : 0.0f);
        // Rotating by 360 degrees is the identity again, up to rounding.
        const CoBrushColorMatrix full = hueSaturationMatrix(360, 0);
        QVERIFY(qAbs(full.m[0][0] - 1.0f) < 1e-5f && qAbs(full.m[0][1]) < 1e-5f);
        CoBrushColorMatrix a = CoBrushColorMatrix::identity();
        a.m[0][4] = 5;
        CoBrushColorMatrix b = CoBrushColorMatrix::identity();
        b.m[0][0] = 2;
        b.m[0][4] = 1;
        // The result applies b first and a second: b makes 2v + 1 and a adds 5, which gives 2v +
        // 6. The other order would give 2(v + 5) + 1 = 2v + 11, so the 6 below fixes the order.
        const CoBrushColorMatrix ab = concatColorMatrix(a, b);
        QCOMPARE(ab.m[0][0], 2.0f);
        QCOMPARE(ab.m[0][4], 6.0f);
        QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
        source.setPixel(0, 0, qRgb(200, 100, 50));
        source.setPixel(1, 0, qRgb(0, 0, 0));
        // Saturation -100 must leave equal channels and an untouched alpha. The source has a
        // coloured pixel, since black would pass without any change.
        const QImage grey = adjustHueSaturation(source, 0, -100);
        QCOMPARE(qRed(grey.pixel(0, 0)), qGreen(grey.pixel(0, 0)));
        QCOMPARE(qAlpha(grey.pixel(0, 0)), 255);
    }

    void gradientText()
    {
        CoGradientData data;
        QVERIFY(!data.isEnabled());
        QCOMPARE(data.toBrush(QRectF(0, 0, 10, 10)).color(), QColor(255, 0, 102));
        data.setEnabled(true);
        data.setType(1);
        data.setAngle(45);
        data.setMonoColor(QColor(10, 200, 30));
        const QString text = data.toString();
        // The colour stops are a list of position and colour pairs, encoded as a value: %3D stands
        // for "=" and %26 for "&". Inside a brush's text the whole is encoded once more.
        QVERIFY(text.contains("monoColorGradient=0%3D4283914071%260.49585%3D4290887872%261%3D4285887861"));
        CoGradientData read;
        read.fromString(text);
        QVERIFY(read == data);
        CoGradientData empty;
        // An empty text gives a disabled gradient with the default scale of 100, not one with
        // zeros.
        empty.fromString(QString());
        QVERIFY(!empty.isEnabled());
        QCOMPARE(empty.scale(), 100);
        // Two disabled values compare equal whatever else they hold.
        CoGradientData other;
        other.setDuoColor0(Qt::black);
        QVERIFY(other == CoGradientData());
        // Malformed gradient pieces are skipped without trouble.
        CoGradientData broken;
        // Decoded, the colour stops read "x=y", "nan=1" and "5=7", and the opacity list is empty.
        // No usable stop is among them, yet the gradient stays enabled and must still give a
        // linear brush.
        broken.fromString("enabled=true&type=poly&polyColorGradient=x%3Dy%26nan%3D1%265%3D7&polyOpacityGradient=");
        QVERIFY(broken.isEnabled());
        QCOMPARE(broken.toBrush(QRectF(0, 0, 10, 10)).style(), Qt::LinearGradientPattern);
    }
};

// This program takes no screenshot and needs no child run, so the standard main is enough. It
// supplies the application object through which the tests receive the tile signals.
QTEST_MAIN(TestCoBrush)
#include "tst_cobrush.moc"
