// A pieces frame template (SVG) rendered around a 6000 x 4000 photo beside librsvg drawing the
// same SVG at the frame picture's size into a cairo surface in memory (no program started, no
// PNG encoded), then cairo laying the same corners and tiled edges out on a frame canvas of the
// same size, as ours does; both are single-threaded. The canvases are compared on a sparse grid,
// the top-left corner closely.
// glib's headers come before Qt's, whose keyword macros they would otherwise meet.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "BenchSupport.h"

#include "editor/scene/decoration/EditorFrameEngine.h"
#include "editor/scene/decoration/FrameTemplate.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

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
    const QRect corner = QRect(0, 0, side, side) & ours.rect() & peer.rect();
    return BenchSupport::gridDifference(ours, [&](int y) { return peer.constScanLine(y); }, corner, 3, 3);
}

// The piece rectangle source of the picture drawn at dest on the canvas (cairo, filtered as
// Qt's smooth transform where the sizes differ).
void placePiece(cairo_t* cr, cairo_surface_t* picture, const QRectF& source, const QRectF& dest)
{
    if (source.isEmpty() || dest.isEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, dest.x(), dest.y(), dest.width(), dest.height());
    cairo_clip(cr);
    cairo_translate(cr, dest.x(), dest.y());
    cairo_scale(cr, dest.width() / source.width(), dest.height() / source.height());
    cairo_set_source_surface(cr, picture, -source.x(), -source.y());
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
}

// Copies of an edge piece along its side up to limit, the last one cut (the tiled resize).
void tileEdge(cairo_t* cr, cairo_surface_t* picture, const QRectF& source, const QPointF& moved, bool horizontal,
              double growth, double limit)
{
    if (source.isEmpty())
        return;
    const double w = horizontal ? source.width() : source.height();
    const QRectF dest(source.topLeft() + moved, source.size());
    double pos = horizontal ? dest.left() : dest.top();
    for (int i = 0, n = int(std::ceil(growth / w + 1)); i < n && pos < limit; ++i) {
        const double length = std::min(w, limit - pos);
        QRectF src = source, d = dest;
        if (horizontal) {
            src.setWidth(length);
            d.moveLeft(pos);
            d.setWidth(length);
        } else {
            src.setHeight(length);
            d.moveTop(pos);
            d.setHeight(length);
        }
        placePiece(cr, picture, src, d);
        pos += w;
    }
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
    // The template's layout, as the engine computes it: the picture's size, its pieces and how
    // far the canvas grows past the template's crop.
    const FrameTemplate frame = EditorFrameEngine::instance()->frameTemplate(frt);
    if (!frame.valid || frame.type != FrameTemplate::Pieces || frame.resize != FrameTemplate::Tile) {
        state.SkipWithError("the frame template is not a tiled pieces frame");
        return;
    }
    const double r = double(qMin(target.width(), target.height())) / frame.referenceSize;
    const auto scaledRounded = [r](const QRect& q) {
        return QRect(qRound(q.left() * r), qRound(q.top() * r), qRound(q.width() * r), qRound(q.height() * r));
    };
    const QRect f = scaledRounded(frame.imageRect);
    const QRect c = scaledRounded(frame.cropRect);
    const auto pieces = layoutFramePieces(f.width(), f.height(), frame.pieces, float(r));
    const double dw = target.width() - c.width(), dh = target.height() - c.height();
    const int pw = f.width(), ph = f.height();
    const int cw = qRound(f.width() + dw), ch = qRound(f.height() + dh);
    bool peerFailed = false;
    QImage ours;
    // librsvg as its library users call it: the document parsed from memory and drawn into a
    // cairo image surface of the picture size (premultiplied ARGB, as ours), no file written;
    // then the pieces painted from it onto the canvas.
    QImage picture(pw, ph, QImage::Format_ARGB32_Premultiplied);
    QImage peer(cw, ch, QImage::Format_ARGB32_Premultiplied);
    // The engine keeps the last frame picture while its files and size stay; the peer draws its
    // picture on every call, so each of our calls first gives the SVG a new file time.
    QFile touched(s.fileName());
    touched.open(QIODevice::ReadWrite);
    const QDateTime since = QDateTime::currentDateTimeUtc().addDays(-1);
    int touches = 0;
    BenchSupport::compare(
        state, "frame_render",
        [&] {
            touched.setFileTime(since.addSecs(++touches), QFileDevice::FileModificationTime);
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
            picture.fill(Qt::transparent);
            cairo_surface_t* surface = cairo_image_surface_create_for_data(picture.bits(), CAIRO_FORMAT_ARGB32, pw, ph,
                                                                           int(picture.bytesPerLine()));
            cairo_t* cr = cairo_create(surface);
            const RsvgRectangle viewport{0, 0, double(pw), double(ph)};
            if (!rsvg_handle_render_document(handle, cr, &viewport, &error))
                peerFailed = true;
            g_clear_error(&error);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
            g_object_unref(handle);

            peer.fill(Qt::transparent);
            cairo_surface_t* canvas = cairo_image_surface_create_for_data(peer.bits(), CAIRO_FORMAT_ARGB32, cw, ch,
                                                                          int(peer.bytesPerLine()));
            cr = cairo_create(canvas);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            const std::pair<int, QPointF> corners[4] = {{FrameTemplate::UpLeft, QPointF(0, 0)},
                                                        {FrameTemplate::UpRight, QPointF(dw, 0)},
                                                        {FrameTemplate::BtLeft, QPointF(0, dh)},
                                                        {FrameTemplate::BtRight, QPointF(dw, dh)}};
            for (const auto& [piece, by] : corners)
                placePiece(cr, surface, pieces[size_t(piece)], pieces[size_t(piece)].translated(by));
            tileEdge(cr, surface, pieces[FrameTemplate::UpMid], QPointF(0, 0), true, dw,
                     pieces[FrameTemplate::UpRight].left() + dw);
            tileEdge(cr, surface, pieces[FrameTemplate::BtMid], QPointF(0, dh), true, dw,
                     pieces[FrameTemplate::BtRight].left() + dw);
            tileEdge(cr, surface, pieces[FrameTemplate::CtLeft], QPointF(0, 0), false, dh,
                     pieces[FrameTemplate::BtLeft].top() + dh);
            tileEdge(cr, surface, pieces[FrameTemplate::CtRight], QPointF(dw, 0), false, dh,
                     pieces[FrameTemplate::BtRight].top() + dh);
            cairo_destroy(cr);
            cairo_surface_flush(canvas);
            cairo_surface_destroy(canvas);
            cairo_surface_destroy(surface);
            benchmark::DoNotOptimize(peer.constBits());
        });
    if (peerFailed)
        state.SkipWithError("librsvg could not draw the frame");
    BenchSupport::checkOutput("frame_render_corner", cornerDifference(ours, peer, int(40 * r)), kCornerBound);
    // The whole canvas, corners and edges, on a sparse grid.
    const int worst = ours.size() == peer.size()
            ? BenchSupport::worstDifference(ours, [&](int y) { return peer.constScanLine(y); }, cw, ch, 1 << 20)
            : 255;
    BenchSupport::checkOutput("frame_render", worst, kCornerBound);
    // What our time is made of: the frame picture drawn from the SVG alone, the rest is the layout.
    BenchSupport::reference("frame_render_picture", BenchSupport::medianMs([&] {
        const QImage drawn = frame.renderImage(pw, ph);
        benchmark::DoNotOptimize(drawn.constBits());
    }));
    // A frame drawn again at the same size (a setting changed), its picture kept.
    BenchSupport::reference("frame_render_again", BenchSupport::medianMs([&] {
        QVariantMap parameters;
        ours = EditorFrameEngine::instance()->render(frt, target, true, &parameters);
        benchmark::DoNotOptimize(ours.constBits());
    }));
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
