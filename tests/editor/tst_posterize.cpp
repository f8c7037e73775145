/*
 * Checks posterizing from the pixel arithmetic up to the editor page. The worker tests compare
 * output pixels with numbers worked out by hand, with ColorUtil's blend of a single pixel, or with
 * the Blur and BlendImage kernels run one after the other. The page tests then take a direct run
 * of that worker as their reference, so they prove that the page sends the right parameters and
 * shows the matching result. The last test carries an applied action through JSON text and the
 * macro worker table, and undoes it.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterBlendImageWorker.h"
#include "editor/color/EditorPropertyPosterization.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QtTest>

#include <limits>

namespace {

// Packs the channels as they stand, without premultiplying or clamping: a value above 255 would
// spill into the channel above it. Each is cast before its shift because 255 << 24 does not fit a
// signed int.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Takes variants rather than numbers so that a test can choose the stored type as well as the
// value: an unsigned amount, a double as JSON gives it, or one that is not a number.
QVariantMap posterize(const QVariant& alpha, const QVariant& blur)
{
    return {{"alpha", alpha}, {"blend", "hardmix"}, {"blur", blur}};
}

// Writes the parameters out as compact JSON and reads them back, so a replay works on what
// survives the text form and not on the variants held in memory.
QVariantMap throughMacroFile(const QVariantMap& parameters)
{
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(parameters, QJsonDocument::Compact, nullptr),
                                         nullptr);
}

} // namespace

class TestPosterize : public QObject {
    Q_OBJECT
private slots:
    // QSignalSpy can only record arguments of registered types, and the page tests read an
    // ActionProperty out of the recorded requests.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // The override is static and would outlast a test. QtTest calls init and cleanup around every
    // data row, and cleanup also after a failed one, so no row inherits the size from another.
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void channels_data();
    void channels();
    void eightColoursAtFullAmount();
    void selfBlendEqualsEveryPixelBlended_data();
    void selfBlendEqualsEveryPixelBlended();
    void blurRadius_data();
    void blurRadius();
    void blurComesFirst();
    void blurBelowOneStepDoesNotBlur();
    void badParameters_data();
    void badParameters();

    void pageOpens();
    void pageRestoresStoredAction_data();
    void pageRestoresStoredAction();
    void pageApplyUndoAndReplay();
};

// The rows fit a change that is cut towards zero and then added to the old channel. At amount 50,
// 200 aims for 255: 55 x 50 / 100 = 27.5, cut to 27, gives 227. At 99, 30 aims for 0: 29.7 is cut
// to 29 and leaves 1, where rounding the final value would give 0.
void TestPosterize::channels_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("amount");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("127 goes to 0, 128 to 255") << argb(255, 127, 128, 0) << 100 << argb(255, 0, 255, 0);
    QTest::newRow("amount 50: 200 becomes 227") << argb(255, 200, 100, 255) << 50 << argb(255, 227, 50, 255);
    QTest::newRow("amount 1 nearly keeps") << argb(255, 200, 100, 30) << 1 << argb(255, 200, 99, 30);
    QTest::newRow("amount 99 nearly posterizes") << argb(255, 200, 100, 30) << 99 << argb(255, 254, 1, 1);
    // Premultiplied: the channels never pass the pixel's own alpha.
    QTest::newRow("half-transparent keeps its alpha") << argb(128, 100, 20, 128) << 100 << argb(128, 0, 0, 128);
}

void TestPosterize::channels()
{
    QFETCH(quint32, pixel);
    QFETCH(int, amount);
    QFETCH(quint32, expected);
    FilterBlendImageWorker worker;
    QVERIFY(!worker.isPlaceholder());
    const QImage result = runWorkerOnAnyBands(worker, solid(6, 5, pixel), posterize(uint(amount), 0.0));
    QCOMPARE(result.size(), QSize(6, 5));
    QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
    // The source is flat, so one pixel speaks for all; the last one of the last row also shows
    // that the work reached the far corner.
    QCOMPARE(px(result, 5, 4), expected);
}

void TestPosterize::eightColoursAtFullAmount()
{
    QImage source = generatedPicture(40, 30, 5);
    // Every pixel is made opaque first: a channel may not pass its pixel's alpha, so a translucent
    // pixel could not reach the 255 expected below.
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, px(source, x, y) | 0xff000000u);
    FilterBlendImageWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, posterize(100u, 0.0));
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = px(source, x, y), q = px(result, x, y);
            for (int shift : {0, 8, 16})
                QCOMPARE(int((q >> shift) & 0xff), int((p >> shift) & 0xff) >= 128 ? 255 : 0);
            QCOMPARE(q >> 24, 0xffu);
        }
}

// Ten blends at three amounts make 30 rows: the full blend, a partial mix and an amount of zero.
void TestPosterize::selfBlendEqualsEveryPixelBlended_data()
{
    QTest::addColumn<QString>("blend");
    QTest::addColumn<int>("alpha");
    for (const char* blend : {"hardmix", "screen", "overlay", "colorburn", "colordodge", "softlight", "vividlight",
                              "xor", "pinlight", "lighten"})
        for (int alpha : {100, 63, 0})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(blend)).arg(alpha)))
                << QString::fromLatin1(blend) << alpha;
}

// A picture blended with itself, every pixel against the blend of that pixel with itself:
// translucent pixels, clear ones and channels above their alpha, on an odd width.
void TestPosterize::selfBlendEqualsEveryPixelBlended()
{
    QFETCH(QString, blend);
    QFETCH(int, alpha);
    // Turning the mode back into its name catches a misspelt blend, which would otherwise be
    // tested as some other mode without notice.
    const int mode = ColorUtil::blendModeFromName(blend);
    QCOMPARE(ColorUtil::blendModeName(mode), blend);
    QImage source = generatedPicture(37, 9, 3);
    // Red 255 and green from 90 up lie above the alpha of 40, which no proper premultiplied pixel
    // has. They force the kernel through its capping. The largest x is 35, so green ends at 125
    // and blue at 105, both within a byte.
    for (int x = 0; x < source.width(); x += 5)
        source.setPixel(x, 4, argb(40, 255, 90 + x, 3 * x));
    const QImage out = runKernelOnAnyBands("BlendImage", source, {{"blend", blend}, {"alpha", alpha}});
    QCOMPARE(out.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = px(source, x, y);
            const quint32 b = ColorUtil::blendPixel(p, p, mode, alpha);
            const quint32 a = b >> 24;
            // blendPixel's channels are capped at the alpha it returns: red 255 with alpha 40 is
            // expected as 40.
            const quint32 expected = (a << 24) | (std::min((b >> 16) & 0xff, a) << 16) |
                                     (std::min((b >> 8) & 0xff, a) << 8) | std::min(b & 0xff, a);
            QCOMPARE(px(out, x, y), expected);
        }
}

// The radius is the shorter side / 960 x blur: 1080 / 960 x 10 = 11.25, and 480 / 960 x 4 = 2 for
// the portrait, whose height plays no part.
void TestPosterize::blurRadius_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("blur");
    QTest::addColumn<double>("radius");
    QTest::newRow("1920 x 1080 at 10") << QSize(1920, 1080) << 10 << 11.25;
    QTest::newRow("1920 x 1080 at 4") << QSize(1920, 1080) << 4 << 4.5;
    QTest::newRow("960 x 960 at 1") << QSize(960, 960) << 1 << 1.0;
    QTest::newRow("portrait by its width") << QSize(480, 2000) << 4 << 2.0;
    // Exact in doubles only: 1000 / 960 x 7 in floats is 7.2916670.
    QTest::newRow("1000 x 1000 at 7") << QSize(1000, 1000) << 7 << 1000 / 960.0 * 7;
    QTest::newRow("no blur") << QSize(4000, 3000) << 0 << 0.0;
}

void TestPosterize::blurRadius()
{
    QFETCH(QSize, size);
    QFETCH(int, blur);
    QFETCH(double, radius);
    // QCOMPARE allows doubles a relative difference of about 1e-12, far too little for a radius
    // computed in floats to pass. Against 0.0 it accepts nothing but zero.
    QCOMPARE(FilterBlendImageWorker::blurRadius(size, blur), radius);
}

void TestPosterize::blurComesFirst()
{
    // 96 x 64 at blur 3.6 (cut to 3): radius 64 / 960 x 3 = 0.2, then the hard mix.
    const QImage source = generatedPicture(96, 64, 8);
    FilterBlendImageWorker worker;
    const QImage result = runWorkerOnAnyBands(worker, source, posterize(70u, 3.6));
    QImage temp;
    // The kernel gets only a bare pointer to temp, so that image has to outlive the run. The blur
    // goes over the rows first and then over the columns.
    const QImage blurred =
        runKernel(3, "Blur", source,
                  {{"radius", FilterBlendImageWorker::blurRadius(source.size(), 3)},
                   {"tempImage", QVariant::fromValue(static_cast<void*>(&temp))}},
                  KernelWorker::RowsThenColumns);
    const QImage expected = runKernelOnAnyBands("BlendImage", blurred, {{"blend", "hardmix"}, {"alpha", 70}});
    // Two null images compare equal, so a reference that failed must be ruled out before the
    // comparison.
    QVERIFY(!expected.isNull());
    QCOMPARE(result, expected);
    // Shows that even a radius of 0.2 changes this picture; without that, the comparison above
    // would say nothing about the blur.
    QVERIFY(result != runWorker(worker, 3, source, posterize(70u, 0.0)));
}

// A stored blur is cut to whole steps: below one nothing is blurred, on a picture whose shorter
// side of 960 makes one step a radius of 1.
void TestPosterize::blurBelowOneStepDoesNotBlur()
{
    const QImage source = generatedPicture(960, 960, 4);
    FilterBlendImageWorker worker;
    const QImage plain = runWorker(worker, 3, source, posterize(70u, 0.0));
    // One whole step must change the picture, otherwise the two comparisons below would also pass
    // with a blur that never ran.
    QVERIFY(runWorker(worker, 3, source, posterize(70u, 1.0)) != plain);
    QCOMPARE(runWorker(worker, 3, source, posterize(70u, 0.7)), plain);
    QCOMPARE(runWorker(worker, 3, source, posterize(70u, 0.99)), plain);
}

// Posterizing the pixel 200, 100, 30 in full gives 255, 0, 0, so the expected colour tells whether
// the amount was read as 100 or as 0. The amounts of 1e12 lie beyond the range of an int and must
// be limited before they are converted.
void TestPosterize::badParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const quint32 pixel = argb(255, 200, 100, 30);
    QTest::newRow("amount not a number keeps") << posterize(nan, 0.0) << pixel;
    QTest::newRow("amount far above 100 posterizes") << posterize(1e12, 0.0) << argb(255, 255, 0, 0);
    QTest::newRow("amount below 0 keeps") << posterize(-1e12, 0.0) << pixel;
    // A flat picture stays flat under any blur.
    QTest::newRow("blur far above 100 stops at 100") << posterize(100u, 1e12) << argb(255, 255, 0, 0);
    QTest::newRow("blur infinite reads 0") << posterize(100u, inf) << argb(255, 255, 0, 0);
    QTest::newRow("blur not a number reads 0") << posterize(100u, nan) << argb(255, 255, 0, 0);
    QTest::newRow("blur below 0 reads 0") << posterize(100u, -40) << argb(255, 255, 0, 0);
    // A normal blend of a pixel with itself gives the same pixel, even at an amount of 100.
    QTest::newRow("unknown blend reads normal") << QVariantMap{{"alpha", 100}, {"blend", "nosuch"}} << pixel;
    QTest::newRow("nothing at all keeps") << QVariantMap() << pixel;
}

void TestPosterize::badParameters()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, expected);
    FilterBlendImageWorker worker;
    const QImage result = runWorker(worker, 2, solid(30, 20, argb(255, 200, 100, 30)), parameters);
    QCOMPARE(result.size(), QSize(30, 20));
    QCOMPARE(px(result, 15, 10), expected);
}

// ---- page ----

void TestPosterize::pageOpens()
{
    const QImage photo = generatedPicture(40, 30, 2);
    PageEditor editor(photo);
    // The page is declared after the editor and so destroyed before it, while the area it was
    // created with still exists.
    std::unique_ptr<EditorPropertyPosterization> page(qobject_cast<EditorPropertyPosterization*>(
        EditorPropertyFactory::create("Posterization", editor.area, editor.area)));
    QVERIFY(page);
    // The spy has to listen before activate, because the first request is already sent during that
    // call.
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    editor.host.show();
    page->show();
    page->activate();
    // The load runs the first preview at once.
    QCOMPARE(requests.count(), 1);
    const ActionProperty sent = sentAt(requests, 0);
    QCOMPARE(sent.text(), QStringLiteral("filter/posterize"));
    // The type is checked on its own, since toUInt would also convert a double or a string without
    // complaint.
    QCOMPARE(sent.value("alpha").type(), QVariant::UInt);
    QCOMPARE(sent.value("alpha").toUInt(), 100u);
    QCOMPARE(sent.value("blend").toString(), QStringLiteral("hardmix"));
    QCOMPARE(sent.value("blur").toDouble(), 0.0);
    QCOMPARE(page->actionName(), QStringLiteral("Posterization"));
    CoSliderBox* amount = page->amountBox();
    CoSliderBox* blur = page->blurBox();
    QVERIFY(!amount->isDecimal());
    QVERIFY(blur->isDecimal());
    QVERIFY(!amount->hasTracking() && !blur->hasTracking());
    QCOMPARE(amount->minimum(), 1.0);
    QCOMPARE(amount->maximum(), 100.0);
    QCOMPARE(blur->minimum(), 0.0);
    QCOMPARE(blur->maximum(), 100.0);
    QVERIFY(amount->intSpinBox()->minimumWidth() > 0);
    QCOMPARE(amount->intSpinBox()->minimumWidth(), blur->doubleSpinBox()->minimumWidth());
    QVERIFY(page->maskFrame());
    QVERIFY(page->compareButton() && page->cancelButton() && page->applyButton());
    QVERIFY(pageSettled(page.get()));
    FilterBlendImageWorker worker;
    // The worker, run directly with the parameters the page sent, is the reference: the page may
    // add nothing of its own to the picture.
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, sent.parameters()));

    // Each slider runs again at once.
    amount->setValue(40);
    QCOMPARE(requests.count(), 2);
    QCOMPARE(sentAt(requests, 1).value("alpha").toUInt(), 40u);
    blur->setValue(3.5);
    QCOMPARE(requests.count(), 3);
    QCOMPARE(sentAt(requests, 2).value("blur").toDouble(), 3.5);
    QVERIFY(pageSettled(page.get()));
    // Compared with the newest request, so a result left over from an earlier one does not pass.
    QCOMPARE(page->resultImage(), runWorker(worker, 2, photo, sentAt(requests, 2).parameters()));
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

// The expected values are what the sliders show after their own ranges, 1 to 100 and 0 to 100,
// have cut the stored ones. An infinite blur counts as unreadable and gives 0, while the finite
// 1e300 is cut to the upper end, 100.
void TestPosterize::pageRestoresStoredAction_data()
{
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("blur");
    QTest::newRow("stored 40 and 2.5") << posterize(40u, 2.5) << 40.0 << 2.5;
    QTest::newRow("amount from JSON as a double") << posterize(64.0, 0.0) << 64.0 << 0.0;
    QTest::newRow("missing amount reads 0, the slider's least is 1") << QVariantMap{{"blur", 1.0}} << 1.0 << 1.0;
    QTest::newRow("junk") << QVariantMap{{"alpha", "junk"}, {"blur", QVariantList{1}}} << 1.0 << 0.0;
    QTest::newRow("not numbers") << posterize(std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity())
                                 << 1.0 << 0.0;
    QTest::newRow("far out stays in range") << posterize(1e300, -1e300) << 100.0 << 0.0;
}

void TestPosterize::pageRestoresStoredAction()
{
    QFETCH(QVariantMap, stored);
    QFETCH(double, amount);
    QFETCH(double, blur);
    PageEditor editor(generatedPicture(24, 16, 3));
    auto page = openShownPage<EditorPropertyPosterization>(editor, "Posterization",
                                                           ActionProperty("Posterization", stored));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->amountBox()->value(), amount);
    QCOMPARE(page->blurBox()->value(), blur);
    // Even an action with unreadable values must leave the page with a preview.
    QVERIFY(!page->resultImage().isNull());
    page->deactivate();
}

void TestPosterize::pageApplyUndoAndReplay()
{
    const QImage photo = generatedPicture(36, 28, 6);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyPosterization>(editor, "Posterization");
    QVERIFY(pageSettled(page.get()));
    page->amountBox()->setValue(60);
    page->blurBox()->setValue(12);
    // Both sliders start new runs, so the page has to settle again before Apply is clicked.
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying finishes later, hence the wait. The history already holds one entry for the opened
    // picture, so the action becomes the second, at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Posterization"));
    QCOMPARE(recorded.value("alpha").toUInt(), 60u);
    QCOMPARE(recorded.value("blur").toDouble(), 12.0);
    const QImage applied = editor.area->currentImage();
    // Without a visible change, the replay and undo checks below would pass for an action that
    // does nothing.
    QVERIFY(applied != photo);
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker("Posterization");
    QVERIFY(replay && !replay->isPlaceholder());
    const ActionProperty stored("Posterization", throughMacroFile(recorded.parameters()));
    // QImage calls pictures of different formats unequal even when they look the same, so the
    // applied one is brought to the replay's format first.
    QCOMPARE(replayThroughMacroTable(stored, photo), applied.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    history->undo();
    QCOMPARE(editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), photo);
}

QTEST_MAIN(TestPosterize)

#include "tst_posterize.moc"
