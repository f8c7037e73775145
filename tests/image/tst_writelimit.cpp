// Pictures at the decode limit in 16-bit RGBA take 2 GiB as they are stored: no byte array holds
// their encoding. Each road that writes one must give a file that holds it whole, or fail and
// keep the file that was there; never an empty or cut file reported as written. Takes about
// 6 GB while it runs: run it alone (flock /tmp/heavy.lock). The turn is made twice, the second
// time of the uncompressed file past 2 GiB the first one wrote, and holds no more than the
// picture and its turned copy and 400 MB.
#include "common/fs/AtomicWrite.h"
#include "common/shell/CoLanguage.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"
#include "image/ImageTransform.h"
#include "image/encode/ImageEncoder.h"
#include "image/encode/WrittenPicture.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

const int Side = 16384;

// Flat with a red corner block at the top left, so a turn shows where it went.
QImage limitPicture()
{
    QImage picture(Side, Side, QImage::Format_RGBA64);
    if (picture.isNull())
        return picture;
    picture.fill(QColor::fromRgba64(0x1234, 0x5678, 0x9abc, 0xffff));
    for (int y = 0; y < 64; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(picture.scanLine(y));
        for (int x = 0; x < 64; ++x)
            row[x] = qRgba64(0xffff, 0, 0, 0xffff);
    }
    return picture;
}

QByteArray head(const QString& path, int n)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(n) : QByteArray();
}

} // namespace

class TestWriteLimit : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // The reasons as a user reads them.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
    }

    void roadsThatWriteAtTheLimit_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("the turn in place of an LZW TIFF") << "turn";
        QTest::newRow("a save as TIFF over an older file") << "save";
    }

    void roadsThatWriteAtTheLimit()
    {
        QFETCH(QString, road);
        QCOMPARE(quint64(Side) * quint64(Side), IMG::MaxDecodePixels);
        const QString path = m_dir.filePath(road + QStringLiteral(".tif"));
        QByteArray older;
        {
            const QImage picture = limitPicture();
            QVERIFY(!picture.isNull());
            if (road == QLatin1String("turn")) {
                // The original as a camera or a scanner leaves it: compressed, a few MB.
                QImageWriter writer(path, "tiff");
                writer.setCompression(1);
                QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
            } else {
                older = "an older file";
                QVERIFY(FS::writeFileAtomically(path, older));
            }
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
            if (road == QLatin1String("turn"))
                older = head(path, 64);
            else {
                QString error;
                const bool written = IMG::writeImageFile(IMG::Image(picture), path, QStringLiteral("tiff"), -1, &error);
                QVERIFY2(written, qPrintable(error));
            }
        }
        if (road == QLatin1String("turn"))
            turnOnce(path, older);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFileInfo(path).size() > qint64(Side) * Side * 8);
        // The replaced file keeps its mode.
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
        // The whole picture is in the file, as the program's open reads it.
        QCOMPARE(IMG::WrittenPicture::fileRefusal(path, QStringLiteral("tiff"), QSize(Side, Side)), QString());
        IMG::Image reopened(path);
        QVERIFY2(reopened.loadStatus() == IMG::Image::LoadOk, qPrintable(reopened.refusalText()));
        QImage back = reopened.image();
        QCOMPARE(back.size(), QSize(Side, Side));
        QCOMPARE(back.depth(), 64);
        const bool turned = road == QLatin1String("turn");
        // Turned clockwise, the red block is at the top right.
        const QRgba64 corner = back.pixelColor(turned ? Side - 1 : 0, 0).rgba64();
        const QRgba64 other = back.pixelColor(turned ? 0 : Side - 1, 0).rgba64();
        QCOMPARE(corner.red(), quint16(0xffff));
        QCOMPARE(other.green(), quint16(0x5678));
        QCOMPARE(back.pixelColor(Side / 2, Side - 1).rgba64().blue(), quint16(0x9abc));
        if (turned) {
            // Turned again from the file past 2 GiB that the first turn wrote, read through the
            // file and never as one byte array: the red block goes to the bottom right.
            const QByteArray first = head(path, 64);
            back = QImage();
            reopened = IMG::Image();
            QVERIFY(QFileInfo(path).size() > qint64(INT_MAX));
            turnOnce(path, first);
            if (QTest::currentTestFailed())
                return;
            const QImage again = IMG::Image(path).image();
            QCOMPARE(again.size(), QSize(Side, Side));
            QCOMPARE(again.pixelColor(Side - 1, Side - 1).rgba64().red(), quint16(0xffff));
            QCOMPARE(again.pixelColor(Side - 1, 0).rgba64().green(), quint16(0x5678));
        }
        QFile::remove(path);
    }

    // A save that writes straight into its file (no byte array holds the picture) at a full disk
    // says the file's own reason, not the writer's: the old file stays byte for byte.
    void saveStraightIntoItsFileAtAFullDisk()
    {
        const QString path = m_dir.filePath(QStringLiteral("full.tif"));
        const QByteArray older = "an older file";
        QVERIFY(FS::writeFileAtomically(path, older));
        QString error;
        bool written = true;
        {
            const QImage picture = limitPicture();
            QVERIFY(!picture.isNull());
            TestSupport::FileSizeLimit full(quint64(1) << 20);
            QVERIFY(full.isActive());
            written = IMG::writeImageFile(IMG::Image(picture), path, QStringLiteral("tiff"), -1, &error);
        }
        QVERIFY(!written);
        QCOMPARE(error, QCoreApplication::translate("FS", "error/writereason").arg(QString::fromLocal8Bit(strerror(EFBIG))));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), older);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("full.tif")});
        QFile::remove(path);
    }

private:
    // Turned a quarter clockwise or, failing, left as it was with its reason: never empty. The
    // turn holds the picture and its turned copy and 400 MB at most.
    void turnOnce(const QString& path, const QByteArray& older)
    {
        const qint64 before = QFileInfo(path).size();
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 held = TestSupport::residentMemory();
        QString error;
        const int result = IMG::transformImageFile(4, path, FS::tempFileFor(path, QStringLiteral("turn")), false, &error);
        const qint64 grew = TestSupport::peakMemory() - held;
        if (result != 1) {
            QVERIFY2(!error.isEmpty(), "a failed turn without its reason");
            QCOMPARE(QFileInfo(path).size(), before);
            QCOMPARE(head(path, 64), older);
            QFAIL(qPrintable(QStringLiteral("the turn failed: ") + error));
        }
        const qint64 bound = 2 * qint64(Side) * Side * 8 + 400000000;
        if (measured)
            QVERIFY2(grew <= bound, qPrintable(QStringLiteral("the turn's peak grew by %1 MB").arg(grew / 1000000)));
    }
};

QTEST_MAIN(TestWriteLimit)
#include "tst_writelimit.moc"
