// Mask descriptions and their pictures, built from files in a temporary folder.
#include "editor/render/MaskImage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

QImage square(int side, QRgb colour)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

} // namespace

class TestMaskImage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row. Resetting the
    // pointer deletes the previous QTemporaryDir, which removes its files, so a picture or
    // description left by one row cannot be found by the next.
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void thumbnailPath();
    void plainPicture();
    void svgFitsTheCanvas();
    void patternPlacements_data();
    void patternPlacements();
    void patternSizeNeedsTwoNumbers();
    void tileCentresOneCopy();
    void partPictures();
    void notRegularFiles();
    void badMaskFiles_data();
    void badMaskFiles();
    void greyMaskAndItsNegative();

private:
    // WriteOnly truncates, so a second write under the same name replaces the earlier description
    // instead of adding to it. Several tests rely on this to change one setting between two
    // builds.
    QString write(const QString& name, const QByteArray& text)
    {
        QFile f(m_dir->filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return f.fileName();
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }

    QScopedPointer<QTemporaryDir> m_dir;
};

// The pictures are saved in rising order of preference and none is removed. With nothing on disk
// the answer is the .svg name, a .jpg then beats that, and a .png beats the .jpg that is still
// there. Saving the .png first would hide the .jpg step.
void TestMaskImage::thumbnailPath()
{
    QCOMPARE(maskThumbnailPath(QString()), QString());
    QCOMPARE(maskThumbnailPath(path("a.ini")), path("a.svg"));
    QVERIFY(square(4, 0xffffffffu).save(path("a.jpg")));
    QCOMPARE(maskThumbnailPath(path("a.ini")), path("a.jpg"));
    QVERIFY(square(4, 0xffffffffu).save(path("a.png")));
    QCOMPARE(maskThumbnailPath(path("a.ini")), path("a.png"));
}

void TestMaskImage::plainPicture()
{
    const QImage picture = square(6, 0xff808080u);
    QVERIFY(picture.save(path("m.png")));
    // No description: the picture alone.
    const QImage alone = buildMaskImage(path("m.ini"));
    QCOMPARE(alone.size(), QSize(6, 6));
    QCOMPARE(alone.pixel(3, 3), 0xff808080u);
    write("m.ini", "[mask]\ntype=plain\n");
    QCOMPARE(buildMaskImage(path("m.ini")).pixel(0, 0), 0xff808080u);
    // A picture path given directly is read as the picture.
    QCOMPARE(buildMaskImage(path("m.png")).size(), QSize(6, 6));
    // With neither a description nor a picture of that base name the result is a null image, not a
    // blank canvas.
    QVERIFY(buildMaskImage(path("none.ini")).isNull());
}

void TestMaskImage::svgFitsTheCanvas()
{
    write("v.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 100' width='400' height='100'>"
                   "<rect x='0' y='0' width='200' height='100' fill='#ffffff'/></svg>");
    // The 400 x 100 drawing is enlarged to fit a 2048 square with its proportions kept: 2048 / 400
    // = 5.12, so the height is 512. The white rectangle ends at 200 * 5.12 = 1024, which puts x =
    // 100 inside it and x = 2000 on untouched, transparent canvas.
    const QImage drawn = buildMaskImage(path("v.ini"));
    QCOMPARE(drawn.size(), QSize(2048, 512));
    QCOMPARE(qAlpha(drawn.pixel(100, 100)), 255);
    QCOMPARE(qAlpha(drawn.pixel(2000, 100)), 0);
    // patternsize is a box to fit into, not the final size: at 4:1 a 200 x 200 box gives 200 x 50.
    write("v.ini", "[v]\npatternsize=200,200\n");
    QCOMPARE(buildMaskImage(path("v.ini")).size(), QSize(200, 50));
}

// A 10 pixel square centred on (100, 200) covers 95..104 by 195..204. Turned by 45 degrees it is a
// diamond reaching 5 * 1.414 = 7.07 from the centre, so (105, 200) gets in and the corner (104,
// 204) drops out. That corner would lie inside a doubled diamond, which reaches 14.14, so the
// four-number row also shows that its last 2 is ignored. With five numbers 112 is inside that
// reach and 116 is beyond it.
void TestMaskImage::patternPlacements_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    QTest::newRow("centred, unrotated") << "100,200" << QPoint(104, 204) << QPoint(105, 200);
    QTest::newRow("four numbers rotate, do not scale") << "100,200,45,2" << QPoint(105, 200) << QPoint(104, 204);
    QTest::newRow("five numbers also scale") << "100,200,45,2,2" << QPoint(112, 200) << QPoint(116, 200);
    QTest::newRow("one number draws nothing") << "100" << QPoint(-1, -1) << QPoint(0, 0);
    QTest::newRow("empty draws nothing") << "" << QPoint(-1, -1) << QPoint(100, 200);
}

void TestMaskImage::patternPlacements()
{
    QFETCH(QString, pattern);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QVERIFY(square(10, 0xffff0000u).save(path("p.png")));
    write("p.ini", "[p]\ntype=pattern\npattern=" + pattern.toUtf8() + "\n");
    const QImage mask = buildMaskImage(path("p.ini"));
    QCOMPARE(mask.size(), QSize(2048, 2048));
    // A negative inside point marks a row that must draw nothing. Such a row has no pixel to
    // sample, so the whole canvas is compared with an empty one below.
    if (inside.x() >= 0)
        QCOMPARE(mask.pixel(inside), 0xffff0000u);
    QCOMPARE(qAlpha(mask.pixel(outside)), 0);
    if (inside.x() < 0) {
        // Taking size and format from the mask itself leaves the pixels as the only thing that can
        // differ in the comparison.
        QImage empty(mask.size(), mask.format());
        empty.fill(0);
        QCOMPARE(mask, empty);
    }
}

void TestMaskImage::patternSizeNeedsTwoNumbers()
{
    QVERIFY(square(10, 0xffff0000u).save(path("s.png")));
    // A lone number is not taken as a square size; the canvas stays at the default 2048 x 2048.
    write("s.ini", "[s]\ntype=pattern\npatternsize=300\npattern=5,5\n");
    QCOMPARE(buildMaskImage(path("s.ini")).size(), QSize(2048, 2048));
    write("s.ini", "[s]\ntype=pattern\npatternsize=300,100\npattern=5,5\n");
    const QImage small = buildMaskImage(path("s.ini"));
    QCOMPARE(small.size(), QSize(300, 100));
    QCOMPARE(small.pixel(5, 5), 0xffff0000u);
    // A canvas beyond the limit is not allocated.
    write("s.ini", "[s]\ntype=tile\npatternsize=100000,100000\n");
    QVERIFY(buildMaskImage(path("s.ini")).isNull());
}

void TestMaskImage::tileCentresOneCopy()
{
    QImage tile(10, 10, QImage::Format_ARGB32);
    tile.fill(0xff000000u);
    // A single white pixel in a black tile makes the tiling offset visible: a shift of one pixel
    // in either direction would move it off the sampled points.
    tile.setPixel(0, 0, 0xffffffffu);
    QVERIFY(tile.save(path("t.png")));
    write("t.ini", "[t]\ntype=tile\npatternsize=40,40\n");
    const QImage mask = buildMaskImage(path("t.ini"));
    QCOMPARE(mask.size(), QSize(40, 40));
    // One copy's corner lands at the centre less half a tile: (15, 15), repeated every 10 pixels.
    for (const QPoint& p : {QPoint(15, 15), QPoint(5, 5), QPoint(25, 35)})
        QCOMPARE(mask.pixel(p), 0xffffffffu);
    QCOMPARE(mask.pixel(16, 15), 0xff000000u);
}

void TestMaskImage::partPictures()
{
    QVERIFY(square(10, 0xffff0000u).save(path("f.png")));
    QVERIFY(square(10, 0xff0000ffu).save(path("f-b.png")));
    // The ext of a section is added to the base name of the mask, so section b reads f-b.png. The
    // red and blue squares then show which picture went to which placement.
    write("f.ini", "[f]\ntype=pattern\npatternsize=100,100\npattern=20,20\nfiles=b, missing\n"
                   "[b]\next=-b\npattern=70,70\n");
    const QImage mask = buildMaskImage(path("f.ini"));
    QCOMPARE(mask.pixel(20, 20), 0xffff0000u);
    QCOMPARE(mask.pixel(70, 70), 0xff0000ffu);
    // "missing" has no section: its picture is the mask's own, with no placements.
    QCOMPARE(qAlpha(mask.pixel(50, 50)), 0);
    // A suffix that leaves the folder is not followed.
    QVERIFY(QDir().mkpath(path("sub")));
    QVERIFY(square(10, 0xff00ff00u).save(path("sub/g.png")));
    // Joined as text, sub/g plus /../../f leads back to the red f.png saved above, so the file to
    // be wrongly picked up does exist. The mask's own green picture has no placement, which leaves
    // a followed suffix as the only way to colour (50, 50).
    write("sub/g.ini", "[g]\ntype=pattern\npatternsize=100,100\nfiles=x\n[x]\next=/../../f\npattern=50,50\n");
    QCOMPARE(qAlpha(buildMaskImage(path("sub/g.ini")).pixel(50, 50)), 0);
}

void TestMaskImage::notRegularFiles()
{
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here. Code that
    // opened one of these paths in the ordinary way would hang the test instead of failing a
    // comparison.
    QCOMPARE(mkfifo(QFile::encodeName(path("q.png")).constData(), 0600), 0);
    QVERIFY(buildMaskImage(path("q.png")).isNull());
    QCOMPARE(mkfifo(QFile::encodeName(path("r.ini")).constData(), 0600), 0);
    QVERIFY(square(4, 0xffffffffu).save(path("r.png")));
    // A description that is not a regular file counts as absent, so the picture beside it is still
    // used alone.
    QCOMPARE(buildMaskImage(path("r.ini")).size(), QSize(4, 4));
    QCOMPARE(mkfifo(QFile::encodeName(path("w.svg")).constData(), 0600), 0);
    QVERIFY(buildMaskImage(path("w.ini")).isNull());
}

void TestMaskImage::badMaskFiles_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QSize>("size");
    QTest::newRow("8192 a side is drawn") << QByteArray("[b]\ntype=pattern\npatternsize=8192,4\n") << QSize(8192, 4);
    // The limit applies to each side and not to the area, since 8193 x 4 is a tiny picture.
    // QSize(0, 0) is the size of a null QImage and stands for refusal in these rows.
    QTest::newRow("8193 a side is refused") << QByteArray("[b]\ntype=pattern\npatternsize=8193,4\n") << QSize(0, 0);
    QTest::newRow("a huge size is refused") << QByteArray("[b]\ntype=tile\npatternsize=2147483647,2\n") << QSize(0, 0);
    QTest::newRow("a negative size is refused") << QByteArray("[b]\ntype=tile\npatternsize=-5,20\n") << QSize(0, 0);
    // Two values that are not numbers are refused outright, unlike a single number, which falls
    // back to the default canvas.
    QTest::newRow("words as the size are refused") << QByteArray("[b]\ntype=tile\npatternsize=a,b\n") << QSize(0, 0);
    QTest::newRow("NUL bytes in the file") << QByteArray("[b]\0\ntype=pat\0tern\npatternsize=20,\0 20\n")
                                           << QSize(10, 10);
    QTest::newRow("a NUL in ext stays in the folder")
        << QByteArray("[b]\ntype=pattern\npatternsize=30,30\nfiles=x\n[x]\next=\0/../b\npattern=15,15\n")
        << QSize(30, 30);
    // The oversized text is ignored and not treated as an error, so the result is the plain 10 x
    // 10 picture.
    QTest::newRow("a 10 MB description reads as none") << QByteArray(10 * 1024 * 1024, 'x') << QSize(10, 10);
}

void TestMaskImage::badMaskFiles()
{
    QFETCH(QByteArray, description);
    QFETCH(QSize, size);
    QVERIFY(square(10, 0xffffffffu).save(path("b.png")));
    write("b.ini", description);
    const QImage mask = buildMaskImage(path("b.ini"));
    QCOMPARE(mask.size(), size);
    if (size == QSize(30, 30))
        QCOMPARE(qAlpha(mask.pixel(15, 15)), 0);
}

void TestMaskImage::greyMaskAndItsNegative()
{
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(0xff000000u);
    // The temporary painter is destroyed at the end of the statement, which finishes painting
    // before the picture is saved.
    QPainter(&picture).fillRect(QRect(10, 0, 10, 10), Qt::white);
    QVERIFY(picture.save(path("g.png")));
    QImage mask, inverted;
    // Brightness becomes coverage: black turns transparent and white stays opaque white, with the
    // negative the other way round. The description g.ini is never written, so g.png is found by
    // its base name.
    loadMaskImages(path("g.ini"), mask, inverted);
    QCOMPARE(mask.size(), QSize(20, 10));
    QCOMPARE(qAlpha(mask.pixel(2, 5)), 0);
    QCOMPARE(mask.pixel(15, 5), 0xffffffffu);
    QCOMPARE(inverted.pixel(2, 5), 0xffffffffu);
    QCOMPARE(qAlpha(inverted.pixel(15, 5)), 0);
    // The two images still hold the previous result here, so null afterwards proves that a failed
    // load resets both outputs.
    loadMaskImages(path("none.ini"), mask, inverted);
    QVERIFY(mask.isNull() && inverted.isNull());
}

QTEST_MAIN(TestMaskImage)
#include "tst_maskimage.moc"
