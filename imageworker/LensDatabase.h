#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct lfDatabase;

namespace IMG {
class Exif;
}

// The application's lens profiles: one lensfun database loaded from the "*.xml" files of
// ":/res/filter/lensfun" on first use, the lists the lens correction page offers, and the
// camera and lens facts read from a photo's metadata.
namespace LensProfiles {

// Created on first use under a mutex; released at exit. Never null.
lfDatabase* lensDatabase();

QStringList lensCameraMakers();
QStringList lensCameraModels(const QString& maker);
// The lenses whose mounts take the first matching camera's mount or one compatible with it.
QStringList lensModelsForCamera(const QString& maker, const QString& model);
// By model alone; on success maker and model become the database's texts.
bool lensFindCamera(QString& maker, QString& model);
// On success the text becomes the database's lens model.
bool lensFindLens(QString& lens);
// "useVignetting", "useTCA", "useDistortion", "apertureList", "minAperture", "maxAperture",
// "minFocal", "maxFocal" of the first lens of that model; empty when there is none.
QVariantMap lensInfo(const QString& lensModel);

QString lensModelFromExif(const IMG::Exif& exif);
QString makeFromExif(const IMG::Exif& exif);
QString modelFromExif(const IMG::Exif& exif);
QString apertureTextFromExif(const IMG::Exif& exif);
QString focalLengthTextFromExif(const IMG::Exif& exif);

// "ƒ/"
QString aperturePrefix();
// "28/10" -> 2.8; a plain number as it reads; 0 for anything else.
double rationalToDouble(const QString& text);

} // namespace LensProfiles
