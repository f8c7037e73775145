// A 3 x 3 collage of nine 24-megapixel JPEGs at 6000 x 6000, decode and JPEG encode included,
// beside ImageMagick's montage (-tile 3x3 -geometry 2000x2000+0+0) on the same files writing
// the same kind of file. Both sides run on one thread at a time: the collage's photos are decoded
// one after another on its loader thread while the calling thread waits, then painted and encoded
// there. Debian's ImageMagick policy (256 MiB memory, 1 GiB disk) cannot hold
// nine full 24-megapixel pictures, so montage gets the usual jpeg:size hint and decodes at a
// reduced DCT scale, which only favours it. Each prints a reference time: the cells are filled on
// our side and fitted on montage's, so the pictures differ.
#include "BenchSupport.h"

#include "common/shell/CoConfigStore.h"
#include "editor/project/ProjectWriter.h"
#include "image/project/ProjectImage.h"
#include "image/Image.h"
#include "image/encode/ImageEncoder.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateFile.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_dir;
QStringList g_photos;
QString g_montage;
CollageTemplate* g_grid = nullptr;

QByteArray gridText()
{
    QByteArray text = "size=300,300\n";
    for (int y = 0; y <= 3; ++y)
        for (int x = 0; x <= 3; ++x)
            text += QStringLiteral("node=%1,%2:\n").arg(x * 100).arg(y * 100).toUtf8();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int a = y * 4 + x;
            text += QStringLiteral("region=%1,%2,%3,%4\n").arg(a).arg(a + 1).arg(a + 5).arg(a + 4).toUtf8();
        }
    return text;
}

void collageOurs()
{
    CollageGraphicsItem item;
    item.setTemplate(g_grid, false);
    item.loadPhotoFiles(-1, g_photos);
    // The photos are decoded on the item's loader thread: paint what the page shows once they are in.
    item.waitForPhotos();
    QImage out(item.canvasSize(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(-item.boundingRect().topLeft());
        item.collageTemplate()->paint(&painter, false);
    }
    if (!IMG::writeImageFile(IMG::Image(out), g_dir + "/ours.jpg", QStringLiteral("jpeg"), 90))
        std::fprintf(stderr, "our collage was not written\n");
}

void collagePeer()
{
    // A plain process with an argument list: no shell between us and the tool.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    QStringList arguments = {QStringLiteral("-define"), QStringLiteral("jpeg:size=2000x2000"),
                             QStringLiteral("-tile"),   QStringLiteral("3x3"),
                             QStringLiteral("-geometry"), QStringLiteral("2000x2000+0+0")};
    arguments += g_photos;
    arguments += {QStringLiteral("-quality"), QStringLiteral("90"), g_dir + "/peer.jpg"};
    p.start(g_montage, arguments);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "montage failed: %s\n", p.readAllStandardError().constData());
}

// The mean of each channel over the 32 x 32 blocks whose top-left corners are (dx + x, dy + y).
auto blockMeans(const QImage& image, int dx, int dy)
{
    return BenchSupport::perPixel([&image, dx, dy](int x, int y) {
        const auto sum = BenchSupport::blockSums(image, dx + x, dy + y, 32);
        return std::array<int, 3>{int(sum[0] / 1024), int(sum[1] / 1024), int(sum[2] / 1024)};
    });
}

// The second road: each cell of our written collage beside its photo brought to fill the cell
// by QImage's smooth scaling and cut to the cell's square about its centre, compared by block
// means on a grid inside the cell (both went through JPEG; the photos' blue wraps every 40
// pixels, which the means smooth).
void checkCollage()
{
    const QImage ours = QImage(g_dir + "/ours.jpg").convertToFormat(QImage::Format_RGB32);
    if (ours.size() != QSize(6000, 6000)) {
        std::printf("collage_render: written %dx%d\n", ours.width(), ours.height());
        BenchSupport::checkOutput("collage_render", 255, 0);
        return;
    }
    int worst = 0;
    for (int cell = 0; cell < 9; ++cell) {
        const QImage photo = QImage(g_photos[cell]).convertToFormat(QImage::Format_RGB32);
        const QImage filled = photo.scaled(2000, 2000, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QImage square = filled.copy((filled.width() - 2000) / 2, (filled.height() - 2000) / 2, 2000, 2000);
        const int cx = (cell % 3) * 2000, cy = (cell / 3) * 2000;
        const QRect blocks(QPoint(100, 100), QPoint(1868, 1868));
        worst = std::max(worst, BenchSupport::difference({blocks, 300, 300, 3}, blockMeans(ours, cx, cy),
                                                         blockMeans(square, 0, 0))
                                        .levels());
    }
    BenchSupport::checkOutput("collage_render", worst, 3);
}

// Our cells are filled (the photo cropped to the square) where montage fits the photo inside its
// tile, and montage decodes at a reduced scale: not the same picture, so both are plain times.
void compareCollage(benchmark::State& state)
{
    BenchSupport::timeReference(state, "collage_render", collageOurs, 0, BenchSupport::kSlowRounds);
    BenchSupport::reference("im_montage_3x3", BenchSupport::medianMs(collagePeer, BenchSupport::kSlowRounds));
    checkCollage();
}

// A collage project of three camera photos written as the page writes it (the writer's picture
// entries in the zip container), beside the time the same pictures take to encode as PNG and to
// write: the goal is within two and a half times that.
void compareProjectSave(benchmark::State& state)
{
    QVariantList regions;
    for (int i = 0; i < 3; ++i)
        regions << QVariantMap{{QStringLiteral("image"), BenchSupport::photoPicture(6000, 4000, 31 + i)
                                                             .convertToFormat(QImage::Format_RGB32)}};
    const QVariantMap project{{QStringLiteral("template"), QVariantMap{{QStringLiteral("regionData"), regions}}}};
    const auto encodeAndWrite = [&regions] {
        QFile file(g_dir + "/plain.bin");
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (const QVariant& region : regions)
            file.write(IMG::imageToBytes(region.toMap().value(QStringLiteral("image")).value<QImage>(), false));
    };
    const double plain = BenchSupport::medianMs(encodeAndWrite, BenchSupport::kSlowRounds);
    BenchSupport::reference("png_encode_and_write_3_photos", plain);
    BenchSupport::timeReference(
        state, "collage_project_save",
        [&project] {
            ProjectWriter writer;
            writer.addJson(QStringLiteral("dmxcol.json"), project);
            QString error;
            if (!writer.writeFile(g_dir + "/collage.dmxcol", &error))
                std::printf("collage_project_save: %s\n", qPrintable(error));
        },
        2.5 * plain, BenchSupport::kSlowRounds);
    QFile::remove(g_dir + "/plain.bin");
    QFile::remove(g_dir + "/collage.dmxcol");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = dir.path();
    qputenv("HOME", g_dir.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (g_dir + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (g_dir + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (g_dir + "/cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // No spacing or margin: the nine photos tile the canvas as montage's tiles do.
    CoConfigStore::setValue(QStringLiteral("Collage/Width"), 6000);
    CoConfigStore::setValue(QStringLiteral("Collage/Height"), 6000);
    CoConfigStore::setValue(QStringLiteral("Collage/Spacing"), 0);
    CoConfigStore::setValue(QStringLiteral("Collage/Margin"), 0);
    const QString gridPath = g_dir + "/grid.cgt";
    {
        QFile f(gridPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(gridText()) < 0)
            return 1;
    }
    g_grid = new CollageTemplate;
    if (!readCollageTemplate(g_grid, gridPath)) {
        std::fprintf(stderr, "the grid template was not read\n");
        return 1;
    }
    for (int i = 0; i < 9; ++i) {
        const QImage photo = BenchSupport::photoPicture(6000, 4000, 11 + i).convertToFormat(QImage::Format_RGB32);
        const QString path = g_dir + QString("/p%1.jpg").arg(i);
        if (!photo.save(path, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write the test photos\n");
            return 1;
        }
        g_photos << path;
    }
    g_montage = QFile::exists("/usr/bin/montage-im6.q16") ? QStringLiteral("/usr/bin/montage-im6.q16")
                                                           : QStringLiteral("/usr/bin/montage");

    std::printf("nine 6000 x 4000 JPEGs into a 6000 x 6000 3 x 3 collage written as JPEG 90; one thread on "
                "each side (MAGICK_THREAD_LIMIT=1)\n");
    if (QFile::exists(g_montage))
        benchmark::RegisterBenchmark("collage_render", compareCollage)->Iterations(1)->UseManualTime()->Unit(
            benchmark::kMillisecond);
    else
        std::printf("ImageMagick's montage is not installed: collage_render skipped\n");
    benchmark::RegisterBenchmark("collage_project_save", compareProjectSave)->Iterations(1)->UseManualTime()->Unit(
        benchmark::kMillisecond);
    BenchSupport::start(&argc, argv);
    BenchSupport::finish();
    benchmark::Shutdown();
    delete g_grid;
    return BenchSupport::exitCode();
}
