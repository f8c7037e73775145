/*
 * Turns a stream's display matrix into an angle and normalizes angles for callers that need whole
 * degrees.
 */
#include "browser/media/StreamRotation.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>

double streamRotationAngle(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0.0;
    // FFmpeg measures counterclockwise, hence the minus sign.
    const double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(theta) ? 0.0 : theta;
}

int wholeDegrees(double angle, bool quarterTurns)
{
    int degrees = quarterTurns ? int(std::lround(angle / 90.0)) * 90 : int(std::lround(angle));
    // The remainder keeps its sign: -90 stays -90 and becomes 270 below, while 359.6 rounds to 360
    // and becomes 0.
    degrees %= 360;
    if (degrees < 0)
        degrees += 360;
    return degrees;
}
