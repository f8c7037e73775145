/*
 * Checks how frame templates are read, laid out, drawn and cached. A test writes a small text
 * template and a picture of the same base name into one temporary folder, then either parses it
 * with parseFrameTemplate and inspects the fields, or asks the shared EditorFrameEngine to render
 * it around a target rectangle. The engine returns the image and reports frameRect, cropRect and
 * zOrder through a map. Folder and engine are shared by all tests, so a test that depends on a
 * fresh engine answer needs a template name of its own.
 */
#include "common/graphics/GraphicsScene.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/decoration/EditorFrameEngine.h"
#include "editor/scene/decoration/FrameTemplate.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <limits>

namespace {

// Blue-grey, so it cannot be mistaken for the red SVG ring or the green PNG pictures.
const QRgb Photo = 0xff336699;

// A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller carries
// on. The file is closed on return, so the content is on disk for whoever reads it next.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A 100 x 100 red ring whose hole is the window 20..80.
const QByteArray RingSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                           "<path fill='#ff0000' fill-rule='evenodd' d='M0 0H100V100H0Z M20 20H80V80H20Z'/></svg>";

QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Photo);
    return img;
}

} // namespace

// There is no init() or cleanup() here, so files written by one test are still there for the later
// ones.
class TestDecorationFrame : public QObject {
    Q_OBJECT
private slots:
    void marginWindow();
    void cornerOverridesPieces();
    void pieceValues_data();
    void pieceValues();
    void formatCaseSensitive();
    void pieceScale();
    void emptyInputs();
    void pngBackground();
    void svgSiblings();
    void cropGeometry();
    void tiledEdges_data();
    void tiledEdges();
    void itemFrameOrder_data();
    void itemFrameOrder();
    void malformedFiles();
    void unusableScale();
    void cacheFollowsFileTime();
    void pictureKeptUntilItsFileChanges();
    void threadsAtOnce();
    void edgeFrames_data();
    void edgeFrames();
    void pngMaskRecordedOnly();
    void pictureBeyondDecodeLimit();
    void farViewBoxesAndLengths_data();
    void farViewBoxesAndLengths();

private:
    // Removed with its contents when the test object is destroyed, after the last test.
    QTemporaryDir m_dir;
    // Without a "format" line the template takes an SVG picture, found by the shared base name. An
    // empty svg argument writes no picture.
    QString frt(const QString& name, const QByteArray& text, const QByteArray& svg = RingSvg)
    {
        const QString path = m_dir.filePath(name + ".frt");
        writeFile(path, text);
        if (!svg.isEmpty())
            writeFile(m_dir.filePath(name + ".svg"), svg);
        return path;
    }
    // Puts the format line first, so text holds only the remaining keys. The picture is plain
    // opaque green, enough for tests about size, and distinct from the red ring.
    QString pngFrt(const QString& name, const QByteArray& text, const QSize& size)
    {
        const QString path = m_dir.filePath(name + ".frt");
        writeFile(path, "format = png\n" + text);
        QImage png(size, QImage::Format_ARGB32);
        png.fill(0xff00ff00);
        png.save(m_dir.filePath(name + ".png"), "PNG");
        return path;
    }
};

void TestDecorationFrame::marginWindow()
{
    FrameTemplate t = parseFrameTemplate(pngFrt("m1", "margin = 10 20 10 20\n", QSize(100, 100)));
    QVERIFY(t.valid);
    // The margins count from left, top, right and bottom: 100 - 10 - 10 = 80 wide and 100 - 20 -
    // 20 = 60 high, starting at (10, 20).
    QCOMPARE(t.cropRect, QRect(10, 20, 80, 60));
    // 60 + 60 exceeds the width of 100. The window is held at width 0 instead of -20, and an empty
    // window makes the template invalid.
    t = parseFrameTemplate(pngFrt("m2", "margin = 60 0 60 0\n", QSize(100, 100)));
    QVERIFY(!t.valid);
    QCOMPARE(t.cropRect.width(), 0);
}

void TestDecorationFrame::cornerOverridesPieces()
{
    // "corner" wins over the single piece keys even when they come after it. The middle pieces
    // take what the corners leave: 100 - 10 - 10 = 80.
    const FrameTemplate t = parseFrameTemplate(frt("c1", "corner = 10 10 10 10\ncorner_upleft = 50 50\n"));
    QCOMPARE(t.pieces[FrameTemplate::UpLeft], QSize(10, 10));
    QCOMPARE(t.pieces[FrameTemplate::UpMid], QSize(80, 10));
    QCOMPARE(t.pieces[FrameTemplate::CtRight], QSize(10, 80));
}

void TestDecorationFrame::pieceValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QSize>("size");
    // A second space is not swallowed as part of the gap; it spoils the pair.
    QTest::newRow("two spaces") << "10  20" << QSize(0, 0);
    QTest::newRow("negative") << "-1 5" << QSize(0, 0);
    QTest::newRow("extra entry") << "10 20 30" << QSize(10, 20);
    // A bad pair is dropped as a whole: the valid 10 is not kept as a width.
    QTest::newRow("too few") << "10" << QSize(0, 0);
    QTest::newRow("text") << "a b" << QSize(0, 0);
}

void TestDecorationFrame::pieceValues()
{
    QFETCH(QString, value);
    QFETCH(QSize, size);
    // The two lines before the key also check that lines starting with # or ; are skipped. The
    // same file is rewritten for each row, which works because it is parsed directly and not
    // through the engine.
    const FrameTemplate t = parseFrameTemplate(frt("p", "# comment\n; another\ncorner_upleft = " + value.toUtf8() + "\n"));
    QCOMPARE(t.pieces[FrameTemplate::UpLeft], size);
}

void TestDecorationFrame::formatCaseSensitive()
{
    // Key values are matched by exact case, so "PNG" and "Crop" fall back to the defaults, as does
    // a z-order that is not a number. The SVG written beside the template is then the picture,
    // hence its 100 x 100 rectangle.
    const FrameTemplate t = parseFrameTemplate(frt("f", "format = PNG\ntype = Crop\nzorder = x\n"));
    QCOMPARE(t.format, int(FrameTemplate::Svg));
    QCOMPARE(t.type, int(FrameTemplate::Pieces));
    QCOMPARE(t.zOrder, 1);
    QCOMPARE(t.imageRect, QRect(0, 0, 100, 100));
}

void TestDecorationFrame::pieceScale()
{
    std::array<QSize, FrameTemplate::PieceCount> sizes{};
    for (QSize& s : sizes)
        s = QSize(40, 40);
    // The factor is 1.5, so pieces of 40 become 60. The middle pieces fill the rest: 300 - 120 =
    // 180 across and 200 - 120 = 80 down.
    const float r = 1080.0f / 720;
    const auto rects = layoutFramePieces(300, 200, sizes, r);
    QCOMPARE(rects[FrameTemplate::UpLeft], QRectF(0, 0, 60, 60));
    QCOMPARE(rects[FrameTemplate::UpRight], QRectF(240, 0, 60, 60));
    QCOMPARE(rects[FrameTemplate::UpMid], QRectF(60, 0, 180, 60));
    QCOMPARE(rects[FrameTemplate::BtRight], QRectF(240, 140, 60, 60));
    QCOMPARE(rects[FrameTemplate::CtLeft], QRectF(0, 60, 60, 80));
    // A file's length of an int, scaled up, stays a number: it is never put through an int.
    sizes.fill(QSize(std::numeric_limits<int>::max(), 1));
    const auto far = layoutFramePieces(300, 200, sizes, 4000.0f);
    // The product is taken in float and widened afterwards, so the expected value carries the same
    // rounding. It is about 8.6e12, far beyond an int.
    QCOMPARE(far[FrameTemplate::UpLeft].width(), double(float(std::numeric_limits<int>::max()) * 4000.0f));
    QCOMPARE(far[FrameTemplate::UpLeft].height(), 4000.0);
}

void TestDecorationFrame::emptyInputs()
{
    // One map serves all three calls on purpose: the z-order goes 1, 0, 1, which shows that a call
    // overwrites what the previous one left, even when it returns no image.
    QVariantMap info;
    QVERIFY(EditorFrameEngine::instance()->render(QString(), QRectF(0, 0, 10, 10), true, &info).isNull());
    QCOMPARE(info.value("zOrder").toInt(), 1);
    QVERIFY(info.value("frameRect").toRectF().isEmpty());
    const QString path = frt("e", "type = crop\nmargin = 20 20 20 20\n");
    QVERIFY(EditorFrameEngine::instance()->render(path, QRectF(), true, &info).isNull());
    // A crop template without a z-order line reports 0, and it does so even for an empty target.
    QCOMPARE(info.value("zOrder").toInt(), 0);
    QVERIFY(EditorFrameEngine::instance()->render(m_dir.filePath("missing.frt"), QRectF(0, 0, 5, 5), true, &info).isNull());
    QCOMPARE(info.value("zOrder").toInt(), 1);
}

void TestDecorationFrame::pngBackground()
{
    const QString path = pngFrt("bg", "background = file:paper.svg\n", QSize(50, 50));
    const FrameTemplate t = parseFrameTemplate(path);
    // paper.svg is not created here: the name is resolved against the template's folder and
    // recorded, and hasBackground answers without the file being present.
    QCOMPARE(t.backgroundFile, "file://" + m_dir.path() + "/paper.svg");
    QVERIFY(EditorFrameEngine::instance()->hasBackground(path));
    QVERIFY(!EditorFrameEngine::instance()->hasBackground(pngFrt("nobg", "", QSize(50, 50))));
    // Names that lead out of the template's folder are not followed.
    for (const QByteArray& name : {QByteArray("../paper.svg"), QByteArray("a/../../paper.svg"),
                                   QByteArray("/../paper.svg")}) {
        // The second name enters a folder and climbs out twice, the third hides the climb behind a
        // leading slash; a check for a leading ".." alone would miss both.
        const FrameTemplate outside = parseFrameTemplate(pngFrt("out", "background = file:" + name + "\n", QSize(50, 50)));
        QVERIFY2(outside.backgroundFile.isEmpty(), qPrintable(outside.backgroundFile));
        // Only the background is dropped; the frame itself remains usable.
        QVERIFY(outside.valid);
    }
}

void TestDecorationFrame::svgSiblings()
{
    const QString path = frt("sib", "background = fill\n");
    // The siblings with -b and -m before the extension have to exist before parsing, because that
    // is when they are looked up.
    writeFile(m_dir.filePath("sib-b.svg"), RingSvg);
    writeFile(m_dir.filePath("sib-m.svg"), RingSvg);
    const FrameTemplate t = parseFrameTemplate(path);
    QCOMPARE(t.backgroundFile, "file://" + m_dir.filePath("sib-b.svg"));
    QCOMPARE(t.maskFile, m_dir.filePath("sib-m.svg"));
    // The mask cuts its opaque parts out of the picture: nothing of the ring is left.
    const QImage picture = t.renderImage(100, 100);
    // This point lies in the red band. The mask is the same ring, so it removes exactly what the
    // picture paints there.
    QCOMPARE(qAlpha(picture.pixel(5, 5)), 0);
}

void TestDecorationFrame::cropGeometry()
{
    const QString path = frt("crop", "type = crop\nmargin = 20 20 20 20\nzorder = 1\n");
    QVariantMap info;
    const QImage frame = EditorFrameEngine::instance()->render(path, QRectF(-50, -40, 100, 80), true, &info);
    // The window is 60 of the picture's 100 units and has to span the photo's shorter side, 80:
    // the frame becomes 80 * 100 / 60 = 133.3, rounded to 133. Centred on the origin it starts at
    // -66.7, rounded to -67.
    QCOMPARE(frame.size(), QSize(133, 133));
    QCOMPARE(info.value("frameRect").toRectF(), QRectF(-67, -67, 133, 133));
    // The square window shows only 80 x 80 of the photo, so 10 pixels are cut on its left and
    // right.
    QCOMPARE(info.value("cropRect").toRectF(), QRectF(-40, -40, 80, 80));
    QCOMPARE(info.value("zOrder").toInt(), 1);
    // With false as third argument no picture is returned, yet the geometry is still reported.
    QVERIFY(EditorFrameEngine::instance()->render(path, QRectF(-50, -40, 100, 80), false, &info).isNull());
    QCOMPARE(info.value("frameRect").toRectF(), QRectF(-67, -67, 133, 133));

    // Stretch: the window lies exactly on the photo.
    const QString stretch = frt("stretch", "type = stretch\nmargin = 20 20 20 20\n");
    EditorFrameEngine::instance()->render(stretch, QRectF(-60, -30, 120, 60), false, &info);
    // The axes scale separately: 120 / 0.6 = 200 and 60 / 0.6 = 100. The margins become 40 and 20,
    // which moves the corner from (-60, -30) to (-100, -50).
    QCOMPARE(info.value("frameRect").toRectF(), QRectF(-100, -50, 200, 100));
    QVERIFY(info.value("cropRect").toRectF().isEmpty());
}

void TestDecorationFrame::tiledEdges_data()
{
    QTest::addColumn<QString>("resize");
    QTest::addColumn<QList<int>>("seams");   // x where a copy of the edge starts
    // The edge is 550 - 200 = 350 long and starts at 100. "tile" repeats 100-pixel copies and cuts
    // the last to 50. "justify" sets three whole copies and spreads the spare 50 over four gaps of
    // 12.5. "stile" widens three copies to 116.7 each. "stretch" draws a single copy.
    QTest::newRow("tile") << "" << QList<int>{100, 200, 300, 400};
    QTest::newRow("justify") << "justify" << QList<int>{112, 225, 337};
    QTest::newRow("stile") << "stile" << QList<int>{100, 216, 333};
    QTest::newRow("stretch") << "stretch" << QList<int>{100};
}

void TestDecorationFrame::tiledEdges()
{
    QFETCH(QString, resize);
    QFETCH(QList<int>, seams);
    // A 300 x 300 picture of 100-pixel pieces; the top middle piece has a dark first column,
    // so each copy of it starts with a dark column.
    const QString name = "tile" + resize;
    const QString path = m_dir.filePath(name + ".frt");
    // An empty resize value stands for plain tiling, as the first row expects.
    writeFile(path, "format = png\ncorner = 100 100 100 100\nmargin = 100 100 100 100\nreference_size = 100\nresize = " +
                        resize.toUtf8() + "\n");
    QImage png(300, 300, QImage::Format_ARGB32);
    png.fill(0xffffffff);
    // Only the top 100 rows are darkened, so the mark belongs to the top middle piece and to no
    // other.
    for (int y = 0; y < 100; ++y)
        png.setPixel(100, y, 0xff000000);
    png.save(m_dir.filePath(name + ".png"), "PNG");
    // Photo 350 x 100: r = 1, growth dw = 250.
    QVariantMap info;
    const QImage canvas = EditorFrameEngine::instance()->render(path, QRectF(0, 0, 350, 100), true, &info);
    // The scale is the photo's shorter side over the reference size, 100 / 100 = 1, so 100 pixels
    // of frame are added on each side: 350 + 200 by 100 + 200.
    QCOMPARE(canvas.size(), QSize(550, 300));
    QCOMPARE(info.value("frameRect").toRectF(), QRectF(-100, -100, 550, 300));
    // Starts of dark runs (gaps between justified copies are clear, not dark).
    QList<int> dark;
    bool inRun = false;
    for (int x = 0; x < canvas.width(); ++x) {
        const QRgb px = canvas.pixel(x, 50);
        // The limits leave room for a column blended with white where a copy starts between two
        // pixels. The alpha test is needed because a clear pixel also has red 0 and would pass for
        // dark.
        const bool isDark = qAlpha(px) > 200 && qRed(px) < 160;
        if (isDark && !inRun)
            dark << x;
        // A stretched column can be several pixels wide; remembering the run records it once, at
        // its start.
        inRun = isDark;
    }
    // Has to come before the loop: on a mismatch it ends the test, so the indexing below stays in
    // range.
    QCOMPARE(dark.size(), seams.size());
    // One pixel of tolerance covers starts such as 112.5 and 216.7, which the table gives as whole
    // numbers.
    for (int i = 0; i < seams.size(); ++i)
        QVERIFY2(qAbs(dark[i] - seams[i]) <= 1, qPrintable(QString("%1 vs %2").arg(dark[i]).arg(seams[i])));
}

void TestDecorationFrame::itemFrameOrder_data()
{
    QTest::addColumn<int>("zOrder");
    QTest::newRow("over the photo") << 1;
    QTest::newRow("under the photo") << 0;
}

void TestDecorationFrame::itemFrameOrder()
{
    QFETCH(int, zOrder);
    const QString path = frt(QString("order%1").arg(zOrder), "type = crop\nmargin = 20 20 20 20\nzorder = " +
                                                                QByteArray::number(zOrder) + "\n");
    GraphicsScene scene;
    // Owned by the scene after addItem, so it goes away with it at the end of the test.
    auto* item = new EditorImageItem;
    scene.addItem(item);
    item->setImage(photo(100, 80));
    item->applyDecoration(QVariantMap{{"mode", "frame"}, {"frame", QVariantMap{{"file", path}}}}, false);
    // The item grows to the frame's rectangle, which reaches beyond the photo on all four sides.
    QCOMPARE(item->boundingRect(), QRectF(-67, -67, 133, 133));
    QCOMPARE(item->zOrder(), zOrder);
    QImage out(133, 133, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        // The inner block ends the painter before pixels are read from its image.
        QPainter p(&out);
        scene.render(&p, QRectF(0, 0, 133, 133), item->boundingRect());
    }
    // Shifts item coordinates to image pixels: the rendered area starts at (-67, -67) and is drawn
    // at scale 1.
    auto at = [&](int x, int y) { return out.pixel(x + 67, y + 67); };
    QCOMPARE(at(0, 0), Photo);
    QCOMPARE(at(-60, 0), 0xffff0000u);   // frame outside the photo
    // Inside the photo but outside the window: the frame over it, or the photo over the frame.
    QCOMPARE(at(-45, 0), zOrder > 0 ? 0xffff0000u : Photo);
}

void TestDecorationFrame::malformedFiles()
{
    // A template that is not text, a picture that is not SVG, a device: no frame, no crash.
    const QString binary = m_dir.filePath("bin.frt");
    writeFile(binary, QByteArray(4096, '\0'));
    const QString badSvg = frt("badsvg", "type = crop\n", "<svg><<<");
    // Creating a link fails when the name is already taken, so an old one is removed first.
    QFile::remove(m_dir.filePath("dev.frt"));
    // This device never reports an end, so code that read the template until its end would not
    // return.
    QFile::link("/dev/zero", m_dir.filePath("dev.frt"));
    for (const QString& file : {binary, badSvg, m_dir.filePath("dev.frt")}) {
        GraphicsScene scene;
        auto* item = new EditorImageItem;
        scene.addItem(item);
        item->setImage(photo(40, 30));
        item->applyDecoration(QVariantMap{{"mode", "frame"}, {"frame", QVariantMap{{"file", file}}}}, false);
        // The item keeps the bounds of the bare photo, so a failed frame leaves no empty space
        // around it.
        QCOMPARE(item->boundingRect(), QRectF(-20, -15, 40, 30));
        QImage out(40, 30, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        scene.render(&p, QRectF(0, 0, 40, 30), item->boundingRect());
        p.end();
        // The photo itself must still be drawn when its frame cannot be.
        QCOMPARE(out.pixel(1, 1), Photo);
    }
}

void TestDecorationFrame::unusableScale()
{
    // A reference size of 0, or a picture far larger than any frame, gives no frame.
    const QString zero = frt("zero", "reference_size = 0\ncorner = 10 10 10 10\nmargin = 10 10 10 10\n");
    // Here the scale is 800 / 1 = 800, which would turn the 10-pixel pieces into pieces of 8000
    // pixels.
    const QString huge = frt("huge", "reference_size = 1\ncorner = 10 10 10 10\nmargin = 10 10 10 10\n");
    for (const QString& path : {zero, huge}) {
        QVariantMap info;
        QVERIFY(EditorFrameEngine::instance()->render(path, QRectF(-500, -400, 1000, 800), true, &info).isNull());
        QVERIFY(info.value("frameRect").toRectF().isEmpty());
        QCOMPARE(info.value("zOrder").toInt(), 1);
    }
}

void TestDecorationFrame::cacheFollowsFileTime()
{
    const QString path = frt("cache", "type = crop\nmargin = 20 20 20 20\nzorder = 1\n");
    // This first call also puts the template into the engine's cache, without which the second
    // check would prove nothing.
    QCOMPARE(EditorFrameEngine::instance()->frameTemplate(path).zOrder, 1);
    writeFile(path, "type = crop\nmargin = 20 20 20 20\nzorder = 5\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The rewrite may fall within the same clock tick as the first write, so the time is moved a
    // minute ahead to make the change visible. The file has to be open for setFileTime.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(EditorFrameEngine::instance()->frameTemplate(path).zOrder, 5);
}

void TestDecorationFrame::pictureKeptUntilItsFileChanges()
{
    // A stretch frame hands back its picture itself, so a kept one is the same image.
    const QString path = frt("kept", "type = stretch\nmargin = 20 20 20 20\n");
    auto* engine = EditorFrameEngine::instance();
    QVariantMap info;
    const QImage first = engine->render(path, QRectF(0, 0, 60, 60), true, &info);
    QCOMPARE(first.pixel(5, 5), 0xffff0000u);
    // Copies of a QImage that share their data have the same cacheKey, while a newly drawn image
    // gets another, so equal keys mean nothing was drawn again.
    QCOMPARE(engine->render(path, QRectF(0, 0, 60, 60), true, &info).cacheKey(), first.cacheKey());

    // The picture file itself changes (the template does not): the new colour is drawn.
    const QString svg = m_dir.filePath("kept.svg");
    // replace() changes the array it is called on, so it works on a copy and the shared constant
    // stays red.
    writeFile(svg, QByteArray(RingSvg).replace("#ff0000", "#0000ff"));
    QFile file(svg);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    const QImage changed = engine->render(path, QRectF(0, 0, 60, 60), true, &info);
    QCOMPARE(changed.pixel(5, 5), 0xff0000ffu);

    // Another size draws it anew, at that size.
    const QImage smaller = engine->render(path, QRectF(0, 0, 30, 30), true, &info);
    // The window is 0.6 of the frame, so a target of 60 gives a frame 100 wide and one of 30 gives
    // 50.
    QVERIFY(smaller.cacheKey() != changed.cacheKey());
    QVERIFY(smaller.width() < changed.width());
}

void TestDecorationFrame::threadsAtOnce()
{
    // Nothing renders this template beforehand, so the threads also compete for its first load.
    const QString path = frt("threads", "type = crop\nmargin = 20 20 20 20\n");
    QList<QThread*> threads;
    QAtomicInt good;
    for (int i = 0; i < 4; ++i) {
        // The lambda refers to path and good by reference, which is valid because the threads are
        // joined before the function ends.
        threads << QThread::create([&] {
            for (int k = 0; k < 20; ++k) {
                // Each call gets its own map, leaving the engine as the only object the threads
                // share for writing besides the counter.
                QVariantMap info;
                if (!EditorFrameEngine::instance()->render(path, QRectF(-50, -40, 100, 80), true, &info).isNull())
                    good.fetchAndAddRelaxed(1);
            }
        });
        threads.last()->start();
    }
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    // Four threads with 20 renders each. The workers only count and the check runs on the main
    // thread; relaxed access is enough because wait() already orders their writes before this
    // read.
    QCOMPARE(good.loadRelaxed(), 80);
}

void TestDecorationFrame::edgeFrames_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QList<QPoint>>("opaque");
    QTest::addColumn<QList<QPoint>>("clear");
    // The ring's top and bottom bands (or its sides) only; r = 2, growth 100.
    QTest::newRow("horizontal") << QByteArray("type = edge\ncorner_upmid = 100 20\ncorner_btmid = 100 20\n")
                                << QSize(200, 300) << QList<QPoint>{{100, 10}, {100, 290}, {5, 5}}
                                << QList<QPoint>{{100, 150}, {5, 150}, {100, 250}};
    // The same layout turned by 90 degrees: bands at x from 0 to 40 and from 260 to 300, with
    // nothing along the top at (150, 10).
    QTest::newRow("vertical") << QByteArray("type = edge\ncorner_ctleft = 20 100\ncorner_ctright = 20 100\n")
                              << QSize(300, 200) << QList<QPoint>{{10, 100}, {290, 100}, {5, 5}}
                              << QList<QPoint>{{150, 100}, {150, 10}, {250, 100}};
}

void TestDecorationFrame::edgeFrames()
{
    QFETCH(QByteArray, text);
    QFETCH(QSize, photo);
    QFETCH(QList<QPoint>, opaque);
    QFETCH(QList<QPoint>, clear);
    // The widths 200 and 300 give the two rows separate files, so the engine cannot answer the
    // second from the first.
    const QString path = frt(QString("edge%1").arg(photo.width()), text);
    QVariantMap info;
    const QRectF target(QPointF(0, 0), QSizeF(photo));
    const QImage canvas = EditorFrameEngine::instance()->render(path, target, true, &info);
    // An edge frame lies within the photo: the canvas has the photo's size, the frame rectangle is
    // the target, and nothing is cropped.
    QCOMPARE(canvas.size(), photo);
    QCOMPARE(info.value("frameRect").toRectF(), target);
    QVERIFY(info.value("cropRect").toRectF().isEmpty());
    for (const QPoint& p : opaque)
        QVERIFY2(qAlpha(canvas.pixel(p)) == 255, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : clear)
        QVERIFY2(qAlpha(canvas.pixel(p)) == 0, qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
}

void TestDecorationFrame::pngMaskRecordedOnly()
{
    const QString path = pngFrt("pngmask", "type = stretch\n", QSize(40, 40));
    QImage mask(40, 40, QImage::Format_ARGB32);
    mask.fill(0xff000000);
    QVERIFY(mask.save(m_dir.filePath("pngmask-m.png"), "PNG"));
    const FrameTemplate t = parseFrameTemplate(path);
    QCOMPARE(t.maskFile, m_dir.filePath("pngmask-m.png"));
    // The mask is opaque throughout, so if it were applied as for an SVG, nothing of the picture
    // would remain. The pixel is still green: for a PNG the mask's path is stored but not used in
    // drawing.
    QCOMPARE(t.renderImage(20, 20).pixel(10, 10), 0xff00ff00u);
}

void TestDecorationFrame::pictureBeyondDecodeLimit()
{
    // A PNG header announcing 100000 x 100000 pixels: no frame, and nothing is allocated.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The chunk type is kept together with the data because the CRC covers both.
    QByteArray ihdr("IHDR", 4);
    for (quint32 v : {100000u, 100000u}) {
        // PNG stores integers with the highest byte first.
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.append(char((v >> shift) & 0xff));
    }
    // The explicit length is needed because the literal contains zero bytes. The values are bit
    // depth 8, colour type 6 (RGB with alpha) and 0 for compression, filter and interlace.
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    // The chunk's CRC-32, so the header reads as a good one.
    quint32 crc = 0xffffffffu;
    for (char c : ihdr) {
        // The cast stops a signed char above 0x7f from spreading its sign into the upper bits.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The length field counts the data alone, 4 + 4 + 5 = 13, without the type.
    png.append(QByteArray("\x00\x00\x00\x0d", 4)).append(ihdr);
    for (int shift = 24; shift >= 0; shift -= 8)
        png.append(char((crc >> shift) & 0xff));
    writeFile(m_dir.filePath("hugepng.frt"), "format = png\ntype = crop\n");
    writeFile(m_dir.filePath("hugepng.png"), png);
    const FrameTemplate t = parseFrameTemplate(m_dir.filePath("hugepng.frt"));
    // At four bytes a pixel the picture would take 40 GB, so the template has to be refused on its
    // announced size.
    QVERIFY(!t.valid);
    QVariantMap info;
    QVERIFY(EditorFrameEngine::instance()->render(m_dir.filePath("hugepng.frt"), QRectF(0, 0, 100, 100), true, &info)
                .isNull());
    QVERIFY(info.value("frameRect").toRectF().isEmpty());
}

void TestDecorationFrame::farViewBoxesAndLengths_data()
{
    QTest::addColumn<QByteArray>("viewBox");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QRect>("imageRect");
    QTest::addColumn<QRect>("cropRect");
    QTest::addColumn<QSize>("upMid");
    const QByteArray box = "0 0 100 100";
    QTest::newRow("view box far down") << QByteArray("0 77777777777777777777777770 24 1") << QByteArray("type = stretch\n")
                                       << QRect() << QRect() << QSize(0, 0);
    QTest::newRow("view box far left") << QByteArray("-1e10 0 24 10") << QByteArray() << QRect() << QRect() << QSize(0, 0);
    // 3e9 is above the largest int, 2147483647, so the view box cannot become a QRect and the
    // result is the empty one.
    QTest::newRow("view box wider than an int") << QByteArray("0 0 3e9 10") << QByteArray() << QRect() << QRect()
                                                << QSize(0, 0);
    // Subtracting both corners from 100 in int arithmetic would overflow; the middle piece must
    // end at width 0 and keep its height of 5. The window does not depend on the corners, so this
    // is the one valid row.
    QTest::newRow("corner lengths of an int") << box << QByteArray("corner = 2147483647 5 2147483647 5\n")
                                              << QRect(0, 0, 100, 100) << QRect(0, 0, 100, 100) << QSize(0, 5);
    // The left edge keeps the file's number while the width is held at 0, which makes the window
    // empty and the template invalid.
    QTest::newRow("margin lengths of an int") << box << QByteArray("margin = 2147483647 0 2147483647 0\n")
                                              << QRect(0, 0, 100, 100) << QRect(2147483647, 0, 0, 100) << QSize(0, 0);
}

// A drawing's view box and a template's lengths are the files' own numbers: at the edge of an
// int they give no frame or an empty part, never an overflowing rectangle.
void TestDecorationFrame::farViewBoxesAndLengths()
{
    QFETCH(QByteArray, viewBox);
    QFETCH(QByteArray, text);
    QFETCH(QRect, imageRect);
    QFETCH(QRect, cropRect);
    QFETCH(QSize, upMid);
    // The drawing has no width or height of its own, so its size can come only from the view box.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='" + viewBox +
                           "'><rect width='10' height='10' fill='red'/></svg>";
    // The row's name, with spaces turned into dashes, gives each row its own template file.
    const FrameTemplate t = parseFrameTemplate(frt(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'), text, svg));
    QCOMPARE(t.imageRect, imageRect);
    QCOMPARE(t.cropRect, cropRect);
    QCOMPARE(t.pieces[FrameTemplate::UpMid], upMid);
    // Ties validity to the window for all rows: a template is valid exactly when its crop
    // rectangle is not empty.
    QCOMPARE(t.valid, !cropRect.isEmpty());
}

QTEST_MAIN(TestDecorationFrame)
#include "tst_decorationframe.moc"
