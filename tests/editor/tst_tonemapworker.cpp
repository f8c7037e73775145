/*
 * Checks the tone-map worker by the kernels it requests as well as by the pictures it returns, and
 * checks the operator catalogue by its rows and default values. RecordingController keeps the name
 * and progress range of the requests, so an empty list after a call shows that the answer needed
 * no kernel. The cache belongs to the worker: tests of reuse keep one worker across calls and
 * clear the list in between, while runOnce() builds a new worker and controller for a reference
 * result. Each function ending in _data fills a table, and Qt Test runs its namesake once per row.
 */
#include "KernelTestSupport.h"

#include "editor/filter/FilterProcessor.h"
#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/TonemapCatalogue.h"

#include <QSignalSpy>
#include <QtTest>

#include <climits>

namespace {

// Holds copied values and not the request pointer, so an entry doesn't depend on how long the
// request object lives. The range uses the scale given to process(), 0 to 100 in these tests.
struct Request {
    QString name;
    int from;
    int to;
};

// A controller that notes every kernel request it runs, with its progress range.
class RecordingController {
public:
    explicit RecordingController(int threads = 3)
        : controller(threads)
    {
        // The direct connection runs the lambda inside the emit, so the request's fields are
        // copied before the sender goes on. The lambda captures this, which stays valid because
        // the controller member is a QObject and makes the class impossible to copy.
        QObject::connect(
            &controller, &FilterWorkerController::threadWorkerRequested, &controller,
            [this](FilterThreadWorkerReq* req) { requests.append({req->name, req->progressFrom, req->progressTo}); },
            Qt::DirectConnection);
    }
    QStringList names() const
    {
        // Neighbouring requests with the same name count as one, so the list gives the order of
        // steps and not the number of requests per step. A kernel that returns after another one
        // is listed again: A, A, B, A becomes A, B, A.
        QStringList list;
        for (const Request& r : requests)
            if (list.isEmpty() || list.last() != r.name)
                list << r.name;
        return list;
    }
    // Gives the first request of that name, or null if there was none. The pointer leads into the
    // list, so it must not be used after requests is cleared or grows.
    const Request* find(const QString& name) const
    {
        for (const Request& r : requests)
            if (r.name == name)
                return &r;
        return nullptr;
    }

    FilterWorkerController controller;
    QList<Request> requests;
};

// Marks "leave the amount key out". It has to be a value no row uses, because 0, -5 and 300 are
// themselves amounts under test.
constexpr int kNoAmount = INT_MIN;

QVariantMap drago(int amount = kNoAmount)
{
    QVariantMap p{{"type", "drago"}, {"gamma", 0.7}, {"bias", 0.85}, {"skintones", false}, {"bluetones", false}};
    if (amount != kNoAmount)
        p.insert("amount", amount);
    return p;
}

// The shift moves red and green but not blue, which gives pictures of equal size with different
// content. Sums wrap at 256: with w = 16 and shift = 90, red at x = 15 is (255 + 90) % 256 = 89.
// For a width of 1 the divisor is raised to 1 to avoid dividing by zero.
QImage ramp(int w, int h, int shift = 0)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 255 / qMax(1, w - 1) + shift) % 256, (y * 40 + shift) % 256, (x * y * 9) % 256, 255));
    return img;
}

// Asks its own run to stop, then runs the tone-map worker inside it.
class CancelingWorker : public FilterWorker {
public:
    // Both pointers are borrowed and must be set before the run starts, since process() uses them
    // without a null check.
    FilterProcessor* processor = nullptr;
    FilterTonemapWorker* inner = nullptr;
    QImage result;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        // The cancel comes first, so the inner worker starts in a run that has already been told
        // to stop. The next line replaces the controller the test gave the inner worker, so the
        // test has to set its own again afterwards.
        controller()->cancel(processor);
        inner->setController(controller());
        result = inner->process(image, parameters, from, to);
        return result;
    }
};

// Tests the rule of premultiplied pixels: red, green and blue may not exceed alpha. A channel of
// 200 with alpha 100 fails the whole image, and an image without pixels passes.
bool allFinite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const quint32 p = image.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    return true;
}

// The worker is new and its cache has seen no other call, so the result can serve as the reference
// for a worker that has.
QImage runOnce(const QImage& photo, const QVariantMap& parameters)
{
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    return worker.process(photo, parameters, 0, 100);
}

} // namespace

class TestTonemapWorker : public QObject {
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void amountAloneReusesTheCache();
    void otherSizeMissesTheCache();
    void amountEnds();
    void canceledCallLeavesTheCache();
    void resetCacheSeparatesPhotos();
    void badInput_data();
    void badInput();
    void catalogue_data();
    void catalogue();
    void unknownCatalogueType();
    void operatorMenu();
};

void TestTonemapWorker::plans_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QStringList>("kernels");
    QTest::addColumn<QString>("lastKernel");
    QTest::addColumn<int>("lastFrom");
    QTest::addColumn<int>("lastTo");
    // The steps share out the range 0 to 100: prepare ends by 48, tonemap by 51, and the 3D lookup
    // takes nearly all the rest. The amount step is left with 99 to 99.
    QTest::newRow("drago at 50: prepare, tonemap, lut3d, amount")
        << drago(50)
        << QStringList{"TonemapTransformGRAY", "TonemapLuminance", "TonemapChannels", "DragoLevel", "TonemapScale",
                       "TonemapResult", "Lut3D", "TonemapAmount"}
        << "TonemapAmount" << 99 << 99;
    // At full amount there is nothing to blend with the source, so the lookup becomes the last
    // step and its range runs on to 100.
    QTest::newRow("drago at 100 drops the amount step")
        << drago(100)
        << QStringList{"TonemapTransformGRAY", "TonemapLuminance", "TonemapChannels", "DragoLevel", "TonemapScale",
                       "TonemapResult", "Lut3D"}
        << "Lut3D" << 51 << 100;
    // Durand needs neither the statistics pass nor the 3D lookup. TonemapMinmax is expected twice
    // because the bilateral kernel runs between its two uses, so names() doesn't merge them.
    QTest::newRow("durand: tonemap and amount only")
        << QVariantMap{{"type", "durand"}, {"amount", 50}}
        << QStringList{"TonemapChannels", "DurandIntensity", "DurandLog", "TonemapMinmax", "TonemapBilateral",
                       "TonemapMinmax", "DurandApply", "TonemapResult", "TonemapAmount"}
        << "TonemapAmount" << 95 << 100;
}

void TestTonemapWorker::plans()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QStringList, kernels);
    QFETCH(QString, lastKernel);
    QFETCH(int, lastFrom);
    QFETCH(int, lastTo);
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    const QImage out = worker.process(ramp(24, 9), parameters, 0, 100);
    QCOMPARE(out.size(), QSize(24, 9));
    QCOMPARE(rec.names(), kernels);
    const Request* last = rec.find(lastKernel);
    QVERIFY(last);
    QCOMPARE(last->from, lastFrom);
    // The plan truncates: the last step may end just below the range's end.
    QCOMPARE(last->to, lastTo);
    // The statistics pass runs inside "prepare", the operator inside "tonemap".
    if (const Request* gray = rec.find("TonemapTransformGRAY")) {
        // Durand makes no such request, so find() gives null and this block is skipped. For drago
        // the border at 48 shows that the statistics are finished before the operator's range
        // begins.
        QCOMPARE(gray->from, 0);
        QVERIFY(gray->to <= 48);
        QVERIFY(rec.find("DragoLevel")->from >= 48 && rec.find("DragoLevel")->to <= 51);
    }
}

void TestTonemapWorker::amountAloneReusesTheCache()
{
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    const QImage photo = ramp(20, 10);
    // The full-amount call fills the cache. The next call differs only in amount, so it should
    // request the blend alone, and that single step then owns the whole range from 0 to 100.
    const QImage full = worker.process(photo, drago(100), 0, 100);
    rec.requests.clear();
    const QImage half = worker.process(photo, drago(50), 0, 100);
    QCOMPARE(rec.names(), QStringList{"TonemapAmount"});
    QCOMPARE(rec.requests.first().from, 0);
    QCOMPARE(rec.requests.first().to, 100);
    QVERIFY(half != full);
    // The blend wrote a copy: the cached picture is still the full result.
    rec.requests.clear();
    QCOMPARE(worker.process(photo, drago(), 0, 100), full);
    QVERIFY(rec.requests.isEmpty());
}

void TestTonemapWorker::otherSizeMissesTheCache()
{
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    worker.process(ramp(20, 10), drago(50), 0, 100);
    rec.requests.clear();
    // Both pictures have 200 pixels and the same parameters, so a cache that compared only the
    // pixel count would wrongly reuse the first result. Width and height have to count separately.
    worker.process(ramp(10, 20), drago(50), 0, 100);
    QVERIFY(rec.names().contains("DragoLevel"));
}

void TestTonemapWorker::amountEnds()
{
    const QImage photo = generatedPicture(16, 12, 3);
    // With no amount key the worker gives the full effect, the same as amount 100. The check
    // against photo makes sure that the operator changes this picture, otherwise the comparisons
    // here would prove little.
    const QImage none = runOnce(photo, drago());
    QCOMPARE(runOnce(photo, drago(100)), none);
    QVERIFY(none != photo);
    // Amount 0 gives the source colours; the source is premultiplied, so clamping keeps it.
    QCOMPARE(runOnce(photo, drago(0)), photo);
}

// A canceled call must return the source and leave the cache as it was. The test fills the cache,
// cancels a run with another bias, and then asks for both settings again: the old one must need no
// kernel, the new one must be computed.
void TestTonemapWorker::canceledCallLeavesTheCache()
{
    RecordingController rec(2);
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    const QImage photo = ramp(20, 10);
    const QImage full = worker.process(photo, drago(100), 0, 100);

    FilterProcessor processor;
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    rec.controller.registerProcessor(&processor);
    CancelingWorker canceling;
    canceling.processor = &processor;
    canceling.inner = &worker;
    QVariantMap other = drago(100);
    // The changed bias makes the canceled call miss the cache. With the old value it could be
    // answered from there and the cancel would not be put to the test.
    other.insert("bias", 0.5);
    rec.controller.processImage(&processor, &canceling, photo, ActionProperty("Tonemap", other), 1, 0, 100);
    // The macro keeps the event loop turning while it waits, so the finish signal can still
    // arrive. A plain check would look too early.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    // The controller was declared first and so outlives the processor, which is why the processor
    // is taken off it before the function ends.
    rec.controller.forgetProcessor(&processor);
    QCOMPARE(finished.first().at(2).toInt(), 1);
    QCOMPARE(canceling.result, photo);

    worker.setController(&rec.controller);
    rec.requests.clear();
    QCOMPARE(worker.process(photo, drago(100), 0, 100), full);
    QVERIFY(rec.requests.isEmpty());
    // These are the settings of the canceled call. DragoLevel must run now, which shows that the
    // canceled call didn't store its unfinished result under them.
    const QImage changed = worker.process(photo, other, 0, 100);
    QVERIFY(rec.names().contains("DragoLevel"));
    QVERIFY(changed != full);
}

void TestTonemapWorker::resetCacheSeparatesPhotos()
{
    const QImage a = ramp(16, 8, 0), b = ramp(16, 8, 90);
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    const QImage first = worker.process(a, drago(70), 0, 100);
    // Both photos are 16 by 8 and use the same parameters, so size and settings can't tell them
    // apart. The reset between them is what keeps the second photo from getting the first one's
    // result.
    worker.resetCache(QVariant());
    const QImage second = worker.process(b, drago(70), 0, 100);
    QCOMPARE(first, runOnce(a, drago(70)));
    QCOMPARE(second, runOnce(b, drago(70)));
    QVERIFY(first != second);
}

void TestTonemapWorker::badInput_data()
{
    // The check column chooses the branch in badInput(). Only "same" uses sameAs, as the
    // parameters of a reference run; the other rows leave that map empty.
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("sameAs");
    QTest::addColumn<QString>("check");
    const QImage photo = ramp(24, 10);
    const QVariantMap none;
    // The map is taken by value, so each row changes its own copy.
    auto with = [](QVariantMap p, const QString& key, const QVariant& value) {
        p.insert(key, value);
        return p;
    };
    QTest::newRow("unknown type returns the source") << photo << QVariantMap{{"type", "sepia"}, {"amount", 40}} << none << "source";
    QTest::newRow("empty type returns the source") << photo << QVariantMap{{"amount", 40}} << none << "source";
    QTest::newRow("all-black photo stays black") << solid(8, 8, 0xff000000u) << drago(100) << none << "black";
    QTest::newRow("bias 0 keeps the brightest pixel white") << solid(8, 8, 0xffffffffu) << with(drago(100), "bias", 0.0) << none << "white";
    QTest::newRow("amount -5 is amount 0") << photo << drago(-5) << none << "source";
    QTest::newRow("amount 300 is amount 100") << photo << drago(300) << drago(100) << "same";
    QTest::newRow("gamma NaN is gamma 0") << photo << with(drago(100), "gamma", qQNaN()) << with(drago(100), "gamma", 0.0) << "same";
    // The reference spells out what a missing key means: 0 for gamma and bias, false for
    // skintones, but 100 for amount, so a missing amount gives the full effect.
    QTest::newRow("missing keys read as 0")
        << photo << QVariantMap{{"type", "drago"}}
        << QVariantMap{{"type", "drago"}, {"gamma", 0.0}, {"bias", 0.0}, {"skintones", false}, {"amount", 100}} << "same";
}

void TestTonemapWorker::badInput()
{
    QFETCH(QImage, photo);
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, sameAs);
    QFETCH(QString, check);
    RecordingController rec;
    FilterTonemapWorker worker;
    worker.setController(&rec.controller);
    const QImage out = worker.process(photo, parameters, 0, 100);
    QCOMPARE(out.size(), photo.size());
    QVERIFY(allFinite(out));
    if (check == "source") {
        QCOMPARE(out, photo);
        // Without a known type the worker must return before it requests a kernel. The row with
        // amount -5 also expects the source but names a real operator, so it is left out of this
        // check.
        if (!parameters.contains("type") || parameters.value("type") == "sepia")
            QVERIFY(rec.requests.isEmpty());
    } else if (check == "black") {
        QCOMPARE(out, photo);
    } else if (check == "white") {
        QCOMPARE(out.pixel(3, 3), 0xffffffffu);
    } else {
        QCOMPARE(out, runOnce(photo, sameAs));
    }
}

void TestTonemapWorker::catalogue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("metaType");
    QTest::newRow("reinhard05 brightness") << "reinhard05" << 7 << "brightness" << QVariant(2.4) << int(QMetaType::Double);
    QTest::newRow("reinhard02 phi is a float") << "reinhard02" << 10 << "phi" << QVariant(33.0f) << int(QMetaType::Float);
    QTest::newRow("reinhard02 num is an int") << "reinhard02" << 10 << "num" << QVariant(30) << int(QMetaType::Int);
    QTest::newRow("reinhard02 low is an int") << "reinhard02" << 10 << "low" << QVariant(30) << int(QMetaType::Int);
    QTest::newRow("reinhard02 high is an int") << "reinhard02" << 10 << "high" << QVariant(30) << int(QMetaType::Int);
    QTest::newRow("reinhard02 protects skin") << "reinhard02" << 10 << "skintones" << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("fattal02 detail") << "fattal02" << 9 << "detail" << QVariant(3) << int(QMetaType::Int);
    QTest::newRow("durand sigmar") << "durand" << 7 << "sigmar" << QVariant(0.2) << int(QMetaType::Double);
    QTest::newRow("drago amount 50") << "drago" << 5 << "amount" << QVariant(50) << int(QMetaType::Int);
    QTest::newRow("drago skintones false") << "drago" << 5 << "skintones" << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("drago bluetones false") << "drago" << 5 << "bluetones" << QVariant(false) << int(QMetaType::Bool);
    QTest::newRow("drago gamma 0.7") << "drago" << 5 << "gamma" << QVariant(0.7) << int(QMetaType::Double);
    QTest::newRow("drago bias 0.85") << "drago" << 5 << "bias" << QVariant(0.85) << int(QMetaType::Double);
    QTest::newRow("drago type") << "drago" << 5 << "type" << QVariant(QString("drago")) << int(QMetaType::QString);
    QTest::newRow("ashikhmin eq") << "ashikhmin" << 7 << "eq" << QVariant(4) << int(QMetaType::Int);
    QTest::newRow("mantiuk06 amount 100") << "mantiuk06" << 8 << "amount" << QVariant(100) << int(QMetaType::Int);
    QTest::newRow("ferradans11 alpha is the float 5") << "ferradans11" << 6 << "alpha" << QVariant(5.0f) << int(QMetaType::Float);
    QTest::newRow("pattanaik00 brod") << "pattanaik00" << 9 << "brod" << QVariant(0.3) << int(QMetaType::Double);
    QTest::newRow("mai gamma") << "mai" << 4 << "gamma" << QVariant(0.55) << int(QMetaType::Double);
    QTest::newRow("laplacian preserve_color") << "laplacian" << 7 << "preserve_color" << QVariant(true) << int(QMetaType::Bool);
    QTest::newRow("laplacian iteration") << "laplacian" << 7 << "iteration" << QVariant(15) << int(QMetaType::Int);
}

void TestTonemapWorker::catalogue()
{
    QFETCH(QString, type);
    QFETCH(int, rows);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(int, metaType);
    const QVariantList list = tonemapParameterList(type);
    QCOMPARE(list.size(), rows);
    // QMap returns its keys sorted, so the expected names stand in alphabetical order. An extra or
    // missing key in a row fails the comparison.
    for (const QVariant& row : list)
        QCOMPARE(row.toMap().keys(), (QStringList{"def", "dispname", "name", "range", "related", "type"}));
    const QVariantMap defaults = tonemapDefaultParameters(type);
    // The defaults hold one entry per row plus "type" itself: drago has 5 rows and gives 6
    // entries.
    QCOMPARE(defaults.size(), rows + 1);
    QVERIFY(defaults.contains(key));
    // The type is compared on its own because QVariant converts numbers when comparing, so an int
    // 30 would also equal a double 30.0.
    QCOMPARE(defaults.value(key).userType(), metaType);
    QCOMPARE(defaults.value(key), value);
}

void TestTonemapWorker::unknownCatalogueType()
{
    // Lookup is exact and respects case, so "Drago" finds nothing. An unknown type still comes
    // back in the defaults as their only entry.
    for (const QString& type : {QString("mantiuk08"), QString(), QString("Drago")}) {
        QVERIFY(tonemapParameterList(type).isEmpty());
        QCOMPARE(tonemapDefaultParameters(type), (QVariantMap{{"type", type}}));
    }
    // Index 8 is the last of the nine pattanaik00 rows.
    const QVariantMap related = tonemapParameterList("pattanaik00").at(8).toMap();
    QCOMPARE(related.value("name").toString(), QString("brod"));
    QCOMPARE(related.value("related").toString(), QString("-local,-autolum"));
    QCOMPARE(related.value("range").toString(), QString("0.01, 1.0"));
}

void TestTonemapWorker::operatorMenu()
{
    QStringList keys, types;
    // The table carries no count; an entry with an empty key ends it, and leaving that entry out
    // would send this loop past the end.
    for (const TonemapOperatorMenuEntry* e = tonemapOperatorMenu(); e->key[0] != '\0'; ++e) {
        keys << e->key;
        types << e->type;
    }
    QCOMPARE(keys, (QStringList{"none", "reinhard", "reinhard02", "fattal", "durand", "drago", "ashikhmin",
                                "pattanaik", "mai", "laplacian"}));
    QCOMPARE(types.first(), QString());
    // These two operators have catalogue rows, as catalogue_data() shows, yet the menu doesn't
    // offer them.
    QVERIFY(!types.contains("mantiuk06"));
    QVERIFY(!types.contains("ferradans11"));
    QCOMPARE(types.at(1), QString("reinhard05"));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition. Without it the meta-object code is missing at link time.
QTEST_MAIN(TestTonemapWorker)
#include "tst_tonemapworker.moc"
