// Clipboard services: pictures with their offered name, file lists, text and metadata go to the
// clipboard in the program's own formats and come back from it.
#include "browser/viewer/ClipboardServices.h"
#include "image/ImageInfo.h"

#include "image/Exif.h"
#include "common/widgets/CoToastHolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

namespace {

// Returns the path, or an empty string when either save fails. The picture has to be on disk
// before its metadata can be set, because Exif loads from that file and then saves back into it.
// Field 3 carries markup characters so that a later test can see them arrive unchanged.
QString writeJpeg(const QString& path, const QString& model)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    if (!image.save(path, "JPEG"))
        return QString();
    IMG::Exif exif(path);
    exif.setValue(0, QStringLiteral("Meadow"));
    exif.setValue(1, model);
    exif.setValue(3, QStringLiteral("<b>Bold</b> artist"));
    if (!exif.save(path))
        return QString();
    return path;
}

// Does no range check: b must hold at least offset + 4 bytes, so callers compare the size first.
quint32 u32(const QByteArray& b, int offset)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + offset));
}

QString tr(const char* key)
{
    return QCoreApplication::translate("ClipboardServices", key);
}

} // namespace

// The tests share the files made in initTestCase and the clipboard, which belongs to the whole
// process. Each test that reads the clipboard therefore puts its own content there first and does
// not build on what another one left.
class TestClipboardServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void offeredName_data();
    void offeredName();
    void imageRoundTrip();
    void infoRoundTrip();
    void infoOfEmptyRecordHasNoMetadata();
    void parse_data();
    void parse();
    void mimeHasImage_data();
    void mimeHasImage();
    void shellIdListOfEmptyItem();
    void shellIdListRoundTrip();
    void shellIdListRejectsBadBytes_data();
    void shellIdListRejectsBadBytes();
    void urlsSkipEmptyPaths();
    void fileCopyAndFailure();
    void textAndMimeCopies();

private:
    // Lives as long as the test object, so the paths that the data functions build from it stay
    // valid for every row.
    QTemporaryDir m_dir;
    QString m_jpeg;
};

// Runs once, before the data functions that use these files. If a check fails here, Qt Test skips
// the remaining tests.
void TestClipboardServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_jpeg = writeJpeg(m_dir.filePath(QStringLiteral("photo.jpg")), QStringLiteral("Heron 5"));
    QVERIFY(!m_jpeg.isEmpty());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("sub")));
    QImage(4, 4, QImage::Format_RGB32).save(m_dir.filePath(QStringLiteral("a.png")), "PNG");
    QFile text(m_dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("x");
}

// The suffix goes in before the last dot, or at the end when there is none: "a.b.png" becomes
// "a.b-crop.png" and "scan" becomes "scan-crop".
void TestClipboardServices::offeredName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix") << "photo.jpg" << "" << "photo.jpg";
    QTest::newRow("crop") << "photo.jpg" << "-crop" << "photo-crop.jpg";
    QTest::newRow("no dot") << "scan" << "-crop" << "scan-crop";
    QTest::newRow("last dot") << "a.b.png" << "-crop" << "a.b-crop.png";
    QTest::newRow("empty name") << "" << "" << "";
}

void TestClipboardServices::offeredName()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(offeredImageName(name, suffix), expected);
}

// The name travels beside the picture in a format of its own and comes back as it was offered,
// without an extension being added.
void TestClipboardServices::imageRoundTrip()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(qRgb(200, 10, 10));
    QWidget w;
    QVERIFY(copyImageToClipboard(&w, image, QStringLiteral("scan"), QStringLiteral("-crop")));
    const QMimeData* data = clipboardMimeData();
    QVERIFY(data);
    QCOMPARE(data->data(QLatin1String(MimeFileName)), QByteArray("scan-crop"));
    QVERIFY(clipboardHasImage(false));
    // With the flag set, only files count, and a bare picture is not one.
    QVERIFY(!clipboardHasImage(true));

    QStringList files;
    QImage back;
    QString name;
    parseMimeData(data, files, back, name);
    QVERIFY(files.isEmpty());
    QCOMPARE(back.size(), image.size());
    QCOMPARE(back.pixel(3, 3), qRgb(200, 10, 10));
    QCOMPARE(name, QStringLiteral("scan-crop"));
}

// One copy puts two forms on the clipboard: readable text, and the metadata inside a tiny JPEG
// that Exif loads from bytes. Both are checked against the values that writeJpeg stored.
void TestClipboardServices::infoRoundTrip()
{
    // Posted before the spy exists, so the spy counts only the toast raised by the copy.
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    const IMG::Exif exif(m_jpeg);
    const IMG::ImageInfo info(m_jpeg, QSize(32, 24), QSize(72, 72), 0, exif);
    QWidget w;
    QVERIFY(copyInfoToClipboard(&w, info));
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts.at(0).at(1).toString(), tr("clipboard/copycomplete"));

    QVERIFY(clipboardHasExif());
    const QByteArray carrier = clipboardExifData();
    // These two bytes start every JPEG. The load below then shows that the carrier is a whole
    // picture and not just a header.
    QVERIFY(carrier.startsWith("\xFF\xD8"));
    QImage tiny;
    QVERIFY(tiny.loadFromData(carrier, "JPEG"));
    QCOMPARE(tiny.size(), QSize(1, 1));
    IMG::Exif pasted;
    pasted.load(carrier);
    QCOMPARE(pasted.displayText(1), QStringLiteral("Heron 5"));
    QCOMPARE(pasted.displayText(0), QStringLiteral("Meadow"));

    const QString text = clipboardMimeData()->text();
    // Each line is a translated label, a colon and the value, so the label is looked up here and
    // the later checks leave it out.
    QVERIFY(text.contains(QCoreApplication::translate("ImageInfo", "file/name") + QStringLiteral(": photo.jpg\n")));
    QVERIFY(text.contains(QStringLiteral(": 32 x 24\n")));
    QVERIFY(text.contains(QStringLiteral(": Heron 5\n")));
    // Text is carried as it is, never marked up.
    QVERIFY(text.contains(QStringLiteral("<b>Bold</b> artist")));
}

// The copy succeeds and also replaces the clipboard's content: metadata left there by an earlier
// test would otherwise still be found.
void TestClipboardServices::infoOfEmptyRecordHasNoMetadata()
{
    QWidget w;
    QVERIFY(copyInfoToClipboard(&w, IMG::ImageInfo()));
    QVERIFY(!clipboardHasExif());
    QVERIFY(clipboardExifData().isEmpty());
}

// The rows fix an order of preference: existing local files win, and a picture is handed back only
// when there are none. A name comes only with a picture; it is the offered one, else the last part
// of a web address, else the default.
void TestClipboardServices::parse_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QByteArray>("offeredName");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("imageBack");
    QTest::addColumn<QString>("name");
    const QString photo = m_dir.filePath(QStringLiteral("photo.jpg"));
    const QString png = m_dir.filePath(QStringLiteral("a.png"));
    const QString sub = m_dir.filePath(QStringLiteral("sub"));
    const QString missing = m_dir.filePath(QStringLiteral("gone.jpg"));
    QTest::newRow("local file and image") << QStringList{photo} << true << QByteArray() << QStringList{photo} << false << "";
    QTest::newRow("two files") << QStringList{photo, png} << false << QByteArray() << QStringList{photo, png} << false << "";
    // Folders and missing files are dropped silently, which leaves an empty list and not an error.
    QTest::newRow("folder and missing") << QStringList{sub, missing} << false << QByteArray() << QStringList() << false << "";
    QTest::newRow("image without name") << QStringList() << true << QByteArray() << QStringList() << true << "noname.png";
    // The accented letter shows that the offered bytes are read as UTF-8.
    QTest::newRow("image with name") << QStringList() << true << QByteArray("Café.png") << QStringList() << true << "Café.png";
    // The address is not a file, but its last part names the picture after percent-decoding:
    // "big%20sky.webp" becomes "big sky.webp".
    QTest::newRow("web image") << QStringList{"https://example.org/pics/big%20sky.webp"} << true << QByteArray()
                               << QStringList() << true << "big sky.webp";
    // A web address ahead of a local file is passed over and does not hide it.
    QTest::newRow("web url first") << QStringList{"https://example.org/x.png", photo} << false << QByteArray()
                                   << QStringList{photo} << false << "";
    QTest::newRow("nothing") << QStringList() << false << QByteArray() << QStringList() << false << "";
}

void TestClipboardServices::parse()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, withImage);
    QFETCH(QByteArray, offeredName);
    QFETCH(QStringList, files);
    QFETCH(bool, imageBack);
    QFETCH(QString, name);
    QMimeData mime;
    QList<QUrl> list;
    // The column mixes paths and web addresses. A bare path needs fromLocalFile, as QUrl would
    // otherwise build a URL without the file scheme.
    for (const QString& u : urls)
        list << (u.startsWith(QLatin1String("http")) ? QUrl(u) : QUrl::fromLocalFile(u));
    if (!list.isEmpty())
        mime.setUrls(list);
    if (withImage) {
        QImage image(3, 3, QImage::Format_RGB32);
        image.fill(Qt::green);
        mime.setImageData(image);
    }
    if (!offeredName.isEmpty())
        mime.setData(QLatin1String(MimeFileName), offeredName);
    // The outputs start out filled, so rows that expect nothing prove that parseMimeData clears
    // all three instead of leaving them alone.
    QStringList gotFiles{QStringLiteral("stale")};
    QImage gotImage(1, 1, QImage::Format_RGB32);
    QString gotName = QStringLiteral("stale");
    parseMimeData(&mime, gotFiles, gotImage, gotName);
    QCOMPARE(gotFiles, files);
    QCOMPARE(!gotImage.isNull(), imageBack);
    QCOMPARE(gotName, name);
}

// A file is judged by whether it is a picture, whatever the flag; raw image data counts only while
// filesOnly is false.
void TestClipboardServices::mimeHasImage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("filesOnly");
    QTest::addColumn<bool>("expected");
    QTest::newRow("jpeg file") << "photo.jpg" << false << true << true;
    QTest::newRow("text file") << "notes.txt" << false << true << false;
    QTest::newRow("folder") << "sub" << false << false << false;
    QTest::newRow("image data") << "" << true << false << true;
    QTest::newRow("image data, files only") << "" << true << true << false;
}

void TestClipboardServices::mimeHasImage()
{
    QFETCH(QString, file);
    QFETCH(bool, withImage);
    QFETCH(bool, filesOnly);
    QFETCH(bool, expected);
    QMimeData mime;
    if (!file.isEmpty())
        mime.setUrls({QUrl::fromLocalFile(m_dir.filePath(file))});
    if (withImage)
        mime.setImageData(QImage(2, 2, QImage::Format_RGB32));
    // The leading :: is needed, because inside the class the plain name finds the test slot of the
    // same name.
    QCOMPARE(::mimeHasImage(&mime, filesOnly), expected);
    QVERIFY(!::mimeHasImage(nullptr, false));
}

// An empty list is refused and adds no format, whereas a list holding one empty item is valid and
// gets written.
void TestClipboardServices::shellIdListOfEmptyItem()
{
    QMimeData mime;
    QVERIFY(!setMimeShellIdList(&mime, {}));
    QVERIFY(!mime.hasFormat(QLatin1String(MimeShellIdList)));
    QVERIFY(setMimeShellIdList(&mime, {FS::PathInfo()}));
    const QByteArray b = mime.data(QLatin1String(MimeShellIdList));
    // The layout is a count, then one offset more than the count, since the first belongs to the
    // parent folder. With one item that makes 4 + 2 * 4 = 12 bytes of header. The parent's
    // two-byte terminator stands at 12 and the item's at 14, so the end is at 16.
    QCOMPARE(b.size(), 16);
    QCOMPARE(u32(b, 0), 1u);
    QCOMPARE(u32(b, 4), 12u);
    QCOMPARE(u32(b, 8), 14u);
    QCOMPARE(b.mid(12), QByteArray(4, '\0'));
}

void TestClipboardServices::shellIdListRoundTrip()
{
    const FS::PathInfo a = FS::PathInfo::fromPath(m_dir.filePath(QStringLiteral("sub")));
    const FS::PathInfo b = FS::PathInfo::fromPath(m_jpeg);
    // Without levels the comparisons below could pass on two empty items.
    QVERIFY(a.levelCount() > 0 && b.levelCount() > 0);
    QMimeData mime;
    QVERIFY(setMimeShellIdList(&mime, {a, b}));
    mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp"))}); // the item list wins
    const QList<FS::PathInfo> back = pathInfosFromMimeData(&mime);
    QCOMPARE(back.size(), 2);
    QCOMPARE(back.at(0).idList(), a.idList());
    QCOMPARE(back.at(1).filePath(), b.filePath());

    // With no item list present, the URLs are the source instead.
    QMimeData urls;
    QVERIFY(setMimeUrls(&urls, {m_jpeg}));
    const QList<FS::PathInfo> fromUrls = pathInfosFromMimeData(&urls);
    QCOMPARE(fromUrls.size(), 1);
    QCOMPARE(fromUrls.at(0).filePath(), b.filePath());
    QVERIFY(pathInfosFromMimeData(nullptr).isEmpty());
}

void TestClipboardServices::shellIdListRejectsBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = shellIdListBytes({FS::PathInfo::fromPath(QStringLiteral("/tmp"))});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short") << QByteArray(6, '\0');
    // The count is 0x7FFFFFFF, yet 16 bytes have room for very few offsets. The table size, (count
    // + 1) * 4, wraps to 0 in 32 bits, so the row also covers that arithmetic.
    QTest::newRow("huge count") << QByteArray("\xFF\xFF\xFF\x7F\x0C\0\0\0\x0E\0\0\0\0\0\0\0", 16);
    // The count and the first offset are in order, but the second offset is 0xF0, or 240, in a
    // block of 16 bytes.
    QTest::newRow("offset past end") << QByteArray("\x01\0\0\0\x0C\0\0\0\xF0\0\0\0\0\0\0\0", 16);
    // Loses the last item's two-byte terminator and one byte before it.
    QTest::newRow("truncated") << good.left(good.size() - 3);
}

// Bad input gives an empty list, never the items read up to the bad spot.
void TestClipboardServices::shellIdListRejectsBadBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(pathInfosFromShellIdList(bytes).isEmpty());
}

// Empty paths are left out. When none remain, the call returns false and sets no URLs, so the
// caller can tell that there is nothing to paste.
void TestClipboardServices::urlsSkipEmptyPaths()
{
    QMimeData mime;
    QVERIFY(!setMimeUrls(&mime, {QString(), QString()}));
    QVERIFY(!mime.hasUrls());
    QVERIFY(setMimeUrls(&mime, {QString(), m_jpeg}));
    QCOMPARE(mime.urls(), QList<QUrl>{QUrl::fromLocalFile(m_jpeg)});
    QVERIFY(!setMimeUrl(&mime, QString()));
    QVERIFY(setMimeUrl(&mime, m_jpeg));
    QCOMPARE(defaultPasteName(), QStringLiteral("noname.png"));
}

// Success and failure raise one toast each, in the order of the calls, which is why the spy ends
// at two. The URLs are compared before the failing call is made.
void TestClipboardServices::fileCopyAndFailure()
{
    CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    QWidget w;
    QVERIFY(copyFileToClipboard(&w, m_jpeg));
    QCOMPARE(clipboardMimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(m_jpeg)});
    QVERIFY(!copyFileToClipboard(&w, QString()));
    QCOMPARE(toasts.count(), 2);
    QCOMPARE(toasts.at(0).at(1).toString(), tr("clipboard/copycomplete"));
    QCOMPARE(toasts.at(1).at(1).toString(), tr("clipboard/copyfailed"));
}

// Markup stays literal text. In the second copy the null picture adds no image, while the custom
// bytes and the text share one clipboard entry.
void TestClipboardServices::textAndMimeCopies()
{
    QWidget w;
    QVERIFY(copyTextToClipboard(&w, QStringLiteral("<i>plain</i>")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("<i>plain</i>"));
    QVERIFY(copyMimeToClipboard(&w, QStringLiteral("application/x-test"), QByteArray("abc"), QStringLiteral("t"),
                                QImage()));
    QVERIFY(clipboardHasFormat(QStringLiteral("application/x-test")));
    QCOMPARE(clipboardMimeData()->text(), QStringLiteral("t"));
    QVERIFY(!clipboardMimeData()->hasImage());
}

QTEST_MAIN(TestClipboardServices)
#include "tst_clipboardservices.moc"
