// The merge of a border decoration (round corners, a stroke band and a drop shadow of radius 50)
// into a 6000 x 4000 photo beside ImageMagick's convert adding a border and a drop shadow
// (-border, +clone -shadow 60x25+20+20 +swap -layers merge). Both sides read the same raw RGBA
// file and write a raw RGBA result; both run on one thread. The two pictures differ by design, so
// each prints a reference time.
#include "BenchSupport.h"

#include "common/pickers/CoBrush.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/scene/EditorImageItem.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QString g_input;
QString g_ours;
QString g_peer;
QString g_convert;

QVariantMap decoration()
{
    const QVariantMap border{{"type", "margin,round,stroke,shadow"}, {"margins", "60,60,60,60"},
                             {"marginsUnit", "px"}, {"roundType", "rounded"}, {"roundAmount", 10},
                             {"roundCorners", "nw,ne,sw,se"}, {"strokeAmount", 4}, {"strokeColor", uint(0xffffffff)},
                             {"backgroundBrush", CoBrush(QColor(Qt::white), QString(), 0).toString()}, {"shadowEnabled", true},
                             {"shadowDistance", 28}, {"shadowDistanceUnit", "px"}, {"shadowAngle", 45},
                             {"shadowBlurRadius", 50}, {"shadowBlurRadiusUnit", "px"},
                             {"shadowColor", uint(0x99000000)}};
    return QVariantMap{{"decoration", QVariantMap{{"mode", "border"}, {"border", border}}}};
}

bool writeRaw(const QString& path, const QImage& image)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        f.write(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
    return true;
}

QImage readRaw(const QString& path, int width, int height)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        f.read(reinterpret_cast<char*>(image.scanLine(y)), width * 4);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void mergeOurs()
{
    auto* item = new EditorImageItem;
    item->setImage(readRaw(g_input, kWidth, kHeight));
    // The shadow is made at once, as the editor's merge does on its clone.
    item->setState(decoration(), true);
    QPointF offset;
    const QImage merged = EditorDecorationPanel::renderDecorated(item, &offset);
    if (merged.isNull() || !writeRaw(g_ours, merged))
        std::fprintf(stderr, "our merge failed\n");
}

void mergePeer()
{
    // A plain process with an argument list: no shell between us and the tool.
    const QStringList arguments{"-limit", "thread", "1", "-size", QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                                "-depth", "8", "RGBA:" + g_input, "-bordercolor", "white", "-border", "60",
                                "(", "+clone", "-background", "black", "-shadow", "60x25+20+20", ")",
                                "+swap", "-background", "none", "-layers", "merge", "+repage",
                                "-depth", "8", "RGBA:" + g_peer};
    QProcess p;
    p.start(g_convert, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "convert failed: %s\n", p.readAllStandardError().constData());
}

void BM_DecorationMerge(benchmark::State& state)
{
    if (g_convert.isEmpty()) {
        state.SkipWithError("convert is not installed");
        return;
    }
    // ImageMagick's border has no round corners or stroke band and its shadow is another blur: not
    // the same picture, so both are plain times.
    BenchSupport::timeReference(state, "decoration_merge", mergeOurs, 0, BenchSupport::kSlowRounds);
    // ImageMagick's one-thread shadow of this size takes most of a minute: one timed run, no
    // warm-up (its files are in the page cache from the runs above), only when asked for.
    if (qEnvironmentVariableIntValue("DMX_BENCH_SLOW_PEERS") != 0)
        BenchSupport::reference("im_border_shadow_merge", BenchSupport::milliseconds(mergePeer));
    else
        std::printf("im_border_shadow_merge: ImageMagick's shadow not timed (DMX_BENCH_SLOW_PEERS=1 times it)\n");
    state.counters["ours_bytes"] = double(QFile(g_ours).size());
    state.counters["peer_bytes"] = double(QFile(g_peer).size());
}

} // namespace

BENCHMARK(BM_DecorationMerge)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    BenchSupport::preferOffscreen();
    QApplication app(argc, argv);
    BenchSupport::start(&argc, argv);
    QTemporaryDir dir;
    g_input = dir.filePath("in.rgba");
    g_ours = dir.filePath("ours.rgba");
    g_peer = dir.filePath("peer.rgba");
    g_convert = BenchSupport::convertPath();
    if (!writeRaw(g_input, BenchSupport::photoPicture(kWidth, kHeight, 11)))
        return 1;
    std::printf("decoration merge of %dx%d (round corners, stroke band, shadow radius 50), 1 thread for both\n",
                kWidth, kHeight);
    BenchSupport::finish();
    benchmark::Shutdown();
    return 0;
}
