// What the editor's open of a picture at the decode limit costs: the loader decodes a 16384 x 16384
// file and hands it over in the editor's working format (premultiplied ARGB), as EditorWidget
// asks. Each file is written first, then opened in a child process of its own, so the peak
// resident memory it prints (VmHWM) is the open's alone:
//   editor open <kind>: <seconds> s, peak <MB> MB (the picture itself: <MB> MB)
// A picture that does not arrive, or arrives in another format or size, makes the run fail.
#include "image/DecodeLimits.h"
#include "image/Loader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Side = 16384;

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key(field);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// A smooth picture with a little texture, as a photo's large areas are: quick to code.
QImage texture(QImage::Format format)
{
    QImage picture(Side, Side, format);
    if (picture.isNull())
        return picture;
    for (int y = 0; y < Side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < Side; ++x) {
            const int grain = ((x * 7 + y * 13) & 15);
            row[x] = qRgba((x >> 6) + grain, (y >> 6) + grain, ((x + y) >> 7) + grain,
                           format == QImage::Format_ARGB32 ? 128 + ((x >> 8) & 127) : 255);
        }
    }
    return picture;
}

// The child: one open through the loader; prints "<ms> <peak kB> <format> <w> <h>".
int openOnce(const QString& path)
{
    IMG::Loader loader;
    QEventLoop loop;
    IMG::Image result;
    bool arrived = false;
    QObject::connect(&loader, &IMG::Loader::loaded, &loop, [&](const QString&, const IMG::Image& image, const QSize&) {
        result = image;
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    loader.load(path, QSize(), int(QImage::Format_ARGB32_Premultiplied), 0);
    loop.exec();
    const qint64 ms = clock.elapsed();
    if (!arrived)
        return 1;
    std::printf("%lld %ld %d %d %d\n", static_cast<long long>(ms), statusKb("VmHWM:"), int(result.image().format()),
                result.image().width(), result.image().height());
    return 0;
}

bool measure(const char* program, const char* kind, const QString& path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {QStringLiteral("--open"), path});
    if (!child.waitForFinished(900000) || child.exitCode() != 0) {
        std::printf("editor open %s: the picture did not arrive\n", kind);
        return false;
    }
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 5 || f[2].toInt() != int(QImage::Format_ARGB32_Premultiplied) || f[3].toInt() != Side
        || f[4].toInt() != Side) {
        std::printf("editor open %s: the picture arrived wrong\n", kind);
        return false;
    }
    const double pictureMb = double(Side) * Side * 4 / 1e6;
    const double peakMb = f[1].toDouble() * 1024.0 / 1e6;
    std::printf("editor open %s: %.2f s, peak %.0f MB (the picture itself: %.0f MB)\n", kind, f[0].toDouble() / 1000.0,
                peakMb, pictureMb);
    std::printf("summary\teditor open %s\t%.0f ms\t-\t-\n", kind, f[0].toDouble());
    std::printf("summary\teditor open %s peak\t%.0f MB\t-\t-\n", kind, peakMb);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0)
        return openOnce(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    bool ok = true;
    struct Case {
        const char* kind;
        const char* name;
        const char* format;
        QImage::Format pixels;
    };
    const Case cases[] = {{"16384 x 16384 JPEG", "open.jpg", "JPEG", QImage::Format_RGB32},
                          {"16384 x 16384 PNG with alpha", "open.png", "PNG", QImage::Format_ARGB32}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        {
            const QImage picture = texture(c.pixels);
            if (picture.isNull() || !picture.save(path, c.format, c.pixels == QImage::Format_RGB32 ? 90 : 80)) {
                std::printf("editor open %s: could not write the file\n", c.kind);
                ok = false;
                continue;
            }
        }
        ok = measure(argv[0], c.kind, path) && ok;
        QFile::remove(path);
    }
    return ok ? 0 : 1;
}
