// The style-transfer worker: style paths and descriptions, the canvas texture, and the model run
// with tiny generated models in a temporary resource folder (no model is shipped).
#include "KernelTestSupport.h"
#include "TinyModels.h"

#include "editor/workers/FilterArtisticSTWorker.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

// fill() stores the value as it stands, without premultiplying it. That suits the opaque colours
// used here; a translucent one would have to be premultiplied by the caller.
QImage filled(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A canvas tile: its colour with the top-left quadrant black, so a turn shows.
QImage markedTile(int side, QRgb colour)
{
    QImage tile = filled(QSize(side, side), colour);
    for (int y = 0; y < side / 2; ++y)
        for (int x = 0; x < side / 2; ++x)
            tile.setPixel(x, y, qRgb(0, 0, 0));
    return tile;
}

// Compares red, green and blue one by one and ignores alpha, so a test that cares about opacity
// has to check it separately.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Every pixel within tolerance of the colour.
bool allNear(const QImage& image, QRgb colour, int tolerance)
{
    // An image without pixels passes, so the size has to be compared before this is called.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!near(image.pixel(x, y), colour, tolerance))
                return false;
    return true;
}

} // namespace

class TestStyleTransfer : public QObject {
    Q_OBJECT
private slots:
    void stylePaths();
    void emptyStyleReturnsACopy();
    void unreadableStyleReturnsACopy();
    void textureUsesTheCountedTilesTurned();
    void tinyFirstTilePaintsNoTexture();
    void fullRunMixesStyleAndContent();
    void previewRunsSmallerWithTheTexture();
    void outputIsClamped();
    void failuresGiveAnEmptyImage_data();
    void failuresGiveAnEmptyImage();

private:
    // A style "a" in its own folder: a.jpg in the colour, a.ini with "num" count, tiles a-00.jpg...
    QString writeStyle(QRgb colour, int count, const QList<QRgb>& tiles, int tileSide = 64);

    // Shared by all tests of the class and removed with it. The counter gives each style a folder
    // of its own, so tiles of one test never turn up beside the style of another.
    QTemporaryDir m_styles;
    int m_styleCount = 0;
};

// Returns the path without an extension; callers add .jpg, .ini or .INI to choose how the style is
// named. The count and the tiles are independent, so the ini can promise fewer files than exist,
// or files that do not exist.
QString TestStyleTransfer::writeStyle(QRgb colour, int count, const QList<QRgb>& tiles, int tileSide)
{
    const QString folder = m_styles.path() + QStringLiteral("/s%1").arg(++m_styleCount);
    QDir().mkpath(folder);
    const QString base = folder + QStringLiteral("/a");
    // Even at quality 100 a JPEG does not keep colours exactly, hence the tolerances where pixels
    // are compared.
    filled(QSize(40, 40), colour).save(base + ".jpg", "JPG", 100);
    QFile ini(base + ".ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write(QStringLiteral("[style]\nnum=%1\n").arg(count).toUtf8());
    // The number has two digits and starts at 0, so three tiles are a-00.jpg, a-01.jpg and
    // a-02.jpg.
    for (int i = 0; i < tiles.size(); ++i)
        markedTile(tileSide, tiles.at(i)).save(base + QString::asprintf("-%02d.jpg", i), "JPG", 100);
    return base;
}

void TestStyleTransfer::stylePaths()
{
    QCOMPARE(FilterArtisticSTWorker::styleImagePath("/x/a.INI"), QStringLiteral("/x/a.jpg"));
    QCOMPARE(FilterArtisticSTWorker::styleImagePath("/x/a.ini"), QStringLiteral("/x/a.jpg"));
    QCOMPARE(FilterArtisticSTWorker::styleImagePath("/x/a.jpg"), QStringLiteral("/x/a.jpg"));
    // No tile is written, so the 3 below can only come from the ini file. Without an ini file the
    // count is 0.
    const QString base = writeStyle(qRgb(255, 0, 0), 3, {});
    QCOMPARE(FilterArtisticSTWorker::styleTileCount(base + ".jpg"), 3);
    QCOMPARE(FilterArtisticSTWorker::styleTileCount(m_styles.path() + "/none.jpg"), 0);
}

// Having no style is not a failure: the photo comes back unchanged. A model that cannot run gives
// a null image instead.
void TestStyleTransfer::emptyStyleReturnsACopy()
{
    const QImage photo = generatedPicture(30, 20);
    FilterArtisticSTWorker worker;
    QCOMPARE(runWorker(worker, 1, photo, {}), photo);
    QCOMPARE(runWorker(worker, 1, photo, {{"style", QString()}, {"mode", "preview"}}), photo);
}

void TestStyleTransfer::unreadableStyleReturnsACopy()
{
    TinyModels::ResourceFolder resources;
    // A working model is in place first. Without one the run could end early for another reason
    // and the test would say nothing about the style file.
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style"}).isEmpty(), "model not written");
    const QImage photo = generatedPicture(30, 20);
    QFile broken(m_styles.path() + "/broken.jpg");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("\xff\xd8 not a picture");
    // Closed before the worker runs, so that the bytes are on disk when it tries to read them.
    broken.close();
    FilterArtisticSTWorker worker;
    QCOMPARE(runWorker(worker, 1, photo, {{"style", broken.fileName()}}), photo);
    QCOMPARE(runWorker(worker, 1, photo, {{"style", m_styles.path() + "/missing.ini"}}), photo);
}

void TestStyleTransfer::textureUsesTheCountedTilesTurned()
{
    // Tiles 00..02 are counted; a fourth file beside them must never be drawn.
    const QList<QRgb> colours{qRgb(0, 200, 0), qRgb(255, 255, 255), qRgb(0, 120, 255), qRgb(255, 0, 255)};
    const QString base = writeStyle(qRgb(255, 0, 0), 3, colours);
    // 1024 / 64 makes 16 x 16 = 256 cells, enough for the test to expect each tile and each turn
    // at least once.
    QImage texture(1024, 1024, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    FilterArtisticSTWorker::buildStyleTexture(texture, base + ".jpg", 3);
    QSet<int> used, turns;
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 16; ++j) {
            // Quadrant centres of the 64-pixel cell: one black, three of the tile's colour.
            const QPoint corner(j * 64, i * 64);
            // Clockwise from the top left, the corner that is black in the file, so the index of
            // the black quadrant is the number of quarter turns clockwise. The points lie 16
            // pixels from any quadrant edge, where JPEG blur does not reach.
            const QList<QPoint> centres{{16, 16}, {48, 16}, {48, 48}, {16, 48}};
            int black = -1;
            QRgb colour = 0;
            for (int q = 0; q < 4; ++q) {
                const QRgb p = texture.pixel(corner + centres.at(q));
                QCOMPARE(qAlpha(p), 255);
                if (near(p, qRgb(0, 0, 0), 12)) {
                    // A second black quadrant fails here and a cell with none fails after the
                    // loop, so each cell has exactly one.
                    QCOMPARE(black, -1);
                    black = q;
                } else {
                    colour = p;
                }
            }
            QVERIFY(black >= 0);
            int tile = -1;
            for (int k = 0; k < colours.size(); ++k)
                if (near(colour, colours.at(k), 12))
                    tile = k;
            // Index 3 is the magenta tile that the count leaves out; -1 means a colour that
            // belongs to no tile, as from a blend of two.
            QVERIFY2(tile >= 0 && tile < 3, qPrintable(QStringLiteral("cell %1,%2").arg(i).arg(j)));
            used.insert(tile);
            turns.insert(black);
        }
    }
    QCOMPARE(used.size(), 3);
    QCOMPARE(turns.size(), 4);
}

// Count and files are both in order here; only the 8 pixel side of the first tile keeps the
// texture unpainted. The pixel must still have the transparent 0 it was filled with.
void TestStyleTransfer::tinyFirstTilePaintsNoTexture()
{
    const QString base = writeStyle(qRgb(255, 0, 0), 2, {qRgb(255, 255, 255), qRgb(255, 255, 255)}, 8);
    QImage texture(256, 256, QImage::Format_ARGB32);
    texture.fill(Qt::transparent);
    FilterArtisticSTWorker::buildStyleTexture(texture, base + ".jpg", 2);
    QCOMPARE(texture.pixel(100, 100), 0u);
    // No count or no first tile: nothing either.
    const QString plain = writeStyle(qRgb(255, 0, 0), 0, {});
    // The caller says 3, but this style has no tile files, so the count alone must not lead to
    // painting.
    FilterArtisticSTWorker::buildStyleTexture(texture, plain + ".jpg", 3);
    QCOMPARE(texture.pixel(100, 100), 0u);
}

void TestStyleTransfer::fullRunMixesStyleAndContent()
{
    // The model is made for 256 x 256: the full run resizes it to 1024 x 1024.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style", "--side", "256"}).isEmpty(), "model not written");
    const QString base = writeStyle(qRgb(255, 0, 0), 0, {});
    FilterArtisticSTWorker worker;
    // Red and blue mixed half and half give 255 / 2 = 127.5 in both channels. The style is named
    // by its .INI path, so the worker also has to find the .jpg beside it.
    const QImage out = runWorker(worker, 1, filled(QSize(4000, 3000), qRgb(0, 0, 255)), {{"style", base + ".INI"}});
    // The model's square output is brought back to the photo's own size and proportions.
    QCOMPARE(out.size(), QSize(4000, 3000));
    for (const QPoint& p : {QPoint(0, 0), QPoint(2000, 1500), QPoint(3999, 2999)})
        QVERIFY2(near(out.pixel(p), qRgb(127, 0, 127), 2), qPrintable(QString::number(out.pixel(p), 16)));
}

void TestStyleTransfer::previewRunsSmallerWithTheTexture()
{
    // Output = content: a one-pixel checkerboard survives the full run at 1024 x 1024 and turns
    // grey at 256 x 256; white tiles at opacity 0.03 lift black to about 8.
    TinyModels::ResourceFolder resources;
    // The weights make the model ignore the style picture, so whatever differs from the content
    // comes from scaling or from the texture.
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style", "--style-weight", "0", "--content-weight", "1"}).isEmpty(),
             "model not written");
    const QString base = writeStyle(qRgb(255, 0, 0), 1, {qRgb(255, 255, 255)}, 1024);
    const QString plain = writeStyle(qRgb(255, 0, 0), 0, {});
    QImage board(1024, 1024, QImage::Format_ARGB32_Premultiplied);
    // Pixels with an odd x + y are white: (11, 10) is white and (10, 10) is black.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    FilterArtisticSTWorker worker;
    const QImage full = runWorker(worker, 1, board, {{"style", plain + ".jpg"}});
    QCOMPARE(full.size(), board.size());
    QVERIFY(near(full.pixel(10, 10), qRgb(0, 0, 0), 2));
    QVERIFY(near(full.pixel(11, 10), qRgb(255, 255, 255), 2));
    const QImage preview = runWorker(worker, 1, board, {{"style", plain + ".jpg"}, {"mode", "preview"}});
    QCOMPARE(preview.size(), board.size());
    // Going from 1024 to 256 merges blocks of 4 x 4 pixels, 8 black and 8 white, into 127.5. The
    // preview is then scaled up to the full size again, but the pattern is gone.
    QVERIFY(near(preview.pixel(10, 10), qRgb(128, 128, 128), 8));

    // The content is black, so any light in the result comes from the canvas texture.
    const QImage textured = runWorker(worker, 1, filled(QSize(300, 200), qRgb(0, 0, 0)),
                                      {{"style", base + ".ini"}, {"mode", "preview"}});
    QCOMPARE(textured.size(), QSize(300, 200));
    // The tile's black corner reaches a quarter of the picture; elsewhere white at 0.03 (7.65,
    // within the painter's eight-bit opacity).
    QVERIFY2(near(textured.pixel(250, 150), qRgb(7, 7, 7), 2), qPrintable(QString::number(textured.pixel(250, 150), 16)));
    QVERIFY(near(textured.pixel(30, 20), qRgb(0, 0, 0), 1));
}

void TestStyleTransfer::outputIsClamped()
{
    // Red plus red is 510: clamped to 255, where the low eight bits would give 254.
    TinyModels::ResourceFolder resources;
    QVERIFY2(resources.model(TinyModels::StyleModel, {"style", "--style-weight", "1", "--content-weight", "1"}).isEmpty(),
             "model not written");
    // The result takes the size of the second picture, 16 x 16, and not that of the 8 x 8 one.
    const QImage out = FilterArtisticSTWorker::runStyleTransfer(filled(QSize(8, 8), qRgb(255, 0, 0)),
                                                                filled(QSize(16, 16), qRgb(255, 10, 0)));
    QCOMPARE(out.size(), QSize(16, 16));
    // Tolerance 0 is needed to tell 255 from 254. Green shows the plain sum, 0 + 10 = 10, which
    // needs no clamping.
    QVERIFY(allNear(out, qRgb(255, 10, 0), 0));
}

// The first word picks the kind of model to generate and the rest are its options. An empty list
// writes no model, and "garbage" is handled by the test itself.
void TestStyleTransfer::failuresGiveAnEmptyImage_data()
{
    QTest::addColumn<QStringList>("model");
    QTest::newRow("no model") << QStringList();
    QTest::newRow("not a model") << QStringList{"garbage"};
    QTest::newRow("one input only") << QStringList{"conv", "--input-shape", "1,8,8,3", "--output-channels", "3"};
    QTest::newRow("inputs that cannot take the size") << QStringList{"x4", "--side", "8"};
}

void TestStyleTransfer::failuresGiveAnEmptyImage()
{
    QFETCH(QStringList, model);
    TinyModels::ResourceFolder resources;
    if (model == QStringList{"garbage"}) {
        // No model has been generated in this branch, so the folder for the file has to be made
        // first.
        QDir().mkpath(QFileInfo(resources.file(TinyModels::StyleModel)).absolutePath());
        // The file is closed at the end of this block, which puts its content on disk before the
        // worker opens it.
        QFile file(resources.file(TinyModels::StyleModel));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("TFL3 but nothing else");
    } else if (!model.isEmpty()) {
        QVERIFY2(resources.model(TinyModels::StyleModel, model).isEmpty(), "model not written");
    }
    const QString base = writeStyle(qRgb(255, 0, 0), 0, {});
    FilterArtisticSTWorker worker;
    // The style picture is valid, so only the model can fail. The null image lets a caller tell
    // this from a missing style, which returns the photo.
    QVERIFY(runWorker(worker, 1, generatedPicture(40, 30), {{"style", base + ".jpg"}, {"mode", "preview"}}).isNull());
}

QTEST_MAIN(TestStyleTransfer)
#include "tst_styletransfer.moc"
