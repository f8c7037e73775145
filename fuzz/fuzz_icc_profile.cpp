// ICC profile files as the raw engine's store opens them: the profile from bytes (with the
// tone-curve rebuild of the engine's own version-2 profiles), its texts, and the matrix of a
// matrix-shaper profile read back from a file.
#include "FuzzSupport.h"

#include "raw/color/ICCStore.h"
#include "raw/color/ProfileOpening.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (cmsHPROFILE profile = openProfileFromData(bytes)) {
        double gamma = -7.0;
        double slope = -7.0;
        if (readGammaSlope(profile, gamma, slope)) {
            // Only numbers that describe a tone curve are handed out.
            if (!std::isfinite(gamma) || !std::isfinite(slope) || gamma <= 0.0 || slope < 0.0)
                abort();
        } else if (gamma != -7.0 || slope != -7.0) {
            abort();
        }
        profileDescription(profile);
        cmsCloseProfile(profile);
    }
    const QString path = Fuzz::writeFile(QStringLiteral("profile.icc"), Fuzz::bytes(data, size));
    Matrix3x3 matrix{};
    matrix[1][1] = 42.0;
    if (!loadMatrixFromProfileFile(Fuzz::folder().toStdString(), "profile.icc", matrix) && matrix[1][1] != 42.0)
        abort();
    if (readFileToString(path.toStdString()) != bytes)
        abort();
    return 0;
}
