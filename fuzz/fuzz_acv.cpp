// Curve presets (".acv"): read from bytes or from a file, then written back, read again and
// turned into tables; what a preset reads as must survive its own writing.
#include "FuzzSupport.h"

#include "common/pickers/Curve.h"

#include <cstdlib>
#include <cstring>

namespace {

bool sameTables(const Lut& a, const Lut& b)
{
    return std::memcmp(a.red, b.red, 256) == 0 && std::memcmp(a.green, b.green, 256) == 0
        && std::memcmp(a.blue, b.blue, 256) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70 * 1024)
        return 0;
    // The first byte picks the road: its low bit reads through a file, as presets are opened.
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    Curve curve;
    bool loaded;
    if (mode & 1)
        loaded = curve.loadFile(Fuzz::writeFile(QStringLiteral("preset.acv"), bytes));
    else
        loaded = curve.loadAcv(bytes);
    if (curve.channelCount() != 4)
        abort();
    if (!loaded) {
        if (!curve.isDefault())
            abort();
        return 0;
    }
    const Lut lut = curve.toLut(1.0);
    (void)curve.toLut(double(mode) / 64.0);
    if (!curve.toLut(0.0).isIdentity())
        abort();
    // A written preset reads back and maps every level as the original does.
    Curve again;
    if (!again.loadAcv(curve.toAcv()) || !sameTables(again.toLut(1.0), lut))
        abort();
    // The text form keeps every point; a channel that collapsed to one point (and so maps
    // nothing) reads back as the straight line.
    Curve text;
    text.fromVariant(curve.toVariant());
    for (int k = 0; k < 4; ++k) {
        const Curve::Channel& read = text.channels.at(k);
        const Curve::Channel& original = curve.channels.at(k);
        if (original.points.size() >= 2 ? read != original : !read.isDefault())
            abort();
    }
    for (const Curve::Channel& channel : qAsConst(curve.channels)) {
        for (auto it = channel.points.constBegin(); it != channel.points.constEnd(); ++it) {
            int min = 0, max = 0;
            if (!channel.movableRange(it.key(), &min, &max) || min > it.key() || max < it.key())
                abort();
        }
    }
    return 0;
}
