// A pieces frame template (SVG) rendered around a 6000 x 4000 photo beside librsvg drawing the
// same SVG at the frame picture's size into a cairo surface in memory (no program started, no
// PNG encoded). Ours also lays the corners and edges out on the frame canvas, which the peer does
// not; both are single-threaded. The top-left corner, drawn by both at the same scale, is compared.
// glib's headers come before Qt's, whose keyword macros they would otherwise meet.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "BenchSupport.h"

#include "editor/scene/decoration/EditorFrameEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
// The two rasterisers antialias the ornaments' rims differently (tens of levels on rim pixels).
constexpr int kCornerBound = 48;

QByteArray frameSvg()
{
    // A carved band with ornaments and a gradient, about as busy as a shipped frame.
    QByteArray body;
    body += "<defs><linearGradient id='g' x1='0' y1='0' x2='1' y2='1'>"
            "<stop offset='0' stop-color='#7a4e28'/><stop offset='1' stop-color='#3a2410'/></linearGradient></defs>";
    body += "<path fill='url(#g)' fill-rule='evenodd' d='M0 0H480V360H0Z M40 40V320H440V40Z'/>";
    for (int i = 0; i < 24; ++i) {
        body += QByteArray("<circle cx='") + QByteArray::number(20 + i * 19) + "' cy='20' r='6' fill='#e0c080'/>";
        body += QByteArray("<circle cx='") + QByteArray::number(20 + i * 19) + "' cy='340' r='6' fill='#e0c080'/>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg' width='480' height='360' viewBox='0 0 480 360'>" + body +
           "</svg>";
}

// The largest channel difference over the top-left corner, which both draw at the same
// scale from the same place of the SVG (a grid every third pixel).
int cornerDifference(const QImage& ours, const QImage& peer, int side)
{
    int worst = 0;
    for (int y = 0; y < side && y < ours.height() && y < peer.height(); y += 3)
        for (int x = 0; x < side && x < ours.width() && x < peer.width(); x += 3) {
            const uchar* a = ours.constScanLine(y) + 4 * x;
            const uchar* b = peer.constScanLine(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
        }
    return worst;
}

void BM_FrameVsRsvg(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString frt = dir.filePath(QStringLiteral("bench.frt"));
    QFile t(frt);
    t.open(QIODevice::WriteOnly);
    t.write("corner = 40 40 40 40\nmargin = 40 40 40 40\n");
    t.close();
    const QByteArray svg = frameSvg();
    QFile s(dir.filePath(QStringLiteral("bench.svg")));
    s.open(QIODevice::WriteOnly);
    s.write(svg);
    s.close();

    const QRectF target(0, 0, kWidth, kHeight);
    // The picture size the engine renders the SVG at: the template scaled to the photo.
    const double r = double(kHeight) / 720;
    const int pw = qRound(480 * r), ph = qRound(360 * r);
    bool peerFailed = false;
    QImage ours;
    // librsvg as its library users call it: the document parsed from memory and drawn into a
    // cairo image surface of the picture size (premultiplied ARGB, as ours), no file written.
    QImage peer(pw, ph, QImage::Format_ARGB32_Premultiplied);
    BenchSupport::compare(
        state, "frame_render",
        [&] {
            QVariantMap parameters;
            ours = EditorFrameEngine::instance()->render(frt, target, true, &parameters);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            GError* error = nullptr;
            RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.constData()),
                                                           gsize(svg.size()), &error);
            if (!handle) {
                peerFailed = true;
                g_clear_error(&error);
                return;
            }
            peer.fill(Qt::transparent);
            cairo_surface_t* surface = cairo_image_surface_create_for_data(peer.bits(), CAIRO_FORMAT_ARGB32, pw, ph,
                                                                           int(peer.bytesPerLine()));
            cairo_t* cr = cairo_create(surface);
            const RsvgRectangle viewport{0, 0, double(pw), double(ph)};
            if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
                peerFailed = true;
            g_clear_error(&error);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            cairo_surface_destroy(surface);
            g_object_unref(handle);
            benchmark::DoNotOptimize(peer.constBits());
        });
    if (peerFailed)
        state.SkipWithError("librsvg could not draw the frame");
    BenchSupport::checkOutput("frame_render_corner", cornerDifference(ours, peer, int(40 * r)), kCornerBound);
    state.counters["frame_w"] = ours.width();
    state.counters["frame_h"] = ours.height();
}

} // namespace

BENCHMARK(BM_FrameVsRsvg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    std::printf("frame around %dx%d, 1 thread for both\n", kWidth, kHeight);
    BenchSupport::finish();
    benchmark::Shutdown();
    return BenchSupport::exitCode();
}
