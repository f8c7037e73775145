// The editor's project save of large photos (EditorSaverWorker::saveProject, the checked writer),
// each case in a child process of its own: the photo, its three edits (the history the save
// writes), the composed picture and an image object when there is one, all photo-like and made
// before the save as the editor holds them. Prints each save's time, what the pictures held
// before it and the save's peak (the process's high-water mark, reset when the save starts).
// Work no peer does: times and peaks only. Memory-hungry: run under flock /tmp/heavy.lock.
#include "BenchSupport.h"

#include "editor/document/EditorSaverWorker.h"
#include "image/Image.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

struct Case {
    const char* name;
    QSize photo;
    QSize object; // empty: no object
    // The pictures carry the document's resolution, as a decoded photo's do; otherwise the
    // document states one the pictures do not (a resolution set in the editor).
    bool ownResolution;
};

const Case Cases[] = {
    {"61 MP photo, three edits", QSize(9600, 6400), QSize(), false},
    {"200 MP photo, three edits, 102 MP object", QSize(17320, 11547), QSize(12368, 8246), false},
    {"61 MP photo at its own resolution, three edits", QSize(9600, 6400), QSize(), true},
};

// A field of /proc/self/status, in MB.
double statusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// An edit of the photo: the same picture a little brighter, a picture of its own.
QImage edited(const QImage& photo, int step)
{
    QImage out = photo.copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = (row[x] & 0xff000000u) | ((row[x] + 0x00040404u * quint32(step)) & 0x00ffffffu);
    }
    return out;
}

int runCase(int index, const QString& folder)
{
    const Case& c = Cases[index];
    QImage photo = BenchSupport::photoPicture(c.photo.width(), c.photo.height(), 11);
    if (c.ownResolution) {
        photo.setDotsPerMeterX(11811); // 300 dpi
        photo.setDotsPerMeterY(11811);
    }
    QList<QImage> history{photo};
    for (int step = 1; step <= 3; ++step)
        history << edited(photo, step);
    EditorSaveContent content;
    content.edited = IMG::Image(history.last());
    content.edited.setDpi(300, 300);
    if (!c.object.isEmpty()) {
        content.objects << QVariantMap{{QStringLiteral("type"), QStringLiteral("image")},
                                       {QStringLiteral("image"),
                                        BenchSupport::photoPicture(c.object.width(), c.object.height(), 5)}};
        content.composed = edited(history.last(), 1);
    }
    const double held = statusMb("VmRSS:");
    // Resets the high-water mark to what is held now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 3;
    clear.close();
    const QString path = folder + QStringLiteral("/save.dmxprj");
    EditorSaverWorker worker;
    bool ok = false;
    QString error;
    QObject::connect(&worker, &EditorSaverWorker::finished, [&](QString, bool success, QString why) {
        ok = success;
        error = why;
    });
    QElapsedTimer timer;
    timer.start();
    worker.saveProject(content, history, path);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double peak = statusMb("VmHWM:");
    std::printf("%.2f %.0f %.0f %.0f %d %s\n", seconds, held, peak, QFileInfo(path).size() / 1e6, ok ? 1 : 0,
                qPrintable(error));
    return ok ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0)
        return runCase(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    int failures = 0;
    for (int i = 0; i < int(sizeof Cases / sizeof Cases[0]); ++i) {
        QTemporaryDir dir;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), QString::number(i), dir.path()});
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || f.size() < 5) {
            std::printf("project save %s: failed (exit %d) %s\n", Cases[i].name, child.exitCode(),
                        f.mid(5).join(' ').constData());
            ++failures;
            continue;
        }
        std::printf("project save %s: %s s, pictures held before %s MB, save peak %s MB (%s MB more), file %s MB\n",
                    Cases[i].name, f[0].constData(), f[1].constData(), f[2].constData(),
                    QByteArray::number(f[2].toDouble() - f[1].toDouble(), 'f', 0).constData(), f[3].constData());
        std::printf("summary\tproject save %s\t%s s\t-\t-\n", Cases[i].name, f[0].constData());
        std::printf("summary\tproject save peak %s\t%s MB\t-\t-\n", Cases[i].name, f[2].constData());
    }
    return failures ? 1 : 0;
}
