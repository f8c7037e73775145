#include "imageworker/LensDatabase.h"

#include "common/shell/Resources.h"
#include "common/text/NaturalCompare.h"
#include "image/Exif.h"

#include <lensfun.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <memory>

namespace LensProfiles {

namespace {

struct ListDeleter {
    void operator()(const void* list) const { lf_free(const_cast<void*>(list)); }
};
using CameraList = std::unique_ptr<const lfCamera*[], ListDeleter>;
using LensList = std::unique_ptr<const lfLens*[], ListDeleter>;

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Sorted as people count, without repeats or empty names.
QStringList naturalUnique(const QStringList& names)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& n : names) {
        if (n.isEmpty() || seen.contains(n))
            continue;
        seen.insert(n);
        out.append(n);
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return naturalCompare(a, b, 0) < 0; });
    return out;
}

CameraList findCameras(const QString& maker, const QString& model)
{
    const QByteArray mk = maker.toUtf8(), md = model.toUtf8();
    return CameraList(lensDatabase()->FindCameras(maker.isNull() ? nullptr : mk.constData(),
                                                  model.isNull() ? nullptr : md.constData()));
}

LensList findLenses(const QString& model)
{
    const QByteArray md = model.toUtf8();
    return LensList(lensDatabase()->FindLenses(nullptr, nullptr, md.constData()));
}

bool listHas(char* const* list, const char* name)
{
    if (!list || !name)
        return false;
    for (; *list; ++list)
        if (qstrcmp(*list, name) == 0)
            return true;
    return false;
}

template<typename T>
bool hasEntries(T* const* list)
{
    return list && *list;
}

// The f-numbers the aperture list is made of.
constexpr double kApertures[] = {1.0, 1.1, 1.2, 1.4, 1.6, 1.7, 1.8, 2.0, 2.2, 2.4, 2.5, 2.8, 3.2, 3.3, 3.5, 4.0, 4.5,
                                 4.8, 5.0, 5.6, 6.3, 6.7, 7.1, 8.0, 9.0, 9.5, 10,  11,  13,  14,  16,  18,  19,
                                 20,  22,  25,  27,  29,  32,  36,  38,  40,  45,  51,  54,  57,  64,  72,  76,  80, 90};

QString entryText(const IMG::Exif& exif, const char* name)
{
    return exif.value(IMG::Exif::tagId(QLatin1String(name))).toString();
}

QString makerNote(const IMG::Exif& exif, const char* key)
{
    return exif.value(IMG::Exif::tagId(QStringLiteral("lensmodelraw"))).toMap().value(QLatin1String(key)).toString();
}

} // namespace

lfDatabase* lensDatabase()
{
    static QMutex mutex;
    static std::unique_ptr<lfDatabase> database;
    QMutexLocker lock(&mutex);
    if (!database) {
        database = std::make_unique<lfDatabase>();
        const QDir folder(toResourceUrl(QStringLiteral(":/res/filter/lensfun")));
        for (const QString& name : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray xml = QString::fromUtf8(file.readAll()).toUtf8();
            const QByteArray context = name.toUtf8();
            // A broken file is passed over; lensfun keeps what the others gave.
            database->Load(context.constData(), xml.constData(), size_t(xml.size()));
        }
    }
    return database.get();
}

QStringList lensCameraMakers()
{
    QStringList makers;
    if (const lfCamera* const* cameras = lensDatabase()->GetCameras())
        for (; *cameras; ++cameras)
            makers.append(text((*cameras)->Maker));
    return naturalUnique(makers);
}

QStringList lensCameraModels(const QString& maker)
{
    QStringList models;
    if (const CameraList cameras = findCameras(maker, QString()))
        for (const lfCamera* const* c = cameras.get(); *c; ++c)
            models.append(text((*c)->Model));
    return naturalUnique(models);
}

QStringList lensModelsForCamera(const QString& maker, const QString& model)
{
    const CameraList cameras = findCameras(maker, model);
    if (!cameras || !cameras[0])
        return {};
    const char* mount = cameras[0]->Mount;
    const lfMount* mountInfo = mount ? lensDatabase()->FindMount(mount) : nullptr;
    char* const* compatible = mountInfo ? mountInfo->Compat : nullptr;
    QStringList lenses;
    if (const lfLens* const* all = lensDatabase()->GetLenses())
        for (; *all; ++all) {
            char* const* mounts = (*all)->Mounts;
            bool fits = listHas(mounts, mount);
            for (char* const* c = compatible; !fits && c && *c; ++c)
                fits = listHas(mounts, *c);
            if (fits)
                lenses.append(text((*all)->Model));
        }
    return naturalUnique(lenses);
}

bool lensFindCamera(QString& maker, QString& model)
{
    // lensfun's plain search is a sorted lookup that needs the maker; without one only the
    // extended search looks at every camera.
    const QByteArray md = model.toUtf8();
    const CameraList cameras(lensDatabase()->FindCamerasExt(nullptr, md.constData()));
    if (!cameras || !cameras[0])
        return false;
    maker = text(cameras[0]->Maker);
    model = text(cameras[0]->Model);
    return true;
}

bool lensFindLens(QString& lens)
{
    const LensList lenses = findLenses(lens);
    if (!lenses || !lenses[0])
        return false;
    lens = text(lenses[0]->Model);
    return true;
}

QVariantMap lensInfo(const QString& lensModel)
{
    const LensList lenses = findLenses(lensModel);
    if (!lenses || !lenses[0])
        return {};
    const lfLens* lens = lenses[0];
    const bool vignetting = hasEntries(lens->CalibVignetting);
    const bool tca = hasEntries(lens->CalibTCA);
    const bool calibrated = vignetting || tca || hasEntries(lens->CalibDistortion);
    QStringList apertures;
    double minAperture = 90, maxAperture = 0;
    const double low = lens->MinAperture, high = std::max(lens->MinAperture, lens->MaxAperture);
    for (const double f : kApertures) {
        if (f < low || f > high)
            continue;
        apertures.append(QString::asprintf("%s%.1f", aperturePrefix().toUtf8().constData(), f));
        minAperture = std::min(minAperture, f);
        maxAperture = std::max(maxAperture, f);
    }
    return {{QStringLiteral("useVignetting"), vignetting},
            {QStringLiteral("useTCA"), tca},
            {QStringLiteral("useDistortion"), calibrated},
            {QStringLiteral("apertureList"), apertures},
            {QStringLiteral("minAperture"), minAperture},
            {QStringLiteral("maxAperture"), maxAperture},
            {QStringLiteral("minFocal"), double(lens->MinFocal)},
            {QStringLiteral("maxFocal"), double(lens->MaxFocal)}};
}

QString lensModelFromExif(const IMG::Exif& exif)
{
    return IMG::lensModelFromExif(exif);
}

QString makeFromExif(const IMG::Exif& exif)
{
    const QString make = entryText(exif, "make");
    return make.isEmpty() ? makerNote(exif, "Panasonic.Make") : make;
}

QString modelFromExif(const IMG::Exif& exif)
{
    const QString model = entryText(exif, "model");
    return model.isEmpty() ? makerNote(exif, "Panasonic.Model") : model;
}

QString apertureTextFromExif(const IMG::Exif& exif)
{
    const QString fstop = entryText(exif, "fstop");
    return fstop.isEmpty() ? entryText(exif, "aperture") : fstop;
}

QString focalLengthTextFromExif(const IMG::Exif& exif)
{
    return entryText(exif, "focallength");
}

QString aperturePrefix()
{
    return QStringLiteral("\u0192/");
}

double rationalToDouble(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() >= 2) {
        const double d = parts[1].toDouble();
        if (d != 0)
            return parts[0].toDouble() / d;
    }
    return text.toDouble();
}

} // namespace LensProfiles
