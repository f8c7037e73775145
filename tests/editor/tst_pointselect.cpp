// The point picker: default points, clicks and drags through a real preview frame's view, the
// one change report of a drag, the downscaling of wide photos, the guides hiding after a while,
// and one screenshot of the frame on a real X server.
#include "common/graphics/GraphicsView.h"
#include "editor/filter/FilterProcessor.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include "common/shell/Resources.h"
#include "common/shell/Themes.h"

#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const ChildSwitch = "--under-xvfb";
const QColor PhotoColour(60, 150, 90);

QImage photo(int width, int height, const QColor& colour = PhotoColour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A frame standing in a window, showing a small photo unscaled at its fit zoom.
struct Fixture {
    QWidget window;
    EditorPointSelectFrame* frame = nullptr;

    explicit Fixture(int mode, const QImage& image = photo(200, 100))
    {
        window.resize(320, 200);
        frame = new EditorPointSelectFrame(&window);
        frame->setGeometry(0, 0, 300, 150);
        frame->setPointMode(mode);
        window.show();
        frame->setImage(image);
    }

    EditorPointSelectItem* item() const { return frame->item(); }
    QWidget* viewport() const { return frame->view()->viewport(); }
    // Where an item point lies on the viewport.
    QPoint at(const QPointF& itemPoint) const { return frame->view()->mapFromScene(item()->mapToScene(itemPoint)); }

    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons) const
    {
        QMouseEvent event(type, pos, viewport()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &event);
    }
    void press(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        send(QEvent::MouseButtonPress, at(p), button, button);
    }
    void move(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        send(QEvent::MouseMove, at(p), Qt::NoButton, button);
    }
    void release(const QPointF& p, Qt::MouseButton button = Qt::LeftButton) const
    {
        send(QEvent::MouseButtonRelease, at(p), button, Qt::NoButton);
    }
};

// Guide pixels (black or white dashes) in a band three rows high around a row of the photo.
int guidePixels(const QImage& grab, int left, int right, int row)
{
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    const QRect line(left, row - 1, right - left + 1, 3);
    return TestSupport::pixelsNear(image, line, Qt::black, 30) + TestSupport::pixelsNear(image, line, Qt::white, 30);
}

// The handle images straight from the source tree.
bool useSourceTheme()
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    return selectTheme("basic");
}

// A frame in point mode 1 on the screen; the note gives the view's screen rectangle.
int runChild(const QString& output)
{
    useSourceTheme();
    QWidget window;
    window.resize(400, 200);
    auto* frame = new EditorPointSelectFrame(&window);
    frame->setGeometry(10, 10, 380, 150);
    frame->setPointMode(1);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 3;
    frame->setImage(photo(240, 120));
    if (!QTest::qWaitFor([&]() { return frame->isReady(); }, 5000))
        return 4;
    QWidget* viewport = frame->view()->viewport();
    const QRect cell(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    TestSupport::writeCellNote(output, cell, PhotoColour);
    QImage shot = TestSupport::grabScreenUntil(cell, PhotoColour, 12, cell.width() * cell.height() / 4 + 1);
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

class TestPointSelect : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        QVERIFY(useSourceTheme());
        QVERIFY(graphicsHandlePixmap(0).size.width() > 4);
    }

    void resizingKeepsThePoints()
    {
        // A stored centre and header survive the view being laid out again; a new image places
        // the points afresh.
        Fixture f(1);
        QVERIFY(QTest::qWaitFor([&]() { return f.frame->isReady(); }, 5000));
        f.frame->setPointMap({{"centerpos", QPointF(0.2, 0.3)}, {"headerpos", QPointF(0.9, 0.1)}});
        f.frame->setImage(photo(200, 100));
        QVERIFY(QTest::qWaitFor([&]() { return f.frame->isReady(); }, 5000));
        const QVariantMap placed = f.frame->pointMap();
        QCOMPARE(placed.value("centerpos").toPointF(), QPointF(0.2, 0.3));
        for (int width : {220, 290, 250}) {
            f.frame->resize(width, 150);
            QCoreApplication::processEvents();
            QCOMPARE(f.frame->pointMap(), placed);
        }
        f.frame->setImage(photo(120, 90));
        QVERIFY(QTest::qWaitFor([&]() { return f.frame->isReady(); }, 5000));
        QCOMPARE(f.frame->pointMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    }

    void defaultPoints_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("header") << 1;
        QTest::newRow("header and middle") << 2;
    }

    void defaultPoints()
    {
        QFETCH(int, mode);
        GraphicsView view;
        EditorPointSelectItem item(&view, nullptr, false);
        item.setPointMode(mode);
        item.setImageRect(QRectF(-100, -50, 200, 100));
        const QVariantMap map = item.pointMap();
        QCOMPARE(map.value("centerpos").toPointF(), QPointF(0.5, 0.5));
        const QPointF header = map.value("headerpos").toPointF();
        QVERIFY(map.contains("headerpos"));
        QVERIFY2(header.x() < 0.5 && header.y() < 0.5, qPrintable(QString("%1 %2").arg(header.x()).arg(header.y())));
        // 7/16 of the height from the centre along the diagonal, truncated: -30.
        QCOMPARE(item.header(), QPointF(-30, -30));
    }

    void quarterDefaultAndStoredMap()
    {
        GraphicsView view;
        EditorPointSelectItem item(&view, nullptr, true);
        item.setPointMode(1);
        item.setImageRect(QRectF(-100, -50, 200, 100));
        QCOMPARE(item.header(), QPointF(-50, -25));
        item.setPointMap({{"centerpos", QPointF(0.25, 0.75)}, {"headerpos", QPointF(1.0, 0.0)}});
        item.setImageRect(QRectF(-100, -50, 200, 100));
        QCOMPARE(item.centre(), QPointF(-50, 25));
        QCOMPARE(item.header(), QPointF(100, -50));
        // Applied once: the next rectangle brings the defaults back.
        item.setImageRect(QRectF(-100, -50, 200, 100));
        QCOMPARE(item.centre(), QPointF(0, 0));
        // Mode 0 reports the centre only.
        item.setPointMode(0);
        QVERIFY(!item.pointMap().contains("headerpos"));
    }

    void clickMovesCentreInModeZero()
    {
        Fixture f(0);
        QVERIFY(f.frame->isReady());
        QCOMPARE(f.item()->imageRect(), QRectF(-100, -50, 200, 100));
        QSignalSpy changed(f.frame, &EditorPointSelectFrame::changed);
        const QPointF target(50, 25);
        f.press(target);
        QCOMPARE(changed.count(), 0);
        f.release(target);
        QCOMPARE(changed.count(), 1);
        const QPointF centre = f.frame->pointMap().value("centerpos").toPointF();
        QVERIFY2(qAbs(centre.x() - 0.75) < 0.02 && qAbs(centre.y() - 0.75) < 0.03,
                 qPrintable(QString("%1 %2").arg(centre.x()).arg(centre.y())));
    }

    // A new size of the view is no new picture: a moved or stored point stays where it was.
    void resizeKeepsThePoints()
    {
        Fixture f(1);
        f.frame->setPointMap({{"centerpos", QPointF(0.25, 0.75)}, {"headerpos", QPointF(0.9, 0.1)}});
        f.frame->setImage(photo(200, 100));
        const QVariantMap stored = f.frame->pointMap();
        QCOMPARE(stored.value("centerpos").toPointF(), QPointF(0.25, 0.75));
        QSignalSpy resized(f.frame->view(), &GraphicsView::viewSizeChanged);
        f.frame->resize(220, 150);
        QTRY_VERIFY(resized.count() >= 1);
        QCOMPARE(f.frame->pointMap(), stored);
        // A picture handed over again brings the defaults back.
        f.frame->setImage(photo(200, 100));
        QCOMPARE(f.frame->pointMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    }

    void rightDragMovesBothAndStopsAtEdge()
    {
        Fixture f(2);
        EditorPointSelectItem* item = f.item();
        const QPointF offset = item->header() - item->centre();
        QSignalSpy changed(f.frame, &EditorPointSelectFrame::changed);
        // Away from every handle, down-right of the centre.
        const QPointF start(40, 30);
        f.press(start, Qt::RightButton);
        f.move(start + QPointF(20, -10), Qt::RightButton);
        QVERIFY(qAbs(item->centre().x() - 20) < 2 && qAbs(item->centre().y() + 10) < 2);
        QVERIFY(qAbs((item->header() - item->centre()).x() - offset.x()) < 0.01);
        // Far to the right: the centre stops at the right edge, the header keeps its offset.
        f.move(start + QPointF(400, 0), Qt::RightButton);
        QCOMPARE(item->centre().x(), 100.0);
        QCOMPARE(item->header() - item->centre(), offset);
        f.release(start + QPointF(400, 0), Qt::RightButton);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.frame->pointMap().value("centerpos").toPointF().x(), 1.0);
    }

    void dragReports_data()
    {
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("expected");
        QTest::newRow("on release only") << false << 1;
        QTest::newRow("continuous") << true << 4;
    }

    void dragReports()
    {
        QFETCH(bool, continuous);
        QFETCH(int, expected);
        Fixture f(1);
        f.frame->setContinuousUpdate(continuous);
        EditorPointSelectItem* item = f.item();
        QSignalSpy changed(f.frame, &EditorPointSelectFrame::changed);
        const QPointF header = item->header();
        f.press(header + QPointF(2, 1));
        QCOMPARE(item->header(), header);
        for (int i = 1; i <= 3; ++i)
            f.move(header + QPointF(10 * i, 5 * i));
        QCOMPARE(changed.count(), continuous ? 3 : 0);
        f.release(header + QPointF(30, 15));
        QCOMPARE(changed.count(), expected);
        QVERIFY(qAbs(item->header().x() - (header.x() + 30)) < 2);
        QCOMPARE(item->centre(), QPointF(0, 0));
        // In mode 1 a header dragged outside stays on the image.
        f.press(item->header());
        f.move(QPointF(-400, -400));
        f.release(QPointF(-400, -400));
        QCOMPARE(item->header(), QPointF(-100, -50));
    }

    void scalesOnlyWidePhotos_data()
    {
        QTest::addColumn<int>("extraWidth");
        QTest::addColumn<bool>("scaled");
        QTest::newRow("narrower than the limit") << -400 << false;
        QTest::newRow("wider than the limit") << 200 << true;
    }

    void scalesOnlyWidePhotos()
    {
        QFETCH(int, extraWidth);
        QFETCH(bool, scaled);
        QWidget window;
        window.resize(320, 200);
        auto* frame = new EditorPointSelectFrame(&window);
        frame->setGeometry(0, 0, 300, 150);
        window.show();
        QScreen* screen = window.screen();
        QVERIFY(screen);
        const int width = screen->size().width() - 300 + extraWidth;
        QVERIFY(width > 0);
        auto* processor = frame->findChild<FilterProcessor*>();
        QVERIFY(processor);
        QSignalSpy requests(processor, &FilterProcessor::processRequested);
        QSignalSpy changed(frame, &EditorPointSelectFrame::changed);
        frame->setImage(photo(width, 40));
        if (!scaled) {
            QCOMPARE(requests.count(), 0);
            QVERIFY(frame->isReady());
            QCOMPARE(changed.count(), 1);
            QCOMPARE(frame->imageItem()->image().size(), QSize(width, 40));
            return;
        }
        QCOMPARE(requests.count(), 1);
        QVERIFY(!frame->isReady());
        const ActionProperty property = requests.at(0).at(3).value<ActionProperty>();
        QCOMPARE(property.name(), QStringLiteral("Scale"));
        const QSize size = property.value("size").toSize();
        QVERIFY2(size.width() < width && size.width() >= width - 250, qPrintable(QString::number(size.width())));
        QTRY_VERIFY_WITH_TIMEOUT(frame->isReady(), 10000);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(frame->imageItem()->image().size(), size);
    }

    // A loaded point survives the view being resized after it was placed; a new image places
    // the handles afresh.
    void resizeKeepsThePoint()
    {
        QWidget window;
        window.resize(320, 200);
        auto* frame = new EditorPointSelectFrame(&window);
        frame->setGeometry(0, 0, 300, 150);
        frame->setPointMap({{"centerpos", QPointF(0.25, 0.75)}});
        window.show();
        frame->setImage(photo(200, 100));
        QVERIFY(frame->isReady());
        QCOMPARE(frame->pointMap().value("centerpos").toPointF(), QPointF(0.25, 0.75));
        frame->setGeometry(0, 0, 200, 150);
        QCOMPARE(frame->view()->width(), 200);
        QCOMPARE(frame->pointMap().value("centerpos").toPointF(), QPointF(0.25, 0.75));
        frame->reset();
        frame->setImage(photo(120, 80));
        QCOMPARE(frame->pointMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    }

    // The scale worker is still in use when the frame goes: the frame waits for it to let go.
    void deletedWhileScaling()
    {
        auto window = std::make_unique<QWidget>();
        auto* frame = new EditorPointSelectFrame(window.get());
        QPointer<EditorPointSelectFrame> guard(frame);
        window->show();
        QScreen* screen = window->screen();
        QVERIFY(screen);
        frame->setImage(photo(screen->size().width() * 3, screen->size().height() * 3));
        QVERIFY(!frame->isReady());
        window.reset();
        QVERIFY(guard.isNull());
        // A later frame still gets its scaled copy.
        Fixture f(0, photo(screen->size().width() * 2, 60));
        QTRY_VERIFY_WITH_TIMEOUT(f.frame->isReady(), 10000);
        QVERIFY(!f.frame->imageItem()->image().isNull());
    }

    void guidesHideAfterShowHandles()
    {
        Fixture f(0);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The photo's own columns of the row through the centre.
        const int row = f.at(f.item()->centre()).y();
        const int left = f.at(QPointF(-95, 0)).x();
        const int right = f.at(QPointF(95, 0)).x();
        auto guides = [&]() { return guidePixels(f.viewport()->grab().toImage(), left, right, row); };
        // Shown until the first showHandles, then for two seconds while the mouse is elsewhere.
        QVERIFY(guides() > 20);
        f.item()->onHoverLeave();
        QElapsedTimer timer;
        timer.start();
        f.item()->showHandles();
        QVERIFY(f.item()->handlesVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!f.item()->handlesVisible(), 5000);
        // A coarse timer may fire up to 5% early.
        QVERIFY2(timer.elapsed() >= 1800, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(guides(), 0);
        // Hovering shows them again.
        f.item()->onHoverEnter();
        QVERIFY(guides() > 20);
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("point-select.png"), m_dir.path());
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        const QString problem = TestSupport::checkCellShowsPicture(output);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QRect cell;
        QColor colour;
        QVERIFY(TestSupport::readCellNote(output, &cell, &colour));
        // The photo is centred in the view; the horizontal guide runs through its middle.
        const int middle = cell.top() + cell.height() / 2;
        const QRect photoRow(cell.left(), middle - 20, cell.width(), 1);
        QVERIFY(TestSupport::pixelsNear(shot, photoRow, colour, 12) > 100);
        QVERIFY2(guidePixels(shot, cell.center().x() - 100, cell.center().x() + 100, middle) > 40,
                 "no guide across the photo");
    }
};

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestPointSelect>(argc, argv, ChildSwitch, runChild);
}

#include "tst_pointselect.moc"
