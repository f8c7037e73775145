/*
 * Exercises a zooming picture view at three levels: the page that works out scales, clip and
 * drawing for one picture, the loader that hands files to several threads, and the widget that
 * joins them with input, transitions and failure texts. Scales are whole numbers in which 10000 is
 * 100 %, so 2500 shows a picture at a quarter of its size. Widget tests go through load() and
 * showImage() and then wait on a signal or state, because a picture arrives later, through the
 * event loop. The pictures are made on demand in one temporary directory that the tests share.
 */
#include "DamagedJpeg.h"
#include "HostilePictures.h"
#include "PngFixtures.h"
#include "RefusedPictures.h"
#include "TestSupport.h"
#include "common/shell/CoLanguage.h"
#include "browser/zoomview/ImageZoomView.h"
#include "browser/zoomview/ImageZoomViewLoader.h"
#include "browser/zoomview/ImageZoomViewPage.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// QtTest runs the private slots in the order declared here. A slot named like a test with _data
// added is not a test itself: it fills the table, and the test then runs once for each row, so the
// two names must stay in step.
class TestZoomView : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so a file written by one test is still there for the next.
    // File names therefore have to differ between tests unless the same content is wanted.
    QTemporaryDir m_dir;
    // Makes a one-colour PNG the first time a name is asked for and afterwards returns the file
    // already there. Size and colour count on that first call alone: asking for "a.png" again with
    // another size gives the old picture, so a new size needs a new name.
    QString picture(const QString& name, int w, int h, QColor colour = Qt::red)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path)) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(colour);
            image.save(path, "PNG");
        }
        return path;
    }
    // A view showing one picture, without transitions.
    void showLoaded(ImageZoomView& view, const QString& path)
    {
        // The spy is connected before the load starts, so a change reported at once is counted
        // too.
        QSignalSpy spy(&view, &ImageZoomView::currentImageChanged);
        view.load(path);
        view.showImage(path, 0);
        // Both conditions are needed. A view that already shows a picture has a width above 0 from
        // the start, as when a good picture follows the damaged one 320 pixels wide; the signal
        // shows that the change has happened, and the width that there is a picture to work with.
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 1 && view.imageWidth() > 0, 10000);
    }

private slots:
    void pageLimits_data();
    void pageLimits();
    void pageFitModes();
    void pageScaleClampAndAnchor();
    void pageDrawReducedCopy();
    void loaderSetPaths();
    void loaderDelivery();
    void viewShowsPictureAndFailure();
    void viewSaysWhyAPictureIsRefused_data();
    void viewSaysWhyAPictureIsRefused();
    void viewSetScaleClamps();
    void viewSamePathDoesNotAnimate();
    void viewTransitionContinues();
    void viewTapThreshold_data();
    void viewTapThreshold();
    void viewOverScrollTurns_data();
    void viewOverScrollTurns();
    void viewWheel();
    void viewKeysAndEffects();
    void viewResizeKeepsFit();
    void videoPosterShownAtTheVideosSize_data();
    void videoPosterShownAtTheVideosSize();
};

// The columns are picture size, view size and the seven scales expected from them. The values in a
// row must follow the column order, as QtTest matches them by position.
void TestZoomView::pageLimits_data()
{
    QTest::addColumn<int>("pw");
    QTest::addColumn<int>("ph");
    QTest::addColumn<int>("vw");
    QTest::addColumn<int>("vh");
    QTest::addColumn<int>("smart");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("widthScale");
    QTest::addColumn<int>("heightScale");
    QTest::addColumn<int>("full");
    // The width fits at 1000 / 4000 = 2500 and the height at 800 / 3000 = 2667, rounded up from
    // 2666.7. The screen scale is the smaller of the two, so that the whole picture is seen; the
    // full scale is the larger, so that no part of the view stays empty. The minimum is half the
    // smart scale, here as in the other rows.
    QTest::newRow("large") << 4000 << 3000 << 1000 << 800 << 2400 << 1200 << 20000 << 2500 << 2500 << 2667 << 2667;
    // A picture smaller than the view keeps a smart scale of 100 %. The maximum has to reach the
    // full scale of 1000 / 100 = 100000, well past the 20000 that is enough for the large picture.
    QTest::newRow("small") << 100 << 100 << 1000 << 800 << 10000 << 5000 << 100000 << 80000 << 100000 << 80000
                           << 100000;
    // No picture at all counts as one pixel by one, which keeps the divisions defined: 100 / 1
    // gives 1000000 and 50 / 1 gives 500000.
    QTest::newRow("empty as 1x1") << 0 << 0 << 100 << 50 << 10000 << 5000 << 1000000 << 500000 << 1000000 << 500000
                                  << 1000000;
}

void TestZoomView::pageLimits()
{
    QFETCH(int, pw);
    QFETCH(int, ph);
    QFETCH(int, vw);
    QFETCH(int, vh);
    ImageZoomViewPage page;
    // The row with size 0 leaves the page without setImage(), so it tests the state of a page that
    // has never had a picture.
    if (pw > 0)
        page.setImage("a", QImage(pw, ph, QImage::Format_RGB32), false, false);
    page.setViewSize(vw, vh);
    QTEST(page.smartScale, "smart");
    QTEST(page.minScale, "minimum");
    QTEST(page.maxScale, "maximum");
    QTEST(page.screenScale, "screen");
    QTEST(page.widthScale, "widthScale");
    QTEST(page.heightScale, "heightScale");
    QTEST(page.fullScale, "full");
}

void TestZoomView::pageFitModes()
{
    ImageZoomViewPage page;
    page.setImage("a", QImage(100, 100, QImage::Format_RGB32), false, false);
    page.setViewSize(1000, 800);
    // Without the flag the small picture is enlarged to the screen scale, 800 / 100 = 80000. With
    // the flag set in the next check the same mode stops at 100 %.
    QCOMPARE(page.scaleForFitMode(ImageZoomViewPage::FitScreen, false, nullptr), 80000);
    QCOMPARE(page.scaleForFitMode(ImageZoomViewPage::FitScreen, true, nullptr), 10000);
    QCOMPARE(page.scaleForFitMode(ImageZoomViewPage::FitOriginal, false, nullptr), 10000);
    QCOMPARE(page.scaleForFitMode(ImageZoomViewPage::FitSmart, false, nullptr), 10000);
}

// setScale() has to hold the scale within the page's limits and recompute the clip, the part of
// the picture that is seen, in picture pixels. An anchor of -1, -1 stands for no given point.
void TestZoomView::pageScaleClampAndAnchor()
{
    ImageZoomViewPage page;
    page.setImage("a", QImage(4000, 3000, QImage::Format_RGB32), false, false);
    page.setViewSize(1000, 800);
    page.clip = QRectF(0, 0, 4000, 3000);
    bool sc = false, cc = false;
    page.setScale(999999, 1000, 800, -1, -1, sc, cc);
    QCOMPARE(page.scale, 20000);
    // At the minimum of 1200 the view could take in 1000 / 0.12 = 8333 picture pixels across, more
    // than the 4000 there are, so the clip is held to the picture.
    page.setScale(1, 1000, 800, -1, -1, sc, cc);
    QCOMPARE(page.scale, 1200);
    // Clip wider than the picture: exactly its width from 0.
    QCOMPARE(page.clip.left(), 0.0);
    QCOMPARE(page.clip.width(), 4000.0);

    page.setScale(10000, 1000, 800, -1, -1, sc, cc);
    const QRectF before = page.clip;
    // The anchor's place within the clip stays the same.
    const int ax = int(before.left() + before.width() / 4), ay = int(before.top() + before.height() / 4);
    // The share is worked out from the anchor after its cut to whole pixels, not taken as exactly
    // a quarter; otherwise a clip starting at a fraction would miss the tight tolerance below.
    const double relX = (ax - before.left()) / before.width();
    // Doubling the scale halves the clip from 1000 to 500 picture pixels across. A point 250
    // pixels into the old clip must then lie 125 pixels into the new one, so that it stays put on
    // the screen.
    page.setScale(20000, 1000, 800, ax, ay, sc, cc);
    QVERIFY(sc);
    QVERIFY(cc);
    QVERIFY(qAbs((ax - page.clip.left()) / page.clip.width() - relX) < 1e-9);
}

// Drawing below full size goes through a smaller copy kept on the page. The cache key of a QImage
// changes when its pixels are replaced or altered, so an equal key proves that the copy was reused
// and not built again.
void TestZoomView::pageDrawReducedCopy()
{
    ImageZoomViewPage page;
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::green);
    page.setImage("a", image, false, false);
    QImage target(1000, 500, QImage::Format_RGB32);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // At 0.4 the 1000 x 500 picture gives a copy of 400 x 200.
    page.draw(&painter, 0.4, 1.0, QRect(0, 0, 1000, 500), QRect(0, 0, 400, 200));
    QCOMPARE(page.reducedCopy.size(), QSize(400, 200));
    const qint64 key = page.reducedCopy.cacheKey();
    page.draw(&painter, 0.4, 1.0, QRect(0, 0, 1000, 500), QRect(0, 0, 400, 200));
    QCOMPARE(page.reducedCopy.cacheKey(), key);
    // A moderate change of scale, from 0.4 to 0.6, must still draw from the copy at hand, so that
    // zooming does not build a new one at each step.
    page.draw(&painter, 0.6, 1.0, QRect(0, 0, 1000, 500), QRect(0, 0, 600, 300));
    QCOMPARE(page.reducedCopy.cacheKey(), key);
    QCOMPARE(target.pixelColor(10, 10), QColor(Qt::green));
    // The same picture again keeps the reduced copy.
    page.setImage("a", image, false, false);
    QVERIFY(!page.reducedCopy.isNull());
}

// Follows nextThread(), the index of the thread that takes the next request, to count the requests
// made: it moves on by one for each and returns to 0 after five.
void TestZoomView::loaderSetPaths()
{
    ImageZoomViewLoader loader;
    const QString a = picture("a.png", 20, 10), b = picture("b.png", 20, 10), c = picture("c.png", 20, 10);
    // The empty path and the second mention of a are dropped, which leaves two requests and an
    // index of 2.
    loader.setPaths({a, QString(), b, a});
    QCOMPARE(loader.paths(), QStringList({a, b}));
    QCOMPARE(loader.nextThread(), 2);
    QVERIFY(loader.imageData(a).loading);
    // b stays in the list and is not asked for again, so c alone moves the index, from 2 to 3.
    loader.setPaths({b, c});
    QCOMPARE(loader.paths(), QStringList({b, c}));
    QCOMPARE(loader.nextThread(), 3);
    // A path taken off the list answers with an entry that carries the path but neither flag, as
    // if it had never been requested.
    QVERIFY(loader.imageData(a).path == a && !loader.imageData(a).loading && !loader.imageData(a).failed);
    // A direct load() is a request even for a path already listed: a and b take the threads 3 and
    // 4, and the index wraps to 0.
    loader.load(a);
    loader.load(b);
    QCOMPARE(loader.nextThread(), 0); // the sixth request goes to the first thread again
    // An empty path makes no request, so it must not use up a turn.
    loader.load(QString());
    QCOMPARE(loader.nextThread(), 0);
}

void TestZoomView::loaderDelivery()
{
    ImageZoomViewLoader loader;
    const QString good = picture("good.png", 30, 20);
    // The inner block closes the file, which writes out its buffer before a loader thread opens
    // it.
    const QString bad = m_dir.filePath("bad.png");
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QSignalSpy spy(&loader, &ImageZoomViewLoader::loaded);
    loader.setPaths({good, bad});
    // loaded is sent for failures as well as for pictures, so two paths must give two signals, in
    // whichever order the threads finish.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
    QCOMPARE(loader.imageData(good).image.size(), QSize(30, 20));
    QVERIFY(!loader.imageData(good).failed);
    QVERIFY(loader.imageData(bad).failed);
    // A good delivery afterwards clears the flag.
    QImage(5, 5, QImage::Format_RGB32).save(bad, "PNG");
    // The path is listed and has failed, yet load() has to read the file afresh; a loader that
    // answered from its stored failure would never see the new content.
    loader.load(bad);
    QVERIFY(loader.imageData(bad).loading);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 3, 10000);
    QVERIFY(!loader.imageData(bad).failed);
    loader.invalidate(good);
    QVERIFY(loader.imageData(good).image.isNull());
}

// Takes one view through good, damaged, good and missing files, so each step also checks that
// nothing of the step before is left over.
void TestZoomView::viewShowsPictureAndFailure()
{
    ImageZoomView view;
    view.resize(400, 300);
    view.show();
    const QString path = picture("show.png", 800, 600);
    QSignalSpy content(&view, &ImageZoomView::contentChanged);
    showLoaded(view, path);
    QCOMPARE(view.imageWidth(), 800);
    QCOMPARE(view.imageHeight(), 600);
    QCOMPARE(view.currentPath(), path);
    QVERIFY(!content.isEmpty());
    QCOMPARE(content.last().at(0).toInt(), 800);
    QVERIFY(!view.isFailureIconVisible());
    // A fast load never shows the spinner.
    QVERIFY(!view.isSpinnerVisible());

    // A damaged photo: what could be decoded, under the failure mark.
    const QString damaged = m_dir.filePath("damaged.jpg");
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DamagedJpeg::cut(DamagedJpeg::goodJpeg(320, 240), 0.25));
    }
    view.load(damaged);
    view.showImage(damaged, 0);
    QTRY_VERIFY_WITH_TIMEOUT(view.isFailureIconVisible(), 10000);
    // The width is the one stated by the JPEG header, although the data was cut at a quarter: a
    // partly decoded picture keeps its full size.
    QCOMPARE(view.imageWidth(), 320);
    // A good one clears the mark.
    showLoaded(view, path);
    // This also makes the next wait meaningful, as a mark left from the damaged file would satisfy
    // it at once.
    QVERIFY(!view.isFailureIconVisible());

    const QString missing = m_dir.filePath("missing.png");
    view.load(missing);
    view.showImage(missing, 0);
    QTRY_VERIFY_WITH_TIMEOUT(view.isFailureIconVisible(), 10000);
    // With a missing file there is nothing to show even in part, so the size falls to 0 and the
    // thumbnail is a null image.
    QCOMPARE(view.imageWidth(), 0);

    QImage thumb = view.thumbnail(100, 100);
    QVERIFY(thumb.isNull());
}

void TestZoomView::viewSaysWhyAPictureIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // The shared rows go into the two columns just declared, so those have to come first and keep
    // this order and these types.
    RefusedPictures::addRows();
    // A stream going on past what its rows can take is too costly, not short of data, and so is
    // a drawing holding it.
    const QByteArray pastRows = PngFixtures::pngInflatingPastItsRows(4096);
    const QString costly = QStringLiteral("Decoding this picture would take far more work than a photo of its size.");
    // For a bare PNG the general sentence is followed by the format and the stated size; for the
    // drawing that holds the same bytes the general sentence stands alone.
    QTest::newRow("png inflating to 4 GiB past its rows") << pastRows << costly + " It is a PNG file stating 64 x 64 pixels.";
    QTest::newRow("svg holding that png")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"64\" "
           "height=\"64\"><image width=\"64\" height=\"64\" xlink:href=\"data:image/png;base64,"
               + pastRows.toBase64() + "\"/></svg>"
        << costly;
    QTest::newRow("not a picture") << QByteArray("plain words, no picture at all")
                                   << "The file is not a picture that can be read.";
    // The numbers in the text belong together: 102 million for the costliest ordinary script plus
    // the 1,071 million allowed on top make 1,173 million, and the 1,178 million needed lie just
    // above that.
    QTest::newRow("costly to decode")
        << HostilePictures::manyRefinements(4096, 100)
        << "Decoding this picture would take far more work than a photo of its size. It is a JPEG file stating 4096 x "
           "4096 pixels. Its scans would take at least 1,178 million steps to decode; the costliest scan script real "
           "encoders write for a picture of that size and layout takes 102 million, and at most 1,071 million more "
           "are allowed.";
    const QByteArray good = DamagedJpeg::goodJpeg(320, 240);
    QTest::newRow("cut short") << DamagedJpeg::cut(good, 0.25)
                               << "The picture file is incomplete; part of the picture is missing.";
}

void TestZoomView::viewSaysWhyAPictureIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The reasons are compared word for word in English, so the language has to be loaded before
    // the view puts its text together.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // The row's name gives each row a file of its own. The .img ending tells nothing about the
    // format, so the PNG and JPEG named in the expected texts must come from the bytes.
    const QString path = m_dir.filePath(QStringLiteral("refused-%1.img").arg(QTest::currentDataTag()));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ImageZoomView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.load(path);
    view.showImage(path, 0);
    QTRY_VERIFY_WITH_TIMEOUT(view.isFailureIconVisible(), 10000);
    QCOMPARE(view.shownFailureText(), reason);
    // The words are on the screen, under the mark.
    const QLabel* words = view.findChild<QLabel*>(QStringLiteral("zoomViewFailureText"));
    QVERIFY(words && words->isVisible());
    QVERIFY(words->geometry().intersects(view.rect()));
    // A good picture takes them away.
    const QString fine = picture("fine.png", 40, 30);
    showLoaded(view, fine);
    QVERIFY(view.shownFailureText().isEmpty());
}

void TestZoomView::viewSetScaleClamps()
{
    ImageZoomView view;
    view.resize(400, 300);
    showLoaded(view, picture("clamp.png", 800, 600));
    QSignalSpy scaleSpy(&view, &ImageZoomView::scaleChanged);
    // Far above the maximum: the scale must stop at the limit and report the change once, not once
    // for the request and again for the correction.
    view.setScale(10000000);
    QCOMPARE(view.scale(), view.maxScale());
    QCOMPARE(scaleSpy.count(), 1);
    // Animating to the scale already held must start nothing.
    view.setScaleAnimated(view.scale());
    QVERIFY(view.scaleAnimation()->state() != QAbstractAnimation::Running);
    view.setScaleAnimated(view.minScale());
    QVERIFY(view.scaleAnimation()->state() == QAbstractAnimation::Running);
    QVERIFY(view.isFastMode());
    QTRY_COMPARE_WITH_TIMEOUT(view.scale(), view.minScale(), 10000);
    // Fast mode may end a moment after the last scale step, so it is waited for separately.
    QTRY_VERIFY(!view.isFastMode());
    // The thumbnail keeps the proportions of 800 x 600 inside the 100 x 100 box: 100 wide and 600
    // * 100 / 800 = 75 high.
    QCOMPARE(view.thumbnail(100, 100).size(), QSize(100, 75));
}

void TestZoomView::viewSamePathDoesNotAnimate()
{
    ImageZoomView view;
    view.resize(200, 200);
    view.setTransitionEffect("slide");
    const QString a = picture("same.png", 400, 400);
    showLoaded(view, a);
    // The direction is not 0 and an effect is set, so the unchanged path is the one reason left
    // for not animating.
    view.showImage(a, 1);
    QVERIFY(!view.isInTransition());
    QCOMPARE(view.imageWidth(), 400);
}

// A picture change in the middle of a transition carries on from the progress reached if the
// direction is the same, and starts from 0 if it is reversed.
void TestZoomView::viewTransitionContinues()
{
    ImageZoomView view;
    view.resize(200, 200);
    view.setTransitionEffect("slide");
    // Long enough that the transition is still under way after the 60 ms wait below, when it has
    // covered about 3 % of its time.
    view.setTransitionDuration(2000);
    const QString a = picture("t1.png", 400, 400, Qt::red), b = picture("t2.png", 400, 400, Qt::green),
                  c = picture("t3.png", 400, 400, Qt::blue), d = picture("t4.png", 400, 400, Qt::yellow);
    view.setPreloadPaths({a, b, c, d});
    // All four must have arrived first, so that showImage() can start a transition at once and
    // does not have to wait for a thread.
    QTRY_VERIFY_WITH_TIMEOUT(!view.loader()->imageData(d).loading && !view.loader()->imageData(a).loading
            && !view.loader()->imageData(b).loading && !view.loader()->imageData(c).loading,
        10000);
    view.showImage(a, 0);
    QVERIFY(!view.isInTransition());
    view.showImage(b, -1);
    QVERIFY(view.isInTransition());
    QTest::qWait(60);
    const double progress = view.transition();
    QVERIFY(progress > 0);
    view.showImage(c, -1);
    QVERIFY(view.transitionAnimation()->startValue().toDouble() >= progress);
    // The direction turns from -1 to 1, so the progress made the other way must not be taken over.
    view.showImage(d, 1);
    QCOMPARE(view.transitionAnimation()->startValue().toDouble(), 0.0);
    // Jumps to the end of the animation instead of waiting out the two seconds.
    view.transitionAnimation()->setCurrentTime(2000);
    QTRY_VERIFY(!view.isInTransition());
    QCOMPARE(view.currentPath(), d);
}

void TestZoomView::viewTapThreshold_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("tapped");
    // The two rows lie on either side of the limit: a press that moves 2 pixels is still a tap,
    // one that moves 3 is a drag.
    QTest::newRow("2 px") << 2 << true;
    QTest::newRow("3 px") << 3 << false;
}

void TestZoomView::viewTapThreshold()
{
    QFETCH(int, distance);
    QFETCH(bool, tapped);
    ImageZoomView view;
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    showLoaded(view, picture("tap.png", 100, 100));
    QSignalSpy spy(&view, &ImageZoomView::tap);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // Built by hand to look like a real drag: no button caused the event, but the left one is held
    // down. A view that checks buttons() would take a move without it for plain hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(50 + distance, 50), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(50 + distance, 50));
    QCOMPARE(spy.count(), tapped ? 1 : 0);
}

void TestZoomView::viewOverScrollTurns_data()
{
    QTest::addColumn<int>("drag");
    QTest::addColumn<bool>("turned");
    QTest::newRow("past threshold") << 100 << true;
    QTest::newRow("short") << 40 << false;
}

void TestZoomView::viewOverScrollTurns()
{
    QFETCH(int, drag);
    QFETCH(bool, turned);
    ImageZoomView view;
    view.setOverScrollModes(2, 1);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    showLoaded(view, picture("over.png", 100, 100));
    QSignalSpy spy(&view, &ImageZoomView::horizontalTurned);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 150));
    // Moves in steps of 10 pixels, as a hand would: a drag of 100 gives ten moves from 110 to 200,
    // a drag of 40 gives four up to 140.
    for (int x = 110; x <= 100 + drag; x += 10) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
    }
    // However long the drag, the pull must stay within its limit; the small addition allows for
    // floating-point rounding.
    QVERIFY(view.overScroll().x() <= ImageZoomView::OverScrollLimit + 0.001);
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(100 + drag, 150));
    QCOMPARE(spy.count(), turned ? 1 : 0);
    // Past the threshold the view reports the turn and drops the pull at once. Short of it,
    // nothing is reported and an animation of 300 ms brings the picture back to rest.
    if (turned) {
        QVERIFY(spy.first().first().toInt() >= ImageZoomView::TurnThreshold);
        QCOMPARE(view.overScroll(), QPointF(0, 0));
    } else {
        QCOMPARE(view.overScrollAnimation()->state(), QAbstractAnimation::Running);
        QCOMPARE(view.overScrollAnimation()->duration(), 300);
        QTRY_COMPARE(view.overScroll(), QPointF(0, 0));
    }
}

void TestZoomView::viewWheel()
{
    ImageZoomView view;
    view.resize(300, 300);
    showLoaded(view, picture("wheel.png", 2000, 2000));
    view.setScale(10000);
    QSignalSpy turned(&view, &ImageZoomView::horizontalTurned);
    // An angle of 120 is one notch of an ordinary wheel. With Ctrl it zooms in, here from 10000 to
    // 13000.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &up);
    QCOMPARE(view.scale(), 13000);
    QWheelEvent plain(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // Without Ctrl a full notch asks for another picture, handing on the angle with its sign, and
    // the scale stays as it is.
    QApplication::sendEvent(&view, &plain);
    QCOMPARE(turned.count(), 1);
    QCOMPARE(turned.first().first().toInt(), -120);
    // Back to 100 %, where one view pixel is one picture pixel. The angle of -40 below is less
    // than a notch, as touchpads send it, and moves the clip down by a quarter of its amount, 10
    // pixels, instead of turning.
    view.setScale(10000);
    const QRectF before = view.clipRect();
    QWheelEvent smooth(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -40), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &smooth);
    QCOMPARE(view.clipRect().top() - before.top(), 10.0);
}

void TestZoomView::viewKeysAndEffects()
{
    ImageZoomView view;
    // With no picture there is nothing to fit, so the key is reported as not handled and stays
    // free for others.
    QVERIFY(!view.processKey(Qt::Key_W));
    view.resize(400, 300);
    showLoaded(view, picture("keys.png", 800, 400));
    QSignalSpy fit(&view, &ImageZoomView::fitModeChanged);
    QVERIFY(view.processKey(Qt::Key_W));
    QCOMPARE(view.fitMode(), int(ImageZoomViewPage::FitWidth));
    QCOMPARE(fit.count(), 1);
    // 400 / 800 gives 5000. The scale may get there by animation, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(view.scale(), 5000, 10000);
    QCOMPARE(view.currentFitMode(), int(ImageZoomViewPage::FitWidth));
    QVERIFY(!view.processKey(Qt::Key_Q));

    QVERIFY(!view.setTransitionEffect("wipe"));
    QCOMPARE(view.transitionEffect(), QString("fade"));
    QVERIFY(view.setTransitionEffect("slide"));
    // Toggling returns whether an effect is now on. Switching off gives "none", and the second
    // toggle brings back "slide", so the view has to remember the last real effect.
    QVERIFY(!view.toggleTransitionEffect());
    QCOMPARE(view.transitionEffect(), QString("none"));
    QVERIFY(view.toggleTransitionEffect());
    QCOMPARE(view.transitionEffect(), QString("slide"));
    QCOMPARE(ImageZoomView::normalizedTransitionEffect("x"), QString("fade"));
    view.setTransitionDuration(0);
    // A duration of 0 is not taken up: the value read back is 350.
    QCOMPARE(view.transitionDuration(), 350);
}

void TestZoomView::viewResizeKeepsFit()
{
    ImageZoomView view;
    view.resize(400, 300);
    view.show();
    // A hidden widget gets its resize event only when it is shown, so the view must be on the
    // screen for each resize below to take effect at once.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    showLoaded(view, picture("resize.png", 800, 400));
    view.setScaleToFit(ImageZoomViewPage::FitWidth, false);
    QCOMPARE(view.scale(), 5000);
    // The fit mode is still in force, so the scale follows the new width: 200 / 800 = 2500.
    view.resize(200, 300);
    QCOMPARE(view.scale(), 2500);
    // A scale set by hand ends the fit. If it did not, the next resize would give 300 / 800 = 3750
    // instead of leaving 4000.
    view.setScale(4000);
    view.resize(300, 300);
    QCOMPARE(view.scale(), 4000);
}

void TestZoomView::videoPosterShownAtTheVideosSize_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");
    // Both sizes are even in each direction, which the yuv420p format needs, and smaller than the
    // 1000 x 800 view, so the whole poster is seen at 100 %.
    QTest::newRow("640 x 480 colour bars") << "smptebars=size=640x480:rate=25" << QSize(640, 480);
    QTest::newRow("720 x 400 test pattern") << "testsrc=size=720x400:rate=25" << QSize(720, 400);
}

// A video's poster is made to the preview budget, smaller than its frames: the view counts in
// frame pixels, so at 100% the poster is drawn as large as the player draws the video.
void TestZoomView::videoPosterShownAtTheVideosSize()
{
    QFETCH(QString, source);
    QFETCH(QSize, size);
    // Only a missing program skips the test. One that runs but cannot make the clip fails it at
    // the exit code below.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("the ffmpeg program is needed to make the clip");
    const QString clip = m_dir.filePath(QStringLiteral("poster-%1x%2.mp4").arg(size.width()).arg(size.height()));
    QProcess ffmpeg;
    // The lavfi sources have no end of their own; "-t 1" stops the clip after one second.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-t", "1", "-pix_fmt",
                                            "yuv420p", "-c:v", "libx264", clip});
    QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    ImageZoomView view;
    view.resize(1000, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    showLoaded(view, clip);
    QCOMPARE(view.imageWidth(), size.width());
    QCOMPARE(view.scale(), 10000);
    // The drawn poster's extent along the middle row and column, against the view's ground.
    QTest::qWait(50);
    const QImage shot = view.grab().toImage();
    // The ground is read near the corner, which a centred poster leaves free: 720 pixels in a view
    // of 1000 leave 140 on each side.
    const QRgb ground = shot.pixel(2, 2);
    // The bounds start the wrong way round, so if nothing is drawn the extent comes out negative
    // and the checks fail.
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int x = 0; x < shot.width(); ++x) {
        // The row scanned is 90 pixels below the middle, at 490, and the column 150 to its left,
        // at 350. Both cross a centred poster of either size, the lower of which reaches from 200
        // to 600.
        if (shot.pixel(x, shot.height() / 2 + 90) != ground) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    for (int y = 0; y < shot.height(); ++y) {
        if (shot.pixel(shot.width() / 2 - 150, y) != ground) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    QVERIFY2(qAbs(right - left + 1 - size.width()) <= 2, qPrintable(QString::number(right - left + 1)));
    QVERIFY2(qAbs(bottom - top + 1 - size.height()) <= 2, qPrintable(QString::number(bottom - top + 1)));
}

// The views are widgets, so a full application object is needed. The .moc file is included because
// a class with Q_OBJECT is defined in this source file itself.
QTEST_MAIN(TestZoomView)
#include "tst_zoomview.moc"
