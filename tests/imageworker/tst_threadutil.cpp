#include "imageworker/ImageKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QtTest>

namespace {

QVariant ptr(const QImage* image)
{
    return QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(image)));
}

// Every row different, so a row blended twice or skipped shows.
QImage rows(int w, int h, quint32 base)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const quint32 v = (base + quint32(y) * 7u) & 0xffu;
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | (v << 16) | (v << 8) | v;
    }
    return img;
}

QImage maskImage(int w, int h, int alpha)
{
    QImage mask(w, h, QImage::Format_ARGB32_Premultiplied);
    mask.fill(quint32(alpha) << 24);
    return mask;
}

} // namespace

class TestThreadUtil : public QObject {
    Q_OBJECT

private slots:
    void registry();
    void everyRowOnce_data();
    void everyRowOnce();
    void unusableParametersWriteNothing_data();
    void unusableParametersWriteNothing();
};

void TestThreadUtil::registry()
{
    QVERIFY(imageKernel("MaskBlend"));
    QVERIFY(!imageKernel("maskblend"));
    QVERIFY(!imageKernel("NoSuchKernel"));
    QVERIFY(ThreadUtil::imageWorkerThreadCount() >= 1);
    QVERIFY(ThreadUtil::imageWorkerThreadCount() <= 16);
    // Unknown kernels and empty ranges return at once.
    ThreadUtil::runImageKernel("NoSuchKernel", {}, 10);
    ThreadUtil::runImageKernel("MaskBlend", {}, 0);
}

void TestThreadUtil::everyRowOnce_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("one row") << 1;
    QTest::newRow("fewer rows than threads") << 3;
    QTest::newRow("many rows") << 517;
}

void TestThreadUtil::everyRowOnce()
{
    QFETCH(int, height);
    const QImage source = rows(5, height, 3);
    const QImage filtered = rows(5, height, 100);
    for (const int alpha : {0, 255}) {
        QImage out = maskImage(5, height, alpha);
        ThreadUtil::runImageKernel("MaskBlend",
                                   {{"width", 5}, {"height", height}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                                    {"filterImagePtr", ptr(&filtered)}},
                                   height);
        QCOMPARE(out, alpha == 0 ? source : filtered);
        // "inverted" swaps the two.
        out = maskImage(5, height, alpha);
        ThreadUtil::runImageKernel("MaskBlend",
                                   {{"width", 5}, {"height", height}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                                    {"filterImagePtr", ptr(&filtered)}, {"inverted", true}},
                                   height);
        QCOMPARE(out, alpha == 0 ? filtered : source);
    }
}

void TestThreadUtil::unusableParametersWriteNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("filtered missing") << "nofiltered";
    QTest::newRow("filtered as a number") << "number";
    QTest::newRow("filtered smaller") << "smaller";
    QTest::newRow("size larger than the pictures") << "size";
}

void TestThreadUtil::unusableParametersWriteNothing()
{
    QFETCH(QString, fault);
    const QImage source = rows(6, 9, 3);
    const QImage filtered = rows(6, 9, 100);
    const QImage small = rows(6, 4, 100);
    QImage out = maskImage(6, 9, 255);
    const QImage before = out.copy();
    QVariantMap p{{"width", 6}, {"height", 9}, {"src", ptr(&source)}, {"dst", ptr(&out)},
                  {"filterImagePtr", ptr(&filtered)}};
    if (fault == "nofiltered")
        p.remove("filterImagePtr");
    else if (fault == "number")
        p.insert("filterImagePtr", qulonglong(quintptr(&filtered)));
    else if (fault == "smaller")
        p.insert("filterImagePtr", ptr(&small));
    else
        p.insert("height", 90);
    ThreadUtil::runImageKernel("MaskBlend", p, p.value("height").toInt());
    QCOMPARE(out, before);
}

QTEST_MAIN(TestThreadUtil)
#include "tst_threadutil.moc"
