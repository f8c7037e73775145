#pragma once

// Tiny TensorFlow Lite models for the neural-network filters' tests, written by
// scripts/gen_tiny_tflite.py into a temporary folder that serves as the external resource folder.

#include "common/shell/Resources.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace TinyModels {

constexpr const char* StyleModel = "res/filter/tensorflow/arbitrary_style_transfer.tflite";
constexpr const char* SuperResolutionModel = "res/filter/tensorflow/edsr-16-x4.tflite";
constexpr const char* MattingModel = "res/filter/tensorflow/deep_image_matting.tflite";
constexpr const char* SegmentationModel = "res/filter/tensorflow/deeplabv3_257_mv_gpu.tflite";

// The system interpreter: python3-flatbuffers is a Debian package.
inline QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Writes a model ("style", "x4", "conv" or "unsupported" and their options) to path; the
// script's error text on failure, empty on success.
inline QString write(const QString& path, const QStringList& arguments)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QProcess process;
    QStringList all{TestSupport::sourceDir() + QStringLiteral("/scripts/gen_tiny_tflite.py")};
    all << arguments.first() << path << arguments.mid(1);
    process.start(python(), all);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("gen_tiny_tflite.py failed: ") + QString::fromLocal8Bit(process.readAllStandardError()) +
               process.errorString();
    return QString();
}

inline QByteArray bytes(const QString& dir, const QStringList& arguments, QString* error)
{
    const QString path = dir + QStringLiteral("/model.tflite");
    *error = write(path, arguments);
    QFile file(path);
    if (!error->isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A temporary external resource folder for one test; the setting is cleared when it goes.
class ResourceFolder {
public:
    ResourceFolder() { setExternalResourcePath(m_dir.path()); }
    ~ResourceFolder() { setExternalResourcePath(QString()); }
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const char* relative) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(relative); }
    // Writes a model under the resource name; empty on success, the error otherwise.
    QString model(const char* relative, const QStringList& arguments) const { return write(file(relative), arguments); }

private:
    QTemporaryDir m_dir;
};

} // namespace TinyModels
