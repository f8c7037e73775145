// Levels read from project and macro files: a JSON parameter map goes through Level::fromVariant,
// whose channels must keep the setters' ranges and a finite gamma, map every level and survive
// their own writing.
#include "FuzzSupport.h"

#include "editor/workers/Level.h"

#include <QJsonDocument>

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Level::registerMetaType();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    Level level;
    level.fromVariant(document.toVariant());
    if (level.channelCount() < 0 || level.channelCount() > 4)
        abort();
    for (int k = 0; k < level.channelCount(); ++k) {
        const Level::Channel* c = level.channel(k);
        if (!c || !(c->gamma() >= 0.1f && c->gamma() <= 10.0f) || !std::isfinite(c->midtone()))
            abort();
        if (!(c->inputLow() >= 0.0f && c->inputLow() <= c->inputHigh() && c->inputHigh() <= 255.0f))
            abort();
        if (!(c->outputLow() >= 0.0f && c->outputLow() <= 255.0f && c->outputHigh() >= 0.0f
              && c->outputHigh() <= 255.0f))
            abort();
    }
    const Lut lut = level.toLut();
    // What was read writes back and reads as the same tables.
    Level again;
    again.fromVariant(level.toVariant());
    const Lut back = again.toLut();
    if (again.channelCount() != level.channelCount() || std::memcmp(lut.red, back.red, 256) != 0
        || std::memcmp(lut.green, back.green, 256) != 0 || std::memcmp(lut.blue, back.blue, 256) != 0)
        abort();
    return 0;
}
