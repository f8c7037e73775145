/*
 * Draws the shade inside an elliptic light and recolours flare pictures, a band of rows at a time.
 * kernelLightbeam writes black pixels whose alpha is the darkness and fills a side mask with the
 * strength of the light; kernelLightbeamMask reads a mask of that kind to fade what the
 * destination already holds. Both return before touching a pixel when the band or the mask cannot
 * be used. The flare kernel needs no mask and works from source to destination.
 */
#include "editor/kernels/LightKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/BeamFalloff.h"

#include <QEasingCurve>
#include <QImage>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::alpha;
using KernelRows::argb;
using KernelRows::argbLimited;
using KernelRows::blue;
using KernelRows::green;
using KernelRows::maskRow;
using KernelRows::red;
using KernelRows::truncByte;

double distance(double x, double y, const QPointF& p)
{
    return std::sqrt((x - p.x()) * (x - p.x()) + (y - p.y()) * (y - p.y()));
}

} // namespace

void kernelLightbeam(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    QImage* mask = KernelRows::sideMask(band, "mask", req);
    if (!mask)
        return;
    // La is the darkness at the rim and Li the darkness in the core, both as fractions of full
    // alpha: ambient 20 and diffuse 50 give 0.8 and 0.4.
    const double La = (100 - band.value(QStringLiteral("ambient")).toInt()) / 100.0;
    const double Li = (1.0 - band.value(QStringLiteral("diffuse")).toInt() * 0.01) * La;
    // A pad of 0 to 100 becomes a share of 0.08 to 1, so the inner ellipse shrinks from 0.92 of
    // the outer one to nothing.
    const double p = band.value(QStringLiteral("pad")).toInt() * 0.0092 + 0.08;
    const QVariantMap ellipse = band.value(QStringLiteral("ellipseParam")).toMap();
    const QPointF center = ellipse.value(QStringLiteral("center")).toPointF();
    const QPointF f1 = ellipse.value(QStringLiteral("f1")).toPointF();
    const QPointF f2 = ellipse.value(QStringLiteral("f2")).toPointF();
    const double a = ellipse.value(QStringLiteral("a")).toReal();
    const double b = ellipse.value(QStringLiteral("b")).toReal();
    const double angle = ellipse.value(QStringLiteral("angle")).toReal();
    const double padLength = ellipse.value(QStringLiteral("padlength")).toReal();
    const double s = 1.0 - p, sa = std::abs(s);
    // The inner ellipse's far end lies padlength inside the outer ellipse's end.
    const double c = a - padLength - sa * a;
    const QEasingCurve edge(QEasingCurve::InOutQuad);
    QTransform frame;
    frame.rotateRadians(-angle);
    const int w = KernelRows::rowWidth(req);
    // A flat ellipse holds no pixel; its axes would only divide by zero.
    const bool beam = a > 0.0 && b > 0.0;
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        if (!beam)
            return;
        uchar* m = maskRow(mask, y);
        for (int x = 0; x < w; ++x) {
            // Inside the ellipse the distances to the two foci add up to less than 2a. Pixels on
            // or past the rim are skipped, so both picture and mask keep what they held there.
            if (!(2.0 * a > distance(x, y, f1) + distance(x, y, f2)))
                continue;
            qreal qx, qy;
            frame.map(qreal(x - center.x()), qreal(y - center.y()), &qx, &qy);
            double t = 0.0, level = Li;
            // Within the inner ellipse, s times the size and shifted by c along the axis, t stays
            // 0: the level is Li and the mask 255. Beyond it the eased t moves the level towards
            // La, while the mask follows t without easing.
            if (p > 0.0 && qy * qy / (b * b) + (qx - c) * (qx - c) / (a * a) >= s * s) {
                t = beamFalloff(QPointF(qx, qy), a, b, c, sa);
                level = edge.valueForProgress(t) * (La - Li) + Li;
            }
            // Levels outside 0..1 (ambient or diffuse beyond their percent) stay inside the byte.
            out[x] = quint32(truncByte(level * 255.0)) << 24;
            m[x] = uchar(truncByte((1.0 - t) * 255.0));
        }
    });
}

void kernelLightbeamMask(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    QImage* mask = KernelRows::sideMask(band, "mask", req);
    if (!mask)
        return;
    const int w = KernelRows::rowWidth(req);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        const uchar* m = maskRow(mask, y);
        for (int x = 0; x < w; ++x) {
            const quint32 d = out[x];
            // Squaring makes the fade steeper: a mask of 128 keeps about a quarter, so alpha 200
            // becomes 50. A mask of 255 keeps alpha whole and 0 removes it.
            const double k = m[x] / 255.0;
            const int level = int(alpha(d) * (k * k));
            out[x] = argbLimited(level, red(d), green(d), blue(d));
        }
    });
}

void kernelLensflarePrepare(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::rowBand(req, band, &start, &end))
        return;
    const qint64 addHue = band.value(QStringLiteral("addhue")).toInt();
    const qint64 addSat = band.value(QStringLiteral("addsat")).toInt();
    const qint64 addLight = band.value(QStringLiteral("addlight")).toInt();
    const int brightness = band.value(QStringLiteral("brightness")).toInt();
    const bool reflect = band.value(QStringLiteral("reflect")).toBool();
    const bool tint = band.value(QStringLiteral("tint")).toBool();
    const quint32 tintColor = band.value(QStringLiteral("tintColor")).toUInt();
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = KernelRows::rowWidth(req);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * req->srcWidth;
        quint32* out = dst + qsizetype(y) * req->dstWidth;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            // A pixel with no red, green or blue is skipped whatever its alpha, and the
            // destination keeps what it held there.
            if ((p & 0xffffffu) == 0)
                continue;
            int h, s, v;
            ColorUtil::rgbToHsv(red(p), green(p), blue(p), &h, &s, &v);
            // Sums in 64 bits; a hue past a turn is the same hue, a negative one grey.
            const qint64 hue = h + addHue;
            const int hueArg = hue < 0 ? -1 : int(hue % 360);
            const int sat = int(std::clamp<qint64>(s + addSat, 0, 255));
            double value = double(addLight + v);
            // The added light comes before the scaling: v 100 with addlight 20 and brightness -50
            // gives 60. With reflect set the scaling is left out.
            if (!reflect)
                value = std::trunc((brightness + 100.0) * value / 100.0);
            const int lit = int(std::clamp(value, 0.0, 255.0));
            int r, g, b;
            ColorUtil::hsvToRgb(hueArg, sat, lit, &r, &g, &b);
            const int a = alpha(p);
            const quint32 recoloured = argb(a, std::min(r, 255), std::min(g, 255), std::min(b, 255));
            if (!tint) {
                out[x] = recoloured;
                continue;
            }
            // The tint is blended with a grey of the pixel's new value, so it follows the light
            // and dark of the flare, and the result is then blended at 50 with the recoloured
            // pixel.
            const quint32 k = ColorUtil::blendPixel(argb(a, lit, lit, lit), tintColor, ColorUtil::Color, 100);
            out[x] = ColorUtil::blendPixel(recoloured, k, ColorUtil::Normal, 50);
        }
    }
}
