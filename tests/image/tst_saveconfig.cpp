/*
 * Checks how save settings for file names, folders and image options are loaded, stored and
 * applied. A typical case writes text into CoConfigStore, gives a config object a prefix, calls
 * load() and compares the fields, or sets fields by hand and asks for the resulting file name or
 * folder. The cases share one config store, so they mostly use their own prefixes under "Test/".
 * The JPEG and WebP qualities are not kept per prefix, so the case that changes them sets them
 * back before it ends.
 */
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "image/save/SaveConfig.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs the private slots as test cases in their declared order, and a slot named like
// another plus "_data" supplies that one's rows. The static helpers sit outside the slots section,
// so they are not run as tests.
class TestSaveConfig : public QObject {
    Q_OBJECT
private:
    // Builds the time in the local zone because the expected names hold local dates and times. The
    // default hour of noon keeps cases that only look at the date well away from midnight.
    static qint64 localSecs(int y, int m, int d, int h = 12, int min = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime).toSecsSinceEpoch();
    }
    // Stores raw text under the key that load() reads for this prefix, so a row can hold values
    // that save() might not write. The prefix has to be set before load(), since it selects the
    // key.
    static SaveNameConfig loadedName(const QString& prefix, const QString& text)
    {
        CoConfigStore::setValue(prefix + ".SaveName", text);
        SaveNameConfig name;
        name.setPrefix(prefix);
        name.load();
        return name;
    }

private slots:
    void nameDefaultsFromAbsentSetting()
    {
        SaveNameConfig name;
        // The defaults are set before load(), which copies them into basicPrefix and basicSuffix
        // when the store holds no setting.
        name.defaultPrefix = "resize_";
        name.defaultSuffix = "_resize";
        name.setPrefix("Test/Absent");
        name.load();
        QCOMPARE(name.mode, 0);
        QCOMPARE(name.basicType, 0);
        QCOMPARE(name.basicPrefix, QStringLiteral("resize_"));
        QCOMPARE(name.basicSuffix, QStringLiteral("_resize"));
        QCOMPARE(name.nameFormat, QStringLiteral("N"));
        QCOMPARE(name.separator, QStringLiteral("-"));
        QCOMPARE(name.dateType, 1);
        QCOMPARE(name.dateFormat, QStringLiteral("YYYYMMDD"));
        QCOMPARE(name.timeFormat, QStringLiteral("HHMMSS"));
        QCOMPARE(name.serialNumber, 1);
        QCOMPARE(name.serialCounter, 1);
        QCOMPARE(name.serialDigit, 0);

        // With the original name disallowed, the same absent setting must load as basicType 1
        // rather than 0, because type 0 leaves the name as it is.
        SaveNameConfig strict;
        strict.setOriginalAllowed(false);
        strict.setPrefix("Test/Absent");
        strict.load();
        QCOMPARE(strict.basicType, 1);
    }

    void nameIsStoredInItsOrderAndReadBack()
    {
        SaveNameConfig name;
        name.setPrefix("Batch/Save");
        name.mode = 1;
        name.basicType = 3;
        // The space, "&" and "=" would break the key=value&key=value text if they were written
        // unescaped, so these two values prove the round trip through save() and load().
        name.basicReplaceFrom = "a b";
        name.basicReplaceTo = "c&d=e";
        name.prefix = "trip_";
        name.nameFormat = "DNS";
        name.separator = "";
        name.dateType = 2;
        name.dateFormat = "YYYY-MM-DD";
        name.serialNumber = 7;
        name.serialDigit = 3;
        name.save();
        const QString text = CoConfigStore::stringValue("Batch/Save.SaveName");
        QVERIFY2(text.startsWith("mode=advanced&basicType=replace&"), qPrintable(text));
        // The empty separator must still be written as a key. If it were left out, load() could
        // not tell it from an absent setting, which gives "-".
        QVERIFY(text.contains("separator=&"));

        SaveNameConfig back;
        back.setPrefix("Batch/Save");
        back.load();
        QCOMPARE(back.mode, 1);
        QCOMPARE(back.basicType, 3);
        QCOMPARE(back.basicReplaceFrom, QStringLiteral("a b"));
        QCOMPARE(back.basicReplaceTo, QStringLiteral("c&d=e"));
        QCOMPARE(back.prefix, QStringLiteral("trip_"));
        QCOMPARE(back.nameFormat, QStringLiteral("DNS"));
        QCOMPARE(back.separator, QString("")); // empty stays empty, not "-"
        QVERIFY(!back.separator.isNull() || back.separator.isEmpty());
        QCOMPARE(back.dateType, 2);
        QCOMPARE(back.dateFormat, QStringLiteral("YYYY-MM-DD"));
        QCOMPARE(back.serialNumber, 7);
        // The counter is not set before save(). Loading starts it at the stored serialNumber, here
        // 7.
        QCOMPARE(back.serialCounter, 7);
        QCOMPARE(back.serialDigit, 3);
    }

    void storedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("serialNumber");
        QTest::addColumn<int>("serialDigit");
        QTest::addColumn<int>("nextCounter"); // after one file numbered with "S"
        // Digit counts are corrected at load: 7 falls back to 2, 4 is kept and -3 becomes 0. Text
        // that is no number gives 1 for serialNumber and 0 for serialDigit.
        QTest::newRow("digit 7 becomes 2") << "serialDigit=7" << 1 << 2 << 2;
        QTest::newRow("digit 4 stays") << "serialDigit=4" << 1 << 4 << 2;
        QTest::newRow("negative digit pads nothing") << "serialDigit=-3" << 1 << 0 << 2;
        QTest::newRow("number not a number is 1") << "serialNumber=abc&serialDigit=x" << 1 << 0 << 2;
        QTest::newRow("number 12") << "serialNumber=12" << 12 << 0 << 13;
        // Adding one to the largest int would be signed overflow, which is undefined in C++, so
        // the counter has to stay at 2147483647.
        QTest::newRow("largest int stays there") << "serialNumber=2147483647" << 2147483647 << 0 << 2147483647;
    }
    void storedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, serialNumber);
        QFETCH(int, serialDigit);
        QFETCH(int, nextCounter);
        SaveNameConfig name = loadedName("Test/Numbers", text);
        QCOMPARE(name.serialNumber, serialNumber);
        QCOMPARE(name.serialCounter, serialNumber);
        QCOMPARE(name.serialDigit, serialDigit);
        name.mode = 1;
        // The pattern needs an "S", because nextSerial() leaves the counter alone for patterns
        // without one.
        name.nameFormat = "S";
        name.nextSerial();
        QCOMPARE(name.serialCounter, nextCounter);
        // The expected text is padded with zeros to at least serialDigit places: counter 2 with 4
        // digits gives "0002.jpg", and counter 13 with 0 digits gives "13.jpg".
        QCOMPARE(name.fileName("a.jpg", "", 1, 0), QString("%1.jpg").arg(nextCounter, serialDigit, 10, QChar('0')));
    }

    void blankPartsTakeThePageDefaults()
    {
        // "%20%20" decodes to two spaces. Both a blank and an empty part count as not set and take
        // the page default, unlike the separator, where empty is a valid value.
        CoConfigStore::setValue("Test/Blank.SaveName", "basicType=prefix&basicPrefix=%20%20&basicSuffix=");
        SaveNameConfig name;
        name.defaultPrefix = "batch_";
        name.defaultSuffix = "_batch";
        name.setPrefix("Test/Blank");
        name.load();
        QCOMPARE(name.basicType, 1);
        QCOMPARE(name.basicPrefix, QStringLiteral("batch_"));
        QCOMPARE(name.basicSuffix, QStringLiteral("_batch"));
    }

    void location()
    {
        // The blank subfolder loads as "output" and the empty custom folder as the pictures path,
        // so folder() has something to work with for either type.
        CoConfigStore::setValue("Test/Loc.SaveLocation", "type=subfolder&subfolder=%20&customfolder=");
        SaveLocationConfig open;
        open.setPrefix("Test/Loc");
        open.load();
        QCOMPARE(open.type, 1);
        QCOMPARE(open.subfolder, QStringLiteral("output"));
        QCOMPARE(open.customFolder, picturesPath());
        QCOMPARE(open.folder("C:/Photos"), QStringLiteral("C:/Photos/output"));
        // Disallowing the original folder also rules out a subfolder of it. The type moves from 1
        // to 2 at once, without another load(), and folder() then ignores the source folder.
        open.setOriginalAllowed(false);
        QCOMPARE(open.type, 2);
        QCOMPARE(open.folder("C:/Photos"), picturesPath());

        // The reverse order, with the restriction set before load(), must end in the same type.
        SaveLocationConfig strict;
        strict.setOriginalAllowed(false);
        strict.setPrefix("Test/Loc");
        strict.load();
        QCOMPARE(strict.type, 2);

        strict.customFolder = "/srv/out";
        strict.save();
        // The stored text holds the corrected values, not the ones first read: the type is now
        // customfolder and the blank subfolder has become "output". Slashes are written as %2F.
        QCOMPARE(CoConfigStore::stringValue("Test/Loc.SaveLocation"),
                 QStringLiteral("type=customfolder&subfolder=output&customfolder=%2Fsrv%2Fout"));
    }

    void options()
    {
        SaveOptionConfig absent;
        absent.setPrefix("Test/NoOptions");
        absent.load();
        QVERIFY(absent.backup);
        QVERIFY(absent.keepExif);
        QVERIFY(!absent.keepFileTime);
        QVERIFY(!absent.dpiEnabled);
        QCOMPARE(absent.dpi, 72);
        QVERIFY(absent.format.isEmpty());
        QCOMPARE(absent.jpegQuality, 95);
        QCOMPARE(absent.webpQuality, 70);
        // A format without a quality setting reports -1.
        QCOMPARE(saveQuality("png"), -1);

        SaveOptionConfig batch;
        batch.setPrefix("Batch/Save");
        batch.load();
        batch.jpegQuality = 80;
        batch.webpQuality = 60;
        batch.backup = false;
        batch.keepFileTime = true;
        batch.dpiEnabled = true;
        batch.dpi = 300;
        batch.format = "webp";
        batch.save();
        // The qualities go to keys under System/Image instead of the object's own prefix, which is
        // why the editor object below sees 80 and 60 while its backup flag keeps the default.
        QCOMPARE(CoConfigStore::intValue("System/Image/jpegQuality"), 80);
        QCOMPARE(CoConfigStore::intValue("System/Image/webpQuality"), 60);

        SaveOptionConfig editor; // another prefix sees the shared qualities
        editor.setPrefix("Editor/Save");
        editor.load();
        QCOMPARE(editor.jpegQuality, 80);
        QCOMPARE(editor.webpQuality, 60);
        QVERIFY(editor.backup);

        SaveOptionConfig back;
        back.setPrefix("Batch/Save");
        back.load();
        QVERIFY(!back.backup);
        QVERIFY(back.keepFileTime);
        QVERIFY(!back.dpiEnabled); // the option starts off at every load
        QCOMPARE(back.dpi, 300);
        QCOMPARE(back.format, QStringLiteral("webp"));
        // Puts the shared qualities back to the values that the first part of this case expects
        // for an absent setting.
        setSaveQuality("jpeg", 95);
        setSaveQuality("webp", 70);
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("basicType");
        // The row's mode and basicType decide which of the fields filled from this column is used.
        QTest::addColumn<QString>("part"); // prefix, suffix or replacement by the rule
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("nameFormat");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // A null string for columns that the row's rule does not read.
        const QString none;
        // "DNS" gives the date, the source name and the serial, joined by "-": 2024-01-31,
        // IMG_0001, and 7 padded to 007. The prefix goes in front without a separator, and the
        // format "png" replaces the extension.
        QTest::newRow("trip pattern to png") << 1 << 0 << "trip_" << none << "DNS" << "-" << 7 << 3 << "png"
                                             << "IMG_0001.JPG" << "trip_2024-01-31-IMG_0001-007.png";
        QTest::newRow("trip pattern keeps .JPG") << 1 << 0 << "trip_" << none << "DNS" << "-" << 7 << 3 << ""
                                                 << "IMG_0001.JPG" << "trip_2024-01-31-IMG_0001-007.JPG";
        QTest::newRow("last dot splits") << 0 << 0 << none << none << "N" << "-" << 1 << 2 << ""
                                         << "archive.tar.gz" << "archive.tar.gz";
        QTest::newRow("suffix before the last dot") << 0 << 2 << "_s" << none << "N" << "-" << 1 << 2 << ""
                                                    << "archive.tar.gz" << "archive.tar_s.gz";
        QTest::newRow("no dot: no extension") << 0 << 1 << "p_" << none << "N" << "-" << 1 << 2 << ""
                                              << "README" << "p_README";
        // The only dot is also the last one, so the base name is empty and "hidden" is the
        // extension. The prefix lands before the dot.
        QTest::newRow("leading dot is the extension") << 0 << 1 << "p_" << none << "N" << "-" << 1 << 2 << ""
                                                      << ".hidden" << "p_.hidden";
        QTest::newRow("replace ignores case") << 0 << 3 << "trip" << "holiday" << "N" << "-" << 1 << 2 << ""
                                              << "Holiday_holiday.jpg" << "trip_trip.jpg";
        // An empty search text must mean no replacement, since an empty string would otherwise
        // match at every position.
        QTest::newRow("empty replace text keeps the name") << 0 << 3 << "trip" << "" << "N" << "-" << 1 << 2 << ""
                                                           << "Holiday.jpg" << "Holiday.jpg";
        QTest::newRow("serial digits 0") << 1 << 0 << "" << none << "S" << "-" << 5 << 0 << "" << "a.jpg" << "5.jpg";
        QTest::newRow("serial digits 1") << 1 << 0 << "" << none << "S" << "-" << 5 << 1 << "" << "a.jpg" << "5.jpg";
        QTest::newRow("serial digits 4") << 1 << 0 << "" << none << "S" << "-" << 5 << 4 << "" << "a.jpg" << "0005.jpg";
        // The digit count is a minimum width, so 12345 with 2 digits keeps all its places.
        QTest::newRow("serial never cut") << 1 << 0 << "" << none << "S" << "-" << 12345 << 2 << "" << "a.jpg" << "12345.jpg";
        // The unknown "x" yields an empty part that is still joined: "a", "" and "3" with "_"
        // between them give "a__3".
        QTest::newRow("unknown letters add nothing but separators") << 1 << 0 << "" << none << "NxS" << "_" << 3 << 0 << ""
                                                                    << "a.jpg" << "a__3.jpg";
        // Stored parts that would leave the output folder give no name at all.
        QTest::newRow("prefix with a slash") << 0 << 1 << "../" << none << "N" << "-" << 1 << 2 << "" << "a.jpg" << "";
        QTest::newRow("prefix with a backslash") << 0 << 1 << "x\\" << none << "N" << "-" << 1 << 2 << "" << "a.jpg" << "";
        QTest::newRow("suffix with dot dot") << 0 << 2 << ".." << none << "N" << "-" << 1 << 2 << "" << "a.jpg" << "";
        // The NUL is appended as a QChar because a string literal would end at it.
        QTest::newRow("suffix with NUL") << 0 << 2 << QString("x") + QChar(0) << none << "N" << "-" << 1 << 2 << ""
                                         << "a.jpg" << "";
        // The search text "a" matches the whole base name, so the slash really reaches the result
        // and the name must come back empty.
        QTest::newRow("replacement with a slash") << 0 << 3 << "x/y" << "a" << "N" << "-" << 1 << 2 << "" << "a.jpg" << "";
        QTest::newRow("separator with a slash") << 1 << 0 << "" << none << "NS" << "/" << 1 << 2 << "" << "a.jpg" << "";
        QTest::newRow("pattern prefix with dot dot") << 1 << 0 << "../../" << none << "N" << "-" << 1 << 2 << ""
                                                     << "a.jpg" << "";
    }
    // Runs once per row and puts the same part into the prefix, suffix and replacement fields, so
    // a rule that read the wrong field's type would show up in the expected name.
    void fileNames()
    {
        QFETCH(int, mode);
        QFETCH(int, basicType);
        QFETCH(QString, part);
        QFETCH(QString, from);
        QFETCH(QString, nameFormat);
        QFETCH(QString, separator);
        QFETCH(int, counter);
        QFETCH(int, digits);
        QFETCH(QString, format);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        SaveNameConfig name;
        name.mode = mode;
        name.basicType = basicType;
        name.basicPrefix = part;
        name.basicSuffix = part;
        name.basicReplaceTo = part;
        name.basicReplaceFrom = from;
        name.prefix = mode == 1 ? part : QString();
        name.nameFormat = nameFormat;
        name.separator = separator;
        name.serialCounter = counter;
        name.serialDigit = digits;
        name.dateFormat = "YYYY-MM-DD";
        name.dateType = 1;
        // The last two arguments are the file time and the taken time. The taken time is 0 here,
        // and dateType 1 uses the file time.
        QCOMPARE(name.fileName(source, format, localSecs(2024, 1, 31), 0), expected);
    }

    void timesAndMoments()
    {
        SaveNameConfig name;
        name.mode = 1;
        name.nameFormat = "NT";
        name.separator = "";
        // "MM" means minutes in a time format, though it means the month in a date format:
        // 09:05:07 gives "09-05-07".
        name.timeFormat = "HH-MM-SS";
        name.dateType = 1;
        QCOMPARE(name.fileName("a.jpg", "", localSecs(2024, 1, 31, 9, 5, 7), 0), QStringLiteral("a09-05-07.jpg"));
        // Taken time first for dateType 2, then the file time, then now.
        name.nameFormat = "D";
        name.dateType = 2;
        QCOMPARE(name.fileName("a.jpg", "", localSecs(2020, 2, 3), localSecs(2019, 5, 6)),
                 QStringLiteral("20190506.jpg"));
        // A time of 0 counts as unknown, so the choice moves on to the next source.
        QCOMPARE(name.fileName("a.jpg", "", localSecs(2020, 2, 3), 0), QStringLiteral("20200203.jpg"));
        const QString today = QDate::currentDate().toString("yyyyMMdd") + ".jpg";
        const QString named = name.fileName("a.jpg", "", 0, 0);
        QVERIFY(named == today || named == QDate::currentDate().addDays(1).toString("yyyyMMdd") + ".jpg");
    }

    void serialsAndChanges()
    {
        SaveNameConfig name;
        name.mode = 1;
        name.nameFormat = "SN";
        name.serialDigit = 0;
        name.serialCounter = 1;
        // Three steps take the counter from 1 to 4, and fileName() then uses that value without
        // advancing it.
        for (int i = 0; i < 3; ++i)
            name.nextSerial();
        QCOMPARE(name.fileName("a.jpg", "", 1, 0), QStringLiteral("4-a.jpg"));
        name.nameFormat = "ND";
        name.nextSerial();
        // "ND" has no serial, so the counter stays at 4.
        QCOMPARE(name.serialCounter, 4);

        // changesName() is given no file name and judges by the settings alone. "N" without a
        // prefix changes nothing, while a replacement with a non-empty search text counts as a
        // change even if a given name may not contain it.
        name.nameFormat = "N";
        QVERIFY(!name.changesName());
        name.nameFormat = "NS";
        QVERIFY(name.changesName());
        name.mode = 0;
        name.basicType = 3;
        name.basicReplaceFrom = "";
        QVERIFY(!name.changesName());
        name.basicReplaceFrom = "zzz";
        QVERIFY(name.changesName());
    }

    void unsafeSubfolders_data()
    {
        QTest::addColumn<QString>("subfolder");
        QTest::newRow("parent") << "..";
        QTest::newRow("up and over") << "../other";
        QTest::newRow("nested") << "a/b";
        QTest::newRow("absolute") << "/etc";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("NUL") << QString("out") + QChar(0);
    }
    void unsafeSubfolders()
    {
        QFETCH(QString, subfolder);
        // Stores the values as a map, so the slashes, backslash and NUL need no escaping by hand.
        CoConfigStore::setMapValue("Test/Unsafe.SaveLocation", {{"type", "subfolder"}, {"subfolder", subfolder}});
        SaveLocationConfig location;
        location.setPrefix("Test/Unsafe");
        location.load();
        // load() keeps the subfolder type even for these values. The refusal comes from folder(),
        // which returns an empty string, so a caller has to check for that before using the path.
        QCOMPARE(location.type, 1);
        QVERIFY(location.folder("/photos").isEmpty());
    }

    // Two calls in a row for the same target must give different paths, both in the target's own
    // folder. A target whose folder does not exist gives an empty path.
    void tempSavePathIsNewAndBesideTheTarget()
    {
        // The folder and its contents are removed when this object goes out of scope.
        QTemporaryDir dir;
        const QString target = dir.filePath("out.jpg");
        const QString first = tempSavePath(target);
        const QString second = tempSavePath(target);
        QVERIFY(!first.isEmpty());
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(target).absolutePath());
        QVERIFY(QFileInfo(first).fileName().startsWith("Duskmeadow-save-"));
        QVERIFY(tempSavePath(dir.filePath("missing/out.jpg")).isEmpty());
    }

    void picturesFolder()
    {
        QCOMPARE(userPicturesPath(), picturesPath() + "/Duskmeadow X");
        // Only the end of the display path is compared, as its beginning may be written
        // differently from the real path.
        QVERIFY(userPicturesDisplayPath().endsWith("/Duskmeadow X"));
    }
};

// Generates main(), which runs the slots. The .moc include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSaveConfig)
#include "tst_saveconfig.moc"
