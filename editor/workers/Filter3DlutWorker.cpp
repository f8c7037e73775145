#include "editor/workers/Filter3DlutWorker.h"

#include "common/widgets/CoToastHolder.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Lut3D.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

Filter3DlutWorker::Filter3DlutWorker() = default;

QImage Filter3DlutWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo)
{
    const QString path = parameters.value(QStringLiteral("lutpath")).toString();
    if (parameters.value(QStringLiteral("hald")).toBool()) {
        // A stored scale outside the page's 1..8 (or no number) is kept to that range rather than
        // handing back no picture or one of gigabytes.
        const double scale = parameters.value(QStringLiteral("haldsize")).toDouble();
        return makeLutChart(std::isfinite(scale) ? int(std::clamp(scale, 1.0, 8.0)) : 1);
    }

    Lut3D lut;
    const auto found = parameters.constFind(QStringLiteral("lutimage"));
    bool read = false;
    if (found != parameters.constEnd()) {
        // A picture that is neither a chart nor a HALD is refused, not read as the identity.
        const QImage table = found.value().value<QImage>();
        if (isLutChart(table)) {
            lut.fromLutChart(table);
            read = true;
        } else if (isHaldImage(table)) {
            lut.fromHaldImage(table);
            read = true;
        }
    } else if (lut.load(path)) {
        // Table paths come from layers, macros and settings: Lut3D::load reads regular files only.
        const auto strength = parameters.constFind(QStringLiteral("strength"));
        if (strength != parameters.constEnd())
            lut.setStrength(strength.value().toFloat());
        read = true;
    }
    if (!read) {
        if ((!path.isEmpty() || found != parameters.constEnd()) && qGuiApp) {
            // At the centre of the active window, asked for on the thread that owns the windows.
            QMetaObject::invokeMethod(qGuiApp, []() {
                const QWindow* window = QGuiApplication::focusWindow();
                const QScreen* screen = QGuiApplication::primaryScreen();
                const QPoint center = window ? window->geometry().center()
                                             : (screen ? screen->geometry().center() : QPoint());
                CoToastHolder::postMessage(center, QCoreApplication::translate("", "load/failed"));
            });
        }
        return image.copy();
    }

    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut3D");
    request.setImages(source, result);
    runKernelRows(&request, {{"lut", QVariant::fromValue(static_cast<void*>(&lut))}}, true, progressFrom, progressTo);
    return result;
}
