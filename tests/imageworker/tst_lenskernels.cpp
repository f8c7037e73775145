// The Lanczos samplers and their table, and the four lens kernels against lensfun's own answers
// for a lens of a generated profile, on 1, 3 and 16 bands.
#include "LensTestProfile.h"

#include "imageworker/LanczosSampling.h"
#include "imageworker/ThreadUtil.h"

#include <lensfun.h>

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Width and height differ, so swapped dimensions show up. Thirty rows split evenly over 3 bands
// but not over 16, which covers uneven bands too.
constexpr int kW = 40;
constexpr int kH = 30;

// Kernels take their buffers as void pointers in a variant map. The variant neither owns the
// memory nor knows its size, so the buffer must outlive the kernel call. The cast drops const, and
// a kernel must not write through a pointer that came from constant data.
QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// The same seed gives the same samples on each run. The state wraps at 32 bits, and the upper half
// is used because the low bits of such a generator repeat after short periods.
std::vector<quint16> noise16(size_t n, quint32 seed)
{
    std::vector<quint16> v(n);
    for (auto& s : v) {
        seed = seed * 1664525u + 1013904223u;
        s = quint16(seed >> 16);
    }
    return v;
}

// Owns the lenses that lens() hands out, so a Database must live as long as the pointers taken
// from it are in use.
struct Database {
    lfDatabase db;
    Database()
    {
        const QByteArray xml = lensTestProfile();
        db.Load("test", xml.constData(), size_t(xml.size()));
    }
    const lfLens* lens(const char* model)
    {
        // FindLenses returns a null-terminated array, or null when nothing fits. The caller frees
        // the array alone, as the lenses in it still belong to the database, so the pointer is
        // read out first.
        const lfLens** found = db.FindLenses(nullptr, nullptr, model);
        const lfLens* lens = found ? found[0] : nullptr;
        lf_free(found);
        return lens;
    }
};

// A modifier at the lens's calibrated focal length and aperture, or null when lensfun would
// not do every correction asked for.
std::unique_ptr<lfModifier> modifierFor(const lfLens* lens, lfPixelFormat format, int flags)
{
    // A lens that was not found passes through as null, and the test's QVERIFY on the modifier
    // reports it.
    if (!lens)
        return nullptr;
    auto m = std::make_unique<lfModifier>(lens, 1.0f, kW, kH);
    // Initialize returns the corrections it really enabled. Comparing that with the request keeps
    // a test from running on a modifier that leaves out part of the work.
    const int done = m->Initialize(lens, format, lens->MinFocal, lens->MinAperture, 10.0f, 1.0f, LF_RECTILINEAR,
                                   flags, false);
    return done == flags ? std::move(m) : nullptr;
}

// Three 16-bit planes of kW x kH with rows padded to a stride.
struct Planes16 {
    // The stride counts bytes: (40 + 3) x 2 = 86, of which 80 hold samples. A kernel that took the
    // width for the row length would drift by three samples a row.
    static constexpr int kStride = (kW + 3) * 2;
    // The seed is fixed, so two fresh objects hold equal samples. The tests use one as the
    // untouched original of another.
    std::vector<quint16> data = noise16(size_t(kStride / 2) * kH * 3, 9);
    uchar* plane(int c) { return reinterpret_cast<uchar*>(data.data()) + size_t(c) * kStride * kH; }
    // The row offset is added in bytes before the cast to 16-bit samples. Channel 1, row 2, column
    // 3 lies at 2580 + 172 + 6 = 2758 bytes.
    quint16& at(int c, int y, int x) { return reinterpret_cast<quint16*>(plane(c) + y * kStride)[x]; }
    // The map points into this object's data and is valid only while the object lives. Interleaved
    // buffers, "src" and "dst", are added by the tests that need them.
    QVariantMap params(const lfModifier* mod)
    {
        return {{"red", ptr(plane(0))}, {"green", ptr(plane(1))}, {"blue", ptr(plane(2))}, {"stride", kStride},
                {"width", kW},          {"height", kH},           {"mod", ptr(mod)}};
    }
};

} // namespace

class TstLensKernels : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, also after a failed one, so a loop that stops at 3 or 16
    // threads does not pass its count on.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void table()
    {
        // Entry 512 is the centre and 256 entries make one pixel, hence the zeros at 256 and 768.
        // Entry 640 is half a pixel out: sinc(0.5) x sinc(0.25) = 0.6366 x 0.9003 = 0.5732, the
        // Lanczos window of two pixels.
        const float* t = lanczosTable();
        QCOMPARE(t[512], 1.0f);
        QVERIFY(qAbs(t[256]) < 1e-6f);
        QVERIFY(qAbs(t[768]) < 1e-6f);
        QVERIFY(qAbs(t[640] - 0.5731591f) < 1e-5f);
        QCOMPARE(t[384], t[640]);
    }

    void wholePixelsAndFlatPictures()
    {
        const std::vector<quint16> picture = noise16(size_t(kW) * kH * 3, 4);
        std::vector<uchar> bytes(picture.size());
        std::vector<quint32> argb(size_t(kW) * kH);
        for (size_t i = 0; i < picture.size(); ++i)
            bytes[i] = uchar(picture[i] >> 8);
        // Multiplying by 65537 repeats the 16-bit value in both halves of the pixel: 0x1234
        // becomes 0x12341234.
        for (size_t i = 0; i < argb.size(); ++i)
            argb[i] = quint32(picture[i]) * 65537u;
        // At whole positions the neighbours weigh nothing and the sample must come back exactly.
        // The limits keep one sample before and two after inside the picture: the last y is 27,
        // and 27 + 2 is row 29.
        for (int y = 1; y < kH - 2; ++y) {
            for (int x = 1; x < kW - 2; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const size_t k = (size_t(y) * kW + x) * 3 + c;
                    QCOMPARE(sampleLanczos16(picture.data(), kW, kH, 3, float(x), float(y), c), picture[k]);
                    QCOMPARE(sampleLanczos8(bytes.data(), kW, kH, 3, float(x), float(y), c), int(bytes[k]));
                }
                QCOMPARE(sampleLanczosArgb(argb.data(), kW, kH, float(x), float(y)), argb[size_t(y) * kW + x]);
            }
        }
        const std::vector<quint16> flat(size_t(kW) * kH * 3, 4000);
        // The four bytes differ, so a channel that landed in the wrong place would change the
        // value.
        const std::vector<quint32> flatArgb(size_t(kW) * kH, 0x80402010u);
        // On a flat picture the weights must add up to one at fractional positions and at the
        // borders. The values -3 and 41.5 lie outside the picture and still have to give its
        // colour.
        for (float y : {0.0f, 0.4f, 7.5f, 28.9f, 29.0f, -3.0f}) {
            for (float x : {0.0f, 0.25f, 13.7f, 38.3f, 39.0f, 41.5f}) {
                QCOMPARE(sampleLanczos16(flat.data(), kW, kH, 3, x, y, 1), quint16(4000));
                QCOMPARE(sampleLanczosArgb(flatArgb.data(), kW, kH, x, y), 0x80402010u);
            }
        }
    }

    void bordersMirror()
    {
        const std::vector<quint16> row = noise16(100 * 5, 8);
        const auto at = [&](float x) { return sampleLanczos16(row.data(), 100, 5, 1, x, 2.0f, 0); };
        // Close to the left edge a position reads like its reflection about column 1, 2 - 0.25 =
        // 1.75. On the right it is column 98 of 100: 196 - 98.3 = 97.7.
        QCOMPARE(at(0.25f), at(1.75f));
        QCOMPARE(at(98.3f), at(97.7f));
        QCOMPARE(at(98.0f), at(97.0f));
        // Overshooting lobes stay inside the sample range; far or broken positions read inside.
        std::vector<uchar> checker(size_t(16) * 16);
        for (int i = 0; i < 256; ++i)
            checker[size_t(i)] = ((i / 16 + i % 16) & 1) ? 255 : 0;
        // The hard steps between 0 and 255 drive the negative lobes past both ends of the range,
        // so the result needs clamping.
        for (float x : {0.5f, 3.3f, 7.7f, -1.0e6f, 1.0e9f, NAN, INFINITY}) {
            const int v = sampleLanczos8(checker.data(), 16, 16, 1, x, 4.5f, 0);
            QVERIFY(v >= 0 && v <= 255);
            // Here x serves as both coordinates, so the huge and non-finite values reach the row
            // position as well.
            QVERIFY(sampleLanczos16(row.data(), 100, 5, 1, x, x, 0) <= 65535);
        }
        // The picture is smaller than the filter's reach, so neighbours must fold back into these
        // four samples. None is above 40, which bounds the result.
        const quint16 tiny[4] = {10, 20, 30, 40};
        QVERIFY(sampleLanczos16(tiny, 2, 2, 1, 1.5f, 0.5f, 0) <= 40);
    }

    // Vignetting only: the planes and "dst" hold lensfun's corrected rows; the geometry kernel
    // has nothing to move and leaves the planes.
    void colourKernelFollowsLensfun()
    {
        Database db;
        const auto mod = modifierFor(db.lens("Genlens Wide 20mm f/1.6"), LF_PF_U16, LF_MODIFY_VIGNETTING);
        QVERIFY(mod);
        Planes16 original;
        std::vector<quint16> want(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y) {
            // The expected picture is interleaved without padding, unlike the planes, so its rows
            // are 40 x 3 samples apart.
            quint16* row = want.data() + size_t(y) * kW * 3;
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = original.at(c, y, x);
            // lensfun corrects the row in place. It needs the true y, since vignetting depends on
            // the distance from the picture's centre.
            mod->ApplyColorModification(row, 0.0f, float(y), kW, 1, LF_CR_3(RED, GREEN, BLUE), 0);
        }
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            // The kernel overwrites the planes, so each thread count starts from fresh ones.
            Planes16 planes;
            std::vector<quint16> dst(want.size(), 1);
            QVariantMap p = planes.params(mod.get());
            p["dst"] = ptr(dst.data());
            ThreadUtil::runImageKernel("LensfunImage16Color", p, kH);
            QVERIFY(dst == want);
            // Guards against a correction that does nothing: the corner sample must really have
            // changed.
            QVERIFY(planes.at(0, 0, 0) != original.at(0, 0, 0));
            p["src"] = ptr(dst.data());
            ThreadUtil::runImageKernel("LensfunImage16Geometry", p, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int c = 0; c < 3; ++c)
                        QCOMPARE(planes.at(c, y, x), want[(size_t(y) * kW + x) * 3 + c]);
        }
    }

    // Distortion and lateral colour: each channel sampled where lensfun says it came from.
    void geometryKernelSamplesWhereLensfunSays()
    {
        Database db;
        const auto mod = modifierFor(db.lens("Genlens Zoom 24-70mm f/2.8"), LF_PF_U16,
                                     LF_MODIFY_DISTORTION | LF_MODIFY_TCA);
        QVERIFY(mod);
        const std::vector<quint16> src = noise16(size_t(kW) * kH * 3, 21);
        // lensfun gives six floats per pixel, an x and y pair for each of red, green and blue.
        // Blue of pixel 2 is at 2 x 6 + 4 = 16 and 17.
        std::vector<float> coords(size_t(kW) * 6);
        std::vector<quint16> want(size_t(kW) * kH * 3);
        for (int y = 0; y < kH; ++y) {
            QVERIFY(mod->ApplySubpixelGeometryDistortion(0.0f, float(y), kW, 1, coords.data()));
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c)
                    want[(size_t(y) * kW + x) * 3 + c] = sampleLanczos16(
                            src.data(), kW, kH, 3, coords[size_t(x) * 6 + 2 * c], coords[size_t(x) * 6 + 2 * c + 1], c);
        }
        // If the distortion moved nothing, a kernel that merely copied its source would pass.
        QVERIFY(want != src);
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            // The planes start with noise from another seed than the source, so a sample the
            // kernel failed to write would show.
            Planes16 planes;
            QVariantMap p = planes.params(mod.get());
            p["src"] = ptr(src.data());
            ThreadUtil::runImageKernel("LensfunImage16Geometry", p, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    for (int c = 0; c < 3; ++c)
                        QCOMPARE(planes.at(c, y, x), want[(size_t(y) * kW + x) * 3 + c]);
        }
    }

    void floatKernelsFollowLensfun_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("components");
        QTest::newRow("one colour") << "LensfunOnecolor" << 1;
        QTest::newRow("three colours") << "LensfunThreecolor" << 3;
    }
    void floatKernelsFollowLensfun()
    {
        QFETCH(QString, kernel);
        QFETCH(int, components);
        Database db;
        const auto mod = modifierFor(db.lens("Genlens Wide 20mm f/1.6"), LF_PF_F32, LF_MODIFY_VIGNETTING);
        QVERIFY(mod);
        std::vector<float> original(size_t(kW) * kH * components);
        // The values run from 1000 to 5999, whole numbers that a float holds exactly. None is
        // zero, which a multiplying correction would leave unchanged.
        for (size_t i = 0; i < original.size(); ++i)
            original[i] = float(1000 + (i * 37) % 5000);
        std::vector<float> want = original;
        const int role = components == 1 ? LF_CR_1(INTENSITY) : LF_CR_3(RED, GREEN, BLUE);
        for (int y = 0; y < kH; ++y)
            mod->ApplyColorModification(want.data() + size_t(y) * kW * components, 0.0f, float(y), kW, 1, role, 0);
        QVERIFY(want != original);
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            // The float kernels work in place on "src", so each thread count gets its own copy of
            // the original.
            std::vector<float> rows = original;
            ThreadUtil::runImageKernel(kernel, {{"src", ptr(rows.data())}, {"width", kW}, {"height", kH},
                                                {"mod", ptr(mod.get())}},
                                       kH);
            // The comparison is exact: splitting the rows into bands must not change a single
            // value.
            QVERIFY(rows == want);
        }
    }
};

QTEST_GUILESS_MAIN(TstLensKernels)
#include "tst_lenskernels.moc"
