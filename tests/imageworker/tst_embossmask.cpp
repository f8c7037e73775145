// The emboss mask kernels: pixels near an outline take the highlight or shadow colour by the
// side the light falls on, faded over the emboss length; marked pixels are filled from their
// neighbours; the same pixels on any number of bands.
#include "common/pickers/Lut.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QPainterPath>
#include <QtTest>

namespace {

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

} // namespace

class TstEmbossMask : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void colouredByTheNearestEdge()
    {
        QPainterPath square;
        square.addRect(10, 10, 20, 20);
        const QList<QPainterPath> paths{square};
        const QList<QRectF> bounds{square.boundingRect()};
        const QList<QList<bool>> orients{{true}};
        const Lut curve; // identity
        QImage reference;
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage src(40, 40, QImage::Format_ARGB32_Premultiplied);
            src.fill(0xff010101u);
            src.setPixel(12, 12, 0); // not covered: left alone
            QImage mask(40, 40, QImage::Format_Alpha8);
            mask.fill(0);
            ThreadUtil::runImageKernel("EmbossMask",
                                       {{"src", ptr(&src)}, {"mask", ptr(&mask)}, {"width", 40}, {"length", 5.0},
                                        {"angle", 0.0}, {"highlightColor", 0xffffffffu}, {"shadowColor", 0xff000000u},
                                        {"paths", ptr(&paths)}, {"bounds", ptr(&bounds)}, {"orients", ptr(&orients)},
                                        {"curve", ptr(&curve)}},
                                       40);
            // 1.5 pixels from the left edge, the light from the right (0°): highlight at
            // (5 - 1.5) / 5 of full strength, 179 of 255.
            QCOMPARE(src.pixel(11, 20), qRgba(179, 179, 179, 179));
            // 1.5 from the right edge: shadow.
            QCOMPARE(src.pixel(28, 20), qRgba(0, 0, 0, 179));
            // Beyond the emboss length, inside and far outside: nothing.
            QCOMPARE(src.pixel(20, 20), 0u);
            QCOMPARE(src.pixel(2, 2), 0u);
            QCOMPARE(src.pixel(12, 12), 0u);
            QCOMPARE(int(mask.constScanLine(20)[11]), 0);
            if (threads == 1)
                reference = src;
            else
                QCOMPARE(src, reference);
        }
    }

    // Nearest to the end of a curve, outside every path: no colour, the pixel is marked for the fill.
    void pastACurvesEndIsMarked()
    {
        QPainterPath arc(QPointF(10, 10));
        arc.cubicTo(15, 5, 25, 5, 30, 10);
        const QList<QPainterPath> paths{arc};
        const QList<QRectF> bounds{QRectF(0, 0, 40, 40)};
        const QList<QList<bool>> orients{{false}};
        const Lut curve;
        QImage src(40, 40, QImage::Format_ARGB32_Premultiplied);
        src.fill(0xff010101u);
        QImage mask(40, 40, QImage::Format_Alpha8);
        mask.fill(0);
        ThreadUtil::runImageKernel("EmbossMask",
                                   {{"src", ptr(&src)}, {"mask", ptr(&mask)}, {"width", 40}, {"length", 5.0},
                                    {"angle", 0.0}, {"highlightColor", 0xffffffffu}, {"shadowColor", 0xff000000u},
                                    {"paths", ptr(&paths)}, {"bounds", ptr(&bounds)}, {"orients", ptr(&orients)},
                                    {"curve", ptr(&curve)}},
                                   40);
        QCOMPARE(src.pixel(35, 12), 0u);
        QCOMPARE(int(mask.constScanLine(12)[35]), 255);
        // Beside the curve's middle it is coloured, not marked.
        QCOMPARE(int(mask.constScanLine(8)[20]), 0);
        QVERIFY(src.pixel(20, 8) != 0u);
    }

    void fillTakesTheNeighboursRootMeanSquare()
    {
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage dst(4, 3, QImage::Format_ARGB32_Premultiplied);
            dst.fill(0);
            QImage mask(4, 3, QImage::Format_Alpha8);
            mask.fill(0);
            // (1, 1) marked, with two unmarked neighbours 0x30 and 0x40 in every channel.
            dst.setPixel(0, 0, 0x30303030u);
            dst.setPixel(2, 2, 0x40404040u);
            mask.scanLine(1)[1] = 255;
            // (3, 0) marked: its only coloured neighbour is marked too, so it stays.
            mask.scanLine(0)[3] = 255;
            mask.scanLine(1)[3] = 255;
            dst.setPixel(3, 1, 0x50505050u);
            ThreadUtil::runImageKernel("EmbossMaskFill",
                                       {{"mask", ptr(&mask)}, {"dst", ptr(&dst)}, {"width", 4}, {"height", 3}}, 3);
            // sqrt((48² + 64²) / 2) = 56.57: 57.
            QCOMPARE(dst.pixel(1, 1), 0x39393939u);
            QCOMPARE(dst.pixel(3, 0), 0u);
        }
    }
};

QTEST_GUILESS_MAIN(TstEmbossMask)
#include "tst_embossmask.moc"
