/*
 * Answers camera and lens questions from one lensfun database that is loaded on first use and kept
 * until it is released. A query first calls lensDatabase(), which locks and unlocks the mutex
 * itself, then takes the same mutex for the lookup and copies the texts it needs into Qt strings.
 * The mutex is not recursive, so the two steps must stay in that order and no function may call
 * another locking one while it holds the lock. The remaining helpers read make, model, aperture
 * and focal length texts from a photo's metadata and need no database.
 */
#include "imageworker/LensDatabase.h"

#include "common/shell/Resources.h"
#include "common/text/NaturalCompare.h"
#include "imageworker/LanczosSampling.h"
#include "image/Exif.h"
#include "image/LensText.h"
#include "common/fs/RegularFile.h"

#include <lensfun.h>

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QTextStream>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace LensProfiles {

namespace {

// A lens file of the database is some hundred kilobytes at most.
constexpr qint64 MaxLensFileBytes = qint64(16) << 20;

// Frees just the array that a Find call allocates; the cameras and lenses it points to belong to
// the database. The lists from GetCameras() and GetLenses() are the database's own and must not be
// put in these holders.
struct ListDeleter {
    void operator()(const void* list) const { lf_free(const_cast<void*>(list)); }
};
using CameraList = std::unique_ptr<const lfCamera*[], ListDeleter>;
using LensList = std::unique_ptr<const lfLens*[], ListDeleter>;

QString text(const char* s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Walks a null-terminated list; the comparison is exact, including case.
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

// Guards both the pointer below and the lensfun queries made through it.
QMutex g_mutex;
std::unique_ptr<lfDatabase> g_database;

// The stops offered for a lens, as 32-bit floats: a double 1.6 against a lens's float 1.6
// would drop the widest stop of lenses at 1.1, 1.6, 1.7, 2.2, 2.4, 3.2, 4.8 or 6.3.
constexpr float kApertures[] = {1.0f,  1.1f,  1.2f,  1.4f,  1.6f,  1.7f,  1.8f,  2.0f,  2.2f,  2.4f,  2.5f,
                                2.8f,  3.2f,  3.3f,  3.5f,  4.0f,  4.5f,  4.8f,  5.0f,  5.6f,  6.3f,  6.7f,
                                7.1f,  8.0f,  9.0f,  9.5f,  10.0f, 11.0f, 13.0f, 14.0f, 16.0f, 18.0f, 19.0f,
                                20.0f, 22.0f, 25.0f, 27.0f, 29.0f, 32.0f, 36.0f, 38.0f, 40.0f, 45.0f, 51.0f,
                                54.0f, 57.0f, 64.0f, 72.0f, 76.0f, 80.0f, 90.0f};

void loadLensDatabase(lfDatabase* database)
{
    QDirIterator it(toResourceUrl(QStringLiteral(":/res/filter/lensfun")), {QStringLiteral("*.xml")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = RegularFile::read(path, MaxLensFileBytes, false);
        if (bytes.isNull())
            continue;
        // Decoding and encoding again hands lensfun well-formed UTF-8, as bytes that do not decode
        // become replacement characters.
        QTextStream in(bytes);
        in.setCodec("UTF-8");
        const QByteArray xml = in.readAll().toUtf8();
        // A broken file is passed over; lensfun keeps what the others gave.
        const QByteArray context = QFileInfo(path).fileName().toUtf8();
        database->Load(context.constData(), xml.constData(), size_t(xml.size()));
    }
    // Whoever has loaded the database also finds the sampling table filled; later calls to build
    // it do nothing.
    buildLanczosTable();
}

// Natural order, digit runs by value, letters without case.
void naturalSort(QStringList& names)
{
    // Names that compare equal, such as two differing only in case, keep the order in which they
    // came, so the result is the same on every call.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return naturalCompare(a, b, 0) < 0; });
}

QString entryText(const IMG::Exif& exif, const char* name)
{
    return exif.value(IMG::Exif::tagId(QLatin1String(name))).toString();
}

QString makerNote(const IMG::Exif& exif, const char* key)
{
    return exif.value(IMG::Exif::tagId(QStringLiteral("lensmodelraw"))).toMap().value(QLatin1String(key)).toString();
}

// The identification of a photo's lens sits below this layer: it asks the database through this.
QStringList lensesOfPhotoCamera(const QString& model)
{
    // The match fills in the maker and replaces the camera text by the database's own spelling,
    // which the lens lookup then uses.
    QString maker, camera = model;
    if (camera.isEmpty() || !matchCameraByModel(maker, camera))
        return {};
    return lensesForCamera(maker, camera);
}

// The initialiser exists for its side effect: it registers the callback during static
// initialisation, and the comma expression gives the constant its value.
[[maybe_unused]] const bool kOffersLensCandidates = (IMG::setLensCandidateSource(&lensesOfPhotoCamera), true);

} // namespace

// The pointer stays owned by the holder and is valid until releaseLensDatabase() runs, so callers
// should not store it across a release.
lfDatabase* lensDatabase()
{
    QMutexLocker lock(&g_mutex);
    if (!g_database) {
        // In the holder before any file is read.
        g_database = std::make_unique<lfDatabase>();
        loadLensDatabase(g_database.get());
        // Registered after the global mutex and holder were constructed, so at exit it runs before
        // their destructors. A reload registers it again, which does no harm since resetting an
        // empty holder does nothing.
        std::atexit(releaseLensDatabase);
    }
    return g_database.get();
}

QMutex& lensDatabaseMutex()
{
    return g_mutex;
}

void releaseLensDatabase()
{
    QMutexLocker lock(&g_mutex);
    g_database.reset();
}

QStringList lensCameraMakers()
{
    lfDatabase* db = lensDatabase();
    QMap<QString, bool> makers;
    {
        // The map serves as a set, so a maker with many cameras appears once. The lock ends with
        // this block; sorting works on copied strings only.
        QMutexLocker lock(&g_mutex);
        if (const lfCamera* const* cameras = db->GetCameras())
            for (; *cameras; ++cameras)
                if (const QString m = text((*cameras)->Maker); !m.isEmpty())
                    makers.insert(m, true);
    }
    QStringList out = makers.keys();
    naturalSort(out);
    return out;
}

QStringList lensCameraModels(const QString& maker)
{
    lfDatabase* db = lensDatabase();
    // Kept in a named variable because lensfun gets a raw pointer into it, which must outlive the
    // call. An empty maker is passed as null and matches any maker.
    const QByteArray mk = maker.toUtf8();
    QMap<QString, bool> models;
    {
        QMutexLocker lock(&g_mutex);
        const CameraList cameras(db->FindCameras(maker.isEmpty() ? nullptr : mk.constData(), nullptr));
        for (const lfCamera* const* c = cameras.get(); c && *c; ++c)
            if (const QString m = text((*c)->Model); !m.isEmpty())
                models.insert(m, true);
    }
    QStringList out = models.keys();
    naturalSort(out);
    return out;
}

// Returns the names in the map's plain string order; lensesForCamera() sorts them naturally
// afterwards. A mount unknown to the database has no compatible mounts, but lenses that list its
// name are still found.
QStringList lensesForMount(const QString& mount)
{
    lfDatabase* db = lensDatabase();
    const QByteArray name = mount.toUtf8();
    QMap<QString, bool> lenses;
    QMutexLocker lock(&g_mutex);
    const lfMount* mountInfo = db->FindMount(name.constData());
    char* const* compatible = mountInfo ? mountInfo->Compat : nullptr;
    if (const lfLens* const* all = db->GetLenses()) {
        for (; *all; ++all) {
            char* const* mounts = (*all)->Mounts;
            bool fits = listHas(mounts, name.constData());
            for (char* const* c = compatible; !fits && c && *c; ++c)
                fits = listHas(mounts, *c);
            if (const QString m = text((*all)->Model); fits && !m.isEmpty())
                lenses.insert(m, true);
        }
    }
    return lenses.keys();
}

QStringList lensesForCamera(const QString& maker, const QString& model)
{
    lfDatabase* db = lensDatabase();
    const QByteArray mk = maker.toUtf8(), md = model.toUtf8();
    QString mount;
    {
        // The block releases the mutex before lensesForMount() takes it again; holding it across
        // that call would deadlock. The mount is copied out for the same reason.
        QMutexLocker lock(&g_mutex);
        const CameraList cameras(db->FindCameras(maker.isEmpty() ? nullptr : mk.constData(),
                                                 model.isEmpty() ? nullptr : md.constData()));
        if (!cameras || !cameras[0])
            return {};
        mount = text(cameras[0]->Mount);
    }
    QStringList out = lensesForMount(mount);
    naturalSort(out);
    return out;
}

// The incoming maker is ignored and merely overwritten. Without a hit both texts stay as they
// were.
bool matchCameraByModel(QString& maker, QString& model)
{
    lfDatabase* db = lensDatabase();
    const QByteArray md = model.toUtf8();
    QMutexLocker lock(&g_mutex);
    const CameraList cameras(db->FindCamerasExt(nullptr, md.constData(), 0));
    if (!cameras || !cameras[0])
        return false;
    maker = text(cameras[0]->Maker);
    model = text(cameras[0]->Model);
    return true;
}

bool matchLensByName(QString& lens)
{
    lfDatabase* db = lensDatabase();
    const QByteArray md = lens.toUtf8();
    QMutexLocker lock(&g_mutex);
    const LensList lenses(db->FindLenses(nullptr, nullptr, md.constData(), 0));
    if (!lenses || !lenses[0])
        return false;
    lens = text(lenses[0]->Model);
    return true;
}

QVariantMap lensOptions(const QString& lensName)
{
    lfDatabase* db = lensDatabase();
    const QByteArray md = lensName.toUtf8();
    QVariantMap options;
    QMutexLocker lock(&g_mutex);
    const LensList lenses(db->FindLenses(nullptr, nullptr, md.constData(), 0));
    if (!lenses || !lenses[0])
        return options;
    const lfLens* lens = lenses[0];
    // lensfun 0.3 keeps the calibration by kind; together they are the lens's one set.
    const bool vignetting = hasEntries(lens->CalibVignetting);
    const bool tca = hasEntries(lens->CalibTCA);
    // Any one kind of calibration is enough for "useDistortion": a lens with only TCA data gets
    // "useTCA" and "useDistortion".
    if (vignetting || tca || hasEntries(lens->CalibDistortion) || hasEntries(lens->CalibCrop)
        || hasEntries(lens->CalibFov)) {
        if (vignetting)
            options.insert(QStringLiteral("useVignetting"), true);
        if (tca)
            options.insert(QStringLiteral("useTCA"), true);
        options.insert(QStringLiteral("useDistortion"), true);
    }
    QStringList apertures;
    // Both start at the opposite end of the stop table, so the first stop kept sets both. If no
    // stop fits, they stay at 90 and 0 beside an empty list.
    float minAperture = 90.0f, maxAperture = 0.0f;
    // A maximum below the minimum is raised to it: 2.8 with a maximum of 0 offers the single stop
    // 2.8, while 2.8 to 22 offers every table stop in between, both ends included.
    const float low = lens->MinAperture, high = std::max(lens->MinAperture, lens->MaxAperture);
    for (const float f : kApertures) {
        if (f < low || f > high)
            continue;
        apertures.append(apertureTextPrefix() + QString::asprintf("%.1f", double(f)));
        minAperture = std::min(minAperture, f);
        maxAperture = std::max(maxAperture, f);
    }
    options.insert(QStringLiteral("apertureList"), apertures);
    options.insert(QStringLiteral("minAperture"), minAperture);
    options.insert(QStringLiteral("maxAperture"), maxAperture);
    options.insert(QStringLiteral("minFocal"), lens->MinFocal);
    options.insert(QStringLiteral("maxFocal"), lens->MaxFocal);
    return options;
}

// Falls back to the maker note's map when the standard tag is empty, as modelFromExif() does for
// the model.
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

// Gives the tag's text unparsed, preferring "fstop" to "aperture".
QString apertureFromExif(const IMG::Exif& exif)
{
    const QString fstop = entryText(exif, "fstop");
    return fstop.isEmpty() ? entryText(exif, "aperture") : fstop;
}

QString focalLengthFromExif(const IMG::Exif& exif)
{
    return entryText(exif, "focallength");
}

QString apertureTextPrefix()
{
    return QStringLiteral("\u0192/");
}

double parseRational(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    // Parts after the second are ignored. With a zero denominator, as in "28/0", the whole text is
    // converted instead, which fails and gives 0.
    if (parts.size() >= 2) {
        const double d = parts[1].toDouble();
        if (d != 0)
            return parts[0].toDouble() / d;
    }
    return text.toDouble();
}

} // namespace LensProfiles
