/*
 * Fills name-template tags such as [DATE-H] from a picture's metadata, a folder and a file name,
 * and compares the texts with fixed expectations. The metadata come from small JPEGs that the
 * helpers tag, save in a temporary folder and read back, or from an empty Exif. Most tests look up
 * values in the map that nameTemplateTagValues returns; the later ones pass a map on to
 * expandNameTemplateTags or expandNameTemplateLines, which put the values into text. A slot with a
 * _data partner runs once per row of that partner.
 */
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/text/NameTemplateTags.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The JPEG on disk has another folder and name, so values such as IMG_0042 and Trip 2017 can come
// from these arguments alone. Mixed case and capitals let the -UP and -LO forms show a change.
const QString kFolder = QStringLiteral("/photos/Trip 2017");
const QString kFile = QStringLiteral("IMG_0042.JPG");

} // namespace

class TestNameTemplateTags : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A real JPEG in the temporary folder, tagged through the metadata blocks and read back.
    IMG::Exif taggedFile(const QList<QPair<const char*, const char*>>& tags)
    {
        // Rows of one test share the function's name and so overwrite the same file; different
        // tests don't touch each other's.
        const QString path = m_dir.filePath(QStringLiteral("%1.jpg").arg(QTest::currentTestFunction()));
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 150));
        if (!picture.save(path, "JPEG"))
            return IMG::Exif();
        // The tags go straight into the private metadata container under their Exiv2 keys, past
        // the public setters, which is why ExifPrivate.h is included.
        IMG::Exif writer(path);
        for (const auto& t : tags)
            writer.d_func()->exif[t.first] = std::string(t.second);
        if (!writer.save(path))
            return IMG::Exif();
        // A fresh object reads the file again, so the tests see what was really stored and not
        // what the writer still holds in memory.
        return IMG::Exif(path);
    }

    IMG::Exif cameraFile()
    {
        // The values are picked to tell similar formats apart: single-digit month and day show
        // which forms pad with zeros, 15 o'clock separates 12-hour from 24-hour time, and 28/10
        // must be divided to give 2.8. No lens is tagged, which the LENSMODEL rows rely on.
        return taggedFile({{"Exif.Photo.DateTimeOriginal", "2017:01:02 15:04:09"},
                           {"Exif.Image.Make", "Canon"},
                           {"Exif.Image.Model", "Canon EOS 5D"},
                           {"Exif.Photo.FNumber", "28/10"},
                           {"Exif.Photo.ExposureTime", "1/60"},
                           {"Exif.Photo.ISOSpeedRatings", "400"},
                           {"Exif.Photo.FocalLength", "36/1"},
                           {"Exif.Photo.Flash", "1"}});
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void valuesOfATaggedFile_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("english long date") << "DATE-EN2" << "January 2, 2017";
        QTest::newRow("hyphen date") << "DATE-H" << "2017-01-02";
        // Month without a leading zero, day with one: 2017:01:02 gives 1/02/17.
        QTest::newRow("short us date") << "DATE-S3" << "1/02/17";
        QTest::newRow("chinese date") << "DATE-CN" << "2017年1月2日";
        QTest::newRow("weekday") << "DDDD" << "Monday";
        QTest::newRow("korean weekday") << "DDDD-KO" << "월요일";
        QTest::newRow("japanese weekday") << "DDD-JA" << "月";
        QTest::newRow("12-hour time") << "TIME-HMA" << "03:04 PM";
        // Korean puts the half of the day before the time with a space between; the Japanese and
        // Chinese forms below have no space.
        QTest::newRow("korean 12-hour time") << "TIME-HMA-KO" << "오후 03:04";
        QTest::newRow("japanese 12-hour time") << "TIME-HMSA-JA" << "午後03:04:09";
        QTest::newRow("chinese 12-hour time") << "TIME-HMA-CN" << "下午03:04";
        QTest::newRow("chinese weekday") << "DDDD-CN" << "星期一";
        QTest::newRow("german month") << "MMMM-DE" << "Januar";
        QTest::newRow("24-hour time") << "TIME-HMS" << "15:04:09";
        QTest::newRow("name lower case") << "NAME-LO" << "img_0042";
        QTest::newRow("name") << "NAME" << "IMG_0042";
        QTest::newRow("name with extension lower case") << "NAMEEXT-LO" << "img_0042.jpg";
        QTest::newRow("folder") << "FOLDER" << "Trip 2017";
        QTest::newRow("folder upper case") << "FOLDER-UP" << "TRIP 2017";
        QTest::newRow("make upper case") << "MAKE-UP" << "CANON";
        // Tag names are case-sensitive: F and f are separate keys with different texts, and the
        // hook f below is a third.
        QTest::newRow("aperture") << "F" << "F2.8";
        QTest::newRow("aperture with slash") << "f" << "f/2.8";
        QTest::newRow("aperture with hook f") << "\u0192" << "\u0192/2.8";
        QTest::newRow("shutter without unit") << "S2" << "1/60";
        QTest::newRow("iso") << "ISO" << "ISO 400";
        QTest::newRow("iso number") << "ISO2" << "400";
        QTest::newRow("focal length") << "FL" << "36 mm";
        // FL drops the decimals of 36/1, while FL3 and FL4 keep one even when it is zero.
        QTest::newRow("focal length with decimal") << "FL3" << "36.0 mm";
        QTest::newRow("focal length number with decimal") << "FL4" << "36.0";
        QTest::newRow("flash fired") << "FLASH" << "Flash";
        QTest::newRow("no lens in the file") << "LENSMODEL" << "";
    }

    void valuesOfATaggedFile()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const NameTemplateTagMap map = nameTemplateTagValues(cameraFile(), kFolder, kFile, QDateTime());
        // value() returns an empty string for a missing key as well, so without this check a row
        // that expects an empty text would pass for a tag the map doesn't know.
        QVERIFY2(map.contains(tag), qPrintable(tag));
        QCOMPARE(map.value(tag), expected);
    }

    // With neither a date in the file nor a valid fallback, date tags stay in the map with empty
    // values, so a template drops them instead of showing their names. Tags with other sources
    // keep their values.
    void noDateEmptiesEveryDateTag()
    {
        const IMG::Exif exif = taggedFile({{"Exif.Image.Make", "Canon"}});
        const NameTemplateTagMap map = nameTemplateTagValues(exif, kFolder, kFile, QDateTime());
        const QStringList dateTags{"DATE", "DATE-H", "DATE-EN2", "DATE-KO", "YYYY", "MMMM-DE", "DDDD-CN",
                                   "TIME-HM", "TIME-HMA", "TIME-HMSA-KO"};
        for (const QString& tag : dateTags) {
            QVERIFY2(map.contains(tag), qPrintable(tag));
            QVERIFY2(map.value(tag).isEmpty(), qPrintable(tag + QStringLiteral(" = ") + map.value(tag)));
        }
        QCOMPARE(map.value(QStringLiteral("NAME")), QStringLiteral("IMG_0042"));
        QCOMPARE(map.value(QStringLiteral("MAKE")), QStringLiteral("Canon"));
        QCOMPARE(map.value(QStringLiteral("FL3")), QString());
    }

    void digitizedDateWinsOverFallback()
    {
        // The file has no DateTimeOriginal, so the digitized date is the next source, ahead of the
        // caller's fallback. The second check has no metadata at all and gets the fallback,
        // 2001-02-03.
        const IMG::Exif exif = taggedFile({{"Exif.Photo.DateTimeDigitized", "2019:12:31 23:59:58"}});
        const QDateTime fallback(QDate(2001, 2, 3), QTime(4, 5, 6));
        QCOMPARE(nameTemplateTagValues(exif, kFolder, kFile, fallback).value("DATE-H"), QStringLiteral("2019-12-31"));
        QCOMPARE(nameTemplateTagValues(IMG::Exif(), kFolder, kFile, fallback).value("DATE-H"),
                 QStringLiteral("2001-02-03"));
    }

    void noonAndMidnight_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        // Hour 0 and hour 12 are both written as 12; a bare hour modulo 12 would print 00:30 and
        // 00:05.
        QTest::newRow("half past midnight") << QTime(0, 30) << "12:30 AM";
        QTest::newRow("just after noon") << QTime(12, 5) << "12:05 PM";
    }

    void noonAndMidnight()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        const NameTemplateTagMap map = nameTemplateTagValues(IMG::Exif(), kFolder, kFile, QDateTime(QDate(2017, 1, 2), time));
        QCOMPARE(map.value("TIME-HMA"), expected);
    }

    void fileAndFolderNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folderTag");
        QTest::newRow("no dot") << "/a/b" << "README" << "README" << "b";
        // The name ends before the last dot. Here that dot is the first character, so nothing is
        // left; archive.tar.gz loses just .gz.
        QTest::newRow("only a leading dot") << "/a/b" << ".hidden" << "" << "b";
        QTest::newRow("two extensions") << "/a/b" << "archive.tar.gz" << "archive.tar" << "b";
        QTest::newRow("root folder") << "/" << "x.jpg" << "x" << "";
        QTest::newRow("empty folder") << "" << "x.jpg" << "x" << "";
    }

    void fileAndFolderNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, folderTag);
        const NameTemplateTagMap map = nameTemplateTagValues(IMG::Exif(), folder, file, QDateTime());
        QCOMPARE(map.value("NAME"), name);
        QCOMPARE(map.value("FOLDER"), folderTag);
    }

    void flashTexts_data()
    {
        QTest::addColumn<QString>("flash");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fired") << "1" << "Flash";
        // In the Exif flash value the lowest bit says whether the flash fired. 16 is non-zero but
        // has that bit clear, so testing for non-zero would be wrong.
        QTest::newRow("not fired, compulsory") << "16" << "";
        QTest::newRow("no flash entry") << "" << "";
    }

    void flashTexts()
    {
        QFETCH(QString, flash);
        QFETCH(QString, expected);
        // The tag list holds bare char pointers, so this array has to live until taggedFile
        // returns.
        const QByteArray value = flash.toLatin1();
        const IMG::Exif exif = flash.isEmpty() ? taggedFile({})
                                               : taggedFile({{"Exif.Photo.Flash", value.constData()}});
        const NameTemplateTagMap map = nameTemplateTagValues(exif, kFolder, kFile, QDateTime());
        QCOMPARE(map.value("FLASH"), expected);
        QCOMPARE(map.value("FLASH-LO"), expected.toLower());
    }

    void expansion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tag between text") << "Shot [DATE-EN2] at [TIME-HMA]" << "Shot January 2, 2017 at 03:04 PM";
        // Anything in brackets that isn't exactly a key of the map is left as typed, brackets
        // included; neither case nor spaces are adjusted.
        QTest::newRow("lower-case name stays") << "[date-h]" << "[date-h]";
        QTest::newRow("spaces inside stay") << "[ NAME ]" << "[ NAME ]";
        QTest::newRow("unknown tag stays") << "[COLOR]" << "[COLOR]";
        QTest::newRow("open bracket stays") << "[NAME" << "[NAME";
        QTest::newRow("adjacent tags") << "[NAME][F]" << "IMG_0042F2.8";
        QTest::newRow("hook f tag") << "[\u0192]" << "\u0192/2.8";
        QTest::newRow("empty value removes the tag") << "a[LENSMODEL]b" << "ab";
    }

    void expansion()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const NameTemplateTagMap map = nameTemplateTagValues(cameraFile(), kFolder, kFile, QDateTime());
        QCOMPARE(expandNameTemplateTags(text, map), expected);
    }

    void valuesAreNotExpandedAgain()
    {
        // B is a valid tag on purpose: a second pass over the result would turn [B] into "no".
        // Text from metadata that happens to hold brackets thus stays as it is.
        NameTemplateTagMap map;
        map.insert(QStringLiteral("A"), QStringLiteral("[B]"));
        map.insert(QStringLiteral("B"), QStringLiteral("no"));
        QCOMPARE(expandNameTemplateTags(QStringLiteral("[A]"), map), QStringLiteral("[B]"));
    }

    void linesKeepEmptyOnes()
    {
        const NameTemplateTagMap map = nameTemplateTagValues(cameraFile(), kFolder, kFile, QDateTime());
        QCOMPARE(expandNameTemplateLines(QStringLiteral("[NAME]\n[DATE-H]"), map),
                 (QStringList{"IMG_0042", "2017-01-02"}));
        // A trailing line break yields one more, empty line, so the number of lines follows the
        // template.
        QCOMPARE(expandNameTemplateLines(QStringLiteral("[NAME]\n"), map), (QStringList{"IMG_0042", ""}));
    }
};

QTEST_MAIN(TestNameTemplateTags)
#include "tst_nametemplatetags.moc"
