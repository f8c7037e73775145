#include "KernelTestSupport.h"

#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/FilterTonemappingEngine.h"
#include "editor/workers/MaiToneCurve.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <vector>

// The global tone-mapping operators (Reinhard 2002 and 2005, Pattanaik 2000, Mai) on small
// pictures, through the engine and through the tone-map worker with its colour table.
namespace {

class HostWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// An engine on a controller of three band threads.
struct EngineRun {
    FilterWorkerController controller{3};
    HostWorker host;
    std::unique_ptr<FilterTonemappingEngine> engine;

    EngineRun()
    {
        host.setController(&controller);
        engine.reset(new FilterTonemappingEngine(&host));
        engine->setProgressRange(0, 100);
    }
};

QImage flat(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Gray from black at the left to white at the right.
QImage grayRamp(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = x * 255 / (w - 1);
            image.setPixel(x, y, qRgba(v, v, v, 255));
        }
    return image;
}

QImage colourful(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 37) % 256, (y * 53 + 20) % 256, (x * y * 11 + 5) % 256, 255));
    return image;
}

using Operator = std::function<void(FilterTonemappingEngine&, const QImage&, QImage&)>;

Operator reinhard02(float gamma = 0.7f, float key = 0.9f, const QVariantMap& statistics = {})
{
    return [=](FilterTonemappingEngine& e, const QImage& in, QImage& out) {
        e.reinhard02(in, out, gamma, key, 33.0f, 30, 30, 30, false, statistics);
    };
}

Operator reinhard05(float gamma = 0.6f, float brightness = 2.4f, float chadapt = 0.1f, float liadapt = 0.9f,
                    const QVariantMap& statistics = {})
{
    return [=](FilterTonemappingEngine& e, const QImage& in, QImage& out) {
        e.reinhard05(in, out, gamma, brightness, chadapt, liadapt, statistics);
    };
}

Operator pattanaik(float gamma = 0.4f, bool local = false, float multiplier = 50.0f, float acon = 0.25f,
                   float brod = 0.3f, bool autolum = false)
{
    return [=](FilterTonemappingEngine& e, const QImage& in, QImage& out) {
        e.pattanaik(in, out, gamma, local, multiplier, acon, brod, autolum);
    };
}

Operator mai(float gamma = 0.55f)
{
    return [=](FilterTonemappingEngine& e, const QImage& in, QImage& out) { e.mai(in, out, gamma); };
}

// Runs the operator on `in`; the colour planes are handed back in `planes` when asked for.
QImage run(const Operator& op, const QImage& in, std::vector<float>* planes = nullptr)
{
    EngineRun r;
    QImage out = in.copy();
    op(*r.engine, in, out);
    if (planes) {
        planes->clear();
        for (const Array2D<float>* p : {&r.engine->red, &r.engine->green, &r.engine->blue})
            if (p->data)
                planes->insert(planes->end(), p->data, p->data + p->elements());
    }
    return out;
}

bool allFinite(const std::vector<float>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 255)
                return false;
    return true;
}

// The red value of row 0 never falls from left to right.
bool rising(const QImage& image, QString* where)
{
    for (int x = 1; x < image.width(); ++x)
        if (qRed(image.pixel(x, 0)) < qRed(image.pixel(x - 1, 0))) {
            *where = QStringLiteral("x %1: %2 after %3")
                         .arg(x)
                         .arg(qRed(image.pixel(x, 0)))
                         .arg(qRed(image.pixel(x - 1, 0)));
            return false;
        }
    return true;
}

int maxDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QVariantMap workerParameters(const QString& type)
{
    QVariantMap p{{"type", type}, {"skintones", false}, {"bluetones", false}};
    if (type == "reinhard02")
        p.insert({{"gamma", 0.7}, {"key", 0.9}, {"phi", 33.0}, {"num", 30}, {"low", 30}, {"high", 30},
                  {"usescale", false}});
    else if (type == "reinhard05")
        p.insert({{"gamma", 0.6}, {"brightness", 2.4}, {"chadapt", 0.1}, {"liadapt", 0.9}});
    else if (type == "pattanaik00")
        p.insert({{"gamma", 0.4}, {"multiplier", 50.0}, {"local", false}, {"autolum", false}, {"acon", 0.25},
                  {"brod", 0.3}});
    else
        p.insert("gamma", 0.55);
    return p;
}

QImage runWorker(const QImage& photo, const QVariantMap& parameters)
{
    FilterWorkerController controller(3);
    FilterTonemapWorker worker;
    worker.setController(&controller);
    return worker.process(photo, parameters, 0, 100);
}

} // namespace

Q_DECLARE_METATYPE(Operator)

class TestTonemapOperators : public QObject {
    Q_OBJECT

private slots:
    void flatPicture_data();
    void flatPicture();
    void grayRampRises_data();
    void grayRampRises();
    void limits_data();
    void limits();
    void workerMapsPhoto_data();
    void workerMapsPhoto();
    void photoDependence_data();
    void photoDependence();

    void reinhard02Statistics();
    void reinhard02UsesStatistics();
    void reinhard02IgnoresLocalSettings();
    void reinhard02WhiteMapsToOne();
    void reinhard05Statistics();
    void reinhard05NearlyFlatPhoto();
    void reinhard05KeepsBlack();
    void reinhard05UsesStatistics();
    void reinhard05BrightnessBrightens();
    void pattanaikPlan();
    void pattanaikLocalIgnoresAdaptation();
    void pattanaikBlackStaysBlack();
    void pattanaikWithoutBleaching();
    void pattanaikZeroAdaptation();
    void logAverageLuminance();
    void maiHistogram();
    void maiCurve();
};

void TestTonemapOperators::flatPicture_data()
{
    QTest::addColumn<Operator>("op");
    QTest::addColumn<QRgb>("colour");
    const struct {
        const char* name;
        Operator op;
    } ops[] = {{"reinhard02", reinhard02()}, {"reinhard05", reinhard05()}, {"pattanaik00", pattanaik()},
               {"pattanaik00 autolum", pattanaik(0.4f, false, 50.0f, 0.25f, 0.3f, true)}, {"mai", mai()}};
    for (const auto& o : ops)
        for (QRgb c : {qRgba(0, 0, 0, 255), qRgba(128, 128, 128, 255), qRgba(255, 255, 255, 255),
                       qRgba(200, 40, 90, 255)})
            QTest::addRow("%s on #%06x", o.name, c & 0xffffff) << o.op << c;
}

// A picture of one colour has no range to measure: the planes stay finite and in range, and every
// pixel comes out the same.
void TestTonemapOperators::flatPicture()
{
    QFETCH(Operator, op);
    QFETCH(QRgb, colour);
    std::vector<float> planes;
    const QImage out = run(op, flat(9, 7, colour), &planes);
    QCOMPARE(out.size(), QSize(9, 7));
    QVERIFY(allFinite(planes));
    QVERIFY(opaque(out));
    const QRgb first = out.pixel(0, 0);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            QCOMPARE(out.pixel(x, y), first);
    // Mai's curve of a one-colour picture steps from 0 to 1 inside its only bin, so that colour
    // maps to white; the other operators keep black.
    const bool mai = QByteArray(QTest::currentDataTag()).startsWith("mai");
    if (qRed(colour) == 0 && qGreen(colour) == 0 && qBlue(colour) == 0 && !mai)
        QCOMPARE(first, qRgba(0, 0, 0, 255));
}

void TestTonemapOperators::grayRampRises_data()
{
    QTest::addColumn<Operator>("op");
    QTest::newRow("reinhard02") << reinhard02();
    QTest::newRow("reinhard02 key 4") << reinhard02(1.0f, 4.0f);
    QTest::newRow("reinhard05") << reinhard05();
    QTest::newRow("reinhard05 local adaptation") << reinhard05(1.0f, 0.0f, 1.0f, 1.0f);
    QTest::newRow("pattanaik00") << pattanaik();
    QTest::newRow("pattanaik00 gamma 1, multiplier 1") << pattanaik(1.0f, false, 1.0f);
    QTest::newRow("pattanaik00 local") << pattanaik(0.4f, true);
    QTest::newRow("mai") << mai();
    QTest::newRow("mai gamma 1") << mai(1.0f);
}

// A tone curve keeps the order of the gray levels.
void TestTonemapOperators::grayRampRises()
{
    QFETCH(Operator, op);
    std::vector<float> planes;
    const QImage out = run(op, grayRamp(256, 3), &planes);
    QVERIFY(allFinite(planes));
    QString where;
    QVERIFY2(rising(out, &where), qPrintable(where));
    QVERIFY(qRed(out.pixel(255, 0)) > qRed(out.pixel(0, 0)));
    for (int x = 0; x < out.width(); ++x) {
        const QRgb p = out.pixel(x, 1);
        QCOMPARE(qGreen(p), qRed(p));
        QCOMPARE(qBlue(p), qRed(p));
    }
}

void TestTonemapOperators::limits_data()
{
    QTest::addColumn<Operator>("op");
    QTest::newRow("reinhard02 key 0") << reinhard02(0.7f, 0.0f);
    QTest::newRow("reinhard02 key 20") << reinhard02(0.7f, 20.0f);
    QTest::newRow("reinhard02 gamma 0") << reinhard02(0.0f);
    QTest::newRow("reinhard02 gamma 1") << reinhard02(1.0f);
    QTest::newRow("reinhard05 brightness -20") << reinhard05(0.6f, -20.0f);
    QTest::newRow("reinhard05 brightness 20") << reinhard05(0.6f, 20.0f);
    QTest::newRow("reinhard05 chadapt 0, liadapt 0") << reinhard05(0.6f, 2.4f, 0.0f, 0.0f);
    QTest::newRow("reinhard05 chadapt 1, liadapt 1") << reinhard05(0.6f, 2.4f, 1.0f, 1.0f);
    QTest::newRow("reinhard05 gamma 0") << reinhard05(0.0f);
    QTest::newRow("pattanaik00 multiplier 0") << pattanaik(0.4f, false, 0.0f);
    QTest::newRow("pattanaik00 multiplier 1000") << pattanaik(0.4f, false, 1000.0f);
    QTest::newRow("pattanaik00 acon, brod 0.01") << pattanaik(0.4f, false, 50.0f, 0.01f, 0.01f);
    QTest::newRow("pattanaik00 acon, brod 1") << pattanaik(0.4f, false, 50.0f, 1.0f, 1.0f);
    QTest::newRow("pattanaik00 acon, brod 0") << pattanaik(0.4f, false, 50.0f, 0.0f, 0.0f);
    QTest::newRow("pattanaik00 gamma 0") << pattanaik(0.0f);
    QTest::newRow("mai gamma 0.1") << mai(0.1f);
    QTest::newRow("mai gamma 0") << mai(0.0f);
}

// Settings at the ends of their sliders (and a missing gamma, read as 0) still give a picture.
void TestTonemapOperators::limits()
{
    QFETCH(Operator, op);
    for (const QImage& in : {colourful(17, 11), grayRamp(16, 2), flat(4, 4, qRgba(0, 0, 0, 255))}) {
        const QImage out = run(op, in);
        QCOMPARE(out.size(), in.size());
        QVERIFY(opaque(out));
    }
}

void TestTonemapOperators::workerMapsPhoto_data()
{
    QTest::addColumn<QString>("type");
    for (const char* type : {"reinhard02", "reinhard05", "pattanaik00", "mai"})
        QTest::newRow(type) << QString(type);
}

// Through the worker the operator maps the colour table, which is then applied to the photo: a
// gray ramp stays a rising gray ramp, and the picture is no longer the photo.
void TestTonemapOperators::workerMapsPhoto()
{
    QFETCH(QString, type);
    const QImage photo = grayRamp(64, 4);
    const QImage out = runWorker(photo, workerParameters(type));
    QCOMPARE(out.size(), photo.size());
    QVERIFY(out != photo);
    QVERIFY(opaque(out));
    QString where;
    QVERIFY2(rising(out, &where), qPrintable(where));
    const QImage colours = colourful(20, 12);
    QVERIFY(runWorker(colours, workerParameters(type)) != colours);
}

void TestTonemapOperators::photoDependence_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("dependsOnPhoto");
    QTest::newRow("reinhard02 measures the photo") << "reinhard02" << true;
    QTest::newRow("reinhard05 measures the photo") << "reinhard05" << true;
    QTest::newRow("pattanaik00 sees only the table") << "pattanaik00" << false;
    QTest::newRow("mai sees only the table") << "mai" << false;
}

// The same colour in a dark and in a bright photo: the operators with a statistics pass map it
// by the photo, the others by the colour table alone.
void TestTonemapOperators::photoDependence()
{
    QFETCH(QString, type);
    QFETCH(bool, dependsOnPhoto);
    const QRgb probe = qRgba(120, 90, 60, 255);
    QImage dark = flat(40, 30, qRgba(15, 12, 10, 255));
    QImage bright = flat(40, 30, qRgba(240, 235, 230, 255));
    dark.setPixel(0, 0, probe);
    bright.setPixel(0, 0, probe);
    const QRgb a = runWorker(dark, workerParameters(type)).pixel(0, 0);
    const QRgb b = runWorker(bright, workerParameters(type)).pixel(0, 0);
    if (dependsOnPhoto)
        QVERIFY(a != b);
    else
        QCOMPARE(a, b);
}

void TestTonemapOperators::reinhard02Statistics()
{
    {
        EngineRun r;
        const QVariantMap black = r.engine->reinhard02Statistics(flat(6, 5, qRgba(0, 0, 0, 255)), 0.9f);
        QVERIFY(std::abs(black.value("logavg").toFloat() - 0.00001f) < 1e-7f);
        QCOMPARE(black.value("maxval").toFloat(), 0.0f);
    }
    {
        EngineRun r;
        // Gray 255 gives luminance 1 within float rounding; the key scales it over the log average.
        const QVariantMap white = r.engine->reinhard02Statistics(flat(6, 5, qRgba(255, 255, 255, 255)), 0.5f);
        const float logavg = white.value("logavg").toFloat();
        QVERIFY(std::abs(logavg - 1.00001f) < 1e-4f);
        QVERIFY(std::abs(white.value("maxval").toFloat() - 0.5f / logavg) < 1e-4f);
    }
}

// With a statistics map the photo's figures are used, not those of the colour table.
void TestTonemapOperators::reinhard02UsesStatistics()
{
    const QImage table = grayRamp(32, 2);
    QVariantMap computed;
    {
        EngineRun r;
        computed = r.engine->reinhard02Statistics(table, 0.9f);
    }
    // The table's own figures give the same picture as no map at all (up to the rounding of the
    // two luminance steps).
    QVERIFY(maxDifference(run(reinhard02(0.7f, 0.9f, computed), table), run(reinhard02(), table)) <= 1);
    EngineRun dark;
    const QVariantMap photo = dark.engine->reinhard02Statistics(flat(8, 8, qRgba(20, 20, 20, 255)), 0.9f);
    const QImage mapped = run(reinhard02(0.7f, 0.9f, photo), table);
    QVERIFY(mapped != run(reinhard02(), table));
    // A dark photo's low log average lifts the table.
    QVERIFY(qRed(mapped.pixel(16, 0)) > qRed(run(reinhard02(), table).pixel(16, 0)));
}

void TestTonemapOperators::reinhard02IgnoresLocalSettings()
{
    const QImage in = colourful(15, 9);
    EngineRun a, b;
    QImage outA = in.copy(), outB = in.copy();
    a.engine->reinhard02(in, outA, 0.7f, 0.9f, 33.0f, 30, 30, 30, false, {});
    b.engine->reinhard02(in, outB, 0.7f, 0.9f, 1.0f, 2, 90, 5, true, {});
    QCOMPARE(outA, outB);
}

// A pixel whose scaled luminance equals the white point maps to 1.
void TestTonemapOperators::reinhard02WhiteMapsToOne()
{
    const QImage ramp = grayRamp(32, 1);
    const QImage out = run(reinhard02(1.0f, 2.0f), ramp);
    QCOMPARE(qRed(out.pixel(31, 0)), 255);
}

void TestTonemapOperators::reinhard05Statistics()
{
    // The smallest gray is 0, so ln min is -inf: key 0 and contrast 0.3.
    EngineRun r;
    const QVariantMap s = r.engine->reinhard05Statistics(grayRamp(16, 2), 1.0f, 0.0f);
    for (const char* k : {"cav0", "cav1", "cav2"})
        QVERIFY(std::abs(s.value(k).toFloat() - 0.5f) < 0.01f);
    const QVariantMap prop = s.value("prop").toMap();
    QCOMPARE(prop.size(), 7);
    QCOMPARE(prop.value("imageKey").toFloat(), 0.0f);
    QVERIFY(std::abs(prop.value("imageContrast").toFloat() - 0.3f) < 1e-6f);
    QCOMPARE(prop.value("imageBrightness").toFloat(), 1.0f);
    QVERIFY(std::abs(prop.value("max").toFloat()) < 1e-5f);
    QVERIFY(std::isinf(prop.value("min").toFloat()));
    QVERIFY(std::abs(prop.value("average").toFloat() - 0.5f) < 0.01f);

    // A flat photo has no key (0 / 0): it is taken as 0.
    EngineRun f;
    const QVariantMap flatStats = f.engine->reinhard05Statistics(flat(5, 5, qRgba(90, 90, 90, 255)), 0.6f, 2.4f);
    QCOMPARE(flatStats.value("prop").toMap().value("imageKey").toFloat(), 0.0f);
    QVERIFY(std::abs(flatStats.value("prop").toMap().value("imageBrightness").toFloat() - std::exp(-2.4f)) < 1e-6f);
}

// A photo nearly all at its brightest gray has a log average (with its small offset) just above
// the log of its maximum: the key would be slightly negative, the contrast power NaN and the
// picture black. The key is held at 0 instead.
void TestTonemapOperators::reinhard05NearlyFlatPhoto()
{
    QImage photo = flat(200, 150, qRgba(200, 200, 200, 255));
    photo.setPixel(7, 7, qRgba(100, 100, 100, 255));
    EngineRun r;
    const QVariantMap s = r.engine->reinhard05Statistics(photo, 0.6f, 2.4f);
    const QVariantMap prop = s.value("prop").toMap();
    QCOMPARE(prop.value("imageKey").toFloat(), 0.0f);
    QVERIFY(std::abs(prop.value("imageContrast").toFloat() - 0.3f) < 1e-6f);
    const QImage out = runWorker(photo, workerParameters("reinhard05"));
    QVERIFY(qRed(out.pixel(0, 0)) > 0);
    QVERIFY(qRed(out.pixel(0, 0)) > qRed(out.pixel(7, 7)));
}

void TestTonemapOperators::reinhard05KeepsBlack()
{
    QImage in = colourful(10, 6);
    in.setPixel(3, 2, qRgba(0, 0, 0, 255));
    in.setPixel(4, 2, qRgba(0, 180, 40, 255));
    EngineRun r;
    QImage out = in.copy();
    r.engine->reinhard05(in, out, 1.0f, 2.4f, 0.1f, 0.9f, {});
    QCOMPARE(out.pixel(3, 2), qRgba(0, 0, 0, 255));
    QCOMPARE(qRed(out.pixel(4, 2)), 0);
}

void TestTonemapOperators::reinhard05UsesStatistics()
{
    const QImage table = grayRamp(32, 2);
    EngineRun bright;
    const QVariantMap a = bright.engine->reinhard05Statistics(colourful(12, 12), 0.6f, 2.4f);
    EngineRun dark;
    const QVariantMap b = dark.engine->reinhard05Statistics(flat(6, 6, qRgba(30, 10, 10, 255)), 0.6f, 2.4f);
    const QImage outA = run(reinhard05(0.6f, 2.4f, 0.1f, 0.9f, a), table);
    const QImage outB = run(reinhard05(0.6f, 2.4f, 0.1f, 0.9f, b), table);
    QVERIFY(outA != outB);
    // The map's brightness stands for the parameter.
    QCOMPARE(run(reinhard05(0.6f, -7.0f, 0.1f, 0.9f, a), table), outA);
    // With a map the result is stretched to the full range.
    int lo = 255, hi = 0;
    for (int x = 0; x < table.width(); ++x) {
        lo = std::min(lo, qRed(outA.pixel(x, 0)));
        hi = std::max(hi, qRed(outA.pixel(x, 0)));
    }
    QCOMPARE(lo, 0);
    QVERIFY(hi >= 250);
}

void TestTonemapOperators::reinhard05BrightnessBrightens()
{
    const QImage in = grayRamp(32, 1);
    const QImage dim = run(reinhard05(1.0f, 0.0f), in);
    const QImage bright = run(reinhard05(1.0f, 3.0f), in);
    for (int x = 1; x < in.width(); ++x)
        QVERIFY(qRed(bright.pixel(x, 0)) >= qRed(dim.pixel(x, 0)));
    QVERIFY(qRed(bright.pixel(16, 0)) > qRed(dim.pixel(16, 0)));
}

void TestTonemapOperators::pattanaikPlan()
{
    const QImage in = colourful(8, 8);
    {
        EngineRun r;
        QImage out = in.copy();
        r.engine->pattanaik(in, out, 0.4f, false, 1.0f, 0.25f, 0.3f, false);
        QVERIFY(!r.engine->plan.ranges().contains("multiply"));
        QVERIFY(r.engine->plan.ranges().contains("tonemap"));
    }
    {
        EngineRun r;
        QImage out = in.copy();
        r.engine->pattanaik(in, out, 0.4f, false, 2.0f, 0.25f, 0.3f, false);
        QVERIFY(r.engine->plan.ranges().contains("multiply"));
    }
}

// In local mode the adaptation stays at 60 whatever acon, brod and autolum say.
void TestTonemapOperators::pattanaikLocalIgnoresAdaptation()
{
    const QImage in = colourful(12, 9);
    const QImage a = run(pattanaik(0.4f, true, 50.0f, 0.25f, 0.3f, false), in);
    QCOMPARE(run(pattanaik(0.4f, true, 50.0f, 0.9f, 0.01f, false), in), a);
    QCOMPARE(run(pattanaik(0.4f, true, 50.0f, 0.9f, 0.01f, true), in), a);
    QVERIFY(run(pattanaik(0.4f, false, 50.0f, 0.9f, 0.01f, false), in) != a);
    // autolum measures the picture itself, so acon and brod do not matter.
    QCOMPARE(run(pattanaik(0.4f, false, 50.0f, 0.9f, 0.01f, true), in),
             run(pattanaik(0.4f, false, 50.0f, 0.1f, 0.5f, true), in));
}

void TestTonemapOperators::pattanaikBlackStaysBlack()
{
    QImage in = colourful(6, 6);
    in.setPixel(2, 2, qRgba(0, 0, 0, 255));
    std::vector<float> planes;
    const QImage out = run(pattanaik(), in, &planes);
    QCOMPARE(out.pixel(2, 2), qRgba(0, 0, 0, 255));
    QVERIFY(allFinite(planes));
}

// Without bleaching both response ends are 0 and the response mapping is infinite: the planes
// still come out finite.
void TestTonemapOperators::pattanaikWithoutBleaching()
{
    EngineRun r;
    r.engine->prepareChannels(colourful(7, 5), 0.5f);
    FilterTonemappingEngine::PattanaikAdaptation adaptation;
    adaptation.coneBleaching = 0.0f;
    adaptation.rodBleaching = 0.0f;
    r.engine->pattanaikTonemap(r.engine->red, r.engine->green, r.engine->blue, r.engine->gray, adaptation, false);
    for (const Array2D<float>* p : {&r.engine->red, &r.engine->green, &r.engine->blue})
        for (quint64 i = 0; i < p->elements(); ++i)
            QVERIFY(std::isfinite(p->data[i]) && p->data[i] >= 0.0f);
}

// An adaptation luminance of 0 would make the sensitivities 0 / 0: the picture stays finite and
// keeps its shades instead of turning black.
void TestTonemapOperators::pattanaikZeroAdaptation()
{
    std::vector<float> planes;
    const QImage out = run(pattanaik(0.4f, false, 50.0f, 0.0f, 0.0f), grayRamp(32, 1), &planes);
    QVERIFY(allFinite(planes));
    QVERIFY(qRed(out.pixel(31, 0)) > qRed(out.pixel(0, 0)));
}

void TestTonemapOperators::logAverageLuminance()
{
    Array2D<float> plane(4, 3);
    std::fill_n(plane.data, plane.elements(), 0.5f);
    QVERIFY(std::abs(FilterTonemappingEngine::logAverageLuminance(plane) - 0.5f) < 1e-5f);
    std::fill_n(plane.data, plane.elements(), 0.0f);
    QVERIFY(std::abs(FilterTonemappingEngine::logAverageLuminance(plane)) < 1e-6f);
    // Half at 0.01, half at 1: the geometric mean of the offset values.
    for (quint64 i = 0; i < plane.elements(); ++i)
        plane.data[i] = i % 2 ? 1.0f : 0.01f;
    const double expected = std::sqrt((0.01 + 0.0001) * (1.0 + 0.0001)) - 0.0001;
    QVERIFY(std::abs(FilterTonemappingEngine::logAverageLuminance(plane) - expected) < 1e-5);
}

void TestTonemapOperators::maiHistogram()
{
    MaiLogHistogram h;
    QCOMPARE(h.binCount, 150);
    // -6 is bin 0, -5.95 still bin 0, -4 bin 20 (or 19 by float rounding), 8.99 bin 149; 9 and
    // values below -7 have no bin; NaN is skipped.
    const float values[] = {-6.0f, -5.95f, -4.0f, -4.0f, 8.99f, 9.0f, -7.5f, NAN, 12.0f};
    h.compute(values, sizeof(values) / sizeof(values[0]));
    int total = 0;
    for (int c : h.counts)
        total += c;
    QCOMPARE(total, 5);
    QCOMPARE(h.counts[0], 2);
    QCOMPARE(h.counts[149], 1);
    QCOMPARE(h.counts[19] + h.counts[20], 2);
    QCOMPARE(h.probabilities[0], 0.4);
    QCOMPARE(h.probabilities[149], 0.2);
    // Nothing counted: every probability stays 0.
    h.compute(values + 5, 4);
    for (double p : h.probabilities)
        QCOMPARE(p, 0.0);
}

void TestTonemapOperators::maiCurve()
{
    MaiLogHistogram h;
    std::vector<float> values;
    for (int i = 0; i < 300; ++i)
        values.push_back(-3.0f + float(i % 30) * 0.1f);
    h.compute(values.data(), values.size());
    const MaiToneCurve curve(h);
    QCOMPARE(curve.y.size(), size_t(150));
    QCOMPARE(curve.y[0], 0.0);
    for (size_t k = 1; k < curve.y.size(); ++k)
        QVERIFY(curve.y[k] >= curve.y[k - 1]);
    QVERIFY(curve.y[149] <= 1.0 + 1e-9 && curve.y[149] > 0.9);
    // Flat below and above the bins, linear between samples.
    QCOMPARE(curve.value(-10.0), curve.y[0]);
    QCOMPARE(curve.value(20.0), curve.y[149]);
    const double mid = curve.value(-6.0 + 35.5 * 0.1);
    QVERIFY(std::abs(mid - (curve.y[35] + curve.y[36]) / 2) < 1e-9);
    // An empty histogram gives a flat curve at 0.
    const MaiToneCurve none{MaiLogHistogram()};
    QCOMPARE(none.value(0.0), 0.0);
}

QTEST_GUILESS_MAIN(TestTonemapOperators)
#include "tst_tonemapoperators.moc"
