#pragma once
// Tiny TensorFlow Lite models for the neural-network benchmarks, written by
// scripts/gen_tiny_tflite.py into a scratch folder that serves as the external resource folder
// (no trained model is shipped).
#include "common/shell/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace BenchModels {

inline QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes the model under its resource name (":/res/..." without the colon) and points the
// external resource folder at the scratch folder; exits when the script fails, since every
// case of the run needs it.
inline QString write(const char* resourceName, const QStringList& arguments)
{
    const QString path = folder().path() + QLatin1Char('/') + QLatin1String(resourceName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess process;
    QStringList all{QStringLiteral(DMX_BENCH_MODEL_SCRIPT), arguments.first(), path};
    all << arguments.mid(1);
    process.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"), all);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "gen_tiny_tflite.py failed: %s\n", process.readAllStandardError().constData());
        std::exit(2);
    }
    setExternalResourcePath(folder().path());
    return path;
}

// Draws the art-style panel's styles (scripts/gen_artistic_styles.py, beside the model script)
// into the scratch folder at their resource place and returns that folder; exits on failure.
inline QString writeStyles()
{
    const QString out = folder().path() + QStringLiteral("/res/filter/artisticst");
    const QString script = QFileInfo(QStringLiteral(DMX_BENCH_MODEL_SCRIPT)).absolutePath() +
                           QStringLiteral("/gen_artistic_styles.py");
    QProcess process;
    process.start(QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                  {script, QStringLiteral("--out"), out});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "gen_artistic_styles.py failed: %s\n", process.readAllStandardError().constData());
        std::exit(2);
    }
    setExternalResourcePath(folder().path());
    return out;
}

} // namespace BenchModels
