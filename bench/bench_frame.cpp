// A pieces frame template (SVG) rendered around a 6000 x 4000 photo beside librsvg's
// rsvg-convert drawing the same SVG at the frame picture's size. The peer runs as a program
// (argument list, no shell) and writes its PNG into a temporary folder; it is single-threaded,
// as the frame engine is.
#include "BenchSupport.h"

#include "editor/scene/decoration/EditorFrameEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QString rsvgPath()
{
    if (QFileInfo::exists(QStringLiteral("/usr/bin/rsvg-convert")))
        return QStringLiteral("/usr/bin/rsvg-convert");
    return QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
}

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

void BM_FrameVsRsvg(benchmark::State& state)
{
    const QString rsvg = rsvgPath();
    if (rsvg.isEmpty()) {
        state.SkipWithError("rsvg-convert (librsvg2-bin) is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString frt = dir.filePath(QStringLiteral("bench.frt"));
    QFile t(frt);
    t.open(QIODevice::WriteOnly);
    t.write("corner = 40 40 40 40\nmargin = 40 40 40 40\n");
    t.close();
    QFile s(dir.filePath(QStringLiteral("bench.svg")));
    s.open(QIODevice::WriteOnly);
    s.write(frameSvg());
    s.close();

    const QRectF target(0, 0, kWidth, kHeight);
    // The picture size the engine renders the SVG at: the template scaled to the photo.
    const double r = double(kHeight) / 720;
    const int pw = qRound(480 * r), ph = qRound(360 * r);
    const QStringList args{QStringLiteral("-w"), QString::number(pw), QStringLiteral("-h"), QString::number(ph),
                           QStringLiteral("-f"), QStringLiteral("png"), QStringLiteral("-o"),
                           dir.filePath(QStringLiteral("peer.png")), s.fileName()};
    bool peerFailed = false;
    QImage ours;
    BenchSupport::compare(
        state, "frame_render",
        [&] {
            QVariantMap parameters;
            ours = EditorFrameEngine::instance()->render(frt, target, true, &parameters);
            benchmark::DoNotOptimize(ours.constBits());
        },
        [&] {
            QProcess p;
            p.start(rsvg, args);
            if (!p.waitForFinished(120000) || p.exitCode() != 0)
                peerFailed = true;
        });
    if (peerFailed)
        state.SkipWithError("rsvg-convert failed");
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
    return 0;
}
