#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct lfDatabase;
class QMutex;

namespace IMG {
class Exif;
}

// The application's lens profiles: one lensfun database loaded from the "*.xml" files of
// ":/res/filter/lensfun" on first use, the lists the lens correction page offers, and the
// camera and lens facts read from a photo's metadata.
namespace LensProfiles {

// Created and loaded on first use under the lens database mutex; released at exit. Never null.
lfDatabase* lensDatabase();
// Held around every lensfun query on the database (never while calling lensDatabase()).
QMutex& lensDatabaseMutex();
// Destroys the database; the next lensDatabase() loads it anew.
void releaseLensDatabase();

QStringList lensCameraMakers();
QStringList lensCameraModels(const QString& maker);
// The lenses that fit the mount of the first camera of that maker and model.
QStringList lensesForCamera(const QString& maker, const QString& model);
// The lenses with the mount, or a mount the database records as compatible with it.
QStringList lensesForMount(const QString& mount);
// By model alone; on success maker and model become the best hit's texts.
bool matchCameraByModel(QString& maker, QString& model);
// On success the text becomes the best hit's lens model.
bool matchLensByName(QString& lens);
// "useVignetting" and "useTCA" (present only when true), "useDistortion", "apertureList",
// "minAperture", "maxAperture", "minFocal", "maxFocal" of the best hit; empty when none.
QVariantMap lensOptions(const QString& lensName);

QString makeFromExif(const IMG::Exif& exif);
QString modelFromExif(const IMG::Exif& exif);
QString apertureFromExif(const IMG::Exif& exif);
QString focalLengthFromExif(const IMG::Exif& exif);

// "ƒ/"
QString apertureTextPrefix();
// "28/10" -> 2.8; a plain number as it reads; 0 for anything else.
double parseRational(const QString& text);

} // namespace LensProfiles
