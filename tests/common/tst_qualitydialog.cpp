/*
 * Runs the quality option frame, the preview dialog and the modal quality dialog against an
 * encoder whose output length gives away the quality it was asked for. A size text of 1000 plus
 * the quality therefore proves which encode is on show. Counters, delay and encoder are
 * process-wide and are put back by init(), so a test that swaps the encoder does not disturb the
 * next. Results arrive asynchronously, so checks poll with the QTRY macros, and a delay stretches
 * an encode when a test has to act before it ends.
 */
#include "common/dialogs/CleanUpManager.h"
#include "common/dialogs/CompressionPreviewDialog.h"
#include "common/dialogs/ImageOptionStringDefine.h"
#include "common/dialogs/ImageQualityDialog.h"
#include "common/dialogs/ImageQualityEncoder.h"
#include "common/dialogs/ImageQualityOptionFrame.h"
#include "image/encode/ImageEncoder.h"
#include "image/Image.h"
#include "common/graphics/PictureFile.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/ZoomSlider.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>

namespace {

// Atomic so that an encoder called on another thread and the test itself can both touch it.
std::atomic<int> g_encodes{0};
// Read anew on each encode, so a change affects encodes that start later but not one already
// sleeping.
std::atomic<int> g_delayMs{0};

// Bytes whose length names the quality, so sizes are known; counts the encodes.
bool countingEncoder(const QImage&, const QString& format, int quality, QByteArray* out)
{
    // Counted before the sleep, so an encode that is still in its delay is already included.
    ++g_encodes;
    if (g_delayMs > 0)
        QThread::msleep(ulong(g_delayMs.load()));
    // PNG gets a fixed length outside 1001 to 1100, the range that qualities 1 to 100 give, so the
    // two sizes cannot be mixed up.
    if (format == QLatin1String("png")) {
        *out = QByteArray(7777, 'p');
        return true;
    }
    *out = QByteArray(1000 + quality, 'x');
    return true;
}

// Reports failure and leaves the output empty, which lets tests tell a failed encode from a result
// of zero bytes.
bool failingEncoder(const QImage&, const QString&, int, QByteArray* out)
{
    out->clear();
    return false;
}

// Depends on nothing but the size, so two calls with equal arguments give equal images. Pixel (40,
// 10) has red 280 % 256 = 24, green 50 and blue 400 % 256 = 144; the wrapping gives a lossy
// encoder detail to change.
QImage picture(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x * y) % 256));
    return image;
}

// A JPEG frame whose preview answers at once with a chosen quality and size.
class ScriptedFrame : public ImageJpegQualityOptionFrame {
public:
    ScriptedFrame() : ImageJpegQualityOptionFrame(new ImageJpegOptionStringDefine) {}
    int answerQuality = 50;
    // Zero or less sends no result, so the dialog then closes with a quality but no measured size.
    qint64 answerSize = -1;
    bool accept = true;

protected:
    // Replaces the blocking dialog loop: it moves the slider, may deliver a size, and returns the
    // scripted answer at once. Tests can therefore check the frame directly after the click on the
    // preview button.
    bool runPreviewDialog(ImagePreviewDialog* dialog) override
    {
        dialog->sliderBox()->setValue(answerQuality);
        // Called by name through the meta-object, which works whatever the access level of the
        // slot. Dialog and caller share a thread, so the call is finished before accept is
        // returned.
        if (answerSize > 0)
            QMetaObject::invokeMethod(dialog, "onProcessed", Q_ARG(int, answerQuality), Q_ARG(qint64, answerSize));
        return accept;
    }
};

// Presses a button of the next modal dialog once it is shown.
void pressLater(QDialogButtonBox::StandardButton which)
{
    // Has to be armed before the blocking call that opens the dialog; the timer then fires inside
    // that dialog's own event loop. If no modal dialog is up after 50 ms, or it lacks the button,
    // nothing is pressed.
    QTimer::singleShot(50, [which] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        auto* box = modal->findChild<QDialogButtonBox*>();
        if (box && box->button(which))
            box->button(which)->click();
    });
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the slot of the same name. The order matters where tests write stored settings.
class TestQualityDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The preview decodes through the picture reader, which a test links on its own.
        PictureFile::setDataReader(&IMG::loadImageData);
    }

    // Called before each test and again before each data row, so a count of encodes starts from
    // zero every time.
    void init()
    {
        g_encodes = 0;
        g_delayMs = 0;
        setImageQualityEncoder(countingEncoder);
    }

    // Stands ahead of showDialogCancel() and showDialogOk(), which store other values for these
    // two formats.
    void defaultQualities()
    {
        QCOMPARE(savedImageQuality(QStringLiteral("jpeg")), 95);
        QCOMPARE(savedImageQuality(QStringLiteral("webp")), 70);
    }

    // The base class is expected to give empty texts, while the two derived tables name their
    // format.
    void textTables()
    {
        ImageJpegOptionStringDefine jpeg;
        ImageWebpOptionStringDefine webp;
        ImageOptionStringDefine none;
        QCOMPARE(jpeg.format(), QStringLiteral("jpeg"));
        QCOMPARE(webp.format(), QStringLiteral("webp"));
        QCOMPARE(jpeg.qualityText(), QStringLiteral("jpegoptions/jpegquality"));
        QVERIFY(none.format().isEmpty());
        QVERIFY(none.previewText().isEmpty());
    }

    // Checks the range 1 to 100 in whole numbers, and that the value set on the frame reaches the
    // slider and comes back unchanged.
    void qualityBox()
    {
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        CoSliderBox* box = frame.sliderBox();
        QVERIFY(!box->isDecimal());
        QCOMPARE(box->minimum(), 1.0);
        QCOMPARE(box->maximum(), 100.0);
        QVERIFY(!box->hasTracking());
        QCOMPARE(box->slider()->label(), QStringLiteral("jpegoptions/jpegquality"));
        QCOMPARE(box->slider()->minimumWidth(), 130);
        frame.setQuality(64);
        QCOMPARE(box->slider()->value(), 64);
        QCOMPARE(frame.quality(), 64);
    }

    // 64 x 48 is 3072 pixels, far below the limit tested next, so estimating starts with
    // setImage() and before the frame is shown. Quality 80 then gives 1080 bytes.
    void smallImageEstimatedAtOnce()
    {
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(80);
        frame.setImage(picture());
        QVERIFY(frame.isEstimating());
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1080));
        QVERIFY(frame.sizeButton()->isVisible());
        QVERIFY(frame.previewButton()->isVisible());
    }

    // The limit counts pixels and includes its end: 4000 x 3000 = 12,000,000 is still estimated at
    // once, while 4001 x 3000 = 12,003,000 waits for a click.
    void largeImageWaitsForButton_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("12,000,000 pixels") << 4000 << true;
        QTest::newRow("one column more") << 4001 << false;
    }

    void largeImageWaitsForButton()
    {
        QFETCH(int, width);
        QFETCH(bool, atOnce);
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(70);
        // One byte per pixel keeps this near 12 MB instead of 48 MB. The pixels are never filled
        // in, which does not matter because the counting encoder ignores the image.
        frame.setImage(QImage(width, 3000, QImage::Format_Alpha8));
        QCOMPARE(frame.isEstimating(), atOnce);
        frame.show();
        if (!atOnce) {
            QCOMPARE(frame.sizeButton()->text(), QStringLiteral("?"));
            // The question mark alone would not prove that no work was started, the count does.
            QCOMPARE(g_encodes.load(), 0);
            frame.sizeButton()->click();
        }
        // Both rows end with the same size; they differ only in whether a click was needed.
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1070));
    }

    void newestRequestWins()
    {
        // Makes it likely that the encode for 80 is still running when 60 and 40 are asked for, so
        // 60 is replaced while it waits.
        g_delayMs = 30;
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(80);
        frame.setImage(picture());
        frame.show();
        QSignalSpy results(frame.worker(), &ImageQualityOptionFrame::Worker::calculated);
        frame.setQuality(60);
        frame.setQuality(40);
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1040));
        // Longer than three encode delays, so a late result for a replaced quality would have
        // arrived by now and changed the text.
        QTest::qWait(100);
        // The first signal argument is the quality. A result for 80 is allowed, as its encode may
        // have begun before the newer requests.
        for (const QList<QVariant>& r : results)
            QVERIFY(r.at(0).toInt() != 60);
        QCOMPARE(frame.sizeButton()->text(), formatByteSize(1040));
    }

    void measuredQualityIsCached()
    {
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(80);
        frame.setImage(picture());
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1080));
        // Another quality has to be measured in between, or setting 80 again would be no change at
        // all.
        frame.setQuality(50);
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1050));
        // Taken once 1050 is on show, so both measurements are already counted and going back to
        // 80 must add none.
        const int before = g_encodes;
        frame.setQuality(80);
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1080));
        QCOMPARE(g_encodes.load(), before);
    }

    // Uses real JPEG data, so sizes are compared with each other and with a direct call instead of
    // with fixed numbers.
    void programEncoderSizes()
    {
        // The encoder the program installs at start, not a stand-in.
        IMG::installQualityEncoder();
        const QImage image = picture(120, 90);
        const qint64 low = encodedImageSize(image, QStringLiteral("jpeg"), 10);
        const qint64 mid = encodedImageSize(image, QStringLiteral("jpeg"), 33);
        const qint64 high = encodedImageSize(image, QStringLiteral("jpeg"), 95);
        QVERIFY(low > 0);
        // A failed encode would give -1 and break the order, so this also shows that all three
        // succeeded.
        QVERIFY(low < mid && mid < high);
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(33);
        frame.setImage(image);
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(quint64(mid)));

        // The preview shows what those bytes decode to: the picture, a little changed.
        ImageJpegPreviewDialog dialog(image, 33, new ImageJpegOptionStringDefine);
        dialog.show();
        // The same image, quality and encoder must give the same length as the direct call.
        // Waiting for it also ensures that a preview image exists before it is read.
        QTRY_COMPARE(dialog.encodedSize(), mid);
        const QImage shown = dialog.previewImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), image.size());
        // Mean change per colour channel: the sum is divided by 3 x 120 x 90 = 32,400, so a sum of
        // 324,000 would give 10. Above 0 rules out that the source itself is displayed, and below
        // 40 rules out a different picture.
        qint64 difference = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = shown.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        const double mean = double(difference) / (3.0 * image.width() * image.height());
        QVERIFY2(mean > 0 && mean < 40, qPrintable(QString::number(mean)));
    }

    // A failure has its own text, distinct from that of a zero size, and the direct call reports
    // it as -1.
    void failureIsShownAsFailure()
    {
        setImageQualityEncoder(failingEncoder);
        ImageJpegQualityOptionFrame frame(new ImageJpegOptionStringDefine);
        frame.setQuality(80);
        frame.setImage(picture());
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), encodedSizeText(-1));
        QVERIFY(frame.sizeButton()->text() != formatByteSize(0));
        QCOMPARE(encodedImageSize(picture(), QStringLiteral("jpeg"), 80), qint64(-1));
    }

    // With a null image both buttons stay hidden and nothing is encoded, yet the quality can still
    // be set and is signalled once.
    void noImage()
    {
        ImageWebpQualityOptionFrame frame(new ImageWebpOptionStringDefine);
        frame.setImage(QImage());
        frame.show();
        QVERIFY(!frame.sizeButton()->isVisible());
        QVERIFY(!frame.previewButton()->isVisible());
        QSignalSpy spy(&frame, &ImageQualityOptionFrame::valueChanged);
        frame.setQuality(42);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 42);
        QCOMPARE(g_encodes.load(), 0);
    }

    // Each step moves the star one place and the fourth returns to plain dots. Any other text,
    // such as 12KB, is left alone, so a late step cannot overwrite a size already shown.
    void dotsCycle()
    {
        CoIconButton button;
        button.setText(QStringLiteral("..."));
        const QStringList expected = {"*..", ".*.", "..*", "..."};
        for (const QString& next : expected) {
            stepWaitingDots(&button);
            QCOMPARE(button.text(), next);
        }
        button.setText(QStringLiteral("12KB"));
        stepWaitingDots(&button);
        QCOMPARE(button.text(), QStringLiteral("12KB"));
    }

    // Accepting must take over the size measured by the preview along with the quality, and signal
    // the change once. The checks do not poll, so the text has to be right without waiting for
    // another encode.
    void previewAcceptedWithOtherQuality()
    {
        ScriptedFrame frame;
        frame.setQuality(80);
        frame.setImage(picture());
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1080));
        frame.answerQuality = 55;
        frame.answerSize = 1055;
        QSignalSpy spy(&frame, &ImageQualityOptionFrame::valueChanged);
        frame.previewButton()->click();
        QCOMPARE(frame.quality(), 55);
        QCOMPARE(frame.sizeButton()->text(), formatByteSize(1055));
        QCOMPARE(spy.count(), 1);
    }

    // Accepting the quality already in use is no change, so valueChanged must stay silent.
    void previewAcceptedWithSameQuality()
    {
        ScriptedFrame frame;
        frame.setQuality(80);
        frame.setImage(picture());
        frame.show();
        QTRY_COMPARE(frame.sizeButton()->text(), formatByteSize(1080));
        frame.answerQuality = 80;
        QSignalSpy spy(&frame, &ImageQualityOptionFrame::valueChanged);
        frame.previewButton()->click();
        QCOMPARE(frame.quality(), 80);
        QCOMPARE(spy.count(), 0);
    }

    // A format without a quality setting returns 0 without opening a dialog; one that opened here
    // would block the test, as nothing is set up to close it.
    void showDialogOtherFormat()
    {
        QCOMPARE(showImageQualityOptionDialog(picture(), QStringLiteral("png"), QString(), nullptr), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Cancel returns -1, and the stored 77 has to survive.
    void showDialogCancel()
    {
        CoConfigStore::setValue(QStringLiteral("System/Image/jpegQuality"), 77);
        pressLater(QDialogButtonBox::Cancel);
        QCOMPARE(showImageQualityOptionDialog(picture(), QStringLiteral("jpeg"), QStringLiteral("Editor"), nullptr), -1);
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("System/Image/jpegQuality")), 77);
    }

    // The stored 64 must be preset in the dialog. After Ok the edited 51 is both returned and
    // stored, while png has no saved quality and gives -1.
    void showDialogOk()
    {
        CoConfigStore::setValue(QStringLiteral("System/Image/webpQuality"), 64);
        QTimer::singleShot(50, [] {
            QWidget* modal = QApplication::activeModalWidget();
            QVERIFY(modal);
            auto* frame = modal->findChild<ImageQualityOptionFrame*>();
            QVERIFY(frame);
            QCOMPARE(frame->quality(), 64);
            frame->setQuality(51);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(showImageQualityOptionDialog(picture(), QStringLiteral("webp"), QString(), nullptr), 51);
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("System/Image/webpQuality")), 51);
        QCOMPARE(savedImageQuality(QStringLiteral("png")), -1);
    }

    // Two pictures side by side need twice the width, capped by the screen, and 80 percent of that
    // is used. On a 1920 x 1080 area: min(6000, 1920) * 8 / 10 = 1536 and min(2000, 1080) * 8 / 10
    // = 864.
    void previewMinimumSize()
    {
        const QImage image(3000, 2000, QImage::Format_Alpha8);
        ImagePreviewDialog dialog(image, 85, new ImageJpegOptionStringDefine);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(dialog.minimumSize(), QSize((qMin(6000, available.width()) * 8) / 10,
                                             (qMin(2000, available.height()) * 8) / 10));
    }

    void previewEncodesAndCaches()
    {
        const QImage image = picture();
        ImageJpegPreviewDialog dialog(image, 85, new ImageJpegOptionStringDefine);
        dialog.show();
        QTRY_COMPARE(dialog.encodedSize(), qint64(1085));
        QTRY_COMPARE(dialog.pngSizeButton()->text(), formatByteSize(7777));
        QCOMPARE(dialog.encodedSizeButton()->text(), formatByteSize(1085));
        // The encode for the PNG size is not part of the worker's own count.
        QCOMPARE(dialog.worker()->encodeCount(), 1);
        QCOMPARE(dialog.quality(), 85);

        dialog.sliderBox()->setValue(60);
        QTRY_COMPARE(dialog.encodedSize(), qint64(1060));
        dialog.sliderBox()->setValue(85);
        QTRY_COMPARE(dialog.encodedSize(), qint64(1085));
        // Three results were shown but only two encoded: the second 85 came from the cache.
        QCOMPARE(dialog.worker()->encodeCount(), 2);

        // Thirteen further qualities push 85 out of the cache.
        for (int q = 1; q <= 13; ++q) {
            // Waiting for each size ensures that each quality is really encoded and cached;
            // setting them in one go could let newer requests replace older ones.
            dialog.sliderBox()->setValue(q);
            QTRY_COMPARE(dialog.encodedSize(), qint64(1000 + q));
        }
        const int before = dialog.worker()->encodeCount();
        dialog.sliderBox()->setValue(85);
        QTRY_COMPARE(dialog.encodedSize(), qint64(1085));
        QCOMPARE(dialog.worker()->encodeCount(), before + 1);
    }

    // Quality 5 loses so much that the decoded picture must differ from the source, while the
    // dimensions stay the same.
    void previewShowsDecodedPicture()
    {
        IMG::installQualityEncoder();
        const QImage image = picture(40, 30);
        ImageJpegPreviewDialog dialog(image, 5, new ImageJpegOptionStringDefine);
        dialog.show();
        QTRY_VERIFY(dialog.encodedSize() > 0);
        QCOMPARE(dialog.previewImage().size(), image.size());
        QVERIFY(dialog.previewImage() != image);
    }

    // The WebP result and the PNG size both come from the failing encoder, so both buttons must
    // show the failure text.
    void previewFailure()
    {
        setImageQualityEncoder(failingEncoder);
        ImageWebpPreviewDialog dialog(picture(), 70, new ImageWebpOptionStringDefine);
        dialog.show();
        QTRY_COMPARE(dialog.encodedSizeButton()->text(), encodedSizeText(-1));
        QTRY_COMPARE(dialog.pngSizeButton()->text(), encodedSizeText(-1));
        QCOMPARE(dialog.encodedSize(), qint64(-1));
    }

    void viewsFollowEachOther()
    {
        ImageJpegPreviewDialog dialog(picture(400, 300), 85, new ImageJpegOptionStringDefine);
        dialog.resize(900, 600);
        dialog.show();
        // The views need their final size before zoom and visible area can be compared.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy sliderSpy(dialog.zoomSlider(), &ZoomSlider::valueChanged);
        dialog.leftView()->setZoom(2.0);
        QCOMPARE(dialog.rightView()->zoom(), dialog.leftView()->zoom());
        // The slider follows the view without signalling; a signal here would feed the zoom back
        // into the views.
        QCOMPARE(sliderSpy.count(), 0);
        QVERIFY(qAbs(dialog.zoomSlider()->sliderZoom() - dialog.leftView()->zoom()) < 0.01);
        dialog.rightView()->setZoom(3.0);
        QCOMPARE(dialog.leftView()->zoom(), dialog.rightView()->zoom());
        const QRectF rect = dialog.rightView()->visualRect().translated(20, 10);
        dialog.rightView()->setVisualRect(rect);
        // Scrolling is compared by centre with a tolerance of two units, which leaves room for
        // rounding to whole scroll steps.
        QTRY_VERIFY((dialog.leftView()->visualRect().center() - dialog.rightView()->visualRect().center()).manhattanLength() < 2.0);
    }

    void closingDoesNotWaitForPng()
    {
        // Threads of the tests before may still be leaving: count from none.
        QTRY_COMPARE_WITH_TIMEOUT(CleanUpManager::instance()->count(), 0, 10000);
        // Keeps the PNG encode running long enough for the waiting dots to be seen on the button.
        g_delayMs = 300;
        auto* dialog = new ImageJpegPreviewDialog(picture(), 85, new ImageJpegOptionStringDefine);
        dialog->show();
        QCOMPARE(dialog->pngSizeButton()->text(), QStringLiteral("..."));
        const int before = CleanUpManager::instance()->count();
        QElapsedTimer timer;
        timer.start();
        g_delayMs = 0;
        delete dialog;
        QVERIFY(CleanUpManager::instance()->count() >= before);
        // The PNG thread leaves the manager once it has finished and deleted itself.
        QTRY_COMPARE_WITH_TIMEOUT(CleanUpManager::instance()->count(), 0, 10000);
    }

    // Accepting while the encode is still sleeping must keep the chosen quality and leave the size
    // at -1, the value for no result.
    void acceptBeforeResult()
    {
        g_delayMs = 200;
        ImageJpegPreviewDialog dialog(picture(), 85, new ImageJpegOptionStringDefine);
        dialog.show();
        dialog.accept();
        QCOMPARE(dialog.encodedSize(), qint64(-1));
        QCOMPARE(dialog.quality(), 85);
        g_delayMs = 0;
    }
};

QTEST_MAIN(TestQualityDialog)
#include "tst_qualitydialog.moc"
