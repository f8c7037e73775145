/*
 * Builds ImageInfo objects from plain values or from a path and compares the texts they give with
 * what a user should read: duration, size, dates, and the file, metadata and profile rows. Row
 * titles are looked up as translations, so a changed wording breaks no test, while values are
 * mostly compared as literal English text. That is why initTestCase loads English before the tests
 * run. The date test also writes a stored setting, which it empties again after its checks.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"
#include "common/text/FormatByteSize.h"
#include "image/Exif.h"
#include "image/ImageInfo.h"

#include "ProfileBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// translate() gives the key itself back when it finds no translation, so a title can be compared
// either way.
QString tr(const char* key)
{
    return QCoreApplication::translate("ImageInfo", key);
}

QStringList titles(const QList<QPair<QString, QString>>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.first;
    return out;
}

QString valueOf(const QList<QPair<QString, QString>>& rows, const QString& title)
{
    for (const auto& r : rows)
        if (r.first == title)
            return r.second;
    return QStringLiteral("<none>");
}

// Takes the time as wall-clock time in the machine's own zone, so the expected date texts hold in
// whatever zone the tests run.
qint64 localSeconds(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch();
}

} // namespace

// Qt Test runs initTestCase once before the tests. A slot ending in _data fills the table for the
// test of the same name, which then runs once for each row.
class TestImageInfo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void durationText_data();
    void durationText();
    void fileSizeText();
    void fileRows();
    void noMetadataGivesFileRowsOnly();
    void profileRows();
    void datesFollowTheChosenPattern_data();
    void datesFollowTheChosenPattern();
    void missingFile();
};

void TestImageInfo::initTestCase()
{
    CoLanguage::loadLanguage(QStringLiteral("en"));
    QCOMPARE(CoLanguage::currentLanguage(), QStringLiteral("en"));
}

void TestImageInfo::durationText_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("still picture") << qint64(0) << QString();
    QTest::newRow("negative") << qint64(-5) << QString();
    QTest::newRow("under a second") << qint64(999) << QStringLiteral("00:00");
    QTest::newRow("75 s in mm:ss") << qint64(75000) << QStringLiteral("01:15");
    // 3599999 ms is 59 min 59.999 s. The fraction is cut, not rounded, or the text would show a
    // full hour.
    QTest::newRow("59:59") << qint64(3599999) << QStringLiteral("59:59");
    // 3725 = 1 × 3600 + 2 × 60 + 5. The hours appear only from 3600 s on.
    QTest::newRow("3725 s in hh:mm:ss") << qint64(3725000) << QStringLiteral("01:02:05");
    QTest::newRow("just under a day") << qint64(86399000) << QStringLiteral("23:59:59");
    // 86400000 ms is exactly 24 h, the first value past 23:59:59, and gives no text.
    QTest::newRow("a day is no time of day") << qint64(86400000) << QString();
}

void TestImageInfo::durationText()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(IMG::ImageInfo::durationText(ms), text);
    // The same value goes through the static function and through an object that holds it, and
    // both must agree.
    const IMG::ImageInfo info(QStringLiteral("/f"), QStringLiteral("v.mp4"), 10, 0, 0, QSize(), ms, IMG::Exif());
    QCOMPARE(info.durationText(), text);
}

void TestImageInfo::fileSizeText()
{
    const IMG::ImageInfo info(QStringLiteral("/f"), QStringLiteral("a.jpg"), 1572864, 0, 0, QSize(), 0, IMG::Exif());
    QCOMPARE(info.fileSizeText(false), formatByteSize(1572864));
    // 1572864 = 1.5 × 1048576, so the short text is 1.5MB. Passing true adds the exact byte count,
    // grouped the English way.
    QCOMPARE(info.fileSizeText(true), QStringLiteral("1.5MB (1,572,864)"));
    const IMG::ImageInfo empty(QStringLiteral("/f"), QStringLiteral("a.jpg"), 0, 0, 0, QSize(), 0, IMG::Exif());
    QCOMPARE(empty.fileSizeText(true), QString());
    QCOMPARE(valueOf(empty.rows(0).fileRows, tr("file/filesize")), QString());
}

void TestImageInfo::fileRows()
{
    // Compared as a whole list, so the order of the titles counts as well as their presence.
    const QStringList still{tr("file/name"),     tr("file/location"), tr("file/dimensions"),
                            tr("file/filesize"), tr("file/ctime"),    tr("file/mtime")};
    const IMG::ImageInfo picture(QStringLiteral("/pics"), QStringLiteral("a.jpg"), 100, 0, 0, QSize(4000, 3000), 0,
                                 IMG::Exif());
    const IMG::ImageInfoRows rows = picture.rows(3);
    QCOMPARE(titles(rows.fileRows), still);
    QCOMPARE(valueOf(rows.fileRows, tr("file/dimensions")), QStringLiteral("4000 x 3000"));
    QCOMPARE(valueOf(rows.fileRows, tr("file/location")), QStringLiteral("/pics"));

    // A duration above zero adds a seventh row at index 3. The size 0 x 0 leaves the dimensions
    // row in place but empties its value.
    const IMG::ImageInfo video(QStringLiteral("/pics"), QStringLiteral("v.mp4"), 100, 0, 0, QSize(0, 0), 75000,
                               IMG::Exif());
    const IMG::ImageInfoRows videoRows = video.rows(0);
    QCOMPARE(videoRows.fileRows.size(), 7);
    QCOMPARE(videoRows.fileRows.at(3), qMakePair(tr("av/duration"), QStringLiteral("01:15")));
    QCOMPARE(valueOf(videoRows.fileRows, tr("file/dimensions")), QString());
}

void TestImageInfo::noMetadataGivesFileRowsOnly()
{
    const IMG::ImageInfo bare(QStringLiteral("/pics"), QStringLiteral("a.png"), 100, 0, 0, QSize(2, 2), 0,
                              IMG::Exif());
    // Whatever the argument asks for, an empty Exif adds nothing to the six file rows.
    const IMG::ImageInfoRows rows = bare.rows(7);
    QCOMPARE(rows.fileRows.size(), 6);
    QVERIFY(rows.metadataRows.isEmpty());
    QVERIFY(rows.profileRows.isEmpty());
    QVERIFY(rows.thumbnail.isNull());
    QVERIFY(rows.thumbnailSize.isEmpty());
}

void TestImageInfo::profileRows()
{
    IMG::Exif exif(2, 2);
    QVERIFY(exif.setValue(2, QStringLiteral("Tester")));
    const QByteArray profile = srgbProfile();
    exif.setIccProfile(profile);
    QVERIFY(!exif.isEmpty());
    const IMG::ImageInfo info(QStringLiteral("/pics"), QStringLiteral("a.jpg"), 100, 0, 0, QSize(2, 2), 0, exif);
    const IMG::ImageInfoRows with = info.rows(2);
    QVERIFY(!with.profileRows.isEmpty());
    // A colour space signature in an ICC profile is four characters long, so "RGB" keeps its
    // trailing space.
    QCOMPARE(with.profileRows.first(), qMakePair(tr("metadata/colorspace"), QStringLiteral("RGB ")));
    QCOMPARE(with.profileRows.last(), qMakePair(tr("file/size"), formatByteSize(quint64(profile.size()))));
    QVERIFY(titles(with.profileRows).contains(tr("iccprofile/description")));
    QVERIFY(!valueOf(with.metadataRows, exif.entry(2).name).isEmpty());
    // The same object holds a profile, yet 1 leaves its rows out where 2 gives them.
    QVERIFY(info.rows(1).profileRows.isEmpty());

    // The metadata is kept and only the profile replaced, so the empty list can come from nothing
    // but the unreadable profile bytes.
    IMG::Exif broken(exif);
    broken.setIccProfile(QByteArray("not a profile"));
    const IMG::ImageInfo unreadable(QStringLiteral("/pics"), QStringLiteral("a.jpg"), 100, 0, 0, QSize(2, 2), 0,
                                    broken);
    QVERIFY(unreadable.rows(2).profileRows.isEmpty());
}

void TestImageInfo::datesFollowTheChosenPattern_data()
{
    // The stored setting has the form pattern@language. Day 5 and month 3 differ, so a swapped
    // order shows: the default writes 3/5/24, the row 5 pattern 05.03.2024.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::newRow("English default: row 8") << QString() << QStringLiteral("3/5/24 2:07:09 PM");
    QTest::newRow("stored row 5") << QStringLiteral("dd.MM.yyyy HH:mm:ss@en") << QStringLiteral("05.03.2024 14:07:09");
    QTest::newRow("stored pattern not in the table") << QStringLiteral("yyyy|MM|dd@en")
                                                     << QStringLiteral("2024|03|05");
    QTest::newRow("without @ the language decides") << QStringLiteral("dd.MM.yyyy HH:mm:ss")
                                                    << QStringLiteral("3/5/24 2:07:09 PM");
    // With two separators the pattern is not used at all, and the text is that of the default.
    QTest::newRow("two @ are ignored") << QStringLiteral("dd@MM@en") << QStringLiteral("3/5/24 2:07:09 PM");
}

void TestImageInfo::datesFollowTheChosenPattern()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), stored));
    // Clearing follows each change of the setting, so no format chosen for an earlier row carries
    // over.
    DateTimeFormat::clear();
    const qint64 when = localSeconds(2024, 3, 5, 14, 7, 9);
    const IMG::ImageInfo info(QStringLiteral("/pics"), QStringLiteral("a.jpg"), 100, when, when, QSize(), 0,
                              IMG::Exif());
    QCOMPARE(info.modificationTimeText(), text);
    const IMG::ImageInfoRows rows = info.rows(0);
    QCOMPARE(valueOf(rows.fileRows, tr("file/ctime")), text);
    QCOMPARE(valueOf(rows.fileRows, tr("file/mtime")), text);
    CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), QString());
    DateTimeFormat::clear();
}

void TestImageInfo::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gone/photo.jpg"));
    // The folder "gone" is never made. Name and folder still come from the path, while size and
    // time fall back to 0 and the time's text is empty.
    const IMG::ImageInfo info(path, QSize(10, 10), QSize(72, 72), 0, IMG::Exif());
    QVERIFY(!info.exists());
    QCOMPARE(info.fileName(), QStringLiteral("photo.jpg"));
    QCOMPARE(info.path(), dir.filePath(QStringLiteral("gone")));
    QCOMPARE(info.fileSize(), qint64(0));
    QCOMPARE(info.modificationTime(), qint64(0));
    QCOMPARE(info.modificationTimeText(), QString());

    const QString real = dir.filePath(QStringLiteral("here.jpg"));
    QFile f(real);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("12345");
    // Closing flushes the five bytes to disk before ImageInfo looks at the file's size.
    f.close();
    const IMG::ImageInfo present(real, QSize(), QSize(), 0, IMG::Exif());
    QVERIFY(present.exists());
    QCOMPARE(present.fileSize(), qint64(5));
    QVERIFY(present.modificationTime() > 0);
}

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included here for its
// meta-object to be linked.
QTEST_MAIN(TestImageInfo)
#include "tst_imageinfo.moc"
