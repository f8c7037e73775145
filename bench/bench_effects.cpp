// The blurred drop shadow of a 3000-pixel object (silhouette, blur and cache store, rebuilt every
// run) beside the like work done with OpenCV: the same silhouette painted at the same reduced
// size as ours (the shadow of a large object is rendered at 1/D and scaled up when drawn), then
// cv::GaussianBlur at the same reduced radius into an image of the same size, both on one
// thread. Our blur approximates the Gaussian, so each prints a reference time, with the largest
// difference of the two shadows' coverage.
#include "editor/objects/EditorObjectItem.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

namespace {

constexpr int kSide = 3000;

class ShadowRect : public EditorObjectItem {
public:
    ShadowRect() { setKind(4); }
    void updateEffectGeometry() override { updateEffectGeometryFor(kSide, 0.0); }
    QString title() const override { return QString(); }
    QString titleText() const override { return QString(); }
    QImage titleImage(const QSize&) const override { return QImage(); }
    QRectF contentBounds(const QRectF& rect, int) const override { return rect.normalized(); }
    EditorObjectItem* clone() const override { return new ShadowRect; }
    void paintShadowNow(QPainter* painter) { paintOuterShadow(painter); }

protected:
    void paintShadowShape(QPainter* painter, const QRectF& rect) override
    {
        painter->setBrush(shadow().dropColor);
        painter->setPen(Qt::NoPen);
        painter->drawEllipse(rect);
    }
    void paintContent(QPainter*, const QRectF&, const QRectF&) override {}
    void saveProperties(QVariantMap&, int) const override {}
    void loadProperties(const QVariantMap&, int) override {}
};

void BM_Shadow(benchmark::State& state)
{
    ShadowRect item;
    item.setRect(QRectF(-kSide / 2.0, -kSide / 2.0, kSide, kSide));
    item.setShadowMode(EditorObjectVariables::DropShadow);
    item.setDropShadowRadius(25);
    item.updateEffectGeometry();
    // Our painting target: the shadow image is drawn into a small view, its cost is the rebuild.
    QImage view(64, 64, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&view);
        item.paintShadowNow(&p);
    }
    // The peer works at our scale: the same divisor, image size and reduced blur radius.
    const int divisor = std::max(1, item.shadow().renderDivisor(item.rect()));
    const QSize size = item.shadow().image.image.size();
    const double radius = 2.0 * item.shadow().dropRadiusEffective / divisor;
    const QRectF r = item.rect().normalized();
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    cv::Mat out;
    const auto paintSilhouette = [&] {
        silhouette.fill(Qt::transparent);
        QPainter p(&silhouette);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(1.0 / divisor, 1.0 / divisor);
        p.translate((size.width() * divisor - r.width()) / 2.0, (size.height() * divisor - r.height()) / 2.0);
        p.setBrush(Qt::black);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, r.width(), r.height()));
    };
    cv::setNumThreads(1);
    // Our blur stands in for a Gaussian with a few cheap passes, cv::GaussianBlur is the exact
    // one: the rims differ by tens of levels and the costs are those of different methods, so
    // both are plain times.
    BenchSupport::timeReference(state, "shadow", [&] {
        item.markDirty(EditorObjectVariables::ShadowImage);
        QPainter p(&view);
        item.paintShadowNow(&p);
        benchmark::DoNotOptimize(item.shadow().image.image.constBits());
    });
    BenchSupport::reference("cv_gaussian_shadow", BenchSupport::medianMs([&] {
                                paintSilhouette();
                                const cv::Mat in(silhouette.height(), silhouette.width(), CV_8UC4, silhouette.bits(),
                                                 size_t(silhouette.bytesPerLine()));
                                // Qt's blur radius is about two standard deviations.
                                cv::GaussianBlur(in, out, cv::Size(0, 0), radius / 2.0, radius / 2.0,
                                                 cv::BORDER_CONSTANT);
                                benchmark::DoNotOptimize(out.data);
                            }));
    const QImage& ours = item.shadow().image.image;
    // The coverage of both shadows (their alpha; ours carries the shadow colour besides): the
    // few box passes against the exact Gaussian part by tens of levels on the rims.
    const int worst = ours.size() == size && out.rows == size.height() && out.cols == size.width()
            ? BenchSupport::channelDifference(ours, [&](int y) { return out.ptr<uchar>(y); }, size.width(),
                                              size.height(), 3, 3)
            : 255;
    BenchSupport::checkOutput("shadow", worst, 48);
}

} // namespace

BENCHMARK(BM_Shadow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchSupport::preferOffscreen();
    return BenchSupport::runMain<QApplication>(argc, argv, [] {
        std::printf("object %dx%d, drop shadow rebuilt per run at the shadow's reduced size; one thread each\n", kSide,
                    kSide);
    });
}
