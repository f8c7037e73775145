/*
 * Looks up a camera and lens by name, sets up one lensfun modifier for them and runs the "Lensfun"
 * kernel in up to two passes: vignetting first, then a geometric pass that reads the output of the
 * first. Both passes share the modifier, whose flags decide what is corrected. findProfiles serves
 * the correction as well as unknownName, so the name check and the correction agree on what counts
 * as found.
 */
#include "editor/color/FilterLensfunWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/LensDatabase.h"

#include <lensfun.h>

#include <QMutex>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Frees just the array lensfun allocated for a search; the cameras and lenses it points to belong
// to the database.
struct ListDeleter {
    void operator()(const void* list) const { lf_free(const_cast<void*>(list)); }
};

// Stored numbers are outside input: what is not a finite number reads as 0, and the rest stays
// where lensfun's float maths keeps its meaning.
float number(const QVariantMap& map, const char* key, float largest)
{
    // The finite test must precede the clamp, which would let NaN through and turn infinity into
    // the largest value. With a largest of 1000, -5 gives 0 and 2500 gives 1000.
    const double v = map.value(QLatin1String(key)).toDouble();
    return std::isfinite(v) ? float(std::clamp(v, 0.0, double(largest))) : 0.0f;
}

// lensfun ends its calibration lists with a null pointer, so a list whose first entry is null is
// as empty as a missing one.
template<typename T>
bool hasEntries(T* const* list)
{
    return list && *list;
}

using CameraList = std::unique_ptr<const lfCamera*[], ListDeleter>;
using LensList = std::unique_ptr<const lfLens*[], ListDeleter>;

// The cameras and lenses of the names, as the correction searches them: the camera by maker
// and model, the lens by its model alone. lensfun takes an empty name for any: a name left out
// finds nothing here rather than the database's first entry. Under the database's lock.
void findProfiles(const lfDatabase* database, const QVariantMap& info, CameraList* cameras, LensList* lenses)
{
    // These byte arrays own the UTF-8 text and must outlive the searches, which take bare char
    // pointers.
    const QByteArray maker = info.value(QStringLiteral("make")).toString().toUtf8();
    const QByteArray model = info.value(QStringLiteral("model")).toString().toUtf8();
    const QByteArray lensModel = info.value(QStringLiteral("lensmodel")).toString().toUtf8();
    cameras->reset(maker.isEmpty() || model.isEmpty() ? nullptr : database->FindCameras(maker.constData(), model.constData()));
    lenses->reset(lensModel.isEmpty() ? nullptr : database->FindLenses(nullptr, nullptr, lensModel.constData()));
}

} // namespace

FilterLensfunWorker::FilterLensfunWorker() = default;

FilterLensfunWorker::~FilterLensfunWorker() = default;

QImage FilterLensfunWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    if (image.isNull())
        return image;
    if (!parameters.contains(QStringLiteral("lensinfo")))
        return image.copy();
    return correct(image, parameters, progressFrom, progressTo);
}

QImage FilterLensfunWorker::correct(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                    int progressTo)
{
    // The geometric passes read the working image; the result is written.
    QImage working = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // convertToFormat shares the pixels of an image already in this format; the copy below then
    // gives the passes a buffer apart from the caller's.
    if (working.isNull())
        return source;
    if (working.constBits() == source.constBits())
        working = source.copy();
    // Starts as a full copy because vignetting is corrected in place, and because an unknown
    // camera or lens returns it as it is.
    QImage result = working.copy();
    if (result.isNull())
        return source;

    const QVariantMap info = parameters.value(QStringLiteral("lensinfo")).toMap();
    const float focal = number(info, "focallength", 1.0e5f);
    const float aperture = number(info, "aperture", 1.0e3f);
    const float distance = number(info, "distance", 1.0e5f);
    const bool vignetting = parameters.value(QStringLiteral("vignetting")).toBool();
    const bool chromatic = parameters.value(QStringLiteral("chromatic")).toBool();
    const bool distortion = parameters.value(QStringLiteral("distortion")).toBool();
    const bool scale = parameters.value(QStringLiteral("scale")).toBool();

    const lfDatabase* database = LensProfiles::lensDatabase();
    CameraList cameras;
    LensList lenses;
    {
        // The lock covers the search alone. The lists stay alive until the function returns, and
        // the entries found are read without the lock.
        QMutexLocker lock(&LensProfiles::lensDatabaseMutex());
        findProfiles(database, info, &cameras, &lenses);
    }
    if (!cameras || !cameras[0] || !lenses || !lenses[0])
        return result;
    // lensfun sorts the lenses by score, so the first is the best match.
    const lfLens* lens = lenses[0];
    lfModifier modifier(lens, cameras[0]->CropFactor, working.width(), working.height());

    // Geometry and scale are always set; the other corrections need both their switch and
    // calibration data in the profile. Chromatic on a lens without TCA data therefore still runs
    // the second pass, but without the TCA flag.
    int flags = LF_MODIFY_GEOMETRY | LF_MODIFY_SCALE;
    if (chromatic && hasEntries(lens->CalibTCA))
        flags |= LF_MODIFY_TCA;
    if (vignetting && hasEntries(lens->CalibVignetting))
        flags |= LF_MODIFY_VIGNETTING;
    if (distortion && hasEntries(lens->CalibDistortion))
        flags |= LF_MODIFY_DISTORTION;
    // Keeps the focal length within the lens's range: for a 24-70 mm lens a missing value, read as
    // 0, becomes 24, and 200 becomes 70.
    const float focalLength = std::max(std::min(focal, lens->MaxFocal), lens->MinFocal);
    // 0 lets lensfun find the smallest enlargement without empty corners.
    float scaleFactor = (lens->Type == LF_RECTILINEAR || lens->Type == LF_UNKNOWN) ? 0.0f : 1.01f;
    // Both starting values, 0 and 1.01, end up as 1.024, so this switch replaces lensfun's
    // automatic scale with a fixed one.
    if (scale)
        scaleFactor = std::max(1.024f, scaleFactor);
    // The last argument is lensfun's reverse flag; false corrects the lens's errors instead of
    // simulating them.
    modifier.Initialize(lens, LF_PF_U8, focalLength, aperture, distance, scaleFactor, LF_RECTILINEAR, flags, false);

    float from = float(progressFrom);
    const float to = float(progressTo);
    const float tenth = 0.1f * (to - from);
    // A bare pointer to a local: it is good only until this function returns.
    const QVariant modifierPointer = QVariant::fromValue(static_cast<void*>(&modifier));
    if (vignetting) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lensfun");
        request.setImages(working, result);
        // Vignetting takes a tenth of the progress when another pass follows, else all of it: for
        // 0 to 100, it runs 0 to 10 and the second pass 10 to 100.
        const bool more = chromatic || scale || distortion;
        runKernelRows(&request, {{QStringLiteral("func"), QStringLiteral("vignetting")},
                                 {QStringLiteral("modifier"), modifierPointer}},
                      true, int(from), int(more ? from + tenth : to));
        from += tenth;
        // The second pass fetches pixels from other positions, so it needs the corrected picture
        // in a buffer it does not write to.
        working = result.copy();
    }
    // Chromatic wins over the other switches, so a single pass runs even when all are on. With
    // none of the three set the name stays empty and the pass is skipped.
    const QString func = chromatic ? QStringLiteral("distortion")
                                   : (scale || distortion) ? QStringLiteral("geometry") : QString();
    if (!func.isEmpty() && !isCanceled()) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lensfun");
        request.setImages(working, result);
        runKernelRows(&request, {{QStringLiteral("func"), func}, {QStringLiteral("modifier"), modifierPointer}}, true,
                      int(from), int(to));
    }
    return result;
}

QString FilterLensfunWorker::unknownName(const QVariantMap& lensinfo)
{
    const lfDatabase* database = LensProfiles::lensDatabase();
    QMutexLocker lock(&LensProfiles::lensDatabaseMutex());
    CameraList cameras;
    LensList lenses;
    findProfiles(database, lensinfo, &cameras, &lenses);
    // The camera is checked before the lens, so with both unknown the camera's name is reported. A
    // second search by maker alone then tells the cases apart: a known maker with an empty model
    // gives "model", an empty maker gives "make".
    if (!cameras || !cameras[0]) {
        const QByteArray maker = lensinfo.value(QStringLiteral("make")).toString().toUtf8();
        const CameraList ofMaker(maker.isEmpty() ? nullptr : database->FindCameras(maker.constData(), nullptr));
        return ofMaker && ofMaker[0] ? QStringLiteral("model") : QStringLiteral("make");
    }
    if (!lenses || !lenses[0])
        return QStringLiteral("lensmodel");
    return QString();
}
