#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <optional>

namespace IMG {

class Exif;

// The lens of a photo from its metadata: the maker's lens text, or a lens id of its maker note
// looked up in that maker's lens table, or its focal and aperture range. Empty when none.
QString lensModelFromExif(const Exif& exif);

// The routines lensModelFromExif calls by maker; the map they read is "lensmodelraw".
QString nikonLensFromId(const Exif& exif);
QString canonLensFromId(const QString& idText, const Exif& exif);
QString pentaxLensFromType(const QString& typeText, const Exif& exif);
// "maxAperture" from the lens-info bytes when they give one.
QVariantMap pentaxLensOptions(const Exif& exif);
QString sonyLensFromId(const QString& idText, const Exif& exif);
QString olympusLensFromType(const QString& typeText, const Exif& exif);
QString samsungLensFromType(const QString& typeText);

// Shortest and longest focal length, largest aperture at each; all zero for none known.
using LensRange = std::array<double, 4>;
// The candidate whose focal range holds the focal length and whose aperture there is nearest.
QString chooseLensCandidate(const QStringList& candidates, double focal, double maxAperture,
                            const std::optional<LensRange>& range);

// The lenses of the lens database (a layer above this one) that fit the camera of that model, as
// the metadata names it (the database finds the camera by its model alone). Set once by the
// database's side at start-up; while unset, a lens id that neither the tables nor exiv2 know
// names no lens.
using LensCandidateSource = QStringList (*)(const QString& model);
void setLensCandidateSource(LensCandidateSource source);

// For a lens id that neither the tables nor exiv2 know: the database lens of the photo's camera
// whose focal and aperture range are the range the photo records (`known`, else its own
// lens range entry or DNG lens info), chosen by the photo's focal length and aperture. Empty
// without a range.
QString databaseLensCandidate(const Exif& exif, const std::optional<LensRange>& known);

// The display text of four rationals ("24/1 70/1 28/10 28/10" gives "24-70mm F/2.8").
QString formatLensInfo(const QString& text);

} // namespace IMG
