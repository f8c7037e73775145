#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>

namespace TestSupport {

QString testDataDir()
{
    const QString dir = qEnvironmentVariable("DMX_TESTDATA_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return QString();
    return QDir(dir).absolutePath();
}

QString testDataFile(const QString& relative)
{
    const QString dir = testDataDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + relative;
}

QString sourceDir()
{
    return qEnvironmentVariable("DMX_SOURCE_DIR");
}

QString buildDir()
{
    return qEnvironmentVariable("DMX_BUILD_DIR");
}

bool hasXvfb()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty();
}

QString screenshotPath(const QString& fileName, const QString& fallbackDir)
{
    const QString build = buildDir();
    const QString folder = build.isEmpty() ? fallbackDir : build + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile::remove(path);
    return path;
}

int distinctColours(const QImage& image, int step)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += step)
        for (int x = 0; x < image.width(); x += step)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

bool runUnderXvfb(const QString& screen, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                  QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 ") + screen,
                              QCoreApplication::applicationFilePath()}
                      + arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace TestSupport
