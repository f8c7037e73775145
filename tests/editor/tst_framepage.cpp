#include "common/graphics/GraphicsScene.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoImageListItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "editor/pageparts/DecorationResourceList.h"
#include "editor/decor/EditorFrameGenerator.h"
#include "editor/area/EditorArea.h"
#include "editor/decor/EditorFramePropWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/decoration/EditorFrameEngine.h"
#include "common/graphics/SvgGuard.h"
#include "image/Image.h"
#include "TestSupport.h"
#include "TickGaps.h"
#include "SlowPictures.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

const QByteArray RingSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100' viewBox='0 0 100 100'>"
                           "<path fill='#ff0000' fill-rule='evenodd' d='M0 0H100V100H0Z M20 20H80V80H20Z'/></svg>";

// A template with its ring picture; the thumbnail is one colour.
void writeTemplate(const QString& folder, const QString& name, const QByteArray& text = "margin = 20 20 20 20\n",
                   QRgb thumb = 0xff0000ff)
{
    writeFile(folder + "/" + name + ".frt", text);
    writeFile(folder + "/" + name + ".svg", RingSvg);
    QImage t(16, 16, QImage::Format_RGB32);
    t.fill(thumb);
    QVERIFY(t.save(folder + "/" + name + "-t.png"));
}

QImage photo(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(0xff336699);
    return img;
}

// The blue picture of a PNG template: a good quarter second to decode.
QImage slowFramePicture()
{
    return TestSupport::slowBluePicture();
}

QStringList names(const CoImageListCategory& category)
{
    QStringList out;
    for (const CoImageListItem& item : category.items)
        out << item.name;
    return out;
}

CoImageListWidgetPrivate::ListWidget* listOf(CoImageListWidget* w)
{
    return static_cast<CoImageListWidgetPrivate::ListWidget*>(w->listWidget());
}

// The page's grid of templates built and shown at the width of the editor's box; true once shown.
bool showGrid(EditorFramePropWidget& page)
{
    page.resize(400, 500);
    page.buildList();
    page.show();
    return QTest::qWaitForWindowExposed(&page);
}

} // namespace

class TestFramePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void categories_data();
    void categories();
    void testingCategory();
    void malformedCategoryFile_data();
    void malformedCategoryFile();
    void pageShowsThumbnails();
    void backgroundControls();
    void clickReachesPreviewItem();
    void frameBackAfterLeavingTheTabIsDropped();
    void generatorSequences_data();
    void generatorSequences();
    void generatorLeavesGuiThread();
    void slowFramePictureKeepsTheWindowServing_data();
    void slowFramePictureKeepsTheWindowServing();
    void shippedTemplates();
    void shippedBackgroundFillsTheFrame_data();
    void shippedBackgroundFillsTheFrame();

private:
    QTemporaryDir m_dir;
    QString m_frames;
};

void TestFramePage::init()
{
    setExternalResourcePath(m_dir.path());
    m_frames = m_dir.path() + "/res/frames";
    QDir(m_frames).removeRecursively();
    writeFile(m_frames + "/category.ini",
              "[one]\ntitle = One\nprefix = classic,plain\n\n[two]\ntitle = Two\nprefix = classic\n\n"
              "[three]\ntitle = Three\nprefix = nothing\n\n[four]\ntitle = Four\nprefix = zud\n");
    writeTemplate(m_frames + "/free", "classic-02");
    writeTemplate(m_frames + "/free", "classic-01");
    writeTemplate(m_frames + "/free", "Plain", "type = stretch\nmargin = 20 20 20 20\n", 0xff00ff00);
    writeTemplate(m_frames + "/free", "other-01");
    writeTemplate(m_frames + "/zud", "zud-01");
    writeTemplate(m_frames + "/zud", "classic-00");
    writeTemplate(m_frames + "/test", "b-2");
    writeTemplate(m_frames + "/test", "a-1");
    writeTemplate(m_frames + "/test", "b-1");
    writeTemplate(m_frames + "/test", "c");
    setTestingMode(false);
}

void TestFramePage::cleanup()
{
    setExternalResourcePath(QString());
    setTestingMode(false);
}

void TestFramePage::categories_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("items");
    // classic-00 lies in "zud" and still joins the classic group; other-01 names no category.
    QTest::newRow("prefix order, names sorted, empty category absent")
        << QStringList{"One", "Two", "Four"}
        << QList<QStringList>{{"classic-00", "classic-01", "classic-02", "plain"},
                              {"classic-00", "classic-01", "classic-02"},
                              {"zud-01"}};
}

void TestFramePage::categories()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, items);
    const QList<CoImageListCategory> list = loadDecorationResourceList(":/res/frames", "*.frt", false);
    QStringList got;
    for (const CoImageListCategory& c : list)
        got << c.name;
    QCOMPARE(got, titles);
    for (int i = 0; i < list.size(); ++i)
        QCOMPARE(names(list[i]), items[i]);
    QCOMPARE(list[0].items[3].filePath, m_frames + "/free/Plain.frt");
    QCOMPARE(list[0].items[3].title, QString("plain"));
}

void TestFramePage::testingCategory()
{
    const QList<CoImageListCategory> list = loadDecorationResourceList(":/res/frames", "*.frt", true);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[0].name, QString("test"));
    // Groups a, b, c by name, each group sorted by name.
    QCOMPARE(names(list[0]), (QStringList{"a-1", "b-1", "b-2", "c"}));
    QCOMPARE(list[1].name, QString("One"));
}

void TestFramePage::malformedCategoryFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("binary") << QByteArray("\0\xff\xfe[\0=\n\x01", 9);
    QTest::newRow("no prefixes") << QByteArray("[one]\ntitle = One\n");
    QTest::newRow("empty") << QByteArray();
}

void TestFramePage::malformedCategoryFile()
{
    QFETCH(QByteArray, text);
    writeFile(m_frames + "/category.ini", text);
    const QList<CoImageListCategory> list = loadDecorationResourceList(":/res/frames", "*.frt", false);
    for (const CoImageListCategory& c : list)
        QVERIFY(!c.items.isEmpty());
    QVERIFY(list.isEmpty());
    QFile::remove(m_frames + "/category.ini");
    QVERIFY(loadDecorationResourceList(":/res/frames", "*.frt", false).isEmpty());
}

void TestFramePage::pageShowsThumbnails()
{
    for (bool testing : {false, true}) {
        setTestingMode(testing);
        EditorImageItem item;
        EditorFramePropWidget page(&item, nullptr);
        QVERIFY(showGrid(page));
        auto* list = listOf(page.list());
        const auto& entries = list->m_entries;
        QCOMPARE(entries.size(), testing ? 12 : 8);
        // Four columns of 71 x 71 cells: the fifth item of a category starts a new row.
        const int first = testing ? 4 : 0;
        QCOMPARE(entries[first + 3].column, 3);
        QCOMPARE(entries[first + 3].row, entries[first].row);
        QCOMPARE(entries[first].tileRect.width(), 71 + 8);   // cells laid out at size plus 8
        QCOMPARE(entries[first].tileRect.height() == 71 + 8, !testing);   // names below the image when testing
        QCOMPARE(entries[first].filePath, m_frames + "/zud/classic-00.frt");
        // Headers and names only in testing mode, the first header included.
        QCOMPARE(!entries[0].headerRect.isNull(), testing);
        QCOMPARE(entries[0].categoryTitle, QString(testing ? "test" : "One"));
        // The "-t.png" beside the plain template (green) is what its tile shows.
        int plain = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].filePath.endsWith("/Plain.frt")) {
                plain = i;
                break;
            }
        }
        QVERIFY(plain >= 0);
        const QPoint centre = entries[plain].imageRect.center();
        QTRY_VERIFY_WITH_TIMEOUT(QColor(list->grab().toImage().pixel(centre)) == QColor(0, 255, 0), 5000);
    }
}

void TestFramePage::backgroundControls()
{
    writeTemplate(m_frames + "/free", "classic-03", "margin = 20 20 20 20\n");
    writeFile(m_frames + "/free/classic-03-b.svg", RingSvg);
    EditorImageItem item;
    item.setImage(photo(100, 80));
    EditorFramePropWidget page(&item, nullptr);
    page.buildList();
    page.selectFrame(m_frames + "/free/classic-03.frt");
    QCOMPARE(page.currentFrame(), m_frames + "/free/classic-03.frt");
    QCOMPARE(page.stack()->currentIndex(), 0);
    QCOMPARE(page.stack()->currentWidget()->findChild<CoBrushButton*>(), page.brushButton());
    page.selectFrame(m_frames + "/free/classic-01.frt");
    QCOMPARE(page.stack()->currentIndex(), 1);
    // The fill goes to the preview item.
    const CoBrush red(QColor(Qt::red), QString(), 255);
    emit page.brushButton()->brushChanged(red);
    QCOMPARE(item.frameBrush().toString(), red.toString());
}

void TestFramePage::clickReachesPreviewItem()
{
    EditorImageItem item;
    item.setImage(photo(100, 80));
    item.setDecorationMode(EditorImageItem::ModeFrame);
    EditorFramePropWidget page(&item, nullptr);
    page.buildList();
    QSignalSpy margins(&item, &EditorImageItem::marginsChanged);
    QSignalSpy accepted(&page, &EditorFramePropWidget::accepted);
    const QString path = m_frames + "/free/classic-01.frt";
    page.list()->setCurrentFilePath(path);
    emit page.list()->fileSelected(path, true);
    QCOMPARE(accepted.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(item.frameFile(), path, 5000);
    QVERIFY(margins.count() >= 1);
    QCOMPARE(item.selectedFrameFile(), path);
    // The ring around the 100 x 80 photo (window 60 x 60 scaled to it).
    QVERIFY(item.boundingRect().contains(QRectF(-50, -40, 100, 80)));
    QVERIFY(item.boundingRect() != QRectF(-50, -40, 100, 80));
}

// A frame picked and the Borders tab clicked at once: the frame that comes back is not laid over
// the border, and the photo stays in the border mode.
void TestFramePage::frameBackAfterLeavingTheTabIsDropped()
{
    EditorImageItem item;
    item.setImage(photo(100, 80));
    item.setDecorationMode(EditorImageItem::ModeFrame);
    EditorFramePropWidget page(&item, nullptr);
    page.buildList();
    QSignalSpy generated(page.generator(), &EditorFrameGenerator::generated);
    const QString path = m_frames + "/free/classic-01.frt";
    page.list()->setCurrentFilePath(path);
    emit page.list()->fileSelected(path, false);
    item.setDecorationMode(EditorImageItem::ModeBorder);
    QVERIFY(generated.wait(5000));
    QCOMPARE(item.decorationMode(), int(EditorImageItem::ModeBorder));
    QVERIFY(item.frameFile().isEmpty());
}

void TestFramePage::generatorSequences_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("rendered");
    QTest::newRow("A, then B and C while A renders") << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
    QTest::newRow("A, B, A leaves A") << QStringList{"a", "b", "a"} << QStringList{"a"};
    QTest::newRow("same file twice") << QStringList{"a", "a"} << QStringList{"a"};
    QTest::newRow("A, B, A, C") << QStringList{"a", "b", "a", "c"} << QStringList{"a", "c"};
}

void TestFramePage::generatorSequences()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, rendered);
    EditorFrameGenerator generator;
    QSignalSpy generated(&generator, &EditorFrameGenerator::generated);
    QSignalSpy requested(&generator, &EditorFrameGenerator::processRequested);
    const QMap<QString, QString> files{{"a", "classic-01"}, {"b", "classic-02"}, {"c", "other-01"}};
    auto path = [&](const QString& n) { return m_frames + "/free/" + files.value(n) + ".frt"; };
    // The results come back through the event loop, so every click here lands while the
    // first one is still being rendered.
    for (const QString& c : clicks)
        generator.process(path(c), QRectF(-50, -40, 100, 80));
    QTRY_COMPARE_WITH_TIMEOUT(generated.count(), rendered.size(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!generator.isBusy(), 5000);
    QCOMPARE(requested.count(), rendered.size());
    for (int i = 0; i < rendered.size(); ++i) {
        QCOMPARE(generated[i][0].toString(), path(rendered[i]));
        QCOMPARE(requested[i][0].toString(), path(rendered[i]));
        QVERIFY(!generated[i][1].value<QImage>().isNull());
        QVERIFY(!generated[i][2].toMap().value("frameRect").toRectF().isEmpty());
    }
    // Idle again: the next click starts at once.
    generator.process(path("b"), QRectF(-50, -40, 100, 80));
    QCOMPARE(requested.count(), rendered.size() + 1);
    QTRY_COMPARE_WITH_TIMEOUT(generated.count(), rendered.size() + 1, 5000);
}

void TestFramePage::generatorLeavesGuiThread()
{
    EditorFrameGenerator generator;
    QThread* renderThread = nullptr;
    connect(generator.worker(), &EditorFrameGenerator_Worker::processed, generator.worker(),
            [&renderThread]() { renderThread = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy generated(&generator, &EditorFrameGenerator::generated);
    generator.process(m_frames + "/free/classic-01.frt", QRectF(0, 0, 50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(generated.count(), 1, 5000);
    QVERIFY(renderThread);
    QVERIFY(renderThread != QThread::currentThread());
    // Destroying the generator while a rendering runs waits for it.
    auto* busy = new EditorFrameGenerator;
    busy->process(m_frames + "/free/classic-01.frt", QRectF(0, 0, 4000, 3000));
    delete busy;
}

void TestFramePage::slowFramePictureKeepsTheWindowServing_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("frame file picked") << "file";
    QTest::newRow("drawn template picked") << "svg";
    QTest::newRow("template with a drawn background picked") << "background";
    QTest::newRow("template with a drawn background clicked on the page") << "page";
    QTest::newRow("frame tab opened") << "tab";
    QTest::newRow("decoration applied") << "decoration";
    QTest::newRow("photo of another size") << "photo";
    QTest::newRow("page closed while it draws") << "closed";
}

// Every road that lays a frame around the work area's photo draws the template's picture on a
// pool thread behind the busy ring, and the frame arrives whole.
void TestFramePage::slowFramePictureKeepsTheWindowServing()
{
    QFETCH(QString, road);
    // A stretched template whose window leaves a band of a quarter of the photo's side: a PNG
    // one, or a drawn one holding the picture.
    const QString folder = m_frames + "/free";
    static const QImage picture = slowFramePicture();
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG", 50));
    }
    writeFile(folder + "/slow-01.png", png);
    writeFile(folder + "/slow-01.frt", "type = stretch\nformat = png\nmargin = 1000 1000 1000 1000\n");
    writeFile(folder + "/slow-02.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                       "width='4096' height='4096' viewBox='0 0 4096 4096'><image width='4096' height='4096' "
                                       "xlink:href='data:image/png;base64," + png.toBase64() + "'/></svg>");
    writeFile(folder + "/slow-02.frt", "type = stretch\nmargin = 1000 1000 1000 1000\n");
    writeFile(folder + "/slow-03.png", png);
    writeFile(folder + "/slow-03.frt", "type = stretch\nformat = png\nmargin = 1000 1000 1000 1000\n"
                                       "background = file:slow-02.svg\n");
    const QString path = folder + (road == "svg"                          ? "/slow-02.frt"
                                   : road == "background" || road == "page" ? "/slow-03.frt"
                                                                            : "/slow-01.frt");
    QElapsedTimer clock;
    clock.start();
    if (road == "svg" || road == "page") {
        QSvgRenderer renderer;
        QVERIFY(SvgGuard::loadFile(renderer, folder + "/slow-02.svg"));
    } else {
        QVERIFY(!IMG::loadImage(folder + "/slow-01.png").isNull());
    }
    const qint64 readMs = clock.elapsed();
    // The fixture is only worth its time where decoding it is slow.
    QVERIFY2(readMs >= 150, qPrintable(QString::number(readMs)));

    auto area = std::make_unique<EditorArea>(nullptr);
    EditorImageItem* item = area->imageItem();
    item->setImage(photo(200, 160));
    QVariantMap framed;
    if (road == "decoration") {
        // Another photo size: the engine keeps the last picture it drew, which this must not be.
        EditorImageItem other;
        other.setImage(photo(100, 80));
        other.setDecorationMode(EditorImageItem::ModeFrame);
        other.setFrameFile(path);
        framed = other.state(false).toMap();
    } else if (road == "tab") {
        item->setFrameFile(path);
    } else if (road == "file" || road == "svg" || road == "background" || road == "page" || road == "closed") {
        item->setDecorationMode(EditorImageItem::ModeFrame);
    } else {
        item->setDecorationMode(EditorImageItem::ModeFrame);
        item->setFrameFile(path);
        QTRY_VERIFY_WITH_TIMEOUT(!item->isFrameDrawing(), 20000);
    }
    QSignalSpy drawing(item, &EditorImageItem::frameDrawingChanged);
    EditorFramePropWidget page(item, nullptr);

    // What the window serves while the picture is drawn: timer turns, and the scene painted on
    // each, busy ring and all. A thread that waits for the picture serves none of them; the
    // count does not depend on how fast a loaded machine runs.
    int served = 0, painted = 0;
    TestSupport::TickGaps gaps([&] {
        if (!area || !item->isFrameDrawing())
            return;
        ++served;
        QImage shot(40, 32, QImage::Format_ARGB32_Premultiplied);
        shot.fill(0);
        QPainter painter(&shot);
        item->scene()->render(&painter, QRectF(shot.rect()), item->mapRectToScene(item->imageRect()));
        painter.end();
        // Something of the photo's place is painted meanwhile, not left clear.
        bool drawn = false;
        for (int y = 0; y < shot.height() && !drawn; ++y)
            for (int x = 0; x < shot.width() && !drawn; ++x)
                drawn = qAlpha(shot.pixel(x, y)) > 0;
        painted += drawn;
    });
    gaps.start();
    if (road == "decoration")
        item->setState(framed, false);
    else if (road == "tab")
        item->setDecorationMode(EditorImageItem::ModeFrame);
    else if (road == "photo")
        item->setImage(photo(240, 192));
    else if (road == "page")
        emit page.list()->fileSelected(path, false);
    else
        item->setFrameFile(path);
    QTRY_COMPARE_WITH_TIMEOUT(item->frameFile(), path, 20000);
    if (road == "closed") {
        // The page goes mid-draw, once the window has served a few turns of it: the picture
        // drawn takes nothing and nothing breaks.
        QTRY_VERIFY_WITH_TIMEOUT(served >= 2 || !item->isFrameDrawing(), 20000);
        QVERIFY2(item->isFrameDrawing(), qPrintable(QString("drawn after %1 turns").arg(served)));
        area.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 20000);
        gaps.stop();
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!item->isFrameDrawing(), 20000);
    gaps.stop();
    QVERIFY2(served >= 2 && painted >= 2,
             qPrintable(QString("%1 turns served and %2 pictures painted while it drew").arg(served).arg(painted)));
    // The ring went up and down again.
    QCOMPARE(drawing.count(), 2);
    QCOMPARE(drawing.at(0).at(0).toBool(), true);
    QCOMPARE(drawing.at(1).at(0).toBool(), false);

    // The blue frame stands around the photo.
    const QRectF photoRect = item->mapRectToScene(item->imageRect());
    const QRectF bounds = item->sceneBoundingRect();
    QVERIFY2(bounds.width() > photoRect.width() * 1.3, qPrintable(QString::number(bounds.width())));
    QImage drawn(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(0);
    {
        QPainter painter(&drawn);
        item->scene()->render(&painter, QRectF(QPointF(0, 0), bounds.size()), bounds);
    }
    const QPoint band(int(photoRect.left() - bounds.left()) / 2, drawn.height() / 2);
    QVERIFY2(drawn.pixel(band) == qRgb(0, 0, 255), qPrintable(QString::number(drawn.pixel(band), 16)));
}

void TestFramePage::shippedTemplates()
{
    setExternalResourcePath(QString());
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(QFileInfo(":/res/frames/category.ini").isFile());
    const QRectF photoRect(-720, -540, 1440, 1080);
    int count = 0;
    for (const char* folder : {"free", "zud", "test"}) {
        QDirIterator it(QString(":/res/frames/") + folder, {"*.frt"}, QDir::Files);
        while (it.hasNext()) {
            const QString path = it.next();
            ++count;
            const FrameTemplate t = EditorFrameEngine::instance()->frameTemplate(path);
            QVERIFY2(t.valid, qPrintable(path));
            QVERIFY2(QFile::exists(QFileInfo(path).path() + "/" + QFileInfo(path).completeBaseName() + "-t.png"),
                     qPrintable(path));
            QVariantMap info;
            const QImage frame = EditorFrameEngine::instance()->render(path, photoRect, true, &info);
            QVERIFY2(!frame.isNull(), qPrintable(path));
            const QRectF frameRect = info.value("frameRect").toRectF();
            QCOMPARE(frame.size(), frameRect.size().toSize());
            auto alphaAt = [&](const QPointF& itemPoint) {
                const QPoint p = (itemPoint - frameRect.topLeft()).toPoint();
                return qAlpha(frame.pixel(p));
            };
            // The window over the photo's middle is clear.
            QVERIFY2(alphaAt(QPointF(0, 0)) == 0, qPrintable(path));
            if (t.type == FrameTemplate::Edge) {
                QCOMPARE(frameRect, photoRect);
                const bool horizontal = !t.pieces[FrameTemplate::UpMid].isEmpty();
                const QPointF a = horizontal ? QPointF(0, -538) : QPointF(-718, 0);
                const QPointF b = horizontal ? QPointF(0, 537) : QPointF(717, 0);
                const QPointF off = horizontal ? QPointF(-718, 0) : QPointF(0, -538);
                QVERIFY2(alphaAt(a) == 255 && alphaAt(b) == 255, qPrintable(path));
                QVERIFY2(alphaAt(off) == 0, qPrintable(path));   // edge frames draw two edges only
                continue;
            }
            // The frame reaches past the photo on every side and is opaque in its corners.
            QVERIFY2(frameRect.contains(photoRect.adjusted(-1, -1, 1, 1)) || t.type == FrameTemplate::Crop,
                     qPrintable(path));
            const QRectF inner = frameRect.adjusted(2, 2, -3, -3);
            for (const QPointF& corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()})
                QVERIFY2(alphaAt(corner) == 255, qPrintable(path + QString(" %1,%2").arg(corner.x()).arg(corner.y())));
            if (t.type == FrameTemplate::Crop) {
                const QRectF crop = info.value("cropRect").toRectF();
                QCOMPARE(crop.center(), photoRect.center());
                QVERIFY(photoRect.contains(crop));
            } else if (t.type == FrameTemplate::Stretch) {
                QVERIFY(info.value("cropRect").toRectF().isEmpty());
            }
        }
    }
    QVERIFY(count >= 8);
    // A 40 x 40 corner at reference size 720 becomes 60 x 60 on a 1080-high photo.
    QVariantMap info;
    EditorFrameEngine::instance()->render(":/res/frames/free/classic-01.frt", photoRect, false, &info);
    QCOMPARE(info.value("frameRect").toRectF(), photoRect.adjusted(-60, -60, 60, 60));
    // The mask's round holes in the ornaments of classic-02; the PNG mask of zud-01 is not applied.
    const QImage masked = EditorFrameEngine::instance()->render(":/res/frames/free/classic-02.frt", photoRect, true, &info);
    QCOMPARE(qAlpha(masked.pixel(30, 30)), 0);
    QCOMPARE(qAlpha(masked.pixel(50, 30)), 255);
    const FrameTemplate zud = EditorFrameEngine::instance()->frameTemplate(":/res/frames/zud/zud-01.frt");
    QCOMPARE(zud.maskFile, QString(":/res/frames/zud/zud-01-m.png"));
    const QImage unmasked = EditorFrameEngine::instance()->render(zud.filePath, photoRect, true, &info);
    QCOMPARE(qAlpha(unmasked.pixel(5, 5)), 255);
    QVERIFY(EditorFrameEngine::instance()->hasBackground(":/res/frames/free/classic-03.frt"));
    QVERIFY(EditorFrameEngine::instance()->hasBackground(":/res/frames/free/plain-02.frt"));
    QVERIFY(!EditorFrameEngine::instance()->hasBackground(":/res/frames/free/classic-01.frt"));
    // The frame page's grid of the shipped templates, four to a row with every category on rows
    // of its own, leaves no cell empty.
    setTestingMode(false);
    EditorImageItem item;
    EditorFramePropWidget page(&item, nullptr);
    QVERIFY(showGrid(page));
    const auto& entries = listOf(page.list())->m_entries;
    QVERIFY(entries.size() >= 8);
    QMap<int, QStringList> rows;
    for (const auto& e : entries)
        rows[e.row] << QFileInfo(e.filePath).completeBaseName();
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        QVERIFY2(it.value().size() == 4, qPrintable(QString("row %1: %2").arg(it.key()).arg(it.value().join(' '))));
}

void TestFramePage::shippedBackgroundFillsTheFrame_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    for (const char* name : {"classic-03", "plain-02"})
        for (const QSize& size : {QSize(640, 427), QSize(1440, 1080), QSize(500, 900)})
            QTest::addRow("%s %dx%d", name, size.width(), size.height())
                    << QString(":/res/frames/free/%1.frt").arg(name) << size;
}

// A frame with a background shows the chosen fill where the frame picture leaves it room (the
// gaps between justified pieces, a clear line in a band): the frame has no holes, and the fill
// is seen.
void TestFramePage::shippedBackgroundFillsTheFrame()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    setExternalResourcePath(QString());
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(EditorFrameEngine::instance()->hasBackground(path));
    const QColor fill(220, 30, 40);
    {
        GraphicsScene scene;
        auto* item = new EditorImageItem;
        scene.addItem(item);
        QImage photo(size, QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(20, 120, 60));
        item->setImage(photo);
        const QVariantMap frame{{"file", path}, {"backgroundBrush", CoBrush(fill, QString(), 255).toString()}};
        item->applyDecoration(QVariantMap{{"mode", "frame"}, {"frame", frame}}, false);
        // The frame's own rectangle (a crop frame keeps only what lies in it).
        const QRect bounds = item->frameRect().toAlignedRect();
        QVERIFY(!bounds.isEmpty());
        QImage out(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        {
            QPainter p(&out);
            scene.render(&p, QRectF(out.rect()), QRectF(bounds));
        }
        int clear = 0, filled = 0;
        for (int y = 1; y < out.height() - 1; ++y)
            for (int x = 1; x < out.width() - 1; ++x) {
                const QRgb c = out.pixel(x, y);
                // A hole, not the smoothed edge of a band over the window's border.
                clear += qAlpha(c) == 0;
                filled += c == fill.rgb();
            }
        QVERIFY2(clear == 0, qPrintable(QString("%1 clear pixels").arg(clear)));
        QVERIFY(filled > 0);
        // The photo itself is not covered.
        QCOMPARE(out.pixel(out.rect().center()), qRgb(20, 120, 60));
    }
}

QTEST_MAIN(TestFramePage)
#include "tst_framepage.moc"
