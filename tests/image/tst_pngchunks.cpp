// Damaged PNG chunk lengths, and icon and cursor entries that lie past the file's end, are found
// before the readers allocate what they claim, and the picture readers refuse such files instead
// of asking for gigabytes.
#include "image/IconDirectory.h"
#include "image/Image.h"
#include "image/PngChunks.h"
#include "image/project/ProjectImage.h"

#include "../support/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray chunk(const char* type, const QByteArray& body, quint32 statedLength)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(statedLength, out.data());
    return out + QByteArray(type, 4) + body + QByteArray(4, '\0');
}

// A red picture of the given size as Qt writes it in the format.
QByteArray redPicture(const QSize& size, const char* format)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return TestSupport::encodeWithQt(image, format);
}

QByteArray wholePng()
{
    return redPicture(QSize(4, 3), "PNG");
}

QByteArray wholeIcon()
{
    return redPicture(QSize(16, 16), "ico");
}

// The whole picture up to its IEND chunk, with the given chunk put before it.
QByteArray withChunkBeforeEnd(const QByteArray& extra)
{
    QByteArray bytes = wholePng();
    return bytes.left(bytes.size() - 12) + extra;
}

// The whole picture with the given chunk put before its image data, after its header.
QByteArray withChunkBeforeData(const QByteArray& extra)
{
    const QByteArray bytes = wholePng();
    return bytes.left(33) + extra + bytes.mid(33);
}

// The icon with its first entry's length and offset replaced.
QByteArray withFirstEntry(quint32 length, quint32 offset)
{
    QByteArray bytes = wholeIcon();
    qToLittleEndian<quint32>(length, bytes.data() + 6 + 8);
    qToLittleEndian<quint32>(offset, bytes.data() + 6 + 12);
    return bytes;
}

} // namespace

class TestPngChunks : public QObject {
    Q_OBJECT

private slots:
    void chunksFit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("allowCut");
        QTest::addColumn<bool>("fits");
        const QByteArray png = wholePng();
        QTest::newRow("whole picture") << png << false << true;
        QTest::newRow("not a PNG") << QByteArray("GIF89a....") << false << true;
        // Before the image data, what a chunk states is allocated whatever is allowed.
        QTest::newRow("text chunk claiming 1.6 GB")
            << withChunkBeforeData(chunk("iTXt", "abc", 1619132611u)) << true << false;
        QTest::newRow("cut image data, allowed")
            << withChunkBeforeEnd(chunk("IDAT", "abc", 5000u)) << true << true;
        QTest::newRow("cut image data, not allowed")
            << withChunkBeforeEnd(chunk("IDAT", "abc", 5000u)) << false << false;
        QTest::newRow("length past 32 bits of room") << withChunkBeforeData(chunk("tEXt", "", 0xFFFFFFFFu)) << true << false;
        QTest::newRow("cut profile before the image data, allowed")
            << png.left(33) + chunk("iCCP", "abc", 5000u) << true << false;
        // After the whole image data the reader never reads a chunk: a file cut there fits when
        // allowed, whatever the chunk it ends inside states.
        QTest::newRow("cut text after the image data, allowed")
            << withChunkBeforeEnd(chunk("tEXt", "date:create", 48u)) << true << true;
        QTest::newRow("cut text after the image data, not allowed")
            << withChunkBeforeEnd(chunk("tEXt", "date:create", 48u)) << false << false;
        QTest::newRow("text after the image data claiming 1.6 GB, allowed")
            << withChunkBeforeEnd(chunk("iTXt", "abc", 1619132611u)) << true << true;
        QTest::newRow("text after the image data claiming 1.6 GB, not allowed")
            << withChunkBeforeEnd(chunk("iTXt", "abc", 1619132611u)) << false << false;
        QTest::newRow("whole text after the image data, cut inside the end")
            << withChunkBeforeEnd(chunk("tEXt", "a", 1u)) + png.right(12).left(6) << false << true;
    }

    void chunksFit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, allowCut);
        QFETCH(bool, fits);
        QCOMPARE(IMG::pngChunksFit(bytes, allowCut), fits);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::pngChunksFit(&buffer, allowCut), fits);
        QCOMPARE(buffer.pos(), qint64(0));
    }

    void iconEntriesFit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fits");
        const QByteArray icon = wholeIcon();
        QVERIFY(icon.size() > 22);
        const quint32 length = qFromLittleEndian<quint32>(icon.constData() + 6 + 8);
        const quint32 offset = qFromLittleEndian<quint32>(icon.constData() + 6 + 12);
        QByteArray cursor = icon;
        cursor[2] = 2;
        QTest::newRow("whole icon") << icon << true;
        QTest::newRow("not an icon") << QByteArray("GIF89a....") << true;
        QTest::newRow("length claiming 4 GB") << withFirstEntry(0xFF0000FFu, offset) << false;
        QTest::newRow("offset past the end") << withFirstEntry(length, quint32(icon.size())) << false;
        QTest::newRow("entry ending at the end") << withFirstEntry(length, quint32(icon.size()) - length) << true;
        QTest::newRow("directory cut") << icon.left(6 + 8) << false;
        QTest::newRow("cursor claiming 4 GB") << QByteArray(withFirstEntry(0xFF0000FFu, 0xFF0000FFu)).replace(2, 1, "\2")
                                              << false;
        QTest::newRow("whole cursor") << cursor << true;
    }

    void iconEntriesFit()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fits);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::iconEntriesFit(&buffer), fits);
        QCOMPARE(buffer.pos(), qint64(0));
    }

    // Only the run of image-data chunks the decoder reads counts as its data: chunks of it after
    // another chunk code nothing, whatever they hold.
    void imageDataBytes_data()
    {
        QTest::addColumn<QByteArray>("png");
        QTest::addColumn<qint64>("bytes");
        const QByteArray whole = wholePng();
        const int idat = whole.indexOf("IDAT") - 4;
        const qint64 data = qFromBigEndian<quint32>(whole.constData() + idat);
        QTest::newRow("whole") << whole << data;
        const QByteArray text = chunk("tEXt", QByteArray("a\0b", 3), 3);
        const QByteArray extra = chunk("IDAT", QByteArray(5000, '\0'), 5000);
        QTest::newRow("data after a text chunk") << withChunkBeforeEnd(text + extra) + whole.right(12) << data;
        QTest::newRow("data split in two chunks")
            << whole.left(idat + 12 + int(data)) + extra + whole.mid(idat + 12 + int(data)) << data + 5000;
    }
    void imageDataBytes()
    {
        QFETCH(QByteArray, png);
        QFETCH(qint64, bytes);
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(IMG::pngImageDataBytes(&buffer), bytes);
        QCOMPARE(buffer.pos(), qint64(0));
    }

    void readersRefuseDamagedLengths_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QSize>("size");
        // Icons are no format of the picture reader's table: it refuses them, whole or not.
        QTest::addColumn<QString>("refusal");
        QTest::newRow("png") << withChunkBeforeData(chunk("iTXt", "abc", 1619132611u)) << wholePng() << QSize(4, 3)
                             << "image/decodefailed";
        QTest::newRow("icon") << withFirstEntry(0xFF0000FFu, 0xFF0000FFu) << wholeIcon() << QSize(0, 0)
                              << "image/unknownformat";
    }

    void readersRefuseDamagedLengths()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QByteArray, whole);
        QFETCH(QSize, size);
        QFETCH(QString, refusal);
        IMG::Image fromBytes;
        QVERIFY(!fromBytes.loadFromData(damaged, 0u, 0));
        QCOMPARE(fromBytes.errorText(), refusal);
        // Pictures inside projects, macros and mask clipboard data take the same road.
        QVERIFY(!IMG::imageSizeFromBytes(damaged).isValid());
        QVERIFY(IMG::imageFromBytes(damaged).isNull());
        QCOMPARE(IMG::imageFromBytes(whole).size(), size);

        QTemporaryDir dir;
        const QString path = dir.filePath("damaged");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        QVERIFY(!IMG::imageSize(path).isValid());

        // A whole picture still reads.
        IMG::Image good;
        QCOMPARE(good.loadFromData(whole, 0u, 0), refusal == "image/decodefailed");
        if (refusal == "image/decodefailed")
            QCOMPARE(good.image().size(), size);
    }

    // A PNG whose image data is whole opens whole whatever the file ends inside after it, a
    // chunk whose length states gigabytes too: its reader stops after the last row and reads no
    // chunk past it. On every road: the picture reader, the size query, the pictures inside
    // projects, macros and mask clipboard data.
    void readersOpenWhatIsCutAfterTheData_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::newRow("text claiming 1.6 GB") << withChunkBeforeEnd(chunk("iTXt", "abc", 1619132611u));
        QTest::newRow("date cut inside") << withChunkBeforeEnd(chunk("tEXt", "date:create", 48u));
        QTest::newRow("date cut inside its header") << withChunkBeforeEnd(chunk("tEXt", "", 48u).left(6));
    }
    void readersOpenWhatIsCutAfterTheData()
    {
        QFETCH(QByteArray, cut);
        const QImage expected = IMG::imageFromBytes(wholePng());
        QCOMPARE(expected.size(), QSize(4, 3));
        IMG::Image fromBytes;
        QVERIFY2(fromBytes.loadFromData(cut, 0u, 0), qPrintable(fromBytes.errorText()));
        QCOMPARE(fromBytes.loadStatus(), IMG::Image::LoadOk);
        QCOMPARE(fromBytes.image().convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(IMG::imageSizeFromBytes(cut), QSize(4, 3));
        QCOMPARE(IMG::imageFromBytes(cut).size(), QSize(4, 3));

        QTemporaryDir dir;
        const QString path = dir.filePath("cut.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        QCOMPARE(IMG::imageSize(path), QSize(4, 3));
        IMG::Image fromFile(path);
        QCOMPARE(fromFile.image().size(), QSize(4, 3));
    }
};

QTEST_MAIN(TestPngChunks)
#include "tst_pngchunks.moc"
