#include "FuzzSupport.h"

#include "common/shell/SqliteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace Fuzz {

namespace {

QTemporaryDir* privateFolder = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Warnings about bad input are expected by the thousand; a fatal message still ends the run.
    if (type == QtFatalMsg) {
        fprintf(stderr, "fatal: %s\n", qPrintable(text));
        abort();
    }
}

} // namespace

void init()
{
    if (privateFolder)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Inputs are written as files thousands of times a second: memory-backed when there is one.
    // DMX_FUZZ_TMP lets a runner gather what killed processes leave behind.
    QString base = QString::fromLocal8Bit(qgetenv("DMX_FUZZ_TMP"));
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    privateFolder = new QTemporaryDir(base + QStringLiteral("/dmxfuzz.XXXXXX"));
    // The folder lives as long as the process; a replay or a libFuzzer run that ends by exit()
    // removes it (a killed one cannot, hence DMX_FUZZ_TMP).
    std::atexit([] {
        delete privateFolder;
        privateFolder = nullptr;
    });
    const QString root = privateFolder->path();
    for (const char* sub : {"home", "config", "data", "cache"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    QDir().mkpath(root + QStringLiteral("/in"));
    if (!getenv("DMX_FUZZ_VERBOSE"))
        qInstallMessageHandler(quietHandler);
    static int argc = 1;
    static char name[] = "dmxfuzz";
    static char* argv[] = {name, nullptr};
    // Widgets too: some readers apply what they read to the panel that shows it.
    new QApplication(argc, argv);
}

namespace {
bool replayDriver = false;
}

bool replaying()
{
    return replayDriver;
}

void setReplaying(bool on)
{
    replayDriver = on;
}

QString folder()
{
    return privateFolder->path() + QStringLiteral("/in");
}

QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = folder() + QLatin1Char('/') + name;
    writeFileAt(path, content);
    return path;
}

bool writeFileAt(const QString& path, const QByteArray& content)
{
    // Plain calls: a QFile's set-up and teardown cost more than writing a small input.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char* at = content.constData();
    qint64 left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        left -= n;
    }
    ::close(fd);
    return left == 0;
}

void removeStoreFiles(const QString& path)
{
    for (const QString& store : {path, SqliteStore::brokenPath(path)}) {
        const QByteArray name = QFile::encodeName(store);
        ::unlink(name.constData());
        for (const char* suffix : SqliteStore::JournalSuffixes)
            ::unlink((name + suffix).constData());
    }
}

} // namespace Fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::init();
    return 0;
}
