/*
 * Compares the metadata entry table of IMG::Exif, row by row, with a copy kept here, and checks
 * the lookups between ids and short names. The order of Expected is part of the check, since row i
 * is compared with entry i of the table. Ids do not follow that order, so position and id must not
 * be taken for one another. A change to the table needs the same change in Expected, in the same
 * place.
 */
#include "image/Exif.h"

#include <QtTest>

namespace {

// Mirrors the fields of IMG::ExifTagInfo under partly different names: reconciled is compared with
// synced, and placeholder with syncSample.
struct Row {
    int id;
    int kind;
    const char* name;
    // Empty for entries such as "dpi" or "lensmodelraw", which name no Exif tag here.
    const char* key;
    bool reconciled;
    // Filled exactly in the rows where reconciled is true, so a newly synced entry needs a sample
    // here as well as the flag.
    const char* placeholder;
};

// The metadata entry table in its listing order.
const Row Expected[] = {
    {0, 0, "make", "Exif.Image.Make", false, ""},
    {1, 0, "model", "Exif.Image.Model", false, ""},
    {36, 0, "lensmake", "Exif.Photo.LensMake", false, ""},
    {37, 0, "lensmodel", "Exif.Photo.LensModel", false, ""},
    {38, 0, "lensmodelraw", "", false, ""},
    {39, 0, "lensspecification", "Exif.Photo.LensSpecification", false, ""},
    {12, 0, "fstop", "Exif.Photo.FNumber", false, ""},
    {13, 0, "aperture", "Exif.Photo.ApertureValue", false, ""},
    {14, 0, "maxaperture", "Exif.Photo.MaxApertureValue", false, ""},
    {15, 0, "focallength", "Exif.Photo.FocalLength", false, ""},
    {16, 0, "focallengthraw", "", false, ""},
    {17, 0, "subjectdistance", "Exif.Photo.SubjectDistance", false, ""},
    {18, 0, "subjectdistanceraw", "", false, ""},
    {20, 0, "shutterspeed", "Exif.Photo.ShutterSpeedValue", false, ""},
    {19, 0, "exposuretime", "Exif.Photo.ExposureTime", false, ""},
    {25, 0, "exposurebias", "Exif.Photo.ExposureBiasValue", false, ""},
    {32, 0, "iso", "Exif.Photo.ISOSpeedRatings", false, ""},
    {2, 0, "software", "Exif.Image.Software", true, "Software"},
    {5, 0, "datetimeoriginal", "Exif.Photo.DateTimeOriginal", true, "2010:01:01 12:00:00"},
    {6, 0, "datetimedigitized", "Exif.Photo.DateTimeDigitized", true, "2010:01:01 12:00:00"},
    {7, 0, "datetimemodified", "Exif.Image.DateTime", true, "2010:01:01 12:00:00"},
    {3, 0, "artist", "Exif.Image.Artist", true, "Artist"},
    {40, 0, "copyright", "Exif.Image.Copyright", true, "Copyright"},
    {4, 0, "imagedescription", "Exif.Image.ImageDescription", true, "ImageDescription"},
    {8, 0, "usercomment", "Exif.Photo.UserComment", true, "UserComment"},
    {9, 0, "comment", "", false, ""},
    {10, 1, "rating", "", false, ""},
    {11, 0, "keywords", "", false, ""},
    {26, 0, "whitebalance", "Exif.Photo.WhiteBalance", false, ""},
    {28, 0, "meteringmode", "Exif.Photo.MeteringMode", false, ""},
    {21, 0, "flash", "Exif.Photo.Flash", false, ""},
    {27, 0, "lightsource", "Exif.Photo.LightSource", false, ""},
    {29, 0, "exposureprogram", "Exif.Photo.ExposureProgram", false, ""},
    {30, 0, "exposureindex", "Exif.Photo.ExposureIndex", false, ""},
    {31, 0, "exposuremode", "Exif.Photo.ExposureMode", false, ""},
    {33, 0, "digitalzoom", "Exif.Photo.DigitalZoomRatio", false, ""},
    {34, 0, "focallength35mm", "Exif.Photo.FocalLengthIn35mmFilm", false, ""},
    {35, 1, "colorspace", "Exif.Photo.ColorSpace", true, "1"},
    {22, 1, "orientation", "Exif.Image.Orientation", true, "1"},
    {23, 1, "pixelxdimension", "Exif.Photo.PixelXDimension", true, "640"},
    {24, 1, "pixelydimension", "Exif.Photo.PixelYDimension", true, "480"},
    {42, 1, "xresolution", "Exif.Image.XResolution", true, "72/1"},
    {43, 1, "yresolution", "Exif.Image.YResolution", true, "72/1"},
    {41, 1, "resolutionunit", "Exif.Image.ResolutionUnit", true, "2"},
    {44, 0, "dpi", "", false, ""},
    {45, 0, "gpslatituderef", "Exif.GPSInfo.GPSLatitudeRef", false, ""},
    {46, 3, "gpslatitude", "Exif.GPSInfo.GPSLatitude", false, ""},
    {47, 0, "gpslongituderef", "Exif.GPSInfo.GPSLongitudeRef", false, ""},
    {48, 3, "gpslongitude", "Exif.GPSInfo.GPSLongitude", false, ""},
    {49, 0, "gps", "", false, ""},
};

} // namespace

class TestExifTable : public QObject {
    Q_OBJECT
private slots:
    void rowsInOrder();
    void lookups_data();
    void lookups();
};

void TestExifTable::rowsInOrder()
{
    const QList<IMG::ExifTagInfo>& table = IMG::Exif::tagTable();
    // A failed QCOMPARE leaves the function, so a table of another length never reaches the loop,
    // where at(i) could run out of range. Expected must hold 50 rows too, as the loop indexes it
    // without a check of its own.
    QCOMPARE(table.size(), 50);
    for (int i = 0; i < 50; ++i) {
        const IMG::ExifTagInfo& info = table.at(i);
        const Row& row = Expected[i];
        QCOMPARE(info.id, row.id);
        QCOMPARE(info.kind, row.kind);
        QCOMPARE(info.shortName, QLatin1String(row.name));
        QCOMPARE(info.key, QByteArray(row.key));
        QCOMPARE(info.synced, row.reconciled);
        QCOMPARE(info.syncSample, QByteArray(row.placeholder));
        // The name is looked up by id, not by position: index 2 holds id 36, and tagName(36) must
        // give "lensmake".
        QCOMPARE(IMG::Exif::tagName(row.id), QLatin1String(row.name));
    }
}

// An expected id of -1 marks a name that the table does not hold.
void TestExifTable::lookups_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    // The name must match as a whole: "gpslatituderef" and three more names beginning with "gps"
    // stand earlier in the table, yet the answer is 49.
    QTest::newRow("gps") << "gps" << 49;
    QTest::newRow("make") << "make" << 0;
    QTest::newRow("upper case GPS is unknown") << "GPS" << -1;
    QTest::newRow("exposuretime") << "exposuretime" << 19;
    // Here id and position differ: "shutterspeed" is at index 13 and "exposuretime" at 14, while
    // their ids are 20 and 19. A lookup returning the index would fail on both rows.
    QTest::newRow("shutterspeed listed first, id 20") << "shutterspeed" << 20;
    QTest::newRow("empty") << "" << -1;
}

void TestExifTable::lookups()
{
    QFETCH(QString, name);
    QFETCH(int, id);
    QCOMPARE(IMG::Exif::tagId(name), id);
}

QTEST_GUILESS_MAIN(TestExifTable)
#include "tst_exiftable.moc"
