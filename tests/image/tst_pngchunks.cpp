// Damaged PNG chunk lengths are found before libpng allocates what they claim, and the
// picture readers refuse such files instead of asking for gigabytes.
#include "Image.h"
#include "PngChunks.h"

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

QByteArray wholePng()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The whole picture up to its IEND chunk, with the given chunk put before it.
QByteArray withChunkBeforeEnd(const QByteArray& extra)
{
    QByteArray bytes = wholePng();
    return bytes.left(bytes.size() - 12) + extra;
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
        QTest::newRow("text chunk claiming 1.6 GB")
            << withChunkBeforeEnd(chunk("iTXt", "abc", 1619132611u)) << true << false;
        QTest::newRow("cut image data, allowed")
            << withChunkBeforeEnd(chunk("IDAT", "abc", 5000u)) << true << true;
        QTest::newRow("cut image data, not allowed")
            << withChunkBeforeEnd(chunk("IDAT", "abc", 5000u)) << false << false;
        QTest::newRow("length past 32 bits of room") << withChunkBeforeEnd(chunk("tEXt", "", 0xFFFFFFFFu)) << true << false;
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

    void readersRefuseDamagedLengths()
    {
        const QByteArray bytes = withChunkBeforeEnd(chunk("iTXt", "abc", 1619132611u));
        IMG::Image fromBytes;
        QVERIFY(!fromBytes.loadFromData(bytes, 0u, 0));
        QVERIFY(!fromBytes.errorText().isEmpty());

        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QVERIFY(!IMG::imageSize(path).isValid());

        // A whole picture still reads.
        IMG::Image good;
        QVERIFY(good.loadFromData(wholePng(), 0u, 0));
        QCOMPARE(good.image().size(), QSize(4, 3));
    }
};

QTEST_MAIN(TestPngChunks)
#include "tst_pngchunks.moc"
