#pragma once
// A photo-like JPEG for the decoding and lossless benchmarks, encoded by libturbojpeg.
#include <QByteArray>
#include <QtGlobal>

#include <turbojpeg.h>

#include <vector>

namespace BenchSupport {

// Smooth gradients with fine texture, so the entropy coder works; 4:2:0 at quality 90.
inline QByteArray photoJpeg(int width, int height)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    unsigned int noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = int(noise >> 28) - 8;
            unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = (unsigned char)qBound(0, x * 255 / width + n, 255);
            p[1] = (unsigned char)qBound(0, y * 255 / height + n, 255);
            p[2] = (unsigned char)qBound(0, ((x / 50 + y / 50) % 2) * 120 + 60 + n, 255);
        }
    }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    QByteArray data(reinterpret_cast<const char*>(out), int(size));
    tjFree(out);
    tjDestroy(tj);
    return data;
}

} // namespace BenchSupport
