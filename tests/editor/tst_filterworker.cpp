/*
 * Checks how filter work is cut into bands and dispatched, and how preset levels become actions. A
 * kernel run fills the caller's FilterThreadWorkerReq with bands and a progress range; the
 * controller, set on the worker beforehand, brings the thread count and signals each dispatch. A
 * two-pass run reuses the same request, so after the call it shows the last pass, and an earlier
 * one can be seen only while its signal is delivered. The preset tests go from FilterWorkerPreset
 * through a worker's presetProperty to QAction data and back.
 */
#include "KernelTestSupport.h"
#include "editor/pagebase/FilterPresetActions.h"

#include <QAction>
#include <QtTest>

namespace {

// Smallest worker for the action tests. Its radius depends on both the current level and the image
// size, so a wrong value shows that one of them was not in place when the property was built.
class PresetWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
    ActionProperty presetProperty() override
    {
        return ActionProperty("ignored", {{"radius", preset()->currentValue() * imageSize().width()}});
    }
};

} // namespace

class TestFilterWorker : public QObject {
    Q_OBJECT

private slots:
    void bandSplit_data();
    void bandSplit();
    void rowsThenColumnsRanges_data();
    void rowsThenColumnsRanges();
    void finishedRowPassMakesNoColumnPass_data();
    void finishedRowPassMakesNoColumnPass();
    void noControllerBuildsBandsOnly();
    void resetBands();
    void presetLevels();
    void presetActions();
    void prepareSource();
};

void TestFilterWorker::bandSplit_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("bands");
    QTest::addColumn<int>("lastStart");
    QTest::addColumn<int>("firstEnd");
    // 1080 / 16 is 67 whole rows, so fifteen bands take 67 rows each and the last one runs from
    // 1005 to 1080, taking the 8 left over as well.
    QTest::newRow("1080 rows on 16") << 16 << 1080 << 16 << 1005 << 67;
    QTest::newRow("5 rows on 16") << 16 << 5 << 5 << 4 << 1;
    QTest::newRow("zero rows") << 16 << 0 << 0 << -1 << -1;
}

void TestFilterWorker::bandSplit()
{
    QFETCH(int, threads);
    QFETCH(int, rows);
    QFETCH(int, bands);
    QFETCH(int, lastStart);
    QFETCH(int, firstEnd);
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "NoSuchKernel";
    req.dstHeight = rows;
    // No band may keep this startY: each gets its own range, while an unrelated key such as keep
    // is handed on. The caller's map must stay as it was.
    const QVariantMap params{{"startY", 500}, {"keep", 1}};
    worker.runKernelRows(&req, params, false, 0, 100);
    QCOMPARE(req.bandCount, bands);
    QCOMPARE(req.bands.size(), bands);
    QCOMPARE(params.value("startY").toInt(), 500);
    // first() and last() need a non-empty list, so the zero-row case ends here.
    if (bands == 0)
        return;
    QCOMPARE(req.bands.first().value("endY").toInt(), firstEnd);
    QCOMPARE(req.bands.last().value("startY").toInt(), lastStart);
    QCOMPARE(req.bands.last().value("endY").toInt(), rows);
    QCOMPARE(req.bands.last().value("threadIndex").toInt(), bands - 1);
    QCOMPARE(req.bands.last().value("keep").toInt(), 1);
}

void TestFilterWorker::rowsThenColumnsRanges_data()
{
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("middle");
    QTest::newRow("0 to 100") << 100 << 50;
    // The middle is an integer half: 99 / 2 gives 49.
    QTest::newRow("0 to 99") << 99 << 49;
}

void TestFilterWorker::rowsThenColumnsRanges()
{
    QFETCH(int, to);
    QFETCH(int, middle);
    FilterWorkerController controller(3);
    KernelWorker worker;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "NoSuchKernel";
    req.dstHeight = 7;
    req.dstWidth = 11;
    worker.runKernelRowsThenColumns(&req, {}, false, 0, to);
    // The request holds the second dispatch: columns over [middle, to].
    QCOMPARE(req.progressFrom, middle);
    QCOMPARE(req.progressTo, to);
    // The request served the row pass just before, so a column band must show an X range and no
    // row range left behind.
    QCOMPARE(req.bands.last().value("pass").toInt(), 2);
    QCOMPARE(req.bands.last().value("endX").toInt(), 11);
    QVERIFY(!req.bands.last().contains("startY"));
}

void TestFilterWorker::finishedRowPassMakesNoColumnPass_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("dispatches");
    QTest::newRow("into another image: both passes in the rows") << false << 4.0 << 1;
    QTest::newRow("in place: the columns follow") << true << 4.0 << 2;
    QTest::newRow("beyond the row pass's reach") << false << 80.0 << 2;
}

void TestFilterWorker::finishedRowPassMakesNoColumnPass()
{
    QFETCH(bool, inPlace);
    QFETCH(double, radius);
    QFETCH(int, dispatches);
    FilterWorkerController controller(3);
    QList<int> passes;
    // The direct connection runs the lambda inside the emit, while the bands still describe that
    // pass. Read after the call, the request would show only the last one.
    QObject::connect(&controller, &FilterWorkerController::threadWorkerRequested, &controller,
                     [&](FilterThreadWorkerReq* r) { passes.append(r->bands.first().value("pass").toInt()); },
                     Qt::DirectConnection);
    KernelWorker worker;
    worker.setController(&controller);
    QImage mask(41, 29, QImage::Format_Alpha8);
    // Checks five wide and three high. At x 4, y 10 the sum is 0 + 3, so that pixel starts at 255
    // next to a 0 at x 5; the final check looks there for a value in between.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            mask.scanLine(y)[x] = (x / 5 + y / 3) % 2 ? 255 : 0;
    QImage out = inPlace ? mask.copy() : QImage(mask.size(), QImage::Format_Alpha8);
    if (!inPlace)
        out.fill(0);
    FilterThreadWorkerReq req;
    req.name = "BlurAlpha8";
    if (inPlace) {
        req.setImages(out, out);
    } else {
        req.setImages(mask, out);
    }
    worker.runKernelRowsThenColumns(&req, {{"radius", radius}}, true, 0, 100);
    QCOMPARE(passes.size(), dispatches);
    QCOMPARE(passes.first(), 1);
    if (dispatches == 2)
        QCOMPARE(passes.last(), 2);
    // Blurred either way: an edge of the checks is no longer sharp.
    QVERIFY(out.constScanLine(10)[4] > 0 && out.constScanLine(10)[4] < 255);
}

void TestFilterWorker::noControllerBuildsBandsOnly()
{
    KernelWorker worker;
    QVERIFY(!worker.isCanceled());
    worker.setProgress(5);
    FilterThreadWorkerReq req;
    req.name = "Blur";
    req.dstWidth = 9;
    worker.runKernelColumns(&req, {}, false, 0, 100);
    QCOMPARE(req.bandCount, 1);
    QCOMPARE(req.bands.first().value("endX").toInt(), 9);
    // The band is described, but with no controller to hand it to, none counts as active.
    QCOMPARE(req.activeBands, 0);
    req.srcHeight = 4;
    worker.runKernelN(&req, {}, 4, 10, 20);
    QCOMPARE(req.bands.first().value("endN").toInt(), 4);
    QCOMPARE(req.progressFrom, 10);
}

void TestFilterWorker::resetBands()
{
    FilterThreadWorkerReq req;
    QCOMPARE(req.progressTo, 100);
    // The band count is the smaller of the first two arguments and never below zero. The results
    // fit whole rows per band, 10 / 4 = 2 and 3 / 3 = 1, with 1 for an empty range.
    QCOMPARE(req.resetBands(4, 10, 1, 2), 2);
    QCOMPARE(req.bandCount, 4);
    QCOMPARE(req.resetBands(8, 3, 1, 2), 1);
    QCOMPARE(req.bandCount, 3);
    QCOMPARE(req.resetBands(8, -2, 1, 2), 1);
    QCOMPARE(req.bandCount, 0);
}

void TestFilterWorker::presetLevels()
{
    FilterWorkerPreset preset;
    QCOMPARE(preset.currentLevel(), 0);
    QCOMPARE(preset.levelValue(3), 0);
    for (int i = 1; i <= 7; ++i)
        preset.addLevel(i * 10, QString::number(i), i == 4 ? QString("four") : QString());
    // Seven levels have the indexes 0 to 6. For 7 the value is 0, not the last level's 70, while
    // currentLevel reports 6.
    preset.setCurrentLevel(7);
    QCOMPARE(preset.currentValue(), 0);
    QCOMPARE(preset.currentLevel(), 6);
    QCOMPARE(preset.levelName(3, true), QStringLiteral("four"));
    // Level 2 was added without a text, so asking for the text falls back to its name.
    QCOMPARE(preset.levelName(2, true), QStringLiteral("3"));
    QCOMPARE(preset.levelName(3, false), QStringLiteral("4"));
    QCOMPARE(preset.levelName(-1, false), QString());
    QVERIFY(!preset.isLevelEnabled(9));
    preset.setLevelEnabled(1, false);
    QVERIFY(!preset.isLevelEnabled(1));
    preset.setLevelName(0, "a", "b");
    QCOMPARE(preset.levelName(0, true), QStringLiteral("b"));
    // Setting the default also makes it the current level: index 2 holds 30.
    preset.setDefaultLevel(2);
    QCOMPARE(preset.currentValue(), 30);
}

void TestFilterWorker::presetActions()
{
    PresetWorker worker;
    QCOMPARE(worker.imageSize(), QSize(0, 0));
    // The leading :: is needed because the test slot of the same name hides the free function.
    QVERIFY(::presetActions(&worker, nullptr, "Blur", "Blur", false).isEmpty());
    auto* preset = new FilterWorkerPreset;
    for (int i = 0; i < 5; ++i) {
        if (i == 3)
            preset->addSeparator();
        preset->addLevel(i + 1, QString::number(i + 1), QString());
    }
    preset->setDefaultLevel(1);
    preset->setLevelEnabled(4, false);
    worker.setPreset(preset);
    // The size must be set before the actions are built, since the radius is computed then: value
    // 2 times width 2 gives the 4 checked below.
    worker.setImageSize(QSize(2, 1));
    QObject parent;
    const QList<QAction*> actions = ::presetActions(&worker, &parent, "Blur", "Blur text", false);
    QCOMPARE(actions.size(), 6);
    QVERIFY(actions[3]->isSeparator());
    QVERIFY(!actions[3]->isEnabled());
    // The separator takes index 3, so from there on an action's index is one more than its level.
    QCOMPARE(actions[4]->property("_level").toInt(), 3);
    QVERIFY(!actions[5]->isEnabled());
    const ActionProperty p = actionPropertyFromAction(actions[1]);
    QCOMPARE(p.name(), QStringLiteral("Blur"));
    QCOMPARE(p.text(), QStringLiteral("Blur text"));
    QCOMPARE(p.value("radius").toInt(), 4);
    // Building the actions moves the preset through its levels and leaves it on the last one.
    // resetPreset is what brings back the default.
    QCOMPARE(worker.preset()->currentLevel(), 4);
    worker.resetPreset();
    QCOMPARE(worker.preset()->currentLevel(), 1);
    QVERIFY(actionPropertyFromAction(nullptr).isNull());
    QAction plain;
    plain.setData(42);
    QVERIFY(actionPropertyFromAction(&plain).isNull());
}

void TestFilterWorker::prepareSource()
{
    KernelWorker worker;
    const QImage rgb(4, 4, QImage::Format_RGB32);
    QCOMPARE(worker.prepareSource(rgb).format(), QImage::Format_ARGB32_Premultiplied);
    // Equal constBits pointers show that an image already in the working format is passed on
    // without copying its pixels.
    const QImage premultiplied = generatedPicture(3, 3);
    QCOMPARE(worker.prepareSource(premultiplied).constBits(), premultiplied.constBits());
}

QTEST_MAIN(TestFilterWorker)
#include "tst_filterworker.moc"
