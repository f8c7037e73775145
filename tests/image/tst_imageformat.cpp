#include "image/ImageFormat.h"
#include "image/ImageRoutes.h"
#include "image/MediaFormat.h"

#include <QtConcurrent>
#include <QtTest>

class TestImageFormat : public QObject {
    Q_OBJECT
private slots:
    void formatOfFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format");
        QTest::newRow("backslashes, dot only in a folder") << "C:\\photos\\a.b\\IMG" << "";
        QTest::newRow("slashes, dot only in a folder") << "/photos/a.b/IMG" << "";
        QTest::newRow("double extension") << "archive.tar.JPG" << "jpeg";
        QTest::newRow("ends in a dot") << "/tmp/name." << "";
        QTest::newRow("only dot and extension") << ".jpg" << "jpeg";
        QTest::newRow("no extension") << "README" << "";
        QTest::newRow("heic") << "/x/y.HEIC" << "raw.heif";
        QTest::newRow("avif") << "/x/y.avif" << "raw.heif";
        QTest::newRow("dmxprj") << "a.dmxprj" << "dmxprj";
    }

    void formatOfFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QCOMPARE(IMG::formatOfFile(path), format);
    }

    void formatOfExtension_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("format");
        QTest::newRow("TIF") << "TIF" << "tiff";
        QTest::newRow("heic") << "heic" << "raw.heif";
        QTest::newRow("avif") << "AVIF" << "raw.heif";
        QTest::newRow("svgz") << "svgz" << "svg";
        QTest::newRow("raw goes to the first row") << "raw" << "raw.leica";
        QTest::newRow("with the dot") << ".jpg" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("cr3") << "cr3" << "raw.canon";
    }

    void formatOfExtension()
    {
        QFETCH(QString, ext);
        QFETCH(QString, format);
        QCOMPARE(IMG::formatOfExtension(ext), format);
    }

    void formatExtension()
    {
        QCOMPARE(IMG::formatExtension("jpeg"), QString("jpg"));
        QCOMPARE(IMG::formatExtension("JPEG"), QString("jpg"));
        QCOMPARE(IMG::formatExtension("tiff"), QString("tiff"));
        QCOMPARE(IMG::formatExtension("raw.general"), QString());
        QCOMPARE(IMG::formatExtension("nothing"), QString());
    }

    void canWriteFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("raw");
        QTest::newRow("raw.nikon") << "raw.nikon" << false << true;
        QTest::newRow("dmxprj") << "dmxprj" << false << false;
        QTest::newRow("svg") << "svg" << false << false;
        QTest::newRow("psd") << "psd" << false << false;
        QTest::newRow("WeBp") << "WeBp" << true << false;
        QTest::newRow("unknown") << "xyz" << false << false;
    }

    void canWriteFormat()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QFETCH(bool, raw);
        bool isRaw = true;
        QCOMPARE(IMG::canWriteFormat(name, &isRaw), writable);
        QCOMPARE(isRaw, raw);
        QCOMPARE(IMG::canWriteFormat(name, nullptr), writable);
    }

    void isRawFile()
    {
        QVERIFY(IMG::isRawFile("/x/a.heic"));
        QVERIFY(IMG::isRawFile("/nonexistent/a.dng"));
        QVERIFY(!IMG::isRawFile("/x/a.jpg"));
        QVERIFY(!IMG::isRawFile("/x/a"));
        // TIFF files are raw only when the raw engine's probe says so.
        QVERIFY(!IMG::isRawFile("/x/a.tif"));
        IMG::routes().tiffRawProbe = [](const QString& path) { return path.contains("raw"); };
        QVERIFY(IMG::isRawFile("/x/raw.tif"));
        QVERIFY(!IMG::isRawFile("/x/plain.tiff"));
        IMG::routes().tiffRawProbe = nullptr;
    }

    void supportedFormats()
    {
        QCOMPARE(IMG::supportedFormats(true),
                 QStringList({"jpeg", "png", "gif", "bmp", "tiff", "webp"}));
        const QStringList all = IMG::supportedFormats(false);
        QCOMPARE(all.size(), 27);
        QCOMPARE(all.first(), QString("raw.adobe"));
        QCOMPARE(all.last(), QString("dmxprj"));
        const QStringList exts = IMG::extensionsOfFormats(all);
        QCOMPARE(exts.count("raw"), 2);
        QVERIFY(IMG::extensionsOfFormats({"raw.general"}).isEmpty());
        QCOMPARE(IMG::extensionsOfFormats({"jpeg", "jpeg"}), QStringList({"jpg", "jpeg", "jpg", "jpeg"}));
    }

    void filters()
    {
        QCOMPARE(IMG::formatFilter("jpeg"), QString("JPEG (*.jpg *.jpeg)"));
        QCOMPARE(IMG::formatFilter("raw.canon"), QString("Canon Raw File (*.crw *.cr2 *.cr3)"));
        QCOMPARE(IMG::formatFilter("raw.general"), QString("General Raw File ()"));
        QCOMPARE(IMG::formatFilter("raw.general", true), QString());
        QCOMPARE(IMG::formatFilter("nothing"), QString());
        QCOMPARE(IMG::imageFileFilter({"jpeg", "png"}, {}), QString("Images (*.jpg *.jpeg *.png)"));
        QCOMPARE(IMG::imageFileFilter({}, {}), QString("Images ()"));
        QCOMPARE(IMG::imageFileFilter({"nothing", "png", "raw.general", "gif"}, {"mp4"}),
                 QString("Images (*.png *.gif *.mp4)"));
        QCOMPARE(IMG::saveFileFilter({"jpeg", "png", "gif"}, "png"),
                 QString("PNG (*.png);;JPEG (*.jpg *.jpeg);;GIF (*.gif)"));
        QCOMPARE(IMG::saveFileFilter({"jpeg", "png"}, "webp"), QString("JPEG (*.jpg *.jpeg);;PNG (*.png)"));
        QCOMPARE(IMG::saveFileFilter({"jpeg", "png"}, "PNG"), QString("JPEG (*.jpg *.jpeg);;PNG (*.png)"));
    }

    void tableIsBuiltOnceAcrossThreads()
    {
        QList<QFuture<int>> futures;
        for (int i = 0; i < 8; ++i)
            futures << QtConcurrent::run([] { return IMG::imageFormats().size(); });
        for (QFuture<int>& f : futures)
            QCOMPARE(f.result(), 27);
    }

    void mediaTables()
    {
        QCOMPARE(IMG::supportedVideoFormats().size(), 46);
        QCOMPARE(IMG::supportedVideoFormats().first(), QString("mpeg4"));
        QCOMPARE(IMG::supportedVideoFormats().last(), QString("hevc"));
        QCOMPARE(IMG::supportedAudioFormats(), QStringList({"mp3", "wav", "ogg", "m4a"}));
        QCOMPARE(IMG::videoFormatOfExtension("MP4"), QString("mpeg4"));
        QCOMPARE(IMG::videoFormatOfExtension("mpg"), QString("mpeg"));
        QCOMPARE(IMG::videoFormats().first().description, QString("MPEG4"));
        QVERIFY(IMG::isVideoFile("/a/b/clip.mkv"));
        QVERIFY(!IMG::isVideoFile("/a/b/clip.jpg"));
        QVERIFY(IMG::isAudioFile("/a/b/song.WAV"));
        QCOMPARE(IMG::extensionsOfVideoFormats({"mpeg4", "nothing", "avi"}), QStringList({"mp4", "mpg4", "avi"}));
        // No extension is shared between the image, video and audio tables.
        const QStringList images = IMG::extensionsOfFormats(IMG::supportedFormats(false));
        for (const QString& e : IMG::extensionsOfVideoFormats(IMG::supportedVideoFormats()))
            QVERIFY2(!images.contains(e), qPrintable(e));
        for (const QString& e : IMG::extensionsOfAudioFormats(IMG::supportedAudioFormats()))
            QVERIFY2(!images.contains(e), qPrintable(e));
        QSize frame(5, 5);
        qint64 duration = 7;
        QVERIFY(IMG::videoThumbnail("/a/clip.mp4", 1000, &frame, &duration).isNull());
        QCOMPARE(frame, QSize(0, 0));
        QCOMPARE(duration, qint64(0));
    }

    void mediaLookups_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("MP4 in capitals") << "/v/a.MP4" << "mpeg4" << "";
        QTest::newRow("mpeg") << "/v/a.mpeg" << "mpeg" << "";
        QTest::newRow("ogm") << "/v/a.ogm" << "ogm" << "";
        QTest::newRow("ogx") << "/v/a.ogx" << "ogx" << "";
        QTest::newRow("ogv is video only") << "/v/a.ogv" << "ogv" << "";
        QTest::newRow("mp3 is audio only") << "/v/song.MP3" << "" << "mp3";
        QTest::newRow("dot only in a folder name") << "/v/my.music/song" << "" << "";
        QTest::newRow("trailing dot") << "/v/song." << "" << "";
    }
    void mediaLookups()
    {
        QFETCH(QString, path);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QCOMPARE(IMG::videoFormatOfFile(path), video);
        QCOMPARE(IMG::audioFormatOfFile(path), audio);
        QCOMPARE(IMG::isVideoFile(path), !video.isEmpty());
        QCOMPARE(IMG::isAudioFile(path), !audio.isEmpty());
    }

    void mediaExtensionsAreEachOnce()
    {
        const QStringList video = IMG::extensionsOfVideoFormats(IMG::supportedVideoFormats());
        QCOMPARE(video.size(), 48);
        QCOMPARE(QSet<QString>(video.begin(), video.end()).size(), 48);
        QVERIFY(IMG::extensionsOfVideoFormats(IMG::supportedAudioFormats()).isEmpty());
        for (const IMG::MediaFormat& f : IMG::videoFormats() + IMG::audioFormats())
            QCOMPARE(f.description, f.name.toUpper());
    }
};

QTEST_GUILESS_MAIN(TestImageFormat)
#include "tst_imageformat.moc"
