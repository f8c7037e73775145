// The merge of a border decoration (round corners, a stroke band and a drop shadow of radius 50)
// into a 6000 x 4000 photo beside ImageMagick's convert adding a border and a drop shadow
// (-border, +clone -shadow 60x25+20+20 +swap -layers merge). Both sides read the same raw RGBA
// file and write a raw RGBA result; both run on one thread. The two pictures differ by design, so
// each prints a reference time; ours is checked against the photo, which its middle keeps.
#include "BenchSupport.h"

#include "common/pickers/CoBrush.h"
#include "editor/decor/EditorDecorationPanel.h"
#include "editor/scene/EditorImageItem.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QString g_input;
QString g_ours;
QString g_peer;
QString g_convert;
QImage g_merged;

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
    g_merged = merged;
}

// The second road, the photo itself: away from its rounded corners and stroke band the photo
// passes through the merge unchanged. Its place in the merge is found by its middle block,
// then the middle 80 % of the photo is compared there, pixel for pixel.
void checkMerge()
{
    const QImage photo = readRaw(g_input, kWidth, kHeight);
    const QImage merged = g_merged.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto same = [&](int ox, int oy, int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y) {
            const auto* a = reinterpret_cast<const quint32*>(merged.constScanLine(y + oy)) + ox;
            const auto* b = reinterpret_cast<const quint32*>(photo.constScanLine(y));
            for (int x = x0; x < x0 + w; ++x)
                if (a[x] != b[x])
                    return false;
        }
        return true;
    };
    int foundX = -1, foundY = -1;
    const int reach = std::min(merged.width() - kWidth, merged.height() - kHeight);
    for (int oy = 0; foundX < 0 && reach >= 0 && oy <= merged.height() - kHeight; ++oy)
        for (int ox = 0; ox <= merged.width() - kWidth; ++ox)
            if (same(ox, oy, kWidth / 2, kHeight / 2, 16, 16)) {
                foundX = ox;
                foundY = oy;
                break;
            }
    int worst = 255;
    if (foundX >= 0) {
        const auto placed = BenchSupport::rows<uchar>(
                [&](int y) { return merged.constScanLine(y + foundY) + 4 * foundX; }, 4);
        worst = BenchSupport::difference({BenchSupport::middle(kWidth, kHeight, 10), 1, 1, 4}, placed,
                                         BenchSupport::imageRows(photo))
                .levels();
    }
    std::printf("decoration_merge: %dx%d, the photo at %d,%d\n", merged.width(), merged.height(), foundX, foundY);
    BenchSupport::checkOutput("decoration_merge", worst, 0);
    // Margins of 60 on each side and a shadow beyond them: the merge is larger than the photo.
    BenchSupport::checkOutput("decoration_merge_size",
                              merged.width() >= kWidth + 120 && merged.height() >= kHeight + 120 ? 0 : 255, 0);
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
    checkMerge();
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
    return BenchSupport::exitCode();
}
